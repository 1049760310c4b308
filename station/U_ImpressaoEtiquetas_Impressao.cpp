// Printing from the station: the print request becomes one label job on the station's label
// worker; the job's progress comes back through the bridge's signals. The record itself is
// filled by the core (ImpressaoEtiqueta); these handlers read the controls and refresh them.
#include "U_ImpressaoEtiquetas.h"

#include "TF_CaixasPendentes.h"
#include "U_ImpressaoEtiquetaQuantidade.h"

#include "Rotinas.h"
#include "U_MensagemPadrao.h"
#include "U_RotinasBanco.h"
#include "database/DatabaseError.h"
#include "errors/UnexpectedErrors.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace norix::station {

namespace {

// Closes and reopens a query, back on the row of the same key; errors are the next refresh's.
void reabre(db::Query* q, const QString& chave = {}) {
    if (!q || !q->active())
        return;
    try {
        const QVariant atual =
            !chave.isEmpty() && !q->isEmpty() && q->hasField(chave) ? q->fieldByName(chave) : QVariant();
        q->close();
        q->open();
        if (!atual.isNull())
            q->locate(chave, atual);
    } catch (const db::DatabaseError&) {
    }
}

}  // namespace

void TF_ImpressaoEtiquetas::LigaImpressao() {
    if (impressao)
        return;
    impressao = std::make_unique<ImpressaoEtiqueta>(*contexto_, estado, *parametros, this);
}

labels::ExecutorEtiquetas& TF_ImpressaoEtiquetas::executorEtiquetas() {
    if (executor_)
        return *executor_;
    labels::AmbienteTrabalho ambiente;
    ambiente.pastaTemporaria = PastaTemporaria();
    if (!ambiente.pastaTemporaria.isEmpty())
        ambiente.diario = QDir(ambiente.pastaTemporaria).filePath(QStringLiteral("cancelamentos.jsonl"));
    ambiente.pastaDiario = labels::DiarioEtiquetas::PastaPadrao();
    executor_.reset(new labels::ExecutorEtiquetas(db::aliases::get(db::kDataBase).workerSession(), ambiente));
    labels::PonteTelaEtiquetas& ponte = executor_->tela();
    ponte.setMostraMensagem(forms::MostraMensagemPadrao);
    // The progress of a series goes to the quantity dialog's bars while it follows its job.
    TF_ImpressaoEtiquetaQuantidade* quantidade = F_ImpressaoEtiquetaQuantidade;
    connect(&ponte, &labels::PonteTelaEtiquetas::barraStatus, quantidade,
            &TF_ImpressaoEtiquetaQuantidade::MostraStatus);
    connect(&ponte, &labels::PonteTelaEtiquetas::progressoIniciado, quantidade,
            &TF_ImpressaoEtiquetaQuantidade::IniciaProgresso);
    connect(&ponte, &labels::PonteTelaEtiquetas::progressoAvancado, quantidade,
            &TF_ImpressaoEtiquetaQuantidade::AvancaProgresso);
    connect(&ponte, &labels::PonteTelaEtiquetas::consultasDesatualizadas, this,
            &TF_ImpressaoEtiquetas::AtualizaConsultasEtiqueta);
    // A box filled its pallet (or found it full): its label, and the next pallet on the panel.
    connect(&ponte, &labels::PonteTelaEtiquetas::palletConcluido, this, [this](qint64 idPallet) {
        errors::guarded([&] {
            ImprimeEtiquetaPallet(idPallet);
            AtualizaPallet();
        });
    });
    connect(&ponte, &labels::PonteTelaEtiquetas::confirmacaoPesagem, pnlEtiquetaExpedida,
            &QWidget::setVisible);
    connect(&ponte, &labels::PonteTelaEtiquetas::trabalhoTerminado, this,
            [this](const std::shared_ptr<labels::EstadoTrabalho>& trabalho) {
                if (trabalho && trabalho->tempos().confirmacao)
                    RegistraCiclo(trabalho->tempos());
                errors::guarded([&] { F_ImpressaoEtiquetaQuantidade->TrabalhoTerminado(trabalho); });
                trabalhosEtiqueta.trabalhoTerminado();  // may close the station: last
            });
    return *executor_;
}

void TF_ImpressaoEtiquetas::VerificaCaixasPendentes() {
    db::Database& database = db::aliases::get(db::kDataBase);
    const QString pendentes = labels::DiarioEtiquetas::PastaPadrao();
    if (!pendentes.isEmpty() && labels::DiarioEtiquetas(pendentes)
                                    .Pendentes(labels::IdentidadeBanco(database.settings()))
                                    .isEmpty()) {
        // Nothing left by an earlier run: only the kept cancellations are written.
        const QString pasta = PastaTemporaria();
        if (!pasta.isEmpty()) {
            try {
                labels::DiarioCancelamentos(QDir(pasta).filePath(QStringLiteral("cancelamentos.jsonl")))
                    .Reaplica(database);
            } catch (const db::DatabaseError&) {
            }
        }
        return;
    }
    for (const auto& trabalho : labels::MostraPendenciasEtiquetas(database, executorEtiquetas()))
        trabalhosEtiqueta.acompanha(trabalho);
}

