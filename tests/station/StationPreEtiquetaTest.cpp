// Pre-labels at the real station form on the demo plant's conveyor line, on both backends, as the
// operator works them: F9 opens "Leitura de Pré-Etiqueta", the pre-label is typed as a keyboard
// reader types it (and Enter), the boxes are weighed on a scale on a pseudo-terminal and
// registered through the label worker to a loopback printer.
#include <gtest/gtest.h>

#include "DadosLogin.h"
#include "DemoPlant.h"
#include "DemoStationSetup.h"
#include "DeviceTestSupport.h"
#include "PrinterCapture.h"
#include "Rotinas.h"
#include "ScriptedSeam.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "U_ImpressaoEtiquetas.h"
#include "U_LeituraPreEtiqueta.h"
#include "printing/PrinterSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>

namespace norix::test {
namespace {

using station::LeituraPreEtiqueta;
using station::TF_ImpressaoEtiquetas;
using station::TF_LeituraPreEtiqueta;

const QString kTerminal = QStringLiteral("BALANCA01");
constexpr int kEsteira = 7;       // the demo's conveyor line
constexpr int kOrdemHoje = 1007;  // today's order of the conveyor line
constexpr int kOrdemOntem = 2007;
const QString kSemPreEtiqueta = QStringLiteral("É Necessário ler a Pré-Etiqueta!");

// The demo scale's generic frame.
QByteArray quadro(char marcador, double kg) {
    return QByteArray("\x02") + marcador + ' ' + QByteArray::number(kg, 'f', 3).rightJustified(8, ' ') +
           " kg\x03";
}

// A pre-label's barcode: product, id, three filler characters, pieces.
QString codigo(int produto, int id, const QString& pecas = QStringLiteral("12")) {
    return QStringLiteral("%1").arg(produto, 9, 10, QLatin1Char('0')) +
           QStringLiteral("%1").arg(id, 10, 10, QLatin1Char('0')) + QStringLiteral("000") + pecas;
}

// The operator reads a pre-label in the dialog: the reader types it into "Pré-Etiqueta" and Enter.
void le(TF_LeituraPreEtiqueta& d, const QString& texto) {
    QApplication::setActiveWindow(&d);
    d.edtEtiqueta->setFocus(Qt::OtherFocusReason);
    d.edtEtiqueta->selectAll();
    QTest::keyClicks(d.edtEtiqueta, texto);
    QTest::keyClick(d.edtEtiqueta, Qt::Key_Return);
}

class StationPreEtiquetaTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        expectMessage(QStringLiteral("This plugin does not support propagateSizeHints()"));
        prefixo_ =
            criaPlantaDemoDoTeste(db(), QStringLiteral("PRE"), QStringLiteral("demo-senha"), kTerminal);
        ASSERT_FALSE(HasFailure());
        ligaBalancaDoTeste(ambiente_, pty_);
        suite::grantSessionUserTheRightsOf(db(), prefixo_ + QStringLiteral("OPERADOR1"));
    }
    void TearDown() override {
        fecha();
        DatabaseTest::TearDown();
    }
    void fecha() {
        form_.reset();
        contexto_.reset();
        login_.reset();
        dono_.reset();
    }

