#include "U_ImpressaoEtiquetas.h"

#include "DetectorOcioso.h"
#include "Rotinas.h"
#include "U_MensagemPadrao.h"
#include "U_RotinasBanco.h"
#include "database/Query.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextStream>

namespace norix::station {

namespace {

const QString kCR = QStringLiteral("\r");

double numeroDoRotulo(const QLabel* rotulo) {
    return converteNumero(rotulo->text().trimmed()).value_or(0);
}

void recusa(const QString& texto, int tamanho = 18) {
    forms::MostraMensagemPadrao(texto, tamanho, true);
}

QString formataLimite(double valor) {
    return QLocale(QLocale::English).toString(valor, 'f', 3);
}

}  // namespace

void TF_ImpressaoEtiquetas::BitBtn3Click() {
    BitBtn31Click(BitBtn3);
}

void TF_ImpressaoEtiquetas::BitBtn31Click(QObject* Sender) {
    if (confirmando)
        return;  // a confirmation never runs inside another
    confirmando = true;
    struct Guarda {
        bool& flag;
        ~Guarda() { flag = false; }
    } guarda{confirmando};
    ciclo.confirmacao = seam::monotonicMilliseconds();

    // Weight on demand: the button asks the scale; its answer comes back as a packet.
    if (parametroPeriferico.protocoloBalancaPrix == 1 && Sender != ComDataPacketBalanca &&
        !CheckBox5->isChecked()) {
        estado.Nova_Pesagem = true;
        if (ComPortBalanca && ComPortBalanca->connected()) {
            pedidoPesoPendente = true;
            ComPortBalanca->write(QByteArray(1, char(parametroPeriferico.ComandoLeituraPrix)));
        }
        FinalizaConfirmacao();
        return;
    }
    if (pnlParar->isVisible())
        stops::notificaAtividade();  // a box confirmed is the operator at work for the stop control
    estado.vPesoPadraoReal = 0;
    if (auto* confirmaLote = pnlLoteAbate->findChild<QPushButton*>(QStringLiteral("b_confirmaLote"));
        confirmaLote && confirmaLote->isVisible() && confirmaLote->isEnabled())
        BitBtn3->setEnabled(false);
    if (!BitBtn3->isEnabled() || Edit2->text().trimmed().isEmpty()) {
        FechaConfirmacao();
        FinalizaConfirmacao();
        return;
    }
    // One reading of the server's clock serves the order list and the date window.
    const QDateTime agora = module::DataHoraServidor();
    ReabreOrdemEProduto(agora);

    auto para = [this](const QString& texto) {
        recusa(texto);
        estado.validou = false;
        Edit2->setFocus();
        FechaConfirmacao();
    };
    if (const QString falta = FaltaEtiquetasOuLotes(); !falta.isEmpty())
        return para(falta);
    if (estado.id_item_tabela_pcp_new.isEmpty() || estado.id_item_tabela_pcp_old.isEmpty()) {
        db::Query item(db::kDataBase);
        item.setSql(QStringList{
            QStringLiteral("SELECT /*PRG# 4902*/ I.SITUACAO FROM NORIX_PCP.ITEM_TABELA_PCP I"),
            QStringLiteral("  JOIN NORIX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"),
            QStringLiteral(" WHERE I.ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP")});
        item.setParam(QStringLiteral("ID_ITEM_TABELA_PCP"), estado.id_item_tabela_pcp_old.toLongLong());
        item.open();
        if (!item.isEmpty() && item.fieldByName(QStringLiteral("SITUACAO")).toString() == u"C")
            return para(QStringLiteral("Item já concluído!"));
    }
    if (estado.vIdTabelaPcP <= 0)
        return para(QStringLiteral("Ordem de Produção inválida!") + kCR +
                    QStringLiteral("Verifique se a OP existe e foi iniciada pelo controle de Produção"));

    estado.validou = true;
    BitBtn3->setEnabled(false);
    VerificaPrateleira();
    if (!DataDentroDoLimite(agora.date())) {
        FechaConfirmacao();
        return;
    }

    estado.p_data = AdrockDateTimeEdit1->date();
    estado.p_quantidade = AdrockSpinEdit1->value();
    estado.Peso_Gravar = numeroDoRotulo(lblPesoLiq);
    if (estado.Peso_Gravar < 0) {
        recusa(QStringLiteral("Peso Líquido inválido!") + kCR +
               QStringLiteral("Verifique o peso para não ser negativo"));
        FechaConfirmacao();
        return;
    }
    if (estado.vUtilizaPrePesagem && estado.vPreEtiquetasID == 0) {
        recusa(QStringLiteral("É Necessário ler a Pré-Etiqueta!"));
        FechaConfirmacao();
        return;
    }
    estado.p_tara = numeroDoRotulo(lblTara);
    if (cbPesoPadraoVariavel->isChecked() && campoProduto) {
        const double padrao = campoProduto(QStringLiteral("PESO_LIQUIDO")).toDouble();
        const double minimo = padrao - campoProduto(QStringLiteral("VARIACAO_PESO_PADRAO_MINIMO")).toDouble();
        const double maximo = padrao + campoProduto(QStringLiteral("VARIACAO_PESO_PADRAO_MAXIMO")).toDouble();
        if (estado.Peso_Gravar < minimo || estado.Peso_Gravar > maximo) {
            recusa(QStringLiteral("Peso Líquido Inválido") + kCR + QStringLiteral("Deve estar entre ") +
                       formataLimite(minimo) + QStringLiteral(" Kg e ") + formataLimite(maximo) +
                       QStringLiteral(" Kg !"),
                   20);
            estado.validou = false;
            if (CheckBox5->isEnabled() && CheckBox5->isVisible() && CheckBox5->isChecked())
                ndtPesoPadrao->setFocus();
        } else {
            estado.vPesoPadraoReal = estado.Peso_Gravar;
            estado.Peso_Gravar = padrao;
        }
    }

    if (estado.validou) {
        AdrockSpinEdit1Exit();
        if (estado.parametrizado)
            aquisicao->registrou();
        if (contexto_->v_origem == u"T")
            HabilitaConfirmacao(true);
        if (CheckBox1->isChecked() || estado.replicar == 1) {
            // Several labels of this weight: the quantity dialog prints them.
            b_Liga->setEnabled(false);
            HabilitaConfirmacao(false);
            BitBtn3->setEnabled(false);
            Timer2->stop();
            const bool ativa = estado.pesagemAtiva;
            estado.pesagemAtiva = false;
            estado.peso_bruto_repl = numeroDoRotulo(lblPesoBruto);
            estado.peso_liq_repl = numeroDoRotulo(lblPesoLiq);
            estado.tara_repl = numeroDoRotulo(lblTara);
            if (DialogoQuantidade)
                DialogoQuantidade();
            HabilitaConfirmacao(false);
            estado.clausula_in.clear();
            estado.replicar = 0;
            estado.peso_bruto_repl = estado.peso_liq_repl = estado.tara_repl = 0;
            CheckBox1->setChecked(false);
            estado.pesagemAtiva = ativa;
            if (!CheckBox2->isChecked() && estado.parametrizado && usaArquivoBalanca) {
                b_Liga->setEnabled(true);
                b_Liga->setChecked(false);
                b_Liga->setChecked(true);
            }
            if (CheckBox5->isChecked() && estado.parametrizado) {
                b_Liga->setChecked(true);
                ndtPesoPadraoExit();
            }
            FechaConfirmacao();
            return;
        }
        ConcluiPalletCheio();
        const bool porPeca =
            campoProduto && campoProduto(QStringLiteral("RETORNO_MP_ETIQUETA_POR_PECA")).toInt() == 1;
        const int pecas = AdrockSpinEdit1->value();
        ImprimeEtiqueta(porPeca && pecas > 1 ? pecas : 1, QString(), false);
        ++caixasEntregues;
        pesoEntregue = estado.Peso_Gravar;
        if (ciclo.confirmacao)  // no label job took the box: its cycle ends here
            RegistraCiclo(std::exchange(ciclo, CicloCaixa{}));
        if (!CheckBox2->isChecked() && !CheckBox5->isChecked()) {
            b_Liga->setChecked(false);
            b_Liga->setChecked(true);
        }
        if (aquisicao->modelo() == u"LIDER" && !usaArquivoBalanca && !CheckBox5->isChecked()) {
            if (!CheckBox2->isChecked() && ComPortBalanca && ComPortBalanca->connected())
                ComPortBalanca->clearBuffers(true, false);
            HabilitaConfirmacao(false);
        }
        if (CheckBox5->isChecked() && estado.parametrizado) {
            // The automatic confirmation is not run from inside this one (it would re-enter it).
            b_Liga->setChecked(true);
            HabilitaConfirmacao(true);
            ndtPesoPadraoExit();
        } else if (Edit2->isEnabled()) {
            Edit2->setFocus();
        }
    }
    if (ganchosProduto.BuscaLote)
        ganchosProduto.BuscaLote();
    if (estado.leituraEtiquetaPorcionado)
        LimpaProdutoPorcionado();
    FechaConfirmacao();
    FinalizaConfirmacao();
}

bool TF_ImpressaoEtiquetas::DataDentroDoLimite(const QDate& hoje) {
    db::Query parametro(db::kDataBase);
    parametro.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ COALESCE(P.DIAS_LIMITE_PRODUCAO,0) DIAS_LIMITE_PRODUCAO"),
        QStringLiteral("  FROM NORIX_PCP.PARAMETROS P WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA")});
    parametro.setParam(QStringLiteral("CODIGO_EMPRESA"), contexto_->empresa());
    parametro.open();
    const int dias = parametro.isEmpty() ? 0 : parametro.asInteger(QStringLiteral("DIAS_LIMITE_PRODUCAO"));
    if (dias == 0) {
        seam::message(
            QStringLiteral("Atenção"),
            QStringLiteral("É necessário parametrizar \"Dias Limite de Produção\" no cadastro de parâmetro "
                           "de produção, aba Pesagem Desossa"),
            seam::Icon::Warning, {seam::Ok, seam::Cancel});
        if (AdrockDateTimeEdit1->isEnabled())
            AdrockDateTimeEdit1->setFocus();
        estado.validou = false;
        return false;
    }
    const QDate escolhida = AdrockDateTimeEdit1->date();
    if (escolhida < hoje.addDays(-dias) || escolhida > hoje.addDays(dias)) {
        const QString formato = QStringLiteral("dd/MM/yyyy");
        seam::message(
            QStringLiteral("Atenção"),
            QStringLiteral("Data de Impressão não permitida! ") + QStringLiteral("\r\n") +
                QStringLiteral("São válidas apenas datas entre ") + hoje.addDays(-dias).toString(formato) +
                QStringLiteral(" e ") + hoje.addDays(dias).toString(formato) +
                QStringLiteral(" conforme limite de ") + QString::number(dias) +
                QStringLiteral(" dias configurado nos parametros de produção, aba Pesagem Desossa!"),
            seam::Icon::Warning, {seam::Ok, seam::Cancel});
        AdrockDateTimeEdit1->setFocus();
        estado.validou = false;
    }
    return true;
}

