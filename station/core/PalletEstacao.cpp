/*
 * Runs the pallet of the order item in force: whether pallet labels apply, which pallet is open,
 * its counters on the panel, closing a full pallet, reopening the previous one and building the
 * pallet label. `habilitarPallet` reads the current row of `OrdensProducao::Q_OrdemProducao` into
 * `item_`, picks the storage and switches `estado_.pallet` on. It then calls `atualiza`, which
 * repeats `carrega` (search, or open, then `depoisDaBusca`) while full pallets get closed.
 * `item_`, `painel_` and `estado_.pallet` are the state these methods share. Each database change
 * runs in a write transaction through `labels::PalletsItem`, locked with `trava` first and
 * committed only when the change succeeded.
 */
#include "PalletEstacao.h"

#include "PalletsItem.h"
#include "U_RotinasBanco.h"

#include <QLocale>

namespace norix::station {

namespace {

// Every direct SQL call here goes to the same "Data_Base" alias the queries below are built on.
db::Database& banco() {
    return db::aliases::get(db::kDataBase);
}

// Serves both as the parameter name of `Q_BuscaPallet` and `Q_BuscaPalletAnterior` and as the
// field name read from the order list.
const QString kIdItem = QStringLiteral("ID_ITEM_TABELA_PCP");

// The station's pallets: the open one of this station (shared or its own), with its produced
// quantity (boxes, or the weight of its boxes of the item) and its balance.
const QStringList kBuscaPallet{
    QStringLiteral("SELECT /*PRG# 4902*/ X.*,"),
    QStringLiteral("       COALESCE(X.QUANTIDADE_PROGRAMADA, 0) - COALESCE(X.QUANTIDADE_PRODUZIDA, 0) SALDO"),
    QStringLiteral("  FROM (SELECT P.ID_PALLET, P.SITUACAO,"),
    QStringLiteral(
        "               I.QUANTIDADE_PRODUZIDA_PALLET QUANTIDADE_PROGRAMADA, I.UNIDADE_PRODUZIDA_PALLET,"),
    QStringLiteral("               CASE WHEN I.UNIDADE_PRODUZIDA_PALLET = 'C'"),
    QStringLiteral("                    THEN (SELECT COUNT(*) FROM NORIX_PCP.LOTE_ENTRADA L"),
    QStringLiteral("                           WHERE L.ID_PALLET = P.ID_PALLET"),
    QStringLiteral("                             AND L.ID_ITEM_TABELA_PCP = P.ID_ITEM_TABELA_PCP)"),
    QStringLiteral("                    ELSE (SELECT SUM(L.PESO) FROM NORIX_PCP.LOTE_ENTRADA L"),
    QStringLiteral("                           WHERE L.ID_PALLET = P.ID_PALLET"),
    QStringLiteral("                             AND L.ID_ITEM_TABELA_PCP = P.ID_ITEM_TABELA_PCP)"),
    QStringLiteral("               END QUANTIDADE_PRODUZIDA"),
    QStringLiteral("          FROM NORIX_PCP.PALLET P"),
    QStringLiteral(
        "          JOIN NORIX_PCP.ITEM_TABELA_PCP I ON I.ID_ITEM_TABELA_PCP = P.ID_ITEM_TABELA_PCP"),
    QStringLiteral("         WHERE P.ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP"),
    QStringLiteral("           AND P.SITUACAO = 'I' AND P.ORIGEM = 'P'"),
    QStringLiteral("           AND P.DONO_ABERTO = CASE WHEN COALESCE(I.PALLET_DISTINTO, 0) = 1"),
    QStringLiteral("                                    THEN :NOME_TERMINAL ELSE '*' END) X"),
    QStringLiteral(" ORDER BY X.ID_PALLET DESC")};

// The pallet before one: the greatest earlier pallet of the item not discarded (this terminal's
// only, for an item whose terminals build their own), with its produced quantity.
const QStringList kBuscaPalletAnterior{
    QStringLiteral("SELECT /*PRG# 4902*/ A.ID_PALLET,"),
    QStringLiteral("       CASE WHEN :UNIDADE_PRODUZIDA = 'C'"),
    QStringLiteral(
        "            THEN (SELECT COUNT(*) FROM NORIX_PCP.LOTE_ENTRADA L WHERE L.ID_PALLET = A.ID_PALLET)"),
    QStringLiteral("            ELSE (SELECT SUM(L.PESO) FROM NORIX_PCP.LOTE_ENTRADA L WHERE L.ID_PALLET = "
                   "A.ID_PALLET)"),
    QStringLiteral("       END QUANTIDADE_PRODUZIDA"),
    QStringLiteral("  FROM (SELECT MAX(P.ID_PALLET) ID_PALLET FROM NORIX_PCP.PALLET P"),
    QStringLiteral("         WHERE P.ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP AND P.ID_PALLET < :ID_PALLET"),
    QStringLiteral("           AND P.SITUACAO <> 'E' AND P.ORIGEM = 'P'"),
    QStringLiteral("           AND (:PALLET_DISTINTO <> 1 OR P.NOME_TERMINAL = :NOME_TERMINAL)) A")};

}  // namespace

QString PalletEstacao::mensagemSemLayout() {
    return QStringLiteral(
        "Não existe Layout Pallet Homogêneo configurado nos parametros de produção ou o mesmo encontra-se "
        "Inativo!");
}

// A null layout id turns into empty text between the parentheses.
QString PalletEstacao::mensagemLayoutInativo(const QVariant& idLayout) {
    return QStringLiteral("O Layout (") + idLayout.toString() +
           QStringLiteral(") encontra-se inativo! Por favor, verifique! ");
}

QString PalletEstacao::mensagemEncerrarVazio() {
    return QStringLiteral(
        "Atenção! Não é possível encerrar um pallet que ainda não começou a ser produzido!");
}

QString PalletEstacao::mensagemReabrirRecusado(qint64 idPallet) {
    return QStringLiteral(
               "O Pallet %1 já recebeu caixas ou foi encerrado: não é mais possível reabrir o "
               "pallet anterior!")
        .arg(idPallet);
}

// The queries are parented to `dono`, so they live as long as that object. Their SQL is set once
// here, and each use only sets parameters and reopens them.
PalletEstacao::PalletEstacao(StationContext& contexto, StationState& estado, ParametrosEstacao& parametros,
                             OrdensProducao& ordens, QObject* dono)
    : contexto_(contexto), estado_(estado), parametros_(parametros), ordens_(ordens) {
    Q_BuscaPallet = new db::Query(db::kDataBase, dono);
    Q_BuscaPallet->setObjectName(QStringLiteral("Q_BuscaPallet"));
    Q_BuscaPallet->setSql(kBuscaPallet);
    Q_BuscaPalletAnterior = new db::Query(db::kDataBase, dono);
    Q_BuscaPalletAnterior->setObjectName(QStringLiteral("Q_BuscaPalletAnterior"));
    Q_BuscaPalletAnterior->setSql(kBuscaPalletAnterior);
    Q_LayoutPallet = new db::Query(db::kDataBase, dono);
    Q_LayoutPallet->setObjectName(QStringLiteral("Q_LayoutPallet"));
    // The LEFT JOIN keeps the company's parameters row even when the configured layout id has no
    // matching layout row.
    Q_LayoutPallet->setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ P.LAYOUT_PALLET_HOMOGENEO, L.ATIVO ATIVO_HOMOGENEO"),
        QStringLiteral("  FROM NORIX_PCP.PARAMETROS P"),
        QStringLiteral("  LEFT JOIN NORIX_VEN.LAYOUT_EXP L ON L.ID_LAYOUT_EXP = P.LAYOUT_PALLET_HOMOGENEO"),
        QStringLiteral(" WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA")});
    Q_Arquivos = new db::Query(db::kDataBase, dono);
    Q_Arquivos->setObjectName(QStringLiteral("Q_ArquivosPallet"));
    Q_Arquivos->setSql(QStringList{
        QStringLiteral(
            "SELECT /*PRG# 4902*/ ID_LAYOUT_EXP, DESCRICAO, PREFIXO, EXTENSAO, TIPO, ID_IDIOMA, ATIVO"),
        QStringLiteral("  FROM NORIX_VEN.LAYOUT_EXP"), QStringLiteral(" WHERE ID_LAYOUT_EXP = :ID_LAYOUT")});
}

