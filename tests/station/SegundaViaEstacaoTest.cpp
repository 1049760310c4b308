// The station's reprints without widgets, on both backends: which label F8 takes, what a second
// copy comes to against its limit, and the print request both hand to the label worker.
#include <gtest/gtest.h>

#include "ImpressaoEtiqueta.h"
#include "SegundaViaEstacao.h"
#include "StationCoreFixture.h"
#include "TestSupport.h"

namespace norix::test {
namespace {

using station::SegundaViaEstacao;

// Labels 700 (order 500) and 701 (order 501) of this terminal on the deboning line, with the
// order item's layouts 30 (primary, active) and 31 (secondary) and language 2.
class SegundaViaEstacaoTest : public StationCoreFixture {
protected:
    void SetUp() override {
        StationCoreFixture::SetUp();
        if (IsSkipped())
            return;
        for (const char* sql : {
                 "INSERT INTO NORIX_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO) VALUES (30, 'Caixa', 1)",
                 "INSERT INTO NORIX_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO) VALUES (31, 'Lateral', "
                 "1)",
                 "UPDATE NORIX_VEN.PRODUTO SET IMPRIMIR_ETIQUETA_PRODUCAO = 1",
                 "INSERT INTO NORIX_PCP.MOTIVO_SEGUNDA_VIA (ID_MOTIVO_SEGUNDA_VIA, DESCRICAO) VALUES (1, "
                 "'DANIFICADA')",
             })
            execute(QString::fromUtf8(sql));
        for (int o : {500, 501}) {
            ordem(o, kDesossa, 1, QVariant());
            item(o + 100, o, 1, 1);
            etiqueta(o + 200, o, o + 100, 1, 10);
        }
        execute(QStringLiteral("UPDATE NORIX_PCP.TABELA_PCP SET ORIGEM = 'P'"));
        execute(QStringLiteral(
            "UPDATE NORIX_PCP.ITEM_TABELA_PCP SET ID_LAYOUT_EXP = 30, ID_LAYOUT_EXP_SECUNDARIO = "
            "31, ID_IDIOMA = 2"));
        execute(QStringLiteral("UPDATE NORIX_PCP.LOTE_ENTRADA SET ID_LINHA_PRODUCAO = 1"));
        contexto_->portaImpressora = QStringLiteral("  127.0.0.1:9100 ");
        estado_.Origem = QStringLiteral("P");
        parametros_->abre(1, estado_);
        impressao_ =
            std::make_unique<station::ImpressaoEtiqueta>(*contexto_, estado_, *parametros_, dono_.get());
        copia_ =
            std::make_unique<SegundaViaEstacao>(*contexto_, estado_, *parametros_, *impressao_, dono_.get());
    }
    void TearDown() override {
        copia_.reset();
        impressao_.reset();
        StationCoreFixture::TearDown();
    }

