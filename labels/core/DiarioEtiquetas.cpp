/*
 * Keeps the label journal on disk: each entry is one file in the journal folder, named by its key
 * plus ".json", holding JSON states appended one after another, each padded to whole 4096-byte
 * blocks. Inicia creates an entry's file, reusing a kept file of a cleared entry when the folder's
 * pool has one, and does not sync it. Grava appends a state and fdatasyncs the file, syncing the
 * folder the first time for each key as tracked in duraveis_. When the file is missing or is not
 * whole blocks, Grava falls back to regrava: a temporary file, fsync, rename, then a folder sync.
 * Remove hands the file back to the per-folder pool of kept files, and Pendentes reads each file's
 * last state that parses.
 */
#include "DiarioEtiquetas.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace norix::labels {

namespace {

// Every field of the label record, so that a journaled request prints the same label again.
// clang-format off
#define NORIX_CAMPOS_ETIQUETA(X) \
    X(iteracaoEtiquetas) X(geraLoteEntrada) X(geraProducaoAutomatica) X(validaTesteira) X(seta2ViaImpressa) \
    X(idMotivoSegundaVia) X(validaPcPrdRastreabilidade) X(atualizaPrateleira) X(usaSpoolImpressora) \
    X(imprimeTesteira) X(utilizaRendimento) X(OrdemProducaoGenerica) X(retornoValidacaoTesteira) \
    X(qtdEtiquetas) X(validaQtdMinima) X(qtdPcMinima) X(validaQtdMaxima) X(qtdPcMaxima) X(validaPesoMinimoMaximo) \
    X(pesoMinimo) X(pesoMaximo) X(ImprimePallet) X(PreEtiquetaID) X(PreEtiquetaQtdePecas) X(PreEtiquetasLeitura) \
    X(idLoteEntradaGerado) X(origemProcessoLinha) X(operacaoProcessoTela) X(sequencialProduto) \
    X(codigoProduto) X(unidadeMedidaProduto) X(tipoPrateleira) X(portaImpressora) X(qtdPC) \
    X(validaTara) X(tara) X(taraEmbalagem) X(taraCaixa) X(validaPeso) X(pesoLiquido) X(pesoBruto) \
    X(dataProducao) X(dataImpressa) X(validarDataValidade) X(dataValidade) X(dataAbate) X(dataCongelamento) \
    X(sexo) X(producao) X(reimpressao) X(reprocessamento) X(reclassificacao) X(tipoMovimento) \
    X(especieMovimento) X(numeroCaixa) X(codigoSif) X(numeroLote) X(idParametroLote) X(idLocalProducao) \
    X(tipoEmbalagem) X(idOrdemVenda) X(sequencialPedido) X(idTabelaPcp) X(idItemTabelaPcp) \
    X(idLoteAnteriorRep) X(cracha) X(idCarcacaPesagem) X(idLoteEntrada) X(banda) X(idLinhaProducao) \
    X(codigoEmpresa) X(validaIdiomaProduto) X(idIdioma) X(idLayoutImpressao) X(idLayoutImpressaoSecundaria) \
    X(imprimeCodigoFabricaCodBar) X(codigoFabricaCodBar) X(sqlFixaImpressao) X(codigoCliente) \
    X(codigoProdutoSimilar) X(sequencialProdutoSimilar) X(idPallet) X(idGancheira) X(atualizaLoteAbate) \
    X(nomeTerminal) X(listaLoteAbate) X(pesoPadraoReal) X(utilizaProcessoProducao) X(idProcesso) \
    X(agruparProcesso) X(qtdeVara) X(idRecipienteIndustrial) X(taraTotalVara) X(pesoRecipiente) \
    X(rastreabilidade) X(etiquetasInternasLidas) X(parametrosAdicionais) X(etiquetaInterna) \
    X(atualizarQuantidadeEtiquetasInternasImpressas) X(dataBaseName) X(setaImpressaoClassificacaoFinalRastreabilidade) \
    X(codigoBarrasEtiquetaInterna) X(idRecepcaoOrigem) X(idRastreioOrigem) X(etiquetaRetornoMateriaPrima) \
    X(pesoRetornoMateriaPrima) X(qtdeEtiquetaRetorno) X(origemPeso) X(montaPallet) \
    X(codigoAlmoxarifadoPallet) X(desmontarPallet)
// clang-format on

const QString kSufixo = QStringLiteral(".json");

// The files of cleared entries, kept for the next entries of their folder: a new entry takes one
// by renaming it, and clearing an entry renames its file to a kept name, so no file is made or
// deleted for each box (on a busy terminal the filesystem's search for a free file is a large part
// of the work of a box). A kept file is never named as an entry, so it is never read as one; a file
// taken for a new entry is cut to nothing before the entry is written into it.
const QString kPrefixoLivre = QStringLiteral("livre-");
// At most 8 kept files per folder: livresDa deletes any surplus found on disk, and liberaArquivo
// deletes a cleared file instead of keeping it once the list holds this many.
constexpr int kLivresPorPasta = 8;

// One pool for the whole process, shared by every DiarioEtiquetas. The mutex guards porPasta:
// names are taken, added and looked up under it, while tomaArquivoLivre's rename runs after the
// lock is released.
struct ArquivosLivres {
    std::mutex trava;
    QHash<QString, QStringList> porPasta;  // folder -> names of the kept files
};

ArquivosLivres& arquivosLivres() {
    // A function-local static, built on first use and shared by all journals of the process.
    static ArquivosLivres livres;
    return livres;
}

// The kept files of `pasta`, looked up in the folder the first time (an earlier process may have
// left some).
QStringList& livresDa(ArquivosLivres& livres, const QString& pasta) {
    // Must be called with livres.trava held. The returned reference points into the hash and is
    // used only while that lock is held.
    auto onde = livres.porPasta.find(pasta);
    if (onde == livres.porPasta.end()) {
        QStringList achados =
            QDir(pasta).entryList({kPrefixoLivre + QLatin1Char('*')}, QDir::Files | QDir::NoSymLinks);
        // A folder listing 11 kept files has the last 3 names of the listing deleted, leaving 8 in
        // the pool.
        while (achados.size() > kLivresPorPasta)
            ::unlink(QFile::encodeName(QDir(pasta).filePath(achados.takeLast())).constData());
        onde = livres.porPasta.insert(pasta, achados);
    }
    return *onde;
}

// A kept file of `pasta` renamed to `arquivo` (never over an existing file) and opened cut to
// nothing; -1 when there is none or it could not be taken.
int tomaArquivoLivre(const QString& pasta, const QString& arquivo) {
    QString nome;
    {
        ArquivosLivres& livres = arquivosLivres();
        const std::lock_guard trava(livres.trava);
        QStringList& lista = livresDa(livres, pasta);
        if (lista.isEmpty())
            return -1;
        // takeLast removes the name from the pool under the lock, so no other caller in this
        // process can take the same file.
        nome = lista.takeLast();
    }
    const QByteArray livre = QFile::encodeName(QDir(pasta).filePath(nome));
    const QByteArray destino = QFile::encodeName(arquivo);
    // RENAME_NOREPLACE fails with EEXIST instead of overwriting an existing entry of the same key.
    // Inicia's fallback, an O_EXCL create, then fails as well.
    if (::renameat2(AT_FDCWD, livre.constData(), AT_FDCWD, destino.constData(), RENAME_NOREPLACE) != 0) {
        const int erro = errno;
        if (erro == EEXIST) {  // the entry exists: the kept file stays kept
            ArquivosLivres& livres = arquivosLivres();
            const std::lock_guard trava(livres.trava);
            livresDa(livres, pasta).append(nome);
        } else {
            ::unlink(livre.constData());
        }
        // errno is restored after the cleanup so that the caller sees the rename's error.
        errno = erro;
        return -1;
    }
    // O_TRUNC drops the kept file's old states, and O_NOFOLLOW refuses a symlink under the entry's
    // name.
    const int fd = ::open(destino.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    struct stat info {};
    // Anything under the entry's name that is not a regular file is refused. Its name is removed
    // so that Inicia's O_EXCL create can run.
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(destino.constData());  // the entry is then made anew
        return -1;
    }
    return fd;
}

// Clears the entry file `arquivo` of `pasta`: kept under a name that is no entry's when the folder
// has room for it, else deleted. False (errno set) when it could be neither.
bool liberaArquivo(const QString& pasta, const QString& arquivo, const QString& chave) {
    const QByteArray caminho = QFile::encodeName(arquivo);
    ArquivosLivres& livres = arquivosLivres();
    const std::lock_guard trava(livres.trava);
    QStringList& lista = livresDa(livres, pasta);
    // With room in the pool, the entry is renamed to "livre-" plus its key. That name has no
    // ".json", so Pendentes' filter does not list it.
    if (lista.size() < kLivresPorPasta) {
        const QString nome = kPrefixoLivre + chave;
        if (::rename(caminho.constData(), QFile::encodeName(QDir(pasta).filePath(nome)).constData()) == 0) {
            lista.append(nome);
            return true;
        }
        // ENOENT means the entry file is already gone, which counts as cleared.
        if (errno == ENOENT)
            return true;
    }
    // When the pool is full or the rename fails for another reason, the file is deleted. A file
    // that is already missing still counts as success.
    return ::unlink(caminho.constData()) == 0 || errno == ENOENT;
}

// Each paraJson/deJson pair is chosen by overload from a field's C++ type in
// NORIX_CAMPOS_ETIQUETA, so every type used there needs one of each.
QJsonValue paraJson(bool v) {
    return v;
}
QJsonValue paraJson(int v) {
    return v;
}
QJsonValue paraJson(double v) {
    return v;
}
QJsonValue paraJson(const QString& v) {
    return v;
}
QJsonValue paraJson(const QDateTime& v) {
    // An invalid date is written as JSON null, which deJson reads back as an invalid QDateTime.
    return v.isValid() ? QJsonValue(v.toString(Qt::ISODateWithMs)) : QJsonValue();
}
// A value with its type, so that it is read back as the same type.
QJsonValue paraJson(const QVariant& v) {
    if (!v.isValid())
        return QJsonValue();
    // Stored as {t: type id, n: isNull, v: text}. A Double is written with 17 significant digits
    // so that it reads back as the same double; a QVariant holding int 42 becomes {t: Int's id, n:
    // false, v: "42"}.
    const int tipo = v.metaType().id();
    const QString texto = tipo == QMetaType::QDateTime ? v.toDateTime().toString(Qt::ISODateWithMs)
                          : tipo == QMetaType::QDate   ? v.toDate().toString(Qt::ISODate)
                          : tipo == QMetaType::Double  ? QString::number(v.toDouble(), 'g', 17)
                                                       : v.toString();
    return QJsonObject{
        {QStringLiteral("t"), tipo}, {QStringLiteral("n"), v.isNull()}, {QStringLiteral("v"), texto}};
}
QJsonValue paraJson(const QList<TLoteAbate>& v) {
    QJsonArray a;
    for (const TLoteAbate& l : v)
        a.append(QJsonArray{paraJson(l.idLoteAbate), paraJson(l.quantidadePeca)});
    return a;
}
QJsonValue paraJson(const QList<qint64>& v) {
    QJsonArray a;
    for (const qint64 i : v)
        a.append(QString::number(i));
    return a;
}
QJsonValue paraJson(const QList<QPair<QString, QString>>& v) {
    QJsonArray a;
    for (const auto& [nome, valor] : v)
        a.append(QJsonArray{nome, valor});
    return a;
}

void deJson(const QJsonValue& j, bool& v) {
    // A missing or mistyped value gives false, 0, 0.0 or an empty string, following QJsonValue's
    // conversions.
    v = j.toBool();
}
void deJson(const QJsonValue& j, int& v) {
    v = j.toInt();
}
void deJson(const QJsonValue& j, double& v) {
    v = j.toDouble();
}
void deJson(const QJsonValue& j, QString& v) {
    v = j.toString();
}
void deJson(const QJsonValue& j, QDateTime& v) {
    v = j.isString() ? QDateTime::fromString(j.toString(), Qt::ISODateWithMs) : QDateTime();
}
void deJson(const QJsonValue& j, QVariant& v) {
    // Starts invalid, so a value that is not an object or has an unknown type id leaves an invalid
    // QVariant.
    v = QVariant();
    if (!j.isObject())
        return;
    const QJsonObject o = j.toObject();
    const QMetaType tipo(o.value(QStringLiteral("t")).toInt());
    if (!tipo.isValid())
        return;
    // A stored null comes back as a null QVariant of the same type, not as an invalid one.
    if (o.value(QStringLiteral("n")).toBool()) {
        v = QVariant(tipo);
        return;
    }
    const QString texto = o.value(QStringLiteral("v")).toString();
    if (tipo.id() == QMetaType::QDateTime)
        v = QDateTime::fromString(texto, Qt::ISODateWithMs);
    else if (tipo.id() == QMetaType::QDate)
        v = QDate::fromString(texto, Qt::ISODate);
    else {
        // Other types are rebuilt from their text by QVariant::convert, so "42" with t = Int gives
        // int 42. A failed conversion leaves the value invalid.
        v = texto;
        if (!v.convert(tipo))
            v = QVariant();
    }
}
void deJson(const QJsonValue& j, QList<TLoteAbate>& v) {
    v.clear();
    for (const QJsonValue& l : j.toArray()) {
        TLoteAbate lote;
        deJson(l.toArray().at(0), lote.idLoteAbate);
        deJson(l.toArray().at(1), lote.quantidadePeca);
        v.append(lote);
    }
}
void deJson(const QJsonValue& j, QList<qint64>& v) {
    v.clear();
    for (const QJsonValue& i : j.toArray())
        v.append(i.toString().toLongLong());
}
void deJson(const QJsonValue& j, QList<QPair<QString, QString>>& v) {
    v.clear();
    for (const QJsonValue& p : j.toArray())
        v.append({p.toArray().at(0).toString(), p.toArray().at(1).toString()});
}

// One insert per field listed in NORIX_CAMPOS_ETIQUETA. A TEtiqueta field missing from the list is
// not journaled and comes back with its default.
QJsonObject etiquetaParaJson(const TEtiqueta& e) {
    QJsonObject o;
#define NORIX_GRAVA(campo) o.insert(QStringLiteral(#campo), paraJson(e.campo));
    NORIX_CAMPOS_ETIQUETA(NORIX_GRAVA)
#undef NORIX_GRAVA
    return o;
}

// Only keys that are present are read. A field absent from an older file keeps TEtiqueta's default
// value.
TEtiqueta etiquetaDeJson(const QJsonObject& o) {
    TEtiqueta e;
#define NORIX_LE(campo)                     \
    if (o.contains(QStringLiteral(#campo))) \
        deJson(o.value(QStringLiteral(#campo)), e.campo);
    NORIX_CAMPOS_ETIQUETA(NORIX_LE)
#undef NORIX_LE
    return e;
}

QByteArray serializa(const EntradaDiario& e) {
    const QJsonObject o{{QStringLiteral("chave"), e.chave},
                        {QStringLiteral("fase"), NomeFase(e.fase)},
                        {QStringLiteral("banco"), e.banco},
                        {QStringLiteral("criada"), paraJson(e.criada)},
                        {QStringLiteral("etiqueta"), etiquetaParaJson(e.etiqueta)},
                        {QStringLiteral("etiquetaInterna"), e.etiquetaInterna},
                        {QStringLiteral("quantidadeEtiquetasInternas"), e.quantidadeEtiquetasInternas},
                        {QStringLiteral("etiquetasConcluidas"), e.etiquetasConcluidas},
                        {QStringLiteral("numeroCaixa"), e.numeroCaixa},
                        {QStringLiteral("idLoteEntrada"), paraJson(e.idLoteEntrada)},
                        {QStringLiteral("idTransacao"), paraJson(e.idTransacao)},
                        {QStringLiteral("idItemConcluido"), paraJson(e.idItemConcluido)},
                        {QStringLiteral("idContaCorrente"), paraJson(e.idContaCorrente)}};
    // Compact JSON contains no line breaks, so each state fits on the single line that
    // ultimoEstado splits on.
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<EntradaDiario> deserializa(const QByteArray& texto) {
    const QJsonDocument doc = QJsonDocument::fromJson(texto);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    EntradaDiario e;
    e.chave = o.value(QStringLiteral("chave")).toString();
    const QString fase = o.value(QStringLiteral("fase")).toString();
    bool conhecida = false;
    // Compares the stored name with each phase's name. An unknown phase name or an empty key
    // rejects the state, and ultimoEstado then falls back to an earlier line.
    for (const FaseEtiqueta f : {FaseEtiqueta::Enfileirada, FaseEtiqueta::Registrada, FaseEtiqueta::Enviando,
                                 FaseEtiqueta::Impressa})
        if (NomeFase(f) == fase) {
            e.fase = f;
            conhecida = true;
        }
    if (!conhecida || e.chave.isEmpty())
        return std::nullopt;
    e.banco = o.value(QStringLiteral("banco")).toString();
    deJson(o.value(QStringLiteral("criada")), e.criada);
    e.etiqueta = etiquetaDeJson(o.value(QStringLiteral("etiqueta")).toObject());
    e.etiquetaInterna = o.value(QStringLiteral("etiquetaInterna")).toBool();
    e.quantidadeEtiquetasInternas = o.value(QStringLiteral("quantidadeEtiquetasInternas")).toInt();
    e.etiquetasConcluidas = o.value(QStringLiteral("etiquetasConcluidas")).toInt();
    e.numeroCaixa = o.value(QStringLiteral("numeroCaixa")).toString();
    deJson(o.value(QStringLiteral("idLoteEntrada")), e.idLoteEntrada);
    deJson(o.value(QStringLiteral("idTransacao")), e.idTransacao);
    deJson(o.value(QStringLiteral("idItemConcluido")), e.idItemConcluido);
    deJson(o.value(QStringLiteral("idContaCorrente")), e.idContaCorrente);
    return e;
}

QString textoErro(const QString& oQue, const QString& caminho) {
    // Reads errno at the time of the call, which is why callers restore errno before building the
    // message.
    return QStringLiteral("%1 \"%2\": %3").arg(oQue, caminho, QString::fromLocal8Bit(std::strerror(errno)));
}

// An fsync on the directory makes its names durable (a created, renamed or removed entry), which
// fsync on the file alone does not.
bool sincronizaPasta(const QString& pasta, QString* erro) {
    const int fd = ::open(QFile::encodeName(pasta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        if (erro)
            *erro = textoErro(QStringLiteral("Não foi possível gravar a pasta"), pasta);
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
}

// Test builds: the process ends at the step named by NORIX_TEST_KILL_AT ("antes:registrada",
// "depois:enviando"...), as a kill -9 would.
void pontoDeTeste([[maybe_unused]] const char* quando, [[maybe_unused]] FaseEtiqueta fase) {
#ifdef NORIX_TEST_HOOKS
    if (qEnvironmentVariable("NORIX_TEST_KILL_AT") == QString::fromLatin1(quando) + u':' + NomeFase(fase))
        ::raise(SIGKILL);
#endif
}

// An entry's states are written in whole blocks of this size, so that a state written after
// another never shares a block with it.
constexpr qint64 kBloco = 4096;

// The state's text, one line, padded with line ends to whole blocks.
QByteArray emBlocos(QByteArray texto) {
    // A 300-byte state becomes 301 bytes with its line end and is padded with 3795 newlines to
    // 4096. A 4096-byte state becomes 4097 and is padded to 8192.
    texto.append('\n');
    const qint64 resto = texto.size() % kBloco;
    if (resto != 0)
        texto.append(QByteArray(kBloco - resto, '\n'));
    return texto;
}

// Loops over short writes and retries on EINTR. A write that returns 0 is reported as EIO so that
// errno names a failure.
bool escreveTudo(int fd, const QByteArray& texto) {
    qsizetype escrito = 0;
    while (escrito < texto.size()) {
        const ssize_t n = ::write(fd, texto.constData() + escrito, size_t(texto.size() - escrito));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        escrito += n;
    }
    return true;
}

// The entry a file holds: its last complete state (a state cut short by a crash is not one).
std::optional<EntradaDiario> ultimoEstado(const QByteArray& conteudo) {
    // Walks the lines from the end. Padding lines are blank and skipped, and a last line cut short
    // fails to parse, so the state before it is taken.
    const QList<QByteArray> linhas = conteudo.split('\n');
    for (auto linha = linhas.crbegin(); linha != linhas.crend(); ++linha) {
        if (linha->trimmed().isEmpty())
            continue;
        if (std::optional<EntradaDiario> e = deserializa(*linha))
            return e;
    }
    return std::nullopt;
}

bool chaveValida(const QString& chave) {
    // The pattern allows only 1 to 64 letters, digits and '-', with no '/' or '.', so key plus
    // ".json" stays a plain name inside the folder. A 36-character UUID from NovaChave passes.
    static const QRegularExpression valida(QStringLiteral("^[A-Za-z0-9-]{1,64}$"));
    return valida.match(chave).hasMatch();
}

}  // namespace

// These names are what the file's "fase" field stores. Changing one makes existing entries fail to
// parse in deserializa.
QString NomeFase(FaseEtiqueta fase) {
    switch (fase) {
        case FaseEtiqueta::Enfileirada:
            return QStringLiteral("enfileirada");
        case FaseEtiqueta::Registrada:
            return QStringLiteral("registrada");
        case FaseEtiqueta::Enviando:
            return QStringLiteral("enviando");
        case FaseEtiqueta::Impressa:
            return QStringLiteral("impressa");
    }
    return QString();
}

// Credentials are left out. SQLite uses the absolute path, so different relative paths to the same
// file give one identity; PostgreSQL uses host, port and database name.
QString IdentidadeBanco(const db::ConnectionSettings& s) {
    if (s.backend == db::Backend::SQLite)
        return QStringLiteral("sqlite:") + QFileInfo(s.database).absoluteFilePath();
    return QStringLiteral("postgresql://%1:%2/%3").arg(s.host).arg(s.port).arg(s.database);
}

// Returns an empty string when no location is found, and Prepara then refuses with its message.
QString DiarioEtiquetas::PastaPadrao() {
    QString estado = qEnvironmentVariable("NORIX_STATE_DIRECTORY");
    if (estado.isEmpty()) {
        const QFileInfo sistema(QStringLiteral("/var/lib/norix"));
        if (sistema.isDir() && sistema.isWritable())
            estado = sistema.filePath();
    }
    if (estado.isEmpty())
        estado = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (estado.isEmpty())
        return QString();
    return QDir(estado).filePath(QStringLiteral("diario-etiquetas"));
}

QString DiarioEtiquetas::NovaChave() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool DiarioEtiquetas::Prepara(QString* erro) {
    if (pasta_.isEmpty()) {
        if (erro)
            *erro = QStringLiteral("Nenhuma pasta para o diário de etiquetas.");
        return false;
    }
    if (!QDir().mkpath(pasta_)) {
        if (erro)
            *erro = textoErro(QStringLiteral("Não foi possível criar a pasta"), pasta_);
        return false;
    }
    const QByteArray caminho = QFile::encodeName(pasta_);
    // chmod 0700 is applied even to a folder that already exists. access checks write and search
    // permission, both needed to create and rename files in the folder.
    if (::chmod(caminho.constData(), 0700) != 0 || ::access(caminho.constData(), W_OK | X_OK) != 0) {
        if (erro)
            *erro = textoErro(QStringLiteral("Não foi possível gravar na pasta"), pasta_);
        return false;
    }
    return true;
}

bool DiarioEtiquetas::Inicia(const EntradaDiario& entrada, QString* erro) {
    if (!chaveValida(entrada.chave)) {
        if (erro)
            *erro = QStringLiteral("Entrada do diário de etiquetas sem chave válida.");
        return false;
    }
    pontoDeTeste("antes", entrada.fase);
    const QString arquivo = QDir(pasta_).filePath(entrada.chave + kSufixo);
    // A kept file is tried first. Otherwise a new file is created with O_EXCL, which fails when an
    // entry of this key already exists.
    int fd = tomaArquivoLivre(pasta_, arquivo);
    if (fd < 0)
        fd = ::open(QFile::encodeName(arquivo).constData(),
                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (erro)
            *erro = textoErro(QStringLiteral("Não foi possível gravar o arquivo"), arquivo);
        return false;
    }
    const bool gravou = escreveTudo(fd, emBlocos(serializa(entrada)));
    // errno is saved before close, which could change it.
    const int erroGravacao = errno;
    ::close(fd);
    if (!gravou) {
        errno = erroGravacao;
        if (erro)
            *erro = textoErro(QStringLiteral("Não foi possível gravar o arquivo"), arquivo);
        ::unlink(QFile::encodeName(arquivo).constData());
        return false;
    }
    // The file is new under this name, possibly a renamed kept file, so the key leaves duraveis_
    // and the next Grava syncs the folder again.
    duraveis_.remove(entrada.chave);
    pontoDeTeste("depois", entrada.fase);
    return true;
}

bool DiarioEtiquetas::Grava(const EntradaDiario& entrada, QString* erro) {
    if (!chaveValida(entrada.chave)) {
        if (erro)
            *erro = QStringLiteral("Entrada do diário de etiquetas sem chave válida.");
        return false;
    }
    const QString arquivo = QDir(pasta_).filePath(entrada.chave + kSufixo);
    const int fd =
        ::open(QFile::encodeName(arquivo).constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    struct stat info {};
    // A file of 8192 bytes (two whole states) is appended to. One of 5000 bytes, or one that
    // cannot be opened, is rewritten whole by regrava.
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size % kBloco != 0) {
        // No entry yet, or not a series of whole blocks: written whole.
        if (fd >= 0)
            ::close(fd);
        return regrava(entrada, erro);
    }
    pontoDeTeste("antes", entrada.fase);
    // The new state in blocks of its own after the earlier ones; synced (its data and the file's
    // new size) before anything that depends on it happens. The first time, the folder is synced
    // too, so that the file itself (created unsynced by `Inicia`, or by another process) is on disk.
    const bool gravou = escreveTudo(fd, emBlocos(serializa(entrada))) && ::fdatasync(fd) == 0;
    const int erroGravacao = errno;
    ::close(fd);
    if (!gravou) {
        errno = erroGravacao;
        if (erro)
            *erro = textoErro(QStringLiteral("Não foi possível gravar o arquivo"), arquivo);
        return false;
    }
    // The folder is synced once per key for each journal object; later calls to Grava for that key
    // only fdatasync the file.
    if (!duraveis_.contains(entrada.chave)) {
        if (!sincronizaPasta(pasta_, erro))
            return false;
        duraveis_.insert(entrada.chave);
    }
    pontoDeTeste("depois", entrada.fase);
    return true;
}

bool DiarioEtiquetas::regrava(const EntradaDiario& entrada, QString* erro) {
    pontoDeTeste("antes", entrada.fase);
    const QString final = QDir(pasta_).filePath(entrada.chave + kSufixo);
    const QString temporario = final + QStringLiteral(".tmp");
    const QByteArray caminho = QFile::encodeName(temporario);
    // A ".tmp" left behind by a crash is reused here: O_TRUNC discards its content before the
    // state is written.
    const int fd = ::open(caminho.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (erro)
            *erro = textoErro(QStringLiteral("Não foi possível gravar o arquivo"), temporario);
        return false;
    }
    const bool gravou = escreveTudo(fd, emBlocos(serializa(entrada))) && ::fsync(fd) == 0;
    const int erroGravacao = errno;
    ::close(fd);
    if (!gravou) {
        errno = erroGravacao;
        if (erro)
            *erro = textoErro(QStringLiteral("Não foi possível gravar o arquivo"), temporario);
        ::unlink(caminho.constData());
        return false;
    }
    // rename replaces the old file in one step, so a reader sees either the old states or the new
    // one, never a mix.
    if (::rename(caminho.constData(), QFile::encodeName(final).constData()) != 0) {
        if (erro)
            *erro = textoErro(QStringLiteral("Não foi possível gravar o arquivo"), final);
        ::unlink(caminho.constData());
        return false;
    }
    // The folder sync makes the rename durable. Only after it does the key count as durable.
    if (!sincronizaPasta(pasta_, erro))
        return false;
    duraveis_.insert(entrada.chave);
    pontoDeTeste("depois", entrada.fase);
    return true;
}

bool DiarioEtiquetas::Remove(const QString& chave, QString* erro) {
    // An invalid key returns false without setting erro.
    if (!chaveValida(chave))
        return false;
    const QString arquivo = QDir(pasta_).filePath(chave + kSufixo);
    if (!liberaArquivo(pasta_, arquivo, chave)) {
        if (erro)
            *erro = textoErro(QStringLiteral("Não foi possível apagar o arquivo"), arquivo);
        return false;
    }
    // Syncing the folder makes the rename or deletion durable before the caller goes on.
    return sincronizaPasta(pasta_, erro);
}

QList<EntradaDiario> DiarioEtiquetas::Pendentes(const QString& banco) const {
    QList<EntradaDiario> lista;
    const QDir dir(pasta_);
    // Only names ending in ".json" are listed, so kept "livre-" files and ".tmp" files are not
    // read.
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("*") + kSufixo}, QDir::Files)) {
        QFile arquivo(info.filePath());
        if (!arquivo.open(QIODevice::ReadOnly))
            continue;
        // A temporary file left by a crash is never read: the entry it replaced still holds.
        std::optional<EntradaDiario> e = ultimoEstado(arquivo.readAll());
        // A state is taken only from the file named by its own key plus ".json".
        if (!e || e->chave + kSufixo != info.fileName())
            continue;
        if (!banco.isEmpty() && e->banco != banco)
            continue;
        lista.append(*e);
    }
    // Oldest first, with ties broken by key so that the order is the same on every call.
    std::sort(lista.begin(), lista.end(), [](const EntradaDiario& a, const EntradaDiario& b) {
        return a.criada < b.criada || (a.criada == b.criada && a.chave < b.chave);
    });
    return lista;
}

}  // namespace norix::labels
