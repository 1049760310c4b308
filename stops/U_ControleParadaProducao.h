#pragma once

#include "C_Form5.h"
#include "ControleParada.h"
#include "Logoff.h"

#include <QDateTime>
#include <memory>

class QLabel;
class QPushButton;

namespace norix::stops {

class GradeBlocos;

// The stop control of the station and its stop screen: red, borderless and maximised, it shows
// since when the terminal is stopped, a running clock, and tiles of stop categories and motives;
// it closes only with a motive (or through "&Logoff", which leaves the stop open for the next
// start). The station creates it once and calls the routines below; the logic lives in
// `ControleParada`.
class TF_ControleParadaProducao : public forms::TF_Single_Form5, public TelaParada {
    Q_OBJECT
public:
    explicit TF_ControleParadaProducao(QWidget* parent = nullptr);
    ~TF_ControleParadaProducao() override;

    // The station's side.
    void gerenciarParada(TPrograma programa, qint64 linhaProducaoDefault);
    void setIdTabelaPCP(qint64 idTabelaPCP);
    void atualizaLinhaProducao(qint64 novaLinha);
    void ativaParadaProducao();
    // Who runs label jobs (the station) and who ends the application (the host); neither is owned.
    // Without a job runner no job is running; without a host the event loops are ended.
    void setTrabalhoEtiqueta(TrabalhoEtiqueta* trabalho) { trabalho_ = trabalho; }
    void setEncerramento(EncerramentoAplicacao* encerramento) { encerramento_ = encerramento; }

    ControleParada& controle() { return *controle_; }

    // Handlers
    void btnLogoffClick();
    void btnVoltarClick();
    void DBCtrlGrid1Click(qint64 idCategoria);
    void DBCtrlGrid2Click(qint64 idMotivo);
    void cronoTimerTimer();

    // Left tool bar
    QPushButton* btnLogoff = nullptr;
    QPushButton* btnVoltar = nullptr;
    // Header
    QLabel* lblTitulo = nullptr;
    QLabel* lblParadoDesde = nullptr;
    QLabel* lblDataHoraInicio = nullptr;
    QLabel* lblCronometro = nullptr;
    QLabel* lblAguardando = nullptr;
    // Tiles
    GradeBlocos* DBCtrlGrid1 = nullptr;  // categories, one column
    GradeBlocos* DBCtrlGrid2 = nullptr;  // motives of the current category, three columns
    // Footer
    QLabel* lblLinhaProducao = nullptr;
    QLabel* lblEstacaoTrabalho = nullptr;
    QLabel* lblOperador = nullptr;

    qint64 vUltimaCategoriaParadaSelecionada = 0;
    qint64 vUltimoMotivoParadaSelecioado = 0;
    seam::Timer cronoTimer;

    // TelaParada
    void mostraParada(const Parada& parada, const QDateTime& inicio, const QDateTime& agoraServidor) override;
    // Esc and the base form's exit leave only as "&Voltar" does.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CriaControles();
    // Moving to a category shows its motives; no motive stays chosen.
    void mostraCategoria(qint64 idCategoria);
    // Closes the stop with the chosen motive; false when the screen must stay.
    bool FinalizaParada();
    void encerraAplicacao();

    std::unique_ptr<ControleParada> controle_;
    TrabalhoEtiqueta* trabalho_ = nullptr;
    EncerramentoAplicacao* encerramento_ = nullptr;
    EncerramentoPorEventLoop encerramentoPadrao_;
    QDateTime inicio_;
    QDateTime servidorNaAbertura_;
    qint64 relogioNaAbertura_ = 0;
    bool fechamentoLiberado_ = false;
    bool aguardandoLogoff_ = false;
};

}  // namespace norix::stops
