// A production run on the demo plant through the host, on both backends: the built plug-in loaded
// as the host loads it, the login, the real station form. The terminal's COM1 is a
// pseudo-terminal fed by the scale simulator and its printer a loopback capture. The operator
// types the password, presses F1 and types product 10101; then 100 boxes are loaded, settled and
// taken off. Each must give one row of this terminal and one label carrying the row's number and
// weight, and nothing else may happen: no message, no extra row or label.
#include <gtest/gtest.h>

#include "DemoPlant.h"
#include "DeviceTestSupport.h"
#include "HostSession.h"
#include "ModuleLoader.h"
#include "PrinterCapture.h"
#include "ScriptedSeam.h"
#include "SessaoDoHost.h"
#include "SinaisDoHost.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "U_RotinasBanco.h"
#include "printing/PrinterSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QUuid>
#include <csignal>
#include <map>

namespace norix::test {
namespace {

constexpr int kCaixas = 100;
const QString kSenha = QStringLiteral("demo1234");

// A key pressed where the operator's focus is (the station's key map sees it first).
void tecla(QWidget& janela, Qt::Key key) {
    QWidget* alvo = QApplication::focusWidget();
    QTest::keyClick(alvo ? alvo : &janela, key);
}

struct Etiqueta {
    QString numero;
    double peso = -1;
};

// The box number (the barcode's data) and the net weight printed on a captured label.
Etiqueta leEtiqueta(const QByteArray& zpl) {
    static const QRegularExpression numero(QStringLiteral("\\^BC[^\\^]*\\^FD([^\\^]*)\\^FS"));
    static const QRegularExpression peso(QStringLiteral("\\^FDPeso liquido: ([-0-9.]+) kg\\^FS"));
    const QString texto = QString::fromUtf8(zpl);
    const QRegularExpressionMatch pesoLido = peso.match(texto);
    return {numero.match(texto).captured(1), pesoLido.hasMatch() ? pesoLido.captured(1).toDouble() : -1};
}

class DemoProductionRun : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        expectMessage(QStringLiteral("This plugin does not support propagateSizeHints()"));
        ambiente_.mapAllComToNothing();
        ambiente_.mapCom(1, simulador_.address());
        QSettings(ambiente_.folder() + QStringLiteral("/terminal.ini"), QSettings::IniFormat)
            .setValue(printing::kTcpStatusTimeout, 5000);

        suite::DemoOptions opcoes;
        opcoes.password = kSenha;
        opcoes.terminal = module::NomeTerminal();
        if (!isSqlite())  // roles belong to the whole server
            opcoes.userPrefix =
                QStringLiteral("p") + QUuid::createUuid().toString(QUuid::Id128).left(8) + u'_';
        const suite::DemoResult demo = suite::createDemoPlant(db(), opcoes);
        ASSERT_TRUE(demo.created);
        operador_ = demo.users.value(0);
        terminal_ = opcoes.terminal;
        // Before the plant's day starts (05:00) the station works on yesterday's orders, whose
        // items are smaller than a run's boxes: no item may be concluded under a run.
        db().execute(QStringLiteral("UPDATE NORIX_PCP.ITEM_TABELA_PCP SET QUANTIDADE_PRODUZIR = 100000"));
        // The terminal prints to the capture, as scripts/run sets it.
        db().execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETRO_BALANCA SET PORTA_IMPRESSORA_1 = :porta"),
                     {{QStringLiteral("porta"), impressora_.address()}});
        ultimaLinha_ = db().scalar(QStringLiteral("SELECT COALESCE(MAX(ID_LOTE_ENTRADA), 0) "
                                                  "FROM NORIX_PCP.LOTE_ENTRADA"))
                           .toLongLong();
    }

    std::unique_ptr<db::Database> sessaoDoOperador() {
        return abreSessaoDoHost(settings(), operador_, kSenha);
    }

    // The operator types the password on the login and confirms.
    static void digitaSenha(ScriptedSeam& seam) {
        seam.expectDialogNamed(QStringLiteral("norix::login::TF_ImpressaoEtiquetasLogin"),
                               [](QDialog& login) {
                                   auto* senha = login.findChild<QLineEdit*>(QStringLiteral("Edit2"));
                                   senha->setFocus();
                                   QTest::keyClicks(senha, kSenha);
                                   login.findChild<QPushButton*>(QStringLiteral("SpeedButton2"))->click();
                                   return login.result();
                               });
    }
    // F1 starts production and leaves the operator in the product box, where 10101 is typed.
    static void entraProduto(QWidget& estacao) {
        tecla(estacao, Qt::Key_F1);
        auto* produto = estacao.findChild<QLineEdit*>(QStringLiteral("Edit2"));
        EXPECT_EQ(QApplication::focusWidget(), produto);
        QTest::keyClicks(produto, QStringLiteral("10101"));
        QTest::keyClick(produto, Qt::Key_Return);
    }

    // The simulator's new weight: it moves for a few frames, then stays there, settled.
    void carrega(double kg) { simulador_.writeInput(QByteArray::number(kg, 'f', 3) + '\n'); }

    // Loads, settles and takes off each box in turn, waiting for its label before the next.
    void produz(QWidget& estacao, const QList<double>& pesos) {
        auto* bruto = estacao.findChild<QLabel*>(QStringLiteral("lblPesoBruto"));
        ASSERT_TRUE(bruto);
        for (int caixa = 1; caixa <= pesos.size(); ++caixa) {
            carrega(pesos[caixa - 1]);
            ASSERT_TRUE(QTest::qWaitFor([&] { return impressora_.jobs().size() >= caixa; }, 30000))
                << "box " << caixa << " of " << pesos.size() << " got no label";
            carrega(0);
            // Taken off: the scale shows the settled empty platform before the next box.
            ASSERT_TRUE(QTest::qWaitFor([&] { return bruto->text().toDouble() < 1; }, 30000))
                << "box " << caixa << " was not taken off";
        }
    }

    DeviceEnvironment ambiente_;
    ScaleSimulator simulador_{{QStringLiteral("--pty"), QStringLiteral("--model"), QStringLiteral("generic"),
                               QStringLiteral("--stdin"), QStringLiteral("--settle"), QStringLiteral("3"),
                               QStringLiteral("--hold"), QStringLiteral("3"), QStringLiteral("--interval"),
                               QStringLiteral("20")}};
    tools::PrinterCapture impressora_;
    QString operador_;
    QString terminal_;
    qint64 ultimaLinha_ = 0;
};

