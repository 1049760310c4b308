#pragma once

#include "ImpressaoEtiqueta.h"
#include "ParametrosEstacao.h"
#include "StationContext.h"
#include "StationState.h"
#include "TEtiqueta.h"
#include "database/Query.h"

#include <QObject>
#include <QString>
#include <QVariant>

// The station's two reprints of an existing label, without widgets: the second copy of a label the
// detail dialog found (F10) and the reprint of this terminal's newest label of the order (F8).
// Both print through the label worker as any label does, with the second-copy mark; neither
// registers a box nor draws a number. The station writes nothing itself: the job marks the label
// and records the copy before it prints, and takes both back when nothing was printed.
namespace norix::station {

// What the second copy of a label comes to once its label was found.
struct PassoSegundaVia {
    QString aviso;   // the label's type is not active: the operation stops with this warning
    QString limite;  // the limit was reached: shown before anything else happens
    bool imprime = false;
};

// What the last-label reprint comes to.
struct PassoUltimaEtiqueta {
    QString mensagem;  // "Etiqueta Inexistente!" (OK only), in the station's message dialog
    QString aviso;     // the layout is inactive: the operation stops with this warning
    QString padrao;    // the label was not found: the standard message
    bool imprime = false;
};

class SegundaViaEstacao {
public:
    static inline const QString kSemPermissaoSegundaVia = QStringLiteral(
        "Usuário sem permissão para emitir segunda via de etiqueta! Verifique as permissões no cadastro de "
        "funcionário!");
    static inline const QString kSemPermissaoReimpressao = QStringLiteral(
        "Usuário sem permissão para Reimprimir Etiquetas! Verificar permissões no cadastro de Funcionários, "
        "aba "
        "\"Produção\"!");
    static inline const QString kTipoEtiquetaNaoInformado = QStringLiteral(
        "Operação não permitida! Tipo Etiqueta não informado no cadastro de Materiais, na Aba Geral!");
    static inline const QString kEtiquetaInexistente = QStringLiteral("Etiqueta Inexistente!");
    static QString mensagemLimite(const QString& numero, int limite);
    static QString mensagemLayoutInativo(const QVariant& idLayout);
    static QString mensagemNaoLocalizada(const QString& numero);

    SegundaViaEstacao(StationContext& contexto, StationState& estado, ParametrosEstacao& parametros,
                      ImpressaoEtiqueta& impressao, QObject* dono = nullptr);

    // The employee rights of a confirmed user.
    static bool VerificaPermissaoSegundaVia(const QString& usuario);
    static bool VerificaPermissaoReimpressao(const QString& usuario);

    // F10 once the detail dialog returned a label number: the label is read (`Q_Produto`) and
    // its copies counted against `quantidade_segunda_via` (null counts as 0). Only copies with a
    // motive count: the last-label reprints are recorded without one.
    PassoSegundaVia SegundaVia(const QString& numero);
    // The second copies recorded for a production row.
    int QuantidadeSegundaVia(const QVariant& idLoteEntrada);

    // F8: the newest label of this terminal, order and origin (`Q_UltimaEtiqueta`), read and
    // checked as F10 does.
    PassoUltimaEtiqueta UltimaEtiqueta();
    // The number F8 found (empty: none).
    QString numeroUltimaEtiqueta() const { return numero_; }

    // The print request of the label `Q_Produto` holds: a second copy with its motive, or a
    // last-label reprint (no motive; its record still carries the label's row and the terminal).
    // `produtoEstacao` is the station's own product, for a label without a primary layout.
    labels::TEtiqueta Requisicao(const QString& numero, bool segundaVia, const QVariant& motivo,
                                 const db::Query* produtoEstacao, bool painelProcesso);

    db::Query* Q_Produto = nullptr;
    db::Query* Q_UltimaEtiqueta = nullptr;

private:
    bool abreProduto(const QString& numero);

    StationContext& contexto_;
    StationState& estado_;
    ParametrosEstacao& parametros_;
    ImpressaoEtiqueta& impressao_;
    QString numero_;
};

}  // namespace norix::station
