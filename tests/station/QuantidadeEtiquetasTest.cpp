// The label quantity of "Múltiplas Etiquetas" on both backends, without widgets: the company's
// maximum, the checks of "&Imprimir" in their order, and the series' job from its start to its
// reported end (a job state as the label worker hands it out).
#include <gtest/gtest.h>

#include "QuantidadeEtiquetas.h"
#include "StationCoreFixture.h"

namespace norix::test {
namespace {

using station::QuantidadeEtiquetas;

class QuantidadeEtiquetasTest : public StationCoreFixture {
protected:
    void SetUp() override {
        StationCoreFixture::SetUp();
        if (IsSkipped())
            return;
        quantidade_ = std::make_unique<QuantidadeEtiquetas>(estado_, dono_.get());
    }
    void TearDown() override {
        quantidade_.reset();
        StationCoreFixture::TearDown();
    }
    std::optional<int> abre(const QVariant& maximo, qint64 ordem = 500) {
        execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET QUANTIDADE_MAX_ETIQ_MULTIPLA = :m"),
                {{QStringLiteral("m"), maximo}});
        return quantidade_->Abre(contexto_->empresa(), ordem);
    }
    std::unique_ptr<QuantidadeEtiquetas> quantidade_;
};

// The maximum (0 or none: no limit) opens the field and bounds the quantity; "&Imprimir" refuses
// more than the maximum first, then a series still printing, then no quantity.
TEST_P(QuantidadeEtiquetasTest, TheCompanysMaximumAndTheChecksOfImprimir) {
    const struct {
        const char* caso;
        QVariant maximo;
        std::optional<int> campo;
        double quantidade;
        bool emAndamento;
        QString recusa;
    } casos[] = {
        {"within the maximum", 50, 50, 50, false, QString()},
        {"over the maximum", 50, 50, 60, false, QuantidadeEtiquetas::mensagemMaximo(50)},
        {"over the maximum while printing", 50, 50, 60, true, QuantidadeEtiquetas::mensagemMaximo(50)},
        {"printing", 50, 50, 10, true, QuantidadeEtiquetas::mensagemEmAndamento()},
        {"no quantity", 50, 50, 0, false, QuantidadeEtiquetas::mensagemSemQuantidade()},
        {"no maximum", QVariant(), std::nullopt, 5000, false, QString()},
        {"maximum 0", 0, std::nullopt, 5000, false, QString()},
        {"no maximum, no quantity", QVariant(), std::nullopt, 0, false,
         QuantidadeEtiquetas::mensagemSemQuantidade()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(abre(c.maximo), c.campo);
        EXPECT_TRUE(estado_.multiplas_etiquetas);
        if (c.emAndamento)
            quantidade_->Acompanha(std::make_shared<labels::EstadoTrabalho>());
        const auto recusa = quantidade_->Imprime(c.quantidade);
        EXPECT_EQ(recusa ? recusa->texto : QString(), c.recusa);
        if (!recusa) {
            EXPECT_EQ(quantidade_->qtde_etiquetas, int(c.quantidade));
        }
        EXPECT_EQ(bool(quantidade_->VerificaMaximo(c.quantidade)),
                  c.recusa == QuantidadeEtiquetas::mensagemMaximo(50));
        quantidade_->Fecha();
        EXPECT_FALSE(estado_.multiplas_etiquetas);
    }
}

// Closing while the series prints asks the job to stop after its label and waits for the worker's
// report of its end; another job's end closes nothing. "&Cancela" asks the same, without closing.
TEST_P(QuantidadeEtiquetasTest, ClosingWaitsForTheReportedEndOfTheSeriesJob) {
    abre(QVariant());
    EXPECT_FALSE(quantidade_->Cancela()) << "nothing to cancel";
    EXPECT_TRUE(quantidade_->PedeFechamento()) << "no job: the dialog closes at once";

    abre(QVariant());
    ASSERT_FALSE(quantidade_->Imprime(25));
    auto serie = std::make_shared<labels::EstadoTrabalho>();
    quantidade_->Acompanha(serie);
    EXPECT_TRUE(quantidade_->Cancela());
    EXPECT_TRUE(serie->terminoSolicitado());
    EXPECT_TRUE(quantidade_->emAndamento()) << "it stops after the label it is on";

    EXPECT_FALSE(quantidade_->PedeFechamento());
    EXPECT_TRUE(quantidade_->aguardandoFim());
    // The job stopped, but the worker has not reported it yet: still waiting.
    serie->setProcessoTerminado(true);
    EXPECT_TRUE(quantidade_->emAndamento());
    EXPECT_FALSE(quantidade_->TrabalhoTerminado(std::make_shared<labels::EstadoTrabalho>()));
    EXPECT_TRUE(quantidade_->aguardandoFim());
    EXPECT_TRUE(quantidade_->TrabalhoTerminado(serie));
    EXPECT_FALSE(quantidade_->emAndamento());
    quantidade_->Fecha();
    EXPECT_FALSE(quantidade_->aberto());

    // A series that ended before the operator leaves: nothing to wait for.
    abre(QVariant());
    quantidade_->Acompanha(serie);
    EXPECT_FALSE(quantidade_->TrabalhoTerminado(serie)) << "nobody waits for it";
    EXPECT_TRUE(quantidade_->PedeFechamento());
}

// The order in force changing under the open dialog closes it; the same order does not.
TEST_P(QuantidadeEtiquetasTest, AnotherOrderClosesTheDialog) {
    EXPECT_FALSE(quantidade_->OrdemMudou(501)) << "not open";
    abre(QVariant(), 500);
    EXPECT_FALSE(quantidade_->OrdemMudou(500));
    EXPECT_TRUE(quantidade_->OrdemMudou(501));
    EXPECT_TRUE(quantidade_->OrdemMudou(0)) << "no order left for the product";
    quantidade_->Fecha();
    EXPECT_FALSE(quantidade_->OrdemMudou(501));
}

NORIX_INSTANTIATE_BACKENDS(QuantidadeEtiquetasTest);

}  // namespace
}  // namespace norix::test
