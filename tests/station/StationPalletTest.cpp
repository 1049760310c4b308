// Pallet building at the real station form on both backends: the operator enters a product whose
// order item builds pallets, confirms boxes (F5) that go through the label worker to a loopback
// printer, and uses the pallet panel's "Encerrar" (F4), "Reabrir" (F6) and "Etq. Pallet".
#include <gtest/gtest.h>

#include "PrinterCapture.h"
#include "ScriptedSeam.h"
#include "StationCoreFixture.h"
#include "TestSupport.h"
#include "U_ImpressaoEtiquetas.h"
#include "printing/PrinterSettings.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>

namespace norix::test {
namespace {

using station::PalletEstacao;
using station::TF_ImpressaoEtiquetas;

// The supervisor's password check as the login's dialog answers it.
class SenhaSupervisor : public station::ConfirmacaoUsuario {
public:
    std::optional<QString> Confirma() override {
        ++pedidos;
        return aceita ? std::optional<QString>(QStringLiteral("SUPERVISOR")) : std::nullopt;
    }
    bool aceita = true;
    int pedidos = 0;
};

class StationPalletTest : public StationCoreFixture {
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
                 "INSERT INTO NORIX_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT, SQL, "
                 "LAYOUT_ETIQUETA) VALUES (30, 'Caixa', 1, 1, "
                 "'SELECT CAST(:NUMERO_CAIXA AS VARCHAR(30)) AS CAIXA FROM DUAL', '^XA^FD<<CAIXA>>^FS^XZ')",
                 "INSERT INTO NORIX_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT, SQL, "
                 "LAYOUT_ETIQUETA) VALUES (31, 'Pallet', 1, 1, "
                 "'SELECT CAST(:ID_PALLET AS INTEGER) AS PALLET, CAST(:NUMERO_CAIXA AS VARCHAR(30)) AS CAIXA "
                 "FROM DUAL', '^XA^FDPALLET <<PALLET>> <<CAIXA>>^FS^XZ')",
                 "UPDATE NORIX_PCP.PARAMETROS SET LAYOUT_PALLET_HOMOGENEO = 31, DIAS_LIMITE_PRODUCAO = 7",
                 "UPDATE NORIX_VEN.PRODUTO SET IMPRIMIR_ETIQUETA_PRODUCAO = 1, DIAS_VALIDADE = 30, "
                 "TIPO_UNIDADE_MEDIDA = 'K'",
                 "INSERT INTO NORIX_PCP.PARAMETRO_LOTE (ID_PARAMETRO_LOTE, CODIGO_EMPRESA, NUMERO_LOTE, "
                 "DESCRICAO) VALUES (1, 1, 42, 'Lote 42')",
             })
            execute(QString::fromUtf8(sql));
        execute(QStringLiteral("INSERT INTO NORIX_VEN.EMBALAGEM (ID_EMBALAGEM, PESO) VALUES (1, 0.3)"));
        execute(QStringLiteral("UPDATE NORIX_VEN.PRODUTO SET ID_EMBALAGEM = 1, PESO_BRUTO = 20"));
        ordem(500, kDesossa, 1, QVariant());
        item(600, 500, 1, 1, 100000);
        execute(QStringLiteral(
            "UPDATE NORIX_PCP.ITEM_TABELA_PCP SET ID_LAYOUT_EXP = 30, QUANTIDADE_PRODUZIDA = 0, "
            "IMPRIME_ETIQUETA_PALLET = 1, QUANTIDADE_PRODUZIDA_PALLET = 10, UNIDADE_PRODUZIDA_PALLET = 'C', "
            "PALLET_DISTINTO = 0"));
        balanca(11, 1, QStringLiteral("REDE"), QString(), QStringLiteral("127.0.0.1"), 4001, 1);
        naLinha(kDesossa);
        contexto_->parametroPeriferico = CarregaParametrizacaoPeriferico(contexto_->empresa(), kTerminal);
        contexto_->donoConexoes = dono_.get();
        contexto_->portaImpressora = printer_.address();
        contexto_->confirmacaoUsuario = &senha_;
        qputenv("NORIX_STATE_DIRECTORY", folder_.toLocal8Bit());
        form_ = std::make_unique<TF_ImpressaoEtiquetas>(nullptr, contexto_.get());
        form_->show();
    }
    void TearDown() override {
        form_.reset();
        StationCoreFixture::TearDown();
    }

    // The operator enters product 10101 (order 500, item 600) in the product box.
    void entraProduto() {
        TF_ImpressaoEtiquetas& f = *form_;
        f.Edit2->setEnabled(true);  // production started
        f.Edit2Enter();
        f.Edit2->setText(QStringLiteral("10101"));
        f.Edit2Exit();
        ASSERT_TRUE(f.estado.produtoAberto());
    }
    // A function key, where the operator's key goes: to the control with the focus.
    void tecla(int key) {
        QWidget* alvo = QApplication::focusWidget();
        if (!alvo || alvo->window() != form_.get())
            alvo = form_.get();
        QKeyEvent evento(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(alvo, &evento);
    }
    // One box of 12.5 kg confirmed (F5) and its job ended.
    void confirmaCaixa() {
        TF_ImpressaoEtiquetas& f = *form_;
        f.lblPesoLiq->setText(QStringLiteral("12.500"));  // the scale's settled net weight
        f.AdrockSpinEdit1->setValue(1);
        f.HabilitaConfirmacao(true);
        tecla(Qt::Key_F5);
        ASSERT_TRUE(f.v_gera_etiqueta);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.v_gera_etiqueta->processoTerminado(); }, 30000));
        QCoreApplication::processEvents();  // the job's refreshes
    }
    // The pallet label jobs the station sent have ended.
    bool esperaTrabalhos() {
        return QTest::qWaitFor([&] { return !form_->trabalhosEtiqueta.emAndamento(); }, 30000);
    }
    QStringList etiquetasPallet() {
        QStringList lista;
        for (const QByteArray& job : printer_.jobs())
            if (job.contains("PALLET"))
                lista << QString::fromUtf8(job).trimmed();
        return lista;
    }
    QString situacao(qint64 pallet) {
        return valor(QStringLiteral("SELECT SITUACAO FROM NORIX_PCP.PALLET WHERE ID_PALLET = :p"),
                     {{QStringLiteral("p"), pallet}})
            .toString();
    }
    int caixasNoPallet(qint64 pallet) {
        return valor(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.LOTE_ENTRADA WHERE ID_PALLET = :p"),
                     {{QStringLiteral("p"), pallet}})
            .toInt();
    }
    QStringList painel() const {
        const TF_ImpressaoEtiquetas& f = *form_;
        return {f.lb_Pallet->text(), f.lb_Programado->text(), f.lb_Produzido->text(), f.lb_Saldo->text(),
                f.lb_UndSaldo->text()};
    }

    QString folder_;
    tools::PrinterCapture printer_;
    ScriptedSeam seam_;
    SenhaSupervisor senha_;
    std::unique_ptr<TF_ImpressaoEtiquetas> form_;
};

