/*
 * Loads a terminal's peripheral settings from the plant database, then opens, probes and closes
 * the scale, reader and network devices they describe. CarregaParametrizacaoPeriferico runs the
 * query that consultaPeriferico builds and copies one row into a TParametrizacaoPeriferico. It
 * fills the five serial lines through the kLinhasSerial table of member pointers. The AbrePorta
 * functions then configure a port from that record, or from PORT.INI when the record is not
 * parametrized. That file sits in the private folder PastaTemporaria returns, and FechaDispositivo
 * rewrites it each time it closes a connected serial port, so a close followed by an
 * unparametrized open restores the last line settings. PortaSerialExiste and the probing functions
 * decide whether a named port is usable before it is opened or stored back to the database.
 */
#include "Rotinas.h"

#include "database/Query.h"
#include "routines/SuiteRoutines.h"
#include "seam/Seam.h"
#include "serial/PortNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace norix {

namespace {

// File name of the saved line settings, joined to the folder PastaTemporaria returns, which
// already ends in '/'.
const QString kPortIni = QStringLiteral("PORT.INI");

// Columns read as NVL(item, terminal).
const QStringList kColunasItemOuEstacao = {"ARMAZENA_BUFFER",
                                           "BITS_DADOS",
                                           "BITS_PARADA",
                                           "BITS_SEGUNDOS",
                                           "CARACTER_ESTAB",
                                           "CARACTER_ZERADA",
                                           "CASAS_DECIMAIS_ARREDONDA_PESO",
                                           "CONTROLE_FLUXO",
                                           "FIM_STRING",
                                           "INICIO_STRING",
                                           "INTERVALO_PESO",
                                           "MASCARA_STRING_PESO",
                                           "NUMERO_DECIMAIS",
                                           "PARIDADE",
                                           "PORTA",
                                           "POSICOES_ESTAB",
                                           "POSICOES_PESO",
                                           "QUANTIDADE_VERIFICACAO_PESO",
                                           "SLEEP",
                                           "TAMANHO_STRING",
                                           "UTILIZA_ESTABILIZACAO_BALANCA",
                                           "VARIACAO_VERIFICACAO_PESO"};

// Columns of the terminal only.
const QStringList kColunasEstacao = {"UTILIZA_ESTABILIZACAO_BALANCAO",
                                     "PORTA_LEITOR",
                                     "TIPO_LEITOR",
                                     "STRING_INICIO_LEITOR",
                                     "STRING_FIM_LEITOR",
                                     "BITS_SEGUNDOS_LEITOR",
                                     "BITS_DADOS_LEITOR",
                                     "BITS_PARADA_LEITOR",
                                     "PARIDADE_LEITOR",
                                     "CONTROLE_FLUXO_LEITOR",
                                     "ENVIAR_FEEDBACK_LEITOR_SERIAL",
                                     "ATIVA_LEITOR_2",
                                     "PORTA_LEITOR_2",
                                     "TIPO_LEITOR_2",
                                     "STRING_INICIO_LEITOR_2",
                                     "STRING_FIM_LEITOR_2",
                                     "BITS_SEGUNDOS_LEITOR_2",
                                     "BITS_DADOS_LEITOR_2",
                                     "BITS_PARADA_LEITOR_2",
                                     "PARIDADE_LEITOR_2",
                                     "CONTROLE_FLUXO_LEITOR_2",
                                     "ENV_FEEDBACK_LEITOR_SERIAL_2",
                                     "PORTA_LEITOR_PH",
                                     "TIPO_LEITOR_PH",
                                     "BITS_SEGUNDOS_LEITOR_PH",
                                     "BITS_DADOS_LEITOR_PH",
                                     "BITS_PARADA_LEITOR_PH",
                                     "PARIDADE_LEITOR_PH",
                                     "CONTROLE_FLUXO_LEITOR_PH",
                                     "UTILIZA_LEITOR_PH",
                                     "STRING_INICIO_LEITOR_PH",
                                     "STRING_FIM_LEITOR_PH",
                                     "TAMANHO_MEDICAO_PH",
                                     "POSICAO_INICIO_MEDICAO_PH",
                                     "NUMERO_DECIMAIS_MEDICAO_PH",
                                     "USA_SPOOL_IMPRESSAO_ETIQUETA",
                                     "TERMINAL_SEM_PORTA_SERIAL",
                                     "UTILIZA_RFID",
                                     "EQUIP_CLAS_CONFIRMACAO_AUTO",
                                     "EQUIP_CLAS_CARC_INI_STR",
                                     "EQUIP_CLAS_CARC_FIM_STR",
                                     "EQUIP_CLAS_PORTA",
                                     "EQUIP_CLAS_BITS_SEGUNDOS",
                                     "EQUIP_CLAS_BITS_DADOS",
                                     "EQUIP_CLAS_BITS_PARADA",
                                     "EQUIP_CLAS_PARIDADE",
                                     "EQUIP_CLAS_CONTROLE_FLUXO",
                                     "EQUIP_CLAS_INICIO_TOUCINHO",
                                     "EQUIP_CLAS_TAMANHO_TOUCINHO",
                                     "EQUIP_CLAS_INICIO_LOMBO",
                                     "EQUIP_CLAS_TAMANHO_LOMBO",
                                     "EQUIP_CLAS_INICIO_PCM",
                                     "EQUIP_CLAS_TAMANHO_PCM",
                                     "TROCAR_PROD_BALANCA_ZERADA",
                                     "PORTA_IMPRESSORA_1",
                                     "PORTA_IMPRESSORA_2",
                                     "TERMINAL_DIF",
                                     "ID_PARAMETRO_BALANCA"};

// Columns of the scale item only.
const QStringList kColunasItem = {"COMANDO_LEITURA_BALANCA",
                                  "PROTOCOLO_CAPTURA_PESO",
                                  "COMUNICACAO",
                                  "ID_PARAMETRO_BALANCA_ITEM",
                                  "DETECTAR_PORTA_SERIAL",
                                  "IP",
                                  "IP_PORTA"};

// Columns of the item, else of the scale model.
const QStringList kColunasItemOuModelo = {"FORMA_ENVIO_PESO", "POSICAO_INICIO_SEQ_PESAGEM",
                                          "TAMANHO_SEQ_PESAGEM"};

// Returns the statement as a list of lines, where every column but the last ends in a comma. The
// joins are LEFT, so a station with no item row still yields one row, with its PBI and B columns
// null. Without an item number, the filter COALESCE(PBI.PADRAO, 1) = 1 keeps the station's default
// items and that itemless row. With one, only the row whose item id equals :ITEM_BALANCA passes.
QStringList consultaPeriferico(bool itemInformado) {
    QStringList sql{QStringLiteral("SELECT /*ROTINASBALANCA*/")};
    QStringList colunas;
    for (const QString& c : kColunasItemOuEstacao)
        colunas << QStringLiteral("COALESCE(PBI.%1, P.%1) %1").arg(c);
    // The model name falls back to the station's BALANCA column, and a missing routine reads as
    // 'G'.
    colunas << QStringLiteral("COALESCE(B.NOME_MODELO_BALANCA, P.BALANCA) NOME_MODELO_BALANCA")
            << QStringLiteral("COALESCE(B.ROTINA, 'G') ROTINA");
    for (const QString& c : kColunasEstacao)
        colunas << QStringLiteral("P.%1").arg(c);
    for (const QString& c : kColunasItem)
        colunas << QStringLiteral("PBI.%1").arg(c);
    // A missing buffer size reads as 0 here; the station's value is never used for it.
    colunas << QStringLiteral("COALESCE(PBI.TAMANHO_BUFFER, 0) TAMANHO_BUFFER");
    for (const QString& c : kColunasItemOuModelo)
        colunas << QStringLiteral("COALESCE(PBI.%1, B.%1) %1").arg(c);
    for (qsizetype i = 0; i < colunas.size(); ++i)
        sql << QStringLiteral("  ") + colunas[i] + (i + 1 < colunas.size() ? QStringLiteral(",") : QString());
    sql << QStringLiteral("FROM NORIX_PCP.PARAMETRO_BALANCA P")
        << QStringLiteral("LEFT JOIN NORIX_PCP.PARAMETRO_BALANCA_ITEM PBI")
        << QStringLiteral("  ON P.ID_PARAMETRO_BALANCA = PBI.ID_PARAMETRO_BALANCA")
        << QStringLiteral("LEFT JOIN NORIX_PCP.BALANCA B ON PBI.ID_BALANCA = B.ID_BALANCA")
        << QStringLiteral("WHERE P.ESTACAO = :NOME_ESTACAO")
        << QStringLiteral("  AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA");
    if (itemInformado)
        sql << QStringLiteral("  AND PBI.ID_PARAMETRO_BALANCA_ITEM = :ITEM_BALANCA");
    else
        sql << QStringLiteral("  AND COALESCE(PBI.PADRAO, 1) = 1");
    // When several items match, they come back in item-id order.
    sql << QStringLiteral("ORDER BY PBI.ID_PARAMETRO_BALANCA_ITEM");
    return sql;
}

// Field conversions as the record takes them: Null reads as empty, zero or False.
int inteiro(const QVariant& v) {
    // Rounds to the nearest whole number through a double: 2.5 gives 3, '7' gives 7, and text that
    // is not a number gives 0.
    return v.isNull() ? 0 : int(qRound64(v.toDouble()));
}
double real(const QVariant& v) {
    return v.isNull() ? 0.0 : v.toDouble();
}
QString texto(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}
QString maiusculo(const QVariant& v) {
    return texto(v).toUpper();
}
QString primeiroCaracter(const QVariant& v) {
    return texto(v).left(1);
}
// Only a value that rounds to exactly 1 counts as set: 1, 0.6 and '1' are true, while 2 and -1 are
// false.
bool marcado(const QVariant& v) {
    return inteiro(v) == 1;
}

// Rates configuraLinha accepts for the scale. Any other value, 0 included, keeps the rate the port
// already has.
const QList<int> kBaudsBalanca = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                  19200, 38400, 56000, 57600, 115200, 128000, 256000};
// The readers accept a narrower set, so a reader record holding 115200, for example, leaves the
// reader's current rate in place.
const QList<int> kBaudsLeitor = {2400, 4800, 9600, 14400, 19200, 38400};

