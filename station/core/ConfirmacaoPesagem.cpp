/*
 * Validates a weighed box before it is recorded and, when it passes, writes the values to record
 * into the station state. Confirma runs the product and order checks, the shelf check and the date
 * window in turn, then the weight checks, and stops at the first refusal, which it returns in the
 * result's recusa. It writes estado_.validou along the way, and recusaProdutoEOrdem can fill the
 * piece count that Confirma then stores. Three lookup queries are built in the constructor; each
 * use closes the query, sets its parameters, opens it and reads it.
 */
#include "ConfirmacaoPesagem.h"

#include "PalletEstacao.h"

#include <QLocale>

namespace norix::station {

namespace {

const QString kCR = QStringLiteral("\r");

// A column of the product query; Null when the query is closed or has no such column.
QVariant campo(const db::Query* produto, const QString& nome) {
    if (!produto || !produto->active() || produto->isEmpty() || !produto->hasField(nome))
        return {};
    return produto->fieldByName(nome);
}

QString formataLimite(double valor) {
    // The English locale always gives a dot and three decimals: 9.8 shows as "9.800" whatever the
    // workstation's locale.
    return QLocale(QLocale::English).toString(valor, 'f', 3);
}

RecusaConfirmacao naoValida(const QString& texto) {
    // Every product and order refusal shares this form, with focus on the product and
    // Depois::Fecha.
    return RecusaConfirmacao{texto, 18, false, RecusaConfirmacao::Foco::Produto,
                             RecusaConfirmacao::Depois::Fecha};
}

}  // namespace

ConfirmacaoPesagem::ConfirmacaoPesagem(StationContext& contexto, StationState& estado,
                                       ParametrosEstacao& parametros, QObject* dono)
    : contexto_(contexto), estado_(estado), parametros_(parametros) {
    Q_SituacaoItem = new db::Query(db::kDataBase, dono);
    Q_SituacaoItem->setObjectName(QStringLiteral("Q_SituacaoItem"));
    Q_SituacaoItem->setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ I.SITUACAO FROM NORIX_PCP.ITEM_TABELA_PCP I"),
        QStringLiteral("  JOIN NORIX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"),
        QStringLiteral(" WHERE I.ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP")});
    Q_DiasLimite = new db::Query(db::kDataBase, dono);
    Q_DiasLimite->setObjectName(QStringLiteral("Q_DiasLimite"));
    Q_DiasLimite->setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ COALESCE(P.DIAS_LIMITE_PRODUCAO,0) DIAS_LIMITE_PRODUCAO"),
        QStringLiteral("  FROM NORIX_PCP.PARAMETROS P WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA")});
    Q_VerificaPrateleira = new db::Query(db::kDataBase, dono);
    Q_VerificaPrateleira->setObjectName(QStringLiteral("Q_VerificaPrateleira"));
    Q_VerificaPrateleira->setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ COUNT(*) TOTAL,"),
        QStringLiteral("       SUM(CASE WHEN I.ID_LOTE_ENTRADA IS NULL THEN 1 ELSE 0 END) LIVRES"),
        QStringLiteral("  FROM NORIX_PCP.PRATELEIRA P"),
        QStringLiteral("  JOIN NORIX_PCP.ITEM_PRATELEIRA I ON I.ID_PRATELEIRA = P.ID_PRATELEIRA"),
        QStringLiteral("  JOIN NORIX_VEN.PRODUTO R ON R.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO"),
        QStringLiteral(" WHERE R.CODIGO_PRODUTO = :CODIGO_PRODUTO")});
}

