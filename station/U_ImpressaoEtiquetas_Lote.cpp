// The production lot on the station: the default lot of the product being produced (the order
// item's, or the user's lot of the station's operation) and the parameters of the lot shown. The
// queries are the core's (LoteProducao); these routines show the lot and apply its parameters.
#include "U_ImpressaoEtiquetas.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace norix::station {

namespace {

const QString kLoteNaoCadastrado = QStringLiteral(
    "Lote não cadastrado nos lotes de produção para este tipo de operação ou usuário sem permissão para o "
    "mesmo!");
const QString kLoteInvalido = QStringLiteral("Lote inválido!");
// The station message's own size for its upper line.
constexpr int kTamanhoMensagemLote = 20;

void pintaTexto(QWidget* w, QPalette::ColorRole papel, const QColor& cor) {
    QPalette p = w->palette();
    p.setColor(papel, cor);
    w->setPalette(p);
}

}  // namespace

void TF_ImpressaoEtiquetas::BuscaLote() {
    // A lot the operator chose for the moment is shown in red until they go back to the default.
    const bool doOperador = estado.gerandoCaixaEmLoteEspecificadoPeloUsuario;
    const QColor cor = doOperador ? QColor(Qt::red) : QColor(Qt::blue);
    pintaTexto(Label22, QPalette::WindowText, cor);
    pintaTexto(Label16, QPalette::WindowText, cor);
    pintaTexto(B_Lote, QPalette::ButtonText, doOperador ? QColor(Qt::red) : QColor(0, 0, 128));
    if (doOperador)
        return;

    const bool doItem = estado.Operacao != u"RE" && LoteProducao::OrdemProgramada(estado.vIdTabelaPcP()) &&
                        entradaProduto->Q_DetalhesProduto->active() && !Edit2->text().trimmed().isEmpty();
    const auto lote = loteProducao->BuscaLote(doItem, estado.vIdTabelaPcP(), estado.id_item_tabela_pcp_new());
    if (!lote) {
        Label22->clear();
        MensagemEstacao(kLoteNaoCadastrado, kTamanhoMensagemLote);
        return;
    }
    Label22->setText(lote->numero);
    Label16->setText(lote->descricao);
    CarregaParametrosLote();
}

void TF_ImpressaoEtiquetas::CarregaParametrosLote() {
    const QString numero = Label22->text().trimmed();
    if (numero.isEmpty() || numero == u"0")
        return;
    const auto descricao = loteProducao->CarregaParametrosLote(numero);
    if (!descricao) {
        MensagemEstacao(kLoteInvalido, kTamanhoMensagemLote);
        return;
    }
    Label16->setText(*descricao);
    ConfiguraModoPesagem(true);
}

}  // namespace norix::station
