// The station's scale going away under it: the light, the reconnection, the next box.
#include <gtest/gtest.h>

#include "DeviceTestSupport.h"
#include "OperadorEstacao.h"
#include "ScriptedSeam.h"
#include "StationCoreFixture.h"
#include "TestSupport.h"
#include "U_ImpressaoEtiquetas.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace norix::test {
namespace {

using station::TF_ImpressaoEtiquetas;

// The real station form on a deboning line in automatic weighing, its Toledo scale on a
// pseudo-terminal behind a link mapped as COM3 (as a by-id name), the operator's product entered.
class StationDevicesTest : public StationCoreFixture {
protected:
    void SetUp() override {
        StationCoreFixture::SetUp();
        if (IsSkipped())
            return;
        expectMessage(QStringLiteral("This plugin does not support propagateSizeHints()"));
        ambiente_.mapAllComToNothing();
        link_ = ambiente_.folder() + QStringLiteral("/balanca");
        pointLink(link_, pty_->path());
        ambiente_.mapCom(3, link_);
        execute(
            QStringLiteral("INSERT INTO NORIX_PCP.BALANCA (ID_BALANCA, NOME_MODELO_BALANCA, ROTINA) VALUES "
                           "(1, 'TOLEDO', 'M')"));
        balanca(12, 1, QStringLiteral("SERIAL"), QStringLiteral("COM3"), QString(), 0, 1);
        execute(QStringLiteral(
            "UPDATE NORIX_PCP.PARAMETRO_BALANCA_ITEM SET ID_BALANCA = 1, BITS_DADOS = 8, BITS_PARADA = 1, "
            "BITS_SEGUNDOS = 9600, PARIDADE = 'NENHUM', CONTROLE_FLUXO = 'NENHUM', INICIO_STRING = 2, "
            "FIM_STRING = 3, CARACTER_ESTAB = 'E', CARACTER_ZERADA = 'O', NUMERO_DECIMAIS = 3"));
        execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET DIAS_LIMITE_PRODUCAO = 7"));
        ordem(1, kDesossa, 1, 0);
        item(1, 1, 1, 1);

        execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET IMPRESSAO_AUTOMATICA_PRODUCAO = 1"));
        execute(QStringLiteral("INSERT INTO NORIX_VEN.EMBALAGEM (ID_EMBALAGEM, PESO) VALUES (1, 0)"));
        execute(QStringLiteral("UPDATE NORIX_VEN.PRODUTO SET ID_EMBALAGEM = 1, PESO_BRUTO = 20"));

        contexto_->parametroPeriferico = CarregaParametrizacaoPeriferico(contexto_->empresa(), kTerminal);
        contexto_->donoConexoes = dono_.get();
        form_ = std::make_unique<TF_ImpressaoEtiquetas>(nullptr, contexto_.get());
        form_->show();
        TF_ImpressaoEtiquetas& f = *form_;
        f.CheckBox2->setChecked(true);
        f1();
        ASSERT_FALSE(f.B_Producao->isEnabled()) << "production started";
        entraProduto(f, QStringLiteral("10101"));
        ASSERT_TRUE(f.estado.produtoAberto());
        ASSERT_TRUE(f.CheckBox2->isChecked());
        f.estado.gerandoCaixaEmLoteEspecificadoPeloUsuario = true;
        f.Label22->setText(QString::number(loteFixture(u'P', QStringLiteral("PR"))));
    }
    void TearDown() override {
        form_.reset();
        StationCoreFixture::TearDown();
    }

    // The operator presses F1 (start of production; in production it only checks the devices).
    void f1() {
        QWidget* alvo = QApplication::focusWidget();
        if (!alvo || alvo->window() != form_.get())
            alvo = form_.get();
        QKeyEvent evento(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(alvo, &evento);
    }
    bool luz(bool acesa, bool perdida) const {
        return form_->StatusBalanca->property("aceso").toBool() == acesa &&
               form_->StatusBalanca->property("perdida").toBool() == perdida;
    }
    // A box settles on the scale after an empty one; the station hands it to printing.
    void pesaCaixa(TestPty& escala, int gramas, int caixas) {
        for (int i = 0; i < 4; ++i)
            escala.write(toledo('E', i == 0 ? 0 : gramas));
        EXPECT_TRUE(QTest::qWaitFor([&] { return entregues() == caixas; }, 10000))
            << form_->lblPesoBruto->text().toStdString();
        EXPECT_DOUBLE_EQ(form_->estado.Peso_Gravar, gramas / 1000.0);
    }
    // The boxes handed to the label worker so far: each is one job of the station's.
    int entregues() {
        const auto& atual = form_->v_gera_etiqueta;
        if (atual && (jobs_.empty() || jobs_.back() != atual))
            jobs_.push_back(atual);
        return int(jobs_.size());
    }
    std::vector<std::shared_ptr<labels::EstadoTrabalho>> jobs_;

    ScriptedSeam seam_{ScriptedSeam::Time::Real};
    DeviceEnvironment ambiente_;
    std::unique_ptr<TestPty> pty_ = std::make_unique<TestPty>();
    QString link_;
    std::unique_ptr<TF_ImpressaoEtiquetas> form_;
};

TEST_P(StationDevicesTest, ScalePulledOutTurnsTheLightRedAndWeighsAgainOncePluggedBack) {
    TF_ImpressaoEtiquetas& f = *form_;
    EXPECT_TRUE(QTest::qWaitFor([&] { return luz(true, false); }, 5000));
    pesaCaixa(*pty_, 12345, 1);

    pty_->hangUp();
    EXPECT_TRUE(QTest::qWaitFor([&] { return luz(false, true); }, 5000)) << "red while the scale is away";
    EXPECT_FALSE(f.StatusBalanca->toolTip().isEmpty());

    TestPty outra;  // plugged back, under another device
    pointLink(link_, outra.path());
    EXPECT_TRUE(QTest::qWaitFor([&] { return luz(true, false); }, 10000)) << "reopened by itself";
    pesaCaixa(outra, 9870, 2);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !f.v_gera_etiqueta || f.v_gera_etiqueta->processoTerminado(); }, 30000));
    seam_.verify();
    EXPECT_EQ(caixasRegistradas(), 2);
}

// The port still looks open on the device it had, but the scale now answers under its name on
// another one: F1 reopens it at once.
TEST_P(StationDevicesTest, F1ReopensAScaleThatLooksConnectedButIsDead) {
    TF_ImpressaoEtiquetas& f = *form_;
    EXPECT_TRUE(QTest::qWaitFor([&] { return luz(true, false); }, 5000));
    TestPty outra;
    pointLink(link_, outra.path());
    f1();
    ASSERT_TRUE(f.ComPortBalanca && f.ComPortBalanca->connected());
    EXPECT_EQ(f.ComPortBalanca->device(), outra.path()) << "reopened at once";
    pesaCaixa(outra, 7250, 1);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !f.v_gera_etiqueta || f.v_gera_etiqueta->processoTerminado(); }, 30000));
    seam_.verify();
    EXPECT_EQ(caixasRegistradas(), 1);
}

NORIX_INSTANTIATE_BACKENDS(StationDevicesTest);

}  // namespace
}  // namespace norix::test