std::optional<RecusaConfirmacao> ConfirmacaoPesagem::recusaProdutoEOrdem(const EntradaConfirmacao& entrada,
                                                                         ResultadoConfirmacao& resultado) {
    const db::Query* produto = entrada.detalhesProduto;
    const bool produtoComLotes = campo(produto, QStringLiteral("LOTE_ABATE_ETIQUETA")).toInt() == 1;
    // A box of an item that builds pallets goes onto a pallet: never without the pallet panel
    // (it stays off while the item has no usable pallet label layout).
    if (entrada.itemImprimePallet && !estado_.pallet.ativo())
        return RecusaConfirmacao{PalletEstacao::mensagemSemLayout(), 15, false,
                                 RecusaConfirmacao::Foco::Produto, RecusaConfirmacao::Depois::Fecha};
    // Only the presence of at least one internal label is checked here.
    if (campo(produto, QStringLiteral("EXIGE_ETIQUETA_INTERNA")).toInt() == 1 &&
        estado_.etiquetaInterna.isEmpty())
        return naoValida(QStringLiteral("É necessário informar as etiquetas Internas <F3> "));
    if (produtoComLotes && entrada.painelLoteAbate && entrada.lotesAbate) {
        LotesAbate& lotes = *entrada.lotesAbate;
        // The lot grid is moved to its first row before its rows are read.
        lotes.primeira();
        if (lotes.linhas().isEmpty()) {
            // With no lot rows, the piece count is set to 0 along with the refusal.
            resultado.pecas = 0;
            return naoValida(QStringLiteral("É necessário confirmar os Lotes <F3> "));
        }
        // The lot rows carry the pieces: the box has those of the lots left.
        lotes.removeSemPecas();
        resultado.pecas = lotes.somaPecas();
    }
    // The item's status is read when either item id is empty; the query looks up the old id, which
    // reads as 0 when that id is empty.
    if (estado_.id_item_tabela_pcp_new().isEmpty() || estado_.id_item_tabela_pcp_old.isEmpty()) {
        db::Query& item = *Q_SituacaoItem;
        item.close();
        item.setParam(QStringLiteral("ID_ITEM_TABELA_PCP"), estado_.id_item_tabela_pcp_old.toLongLong());
        item.open();
        // An item with no row is not taken as concluded.
        const bool concluido =
            !item.isEmpty() && item.fieldByName(QStringLiteral("SITUACAO")).toString() == u"C";
        item.close();
        if (concluido)
            return naoValida(QStringLiteral("Item já concluído!"));
    }
    // This check runs last, so a product refusal is reported before a missing order.
    if (estado_.vIdTabelaPcP() <= 0)
        return naoValida(QStringLiteral("Ordem de Produção inválida!") + kCR +
                         QStringLiteral("Verifique se a OP existe e foi iniciada pelo controle de Produção"));
    return std::nullopt;
}

