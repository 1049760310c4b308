#pragma once

#include "database/Query.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

namespace norix::station {

// The scales of this terminal for a company (`qryBalanca`, the default scale first) and one
// connection object per distinct connection (`FListaDeBalanca`): a serial port per serial
// `PORTA`, a TCP client per network scale ("IP:IP_PORTA"). The list is keyed by the connection
// itself and built again whenever the scales are read again, so a scale item always finds its
// own connection, whatever the order of the rows or the company.
class ListaBalancas {
public:
    explicit ListaBalancas(QObject* dono = nullptr);
    ~ListaBalancas();
    ListaBalancas(const ListaBalancas&) = delete;
    ListaBalancas& operator=(const ListaBalancas&) = delete;

    // Reads the scales again; the connection objects are built again when `donoConexoes` is
    // given (they belong to it), else dropped.
    void abre(const QString& nomeEstacao, const QVariant& codigoEmpresa, QObject* donoConexoes);
    bool vazia() const { return qryBalanca->isEmpty(); }
    int quantidade() const { return qryBalanca->recordCount(); }
    QVariant empresa() const;  // the company of the current scale, Null when there is none
    QVariant itemAtual() const;
    // The connection of the current scale item ("COM1", "192.168.0.9:4001"), empty when none.
    QString conexaoAtual() const;
    QObject* objetoConexao(const QString& conexao) const { return FListaDeBalanca.value(conexao); }
    // Closes every connection (serial ports and TCP clients alike); the list keeps its entries.
    void fechaConexoes();

    db::Query* qryBalanca = nullptr;
    QMap<QString, QPointer<QObject>> FListaDeBalanca;

private:
    void descartaConexoes();
};

}  // namespace norix::station
