/*
 * Tests of the stop screen raised by a manual stop. They cover what it shows on opening, that
 * leaving needs a category and a motive of that category, that repainting keeps the highlighted
 * choice, what a failed save does, that a second stop is not raised while the screen is up, and
 * that on a 1280x1024 display it fills the screen and every tile shows its whole text. Each test
 * goes through paraCom, which produces for the active order, starts the control, scripts the
 * screen and requests the stop.
 */
#include "StopFixture.h"

#include "GradeBlocos.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

using namespace norix;
using stops::GradeBlocos;
using stops::TF_ControleParadaProducao;

namespace {

// The warning expected for every attempt to leave without a valid choice.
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
    // A tile's button colour, which marks whether it is chosen.
    static QColor cor(GradeBlocos* grade, qint64 id) {
        return grade->bloco(id)->palette().color(QPalette::Button);
    }
};

TEST_P(StopScreenTest, OpensOnTheFirstCategoryWithItsMotivesAndNothingChosen) {
    paraCom([&](TF_ControleParadaProducao& tela) {
        EXPECT_EQ(tela.windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
        EXPECT_TRUE(tela.isMaximized());
        // The category grid holds LIMPEZA and MANUTENÇÃO, and the motive grid shows only the first
        // category's single motive.
        ASSERT_EQ(tela.DBCtrlGrid1->itens().size(), 2);
        EXPECT_EQ(tela.DBCtrlGrid1->itens().first().id, kCategoriaLimpeza);  // by description
        ASSERT_EQ(tela.DBCtrlGrid2->itens().size(), 1);
        EXPECT_EQ(tela.DBCtrlGrid2->itens().first().id, kMotivoLimpeza);
        // A manual stop starts its stopwatch at zero.
        EXPECT_EQ(tela.lblCronometro->text(), QStringLiteral("00:00:00"));

        // Choosing the other category refills the motive grid with its two motives, ordered by
        // description.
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
        // Each attempt warns, keeps the screen up and leaves the stop open.
        for (const auto& tentativa : tentativas) {
            SCOPED_TRACE(tentativa.caso);
            seam_.expectMessage(kMotivoObrigatorio);
            tentativa.sai();
            EXPECT_TRUE(seam_.done());
            EXPECT_TRUE(tela.isVisible());
            EXPECT_TRUE(parada().value("DATA_HORA_FINAL").isNull());
        }
        // The last attempt left MANUTENÇÃO chosen, so its motive 21 is now a valid choice.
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
        // Repainting, grabbing and processing events redraw the tiles after the warning. The
        // colours must still mark the chosen category and motive and leave the other category
        // plain.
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
        // The screen closes despite the error, and the stop stays open for the next start.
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

// On the terminal's display the screen covers it all, without a frame, and every tile shows its
// whole text: measured with the type it is drawn in, inside the tile, no word cut.
TEST_P(StopScreenTest, FillsTheTerminalsDisplayAndEveryTileShowsItsWholeText) {
    const QRect display = QGuiApplication::primaryScreen()->availableGeometry();
    // The size check ties the layout checks below to the terminal's display.
    ASSERT_EQ(display.size(), QSize(1280, 1024)) << "the test runs on the terminal's display (ctest)";
    // Adds two categories and four long motives under category 3, to test text fitting.
    const struct {
        int id;
        int categoria;  // 0: a category
        const char* descricao;
    } catalogo[] = {
        {3, 0, "FALTA DE MATÉRIA PRIMA"},
        {4, 0, "QUALIDADE"},
        {31, 3, "AGUARDANDO MATÉRIA PRIMA DA DESOSSA"},
        {32, 3, "FALTA DE EMBALAGEM SECUNDÁRIA"},
        {33, 3, "FALTA DE CAIXAS"},
        {34, 3, "MANUTENÇÃO"},
    };
    for (const auto& c : catalogo) {
        if (c.categoria == 0)
            db().execute(
                QStringLiteral("INSERT INTO NORIX_PCP.CATEGORIA_PARADA (ID_CATEGORIA_PARADA, DESCRICAO) "
                               "VALUES (:id, :d)"),
                {{QStringLiteral("id"), c.id}, {QStringLiteral("d"), QString::fromUtf8(c.descricao)}});
        else
            db().execute(
                QStringLiteral("INSERT INTO NORIX_PCP.CATEGORIA_PARADA_MOTIVO (ID_CATEGORIA_PARADA_MOTIVO, "
                               "ID_CATEGORIA_PARADA, DESCRICAO) VALUES (:id, :c, :d)"),
                {{QStringLiteral("id"), c.id},
                 {QStringLiteral("c"), c.categoria},
                 {QStringLiteral("d"), QString::fromUtf8(c.descricao)}});
    }
    // For each tile, the text area lies inside the tile and the font is at least 10 points. Each
    // word fits the text area's width, and the whole wrapped text fits inside the area.
    auto verificaBlocos = [](GradeBlocos* grade) {
        ASSERT_FALSE(grade->itens().isEmpty());
        for (const auto& item : grade->itens()) {
            SCOPED_TRACE(item.descricao.toStdString());
            const stops::BlocoParada* bloco = grade->bloco(item.id);
            const QRect area = bloco->areaTexto();
            EXPECT_TRUE(bloco->rect().contains(area));
            EXPECT_GE(bloco->fonteTexto().pointSize(), 10);  // still large type
            const QFontMetrics medidas(bloco->fonteTexto());
            for (const QString& palavra : item.descricao.split(u' '))
                EXPECT_LE(medidas.horizontalAdvance(palavra), area.width()) << palavra.toStdString();
            const QRect texto =
                medidas.boundingRect(area, stops::BlocoParada::alinhamentoTexto, item.descricao);
            EXPECT_TRUE(area.contains(texto))
                << texto.width() << "x" << texto.height() << " in " << area.width() << "x" << area.height();
        }
    };
    paraCom([&](TF_ControleParadaProducao& tela) {
        EXPECT_EQ(tela.windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
        EXPECT_TRUE(tela.isMaximized());
        EXPECT_EQ(tela.frameGeometry(), display);
        QStringList categorias;
        for (const auto& categoria : tela.DBCtrlGrid1->itens())
            categorias << categoria.descricao;
        // The four categories come ordered by description, not by id.
        EXPECT_EQ(categorias,
                  QStringList({QStringLiteral("FALTA DE MATÉRIA PRIMA"), QStringLiteral("LIMPEZA"),
                               QStringLiteral("MANUTENÇÃO"), QStringLiteral("QUALIDADE")}));
        verificaBlocos(tela.DBCtrlGrid1);
        tela.DBCtrlGrid1->bloco(3)->click();
        // Pending events run before the motive grid is read.
        QApplication::processEvents();
        EXPECT_EQ(tela.DBCtrlGrid2->itens().size(), 4);
        verificaBlocos(tela.DBCtrlGrid2);
        escolheEVolta(tela, 3, 34);
    });
    EXPECT_EQ(parada().value("ID_CATEGORIA_PARADA_MOTIVO").toLongLong(), 34);
}

NORIX_INSTANTIATE_BACKENDS(StopScreenTest);

}  // namespace
