// The station's print request on both backends: the label record filled from the station's
// state, the product and order, the line and the parameters; the label number; the layouts.
#include <gtest/gtest.h>

#include "ImpressaoEtiqueta.h"
#include "ScriptedSeam.h"
#include "StationCoreFixture.h"
#include "routines/SuiteRoutines.h"

namespace norix::test {
namespace {

using station::ImpressaoEtiqueta;
using station::TelaEtiqueta;

TEST(Arredonda3, HalvesAwayFromZero) {
    const struct {
        double valor;
        double esperado;
    } casos[] = {{1.0005, 1.001}, {-1.0005, -1.001}, {2.0004, 2.0}, {12.3456, 12.346}, {0.1 + 0.2, 0.3}};
    for (const auto& c : casos)
        EXPECT_DOUBLE_EQ(station::Arredonda3(c.valor), c.esperado) << c.valor;
}

// Each tare input is rounded to three decimals before it is combined, so the expected tare is
// 1.235 - 0.1 - 0.011 + 0.5 = 1.624 rather than a sum of the raw values.
TEST(CalculaPesos, TareRoundsEachStepAndReturnSplitsByPiece) {
    station::StationState s;
    s.Peso_Gravar = 10;
    s.p_tara = 1.2345;  // 1.235
    s.p_pesoCarretilha = 0.1004;
    s.p_pesoGancheira = 0.0105;  // 0.011
    s.peso_embalagem_agregado = 0.0;
    s.taraAgregada = 0.5;
    s.tara_embalagem = 0.2;
    s.peso_embalagem_externa = 0.3;
    s.p_quantidade = 7;
    const auto normal = station::CalculaPesos(s);
    EXPECT_DOUBLE_EQ(normal.tara, 1.235 - 0.1 - 0.011 + 0.5);
    EXPECT_DOUBLE_EQ(normal.pesoBruto, 10.5);
    EXPECT_EQ(normal.qtdPC, 7);
    // Passing a piece count divides every weight by it and sets the piece count to 1: 10 / 4 = 2.5
    // net, 10.5 / 4 = 2.625 gross, 1.624 / 4 = 0.406 tare, 0.2 / 4 = 0.05 and 0.3 / 4 = 0.075.
    const auto porPeca = station::CalculaPesos(s, 4);
    EXPECT_DOUBLE_EQ(porPeca.pesoLiquido, 2.5);
    EXPECT_DOUBLE_EQ(porPeca.pesoBruto, 2.625);
    EXPECT_DOUBLE_EQ(porPeca.tara, 0.406);  // 1.624 / 4
    EXPECT_DOUBLE_EQ(porPeca.taraEmbalagem, 0.05);
    EXPECT_DOUBLE_EQ(porPeca.taraCaixa, 0.075);
    EXPECT_EQ(porPeca.qtdPC, 1);
}

// A product (10101) under order 500, item 600, with a material layout, order layouts and a lot
// parameter; the station on the deboning line of plant code 7.
class ImpressaoEtiquetaTest : public StationCoreFixture {
protected:
    // The parameters are opened only after the line, product, lot and layout rows exist, so the
    // station state reads the seeded values.
    void SetUp() override {
        StationCoreFixture::SetUp();
        // A skipped backend returns here before any SQL runs, so no test body touches an
        // unprepared database.
        if (IsSkipped())
            return;
        // Company 1's label-number row starts with a NULL mask and prints the company. Lot 42
        // (parameter 3) validates weight. Lot 43 (parameter 4) is a raw-material return.
        for (const char* sql : {
                 "UPDATE NORIX_PCP.LINHA_PRODUCAO SET CODIGO_FABRICA = '7'",
                 "INSERT INTO NORIX_PCP.PARAMETRO_NUMERO_ETIQUETA (CODIGO_EMPRESA, FORMATO_NUMERO_CAIXA, "
                 "IMPRIME_EMPRESA) VALUES (1, NULL, 1)",
                 "UPDATE NORIX_FIS.EMPRESA SET SIF = '1234' WHERE CODIGO_EMPRESA = 1",
                 "INSERT INTO NORIX_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO) VALUES (10, 'Material', "
                 "1)",
                 "INSERT INTO NORIX_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO) VALUES (20, 'Ordem', 1)",
                 "INSERT INTO NORIX_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO) VALUES (21, "
                 "'Reprocesso', 1)",
                 "INSERT INTO NORIX_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO) VALUES (22, 'Segunda', "
                 "1)",
                 "INSERT INTO NORIX_MAT.MATERIAL (CODIGO_MATERIAL, DESCRICAO, ID_LAYOUT_EXP) VALUES (1, "
                 "'Carne', 10)",
                 "UPDATE NORIX_VEN.PRODUTO SET CODIGO_MATERIAL = 1, IMPRIMIR_ETIQUETA_PRODUCAO = 1, "
                 "DIAS_VALIDADE = 90, DIAS_CONGELAMENTO = 2, SEXO = 'F', QTD_MINIMA_PECAS = 2, "
                 "QTD_MAXIMA_PECAS = 20, RETORNO_MP_ETIQUETA_POR_PECA = 1 WHERE SEQUENCIAL_PRODUTO = 1",
                 "INSERT INTO NORIX_PCP.PARAMETRO_LOTE (ID_PARAMETRO_LOTE, CODIGO_EMPRESA, NUMERO_LOTE, "
                 "VALIDA_PESO, RETORNO_MATERIA_PRIMA) VALUES (3, 1, 42, 1, 0)",
                 "INSERT INTO NORIX_PCP.PARAMETRO_LOTE (ID_PARAMETRO_LOTE, CODIGO_EMPRESA, NUMERO_LOTE, "
                 "VALIDA_PESO, RETORNO_MATERIA_PRIMA) VALUES (4, 1, 43, 0, 1)",
             })
            execute(QString::fromUtf8(sql));
        ordem(500, kDesossa, 1, QVariant());
        item(600, 500, 1, 1);
        // The UPDATE has no WHERE clause, so every item gets primary 20, reprocess 21 and
        // secondary 22. The Layouts test depends on those three ids.
        execute(
            QStringLiteral("UPDATE NORIX_PCP.ITEM_TABELA_PCP SET ID_LAYOUT_EXP = 20, "
                           "ID_LAYOUT_EXP_REPROCESSO = 21, ID_LAYOUT_EXP_SECUNDARIO = 22"));
        naLinha(kDesossa);
        ASSERT_TRUE(parametros_->abre(1, estado_));
        estado_.tipo_movimento = 101;  // as the set-up leaves them
        estado_.vEmpresaEtiqueta = QStringLiteral("7");
        // The tests change estado_ after this point, for example to reprocess or reprint, and
        // expect the record to reflect those changes.
        impressao_ = std::make_unique<ImpressaoEtiqueta>(*contexto_, estado_, *parametros_, dono_.get());
        // Inactive-layout messages are collected here instead of being shown, so the Layouts test
        // can compare them exactly.
        impressao_->avisaLayoutInativo = [this](const QString& texto) { avisos_ << texto; };
        // The join adds the item's table and item ids to the product row, giving idTabelaPcp 500
        // and idItemTabelaPcp 600. The query selects no sales-order column.
        produto_ = new db::Query(db::kDataBase, dono_.get());
        produto_->setSql(
            QStringLiteral("SELECT P.*, I.ID_TABELA_PCP, I.ID_ITEM_TABELA_PCP FROM NORIX_VEN.PRODUTO P "
                           "JOIN NORIX_PCP.ITEM_TABELA_PCP I ON I.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO "
                           "WHERE I.ID_ITEM_TABELA_PCP = 600"));
        produto_->open();
        tela_.produto = QStringLiteral("10101");
        tela_.detalhesProduto = produto_;
        tela_.lote = QStringLiteral("42");
        // The surrounding spaces are deliberate: the record is expected to carry the port trimmed.
        contexto_->portaImpressora = QStringLiteral(" 127.0.0.1:9100 ");
        estado_.Peso_Gravar = 12.5;
        estado_.p_tara = 0.8;
        estado_.p_quantidade = 6;
        // Both dates are hoje_, so validity is expected at hoje_ + 90 days and freezing at hoje_ +
        // 2, following the product's DIAS_VALIDADE and DIAS_CONGELAMENTO.
        estado_.p_data = hoje_.date();
        estado_.DataDiaProducao = hoje_.date();
        estado_.generica = 0;
        // The string "3" selects PARAMETRO_LOTE row 3, which the record reports as idParametroLote
        // 3.
        estado_.parametro_lote = QStringLiteral("3");
    }