TEST_P(DemoProductionRun, HundredBoxesGiveHundredRowsAndTheirLabels) {
    QList<double> pesos;
    for (int i = 0; i < kCaixas; ++i)  // 8 to 20 kg, to the gram
        pesos.append(8 + QRandomGenerator::global()->bounded(12000) / 1000.0);
    auto sessao = sessaoDoOperador();

    // Only the login and the station open; any message or other dialog fails the test.
    ScriptedSeam seam{ScriptedSeam::Time::RealWithoutPauses};
    bool automatica = false;
    digitaSenha(seam);
    seam.expectDialogNamed(QStringLiteral("norix::station::TF_ImpressaoEtiquetas"), [&](QDialog& estacao) {
        entraProduto(estacao);
        // The product's line takes its automatic weighing from the plant's parameters.
        automatica = estacao.findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->isChecked();
        if (automatica)
            produz(estacao, pesos);
        estacao.findChild<QPushButton*>(QStringLiteral("B_Sair"))->click();
        return estacao.result();
    });
    host::ModuleLoader modulo(QStringLiteral(NORIX_MODULE_PATH));
    modulo.run(*sessao, true);
    modulo.libExit();
    seam.verify();
    ASSERT_TRUE(automatica) << "the demo deboning line weighs automatically";

    db::Query linhas(db());
    linhas.setSql(
        QStringLiteral("SELECT NUMERO_CAIXA, PESO, NOME_TERMINAL FROM NORIX_PCP.LOTE_ENTRADA "
                       "WHERE ID_LOTE_ENTRADA > :antes ORDER BY ID_LOTE_ENTRADA"));
    linhas.setParam(QStringLiteral("antes"), ultimaLinha_);
    linhas.open();
    ASSERT_EQ(linhas.recordCount(), kCaixas);
    const QList<QByteArray> impressas = impressora_.jobs();
    ASSERT_EQ(impressas.size(), kCaixas);
    std::map<QString, double> pesoDaCaixa;
    // Each box weighs what was loaded less one tare, the same for all: no box took another's weight.
    const double tara = pesos[0] - linhas.asFloat(QStringLiteral("PESO"));
    for (int i = 0; !linhas.eof(); linhas.next(), ++i) {
        EXPECT_EQ(linhas.asString(QStringLiteral("NOME_TERMINAL")), terminal_);
        const double peso = linhas.asFloat(QStringLiteral("PESO"));
        EXPECT_NEAR(peso, pesos[i] - tara, 1e-6) << "box " << i + 1;
        pesoDaCaixa.emplace(linhas.asString(QStringLiteral("NUMERO_CAIXA")), peso);
    }
    EXPECT_GE(tara, 0);
    ASSERT_EQ(pesoDaCaixa.size(), size_t(kCaixas)) << "a box number was given twice";
    for (const QByteArray& zpl : impressas) {
        const Etiqueta etiqueta = leEtiqueta(zpl);
        const auto linha = pesoDaCaixa.find(etiqueta.numero);
        ASSERT_NE(linha, pesoDaCaixa.end()) << "a label of no row: " << zpl.toStdString();
        EXPECT_NEAR(etiqueta.peso, linha->second, 1e-9) << zpl.toStdString();
        pesoDaCaixa.erase(linha);  // one label per row
    }
}

