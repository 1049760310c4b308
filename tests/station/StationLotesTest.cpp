// The production lot and the slaughter lots at the real station form on the demo plant, on both
// backends, as the operator works them: Alt+F9 and the "Informe o Lote" dialog (with the release
// login when the employee record asks for it), and the slaughter-lot grid typed with Enter, the
// arrows, Ctrl+Del, F3 and F5, with boxes weighed on a scale on a pseudo-terminal and registered
// through the label worker.
#include <gtest/gtest.h>

#include "C_PesquisaGlobal5.h"
#include "DadosLogin.h"
#include "DemoPlant.h"
#include "DemoStationSetup.h"
#include "DeviceTestSupport.h"
#include "OperadorEstacao.h"
#include "PrinterCapture.h"
#include "Rotinas.h"
#include "ScriptedSeam.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "U_ImpressaoEtiquetas.h"
#include "U_ImpressaoEtiquetasAlteraLote.h"
#include "U_LoginLiberacaoPesagemDessosa.h"
#include "U_RotinasBanco.h"
#include "printing/PrinterSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

namespace norix::test {
namespace {

using station::TF_ImpressaoEtiquetas;
using station::TF_ImpressaoEtiquetasAlteraLote;

const QString kTerminal = QStringLiteral("BALANCA01");
const QString kSenha = QStringLiteral("demo-senha");
const QString kProdutoLotes = QStringLiteral("10104");  // lists its slaughter lots (sequences 1 and 2)

// The demo scale's generic frame.
QByteArray quadro(char marcador, double kg) {
    return QByteArray("\x02") + marcador + ' ' + QByteArray::number(kg, 'f', 3).rightJustified(8, ' ') +
           " kg\x03";
}

class StationLotesTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        expectMessage(QStringLiteral("This plugin does not support propagateSizeHints()"));
        prefixo_ = criaPlantaDemoDoTeste(db(), QStringLiteral("LOT"), kSenha, kTerminal);
        ASSERT_FALSE(HasFailure());
        ligaBalancaDoTeste(ambiente_, pty_);
        // A production lot 42 of the deboning origin that the session's user may use, in each company.
        for (int empresa : {1, 2}) {
            db().execute(
                QStringLiteral("INSERT INTO NORIX_PCP.PARAMETRO_LOTE (ID_PARAMETRO_LOTE, CODIGO_EMPRESA, "
                               "NUMERO_LOTE, DESCRICAO, OPERACAO, ORIGEM, VALIDA_PESO) VALUES "
                               "(:id, :e, 42, :d, 'PR', 'P', 0)"),
                {{QStringLiteral("id"), 4200 + empresa},
                 {QStringLiteral("e"), empresa},
                 {QStringLiteral("d"), QStringLiteral("LOTE 42 EMPRESA %1").arg(empresa)}});
        }
    }
    void TearDown() override {
        form_.reset();
        contexto_.reset();
        login_.reset();
        dono_.reset();
        DatabaseTest::TearDown();
    }

