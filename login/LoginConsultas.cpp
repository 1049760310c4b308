/*
 * Builds the login's SQL statements as lists of lines with named parameters, and runs the small
 * lookups the login needs outside its datasets. The two line statements share one base selection.
 * It joins each line to its company and to the user's line assignments. It filters by company
 * permission, by the trimmed user and by the process types stored under key 0 of
 * NORIX.CLAUSULA_IN. LetrasDireitos turns the rights row into those letters and
 * GravaDireitosClausulaIn writes them, so key 0 must hold them before a line statement is opened.
 * The location lookups turn any exception into false or nothing, while the active-order check and
 * the port update let failures reach the caller.
 */
#include "LoginConsultas.h"

#include "U_RotinasBanco.h"
#include "printing/PrinterChannel.h"
#include "settings/TerminalRights.h"

namespace norix::login::consultas {

namespace {

// The lines of the company that the user is assigned to and may label; `ativas` keeps only
// active lines (the line list), without it any line (the default line).
QStringList selecaoLinhas(const QString& colunas, bool ativas) {
    // The base stops at the company filter so the active-only condition can follow it, and each
    // caller appends its own ORDER BY after the last line.
    QStringList sql{
        colunas, QStringLiteral("  FROM NORIX_PCP.LINHA_PRODUCAO L"),
        QStringLiteral("  JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = L.CODIGO_EMPRESA"),
        QStringLiteral(
            "  JOIN NORIX_PCP.USUARIO_LINHA_PRODUCAO U ON U.ID_LINHA_PRODUCAO = L.ID_LINHA_PRODUCAO"),
        QStringLiteral(" WHERE L.CODIGO_EMPRESA = :codigo_empresa")};
    // Example: a line with ATIVA = 0 is dropped from the list (ativas true) but can still be found
    // as the default line (ativas false).
    if (ativas)
        sql << QStringLiteral("   AND L.ATIVA = 1");
    // TRIM applies only to the bound user, so spaces around it still match, while U.USUARIO is
    // compared as stored. When key 0 holds no letters the subquery is empty and no line is
    // returned, so a user with no label rights sees an empty list.
    sql << QStringLiteral("   AND NORIX.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1")
        << QStringLiteral("   AND U.USUARIO = TRIM(:usuario)")
        << QStringLiteral(
               "   AND L.TIPO_PROCESSO IN (SELECT C.CARACTER FROM NORIX.CLAUSULA_IN C WHERE C.CHAVE = 0)");
    return sql;
}

}  // namespace

// Matches USERNAME exactly, without the case folding used for the reversal rights. The five
// columns are the flags LetrasDireitos reads by name.
QStringList sqlDireitos() {
    return {QStringLiteral("SELECT /*PRG# 4901*/ F.IMPRIMIR_ETIQUETA_DESOSSA, F.IMPRIMIR_ETIQUETA_MIUDOS,"),
            QStringLiteral("       F.IMPRIMIR_ETIQUETA_TENDAL, F.IMPRIMIR_ETIQUETA_EMBUTIDOS,"),
            QStringLiteral("       F.IMPRIMIR_ETIQ_INDUSTRIALIZADO"),
            QStringLiteral("  FROM NORIX_RH.FUNCIONARIO F"), QStringLiteral(" WHERE F.USERNAME = :usuario")};
}

// The COALESCEs turn a NULL pre-label setting into 0, so readers of the row always get a number.
// Only active lines are listed, sorted alphabetically by description.
QStringList sqlLinha() {
    QStringList sql = selecaoLinhas(
        QStringLiteral(
            "SELECT /*PRG# 4901*/ L.ID_LINHA_PRODUCAO, L.CODIGO_EMPRESA, L.DESCRICAO, L.TIPO_PROCESSO,"
            " L.CODIGO_ALMOXARIFADO_PRODUCAO, L.CODIGO_FABRICA, L.DESATIVAR_CONTROLE_PC_PRODUZ,"
            " L.PERMITE_SELECIONAR_OP, L.LOTE_ABATE_ETIQUETA_OP_DESTINO, L.INFORMAR_QTDE_PECAS,"
            " L.POSSUI_ETAPAS_PRODUCAO, L.LOCALIZA_OP_SAID_PROD_CODBARRA, L.IDENTIFICA_PRODUTO_PRODUZIR,"
            " L.PERMITE_ALT_DT_IMPRES_SD_PRD, L.ID_LAYOUT_ETQ_ENTRADA_DESOSSA,"
            " L.UTILIZA_ESTEIRA_AUTOMATIZADA, L.OBRIGA_ORDEM_RECEBIMENTO_OP, L.UTILIZA_PRE_ETQ_QUANTIDADE,"
            " COALESCE(L.PRE_ETIQUETA_SAIDA_PRODUCAO, 0) PRE_ETIQUETA_SAIDA_PRODUCAO,"
            " L.FORNECEDOR_ESTEIRA_AUTOMAT,"
            " COALESCE(L.PRE_ETIQUETA_IDALFANUMERICO, 0) PRE_ETIQUETA_IDALFANUMERICO,"
            " COALESCE(L.PRE_ETIQUETA_ID_TABELA_PCP, 0) PRE_ETIQUETA_ID_TABELA_PCP"),
        true);
    sql << QStringLiteral(" ORDER BY L.DESCRICAO");
    return sql;
}

QStringList sqlLinhaPadrao() {
    // Ordered by id so that the default line is the same on every backend and every run.
    QStringList sql =
        selecaoLinhas(QStringLiteral("SELECT /*PRG# 4901*/ L.ID_LINHA_PRODUCAO, L.TIPO_PROCESSO"), false);
    sql << QStringLiteral(" ORDER BY L.ID_LINHA_PRODUCAO");
    return sql;
}

// Only processes with manual output weighing ('M') are listed, in SEQUENCIA order. The CASE
// columns map 'A' to Automática and anything else, NULL included, to Manual, and the CASTs fix the
// text widths of the description and the one-letter flags.
QStringList sqlProcesso() {
    return {
        QStringLiteral(
            "SELECT /*PRG# 4901*/ LP.ID_LINHA_PRODUCAO_PROCESSO, LP.ID_LINHA_PRODUCAO, LP.ID_PROCESSO,"),
        QStringLiteral("       CAST(P.DESCRICAO_PROCESSO AS VARCHAR(30)) DESCRICAO_PROCESSO, LP.SEQUENCIA,"),
        QStringLiteral("       CAST(LP.PESAGEM_ENTRADA AS VARCHAR(1)) PESAGEM_ENTRADA,"),
        QStringLiteral("       CASE WHEN LP.PESAGEM_ENTRADA = 'A' THEN 'Automática' ELSE 'Manual' END "
                       "DESCRICAO_ENTRADA,"),
        QStringLiteral("       LP.PESAGEM_SAIDA,"),
        QStringLiteral(
            "       CASE WHEN LP.PESAGEM_SAIDA = 'A' THEN 'Automática' ELSE 'Manual' END DESCRICAO_SAIDA,"),
        QStringLiteral(
            "       CAST(LP.AGRUPAR AS VARCHAR(1)) AGRUPAR, LP.IMPRIMIR_ETIQUETA, LP.CODIGO_ALMOXARIFADO"),
        QStringLiteral("  FROM NORIX_PCP.LINHA_PRODUCAO_PROCESSO LP"),
        QStringLiteral("  JOIN NORIX_PCP.PROCESSO P ON P.ID_PROCESSO = LP.ID_PROCESSO"),
        QStringLiteral(" WHERE LP.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO"),
        QStringLiteral("   AND LP.PESAGEM_SAIDA = 'M'"),
        QStringLiteral(" ORDER BY LP.SEQUENCIA")};
}

// Both sides are upper-cased, so a user stored in any case matches, and the row is limited to one
// company.
QStringList sqlDireitosUsuarioEstorno() {
    return {
        QStringLiteral(
            "SELECT /*PRG# 4901*/ E.CODIGO_EMPRESA, E.TIPO_PERMISSAO_ESTORNO, E.FORMA_LEITURA, E.USUARIO"),
        QStringLiteral("  FROM NORIX_PCP.PARAMETRO_USUARIO_ESTORNO E"),
        QStringLiteral(" WHERE UPPER(E.USUARIO) = UPPER(:usuario)"),
        QStringLiteral("   AND E.CODIGO_EMPRESA = :codigo_empresa")};
}

// Reads only the current row, and the output order follows the table order. A flag counts only
// when it is non-null and exactly 1, so DESOSSA = 1, MIUDOS = NULL and TENDAL = 2 give just ["D"].
QStringList LetrasDireitos(const db::Query& direitos) {
    static const struct {
        const char* coluna;
        const char* letra;
    } kDireitos[] = {
        {"IMPRIMIR_ETIQUETA_DESOSSA", "D"},     {"IMPRIMIR_ETIQUETA_MIUDOS", "M"},
        {"IMPRIMIR_ETIQUETA_TENDAL", "T"},      {"IMPRIMIR_ETIQUETA_EMBUTIDOS", "E"},
        {"IMPRIMIR_ETIQ_INDUSTRIALIZADO", "I"},
    };
    QStringList letras;
    if (direitos.isEmpty())
        return letras;
    for (const auto& direito : kDireitos) {
        const QVariant valor = direitos.fieldByName(QLatin1String(direito.coluna));
        if (!valor.isNull() && valor.toInt() == 1)
            letras << QLatin1String(direito.letra);
    }
    return letras;
}

// Clears key 0 before inserting, so letters from an earlier user do not survive. An empty list
// leaves the key empty, which then filters out every line. A repeated letter is inserted once for
// each time it appears.
void GravaDireitosClausulaIn(const QStringList& letras) {
    module::LimpaClausulaIn(0);
    for (const QString& letra : letras)
        module::InsereClausulaIn(0, letra);
}

bool UsaProducaoPorLocal(const QVariant& codigoEmpresa) {
    try {
        db::Query q;
        q.setSql(QStringList{
            QStringLiteral("SELECT /*PRG# 4901*/ COALESCE(P.PRODUCAO_POR_LOCAL, 0) PRODUCAO_POR_LOCAL"),
            QStringLiteral("  FROM NORIX_PCP.PARAMETROS P"),
            QStringLiteral(" WHERE P.CODIGO_EMPRESA = :codigo_empresa")});
        q.setParam(QStringLiteral("codigo_empresa"), codigoEmpresa);
        q.open();
        // A missing row counts as off and COALESCE turns a NULL setting into 0, so only a stored 1
        // turns the setting on.
        return !q.isEmpty() && q.fieldByName(QStringLiteral("PRODUCAO_POR_LOCAL")).toInt() == 1;
    } catch (...) {
        return false;
    }
}

std::optional<int> BuscaLocalProducao(const QVariant& codigoEmpresa, const QString& usuario) {
    try {
        db::Query q;
        q.setSql(QStringList{
            QStringLiteral("SELECT /*PRG# 4901*/ L.ID_LOCAL_PRODUCAO,"),
            QStringLiteral(
                "       CAST(L.ID_LOCAL_PRODUCAO AS VARCHAR(20)) || ' - ' || L.DESCRICAO DESCRICAO"),
            QStringLiteral("  FROM NORIX_PCP.PARAMETROS P"),
            QStringLiteral(
                "  JOIN NORIX_PCP.LOCAL_PRODUCAO_USUARIO LU ON LU.ID_PARAMETROS = P.ID_PARAMETROS"),
            QStringLiteral("  JOIN NORIX_PCP.LOCAL_PRODUCAO L ON L.ID_LOCAL_PRODUCAO = LU.ID_LOCAL_PRODUCAO"),
            QStringLiteral(" WHERE P.CODIGO_EMPRESA = :codigo_empresa"),
            QStringLiteral("   AND UPPER(LU.USUARIO) = UPPER(:usuario)"),
            QStringLiteral(" ORDER BY L.ID_LOCAL_PRODUCAO")});
        q.setParam(QStringLiteral("codigo_empresa"), codigoEmpresa);
        q.setParam(QStringLiteral("usuario"), usuario);
        q.open();
        if (q.isEmpty())
            return std::nullopt;
        // The rows are ordered by location id and only the first is read, so a user with locations
        // 7 and 3 gets 3. The DESCRICAO column is selected but not used here.
        return q.fieldByName(QStringLiteral("ID_LOCAL_PRODUCAO")).toInt();
    } catch (...) {
        return std::nullopt;
    }
}

// One history row in situation A or S with no end date, on an order of this line that is not
// closed, is enough. DISTINCT does not change the result. Unlike the location lookups, failures
// reach the caller.
bool ExisteOrdemProducaoAtiva(const QVariant& idLinhaProducao) {
    db::Query q;
    q.setSql(QStringList{QStringLiteral("SELECT /*PRG# 4901*/ DISTINCT H.ID_TABELA_PCP"),
                         QStringLiteral("  FROM NORIX_PCP.HISTORICO_HORAS_TABELA_PCP H,"),
                         QStringLiteral("       NORIX_PCP.TABELA_PCP T"),
                         QStringLiteral(" WHERE T.ID_TABELA_PCP = H.ID_TABELA_PCP"),
                         QStringLiteral("   AND H.SITUACAO IN ('A','S')"),
                         QStringLiteral("   AND T.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO"),
                         QStringLiteral("   AND T.DATA_ENCERRAMENTO IS NULL"),
                         QStringLiteral("   AND H.DATA_FIM IS NULL")});
    q.setParam(QStringLiteral("ID_LINHA_PRODUCAO"), idLinhaProducao);
    q.open();
    return !q.isEmpty();
}

std::optional<QString> RecusaPortaImpressora(const QString& porta) {
    // The port is trimmed before both checks and before the message, so " LPT1 " is checked as
    // LPT1. A blank or whitespace-only port passes without calling printing::resolvePort.
    if (porta.trimmed().isEmpty() || printing::resolvePort(porta.trimmed()))
        return std::nullopt;
    return settings::rightRefusedText(QStringLiteral("imprimir na porta \"%1\"").arg(porta.trimmed()));
}

// The port is stored exactly as passed, without trimming. execSql runs the update without a result
// set, and an id that matches no row changes nothing.
void GravaPortaImpressora(const QVariant& idParametroBalanca, const QString& porta) {
    db::Query q;
    q.setSql(QStringList{QStringLiteral("UPDATE NORIX_PCP.PARAMETRO_BALANCA"),
                         QStringLiteral("   SET PORTA_IMPRESSORA_1 = :porta_impressora_1"),
                         QStringLiteral(" WHERE ID_PARAMETRO_BALANCA = :id_parametro_balanca")});
    q.setParam(QStringLiteral("porta_impressora_1"), porta);
    q.setParam(QStringLiteral("id_parametro_balanca"), idParametroBalanca);
    q.execSql();
}

// Builds two lines: the first is the refusal, the second names the line as "id - description".
QString MensagemSemOrdemAtiva(const QVariant& idLinha, const QString& descricao) {
    return QStringLiteral("Não é possível iniciar a pesagem! ") + u'\n' +
           QStringLiteral("Não existe Ordem de Produção ativa  para a linha ") + idLinha.toString() +
           QStringLiteral(" - ") + descricao + QStringLiteral(" !");
}

// The user name is inserted as given; the second line begins with a space.
QString MensagemSemLocalProducao(const QString& usuario) {
    return QStringLiteral("Nenhhum \"Local de Produção\" cadastrado para o usuário ") + usuario +
           QStringLiteral(".") + u'\n' +
           QStringLiteral(" Informe o Local de Produção nos Parâmetros para continuar !");
}

}  // namespace norix::login::consultas
