#pragma once

#include <QString>

namespace norix::station {

// Why a box is not confirmed, and how the screen tells the operator.
struct RecusaConfirmacao {
    // Where the focus goes after the message.
    enum class Foco {
        Nenhum,
        Produto,     // the product box
        Data,        // the production date box, when it can take the focus
        PesoPadrao,  // the standard-weight box, while "Peso Padrão" is checked and usable
    };
    // What the confirmation does after the message: only its closing steps, or also the steps that
    // follow every box (the lot read again, a portioned product cleared).
    enum class Depois { Fecha, Segue };

    QString texto;
    int tamanho = 18;    // the message's font size
    bool aviso = false;  // a warning dialog (OK and Cancel) instead of the station's message
    Foco foco = Foco::Nenhum;
    Depois depois = Depois::Fecha;
};

}  // namespace norix::station
