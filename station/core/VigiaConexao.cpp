#include "VigiaConexao.h"

#include "database/DatabaseError.h"

#include <algorithm>

namespace norix::station {

VigiaConexao::VigiaConexao(db::Database& database, QObject* parent)
    : QObject(parent), database_(database), timer_(this), perdida_(database.isLost()) {
    timer_.setSingleShot(true);
    connect(&timer_, &seam::Timer::timeout, this, &VigiaConexao::Verifica);
    // Queued: the connection tells from inside the statement that found the loss (or the
    // reconnection), and the screen must not run its own statements there.
    // A change the connection found by itself sets the check's rhythm anew.
    connect(
        database_.status(), &db::ConnectionStatus::lost, this,
        [this] {
            if (marcaPerda())
                agenda();
        },
        Qt::QueuedConnection);
    connect(
        database_.status(), &db::ConnectionStatus::restored, this,
        [this] {
            if (marcaRestabelecida())
                agenda();
        },
        Qt::QueuedConnection);
    agenda();
}

QString VigiaConexao::Mensagem() {
    return QStringLiteral("Sem conexão com o banco de dados. Tentando reconectar...");
}

void VigiaConexao::Verifica() {
    try {
        database_.checkConnection();
    } catch (const db::DatabaseError&) {
        // Inside a transaction: the statement that holds it hears of the loss itself.
    }
    // The connection's own signals are queued: what the check found is taken at once.
    if (database_.isLost())
        marcaPerda();
    else
        marcaRestabelecida();
    agenda();
}

bool VigiaConexao::marcaPerda() {
    if (!database_.isLost() || perdida_)
        return false;  // back already (its signal follows), or known
    perdida_ = true;
    espera_ = kPrimeiraEsperaMs;
    emit perdeu();
    return true;
}

bool VigiaConexao::marcaRestabelecida() {
    if (database_.isLost() || !perdida_)
        return false;
    perdida_ = false;
    emit restabeleceu();
    return true;
}

void VigiaConexao::agenda() {
    if (!perdida_) {
        timer_.start(kIntervaloVerificacaoMs);
        return;
    }
    timer_.start(espera_);
    espera_ = std::min(espera_ * 2, kEsperaMaximaMs);
}

}  // namespace norix::station
