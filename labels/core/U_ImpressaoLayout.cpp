#include "U_ImpressaoLayout.h"

#include "ConsultaLayout.h"
#include "U_EtiquetaZPL.h"
#include "U_RotinasBanco.h"
#include "database/Query.h"
#include "printing/CodePage.h"
#include "printing/CupsPrinter.h"
#include "printing/PrinterChannel.h"
#include "printing/PrinterSettings.h"
#include "routines/SuiteRoutines.h"
#include "routines/SuiteSqlText.h"
#include "seam/Seam.h"
#include "settings/TerminalSettings.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <memory>

namespace norix::labels {

namespace {

const QString kCR = QStringLiteral("\r");

QString literal(const QString& texto) {
    return u'\'' + QString(texto).replace(u'\'', QStringLiteral("''")) + u'\'';
}

QString identificador(const QString& nome) {
    return u'"' + QString(nome).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Trims blanks and control characters at both ends, as the lines of a label file are written.
QString aparaLinha(const QString& linha) {
    qsizetype inicio = 0;
    qsizetype fim = linha.size();
    while (inicio < fim && linha.at(inicio).unicode() <= u' ')
        ++inicio;
    while (fim > inicio && linha.at(fim - 1).unicode() <= u' ')
        --fim;
    return linha.mid(inicio, fim - inicio);
}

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
    return nome.section(u'_', 0, 0).toUpper();
}

// Binds each parameter the query declares from the set (those the set does not offer stay Null).
void vinculaParametros(db::Query& query, const TParametrosEtiquetaList& parametros) {
    for (db::Param& param : query.params())
        if (const PParametrosEtiqueta p = parametros.GetParam(param.name()))
            VinculaParametro(param, *p);
}

}  // namespace

QString MontaColunaCampo(const CampoLayout& campo, TipoColuna tipo, const QString& coluna) {
    const QString K = literal(campo.conteudo);
    const QString F = literal(campo.formato);
    const QString T = QString::number(campo.tamanho);
    const QString nome = QStringLiteral(" AS X%1_%2").arg(campo.ordemRegistro).arg(campo.ordem);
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

    if (campo.tipo != QStringLiteral("V") && campo.tipo != QStringLiteral("U")) {
        if (apara)
            return u' ' + trim(K) + nome;
        return campo.fixo ? u' ' + rpad(K) + nome : K + nome;
    }
    QString valor;
    switch (tipo) {
        case TipoColuna::Numero:
            valor = campo.fixo ? (apara ? trim(numero) : rpad(trim(numero)))
                               : (apara ? trim(u' ' + numero) : numero);
            break;
        case TipoColuna::DataHora:
            valor = campo.fixo ? (apara ? trim(data) : rpad(data)) : (apara ? trim(u' ' + data) : data);
            break;
        case TipoColuna::Texto:
            valor = apara ? trim(C) : campo.fixo ? rpad(C) : C;
            break;
        case TipoColuna::Outro:
            return QString();
    }
    return u' ' + valor + nome + S;
}

TImpressaoLayout::TImpressaoLayout(db::Database& database, TEtiqueta& etiqueta, ContextoImpressao& contexto,
                                   QString pastaTemporaria, int quantidadeEtiquetasInternas)
    : database_(database),
      etiqueta_(etiqueta),
      contexto_(contexto),
      pasta_(std::move(pastaTemporaria)),
      quantidadeEtiquetasInternas_(quantidadeEtiquetasInternas) {}

bool TImpressaoLayout::ImprimeLayout(bool Secundario) {
    const bool temSecundario = qint64(etiqueta_.idLayoutImpressaoSecundaria) > 0;
    if (Secundario && !temSecundario)
        return true;
    const double id = Secundario ? etiqueta_.idLayoutImpressaoSecundaria : etiqueta_.idLayoutImpressao;

    db::Query layout(database_);
    layout.setSql(
        QStringLiteral("SELECT L.ID_LAYOUT_EXP, L.DESCRICAO, L.SQL, L.ATIVO, "
                       "COALESCE(L.NOVO_LAYOUT, 0) NOVO_LAYOUT, L.LAYOUT_ETIQUETA, L.LAYOUT_ETIQUETA_300dpi, "
                       "L.LAYOUT_ETIQUETA_600dpi "
                       "FROM NORIX_VEN.LAYOUT_EXP L WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT"));
    layout.setParam(QStringLiteral("ID_LAYOUT"), id);
    layout.open();
    if (layout.isEmpty()) {
        mensagem(QStringLiteral("Verifique a existência do Layout Informado(%1)!").arg(textoId(id)), 20);
        throw TrabalhoAbortado();
    }
    const QString sql = layout.asString(QStringLiteral("SQL"));
    if (layout.asInteger(QStringLiteral("NOVO_LAYOUT")) == 1) {
        ModeloLayout lido;
        lido.sql = sql;
        const QString colunas[] = {QStringLiteral("LAYOUT_ETIQUETA"),
                                   QStringLiteral("LAYOUT_ETIQUETA_300dpi"),
                                   QStringLiteral("LAYOUT_ETIQUETA_600dpi")};
        for (int i = 0; i < 3; ++i)
            lido.modelos[i] = layout.asString(colunas[i]);
        etiquetaImpressa = imprimeModelo(id, lido);
        return etiquetaImpressa;
    }
    const QVariant ativo = layout.fieldByName(QStringLiteral("ATIVO"));
    etiquetaImpressa = imprimeRegistroCampo(id, layout.asString(QStringLiteral("DESCRICAO")), sql,
                                            ativo.isNull() || ativo.toInt() != 0);
    return etiquetaImpressa;
}

bool TImpressaoLayout::imprimeModelo(double id, const ModeloLayout& lido) {
    const TParametrosEtiquetaList parametros =
        MontaParametrosEtiqueta(database_, etiqueta_, ParametrosDeclarados(lido.sql), TipoLayout::Modelo,
                                quantidadeEtiquetasInternas_);
    // A label that was not printed is cancelled with the reason of its failure.
    try {
        return ImprimirEtiquetaZPL(database_, parametros, etiqueta_.portaImpressora,
                                   etiqueta_.sqlFixaImpressao, id, resolucao, etiqueta_.nomeTerminal, lido);
    } catch (const SemDadosLayout& e) {
        mensagem(e.text(), 20);
        contexto_.CancelaEtiqueta(QStringLiteral("02-") + e.text());
    } catch (const FalhaEnvioImpressora& e) {
        mensagem(e.text(), 20);
        contexto_.CancelaEtiqueta(QStringLiteral("04-Falha na impressão"));
    } catch (const db::UserError& e) {
        mensagem(e.text(), 20);
        contexto_.CancelaEtiqueta(QStringLiteral("03-") + e.text());
    } catch (const db::DatabaseError& e) {
        mensagem(e.driverText(), 20);
        contexto_.CancelaEtiqueta(QStringLiteral("03-") + e.driverText());
    }
    return false;
}

bool TImpressaoLayout::imprimeRegistroCampo(double id, const QString& descricao, const QString& sqlLayout,
                                            bool ativo) {
    bool resultado = false;
    bool arquivoCompleto = false;
    std::unique_ptr<QTemporaryFile> arquivo;
    try {
        // A private file per label; the label number only names it.
        const QString numero =
            QString(etiqueta_.numeroCaixa).remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")));
        arquivo = std::make_unique<QTemporaryFile>(pasta_ + QStringLiteral("/etiqueta_") + numero +
                                                   QStringLiteral("_XXXXXX"));
        if (pasta_.isEmpty() || !arquivo->open())
            throw db::UserError(QStringLiteral("Não foi possível criar o arquivo de impressão da etiqueta."));
        if (!ativo) {
            const QString inativo =
                QStringLiteral("O Layout Informado(%1) encontra-se inativo! Por favor, verifique!")
                    .arg(textoId(id));
            mensagem(inativo, 20);
            throw db::UserError(inativo);
        }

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
            if (c.tipo == QStringLiteral("V") || c.tipo == QStringLiteral("U")) {
                const int indice = dados.fieldIndex(c.conteudo);
                if (indice < 0)
                    throw db::DatabaseError(QStringLiteral("Field '%1' not found").arg(c.conteudo), sqlDados);
                coluna = dados.fieldNames().at(indice);
                tipo = tipoDaColuna(dados, indice);
                Impressaodll = Impressaodll || c.tipo == QStringLiteral("U");
            }
            const QString texto = MontaColunaCampo(c, tipo, coluna);
            if (texto.isEmpty())
                continue;
            colunas = colunas.isEmpty() ? QStringLiteral("SELECT ") + texto
                                        : colunas + QStringLiteral(", ") + kCR + texto;
        }

        db::Query envolvente(database_);
        envolvente.setSql((colunas.isEmpty() ? QStringLiteral("SELECT NULL LINHA") : colunas) +
                          QStringLiteral("   FROM (") + sqlDados + QStringLiteral(") W"));
        for (db::Param& param : envolvente.params())
            if (const db::Param* p = dados.findParam(param.name()))
                param.setValue(p->value());
        envolvente.setSql(suite::mapSuiteFunctions(envolvente.sqlText()));
        AbreConsultaLayout(envolvente);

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
            if (Impressaodll) {
                QString texto;
                for (int linha = 0; linha < envolvente.recordCount(); ++linha)
                    for (int c = 0; c < nomes.size(); ++c) {
                        const QString valor = envolvente.value(linha, c).toString();
                        texto += nomes[c].contains(QStringLiteral("UNICODE"), Qt::CaseInsensitive)
                                     ? module::ConverteHexParaTexto(valor.toLatin1())
                                     : valor;
                    }
                try {
                    EnviaTextoImpressora(texto, etiqueta_.portaImpressora);
                    resultado = true;
                } catch (const db::UserError&) {
                    resultado = false;
                }
            } else {
                QByteArray bytes;
                const auto escreve = [&bytes](const QString& linha) {
                    bytes += printing::toAnsi(aparaLinha(linha)) + "\r\n";
                };
                for (int linha = 0; linha < envolvente.recordCount(); ++linha) {
                    QString atual;
                    QString registro = registroDaColuna(nomes.value(0));
                    for (int c = 0; c < nomes.size(); ++c) {
                        const QString valor = envolvente.value(linha, c).toString();
                        if (registroDaColuna(nomes[c]) != registro) {
                            escreve(atual);
                            atual = valor;
                        } else {
                            atual += valor;
                        }
                        registro = registroDaColuna(nomes[c]);
                    }
                    escreve(atual);
                }
                if (arquivo->write(bytes) != bytes.size() || !arquivo->flush())
                    throw db::UserError(arquivo->errorString());
                arquivo->close();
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
        mensagem(texto, 9);
        contexto_.CancelaEtiqueta(QStringLiteral("03-") + texto);
        resultado = false;
        arquivoCompleto = false;
    }

    if (id != 0)
        suite::setarDataUtilizacao(database_, id);
    if (etiqueta_.setaImpressaoClassificacaoFinalRastreabilidade && !etiqueta_.cracha.trimmed().isEmpty())
        MarcaImpressaoRegistroAbate(etiqueta_);

    if (!Impressaodll && arquivoCompleto) {
        const bool enviado = etiqueta_.usaSpoolImpressora
                                 ? ImprimirArquivoSpooler(arquivo->fileName(), QString()) == 0
                                 : !ImprimirArquivoPorta(arquivo->fileName(), etiqueta_.portaImpressora);
        if (!enviado) {
            contexto_.CancelaEtiqueta(QStringLiteral("04-Falha na impressão"));
            resultado = false;
        }
    }
    arquivo.reset();  // closes and removes the file
    Impressaodll = false;
    return resultado;
}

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
    if (!etq.seta2ViaImpressa || q.rowsAffected() == 0) {
        q.setSql(QStringLiteral("UPDATE NORIX_PEC.REGISTRO_ABATE SET IMPRIMIU = 1") + onde);
        vincula(q);
        q.execSql();
    }
    transacao.commit();
}