// The order list and the product's details are read again for each box: another terminal may have
// concluded the item or changed the product since it was entered. The list stays on the order in
// force, which the operator may have chosen in the selector.
void TF_ImpressaoEtiquetas::ReabreOrdemEProduto(const QDateTime& agora) {
    db::Query& lista = *ordens->Q_OrdemProducao;
    ordens->ReabreOrdens(estado.codigo_produto_new, agora);
    const qint64 ordem = estado.vIdTabelaPcP > 0 ? qint64(estado.vIdTabelaPcP) : 0;
    if (ordem > 0 && lista.locate(QStringLiteral("ID_TABELA_PCP"), ordem)) {
        estado.id_item_tabela_pcp_new = lista.asString(QStringLiteral("ID_ITEM_TABELA_PCP"));
        cmbPrioridadeOP->setCurrentIndex(lista.recNo());
    }
    entradaProduto->AbreDetalhes(ordem, estado.id_item_tabela_pcp_new.toLongLong(), estado.codigo_produto_new,
                                 estado.Origem);
}

QString TF_ImpressaoEtiquetas::FaltaEtiquetasOuLotes() {
    if (!campoProduto)
        return {};
    if (campoProduto(QStringLiteral("EXIGE_ETIQUETA_INTERNA")).toInt() == 1 &&
        estado.etiquetaInterna.isEmpty())
        return QStringLiteral("É necessário informar as etiquetas Internas <F3> ");
    if (campoProduto(QStringLiteral("LOTE_ABATE_ETIQUETA")).toInt() == 1 && pnlLoteAbate->isVisible() &&
        lotesAbate) {
        lotesAbate->primeira();
        if (lotesAbate->linhas().isEmpty()) {
            AdrockSpinEdit1->setValue(0);
            return QStringLiteral("É necessário confirmar os Lotes <F3> ");
        }
        // The lot rows carry the pieces: the box has those of the lots left.
        lotesAbate->removeSemPecas();
        AdrockSpinEdit1->setValue(lotesAbate->somaPecas());
    }
    return {};
}

