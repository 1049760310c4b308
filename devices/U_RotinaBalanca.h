#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace norix {

// The generic scale-frame parser and the network scale's framer. It holds no device: the station
// feeds it the frames it receives and reads `Peso` and `PesoEstavel` back. Positions are 1-based.
//
// Modes: normal; weighing-sequence (FormaEnvioPeso = 1: a sequence number in the frame starts each
// new weighing); bracketed frames (ProtocoloCapturaPeso = 2: "[U 12.345]"-style frames that must
// repeat three times). A frame that cannot be read leaves the weight and its stability as they were.
class TBalanca {
public:
    TBalanca() = default;

    int PosicaoCaracterEstabilizacao() const { return FPosicaoCaracterEstabilizacao; }
    void setPosicaoCaracterEstabilizacao(int value) { FPosicaoCaracterEstabilizacao = value; }
    QString CaracterPesoEstavel() const { return FCaracterPesoEstavel; }
    void setCaracterPesoEstavel(const QString& value) { FCaracterPesoEstavel = value; }
    int PosicaoInicioPeso() const { return FPosicaoInicioPeso; }
    void setPosicaoInicioPeso(int value) { FPosicaoInicioPeso = value; }
    int TamanhoPeso() const { return FTamanhoPeso; }
    void setTamanhoPeso(int value) { FTamanhoPeso = value; }
    int CasasDecimaisPeso() const { return FCasasDecimaisPeso; }
    void setCasasDecimaisPeso(int value) { FCasasDecimaisPeso = value; }
    int UtilizaEstabilizacaoBalanca() const { return FUtilizaEstabilizacaoBalanca; }
    void setUtilizaEstabilizacaoBalanca(int value) { FUtilizaEstabilizacaoBalanca = value; }
    int QuantidadeVerificacoesPeso() const { return FQuantidadeVerificacoesPeso; }
    void setQuantidadeVerificacoesPeso(int value) { FQuantidadeVerificacoesPeso = value; }
    double Peso() const { return FPeso; }
    bool PesoEstavel() const { return FPesoEstavel; }
    bool StringProcessada() const { return FStringProcessada; }
    void setStringProcessada(bool value) { FStringProcessada = value; }
    bool UtilizaProtocoloPrt1() const { return FUtilizaProtocoloPrt1; }
    void setUtilizaProtocoloPrt1(bool value) { FUtilizaProtocoloPrt1 = value; }
    int ProtocoloCapturaPeso() const { return FProtocoloCapturaPeso; }
    void setProtocoloCapturaPeso(int value) { FProtocoloCapturaPeso = value; }
    int CaracterInicioString() const { return FCaracterInicioString; }
    void setCaracterInicioString(int value) { FCaracterInicioString = value; }
    QDateTime UltimaLeituraBalanca() const { return FUltimaLeituraBalanca; }
    void setUltimaLeituraBalanca(const QDateTime& value) { FUltimaLeituraBalanca = value; }
    int TamanhoBuffer() const { return FTamanhoBuffer; }
    void setTamanhoBuffer(int value) { FTamanhoBuffer = value; }
    int FormaEnvioPeso() const { return FFormaEnvioPeso; }
    void setFormaEnvioPeso(int value) { FFormaEnvioPeso = value; }
    int PosicaoInicioIndicadorPesagem() const { return FPosicaoInicioIndicadorPesagem; }
    void setPosicaoInicioIndicadorPesagem(int value) { FPosicaoInicioIndicadorPesagem = value; }
    int TamanhoIndicadorPesagem() const { return FTamanhoIndicadorPesagem; }
    void setTamanhoIndicadorPesagem(int value) { FTamanhoIndicadorPesagem = value; }

    // Parses one frame: updates Peso, PesoEstavel and StringProcessada. Never throws.
    void processarString(const QVariant& stringBalanca);
    // Network scale: adds the received text to the stream and returns the next frame (the
    // TamanhoBuffer characters after a start character, 25 when not fixed), or empty.
    QString geraStringLeitura(const QString& recebido);
    // How much of the network stream waits for a frame (bounded after each cut at 200, or at one
    // frame and its start character when frames are longer).
    qsizetype tamanhoFluxoPendente() const { return FStringSerial.size(); }

private:
    std::optional<double> ExtraiPeso(const QString& frame) const;
    QString LeCaracterEstabilizacao(const QString& frame) const;
    double DivisorDecimais() const;
    double ExtraiSequenciaPesagem(const QString& frame);
    std::optional<double> ExtraiPesoColchetes(const QString& frame);
    void processaNormal(const QString& frame);
    void processaColchetes(const QString& frame);
    void mantemLeituraAnterior();

    int FPosicaoCaracterEstabilizacao = 0;
    QString FCaracterPesoEstavel;
    int FPosicaoInicioPeso = 0;
    int FTamanhoPeso = 0;
    int FCasasDecimaisPeso = 0;
    int FUtilizaEstabilizacaoBalanca = 0;
    int FQuantidadeVerificacoesPeso = 0;
    double FPesoAnterior = 0;
    double FPesoAnteriorChecagem = 0;
    double FPeso = 0;
    bool FPesoEstavel = false;
    bool FStringProcessada = false;
    bool FPesoEstavelAnterior = false;
    bool FUtilizaProtocoloPrt1 = false;
    int FProtocoloCapturaPeso = 0;
    QString FStringSerial;
    int FCaracterInicioString = 0;
    QDateTime FUltimaLeituraBalanca;
    int FTamanhoBuffer = 0;
    int FFormaEnvioPeso = 0;
    int FPosicaoInicioIndicadorPesagem = 0;
    int FTamanhoIndicadorPesagem = 0;
    int QuantidadeVezesPesoVerificado = 0;
    int QuantidadeChecagemPeso = 0;
    double vSeqPesagemAnterior = 0;
};

}  // namespace norix