// ppEspaco and any value not listed map to space parity.
serial::Parity paridadeDaPorta(TParidadePeriferico p) {
    switch (p) {
        case ppNenhum:
            return serial::Parity::None;
        case ppPar:
            return serial::Parity::Even;
        case ppImpar:
            return serial::Parity::Odd;
        case ppMarca:
            return serial::Parity::Mark;
        default:
            return serial::Parity::Space;
    }
}

// Anything other than hardware or software, cfNenhum included, means no flow control.
serial::FlowControl fluxoDaPorta(TControleFluxo c) {
    switch (c) {
        case cfHardware:
            return serial::FlowControl::Hardware;
        case cfSoftware:
            return serial::FlowControl::Software;
        default:
            return serial::FlowControl::None;
    }
}

// The line settings of a device record; a rate or a data-bit count out of range leaves the port's.
void configuraLinha(serial::ComPort& porta, const QString& nome, int bauds, int bits, double parada,
                    TParidadePeriferico paridade, TControleFluxo fluxo, const QList<int>& baudsAceitos) {
    // The port name is applied unconditionally, even when empty; only the rate and the data bits
    // are range-checked.
    porta.setPort(nome);
    if (baudsAceitos.contains(bauds))
        porta.setBaudRate(bauds);
    if (bits >= 5 && bits <= 8)
        porta.setDataBits(bits);
    // Only exactly 1.0 and 1.5 choose one or one-and-a-half stop bits. Every other value sets two,
    // including the 0 that a null column reads as.
    porta.setStopBits(parada == 1.0   ? serial::StopBits::One
                      : parada == 1.5 ? serial::StopBits::OneAndHalf
                                      : serial::StopBits::Two);
    porta.setParity(paridadeDaPorta(paridade));
    porta.setFlowControl(fluxoDaPorta(fluxo));
}

