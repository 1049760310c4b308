#pragma once

#include "database/Database.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

// The statements of production stop control: the open stop of a terminal, the active order a
// stop belongs to, writing and closing a stop, and the catalogues of categories and motives.
// Every write is applied at once, one statement each.
namespace norix::stops {

// Which station records the stop (ORIGEM_PARADA).
enum TPrograma { EntradaProducao = 0, SaidaProducao = 1 };

// A stop of a terminal, with the descriptions the stop screen shows.
struct Parada {
    qint64 id = 0;
    QVariant idLinhaProducao;
    QVariant idTabelaPCP;
    QString estacaoTrabalho;
    QDateTime dataHoraInicio;
    QString operador;
    int origemParada = SaidaProducao;
    QString descricaoLinhaProducao;
    QString descricaoEstacaoTrabalho;
};

// The production order a stop is charged to, and its line.
struct OrdemAtiva {
    qint64 idTabelaPCP = 0;
    qint64 idLinhaProducao = 0;
};

// A stop category or motive tile.
struct ItemParada {
    qint64 id = 0;
    QString descricao;
};

// The idle time before a stop in milliseconds: `minutos` minutes, or 30 seconds when it is null,
// zero or negative.
int intervaloOciosoMs(const QVariant& minutos);
// TEMPO_OCIOSO_CTRL_PARADAS of the company's parameters, as milliseconds.
int leIntervaloOcioso(db::Database& database, const QVariant& codigoEmpresa);

// The open stop of the terminal (the oldest one, should there be several).
std::optional<Parada> paradaAberta(db::Database& database, const QString& estacaoTrabalho);
// The stop with that id, open or closed.
std::optional<Parada> leParada(db::Database& database, qint64 idParada);

// The newest production of the terminal on the line whose order is not closed: of the order
// `idTabelaPCP` when it is greater than 0, else of the production date `hoje`. Production output
// only: the production input station's weighings are not kept by this plant database.
std::optional<OrdemAtiva> buscaOrdemAtiva(db::Database& database, const QString& estacaoTrabalho,
                                          qint64 idLinhaProducao, qint64 idTabelaPCP, const QDate& hoje);

// Inserts an open stop; returns its id (from NORIX_PCP.SQ_CONTROLE_PARADA_PRODUCAO).
qint64 insereParada(db::Database& database, const OrdemAtiva& ordem, const QString& estacaoTrabalho,
                    const QDateTime& inicio, const QString& operador, TPrograma programa);
// A stop taken up at a new start belongs to the operator now at the terminal.
void atualizaOperador(db::Database& database, qint64 idParada, const QString& operador);
// Closes the stop with its motive; raises DatabaseError when no open stop has that id.
void encerraParada(db::Database& database, qint64 idParada, const QString& operador, const QDateTime& fim,
                   qint64 idMotivo);

QList<ItemParada> categorias(db::Database& database);
QList<ItemParada> motivos(db::Database& database, qint64 idCategoria);

}  // namespace norix::stops
