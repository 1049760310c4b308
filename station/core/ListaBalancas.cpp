/*
 * Loads the scales configured for a station and company, and keeps one connection object per
 * distinct connection text: a serial port or a client socket, chosen by the row's communication
 * code. Each `abre` reopens the list and replaces every previous connection. The objects belong to
 * the `donoConexoes` given, and the map holds them through `QPointer`, so objects already
 * destroyed are skipped. The accessors read the query's current row.
 */
#include "ListaBalancas.h"

#include "Rotinas.h"
#include "serial/ClientSocket.h"
#include "serial/ComPort.h"

namespace norix::station {

namespace {

// A column computed by the query: the trimmed port when it is not blank, else ip:port when an IP
// port is set, else the IP alone.
const QString kConexao = QStringLiteral("CONEXAO");

}  // namespace

ListaBalancas::ListaBalancas(QObject* dono) {
    qryBalanca = new db::Query(db::kDataBase, dono);
    qryBalanca->setObjectName(QStringLiteral("qryBalanca"));
    // The highest PADRAO comes first (a null counts as 1), with ties in item order, so the current
    // row after opening is the preferred scale.
    qryBalanca->setSql(QStringList{
        QStringLiteral(
            "SELECT /*PRG# 4902*/ PB.DESCRICAO_BALANCA, PB.ID_BALANCA, PB.ID_PARAMETRO_BALANCA_ITEM,"),
        QStringLiteral(
            "       PB.PORTA, PB.ID_PARAMETRO_BALANCA, PB.PADRAO, P.CODIGO_EMPRESA, B.NOME_MODELO_BALANCA,"),
        QStringLiteral("       PB.COMUNICACAO,"),
        QStringLiteral("       CASE WHEN COALESCE(TRIM(PB.PORTA), '') <> '' THEN TRIM(PB.PORTA)"),
        QStringLiteral(
            "            WHEN PB.IP_PORTA IS NOT NULL THEN PB.IP || ':' || CAST(PB.IP_PORTA AS VARCHAR(10))"),
        QStringLiteral("            ELSE PB.IP END AS CONEXAO"),
        QStringLiteral("  FROM NORIX_PCP.PARAMETRO_BALANCA_ITEM PB"),
        QStringLiteral(
            "  JOIN NORIX_PCP.PARAMETRO_BALANCA P ON P.ID_PARAMETRO_BALANCA = PB.ID_PARAMETRO_BALANCA"),
        QStringLiteral("  LEFT JOIN NORIX_PCP.BALANCA B ON B.ID_BALANCA = PB.ID_BALANCA"),
        QStringLiteral(" WHERE P.ESTACAO = :NOME_ESTACAO"),
        QStringLiteral("   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        QStringLiteral(" ORDER BY COALESCE(PB.PADRAO, 1) DESC, PB.ID_PARAMETRO_BALANCA_ITEM")});
}

ListaBalancas::~ListaBalancas() {
    // Connections are closed here but not deleted; their owner deletes them.
    fechaConexoes();
}

void ListaBalancas::abre(const QString& nomeEstacao, const QVariant& codigoEmpresa, QObject* donoConexoes) {
    qryBalanca->close();
    qryBalanca->setParam(QStringLiteral("NOME_ESTACAO"), nomeEstacao);
    qryBalanca->setParam(QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa);
    qryBalanca->open();
    // Old connections go even when the new list has none; with no owner given, the list is read
    // but no connection object is made.
    descartaConexoes();
    if (!donoConexoes)
        return;
    const int colunaConexao = qryBalanca->fieldIndex(kConexao);
    const int colunaComunicacao = qryBalanca->fieldIndex(QStringLiteral("COMUNICACAO"));
    for (int linha = 0; linha < qryBalanca->recordCount(); ++linha) {
        const QString conexao = qryBalanca->value(linha, colunaConexao).toString();
        // Rows that share a connection text share one object; a row with an empty connection text
        // gets none.
        if (conexao.isEmpty() || FListaDeBalanca.contains(conexao))
            continue;
        const QString comunicacao = qryBalanca->value(linha, colunaComunicacao).toString();
        // 'S' gives a serial port and 'I' a socket; any other code makes no object.
        if (comunicacao == u"S")
            FListaDeBalanca.insert(conexao, new serial::ComPort(donoConexoes));
        else if (comunicacao == u"I")
            FListaDeBalanca.insert(conexao, new net::ClientSocket(donoConexoes));
    }
}

QVariant ListaBalancas::empresa() const {
    // The three accessors return an empty value when no scale is configured.
    return vazia() ? QVariant() : qryBalanca->fieldByName(QStringLiteral("CODIGO_EMPRESA"));
}

QVariant ListaBalancas::itemAtual() const {
    return vazia() ? QVariant() : qryBalanca->fieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM"));
}

QString ListaBalancas::conexaoAtual() const {
    return vazia() ? QString() : qryBalanca->asString(kConexao);
}

void ListaBalancas::fechaConexoes() {
    for (const QPointer<QObject>& conexao : std::as_const(FListaDeBalanca))
        if (conexao)
            FechaDispositivo(conexao.data());
}

void ListaBalancas::descartaConexoes() {
    fechaConexoes();
    for (const QPointer<QObject>& conexao : std::as_const(FListaDeBalanca))
        if (conexao)
            conexao->deleteLater();
    FListaDeBalanca.clear();
}

}  // namespace norix::station
