// Label reversal (estorno): F11 takes back a label the operator names in the detail dialog with a
// typed motive, Alt+F11 this terminal's newest label of the order with the motive of the station
// parameters. The checks and the writes are the core's (EstornoEtiqueta); these handlers pause the
// station, ask the questions, show the answers and put the station back in production mode on
// every way out, with product entry locked and weighing still paused.
#include "U_ImpressaoEtiquetas.h"

#include "U_ImpressaoEtiquetasDetalhe.h"
#include "U_MensagemPadrao.h"
#include "errors/UnexpectedErrors.h"
#include "seam/Seam.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace norix::station {

void TF_ImpressaoEtiquetas::LigaEstorno() {
    if (!contexto_)
        return;
    ligaEvento("B_EstornoClick", B_Estorno, &QPushButton::clicked,
               errors::guard(this, &TF_ImpressaoEtiquetas::B_EstornoClick));
    ligaEvento("b_EstornaUltimaEtiquetaClick", b_EstornaUltimaEtiqueta, &QPushButton::clicked,
               errors::guard(this, &TF_ImpressaoEtiquetas::b_EstornaUltimaEtiquetaClick));
}

EstornoEtiqueta& TF_ImpressaoEtiquetas::estornoEtiqueta() {
    if (!estorno)
        estorno = std::make_unique<EstornoEtiqueta>(*contexto_, estado, *ordens, this);
    return *estorno;
}

void TF_ImpressaoEtiquetas::PausaEstorno() {
    PausaPesagem();
    // Whatever the scale's state, no box is weighed until the operator starts production again.
    estado.pesagemAtiva = false;
    estado.producao = estado.segunda_via = estado.reimpressao = estado.reprocessa = false;
    estado.reclassifica = estado.ultima_etiqueta = false;
    estado.Estorno = true;
    // The controls about to be disabled hand their focus to no other control: entering one runs
    // its enter handler (the pieces ask for a product).
    if (QWidget* foco = focusWidget())
        foco->clearFocus();
    Habilita_Desabilita_Botoes(0);
}

void TF_ImpressaoEtiquetas::RetornaProducaoEstorno(bool configuraData) {
    estado.Estorno = false;
    estado.producao = true;
    if (QWidget* foco = focusWidget())
        foco->clearFocus();
    Habilita_Desabilita_Botoes(1);
    BloqueiaEntradaAposReimpressao();
    if (configuraData)
        ConfiguraDataImpressao();
}

void TF_ImpressaoEtiquetas::ExecutaEstorno(const std::function<bool()>& reverte) {
    PausaEstorno();
    bool configuraData = false;
    try {
        configuraData = reverte();
    } catch (...) {
        RetornaProducaoEstorno(false);
        throw;
    }
    RetornaProducaoEstorno(configuraData);
}

void TF_ImpressaoEtiquetas::MensagemEstornoCor(const QString& texto, Qt::GlobalColor cor) {
    QLabel* area = F_ImpressaoEtiquetasMensagem->Label1;
    const QPalette antes = area->palette();
    QPalette p = antes;
    p.setColor(QPalette::WindowText, cor);
    area->setPalette(p);
    MensagemEstacao(texto, 20);
    area->setPalette(antes);
}

void TF_ImpressaoEtiquetas::MostraRecusaEstorno(const RecusaEstorno& recusa) {
    switch (recusa.forma) {
        case RecusaEstorno::Forma::Silenciosa:
            break;
        case RecusaEstorno::Forma::Estacao:
            MensagemEstacao(recusa.texto, 20);
            break;
        case RecusaEstorno::Forma::EstacaoVermelha:
            MensagemEstornoCor(recusa.texto, Qt::red);
            break;
        case RecusaEstorno::Forma::Aviso:
            seam::message(QStringLiteral("Atenção"), recusa.texto, seam::Icon::Warning);
            break;
        case RecusaEstorno::Forma::Padrao:
            forms::MostraMensagemPadrao(recusa.texto, 15, false);
            break;
    }
}

void TF_ImpressaoEtiquetas::AtualizaAposEstorno() {
    db::Query& resumo = *ordens->Q_Resumo;
    if (resumo.active()) {
        resumo.close();
        resumo.open();
    } else {
        BuscaResumoProducao(qint64(estado.vIdTabelaPcP()));
    }
    if (!pnlProcesso->isHidden())
        atualizarGridProdutosProcessos();
}

