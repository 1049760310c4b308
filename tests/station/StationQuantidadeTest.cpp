// "Múltiplas Etiquetas" at the real station form, on both backends: the operator checks the box,
// confirms one weighing and types how many labels it gives in the quantity dialog; the station's
// label worker registers and prints them to a loopback TCP printer while the dialog shows the
// progress, and the dialog never waits on the job: it asks the job to stop and closes when the
// worker reports its end.
#include <gtest/gtest.h>

#include "DiarioEtiquetas.h"
#include "OperadorEstacao.h"
#include "PrinterCapture.h"
#include "ScriptedSeam.h"
#include "StationCoreFixture.h"
#include "TestSupport.h"
#include "U_ImpressaoEtiquetaQuantidade.h"
#include "U_ImpressaoEtiquetas.h"
#include "U_ImpressaoEtiquetasTara.h"
#include "U_MensagemPadrao.h"
#include "printing/PrinterSettings.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>

namespace norix::test {
namespace {

using station::QuantidadeEtiquetas;
using station::TF_ImpressaoEtiquetaQuantidade;
using station::TF_ImpressaoEtiquetas;

class StationQuantidadeTest : public StationCoreFixture {
protected:
    void SetUp() override {
        StationCoreFixture::SetUp();
        if (IsSkipped())
            return;
        expectMessage(QStringLiteral("This plugin does not support propagateSizeHints()"));
        folder_ = temporaryFolder();
        qputenv("NORIX_TERMINAL_SETTINGS", (folder_ + QStringLiteral("/terminal.ini")).toLocal8Bit());
        QSettings(folder_ + QStringLiteral("/terminal.ini"), QSettings::IniFormat)
            .setValue(printing::kTcpStatusTimeout, 2000);
        for (const char* sql : {
                 "UPDATE NORIX_PCP.LINHA_PRODUCAO SET CODIGO_FABRICA = '7'",
                 "INSERT INTO NORIX_PCP.PARAMETRO_NUMERO_ETIQUETA (CODIGO_EMPRESA, IMPRIME_EMPRESA) VALUES "
                 "(1, 1)",
                 "INSERT INTO NORIX_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT, SQL, "
                 "LAYOUT_ETIQUETA) VALUES (30, 'Caixa', 1, 1, "
                 "'SELECT CAST(:NUMERO_CAIXA AS VARCHAR(30)) AS CAIXA, CAST(:PESO_LIQUIDO AS VARCHAR(20)) AS "
                 "PESO FROM DUAL', '^XA^FD<<CAIXA>>^FS^FD<<PESO>>^FS^XZ')",
                 "UPDATE NORIX_VEN.PRODUTO SET IMPRIMIR_ETIQUETA_PRODUCAO = 1, DIAS_VALIDADE = 30, "
                 "TIPO_UNIDADE_MEDIDA = 'K'",
                 "INSERT INTO NORIX_PCP.PARAMETRO_LOTE (ID_PARAMETRO_LOTE, CODIGO_EMPRESA, NUMERO_LOTE, "
                 "DESCRICAO) VALUES (1, 1, 42, 'Lote 42')",
                 "INSERT INTO NORIX_VEN.EMBALAGEM (ID_EMBALAGEM, PESO) VALUES (1, 0.3)",
                 "UPDATE NORIX_VEN.PRODUTO SET ID_EMBALAGEM = 1, PESO_BRUTO = 20",
                 "UPDATE NORIX_PCP.PARAMETROS SET DIAS_LIMITE_PRODUCAO = 7",
                 // "Múltiplas Etiquetas" comes with a product packed at its standard weight, for a
                 // user who registers standard weights.
                 "UPDATE NORIX_VEN.PRODUTO SET PERMITE_PESO_PADRAO = 1, TIPO_PESO_PADRAO = 'A', "
                 "PESO_LIQUIDO = 12.5",
             })
            execute(QString::fromUtf8(sql));
        execute(QStringLiteral("UPDATE NORIX_RH.FUNCIONARIO SET UTILIZA_PESO_PADRAO = 1 WHERE USERNAME = :u"),
                {{QStringLiteral("u"), db().currentUser()}});
        ordem(500, kDesossa, 1, QVariant());
        item(600, 500, 1, 1, 100000);
        execute(QStringLiteral(
            "UPDATE NORIX_PCP.ITEM_TABELA_PCP SET ID_LAYOUT_EXP = 30, QUANTIDADE_PRODUZIDA = 0"));
        balanca(11, 1, QStringLiteral("REDE"), QString(), QStringLiteral("127.0.0.1"), 4001, 1);
        naLinha(kDesossa);
        contexto_->parametroPeriferico = CarregaParametrizacaoPeriferico(contexto_->empresa(), kTerminal);
        contexto_->donoConexoes = dono_.get();
        contexto_->portaImpressora = printer_.address();
        qputenv("NORIX_STATE_DIRECTORY", folder_.toLocal8Bit());
        form_ = std::make_unique<TF_ImpressaoEtiquetas>(nullptr, contexto_.get());
        form_->show();
    }
    void TearDown() override {
        form_.reset();
        StationCoreFixture::TearDown();
    }