// Box counts are rounded to whole numbers, e.g. 12.6 gives "13". Weights get Brazilian formatting
// with three decimals, e.g. 1234.5 gives "1.234,500".
QString PalletEstacao::formata(double valor) const {
    if (item_.porCaixa)
        return QString::number(qRound64(valor));
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valor, 'f', 3);
}

// The company's homogeneous-pallet layout and whether it is active.
QVariant PalletEstacao::layoutDoItem() {
    // The item's own label layout wins. Otherwise the company query is opened only if it is not
    // already open, so an earlier result is reused until `ativacaoDaOrdem` reopens it.
    if (!item_.layout.isNull())
        return item_.layout;
    db::Query& layout = *Q_LayoutPallet;
    if (!layout.active()) {
        layout.setParam(QStringLiteral("CODIGO_EMPRESA"), contexto_.empresa());
        layout.open();
    }
    return layout.isEmpty() ? QVariant() : layout.fieldByName(QStringLiteral("LAYOUT_PALLET_HOMOGENEO"));
}

// Looks only at the current row of the order list: no row, or a row with IMPRIME_ETIQUETA_PALLET
// other than 1, switches pallets off. An item without its own layout needs the company's
// homogeneous layout to be set and active; the query is always reopened so a changed configuration
// is seen.
PalletEstacao::Ativacao PalletEstacao::ativacaoDaOrdem() {
    const db::Query& lista = *ordens_.Q_OrdemProducao;
    if (!lista.active() || lista.isEmpty() || lista.asInteger(QStringLiteral("IMPRIME_ETIQUETA_PALLET")) != 1)
        return Ativacao::Desativa;
    if (!lista.fieldByName(QStringLiteral("ID_LAYOUT_ETIQUETA_PALLET")).isNull())
        return Ativacao::Ativa;
    db::Query& layout = *Q_LayoutPallet;
    layout.close();
    layout.setParam(QStringLiteral("CODIGO_EMPRESA"), contexto_.empresa());
    layout.open();
    const bool usavel = !layout.isEmpty() &&
                        !layout.fieldByName(QStringLiteral("LAYOUT_PALLET_HOMOGENEO")).isNull() &&
                        layout.asInteger(QStringLiteral("ATIVO_HOMOGENEO")) != 0;
    return usavel ? Ativacao::Ativa : Ativacao::SemLayout;
}

