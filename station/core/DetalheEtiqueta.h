#pragma once

#include "database/Query.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// The station's detail dialog without widgets: how an existing label is found (by its number,
// typed or cut out of a barcode, by a pre-label or by its product), what the dialog shows of it,
// and the checks of its motive and of its order. It reads the database only; every write belongs
// to the operation that asked for the label. All statements run on "Data_Base".
namespace norix::station {

// What the detail panel shows of a label.
struct DetalhesEtiqueta {
    QString produto;  // code and description joined by " - "
    QString dataProducao;
    QString quantidade;
    QString numeroSerie;  // the label number
    QString pesoBruto;
    QString tara;
    QString pesoLiquido;
    QString lote;
    QString usuario;
    QVariant idPreEtiqueta;  // Null: the pre-label id is not shown
    QVariant idIdioma;       // the order item's language
};

// The outcome of a look-up: found (OK may be pressed), refused with a message, or aborted (the
// calling operation is unwound).
struct ResultadoBusca {
    enum class Situacao { Nada, Encontrada, Recusada, Abortada };
    Situacao situacao = Situacao::Nada;
    QString mensagem;         // the station message dialog's text (Recusada)
    QString caixaMensagem;    // the warning box's text (Abortada by the time limit)
    bool habilitaOk = false;  // OK enabled after the look-up
    DetalhesEtiqueta detalhes;
    QString numero;  // the number found (reader: the number cut out of the barcode)

    bool encontrada() const { return situacao == Situacao::Encontrada; }
};

// A refused OK: the message and whether the motive takes the focus.
struct RecusaOk {
    QString mensagem;
    bool focaMotivo = false;
};

class DetalheEtiqueta {
public:
    static inline const QString kNormal = QStringLiteral("NORMAL");
    static inline const QString kEstornoProducao = QStringLiteral("ESTORNO_PRODUCAO");
    static inline const QString kEstorno = QStringLiteral("ESTORNO");
    static inline const QString kUltimaEtiqueta = QStringLiteral("ULTIMA_ETIQUETA");

    static inline const QString kCodigoInvalido = QStringLiteral("Código de barra inválido !");
    static inline const QString kEtiquetaInexistenteLeitor =
        QStringLiteral("Número de Etiqueta inexistente !");
    static inline const QString kPreEtiquetaSemProducaoBusca =
        QStringLiteral("Pré-etiqueta não possui produção relacionada.!");
    static inline const QString kPreEtiquetaSemProducao =
        QStringLiteral("Pré-etiqueta não possui produção relacionada!");
    static inline const QString kEtiquetaInexistente = QStringLiteral(
        "Número de Etiqueta inexistente ou já expedida!\rCaso a etiqueta for expedida, utilize a "
        "reimpressão.");
    static inline const QString kProdutoInvalido = QStringLiteral(
        "Produto inválido ou com caixas já expedidas!\rCaso as caixas forem expedidas, utilize a "
        "reimpressão.");
    static inline const QString kCancelada = QStringLiteral("Etiqueta está Cancelada!");
    static inline const QString kMotivoEstornoObrigatorio =
        QStringLiteral("É necessário informar o motivo do Estorno!");
    static inline const QString kMotivoObrigatorio = QStringLiteral("É necessário informar o motivo!");
    static QString motivoNaoEncontrado(const QString& id);
    static QString ordemEncerrada(const QVariant& idTabelaPcp);
    static QString limiteUltrapassado(int limite, const QDateTime& dataEtiqueta);

    explicit DetalheEtiqueta(QObject* dono = nullptr);

    // Mode: "NORMAL" (second copy) or "ESTORNO_PRODUCAO" (reversal).
    QString origemChamada = kNormal;
    // "ESTORNO" or "ULTIMA_ETIQUETA" (the last-label reversal: the label's age is checked).
    QString v_OrigemEstorno = kEstorno;
    // The company whose label numbering applies.
    QVariant empresaLinha;
    // Set by Cancel: leaving a field looks nothing up.
    bool cancelou = false;
    // The last reader packet, trimmed, until it has been interpreted.
    QString DadosEntrada;
    // The reversal time limit of the last label, in seconds (`limite_tempo_estorno_etiqueta`).
    int limiteTempoEstornoEtiqueta = 5;

    // A reader packet: the label it names, or nothing when its length matches no barcode layout.
    ResultadoBusca PacoteLeitor(const QString& pacote, bool preEtiqueta);
    // The label number cut out of a barcode (`InterpretaCodigoBarras`), with the layout of its
    // length already open; empty and `erro` set when the barcode is too short for it.
    QString NumeroDoCodigoBarras(const QString& codigo, bool* erro);
    // `Edit1Exit` by hand: a label number or a pre-label id.
    ResultadoBusca BuscaEtiqueta(const QString& valor, bool preEtiqueta);
    // By product: the product's latest unshipped production label.
    ResultadoBusca BuscaProduto(const QString& codigo);

    // The description of a product, a reversal motive or a second-copy motive; empty when none.
    static QString DescricaoProduto(const QString& codigo);
    static QString DescricaoMotivoEstorno(const QString& id);
    static QString DescricaoMotivoSegundaVia(const QString& id);
    // The statements of the look-up dialogs (id/code titled "Código", description "Descrição").
    static QString PesquisaProdutos();
    static QString PesquisaMotivosEstorno();
    static QString PesquisaMotivosSegundaVia();

    // The checks of OK; nothing when the dialog may return OK.
    std::optional<RecusaOk> ConfereOk(const QString& motivoEstorno, const QString& motivoSegundaVia) const;

    // The label found, as the caller reads it: its number and production row.
    QVariant numeroCaixa() const;
    QVariant idLoteEntrada() const;

    db::Query* Q_Etiqueta = nullptr;
    db::Query* Q_Produto = nullptr;
    db::Query* Q_ParametoCodigoBarras = nullptr;

    // Closes, binds and reopens the barcode layout of length `campoChave` (all its items when
    // `colunaRelacionada` is empty).
    void LocalizaParametros(const QString& colunaRelacionada, int campoChave);

private:
    bool abreEtiqueta(const QString& numero, bool preEtiqueta);
    DetalhesEtiqueta detalhes(const db::Query& q, bool comUsuario) const;
    bool imprimeEmpresa() const;
};

// The age of a label in whole seconds by the server's clock, and whether the last-label reversal
// may still take it: exactly at the limit passes, one second more is refused.
qint64 IdadeEtiqueta(const QDateTime& dataEtiqueta, const QDateTime& servidor);
inline bool DentroDoLimite(qint64 idadeSegundos, int limiteSegundos) {
    return idadeSegundos <= limiteSegundos;
}

}  // namespace norix::station
