/*
 * Builds the parameters a label layout's SQL may ask for from a TEtiqueta, renders the layout's
 * ZPL template once per row of that SQL, and sends each rendered label to a printer.
 * MontaParametrosEtiqueta offers only the names the layout declares. ImprimirEtiquetaZPL reads the
 * layout's SQL and its three resolution templates, then picks a template by the station's
 * resolution code. It binds every declared parameter through VinculaParametro, opens the query and
 * fills the template for each row. Only after every row has rendered does it send the labels one
 * by one through EnviaTextoImpressora, recording the layout's use after each send. A per-thread
 * timestamp of the last completed send is kept for UltimoByteEnviado.
 */
#include "U_EtiquetaZPL.h"

#include "ConsultaLayout.h"
#include "PreencheModelo.h"
#include "database/Query.h"
#include "printing/PrinterChannel.h"
#include "routines/SuiteRoutines.h"
#include "routines/SuiteSqlText.h"
#include "seam/Seam.h"

#include <cmath>

namespace norix::labels {

namespace {

// Returns an empty string for a null variant instead of whatever `toString()` yields for it.
QString texto(const QVariant& valor) {
    return valor.isNull() ? QString() : valor.toString();
}

// One-value lookup of a column by key; Null when there is no row.
QVariant buscaValor(db::Database& database, const QString& sql, const QVariantMap& params) {
    return database.scalar(sql, params);
}

// With no production line (id 0) this gives the label's own company. Otherwise it gives the line's
// CODIGO_EMPRESA. When recuaQuandoVazia is set, an empty lookup (no row or a null column) falls
// back to the label's company; without it the empty value is kept.
QVariant empresaDaLinha(db::Database& database, const TEtiqueta& e, bool recuaQuandoVazia) {
    if (e.idLinhaProducao == 0)
        return e.codigoEmpresa;
    const QVariant empresa = buscaValor(
        database,
        QStringLiteral("SELECT CODIGO_EMPRESA FROM NORIX_PCP.LINHA_PRODUCAO WHERE ID_LINHA_PRODUCAO = :id"),
        {{QStringLiteral("id"), e.idLinhaProducao}});
    return recuaQuandoVazia && texto(empresa).isEmpty() ? e.codigoEmpresa : empresa;
}

// Both sides are compared in upper case, so the station name matches regardless of case.
QVariant maquina(db::Database& database, const TEtiqueta& e) {
    return buscaValor(database,
                      QStringLiteral("SELECT ID_PARAMETRO_BALANCA FROM NORIX_PCP.PARAMETRO_BALANCA "
                                     "WHERE UPPER(ESTACAO) = :estacao"),
                      {{QStringLiteral("estacao"), e.nomeTerminal.toUpper()}});
}

// An invalid date/time becomes null, so the parameter binds as null and converte accepts it
// instead of failing.
QVariant data(const QDateTime& d) {
    return d.isValid() ? QVariant(d) : QVariant();
}

}  // namespace

namespace {

// Returns false only when a non-null value cannot be converted. Null is always accepted as null,
// and ftString and ftUnknown never fail.
bool converte(const TParametrosEtiqueta& parametro, QVariant* convertido) {
    const QVariant& valor = parametro.valor;
    const TFieldType tipo = parametro.tipoDados;
    if (valor.isNull()) {
        *convertido = QVariant();
        return true;
    }
    bool ok = true;
    switch (tipo) {
        case ftString:
            *convertido = valor.toString();
            break;
        // An integer that fails to parse is retried as a double and truncated, so "12.7" binds as
        // 12. Text that is not numeric at all leaves ok false.
        case ftInteger:
            *convertido = QVariant::fromValue(valor.toLongLong(&ok));
            if (!ok)
                *convertido = QVariant::fromValue(qlonglong(valor.toDouble(&ok)));
            break;
        case ftFloat:
            *convertido = valor.toDouble(&ok);
            break;
        case ftDate:
        case ftDateTime: {
            const QDateTime d = valor.toDateTime();
            ok = d.isValid();
            *convertido = tipo == ftDate ? QVariant(QDateTime(d.date(), QTime(0, 0))) : QVariant(d);
            break;
        }
        case ftUnknown:
            *convertido = valor;
            break;
    }
    return ok;
}

}  // namespace

// A conversion failure becomes a UserError that names the parameter, its raw text and the numeric
// type code.
void VinculaParametro(db::Param& param, const TParametrosEtiqueta& p) {
    QVariant valor;
    if (!converte(p, &valor))
        throw db::UserError(
            QStringLiteral("Atenção Problemas no parâmetro %1 com valor %2 e tipo de dados %3")
                .arg(param.name(), texto(p.valor))
                .arg(int(p.tipoDados)));
    param.setValue(valor);
}

namespace {

// The id goes through textoId, so a whole id prints without decimals in the message.
QString mensagemVazio(const QString& campo, double id) {
    return QStringLiteral("O campo %1 do Layout Etiqueta (%2) está vazio. Por favor verifique.")
        .arg(campo, textoId(id));
}

// The column names of the open query as the suite's server names them: it folds a name to upper
// case, where PostgreSQL folds it to lower case and SQLite keeps it as written, so a placeholder
// finds its column however the query spells it, on every backend.
QStringList nomesColunas(const db::Query& query) {
    QStringList nomes = query.fieldNames();
    for (QString& nome : nomes)
        nome = nome.toUpper();
    return nomes;
}

}  // namespace

// Returns the index of the new item, so the first Add returns 0. Duplicate names are kept, but
// GetParam finds only the earliest.
int TParametrosEtiquetaList::Add(std::unique_ptr<TParametrosEtiqueta> value) {
    items_.push_back(std::move(value));
    return int(items_.size()) - 1;
}

int TParametrosEtiquetaList::Add(const QString& nome, const QVariant& valor, TFieldType tipo) {
    return Add(std::make_unique<TParametrosEtiqueta>(TParametrosEtiqueta{nome, valor, tipo}));
}

// A linear, case-insensitive search that returns the first match or nullptr. The pointer stays
// owned by the list.
PParametrosEtiqueta TParametrosEtiquetaList::GetParam(const QString& paramName) const {
    const QString wanted = paramName.toUpper();
    for (const auto& item : items_)
        if (item->nome.toUpper() == wanted)
            return item.get();
    return nullptr;
}

// Whole values below 1e15 print as integers (42.0 gives "42"). Fractions, very large values, NaN
// and infinity use 15 significant digits (42.5 gives "42.5").
QString textoId(double id) {
    if (id == std::floor(id) && std::abs(id) < 1e15)
        return QString::number(qlonglong(id));
    return QString::number(id, 'g', 15);
}

// Each value lambda runs only when the layout declares the name, so the database lookups (MAQUINA,
// CODIGO_EMPRESA, EMPRESA, EMPRESA_CONECTADA) happen only for layouts that use them. The order of
// offering matters because GetParam returns the first match.
TParametrosEtiquetaList MontaParametrosEtiqueta(db::Database& database, const TEtiqueta& e,
                                                const QStringList& declarados, TipoLayout tipo,
                                                int quantidadeEtiquetasInternas) {
    const bool modelo = tipo == TipoLayout::Modelo;
    TParametrosEtiquetaList lista;
    const auto oferece = [&](const QString& nome, TFieldType t, const std::function<QVariant()>& valor) {
        if (declarados.contains(nome, Qt::CaseInsensitive))
            lista.Add(nome, valor(), t);
    };
    const TFieldType tipoTexto = ftString;
    oferece(QStringLiteral("ID_LOTE_ENTRADA"), ftFloat, [&] { return e.idLoteEntrada; });
    oferece(QStringLiteral("NUMERO_CAIXA"), ftString, [&] { return QVariant(e.numeroCaixa); });
    oferece(QStringLiteral("ID_IDIOMA"), ftFloat, [&] { return e.idIdioma; });
    oferece(QStringLiteral("MAQUINA"), tipoTexto, [&] { return maquina(database, e); });
    oferece(QStringLiteral("DATA_IMPRESSA"), ftDateTime, [&] { return data(e.dataImpressa); });
    oferece(QStringLiteral("DATA_PRODUCAO"), ftDateTime, [&] { return data(e.dataProducao); });
    if (modelo)
        oferece(QStringLiteral("DATA"), ftDateTime, [&] { return data(e.dataProducao); });
    oferece(QStringLiteral("PESO"), ftFloat, [&] { return QVariant(e.pesoLiquido); });
    oferece(QStringLiteral("NUMERO_LOTE"), ftFloat, [&] { return QVariant(e.numeroLote); });
    // Model layouts get the full expiry date and time. Other layouts get only the day, at 00:00.
    oferece(QStringLiteral("DATA_VALIDADE"), modelo ? ftDateTime : ftDate,
            [&] { return data(e.dataValidade); });
    oferece(QStringLiteral("QUANTIDADE"), ftFloat, [&] { return QVariant(e.qtdPC); });
    oferece(QStringLiteral("CODIGO_PRODUTO"), ftString, [&] { return QVariant(e.codigoProduto); });
    oferece(QStringLiteral("TARA_CAIXA"), ftFloat, [&] { return QVariant(e.taraCaixa); });
    oferece(QStringLiteral("TARA_EMBALAGEM"), ftFloat, [&] { return QVariant(e.taraEmbalagem); });
    oferece(QStringLiteral("PESO_BRUTO"), ftFloat, [&] { return QVariant(e.pesoBruto); });
    oferece(QStringLiteral("PESO_LIQUIDO"), ftFloat, [&] { return QVariant(e.pesoLiquido); });
    oferece(QStringLiteral("SEQUENCIAL_PRODUTO"), ftFloat, [&] { return QVariant(e.sequencialProduto); });
    // Model layouts keep an empty line company as it is. Other layouts fall back to the label's
    // company.
    oferece(QStringLiteral("CODIGO_EMPRESA"), ftFloat, [&] { return empresaDaLinha(database, e, !modelo); });
    // For an internal model label, EMPRESA is skipped here and offered further down with the
    // product code, so each layout gets at most one built-in EMPRESA.
    if (!e.etiquetaInterna || !modelo)
        oferece(QStringLiteral("EMPRESA"), ftFloat, [&] { return empresaDaLinha(database, e, !modelo); });
    oferece(QStringLiteral("CLIENTE"), ftFloat, [&] { return e.codigoCliente; });
    oferece(QStringLiteral("CODIGO_FABRICA"), ftString, [&] { return QVariant(e.codigoFabricaCodBar); });
    oferece(QStringLiteral("PRODUTO_SIMILAR"), ftString, [&] { return e.codigoProdutoSimilar; });
    oferece(QStringLiteral("SEQUENCIAL_PRODUTO_SIMILAR"), ftFloat,
            [&] { return e.sequencialProdutoSimilar; });
    oferece(QStringLiteral("ID_CARCACA_PESAGEM"), ftFloat, [&] { return e.idCarcacaPesagem; });
    oferece(QStringLiteral("CRACHA"), ftString, [&] { return QVariant(e.cracha); });
    oferece(QStringLiteral("DATA_ABATE"), ftDateTime, [&] { return e.dataAbate; });
    oferece(QStringLiteral("EMPRESA_CONECTADA"), ftFloat, [&] { return suite::getEmpresa(database); });
    oferece(QStringLiteral("ID_PALLET"), ftFloat, [&] { return e.idPallet; });
    oferece(QStringLiteral("ID_GANCHEIRA"), ftFloat, [&] { return e.idGancheira; });
    oferece(QStringLiteral("BANDA"), ftInteger, [&] { return QVariant(e.banda); });
    // Layouts that are not models stop here. The PCP table ids, traceability, internal-label
    // values and additional parameters are offered only to models.
    if (!modelo)
        return lista;
    oferece(QStringLiteral("RASTREABILIDADE"), ftString, [&] { return QVariant(e.rastreabilidade); });
    oferece(QStringLiteral("ID_TABELA_PCP"), ftFloat, [&] { return e.idTabelaPcp; });
    oferece(QStringLiteral("ID_ITEM_TABELA_PCP"), ftFloat, [&] { return e.idItemTabelaPcp; });
    if (e.etiquetaInterna) {
        // REPRESENTANTE and QUANTIDADE_ETIQUETAS both carry the count of internal labels.
        oferece(QStringLiteral("REPRESENTANTE"), ftInteger,
                [&] { return QVariant(quantidadeEtiquetasInternas); });
        oferece(QStringLiteral("QUANTIDADE_ETIQUETAS"), ftInteger,
                [&] { return QVariant(quantidadeEtiquetasInternas); });
        oferece(QStringLiteral("EMPRESA"), ftString, [&] { return QVariant(e.codigoProduto); });
        oferece(QStringLiteral("CODIGO_BARRA"), ftString,
                [&] { return QVariant(e.codigoBarrasEtiquetaInterna); });
    }
    // Additional parameters are added whether or not the layout declares them, and as text.
    // Because they come after the built-ins, a duplicate name is hidden by the built-in entry.
    for (const auto& [nome, valor] : e.parametrosAdicionais)
        lista.Add(nome, valor, ftString);
    return lista;
}

// The station name must match exactly here, unlike in maquina. With no row the result is "1". A
// row with a null resolution gives an empty string, which ImprimirEtiquetaZPL rejects as invalid.
QString ResolucaoImpressora(db::Database& database, const QString& nomeTerminal,
                            const QVariant& codigoEmpresa) {
    db::Query r(database);
    r.setSql(
        QStringLiteral(" select B.RESOLUCAO_IMPRESSORA_ZEBRA \n"
                       "   from norix_pcp.parametro_balanca b \n"
                       "  where b.codigo_empresa = :empresa \n"
                       "    and b.estacao = :estacao "));
    // A null company binds the connected company. Any other company is bound as an integer.
    r.setParam(QStringLiteral("empresa"),
               codigoEmpresa.isNull() ? suite::getEmpresa(database) : QVariant(codigoEmpresa.toLongLong()));
    r.setParam(QStringLiteral("estacao"), nomeTerminal);
    r.open();
    return r.isEmpty() ? QStringLiteral("1")
                       : texto(r.fieldByName(QStringLiteral("RESOLUCAO_IMPRESSORA_ZEBRA")));
}

// Uses the line's company, or the label's company when the line has none.
QString ResolucaoImpressora(db::Database& database, const TEtiqueta& etiqueta) {
    return ResolucaoImpressora(database, etiqueta.nomeTerminal, empresaDaLinha(database, etiqueta, true));
}

// A layout without NOVO_LAYOUT = 1 is treated as not found. The three template columns are stored
// in `modelos` in resolution order 1, 2, 3.
bool ImprimirEtiquetaZPL(db::Database& database, const TParametrosEtiquetaList& parametros,
                         const QString& porta, const QString& sqlFixa, double idLayout,
                         const QString& resolucaoDada, const QString& nomeTerminal) {
    db::Query layout(database);
    layout.setSql(QStringLiteral(
        "SELECT L.SQL, L.LAYOUT_ETIQUETA, L.LAYOUT_ETIQUETA_300dpi, L.LAYOUT_ETIQUETA_600dpi \n"
        "  FROM NORIX_VEN.LAYOUT_EXP L \n"
        " WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT_EXP \n"
        "   AND L.NOVO_LAYOUT = 1 "));
    layout.setParam(QStringLiteral("ID_LAYOUT_EXP"), idLayout);
    layout.open();
    if (layout.isEmpty())
        throw db::UserError(QStringLiteral("Layout Etiqueta (%1) não localizado. Por favor verifique.")
                                .arg(textoId(idLayout)));
    ModeloLayout lido;
    lido.sql = texto(layout.fieldByName(QStringLiteral("SQL")));
    const QString colunas[] = {QStringLiteral("LAYOUT_ETIQUETA"), QStringLiteral("LAYOUT_ETIQUETA_300dpi"),
                               QStringLiteral("LAYOUT_ETIQUETA_600dpi")};
    for (int i = 0; i < 3; ++i)
        lido.modelos[i] = texto(layout.fieldByName(colunas[i]));
    return ImprimirEtiquetaZPL(database, parametros, porta, sqlFixa, idLayout, resolucaoDada, nomeTerminal,
                               lido);
}

// The layout SQL must be non-empty even when sqlFixa replaces it for the query.
bool ImprimirEtiquetaZPL(db::Database& database, const TParametrosEtiquetaList& parametros,
                         const QString& porta, const QString& sqlFixa, double idLayout,
                         const QString& resolucaoDada, const QString& nomeTerminal,
                         const ModeloLayout& lido) {
    const QString id = textoId(idLayout);
    const QString resolucao =
        resolucaoDada.isEmpty() ? ResolucaoImpressora(database, nomeTerminal) : resolucaoDada;
    const QString& sqlLayout = lido.sql;
    if (sqlLayout.trimmed().isEmpty())
        throw db::UserError(
            QStringLiteral("O campo Comando SQL do Layout Etiqueta (%1) está vazio. Por favor verifique.")
                .arg(id));

    static const QStringList dpis{QStringLiteral("203"), QStringLiteral("300"), QStringLiteral("600")};
    // The trimmed code selects the template, so " 2 " picks `modelos[1]`, the 300 dpi column.
    // Anything else, including an empty value, is rejected.
    const int codigo = resolucao.trimmed() == QStringLiteral("1")   ? 1
                       : resolucao.trimmed() == QStringLiteral("2") ? 2
                       : resolucao.trimmed() == QStringLiteral("3") ? 3
                                                                    : 0;
    if (codigo == 0)
        throw db::UserError(
            QStringLiteral(
                "Resolução de impressora (%1) inválida para o Layout Etiqueta (%2). Por favor verifique.")
                .arg(resolucao, id));
    const QString modelo = lido.modelos[codigo - 1];
    if (modelo.trimmed().isEmpty())
        throw db::UserError(
            mensagemVazio(QStringLiteral("Código ZPL %1 dpi").arg(dpis[codigo - 1]), idLayout));

    db::Query dados(database);
    dados.setSql(suite::mapSuiteFunctions(sqlFixa.isEmpty() ? sqlLayout : sqlFixa));
    // Every name the SQL declares must have been offered. A missing one becomes a UserError naming
    // it before anything is bound.
    for (const QString& nome : ParametrosDeclarados(dados.sqlText()))
        if (!parametros.GetParam(nome))
            throw db::UserError(
                QStringLiteral("Parâmetro (%1) informado no SQL do Layout de Etiqueta (%2) não "
                               "previsto na Rotina de Impressão")
                    .arg(nome, id));
    for (db::Param& param : dados.params())
        VinculaParametro(param, *parametros.GetParam(param.name()));
    AbreConsultaLayout(dados);
    // Having no rows raises SemDadosLayout rather than UserError, so a caller can tell this case
    // apart.
    if (dados.isEmpty())
        throw SemDadosLayout(
            QStringLiteral("O SQL do Layout Etiqueta (%1) não retornou dados. Etiqueta não impressa.")
                .arg(id));

    // Every row is rendered before the first is sent: a row that fails to render never leaves
    // a box with part of its labels.
    const QStringList nomes = nomesColunas(dados);
    QStringList etiquetas;
    // Each row's values are read by column position and paired with the upper-cased names, so a
    // placeholder finds its column by name.
    for (dados.first(); !dados.eof(); dados.next()) {
        QStringList valores;
        for (int c = 0; c < nomes.size(); ++c)
            valores << TextoValor(dados.value(dados.recNo(), c));
        const QString etiqueta = PreencheModelo(modelo, nomes, valores);
        if (etiqueta.trimmed().isEmpty())
            throw db::UserError(
                QStringLiteral("O Layout Etiqueta (%1) gerou uma etiqueta vazia. Por favor verifique.")
                    .arg(id));
        etiquetas << etiqueta;
    }
    // The send loop begins only after every label has rendered successfully.
    for (qsizetype i = 0; i < etiquetas.size(); ++i) {
        try {
            EnviaTextoImpressora(etiquetas[i], porta);
        } catch (const FalhaEnvioImpressora& e) {
            // A failure on the first label, or one that already reports bytes sent, is rethrown
            // unchanged. A later label that sent nothing is rethrown as sent-but-unconfirmed. For
            // example, with three rows and the third failing to open the port, the error is
            // flagged as sent because two labels are already out.
            if (i == 0 || e.enviada())
                throw;
            // An earlier label of the box is out: this one is never a reason to cancel it.
            throw FalhaEnvioImpressora(MensagemNaoConfirmada(porta, e.text()), true);
        }
        // The use is recorded after each label that was sent. A failure to record it is only
        // logged, so it never stops the remaining labels.
        MarcaUtilizacaoLayout(database, idLayout);
    }
    return true;
}

// A database error while recording the layout's use is logged with the driver text and swallowed.
void MarcaUtilizacaoLayout(db::Database& database, double idLayout) {
    try {
        suite::setarDataUtilizacao(database, idLayout);
    } catch (const db::DatabaseError& e) {
        qWarning("layout %s: its use could not be recorded: %s", qPrintable(textoId(idLayout)),
                 qPrintable(e.driverText()));
    }
}

// The port and the caller's detail are joined with `\r` separators, and the detail is appended
// after the fixed text.
QString MensagemNaoConfirmada(const QString& porta, const QString& detalhe) {
    return QStringLiteral(
               "A etiqueta foi enviada para a impressora %1, mas a impressão não foi confirmada!\r"
               "Confira se a etiqueta saiu. A caixa fica pendente até a sua decisão ao abrir a estação.\r")
               .arg(porta) +
           detalhe;
}

void EnviaTextoImpressora(const QString& texto, const QString& porta) {
    // An empty label is rejected before any port is opened.
    if (texto.trimmed().isEmpty())
        throw FalhaEnvioImpressora(
            QStringLiteral("Etiqueta vazia: nada foi enviado para a impressora %1 !").arg(porta));
    try {
        // "GENERIC" is matched in any case and sent raw to the printer named "Generic".
        if (porta.toUpper() == QStringLiteral("GENERIC")) {
            ImprimirRawWindows(QStringLiteral("Generic"), texto);
            return;
        }
        // "PRN" is not this routine's text channel: only "TSPRN" is.
        printing::sendToPort(porta, (texto + QStringLiteral("\r\n")).toUtf8(), false);
        MarcaUltimoByteEnviado(seam::monotonicMilliseconds());
    } catch (const printing::PrinterError& erro) {
        // If any bytes left before the error, the label may have printed, so the failure is
        // flagged as sent. Otherwise it is reported as a connection problem, with the detail
        // appended only at the NotReady stage.
        if (erro.bytesSent())
            throw FalhaEnvioImpressora(MensagemNaoConfirmada(porta, erro.detail()), true);
        QString mensagem =
            QStringLiteral("Problemas ao abrir conexão com a porta %1 da impressora !").arg(porta);
        if (erro.stage() == printing::Stage::NotReady)
            mensagem += u'\r' + erro.detail();
        throw FalhaEnvioImpressora(mensagem);
    }
}

void ImprimirRawWindows(const QString& nomeImpressora, const QString& texto) {
    // Errors from `printing::send` propagate unchanged. When this is called from
    // EnviaTextoImpressora, its catch turns them into FalhaEnvioImpressora.
    printing::send(printing::Channel{printing::ChannelKind::CupsRaw, nomeImpressora}, texto.toUtf8());
    MarcaUltimoByteEnviado(seam::monotonicMilliseconds());
}

namespace {
// Each thread sees its own value, which is 0 until that thread completes its first send.
thread_local qint64 ultimoByteEnviado = 0;  // each label worker sends on its own thread
}  // namespace

// Milliseconds from `seam::monotonicMilliseconds()` at this thread's last completed send.
qint64 UltimoByteEnviado() {
    return ultimoByteEnviado;
}

void MarcaUltimoByteEnviado(qint64 quando) {
    ultimoByteEnviado = quando;
}

}  // namespace norix::labels
