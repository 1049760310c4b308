#pragma once

#include "DiarioCancelamentos.h"
#include "DiarioEtiquetas.h"
#include "TEtiqueta.h"
#include "U_ImpressaoLayout.h"
#include "database/Database.h"

#include <QMutex>
#include <QSqlQuery>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>
#include <tuple>

// The label job: for each label of a job it takes a label number, validates the label, registers
// it (production row, internal-label, pre-label and slaughter-lot links, shelf position: one
// transaction), prints it, and cancels the registered row with a coded reason when it was not
// printed. It runs on the station's label worker, on the worker's own connection; it reaches the
// screen only through `TelaEtiquetas`.
namespace norix::labels {

// What the job shows the operator. Called on the worker thread: the refreshes must only hand the
// work over to the screen thread (queued signals); `MostraMensagem` waits until the operator has
// closed the message (by default through the seam, which carries it to the screen thread).
class TelaEtiquetas {
public:
    virtual ~TelaEtiquetas() = default;
    virtual void IniciaBarraStatus(const QString& texto) { (void)texto; }
    virtual void IniciaBarraProgresso(int maximo) { (void)maximo; }
    virtual void AvancaBarraProgresso() {}
    virtual void AtualizaStatusImpressas(const QString& texto) { (void)texto; }
    // Traceability, summary, pallet and production balance queries of the station.
    virtual void AtualizaConsultas() {}
    // A box's registration closed this pallet (it filled it, or found it full): its pallet label
    // is to be printed. Called once the registration is committed.
    virtual void PalletConcluido(qint64 idPallet) { (void)idPallet; }
    virtual void MostraConfirmaPesagem() {}
    virtual void EscondeConfirmaPesagem() {}
    virtual void MostraMensagem(const QString& texto, int tamanhoFonte, bool disparaSomErro);
};

// The times of a weighed box's cycle, in the seam's monotonic milliseconds (0: not reached).
struct TemposCiclo {
    qint64 estavel = 0;      // the first stable frame
    qint64 confirmacao = 0;  // the confirmation began
    qint64 registro = 0;     // the production row's transaction committed
    qint64 ultimoByte = 0;   // the label's last byte handed to the printer's transport
};

// What the station keeps of a job: it can always ask whether the job ended, or ask it to stop
// before its next label, also long after the job object itself is gone. It also carries the
// cycle of the box the job was sent for: the station notes where the cycle began, the job notes
// its commit and its last byte (of its latest label), and the station reads them at the job's end.
class EstadoTrabalho {
public:
    bool processoTerminado() const { return terminado_.load(); }
    void SolicitaTermino() { terminar_.store(true); }
    bool terminoSolicitado() const { return terminar_.load(); }
    void setProcessoTerminado(bool valor) { terminado_.store(valor); }
    // The station is closing: the job goes on, without the confirmation panel's pause.
    void SolicitaPressa() { pressa_.store(true); }
    bool pressaSolicitada() const { return pressa_.load(); }

    void setInicioCiclo(qint64 estavel, qint64 confirmacao) {
        estavel_.store(estavel);
        confirmacao_.store(confirmacao);
    }
    void marcaRegistro(qint64 quando) { registro_.store(quando); }
    void marcaUltimoByte(qint64 quando) { ultimoByte_.store(quando); }
    TemposCiclo tempos() const {
        return {estavel_.load(), confirmacao_.load(), registro_.load(), ultimoByte_.load()};
    }

private:
    std::atomic<bool> terminado_{false};
    std::atomic<bool> terminar_{false};
    std::atomic<bool> pressa_{false};
    std::atomic<qint64> estavel_{0};
    std::atomic<qint64> confirmacao_{0};
    std::atomic<qint64> registro_{0};
    std::atomic<qint64> ultimoByte_{0};
};

// Where a job keeps its files and how long the confirmation panel stays.
struct AmbienteTrabalho {
    QString pastaTemporaria;  // private folder (mode 0700) for label files
    QString diario;           // the cancellation journal
    QString pastaDiario;      // the terminal's label journal (DiarioEtiquetas): none, no print
    int esperaConfirmacao = 800;
};

// The process-wide printing lock: taken by direct-port jobs from their start to their end.
QMutex& TravaImpressao();

class TGeraEtiquetaTesteira : public ContextoImpressao {
public:
    // Copies the record; for an internal-label job the label count becomes one label.
    static std::unique_ptr<TGeraEtiquetaTesteira> CriarEtq(const TEtiqueta& etq, bool etqInterna);
    // A job that prints the label of a box registered by a job the process did not finish (its
    // journal entry): nothing is registered again.
    static std::unique_ptr<TGeraEtiquetaTesteira> CriarReimpressao(const EntradaDiario& entrada);

    // Writes the job's entry in the terminal's label journal (queued); false, with the reason,
    // when it cannot: the job must not run. `banco` names the database (IdentidadeBanco).
    bool Enfileira(const AmbienteTrabalho& ambiente, const QString& banco, QString* erro);
    const std::optional<EntradaDiario>& entradaDiario() const { return entrada_; }