void advertencia(const QString& texto) {
    seam::message(kCaptionAdvertencia, texto, seam::Icon::Warning);
}

QString entreAspas(const QString& texto) {
    return QStringLiteral("\"") + texto + QStringLiteral("\"");
}

void avisoDispositivoDesconhecido() {
    advertencia(QStringLiteral("Dispositivo desconhecido.\rEntre em contato com o suporte técnico!"));
}

// A folder only this user can enter: created with mode 0700 (parents as needed), owned by the
// user, and not a link; a folder of ours that others could enter is closed again.
bool pastaPrivada(const QString& caminho) {
    // The parents are created first, so the mkdir below only has to make the last component.
    const QFileInfo info(caminho);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    const QByteArray path = QFile::encodeName(caminho);
    // EEXIST is accepted because the folder is reused across calls; whatever already exists at the
    // path is checked next.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    // lstat does not follow links, so a symbolic link at the path fails S_ISDIR and is refused. A
    // folder owned by another user is refused too.
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    // Any group or other permission bit, as in mode 0755, is removed by a chmod to 0700; the
    // result is false only if that chmod fails.
    return (st.st_mode & 077) == 0 || ::chmod(path.constData(), 0700) == 0;
}

}  // namespace

// Compares in upper case, so 'par' and 'Par' both give ppPar. 'ÍMPAR' needs its accent: 'IMPAR',
// an empty or null text and anything unknown all give ppEspaco.
TParidadePeriferico paridadeDoTexto(const QString& texto) {
    const QString t = texto.toUpper();
    if (t == QStringLiteral("NENHUM"))
        return ppNenhum;
    if (t == QStringLiteral("PAR"))
        return ppPar;
    if (t == QStringLiteral("ÍMPAR"))
        return ppImpar;
    if (t == QStringLiteral("MARCA"))
        return ppMarca;
    return ppEspaco;
}

