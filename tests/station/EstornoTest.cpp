// Label reversal at the real station form on both backends: F11 reverses a label the operator
// names in the detail dialog with a motive, Alt+F11 this terminal's newest label of the order.
// Every reversal either takes the label back with all it occupies (shelf position, fabrication
// processes, pre-label and internal labels) or writes nothing; afterwards the station is in
// production mode with product entry locked and weighing paused.
#include <gtest/gtest.h>

#include "EstornoEtiqueta.h"
#include "PrinterCapture.h"
#include "ScriptedSeam.h"
#include "StationCoreFixture.h"
#include "TestSupport.h"
#include "U_ImpressaoEtiquetas.h"
#include "U_ImpressaoEtiquetasDetalhe.h"
#include "printing/PrinterSettings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <atomic>
#include <thread>

namespace norix::test {
namespace {

using station::DetalheEtiqueta;
using station::EstornoEtiqueta;
using station::TF_ImpressaoEtiquetas;
using station::TF_ImpressaoEtiquetasDetalhe;

QString numeroDe(int id) {
    return QStringLiteral("%1").arg(id, 9, 10, QLatin1Char('0'));
}

// The operator's answers; a second terminal that acts while a question is open; and, where the
// server's clock may turn a second during a reversal, the time-limit box counted, not expected.
class SeamComOutroTerminal : public ScriptedSeam {
public:
    bool askYesNo(const seam::Message& question) override {
        if (aoPerguntar)
            std::exchange(aoPerguntar, {})();
        return ScriptedSeam::askYesNo(question);
    }
    seam::Button showMessage(const seam::Message& message) override {
        if (contaLimites && message.text.startsWith(kLimite)) {
            ++limites;
            return seam::Ok;
        }
        return ScriptedSeam::showMessage(message);
    }
    static inline const QString kLimite =
        QStringLiteral("ATENÇÃO: Não foi possível estornar a útlima etiqueta produzida.");
    std::function<void()> aoPerguntar;
    bool contaLimites = false;
    int limites = 0;
};

// A plant with order 500 (deboning, origin "P", item 600 of product 10101) whose labels 700 and 701
// this terminal made, each on a shelf position, with a fabrication process, an internal label and
// a pre-label record; reversal motive 1 "PESO ERRADO" (also the last-label reversal's), a limit of
// 60 s for the last label, and this session's user with every reversal right.
class EstornoTest : public StationCoreFixture {
protected:
    void SetUp() override {
        StationCoreFixture::SetUp();
        if (IsSkipped())
            return;
        expectMessage(QStringLiteral("This plugin does not support propagateSizeHints()"));
        folder_ = temporaryFolder();
        qputenv("NORIX_TERMINAL_SETTINGS", (folder_ + QStringLiteral("/terminal.ini")).toLocal8Bit());
        qputenv("NORIX_STATE_DIRECTORY", folder_.toLocal8Bit());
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
                 "INSERT INTO NORIX_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT, SQL, "
                 "LAYOUT_ETIQUETA) VALUES (32, 'Antigo', 0, 1, 'SELECT 1 FROM DUAL', '^XA^XZ')",
                 "UPDATE NORIX_PCP.PARAMETROS SET LAYOUT_PALLET_HOMOGENEO = 31, DIAS_LIMITE_PRODUCAO = 7, "
                 "ID_MOTIVO_ESTORNO = 1, LIMITE_TEMPO_ESTORNO_ETIQUETA = 60",
                 "UPDATE NORIX_VEN.PRODUTO SET IMPRIMIR_ETIQUETA_PRODUCAO = 1, DIAS_VALIDADE = 30, "
                 "TIPO_UNIDADE_MEDIDA = 'K', PESO_BRUTO = 20",
                 "INSERT INTO NORIX_PCP.PARAMETRO_NUMERO_ETIQUETA (CODIGO_EMPRESA, IMPRIME_EMPRESA) VALUES "
                 "(1, 0)",
                 "INSERT INTO NORIX_PCP.MOTIVO_ESTORNO_PRODUCAO (ID_MOTIVO_ESTORNO, DESCRICAO) VALUES (1, "
                 "'PESO ERRADO'), (2, 'CAIXA TROCADA')",
                 "INSERT INTO NORIX_PCP.PRATELEIRA (ID_PRATELEIRA, NUMERO_PRATELEIRA, CORREDOR) VALUES (1, "
                 "1, "
                 "1)",
                 "INSERT INTO NORIX_PCP.PARAMETRO_LOTE (ID_PARAMETRO_LOTE, CODIGO_EMPRESA, NUMERO_LOTE, "
                 "DESCRICAO) VALUES (1, 1, 42, 'Lote 42')",
                 "INSERT INTO NORIX_VEN.EMBALAGEM (ID_EMBALAGEM, PESO) VALUES (1, 0.3)",
                 "UPDATE NORIX_VEN.PRODUTO SET ID_EMBALAGEM = 1",
             })
            execute(QString::fromUtf8(sql));
        execute(QStringLiteral("INSERT INTO NORIX_PCP.PARAMETRO_USUARIO_ESTORNO (CODIGO_EMPRESA, USUARIO, "
                               "TIPO_PERMISSAO_ESTORNO, FORMA_LEITURA) VALUES (1, :u, 'T', 'A')"),
                {{QStringLiteral("u"), db().currentUser()}});
        ordem(500, kDesossa, 1, QVariant());
        item(600, 500, 1, 1, 100000);
        execute(QStringLiteral("UPDATE NORIX_PCP.TABELA_PCP SET ORIGEM = 'P'"));
        execute(QStringLiteral(
            "UPDATE NORIX_PCP.ITEM_TABELA_PCP SET ID_LAYOUT_EXP = 30, QUANTIDADE_PRODUZIDA = 0"));
        for (const int id : {700, 701})
            caixa(id, 500, 600);
        balanca(11, 1, QStringLiteral("REDE"), QString(), QStringLiteral("127.0.0.1"), 4001, 1);
        naLinha(kDesossa);
    }
    void TearDown() override {
        form_.reset();
        StationCoreFixture::TearDown();
    }

