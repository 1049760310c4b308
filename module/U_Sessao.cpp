/*
 * Reads the host's session parameters from NORIX_SESSION as name=value lines, deleting those rows
 * so the hand-off is consumed once, then looks values up in the lines, turning language and
 * default company into integers with 1 as fallback. It also checks whether server and local clocks
 * are within three hours.
 */
#include "U_Sessao.h"

#include "database/Query.h"

namespace norix::module {

QStringList LeParametrosSessao(db::Database& database) {
    db::Query q(database);
    q.setSql(QStringLiteral("select * from NORIX.NORIX_SESSION where name like '*BDE*%' order by n_value"));
    q.open();
    QStringList linhas;
    for (; !q.eof(); q.next()) {
        QString nome = q.asString(QStringLiteral("name"));
        // Removes every "*BDE*" in the name, so "*BDE*LANGUAGE" becomes "LANGUAGE".
        nome.remove(QStringLiteral("*BDE*"));
        linhas << nome + u'=' + q.asString(QStringLiteral("c_value"));
    }
    q.setSql(QStringLiteral("delete from NORIX.NORIX_SESSION where name like '*BDE*%'"));
    q.execSql();
    return linhas;
}

QString ValorParametro(const QStringList& parametros, const QString& nome) {
    for (const QString& linha : parametros) {
        const qsizetype igual = linha.indexOf(u'=');
        // The first matching line wins; the value is everything after the first '=', so it may
        // itself contain '='.
        if (igual >= 0 && linha.left(igual).compare(nome, Qt::CaseInsensitive) == 0)
            return linha.mid(igual + 1);
    }
    return QString();
}

namespace {
int inteiroOuUm(const QString& texto) {
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok);
    // " 2 " gives 2; an empty or non-numeric text gives 1.
    return ok ? valor : 1;
}
}  // namespace

int IdiomaDosParametros(const QStringList& parametros) {
    return inteiroOuUm(ValorParametro(parametros, QStringLiteral("LANGUAGE")));
}

int EmpresaPadraoDosParametros(const QStringList& parametros) {
    // A number in the process's decimal format: a whole company code, so a fraction is cut.
    bool ok = false;
    const double valor =
        ValorParametro(parametros, QStringLiteral("DEFAULT COMPANY")).trimmed().toDouble(&ok);
    return ok ? int(valor) : 1;
}

bool RelogiosConferem(const QDateTime& servidor, const QDateTime& local) {
    constexpr qint64 tresHoras = 3 * 60 * 60;
    // secsTo is local minus server, and both bounds are inclusive: 10800 s passes, 10801 s fails.
    const qint64 diferenca = servidor.secsTo(local);
    return diferenca <= tresHoras && diferenca >= -tresHoras;
}

}  // namespace norix::module