// Programmed 10 boxes: the panel opens a pallet with the product; after the 10th box the pallet
// closes, its label prints with "ISENTO" for a box number and a new pallet opens with "Produzido"
// 0 and "Saldo" 10. "Encerrar" on the new, empty pallet is refused; "Reabrir" is offered only
// while the current pallet is empty.
TEST_P(StationPalletTest, TenBoxesFillAPalletThatClosesAndIsLabelled) {
    entraProduto();
    TF_ImpressaoEtiquetas& f = *form_;
    ASSERT_TRUE(f.PnlPallet->isVisible());
    const qint64 primeiro = f.lb_Pallet->text().toLongLong();
    ASSERT_GT(primeiro, 0);
    EXPECT_EQ(painel(), (QStringList{QString::number(primeiro), u"10"_qs, u"0"_qs, u"10"_qs, u"Cx"_qs}));
    EXPECT_FALSE(f.b_reabrirpallet->isVisible()) << "no previous pallet";
    EXPECT_TRUE(f.btnEtqPallet->isVisible());

    for (int i = 1; i <= 9; ++i)
        confirmaCaixa();
    EXPECT_EQ(painel(), (QStringList{QString::number(primeiro), u"10"_qs, u"9"_qs, u"1"_qs, u"Cx"_qs}));
    confirmaCaixa();
    ASSERT_TRUE(esperaTrabalhos());
    ASSERT_TRUE(printer_.waitForJobs(11));
    EXPECT_EQ(situacao(primeiro), QStringLiteral("C"));
    EXPECT_EQ(caixasNoPallet(primeiro), 10);
    EXPECT_EQ(etiquetasPallet(), QStringList{QStringLiteral("^XA^FDPALLET %1 ISENTO^FS^XZ").arg(primeiro)})
        << "one pallet label";

    const qint64 segundo = f.lb_Pallet->text().toLongLong();
    EXPECT_GT(segundo, primeiro);
    EXPECT_EQ(painel(), (QStringList{QString::number(segundo), u"10"_qs, u"0"_qs, u"10"_qs, u"Cx"_qs}));
    EXPECT_EQ(situacao(segundo), QStringLiteral("I"));
    ASSERT_TRUE(f.b_reabrirpallet->isVisible()) << "the new pallet is empty and the previous exists";
    EXPECT_EQ(f.b_reabrirpallet->text(), QStringLiteral("<F6> Reabrir %1").arg(primeiro));

    seam_.expectMessage(PalletEstacao::mensagemEncerrarVazio());
    tecla(Qt::Key_F4);
    seam_.verify();
    EXPECT_EQ(situacao(segundo), QStringLiteral("I"));

    confirmaCaixa();
    EXPECT_EQ(caixasNoPallet(segundo), 1);
    EXPECT_FALSE(f.b_reabrirpallet->isVisible()) << "the current pallet has a box";
}

