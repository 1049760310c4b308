// The production lot on the station: the default lot of the product being produced (the order
// item's, or the user's lot of the station's operation) and the parameters of the lot shown. The
// queries are the core's (LoteProducao); these routines show the lot and apply its parameters.
#include "U_ImpressaoEtiquetas.h"

#include "U_ImpressaoEtiquetasAlteraLote.h"
#include "U_RotinasBanco.h"
#include "errors/UnexpectedErrors.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace norix::station {

namespace {

const QString kLoteNaoCadastrado = QStringLiteral(
    "Lote não cadastrado nos lotes de produção para este tipo de operação ou usuário sem permissão para o "
    "mesmo!");
const QString kLoteInvalido = QStringLiteral("Lote inválido!");
const QString kLegendaLote = QStringLiteral("<F9>&Lote");
const QString kLegendaVoltaLote = QStringLiteral("<F9>&Voltar Lote");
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

void TF_ImpressaoEtiquetas::LigaTrocaLote() {
    ligaEvento("B_LoteClick", B_Lote, &QPushButton::clicked,
               errors::guard(this, &TF_ImpressaoEtiquetas::B_LoteClick));
}

void TF_ImpressaoEtiquetas::B_LoteClick() {
    if (!B_Lote->isEnabled())
        return;
    if (!trocaLote)
        trocaLote = std::make_unique<TrocaLote>(*contexto_, estado, this);
    // Back to the order's lot.
    if (estado.gerandoCaixaEmLoteEspecificadoPeloUsuario) {
        B_Lote->setText(kLegendaLote);
        estado.gerandoCaixaEmLoteEspecificadoPeloUsuario = false;
        BuscaLote();
        return;
    }
    const auto funcionario = trocaLote->Funcionario();
    if (!funcionario)
        return;
    if (!funcionario->PERMITE_ALTERAR_LOTE_IMP_EQTA) {
        MensagemEstacao(TrocaLote::mensagemSemPermissao(module::UsuarioAtual()), 13);
        return;
    }
    if (funcionario->SOLICITA_SENHA_ALTERA_LOTE) {
        // The user who confirms with their password must have the right themselves.
        const std::optional<QString> confirmado =
            contexto_->liberacaoLote ? contexto_->liberacaoLote->Confirma() : std::nullopt;
        if (!confirmado)
            return;
        if (!TrocaLote::UsuarioPodeAlterarLote(*confirmado)) {
            MensagemEstacao(TrocaLote::mensagemSemPermissao(*confirmado), 13);
            return;
        }
    }

    // No box is weighed while the lot is being chosen.
    estado.pesagemAtiva = false;
    LimpaBuffersBalanca();
    {
        TF_ImpressaoEtiquetasAlteraLote dialogo(*trocaLote, this);
        dialogo.ShowModal();
        if (dialogo.botaoSaida == 1 && dialogo.lote) {
            const LoteInformado lote = *dialogo.lote;
            if (TrocaLote::LotePermitido(lote.id_parametro_lote)) {
                estado.parametro_lote = QString::number(lote.id_parametro_lote);
                estado.valida_qtde_peca = lote.valida_qtde_peca == 1;
                estado.validaPesoMinimoMaximo = lote.valida_peso == 1;
                if (!dialogo.Edit1->text().trimmed().isEmpty()) {
                    Label22->setText(lote.numero_lote);
                    Label16->setText(lote.descricao);
                    CarregaParametrosLote();
                }
                if (Edit2->isVisible() && Edit2->isEnabled())
                    Edit2->setFocus(Qt::OtherFocusReason);
                if (dialogo.CheckBox1->isChecked()) {
                    if (!trocaLote->AlteraDefinitivo(
                            lote.id_parametro_lote,
                            entradaProduto->detalhe(QStringLiteral("SEQUENCIAL_PRODUTO"))))
                        MensagemEstacao(TrocaLote::mensagemSemOrdem, 15);
                } else {
                    estado.gerandoCaixaEmLoteEspecificadoPeloUsuario = true;
                }
            } else {
                MensagemEstacao(TrocaLote::mensagemLoteNaoPermitido, kTamanhoMensagemLote);
            }
        }
    }
    if (contexto_->arquivo_balanca.isEmpty())
        estado.pesagemAtiva = true;
    if (estado.gerandoCaixaEmLoteEspecificadoPeloUsuario) {
        B_Lote->setText(kLegendaVoltaLote);
        BuscaLote();
    }
}

}  // namespace norix::station
