#pragma once

#include "RecusaConfirmacao.h"

#include <QVariant>
#include <optional>

namespace norix::station {

// Pallet building: the boxes of an order item that prints pallet labels go onto the open pallet,
// and a full pallet is closed and labelled before the next box. Until it is built, a box of such an
// item is refused with a message instead of being registered on no pallet.
class PalletEstacao {
public:
    virtual ~PalletEstacao() = default;
    // None when boxes of an item that builds pallets can be registered; else the refusal.
    virtual std::optional<RecusaConfirmacao> recusaItemComPallet() const = 0;
    // The open pallet's saldo (none: no pallet open).
    virtual std::optional<double> saldo() = 0;
    virtual void ConcluirPallet(const QVariant& idPallet) = 0;
    virtual void ImprimeEtiquetaPallet(const QVariant& idPallet) = 0;
    virtual void habilitarPallet(int ativa) = 0;
};

class PalletIndisponivel : public PalletEstacao {
public:
    static QString mensagem() {
        return QStringLiteral(
            "Este item da Ordem de Produção monta pallets, o que esta estação ainda não "
            "permite.");
    }
    std::optional<RecusaConfirmacao> recusaItemComPallet() const override {
        return RecusaConfirmacao{mensagem(), 18, false, RecusaConfirmacao::Foco::Produto};
    }
    std::optional<double> saldo() override { return std::nullopt; }
    void ConcluirPallet(const QVariant&) override {}
    void ImprimeEtiquetaPallet(const QVariant&) override {}
    void habilitarPallet(int) override {}
};

}  // namespace norix::station
