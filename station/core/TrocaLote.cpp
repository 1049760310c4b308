/*
 * Backs the change of a production lot with database checks on the session's connection. These
 * cover the session user's employee flags, whether a user who confirmed with a password may change
 * lots, and the typed lot number checked against the lots linked to the user for the company,
 * origin and operation. They also build the lookup statement over those same lots, recheck the
 * chosen lot, and write it to the order item. Two queries are built once in the constructor and
 * closed, rebound and reopened on each call. The other checks run single statements.
 */
#include "TrocaLote.h"

#include "LoteProducao.h"
#include "database/Database.h"

namespace norix::station {

namespace {

// Every statement here runs on the connection behind the kDataBase alias, and its currentUser is
// taken as the session user.
db::Database& banco() {
    return db::aliases::get(db::kDataBase);
}

// A text written into the lookup's statement as an SQL literal (the lookup takes a whole
// statement): quotes doubled, so no value can change the statement.
QString literal(const QString& texto) {
    QString dobrado = texto;
    // For example, O'Brien becomes 'O''Brien', which the statement reads as one text value.
    dobrado.replace(u'\'', QStringLiteral("''"));
    return u'\'' + dobrado + u'\'';
}

// The shared FROM/JOIN: a lot is reached only through its links in PARAMETRO_LOTE_USUARIO, and
// each query adds the user filter on U.USUARIO.
const QString kLotesDoUsuario = QStringLiteral(
    "  FROM NORIX_PCP.PARAMETRO_LOTE P\n"
    "  JOIN NORIX_PCP.PARAMETRO_LOTE_USUARIO U ON U.ID_PARAMETRO_LOTE = P.ID_PARAMETRO_LOTE\n");

}  // namespace

QString TrocaLote::mensagemSemPermissao(const QString& usuario) {
    return QStringLiteral("O usuário \"") + usuario +
           QStringLiteral("\" não possui permissão para alterar o lote!");
}

TrocaLote::TrocaLote(StationContext& contexto, StationState& estado, QObject* dono)
    : contexto_(contexto), estado_(estado) {
    // Both queries are built here once; Funcionario and ValidaLoteInformado only rebind their
    // parameters and reopen them.
    Q_Funcionario = new db::Query(db::kDataBase, dono);
    Q_Funcionario->setObjectName(QStringLiteral("Q_Funcionario"));
    Q_Funcionario->setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ PERMITE_ALTERAR_LOTE_IMP_EQTA, SOLICITA_SENHA_ALTERA_LOTE"),
        QStringLiteral("  FROM NORIX_RH.FUNCIONARIO WHERE UPPER(USERNAME) = UPPER(:USERNAME)")});
    Q_LoteInformado = new db::Query(db::kDataBase, dono);
    Q_LoteInformado->setObjectName(QStringLiteral("Q_LoteInformado"));
    Q_LoteInformado->setSql(
        QStringLiteral("SELECT /*PRG# 4902*/ P.ID_PARAMETRO_LOTE, P.DESCRICAO, P.VALIDA_QTDE_PECA, "
                       "P.NUMERO_LOTE, P.VALIDA_PESO\n") +
        kLotesDoUsuario +
        QStringLiteral(" WHERE P.CODIGO_EMPRESA = :codigo_empresa AND P.NUMERO_LOTE = :numero_lote\n"
                       "   AND P.ORIGEM = :origem AND P.OPERACAO = :operacao\n"
                       "   AND UPPER(U.USUARIO) = UPPER(:username)\n"
                       " ORDER BY P.ID_PARAMETRO_LOTE"));
}

std::optional<FuncionarioTrocaLote> TrocaLote::Funcionario() {
    db::Query& q = *Q_Funcionario;
    // Closed before rebinding, so the open below runs again for the current user.
    q.close();
    q.setParam(QStringLiteral("USERNAME"), banco().currentUser());
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    // A flag counts only when its column reads exactly 1; any other value gives false.
    return FuncionarioTrocaLote{q.asInteger(QStringLiteral("PERMITE_ALTERAR_LOTE_IMP_EQTA")) == 1,
                                q.asInteger(QStringLiteral("SOLICITA_SENHA_ALTERA_LOTE")) == 1};
}

bool TrocaLote::UsuarioPodeAlterarLote(const QString& usuario) {
    // The name is trimmed and compared with case folded on both sides. A null scalar means no
    // employee row with that name has the flag at 1.
    return !banco()
                .scalar(QStringLiteral("SELECT /*PRG# 4902*/ 1 FROM NORIX_RH.FUNCIONARIO\n"
                                       "WHERE UPPER(USERNAME) = UPPER(:USERNAME)\n"
                                       "  AND PERMITE_ALTERAR_LOTE_IMP_EQTA = 1"),
                        {{QStringLiteral("USERNAME"), usuario.trimmed()}})
                .isNull();
}

