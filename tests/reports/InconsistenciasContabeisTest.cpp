// The accounting inconsistencies: an error of the on-line accounting reaching the error dialog
// records them on the server, shows them when there are any, prints their report through a
// private CUPS server (or saves it as a PDF without a printer), and always clears them after.
#include <gtest/gtest.h>

#include "PrinterCapture.h"
#include "ScriptedSeam.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "U_Erro.h"
#include "U_ProcessarContabilizacaoInconsistencia.h"
#include "routines/AccountingRoutines.h"
#include "routines/SuiteRoutines.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>

namespace norix::reports {
namespace {

// Runs a CUPS administration command against the test server.
bool cups(const QString& programa, const QStringList& argumentos) {
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << programa.toStdString() << ": " << p.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// The text of a PDF, without its line breaks and spaces (a description wraps over several lines).
QString textoPdf(const QByteArray& pdf, const QString& pasta) {
    const QString arquivo = pasta + QStringLiteral("/relatorio.pdf");
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(pdf);
    f.close();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), arquivo, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
}

QString semEspacos(QString texto) {
    return texto.remove(QRegularExpression(QStringLiteral("\\s")));
}

class InconsistenciasContabeis : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        pasta = test::temporaryFolder();
        db().execute(QStringLiteral(
            "INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Frigorífico Modelo')"));
        suite::setEmpresa(db(), 1);
        // A description of 300 characters in words: the grid shows 250, the report all of it.
        QStringList palavras;
        for (int i = 0; palavras.join(u' ').size() < 300; ++i)
            palavras << QStringLiteral("conta%1").arg(i, 3, 10, QLatin1Char('0'));
        longa = palavras.join(u' ').left(300);
    }

    // What the on-line accounting rejected in this session.
    void rejeitado(const QString& especie, const QString& documento, const QString& descricao) {
        db().execute(
            QStringLiteral("INSERT INTO NORIX_FIS.INCONSISTENCIA_CONTABIL_PENDENTE (SESSAO, CODIGO_EMPRESA, "
                           "DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) VALUES (NORIX.SESSAO_ATUAL(), "
                           "1, :data, 'LOTE 42', :especie, :documento, :descricao)"),
            {{QStringLiteral("data"), QDateTime(QDate(2026, 3, 5), QTime(10, 0))},
             {QStringLiteral("especie"), especie},
             {QStringLiteral("documento"), documento},
             {QStringLiteral("descricao"), descricao}});
    }
    int conta(const QString& tabela) {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + tabela).toInt();
    }
    void esperaLimpo() {
        EXPECT_EQ(conta(QStringLiteral("NORIX_FIS.INCONSISTENCIA_CONTABILIZACAO")), 0);
        EXPECT_EQ(conta(QStringLiteral(
                      "NORIX_FIS.INCONSISTENCIA_CONTABIL_PENDENTE WHERE SESSAO = NORIX.SESSAO_ATUAL()")),
                  0);
    }

    QString pasta;
    QString longa;
    const QString erro = QStringLiteral("ORA-20500: CTB_ONLINE: lançamento contábil rejeitado");
};

// Nothing recorded: the window does not open, and nothing is left behind.
TEST_P(InconsistenciasContabeis, AnEmptyListOpensNoWindow) {
    module::TF_Erro dialogo;
    test::ScriptedSeam seam;
    dialogo.Translate(erro);
    EXPECT_TRUE(seam.dialogs().isEmpty());
    EXPECT_TRUE(seam.messages().isEmpty());
    esperaLimpo();
}

// The window lists what the server recorded (the description cut at 250 characters, the count in
// the footer); its report printed to the default printer carries every description whole.
TEST_P(InconsistenciasContabeis, TheListIsShownAndItsReportPrintedWhole) {
    if (qEnvironmentVariableIsEmpty("NORIX_TEST_CUPS"))
        GTEST_SKIP() << "no CUPS server: run through scripts/test";
    rejeitado(QStringLiteral("NFE"), QStringLiteral("123"), longa);
    rejeitado(QStringLiteral("CTE"), QStringLiteral("77"), QStringLiteral("Conta contábil inexistente"));
    tools::PrinterCapture impressora;
    const QString fila = QStringLiteral("Relatorios_%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(cups(QStringLiteral("lpadmin"),
                     {QStringLiteral("-p"), fila, QStringLiteral("-E"), QStringLiteral("-v"),
                      QStringLiteral("socket://127.0.0.1:%1").arg(impressora.port())}));
    ASSERT_TRUE(cups(QStringLiteral("lpadmin"), {QStringLiteral("-d"), fila}));

    module::TF_Erro dialogo;
    test::ScriptedSeam seam;
    seam.expectDialog<TF_ProcessarContabilizacaoInconsistencia>(
        [&](TF_ProcessarContabilizacaoInconsistencia& janela) {
            EXPECT_EQ(janela.windowTitle(), QStringLiteral("Inconsistências Contábeis"));
            const auto* modelo = janela.DBGrid1->model();
            EXPECT_EQ(modelo->rowCount(), 2);
            const db::Query& q = *janela.Q_Inconsistencia;
            const int descricao = q.fieldIndex(QStringLiteral("DESCRICAO"));
            EXPECT_EQ(modelo->headerData(descricao, Qt::Horizontal).toString(), QStringLiteral("Descrição"));
            EXPECT_TRUE(janela.DBGrid1->isColumnHidden(q.fieldIndex(QStringLiteral("DESCRICAO_ERRO"))));
            // Ordered by date and species: CTE before NFE.
            EXPECT_EQ(modelo->data(modelo->index(1, descricao)).toString(), longa.left(250));
            EXPECT_EQ(janela.lblTotal->text(), QStringLiteral("Total:2"));
            EXPECT_EQ(janela.B_Imprime->text(), QStringLiteral("&Imprime"));
            janela.B_Imprime->click();
            janela.B_Sair->click();
        });
    dialogo.Translate(erro);
    EXPECT_TRUE(seam.done());
    esperaLimpo();

    ASSERT_TRUE(impressora.waitForJobs(1, 60000));
    const QByteArray pdf = impressora.jobs().value(0);
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    const QString texto = textoPdf(pdf, pasta);
    for (const QString& esperado :
         {QStringLiteral("Relação Inconsistências Contabilização"),
          QStringLiteral("Empresa: FRIGORÍFICO MODELO"), QStringLiteral("Período:"),
          QStringLiteral("Norix - Sistemas Corporativos - RB"), QStringLiteral("Emissão:"),
          QStringLiteral("Pag.: 1"), longa, QStringLiteral("Conta contábil inexistente")})
        EXPECT_TRUE(texto.contains(semEspacos(esperado), Qt::CaseInsensitive)) << esperado.toStdString();
    cups(QStringLiteral("lpadmin"), {QStringLiteral("-x"), fila});
}