// With `ativa` other than 1, or no order row, the pallet is switched off and `painel_` and `item_`
// are reset. Otherwise the item is loaded from the current order row. Returns the ids of pallets
// the refresh closed.
QList<qint64> PalletEstacao::habilitarPallet(int ativa, bool painelProcesso) {
    const db::Query& lista = *ordens_.Q_OrdemProducao;
    if (ativa != 1 || !lista.active() || lista.isEmpty()) {
        estado_.pallet.desativa();
        painel_ = PainelPallet{};
        item_ = ItemPalletOrdem{};
        return {};
    }
    item_.id = lista.fieldByName(kIdItem).toLongLong();
    item_.programada = lista.fieldByName(QStringLiteral("QUANTIDADE_PRODUZIDA_PALLET")).toDouble();
    painel_ = PainelPallet{};
    painel_.visivel = true;
    painel_.unidade = lista.asString(QStringLiteral("UNIDADE_PRODUZIDA_PALLET"));
    // `porCaixa` drives both `formata` and the 'C'/'K' unit passed to the previous-pallet search.
    item_.porCaixa = painel_.unidade == u"Cx";
    item_.distinto = lista.asInteger(QStringLiteral("PALLET_DISTINTO"));
    item_.layout = lista.fieldByName(QStringLiteral("ID_LAYOUT_ETIQUETA_PALLET"));
    painel_.programado = formata(item_.programada);

    // Storage: the process's warehouse, else the line's production warehouse, else the item's.
    QVariant armazenagem;
    const QVariant processo = contexto_.Q_Processo.active() && !contexto_.Q_Processo.isEmpty() &&
                                      contexto_.Q_Processo.hasField(QStringLiteral("CODIGO_ALMOXARIFADO"))
                                  ? contexto_.Q_Processo.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO"))
                                  : QVariant();
    const QVariant linha = contexto_.linha(QStringLiteral("CODIGO_ALMOXARIFADO_PRODUCAO"));
    // The process warehouse counts only on the process panel and when it is positive. For example,
    // a process warehouse of 0 or null falls to the line's; if the line's is null too, the order
    // row's is used.
    if (painelProcesso && processo.toLongLong() > 0)
        armazenagem = processo;
    else if (!linha.isNull())
        armazenagem = linha;
    else
        armazenagem = lista.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO"));
    item_.almoxarifado = armazenagem;
    // The pallet has to be active before `atualiza`, which returns nothing for an inactive pallet.
    estado_.pallet.ativa(armazenagem, parametros_.inteiro(QStringLiteral("DESMONTAR_PALLET_LER_ETQ_EXP")));
    return atualiza();
}