std::optional<LoteInformado> TrocaLote::ValidaLoteInformado(const QString& numero) {
    // A blank entry is looked up as lot 0 rather than refused. " 12 " is trimmed to 12, while
    // "12a" or "1.5" fail toLongLong and return none before any query runs.
    const QString texto = numero.trimmed().isEmpty() ? QStringLiteral("0") : numero.trimmed();
    bool inteiro = false;
    const qint64 valor = texto.toLongLong(&inteiro);
    if (!inteiro)
        return std::nullopt;  // a lot number is a whole number
    db::Query& q = *Q_LoteInformado;
    q.close();
    q.setParam(QStringLiteral("codigo_empresa"), contexto_.empresa());
    q.setParam(QStringLiteral("numero_lote"), valor);
    q.setParam(QStringLiteral("origem"), estado_.Origem);
    q.setParam(QStringLiteral("operacao"), estado_.Operacao);
    q.setParam(QStringLiteral("username"), banco().currentUser());
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    // With several matching rows, the values are read from the row the opened query stands on,
    // which the ORDER BY makes the lowest ID_PARAMETRO_LOTE. The number goes through
    // TextoNumeroLote.
    return LoteInformado{q.fieldByName(QStringLiteral("ID_PARAMETRO_LOTE")).toLongLong(),
                         TextoNumeroLote(q.fieldByName(QStringLiteral("NUMERO_LOTE"))),
                         q.asString(QStringLiteral("DESCRICAO")),
                         int(q.asInteger(QStringLiteral("VALIDA_QTDE_PECA"))),
                         int(q.asInteger(QStringLiteral("VALIDA_PESO")))};
}

QString TrocaLote::PesquisaLotes() const {
    // Built as text because the lookup takes a whole statement. The company goes in through arg,
    // and origin, operation and user go through literal, so quotes are doubled. The column aliases
    // serve as the lookup's captions.
    return QStringLiteral(
               "SELECT /*PRG# 4902*/ P.NUMERO_LOTE AS \"Número do Lote\", P.DESCRICAO AS \"Descrição\"\n") +
           kLotesDoUsuario + QStringLiteral(" WHERE P.CODIGO_EMPRESA = %1\n").arg(contexto_.empresa()) +
           QStringLiteral("   AND P.ORIGEM = ") + literal(estado_.Origem) +
           QStringLiteral(" AND P.OPERACAO = ") + literal(estado_.Operacao) +
           QStringLiteral("\n   AND UPPER(U.USUARIO) = UPPER(") + literal(banco().currentUser()) +
           QStringLiteral(")");
}

bool TrocaLote::LotePermitido(qint64 idParametroLote) {
    // Checks by id and user link only, without the company, origin or operation filters. True when
    // any row comes back.
    return !banco()
                .scalar(QStringLiteral("select /*PRG# 4902*/ p.id_parametro_lote\n") + kLotesDoUsuario +
                            QStringLiteral(" WHERE P.ID_PARAMETRO_LOTE = :id_parametro_lote\n"
                                           "   AND UPPER(U.USUARIO) = UPPER(:username)"),
                        {{QStringLiteral("id_parametro_lote"), idParametroLote},
                         {QStringLiteral("username"), banco().currentUser()}})
                .isNull();
}

bool TrocaLote::AlteraDefinitivo(qint64 idParametroLote, const QVariant& sequencialProduto) {
    const double ordem = estado_.vIdTabelaPcP();
    // The order id is held as a double. Zero or a negative value means no order was located, so
    // nothing is written. For example, 1234.0 is bound as 1234.
    if (ordem <= 0)
        return false;
    // Updates every item row of that order and product sequence. The method returns true even when
    // no row matched, since the execute result is not checked.
    banco().execute(QStringLiteral(" update /*PRG# 4902*/ norix_pcp.item_tabela_pcp "
                                   "    set id_parametro_lote = :id_parametro_lote "
                                   "  where id_tabela_pcp = :id_tabela_pcp "
                                   "    and sequencial_produto = :sequencial_produto "),
                    {{QStringLiteral("id_parametro_lote"), idParametroLote},
                     {QStringLiteral("id_tabela_pcp"), qint64(ordem)},
                     {QStringLiteral("sequencial_produto"), sequencialProduto}});
    return true;
}

}  // namespace norix::station