    // A label of this terminal with everything a reversal frees.
    void caixa(int id, int ordem, int item) {
        etiqueta(id, ordem, item, 1, 12.5);
        execute(
            QStringLiteral("UPDATE NORIX_PCP.LOTE_ENTRADA SET DATA_PRODUCAO = :hoje, ID_LINHA_PRODUCAO = 1, "
                           "USUARIO_CRIACAO = 'OPERADOR1' WHERE ID_LOTE_ENTRADA = :id"),
            {{QStringLiteral("hoje"), hoje_}, {QStringLiteral("id"), id}});
        const QVariantMap p{{QStringLiteral("id"), id}};
        execute(
            QStringLiteral("INSERT INTO NORIX_PCP.ITEM_PRATELEIRA (ID_ITEM_PRATELEIRA, ID_PRATELEIRA, ORDEM, "
                           "ID_LOTE_ENTRADA) VALUES (:id, 1, :id, :id)"),
            p);
        execute(QStringLiteral("INSERT INTO NORIX_PCP.PROCESSO_FABRICACAO (ID_PROCESSO_FABRICACAO, "
                               "ID_LOTE_ENTRADA, ID_PROCESSO) VALUES (:id, :id, 7)"),
                p);
        execute(QStringLiteral("INSERT INTO NORIX_PCP.ETIQUETA_INTERNA (ID_ETIQUETA_INTERNA, CODIGO_BARRA, "
                               "ID_LOTE_ENTRADA) VALUES (:id, :id, :id)"),
                p);
        execute(QStringLiteral("INSERT INTO NORIX_PCP.PRODUCAO_AUTOMATICA (ID_PRODUCAO_AUTOMATICA, "
                               "ID_PRE_ETIQUETA, ID_LOTE_ENTRADA, MENSAGEM_ERRO) VALUES (:id, :id, :id, "
                               "'Gerado Lote Entrada (Saída de Produção)')"),
                p);
    }