    // An empty number asks the request to take one from the sequence. On failure the expectation
    // is recorded and a default record is returned, so the caller's other checks still run.
    labels::TEtiqueta prepara(const QString& numero = {}, int qtd = 1) {
        auto e = impressao_->PreparaEtiqueta(qtd, numero, false, tela_);
        EXPECT_TRUE(e.has_value());
        return e.value_or(labels::TEtiqueta{});
    }
    // Reading the sequence consumes a value. A before/after pair therefore differs by 1 when
    // nothing else drew a number, and by 2 when the code under test drew one.
    qint64 proximoNumero() { return db().nextSequenceValue(QStringLiteral("NORIX_PCP.SQ_NUMERO_CAIXA")); }

    ScriptedSeam seam_;
    std::unique_ptr<ImpressaoEtiqueta> impressao_;
    db::Query* produto_ = nullptr;
    TelaEtiqueta tela_;
    QStringList avisos_;
};

TEST_P(ImpressaoEtiquetaTest, FillsTheRecordFromTheStationState) {
    const labels::TEtiqueta e = prepara();
    EXPECT_TRUE(e.geraLoteEntrada);
    EXPECT_TRUE(e.validaTesteira);
    EXPECT_TRUE(e.imprimeTesteira);
    EXPECT_FALSE(e.usaSpoolImpressora);
    EXPECT_DOUBLE_EQ(e.pesoLiquido, 12.5);
    EXPECT_DOUBLE_EQ(e.tara, 0.8);
    EXPECT_EQ(e.qtdPC, 6);
    EXPECT_EQ(e.codigoProduto, QStringLiteral("10101"));
    EXPECT_EQ(e.sequencialProduto, 1);
    EXPECT_EQ(e.idTabelaPcp.toInt(), 500);
    EXPECT_EQ(e.idItemTabelaPcp.toInt(), 600);
    EXPECT_TRUE(e.idOrdemVenda.isNull()) << "the product query has no sales order";
    EXPECT_EQ(e.idLinhaProducao, kDesossa);
    EXPECT_EQ(e.codigoFabricaCodBar, QStringLiteral("7"));
    EXPECT_EQ(e.codigoSif, QStringLiteral("1234"));
    EXPECT_EQ(e.portaImpressora, QStringLiteral("127.0.0.1:9100"));
    EXPECT_EQ(e.idLayoutImpressao, 20);
    EXPECT_EQ(e.idLayoutImpressaoSecundaria, 22);
    EXPECT_EQ(e.numeroLote, 42);
    EXPECT_TRUE(e.validaPesoMinimoMaximo);
    EXPECT_TRUE(estado_.validaPesoMinimoMaximo);
    EXPECT_EQ(e.qtdPcMinima, 2);
    EXPECT_EQ(e.qtdPcMaxima, 20);
    EXPECT_EQ(e.idParametroLote, 3);
    EXPECT_TRUE(e.OrdemProducaoGenerica);
    EXPECT_EQ(e.producao, 1) << "production operation";
    EXPECT_EQ(e.especieMovimento, QStringLiteral("PRD"));
    EXPECT_EQ(e.tipoMovimento, 101);
    EXPECT_EQ(e.dataImpressa, hoje_);
    EXPECT_EQ(e.dataValidade, hoje_.addDays(90));
    EXPECT_EQ(e.dataCongelamento.toDateTime(), hoje_.addDays(2));
    EXPECT_EQ(e.sexo.toString(), QStringLiteral("F"));
    EXPECT_EQ(e.nomeTerminal, kTerminal);
    EXPECT_FALSE(e.etiquetaRetornoMateriaPrima);
    // Only the reclassification species was left empty, and it is expected to come back as RCL.
    EXPECT_EQ(estado_.v_especieReclassificacao, QStringLiteral("RCL")) << "empty species take their default";
    EXPECT_EQ(estado_.utiliza_rendimento.toInt(), 0) << "not configured reads as 0";
}

TEST_P(ImpressaoEtiquetaTest, ReprocessingTakesTheReprocessSpeciesAndMovement) {
    // Clearing the reprocess species checks its default. The movement type moves from the 101 set
    // in SetUp to 102.
    estado_.reprocessa = true;
    estado_.v_especieReprocessamento.clear();
    estado_.id_lote_anterior = 77;
    const labels::TEtiqueta e = prepara();
    EXPECT_EQ(e.especieMovimento, QStringLiteral("REP"));
    EXPECT_EQ(e.tipoMovimento, 102);
    EXPECT_EQ(e.reprocessamento, 1);
    EXPECT_EQ(e.idLoteAnteriorRep.toInt(), 77);
}

TEST_P(ImpressaoEtiquetaTest, EmptyProductFieldTakesNoNumber) {
    const qint64 antes = proximoNumero();
    tela_.produto = QStringLiteral("  ");
    // A product field of only spaces is refused before numbering. The sequence therefore advanced
    // only through proximoNumero's own read.
    EXPECT_FALSE(impressao_->PreparaEtiqueta(1, {}, false, tela_).has_value());
    EXPECT_EQ(proximoNumero(), antes + 1);
}

// Each case sets company 1's mask and print-company flag. It then compares the generated number
// with a pattern built from the sequence value the call is expected to draw.
TEST_P(ImpressaoEtiquetaTest, LabelNumbers) {
    const struct {
        const char* caso;
        const char* formato;
        int imprimeEmpresa;
        const char* dado;
        bool linhaFechada;
        const char* esperado;  // %1 = the sequence value in nine digits
    } casos[] = {
        {"empty mask with the plant code", nullptr, 1, "", false, "%1007"},
        {"mask without the plant code", "00-000000", 0, "", false, "%2"},
        {"given number", nullptr, 1, "ABC123", false, "ABC123"},
        {"line list closed: the current company", nullptr, 0, "", true, "%1"},
    };
    // Company 2 prints no company code. It is seen only when the line list is closed and the
    // current company, set to 2 here, is used instead of the line's.
    execute(
        QStringLiteral("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (2, 'Filial')"));
    execute(
        QStringLiteral("INSERT INTO NORIX_PCP.PARAMETRO_NUMERO_ETIQUETA (CODIGO_EMPRESA, IMPRIME_EMPRESA) "
                       "VALUES (2, 0)"));
    suite::setEmpresa(db(), 2);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        naLinha(kDesossa);
        execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETRO_NUMERO_ETIQUETA SET FORMATO_NUMERO_CAIXA = :f, "
                               "IMPRIME_EMPRESA = :i WHERE CODIGO_EMPRESA = 1"),
                {{QStringLiteral("f"), c.formato ? QVariant(QString::fromUtf8(c.formato)) : QVariant()},
                 {QStringLiteral("i"), c.imprimeEmpresa}});
        // Kept between boxes, the label-number parameters are read again with the station's.
        parametros_->abre(contexto_->empresa(), estado_);
        // With the line list closed the plant code is unavailable. The expected number is then the
        // bare nine-digit sequence, following company 2's IMPRIME_EMPRESA of 0.
        if (c.linhaFechada)
            linhas_->close();
        const qint64 antes = proximoNumero();
        const QString numero =
            impressao_->NumeroEtiqueta(QString::fromUtf8(c.dado), impressao_->abreParametroNumero());
        const qint64 s = antes + 1;
        QString esperado = QString::fromUtf8(c.esperado);
        // For example, s = 42 gives 000000042. The first case appends 007, the plant code in three
        // digits, to give 000000042007.
        esperado.replace(QStringLiteral("%1"), QStringLiteral("%1").arg(s, 9, 10, QLatin1Char('0')));
        // The mask 00-000000 splits the nine-digit value into two and six digits. For s = 1234567
        // that is 01-234567.
        esperado.replace(QStringLiteral("%2"), QStringLiteral("%1-%2")
                                                   .arg(s / 1000000, 2, 10, QLatin1Char('0'))
                                                   .arg(s % 1000000, 6, 10, QLatin1Char('0')));
        EXPECT_EQ(numero, esperado);
        // A given number such as ABC123 is returned as is and draws nothing, so the sequence moves
        // only through proximoNumero.
        const bool usouSequencia = *c.dado == '\0';
        EXPECT_EQ(proximoNumero(), antes + (usouSequencia ? 2 : 1));
    }
}