    // The station opened as the login opens it for the session's user with a demo user's rights,
    // on a line; production started with automatic weighing.
    TF_ImpressaoEtiquetas& abre(const QString& usuarioDemo = QStringLiteral("OPERADOR1"), int linha = 1) {
        suite::grantSessionUserTheRightsOf(db(), prefixo_ + usuarioDemo);
        for (int empresa : {1, 2})
            db().execute(
                QStringLiteral("INSERT INTO NORIX_PCP.PARAMETRO_LOTE_USUARIO (ID_PARAMETRO_LOTE, USUARIO) "
                               "VALUES (:id, :u)"),
                {{QStringLiteral("id"), 4200 + empresa}, {QStringLiteral("u"), db().currentUser()}});
        dono_ = std::make_unique<QObject>();
        login_ = std::make_unique<login::DadosLogin>(dono_.get());
        EXPECT_TRUE(login_->abre(linha == 6 ? 2 : 1, db().currentUser()));
        EXPECT_TRUE(login_->naLinha(linha));
        contexto_ = login_->contexto(kTerminal);
        contexto_->parametroPeriferico = CarregaParametrizacaoPeriferico(contexto_->empresa(), kTerminal);
        contexto_->donoConexoes = dono_.get();
        contexto_->portaImpressora = printer_.address();
        contexto_->liberacaoLote = &liberacao_;
        form_ = std::make_unique<TF_ImpressaoEtiquetas>(nullptr, contexto_.get());
        form_->show();
        TF_ImpressaoEtiquetas& f = *form_;
        QApplication::setActiveWindow(&f);
        f.CheckBox2->setChecked(true);
        f.B_ProducaoClick();
        return f;
    }
    void funcionario(const QString& usuario, int permite, int solicitaSenha) {
        db().execute(QStringLiteral("UPDATE NORIX_RH.FUNCIONARIO SET PERMITE_ALTERAR_LOTE_IMP_EQTA = :p, "
                                    "SOLICITA_SENHA_ALTERA_LOTE = :s WHERE USERNAME = :u"),
                     {{QStringLiteral("p"), permite},
                      {QStringLiteral("s"), solicitaSenha},
                      {QStringLiteral("u"), usuario}});
    }
    // The station's window active again after a dialog closed, as the window system leaves it.
    void ativa() {
        if (QApplication::activeWindow() != form_.get())
            QApplication::setActiveWindow(form_.get());
    }
    // A key where the operator's focus is.
    void tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        ativa();
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco && foco->window() == form_.get() ? foco : form_.get(), k, m);
    }
    // Typed over what the focused box of the grid holds.
    void digita(const QString& texto) {
        ativa();
        auto* caixa = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(caixa) << "no box of the grid has the focus";
        caixa->selectAll();
        QTest::keyClicks(caixa, texto);
    }
    // (sequence, pieces) of each row the grid shows.
    QList<QPair<int, int>> grade() {
        QList<QPair<int, int>> linhas;
        const QTableWidget& g = *form_->DBCtrlGrid3;
        for (int i = 0; i < g.rowCount(); ++i)
            linhas.append({g.item(i, 0)->text().toInt(), g.item(i, 1)->text().toInt()});
        return linhas;
    }
    // The confirmed release dialog: a user and the demo password.
    void liberacao(const QString& usuario) {
        seam_.expectDialog<login::TF_LoginLiberacaoPesagemDesossa>(
            [usuario](login::TF_LoginLiberacaoPesagemDesossa& d) {
                d.Edit1->setText(usuario);
                d.Edit2->setText(kSenha);
                d.SpeedButton2->click();
            });
    }
    // A box settles on the scale; its label job ends.
    void pesaCaixa(int caixas) {
        TF_ImpressaoEtiquetas& f = *form_;
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return f.ComPortBalanca && f.ComPortBalanca->connected(); }, 10000));
        pty_.write(quadro('O', 0) + quadro('O', 5.2));
        for (int i = 0; i < 5; ++i)
            pty_.write(quadro('E', 14.5 + caixas));
        ASSERT_TRUE(QTest::qWaitFor([&] { return printer_.jobs().size() >= caixas; }, 20000))
            << seam_.messages().join(u'\n').toStdString();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return f.v_gera_etiqueta && f.v_gera_etiqueta->processoTerminado(); }, 30000));
    }
    // (sequence, pieces) of the slaughter-lot links of the newest box of the product, and its pieces.
    QList<QPair<int, int>> links(int* quantidade = nullptr) {
        const QVariant caixa = db().scalar(QStringLiteral(
            "SELECT MAX(E.ID_LOTE_ENTRADA) FROM NORIX_PCP.LOTE_ENTRADA E JOIN NORIX_VEN.PRODUTO P "
            "ON P.SEQUENCIAL_PRODUTO = E.SEQUENCIAL_PRODUTO WHERE P.CODIGO_PRODUTO = 10104"));
        if (quantidade)
            *quantidade =
                db().scalar(QStringLiteral(
                                "SELECT QUANTIDADE FROM NORIX_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = :c"),
                            {{QStringLiteral("c"), caixa}})
                    .toInt();
        db::Query q(db());
        q.setSql(
            QStringLiteral("SELECT L.SEQUENCIA, X.QUANTIDADE_PECA FROM NORIX_PCP.LOTE_ENTRADA_LOTE_ABATE X "
                           "JOIN NORIX_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = X.ID_LOTE_ABATE "
                           "WHERE X.ID_LOTE_ENTRADA = :c ORDER BY L.SEQUENCIA"));
        q.setParam(QStringLiteral("c"), caixa);
        q.open();
        QList<QPair<int, int>> lista;
        for (q.first(); !q.eof(); q.next())
            lista.append(
                {q.asInteger(QStringLiteral("SEQUENCIA")), q.asInteger(QStringLiteral("QUANTIDADE_PECA"))});
        return lista;
    }

    QString prefixo_;  // of the demo users' names
    tools::PrinterCapture printer_;
    ScriptedSeam seam_{ScriptedSeam::Time::Real};
    DeviceEnvironment ambiente_;
    TestPty pty_;
    login::ConfirmacaoLiberacao liberacao_{nullptr};
    std::unique_ptr<QObject> dono_;
    std::unique_ptr<login::DadosLogin> login_;
    std::unique_ptr<station::StationContext> contexto_;
    std::unique_ptr<TF_ImpressaoEtiquetas> form_;
};