    TF_ImpressaoEtiquetas& estacao() {
        if (!form_) {
            contexto_->parametroPeriferico = CarregaParametrizacaoPeriferico(contexto_->empresa(), kTerminal);
            contexto_->donoConexoes = dono_.get();
            contexto_->portaImpressora = printer_.address();
            form_ = std::make_unique<TF_ImpressaoEtiquetas>(nullptr, contexto_.get());
            form_->show();
        }
        return *form_;
    }
    // The operator enters product 10101 (order 500, item 600): the station's order.
    void entraProduto() {
        TF_ImpressaoEtiquetas& f = estacao();
        f.Edit2->setEnabled(true);  // production started
        f.Edit2Enter();
        f.Edit2->setText(QStringLiteral("10101"));
        f.Edit2Exit();
        ASSERT_EQ(f.estado.vIdTabelaPcP(), 500);
    }
    // A key where the operator's key goes: to the control with the focus, or to the window.
    static void tecla(QWidget* janela, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* alvo = QApplication::focusWidget();
        if (!alvo || alvo->window() != janela)
            alvo = janela;
        QKeyEvent evento(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(alvo, &evento);
    }
    // In the detail dialog F11 opens: the label typed, looked up (F9), the motive typed and F5.
    void escolhe(const QString& numero, const QString& motivo = QStringLiteral("1")) {
        seam_.expectDialog<TF_ImpressaoEtiquetasDetalhe>([numero, motivo](TF_ImpressaoEtiquetasDetalhe& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Estorno de Etiqueta"));
            EXPECT_TRUE(d.pnlMotivoEstorno->isVisible());
            QTest::keyClicks(d.Edit1, numero);
            tecla(&d, Qt::Key_F9);
            QTest::keyClicks(d.edtMotivoEstorno, motivo);
            tecla(&d, Qt::Key_F5);
        });
    }
    void f11() { tecla(&estacao(), Qt::Key_F11); }
    // Alt+F11 and "Yes" to its question; `depois`: what the station shows next.
    void estornaUltima(const std::function<void()>& depois = {}) {
        seam_.expectQuestion(EstornoEtiqueta::kPerguntaUltima, true);
        if (depois)
            depois();
        tecla(&estacao(), Qt::Key_F11, Qt::AltModifier);
    }

    // The rows every reversal touches, as text, to compare before and after.
    QStringList linhas(const QString& sql) {
        db::Query q(db());
        q.setSql(sql);
        q.open();
        QStringList out;
        for (int i = 0; i < q.recordCount(); ++i) {
            QStringList campos;
            for (int c = 0; c < q.fieldCount(); ++c)
                campos << q.value(i, c).toString();
            out << campos.join(u'|');
        }
        return out;
    }
    QStringList foto(bool comEstornos = true) {
        QStringList f;
        f << linhas(QStringLiteral("SELECT ID_LOTE_ENTRADA, ESTORNO, ID_PALLET, EXPEDIDO FROM "
                                   "NORIX_PCP.LOTE_ENTRADA ORDER BY 1"))
          << linhas(
                 QStringLiteral("SELECT ID_ITEM_PRATELEIRA, ID_LOTE_ENTRADA FROM NORIX_PCP.ITEM_PRATELEIRA "
                                "ORDER BY 1"))
          << linhas(QStringLiteral("SELECT ID_PROCESSO_FABRICACAO, ID_LOTE_ENTRADA FROM "
                                   "NORIX_PCP.PROCESSO_FABRICACAO ORDER BY 1"))
          << linhas(QStringLiteral("SELECT ID_PRODUCAO_AUTOMATICA, ID_LOTE_ENTRADA, MENSAGEM_ERRO FROM "
                                   "NORIX_PCP.PRODUCAO_AUTOMATICA ORDER BY 1"))
          << linhas(
                 QStringLiteral("SELECT ID_ETIQUETA_INTERNA, ID_LOTE_ENTRADA FROM NORIX_PCP.ETIQUETA_INTERNA "
                                "ORDER BY 1"))
          << linhas(QStringLiteral("SELECT ID_PALLET, SITUACAO FROM NORIX_PCP.PALLET ORDER BY 1"));
        if (comEstornos)
            f << linhas(
                QStringLiteral("SELECT ID_LOTE_ENTRADA, ID_MOTIVO_ESTORNO, SITUACAO FROM "
                               "NORIX_PCP.ESTORNO_LOTE_ENTRADA ORDER BY 1"));
        return f;
    }
    // What a reversal of label `id` left: its mark, and whether each link still points to it.
    struct Rastro {
        int estorno;
        int prateleira, processo, interna, preEtiqueta;
    };
    Rastro rastro(int id) {
        const QVariantMap p{{QStringLiteral("id"), id}};
        auto conta = [&](const char* tabela) {
            return valor(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.%1 WHERE ID_LOTE_ENTRADA = :id")
                             .arg(QLatin1String(tabela)),
                         p)
                .toInt();
        };
        return {
            valor(QStringLiteral("SELECT ESTORNO FROM NORIX_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = :id"), p)
                .toInt(),
            conta("ITEM_PRATELEIRA"), conta("PROCESSO_FABRICACAO"), conta("ETIQUETA_INTERNA"),
            conta("PRODUCAO_AUTOMATICA")};
    }
    // After every reversal, refused or not: production mode, product entry locked, weighing paused.
    void emProducao() {
        const TF_ImpressaoEtiquetas& f = *form_;
        EXPECT_TRUE(f.estado.producao);
        EXPECT_FALSE(f.estado.Estorno);
        EXPECT_FALSE(f.estado.pesagemAtiva);
        EXPECT_FALSE(f.Edit2->isEnabled());
        EXPECT_FALSE(f.SpeedButton1->isEnabled());
        EXPECT_FALSE(f.AdrockSpinEdit1->isEnabled());
        EXPECT_TRUE(f.B_Producao->isEnabled());
    }
    bool esperaTrabalhos() {
        return QTest::qWaitFor([&] { return !form_->trabalhosEtiqueta.emAndamento(); }, 30000);
    }
    void workflow(int usa) {
        execute(QStringLiteral("DELETE FROM NORIX.CONFIG_NORIX"));
        execute(QStringLiteral(
                    "INSERT INTO NORIX.CONFIG_NORIX (ID_CONFIG_NORIX, UTILIZA_WF_PRODUCAO) VALUES (1, :w)"),
                {{QStringLiteral("w"), usa}});
    }
    void renomeiaEstornos(bool fora) {
        if (fora)
            db().executeScript(
                QStringLiteral("ALTER TABLE NORIX_PCP.ESTORNO_LOTE_ENTRADA RENAME TO ESTORNO_LOTE_FORA"));
        else
            db().executeScript(isSqlite()
                                   ? QStringLiteral("ALTER TABLE ESTORNO_LOTE_FORA RENAME TO "
                                                    "NORIX_PCP_ESTORNO_LOTE_ENTRADA")
                                   : QStringLiteral("ALTER TABLE NORIX_PCP.ESTORNO_LOTE_FORA RENAME TO "
                                                    "ESTORNO_LOTE_ENTRADA"));
    }

    QString folder_;
    tools::PrinterCapture printer_;
    SeamComOutroTerminal seam_;
    std::unique_ptr<TF_ImpressaoEtiquetas> form_;
};

// F11: the chosen label is marked and every link to it freed, its reversal recorded with the
// typed motive; at once, or sent to approval under the workflow, each with its own message. The
// pre-label record stays linked off a conveyor line. A label already reversed (or waiting for
// approval) is refused, and nothing is written.
TEST_P(EstornoTest, ChosenLabelIsReversedWithAllItHolds) {
    const struct {
        const char* caso;
        int workflow;
        int id;
        const QString& mensagem;
        int marca;
        const char* situacao;
    } casos[] = {
        {"at once", 0, 700, EstornoEtiqueta::kSucesso, 1, "E"},
        {"to approval", 1, 701, EstornoEtiqueta::kAprovacao, 2, "A"},
    };
    entraProduto();
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        workflow(caso.workflow);
        escolhe(numeroDe(caso.id), QStringLiteral("2"));
        seam_.expectMessage(caso.mensagem);
        f11();
        seam_.verify();
        const Rastro r = rastro(caso.id);
        EXPECT_EQ(r.estorno, caso.marca);
        EXPECT_EQ(r.prateleira, 0);
        EXPECT_EQ(r.processo, 0);
        EXPECT_EQ(r.interna, 0);
        EXPECT_EQ(r.preEtiqueta, 1) << "not a conveyor line: the pre-label keeps its box";
        EXPECT_EQ(
            linhas(QStringLiteral("SELECT ID_MOTIVO_ESTORNO, SITUACAO, USUARIO FROM "
                                  "NORIX_PCP.ESTORNO_LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = :id")
                       .replace(QStringLiteral(":id"), QString::number(caso.id))),
            QStringList{QStringLiteral("2|%1|%2").arg(QLatin1String(caso.situacao), db().currentUser())});
        emProducao();
    }
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        const QStringList antes = foto();
        escolhe(numeroDe(caso.id));
        seam_.expectMessage(EstornoEtiqueta::mensagemJaEstornada(numeroDe(caso.id)));
        f11();
        seam_.verify();
        EXPECT_EQ(foto(), antes);
        emProducao();
    }
}