// PR takes the item's layouts. RP takes the reprocess layout 21 only when
// INFORMAR_LAYOUT_REPROCESSO is 1. RE takes the material's layout 10. An inactive secondary yields
// 0.
TEST_P(ImpressaoEtiquetaTest, Layouts) {
    const struct {
        const char* caso;
        const char* operacao;
        int informarReprocesso;
        int materialAtivo;
        int secundarioAtivo;
        double primario;
        double secundario;
        bool aviso;
    } casos[] = {
        {"production: the item's layouts", "PR", 1, 1, 1, 20, 22, false},
        {"reprocessing asks for the item's reprocess layout", "RP", 1, 1, 1, 21, 22, false},
        {"reprocessing without the parameter", "RP", 0, 1, 1, 20, 22, false},
        {"reprint: the material's layout", "RE", 1, 1, 1, 10, 22, false},
        {"inactive material layout is told and still used", "RE", 1, 0, 1, 10, 22, true},
        {"inactive secondary layout prints only the primary", "PR", 1, 1, 0, 20, 0, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        avisos_.clear();
        execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET INFORMAR_LAYOUT_REPROCESSO = :p"),
                {{QStringLiteral("p"), c.informarReprocesso}});
        execute(QStringLiteral("UPDATE NORIX_VEN.LAYOUT_EXP SET ATIVO = :a WHERE ID_LAYOUT_EXP = 10"),
                {{QStringLiteral("a"), c.materialAtivo}});
        execute(QStringLiteral("UPDATE NORIX_VEN.LAYOUT_EXP SET ATIVO = :a WHERE ID_LAYOUT_EXP = 22"),
                {{QStringLiteral("a"), c.secundarioAtivo}});
        // The parameters are reopened on every case so that each case's PARAMETROS and layout
        // updates take effect.
        ASSERT_TRUE(parametros_->abre(1, estado_));
        estado_.Operacao = QString::fromUtf8(c.operacao);
        const labels::TEtiqueta e = prepara();
        EXPECT_EQ(e.idLayoutImpressao, c.primario);
        EXPECT_EQ(e.idLayoutImpressaoSecundaria, c.secundario);
        // Only an inactive material layout produces a message, exactly one naming layout 10. That
        // layout is still used as the primary.
        EXPECT_EQ(avisos_,
                  c.aviso ? QStringList{ImpressaoEtiqueta::mensagemLayoutInativo(10)} : QStringList{});
    }
    EXPECT_EQ(ImpressaoEtiqueta::mensagemLayoutInativo(10),
              QStringLiteral("Layout (10) encontra-se Inativo! Alterar o layout no Produto Origem para "
                             "prosseguir com a copia!"));
}

