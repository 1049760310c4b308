#pragma once

#include "U_GeraEtiquetaProducao.h"
#include "database/Database.h"

#include <QObject>
#include <QThread>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// The station's label worker: one long-lived thread that owns its own database connection (opened
// once, on the worker, with the station's user and company; "Data_Base" on the worker is that
// connection) and runs the label jobs in the order
// they were sent. The worker owns each job; the station keeps only the job's state, which it can
// always ask whether the job ended or tell to stop. The screen never waits for a job: it hears
// of its progress and of its end through the bridge's signals.
namespace norix::labels {

// The job's screen steps as signals, delivered on the screen thread (the bridge lives there).
// Messages wait for the operator: `mostraMensagem` runs on the screen thread while the worker
// waits (by default the seam's message).
class PonteTelaEtiquetas : public QObject, public TelaEtiquetas {
    Q_OBJECT
public:
    using Mensagem = std::function<void(const QString& texto, int tamanhoFonte, bool disparaSomErro)>;
    explicit PonteTelaEtiquetas(QObject* parent = nullptr) : QObject(parent) {}
    void setMostraMensagem(Mensagem mostra) { mostra_ = std::move(mostra); }
    // The station is closing (its window may be gone): messages are logged, not shown, and a
    // worker waiting for one goes on.
    void Silencia();

    void IniciaBarraStatus(const QString& texto) override { emit barraStatus(texto); }
    void IniciaBarraProgresso(int maximo) override { emit progressoIniciado(maximo); }
    void AvancaBarraProgresso() override { emit progressoAvancado(); }
    void AtualizaStatusImpressas(const QString& texto) override { emit barraStatus(texto); }
    void AtualizaConsultas() override { emit consultasDesatualizadas(); }
    void PalletConcluido(qint64 idPallet) override { emit palletConcluido(idPallet); }
    void MostraConfirmaPesagem() override { emit confirmacaoPesagem(true); }
    void EscondeConfirmaPesagem() override { emit confirmacaoPesagem(false); }
    void MostraMensagem(const QString& texto, int tamanhoFonte, bool disparaSomErro) override;

signals:
    void barraStatus(const QString& texto);
    void progressoIniciado(int maximo);
    void progressoAvancado();
    // Traceability, summary, pallet and production balance are to be read again.
    void consultasDesatualizadas();
    // A box's registration closed the pallet: its label is to be printed.
    void palletConcluido(qint64 idPallet);
    void confirmacaoPesagem(bool visivel);
    // A job ended (also one that never ran); its state holds the cycle times it reached.
    void trabalhoTerminado(std::shared_ptr<norix::labels::EstadoTrabalho> estado);

private:
    struct Espera;
    Mensagem mostra_;
    std::mutex mutex_;
    std::condition_variable respondeu_;
    bool silenciosa_ = false;
};

class ExecutorEtiquetas : public QObject {
    Q_OBJECT
public:
    // `sessao` is taken on the screen thread from the station's connection; the worker opens its
    // own connection with it when it starts, and writes the journal's pending cancellations.
    ExecutorEtiquetas(db::Database::WorkerSession sessao, AmbienteTrabalho ambiente,
                      QObject* parent = nullptr);
    // Closes as Encerra does, with the default time.
    ~ExecutorEtiquetas() override;
    ExecutorEtiquetas(const ExecutorEtiquetas&) = delete;
    ExecutorEtiquetas& operator=(const ExecutorEtiquetas&) = delete;

    // Queues a job made from a copy of `etq`; the state stays valid as long as the caller keeps it.
    // Refused (the state is already ended, the operator told why) when the terminal's label
    // journal cannot take the job's entry: no label without the journal.
    std::shared_ptr<EstadoTrabalho> Envia(const TEtiqueta& etq, bool etqInterna = false);
    // Prints the label of a box a process left registered (the pending-box dialog's "Imprimir").
    std::shared_ptr<EstadoTrabalho> EnviaReimpressao(const EntradaDiario& entrada);
    // Closing the station: no new job; the running and queued jobs go on, without messages and
    // without the confirmation panel's pause, for at most `prazoMs`; then the running job stops
    // before its next label and the queued ones are left in the journal for the next start.
    // Returns true when every job ended. Needs no event loop.
    bool Encerra(int prazoMs = kPrazoEncerramento);
    static constexpr int kPrazoEncerramento = 15000;
    // After the drain's time, how long a running job may still take before its connection is
    // stopped.
    static constexpr int kPrazoInterrupcao = 2000;
    const AmbienteTrabalho& ambiente() const { return ambiente_; }
    PonteTelaEtiquetas& tela() { return tela_; }

private:
    void trabalha();
    std::shared_ptr<EstadoTrabalho> enfileira(std::unique_ptr<TGeraEtiquetaTesteira> job);
    std::unique_ptr<db::WorkerConnection> conecta(std::unique_ptr<db::WorkerConnection> atual);

    const db::Database::WorkerSession sessao_;
    const AmbienteTrabalho ambiente_;
    PonteTelaEtiquetas tela_;
    std::mutex mutex_;
    std::condition_variable mudou_;
    std::deque<std::unique_ptr<TGeraEtiquetaTesteira>> fila_;
    std::shared_ptr<EstadoTrabalho> atual_;
    std::shared_ptr<db::Interruption> interrupcao_;  // of the worker's connection
    bool parar_ = false;
    bool encerrando_ = false;
    std::condition_variable vazia_;
    std::unique_ptr<QThread> thread_;
};

}  // namespace norix::labels