    // The operator enters product 10101 (today's order 500, packed at its standard weight of
    // 12.5 kg net), types `pecas` pieces, checks "Múltiplas Etiquetas", accepts the proposed
    // standard weight and confirms: the quantity dialog opens, and `noDialogo` does what
    // the operator does there.
    void confirmaSerie(const std::function<void(TF_ImpressaoEtiquetaQuantidade&)>& noDialogo, int pecas = 6) {
        TF_ImpressaoEtiquetas& f = *form_;
        f.Edit2->setEnabled(true);  // production started
        entraProduto(f, QStringLiteral("10101"));
        ASSERT_EQ(f.estado.vIdTabelaPcP(), 500);
        ASSERT_TRUE(f.CheckBox5->isChecked());
        f.AdrockSpinEdit1->setValue(pecas);
        f.CheckBox1->click();
        ASSERT_TRUE(f.CheckBox1->isChecked());
        f.ndtPesoPadrao->setFocus();
        QTest::keyClick(f.ndtPesoPadrao, Qt::Key_Return);
        ASSERT_EQ(f.lblPesoLiq->text(), QStringLiteral("12.500"));
        seam_.expectDialog<TF_ImpressaoEtiquetaQuantidade>([&](TF_ImpressaoEtiquetaQuantidade& d) {
            EXPECT_TRUE(f.estado.multiplas_etiquetas);
            EXPECT_FALSE(d.SpeedButton1->isEnabled()) << "nothing to cancel yet";
            noDialogo(d);
            return d.result();
        });
        ASSERT_TRUE(f.BitBtn3->isEnabled());
        f.BitBtn3->click();  // "Confirma Impressão da Etiqueta"
        seam_.verify();
        // Afterwards the station is out of multiple-label mode.
        EXPECT_FALSE(f.CheckBox1->isChecked());
        EXPECT_FALSE(f.estado.multiplas_etiquetas);
        EXPECT_EQ(f.estado.replicar, 0);
        EXPECT_FALSE(f.v_gera_etiqueta);
    }
    static void digita(TF_ImpressaoEtiquetaQuantidade& d, const QString& quantidade) {
        d.nedQtdEtq->setFocus();
        d.nedQtdEtq->selectAll();
        QTest::keyClicks(d.nedQtdEtq, quantidade);
    }
    // The job the dialog follows ends and the worker reports it.
    static bool aguardaFim(TF_ImpressaoEtiquetaQuantidade& d) {
        return QTest::qWaitFor([&] { return !d.quantidade.emAndamento(); }, 60000);
    }
    QStringList coluna(const QString& sql) {
        db::Query q(db());
        q.setSql(sql);
        q.open();
        QStringList lista;
        for (q.first(); !q.eof(); q.next())
            lista << q.value(q.recNo(), 0).toString();
        return lista;
    }
    // Every box registered is labelled or cancelled with its code, and the journal is left empty.
    void cadaCaixaEtiquetadaOuCancelada() {
        const QStringList registradas =
            coluna(QStringLiteral("SELECT NUMERO_CAIXA FROM NORIX_PCP.LOTE_ENTRADA ORDER BY NUMERO_CAIXA"));
        const QStringList confirmadas = coluna(
            QStringLiteral("SELECT NUMERO_CAIXA FROM NORIX_PCP.CONFIRMACAO_IMPRESSAO ORDER BY NUMERO_CAIXA"));
        EXPECT_EQ(registradas, confirmadas);
        ASSERT_TRUE(printer_.waitForJobs(int(registradas.size())));
        QStringList impressas;
        static const QRegularExpression numero(QStringLiteral("\\^FD(\\d{12})\\^FS"));
        for (const QByteArray& job : printer_.jobs())
            impressas << numero.match(QString::fromUtf8(job)).captured(1);
        impressas.sort();
        EXPECT_EQ(impressas, registradas) << "one label for each box, none for a box not registered";
        EXPECT_TRUE(labels::DiarioEtiquetas(labels::DiarioEtiquetas::PastaPadrao()).Pendentes().isEmpty());
    }

