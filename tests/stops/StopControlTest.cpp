/*
 * Tests for the stop control against the fixture's plant. They cover how the idle interval is
 * derived, idle time raising a stop, activities that restart the idle time, the manual stop
 * needing an active order of the terminal, a failing insert, an open stop taken up again at the
 * next start, and the logoff waiting for the label job. Time moves only through seam_.advance.
 * Each stop screen must be scripted with naTela before the call that raises it, and seam_.done()
 * then checks that every scripted screen and message was used.
 */
#include "StopFixture.h"

#include "DetectorOcioso.h"
#include "GradeBlocos.h"
#include "TestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

using namespace norix;
using stops::TF_ControleParadaProducao;

namespace {

// Milliseconds in a minute, the unit seam_.advance takes: 65000 below moves the clock from
// 00:10:00 to 00:11:05.
constexpr int kMinuto = 60000;

class StopControlTest : public test::StopFixture {};

// A null, zero or negative setting falls back to 30000 ms; a positive one is minutes times 60000,
// so 10 gives 600000.
TEST(IdleInterval, MinutesOrThirtySeconds) {
    const struct {
        QVariant minutos;
        int ms;
    } casos[] = {{QVariant(), 30000}, {0, 30000}, {-3, 30000}, {1, 60000}, {10, 600000}};
    for (const auto& caso : casos)
        EXPECT_EQ(stops::intervaloOciosoMs(caso.minutos), caso.ms) << caso.minutos.toString().toStdString();
}

// The fixture sets an idle time of 10 minutes, so one millisecond short of it nothing is recorded
// yet.
TEST_P(StopControlTest, TenIdleMinutesRecordAStopThatBeganTenMinutesAgo) {
    produz(kOrdem, servidor().date());
    controle_->gerenciarParada(stops::SaidaProducao, kLinha);
    const QDateTime antes = servidor();
    seam_.advance(10 * kMinuto - 1);
    EXPECT_EQ(paradas(), 0);

    QDateTime depois;
    naTela([&](TF_ControleParadaProducao& tela) {
        depois = servidor();
        // The stopwatch already shows ten minutes: the stop is dated from the start of the idle
        // stretch, not from when the screen appeared.
        EXPECT_EQ(tela.lblCronometro->text(), QStringLiteral("00:10:00"));
        EXPECT_EQ(tela.lblLinhaProducao->text(), QStringLiteral("DESOSSA"));
        EXPECT_EQ(tela.lblEstacaoTrabalho->text(), QStringLiteral("BALANÇA 1"));
        seam_.advance(65000);
        EXPECT_EQ(tela.lblCronometro->text(), QStringLiteral("00:11:05"));
        escolheEVolta(tela, kCategoriaManutencao, kMotivoBalanca);
    });
    // This millisecond completes the ten idle minutes: the scripted screen opens, is answered and
    // closes.
    seam_.advance(1);
    ASSERT_TRUE(seam_.done());

    const QVariantMap p = parada();
    const QDateTime inicio = p.value("DATA_HORA_INICIO").toDateTime();
    // The start must be ten minutes before the moment the timer fired, which lies between antes
    // and depois. The lower bound allows one extra second.
    EXPECT_GE(inicio, antes.addSecs(-600 - 1));
    EXPECT_LE(inicio, depois.addSecs(-600));
    EXPECT_FALSE(p.value("DATA_HORA_FINAL").isNull());
    EXPECT_EQ(p.value("ID_CATEGORIA_PARADA_MOTIVO").toLongLong(), kMotivoBalanca);
    EXPECT_EQ(p.value("ID_TABELA_PCP").toLongLong(), kOrdem);
    EXPECT_EQ(p.value("ID_LINHA_PRODUCAO").toLongLong(), kLinha);
    EXPECT_EQ(p.value("ESTACAO_TRABALHO").toString(), kTerminal);
    EXPECT_EQ(p.value("OPERADOR").toString(), db().currentUser());
    // A stop raised by idle time is stored with origin 1, the same origin the fixture gives an
    // open stop in paraAbertaDe.
    EXPECT_EQ(p.value("ORIGEM_PARADA").toInt(), 1);

    // Producing again: the next idle stretch is a new stop.
    naTela([&](TF_ControleParadaProducao& tela) { escolheEVolta(tela, kCategoriaLimpeza, kMotivoLimpeza); });
    // A full idle interval after the first stop closed yields the second row.
    seam_.advance(10 * kMinuto);
    EXPECT_EQ(paradas(), 2);
}

TEST_P(StopControlTest, ActivityStartsTheIdleTimeOver) {
    produz(kOrdem, servidor().date());
    controle_->gerenciarParada(stops::SaidaProducao, kLinha);
    // A shown widget that receives the synthetic input events below.
    QWidget alvo;
    alvo.show();
    QMenu menu;
    menu.addAction(QStringLiteral("Sair"));
    const QPointF ponto(5, 5);
    const std::pair<const char*, std::function<void()>> atividades[] = {
        {"key",
         [&] {
             QKeyEvent tecla(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
             QApplication::sendEvent(&alvo, &tecla);
         }},
        {"left button",
         [&] {
             QMouseEvent clique(QEvent::MouseButtonPress, ponto, ponto, Qt::LeftButton, Qt::LeftButton, {});
             QApplication::sendEvent(&alvo, &clique);
         }},
        {"right button",
         [&] {
             QMouseEvent clique(QEvent::MouseButtonPress, ponto, ponto, Qt::RightButton, Qt::RightButton, {});
             QApplication::sendEvent(&alvo, &clique);
         }},
        {"menu",
         [&] {
             // Popping the menu up and hiding it again counts as activity, as the loop checks.
             menu.popup(QPoint(10, 10));
             menu.hide();
         }},
        {"station activity", [] { stops::notificaAtividade(); }},
        {"line change", [&] { controle_->atualizaLinhaProducao(kLinha); }},
    };
    // The offscreen platform prints these two warnings while the menu pops up, so they are
    // declared expected.
    test::expectMessage(QStringLiteral("This plugin does not support raise()"));
    test::expectMessage(QStringLiteral("This plugin does not support grabbing the keyboard"));
    // Each activity comes 9 minutes after the one before: one that did not count lets the
    // timer run out a minute later.
    seam_.advance(9 * kMinuto);
    // If an activity did not restart the idle time, 9 + 9 = 18 idle minutes would pass the
    // 10-minute limit and paradas() would no longer be 0.
    for (const auto& [nome, atividade] : atividades) {
        SCOPED_TRACE(nome);
        atividade();
        seam_.advance(9 * kMinuto);
        EXPECT_EQ(paradas(), 0);
    }
    // A mouse move is not activity.
    QMouseEvent movimento(QEvent::MouseMove, ponto, ponto, Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(&alvo, &movimento);
    // After the line change, 9 minutes are already idle. One more minute makes 10 only if the
    // mouse move restarted nothing, and that raises this screen.
    naTela([&](TF_ControleParadaProducao& tela) { escolheEVolta(tela, kCategoriaLimpeza, kMotivoLimpeza); });
    seam_.advance(kMinuto);
    EXPECT_EQ(paradas(), 1);
}

// Which production makes an order the active one of the terminal.
TEST_P(StopControlTest, ManualStopNeedsAnActiveOrderOfTheTerminal) {
    const QDate hoje = servidor().date();
    const QDate ontem = hoje.addDays(-1);
    const struct {
        const char* caso;
        std::function<void()> producao;
        qint64 ordemAtual;
        // The order the stop must be recorded with, or 0 when the operator is only warned.
        qint64 esperada;  // 0: no stop
    } casos[] = {
        {"nothing produced", [] {}, 0, 0},
        {"today", [&] { produz(kOrdem, hoje); }, 0, kOrdem},
        {"only yesterday", [&] { produz(kOrdem, ontem); }, 0, 0},
        {"yesterday, of the current order", [&] { produz(kOrdem, ontem); }, kOrdem, kOrdem},
        {"today, another order than the current", [&] { produz(kOrdem, hoje); }, kOrdemEncerrada, 0},
        {"closed order", [&] { produz(kOrdemEncerrada, hoje); }, 0, 0},
        {"another terminal", [&] { produz(kOrdem, hoje, QStringLiteral("BALANCA02")); }, 0, 0},
        {"another line", [&] { produz(kOrdemOutraLinha, hoje); }, 0, 0},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        // Each case starts from empty stop and production tables and a fresh controller, so
        // nothing carries over from the case before.
        db().execute(QStringLiteral("DELETE FROM NORIX_PCP.CONTROLE_PARADA_PRODUCAO"));
        db().execute(QStringLiteral("DELETE FROM NORIX_PCP.LOTE_ENTRADA"));
        caso.producao();
        controle_ = std::make_unique<TF_ControleParadaProducao>();
        controle_->gerenciarParada(stops::SaidaProducao, kLinha);
        // The controller's current order, which lets yesterday's production count and makes
        // today's production of another order not count.
        controle_->setIdTabelaPCP(caso.ordemAtual);
        if (caso.esperada)
            naTela([&](TF_ControleParadaProducao& tela) {
                escolheEVolta(tela, kCategoriaLimpeza, kMotivoLimpeza);
            });
        else
            seam_.expectMessage(QStringLiteral("ATENÇÃO! Não existe Ordem de Produção Ativa."));
        // The manual stop: it either opens the scripted screen or shows the scripted warning.
        controle_->ativaParadaProducao();
        EXPECT_TRUE(seam_.done());
        EXPECT_EQ(paradas(), caso.esperada ? 1 : 0);
        if (caso.esperada) {
            EXPECT_EQ(parada().value("ID_TABELA_PCP").toLongLong(), caso.esperada);
        }
    }
}

// The stop cannot be written (its id is taken by a row the sequence does not know of): the
// operator is told, no screen opens and the row that was there is untouched.
TEST_P(StopControlTest, AFailingInsertWarnsAndShowsNoScreen) {
    produz(kOrdem, servidor().date());
    const QDateTime ontem = servidor().addDays(-1);
    // With a sequence that steps by one, this is the id the controller's own draw will return
    // next. For example, if this call returns 5, row 6 is inserted here and the controller's
    // insert then collides on 6.
    const qint64 ocupado =
        db().nextSequenceValue(QStringLiteral("NORIX_PCP.SQ_CONTROLE_PARADA_PRODUCAO")) + 1;
    db().execute(
        QStringLiteral("INSERT INTO NORIX_PCP.CONTROLE_PARADA_PRODUCAO (ID_CONTROLE_PARADA_PRODUCAO, "
                       "ESTACAO_TRABALHO, DATA_HORA_INICIO, DATA_HORA_FINAL) "
                       "VALUES (:id, 'BALANCA09', :inicio, :inicio)"),
        {{QStringLiteral("id"), ocupado}, {QStringLiteral("inicio"), ontem}});
    controle_->gerenciarParada(stops::SaidaProducao, kLinha);

    seam_.expectMessage(QStringLiteral("Erro na inserção da Parada!"));
    controle_->ativaParadaProducao();
    EXPECT_TRUE(seam_.done());
    // The only row is the one inserted above.
    EXPECT_EQ(paradas(), 1);
    // After the failed insert, the controller holds no current stop.
    EXPECT_FALSE(controle_->controle().paradaAtual());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT ESTACAO_TRABALHO FROM NORIX_PCP.CONTROLE_PARADA_PRODUCAO "
                                         "WHERE ID_CONTROLE_PARADA_PRODUCAO = :id"),
                          {{QStringLiteral("id"), ocupado}})
                  .toString(),
              QStringLiteral("BALANCA09"));
}