    // The station opened as the login opens it on the conveyor line, production started with
    // automatic weighing.
    TF_ImpressaoEtiquetas& abre() {
        fecha();
        dono_ = std::make_unique<QObject>();
        login_ = std::make_unique<login::DadosLogin>(dono_.get());
        EXPECT_TRUE(login_->abre(1, db().currentUser()));
        EXPECT_TRUE(login_->naLinha(kEsteira));
        contexto_ = login_->contexto(kTerminal);
        contexto_->parametroPeriferico = CarregaParametrizacaoPeriferico(contexto_->empresa(), kTerminal);
        contexto_->donoConexoes = dono_.get();
        contexto_->portaImpressora = printer_.address();
        form_ = std::make_unique<TF_ImpressaoEtiquetas>(nullptr, contexto_.get());
        form_->show();
        TF_ImpressaoEtiquetas& f = *form_;
        QApplication::setActiveWindow(&f);
        f.CheckBox2->setChecked(true);
        f.B_ProducaoClick();
        return f;
    }
    void tecla(Qt::Key k) {
        if (QApplication::activeWindow() != form_.get())
            QApplication::setActiveWindow(form_.get());
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco && foco->window() == form_.get() ? foco : form_.get(), k);
    }
    // F9 with the dialog answered by `leitura`, and the messages it shows meanwhile.
    template <class F>
    void lePreEtiqueta(F&& leitura, const QStringList& mensagens = {}) {
        seam_.expectDialog<TF_LeituraPreEtiqueta>(std::forward<F>(leitura));
        for (const QString& m : mensagens)
            seam_.expectMessage(m);
        tecla(Qt::Key_F9);
    }
    // The scale unloaded, a box loaded on it until it settles.
    void pesa(double kg) { pty_.write(quadro('O', 0) + quadro('O', kg / 2) + quadro('E', kg).repeated(5)); }
    void aguardaBalanca() {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return form_->ComPortBalanca && form_->ComPortBalanca->connected(); }, 10000));
    }
    int caixas() {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.LOTE_ENTRADA")).toInt();
    }
    // The pre-labels linked to a box: "pre-label:box number".
    QStringList vinculos() {
        db::Query q(db());
        q.setSql(
            QStringLiteral("SELECT PA.ID_PRE_ETIQUETA, L.NUMERO_CAIXA FROM NORIX_PCP.PRODUCAO_AUTOMATICA PA "
                           "JOIN NORIX_PCP.LOTE_ENTRADA L ON L.ID_LOTE_ENTRADA = PA.ID_LOTE_ENTRADA "
                           "ORDER BY PA.ID_PRE_ETIQUETA"));
        q.open();
        QStringList v;
        for (q.first(); !q.eof(); q.next())
            v << q.asString(QStringLiteral("ID_PRE_ETIQUETA")) + u':' +
                     q.asString(QStringLiteral("NUMERO_CAIXA"));
        return v;
    }
    // A box registered by another terminal, its pre-label linked.
    void caixaDeOutroTerminal(int preEtiqueta) {
        db().execute(
            QStringLiteral("INSERT INTO NORIX_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, "
                           "ID_TABELA_PCP, SEQUENCIAL_PRODUTO, PESO, PRODUCAO, NOME_TERMINAL) "
                           "VALUES (990001, 'OUTRA', 1007, 12, 15, 1, 'OUTRO')"));
        db().execute(QStringLiteral("INSERT INTO NORIX_PCP.PRODUCAO_AUTOMATICA (ID_PRODUCAO_AUTOMATICA, "
                                    "ID_PRE_ETIQUETA, ID_LOTE_ENTRADA) VALUES (990001, :p, 990001)"),
                     {{QStringLiteral("p"), preEtiqueta}});
    }

    QString prefixo_;
    tools::PrinterCapture printer_;
    ScriptedSeam seam_{ScriptedSeam::Time::Real};
    DeviceEnvironment ambiente_;
    TestPty pty_;
    std::unique_ptr<QObject> dono_;
    std::unique_ptr<login::DadosLogin> login_;
    std::unique_ptr<station::StationContext> contexto_;
    std::unique_ptr<TF_ImpressaoEtiquetas> form_;
};

