/*
 * Provides database helpers on the "Data_Base" alias: current user, company, server time,
 * sequences, single-value lookups, the NORIX.CLAUSULA_IN table, SQL text rewriting, and the
 * terminal's name. Names that callers splice into statement text go through requireSafeNames
 * first, while keys and values are bound as parameters. NomeTerminal tries the terminal rights,
 * the settings file, the remote client's variable and the host name, in that order.
 */
#include "U_RotinasBanco.h"

#include "routines/SuiteRoutines.h"
#include "settings/TerminalRights.h"
#include "settings/TerminalSettings.h"
#include "text/HexText.h"

#include <QHostInfo>
#include <QRegularExpression>

namespace norix::module {

namespace {

// The alias is looked up on each call, so the routines use whatever session DBSync attached last.
db::Database& dataBase() {
    return db::aliases::get(db::kDataBase);
}

// A name that a caller passes into the text of a statement: a plain (optionally qualified) name,
// or UPPER/LOWER/TRIM of one, as the callers' lookups use.
bool isSafeName(const QString& name) {
    // For example, "UPPER( t.NOME )" is accepted, with "t.NOME" checked as a plain name. A nested
    // "UPPER(LOWER(x))" is rejected, because parentheses are outside the captured set.
    static const QRegularExpression wrapped(
        QStringLiteral("^\\s*(?:UPPER|LOWER|TRIM)\\s*\\(\\s*([A-Za-z0-9_$#.]+)\\s*\\)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QString trimmed = name.trimmed();
    if (db::isPlainIdentifier(trimmed))
        return true;
    const auto match = wrapped.match(trimmed);
    return match.hasMatch() && db::isPlainIdentifier(match.captured(1));
}

// The first rejected name throws a UserError naming the routine and the text, before any statement
// runs.
void requireSafeNames(const QString& routine, const QStringList& names) {
    for (const QString& name : names)
        if (!isSafeName(name))
            throw db::UserError(QStringLiteral("%1: nome inválido \"%2\"").arg(routine, name));
}

}  // namespace

QString UsuarioAtual() {
    return dataBase().currentUser();
}

QVariant EmpresaAtual() {
    db::Query q(dataBase());
    q.setSql(QStringLiteral("select NORIX.PKG_NORIX_GET_EMPRESA() EMPRESA from dual"));
    q.open();
    return q.fieldByName(QStringLiteral("EMPRESA"));
}

QString NomeEmpresa(double codigoEmpresa) {
    // A zero or negative code means all companies: it returns "<Todas>" without a query.
    if (codigoEmpresa <= 0)
        return QStringLiteral("<Todas>");
    db::Query q(dataBase());
    q.setSql(QStringLiteral("select RAZAO_SOCIAL NOME from NORIX_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    q.setParam(QStringLiteral("empresa"), codigoEmpresa);
    q.open();
    // A company with no row is an error rather than an empty name.
    if (q.isEmpty())
        throw db::DatabaseError(QStringLiteral("Field 'NOME' not found"), q.sqlText());
    return q.asString(QStringLiteral("NOME")).toUpper();
}

QDateTime DataHoraServidor() {
    return dataBase().serverTime();
}

double ProximoValorSequence(const QString& nomeSequence) {
    const QString nome = nomeSequence.trimmed();
    // Any std::exception from the sequence call becomes a UserError that names the trimmed
    // sequence.
    try {
        return double(dataBase().nextSequenceValue(nome));
    } catch (const std::exception&) {
        throw db::UserError(QStringLiteral("Sequence ") + nome + QStringLiteral(" não existe!"));
    }
}

QVariant BuscaValor(const QString& tabela, const QString& campo, const QString& campoChave,
                    const QVariant& valorChave, const QString& condicao) {
    requireSafeNames(QStringLiteral("BuscaValor"), {tabela, campo, campoChave});
    db::Query q(dataBase());
    // BuscaValor("NORIX.X", "NOME", "CODIGO", 5, "") builds "SELECT NOME FROM NORIX.X WHERE CODIGO
    // = :1"; a condition is added on its own line as "AND (...)".
    q.addSql(QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM ") + tabela +
             QStringLiteral(" WHERE ") + campoChave + QStringLiteral(" = :1"));
    // The extra condition is a fixed text of the caller's code, never operator input.
    if (!condicao.isEmpty())
        q.addSql(QStringLiteral("AND (") + condicao + QStringLiteral(")"));
    // Bound with the key's own type: a date compares as a date, a number as a number.
    q.setParam(QStringLiteral("1"), valorChave);
    q.open();
    // No row gives a null QVariant; with several rows, only the first row's first column is
    // returned.
    if (q.isEmpty())
        return QVariant();
    return q.value(0, 0);
}

QVariant LeConfig(const QString& coluna) {
    requireSafeNames(QStringLiteral("LeConfig"), {coluna});
    db::Query q(dataBase());
    // Only the first row of NORIX.CONFIG_NORIX is read.
    q.setSql(QStringLiteral("SELECT ") + coluna.trimmed() + QStringLiteral(" FROM NORIX.CONFIG_NORIX"));
    q.open();
    if (q.isEmpty())
        return QVariant();
    return q.value(0, 0);
}

void LimpaClausulaIn(int chave) {
    db::Query q(dataBase());
    q.setSql(QStringLiteral("DELETE FROM NORIX.CLAUSULA_IN WHERE CHAVE = :Chave"));
    q.setParam(QStringLiteral("Chave"), chave);
    q.execSql();
}

void InsereClausulaIn(int chave, const QVariant& valor) {
    QString coluna;
    // A null value goes to the default branch and throws, whatever its type. Integer and floating
    // types go to NUMERO, dates to DATA, and strings and byte arrays to CARACTER. Each column text
    // also closes the column list.
    switch (valor.isNull() ? QMetaType::UnknownType : valor.typeId()) {
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Float:
        case QMetaType::Double:
        case QMetaType::UChar:
        case QMetaType::SChar:
            coluna = QStringLiteral("NUMERO ) ");
            break;
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            coluna = QStringLiteral("DATA )");
            break;
        case QMetaType::QString:
        case QMetaType::QByteArray:
            coluna = QStringLiteral("CARACTER ) ");
            break;
        default:
            throw db::UserError(QStringLiteral("Tipo de dado inválido!"));
    }
    db::Query q(dataBase());
    // With key 3 and an int, this builds "INSERT INTO NORIX.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES
    // ( :CHAVE , :DADOS )".
    q.addSql(QStringLiteral("INSERT INTO NORIX.CLAUSULA_IN ( CHAVE , ") + coluna);
    q.addSql(QStringLiteral("VALUES ( :CHAVE , "));
    q.addSql(QStringLiteral(":DADOS )"));
    q.setParam(QStringLiteral("CHAVE"), chave);
    // Bound with its own type, so that a number compares as a number and a date as a date.
    q.setParam(QStringLiteral("DADOS"),
               valor.typeId() == QMetaType::QByteArray ? QVariant(valor.toString()) : valor);
    q.execSql();
}

void AtualizaDataUtilizacaoLayout(const QString& nomeBanco, double idLayout) {
    suite::setarDataUtilizacao(db::aliases::get(nomeBanco), idLayout);
}

QString SubstituiTexto(const QString& texto, const QString& antigo, const QString& novo) {
    // An empty search text returns the text unchanged.
    if (antigo.isEmpty())
        return texto;
    QString result = texto;
    return result.replace(antigo, novo, Qt::CaseSensitive);
}

void SubstituiNoSQL(db::Query& query, const QString& antigo, const QString& novo) {
    // The replacement is made line by line, so a text that runs across two lines of the statement
    // is not found.
    QStringList lines = query.sql();
    for (QString& line : lines)
        line = SubstituiTexto(line, antigo, novo);
    query.setSql(lines);
}

QString AlternaMarcasTexto(QString texto, const QStringList& marcas, bool ligar) {
    for (const QString& marca : marcas) {
        const QString a = ligar ? QStringLiteral("/*") + marca + QStringLiteral("(R)")
                                : QStringLiteral("/*") + marca + QStringLiteral("(I)*/");
        const QString b =
            ligar ? marca + QStringLiteral("(R)*/") : QStringLiteral("/*") + marca + QStringLiteral("(F)*/");
        const QString novoA = ligar ? QStringLiteral("/*") + marca + QStringLiteral("(I)*/")
                                    : QStringLiteral("/*") + marca + QStringLiteral("(R)");
        const QString novoB =
            ligar ? QStringLiteral("/*") + marca + QStringLiteral("(F)*/") : marca + QStringLiteral("(R)*/");
        while (true) {
            const qsizetype inicio = texto.indexOf(a);
            const qsizetype fimB = texto.indexOf(b);
            // Marks out of order are left alone (they must be well nested and in order).
            if (inicio < 0 || fimB < 0 || fimB < inicio)
                break;
            const qsizetype fim = fimB + b.size();
            QString trecho = texto.mid(inicio, fim - inicio);
            trecho.replace(a, novoA);
            trecho.replace(b, novoB);
            if (ligar)
                trecho.replace(QStringLiteral("::"), QStringLiteral(":"));
            else
                trecho.replace(QStringLiteral(":"), QStringLiteral("::"));
            // The replaced region no longer holds the start text, so the next pass finds the
            // following pair, or stops.
            texto = texto.left(inicio) + trecho + texto.mid(fim);
        }
    }
    return texto;
}

void AlternaMarcasSQL(db::Query& query, const QStringList& marcas, bool ligar) {
    query.setSql(AlternaMarcasTexto(query.sqlText(), marcas, ligar));
}

QString ConverteHexParaTexto(const QByteArray& hexadecimal) {
    return text::fromUtf16LeHex(hexadecimal);
}

// Returns the part after the first '=', or the whole text when there is none, cut to 22
// characters: "EMPRESA=12" gives "12".
QString ValorAposIgual(const QString& texto) {
    const qsizetype igual = texto.indexOf(u'=');
    return (igual < 0 ? texto : texto.mid(igual + 1)).left(22);
}

QString NomeTerminal() {
    // The name plant IT gave this machine wins over the one its settings file gives.
    const QString granted = settings::terminalRights().terminalName;
    if (!granted.isEmpty())
        return granted.toUpper();
    const auto settings = settings::terminalSettings();
    const QString configured = settings->value(settings::kTerminalName).toString().trimmed();
    if (!configured.isEmpty())
        return configured.toUpper();

    QString nome;
    if (settings->value(settings::kRemoteSessions, false).toBool()) {
        const QString variable =
            settings->value(settings::kClientNameVariable, QStringLiteral("ClientName")).toString();
        const QString raw = qEnvironmentVariable(variable.toLocal8Bit().constData());
        nome = raw.trimmed();
        // A client name is refused when it is empty, "Console" or "MS Sans Serif", shorter than 4
        // characters, or when the raw variable holds '?' or U+00FF.
        const bool unusable = nome.isEmpty() || nome == QStringLiteral("Console") ||
                              nome == QStringLiteral("MS Sans Serif") || nome.size() < 4 ||
                              raw.contains(u'?') || raw.contains(QChar(0xFF));
        if (unusable)
            nome.clear();
    }
    if (nome.isEmpty())
        nome = QHostInfo::localHostName().left(15);
    return nome.toUpper();
}

}  // namespace norix::module