// Lot 43 maps to the raw-material-return parameter with VALIDA_PESO 0. The 10 kg becomes four
// labels of 2.5 kg and one piece each, and the record keeps the total of 10.
TEST_P(ImpressaoEtiquetaTest, RawMaterialReturnSplitsTheWeightByPiece) {
    tela_.lote = QStringLiteral("43");
    tela_.pecas = 4;
    estado_.Peso_Gravar = 10;
    const labels::TEtiqueta e = prepara({}, 4);
    EXPECT_TRUE(e.etiquetaRetornoMateriaPrima);
    EXPECT_DOUBLE_EQ(e.pesoLiquido, 2.5);
    EXPECT_EQ(e.qtdPC, 1);
    EXPECT_DOUBLE_EQ(e.pesoRetornoMateriaPrima, 10);
    EXPECT_EQ(e.qtdeEtiquetaRetorno, 4);
    EXPECT_FALSE(e.validaPesoMinimoMaximo);
}

// Turning off the product's production label drops both testeira flags. Reprint mode gives no
// shelf update even though shelf control and production storage are on.
TEST_P(ImpressaoEtiquetaTest, ProductNotPrintedAndPrintOnly) {
    execute(QStringLiteral("UPDATE NORIX_VEN.PRODUTO SET IMPRIMIR_ETIQUETA_PRODUCAO = 0"));
    estado_.reimpressao = true;
    estado_.controla_prateleira = true;
    execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET UTILIZA_ESTOCAGEM_PRODUCAO = 1"));
    ASSERT_TRUE(parametros_->abre(1, estado_));
    const labels::TEtiqueta e = prepara();
    EXPECT_FALSE(e.imprimeTesteira);
    EXPECT_FALSE(e.validaTesteira);
    EXPECT_FALSE(e.atualizaPrateleira) << "no shelf in print-only mode";
}