// The comparison ignores case here as well; every other text, empty included, gives cfNenhum.
TControleFluxo controleFluxoDoTexto(const QString& texto) {
    const QString t = texto.toUpper();
    if (t == QStringLiteral("HARDWARE"))
        return cfHardware;
    if (t == QStringLiteral("SOFTWARE"))
        return cfSoftware;
    return cfNenhum;
}

namespace {

// The serial line of each device of the record (the scale, its three readers, the classification
// equipment): the same six settings under columns of their own.
using R = TParametrizacaoPeriferico;
// Each entry pairs a column name with the TParametrizacaoPeriferico member it fills, so one loop
// in CarregaParametrizacaoPeriferico reads all five lines the same way.
struct LinhaSerial {
    const char* colunaPorta;
    QString R::*porta;
    const char* colunaBitsSegundos;
    int R::*bitsSegundos;
    const char* colunaBitsDados;
    int R::*bitsDados;
    const char* colunaBitsParada;
    double R::*bitsParada;
    bool paradaInteira;  // read as a whole number
    const char* colunaParidade;
    TParidadePeriferico R::*paridade;
    const char* colunaControleFluxo;
    TControleFluxo R::*controleFluxo;
};

// Entry order does not matter, since each entry writes only its own members. Only the
// classification equipment's stop bits are rounded, so a 1.5 there is stored as 2.
const LinhaSerial kLinhasSerial[] = {
    {"PORTA", &R::PortaComunicacao, "BITS_SEGUNDOS", &R::BitsSegundos, "BITS_DADOS", &R::BitsDados,
     "BITS_PARADA", &R::BitsParada, false, "PARIDADE", &R::Paridade, "CONTROLE_FLUXO", &R::ControleFluxo},
    {"PORTA_LEITOR", &R::PortaComunicacaoLeitor, "BITS_SEGUNDOS_LEITOR", &R::BitsSegundosLeitor,
     "BITS_DADOS_LEITOR", &R::BitsDadosLeitor, "BITS_PARADA_LEITOR", &R::BitsParadaLeitor, false,
     "PARIDADE_LEITOR", &R::ParidadeLeitor, "CONTROLE_FLUXO_LEITOR", &R::ControleFluxoLeitor},
    {"PORTA_LEITOR_2", &R::PortaComunicacaoLeitor2, "BITS_SEGUNDOS_LEITOR_2", &R::BitsSegundosLeitor2,
     "BITS_DADOS_LEITOR_2", &R::BitsDadosLeitor2, "BITS_PARADA_LEITOR_2", &R::BitsParadaLeitor2, false,
     "PARIDADE_LEITOR_2", &R::ParidadeLeitor2, "CONTROLE_FLUXO_LEITOR_2", &R::ControleFluxoLeitor2},
    {"PORTA_LEITOR_PH", &R::PortaComunicacaoLeitorPH, "BITS_SEGUNDOS_LEITOR_PH", &R::BitsSegundosLeitorPH,
     "BITS_DADOS_LEITOR_PH", &R::BitsDadosLeitorPH, "BITS_PARADA_LEITOR_PH", &R::BitsParadaLeitorPH, false,
     "PARIDADE_LEITOR_PH", &R::ParidadeLeitorPH, "CONTROLE_FLUXO_LEITOR_PH", &R::ControleFluxoLeitorPH},
    {"EQUIP_CLAS_PORTA", &R::EquipClasPortaComunicacao, "EQUIP_CLAS_BITS_SEGUNDOS", &R::EquipClasBitsSegundos,
     "EQUIP_CLAS_BITS_DADOS", &R::EquipClasBitsDados, "EQUIP_CLAS_BITS_PARADA", &R::EquipClasBitsParada, true,
     "EQUIP_CLAS_PARIDADE", &R::EquipClasParidade, "EQUIP_CLAS_CONTROLE_FLUXO", &R::EquipClasControleFluxo},
};

}  // namespace