// Refusals before any write: a label of another area names the area that reverses it, a label
// whose layout is inactive stops with a warning, Cancel in the dialog ends quietly. Nothing is
// written and the station is back in production.
TEST_P(EstornoTest, RefusalsWriteNothing) {
    ordem(501, kMiudos, 1, QVariant());
    execute(QStringLiteral("UPDATE NORIX_PCP.TABELA_PCP SET ORIGEM = 'M' WHERE ID_TABELA_PCP = 501"));
    item(601, 501, 1, 1);
    execute(QStringLiteral(
        "UPDATE NORIX_PCP.ITEM_TABELA_PCP SET ID_LAYOUT_EXP = 30 WHERE ID_ITEM_TABELA_PCP = 601"));
    caixa(702, 501, 601);
    item(602, 500, 1, 2);
    execute(QStringLiteral(
        "UPDATE NORIX_PCP.ITEM_TABELA_PCP SET ID_LAYOUT_EXP = 32 WHERE ID_ITEM_TABELA_PCP = 602"));
    caixa(703, 500, 602);
    entraProduto();
    const QStringList antes = foto();
    const struct {
        const char* caso;
        int id;
        QString mensagem;  // empty: the dialog is cancelled
    } casos[] = {
        {"another area", 702, QStringLiteral("A Etiqueta 000000702 deverá ser estornada pelo Miúdos!")},
        {"inactive layout", 703, EstornoEtiqueta::mensagemLayoutInativo(32, numeroDe(703))},
        {"cancelled", 700, {}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        if (caso.mensagem.isEmpty()) {
            seam_.expectDialog<TF_ImpressaoEtiquetasDetalhe>([](TF_ImpressaoEtiquetasDetalhe& d) {
                QTest::keyClicks(d.Edit1, numeroDe(700));
                tecla(&d, Qt::Key_F4);
            });
            tecla(&estacao(), Qt::Key_F11);
        } else {
            escolhe(numeroDe(caso.id));
            seam_.expectMessage(caso.mensagem);
            f11();
        }
        seam_.verify();
        EXPECT_EQ(foto(), antes);
        emProducao();
    }
}

// The rights come first, before the station pauses: without a reading form configured both keys
// say so; the last-label reversal without its motive parameter says so too. Nothing is written.
TEST_P(EstornoTest, RightsAndTheMotiveParameterAreCheckedFirst) {
    execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETRO_USUARIO_ESTORNO SET FORMA_LEITURA = NULL"));
    naLinha(kDesossa);
    entraProduto();
    const QStringList antes = foto();
    seam_.expectMessage(EstornoEtiqueta::kSemDireito);
    tecla(&estacao(), Qt::Key_F11);
    estornaUltima([&] { seam_.expectMessage(EstornoEtiqueta::kSemDireito); });
    seam_.verify();
    EXPECT_FALSE(form_->estado.Estorno);
    form_.reset();

    execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETRO_USUARIO_ESTORNO SET FORMA_LEITURA = 'M'"));
    execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET ID_MOTIVO_ESTORNO = 0"));
    naLinha(kDesossa);
    entraProduto();
    estornaUltima([&] { seam_.expectMessage(EstornoEtiqueta::kSemMotivoParametro); });
    seam_.verify();
    EXPECT_EQ(seam_.shownMessages().last().caption, QStringLiteral("Atenção"));
    EXPECT_EQ(foto(), antes);
}

// A closed pallet: its only box is reversed without a question and no pallet label; one of
// several boxes asks first, "No" changes nothing, "Yes" reverses it and prints the pallet's new
// label. The pallet stays closed: only the last label's reversal opens a pallet again.
TEST_P(EstornoTest, BoxOfAClosedPallet) {
    execute(QStringLiteral(
        "UPDATE NORIX_PCP.ITEM_TABELA_PCP SET IMPRIME_ETIQUETA_PALLET = 1, QUANTIDADE_PRODUZIDA_PALLET = 10, "
        "UNIDADE_PRODUZIDA_PALLET = 'C', PALLET_DISTINTO = 0"));
    caixa(702, 500, 600);
    for (const int pallet : {90, 91})
        execute(
            QStringLiteral("INSERT INTO NORIX_PCP.PALLET (ID_PALLET, SITUACAO, ORIGEM, ID_ITEM_TABELA_PCP) "
                           "VALUES (:p, 'C', 'P', 600)"),
            {{QStringLiteral("p"), pallet}});
    execute(QStringLiteral("UPDATE NORIX_PCP.LOTE_ENTRADA SET ID_PALLET = 90 WHERE ID_LOTE_ENTRADA = 700"));
    execute(QStringLiteral(
        "UPDATE NORIX_PCP.LOTE_ENTRADA SET ID_PALLET = 91 WHERE ID_LOTE_ENTRADA IN (701, 702)"));
    entraProduto();
    ASSERT_TRUE(form_->PnlPallet->isVisible());
    const QString pergunta = EstornoEtiqueta::mensagemPallet(91);

    escolhe(numeroDe(700));
    seam_.expectMessage(EstornoEtiqueta::kSucesso);
    f11();
    seam_.verify();
    EXPECT_EQ(rastro(700).estorno, 1);
    ASSERT_TRUE(esperaTrabalhos());
    EXPECT_TRUE(printer_.jobs().isEmpty()) << "no pallet label for its only box";

    const QStringList antes = foto();
    escolhe(numeroDe(701));
    seam_.expectQuestion(pergunta, false);
    f11();
    seam_.verify();
    EXPECT_EQ(foto(), antes);
    emProducao();

    escolhe(numeroDe(701));
    seam_.expectQuestion(pergunta, true);
    seam_.expectMessage(EstornoEtiqueta::kSucesso);
    f11();
    seam_.verify();
    EXPECT_EQ(rastro(701).estorno, 1);
    ASSERT_TRUE(esperaTrabalhos());
    ASSERT_TRUE(printer_.waitForJobs(1));
    EXPECT_EQ(QString::fromUtf8(printer_.jobs().value(0)).trimmed(),
              QStringLiteral("^XA^FDPALLET 91 ISENTO^FS^XZ"));
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.LOTE_ENTRADA WHERE ID_PALLET = 91")).toInt(), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT SITUACAO FROM NORIX_PCP.PALLET WHERE ID_PALLET = 91")).toString(),
              QStringLiteral("C"));
    emProducao();
}