TEST_P(ImpressaoEtiquetaTest, ShelfAndReceptionOrigin) {
    execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET UTILIZA_ESTOCAGEM_PRODUCAO = 1"));
    // This setting makes the line require a reception order. naLinha runs again afterwards so the
    // line is read with it.
    execute(QStringLiteral("UPDATE NORIX_PCP.LINHA_PRODUCAO SET OBRIGA_ORDEM_RECEBIMENTO_OP = 1"));
    // Production order 1 ties table 500 to reception 88 with traced item 0. The record reports 0
    // as a null traced item, not as id 0.
    execute(
        QStringLiteral("INSERT INTO NORIX_PCP.ORDEM_PRODUCAO (ID_ORDEM_PRODUCAO, ID_TABELA_PCP, "
                       "ID_RECEPCAO_PRODUTO, ID_RECEPCAO_ITEM_RASTREADO) VALUES (1, 500, 88, 0)"));
    naLinha(kDesossa);
    ASSERT_TRUE(parametros_->abre(1, estado_));
    estado_.controla_prateleira = true;
    estado_.tipo_prateleira = QStringLiteral("P");
    const labels::TEtiqueta e = prepara();
    EXPECT_TRUE(e.atualizaPrateleira);
    EXPECT_EQ(e.tipoPrateleira, QStringLiteral("P"));
    EXPECT_EQ(e.idRecepcaoOrigem.toInt(), 88);
    EXPECT_TRUE(e.idRastreioOrigem.isNull()) << "0 is no traced item";
}

// The parameterized tests run once for each backend the macro instantiates.
NORIX_INSTANTIATE_BACKENDS(ImpressaoEtiquetaTest);

}  // namespace
}  // namespace norix::test