void TF_ImpressaoEtiquetas::ConcluiPalletCheio() {
    const db::Query& lista = *ordens->Q_OrdemProducao;
    if (!lista.active() || lista.isEmpty() ||
        lista.asInteger(QStringLiteral("IMPRIME_ETIQUETA_PALLET")) != 1 || !ganchosPallet.saldo)
        return;
    const std::optional<double> saldo = ganchosPallet.saldo();
    if (!saldo || *saldo > 0)
        return;
    // The box goes onto the next pallet.
    if (ganchosPallet.ConcluirPallet)
        ganchosPallet.ConcluirPallet(estado.nId_Pallet);
    if (ganchosPallet.ImprimeEtiquetaPallet)
        ganchosPallet.ImprimeEtiquetaPallet(estado.nId_Pallet);
    if (ganchosPallet.habilitarPallet)
        ganchosPallet.habilitarPallet(1);
}

// A portioned product's label stands for one box: the entry is cleared for the next label.
void TF_ImpressaoEtiquetas::LimpaProdutoPorcionado() {
    Edit2->setFocus();
    Edit2->clear();
    AdrockSpinEdit1->setValue(0);
    AdrockSpinEdit1->setReadOnly(false);
    AdrockSpinEdit1->setStyleSheet(QStringLiteral("background: white; color: black;"));
    estado.codigo_produto_old.clear();
    estado.codigo_produto_new.clear();
    estado.id_item_tabela_pcp_new.clear();
    Checkbox_Data->setEnabled(true);
    Checkbox_Data->setChecked(false);
    Checkbox_DataClick();
    for (QLabel* l : {lblPesoBruto, lblTara, lblPesoLiq})
        l->setText(QStringLiteral("0.000"));
    BuscaResumoProducao(qint64(estado.vIdTabelaPcP));
    cbDataFixa->setChecked(false);
}