// The conveyor's cycle: a pre-label read, its box weighed and registered with the pre-label's
// pieces and linked to it, the reading opened again by itself after each box until the operator
// cancels it; then a settled box without a pre-label is refused, and a pre-label already on a box
// is refused too, and nothing is weighed for it.
TEST_P(StationPreEtiquetaTest, ConveyorBoxesAreWeighedByTheirPreLabelsUntilTheReadingIsCancelled) {
    const QStringList demo = suite::demoPreLabels();
    TF_ImpressaoEtiquetas& f = abre();
    aguardaBalanca();
    lePreEtiqueta([&](TF_LeituraPreEtiqueta& d) {
        EXPECT_FALSE(d.btnConfirmar->isEnabled());
        EXPECT_FALSE(d.edtQtdePecas->isEnabled()) << "the line reads the pieces from the pre-label";
        le(d, demo[0]);
    });
    seam_.verify();
    EXPECT_EQ(f.estado.vPreEtiquetasID, 1001);
    EXPECT_EQ(f.estado.vPreEtiquetasEtiqueta, demo[0]);
    EXPECT_EQ(f.Edit2->text(), QStringLiteral("10105"));
    EXPECT_TRUE(f.Edit2->isReadOnly());
    EXPECT_EQ(f.AdrockSpinEdit1->value(), 12);
    EXPECT_TRUE(f.AdrockSpinEdit1->isReadOnly());
    EXPECT_EQ(f.estado.vIdTabelaPcP(), kOrdemHoje);

    // The first box; the reading opens again by itself and the next pre-label is read.
    seam_.expectDialog<TF_LeituraPreEtiqueta>([&](TF_LeituraPreEtiqueta& d) { le(d, demo[2]); });
    pesa(15.5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seam_.done(); }, 30000));
    EXPECT_EQ(f.estado.vPreEtiquetasID, 1003);
    EXPECT_EQ(f.AdrockSpinEdit1->value(), 10);
    // The second box; the reading opens again and is cancelled.
    seam_.expectDialog<TF_LeituraPreEtiqueta>([](TF_LeituraPreEtiqueta& d) { d.btnCancelar->click(); });
    pesa(15.7);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seam_.done(); }, 30000));
    EXPECT_FALSE(f.estado.vAumomatizarLeituraPreEtiquetaSaidaProducao);
    ASSERT_TRUE(printer_.waitForJobs(2));
    const QStringList numeros = [&] {
        db::Query q(db());
        q.setSql(QStringLiteral("SELECT NUMERO_CAIXA, QUANTIDADE FROM NORIX_PCP.LOTE_ENTRADA ORDER BY 1"));
        q.open();
        QStringList n;
        for (q.first(); !q.eof(); q.next())
            n << q.asString(QStringLiteral("NUMERO_CAIXA"));
        return n;
    }();
    ASSERT_EQ(numeros.size(), 2);
    EXPECT_EQ(vinculos(),
              (QStringList{QStringLiteral("1001:") + numeros[0], QStringLiteral("1003:") + numeros[1]}));
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT STRING_PLC FROM NORIX_PCP.PRODUCAO_AUTOMATICA "
                                   "WHERE ID_PRE_ETIQUETA = 1003"))
            .toString(),
        demo[2] + QStringLiteral("%10%") + QString::number((15.7 - f.estado.p_tara) * 1000, 'g', 15) + u'g');
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT QUANTIDADE FROM NORIX_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = :n"),
                    {{QStringLiteral("n"), numeros[0]}})
            .toInt(),
        12);

    // Cancelled: the next box settled is refused, and no reading opens.
    seam_.expectMessage(kSemPreEtiqueta);
    pesa(15.9);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seam_.done(); }, 30000));
    EXPECT_EQ(caixas(), 2);

    // A pre-label whose box is registered: refused, the dialog kept open until cancelled, and the
    // box on the scale is not weighed.
    lePreEtiqueta(
        [&](TF_LeituraPreEtiqueta& d) {
            le(d, demo[0]);
            EXPECT_TRUE(d.isVisible()) << "a refusal leaves the dialog open";
            EXPECT_EQ(d.edtEtiqueta->text(), demo[0]);
            d.btnCancelar->click();
        },
        {LeituraPreEtiqueta::kUtilizada});
    seam_.verify();
    EXPECT_EQ(f.estado.vPreEtiquetasID, 0);
    seam_.expectMessage(kSemPreEtiqueta);
    pesa(16.1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seam_.done(); }, 30000));
    EXPECT_EQ(caixas(), 2);
    EXPECT_EQ(printer_.jobs().size(), 2);
}