// Alt+F11 reverses the newest box the operator weighed without a message; the box had filled and
// closed its pallet, and the new pallet is still empty: the closed pallet, no longer full, is
// opened again in its place.
TEST_P(EstornoTest, LastLabelReopensThePalletItClosed) {
    execute(QStringLiteral("UPDATE NORIX_PCP.LOTE_ENTRADA SET NOME_TERMINAL = 'OUTRA'"));
    execute(QStringLiteral(
        "UPDATE NORIX_PCP.ITEM_TABELA_PCP SET IMPRIME_ETIQUETA_PALLET = 1, QUANTIDADE_PRODUZIDA_PALLET = 2, "
        "UNIDADE_PRODUZIDA_PALLET = 'C', PALLET_DISTINTO = 0"));
    entraProduto();
    TF_ImpressaoEtiquetas& f = *form_;
    const qint64 primeiro = f.lb_Pallet->text().toLongLong();
    for (int i = 0; i < 2; ++i) {
        f.lblPesoLiq->setText(QStringLiteral("12.500"));  // the scale's settled net weight
        f.AdrockSpinEdit1->setValue(1);
        f.HabilitaConfirmacao(true);
        tecla(&f, Qt::Key_F5);
        ASSERT_TRUE(f.v_gera_etiqueta);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.v_gera_etiqueta->processoTerminado(); }, 30000));
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(esperaTrabalhos());
    const qint64 segundo = f.lb_Pallet->text().toLongLong();
    ASSERT_NE(segundo, primeiro);
    const QString situacao = QStringLiteral("SELECT SITUACAO FROM NORIX_PCP.PALLET WHERE ID_PALLET = :p");
    ASSERT_EQ(valor(situacao, {{QStringLiteral("p"), primeiro}}).toString(), QStringLiteral("C"));
    const int ultima = valor(QStringLiteral("SELECT MAX(ID_LOTE_ENTRADA) FROM NORIX_PCP.LOTE_ENTRADA WHERE "
                                            "NOME_TERMINAL = :t"),
                             {{QStringLiteral("t"), kTerminal}})
                           .toInt();

    estornaUltima();
    seam_.verify();  // no message
    EXPECT_EQ(rastro(ultima).estorno, 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.LOTE_ENTRADA WHERE ESTORNO = 0 AND "
                                   "NOME_TERMINAL = :t"),
                    {{QStringLiteral("t"), kTerminal}})
                  .toInt(),
              1);
    EXPECT_EQ(valor(situacao, {{QStringLiteral("p"), primeiro}}).toString(), QStringLiteral("I"));
    EXPECT_EQ(valor(situacao, {{QStringLiteral("p"), segundo}}).toString(), QStringLiteral("E"));
    EXPECT_EQ(f.lb_Pallet->text(), QString::number(primeiro));
    EXPECT_EQ(f.lb_Produzido->text(), QStringLiteral("1"));
    emProducao();
}