// ---- slaughter lots -------------------------------------------------------------------------------

// The operator lists a box's lots in the grid: Enter between the boxes and to a new row; the piece
// count is the sum of the rows (an edit from 5 to 3 with 12 gives 10, a deleted row leaves the
// rest); a lot that is not the order's raw material, or a row without pieces, is not posted; the
// scale is paused from entering the grid until "Confirma (F5)", which refuses an empty list.
TEST_P(StationLotesTest, TheOperatorTypesTheLotsOfABox) {
    TF_ImpressaoEtiquetas& f = abre();
    entraProduto(f, kProdutoLotes);
    ASSERT_TRUE(f.pnlLoteAbate->isVisible());
    ASSERT_TRUE(f.cxNumeroLote->hasFocus()) << "product entry hands over to the grid";
    EXPECT_FALSE(f.estado.pesagemAtiva) << "no box is weighed while its lots are listed";
    EXPECT_FALSE(f.BitBtn3->isEnabled());
    EXPECT_TRUE(f.b_confirmaLote->isEnabled());
    EXPECT_TRUE(grade().isEmpty()) << "no earlier box of the product";

    seam_.expectMessage(QStringLiteral("É necessário Informar Lote Abate e a Quantidade de Peças!"));
    tecla(Qt::Key_F5);
    seam_.verify();
    EXPECT_FALSE(f.estado.pesagemAtiva);

    digita(QStringLiteral("9"));
    tecla(Qt::Key_Return);
    digita(QStringLiteral("5"));
    seam_.expectMessage(QStringLiteral("Lote de Abate 9 não informado na Matéria-Prima da OP!"));
    tecla(Qt::Key_Return);
    seam_.verify();
    EXPECT_EQ(f.focusWidget(), f.cxNumeroLote);
    EXPECT_EQ(f.AdrockSpinEdit1->value(), 0) << "nothing posted";

    digita(QStringLiteral("1"));
    tecla(Qt::Key_Return);
    ASSERT_TRUE(f.cxPecasLote->hasFocus());
    digita(QStringLiteral("0"));
    seam_.expectMessage(QStringLiteral("É necessário Informar a Quantidade de Peças!"));
    tecla(Qt::Key_Up);
    seam_.verify();
    EXPECT_EQ(f.focusWidget(), f.cxPecasLote);

    digita(QStringLiteral("5"));
    tecla(Qt::Key_Return);  // posted, and a new row
    digita(QStringLiteral("2"));
    tecla(Qt::Key_Return);
    digita(QStringLiteral("7"));
    tecla(Qt::Key_Return);
    EXPECT_EQ(grade(), (QList<QPair<int, int>>{{1, 5}, {2, 7}, {0, 0}}));
    EXPECT_EQ(f.AdrockSpinEdit1->value(), 12);

    tecla(Qt::Key_Up);  // the empty new row goes, up to the second
    tecla(Qt::Key_Up);
    ASSERT_EQ(f.lotesAbate->linhaAtual(), 0);
    f.cxPecasLote->setFocus();
    digita(QStringLiteral("3"));
    tecla(Qt::Key_Down);
    EXPECT_EQ(grade(), (QList<QPair<int, int>>{{1, 3}, {2, 7}}));
    EXPECT_EQ(f.AdrockSpinEdit1->value(), 10);
    tecla(Qt::Key_Up);
    tecla(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grade(), (QList<QPair<int, int>>{{2, 7}}));
    EXPECT_EQ(f.AdrockSpinEdit1->value(), 7);
    EXPECT_FALSE(f.estado.pesagemAtiva);

    tecla(Qt::Key_F5);
    EXPECT_TRUE(f.estado.pesagemAtiva) << "\"Confirma (F5)\" lets the scale in again";
    EXPECT_FALSE(f.b_confirmaLote->isEnabled());
    seam_.verify();
}