// Reads the first row of the query. The item parameter is bound only when itemBalanca is non-zero,
// which matches the extra filter the query then carries.
TParametrizacaoPeriferico CarregaParametrizacaoPeriferico(int codigoEmpresa, const QString& nomeEstacao,
                                                          int itemBalanca) {
    TParametrizacaoPeriferico r;
    db::Query q(db::kDataBase);
    q.setSql(consultaPeriferico(itemBalanca != 0));
    q.paramByName(QStringLiteral("NOME_ESTACAO")).setAsString(nomeEstacao);
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(codigoEmpresa);
    if (itemBalanca != 0)
        q.paramByName(QStringLiteral("ITEM_BALANCA")).setAsInteger(itemBalanca);
    q.open();
    // With no matching row, the record returns default-constructed and Parametrizado is never set
    // to true here; the AbrePorta functions then fall back to PORT.INI.
    if (q.isEmpty())
        return r;
    auto f = [&q](const char* nome) { return q.fieldByName(QString::fromLatin1(nome)); };

    r.Parametrizado = true;
    for (const LinhaSerial& linha : kLinhasSerial) {
        // Port names are upper-cased, so a record holding 'com3' compares equal to the 'COM3' that
        // DetectaPortaSerialBalanca probes.
        r.*linha.porta = maiusculo(f(linha.colunaPorta));
        r.*linha.bitsSegundos = inteiro(f(linha.colunaBitsSegundos));
        r.*linha.bitsDados = inteiro(f(linha.colunaBitsDados));
        const QVariant parada = f(linha.colunaBitsParada);
        r.*linha.bitsParada = linha.paradaInteira ? inteiro(parada) : real(parada);
        r.*linha.paridade = paridadeDoTexto(texto(f(linha.colunaParidade)));
        r.*linha.controleFluxo = controleFluxoDoTexto(texto(f(linha.colunaControleFluxo)));
    }
    r.ArmazenaBuffer = marcado(f("ARMAZENA_BUFFER"));
    r.Balanca = maiusculo(f("NOME_MODELO_BALANCA"));
    r.TipoRotinaBalanca = maiusculo(f("ROTINA"));
    r.TempoEspera = inteiro(f("SLEEP"));
    r.CaracterEstab = primeiroCaracter(f("CARACTER_ESTAB"));
    r.CaracterOsc = primeiroCaracter(f("CARACTER_ZERADA"));
    r.MascaraStringPeso = texto(f("MASCARA_STRING_PESO"));
    r.UtilizaEstabilizacaoBalanca = inteiro(f("UTILIZA_ESTABILIZACAO_BALANCA"));
    r.UtilizaEstabilizacaoBalancao = inteiro(f("UTILIZA_ESTABILIZACAO_BALANCAO"));
    r.TamanhoBuffer = inteiro(f("TAMANHO_BUFFER"));
    r.TamanhoString = inteiro(f("TAMANHO_STRING"));
    r.NumeroDecimais = inteiro(f("NUMERO_DECIMAIS"));
    r.CaracterInicio = inteiro(f("INICIO_STRING"));
    r.CaracterFim = inteiro(f("FIM_STRING"));
    r.PosicoesInicioPeso = inteiro(f("POSICOES_PESO"));
    r.PosicoesInicioEstab = inteiro(f("POSICOES_ESTAB"));
    r.QuantidadeVerificacaoPeso = inteiro(f("QUANTIDADE_VERIFICACAO_PESO"));
    r.VariacaoVerificacaoPeso = inteiro(f("VARIACAO_VERIFICACAO_PESO"));
    r.IntervaloPeso = inteiro(f("INTERVALO_PESO"));

    r.TipoLeitor = texto(f("TIPO_LEITOR"));
    r.StringInicioLeitor = texto(f("STRING_INICIO_LEITOR"));
    r.StringFimLeitor = texto(f("STRING_FIM_LEITOR"));
    r.EnviarFeedBackLeitorSerial = inteiro(f("ENVIAR_FEEDBACK_LEITOR_SERIAL"));
    r.FormaEnvioPeso = inteiro(f("FORMA_ENVIO_PESO"));
    r.PosicaoInicioIndicadorPesagem = inteiro(f("POSICAO_INICIO_SEQ_PESAGEM"));
    r.TamanhoIndicadorPesagem = inteiro(f("TAMANHO_SEQ_PESAGEM"));

    r.AtivaLeitor2 = inteiro(f("ATIVA_LEITOR_2"));
    r.TipoLeitor2 = texto(f("TIPO_LEITOR_2"));
    r.StringInicioLeitor2 = texto(f("STRING_INICIO_LEITOR_2"));
    r.StringFimLeitor2 = texto(f("STRING_FIM_LEITOR_2"));
    r.EnviarFeedBackLeitorSerial2 = inteiro(f("ENV_FEEDBACK_LEITOR_SERIAL_2"));

    r.TipoLeitorPH = texto(f("TIPO_LEITOR_PH"));
    r.TerminalPossuiLeitorPH = inteiro(f("UTILIZA_LEITOR_PH"));
    r.StringInicioLeitorPH = texto(f("STRING_INICIO_LEITOR_PH"));
    r.StringFimLeitorPH = texto(f("STRING_FIM_LEITOR_PH"));
    r.TamanhoMedicaoPH = inteiro(f("TAMANHO_MEDICAO_PH"));
    r.PosicaoInicioMedicaoPH = inteiro(f("POSICAO_INICIO_MEDICAO_PH"));
    r.NumeroDecimaisMedicaoPH = inteiro(f("NUMERO_DECIMAIS_MEDICAO_PH"));

    r.UsaSpoolImpressaoEtiqueta = marcado(f("USA_SPOOL_IMPRESSAO_ETIQUETA"));
    r.TerminalSemPortaSerial = inteiro(f("TERMINAL_SEM_PORTA_SERIAL"));
    r.utilizaRFID = inteiro(f("UTILIZA_RFID"));

    r.EquipClasConfirmacaoAuto = marcado(f("EQUIP_CLAS_CONFIRMACAO_AUTO"));
    r.EquipClasCarcIniStr = texto(f("EQUIP_CLAS_CARC_INI_STR"));
    r.EquipClasCarcFimStr = texto(f("EQUIP_CLAS_CARC_FIM_STR"));
    r.PosicaoInicialToucinho = inteiro(f("EQUIP_CLAS_INICIO_TOUCINHO"));
    r.TamanhoToucinho = inteiro(f("EQUIP_CLAS_TAMANHO_TOUCINHO"));
    r.PosicaoInicialLombo = inteiro(f("EQUIP_CLAS_INICIO_LOMBO"));
    r.TamanhoLombo = inteiro(f("EQUIP_CLAS_TAMANHO_LOMBO"));
    r.PosicaoCarneMagra = inteiro(f("EQUIP_CLAS_INICIO_PCM"));
    r.TamanhoCarneMagra = inteiro(f("EQUIP_CLAS_TAMANHO_PCM"));

    r.ComandoLeituraPrix = inteiro(f("COMANDO_LEITURA_BALANCA"));
    r.protocoloBalancaPrix = inteiro(f("PROTOCOLO_CAPTURA_PESO"));
    r.trocarProdBalancaZerada = inteiro(f("TROCAR_PROD_BALANCA_ZERADA"));
    // The same PROTOCOLO_CAPTURA_PESO column fills both protocoloBalancaPrix and
    // protocoloCapturaPeso.
    r.protocoloCapturaPeso = inteiro(f("PROTOCOLO_CAPTURA_PESO"));
    r.portaImpressora1 = texto(f("PORTA_IMPRESSORA_1"));
    r.portaImpressora2 = texto(f("PORTA_IMPRESSORA_2"));
    r.balancaComunicacao = texto(f("COMUNICACAO"));
    r.balancaIP = texto(f("IP"));
    const int ipPorta = inteiro(f("IP_PORTA"));
    // A port outside 0..65535, such as 70000 or -1, becomes 0 rather than wrapping into a quint16.
    r.balancaIpPorta = ipPorta >= 0 && ipPorta <= 65535 ? quint16(ipPorta) : 0;
    r.terminalDIF = inteiro(f("TERMINAL_DIF"));
    r.detectar_porta_serial = inteiro(f("DETECTAR_PORTA_SERIAL"));
    // The item's own id comes from PBI, while ID_PARAMETRO_BALANCA is the station's column.
    // AtualizaPortaSerialBalanca writes back by the item id.
    r.id_parametro_balanca_item = real(f("ID_PARAMETRO_BALANCA_ITEM"));
    r.id_parametro_balanca = real(f("ID_PARAMETRO_BALANCA"));
    return r;
}

