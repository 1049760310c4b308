/*
 * Prints one label from a layout row and reports the outcome in `envio` and `etiquetaImpressa`.
 * The layout is read once per job through `linhaLayout`. A template layout (NOVO_LAYOUT = 1) is
 * filled and sent as ZPL. A record-field layout is compiled into a wrapper query over the data
 * query; its rows become text lines written to a private temporary file, which is then sent to a
 * port or a spooler queue. A label that could not be sent is cancelled through the context with a
 * coded reason before the operator is told: 02 when there is no data, 03 for layout or database
 * errors, 04 when sending failed. Only a confirmed record-field label marks the layout's use and,
 * when asked, the carcass as printed.
 */
#include "U_ImpressaoLayout.h"

#include "ConsultaLayout.h"
#include "PreencheModelo.h"
#include "U_EtiquetaZPL.h"
#include "database/Query.h"
#include "printing/CodePage.h"
#include "printing/CupsPrinter.h"
#include "printing/PrinterChannel.h"
#include "printing/PrinterSettings.h"
#include "routines/SuiteRoutines.h"
#include "routines/SuiteSqlText.h"
#include "seam/Seam.h"
#include "settings/TerminalSettings.h"
#include "text/HexText.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>
#include <memory>

namespace norix::labels {

namespace {

// Carriage return used between lines of operator messages and between the wrapper query's columns.
const QString kCR = QStringLiteral("\r");

// Builds an SQL string literal by doubling inner quotes, e.g. O'K becomes 'O''K'.
QString literal(const QString& texto) {
    return u'\'' + QString(texto).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// Builds a quoted SQL identifier by doubling inner double quotes, so the data query's column name
// keeps its exact spelling and case.
QString identificador(const QString& nome) {
    return u'"' + QString(nome).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Trims blanks and control characters at both ends, as the lines of a label file are written.
QString aparaLinha(const QString& linha) {
    // Every character whose code is at or below the space (tab, CR, LF and other controls) counts
    // as blank, e.g. " AB\t\r" gives "AB".
    qsizetype inicio = 0;
    qsizetype fim = linha.size();
    while (inicio < fim && linha.at(inicio).unicode() <= u' ')
        ++inicio;
    while (fim > inicio && linha.at(fim - 1).unicode() <= u' ')
        --fim;
    return linha.mid(inicio, fim - inicio);
}

// The type is decided by the column's first non-null value only. A column with no rows or only
// nulls counts as Texto. Any other variant type (a bool, for instance) gives Outro, which
// `MontaColunaCampo` turns into no column at all.
TipoColuna tipoDaColuna(const db::Query& dados, int coluna) {
    for (int linha = 0; linha < dados.recordCount(); ++linha) {
        const QVariant v = dados.value(linha, coluna);
        if (v.isNull())
            continue;
        switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
            case QMetaType::Double:
                return TipoColuna::Numero;
            case QMetaType::QDateTime:
            case QMetaType::QDate:
                return TipoColuna::DataHora;
            case QMetaType::QString:
                return TipoColuna::Texto;
            default:
                return TipoColuna::Outro;
        }
    }
    return TipoColuna::Texto;
}

// The record a wrapper column belongs to: its name up to the first underscore.
QString registroDaColuna(const QString& nome) {
    // E.g. "X2_5" and "X2_5UNICODE" both give "X2", so all fields of record 2 share one key.
    return nome.section(u'_', 0, 0).toUpper();
}

// Binds each parameter the query declares from the set (those the set does not offer stay Null).
void vinculaParametros(db::Query& query, const TParametrosEtiquetaList& parametros) {
    // Only the parameters the query itself declares are looked up by name; the set may offer more
    // than the query uses.
    for (db::Param& param : query.params())
        if (const PParametrosEtiqueta p = parametros.GetParam(param.name()))
            VinculaParametro(param, *p);
}

}  // namespace

// Builds one select-list item of the wrapper query, aliased X<record order>_<field order>. Fields
// other than V/U are constants: the literal content, trimmed, or right-padded to `tamanho` when
// the record is fixed. Example: record 1, field 3, type V, numeric column PESO, fixed, size 8, not
// trimmed gives " RPAD(TRIM(TO_CHAR("PESO", <formato>, 'NLS_NUMERIC_CHARACTERS='',.''')), 8) AS
// X1_3", using a comma for decimals and a dot for grouping. An Outro column yields an empty
// string, which the caller skips.
QString MontaColunaCampo(const CampoLayout& campo, TipoColuna tipo, const QString& coluna) {
    const QString K = literal(campo.conteudo);
    const QString F = literal(campo.formato);
    const QString T = QString::number(campo.tamanho);
    const QString nome = QStringLiteral(" AS X%1_%2").arg(campo.ordemRegistro).arg(campo.ordem);
    // The suffix goes after the alias (e.g. X1_3UNICODE); `LinhasRegistroCampo` finds such columns
    // by this name and decodes their values with `fromUtf16LeHex`.
    const QString S = campo.tipo == QStringLiteral("U") ? QStringLiteral("UNICODE") : QString();
    const QString C = identificador(coluna);
    const QString numero = QStringLiteral("TO_CHAR(") + C + QStringLiteral(", ") + F +
                           QStringLiteral(", 'NLS_NUMERIC_CHARACTERS='',.''')");
    const QString data = QStringLiteral("TO_CHAR(") + C + QStringLiteral(" , ") + F + u')';
    const bool apara = campo.eliminaEspacoVazio;
    const auto rpad = [&T](const QString& x) {
        return QStringLiteral("RPAD(") + x + QStringLiteral(", ") + T + u')';
    };
    const auto trim = [](const QString& x) { return QStringLiteral("TRIM(") + x + u')'; };

    // Constant fields ignore `tipo`. Trimming takes precedence over the fixed width, and an
    // unfixed untrimmed constant gets no leading space.
    if (campo.tipo != QStringLiteral("V") && campo.tipo != QStringLiteral("U")) {
        if (apara)
            return u' ' + trim(K) + nome;
        return campo.fixo ? u' ' + rpad(K) + nome : K + nome;
    }
    QString valor;
    switch (tipo) {
        case TipoColuna::Numero:
            // A fixed number is trimmed before padding, so RPAD counts only the formatted text.
            valor = campo.fixo ? (apara ? trim(numero) : rpad(trim(numero)))
                               : (apara ? trim(u' ' + numero) : numero);
            break;
        case TipoColuna::DataHora:
            valor = campo.fixo ? (apara ? trim(data) : rpad(data)) : (apara ? trim(u' ' + data) : data);
            break;
        case TipoColuna::Texto:
            // For text, trimming wins over padding: a trimmed fixed field is never padded.
            valor = apara ? trim(C) : campo.fixo ? rpad(C) : C;
            break;
        case TipoColuna::Outro:
            // A column of unsupported type contributes nothing to the label.
            return QString();
    }
    return u' ' + valor + nome + S;
}

QStringList LinhasRegistroCampo(const QStringList& nomes, const QList<bool>& valores,
                                const QList<QStringList>& linhas, bool zpl) {
    QStringList saida;
    QString todo;  // the label's text so far: where a value stands decides how it is escaped
    for (const QStringList& linha : linhas) {
        qsizetype inicio = todo.size();
        QString registro = registroDaColuna(nomes.value(0));
        for (qsizetype c = 0; c < nomes.size(); ++c) {
            QString valor = linha.value(c);
            if (nomes[c].contains(QStringLiteral("UNICODE"), Qt::CaseInsensitive))
                valor = text::fromUtf16LeHex(valor.toLatin1());
            if (registroDaColuna(nomes[c]) != registro) {
                saida << todo.mid(inicio);
                inicio = todo.size();
                registro = registroDaColuna(nomes[c]);
            }
            // In a ZPL layout only the columns that carry data values are escaped; constants pass
            // through untouched because they hold the ZPL commands themselves.
            todo += zpl && valores.value(c) ? EscapaValor(valor, todo, todo.size()) : valor;
        }
        saida << todo.mid(inicio);
    }
    return saida;
}

// Keeps references to the database, the label and the context, so all three must outlive this
// object.
TImpressaoLayout::TImpressaoLayout(db::Database& database, TEtiqueta& etiqueta, ContextoImpressao& contexto,
                                   QString pastaTemporaria, int quantidadeEtiquetasInternas)
    : database_(database),
      etiqueta_(etiqueta),
      contexto_(contexto),
      pasta_(std::move(pastaTemporaria)),
      quantidadeEtiquetasInternas_(quantidadeEtiquetasInternas) {}

// Reads one LAYOUT_EXP row, or returns nullopt when the id has none. A null ATIVO counts as
// active, only NOVO_LAYOUT = 1 selects the template path, and `modelos` holds the default, 300 dpi
// and 600 dpi templates in that order.
std::optional<LinhaLayout> LeLinhaLayout(db::Database& database, double idLayout) {
    db::Query layout(database);
    layout.setSql(
        QStringLiteral("SELECT L.ID_LAYOUT_EXP, L.DESCRICAO, L.SQL, L.ATIVO, "
                       "COALESCE(L.NOVO_LAYOUT, 0) NOVO_LAYOUT, L.LAYOUT_ETIQUETA, L.LAYOUT_ETIQUETA_300dpi, "
                       "L.LAYOUT_ETIQUETA_600dpi "
                       "FROM NORIX_VEN.LAYOUT_EXP L WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT"));
    layout.setParam(QStringLiteral("ID_LAYOUT"), idLayout);
    layout.open();
    if (layout.isEmpty())
        return std::nullopt;
    LinhaLayout linha;
    linha.descricao = layout.asString(QStringLiteral("DESCRICAO"));
    linha.sql = layout.asString(QStringLiteral("SQL"));
    const QVariant ativo = layout.fieldByName(QStringLiteral("ATIVO"));
    linha.ativo = ativo.isNull() || ativo.toInt() != 0;
    linha.novoLayout = layout.asInteger(QStringLiteral("NOVO_LAYOUT")) == 1;
    const QString colunas[] = {QStringLiteral("LAYOUT_ETIQUETA"), QStringLiteral("LAYOUT_ETIQUETA_300dpi"),
                               QStringLiteral("LAYOUT_ETIQUETA_600dpi")};
    for (int i = 0; i < 3; ++i)
        linha.modelos[i] = layout.asString(colunas[i]);
    return linha;
}

// The job's copy when it has one; else the row is read (and kept for the job). A layout that does
// not exist ends the job (TrabalhoAbortado), so its absence is never kept.
const LinhaLayout& TImpressaoLayout::linhaLayout(double id, std::optional<LinhaLayout>& lida) {
    // Without a job cache (`layoutsLidos` null) the row is read each time.
    if (layoutsLidos) {
        const auto guardada = layoutsLidos->find(id);
        if (guardada != layoutsLidos->end())
            return guardada->second;
    }
    // Without a cache the returned reference points into the caller's `lida`, so the caller must
    // keep `lida` alive while it uses the layout.
    lida = LeLinhaLayout(database_, id);
    if (!lida) {
        mensagem(QStringLiteral("Verifique a existência do Layout Informado(%1)!").arg(textoId(id)), 20);
        throw TrabalhoAbortado();
    }
    // `insert_or_assign` hands back a reference into the map, which lives as long as the job
    // cache.
    if (layoutsLidos)
        return layoutsLidos->insert_or_assign(id, *lida).first->second;
    return *lida;
}

bool TImpressaoLayout::ImprimeLayout(bool Secundario) {
    // The id is truncated to an integer, so any id below 1 means there is no secondary layout.
    const bool temSecundario = qint64(etiqueta_.idLayoutImpressaoSecundaria) > 0;
    envio = Envio::Confirmado;  // nothing to print
    if (Secundario && !temSecundario)
        return true;
    // Set before any work, so a `TrabalhoAbortado` thrown by `linhaLayout` leaves the label marked
    // as not sent.
    envio = Envio::NaoEnviado;
    const double id = Secundario ? etiqueta_.idLayoutImpressaoSecundaria : etiqueta_.idLayoutImpressao;

    std::optional<LinhaLayout> lida;
    const LinhaLayout& layout = linhaLayout(id, lida);
    if (layout.novoLayout) {
        ModeloLayout modelo;
        modelo.sql = layout.sql;
        for (int i = 0; i < 3; ++i)
            modelo.modelos[i] = layout.modelos[i];
        etiquetaImpressa = imprimeModelo(id, modelo);
        return etiquetaImpressa;
    }
    etiquetaImpressa = imprimeRegistroCampo(id, layout.descricao, layout.sql, layout.ativo);
    return etiquetaImpressa;
}

// The parameters are built from the names the template's SQL declares. Each failure path sets
// `envio` and the cancellation code: missing data gives 02, a printer failure gives 04 only when
// nothing went out, and errors from the user or the database give 03. Bytes that went out
// unconfirmed give NaoConfirmado with a message and no cancellation.
bool TImpressaoLayout::imprimeModelo(double id, const ModeloLayout& lido) {
    const TParametrosEtiquetaList parametros =
        MontaParametrosEtiqueta(database_, etiqueta_, ParametrosDeclarados(lido.sql), TipoLayout::Modelo,
                                quantidadeEtiquetasInternas_);
    // A label that was not sent is cancelled with the reason of its failure before the operator
    // is told; one that went out unconfirmed is only told.
    try {
        // The printer resolution is looked up on the first template label only and reused for the
        // later labels printed by this object.
        if (resolucao.isEmpty())
            resolucao = ResolucaoImpressora(database_, etiqueta_);
        const bool impressa =
            ImprimirEtiquetaZPL(database_, parametros, etiqueta_.portaImpressora, etiqueta_.sqlFixaImpressao,
                                id, resolucao, etiqueta_.nomeTerminal, lido);
        envio = impressa ? Envio::Confirmado : Envio::NaoEnviado;
        return impressa;
    } catch (const SemDadosLayout& e) {
        contexto_.CancelaEtiqueta(QStringLiteral("02-") + e.text());
        mensagem(e.text(), 20);
    } catch (const FalhaEnvioImpressora& e) {
        if (e.enviada()) {
            envio = Envio::NaoConfirmado;
        } else {
            contexto_.CancelaEtiqueta(QStringLiteral("04-Falha na impressão"));
        }
        mensagem(e.text(), 20);
    } catch (const db::UserError& e) {
        contexto_.CancelaEtiqueta(QStringLiteral("03-") + e.text());
        mensagem(e.text(), 20);
    } catch (const db::DatabaseError& e) {
        contexto_.CancelaEtiqueta(QStringLiteral("03-") + e.driverText());
        mensagem(e.driverText(), 20);
    }
    return false;
}

// Steps, in order: create the temporary file, refuse an inactive layout, open the data query,
// compile the fields into a wrapper query, turn its rows into lines, then either send the text
// directly (when a U field is present) or write the file and send it after the guarded block. Any
// exception inside the guard cancels the label with 03 and returns false.
bool TImpressaoLayout::imprimeRegistroCampo(double id, const QString& descricao, const QString& sqlLayout,
                                            bool ativo) {
    bool resultado = false;
    bool arquivoCompleto = false;
    QString mensagemPrevia;  // shown before the error guard's own message
    std::unique_ptr<QTemporaryFile> arquivo;
    try {
        // A private file per label; the label number only names it.
        const QString numero =
            QString(etiqueta_.numeroCaixa).remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")));
        arquivo = std::make_unique<QTemporaryFile>(pasta_ + QStringLiteral("/etiqueta_") + numero +
                                                   QStringLiteral("_XXXXXX"));
        // An empty folder is refused before `open` is tried, because the template would otherwise
        // point at the root folder.
        if (pasta_.isEmpty() || !arquivo->open())
            throw db::UserError(QStringLiteral("Não foi possível criar o arquivo de impressão da etiqueta."));
        if (!ativo) {
            mensagemPrevia =
                QStringLiteral("O Layout Informado(%1) encontra-se inativo! Por favor, verifique!")
                    .arg(textoId(id));
            throw db::UserError(mensagemPrevia);
        }

        // A non-blank `sqlFixaImpressao` on the label replaces the layout's own SQL as the data
        // query.
        const bool fixa = !etiqueta_.sqlFixaImpressao.trimmed().isEmpty();
        const QString sqlDados =
            suite::mapSuiteFunctions(fixa ? etiqueta_.sqlFixaImpressao.trimmed() : sqlLayout);
        db::Query dados(database_);
        dados.setSql(sqlDados);
        vinculaParametros(dados,
                          MontaParametrosEtiqueta(database_, etiqueta_, ParametrosDeclarados(sqlDados),
                                                  TipoLayout::RegistroCampo, quantidadeEtiquetasInternas_));
        AbreConsultaLayout(dados);

        db::Query campos(database_);
        campos.setSql(QStringLiteral(
            "SELECT r.ORDEM ORDEM_REGISTRO, l.ORDEM, l.TIPO, l.FORMATO, l.TAMANHO, l.CONTEUDO, "
            "l.ELIMINA_ESPACO_VAZIO, r.FIXO "
            "FROM NORIX_VEN.LAYOUT_EXP_CAMPO l "
            "JOIN NORIX_VEN.LAYOUT_EXP_REGISTRO r ON l.ID_LAYOUT_EXP_REGISTRO = r.ID_LAYOUT_EXP_REGISTRO "
            "WHERE r.ID_LAYOUT_EXP = :id_layout_exp ORDER BY r.ORDEM, l.ORDEM"));
        campos.setParam(QStringLiteral("id_layout_exp"), id);
        campos.open();
        QString colunas;
        QSet<QString> colunasValor;  // the compiled columns that carry a value of the data query
        bool zpl = false;            // the layout's own text starts a ZPL label
        for (campos.first(); !campos.eof(); campos.next()) {
            CampoLayout c;
            c.ordemRegistro = int(campos.asInteger(QStringLiteral("ORDEM_REGISTRO")));
            c.fixo = campos.asInteger(QStringLiteral("FIXO")) == 1;
            c.ordem = int(campos.asInteger(QStringLiteral("ORDEM")));
            c.tipo = campos.asString(QStringLiteral("TIPO"));
            c.conteudo = campos.asString(QStringLiteral("CONTEUDO"));
            c.formato = campos.asString(QStringLiteral("FORMATO"));
            c.tamanho = int(campos.asInteger(QStringLiteral("TAMANHO")));
            c.eliminaEspacoVazio = campos.asInteger(QStringLiteral("ELIMINA_ESPACO_VAZIO")) == 1;
            QString coluna;
            TipoColuna tipo = TipoColuna::Texto;
            // V and U fields must name a column of the data query. A missing one throws and ends
            // in a 03 cancellation that shows the data SQL. The column's actual spelling is taken
            // from the query.
            if (c.tipo == QStringLiteral("V") || c.tipo == QStringLiteral("U")) {
                const int indice = dados.fieldIndex(c.conteudo);
                if (indice < 0)
                    throw db::DatabaseError(QStringLiteral("Field '%1' not found").arg(c.conteudo), sqlDados);
                coluna = dados.fieldNames().at(indice);
                tipo = tipoDaColuna(dados, indice);
                // A single U field switches the whole label to direct text sending; the flag is
                // cleared again before returning.
                Impressaodll = Impressaodll || c.tipo == QStringLiteral("U");
            }
            const QString texto = MontaColunaCampo(c, tipo, coluna);
            if (texto.isEmpty())
                continue;
            if (c.tipo == QStringLiteral("V") || c.tipo == QStringLiteral("U"))
                colunasValor << texto.mid(texto.lastIndexOf(QStringLiteral(" AS ")) + 4).toUpper();
            else
                zpl = zpl || c.conteudo.contains(QStringLiteral("^XA"), Qt::CaseInsensitive);
            // Each item after the first is separated by a comma and a CR, which is also what
            // `mapSuiteFunctions` sees later.
            colunas = colunas.isEmpty() ? QStringLiteral("SELECT ") + texto
                                        : colunas + QStringLiteral(", ") + kCR + texto;
        }

        db::Query envolvente(database_);
        // Without any usable field the wrapper still runs as "SELECT NULL LINHA", giving one null
        // value per data row.
        envolvente.setSql((colunas.isEmpty() ? QStringLiteral("SELECT NULL LINHA") : colunas) +
                          QStringLiteral("   FROM (") + sqlDados + QStringLiteral(") W"));
        // The wrapper embeds the data SQL, so its parameters carry the same names and are filled
        // from the data query's bound values.
        for (db::Param& param : envolvente.params())
            if (const db::Param* p = dados.findParam(param.name()))
                param.setValue(p->value());
        envolvente.setSql(suite::mapSuiteFunctions(envolvente.sqlText()));
        AbreConsultaLayout(envolvente);

        // An empty wrapper means the data query found no row. The label is cancelled with 02, and
        // the message lists each parameter as "NAME = value", then their count.
        if (envolvente.isEmpty()) {
            QString lista;
            for (const db::Param& p : dados.params())
                lista += p.name() + QStringLiteral(" = ") + p.value().toString() + kCR;
            const QString texto = QStringLiteral(
                                      "Etiqueta não impressa, faça a pesagem novamente.Layout (%1) ! "
                                      "Parametros: %2Total parametros: %3")
                                      .arg(textoId(id), lista)
                                      .arg(dados.params().size());
            contexto_.CancelaEtiqueta(QStringLiteral("02-") + texto);
            mensagem(texto, 20);
        } else {
            const QStringList nomes = envolvente.fieldNames();
            QList<bool> valores;
            for (const QString& nome : nomes)
                valores << colunasValor.contains(nome.toUpper());
            QList<QStringList> linhas;
            // Every value is taken as text; a null becomes an empty string.
            for (int linha = 0; linha < envolvente.recordCount(); ++linha) {
                QStringList valoresLinha;
                for (int c = 0; c < nomes.size(); ++c)
                    valoresLinha << envolvente.value(linha, c).toString();
                linhas << valoresLinha;
            }
            const QStringList texto = LinhasRegistroCampo(nomes, valores, linhas, zpl);
            if (Impressaodll) {
                try {
                    // In the direct path the lines are joined with no breaks and sent without any
                    // file. When bytes went out unconfirmed the operator is told, and `envio` is
                    // set to NaoConfirmado.
                    EnviaTextoImpressora(texto.join(QString()), etiqueta_.portaImpressora);
                    resultado = true;
                    envio = Envio::Confirmado;
                } catch (const FalhaEnvioImpressora& e) {
                    resultado = false;
                    if (e.enviada()) {
                        envio = Envio::NaoConfirmado;
                        mensagem(e.text(), 20);
                    }
                }
            } else {
                QByteArray bytes;
                for (const QString& linha : texto)
                    bytes += printing::toAnsi(aparaLinha(linha)) + "\r\n";
                // A label whose lines are all blank is refused before anything is written.
                if (bytes.trimmed().isEmpty())
                    throw db::UserError(
                        QStringLiteral(
                            "O Layout Etiqueta (%1) gerou uma etiqueta vazia. Por favor verifique.")
                            .arg(textoId(id)));
                // A short write or a failed flush counts as an error of the label, so a partial
                // file is never sent.
                if (arquivo->write(bytes) != bytes.size() || !arquivo->flush())
                    throw db::UserError(arquivo->errorString());
                arquivo->close();
                // Set only after the file was closed whole; it alone allows the send below.
                arquivoCompleto = true;
                resultado = true;
            }
        }
    } catch (const std::exception& e) {
        QString erro;
        if (const auto* u = dynamic_cast<const db::UserError*>(&e))
            erro = u->text();
        else if (const auto* d = dynamic_cast<const db::DatabaseError*>(&e))
            erro = d->driverText();
        else
            erro = QString::fromLocal8Bit(e.what());
        const QString texto =
            QStringLiteral("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r%1 - %2!")
                .arg(textoId(id), descricao) +
            kCR + kCR + erro;
        contexto_.CancelaEtiqueta(QStringLiteral("03-") + texto);
        if (!mensagemPrevia.isEmpty())
            mensagem(mensagemPrevia, 20);
        mensagem(texto, 9);
        resultado = false;
        arquivoCompleto = false;
    }

    // Sending happens outside the guard, so a send failure is reported by `envio` rather than as a
    // layout error. An empty queue name makes the spooler fall back to the configured or default
    // queue.
    if (!Impressaodll && arquivoCompleto) {
        QString falha;
        int codigo = 0;
        envio = etiqueta_.usaSpoolImpressora
                    ? enviaArquivoSpooler(arquivo->fileName(), QString(), falha, codigo)
                    : enviaArquivoPorta(arquivo->fileName(), etiqueta_.portaImpressora, falha);
        if (envio == Envio::NaoEnviado)
            contexto_.CancelaEtiqueta(QStringLiteral("04-Falha na impressão"));
        if (!falha.isEmpty())
            mensagem(falha, etiqueta_.usaSpoolImpressora ? 9 : 20);
        resultado = envio == Envio::Confirmado;
    }
    // Only a printed label marks the layout's use and the carcass as printed.
    if (resultado)
        marcaImpressa(id);
    arquivo.reset();  // closes and removes the file
    // Cleared so the next label of this object starts again on the file path.
    Impressaodll = false;
    return resultado;
}

// An id of 0 skips the layout's use mark. The carcass is marked only when the label asks for it
// and carries a non-blank badge. A database failure there is only logged, and the label still
// counts as printed.
void TImpressaoLayout::marcaImpressa(double id) {
    if (id != 0)
        MarcaUtilizacaoLayout(database_, id);
    if (!etiqueta_.setaImpressaoClassificacaoFinalRastreabilidade || etiqueta_.cracha.trimmed().isEmpty())
        return;
    try {
        MarcaImpressaoRegistroAbate(etiqueta_);
    } catch (const db::DatabaseError& e) {
        qWarning("label %s: the carcass could not be marked printed: %s", qPrintable(etiqueta_.numeroCaixa),
                 qPrintable(e.driverText()));
    }
}

// Matches carcass rows by the first four characters of the badge, the slaughter day and the
// company, inside one transaction. For a second copy it sets SEGUNDA_VIA on rows already printed.
// When that changes no row (or for a first copy) it sets IMPRIMIU instead: a second copy of a
// never-printed carcass therefore just marks it printed.
void TImpressaoLayout::MarcaImpressaoRegistroAbate(const TEtiqueta& etq) {
    const QString onde = QStringLiteral(
        " WHERE SUBSTR(CRACHA,1,4) = SUBSTR(:CRACHA,1,4) "
        "   AND DATA_ABATE     = :DATA_ABATE "
        "   AND CODIGO_EMPRESA = :CODIGO_EMPRESA ");
    const auto vincula = [&etq](db::Query& q) {
        q.setParam(QStringLiteral("CRACHA"), etq.cracha);
        q.setParam(QStringLiteral("DATA_ABATE"),
                   etq.dataAbate.isNull()
                       ? QVariant()
                       : QVariant(QDateTime(etq.dataAbate.toDateTime().date(), QTime(0, 0))));
        q.setParam(QStringLiteral("CODIGO_EMPRESA"),
                   etq.codigoEmpresa.isNull() ? QVariant() : QVariant(etq.codigoEmpresa.toDouble()));
    };
    db::WriteTransaction transacao(database_);
    db::Query q(database_);
    if (etq.seta2ViaImpressa) {
        q.setSql(QStringLiteral(
                     "UPDATE NORIX_PEC.REGISTRO_ABATE SET SEGUNDA_VIA = 1, USUARIO_SEGUNDA_VIA = :USUARIO") +
                 onde + QStringLiteral(" AND COALESCE(IMPRIMIU, 0) = 1"));
        vincula(q);
        q.setParam(QStringLiteral("USUARIO"), database_.currentUser().trimmed());
        q.execSql();
    }
    // `rowsAffected` still refers to the second-copy UPDATE, because it runs only when that UPDATE
    // was executed.
    if (!etq.seta2ViaImpressa || q.rowsAffected() == 0) {
        q.setSql(QStringLiteral("UPDATE NORIX_PEC.REGISTRO_ABATE SET IMPRIMIU = 1") + onde);
        vincula(q);
        q.execSql();
    }
    transacao.commit();
}

// Returns true on failure: both NaoEnviado and NaoConfirmado count as failed and set
// `disparaSomErro`.
bool TImpressaoLayout::ImprimirArquivoPorta(const QString& arquivo, const QString& porta) {
    QString falha;
    const bool falhou = enviaArquivoPorta(arquivo, porta, falha) != Envio::Confirmado;
    disparaSomErro = falhou;
    if (!falha.isEmpty())
        mensagem(falha, 20);
    return falhou;
}

// A missing file returns NaoEnviado with no message. The whole file is read, then CR and LF are
// removed, so the lines reach the printer joined. A blank file is refused. A PrinterError after
// bytes went out gives NaoConfirmado; otherwise the failing stage picks the message.
Envio TImpressaoLayout::enviaArquivoPorta(const QString& arquivo, const QString& porta, QString& falha) {
    QFile entrada(arquivo);
    if (!entrada.exists())
        return Envio::NaoEnviado;
    if (!entrada.open(QIODevice::ReadOnly)) {
        falha = QStringLiteral("Problemas ao acessar o arquivo de impressão \"%1\"!").arg(arquivo);
        return Envio::NaoEnviado;
    }
    const QByteArray bytes = entrada.readAll();
    if (entrada.error() != QFileDevice::NoError) {
        // Nothing of a file that could not be read whole goes out.
        falha = QStringLiteral("Problemas ao ler o arquivo de impressão \"%1\"!").arg(arquivo);
        return Envio::NaoEnviado;
    }
    // The lines are joined without their breaks.
    const QString texto = printing::fromAnsi(bytes).remove(u'\r').remove(u'\n');
    if (texto.trimmed().isEmpty()) {
        falha = QStringLiteral("O arquivo de impressão \"%1\" está vazio: nada foi enviado!").arg(arquivo);
        return Envio::NaoEnviado;
    }
    try {
        // The port name GENERIC (any case) goes through `ImprimirRawWindows` with the joined text.
        // Any other port receives that text plus one CRLF, in ANSI.
        if (porta.toUpper() == QStringLiteral("GENERIC"))
            ImprimirRawWindows(porta, texto);
        else
            printing::sendToPort(porta, printing::toAnsi(texto + QStringLiteral("\r\n")));
        // The time is taken after the send call returned, i.e. once the transport accepted the
        // last byte.
        MarcaUltimoByteEnviado(seam::monotonicMilliseconds());
        return Envio::Confirmado;
    } catch (const printing::PrinterError& e) {
        if (e.bytesSent()) {
            falha = MensagemNaoConfirmada(porta, e.detail());
            return Envio::NaoConfirmado;
        }
        switch (e.stage()) {
            case printing::Stage::Resolve:
                falha =
                    QStringLiteral("Problemas ao abrir conexão com a porta %1 da impressora !").arg(porta);
                break;
            case printing::Stage::Open:
                falha = QStringLiteral("Problemas ao abrir a porta %1 da impressora !").arg(porta);
                break;
            case printing::Stage::NotReady:
                falha = QStringLiteral("Problemas ao abrir a porta %1 da impressora !").arg(porta) + kCR +
                        e.detail();
                break;
            case printing::Stage::Write:
                falha = QStringLiteral("Problemas ao enviar dados para a impressora !");
                break;
            case printing::Stage::Close:
                falha = QStringLiteral("Problemas ao fechar a conexão com a impressora !");
                break;
        }
        return Envio::NaoEnviado;
    }
}

// Returns 0 when the job was queued, 1 when no queue was found, 2 when the file could not be read
// or was empty, and 3 when submitting failed, whether or not bytes went out. Any failure message
// is shown with the error sound.
int TImpressaoLayout::ImprimirArquivoSpooler(const QString& arquivo, const QString& impressora) {
    QString falha;
    int codigo = 0;
    enviaArquivoSpooler(arquivo, impressora, falha, codigo);
    if (!falha.isEmpty())
        contexto_.MostraMensagem(falha, 9, true);
    return codigo;
}

Envio TImpressaoLayout::enviaArquivoSpooler(const QString& arquivo, const QString& impressora, QString& falha,
                                            int& codigo) {
    // The queue is chosen in order: the given name, then the terminal's text-queue setting, then
    // the system default; if none of these exists, the result is code 1.
    QString fila = impressora;
    if (fila.isEmpty()) {
        fila = settings::terminalSettings()->value(printing::kTextQueue).toString().trimmed();
        if (fila.isEmpty())
            fila = printing::defaultQueue();
    }
    if (fila.isEmpty() || !printing::hasQueue(fila)) {
        falha = QStringLiteral(
            "Impressora Padrão não localizada !\rCaso não exista impressora Padrão Instale uma ou use "
            "impressão diretamente para porta da Impressora selecionando por exemplo a porta \"LPT1\"!");
        codigo = 1;
        return Envio::NaoEnviado;
    }
    const auto naoTransferido = [&](const QString& erro) {
        falha = QStringLiteral(
                    "Problemas ao transferir dados da impressão para fila de "
                    "Impressão!\r\rCódigo Técnico do Erro => %1")
                    .arg(erro);
        codigo = 2;
        return Envio::NaoEnviado;
    };
    QFile entrada(arquivo);
    if (!entrada.open(QIODevice::ReadOnly))
        return naoTransferido(entrada.errorString());
    const QByteArray bytes = entrada.readAll();
    if (entrada.error() != QFileDevice::NoError)
        return naoTransferido(entrada.errorString());  // nothing of a partly read file
    if (bytes.trimmed().isEmpty())
        return naoTransferido(QStringLiteral("arquivo vazio"));
    try {
        // The file's bytes are queued raw and unchanged, keeping their CRLF line ends, unlike the
        // port path, which joins the lines.
        printing::submitJob(fila, bytes, printing::JobFormat::Raw, QStringLiteral("Spooler Document Name"));
        MarcaUltimoByteEnviado(seam::monotonicMilliseconds());
        codigo = 0;
        return Envio::Confirmado;
    } catch (const printing::PrinterError& e) {
        codigo = 3;
        if (e.bytesSent()) {
            falha = MensagemNaoConfirmada(fila, e.detail());
            return Envio::NaoConfirmado;
        }
        falha = QStringLiteral(
                    "Problemas ao adicionar a impressão na fila de Impressão!\r\rCódigo "
                    "Técnico do Erro => %1")
                    .arg(e.detail());
        return Envio::NaoEnviado;
    }
}

}  // namespace norix::labels