    QString folder_;
    tools::PrinterCapture printer_;
    ScriptedSeam seam_;
    std::unique_ptr<TF_ImpressaoEtiquetas> form_;
};

// The company's maximum: the field opens with it and more is refused on leaving the field and on
// "&Imprimir"; no quantity is refused too; without a maximum the field opens empty. Nothing is
// printed.
TEST_P(StationQuantidadeTest, TheQuantityIsCheckedBeforeAnythingPrints) {
    const struct {
        const char* caso;
        QVariant maximo;
        int campo;
    } casos[] = {{"maximum 50", 50, 50}, {"no maximum", QVariant(), 0}, {"maximum 0", 0, 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET QUANTIDADE_MAX_ETIQ_MULTIPLA = :m"),
                {{QStringLiteral("m"), c.maximo}});
        confirmaSerie([&](TF_ImpressaoEtiquetaQuantidade& d) {
            EXPECT_EQ(d.nedQtdEtq->value(), c.campo);
            if (c.maximo.toInt() == 50) {
                digita(d, QStringLiteral("60"));
                seam_.expectMessage(QuantidadeEtiquetas::mensagemMaximo(50));
                d.nedQtdEtq->clearFocus();  // leaves the field
                EXPECT_TRUE(seam_.done());
                seam_.expectMessage(QuantidadeEtiquetas::mensagemMaximo(50));
                d.SpeedButton2->click();
                EXPECT_TRUE(seam_.done());
            }
            digita(d, QStringLiteral("0"));
            seam_.expectMessage(QStringLiteral("Informe a quantidade de Etiquetas!"));
            d.SpeedButton2->click();
            EXPECT_TRUE(seam_.done());
            EXPECT_FALSE(d.quantidade.emAndamento());
            d.B_Sair->click();
            EXPECT_FALSE(d.isVisible());
        });
    }
    EXPECT_TRUE(coluna(QStringLiteral("SELECT NUMERO_CAIXA FROM NORIX_PCP.LOTE_ENTRADA")).isEmpty());
    EXPECT_TRUE(printer_.jobs().isEmpty());
}

// 25 labels for one weighing: one job; "&Imprimir" again while it prints starts nothing; 25 boxes
// with the weighing's weights and 25 distinct numbers at the printer; the gauge and status bar
// follow the job.
TEST_P(StationQuantidadeTest, TwentyFiveLabelsOfOneWeighing) {
    confirmaSerie([&](TF_ImpressaoEtiquetaQuantidade& d) {
        digita(d, QStringLiteral("25"));
        d.SpeedButton2->click();
        EXPECT_EQ(d.Label2->text(), QStringLiteral("Processando Impressão de Etiquetas..."));
        EXPECT_TRUE(d.SpeedButton1->isEnabled());
        ASSERT_TRUE(d.quantidade.emAndamento());
        const auto trabalho = form_->v_gera_etiqueta;
        // The worker reports the job's end through the screen's events: none ran since.
        seam_.expectMessage(QuantidadeEtiquetas::mensagemEmAndamento());
        d.SpeedButton2->click();
        EXPECT_TRUE(seam_.done());
        EXPECT_EQ(form_->v_gera_etiqueta, trabalho) << "no second job";
        ASSERT_TRUE(aguardaFim(d));
        EXPECT_EQ(d.Gauge1->maximum(), 25);
        EXPECT_EQ(d.Gauge1->value(), 25);
        EXPECT_EQ(d.BarEtiquetas->currentMessage(), QStringLiteral("Etiquetas Impressas: 25 de 25"));
        d.B_Sair->click();
        EXPECT_FALSE(d.isVisible());
    });
    db::Query caixas(db());
    caixas.setSql(
        QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT NUMERO_CAIXA), MIN(PESO), MAX(PESO), "
                       "MIN(QUANTIDADE), MAX(QUANTIDADE) "
                       "FROM NORIX_PCP.LOTE_ENTRADA"));
    caixas.open();
    EXPECT_EQ(caixas.value(0, 0).toInt(), 25);
    EXPECT_EQ(caixas.value(0, 1).toInt(), 25);
    EXPECT_DOUBLE_EQ(caixas.value(0, 2).toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(caixas.value(0, 3).toDouble(), 12.5);
    EXPECT_EQ(caixas.value(0, 4).toInt(), 6);
    EXPECT_EQ(caixas.value(0, 5).toInt(), 6);
    cadaCaixaEtiquetadaOuCancelada();
    EXPECT_EQ(printer_.jobs().size(), 25);
}

// "&Cancela" once ten labels are out: the job stops after the label it is on; every box it
// registered has its label, the rest were never registered.
TEST_P(StationQuantidadeTest, CancelAfterTenLeavesNoBoxWithoutItsLabel) {
    confirmaSerie([&](TF_ImpressaoEtiquetaQuantidade& d) {
        digita(d, QStringLiteral("25"));
        d.SpeedButton2->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return d.Gauge1->value() >= 10; }, 60000));
        d.SpeedButton1->click();
        EXPECT_EQ(d.Label2->text(), QStringLiteral("Processo Cancelado"));
        EXPECT_FALSE(d.SpeedButton1->isEnabled());
        ASSERT_TRUE(aguardaFim(d));
        d.B_Sair->click();
    });
    const int caixas = coluna(QStringLiteral("SELECT NUMERO_CAIXA FROM NORIX_PCP.LOTE_ENTRADA")).size();
    EXPECT_GE(caixas, 10);
    EXPECT_LE(caixas, 25);
    cadaCaixaEtiquetadaOuCancelada();
}

