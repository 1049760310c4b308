#include "TrabalhoEtiquetas.h"

#include "PendenciasEtiquetas.h"

#include <QCoreApplication>
#include <chrono>

namespace norix::labels {

struct PonteTelaEtiquetas::Espera {
    bool respondida = false;
};

void PonteTelaEtiquetas::Silencia() {
    {
        std::lock_guard lock(mutex_);
        silenciosa_ = true;
    }
    respondeu_.notify_all();
}

void PonteTelaEtiquetas::MostraMensagem(const QString& texto, int tamanhoFonte, bool disparaSomErro) {
    {
        std::lock_guard lock(mutex_);
        if (silenciosa_) {
            qInfo("label message while the station closes: %s", qPrintable(texto));
            return;
        }
    }
    const auto mostra = [this](const QString& t, int f, bool s) {
        if (mostra_)
            mostra_(t, f, s);
        else
            TelaEtiquetas::MostraMensagem(t, f, s);
    };
    if (QThread::currentThread() == thread()) {
        mostra(texto, tamanhoFonte, disparaSomErro);
        return;
    }
    // The worker waits for the operator, unless the station closes meanwhile.
    auto espera = std::make_shared<Espera>();
    QMetaObject::invokeMethod(
        this,
        [this, espera, mostra, texto, tamanhoFonte, disparaSomErro] {
            {
                std::lock_guard lock(mutex_);
                if (silenciosa_)
                    return;
            }
            mostra(texto, tamanhoFonte, disparaSomErro);
            {
                std::lock_guard lock(mutex_);
                espera->respondida = true;
            }
            respondeu_.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(mutex_);
    respondeu_.wait(lock, [&] { return espera->respondida || silenciosa_; });
}

ExecutorEtiquetas::ExecutorEtiquetas(db::Database::WorkerSession sessao, AmbienteTrabalho ambiente,
                                     QObject* parent)
    : QObject(parent), sessao_(std::move(sessao)), ambiente_(std::move(ambiente)) {
    thread_.reset(QThread::create([this] { trabalha(); }));
    thread_->start();
}

ExecutorEtiquetas::~ExecutorEtiquetas() {
    Encerra();
}

bool ExecutorEtiquetas::Encerra(int prazoMs) {
    if (!thread_)
        return true;
    tela_.Silencia();
    const auto prazo = std::chrono::steady_clock::now() + std::chrono::milliseconds(prazoMs);
    bool drenou = false;
    {
        std::unique_lock lock(mutex_);
        encerrando_ = true;
        if (atual_)
            atual_->SolicitaPressa();
        for (auto& job : fila_)
            job->estado()->SolicitaPressa();
        drenou = vazia_.wait_until(lock, prazo, [this] { return fila_.empty() && !atual_; });
        parar_ = true;
        if (atual_)
            atual_->SolicitaTermino();
        // What did not run stays in the journal: the next start shows it.
        for (auto& job : fila_)
            job->estado()->setProcessoTerminado(true);
        fila_.clear();
    }
    mudou_.notify_all();
    // A job stuck in a statement (a server that stopped answering, a lock never released) would
    // hold the close up to the statement's deadline: its connection is stopped. What it did or did
    // not register is in the journal for the next start; the printer's own deadlines bound the rest.
    if (!thread_->wait(QDeadlineTimer(kPrazoInterrupcao))) {
        std::shared_ptr<db::Interruption> interrupcao;
        {
            std::lock_guard lock(mutex_);
            interrupcao = interrupcao_;
        }
        if (interrupcao)
            interrupcao->interrupt();
        thread_->wait();
    }
    thread_.reset();
    return drenou;
}

std::shared_ptr<EstadoTrabalho> ExecutorEtiquetas::enfileira(std::unique_ptr<TGeraEtiquetaTesteira> job) {
    std::shared_ptr<EstadoTrabalho> estado = job->estado();
    QString erro;
    bool aceito = false;
    {
        std::lock_guard lock(mutex_);
        if (!encerrando_) {
            aceito = job->Enfileira(ambiente_, IdentidadeBanco(sessao_.settings), &erro);
            if (aceito)
                fila_.push_back(std::move(job));
        } else {
            erro = QStringLiteral("A estação está sendo fechada.");
        }
    }
    if (!aceito) {
        estado->setProcessoTerminado(true);
        tela_.MostraMensagem(MensagemSemDiario(erro), 12, true);
        // The station hears of it as of any job's end, after it took the state.
        QMetaObject::invokeMethod(
            &tela_, [this, estado] { emit tela_.trabalhoTerminado(estado); }, Qt::QueuedConnection);
        return estado;
    }
    mudou_.notify_one();
    return estado;
}

std::shared_ptr<EstadoTrabalho> ExecutorEtiquetas::Envia(const TEtiqueta& etq, bool etqInterna) {
    return enfileira(TGeraEtiquetaTesteira::CriarEtq(etq, etqInterna));
}

std::shared_ptr<EstadoTrabalho> ExecutorEtiquetas::EnviaReimpressao(const EntradaDiario& entrada) {
    return enfileira(TGeraEtiquetaTesteira::CriarReimpressao(entrada));
}

// A connection still connected is kept; a lost one is opened again (the plant's server came
// back). The check costs no round trip: a server that went away while the connection was idle is
// seen on its socket, and one that stops answering mid-job is the job's own failure. Cancellations
// the journal kept while there was no server are written before the next job, also when the
// connection found its server again by itself.
std::unique_ptr<db::WorkerConnection> ExecutorEtiquetas::conecta(
    std::unique_ptr<db::WorkerConnection> atual) {
    if (atual && atual->database().checkConnection()) {
        try {
            if (!ambiente_.diario.isEmpty()) {
                DiarioCancelamentos diario(ambiente_.diario);
                if (!diario.Vazio())
                    diario.Reaplica(atual->database());
            }
            return atual;
        } catch (const db::DatabaseError&) {
        }
    }
    atual.reset();
    try {
        atual = std::make_unique<db::WorkerConnection>(sessao_);
        if (!ambiente_.diario.isEmpty())
            DiarioCancelamentos(ambiente_.diario).Reaplica(atual->database());
    } catch (const db::DatabaseError& erro) {
        qWarning("label worker: no database: %s", qPrintable(erro.driverText()));
    }
    return atual;
}

void ExecutorEtiquetas::trabalha() {
    std::unique_ptr<db::WorkerConnection> database = conecta(nullptr);
    for (;;) {
        std::unique_ptr<TGeraEtiquetaTesteira> job;
        {
            std::unique_lock lock(mutex_);
            mudou_.wait(lock, [this] { return parar_ || !fila_.empty(); });
            if (parar_)
                break;
            job = std::move(fila_.front());
            fila_.pop_front();
            atual_ = job->estado();
        }
        database = conecta(std::move(database));
        {
            std::lock_guard lock(mutex_);
            interrupcao_ = database ? database->database().interruption() : nullptr;
        }
        if (database) {
            job->Execute(database->database(), tela_, ambiente_);
        } else {
            tela_.MostraMensagem(
                QStringLiteral("Problemas ao gerar Etiqueta Testeira! \rSem conexão com o banco de dados."),
                12, true);
            job->estado()->setProcessoTerminado(true);
        }
        std::shared_ptr<EstadoTrabalho> estado;
        {
            std::lock_guard lock(mutex_);
            estado = std::move(atual_);
        }
        job.reset();
        emit tela_.trabalhoTerminado(std::move(estado));
        vazia_.notify_all();
    }
    database.reset();  // closed on the thread that opened it
}

}  // namespace norix::labels