// Tries the generic cache folder, then the runtime folder, appending /norix to each and keeping
// the first that pastaPrivada accepts. The trailing '/' lets callers append a file name directly.
// The result is empty when neither base exists or passes the checks.
QString PastaTemporaria() {
    const QString bases[] = {QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation),
                             QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)};
    for (const QString& base : bases) {
        if (base.isEmpty())
            continue;
        const QString pasta = base + QStringLiteral("/norix");
        if (pastaPrivada(pasta))
            return pasta + u'/';
    }
    return {};
}

void GravaConfiguracaoPorta(const serial::ComPort& porta, const QString& pasta, const QString& arquivo) {
    try {
        // A blank folder, spaces included, means the private temporary folder; when that is empty
        // too, nothing is written.
        const QString destino = pasta.trimmed().isEmpty() ? PastaTemporaria() : pasta;
        if (destino.isEmpty())
            return;
        porta.storeSettings(QDir(destino).filePath(arquivo));
    } catch (...) {
        // the settings file is a convenience: a port closes whether or not it could be written
    }
}

// Only a connected port is touched. Its settings go to PORT.INI before closing, so a later
// unparametrized open can load them.
void FechaDispositivo(serial::ComPort& porta) {
    if (!porta.connected())
        return;
    GravaConfiguracaoPorta(porta, QString(), kPortIni);
    // Discards both input and output buffers before closing.
    porta.clearBuffers(true, true);
    porta.close();
}