// Each pass in which `carrega` closes a full pallet is followed by another, with at most three
// passes. Example: the first pass closes pallet 10 and returns true; the second opens pallet 11
// with balance left, returns false, and the loop ends with [10].
QList<qint64> PalletEstacao::atualiza() {
    QList<qint64> concluidos;
    if (!estado_.pallet.ativo())
        return concluidos;
    // A full pallet closed on the way: once more, for the next one.
    for (int volta = 0; volta < 3 && carrega(concluidos); ++volta) {
    }
    return concluidos;
}

// The terminal name matters only for items with PALLET_DISTINTO = 1. Other items look for the
// shared pallet, whose owner is '*'.
void PalletEstacao::abreBusca() {
    db::Query& busca = *Q_BuscaPallet;
    busca.close();
    busca.setParam(kIdItem, item_.id);
    busca.setParam(QStringLiteral("NOME_TERMINAL"), estado_.nomeTerminal);
    busca.open();
}

// Finds or opens the pallet and loads the panel; true when it closed a full pallet.
bool PalletEstacao::carrega(QList<qint64>& concluidos) {
    // The reopen offer is cleared before every search, so a stale previous pallet is never
    // offered.
    estado_.pallet.setAnterior(0);
    painel_.reabrirVisivel = false;
    abreBusca();
    db::Query& busca = *Q_BuscaPallet;
    if (!busca.isEmpty()) {
        const qint64 id = busca.fieldByName(QStringLiteral("ID_PALLET")).toLongLong();
        estado_.pallet.setPallet(id);
        // A reversal that leaves the previous pallet with room opens it again, discarding the
        // empty current one as "Reabrir" does.
        if (estado_.Estorno && busca.fieldByName(QStringLiteral("QUANTIDADE_PRODUZIDA")).toDouble() == 0) {
            // This is tried only during a reversal with an empty current pallet.
            const std::optional<Anterior> anterior = buscaAnterior(id);
            // The previous pallet must have room. With 40 programmed, a previous pallet at 40 is
            // left alone and one at 39 is reopened.
            if (anterior && item_.programada > anterior->produzida) {
                estado_.pallet.setAnterior(anterior->id);
                // A successful `Reabrir` has already reloaded the search and the panel, so nothing
                // more is done and `atualiza` stops.
                if (Reabrir())
                    return false;
            }
        }
        return depoisDaBusca(concluidos);
    }
    // No open pallet and no product entered: nothing is opened, and the panel shows pallet 0 with
    // blank counters.
    if (estado_.codigo_produto_new.isEmpty()) {
        estado_.pallet.setPallet(0);
        painel_.pallet = QStringLiteral("0");
        painel_.produzido = painel_.saldo = QString();
        painel_.produzida = 0;
        return false;
    }
    // `AbrePallet` gives 0 when it cannot lock. The new search then may be empty, and
    // `depoisDaBusca` returns false.
    estado_.pallet.setPallet(AbrePallet());
    abreBusca();
    return depoisDaBusca(concluidos);
}

// `Q_BuscaPallet`'s after-open: the counters, the reopen button, and a full pallet closed.
bool PalletEstacao::depoisDaBusca(QList<qint64>& concluidos) {
    // Uses the first row; the query orders by ID_PALLET descending, so this is the newest open
    // pallet.
    const db::Query& busca = *Q_BuscaPallet;
    if (busca.isEmpty())
        return false;
    const qint64 id = busca.fieldByName(QStringLiteral("ID_PALLET")).toLongLong();
    estado_.pallet.setPallet(id);
    painel_.pallet = QString::number(id);
    painel_.produzida = busca.fieldByName(QStringLiteral("QUANTIDADE_PRODUZIDA")).toDouble();
    const double saldo = busca.fieldByName(QStringLiteral("SALDO")).toDouble();
    painel_.saldoPallet = saldo;
    painel_.produzido = formata(painel_.produzida);
    painel_.saldo = formata(saldo);
    estado_.pallet.setAnterior(0);
    painel_.reabrirVisivel = false;
    // "<F6> Reabrir" is offered only on a pallet with nothing produced, and only when an earlier
    // pallet, not discarded, exists.
    if (painel_.produzida == 0) {
        if (const std::optional<Anterior> anterior = buscaAnterior(id)) {
            estado_.pallet.setAnterior(anterior->id);
            painel_.reabrirVisivel = true;
            painel_.reabrirTexto = QStringLiteral("<F6> Reabrir ") + QString::number(anterior->id);
        }
    }
    // A pallet with no box is never closed, whatever its programmed quantity.
    if (saldo > 0 || painel_.produzida <= 0)
        return false;
    // Example: 40 programmed and 40 produced leaves a balance of 0, so the pallet is closed. True
    // is returned even when another terminal closed it first, so `atualiza` searches again; only
    // pallets closed here are reported.
    if (ConcluirPallet(id) == Conclusao::Concluido)
        concluidos.append(id);
    return true;
}