// Alt+F11's own refusals: a label made from a pre-label points to F11; no label of this terminal
// and order says so. Nothing is written.
TEST_P(EstornoTest, LastLabelRefusals) {
    entraProduto();
    const QStringList antes = foto();
    estornaUltima([&] { seam_.expectMessage(EstornoEtiqueta::kPreEtiqueta); });
    seam_.verify();
    EXPECT_EQ(foto(), antes);
    emProducao();
    form_.reset();

    execute(QStringLiteral("UPDATE NORIX_PCP.LOTE_ENTRADA SET NOME_TERMINAL = 'OUTRA'"));
    entraProduto();
    estornaUltima([&] { seam_.expectMessage(EstornoEtiqueta::kSemUltimaEtiqueta); });
    seam_.verify();
    EXPECT_EQ(foto(), antes);
    emProducao();
}

// The last label's age against the limit in whole seconds by the server's clock: exactly at the
// limit it is reversed, one second older it is refused with the time-limit box.
TEST_P(EstornoTest, LastLabelTimeLimitAtAndOneSecondPast) {
    execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET LIMITE_TEMPO_ESTORNO_ETIQUETA = 5"));
    execute(QStringLiteral("DELETE FROM NORIX_PCP.PRODUCAO_AUTOMATICA"));
    entraProduto();
    const QString numero = numeroDe(701);  // the newest
    // One second past: refused whatever the clock does meanwhile.
    execute(
        QStringLiteral("UPDATE NORIX_PCP.LOTE_ENTRADA SET DATA_ETIQUETA = :d WHERE ID_LOTE_ENTRADA = 701"),
        {{QStringLiteral("d"), db().serverTime().addSecs(-6)}});
    const QStringList antes = foto();
    estornaUltima([&] { seam_.expectMessageContaining(SeamComOutroTerminal::kLimite); });
    seam_.verify();
    EXPECT_EQ(foto(), antes);
    emProducao();

    // At the limit: reversed, unless the server's clock turned a second on the way (then again).
    bool estornada = false;
    seam_.contaLimites = true;
    for (int tentativa = 0; tentativa < 20 && !estornada; ++tentativa) {
        const QDateTime inicio = db().serverTime();
        execute(QStringLiteral(
                    "UPDATE NORIX_PCP.LOTE_ENTRADA SET DATA_ETIQUETA = :d WHERE ID_LOTE_ENTRADA = 701"),
                {{QStringLiteral("d"), inicio.addSecs(-5)}});
        seam_.limites = 0;
        estornaUltima();
        seam_.verify();
        estornada = rastro(701).estorno == 1;
        EXPECT_EQ(seam_.limites, estornada ? 0 : 1);
        if (!estornada) {
            ASSERT_NE(db().serverTime().toSecsSinceEpoch(), inicio.toSecsSinceEpoch())
                << "refused within the same second";
        }
    }
    EXPECT_TRUE(estornada);
    emProducao();
}