// Twenty-five minutes are more than two idle intervals, yet without an active order no stop is
// written. No screen or message is scripted for this idle stretch.
TEST_P(StopControlTest, IdleWithoutActiveOrderRecordsNothingAndSaysNothing) {
    controle_->gerenciarParada(stops::SaidaProducao, kLinha);
    seam_.advance(25 * kMinuto);
    EXPECT_EQ(paradas(), 0);
    // Production starts: the next idle stretch is a stop.
    produz(kOrdem, servidor().date());
    // The screen is scripted before the next ten idle minutes, which now do raise a stop.
    naTela([&](TF_ControleParadaProducao& tela) { escolheEVolta(tela, kCategoriaLimpeza, kMotivoLimpeza); });
    seam_.advance(10 * kMinuto);
    EXPECT_EQ(paradas(), 1);
}

TEST_P(StopControlTest, AStopOpenAtExitIsTakenUpAtTheNextStart) {
    // Whole seconds, as SQLite keeps them.
    const QDateTime agora = servidor();
    const QDateTime inicio = agora.addSecs(-2 * 3600).addMSecs(-agora.time().msec());
    const qint64 id = paradaAbertaDe(QStringLiteral("OPERADOR_ANTERIOR"), inicio);

    naTela([&](TF_ControleParadaProducao& tela) {
        // By the time the screen is up, the open row already carries the current user instead of
        // OPERADOR_ANTERIOR.
        EXPECT_EQ(
            db().scalar(QStringLiteral("SELECT OPERADOR FROM NORIX_PCP.CONTROLE_PARADA_PRODUCAO")).toString(),
            db().currentUser());
        EXPECT_EQ(tela.lblOperador->text(), db().currentUser());
        EXPECT_EQ(tela.lblDataHoraInicio->text(), inicio.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
        // Only the prefix is checked, because a few seconds may pass before the screen reads the
        // clock.
        EXPECT_TRUE(tela.lblCronometro->text().startsWith(QStringLiteral("02:00:0")))
            << tela.lblCronometro->text().toStdString();
        escolheEVolta(tela, kCategoriaLimpeza, kMotivoLimpeza);
    });
    controle_->gerenciarParada(stops::SaidaProducao, kLinha);
    ASSERT_TRUE(seam_.done());

    const QVariantMap p = parada();
    EXPECT_EQ(p.value("ID_CONTROLE_PARADA_PRODUCAO").toLongLong(), id);
    EXPECT_EQ(p.value("DATA_HORA_INICIO").toDateTime(), inicio);
    EXPECT_EQ(p.value("ID_CATEGORIA_PARADA_MOTIVO").toLongLong(), kMotivoLimpeza);
    EXPECT_FALSE(p.value("DATA_HORA_FINAL").isNull());
}

// The station's label work as the logoff sees it.
class TrabalhoDeTeste : public stops::TrabalhoEtiqueta {
public:
    bool emAndamento() const override { return rodando; }
    void aoTerminar(std::function<void()> terminou) override { espera = std::move(terminou); }
    // Clears the flag before running the continuation. std::exchange empties espera first, so the
    // continuation runs at most once even if termina() is called again.
    void termina() {
        rodando = false;
        if (auto continuacao = std::exchange(espera, nullptr))
            continuacao();
    }
    bool rodando = true;
    std::function<void()> espera;
};

// Counts the requests to end the application instead of ending it.
class HostDeTeste : public stops::EncerramentoAplicacao {
public:
    void encerraAplicacao() override { ++pedidos; }
    int pedidos = 0;
};

TEST_P(StopControlTest, LogoffWaitsForTheRunningLabelJobAndLeavesTheStopOpen) {
    produz(kOrdem, servidor().date());
    TrabalhoDeTeste trabalho;
    HostDeTeste host;
    controle_->setTrabalhoEtiqueta(&trabalho);
    controle_->setEncerramento(&host);
    controle_->gerenciarParada(stops::SaidaProducao, kLinha);

    const QString pergunta = QStringLiteral("Confirma o Logoff da Aplicação?");
    naTela([&](TF_ControleParadaProducao& tela) {
        // Answering No keeps the screen open and usable.
        seam_.expectMessage(pergunta, seam::No);
        tela.btnLogoff->click();
        EXPECT_TRUE(tela.btnVoltar->isEnabled());

        // With Yes while the job runs, the screen stays up, shows it is waiting, disables Voltar
        // and ignores close().
        seam_.expectMessage(pergunta, seam::Yes);
        tela.btnLogoff->click();
        // The job is registering or printing: nothing ends until it has finished.
        EXPECT_EQ(host.pedidos, 0);
        EXPECT_TRUE(tela.isVisible());
        EXPECT_TRUE(tela.lblAguardando->isVisible());
        EXPECT_FALSE(tela.btnVoltar->isEnabled());
        tela.close();
        EXPECT_TRUE(tela.isVisible());

        // Ending the job runs the stored continuation: one shutdown request and the screen closes.
        trabalho.termina();
        EXPECT_EQ(host.pedidos, 1);
        EXPECT_FALSE(tela.isVisible());
    });
    seam_.advance(10 * kMinuto);
    ASSERT_TRUE(seam_.done());
    // The logoff left the stop without an end time.
    EXPECT_TRUE(parada().value("DATA_HORA_FINAL").isNull());

    // Next start, by another operator: the same stop comes back.
    db().execute(QStringLiteral("UPDATE NORIX_PCP.CONTROLE_PARADA_PRODUCAO SET OPERADOR = 'OUTRO'"));
    // A new controller plays the next start; its screen is scripted before gerenciarParada brings
    // the open stop back.
    controle_ = std::make_unique<TF_ControleParadaProducao>();
    naTela([&](TF_ControleParadaProducao& tela) { escolheEVolta(tela, kCategoriaLimpeza, kMotivoLimpeza); });
    controle_->gerenciarParada(stops::SaidaProducao, kLinha);
    EXPECT_EQ(paradas(), 1);
    EXPECT_EQ(parada().value("OPERADOR").toString(), db().currentUser());
    EXPECT_FALSE(parada().value("DATA_HORA_FINAL").isNull());
}

TEST_P(StopControlTest, LogoffWithoutARunningJobEndsAtOnce) {
    produz(kOrdem, servidor().date());
    TrabalhoDeTeste trabalho;
    trabalho.rodando = false;
    HostDeTeste host;
    controle_->setTrabalhoEtiqueta(&trabalho);
    controle_->setEncerramento(&host);
    controle_->gerenciarParada(stops::SaidaProducao, kLinha);
    naTela([&](TF_ControleParadaProducao& tela) {
        seam_.expectMessage(QStringLiteral("Confirma o Logoff da Aplicação?"), seam::Yes);
        tela.btnLogoff->click();
        EXPECT_EQ(host.pedidos, 1);
    });
    // Even after this manual stop request, the single stop row keeps no end time.
    controle_->ativaParadaProducao();
    EXPECT_TRUE(parada().value("DATA_HORA_FINAL").isNull());
}

// Runs every test of this suite once for each database backend.
NORIX_INSTANTIATE_BACKENDS(StopControlTest);

}  // namespace
