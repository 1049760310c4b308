#pragma once

#include "OrdensProducao.h"
#include "StationContext.h"
#include "StationState.h"
#include "database/Database.h"
#include "database/Query.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

// The reversal of a production label (estorno), without widgets: the reversal rights, the label as
// the reversal judges it (`Q_Produto`), the closed pallet it belongs to, and the writes that take
// it back. The writes (shelf position freed, fabrication processes removed, pre-label and internal
// labels unlinked, the suite's reversal) run in one transaction on the caller's connection: either
// all of them or none. The label is locked and judged again inside that transaction, so that two
// terminals reversing the same label at once reverse it once.
namespace norix::station {

// Why a label is not reversed, and how the station says so.
struct RecusaEstorno {
    enum class Forma {
        Silenciosa,       // nothing is shown
        Estacao,          // the station message dialog (OK only, 20 points)
        EstacaoVermelha,  // the same, in red
        Aviso,            // a warning box ("Atenção"); the operation is aborted
        Padrao,           // the standard message (15 points, no error sound)
    };
    Forma forma = Forma::Silenciosa;
    QString texto;
};

// What the writes asked for.
struct PedidoEstorno {
    QVariant idLoteEntrada;
    QString numero;
    QVariant idMotivoEstorno;            // Null: no motive
    bool desvinculaPreEtiqueta = false;  // the pre-label record is unlinked with the motive
};

// What the writes came to: reversed (at once, or sent to approval), or refused because another
// terminal reversed or shipped the label in the meantime (nothing written).
struct ResultadoEstorno {
    bool estornada = false;
    bool aprovacao = false;
    std::optional<RecusaEstorno> recusa;
};

class EstornoEtiqueta {
public:
    static inline const QString kSemDireito = QStringLiteral(
        "ATENÇÃO: É necessário configurar a permissão de Estorno Produção para o usuário: em Parâmetros "
        "Módulo Produção -> Aba Permissões -> Aba Estorno Produção.");
    static inline const QString kSemMotivoParametro =
        QStringLiteral("ATENÇÃO: É necessário configurar nos parâmetros da produção o motivo do estorno!");
    static inline const QString kPerguntaUltima = QStringLiteral("Deseja estornar a última pesagem?");
    static inline const QString kSemUltimaEtiqueta = QStringLiteral(
        "ATENÇÃO: Não foi encontrada a última etiqueta para esta Estação de Trabalho ou esta O.P! ");
    static inline const QString kInexistenteUltima = QStringLiteral("Número de Etiqueta inexistente!");
    static inline const QString kPreEtiqueta = QStringLiteral(
        "Operação não permitida! Última etiqueta gerada através da Pré-Etiqueta. Utilize o botão "
        "\"Estorno\" !");
    static inline const QString kSucesso = QStringLiteral("Estorno de Etiqueta realizado com sucesso!");
    static inline const QString kAprovacao = QStringLiteral("Estorno encaminhado para aprovação!");
    static inline const QString kTitulo = QStringLiteral("Estorno de Etiqueta");
    static QString mensagemInexistente(const QString& numero);
    static QString mensagemLayoutInativo(const QVariant& idLayout, const QString& numero);
    static QString mensagemJaEstornada(const QString& numero);
    static QString mensagemExpedida(const QString& numero);
    static QString mensagemPallet(qint64 idPallet);
    static QString mensagemPreEtiqueta(const QString& motivo);  // the pre-label record's error text
    // The ending of the message about a label of another area: " deverá ser estornada pelo
    // Miúdos!" and so on; empty for any other origin.
    static QString terminacaoOrigem(const QString& origem);

    EstornoEtiqueta(StationContext& contexto, StationState& estado, OrdensProducao& ordens,
                    QObject* dono = nullptr);

    // The operator's reading form (`FORMA_LEITURA`): "L" reader only, "M" typed only, anything else
    // both; empty: no reversal rights are configured.
    QString formaLeitura() const;

    // The checks of a label once it is named (`Q_Produto` opened with its number): nothing when
    // it may be reversed. `ultima`: the last-label reversal (a label made from a pre-label is
    // refused, pointing to the chosen-label reversal). Reads `vUtilizaPrePesagem` into the state.
    std::optional<RecusaEstorno> Confere(const QString& numero, bool ultima);

    // The closed pallet holding the label and other boxes, when the current order item builds
    // pallets: reversing the label asks, and prints a new label for the pallet.
    std::optional<qint64> PalletFechado(const QVariant& idLoteEntrada);

    // The description of a reversal motive (empty when none).
    static QString DescricaoMotivo(const QVariant& idMotivo);

    // The writes, in one transaction on "Data_Base" (the screen's connection).
    ResultadoEstorno Estorna(const PedidoEstorno& pedido);
    // The same on a given connection (a terminal of its own).
    static ResultadoEstorno Estorna(db::Database& banco, const PedidoEstorno& pedido);

    db::Query* Q_Produto = nullptr;

private:
    StationContext& contexto_;
    StationState& estado_;
    OrdensProducao& ordens_;
};

}  // namespace norix::station