void TF_ImpressaoEtiquetas::FechaExecutor::operator()(labels::ExecutorEtiquetas* executor) const {
    // A job's refreshes queued to a form that is going away are dropped.
    QObject::disconnect(&executor->tela(), nullptr, nullptr, nullptr);
    delete executor;
}

const db::Query* TF_ImpressaoEtiquetas::detalhesProduto() const {
    const db::Query* q = entradaProduto ? entradaProduto->Q_DetalhesProduto : nullptr;
    return q && q->active() ? q : nullptr;
}

TelaEtiqueta TF_ImpressaoEtiquetas::telaEtiqueta() const {
    TelaEtiqueta tela;
    tela.produto = Edit2->text();
    tela.detalhesProduto = detalhesProduto();
    tela.lote = Label22->text();
    tela.pecas = AdrockSpinEdit1->value();
    // In simulation-file mode the scale's frames are not read: the weight is the file's.
    tela.origemPeso = OrigemPeso(CheckBox5->isChecked(), contexto_ && !contexto_->arquivo_balanca.isEmpty());
    tela.painelProcesso = !pnlProcesso->isHidden();
    tela.painelLoteAbate = !pnlLoteAbate->isHidden();
    tela.dataAbateReprocesso = cxDataAbateRep->date();
    if (lotesAbate)
        for (const LinhaLoteAbate& lote : lotesAbate->linhas())
            tela.lotesAbate.append({lote.id_lote_abate, lote.quantidade_peca});
    for (const TEtiquetaInterna& lida : estado.etiquetaInterna)
        tela.etiquetasInternas.append(qint64(lida.ID));
    if (edtVaras)
        tela.varas = edtVaras->value();
    const QWidget* recipiente = pnlTaraRecipienteIndustrial;
    const db::Query* recipientes = entradaProduto && entradaProduto->Q_RecipienteIndustrial->active()
                                       ? entradaProduto->Q_RecipienteIndustrial
                                       : nullptr;
    if (recipiente && !recipiente->isHidden() && recipientes && !recipientes->isEmpty()) {
        tela.idRecipienteIndustrial = recipientes->fieldByName(QStringLiteral("ID_RECIPIENTE_INDUSTRIAL"));
        tela.pesoRecipiente = recipientes->fieldByName(QStringLiteral("PESO"));
    }
    return tela;
}

bool TF_ImpressaoEtiquetas::ImprimirEtiqueta(const QString& codigo_produto) {
    LigaImpressao();
    return impressao->ImprimirEtiqueta(codigo_produto, !pnlProcesso->isHidden());
}

double TF_ImpressaoEtiquetas::buscaLayoutImpressao() {
    LigaImpressao();
    return impressao->buscaLayoutImpressao(detalhesProduto());
}

double TF_ImpressaoEtiquetas::buscaLayoutImpressaoSecundario() {
    LigaImpressao();
    return impressao->buscaLayoutImpressaoSecundario(detalhesProduto());
}

QString TF_ImpressaoEtiquetas::ImprimeEtiqueta(int qtdEtq, const QString& numeroCaixa,
                                               bool somenteImpressao) {
    LigaImpressao();
    const TelaEtiqueta tela = telaEtiqueta();
    const std::optional<labels::TEtiqueta> etq =
        impressao->PreparaEtiqueta(qtdEtq, numeroCaixa, somenteImpressao, tela);
    if (!etq)
        return {};
    if (etq->atualizaLoteAbate == 1) {
        ResumoLoteDaCaixa();
        AdrockSpinEdit1->setValue(0);
    }
    if (tela.painelProcesso)
        edtEtiqueta->clear();
    if (etq->PreEtiquetaID > 0)
        Edit2->setReadOnly(false);

    v_gera_etiqueta = executorEtiquetas().Envia(*etq);
    trabalhosEtiqueta.acompanha(v_gera_etiqueta);  // "&Logoff" waits for it
    if (estado.confirmacao.confirmando() && ciclo.confirmacao) {
        // The confirmed box's cycle goes on with its (first) job, which reports back at its end.
        v_gera_etiqueta->setInicioCiclo(ciclo.estavel, ciclo.confirmacao);
        ciclo = CicloCaixa{};
    }
    estado.validou = false;

    const db::Query* produto = tela.detalhesProduto;
    estado.vProdutoExigeLeituraEtiqueta = produto && !produto->isEmpty() &&
                                          produto->hasField(QStringLiteral("EXIGE_ETIQUETA_INTERNA")) &&
                                          produto->asInteger(QStringLiteral("EXIGE_ETIQUETA_INTERNA")) == 1;
    if (estado.vProdutoExigeLeituraEtiqueta) {
        // The next box reads its own internal labels.
        estado.etiquetaInterna.clear();
        estado.codigoProtudoEtiquetaInterna.clear();
        estado.codigoProtudoEtiquetaInternaOLD.clear();
    }

    estado.segunda_via = false;
    estado.numero_caixa.clear();
    LedConfirma->setEnabled(false);
    if (estado.replicar == 1)
        estado.clausula_in.append(etq->numeroCaixa);
    if (isVisible() && Edit2->isEnabled())
        Edit2->setFocus();

    AdicionaResumoProvisorio(etq->numeroCaixa, etq->pesoLiquido);
    ConfiguraDataImpressao();
    estado.vPreEtiquetasID = 0;
    return etq->numeroCaixa;
}