// With the scale simulation file of the login, "Confirma (F5)" does not arm the scale's weighing.
TEST_P(StationLotesTest, ASimulationFileKeepsWeighingOffAfterTheLots) {
    TF_ImpressaoEtiquetas& f = abre();
    contexto_->arquivo_balanca = ambiente_.folder() + QStringLiteral("/peso.txt");
    entraProduto(f, kProdutoLotes);
    ASSERT_TRUE(f.cxNumeroLote->hasFocus());
    digita(QStringLiteral("1"));
    tecla(Qt::Key_Return);
    digita(QStringLiteral("4"));
    tecla(Qt::Key_F5);
    EXPECT_EQ(grade(), (QList<QPair<int, int>>{{1, 4}}));
    EXPECT_FALSE(f.b_confirmaLote->isEnabled());
    EXPECT_FALSE(f.estado.pesagemAtiva);
    seam_.verify();
}

// The demo's slaughter-lot product weighed with two lots; the next box takes the last box's lots
// with F3, one edited: each registered box carries exactly the lots the grid showed.
TEST_P(StationLotesTest, ABoxCarriesExactlyTheLotsOfTheGrid) {
    TF_ImpressaoEtiquetas& f = abre();
    entraProduto(f, kProdutoLotes);
    ASSERT_TRUE(f.cxNumeroLote->hasFocus());
    for (const char* texto : {"1", "4", "2", "6"}) {
        digita(QString::fromLatin1(texto));
        tecla(Qt::Key_Return);
    }
    tecla(Qt::Key_F5);
    ASSERT_TRUE(f.estado.pesagemAtiva);
    pesaCaixa(1);
    int pecas = 0;
    EXPECT_EQ(links(&pecas), (QList<QPair<int, int>>{{1, 4}, {2, 6}}));
    EXPECT_EQ(pecas, 10);
    // The summary shows the box's lots; picking the label there reads its links, newest first.
    const auto numero = [&](int lote) {
        return db()
            .scalar(QStringLiteral("SELECT NUMERO_LOTE FROM NORIX_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = :l"),
                    {{QStringLiteral("l"), lote}})
            .toString();
    };
    const auto resumo = [&] {
        QList<QPair<QString, int>> linhas;
        for (int i = 0; i < f.grdResumoLote->rowCount(); ++i)
            linhas.append({f.grdResumoLote->item(i, 0)->text(), f.grdResumoLote->item(i, 1)->text().toInt()});
        return linhas;
    };
    EXPECT_EQ(resumo(), (QList<QPair<QString, int>>{{numero(1), 4}, {numero(2), 6}}));
    const db::Query& etiquetas = *f.ordens->Q_Resumo;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !etiquetas.isEmpty() &&
                   !etiquetas.value(0, etiquetas.fieldIndex(QStringLiteral("ID_LOTE_ENTRADA"))).isNull();
        },
        10000));
    f.grdResumoLote->setRowCount(0);
    const QModelIndex primeira = f.DBCtrlGrid1->model()->index(0, f.DBCtrlGrid1->modelColumn());
    QTest::mouseClick(f.DBCtrlGrid1->viewport(), Qt::LeftButton, {},
                      f.DBCtrlGrid1->visualRect(primeira).center());
    EXPECT_EQ(resumo(), (QList<QPair<QString, int>>{{numero(2), 6}, {numero(1), 4}}));

    // The next box: the grid emptied, F3 brings the last box's lots, the second edited to 5.
    f.cxNumeroLote->setFocus();
    tecla(Qt::Key_Delete, Qt::ControlModifier);
    tecla(Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_TRUE(grade().isEmpty());
    tecla(Qt::Key_F3);
    EXPECT_EQ(grade(), (QList<QPair<int, int>>{{1, 4}, {2, 6}}));
    ASSERT_TRUE(f.cxPecasLote->hasFocus()) << "F3 moves on to the pieces";
    digita(QStringLiteral("5"));
    tecla(Qt::Key_F5);
    const QList<QPair<int, int>> mostrados = grade();
    EXPECT_EQ(mostrados, (QList<QPair<int, int>>{{1, 4}, {2, 5}}));
    pesaCaixa(2);
    EXPECT_EQ(links(&pecas), mostrados);
    EXPECT_EQ(pecas, 9);
    seam_.verify();
}

