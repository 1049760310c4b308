#pragma once

namespace norix::station {

// A user (the session's own, or a supervisor) proves who they are again before an action runs:
// the login's password dialog, handed to the station with its context.
class VerificacaoSenha {
public:
    virtual ~VerificacaoSenha() = default;
    // True when the typed name and password were accepted by the database.
    virtual bool Verifica() = 0;
};

}  // namespace norix::station