void TF_ImpressaoEtiquetas::FechaConfirmacao() {
    if (ComPortBalanca && ComPortBalanca->connected())
        ComPortBalanca->clearBuffers(true, true);
    estado.vContinuar = true;
    if (parametroPeriferico.protocoloBalancaPrix == 1 && !CheckBox5->isChecked() &&
        !Edit2->text().isEmpty()) {
        // The pause after a weight on demand; the screen keeps running and the timer re-enables.
        TimerEtiquetaLida->start();
        return;
    }
    estado.pesagemAtiva = true;
}

void TF_ImpressaoEtiquetas::FinalizaConfirmacao() {
    if (parametros && parametros->inteiro(QStringLiteral("CONFIRMAR_PRODUTO_SAIDA_PROD")) == 1)
        Edit2->clear();
    if (estado.vAumomatizarLeituraPreEtiquetaSaidaProducao)
        btnLerPreEtiqueta->click();
}

void TF_ImpressaoEtiquetas::VerificaPrateleira() {
    estado.controla_prateleira = false;
    const QString tipo = contexto_->v_origem;
    const bool estoca =
        ((tipo == u"D" || tipo == u"E") &&
         parametros->inteiro(QStringLiteral("UTILIZA_ESTOCAGEM_PRODUCAO")) == 1) ||
        (tipo == u"M" && parametros->inteiro(QStringLiteral("UTILIZA_ESTOCAGEM_MIUDOS")) == 1);
    if (!estoca)
        return;
    db::Query prateleiras(db::kDataBase);
    prateleiras.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ COUNT(*) TOTAL,"),
        QStringLiteral("       SUM(CASE WHEN I.ID_LOTE_ENTRADA IS NULL THEN 1 ELSE 0 END) LIVRES"),
        QStringLiteral("  FROM NORIX_PCP.PRATELEIRA P"),
        QStringLiteral("  JOIN NORIX_PCP.ITEM_PRATELEIRA I ON I.ID_PRATELEIRA = P.ID_PRATELEIRA"),
        QStringLiteral("  JOIN NORIX_VEN.PRODUTO R ON R.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO"),
        QStringLiteral(" WHERE R.CODIGO_PRODUTO = :CODIGO_PRODUTO")});
    prateleiras.setParam(QStringLiteral("CODIGO_PRODUTO"), Edit2->text().trimmed());
    prateleiras.open();
    if (prateleiras.isEmpty() || prateleiras.asInteger(QStringLiteral("TOTAL")) == 0)
        return;
    estado.controla_prateleira = true;
    estado.tipo_prateleira =
        prateleiras.asInteger(QStringLiteral("LIVRES")) > 0 ? QStringLiteral("P") : QStringLiteral("A");
}

void TF_ImpressaoEtiquetas::RegistraCiclo(const CicloCaixa& tempos) {
    // A job that failed ends its cycle where it stopped.
    const qint64 fim = tempos.ultimoByte ? tempos.ultimoByte
                       : tempos.registro ? tempos.registro
                                         : seam::monotonicMilliseconds();
    const qint64 inicio = tempos.estavel ? tempos.estavel : tempos.confirmacao;
    const qint64 total = inicio ? fim - inicio : 0;
    lblCicloPesagem->setText(QStringLiteral("Ciclo da última caixa: %1 ms").arg(total));

    GravaCicloPesagem(
        PastaTemporaria(),
        QStringLiteral("momento;origem;estavel_ms;confirmacao_ms;registro_ms;ultimo_byte_ms;ciclo_ms"),
        QStringLiteral("%1;%2;%3;%4;%5;%6;%7")
            .arg(seam::now().toString(Qt::ISODateWithMs),
                 usaArquivoBalanca ? QStringLiteral("arquivo") : QStringLiteral("balanca"))
            .arg(tempos.estavel)
            .arg(tempos.confirmacao)
            .arg(tempos.registro)
            .arg(tempos.ultimoByte)
            .arg(total));
}

}  // namespace norix::station