// An operator whose right is "U" reverses only through Alt+F11: F11 does nothing.
TEST_P(EstornoTest, OperatorWithTheLastLabelRightOnly) {
    execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETRO_USUARIO_ESTORNO SET TIPO_PERMISSAO_ESTORNO = 'U'"));
    execute(QStringLiteral("DELETE FROM NORIX_PCP.PRODUCAO_AUTOMATICA"));
    naLinha(kDesossa);
    entraProduto();
    EXPECT_FALSE(form_->B_Estorno->isEnabled());
    EXPECT_TRUE(form_->b_EstornaUltimaEtiqueta->isEnabled());
    const QStringList antes = foto();
    tecla(&estacao(), Qt::Key_F11);  // no dialog
    seam_.verify();
    EXPECT_EQ(foto(), antes);

    estornaUltima();
    seam_.verify();
    EXPECT_EQ(rastro(701).estorno, 1);
    EXPECT_EQ(rastro(700).estorno, 0);
    emProducao();
}

// On a conveyor line F11 also unlinks the pre-label record and writes the motive into its error
// message. A failure at the suite's reversal, the last write, leaves the database exactly as it
// was, and the station back in production.
TEST_P(EstornoTest, ConveyorLineAndAFailureAtTheLastWrite) {
    execute(QStringLiteral("UPDATE NORIX_PCP.LINHA_PRODUCAO SET UTILIZA_ESTEIRA_AUTOMATIZADA = 1"));
    naLinha(kDesossa);
    entraProduto();
    test::expectMessage(QStringLiteral("ESTORNO_LOTE_ENTRADA"));
    renomeiaEstornos(true);
    const QStringList antes = foto(false);
    escolhe(numeroDe(700));
    seam_.expectMessageContaining(QString());  // the database's error
    f11();
    seam_.verify();
    EXPECT_EQ(foto(false), antes);
    emProducao();
    renomeiaEstornos(false);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.ESTORNO_LOTE_ENTRADA")).toInt(), 0);

    escolhe(numeroDe(700));
    seam_.expectMessage(EstornoEtiqueta::kSucesso);
    f11();
    seam_.verify();
    const Rastro r = rastro(700);
    EXPECT_EQ(r.estorno, 1);
    EXPECT_EQ(r.preEtiqueta, 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT MENSAGEM_ERRO FROM NORIX_PCP.PRODUCAO_AUTOMATICA WHERE "
                                   "ID_PRODUCAO_AUTOMATICA = 700"))
                  .toString(),
              QStringLiteral("REGISTRO ESTORNADO - < PESO ERRADO > "));
    EXPECT_EQ(rastro(701).preEtiqueta, 1);
    emProducao();
}