    std::shared_ptr<EstadoTrabalho> estado() const { return estado_; }
    bool processoTerminado() const { return estado_->processoTerminado(); }

    // The job, on the worker's connection; returns when it is over.
    void Execute(db::Database& database, TelaEtiquetas& tela, const AmbienteTrabalho& ambiente);

    // Operations of the job (public for the layout rendering and the tests).
    QString GeraNumeroCaixa();
    void CancelaEtiqueta(const QString& Motivo) override;
    void MostraMensagem(const QString& texto, int tamanhoFonte, bool somErro) override;
    // Sets `validouEtq` := false at the first failing check and keeps its message for the end of
    // the label's transaction.
    void ValidaEtiqueta();

    bool validouEtq = false;
    bool etiquetaImpressa = false;
    QString mensagemSincronizada;
    int tamanhoFonteMsg = 0;
    bool disparaSomErro = false;
    int quantidadeEtiquetasInternas = 0;
    TEtiqueta etiqueta;

private:
    TGeraEtiquetaTesteira() = default;

    // A registration step that failed: the reason's code and the message shown.
    struct FalhaRegistro {
        QString codigo;
        QString mensagem;
        bool encerraTrabalho;
        bool resultadoIncerto = false;  // the COMMIT's outcome could not be learned
    };
    void confirmaTransacao(db::WriteTransaction& transacao, const QString& transacaoId);

    // One label; false when the job must end.
    bool produzEtiqueta();
    // Number, validation and registration in one transaction; false when the job must end.
    bool registra();
    void GravaLoteEntrada();
    void GravaLoteAbate();
    void EnderecaPrateleira();
    // The box's pallet, chosen with the item's pallets locked (see PalletsItem).
    void ColocaNoPallet();
    void imprime();
    void marcaUltimoByte();  // the label's last byte, when its layout sent one
    // A second copy: marked and recorded before printing, taken back when nothing was printed.
    bool marcaSegundaVia();
    void desfazSegundaVia();
    struct MarcaSegundaVia {
        qint64 id = 0;      // the copy's record
        QVariant anterior;  // the label's mark before the copy
    };
    std::optional<MarcaSegundaVia> segundaVia_;
    void registraFalhaSecundaria(const QString& motivo);
    void confirma();
    // The label's outcome in the journal and the database; false when the job must end.
    bool conclui();
    void gravaDiario(FaseEtiqueta fase);
    void mostraMensagensAdiadas();
    // Marks the label invalid with the check's message; returns false.
    bool invalida(const QString& texto, int fonte);
    // The order item as checks 10 and 11 need it.
    struct ItemOrdem {
        QString situacao;
        double produzida = 0;
        double produzir = 0;
        double etiquetas = 0;
        double peso = 0;
    };
    bool verificaOrdem(std::optional<ItemOrdem>& item);
    bool verificaItem(const std::optional<ItemOrdem>& item);
    void verificaQuantidadeOrdem(const ItemOrdem& item);
    bool verificaRendimento();
    void verificaRastreabilidade();
    bool temIdioma();
    void verificaDataProducao();
    void verificaParametroRendimento();
    void verificaSaldoRecepcao();
    void verificaSaldoRetorno();
    void reabreItemConcluido();

    std::shared_ptr<EstadoTrabalho> estado_ = std::make_shared<EstadoTrabalho>();
    db::Database* database_ = nullptr;
    TelaEtiquetas* tela_ = nullptr;
    const AmbienteTrabalho* ambiente_ = nullptr;

    // Per job: the label-number parameters, read once.
    struct ParametrosNumero {
        QString formato;
        bool imprimeEmpresa = false;
    };
    std::optional<ParametrosNumero> parametrosNumero_;
    QString resolucao_;
    std::map<double, LinhaLayout> layouts_;

    // The server's time, read once per label.
    QDateTime agora();

    // Per label.
    QDateTime agora_;
    bool cancelada_ = false;
    bool secundariaPendente_ = false;  // the primary label printed; the secondary is being printed
    bool falhaSecundariaRegistrada_ = false;
    QVariant itemConcluido_;
    QVariant contaCorrente_;
    QList<qint64> palletsConcluidos_;  // closed by this label's registration
    QList<std::pair<QString, int>> mensagensValidacao_;
    bool cancelamentoGuardado_ = false;  // the cancellation is in the database or its journal
    bool naoConfirmada_ = false;         // bytes went out, the printer never confirmed the label
    bool registroIncerto_ = false;       // ... and its reply lost: registered or not is unknown
    bool imprimindo_ = false;            // messages wait until the label's outcome is recorded
    QList<std::tuple<QString, int, bool>> mensagensAdiadas_;

    // The job's entry in the terminal's label journal.
    std::optional<EntradaDiario> entrada_;
    std::optional<DiarioEtiquetas> diarioEtiquetas_;
    bool reimpressao_ = false;
};

}  // namespace norix::labels
