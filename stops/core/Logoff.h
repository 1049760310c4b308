#pragma once

#include <functional>

// What the stop screen's "&Logoff" needs from around it: the station says whether a label job is
// registering or printing and tells when it has finished; the host ends the application in an
// orderly way. A box is never left registered without its label by a logoff.
namespace norix::stops {

class TrabalhoEtiqueta {
public:
    virtual ~TrabalhoEtiqueta() = default;
    // Whether a label job is running now.
    virtual bool emAndamento() const = 0;
    // Calls `terminou` on the screen thread once the running job has finished (at once when none
    // runs). The caller's event loop keeps running meanwhile.
    virtual void aoTerminar(std::function<void()> terminou) = 0;
};

class EncerramentoAplicacao {
public:
    virtual ~EncerramentoAplicacao() = default;
    // Asks the host to end the application: windows close, the module is unloaded, the process
    // exits. Returns at once; the ending happens when the event loops unwind.
    virtual void encerraAplicacao() = 0;
};

// Ends the application's event loops (every nested one too): the default when no host said how.
class EncerramentoPorEventLoop : public EncerramentoAplicacao {
public:
    void encerraAplicacao() override;
};

}  // namespace norix::stops
