/*
 * Tracks the label jobs the station hands over and runs waiting calls once none is running.
 * aoTerminar runs a call at once when all jobs are done, and otherwise queues it.
 * trabalhoTerminado drops finished jobs and, when none remains running, runs the queue.
 */
#include "TrabalhosEtiquetaEstacao.h"

#include <algorithm>

namespace norix::station {

void TrabalhosEtiquetaEstacao::acompanha(std::shared_ptr<labels::EstadoTrabalho> trabalho) {
    // A null state is not kept, so every stored entry can be asked processoTerminado without a
    // check.
    if (trabalho)
        trabalhos_.push_back(std::move(trabalho));
}

void TrabalhosEtiquetaEstacao::esquecerTerminados() {
    std::erase_if(trabalhos_, [](const auto& trabalho) { return trabalho->processoTerminado(); });
}

bool TrabalhosEtiquetaEstacao::emAndamento() const {
    return std::any_of(trabalhos_.begin(), trabalhos_.end(),
                       [](const auto& trabalho) { return !trabalho->processoTerminado(); });
}

void TrabalhosEtiquetaEstacao::aoTerminar(std::function<void()> terminou) {
    if (!emAndamento()) {
        terminou();
        return;
    }
    aguardando_.push_back(std::move(terminou));
}

void TrabalhosEtiquetaEstacao::trabalhoTerminado() {
    esquecerTerminados();
    if (emAndamento())
        return;
    // A waiting call may add another: take the list first.
    std::vector<std::function<void()>> chamadas;
    chamadas.swap(aguardando_);
    for (auto& chamada : chamadas)
        chamada();
}

}  // namespace norix::station
