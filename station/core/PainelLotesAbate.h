#pragma once

#include "RecusaConfirmacao.h"

#include <optional>

namespace norix::station {

// The slaughter-lot panel, where the operator lists the slaughter lots of a box and their pieces.
// Until the panel is built, a product whose boxes list their slaughter lots is refused: its boxes are
// never registered with lots the operator has not seen.
class PainelLotesAbate {
public:
    virtual ~PainelLotesAbate() = default;
    // None when the operator can list and see the lots of the box; else the refusal.
    virtual std::optional<RecusaConfirmacao> recusaProdutoComLotes() const = 0;
};

class PainelLotesAbateIndisponivel : public PainelLotesAbate {
public:
    static QString mensagem() {
        return QStringLiteral(
            "Este produto exige a informação dos Lotes de Abate, que esta estação ainda "
            "não permite.");
    }
    std::optional<RecusaConfirmacao> recusaProdutoComLotes() const override {
        return RecusaConfirmacao{mensagem(), 18, false, RecusaConfirmacao::Foco::Produto};
    }
};

}  // namespace norix::station