// What a reading refuses, and what it takes, by the pre-label row and the plant's settings; every
// refusal leaves the dialog open with what was read, and nothing of the pre-label in the station.
TEST_P(StationPreEtiquetaTest, APreLabelIsCheckedAgainstItsRow) {
    const struct {
        const char* caso;
        const char* preparo;  // statements run before the station opens, separated by ';'
        QString lido;
        QString recusa;  // empty: accepted
        int id;
    } casos[] = {
        {"packed for any order", "", codigo(10105, 1001), {}, 1001},
        {"packed for the order in force", "", codigo(10105, 1005, QStringLiteral("08")), {}, 1005},
        {"packed for another order",
         "UPDATE NORIX_PCP.PRE_ETIQUETA SET ID_TABELA_PCP = 2007 WHERE ID_PRE_ETIQUETA = 1001",
         codigo(10105, 1001), LeituraPreEtiqueta::mensagemOutraOrdem(kOrdemOntem), 0},
        {"not made at packing", "", codigo(10105, 1009), LeituraPreEtiqueta::kNaoGerada, 0},
        {"of another product than its row's", "", codigo(10101, 1001), LeituraPreEtiqueta::kNaoGerada, 0},
        {"already on a box", "BOX", codigo(10105, 1002), LeituraPreEtiqueta::kUtilizada, 0},
        {"a sample not collected yet",
         "UPDATE NORIX_PCP.PARAMETROS SET UTILIZA_COLETA_AMOSTRA_LOTE = 1;"
         "UPDATE NORIX_PCP.PRE_ETIQUETA SET AMOSTRA = 'S' WHERE ID_PRE_ETIQUETA = 1001",
         codigo(10105, 1001), LeituraPreEtiqueta::kAmostra, 0},
        {"a sample already collected",
         "UPDATE NORIX_PCP.PARAMETROS SET UTILIZA_COLETA_AMOSTRA_LOTE = 1;"
         "UPDATE NORIX_PCP.PRE_ETIQUETA SET AMOSTRA = 'S', DATA_COLETA_AMOSTRA = CURRENT_TIMESTAMP "
         "WHERE ID_PRE_ETIQUETA = 1001",
         codigo(10105, 1001),
         {},
         1001},
        {"an alphanumeric key",
         "UPDATE NORIX_PCP.LINHA_PRODUCAO SET PRE_ETIQUETA_IDALFANUMERICO = 1 WHERE ID_LINHA_PRODUCAO = 7;"
         "UPDATE NORIX_PCP.PRE_ETIQUETA SET ID_ALFA = 'CX4A' WHERE ID_PRE_ETIQUETA = 1004",
         QStringLiteral("00CX4A   XXXXXXXXXX00012"),
         {},
         1004},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        db().beginWrite();
        if (QString::fromLatin1(c.preparo) == u"BOX")
            caixaDeOutroTerminal(1002);
        else
            for (const QString& sql : QString::fromLatin1(c.preparo).split(u';', Qt::SkipEmptyParts))
                db().execute(sql);
        db().commit();
        TF_ImpressaoEtiquetas& f = abre();
        bool aberto = false;
        lePreEtiqueta(
            [&](TF_LeituraPreEtiqueta& d) {
                le(d, c.lido);
                aberto = d.isVisible();
                EXPECT_EQ(d.edtEtiqueta->text(), c.lido);
                if (aberto)
                    d.btnCancelar->click();
            },
            c.recusa.isEmpty() ? QStringList{} : QStringList{c.recusa});
        seam_.verify();
        EXPECT_EQ(aberto, !c.recusa.isEmpty());
        EXPECT_EQ(f.estado.vPreEtiquetasID, c.id);
        if (c.id != 0) {
            EXPECT_EQ(f.Edit2->text(), QStringLiteral("10105"));
        }
        fecha();
        // The plant as the demo made it, for the next case.
        db().beginWrite();
        db().execute(QStringLiteral("DELETE FROM NORIX_PCP.PRODUCAO_AUTOMATICA"));
        db().execute(QStringLiteral("DELETE FROM NORIX_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 990001"));
        db().execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET UTILIZA_COLETA_AMOSTRA_LOTE = 0"));
        db().execute(QStringLiteral("UPDATE NORIX_PCP.LINHA_PRODUCAO SET PRE_ETIQUETA_IDALFANUMERICO = 0"));
        db().execute(
            QStringLiteral("UPDATE NORIX_PCP.PRE_ETIQUETA SET ID_TABELA_PCP = 0, AMOSTRA = 'N', "
                           "DATA_COLETA_AMOSTRA = NULL, ID_ALFA = NULL WHERE ID_PRE_ETIQUETA <> 1005"));
        db().commit();
    }
}