ResultadoConfirmacao ConfirmacaoPesagem::Confirma(const EntradaConfirmacao& entrada) {
    ResultadoConfirmacao resultado;
    // A refusal from the product and order checks leaves validou false and writes none of the
    // values below.
    if (auto recusa = recusaProdutoEOrdem(entrada, resultado)) {
        estado_.validou = false;
        resultado.recusa = std::move(recusa);
        return resultado;
    }
    // validou is set before the shelf and date steps, so the shelf state is updated even when the
    // date is then refused.
    estado_.validou = true;
    resultado.validada = true;
    VerificaPrateleira(estado_.codigo_produto_new);
    if (auto recusa = DataDentroDoLimite(entrada.agora.date(), entrada.dataEscolhida)) {
        estado_.validou = false;
        resultado.recusa = std::move(recusa);
        return resultado;
    }

    const db::Query* produto = entrada.detalhesProduto;
    estado_.p_data = entrada.dataEscolhida;
    // The pieces summed from the lots, when recusaProdutoEOrdem computed them, replace the entered
    // piece count.
    estado_.p_quantidade = resultado.pecas.value_or(entrada.pecas);
    estado_.vPesoPadraoReal = 0;
    estado_.Peso_Gravar = entrada.pesoLiquido;
    // The fields written up to here stay written even when a weight check below refuses the box.
    estado_.DataDiaProducao = DiaProducaoDaCaixa(entrada.agora, produto);
    if (estado_.Peso_Gravar < 0) {
        resultado.recusa = RecusaConfirmacao{QStringLiteral("Peso Líquido inválido!") + kCR +
                                                 QStringLiteral("Verifique o peso para não ser negativo"),
                                             18};
        return resultado;
    }
    // With pre-weighing in use, a box needs a pre-label read first; an id of 0 means none was
    // read.
    if (estado_.vUtilizaPrePesagem && estado_.vPreEtiquetasID == 0) {
        resultado.recusa = RecusaConfirmacao{QStringLiteral("É Necessário ler a Pré-Etiqueta!"), 18};
        return resultado;
    }
    estado_.p_tara = entrada.tara;
    if (entrada.pesoPadraoVariavel) {
        const double padrao = campo(produto, QStringLiteral("PESO_LIQUIDO")).toDouble();
        const double minimo =
            padrao - campo(produto, QStringLiteral("VARIACAO_PESO_PADRAO_MINIMO")).toDouble();
        const double maximo =
            padrao + campo(produto, QStringLiteral("VARIACAO_PESO_PADRAO_MAXIMO")).toDouble();
        // Example: a standard of 10 with variations 0.2 below and 0.3 above accepts 9.8 to 10.3
        // kg, both ends included; 10.4 is refused with focus on the standard weight.
        if (estado_.Peso_Gravar < minimo || estado_.Peso_Gravar > maximo) {
            estado_.validou = false;
            resultado.recusa = RecusaConfirmacao{
                QStringLiteral("Peso Líquido Inválido") + kCR + QStringLiteral("Deve estar entre ") +
                    formataLimite(minimo) + QStringLiteral(" Kg e ") + formataLimite(maximo) +
                    QStringLiteral(" Kg !"),
                20, false, RecusaConfirmacao::Foco::PesoPadrao, RecusaConfirmacao::Depois::Segue};
            return resultado;
        }
        // The measured weight is kept apart and the standard weight is what gets recorded: a
        // reading of 10.1 records 10.
        estado_.vPesoPadraoReal = estado_.Peso_Gravar;
        estado_.Peso_Gravar = padrao;
    }

    resultado.multiplas = entrada.multiplasEtiquetas;
    resultado.replicados = {entrada.pesoBruto, entrada.pesoLiquido, entrada.tara};
    const bool porPeca = campo(produto, QStringLiteral("RETORNO_MP_ETIQUETA_POR_PECA")).toInt() == 1;
    // One label per piece is printed only when the product asks for it and there are at least two
    // pieces: 4 pieces give 4 labels, while 1 piece, or the flag off, gives 1.
    resultado.etiquetas = porPeca && estado_.p_quantidade > 1 ? estado_.p_quantidade : 1;
    return resultado;
}

std::optional<RecusaConfirmacao> ConfirmacaoPesagem::DataDentroDoLimite(const QDate& hoje,
                                                                        const QDate& escolhida) {
    db::Query& parametro = *Q_DiasLimite;
    parametro.close();
    parametro.setParam(QStringLiteral("CODIGO_EMPRESA"), contexto_.empresa());
    parametro.open();
    // No parameter row for the company reads as 0 days, which is refused as not configured.
    const int dias = parametro.isEmpty() ? 0 : parametro.asInteger(QStringLiteral("DIAS_LIMITE_PRODUCAO"));
    parametro.close();
    if (dias == 0)
        return RecusaConfirmacao{
            QStringLiteral("É necessário parametrizar \"Dias Limite de Produção\" no cadastro de parâmetro "
                           "de produção, aba Pesagem Desossa"),
            18, true, RecusaConfirmacao::Foco::Data, RecusaConfirmacao::Depois::Fecha};
    // The window includes both ends: with 2 days, today and up to two days before or after are
    // accepted.
    if (escolhida >= hoje.addDays(-dias) && escolhida <= hoje.addDays(dias))
        return std::nullopt;
    const QString formato = QStringLiteral("dd/MM/yyyy");
    return RecusaConfirmacao{
        QStringLiteral("Data de Impressão não permitida! ") + QStringLiteral("\r\n") +
            QStringLiteral("São válidas apenas datas entre ") + hoje.addDays(-dias).toString(formato) +
            QStringLiteral(" e ") + hoje.addDays(dias).toString(formato) +
            QStringLiteral(" conforme limite de ") + QString::number(dias) +
            QStringLiteral(" dias configurado nos parametros de produção, aba Pesagem Desossa!"),
        18, true, RecusaConfirmacao::Foco::Data, RecusaConfirmacao::Depois::Segue};
}