// Another terminal reverses the label, or it is shipped, while this one asks about its closed
// pallet: this terminal is told so, writes nothing and prints no pallet label.
TEST_P(EstornoTest, AnotherTerminalGetsToTheLabelFirst) {
    execute(QStringLiteral(
        "UPDATE NORIX_PCP.ITEM_TABELA_PCP SET IMPRIME_ETIQUETA_PALLET = 1, QUANTIDADE_PRODUZIDA_PALLET = 10, "
        "UNIDADE_PRODUZIDA_PALLET = 'C', PALLET_DISTINTO = 0"));
    execute(
        QStringLiteral("INSERT INTO NORIX_PCP.PALLET (ID_PALLET, SITUACAO, ORIGEM, ID_ITEM_TABELA_PCP) "
                       "VALUES (91, 'C', 'P', 600)"));
    caixa(702, 500, 600);
    execute(QStringLiteral("UPDATE NORIX_PCP.LOTE_ENTRADA SET ID_PALLET = 91"));
    entraProduto();
    std::unique_ptr<db::Database> outro = connectAgain();
    const struct {
        const char* caso;
        int id;
        bool estorna;  // else ships it
        QString mensagem;
        QStringList estornos;
    } casos[] = {
        {"reversed by another terminal",
         700,
         true,
         EstornoEtiqueta::mensagemJaEstornada(numeroDe(700)),
         {QStringLiteral("700|2")}},
        {"shipped", 701, false, EstornoEtiqueta::mensagemExpedida(numeroDe(701)), {QStringLiteral("700|2")}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        seam_.aoPerguntar = [&] {
            if (!caso.estorna) {
                outro->execute(QStringLiteral("UPDATE NORIX_PCP.LOTE_ENTRADA SET EXPEDIDO = 1 WHERE "
                                              "ID_LOTE_ENTRADA = :id"),
                               {{QStringLiteral("id"), caso.id}});
                return;
            }
            station::PedidoEstorno pedido;
            pedido.idLoteEntrada = caso.id;
            pedido.numero = numeroDe(caso.id);
            pedido.idMotivoEstorno = 2;
            EXPECT_TRUE(EstornoEtiqueta::Estorna(*outro, pedido).estornada);
        };
        escolhe(numeroDe(caso.id));
        seam_.expectQuestion(EstornoEtiqueta::mensagemPallet(91), true);
        seam_.expectMessage(caso.mensagem);
        f11();
        seam_.verify();
        EXPECT_EQ(linhas(QStringLiteral(
                      "SELECT ID_LOTE_ENTRADA, ID_MOTIVO_ESTORNO FROM NORIX_PCP.ESTORNO_LOTE_ENTRADA")),
                  caso.estornos)
            << "the other terminal's reversal only";
        EXPECT_EQ(rastro(caso.id).prateleira, caso.estorna ? 0 : 1);
        ASSERT_TRUE(esperaTrabalhos());
        EXPECT_TRUE(printer_.jobs().isEmpty());
        emProducao();
    }
}

// Two terminals reversing the same labels at the same time, each on its own connection: every label
// is reversed exactly once, and the terminal that lost is told it was already reversed.
TEST_P(EstornoTest, TwoTerminalsAtOnceReverseEachLabelOnce) {
    constexpr int kRotulos = 12;
    for (int i = 0; i < kRotulos; ++i)
        caixa(800 + i, 500, 600);
    std::atomic<int> prontos{0};
    std::atomic<int> estornadas{0};
    std::atomic<int> recusadas{0};
    std::atomic<int> erros{0};
    auto terminal = [&] {
        std::unique_ptr<db::Database> conexao = connectAgain();
        ++prontos;
        while (prontos < 2) {
        }
        for (int i = 0; i < kRotulos; ++i) {
            station::PedidoEstorno pedido;
            pedido.idLoteEntrada = 800 + i;
            pedido.numero = numeroDe(800 + i);
            pedido.idMotivoEstorno = 1;
            try {
                const station::ResultadoEstorno r = EstornoEtiqueta::Estorna(*conexao, pedido);
                if (r.estornada)
                    ++estornadas;
                else if (r.recusa && r.recusa->texto == EstornoEtiqueta::mensagemJaEstornada(pedido.numero))
                    ++recusadas;
                else
                    ++erros;
            } catch (const std::exception&) {
                ++erros;
            }
        }
    };
    std::thread a(terminal);
    std::thread b(terminal);
    a.join();
    b.join();
    EXPECT_EQ(erros, 0);
    EXPECT_EQ(estornadas, kRotulos);
    EXPECT_EQ(recusadas, kRotulos);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.ESTORNO_LOTE_ENTRADA")).toInt(), kRotulos);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.LOTE_ENTRADA WHERE ESTORNO = 1 AND "
                                   "ID_LOTE_ENTRADA >= 800"))
                  .toInt(),
              kRotulos);
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.ITEM_PRATELEIRA WHERE ID_LOTE_ENTRADA >= 800"))
            .toInt(),
        0);
}

NORIX_INSTANTIATE_BACKENDS(EstornoTest);

}  // namespace
}  // namespace norix::test