// A line that reads the pieces from a quantity label of their own: "&Confirmar" waits for product,
// id and a count above zero; a zero count is refused in the field.
TEST_P(StationPreEtiquetaTest, TheQuantityLabelIsReadBeforeConfirming) {
    db().execute(
        QStringLiteral("UPDATE NORIX_PCP.LINHA_PRODUCAO SET UTILIZA_PRE_ETQ_QUANTIDADE = 1 "
                       "WHERE ID_LINHA_PRODUCAO = 7"));
    // A product weighed by pre-label on this line, without pre-weighing: the count stays editable.
    db().execute(
        QStringLiteral("UPDATE NORIX_VEN.PRODUTO SET UTILIZA_PRE_PESAGEM = 0 WHERE CODIGO_PRODUTO = 10105"));
    TF_ImpressaoEtiquetas& f = abre();
    lePreEtiqueta(
        [&](TF_LeituraPreEtiqueta& d) {
            EXPECT_TRUE(d.edtQtdePecas->isEnabled());
            le(d, codigo(10105, 1001).left(19));  // the pre-label without its pieces
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(QApplication::focusWidget(), d.edtQtdePecas) << "the quantity label is read next";
            EXPECT_FALSE(d.btnConfirmar->isEnabled()) << "no pieces yet";
            QTest::keyClicks(d.edtQtdePecas, QStringLiteral("0"));
            QTest::keyClick(d.edtQtdePecas, Qt::Key_Return);
            QApplication::setActiveWindow(&d);  // back from the message
            EXPECT_EQ(QApplication::focusWidget(), d.edtQtdePecas) << "a zero count keeps the field";
            EXPECT_FALSE(d.btnConfirmar->isEnabled());
            d.edtQtdePecas->selectAll();
            QTest::keyClicks(d.edtQtdePecas, QStringLiteral("7"));
            QTest::keyClick(d.edtQtdePecas, Qt::Key_Return);
            EXPECT_TRUE(d.btnConfirmar->isEnabled());
            EXPECT_TRUE(d.isVisible()) << "without pre-weighing the operator confirms";
            d.btnConfirmar->click();
        },
        {LeituraPreEtiqueta::kQuantidadeZero});
    seam_.verify();
    EXPECT_EQ(f.estado.vPreEtiquetasID, 1001);
    EXPECT_EQ(f.estado.vPreEtiquetasQtdePecas, 7);
    EXPECT_EQ(f.AdrockSpinEdit1->value(), 7);
}

// A line whose pre-labels fix the order: the pre-label's order alone is in force and the order
// selector is off.
TEST_P(StationPreEtiquetaTest, ThePreLabelFixesTheOrderOnLinesThatSaySo) {
    db().execute(
        QStringLiteral("UPDATE NORIX_PCP.LINHA_PRODUCAO SET PRE_ETIQUETA_ID_TABELA_PCP = 1 "
                       "WHERE ID_LINHA_PRODUCAO = 7"));
    TF_ImpressaoEtiquetas& f = abre();
    lePreEtiqueta([&](TF_LeituraPreEtiqueta& d) { le(d, codigo(10105, 1005, QStringLiteral("08"))); });
    seam_.verify();
    EXPECT_EQ(f.estado.vPreEtiquetasID, 1005);
    EXPECT_EQ(f.estado.vIdTabelaPcP(), kOrdemHoje);
    EXPECT_FALSE(f.cmbPrioridadeOP->isEnabled());
    EXPECT_EQ(f.ordens->Q_OrdemProducao->recordCount(), 1) << "yesterday's order is no choice";
}

