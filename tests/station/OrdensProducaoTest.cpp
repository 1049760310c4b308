#include <gtest/gtest.h>

#include "ScriptedSeam.h"
#include "StationCoreFixture.h"

namespace norix::test {
namespace {

using station::OrdensProducao;

// The search for a product's order, as the product box runs it: the product typed is the
// product entered.
class OrdensProducaoTest : public StationCoreFixture {
protected:
    station::ResultadoLocalizacao localiza(const QString& codigo) {
        estado_.codigo_produto_new = codigo;
        ordens_->textoCaixaProduto = [codigo] { return codigo; };
        return ordens_->LocalizaOrdemProducao(codigo);
    }
    void horaInicioDia(const QString& hora) {
        execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET HORA_INICIO_DIA = :h"),
                {{QStringLiteral("h"),
                  QDateTime(QDate(2000, 1, 1), QTime::fromString(hora, QStringLiteral("HH:mm")))}});
    }
    QList<qint64> listaSeletor() {
        QList<qint64> ids;
        for (int i = 0; i < ordens_->Q_OrdemProducao->recordCount(); ++i)
            ids.append(ordens_->Q_OrdemProducao->value(i, 0).toLongLong());
        return ids;
    }
};

TEST(DiaProducao, BeforeTheStartOfTheDayIsYesterday) {
    const QDateTime manha(QDate(2026, 12, 15), QTime(4, 59));
    const struct {
        QString inicio;
        QDate dia;
    } casos[] = {{QString(), QDate(2026, 12, 15)},
                 {QStringLiteral("05:00"), QDate(2026, 12, 14)},
                 {QStringLiteral("04:59"), QDate(2026, 12, 15)},
                 {QStringLiteral("00:00"), QDate(2026, 12, 15)}};
    for (const auto& caso : casos)
        EXPECT_EQ(station::DiaProducao(manha, caso.inicio), caso.dia) << caso.inicio.toStdString();
}

// An order scheduled for the production day comes before an older one of higher priority; a
// generic order (no date) is an "up to today" order.
TEST_P(OrdensProducaoTest, TodaysScheduledOrderBeatsAnOlderOneOfHigherPriority) {
    ordem(500, kDesossa, 1, 3);  // three days ago, first priority
    item(1, 500, 1, 1);
    ordem(501, kDesossa, 9, 0);  // today, low priority
    item(2, 501, 1, 1);
    ordem(502, kDesossa, 0, QVariant());  // generic
    item(3, 502, 1, 1);
    horaInicioDia(QStringLiteral("00:00"));

    const auto resultado = localiza(QStringLiteral("10101"));
    EXPECT_FALSE(resultado.semOrdem);
    EXPECT_EQ(estado_.vIdTabelaPcP(), 501);
    EXPECT_EQ(estado_.generica, 0);
    EXPECT_EQ(candidatos(), (QList<qint64>{500, 501, 502}));
    // The selector lists every candidate by priority, the operator may choose; it shows the order
    // found, which is in force with its own item.
    EXPECT_EQ(listaSeletor(), (QList<qint64>{502, 500, 501}));
    EXPECT_TRUE(resultado.seletorHabilitado);
    EXPECT_EQ(ordens_->chaveSeletor.toLongLong(), 501);
    EXPECT_EQ(ordens_->ordemSelecionada(), 501);
    EXPECT_EQ(estado_.id_item_tabela_pcp_new(), QStringLiteral("2"));

    // A line that does not let the operator choose shows that order alone.
    execute(QStringLiteral("UPDATE NORIX_PCP.LINHA_PRODUCAO SET PERMITE_SELECIONAR_OP = 0"));
    naLinha(kDesossa);
    estado_.codigo_produto_old.clear();
    localiza(QStringLiteral("10101"));
    EXPECT_EQ(listaSeletor(), (QList<qint64>{501}));
    EXPECT_EQ(estado_.vIdTabelaPcP(), 501);
    EXPECT_EQ(estado_.id_item_tabela_pcp_new(), QStringLiteral("2"));
}

TEST_P(OrdensProducaoTest, BeforeTheStartOfTheDayYesterdaysOrdersComeFirst) {
    if (agora_.time() >= QTime(23, 59))
        GTEST_SKIP() << "the production day starts at 23:59 in this test";
    ordem(500, kDesossa, 1, 0);  // today
    item(1, 500, 1, 1);
    ordem(501, kDesossa, 5, 1);  // yesterday
    item(2, 501, 1, 1);
    horaInicioDia(QStringLiteral("23:59"));
    localiza(QStringLiteral("10101"));
    EXPECT_EQ(estado_.vIdTabelaPcP(), 501);

    horaInicioDia(QStringLiteral("00:00"));
    estado_.codigo_produto_old.clear();
    localiza(QStringLiteral("10101"));
    EXPECT_EQ(estado_.vIdTabelaPcP(), 500);
}

// On a processed-goods line the default search is ignored: priority decides. That line does not
// let the operator choose: the selector holds the first order only, and is off.
TEST_P(OrdensProducaoTest, ProcessedGoodsLinesUseThePrioritySearch) {
    naLinha(kIndustrializados);
    ordem(600, kIndustrializados, 1, 2);
    item(1, 600, 1, 2);
    ordem(601, kIndustrializados, 4, 0);
    item(2, 601, 1, 1);
    const auto resultado = localiza(QStringLiteral("10101"));
    EXPECT_EQ(estado_.vIdTabelaPcP(), 600);
    EXPECT_EQ(candidatos(), (QList<qint64>{600, 601}));
    EXPECT_EQ(listaSeletor(), (QList<qint64>{600}));
    EXPECT_FALSE(resultado.seletorHabilitado);
}

// With the choice allowed, the operator's order stays chosen while it is a candidate; the same
// product again does not compute the candidates again.
TEST_P(OrdensProducaoTest, TheOperatorsChoiceStaysWhileItIsACandidate) {
    ordem(500, kDesossa, 1, 0);
    item(1, 500, 1, 1);
    ordem(501, kDesossa, 2, 0);
    item(2, 501, 1, 1);
    item(3, 501, 2, 1);
    localiza(QStringLiteral("10101"));
    localiza(QStringLiteral("10101"));  // now with the item the first search chose
    ASSERT_EQ(listaSeletor(), (QList<qint64>{500, 501}));
    ordens_->escolheOrdem(1);
    ASSERT_EQ(ordens_->chaveSeletor.toLongLong(), 501);

    execute(QStringLiteral("DELETE FROM NORIX.CLAUSULA_IN WHERE CHAVE = 9 AND NUMERO = 500"));
    localiza(QStringLiteral("10101"));
    EXPECT_EQ(candidatos(), (QList<qint64>{501})) << "the same product reuses its candidates";
    EXPECT_EQ(ordens_->chaveSeletor.toLongLong(), 501);

    localiza(QStringLiteral("10102"));  // another product: only order 501 makes it
    EXPECT_EQ(candidatos(), (QList<qint64>{501}));
    EXPECT_EQ(ordens_->chaveSeletor.toLongLong(), 501);

    ordens_->LimpaCandidatos();  // a new line
    EXPECT_TRUE(candidatos().isEmpty());
    EXPECT_TRUE(ordens_->Q_OrdemProducao->isEmpty());
    EXPECT_EQ(ordens_->chaveSeletor.toLongLong(), 0);
}

// The selector's list tells whether the boxes of the order's item need their internal labels.
TEST_P(OrdensProducaoTest, TheListTellsWhetherInternalLabelsAreRequired) {
    ordem(500, kDesossa, 1, 0);
    item(1, 500, 1, 1);
    execute(QStringLiteral("UPDATE NORIX_PCP.ITEM_TABELA_PCP SET EXIGE_ETIQUETA_INTERNA = 1"));
    localiza(QStringLiteral("10101"));
    ASSERT_FALSE(ordens_->Q_OrdemProducao->isEmpty());
    EXPECT_EQ(ordens_->Q_OrdemProducao->asInteger(QStringLiteral("EXIGE_ETIQUETA_INTERNA")), 1);
}

// The candidates belong to the session that computed them: another terminal on the same
// database neither sees nor clears them.
TEST_P(OrdensProducaoTest, CandidatesArePrivateToTheSession) {
    ordem(500, kDesossa, 1, 0);
    item(1, 500, 1, 1);
    localiza(QStringLiteral("10101"));
    auto outra = connectAgain();
    outra->execute(QStringLiteral("DELETE FROM NORIX.CLAUSULA_IN WHERE CHAVE = 9"));
    EXPECT_EQ(outra->scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX.CLAUSULA_IN WHERE CHAVE = 9")).toInt(),
              0);
    EXPECT_EQ(candidatos(), (QList<qint64>{500}));
}

// A code that is no product is tried as an EAN: the product it names is put into the product box,
// whose exit handling searches again.
TEST_P(OrdensProducaoTest, AnEanTypedAsProductIsTranslated) {
    ordem(500, kDesossa, 1, 0);
    item(1, 500, 1, 1);
    QStringList traduzidos;
    ordens_->produtoTraduzido = [&](const QString& codigo) {
        traduzidos.append(codigo);
        localiza(codigo);
    };
    localiza(kEan);
    EXPECT_EQ(traduzidos, QStringList{QStringLiteral("10101")});
    EXPECT_EQ(estado_.vIdTabelaPcP(), 500);
    EXPECT_EQ(listaSeletor(), (QList<qint64>{500}));
}

TEST_P(OrdensProducaoTest, NoOrderForTheProductIsSaid) {
    ordem(500, kDesossa, 1, 0);
    item(1, 500, 1, 1, 100, QStringLiteral("P"));  // paused
    ordem(501, kMiudos, 1, 0);                     // another line
    item(2, 501, 1, 1);
    ScriptedSeam seam;
    seam.expectMessage(OrdensProducao::mensagemSemOrdem(QStringLiteral("10101")));
    const auto resultado = localiza(QStringLiteral("10101"));
    EXPECT_TRUE(resultado.semOrdem);
    EXPECT_EQ(estado_.vIdTabelaPcP(), -1);
}

// Production control lets only started orders through.
TEST_P(OrdensProducaoTest, ProductionControlKeepsOrdersThatAreNotStarted) {
    execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET UTILIZA_CONTROLE_PRODUCAO = 1"));
    ordem(500, kDesossa, 1, 0);
    item(1, 500, 1, 1);
    ordem(501, kDesossa, 2, 0);
    item(2, 501, 1, 1);
    execute(QStringLiteral(
                "UPDATE NORIX_PCP.HISTORICO_HORAS_TABELA_PCP SET DATA_FIM = :fim WHERE ID_TABELA_PCP = 500"),
            {{QStringLiteral("fim"), agora_}});
    EXPECT_EQ(valor(QStringLiteral(
                        "SELECT NORIX_PCP.PKG_HISTORICO_HORAS_TABELA_PCP_SITUACAO_TABELA_PCP(500) FROM DUAL"))
                  .toString(),
              QStringLiteral("Não Iniciada"));
    localiza(QStringLiteral("10101"));
    EXPECT_EQ(estado_.vIdTabelaPcP(), 501);
    EXPECT_EQ(candidatos(), (QList<qint64>{501}));
}

// An order made inactive after its candidates were computed is refused with its name.
TEST_P(OrdensProducaoTest, AnInactiveOrderIsRefused) {
    ordem(500, kDesossa, 1, 0);
    item(1, 500, 1, 1);
    localiza(QStringLiteral("10101"));
    localiza(QStringLiteral("10101"));  // now with the item the first search chose
    execute(QStringLiteral("UPDATE NORIX_PCP.TABELA_PCP SET SITUACAO = 'I' WHERE ID_TABELA_PCP = 500"));
    ScriptedSeam seam;
    seam.expectMessage(OrdensProducao::mensagemOrdemInativa(QStringLiteral("500 - OP 500")));
    const auto resultado = localiza(QStringLiteral("10101"));
    EXPECT_TRUE(resultado.ordemInativa);
    EXPECT_FALSE(resultado.semOrdem);
}

TEST_P(OrdensProducaoTest, WithoutTheProductionMovementTypeNothingIsSearched) {
    ordem(500, kDesossa, 1, 0);
    item(1, 500, 1, 1);
    execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET PRODUCAO = NULL"));
    ScriptedSeam seam;
    seam.expectMessage(station::ParametrosEstacao::mensagemSemProducao);
    localiza(QStringLiteral("10101"));
    EXPECT_EQ(estado_.vIdTabelaPcP(), -1);
    EXPECT_TRUE(candidatos().isEmpty());
}

TEST_P(OrdensProducaoTest, NothingIsSearchedDuringAReprint) {
    ordem(500, kDesossa, 1, 0);
    item(1, 500, 1, 1);
    estado_.Operacao = QStringLiteral("RE");
    EXPECT_TRUE(localiza(QStringLiteral("10101")).reimpressao);
    EXPECT_TRUE(candidatos().isEmpty());
}

// An item exactly at its quantity is concluded, by weight or by units; the order closes once
// no item is left to produce.
TEST_P(OrdensProducaoTest, AnItemAtItsQuantityClosesAndThenItsOrder) {
    ordem(500, kDesossa, 1, 0);
    item(1, 500, 1, 1, 30.5);  // kilograms
    item(2, 500, 2, 2, 2);     // units
    etiqueta(1, 500, 1, 1, 20.25);
    etiqueta(2, 500, 2, 2, 7.0);
    const QString situacaoItem =
        QStringLiteral("SELECT SITUACAO FROM NORIX_PCP.ITEM_TABELA_PCP WHERE ID_ITEM_TABELA_PCP = :i");
    const QString encerrada = QStringLiteral(
        "SELECT COUNT(*) FROM NORIX_PCP.TABELA_PCP WHERE ID_TABELA_PCP = 500 AND "
        "DATA_ENCERRAMENTO IS NOT NULL");

    ordens_->VerificaQuantidadeProduzida(1, QStringLiteral("10101"), 500);
    ordens_->VerificaQuantidadeProduzida(2, QStringLiteral("10102"), 500);
    EXPECT_EQ(valor(situacaoItem, {{QStringLiteral("i"), 1}}).toString(), QStringLiteral("A"));
    EXPECT_EQ(valor(situacaoItem, {{QStringLiteral("i"), 2}}).toString(), QStringLiteral("A"));

    etiqueta(3, 500, 1, 1, 10.25);  // 30.5 kg: exactly the quantity
    etiqueta(4, 500, 2, 2, 7.0);    // the second unit
    ordens_->VerificaQuantidadeProduzida(1, QStringLiteral("10101"), 500);
    EXPECT_EQ(valor(situacaoItem, {{QStringLiteral("i"), 1}}).toString(), QStringLiteral("C"));
    EXPECT_EQ(valor(encerrada).toInt(), 0) << "an item is left";

    ordens_->VerificaQuantidadeProduzida(2, QStringLiteral("10102"), 500);
    EXPECT_EQ(valor(situacaoItem, {{QStringLiteral("i"), 2}}).toString(), QStringLiteral("C"));
    EXPECT_EQ(valor(encerrada).toInt(), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.HISTORICO_HORAS_TABELA_PCP WHERE "
                                   "ID_TABELA_PCP = 500 AND DATA_FIM IS NULL"))
                  .toInt(),
              0);
}

// The last labels are those of this terminal for the order, newest first.
TEST_P(OrdensProducaoTest, TheSummaryShowsThisTerminalsLabelsNewestFirst) {
    ordem(500, kDesossa, 1, 0);
    item(1, 500, 1, 1);
    etiqueta(1, 500, 1, 1, 20.1);
    etiqueta(2, 500, 1, 1, 20.2, QStringLiteral("OUTRA"));
    etiqueta(3, 500, 1, 1, 20.3);
    ordens_->BuscaResumoProducao(500);
    const db::Query& resumo = *ordens_->Q_Resumo;
    ASSERT_EQ(resumo.recordCount(), 2);
    EXPECT_EQ(resumo.asString(QStringLiteral("NUMERO_CAIXA")), QStringLiteral("000000003"));
    EXPECT_EQ(resumo.value(1, resumo.fieldIndex(QStringLiteral("NUMERO_CAIXA"))).toString(),
              QStringLiteral("000000001"));
}

NORIX_INSTANTIATE_BACKENDS(OrdensProducaoTest);

}  // namespace
}  // namespace norix::test