// The order's summary with the label just sent on top, in the screen's rows only: the job
// registers it in the background, and its own refresh replaces the row with the real one. The
// summary is read here only when it shows another order: the job of each box reads it again when
// it ends, so reading it before would only drop a row whose job is still running.
void TF_ImpressaoEtiquetas::AdicionaResumoProvisorio(const QString& numero, double peso) {
    try {
        const db::Query* produto = detalhesProduto();
        const QVariant ordem =
            produto && !produto->isEmpty() && produto->hasField(QStringLiteral("ID_TABELA_PCP"))
                ? produto->fieldByName(QStringLiteral("ID_TABELA_PCP"))
                : QVariant();
        if (ordem.isNull())
            return;
        const db::Param* mostrada = ordens->Q_Resumo->findParam(QStringLiteral("id_tabela_pcp"));
        if (!ordens->Q_Resumo->active() || !mostrada || mostrada->value().toLongLong() != ordem.toLongLong())
            ordens->BuscaResumoProducao(ordem.toLongLong());
        ordens->Q_Resumo->first();
        ordens->Q_Resumo->insertLocalRow(
            {{QStringLiteral("NUMERO_CAIXA"), numero}, {QStringLiteral("PESO"), peso}},
            OrdensProducao::etiquetasNoResumo);
    } catch (const db::DatabaseError&) {
        estado.validou = false;
    }
}

void TF_ImpressaoEtiquetas::AtualizaConsultasEtiqueta() {
    reabre(ordens->Q_Resumo);
    reabre(findChild<db::Query*>(QStringLiteral("Q_Rastreabilidade")));
    AtualizaPallet();
    reabre(produtosProcessos->Q_SaldoProducao, QStringLiteral("CODIGO_PRODUTO"));
}

void TF_ImpressaoEtiquetas::AbreRastreabilidadePecas(const QString& codigo_produto,
                                                     double id_item_tabela_pcp) {
    auto* rastreabilidade = findChild<db::Query*>(QStringLiteral("Q_Rastreabilidade"));
    if (!rastreabilidade)
        return;
    try {
        rastreabilidade->close();
        rastreabilidade->setParam(QStringLiteral("CODIGO_PRODUTO"), codigo_produto);
        rastreabilidade->setParam(QStringLiteral("ID_ITEM_TABELA_PCP"), id_item_tabela_pcp);
        rastreabilidade->open();
    } catch (const db::DatabaseError&) {
    }
}

void TF_ImpressaoEtiquetas::ConfiguraDataImpressao() {
    gbRastreabilidadePc->setVisible(estado.utilizaControlePC);
    const db::Query* produto = detalhesProduto();
    if (produto && !produto->isEmpty() && estado.utilizaControlePC)
        AbreRastreabilidadePecas(produto->asString(QStringLiteral("CODIGO_PRODUTO")),
                                 produto->asFloat(QStringLiteral("ID_ITEM_TABELA_PCP")));

    LigaImpressao();
    estado.permite_alterar_data_impressa = impressao->PermiteAlterarDataImpressa();

    if (contexto_->v_origem != u"T" &&
        contexto_->linhaInt(QStringLiteral("PERMITE_ALT_DT_IMPRES_SD_PRD")) == 0)
        Checkbox_Data->setEnabled(false);
    else
        Checkbox_Data->setEnabled(!(estado.data_etiqueta_informada_op ||
                                    !estado.permite_alterar_data_impressa || estado.DataProducaoDataAbate ||
                                    estado.leituraEtiquetaPorcionado));
    Checkbox_Data->setChecked(Checkbox_Data->isEnabled());

    if (estado.leituraEtiquetaPorcionado) {
        AdrockDateTimeEdit1->setEnabled(false);
        cbDataFixa->setChecked(true);
    } else if (estado.DataProducaoDataAbate) {
        const QVariant abate =
            produto && !produto->isEmpty() && produto->hasField(QStringLiteral("DATA_ABATE"))
                ? produto->fieldByName(QStringLiteral("DATA_ABATE"))
                : QVariant();
        AdrockDateTimeEdit1->setDate(abate.isNull() ? module::DataHoraServidor().date() : abate.toDate());
    }
}

}  // namespace norix::station