// ---- the production lot ----------------------------------------------------------------------------

// A temporary change shows the lot in red and "<F9>&Voltar Lote"; pressing it brings back the order's
// lot in blue. The scale is paused while the dialog is open and armed again after it.
TEST_P(StationLotesTest, ATemporaryChangeAndBackToTheOrdersLot) {
    TF_ImpressaoEtiquetas& f = abre(QStringLiteral("SUPERVISOR"));
    entraProduto(f, QStringLiteral("10101"));
    ASSERT_EQ(f.Label22->text(), QStringLiteral("1"));
    bool pausada = false;
    seam_.expectDialog<TF_ImpressaoEtiquetasAlteraLote>([&](TF_ImpressaoEtiquetasAlteraLote& d) {
        pausada = !f.estado.pesagemAtiva;
        QTest::keyClicks(d.Edit1, QStringLiteral("42"));
        d.SpeedButton2->click();
    });
    tecla(Qt::Key_F9, Qt::AltModifier);
    seam_.verify();
    EXPECT_TRUE(pausada);
    EXPECT_TRUE(f.estado.pesagemAtiva);
    EXPECT_EQ(f.Label22->text(), QStringLiteral("42"));
    EXPECT_EQ(f.Label16->text(), QStringLiteral("LOTE 42 EMPRESA 1"));
    EXPECT_EQ(f.estado.parametro_lote, QStringLiteral("4201"));
    EXPECT_EQ(f.Label22->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(f.B_Lote->text(), QStringLiteral("<F9>&Voltar Lote"));

    tecla(Qt::Key_F9, Qt::AltModifier);
    EXPECT_EQ(f.Label22->text(), QStringLiteral("1"));
    EXPECT_EQ(f.Label22->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_EQ(f.B_Lote->text(), QStringLiteral("<F9>&Lote"));
    EXPECT_FALSE(f.estado.gerandoCaixaEmLoteEspecificadoPeloUsuario);
    seam_.verify();
}

// "Alterar Definitivo": without an order located the lot is kept for the next boxes and nothing is
// written; with the order's item it becomes the item's lot.
TEST_P(StationLotesTest, ADefinitiveChangeIsWrittenOnlyToALocatedOrder) {
    TF_ImpressaoEtiquetas& f = abre(QStringLiteral("SUPERVISOR"));
    const auto definitivo = [&] {
        seam_.expectDialog<TF_ImpressaoEtiquetasAlteraLote>([](TF_ImpressaoEtiquetasAlteraLote& d) {
            QTest::keyClicks(d.Edit1, QStringLiteral("42"));
            d.CheckBox1->setChecked(true);
            d.SpeedButton2->click();
        });
    };
    const auto itensNoLote = [&] {
        return db()
            .scalar(QStringLiteral(
                "SELECT COUNT(*) FROM NORIX_PCP.ITEM_TABELA_PCP WHERE ID_PARAMETRO_LOTE = 4201"))
            .toInt();
    };
    ASSERT_TRUE(f.B_Lote->isEnabled());
    definitivo();
    seam_.expectMessage(QStringLiteral(
        "O Lote não pode ser definitivo porque ainda não foi localizada a Ordem de Produção!"));
    tecla(Qt::Key_F9, Qt::AltModifier);
    seam_.verify();
    EXPECT_EQ(f.Label22->text(), QStringLiteral("42"));
    EXPECT_FALSE(f.estado.gerandoCaixaEmLoteEspecificadoPeloUsuario);
    EXPECT_EQ(f.B_Lote->text(), QStringLiteral("<Alt+F9>&Lote"));
    EXPECT_EQ(itensNoLote(), 0);

    entraProduto(f, QStringLiteral("10101"));
    definitivo();
    tecla(Qt::Key_F9, Qt::AltModifier);
    seam_.verify();
    EXPECT_EQ(itensNoLote(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT ID_PARAMETRO_LOTE FROM NORIX_PCP.ITEM_TABELA_PCP I JOIN "
                                         "NORIX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO "
                                         "WHERE I.ID_TABELA_PCP = 1001 AND P.CODIGO_PRODUTO = 10101"))
                  .toInt(),
              4201);
    EXPECT_FALSE(f.estado.gerandoCaixaEmLoteEspecificadoPeloUsuario);
}

// Who may change the lot: the session user's flag; with a password asked, the flag of the user who
// confirmed in the release login (a user "A_B" gets nothing from the rights of "AXB"), and a
// cancelled release changes nothing.
TEST_P(StationLotesTest, TheRightToChangeTheLot) {
    TF_ImpressaoEtiquetas& f = abre();
    const QString sessao = db().currentUser();
    const QString supervisor = prefixo_ + QStringLiteral("SUPERVISOR");
    const QString operador = prefixo_ + QStringLiteral("OPERADOR1");
    // A user whose name is the operator's with its '_' as another letter, who may change lots.
    db().execute(
        QStringLiteral("INSERT INTO NORIX_RH.FUNCIONARIO (USERNAME, NOME, PERMITE_ALTERAR_LOTE_IMP_EQTA) "
                       "VALUES (:u, 'PARECIDO', 1)"),
        {{QStringLiteral("u"), QString(operador).replace(u'_', u'X')}});
    entraProduto(f, QStringLiteral("10101"));
    const auto semPermissao = [](const QString& u) {
        return QStringLiteral("O usuário \"") + u +
               QStringLiteral("\" não possui permissão para alterar o lote!");
    };
    const struct {
        const char* caso;
        int permite, solicitaSenha;
        QString confirma;  // the user of the release login; empty: it is cancelled
        QString mensagem;  // empty: the dialog opens
    } casos[] = {
        {"no right", 0, 0, {}, semPermissao(sessao)},
        {"confirmed by a user without the right", 1, 1, operador, semPermissao(operador)},
        {"release cancelled", 1, 1, {}, {}},
        {"confirmed by a user with the right", 1, 1, supervisor, {}},
        {"no password asked", 1, 0, {}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        funcionario(sessao, c.permite, c.solicitaSenha);
        bool dialogo = false;
        if (c.solicitaSenha == 1) {
            if (c.confirma.isEmpty())
                seam_.expectDialog<login::TF_LoginLiberacaoPesagemDesossa>(QDialog::Rejected);
            else
                liberacao(c.confirma);
        }
        if (!c.mensagem.isEmpty())
            seam_.expectMessage(c.mensagem);
        else if (c.solicitaSenha == 0 || !c.confirma.isEmpty())
            seam_.expectDialog<TF_ImpressaoEtiquetasAlteraLote>([&](TF_ImpressaoEtiquetasAlteraLote& d) {
                dialogo = true;
                d.SpeedButton1->click();
            });
        tecla(Qt::Key_F9, Qt::AltModifier);
        seam_.verify();
        EXPECT_EQ(dialogo, c.mensagem.isEmpty() && (c.solicitaSenha == 0 || !c.confirma.isEmpty()));
        EXPECT_EQ(f.Label22->text(), QStringLiteral("1")) << "the lot unchanged";
        EXPECT_TRUE(f.estado.pesagemAtiva);
    }
}

// The dialog takes only the lots of the line's company that the session's user is listed for, by
// name and not as a pattern; its lookup offers the same lots. The station here works on the
// second company's line while the session's company is the first.
TEST_P(StationLotesTest, TheDialogOffersTheLinesLotsOfTheUser) {
    TF_ImpressaoEtiquetas& f = abre(QStringLiteral("SUPERVISOR"), 6);
    ASSERT_EQ(contexto_->empresa(), 2);
    ASSERT_NE(module::EmpresaAtual().toInt(), 2) << "the session's company is another";
    // Lot 43 of the line's company for other users only: one with the session name's '_' as
    // another letter, and a pattern that would match any name.
    db().execute(QStringLiteral(
        "INSERT INTO NORIX_PCP.PARAMETRO_LOTE (ID_PARAMETRO_LOTE, CODIGO_EMPRESA, NUMERO_LOTE, "
        "DESCRICAO, OPERACAO, ORIGEM) VALUES (4302, 2, 43, 'OUTROS', 'PR', 'P'), "
        "(4401, 1, 44, 'SO NA EMPRESA 1', 'PR', 'P')"));
    const QString sessao = db().currentUser();
    for (const QString& u : {QString(sessao).replace(u'_', u'X') + QStringLiteral("X"), QStringLiteral("%")})
        db().execute(QStringLiteral("INSERT INTO NORIX_PCP.PARAMETRO_LOTE_USUARIO (ID_PARAMETRO_LOTE, "
                                    "USUARIO) VALUES (4302, :u)"),
                     {{QStringLiteral("u"), u}});
    db().execute(
        QStringLiteral(
            "INSERT INTO NORIX_PCP.PARAMETRO_LOTE_USUARIO (ID_PARAMETRO_LOTE, USUARIO) VALUES (4401, :u)"),
        {{QStringLiteral("u"), sessao}});
    entraProduto(f, QStringLiteral("10101"));

    seam_.expectDialog<TF_ImpressaoEtiquetasAlteraLote>([&](TF_ImpressaoEtiquetasAlteraLote& d) {
        for (const char* numero : {"43", "44"}) {
            SCOPED_TRACE(numero);
            d.Edit1->setText(QString::fromLatin1(numero));
            seam_.expectMessage(QStringLiteral("Lote inválido ou não permitido para o usuário!"));
            d.SpeedButton2->click();
            seam_.verify();
            EXPECT_TRUE(d.isVisible()) << "the dialog stays open";
        }
        // The lookup lists the user's lots of the line's company (its production lot 1 and 42); the
        // operator searches the description and the one row found is taken.
        seam_.expectDialog<forms::TF_PesquisaGlobal5>([](forms::TF_PesquisaGlobal5& p) {
            QList<int> numeros;
            for (int i = 0; i < p.Query->recordCount(); ++i)
                numeros.append(p.Query->value(i, 0).toInt());
            std::sort(numeros.begin(), numeros.end());
            EXPECT_EQ(numeros, (QList<int>{1, 42}));
            p.Word_Search->setText(QStringLiteral("42"));
            p.B_LocalizaClick();
        });
        d.Edit1->clear();
        d.Edit1->setFocus();
        QTest::keyClick(d.Edit1, Qt::Key_F3);
        EXPECT_EQ(d.Edit1->text(), QStringLiteral("42"));
        EXPECT_EQ(d.Label16->text(), QStringLiteral("LOTE 42 EMPRESA 2"));
        d.SpeedButton2->click();
    });
    tecla(Qt::Key_F9, Qt::AltModifier);
    seam_.verify();
    EXPECT_EQ(f.Label22->text(), QStringLiteral("42"));
    EXPECT_EQ(f.estado.parametro_lote, QStringLiteral("4202"));
}

// A lot of operation "RC" (the order item's) switches the station to reclassification; the lot of
// another operation switches it off.
TEST_P(StationLotesTest, AReclassificationLotSwitchesReclassificationOn) {
    db().execute(QStringLiteral(
        "INSERT INTO NORIX_PCP.PARAMETRO_LOTE (ID_PARAMETRO_LOTE, CODIGO_EMPRESA, NUMERO_LOTE, "
        "DESCRICAO, OPERACAO, ORIGEM) VALUES (4501, 1, 45, 'RECLASSIFICAÇÃO', 'RC', 'P')"));
    db().execute(QStringLiteral(
        "UPDATE NORIX_PCP.ITEM_TABELA_PCP SET ID_PARAMETRO_LOTE = 4501 WHERE ID_TABELA_PCP = 1001 "
        "AND SEQUENCIAL_PRODUTO = 1"));
    TF_ImpressaoEtiquetas& f = abre(QStringLiteral("SUPERVISOR"));
    db().execute(
        QStringLiteral(
            "INSERT INTO NORIX_PCP.PARAMETRO_LOTE_USUARIO (ID_PARAMETRO_LOTE, USUARIO) VALUES (4501, :u)"),
        {{QStringLiteral("u"), db().currentUser()}});
    entraProduto(f, QStringLiteral("10101"));
    EXPECT_EQ(f.Label22->text(), QStringLiteral("45"));
    EXPECT_TRUE(f.estado.reclassifica);
    seam_.expectDialog<TF_ImpressaoEtiquetasAlteraLote>([](TF_ImpressaoEtiquetasAlteraLote& d) {
        QTest::keyClicks(d.Edit1, QStringLiteral("42"));
        d.SpeedButton2->click();
    });
    tecla(Qt::Key_F9, Qt::AltModifier);
    seam_.verify();
    EXPECT_EQ(f.Label22->text(), QStringLiteral("42"));
    EXPECT_FALSE(f.estado.reclassifica);
}

NORIX_INSTANTIATE_BACKENDS(StationLotesTest);

}  // namespace
}  // namespace norix::test