// "Encerrar" (F4) closes a pallet with boxes after the operator's yes, prints its label and opens
// the next; "Reabrir" (F6) discards the empty new pallet and makes the previous current again; a
// "No" changes nothing.
TEST_P(StationPalletTest, CloseAndReopenThroughTheKeys) {
    entraProduto();
    TF_ImpressaoEtiquetas& f = *form_;
    const qint64 primeiro = f.lb_Pallet->text().toLongLong();
    confirmaCaixa();
    confirmaCaixa();
    const QString pergunta =
        QStringLiteral("Deseja encerrar o Pallet: %1 e emitir a etiqueta do mesmo?").arg(primeiro);
    seam_.expectQuestion(pergunta, false);
    tecla(Qt::Key_F4);
    seam_.verify();
    EXPECT_EQ(situacao(primeiro), QStringLiteral("I"));

    seam_.expectQuestion(pergunta, true);
    tecla(Qt::Key_F4);
    seam_.verify();
    ASSERT_TRUE(esperaTrabalhos());
    ASSERT_TRUE(printer_.waitForJobs(3));
    EXPECT_EQ(situacao(primeiro), QStringLiteral("C"));
    EXPECT_EQ(etiquetasPallet().size(), 1);
    const qint64 segundo = f.lb_Pallet->text().toLongLong();
    EXPECT_NE(segundo, primeiro);
    ASSERT_TRUE(f.b_reabrirpallet->isVisible());

    seam_.expectQuestion(QStringLiteral("Deseja reabrir o Pallet: %1 ?").arg(primeiro), true);
    tecla(Qt::Key_F6);
    seam_.verify();
    EXPECT_EQ(situacao(segundo), QStringLiteral("E"));
    EXPECT_EQ(situacao(primeiro), QStringLiteral("I"));
    EXPECT_EQ(painel(), (QStringList{QString::number(primeiro), u"10"_qs, u"2"_qs, u"8"_qs, u"Cx"_qs}));
    EXPECT_FALSE(f.b_reabrirpallet->isVisible()) << "the reopened pallet has boxes";
    confirmaCaixa();
    EXPECT_EQ(caixasNoPallet(primeiro), 3);
}