bool TImpressaoLayout::ImprimirArquivoPorta(const QString& arquivo, const QString& porta) {
    disparaSomErro = false;
    QFile entrada(arquivo);
    if (!entrada.exists()) {
        disparaSomErro = true;
        return true;
    }
    const auto falha = [this](const QString& texto) {
        disparaSomErro = true;
        mensagem(texto, 20);
    };
    QString texto;
    if (!entrada.open(QIODevice::ReadOnly)) {
        falha(QStringLiteral("Problemas ao acessar o arquivo de impressão \"%1\"!").arg(arquivo));
    } else {
        const QByteArray bytes = entrada.readAll();
        if (entrada.error() != QFileDevice::NoError)
            falha(QStringLiteral("Problemas ao ler o arquivo de impressão \"%1\"!").arg(arquivo));
        // The lines are joined without their breaks.
        texto = printing::fromAnsi(bytes).remove(u'\r').remove(u'\n');
    }
    if (texto.isEmpty())
        return disparaSomErro;
    try {
        if (porta.toUpper() == QStringLiteral("GENERIC"))
            ImprimirRawWindows(porta, texto);
        else
            printing::sendToPort(porta, printing::toAnsi(texto + QStringLiteral("\r\n")));
        MarcaUltimoByteEnviado(seam::monotonicMilliseconds());
    } catch (const printing::PrinterError& e) {
        if (e.bytesSent())
            throw;  // sent but unconfirmed: the label job decides, never a cancellation
        switch (e.stage()) {
            case printing::Stage::Resolve:
                falha(QStringLiteral("Problemas ao abrir conexão com a porta %1 da impressora !").arg(porta));
                break;
            case printing::Stage::Open:
                falha(QStringLiteral("Problemas ao abrir a porta %1 da impressora !").arg(porta));
                break;
            case printing::Stage::NotReady:
                falha(QStringLiteral("Problemas ao abrir a porta %1 da impressora !").arg(porta) + kCR +
                      e.detail());
                break;
            case printing::Stage::Write:
                falha(QStringLiteral("Problemas ao enviar dados para a impressora !"));
                break;
            case printing::Stage::Close:
                falha(QStringLiteral("Problemas ao fechar a conexão com a impressora !"));
                break;
        }
    }
    return disparaSomErro;
}

