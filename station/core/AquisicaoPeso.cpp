/*
 * Turns scale frames and the simulation file into weights on the shared StationState. configura
 * stores the record and model, and ConfiguraObjetoBalanca must run before generic frames are
 * decoded. decodifica sends each frame to one model decoder, which extracts the weight, sets
 * Peso_Gravar and the pesagem counters, and returns a LeituraPeso for the screen. A weight becomes
 * confirmable only on a new weighing after repeated equal readings: four for Lider, two stable
 * ones for the others. It re-arms once the load drops to zero or below the limit. The free
 * functions vet and read a bounded simulation file and append the weighing-cycle CSV.
 */
#include "AquisicaoPeso.h"

#include "settings/TerminalRights.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cmath>

namespace norix::station {

namespace {

// A code of 0 gives an empty string, which posicao never finds, so an unset start or stop
// character makes the framing fail.
QString caracter(int codigo) {
    return codigo == 0 ? QString() : QString(QChar(codigo));
}

// 1-based position of `alvo` in `texto`, 0 when absent (an empty target is never found).
qsizetype posicao(const QString& alvo, const QString& texto) {
    if (alvo.isEmpty())
        return 0;
    // indexOf gives -1 when absent, so adding one yields 0. For example, "A" in "xxA" gives 3.
    return texto.indexOf(alvo) + 1;
}

// `count` characters from the 1-based position `inicio` (fewer at the end of the text).
QString copia(const QString& texto, qsizetype inicio, qsizetype count) {
    // For example, copia("abcdef", 5, 6) gives "ef"; a start past the end or a count of 0 gives an
    // empty string.
    if (inicio < 1 || count <= 0 || inicio > texto.size())
        return QString();
    return texto.mid(inicio - 1, count);
}

double numero(const QString& texto) {
    // Text that does not convert counts as 0, so callers test with TestaReal first when 0 must be
    // told apart.
    return converteNumero(texto).value_or(0);
}

}  // namespace

void AquisicaoPeso::configura(const TParametrizacaoPeriferico& parametro, const QString& modelo) {
    parametro_ = parametro;
    modelo_ = modelo.trimmed().toUpper();
}

void AquisicaoPeso::ConfiguraObjetoBalanca() {
    objBalanca_.setPosicaoCaracterEstabilizacao(parametro_.PosicoesInicioEstab);
    objBalanca_.setCaracterPesoEstavel(parametro_.CaracterEstab);
    objBalanca_.setPosicaoInicioPeso(parametro_.PosicoesInicioPeso);
    objBalanca_.setTamanhoPeso(parametro_.TamanhoString);
    objBalanca_.setCasasDecimaisPeso(parametro_.NumeroDecimais);
    objBalanca_.setUtilizaEstabilizacaoBalanca(parametro_.UtilizaEstabilizacaoBalanca);
    objBalanca_.setQuantidadeVerificacoesPeso(parametro_.QuantidadeVerificacaoPeso);
    // Only protocol value 1 turns on Prt1; the capture protocol and the sending mode are always
    // set to 0.
    objBalanca_.setUtilizaProtocoloPrt1(parametro_.protocoloBalancaPrix == 1);
    objBalanca_.setTamanhoBuffer(parametro_.TamanhoBuffer);
    objBalanca_.setCaracterInicioString(parametro_.CaracterInicio);
    objBalanca_.setProtocoloCapturaPeso(0);
    objBalanca_.setFormaEnvioPeso(0);
}

// Each complete pair overwrites the result and the text up to the stop is dropped. An unmatched
// stop just drops text up to it. For "\x02 12.5A\x03\x02 13.0B\x03" the result is " 13.0B", the
// last pair.
QString AquisicaoPeso::RetornaValor(const QString& cIni, const QString& cFim, QString texto) {
    QString resultado;
    for (;;) {
        const qsizetype b = posicao(cIni, texto);
        const qsizetype a = posicao(cFim, texto);
        // The stop must come after the start; mid(b, a-b-1) takes what lies strictly between them.
        if (b > 0 && a > 0 && a > b) {
            resultado = texto.mid(b, a - b - 1);
            texto.remove(0, a);
        } else if (a > 0) {
            texto.remove(0, a);
        } else {
            return resultado;
        }
    }
}

bool AquisicaoPeso::TestaReal(const QString& texto) {
    return converteNumero(texto).has_value();
}

bool AquisicaoPeso::abaixoDoLimite(double peso) const {
    // A weight below the product's limit counts only when minimum/maximum validation is on.
    return estado_.limitePeso() > peso && estado_.validaPesoMinimoMaximo;
}

double AquisicaoPeso::divisorDecimais() const {
    // For example, 3 decimals give 1000, so a raw 012345 reads 12.345. Without a parameter record
    // the divisor is fixed at 100.
    return estado_.parametrizado ? std::pow(10.0, parametro_.NumeroDecimais) : 100.0;
}

void AquisicaoPeso::mostra(LeituraPeso& leitura, double peso, const EntradaPesagem& entrada) {
    leitura.mostrar = true;
    // The net weight is the reading minus the tare. With plastic packaging (exactly 1) the gross
    // shown is the net plus the aggregated tare; otherwise it is the reading itself.
    leitura.liquido = peso - estado_.p_tara;
    leitura.bruto =
        entrada.vUtilizaEmbalagemPlastica == 1 ? peso - estado_.p_tara + estado_.taraAgregada : peso;
    estado_.Peso_Gravar = leitura.liquido;
}

void AquisicaoPeso::habilita(LeituraPeso& leitura, const EntradaPesagem& entrada) {
    leitura.botao = LeituraPeso::Botao::Habilitar;
    leitura.estavel = true;
    // In automatic mode the weighing is disarmed, so the same load is not confirmed twice, and a
    // confirmation is requested.
    if (entrada.automatica) {
        estado_.pesagem.desarma();
        leitura.confirmar = true;
    }
}

void AquisicaoPeso::rearma() {
    estado_.pesagem.arma();
    quantidadeVerificada_ = false;
}

void AquisicaoPeso::rearmaSeDescarregou(double peso) {
    // Re-arms only an already used weighing, once the scale is empty or below the limit.
    if (!estado_.pesagem.Nova_Pesagem() && (peso == 0 || abaixoDoLimite(peso)))
        rearma();
}

bool AquisicaoPeso::prontoParaLer(const EntradaPesagem& entrada) {
    if (!estado_.pesagemAtiva)
        return false;
    // Readings taken without a product would otherwise count towards the next box.
    if (!entrada.temProduto) {
        // Without a product nothing counts towards a settled box.
        estado_.pesagem.esqueceLeituras();
        return false;
    }
    return true;
}

void AquisicaoPeso::reiniciaLeituras() {
    rearma();
    estado_.pesagem.reiniciaLeituras();
}

LeituraPeso AquisicaoPeso::decodifica(const QString& frame, const EntradaPesagem& entrada) {
    // The generic routine "G" takes precedence over the model name.
    if (parametro_.TipoRotinaBalanca == u"G")
        return LeituraGenerica(frame, entrada);
    if (modelo_ == u"LIDER")
        return LeituraLider(frame, entrada);
    if (modelo_ == u"TOLEDO")
        return LeituraToledo(frame, entrada);
    if (modelo_ == u"LIBRATEK")
        return LeituraLibraTek(frame, entrada);
    if (modelo_ == u"DIGITRON")
        return LeituraDigitron(frame, entrada);
    return {};
}

LeituraPeso AquisicaoPeso::LeituraGenerica(const QString& vString, const EntradaPesagem& entrada) {
    LeituraPeso leitura;
    if (!estado_.pesagemAtiva)
        return leitura;
    objBalanca_.processarString(vString);
    if (!objBalanca_.StringProcessada())
        return leitura;  // unreadable: the last reading must not be taken for a new one
    const double peso = objBalanca_.Peso();
    mostra(leitura, peso, entrada);
    if (objBalanca_.PesoEstavel()) {
        // A stable zero or negative weight leaves the button as it is (Manter).
        if (peso <= 0)
            return leitura;
        // A weight already confirmed, or a net of zero or less under validation, keeps the button
        // off.
        if (!estado_.pesagem.Nova_Pesagem() || (leitura.liquido <= 0 && estado_.validaPesoMinimoMaximo))
            leitura.botao = LeituraPeso::Botao::Desabilitar;
        else
            habilita(leitura, entrada);
        return leitura;
    }
    leitura.botao = LeituraPeso::Botao::Desabilitar;
    // An unstable reading re-arms a used weighing when the scale is empty, no product is open, or
    // the weight is at or below the limit. This uses <= directly rather than abaixoDoLimite, so it
    // does not depend on validation being on.
    if (!estado_.pesagem.Nova_Pesagem() &&
        (peso == 0 || !estado_.produtoAberto() || peso <= estado_.limitePeso()))
        rearma();
    return leitura;
}

LeituraPeso AquisicaoPeso::LeituraLider(const QString& vString, const EntradaPesagem& entrada) {
    LeituraPeso leitura;
    if (!estado_.pesagemAtiva)
        return leitura;
    const bool p = estado_.parametrizado;
    // Without a parameter record, start 2, stop 3 and oscillation "I" are used.
    const QString oscila = p ? parametro_.CaracterOsc : QStringLiteral("I");
    QString v = RetornaValor(p ? caracter(parametro_.CaracterInicio) : QString(QChar(2)),
                             p ? caracter(parametro_.CaracterFim) : QString(QChar(3)), vString);
    if (v.isEmpty())
        return leitura;
    // The last character of the framed text is the status and the rest is the weight: " 12.500I"
    // gives status "I" and 12.5.
    const QString status = v.right(1);
    v.chop(1);
    if (v.isEmpty() || !TestaReal(v.trimmed()))
        return leitura;
    double peso = numero(v.trimmed());
    mostra(leitura, peso, entrada);
    leitura.formatoLider = true;
    rearmaSeDescarregou(peso);

    if (!estado_.produtoAberto() || status == oscila) {
        leitura.botao = LeituraPeso::Botao::Desabilitar;
        return leitura;
    }
    EstadoPesagem& pesagem = estado_.pesagem;
    // While ligou holds, a weight above the limit is taken as 0. A reading at or below it calls
    // descarregouAposLigar.
    if (pesagem.ligou()) {
        if (peso > estado_.limitePeso())
            peso = 0;
        else
            pesagem.descarregouAposLigar();
    }
    if (abaixoDoLimite(peso)) {
        leitura.botao = LeituraPeso::Botao::Desabilitar;
        pesagem.reiniciaLeituras();
        return leitura;
    }
    pesagem.guardaLeituraLider(peso);
    // Needs a new weighing and four equal, positive stored Lider readings.
    if (pesagem.Nova_Pesagem() && pesagem.nPeso1() > 0 && pesagem.nPeso1() == pesagem.nPeso2() &&
        pesagem.nPeso2() == pesagem.nPeso3() && pesagem.nPeso3() == pesagem.npeso4())
        habilita(leitura, entrada);
    else
        leitura.botao = LeituraPeso::Botao::Desabilitar;
    return leitura;
}

QString AquisicaoPeso::recorta(const QString& frame, bool comInicio) const {
    const qsizetype a = posicao(caracter(parametro_.CaracterInicio), frame);
    if (a == 0)
        return QString();
    // The stop is searched from index a, just after the start (a is 1-based). For "xS1234E" with S
    // and E: a=2 and b=7, so it gives "1234", or "S1234" with comInicio. An empty stop is refused
    // explicitly.
    const qsizetype b = frame.indexOf(caracter(parametro_.CaracterFim), a) + 1;
    if (parametro_.CaracterFim == 0 || b <= a)
        return QString();
    return comInicio ? frame.mid(a - 1, b - a) : frame.mid(a, b - a - 1);
}

void AquisicaoPeso::contaEstavel(LeituraPeso& leitura, double peso, const EntradaPesagem& entrada) {
    EstadoPesagem& p = estado_.pesagem;
    p.guardaLeituraEstavel(peso);
    // A net of 1 or less counts as too light under validation; otherwise two equal, positive
    // stable readings make the box confirmable.
    const bool leve = leitura.liquido <= 1 && estado_.validaPesoMinimoMaximo;
    if (p.Nova_Pesagem() && !leve && p.nPeso1() > 0 && p.nPeso1() == p.nPeso2())
        habilita(leitura, entrada);
    else
        leitura.botao = LeituraPeso::Botao::Desabilitar;
}

LeituraPeso AquisicaoPeso::LeituraToledo(const QString& vString, const EntradaPesagem& entrada) {
    LeituraPeso leitura;
    if (!prontoParaLer(entrada))
        return leitura;
    // The start character and the status character after it are not part of the reading.
    const QString linha = recorta(vString, false).mid(1);
    // An oscillation marker disables the button and still shows the weight; the stable check below
    // then runs on the same line.
    if (const qsizetype o = posicao(parametro_.CaracterOsc, linha); o > 0) {
        leitura.botao = LeituraPeso::Botao::Desabilitar;
        // The weight starts two characters after the marker: a marker at 3 gives positions 5 to
        // 10.
        const QString t = copia(linha, o + 2, 6);
        if (TestaReal(t.trimmed())) {
            const double peso = numero(t.trimmed()) / divisorDecimais();
            mostra(leitura, peso, entrada);
            rearmaSeDescarregou(peso);
        }
    }
    const qsizetype s = posicao(parametro_.CaracterEstab, linha);
    if (linha.isEmpty() || s == 0)
        return leitura;
    const QString t = copia(linha, s + 2, 6);
    if (!TestaReal(t.trimmed()))
        return leitura;
    const double peso = numero(t.trimmed()) / divisorDecimais();
    // The count restarts before the length test, so even a short field resets it.
    if (peso == 0 || abaixoDoLimite(peso))
        reiniciaLeituras();
    // Only a full six-character field is shown and counted.
    if (t.size() != 6)
        return leitura;
    mostra(leitura, peso, entrada);
    if (peso > 0)
        contaEstavel(leitura, peso, entrada);
    return leitura;
}

LeituraPeso AquisicaoPeso::LeituraLibraTek(const QString& vString, const EntradaPesagem& entrada) {
    LeituraPeso leitura;
    if (!prontoParaLer(entrada))
        return leitura;
    const QString linha = recorta(vString, false);
    // A LibraTek frame must hold exactly 25 characters between its markers plus the stable
    // character. The weight is the 7 characters from position 19, and without a parameter record
    // it is 0.
    if (linha.size() != 25 || posicao(parametro_.CaracterEstab, linha) == 0)
        return leitura;
    const QString t = copia(linha, 19, 7);
    const double peso = TestaReal(t.trimmed()) && estado_.parametrizado ? numero(t.trimmed()) : 0;
    if (peso == 0 || abaixoDoLimite(peso))
        reiniciaLeituras();
    mostra(leitura, peso, entrada);
    if (peso <= 0) {
        leitura.botao = LeituraPeso::Botao::Desabilitar;
        return leitura;
    }
    contaEstavel(leitura, peso, entrada);
    return leitura;
}

LeituraPeso AquisicaoPeso::LeituraDigitron(const QString& vString, const EntradaPesagem& entrada) {
    LeituraPeso leitura;
    if (!prontoParaLer(entrada))
        return leitura;
    const QString linha = recorta(vString, true);
    // The marker and weight positions come from the record; the weight field passes through
    // SomenteNumeros before conversion.
    const QString marcador = copia(linha, parametro_.PosicoesInicioEstab, 1);
    const QString campo = copia(linha, parametro_.PosicoesInicioPeso, parametro_.TamanhoString);
    const QString texto = SomenteNumeros(campo);
    const bool legivel = TestaReal(texto);
    const double peso = legivel ? numero(texto) / divisorDecimais() : 0;

    // The stable test below looks for the stable character anywhere in the frame, not only at the
    // marker position.
    if (marcador != parametro_.CaracterEstab) {
        leitura.botao = LeituraPeso::Botao::Desabilitar;
        if (legivel) {
            mostra(leitura, peso, entrada);
            rearmaSeDescarregou(peso);
        }
    }
    if (posicao(parametro_.CaracterEstab, linha) == 0 || !legivel)
        return leitura;
    if (peso == 0 || abaixoDoLimite(peso))
        reiniciaLeituras();
    // A field shorter than configured restarts the count but is neither shown nor counted.
    if (campo.size() != parametro_.TamanhoString)
        return leitura;
    mostra(leitura, peso, entrada);
    if (peso > 0)
        contaEstavel(leitura, peso, entrada);
    return leitura;
}

void AquisicaoPeso::Liga() {
    estado_.pesagem.liga();
    quantidadeVerificada_ = false;
}

LeituraPeso AquisicaoPeso::LeituraArquivo(const QString& primeiraLinha, const QString& tipoProcesso) {
    LeituraPeso leitura;
    EstadoPesagem& p = estado_.pesagem;
    // Toledo takes six characters from position 4, divided by 10 for process "T" and by 100
    // otherwise: "xxx012345" gives 123.45. Lider and Digitron take the first eight as they are.
    // Other models store nothing new.
    if (modelo_ == u"TOLEDO")
        p.leuArquivo(numero(copia(primeiraLinha, 4, 6)) / (tipoProcesso == u"T" ? 10.0 : 100.0));
    else if (modelo_ == u"LIDER" || modelo_ == u"DIGITRON")
        p.leuArquivo(numero(copia(primeiraLinha, 1, 8)));

    double peso = p.nPeso();
    if (estado_.produtoAberto()) {
        if (p.ligou()) {
            if (peso > estado_.limitePeso())
                peso = 0;
            else
                p.descarregouAposLigar();
        }
        if (abaixoDoLimite(peso)) {
            p.reiniciaLeituras();
            quantidadeVerificada_ = false;
        } else {
            p.guardaLeituraArquivo(peso);
        }
    }
    leitura.mostrar = true;
    leitura.bruto = p.nPeso();
    // With nothing on the scale the net shown is minus the tare.
    leitura.liquido = p.nPeso() > 0 ? p.nPeso() - estado_.p_tara : -estado_.p_tara;
    estado_.Peso_Gravar = leitura.liquido;

    // Readings one and three of a cycle within a tenth of a kilogram: the load has settled.
    const bool estavel = std::abs(p.nPeso1() - p.nPeso3()) <= 0.1 + 1e-9;
    leitura.botao = estavel ? LeituraPeso::Botao::Habilitar : LeituraPeso::Botao::Desabilitar;
    leitura.estavel = estavel;
    // In this mode every stable reading asks for the confirmation, whatever the operator's choice.
    leitura.confirmar = estavel;
    return leitura;
}

bool AquisicaoPeso::verificaQuantidade() {
    // Gives true once, until registrou, rearma or Liga clears the flag.
    if (quantidadeVerificada_)
        return false;
    quantidadeVerificada_ = true;
    return true;
}

void AquisicaoPeso::registrou() {
    if (estado_.parametrizado)
        estado_.pesagem.registrou();
    quantidadeVerificada_ = false;
}

std::optional<QString> ProblemaArquivoSimulacao(const QString& caminho) {
    // The terminal's right is checked before anything is looked at on disk.
    if (!settings::terminalRights().simulationFile)
        return settings::rightRefusedText(QStringLiteral("usar o arquivo de simulação da balança"));
    const QFileInfo info(caminho);
    struct stat pasta {};
    const QByteArray nomePasta = QFile::encodeName(info.absolutePath());
    if (::stat(nomePasta.constData(), &pasta) != 0)
        return QStringLiteral("A pasta do arquivo de simulação da balança não existe: %1")
            .arg(info.absolutePath());
    const bool outrosEscrevem = (pasta.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    // A folder others can write is accepted only with the sticky bit, under which they cannot
    // remove or rename files they do not own.
    if (outrosEscrevem && (pasta.st_mode & S_ISVTX) == 0)
        return QStringLiteral(
                   "A pasta do arquivo de simulação da balança pode ser alterada por outros usuários: %1")
            .arg(info.absolutePath());
    struct stat arquivo {};
    const QByteArray nome = QFile::encodeName(info.absoluteFilePath());
    // lstat does not follow a link, so a link is refused as not a regular file. An absent file is
    // no problem yet.
    if (::lstat(nome.constData(), &arquivo) != 0)
        return std::nullopt;  // not written yet: checked again when it appears
    if (!S_ISREG(arquivo.st_mode))
        return QStringLiteral("O arquivo de simulação da balança não é um arquivo comum: %1").arg(caminho);
    if (arquivo.st_uid != ::geteuid())
        return QStringLiteral("O arquivo de simulação da balança não pertence ao usuário da sessão: %1")
            .arg(caminho);
    if ((arquivo.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QStringLiteral("O arquivo de simulação da balança pode ser alterado por outros usuários: %1")
            .arg(caminho);
    return std::nullopt;
}

namespace {

struct Descritor {
    int fd = -1;
    ~Descritor() {
        if (fd >= 0)
            ::close(fd);
    }
};

}  // namespace

ArquivoSimulacao LeArquivoSimulacao(const QString& caminho) {
    ArquivoSimulacao lido;
    // The settings and the folder first (ProblemaArquivoSimulacao says why), then the file itself
    // on its descriptor.
    const QFileInfo info(caminho);
    Descritor arquivo;
    // O_NOFOLLOW fails on a link and O_NONBLOCK keeps a FIFO from blocking the open. Only ENOENT
    // means absent; any other failure goes on and is reported below.
    arquivo.fd = ::open(QFile::encodeName(info.absoluteFilePath()).constData(),
                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (arquivo.fd < 0 && errno == ENOENT)
        return lido;
    lido.existe = true;
    // After the path checks, fstat checks the descriptor actually opened, so a file replaced in
    // between is caught.
    lido.problema = ProblemaArquivoSimulacao(caminho);
    if (lido.problema)
        return lido;
    struct stat st {};
    if (arquivo.fd < 0 || ::fstat(arquivo.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        lido.problema =
            QStringLiteral("O arquivo de simulação da balança não é um arquivo comum: %1").arg(caminho);
        return lido;
    }
    if (st.st_uid != ::geteuid()) {
        lido.problema =
            QStringLiteral("O arquivo de simulação da balança não pertence ao usuário da sessão: %1")
                .arg(caminho);
        return lido;
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        lido.problema =
            QStringLiteral("O arquivo de simulação da balança pode ser alterado por outros usuários: %1")
                .arg(caminho);
        return lido;
    }
    // The limit is 16 × (256 + 2) = 4128 bytes. The buffer holds one byte more, so reading past
    // the limit is detectable.
    const qint64 limite = qint64(kLinhasArquivoSimulacao) * (kTamanhoLinhaArquivoSimulacao + 2);
    QByteArray bytes;
    bytes.resize(limite + 1);
    qint64 total = 0;
    // Reads until end of file, an error or a full buffer; an interrupted read is retried.
    while (total < bytes.size()) {
        const ssize_t n = ::read(arquivo.fd, bytes.data() + total, size_t(bytes.size() - total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        total += n;
    }
    bytes.truncate(total);
    const QString grande =
        QStringLiteral("O arquivo de simulação da balança é grande demais: %1").arg(caminho);
    if (total > limite) {
        lido.problema = grande;
        return lido;
    }
    QStringList linhas = QString::fromLocal8Bit(bytes).split(u'\n');
    // A final newline does not add an empty extra line.
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    if (linhas.size() > kLinhasArquivoSimulacao) {
        lido.problema = grande;
        return lido;
    }
    for (QString& linha : linhas) {
        // Windows line ends are accepted by dropping the carriage return before the length check.
        if (linha.endsWith(u'\r'))
            linha.chop(1);
        if (linha.size() > kTamanhoLinhaArquivoSimulacao) {
            lido.problema = grande;
            return lido;
        }
    }
    // value(0) gives an empty string for an empty file.
    lido.primeiraLinha = linhas.value(0);
    return lido;
}

bool GravaCicloPesagem(const QString& pasta, const QString& cabecalho, const QString& linha) {
    // A relative folder would resolve against the working folder, so it is refused.
    if (pasta.trimmed().isEmpty() || !QFileInfo(pasta).isAbsolute())
        return false;  // never the current folder
    const QString nome = QDir(pasta).filePath(QStringLiteral("ciclos-pesagem.csv"));
    const QByteArray texto = (linha + u'\n').toUtf8();
    QFileInfo atual(nome);
    // For example, 1048500 bytes plus a 100-byte line exceed 1 MiB and trigger rotation. If the
    // rename fails the old file is deleted.
    if (atual.exists() && atual.size() + texto.size() > kTamanhoArquivoCiclos) {
        const QString anterior = nome + QStringLiteral(".1");
        QFile::remove(anterior);
        if (!QFile::rename(nome, anterior))
            QFile::remove(nome);
    }
    QFile arquivo(nome);
    const bool novo = !arquivo.exists();
    if (!arquivo.open(QIODevice::Append))
        return false;
    // Owner-only permissions are set only when the file is created.
    if (novo)
        arquivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray tudo = novo ? (cabecalho + u'\n').toUtf8() + texto : texto;
    // A partial write returns false.
    return arquivo.write(tudo) == tudo.size();
}

}  // namespace norix::station