// Without a printer the operator is told and may keep the report as a PDF file.
TEST_P(InconsistenciasContabeis, WithoutAPrinterTheReportMayBeSavedAsPdf) {
    // A spooler nobody answers: no printer is installed.
    qputenv("CUPS_SERVER", (pasta + QStringLiteral("/sem-cups.sock")).toLocal8Bit());
    rejeitado(QStringLiteral("NFE"), QStringLiteral("123"), longa);
    // The operator keeps the name offered and chooses the folder.
    const QString destino = pasta + QStringLiteral("/inconsistencias-contabeis.pdf");
    module::TF_Erro dialogo;
    test::ScriptedSeam seam;
    seam.expectDialog<TF_ProcessarContabilizacaoInconsistencia>(
        [&](TF_ProcessarContabilizacaoInconsistencia& janela) {
            janela.B_ImprimeClick();
            janela.B_ImprimeClick();  // the second time the operator does not want the file
        });
    seam.expectQuestion(
        QStringLiteral("Nenhuma impressora está instalada neste terminal. Deseja salvar o relatório em PDF?"),
        true);
    seam.expectDialog<QFileDialog>([&](QFileDialog& d) {
        d.selectFile(destino);
        static_cast<QDialog&>(d).accept();  // as the operator presses "Save"
        return d.result();
    });
    seam.expectQuestion(
        QStringLiteral("Nenhuma impressora está instalada neste terminal. Deseja salvar o relatório em PDF?"),
        false);
    dialogo.Translate(erro);
    EXPECT_TRUE(seam.done());
    QFile salvo(destino);
    ASSERT_TRUE(salvo.open(QIODevice::ReadOnly));
    EXPECT_TRUE(textoPdf(salvo.readAll(), pasta).contains(semEspacos(longa)));
    esperaLimpo();
}

// A window that fails still leaves the list cleared on the server; the failure goes on.
TEST_P(InconsistenciasContabeis, TheListIsClearedEvenWhenTheWindowFails) {
    rejeitado(QStringLiteral("NFE"), QStringLiteral("123"), QStringLiteral("Conta inexistente"));
    module::TF_Erro dialogo;
    test::ScriptedSeam seam;
    seam.expectDialog<TF_ProcessarContabilizacaoInconsistencia>(
        [](TF_ProcessarContabilizacaoInconsistencia&) -> int { throw std::runtime_error("janela"); });
    EXPECT_THROW(dialogo.Translate(erro), std::runtime_error);
    esperaLimpo();
}

// Two sessions keep their lists apart: clearing one leaves the other's.
TEST_P(InconsistenciasContabeis, EachSessionHasItsOwnList) {
    auto outra = connectAgain();
    rejeitado(QStringLiteral("NFE"), QStringLiteral("1"), QStringLiteral("desta sessão"));
    outra->execute(
        QStringLiteral("INSERT INTO NORIX_FIS.INCONSISTENCIA_CONTABIL_PENDENTE (SESSAO, CODIGO_EMPRESA, "
                       "ESPECIE, DESCRICAO_ERRO) VALUES (NORIX.SESSAO_ATUAL(), 1, 'NFE', 'da outra')"));
    suite::gravaInconsistencia(*outra);
    module::TF_Erro dialogo;
    test::ScriptedSeam seam;
    seam.expectDialog<TF_ProcessarContabilizacaoInconsistencia>(
        [](TF_ProcessarContabilizacaoInconsistencia& janela) {
            EXPECT_EQ(janela.Q_Inconsistencia->recordCount(), 1);
            EXPECT_EQ(janela.Q_Inconsistencia->asString(QStringLiteral("DESCRICAO")),
                      QStringLiteral("desta sessão"));
        });
    dialogo.Translate(erro);
    esperaLimpo();
    EXPECT_EQ(
        outra->scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX_FIS.INCONSISTENCIA_CONTABILIZACAO")).toInt(),
        1);
}

NORIX_INSTANTIATE_BACKENDS(InconsistenciasContabeis);

}  // namespace
}  // namespace norix::reports