// The job waits on a message the operator must answer (a label it refuses) while the operator
// leaves the dialog: the dialog asks the job to stop and says it waits; the message is still
// answered, the job ends after that label, and only then does the dialog close.
TEST_P(StationQuantidadeTest, ClosingWhileTheJobWaitsOnAMessageStopsItFirst) {
    std::shared_ptr<labels::EstadoTrabalho> trabalho;
    confirmaSerie(
        [&](TF_ImpressaoEtiquetaQuantidade& d) {
            seam_.expectDialog<forms::TF_MensagemPadrao>([&](forms::TF_MensagemPadrao& mensagem) {
                EXPECT_TRUE(
                    mensagem.lblMsg->text().contains(QStringLiteral("Informe a Quantidade de Peças!")))
                    << mensagem.lblMsg->text().toStdString();
                d.B_Sair->click();
                EXPECT_TRUE(d.isVisible()) << "the dialog waits for the job";
                EXPECT_EQ(d.Label2->text(), TF_ImpressaoEtiquetaQuantidade::mensagemAguardando());
                EXPECT_FALSE(trabalho->processoTerminado());
                return mensagem.answer(seam::Ok);
            });
            digita(d, QStringLiteral("5"));
            d.SpeedButton2->click();
            trabalho = form_->v_gera_etiqueta;
            ASSERT_TRUE(trabalho);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !d.isVisible(); }, 60000));
            EXPECT_TRUE(trabalho->processoTerminado()) << "the job ended before the dialog closed";
        },
        0);  // no pieces: each label is refused with a message
    EXPECT_TRUE(coluna(QStringLiteral("SELECT NUMERO_CAIXA FROM NORIX_PCP.LOTE_ENTRADA")).isEmpty());
    EXPECT_TRUE(printer_.jobs().isEmpty());
    EXPECT_TRUE(labels::DiarioEtiquetas(labels::DiarioEtiquetas::PastaPadrao()).Pendentes().isEmpty());
}

// The order in force changes while the dialog is open (the serial reader brings another product,
// made under another order): the dialog is cancelled and closed, and nothing is printed.
TEST_P(StationQuantidadeTest, AnOrderChangeClosesTheDialogWithoutPrinting) {
    ordem(501, kDesossa, 2, QVariant());
    item(601, 501, 2, 1, 100000);
    execute(
        QStringLiteral("INSERT INTO NORIX_VEN.PRODUTO_EAN (SEQUENCIAL_PRODUTO, CODIGO_EMPRESA, CODIGO_EAN, "
                       "PADRAO) VALUES (2, 1, '7891234567888', '13')"));
    confirmaSerie([&](TF_ImpressaoEtiquetaQuantidade& d) {
        digita(d, QStringLiteral("5"));
        form_->DataPacketLeitorPacket(QStringLiteral("10102\r"));
        EXPECT_EQ(form_->estado.vIdTabelaPcP(), 501);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_TRUE(coluna(QStringLiteral("SELECT NUMERO_CAIXA FROM NORIX_PCP.LOTE_ENTRADA")).isEmpty());
    EXPECT_TRUE(printer_.jobs().isEmpty());
}

// The tare dialog is never shown; it holds the external packaging weight of the product entered.
TEST_P(StationQuantidadeTest, TheTareDialogFollowsThePackagingWeight) {
    TF_ImpressaoEtiquetas& f = *form_;
    f.Edit2->setEnabled(true);
    entraProduto(f, QStringLiteral("10101"));
    ASSERT_TRUE(f.F_ImpressaoEtiquetasTara);
    EXPECT_GT(f.estado.peso_embalagem_externa, 0);
    EXPECT_DOUBLE_EQ(f.F_ImpressaoEtiquetasTara->Tara->value(), f.estado.peso_embalagem_externa);
    EXPECT_FALSE(f.F_ImpressaoEtiquetasTara->isVisible());
}

NORIX_INSTANTIATE_BACKENDS(StationQuantidadeTest);

}  // namespace
}  // namespace norix::test
