#pragma once

#include "RecusaConfirmacao.h"

#include <optional>

namespace norix::station {

// The weights of a box handed to the quantity dialog of "Múltiplas Etiquetas".
struct PesosReplicados {
    double bruto = 0;
    double liquido = 0;
    double tara = 0;
};

// The quantity dialog of "Múltiplas Etiquetas": the operator types how many labels of one weighing
// are printed, and the dialog prints them. Until it is built, a box with "Múltiplas Etiquetas"
// checked is refused with a message instead of being dropped.
class DialogoQuantidadeEtiquetas {
public:
    virtual ~DialogoQuantidadeEtiquetas() = default;
    // None when the dialog can take the box; else the refusal.
    virtual std::optional<RecusaConfirmacao> recusa() const = 0;
    // Shows the dialog modally; it prints the labels.
    virtual void Mostra(const PesosReplicados& pesos) = 0;
};

class DialogoQuantidadeIndisponivel : public DialogoQuantidadeEtiquetas {
public:
    static QString mensagem() {
        return QStringLiteral(
            "\"Múltiplas Etiquetas\" ainda não está disponível nesta estação.\r"
            "Desmarque \"Múltiplas Etiquetas\" para registrar a caixa.");
    }
    std::optional<RecusaConfirmacao> recusa() const override {
        return RecusaConfirmacao{mensagem(), 18, false, RecusaConfirmacao::Foco::Produto};
    }
    void Mostra(const PesosReplicados&) override {}
};

}  // namespace norix::station
