#include "TrabalhoEtiquetas.h"

#include <QCoreApplication>

namespace norix::labels {

void PonteTelaEtiquetas::MostraMensagem(const QString& texto, int tamanhoFonte, bool disparaSomErro) {
    if (!mostra_) {
        TelaEtiquetas::MostraMensagem(texto, tamanhoFonte, disparaSomErro);
        return;
    }
    if (QThread::currentThread() == thread()) {
        mostra_(texto, tamanhoFonte, disparaSomErro);
        return;
    }
    QMetaObject::invokeMethod(
        this, [&] { mostra_(texto, tamanhoFonte, disparaSomErro); }, Qt::BlockingQueuedConnection);
}

ExecutorEtiquetas::ExecutorEtiquetas(db::Database::WorkerSession sessao, AmbienteTrabalho ambiente,
                                     QObject* parent)
    : QObject(parent), sessao_(std::move(sessao)), ambiente_(std::move(ambiente)) {
    thread_.reset(QThread::create([this] { trabalha(); }));
    thread_->start();
}

ExecutorEtiquetas::~ExecutorEtiquetas() {
    {
        std::lock_guard lock(mutex_);
        parar_ = true;
        if (atual_)
            atual_->SolicitaTermino();
        for (auto& job : fila_)
            job->estado()->setProcessoTerminado(true);
        fila_.clear();
    }
    mudou_.notify_all();
    while (!thread_->wait(20))
        QCoreApplication::processEvents();
}

std::shared_ptr<EstadoTrabalho> ExecutorEtiquetas::Envia(const TEtiqueta& etq, bool etqInterna) {
    std::unique_ptr<TGeraEtiquetaTesteira> job = TGeraEtiquetaTesteira::CriarEtq(etq, etqInterna);
    std::shared_ptr<EstadoTrabalho> estado = job->estado();
    {
        std::lock_guard lock(mutex_);
        fila_.push_back(std::move(job));
    }
    mudou_.notify_one();
    return estado;
}

// A connection that answers is kept; a lost one is opened again (the plant's server came back).
std::unique_ptr<db::WorkerConnection> ExecutorEtiquetas::conecta(
    std::unique_ptr<db::WorkerConnection> atual) {
    if (atual) {
        try {
            atual->database().scalar(QStringLiteral("SELECT 1 FROM DUAL"));
            return atual;
        } catch (const db::DatabaseError&) {
            atual.reset();
        }
    }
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
    }
    database.reset();  // closed on the thread that opened it
}

}  // namespace norix::labels