void TF_ImpressaoEtiquetas::B_EstornoClick() {
    if (!B_Estorno->isEnabled()) {
        ConfiguraDataImpressao();
        return;
    }
    EstornoEtiqueta& e = estornoEtiqueta();
    const QString forma = e.formaLeitura();
    if (forma.isEmpty()) {
        seam::message(QStringLiteral("Atenção"), EstornoEtiqueta::kSemDireito, seam::Icon::Warning);
        return;
    }
    bool estornou = false;
    // True where the reversal ends by configuring the printing date: not after an abort nor after
    // "No" to the pallet question.
    auto reverte = [&]() -> bool {
        QString numero;
        QVariant idLoteEntrada;
        QString motivo;
        {
            TF_ImpressaoEtiquetasDetalhe detalhe(this, &estado, contexto_);
            detalhe.setWindowTitle(EstornoEtiqueta::kTitulo);
            detalhe.origemChamada = DetalheEtiqueta::kEstornoProducao;
            detalhe.empresaLinha = contexto_->empresa();
            const bool leitor = forma != u"M";
            const bool manual = forma != u"L";
            detalhe.AdrockRadioButton2->setEnabled(manual);
            detalhe.AdrockRadioButton1->setEnabled(leitor);
            detalhe.AdrockRadioButton2->setChecked(manual);
            detalhe.AdrockRadioButton1->setChecked(leitor);
            if (detalhe.ShowModal() != QDialog::Accepted)
                return true;
            numero = detalhe.NumeroEtiqueta();
            idLoteEntrada = detalhe.IdLoteEntrada();
            motivo = detalhe.edtMotivoEstorno->text().trimmed();
        }
        if (const std::optional<RecusaEstorno> recusa = e.Confere(numero, false)) {
            MostraRecusaEstorno(*recusa);
            return recusa->forma != RecusaEstorno::Forma::Aviso;
        }
        const std::optional<qint64> pallet = e.PalletFechado(idLoteEntrada);
        if (pallet && !seam::askYesNo(QStringLiteral("Atenção"), EstornoEtiqueta::mensagemPallet(*pallet)))
            return false;
        PedidoEstorno pedido;
        pedido.idLoteEntrada = idLoteEntrada;
        pedido.numero = numero;
        pedido.idMotivoEstorno = motivo.isEmpty() ? QVariant() : QVariant(motivo.toDouble());
        pedido.desvinculaPreEtiqueta =
            contexto_->linhaInt(QStringLiteral("UTILIZA_ESTEIRA_AUTOMATIZADA")) == 1 ||
            estado.vUtilizaPrePesagem;
        const ResultadoEstorno r = e.Estorna(pedido);
        if (r.recusa) {
            MostraRecusaEstorno(*r.recusa);
            return true;
        }
        if (pallet)
            ImprimeEtiquetaPallet(*pallet);
        estornou = true;
        MensagemEstornoCor(r.aprovacao ? EstornoEtiqueta::kAprovacao : EstornoEtiqueta::kSucesso, Qt::blue);
        AtualizaAposEstorno();
        return true;
    };
    ExecutaEstorno(reverte);
    // The pallet read again once the reversal is over: only the last label's reversal opens a
    // closed pallet again.
    if (estornou)
        AtualizaPallet();
}

void TF_ImpressaoEtiquetas::b_EstornaUltimaEtiquetaClick() {
    if (!b_EstornaUltimaEtiqueta->isEnabled() ||
        !seam::askYesNo(QStringLiteral("Atenção"), EstornoEtiqueta::kPerguntaUltima)) {
        ConfiguraDataImpressao();
        return;
    }
    EstornoEtiqueta& e = estornoEtiqueta();
    if (e.formaLeitura().isEmpty()) {
        seam::message(QStringLiteral("Atenção"), EstornoEtiqueta::kSemDireito, seam::Icon::Warning);
        return;
    }
    // The motive is checked once, before anything is written.
    const QVariant motivo = parametros->valor(QStringLiteral("ID_MOTIVO_ESTORNO"));
    if (motivo.isNull() || motivo.toDouble() == 0) {
        seam::message(QStringLiteral("Atenção"), EstornoEtiqueta::kSemMotivoParametro, seam::Icon::Warning);
        return;
    }
    auto reverte = [&]() -> bool {
        TF_ImpressaoEtiquetasDetalhe detalhe(this, &estado, contexto_);
        detalhe.setWindowTitle(EstornoEtiqueta::kTitulo);
        detalhe.origemChamada = DetalheEtiqueta::kEstornoProducao;
        detalhe.empresaLinha = contexto_->empresa();
        detalhe.AdrockRadioButton2->setChecked(true);
        detalhe.CheckBox1->setChecked(true);
        detalhe.detalhe.limiteTempoEstornoEtiqueta = parametros->limiteTempoEstornoEtiqueta();

        const db::Query& resumo = *ordens->Q_Resumo;
        if (!resumo.active() || resumo.isEmpty()) {
            seam::message(QStringLiteral("Atenção"), EstornoEtiqueta::kSemUltimaEtiqueta,
                          seam::Icon::Warning);
            return false;
        }
        const QString numero = resumo.asString(QStringLiteral("NUMERO_CAIXA")).trimmed();
        detalhe.Edit1->setText(numero);
        detalhe.v_OrigemEstorno = DetalheEtiqueta::kUltimaEtiqueta;
        if (!detalhe.Edit1Exit())
            return false;  // too old: the dialog said so, the reversal is aborted
        // Not found, or of an order already closed: the dialog said so.
        if (!detalhe.SpeedButton2->isEnabled())
            return true;
        const QVariant idLoteEntrada = detalhe.IdLoteEntrada();
        if (const std::optional<RecusaEstorno> recusa = e.Confere(numero, true)) {
            MostraRecusaEstorno(*recusa);
            return true;
        }
        PedidoEstorno pedido;
        pedido.idLoteEntrada = idLoteEntrada;
        pedido.numero = numero;
        pedido.idMotivoEstorno = motivo.toDouble();
        const ResultadoEstorno r = e.Estorna(pedido);
        if (r.recusa) {
            MostraRecusaEstorno(*r.recusa);
            return true;
        }
        // While `Estorno` is still set: a closed pallet the box left with room is opened again.
        const db::Query& item = *ordens->Q_OrdemProducao;
        if (item.active() && !item.isEmpty() &&
            item.asInteger(QStringLiteral("IMPRIME_ETIQUETA_PALLET")) == 1)
            habilitarPallet(1);
        AtualizaAposEstorno();
        return true;
    };
    ExecutaEstorno(reverte);
}

}  // namespace norix::station