// A service stop (SIGTERM) while a box's label is still being confirmed: the host closes the
// station as the operator would, the station finishes the label before it goes, without a
// message, and leaves nothing in the terminal's journal.
TEST_P(DemoProductionRun, AServiceStopFinishesTheLabelOnItsWay) {
    const QString diario = temporaryFolder() + QStringLiteral("/estado");
    qputenv("NORIX_STATE_DIRECTORY", diario.toLocal8Bit());
    host::instalaSinais(*qApp);
    // The printer takes a while to finish each label: its status shows it in the buffer.
    impressora_.setBusyPolls(8);
    auto sessao = sessaoDoOperador();
    ScriptedSeam seam{ScriptedSeam::Time::RealWithoutPauses};
    bool fechadaPeloSinal = false;
    digitaSenha(seam);
    seam.expectDialogNamed(QStringLiteral("norix::station::TF_ImpressaoEtiquetas"), [&](QDialog& estacao) {
        entraProduto(estacao);
        carrega(12.345);
        const auto registradas = [&] {
            return db()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.LOTE_ENTRADA "
                                       "WHERE ID_LOTE_ENTRADA > :antes"),
                        {{QStringLiteral("antes"), ultimaLinha_}})
                .toInt();
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return registradas() == 1; }, 30000))
            << "the box was not registered";
        EXPECT_TRUE(impressora_.jobs().isEmpty()) << "the label was finished before the stop";
        ::raise(SIGTERM);
        fechadaPeloSinal = QTest::qWaitFor([&] { return !estacao.isVisible(); }, 5000);
        return estacao.result();
    });
    host::ModuleLoader modulo(QStringLiteral(NORIX_MODULE_PATH));
    modulo.run(*sessao, true);
    modulo.libExit();
    seam.verify();
    qunsetenv("NORIX_STATE_DIRECTORY");
    EXPECT_TRUE(fechadaPeloSinal) << "the signal closed the station";

    const QString numero = db().scalar(QStringLiteral("SELECT NUMERO_CAIXA FROM NORIX_PCP.LOTE_ENTRADA "
                                                      "WHERE ID_LOTE_ENTRADA > :antes"),
                                       {{QStringLiteral("antes"), ultimaLinha_}})
                               .toString();
    ASSERT_FALSE(numero.isEmpty());
    ASSERT_EQ(impressora_.jobs().size(), 1);
    EXPECT_EQ(leEtiqueta(impressora_.jobs()[0]).numero, numero);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.CONFIRMACAO_IMPRESSAO "
                                         "WHERE NUMERO_CAIXA = :n"),
                          {{QStringLiteral("n"), numero}})
                  .toInt(),
              1)
        << "the label was confirmed before the station went";
    // A cleared entry's file may stay, kept for the next box under a name that is no entry's.
    EXPECT_TRUE(QDir(diario + QStringLiteral("/diario-etiquetas"))
                    .entryList({QStringLiteral("*.json")}, QDir::Files)
                    .isEmpty())
        << "nothing left in the terminal's journal";
}

// The demo scale speaks the generic protocol: an error while its routine reads a weight and
// confirms the box (here the plant's parameters are gone from under the station) is told as the
// generic routine's error, and no box is registered.
TEST_P(DemoProductionRun, AnErrorInTheGenericRoutineIsToldAsItsOwn) {
    if (!isSqlite())  // the server's driver also reports the failed statement it cannot release
        expectMessage(QStringLiteral("Unable to free statement"));
    auto sessao = sessaoDoOperador();
    ScriptedSeam seam{ScriptedSeam::Time::RealWithoutPauses};
    digitaSenha(seam);
    bool avisado = false;
    seam.expectDialogNamed(QStringLiteral("norix::station::TF_ImpressaoEtiquetas"), [&](QDialog& estacao) {
        entraProduto(estacao);
        db().executeScript(QStringLiteral("ALTER TABLE NORIX_PCP.PARAMETROS RENAME TO PARAMETROS_FORA"));
        seam.expectMessageContaining(QStringLiteral("Erro na Rotina de Pesagem Genérica. Erro:"));
        carrega(12.345);
        avisado = QTest::qWaitFor([&] { return seam.done(); }, 30000);
        estacao.findChild<QPushButton*>(QStringLiteral("B_Sair"))->click();
        return estacao.result();
    });
    host::ModuleLoader modulo(QStringLiteral(NORIX_MODULE_PATH));
    modulo.run(*sessao, true);
    modulo.libExit();
    seam.verify();
    EXPECT_TRUE(avisado);
    EXPECT_EQ(db().scalar(QStringLiteral(
                              "SELECT COUNT(*) FROM NORIX_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA > :antes"),
                          {{QStringLiteral("antes"), ultimaLinha_}})
                  .toInt(),
              0);
    EXPECT_TRUE(impressora_.jobs().isEmpty());
}

NORIX_INSTANTIATE_BACKENDS(DemoProductionRun);

}  // namespace
}  // namespace norix::test
