#pragma once

#include <QString>
#include <QVariant>

#include "SomenteNumeros.h"
#include "serial/ClientSocket.h"
#include "serial/ComDataPacket.h"
#include "serial/ComPort.h"

class QObject;

// Device routines of a terminal: its device record (scales, readers, pH reader, classification
// device, printer ports), opening, probing and closing the serial ports and the network scale,
// the port-settings file PORT.INI and the module's private temporary folder.
namespace norix {

enum TParidadePeriferico { ppNenhum, ppPar, ppImpar, ppMarca, ppEspaco };
enum TControleFluxo { cfNenhum, cfHardware, cfSoftware };

// The device record of a terminal and scale item; a value copied whenever it is passed.
struct TParametrizacaoPeriferico {
    bool Parametrizado = false;
    bool ArmazenaBuffer = false;
    QString Balanca;
    QString TipoRotinaBalanca;
    QString PortaComunicacao;
    int TempoEspera = 0;
    QString CaracterEstab;
    QString CaracterOsc;
    QString MascaraStringPeso;
    int UtilizaEstabilizacaoBalanca = 1;
    int UtilizaEstabilizacaoBalancao = 1;
    int TamanhoBuffer = 0;
    int TamanhoString = 0;
    int NumeroDecimais = 0;
    int CaracterInicio = 0;
    int CaracterFim = 0;
    int PosicoesInicioPeso = 0;
    int PosicoesInicioEstab = 0;
    int QuantidadeVerificacaoPeso = 0;
    double VariacaoVerificacaoPeso = 0;
    int BitsSegundos = 0;
    int BitsDados = 0;
    double BitsParada = 0;
    TParidadePeriferico Paridade = ppNenhum;
    TControleFluxo ControleFluxo = cfNenhum;
    int IntervaloPeso = 0;
    QString PortaComunicacaoLeitor;
    QString TipoLeitor;
    QString StringInicioLeitor;
    QString StringFimLeitor;
    int BitsSegundosLeitor = 0;
    int BitsDadosLeitor = 0;
    double BitsParadaLeitor = 0;
    TParidadePeriferico ParidadeLeitor = ppNenhum;
    TControleFluxo ControleFluxoLeitor = cfNenhum;
    int EnviarFeedBackLeitorSerial = 0;
    int FormaEnvioPeso = 0;
    int PosicaoInicioIndicadorPesagem = 0;
    int TamanhoIndicadorPesagem = 0;
    int AtivaLeitor2 = 0;
    QString PortaComunicacaoLeitor2;
    QString TipoLeitor2;
    QString StringInicioLeitor2;
    QString StringFimLeitor2;
    int BitsSegundosLeitor2 = 0;
    int BitsDadosLeitor2 = 0;
    double BitsParadaLeitor2 = 0;
    TParidadePeriferico ParidadeLeitor2 = ppNenhum;
    TControleFluxo ControleFluxoLeitor2 = cfNenhum;
    int EnviarFeedBackLeitorSerial2 = 0;
    QString PortaComunicacaoLeitorPH;
    QString TipoLeitorPH;
    int BitsSegundosLeitorPH = 0;
    int BitsDadosLeitorPH = 0;
    double BitsParadaLeitorPH = 0;
    TParidadePeriferico ParidadeLeitorPH = ppNenhum;
    TControleFluxo ControleFluxoLeitorPH = cfNenhum;
    int TerminalPossuiLeitorPH = 0;
    QString StringInicioLeitorPH;
    QString StringFimLeitorPH;
    int TamanhoMedicaoPH = 0;
    int PosicaoInicioMedicaoPH = 0;
    int NumeroDecimaisMedicaoPH = 0;
    bool UsaSpoolImpressaoEtiqueta = false;
    int TerminalSemPortaSerial = 0;
    int utilizaRFID = 0;
    bool EquipClasConfirmacaoAuto = false;
    QString EquipClasCarcIniStr;
    QString EquipClasCarcFimStr;
    QString EquipClasPortaComunicacao;
    int EquipClasBitsSegundos = 0;
    int EquipClasBitsDados = 0;
    double EquipClasBitsParada = 0;
    TParidadePeriferico EquipClasParidade = ppNenhum;
    TControleFluxo EquipClasControleFluxo = cfNenhum;
    int PosicaoInicialToucinho = 0;
    int TamanhoToucinho = 0;
    int PosicaoInicialLombo = 0;
    int TamanhoLombo = 0;
    int PosicaoCarneMagra = 0;
    int TamanhoCarneMagra = 0;
    int ComandoLeituraPrix = 0;
    int protocoloBalancaPrix = 0;
    int trocarProdBalancaZerada = 0;
    int protocoloCapturaPeso = 0;
    QString portaImpressora1;
    QString portaImpressora2;
    QString balancaComunicacao;
    QString balancaIP;
    quint16 balancaIpPorta = 0;  // a TCP port: 0..65535
    int terminalDIF = 0;
    int detectar_porta_serial = 0;
    QVariant id_parametro_balanca_item = 0;
    QVariant id_parametro_balanca = 0;
};

// Text mappings of the parity and flow-control columns (the text is upper-cased first).
TParidadePeriferico paridadeDoTexto(const QString& texto);
TControleFluxo controleFluxoDoTexto(const QString& texto);

// Loads the record of a terminal's scale item (0 = the terminal's default item) from the
// database of the alias "Data_Base". No row leaves the record as before loading. Query errors
// pass on (db::DatabaseError).
TParametrizacaoPeriferico CarregaParametrizacaoPeriferico(int codigoEmpresa, const QString& nomeEstacao,
                                                          int itemBalanca = 0);

// Opening, closing and probing devices. Warnings go to the operator; a routine that fails returns
// false and leaves the device closed.
bool AbrePortaBalanca(serial::ComPort& porta, const TParametrizacaoPeriferico& parametro);
bool AbrePortaBalanca(net::ClientSocket& socket, const TParametrizacaoPeriferico& parametro);
bool AbrePortaBalanca(QObject* dispositivo, const TParametrizacaoPeriferico& parametro);
bool AbrePortaLeitor(serial::ComPort& porta, serial::ComDataPacket& pacote,
                     TParametrizacaoPeriferico parametro);
bool AbrePortaLeitor(QObject* porta, serial::ComDataPacket& pacote,
                     const TParametrizacaoPeriferico& parametro);
void GravaConfiguracaoPorta(const serial::ComPort& porta, const QString& pasta, const QString& arquivo);
void FechaDispositivo(serial::ComPort& porta);
void FechaDispositivo(net::ClientSocket& socket);
void FechaDispositivo(QObject* dispositivo);
bool PortaSerialExiste(const QString& porta);
bool AguardaConexaoBalanca(net::ClientSocket& socket);
QString SondaPortaSerial(serial::ComPort& porta, const QString& nomePorta);
void DetectaPortaSerialBalanca(const TParametrizacaoPeriferico& parametro, serial::ComPort& porta);
void AtualizaPortaSerialBalanca(const TParametrizacaoPeriferico& parametro, const QString& porta);

// The module's private temporary folder (mode 0700, owned by the user), ending in "/"; created
// whenever asked for. Empty when no private folder can be had.
QString PastaTemporaria();

// The caption of the device warnings.
inline const QString kCaptionAdvertencia = QStringLiteral(".:: Advertência ::.");

}  // namespace norix
