#pragma once

#include "Logoff.h"
#include "U_GeraEtiquetaProducao.h"

#include <functional>
#include <memory>
#include <vector>

namespace norix::station {

// The station's label jobs as the stop screen's "&Logoff" sees them: whether one is registering
// or printing, and a call once none is. The station hands over the state of every job it sends
// to its label worker (`acompanha`) and reports each job's end from the worker's bridge
// (`trabalhoTerminado`, on the screen thread).
class TrabalhosEtiquetaEstacao : public stops::TrabalhoEtiqueta {
public:
    void acompanha(std::shared_ptr<labels::EstadoTrabalho> trabalho);
    // A job ended: once none is running, the waiting calls run, in the order they came.
    void trabalhoTerminado();

    bool emAndamento() const override;
    void aoTerminar(std::function<void()> terminou) override;

private:
    void esquecerTerminados();

    std::vector<std::shared_ptr<labels::EstadoTrabalho>> trabalhos_;
    std::vector<std::function<void()>> aguardando_;
};

}  // namespace norix::station
