#pragma once

#include "ParametrosEstacao.h"
#include "StationContext.h"
#include "StationState.h"
#include "database/Query.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

namespace norix::station {

// What a pre-label's barcode holds (characters counted from 1): 1–9 the product code, 10–19 the
// pre-label id, 23–24 the piece count; on lines with alphanumeric pre-labels, characters 3–9
// (trimmed) are the key that gives the real product and id. A part the text is too short for is
// empty.
struct CodigoPreEtiqueta {
    QString produto;
    QString numeroCaixa;
    QString qtdePecas;
    QString chaveAlfa;
};
CodigoPreEtiqueta DecodificaPreEtiqueta(const QString& texto);

// A number typed or read as text: 0 when it is no whole number.
qint64 NumeroPreEtiqueta(const QString& texto);

// The pre-label row a reading found.
struct LinhaPreEtiqueta {
    qint64 id_pre_etiqueta = 0;
    QString codigo_produto;
    int pecas = 0;
    qint64 id_tabela_pcp = 0;  // 0: any order
    bool utiliza_pre_pesagem = false;
};

// The reading of one pre-label (`TF_LeituraPreEtiqueta`) without widgets: the fields cut from the
// barcode, the checks against the pre-label row, and when "&Confirmar" may close the dialog. The
// dialog puts the product into the station between `LeEtiqueta` and `ConfereEtiqueta` (product
// entry may move the order in force, which the second step checks against).
class LeituraPreEtiqueta {
public:
    LeituraPreEtiqueta(StationContext& contexto, StationState& estado, ParametrosEstacao* parametros,
                       QObject* dono = nullptr);

    static inline const QString kPesagemInativa = QStringLiteral("Atenção! Pesagem não esta ativa! ");
    static inline const QString kSemLeitura = QStringLiteral("A leitura da Pré-Etiqueta não foi realizada.");
    static inline const QString kSemQuantidade =
        QStringLiteral("A leitura da etiqueta de quantidade de peças não foi realizada.");
    static inline const QString kQuantidadeZero = QStringLiteral("A quantidade de peças não pode ser zero.");
    static inline const QString kNaoGerada =
        QStringLiteral("ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)");
    static inline const QString kAmostra = QStringLiteral(
        "Operação não permitida! Essa etiqueta ainda não foi apontada no Controle de Coleta de Amostra!");
    static inline const QString kUtilizada =
        QStringLiteral("ERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)");
    static QString mensagemOutraOrdem(qint64 idTabelaPcp);
    static constexpr int kTamanhoMensagem = 15;

    // The dialog's fields: product code, pre-label id and piece count as read, and the id found.
    QString FProduto;
    QString FNumeroCaixa;
    QString FQtdePecas;
    qint64 vID_PreEtiqueta = 0;
    std::optional<LinhaPreEtiqueta> linha;  // the row of the last reading that found one

    // A new dialog: every field empty.
    void Limpa();

    // The line's settings.
    bool quantidadeHabilitada() const;    // UTILIZA_PRE_ETQ_QUANTIDADE ≠ 0
    bool leQuantidadeEmEtiqueta() const;  // UTILIZA_PRE_ETQ_QUANTIDADE = 1: a second label
    bool releituraAutomatica() const;     // PRE_ETIQUETA_SAIDA_PRODUCAO = 1
    bool fixaOrdem() const;               // PRE_ETIQUETA_ID_TABELA_PCP = 1

    // Leaving the pre-label field, up to the product: the fields cut (or found by the alphanumeric
    // key), the row read and the sample check. Null: nothing to do (empty field, or no product or
    // id read); an empty text: the row is in `linha` and the station's pre-weighing follows its
    // product; otherwise the refusal.
    std::optional<QString> LeEtiqueta(const QString& texto);
    // After the product was entered: the order the pre-label was packed for, the id taken and the
    // box not registered yet. Empty text: the pre-label may be used.
    QString ConfereEtiqueta();

    // "&Confirmar" may be pressed: an id read and both product and pieces numbers above 0.
    bool PodeConfirmar() const;
    // The check of "&Confirmar": empty text when the dialog may close with OK.
    QString RecusaConfirmar() const;
    // Leaving the quantity field: the pieces read, or the refusal of an empty or zero count.
    QString SaiQuantidade(const QString& texto);

    // The order the pre-label fixes (PRE_ETIQUETA_ID_TABELA_PCP = 1); none when the row is gone.
    std::optional<qint64> OrdemDaPreEtiqueta(qint64 idPreEtiqueta);

    db::Query* Q_PreEtiquetaAlfa = nullptr;
    db::Query* Q_PreEtiqueta = nullptr;
    db::Query* Q_PreEtiquetaUtilizada = nullptr;
    db::Query* Q_OrdemPreEtiqueta = nullptr;

private:
    StationContext& contexto_;
    StationState& estado_;
    ParametrosEstacao* parametros_;
};

}  // namespace norix::station