    std::unique_ptr<station::ImpressaoEtiqueta> impressao_;
    std::unique_ptr<SegundaViaEstacao> copia_;
};

// F8 takes the newest production label of this terminal, of the current order (0: any) and of the
// order's origin; nothing else.
TEST_P(SegundaViaEstacaoTest, LastLabelIsThisTerminalsNewestOfTheOrder) {
    etiqueta(702, 500, 600, 1, 10, QStringLiteral("OUTRA"));  // newer, another terminal
    execute(QStringLiteral("UPDATE NORIX_PCP.LOTE_ENTRADA SET ID_LINHA_PRODUCAO = 1"));
    const struct {
        const char* caso;
        double ordem;
        QString origem;
        QString numero;  // empty: "Etiqueta Inexistente!"
    } casos[] = {
        {"order 500", 500, QStringLiteral("P"), QStringLiteral("000000700")},
        {"order 501", 501, QStringLiteral("P"), QStringLiteral("000000701")},
        {"no order found yet", -1, QStringLiteral("P"), {}},
        {"another origin", 500, QStringLiteral("M"), {}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        estado_.defineOrdem(caso.ordem, QStringLiteral("600"));
        estado_.Origem = caso.origem;
        const station::PassoUltimaEtiqueta passo = copia_->UltimaEtiqueta();
        EXPECT_EQ(copia_->numeroUltimaEtiqueta(), caso.numero);
        EXPECT_EQ(passo.imprime, !caso.numero.isEmpty());
        EXPECT_EQ(passo.mensagem,
                  caso.numero.isEmpty() ? SegundaViaEstacao::kEtiquetaInexistente : QString());
    }
}

// The print request of both reprints, field by field: no registration, no validation, no shelf,
// direct to the port, one label, marked as a copy, the label's number, layouts and language; only
// the second copy has a motive, both name the label's row and the terminal.
TEST_P(SegundaViaEstacaoTest, PrintRequestOfBothReprints) {
    estado_.defineOrdem(500, QStringLiteral("600"));
    ASSERT_TRUE(copia_->UltimaEtiqueta().imprime);
    const labels::TEtiqueta ultima =
        copia_->Requisicao(copia_->numeroUltimaEtiqueta(), false, QVariant(), nullptr, false);
    ASSERT_TRUE(copia_->SegundaVia(QStringLiteral("000000701")).imprime);
    estado_.idioma = 0;
    const labels::TEtiqueta segunda =
        copia_->Requisicao(QStringLiteral("000000701"), true, QStringLiteral(" 1 "), nullptr, false);
    for (const labels::TEtiqueta* e : {&ultima, &segunda}) {
        EXPECT_FALSE(e->geraLoteEntrada);
        EXPECT_FALSE(e->validaTesteira);
        EXPECT_FALSE(e->atualizaPrateleira);
        EXPECT_FALSE(e->usaSpoolImpressora);
        EXPECT_TRUE(e->seta2ViaImpressa);
        EXPECT_TRUE(e->imprimeTesteira);
        EXPECT_EQ(e->qtdEtiquetas, 1);
        EXPECT_EQ(e->portaImpressora, QStringLiteral("127.0.0.1:9100"));
        EXPECT_EQ(e->idLayoutImpressao, 30);
        EXPECT_EQ(e->idLayoutImpressaoSecundaria, 31);
        EXPECT_EQ(e->idIdioma.toInt(), 2) << "the label's language when the station has none";
        EXPECT_EQ(e->nomeTerminal, kTerminal);
        EXPECT_EQ(e->pesoLiquido, 0) << "the layout reads the box's own row";
    }
    EXPECT_EQ(ultima.numeroCaixa, QStringLiteral("000000700"));
    EXPECT_EQ(ultima.idLoteEntrada.toInt(), 700);
    EXPECT_TRUE(ultima.idMotivoSegundaVia.isNull());
    EXPECT_EQ(segunda.numeroCaixa, QStringLiteral("000000701"));
    EXPECT_EQ(segunda.idLoteEntrada.toInt(), 701);
    EXPECT_EQ(segunda.idMotivoSegundaVia.toInt(), 1);
}

// A second copy against its limit: only copies with a motive count; a label never marked prints
// once past the limit; an inactive layout stops the copy.
TEST_P(SegundaViaEstacaoTest, SecondCopyAgainstItsLimit) {
    const struct {
        const char* caso;
        QVariant limite;
        int comMotivo;
        int semMotivo;  // last-label reprints
        int marcada;
        bool imprime;
        int limiteMostrado;  // -1: no limit message
    } casos[] = {
        {"under the limit", 2, 1, 3, 1, true, -1},
        {"at the limit, marked", 2, 2, 0, 1, false, 2},
        {"at the limit, never marked", 2, 2, 0, 0, true, 2},
        {"no limit", QVariant(), 0, 0, 1, false, 0},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        execute(QStringLiteral("DELETE FROM NORIX_PCP.SEGUNDA_VIA"));
        execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET QUANTIDADE_SEGUNDA_VIA = :l"),
                {{QStringLiteral("l"), caso.limite}});
        parametros_->abre(1, estado_);
        execute(QStringLiteral("UPDATE NORIX_PCP.LOTE_ENTRADA SET SEGUNDA_VIA = :m"),
                {{QStringLiteral("m"), caso.marcada}});
        for (int i = 0; i < caso.comMotivo + caso.semMotivo; ++i)
            execute(
                QStringLiteral("INSERT INTO NORIX_PCP.SEGUNDA_VIA (ID_LOTE_ENTRADA, ID_MOTIVO_SEGUNDA_VIA, "
                               "ESTACAO) VALUES (700, :m, 'X')"),
                {{QStringLiteral("m"), i < caso.comMotivo ? QVariant(1) : QVariant()}});
        const station::PassoSegundaVia passo = copia_->SegundaVia(QStringLiteral("000000700"));
        EXPECT_EQ(passo.imprime, caso.imprime);
        EXPECT_EQ(passo.limite,
                  caso.limiteMostrado < 0
                      ? QString()
                      : SegundaViaEstacao::mensagemLimite(QStringLiteral("000000700"), caso.limiteMostrado));
        EXPECT_TRUE(passo.aviso.isEmpty());
    }
    execute(QStringLiteral("UPDATE NORIX_VEN.LAYOUT_EXP SET ATIVO = 0 WHERE ID_LAYOUT_EXP = 30"));
    const station::PassoSegundaVia inativo = copia_->SegundaVia(QStringLiteral("000000700"));
    EXPECT_EQ(inativo.aviso, SegundaViaEstacao::kTipoEtiquetaNaoInformado);
    EXPECT_FALSE(inativo.imprime);
    estado_.defineOrdem(500, QStringLiteral("600"));
    EXPECT_EQ(copia_->UltimaEtiqueta().aviso, SegundaViaEstacao::mensagemLayoutInativo(30));
}

NORIX_INSTANTIATE_BACKENDS(SegundaViaEstacaoTest);

}  // namespace
}  // namespace norix::test
