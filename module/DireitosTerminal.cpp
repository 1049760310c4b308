/*
 * Reads the rights set for one machine from NORIX_PCP.DIREITOS_TERMINAL and its item table in one
 * LEFT JOIN query, and puts them in force for the process. LeDireitosTerminal folds every result
 * row into a single TerminalRights value. CarregaDireitosTerminal runs it on the "Data_Base"
 * connection for this machine's name, then hands the result to the settings.
 */
#include "DireitosTerminal.h"

#include "database/Query.h"

#include <QDir>
#include <QRegularExpression>

namespace norix::module {

settings::TerminalRights LeDireitosTerminal(db::Database& banco, const QString& maquina) {
    settings::TerminalRights direitos;
    // The name is trimmed and uppercased before it is bound, so " pc01 " and "PC01" find the same
    // row; the callback gives this value for whatever parameter is asked.
    direitos.machine = maquina.trimmed().toUpper();
    QSqlQuery q = banco.run(
        QStringLiteral("SELECT t.NOME_TERMINAL, t.PERMITE_ARQUIVO_BALANCA, i.TIPO, i.CHAVE, i.VALOR "
                       "FROM NORIX_PCP.DIREITOS_TERMINAL t "
                       "LEFT JOIN NORIX_PCP.DIREITOS_TERMINAL_ITEM i ON i.MAQUINA = t.MAQUINA "
                       "WHERE t.MAQUINA = :maquina"),
        [&](const QString&) { return QVariant(direitos.machine); });
    // Only LPT1 to LPT99 match, in any case; the captured digits become the key, so "lpt3" is
    // stored under 3.
    static const QRegularExpression lpt(QStringLiteral("^LPT([1-9][0-9]?)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    // Each joined row repeats the terminal's own columns, so granted, name and simulation flag are
    // rewritten with the same values. A terminal with no items gives one row whose item columns
    // are null and match no branch. No row at all leaves the defaults.
    while (q.next()) {
        direitos.granted = true;
        direitos.terminalName = q.value(0).toString().trimmed().toUpper();
        direitos.simulationFile = q.value(1).toInt() == 1;
        const QString tipo = q.value(2).toString().trimmed().toUpper();
        const QString chave = q.value(3).toString().trimmed();
        const QString valor = q.value(4).toString().trimmed();
        // Spool folders must be absolute paths and are normalised by cleanPath; printer hosts are
        // uppercased; an LPT item needs both a matching key and a non-empty value.
        if (tipo == u"PASTA_SPOOL" && QDir::isAbsolutePath(chave))
            direitos.spoolFolders.append(QDir::cleanPath(chave));
        else if (tipo == u"HOST_IMPRESSORA" && !chave.isEmpty())
            direitos.printerHosts.append(chave.toUpper());
        else if (const auto m = lpt.match(chave); tipo == u"LPT" && m.hasMatch() && !valor.isEmpty())
            direitos.lptDevices.insert(m.captured(1).toInt(), valor);
    }
    q.finish();
    return direitos;
}

settings::TerminalRights CarregaDireitosTerminal() {
    const settings::TerminalRights direitos =
        LeDireitosTerminal(db::aliases::get(db::kDataBase), settings::terminalMachineName());
    // The rights are put in force before they are returned, so the caller and the settings hold
    // the same values.
    settings::setTerminalRights(direitos);
    return direitos;
}

}  // namespace norix::module