// The unit parameter picks between counting entry lots and summing their weight. MAX over no rows
// still returns one row with a null id, hence the null check. The query is closed once read.
std::optional<PalletEstacao::Anterior> PalletEstacao::buscaAnterior(qint64 idPallet) {
    db::Query& anterior = *Q_BuscaPalletAnterior;
    anterior.close();
    anterior.setParam(QStringLiteral("UNIDADE_PRODUZIDA"),
                      item_.porCaixa ? QStringLiteral("C") : QStringLiteral("K"));
    anterior.setParam(QStringLiteral("ID_PALLET"), idPallet);
    anterior.setParam(kIdItem, item_.id);
    anterior.setParam(QStringLiteral("PALLET_DISTINTO"), item_.distinto);
    anterior.setParam(QStringLiteral("NOME_TERMINAL"), estado_.nomeTerminal);
    anterior.open();
    std::optional<Anterior> encontrado;
    if (!anterior.isEmpty() && !anterior.fieldByName(QStringLiteral("ID_PALLET")).isNull())
        encontrado = Anterior{anterior.fieldByName(QStringLiteral("ID_PALLET")).toLongLong(),
                              anterior.fieldByName(QStringLiteral("QUANTIDADE_PRODUZIDA")).toDouble()};
    anterior.close();
    return encontrado;
}

// A new pallet for the product being produced, unless another terminal sharing the item's
// pallets opened one meanwhile: that one is taken up.
qint64 PalletEstacao::AbrePallet() {
    // The product's sequence is read before the transaction. A database error leaves it null, and
    // the pallet is then opened with 0.
    QVariant produto;
    try {
        produto = banco().scalar(
            QStringLiteral(
                "SELECT SEQUENCIAL_PRODUTO FROM NORIX_VEN.PRODUTO WHERE CODIGO_PRODUTO = :PRODUTO"),
            {{QStringLiteral("PRODUTO"), estado_.codigo_produto_new.trimmed().toLongLong()}});
    } catch (const db::DatabaseError&) {
    }
    db::Database& db = banco();
    db::WriteTransaction transacao(db);
    labels::PalletsItem pallets(db, item_.id, estado_.nomeTerminal);
    // Without the lock nothing is committed and 0 is returned.
    if (!pallets.trava())
        return 0;
    qint64 id = 0;
    // A pallet another terminal opened meanwhile for these pallets is taken up instead of opening
    // a second one.
    if (const auto aberto = pallets.aberto())
        id = aberto->id;
    else
        id = pallets.abre({produto.isNull() ? QVariant(0) : produto, estado_.pallet.armazenagem(),
                           estado_.pallet.desmontar()},
                          db.serverTime());
    transacao.commit();
    return id;
}

// Rechecks under the lock, against the database and not the panel. The result is JaConcluido when
// the lock fails, a different pallet is open, or `fecha` fails; it is Vazio when the open pallet
// has nothing produced.
PalletEstacao::Conclusao PalletEstacao::ConcluirPallet(qint64 idPallet) {
    db::Database& db = banco();
    db::WriteTransaction transacao(db);
    labels::PalletsItem pallets(db, item_.id, estado_.nomeTerminal);
    if (!pallets.trava())
        return Conclusao::JaConcluido;
    const std::optional<labels::PalletAberto> aberto = pallets.aberto();
    if (!aberto || aberto->id != idPallet)
        return Conclusao::JaConcluido;
    if (aberto->produzida <= 0)
        return Conclusao::Vazio;
    if (!pallets.fecha(idPallet))
        return Conclusao::JaConcluido;
    transacao.commit();
    return Conclusao::Concluido;
}