// The order label field of a line that locates its order by a scanned label: a plain number selects
// that order (its first item's product); "OP" + a 9-digit order + a product code (a boning weighing
// of that order's product) selects the order that consumed it and the product made of it; a label
// no order answers is refused and the field cleared.
TEST_P(StationPreEtiquetaTest, AnOrderLabelSelectsTheOrderAndProduct) {
    db().beginWrite();
    db().execute(
        QStringLiteral("UPDATE NORIX_PCP.LINHA_PRODUCAO SET LOCALIZA_OP_SAID_PROD_CODBARRA = 1 "
                       "WHERE ID_LINHA_PRODUCAO = 7"));
    // Ham (10101) of today's deboning order 1001 weighed into the conveyor's order 1007, whose belly
    // boxes (10105) are made of it.
    db().execute(
        QStringLiteral("INSERT INTO NORIX_PEC.PESAGEM_DESOSSA (ID_PESAGEM_DESOSSA, ID_ORDEM_PRODUCAO, "
                       "SEQUENCIAL_PRODUTO, PESO) VALUES (1, 1007, 1, 20)"));
    db().execute(
        QStringLiteral("INSERT INTO NORIX_PCP.SAIDA_PRODUCAO_PROCESSOS (ID_SAIDA_PRODUCAO_PROCESSOS, "
                       "ID_TABELA_PCP, SEQUENCIAL_PRODUTO, ID_PESAGEM_DESOSSA) VALUES (1, 1001, 1, 1)"));
    db().execute(
        QStringLiteral("INSERT INTO NORIX_PCP.FICHA_TECNICA_ITEM (ID_FICHA_TECNICA_ITEM, "
                       "SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_ITEM, ESPECIE) VALUES (1, 12, 1, 'M')"));
    db().commit();
    TF_ImpressaoEtiquetas& f = abre();
    ASSERT_TRUE(f.pnlEtiqueta->isVisible());
    const auto leEtiqueta = [&](const QString& texto) {
        tecla(Qt::Key_F7);
        EXPECT_EQ(QApplication::focusWidget(), f.edtEtiqueta);
        QTest::keyClicks(f.edtEtiqueta, texto);
        QTest::keyClick(f.edtEtiqueta, Qt::Key_Return);
    };
    const struct {
        const char* caso;
        QString lido;
        QString produto;  // empty: refused
        int ordem;
    } casos[] = {
        {"a plain order number", QStringLiteral("1007"), QStringLiteral("10101"), kOrdemHoje},
        {"a boning label of the consumed product", QStringLiteral("OP00000100110101"),
         QStringLiteral("10105"), kOrdemHoje},
        {"a boning label never weighed", QStringLiteral("OP00000100110102"), {}, 0},
        {"an order without items here", QStringLiteral("999999"), {}, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        if (!f.Edit2->isEnabled())
            tecla(Qt::Key_F1);  // production again after a refusal left the station idle
        if (c.produto.isEmpty())
            seam_.expectMessage(station::BuscaOrdemEtiqueta::kNaoLocalizada);
        leEtiqueta(c.lido);
        seam_.verify();
        EXPECT_TRUE(f.edtEtiqueta->text().isEmpty());
        if (c.produto.isEmpty())
            continue;
        EXPECT_EQ(f.Edit2->text(), c.produto);
        EXPECT_EQ(f.estado.vIdTabelaPcP(), c.ordem);
        EXPECT_EQ(f.ordens->ordemSelecionada(), c.ordem);
    }
}

NORIX_INSTANTIATE_BACKENDS(StationPreEtiquetaTest);

}  // namespace
}  // namespace norix::test
