/*
 * Drives the label-printing login dialog through its widgets, against data seeded by LoginFixture,
 * as GoogleTest parameterised tests. Each test shows the dialog with abre(), fills the password
 * and other fields, and confirms by clicking or pressing a key. A ScriptedSeam, set up before the
 * confirming action, states which message or dialog must appear and what it answers, and
 * seam.done() checks that it appeared. Results are then read from the dialog's public fields and
 * from the database. The cases cover password checks, line-type rights, the default line, process
 * steps, production by location, window restore and printer-port rights.
 */
#include <gtest/gtest.h>

#include "LoginFixture.h"
#include "ScriptedSeam.h"
#include "U_ImpressaoEtiquetas.h"
#include "U_ImpressaoEtiquetasLogin.h"
#include "U_MensagemPadrao.h"
#include "database/DatabaseError.h"
#include "settings/TerminalRights.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

namespace norix::login {
namespace {

using station::TF_ImpressaoEtiquetas;

// These texts must match the dialog's messages exactly, trailing space included.
const QString kErroSenha = QStringLiteral("Senha e usuário não combinam !");
const QString kSemPermissao = QStringLiteral("O Usuário sem permissão para esta operação ! ");

class Login : public test::LoginFixture {
protected:
    void SetUp() override {
        LoginFixture::SetUp();
        // Registered after the fixture is set up and before any test shows a window.
        test::expectMessage(QStringLiteral("This plugin does not support propagateSizeHints()"));
    }
    // The login as the module shows it (its show handlers load everything).
    std::unique_ptr<TF_ImpressaoEtiquetasLogin> abre() {
        // The caller owns the dialog, and it is destroyed when the pointer goes out of scope. The
        // looping tests rely on this to open a fresh dialog each round.
        auto login = std::make_unique<TF_ImpressaoEtiquetasLogin>();
        login->show();
        return login;
    }
    QString linhaAtual(TF_ImpressaoEtiquetasLogin& login) {
        // Reads the description of the line query's current row, which can differ from what the
        // selector displays, as DefaultLine shows.
        return login.Q_Linha->asString(QStringLiteral("DESCRICAO"));
    }
};

TEST_P(Login, WrongPasswordIsRefusedAndTheTerminalKeepsItsPrinter) {
    linha(10, QStringLiteral("Desossa 1"), QStringLiteral("D"));
    auto login = abre();
    // Edit1 starts with the operator's upper-case name, and the printer box starts with the stored
    // 'GENERIC'.
    EXPECT_EQ(login->Edit1->text(), operador());
    EXPECT_EQ(login->ComboBox1->currentText(), QStringLiteral("GENERIC"));
    // The port is changed before the refused attempt so the test can show that the new port is not
    // written when the password fails.
    login->ComboBox1->setEditText(QStringLiteral("LPT2"));
    login->Edit2->setText(QStringLiteral("errada"));

    // Created before the click so that the refusal message is answered by the script.
    test::ScriptedSeam seam;
    seam.expectMessage(kErroSenha);
    login->SpeedButton2->click();
    EXPECT_TRUE(seam.done());
    EXPECT_EQ(login->conectou, 0);
    EXPECT_TRUE(login->current_user.isEmpty());
    EXPECT_TRUE(login->Edit2->text().isEmpty());  // the refused password does not stay on screen
    EXPECT_TRUE(login->isVisible());
    // The value is still 'GENERIC', so LPT2 was never stored.
    EXPECT_EQ(portaImpressoraGravada().toString(), QStringLiteral("GENERIC"));
}

TEST_P(Login, RightPasswordStoresThePrinterAndOpensTheStation) {
    linha(10, QStringLiteral("Desossa 1"), QStringLiteral("D"));
    // Reversal rights for the operator, written in lower case; the assertions at the end check
    // that the login loaded them.
    execute(QStringLiteral("INSERT INTO NORIX_PCP.PARAMETRO_USUARIO_ESTORNO (CODIGO_EMPRESA, USUARIO,"
                           " TIPO_PERMISSAO_ESTORNO, FORMA_LEITURA) VALUES (1, :u, 'U', 'L')"),
            {{QStringLiteral("u"), operador().toLower()}});
    auto login = abre();
    // Both values are loaded when the dialog is shown: the scale file from CONFIG_NORIX and the
    // origin from the default line's type D.
    EXPECT_EQ(login->arquivo_balanca, QStringLiteral("/tmp/peso.txt"));
    EXPECT_EQ(login->v_origem, QStringLiteral("D"));
    login->ComboBox1->setEditText(QStringLiteral("LPT2"));
    login->Edit2->setText(QStringLiteral("SENHA CERTA"));  // typed letters reach the check in lower case

    test::ScriptedSeam seam;
    bool estacaoAberta = false;
    // Runs while the station dialog is open and returns Accepted as its result. The port check
    // inside shows that LPT2 is stored before the station opens.
    seam.expectDialog<TF_ImpressaoEtiquetas>([&](TF_ImpressaoEtiquetas& estacao) {
        estacaoAberta = true;
        EXPECT_EQ(estacao.parent(), login.get());  // the login owns the station while it runs
        EXPECT_EQ(estacao.windowTitle(), QStringLiteral("Saída da Produção"));
        EXPECT_EQ(portaImpressoraGravada().toString(), QStringLiteral("LPT2"));
        return int(QDialog::Accepted);
    });
    login->SpeedButton2->click();
    EXPECT_TRUE(estacaoAberta);
    // After the station has run, no station child remains under the login.
    EXPECT_EQ(login->findChild<TF_ImpressaoEtiquetas*>(), nullptr);  // the station is gone
    EXPECT_EQ(login->conectou, 1);
    EXPECT_EQ(login->current_user, operador());
    // codigo_user must equal the database's USER_ID for the operator's upper-case name.
    EXPECT_EQ(login->codigo_user,
              db().scalar(QStringLiteral("SELECT USER_ID FROM ALL_USERS WHERE USERNAME = :u"),
                          {{QStringLiteral("u"), operador()}})
                  .toLongLong());
    ASSERT_FALSE(login->Q_DireitosUsuarioEstorno->isEmpty());
    EXPECT_EQ(login->Q_DireitosUsuarioEstorno->asString(QStringLiteral("TIPO_PERMISSAO_ESTORNO")),
              QStringLiteral("U"));
    // An accepted station closes the login with Accepted.
    EXPECT_FALSE(login->isVisible());
    EXPECT_EQ(login->result(), QDialog::Accepted);
}

// Rights decide which line types are listed; without any the list is empty and OK refuses.
TEST_P(Login, RightsSelectTheLineTypes) {
    // One line of each type. The expected lists are in description order, not id order.
    linha(10, QStringLiteral("Desossa"), QStringLiteral("D"));
    linha(11, QStringLiteral("Miúdos"), QStringLiteral("M"));
    linha(12, QStringLiteral("Tendal"), QStringLiteral("T"));
    linha(13, QStringLiteral("Embutidos"), QStringLiteral("E"));
    linha(14, QStringLiteral("Industrializados"), QStringLiteral("I"));
    // Each case gives the five rights (d, m, t, e, i) and the expected descriptions. For example,
    // {0,1,0,0,1} allows only types M and I, which gives Industrializados and then Miúdos.
    const struct {
        int d, m, t, e, i;
        QStringList linhas;
    } casos[] = {
        {1,
         1,
         1,
         1,
         1,
         {QStringLiteral("Desossa"), QStringLiteral("Embutidos"), QStringLiteral("Industrializados"),
          QStringLiteral("Miúdos"), QStringLiteral("Tendal")}},
        {0, 1, 0, 0, 1, {QStringLiteral("Industrializados"), QStringLiteral("Miúdos")}},
        {0, 0, 0, 0, 0, {}},
    };
    for (const auto& caso : casos) {
        // direitos replaces the previous case's rights before a fresh dialog loads them.
        direitos(caso.d, caso.m, caso.t, caso.e, caso.i);
        auto login = abre();
        QStringList linhas;
        for (int r = 0; r < login->DBLookupComboBox2->count(); ++r)
            linhas << login->DBLookupComboBox2->itemText(r);
        EXPECT_EQ(linhas, caso.linhas);
    }
}

TEST_P(Login, UserWithoutRightsGetsTheWarningAndStays) {
    linha(10, QStringLiteral("Desossa"), QStringLiteral("D"));
    direitos(0, 0, 0, 0, 0);
    auto login = abre();
    // With no rights, no line is listed, so nothing is selected (-1).
    EXPECT_EQ(login->DBLookupComboBox2->currentIndex(), -1);
    // The password is correct, so the refusal comes from the missing rights and not from the
    // password check.
    login->Edit2->setText(kSenha);
    test::ScriptedSeam seam;
    seam.expectMessage(kSemPermissao);
    login->SpeedButton2->click();
    EXPECT_TRUE(seam.done());
    EXPECT_TRUE(login->isVisible());
    EXPECT_EQ(login->findChild<TF_ImpressaoEtiquetas*>(), nullptr);  // the station is gone
}

TEST_P(Login, LineWithoutRunningOrderGetsTheLargeMessageAndStays) {
    linha(10, QStringLiteral("Desossa 1"), QStringLiteral("D"), true, false);
    auto login = abre();
    login->Edit2->setText(kSenha);
    test::ScriptedSeam seam;
    seam.expectDialog<forms::TF_MensagemPadrao>([](forms::TF_MensagemPadrao& mensagem) {
        EXPECT_EQ(mensagem.lblMsg->text(),
                  QStringLiteral("Não é possível iniciar a pesagem! \nNão existe Ordem de "
                                 "Produção ativa  para a linha 10 - Desossa 1 !"));
        // The point size and the error sound are checked along with the text, and answering Ok
        // closes the message.
        EXPECT_EQ(mensagem.lblMsg->font().pointSize(), 27);
        EXPECT_TRUE(mensagem.DisparaSomErro);
        return mensagem.answer(seam::Ok);
    });
    login->SpeedButton2->click();
    EXPECT_TRUE(seam.done());
    EXPECT_TRUE(login->isVisible());
}

// Production by location: without a location of the user the login closes; with one it is kept.
TEST_P(Login, ProductionByLocation) {
    linha(10, QStringLiteral("Desossa 1"), QStringLiteral("D"));
    // Production by location is turned on before either dialog opens, so both load it.
    producaoPorLocal(true);
    {
        // Scoped so this first dialog is destroyed before any location is added.
        auto login = abre();
        EXPECT_TRUE(login->UsandoLocalProducao);
        login->Edit2->setText(kSenha);
        test::ScriptedSeam seam;
        seam.expectMessage(QStringLiteral("Nenhhum \"Local de Produção\" cadastrado para o usuário ") +
                           operador() +
                           QStringLiteral(".\n Informe o Local de Produção nos Parâmetros para continuar !"));
        login->SpeedButton2->click();
        EXPECT_TRUE(seam.done());
        // With no location, the login hides itself, leaves ID_Local_Producao at -1 and opens no
        // station.
        EXPECT_FALSE(login->isVisible());
        EXPECT_EQ(login->ID_Local_Producao, -1);
        EXPECT_EQ(login->findChild<TF_ImpressaoEtiquetas*>(), nullptr);  // the station is gone
    }
    // Location 5 is inserted before 3, yet the login picks 3, so insertion order does not decide
    // the choice.
    localProducao(5, QStringLiteral("Sala de cortes"));
    localProducao(3, QStringLiteral("Câmara"));
    auto login = abre();
    login->Edit2->setText(kSenha);
    test::ScriptedSeam seam;
    seam.expectDialog<TF_ImpressaoEtiquetas>(int(QDialog::Accepted));
    login->SpeedButton2->click();
    EXPECT_TRUE(seam.done());
    EXPECT_EQ(login->ID_Local_Producao, 3);
}

// The default line is the first the user may label, active or not; an inactive one is not in the
// list, so the selector shows nothing and the list stays on its first line by description.
TEST_P(Login, DefaultLine) {
    const struct {
        const char* caso;
        bool padraoAtiva;
        int indice;
        const char16_t* atual;
    } casos[] = {
        {"active default", true, 2, u"Zebu"},
        {"inactive default", false, -1, u"Alfa"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        // History and assignment rows are deleted before the orders and lines they refer to, which
        // leaves each case a clean set of lines.
        execute(QStringLiteral("DELETE FROM NORIX_PCP.HISTORICO_HORAS_TABELA_PCP"));
        execute(QStringLiteral("DELETE FROM NORIX_PCP.TABELA_PCP"));
        execute(QStringLiteral("DELETE FROM NORIX_PCP.USUARIO_LINHA_PRODUCAO"));
        execute(QStringLiteral("DELETE FROM NORIX_PCP.LINHA_PRODUCAO"));
        linha(10, QStringLiteral("Zebu"), QStringLiteral("T"), caso.padraoAtiva);
        linha(20, QStringLiteral("Alfa"), QStringLiteral("D"));
        linha(30, QStringLiteral("Beta"), QStringLiteral("D"));
        auto login = abre();
        EXPECT_EQ(login->DBLookupComboBox2->currentIndex(), caso.indice);
        EXPECT_EQ(linhaAtual(*login), QString::fromUtf16(caso.atual));
        EXPECT_EQ(login->v_origem, caso.padraoAtiva ? QStringLiteral("T") : QStringLiteral("D"));
    }
}

// Choosing a line with process steps shows the process list on its first manual-output process,
// and the station follows the line's layout.
TEST_P(Login, LineWithProcessStepsSelectsItsFirstManualProcess) {
    linha(10, QStringLiteral("Alfa"), QStringLiteral("D"));
    linha(20, QStringLiteral("Beta"), QStringLiteral("D"), true, true, 1, 1);
    // Recepção's output is 'A', not 'M', and it is left out of the list. Corte (sequence 2) comes
    // before Embalagem (sequence 3), although Corte has the higher id.
    processo(20, 1, QStringLiteral("Recepção"), 1, QStringLiteral("A"));
    processo(20, 2, QStringLiteral("Embalagem"), 3, QStringLiteral("M"));
    processo(20, 3, QStringLiteral("Corte"), 2, QStringLiteral("M"));
    auto login = abre();
    EXPECT_EQ(linhaAtual(*login), QStringLiteral("Alfa"));
    // Alfa, the default line, has no steps, so the process list starts hidden.
    EXPECT_TRUE(login->cmbProcessos->isHidden());

    // In Qt, setCurrentIndex does not emit activated, which follows only a user's choice, so the
    // test emits it to run the login's handler.
    login->DBLookupComboBox2->setCurrentIndex(1);
    emit login->DBLookupComboBox2->activated(1);
    EXPECT_EQ(linhaAtual(*login), QStringLiteral("Beta"));
    EXPECT_FALSE(login->cmbProcessos->isHidden());
    EXPECT_FALSE(login->lblProcesso->isHidden());
    EXPECT_EQ(login->cmbProcessos->count(), 2);
    EXPECT_EQ(login->cmbProcessos->currentText(), QStringLiteral("Corte"));
    EXPECT_EQ(login->Q_Processo->asInteger(QStringLiteral("ID_PROCESSO")), 3);

    login->Edit2->setText(kSenha);
    test::ScriptedSeam seam;
    seam.expectDialog<TF_ImpressaoEtiquetas>([](TF_ImpressaoEtiquetas& estacao) {
        EXPECT_FALSE(estacao.pnlProcesso->isHidden());
        EXPECT_FALSE(estacao.pnlProdutosProcessos->isHidden());
        EXPECT_FALSE(estacao.pnlEtiqueta->isHidden());
        EXPECT_TRUE(estacao.B_SaldoProducao->isHidden());
        // The full layout is 1023 pixels wide with Panel3 at 195.
        EXPECT_EQ(estacao.width(), 1023);
        EXPECT_EQ(estacao.Panel3->height(), 195);
        return int(QDialog::Accepted);
    });
    login->SpeedButton2->click();
    EXPECT_TRUE(seam.done());
}

// The process the operator chose is the one the station runs on, however the login is confirmed.
TEST_P(Login, ChosenProcessReachesTheStation) {
    // The line has steps but no label lookup, and its two manual processes make Corte the default.
    linha(20, QStringLiteral("Beta"), QStringLiteral("D"), true, true, 1);
    processo(20, 2, QStringLiteral("Embalagem"), 3, QStringLiteral("M"));
    processo(20, 3, QStringLiteral("Corte"), 2, QStringLiteral("M"));
    const struct {
        const char* caso;
        bool enterNaLinha;  // Enter with the focus back on the line selector, else the OK button
    } casos[] = {{"OK button", false}, {"Enter on the line selector", true}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        auto login = abre();
        ASSERT_EQ(login->cmbProcessos->currentText(), QStringLiteral("Corte"));
        login->cmbProcessos->setFocus();
        // Picks Embalagem (index 1) and emits activated, as a user's choice would.
        login->cmbProcessos->setCurrentIndex(1);
        emit login->cmbProcessos->activated(1);
        login->Edit2->setText(kSenha);
        test::ScriptedSeam seam;
        // Checked while the station is open: the query and the box still hold Embalagem.
        seam.expectDialog<TF_ImpressaoEtiquetas>([&login](TF_ImpressaoEtiquetas&) {
            EXPECT_EQ(login->Q_Processo->asInteger(QStringLiteral("ID_PROCESSO")), 2);
            EXPECT_EQ(login->cmbProcessos->currentText(), QStringLiteral("Embalagem"));
            return int(QDialog::Accepted);
        });
        if (caso.enterNaLinha) {
            // Focus goes back to the line selector after the process list had it.
            login->DBLookupComboBox2->setFocus();
            // Opening its list and closing it unchanged does not leave the selector.
            QFocusEvent abreLista(QEvent::FocusOut, Qt::PopupFocusReason);
            // Sends a focus-out with PopupFocusReason, the reason Qt gives when a combo opens its
            // popup list.
            QCoreApplication::sendEvent(login->DBLookupComboBox2, &abreLista);
            QTest::keyClick(login->DBLookupComboBox2, Qt::Key_Return);
        } else {
            login->SpeedButton2->click();
        }
        EXPECT_TRUE(seam.done());
    }
}

TEST_P(Login, LineWithoutProcessStepsNarrowsTheStation) {
    linha(10, QStringLiteral("Alfa"), QStringLiteral("D"));
    auto login = abre();
    login->Edit2->setText(kSenha);
    test::ScriptedSeam seam;
    seam.expectDialog<TF_ImpressaoEtiquetas>([](TF_ImpressaoEtiquetas& estacao) {
        EXPECT_TRUE(estacao.pnlProcesso->isHidden());
        EXPECT_TRUE(estacao.pnlProdutosProcessos->isHidden());
        EXPECT_TRUE(estacao.pnlEtiqueta->isHidden());
        EXPECT_FALSE(estacao.B_SaldoProducao->isHidden());
        // 1035 - 211 gives 824 pixels for the layout without processes.
        EXPECT_EQ(estacao.width(), 1035 - 211);
        // Panel3 shrinks by exactly the heights of the two hidden panels.
        EXPECT_EQ(estacao.Panel3->height(),
                  195 - estacao.pnlProcesso->height() - estacao.pnlEtiqueta->height());
        return int(QDialog::Accepted);
    });
    login->SpeedButton2->click();
    EXPECT_TRUE(seam.done());
}

// Enter confirms wherever the focus is; Esc closes.
TEST_P(Login, EnterAnywhereConfirms) {
    linha(10, QStringLiteral("Alfa"), QStringLiteral("D"));
    auto login = abre();
    // Each field gets focus in turn. The password is typed again every round because a refused
    // password is cleared.
    for (QWidget* campo :
         QList<QWidget*>{login->Edit2, login->DBLookupComboBox2, login->ComboBox1, login->Edit1}) {
        SCOPED_TRACE(campo->objectName().toStdString());
        test::ScriptedSeam seam;
        seam.expectMessage(kErroSenha);
        login->Edit2->setText(QStringLiteral("errada"));
        campo->setFocus();
        QTest::keyClick(campo, Qt::Key_Return);
        EXPECT_TRUE(seam.done());
        EXPECT_TRUE(login->isVisible());
    }
    // Esc rejects the dialog and hides it.
    QTest::keyClick(login->Edit2, Qt::Key_Escape);
    EXPECT_FALSE(login->isVisible());
    EXPECT_EQ(login->result(), QDialog::Rejected);
}

// Restoring the minimised login (the station over it minimised with it) loads nothing again: the
// line, process list and printer box the operator chose stay as they are.
TEST_P(Login, RestoringTheWindowKeepsTheChoices) {
    linha(10, QStringLiteral("Alfa"), QStringLiteral("D"));
    linha(20, QStringLiteral("Beta"), QStringLiteral("D"));
    auto login = abre();
    login->DBLookupComboBox2->setCurrentIndex(1);
    emit login->DBLookupComboBox2->activated(1);
    login->ComboBox1->setEditText(QStringLiteral("LPT3"));
    ASSERT_EQ(linhaAtual(*login), QStringLiteral("Beta"));

    // processEvents lets the minimise and restore changes be delivered before the checks run.
    login->showMinimized();
    QCoreApplication::processEvents();
    login->showNormal();
    QCoreApplication::processEvents();
    // Line Beta, index 1 and LPT3 all survive the restore.
    EXPECT_EQ(linhaAtual(*login), QStringLiteral("Beta"));
    EXPECT_EQ(login->DBLookupComboBox2->currentIndex(), 1);
    EXPECT_EQ(login->ComboBox1->currentText(), QStringLiteral("LPT3"));
}

// A terminal whose stored port is empty shows an empty box, and confirming stores it empty.
TEST_P(Login, EmptyStoredPrinterPortStaysEmpty) {
    linha(10, QStringLiteral("Alfa"), QStringLiteral("D"));
    // The station row's port is emptied before the dialog reads it.
    portaImpressora(QVariant());
    auto login = abre();
    EXPECT_TRUE(login->ComboBox1->currentText().isEmpty());
    // The box still offers its 9 port choices while showing none.
    EXPECT_EQ(login->ComboBox1->count(), 9);
    login->Edit2->setText(kSenha);
    test::ScriptedSeam seam;
    seam.expectDialog<TF_ImpressaoEtiquetas>(int(QDialog::Accepted));
    login->SpeedButton2->click();
    EXPECT_TRUE(seam.done());
    // Confirming with the box empty stores an empty port.
    EXPECT_TRUE(portaImpressoraGravada().toString().isEmpty());
}

// The port the login stores passes the same rights every label's port passes: what the terminal's
// own settings file lists is refused with the reason, nothing is stored and the station stays
// closed; once plant IT grants the host and the folder for this machine, they are stored.
TEST_P(Login, StoredPrinterPortIsCheckedAgainstTheTerminalsRights) {
    linha(10, QStringLiteral("Alfa"), QStringLiteral("D"));
    // The folder and the settings file live under the test's temporary folder.
    const QString pasta = test::temporaryFolder() + QStringLiteral("/etiquetas");
    QDir().mkpath(pasta);
    const QString ini = test::temporaryFolder() + QStringLiteral("/terminal.ini");
    // Points the terminal settings lookup at this file; it is unset at the end of the test.
    qputenv("NORIX_TERMINAL_SETTINGS", QFile::encodeName(ini));
    {
        // Scoped so that QSettings is destroyed, and writes the file, before any dialog reads it.
        QSettings proprio(ini, QSettings::IniFormat);
        proprio.setValue(QStringLiteral("printers/spoolFolders"), QStringList{pasta});
        proprio.setValue(QStringLiteral("printers/allowedHosts"), QStringLiteral("192.0.2.7"));
    }
    // The port includes the port number, while the right granted later names only the host.
    const QString host = QStringLiteral("192.0.2.7:9100");
    // Listed only in the terminal's own file, none of the three ports passes. Each is refused with
    // its name in the message, conectou stays 0 and 'GENERIC' stays stored.
    for (const QString& porta : {host, pasta, QStringLiteral("/etc/passwd")}) {
        auto login = abre();
        login->ComboBox1->setEditText(porta);
        login->Edit2->setText(kSenha);
        test::ScriptedSeam seam;
        seam.expectMessageContaining(
            QStringLiteral("não tem permissão para imprimir na porta \"%1\"").arg(porta));
        login->SpeedButton2->click();
        EXPECT_TRUE(seam.done()) << porta.toStdString();
        EXPECT_EQ(login->conectou, 0);
        EXPECT_TRUE(login->isVisible());
        EXPECT_EQ(portaImpressoraGravada().toString(), QStringLiteral("GENERIC")) << porta.toStdString();
    }

    // Rights are keyed by this machine's name: one DIREITOS_TERMINAL row and one item each for the
    // host and the spool folder.
    const QString maquina = settings::terminalMachineName();
    execute(QStringLiteral("INSERT INTO NORIX_PCP.DIREITOS_TERMINAL (MAQUINA) VALUES (:m)"),
            {{QStringLiteral("m"), maquina}});
    execute(QStringLiteral("INSERT INTO NORIX_PCP.DIREITOS_TERMINAL_ITEM (MAQUINA, TIPO, CHAVE) VALUES "
                           "(:m, 'HOST_IMPRESSORA', '192.0.2.7'), (:m, 'PASTA_SPOOL', :pasta)"),
            {{QStringLiteral("m"), maquina}, {QStringLiteral("pasta"), pasta}});
    // /etc/passwd is not tried again. The host and the folder now pass and are stored as typed.
    for (const QString& porta : {host, pasta}) {
        auto login = abre();
        login->ComboBox1->setEditText(porta);
        login->Edit2->setText(kSenha);
        test::ScriptedSeam seam;
        seam.expectDialog<TF_ImpressaoEtiquetas>(int(QDialog::Accepted));
        login->SpeedButton2->click();
        EXPECT_TRUE(seam.done()) << porta.toStdString();
        EXPECT_EQ(portaImpressoraGravada().toString(), porta);
    }

    // The operator's own account reads the rights and cannot grant itself more.
    if (!isSqlite()) {
        // Goes through the operator's session under kDataBase. On SQLite that session uses the
        // fixture's settings, so only PostgreSQL's role grants are checked.
        EXPECT_THROW(db::aliases::get(db::kDataBase)
                         .execute(QStringLiteral("INSERT INTO NORIX_PCP.DIREITOS_TERMINAL_ITEM (MAQUINA, "
                                                 "TIPO, CHAVE) VALUES (:m, 'PASTA_SPOOL', '/tmp')"),
                                  {{QStringLiteral("m"), maquina}}),
                     db::DatabaseError);
    }
    // Restores the environment for the tests that follow.
    qunsetenv("NORIX_TERMINAL_SETTINGS");
}

// Without an instantiation, GoogleTest would not run the TEST_P cases above.
NORIX_INSTANTIATE_BACKENDS(Login);

}  // namespace
}  // namespace norix::login