// Decides from the panel's last loaded counters without querying again. After closing, `atualiza`
// loads or opens the next pallet.
QList<qint64> PalletEstacao::ConcluiPalletCheio() {
    QList<qint64> concluidos;
    if (!estado_.pallet.ativo() || !painel_.visivel || painel_.produzida <= 0 || painel_.saldoPallet > 0)
        return concluidos;
    if (ConcluirPallet(estado_.pallet.nId_Pallet()) == Conclusao::Concluido)
        concluidos.append(estado_.pallet.nId_Pallet());
    atualiza();
    return concluidos;
}

// `erro` may be null. The layout is accepted only if LAYOUT_EXP has it with ATIVO non-zero; a null
// layout also fails, with `mensagemLayoutInativo`.
std::optional<labels::TEtiqueta> PalletEstacao::EtiquetaPallet(qint64 idPallet, QString* erro) {
    const QVariant layout = layoutDoItem();
    db::Query& arquivos = *Q_Arquivos;
    arquivos.close();
    arquivos.setParam(QStringLiteral("ID_LAYOUT"), layout.toDouble());
    arquivos.open();
    const bool ativo = !arquivos.isEmpty() && arquivos.asInteger(QStringLiteral("ATIVO")) != 0;
    arquivos.close();
    if (layout.isNull() || !ativo) {
        if (erro)
            *erro = mensagemLayoutInativo(layout);
        return std::nullopt;
    }
    // One header label for the pallet itself: no entry lot is generated, and the box number is
    // "ISENTO".
    labels::TEtiqueta e;
    e.imprimeTesteira = true;
    e.geraLoteEntrada = false;
    e.validaTesteira = false;
    e.qtdEtiquetas = 1;
    e.sqlFixaImpressao.clear();
    e.portaImpressora = contexto_.portaImpressora.trimmed();
    e.idLinhaProducao = contexto_.idLinha().toDouble();
    e.idLayoutImpressao = layout.toDouble();
    e.idPallet = idPallet;
    e.codigoEmpresa = contexto_.empresa();
    e.numeroCaixa = QStringLiteral("ISENTO");
    e.nomeTerminal = estado_.nomeTerminal;
    e.ImprimePallet = true;
    return e;
}

// Needs both ids, the previous one as set by `carrega` or `depoisDaBusca`. Only after `reabre` is
// committed does the state point at the previous pallet, and the panel is reloaded from a fresh
// search.
bool PalletEstacao::Reabrir() {
    const qint64 atual = estado_.pallet.nId_Pallet();
    const qint64 anterior = estado_.pallet.nId_PalletAnterior();
    if (atual <= 0 || anterior <= 0)
        return false;
    db::Database& db = banco();
    db::WriteTransaction transacao(db);
    labels::PalletsItem pallets(db, item_.id, estado_.nomeTerminal);
    if (!pallets.trava() || !pallets.reabre(atual, anterior))
        return false;
    transacao.commit();
    estado_.pallet.setPallet(anterior);
    estado_.pallet.setAnterior(0);
    painel_.pallet = QString::number(anterior);
    QList<qint64> concluidos;
    abreBusca();
    depoisDaBusca(concluidos);
    return true;
}

// Gives the greatest closed pallet of the item, limited to this terminal for items with their own
// pallets. Unlike the product lookup in `AbrePallet`, a database error here is not caught.
std::optional<qint64> PalletEstacao::UltimoPalletConcluido() {
    if (item_.id == 0)
        return std::nullopt;
    const QVariant id = banco().scalar(
        QStringLiteral(
            "SELECT MAX(P.ID_PALLET) FROM NORIX_PCP.PALLET P WHERE P.ID_ITEM_TABELA_PCP = :item "
            "AND P.SITUACAO = 'C' AND P.ORIGEM = 'P' AND (:distinto <> 1 OR P.NOME_TERMINAL = :terminal)"),
        {{QStringLiteral("item"), item_.id},
         {QStringLiteral("distinto"), item_.distinto},
         {QStringLiteral("terminal"), estado_.nomeTerminal}});
    if (id.isNull())
        return std::nullopt;
    return id.toLongLong();
}

}  // namespace norix::station