void ConfirmacaoPesagem::VerificaPrateleira(const QString& codigoProduto) {
    // The flag is cleared first, so every early return leaves shelf control off.
    estado_.controla_prateleira = false;
    const QString tipo = contexto_.v_origem;
    // Origins D and E follow UTILIZA_ESTOCAGEM_PRODUCAO and M follows UTILIZA_ESTOCAGEM_MIUDOS;
    // any other origin never stocks.
    const bool estoca =
        ((tipo == u"D" || tipo == u"E") &&
         parametros_.inteiro(QStringLiteral("UTILIZA_ESTOCAGEM_PRODUCAO")) == 1) ||
        (tipo == u"M" && parametros_.inteiro(QStringLiteral("UTILIZA_ESTOCAGEM_MIUDOS")) == 1);
    if (!estoca)
        return;
    // The product's code is a number: a product box holding a barcode has no shelf.
    bool numero = false;
    const qint64 codigo = codigoProduto.trimmed().toLongLong(&numero);
    if (!numero)
        return;
    db::Query& prateleiras = *Q_VerificaPrateleira;
    prateleiras.close();
    prateleiras.setParam(QStringLiteral("CODIGO_PRODUTO"), codigo);
    prateleiras.open();
    const int total = prateleiras.isEmpty() ? 0 : prateleiras.asInteger(QStringLiteral("TOTAL"));
    const int livres = prateleiras.isEmpty() ? 0 : prateleiras.asInteger(QStringLiteral("LIVRES"));
    prateleiras.close();
    // A product with no shelf items is not shelf-controlled.
    if (total == 0)
        return;
    estado_.controla_prateleira = true;
    // The type is "P" when at least one shelf item has no entry lot, and "A" when every shelf item
    // has one.
    estado_.tipo_prateleira = livres > 0 ? QStringLiteral("P") : QStringLiteral("A");
}

QDate ConfirmacaoPesagem::DiaProducaoDaCaixa(const QDateTime& agora, const db::Query* detalhesProduto) const {
    const QVariant doProduto = campo(detalhesProduto, QStringLiteral("DATA_PRODUCAO"));
    // The product's own production date applies unless the operation is RE, the origin is T, or
    // that column is null or absent. In those cases the day comes from the current moment and the
    // parameters' start hour of the day.
    if (estado_.Operacao != u"RE" && contexto_.v_origem != u"T" && !doProduto.isNull())
        return doProduto.toDate();
    return DiaProducao(agora, parametros_.horaInicioDia());
}

void ConfirmacaoPesagem::VerificaQuantidadeOrdem(OrdensProducao& ordens, AquisicaoPeso& aquisicao) {
    // The quantity produced is checked only outside RE operation and origin T, for a non-generic
    // item, and only when the weight acquisition asks for it.
    if (estado_.Operacao != u"RE" && contexto_.v_origem != u"T" && estado_.generica == 0 &&
        aquisicao.verificaQuantidade())
        ordens.VerificaQuantidadeProduzida(estado_.id_item_tabela_pcp_new().toLongLong(),
                                           estado_.codigo_produto_new, qint64(estado_.vIdTabelaPcP()));
}

}  // namespace norix::station