void FechaDispositivo(net::ClientSocket& socket) {
    if (socket.state() == QAbstractSocket::UnconnectedState)
        return;
    socket.abort();
    socket.close();
}

// Objects of any other type are ignored without a warning, unlike in the AbrePorta dispatchers.
void FechaDispositivo(QObject* dispositivo) {
    if (auto* porta = qobject_cast<serial::ComPort*>(dispositivo))
        FechaDispositivo(*porta);
    else if (auto* socket = qobject_cast<net::ClientSocket*>(dispositivo))
        FechaDispositivo(*socket);
}

bool AbrePortaBalanca(serial::ComPort& porta, const TParametrizacaoPeriferico& p) {
    // The folder is looked up before the close below, which writes PORT.INI into it.
    const QString pasta = PastaTemporaria();
    FechaDispositivo(porta);
    try {
        // A parametrized record configures the line from the database; otherwise the port takes
        // whatever PORT.INI last saved.
        if (p.Parametrizado)
            configuraLinha(porta, p.PortaComunicacao, p.BitsSegundos, p.BitsDados, p.BitsParada, p.Paridade,
                           p.ControleFluxo, kBaudsBalanca);
        else if (!pasta.isEmpty())
            porta.loadSettings(pasta + kPortIni);
        // This check reads the record's port name in both branches, so an empty name in the record
        // returns false here whatever PORT.INI held.
        if (p.PortaComunicacao.isEmpty())
            return false;
        // Checked before opening, so an absent or busy device gives the operator a warning instead
        // of an exception.
        if (!PortaSerialExiste(p.PortaComunicacao)) {
            advertencia(QStringLiteral("Porta de Comunicação parametrizada ") +
                        entreAspas(p.PortaComunicacao) + QStringLiteral(" não existe ou está indisponível."));
            return false;
        }
        porta.open();
        porta.clearBuffers(true, true);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool AbrePortaBalanca(net::ClientSocket& socket, const TParametrizacaoPeriferico& p) {
    // Called only so that the private folder exists; the result is unused.
    PastaTemporaria();
    FechaDispositivo(socket);
    try {
        socket.abort();
        socket.close();
        // Waits a quarter second between dropping the old connection and starting the new one.
        seam::sleep(250);
        socket.setHost(p.balancaIP);
        socket.setPort(p.balancaIpPorta);
        socket.open();
    } catch (const std::exception& e) {
        // A failure to start the connection is shown with the host, the port and the exception's
        // text. The function returns false either way.
        advertencia(QStringLiteral("Não foi possível abrir a porta de comunicação \"") + p.balancaIP + u':' +
                    QString::number(p.balancaIpPorta) + u'\r' + QString::fromUtf8(e.what()));
    }
    return false;  // the caller waits for the connection (AguardaConexaoBalanca)
}

bool AbrePortaBalanca(QObject* dispositivo, const TParametrizacaoPeriferico& p) {
    if (auto* porta = qobject_cast<serial::ComPort*>(dispositivo))
        return AbrePortaBalanca(*porta, p);
    if (auto* socket = qobject_cast<net::ClientSocket*>(dispositivo))
        return AbrePortaBalanca(*socket, p);
    avisoDispositivoDesconhecido();
    return false;
}

// The record is taken by value, so an unparametrized open can fill PortaComunicacaoLeitor from the
// loaded settings without changing the caller's record.
bool AbrePortaLeitor(serial::ComPort& porta, serial::ComDataPacket& pacote, TParametrizacaoPeriferico p) {
    const QString pasta = PastaTemporaria();
    // Closed directly rather than through FechaDispositivo, so the reader's settings are not
    // written to PORT.INI.
    porta.close();
    if (!p.Parametrizado) {
        try {
            // This is the same PORT.INI the scale uses, holding the settings of whichever serial
            // port FechaDispositivo closed last.
            if (!pasta.isEmpty())
                porta.loadSettings(pasta + kPortIni);
        } catch (const std::exception&) {
            return false;
        }
        p.PortaComunicacaoLeitor = porta.port();
    }
    if (!PortaSerialExiste(p.PortaComunicacaoLeitor)) {
        advertencia(QStringLiteral("Leitor Serial parametrizado ") + entreAspas(p.PortaComunicacaoLeitor) +
                    QStringLiteral(" não existe ou está indisponível."));
        return false;
    }
    try {
        if (p.Parametrizado)
            configuraLinha(porta, p.PortaComunicacaoLeitor, p.BitsSegundosLeitor, p.BitsDadosLeitor,
                           p.BitsParadaLeitor, p.ParidadeLeitor, p.ControleFluxoLeitor, kBaudsLeitor);
        // The packet is bound to the port and given its start and stop strings before the port
        // opens.
        pacote.setComPort(&porta);
        pacote.setStartString(p.StringInicioLeitor);
        pacote.setStopString(p.StringFimLeitor);
        porta.open();
        porta.clearBuffers(true, true);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Only serial ports can host a reader; a socket or any other object gets the unknown-device
// warning.
bool AbrePortaLeitor(QObject* porta, serial::ComDataPacket& pacote, const TParametrizacaoPeriferico& p) {
    if (auto* serial = qobject_cast<serial::ComPort*>(porta))
        return AbrePortaLeitor(*serial, pacote, p);
    avisoDispositivoDesconhecido();
    return false;
}

// True only if the name maps to a device path that opens read-write, is a terminal (isatty), and
// has no flock held on it at this moment. The lock is released when the descriptor closes, so
// nothing stays reserved.
bool PortaSerialExiste(const QString& porta) {
    const QString caminho = serial::devicePath(porta);
    if (caminho.isEmpty())
        return false;
    // Read and write, not as our controlling terminal, and not while anyone holds the port.
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool livre = ::isatty(fd) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return livre;
}

// Gives the connection two 300 ms rounds of event processing, about 600 ms in all, then judges by
// socket.active(). A connection slower than that is reported as unavailable.
bool AguardaConexaoBalanca(net::ClientSocket& socket) {
    seam::sleep(300, true);
    QCoreApplication::processEvents();
    seam::sleep(300, true);
    QCoreApplication::processEvents();
    if (socket.active())
        return true;
    advertencia(QStringLiteral("Porta de Comunicação parametrizada ") +
                entreAspas(socket.host() + u':' + QString::number(socket.port())) +
                QStringLiteral(" não existe ou está indisponível."));
    return false;
}

// Opens the named port and polls it 31 times, 4 ms apart (about 124 ms), returning the first chunk
// of up to 1024 bytes as Latin-1. Silence or a ComPortError gives an empty string, and the port
// keeps the probed name afterwards.
QString SondaPortaSerial(serial::ComPort& porta, const QString& nomePorta) {
    try {
        porta.close();
        porta.setPort(nomePorta);
        porta.open();
        for (int tentativa = 0; tentativa < 31; ++tentativa) {
            seam::sleep(4);
            const QByteArray lido = porta.readAvailable(1024);
            if (!lido.isEmpty())
                return QString::fromLatin1(lido);
        }
        return {};
    } catch (const serial::ComPortError&) {
        return {};
    }
}

// Runs only when detectar_porta_serial is 1. The port's current name is probed first, then COM1 to
// COM20 in order, stopping at the first port that sends anything. A new name is stored only when
// it differs from the record's. When none answers, the operator is warned and the port keeps the
// last name probed, COM20.
void DetectaPortaSerialBalanca(const TParametrizacaoPeriferico& p, serial::ComPort& porta) {
    if (p.detectar_porta_serial != 1)
        return;
    if (!SondaPortaSerial(porta, porta.port()).isEmpty())
        return;
    for (int numero = 1; numero <= 20; ++numero) {
        const QString nome = QStringLiteral("COM%1").arg(numero);
        if (SondaPortaSerial(porta, nome).isEmpty())
            continue;
        if (nome != p.PortaComunicacao)
            AtualizaPortaSerialBalanca(p, nome);
        return;
    }
    seam::message(QStringLiteral("Aviso"),
                  QStringLiteral("Atenção! Balança não localizada! Verifique se a Balança está ligada e "
                                 "conectada na Estação de Trabalho!!"),
                  seam::Icon::Warning);
}

// A blank name writes nothing. Otherwise the name is saved for the record's item id through the
// connection registered as data_base.
void AtualizaPortaSerialBalanca(const TParametrizacaoPeriferico& p, const QString& porta) {
    if (porta.trimmed().isEmpty())
        return;
    suite::setarPortaSerialBalanca(db::aliases::get(QStringLiteral("data_base")),
                                   p.id_parametro_balanca_item.toDouble(), porta);
}

}  // namespace norix