int TImpressaoLayout::ImprimirArquivoSpooler(const QString& arquivo, const QString& impressora) {
    QString fila = impressora;
    if (fila.isEmpty()) {
        fila = settings::terminalSettings()->value(printing::kTextQueue).toString().trimmed();
        if (fila.isEmpty())
            fila = printing::defaultQueue();
    }
    if (fila.isEmpty() || !printing::hasQueue(fila)) {
        contexto_.MostraMensagem(
            QStringLiteral(
                "Impressora Padrão não localizada !\rCaso não exista impressora Padrão Instale uma ou use "
                "impressão diretamente para porta da Impressora selecionando por exemplo a porta \"LPT1\"!"),
            9, true);
        return 1;
    }
    QFile entrada(arquivo);
    if (!entrada.open(QIODevice::ReadOnly)) {
        contexto_.MostraMensagem(QStringLiteral("Problemas ao transferir dados da impressão para fila de "
                                                "Impressão!\r\rCódigo Técnico do Erro => %1")
                                     .arg(entrada.errorString()),
                                 9, true);
        return 2;
    }
    try {
        printing::submitJob(fila, entrada.readAll(), printing::JobFormat::Raw,
                            QStringLiteral("Spooler Document Name"));
        MarcaUltimoByteEnviado(seam::monotonicMilliseconds());
        return 0;
    } catch (const printing::PrinterError& e) {
        if (e.bytesSent())
            throw;  // sent but unconfirmed: the label job decides, never a cancellation
        contexto_.MostraMensagem(
            QStringLiteral("Problemas ao adicionar a impressão na fila de Impressão!\r\rCódigo "
                           "Técnico do Erro => %1")
                .arg(e.detail()),
            9, true);
        return 3;
    }
}

}  // namespace norix::labels
