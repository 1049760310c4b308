#include "StopFixture.h"

#include "GradeBlocos.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

using namespace norix;
using stops::GradeBlocos;
using stops::TF_ControleParadaProducao;

namespace {

const QString kMotivoObrigatorio = QStringLiteral("ATENÇÃO! É obrigatório informar o motivo da parada!");

class StopScreenTest : public test::StopFixture {
protected:
    // Raises a manual stop whose screen `acao` answers.
    void paraCom(std::function<void(TF_ControleParadaProducao&)> acao) {
        produz(kOrdem, servidor().date());
        controle_->gerenciarParada(stops::SaidaProducao, kLinha);
        naTela(std::move(acao));
        controle_->ativaParadaProducao();
        EXPECT_TRUE(seam_.done());
    }
    static QColor cor(GradeBlocos* grade, qint64 id) {
        return grade->bloco(id)->palette().color(QPalette::Button);
    }
};

TEST_P(StopScreenTest, OpensOnTheFirstCategoryWithItsMotivesAndNothingChosen) {
    paraCom([&](TF_ControleParadaProducao& tela) {
        EXPECT_EQ(tela.windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
        EXPECT_TRUE(tela.isMaximized());
        ASSERT_EQ(tela.DBCtrlGrid1->itens().size(), 2);
        EXPECT_EQ(tela.DBCtrlGrid1->itens().first().id, kCategoriaLimpeza);  // by description
        ASSERT_EQ(tela.DBCtrlGrid2->itens().size(), 1);
        EXPECT_EQ(tela.DBCtrlGrid2->itens().first().id, kMotivoLimpeza);
        EXPECT_EQ(tela.lblCronometro->text(), QStringLiteral("00:00:00"));

        tela.DBCtrlGrid1->bloco(kCategoriaManutencao)->click();
        QStringList motivos;
        for (const auto& motivo : tela.DBCtrlGrid2->itens())
            motivos << motivo.descricao;
        EXPECT_EQ(motivos,
                  QStringList({QStringLiteral("AJUSTE DA BALANÇA"), QStringLiteral("TROCA DE FACA")}));
        escolheEVolta(tela, kCategoriaManutencao, kMotivoBalanca);
    });
}

// What the operator has chosen when leaving, and whether the screen lets them leave.
TEST_P(StopScreenTest, LeavingNeedsACategoryAndAMotive) {
    paraCom([&](TF_ControleParadaProducao& tela) {
        const struct {
            const char* caso;
            std::function<void()> sai;
        } tentativas[] = {
            {"nothing chosen, Voltar", [&] { tela.btnVoltar->click(); }},
            {"nothing chosen, Esc", [&] { tela.reject(); }},
            {"category only",
             [&] {
                 tela.DBCtrlGrid1->bloco(kCategoriaManutencao)->click();
                 tela.btnVoltar->click();
             }},
            {"motive of the category first shown, then another category",
             [&] {
                 tela.DBCtrlGrid1->bloco(kCategoriaLimpeza)->click();
                 tela.DBCtrlGrid2->bloco(kMotivoLimpeza)->click();
                 tela.DBCtrlGrid1->bloco(kCategoriaManutencao)->click();
                 tela.close();
             }},
        };
        for (const auto& tentativa : tentativas) {
            SCOPED_TRACE(tentativa.caso);
            seam_.expectMessage(kMotivoObrigatorio);
            tentativa.sai();
            EXPECT_TRUE(seam_.done());
            EXPECT_TRUE(tela.isVisible());
            EXPECT_TRUE(parada().value("DATA_HORA_FINAL").isNull());
        }
        tela.DBCtrlGrid2->bloco(kMotivoBalanca)->click();
        tela.btnVoltar->click();
        EXPECT_FALSE(tela.isVisible());
    });
    EXPECT_EQ(parada().value("ID_CATEGORIA_PARADA_MOTIVO").toLongLong(), kMotivoBalanca);
}

TEST_P(StopScreenTest, RepaintingKeepsTheChoice) {
    paraCom([&](TF_ControleParadaProducao& tela) {
        tela.DBCtrlGrid1->bloco(kCategoriaManutencao)->click();
        tela.DBCtrlGrid2->bloco(kMotivoBalanca)->click();
        // Painted again, with a warning over the tiles.
        seam_.expectMessage(QStringLiteral("Aviso por cima"));
        seam::message(QStringLiteral("Atenção"), QStringLiteral("Aviso por cima"), seam::Icon::Warning);
        tela.repaint();
        tela.grab();
        QApplication::processEvents();
        EXPECT_EQ(cor(tela.DBCtrlGrid1, kCategoriaManutencao), GradeBlocos::corEscolhido());
        EXPECT_EQ(cor(tela.DBCtrlGrid1, kCategoriaLimpeza), GradeBlocos::corBloco());
        EXPECT_EQ(cor(tela.DBCtrlGrid2, kMotivoBalanca), GradeBlocos::corEscolhido());
        tela.btnVoltar->click();
        EXPECT_FALSE(tela.isVisible());
    });
    EXPECT_EQ(parada().value("ID_CATEGORIA_PARADA_MOTIVO").toLongLong(), kMotivoBalanca);
}

TEST_P(StopScreenTest, AFailedCloseSaysSoClosesAndLeavesTheStopForTheNextStart) {
    paraCom([&](TF_ControleParadaProducao& tela) {
        tela.DBCtrlGrid1->bloco(kCategoriaLimpeza)->click();
        tela.DBCtrlGrid2->bloco(kMotivoLimpeza)->click();
        // The motive is gone from the catalogue meanwhile: the database refuses it.
        db().execute(QStringLiteral(
            "DELETE FROM NORIX_PCP.CATEGORIA_PARADA_MOTIVO WHERE ID_CATEGORIA_PARADA_MOTIVO = 11"));
        seam_.expectMessage(QStringLiteral("Erro ao gravar o motivo da parada!"));
        tela.btnVoltar->click();
        EXPECT_FALSE(tela.isVisible());
    });
    EXPECT_TRUE(parada().value("DATA_HORA_FINAL").isNull());
}

TEST_P(StopScreenTest, TheStopScreenIsNotRaisedTwice) {
    paraCom([&](TF_ControleParadaProducao& tela) {
        // Idle time and F12 while the screen is up change nothing.
        seam_.advance(30 * 60000);
        controle_->ativaParadaProducao();
        EXPECT_EQ(paradas(), 1);
        escolheEVolta(tela, kCategoriaLimpeza, kMotivoLimpeza);
    });
    EXPECT_EQ(paradas(), 1);
}

NORIX_INSTANTIATE_BACKENDS(StopScreenTest);

}  // namespace