// "Etq. Pallet" prints the last closed pallet's label again once a supervisor typed their
// password; a refused password prints nothing.
TEST_P(StationPalletTest, PalletLabelAgainAfterTheSupervisorsPassword) {
    execute(QStringLiteral("UPDATE NORIX_PCP.ITEM_TABELA_PCP SET QUANTIDADE_PRODUZIDA_PALLET = 1"));
    entraProduto();
    TF_ImpressaoEtiquetas& f = *form_;
    const qint64 primeiro = f.lb_Pallet->text().toLongLong();
    confirmaCaixa();  // fills and closes the pallet
    ASSERT_TRUE(esperaTrabalhos());
    ASSERT_TRUE(printer_.waitForJobs(2));
    senha_.aceita = false;
    f.btnEtqPallet->click();
    EXPECT_EQ(senha_.pedidos, 1);
    ASSERT_TRUE(esperaTrabalhos());
    EXPECT_EQ(etiquetasPallet().size(), 1);
    senha_.aceita = true;
    f.btnEtqPallet->click();
    ASSERT_TRUE(esperaTrabalhos());
    ASSERT_TRUE(printer_.waitForJobs(3));
    EXPECT_EQ(etiquetasPallet(), (QStringList{QStringLiteral("^XA^FDPALLET %1 ISENTO^FS^XZ").arg(primeiro),
                                              QStringLiteral("^XA^FDPALLET %1 ISENTO^FS^XZ").arg(primeiro)}));
}

// Weight-programmed items show their quantities with three decimals and thousands separators.
TEST_P(StationPalletTest, WeightProgrammedPalletShowsKilograms) {
    execute(
        QStringLiteral("UPDATE NORIX_PCP.ITEM_TABELA_PCP SET UNIDADE_PRODUZIDA_PALLET = 'K', "
                       "QUANTIDADE_PRODUZIDA_PALLET = 1250.5"));
    entraProduto();
    confirmaCaixa();
    EXPECT_EQ(painel().mid(1), (QStringList{u"1.250,500"_qs, u"12,500"_qs, u"1.238,000"_qs, u"Kg"_qs}));
}

// An item with no pallet layout of its own and no active homogeneous layout of the company: the
// order selection stops with the message, and no box of it is registered.
TEST_P(StationPalletTest, MissingHomogeneousLayoutStopsTheOrderSelection) {
    execute(QStringLiteral("UPDATE NORIX_VEN.LAYOUT_EXP SET ATIVO = 0 WHERE ID_LAYOUT_EXP = 31"));
    seam_.expectMessage(PalletEstacao::mensagemSemLayout());
    TF_ImpressaoEtiquetas& entrada = *form_;
    entrada.Edit2->setEnabled(true);  // production started
    entrada.Edit2Enter();
    entrada.Edit2->setText(QStringLiteral("10101"));
    entrada.Edit2Exit();
    seam_.verify();
    TF_ImpressaoEtiquetas& f = *form_;
    EXPECT_FALSE(f.PnlPallet->isVisible());
    // F5 all the same registers no box.
    f.lblPesoLiq->setText(QStringLiteral("12.500"));
    tecla(Qt::Key_F5);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.PALLET")).toInt(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.LOTE_ENTRADA")).toInt(), 0);
}

NORIX_INSTANTIATE_BACKENDS(StationPalletTest);

}  // namespace
}  // namespace norix::test
