#pragma once

#include "DetectorOcioso.h"
#include "ParadaProducaoSql.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <optional>

// Production stop control of one terminal, without widgets: the idle timer, the open stop taken
// up at start, recording a stop (idle or manual) and closing it with its motive. The stop screen
// is reached through `TelaParada`; the database through "Data_Base".
namespace norix::stops {

// The stop screen as the control sees it: shows the stop modally and returns when it closes.
class TelaParada {
public:
    virtual ~TelaParada() = default;
    // `inicio`: what the clock counts from; `agoraServidor`: the server's time now.
    virtual void mostraParada(const Parada& parada, const QDateTime& inicio,
                              const QDateTime& agoraServidor) = 0;
};

class ControleParada : public QObject {
    Q_OBJECT
public:
    explicit ControleParada(TelaParada& tela, QObject* parent = nullptr);

    // Starts stop control for this terminal and takes up a stop left open at the last exit.
    void gerenciarParada(TPrograma programa, qint64 linhaProducaoDefault);
    // The production order now current at the station (0: none).
    void setIdTabelaPCP(qint64 idTabelaPCP) { vIdTabelaPCP = idTabelaPCP; }
    // The station changed line: the idle time counts again from now.
    void atualizaLinhaProducao(qint64 novaLinha);
    // The operator stops now ("<F12> Parar").
    void ativaParadaProducao();
    // The idle timer ran out.
    void TimerOciosoTimer();

    // The stop on the screen is closed with `idMotivo` at the server's time. Raises on failure.
    void encerraParadaAtual(qint64 idMotivo);
    const std::optional<Parada>& paradaAtual() const { return paradaAtual_; }
    bool telaVisivel() const { return telaVisivel_; }

    DetectorOcioso& TimerOcioso() { return detector_; }

    TPrograma programaAtivo = SaidaProducao;
    QString nomeTerminal;
    qint64 vIdLinhaProducaoAtiva = 0;
    qint64 vIdTabelaPCP = 0;
    QDateTime dataInicial;

private:
    // Records a stop from `dataInicial` and shows it; `comMensagens`: tell the operator why not.
    // `agora`: the server's time, read once for the stop's start and its clock.
    void RegistraParada(bool comMensagens, const QDateTime& agora);
    void mostraTela(const Parada& parada, const QDateTime& agoraServidor);

    TelaParada& tela_;
    DetectorOcioso detector_;
    std::optional<Parada> paradaAtual_;
    bool telaVisivel_ = false;
};

}  // namespace norix::stops
