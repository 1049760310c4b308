#include <gtest/gtest.h>

#include "LeitorCodigoBarras.h"
#include "ScriptedSeam.h"
#include "StationCoreFixture.h"

#include <QSignalSpy>

namespace norix::station {
namespace {

// An internal label (22 digits) whose positions 11 to 18 hold product 10101.
const QString kEtiquetaInterna = QStringLiteral("1234567890000101010001");

class LeitorTeclado : public ::testing::Test {
protected:
    // Types `texto` into the box: each character, then the change it makes, `intervalo` ms apart.
    void digita(const QString& texto, int intervalo) {
        for (QChar k : texto) {
            if (!leitor.caractere(k).descarta)
                leitor.alteracao();
            seam.advance(intervalo);
        }
    }
    // Enter as a keyboard reader ends a code: the key goes down, then its character.
    ResultadoTecla enter() {
        const ResultadoTecla baixo = leitor.teclaPressionada(Qt::Key_Return);
        if (baixo.acao != AcaoLeitor::Nenhuma)
            return baixo;
        return leitor.caractere(u'\r');
    }

    test::ScriptedSeam seam;
    StationState estado;
    LeitorCodigoBarras leitor{estado};
};

// A reader types its EAN within the interval and finishes with Enter: one code, letters dropped.
// Typing by hand is slower: each entry is wiped when the interval runs out, and an Enter after it
// looks nothing up.
TEST_F(LeitorTeclado, BarcodeLineTellsAScanFromTyping) {
    leitor.porCodigoBarras = [] { return true; };
    QSignalSpy expiradas(&leitor, &LeitorCodigoBarras::leituraExpirada);
    EXPECT_TRUE(leitor.caractere(u'a').descarta);
    digita(QStringLiteral("78912x34567895"), 10);
    ResultadoTecla lido = enter();
    EXPECT_EQ(lido.acao, AcaoLeitor::LocalizaEAN13);
    EXPECT_EQ(lido.codigo, QStringLiteral("7891234567895"));
    EXPECT_TRUE(leitor.caractere(u'\r').descarta) << "Enter never reaches the box";
    EXPECT_EQ(expiradas.count(), 0);
    leitor.TimerLeitorUSB->stop();
    estado.codigoEAN13Lido.clear();

    expiradas.clear();
    estado.codigoEAN13LidoOld = QStringLiteral("7891234567895");
    estado.codigo_produto_old = QStringLiteral("10101");
    digita(QStringLiteral("789"), 250);
    EXPECT_EQ(expiradas.count(), 3);
    lido = enter();
    EXPECT_EQ(lido.acao, AcaoLeitor::LocalizaEAN13);
    EXPECT_EQ(lido.codigo, QString()) << "no code is left of slow typing";
    EXPECT_EQ(estado.codigoEAN13LidoOld, QString());
    EXPECT_EQ(estado.codigo_produto_old, QString());
}

// On other lines the keys pass to the box; a 22-digit internal label (plain or as a QR code
// between "=" and "&") names its product on Enter, anything else is a plain Enter.
TEST_F(LeitorTeclado, InternalLabelsAndQrCodes) {
    const struct {
        const char* caso;
        QString teclas;
        QString produtoLido;
        AcaoLeitor acao;
        QString codigo;
    } casos[] = {
        {"internal label", kEtiquetaInterna, {}, AcaoLeitor::EtiquetaInterna, QStringLiteral("10101")},
        {"QR code", u'=' + kEtiquetaInterna + u'&', {}, AcaoLeitor::EtiquetaInterna, QStringLiteral("10101")},
        {"digits after the QR code",
         u'=' + kEtiquetaInterna + QStringLiteral("&99"),
         {},
         AcaoLeitor::EtiquetaInterna,
         QStringLiteral("10101")},
        {"QR code with text",
         QStringLiteral("=A") + kEtiquetaInterna + u'&',
         {},
         AcaoLeitor::EtiquetaInterna,
         QStringLiteral("10101")},
        {"too short", kEtiquetaInterna.left(21), {}, AcaoLeitor::Enter, {}},
        {"a typed product", QStringLiteral("10101"), {}, AcaoLeitor::Enter, {}},
        {"labels of the same product read", kEtiquetaInterna, QStringLiteral("10101"),
         AcaoLeitor::EtiquetaInterna, QStringLiteral("10101")},
        {"labels of another product read", kEtiquetaInterna, QStringLiteral("10102"),
         AcaoLeitor::EtiquetaDeOutroProduto, QStringLiteral("10101")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        // The internal labels the station read for the box so far.
        estado.etiquetaInterna.clear();
        if (!caso.produtoLido.isEmpty())
            estado.etiquetaInterna.append({1, caso.produtoLido.toDouble(), QStringLiteral("I1")});
        for (QChar k : caso.teclas)
            EXPECT_FALSE(leitor.caractere(k).descarta);
        const ResultadoTecla lido = enter();
        EXPECT_TRUE(lido.descarta);
        EXPECT_EQ(lido.acao, caso.acao);
        EXPECT_EQ(lido.codigo, caso.codigo);
        EXPECT_EQ(lido.produtoLido,
                  caso.acao == AcaoLeitor::EtiquetaDeOutroProduto ? caso.produtoLido : QString());
        EXPECT_EQ(estado.codigoProtudoEtiquetaInterna, QString()) << "every Enter starts a new code";
        EXPECT_FALSE(estado.v_utilizaQRCODE);
    }
    digita(QStringLiteral("123"), 500);
    EXPECT_EQ(seam.activeTimers(), 0) << "typing is not timed on these lines";
}

TEST(LeitorSerial, PacketsAreTrimmedAndLoseTheirNuls) {
    const struct {
        QString pacote;
        QString codigo;
    } casos[] = {
        {QStringLiteral(" 7891234567895\r\n"), QStringLiteral("7891234567895")},
        {QStringLiteral("#7891234#567895#").replace(u'#', QChar(0)), QStringLiteral("7891234567895")},
        {QStringLiteral("    "), QString()},
        {QString(QChar(0)), QString()},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(LimpaPacoteLeitor(caso.pacote), caso.codigo) << caso.pacote.toStdString();
}

using ProdutoDoEAN13Test = test::StationCoreFixture;

// Only an EAN-13 registered for the line's company names a product.
TEST_P(ProdutoDoEAN13Test, FindsTheCompanysEan13) {
    execute(
        QStringLiteral("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (2, 'Filial')"));
    execute(
        QStringLiteral("INSERT INTO NORIX_VEN.PRODUTO_EAN (SEQUENCIAL_PRODUTO, CODIGO_EMPRESA, CODIGO_EAN, "
                       "PADRAO) VALUES (2, 2, '7890000000017', '13'), (2, 1, '17890000000014', '14')"));
    const struct {
        int empresa;
        QString ean;
        QString produto;
    } casos[] = {
        {1, kEan, QStringLiteral("10101")},
        {2, kEan, QString()},
        {2, QStringLiteral("7890000000017"), QStringLiteral("10102")},
        {1, QStringLiteral("7890000000017"), QString()},
        {1, QStringLiteral("17890000000014"), QString()},
        {1, QStringLiteral("789123456789"), QString()},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(ProdutoDoEAN13(caso.empresa, caso.ean), caso.produto)
            << caso.empresa << ' ' << caso.ean.toStdString();
}

NORIX_INSTANTIATE_BACKENDS(ProdutoDoEAN13Test);

}  // namespace
}  // namespace norix::station
