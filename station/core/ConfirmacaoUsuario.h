#pragma once

#include <QString>
#include <optional>

namespace norix::station {

// How the station asks a user (the session's own, or a supervisor) to prove who they are again
// before an action runs. The login provides it with the station's context: the station never
// reaches for the login's dialogs itself.
class ConfirmacaoUsuario {
public:
    virtual ~ConfirmacaoUsuario() = default;
    // Shows the confirmation; the user name confirmed (as the suite writes it), or nothing when the
    // operator gave up.
    virtual std::optional<QString> Confirma() = 0;
};

}  // namespace norix::station
