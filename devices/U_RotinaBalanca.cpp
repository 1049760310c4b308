#include "U_RotinaBalanca.h"

#include "SomenteNumeros.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace norix {

namespace {

// Frames may end in CR/LF; positions are counted without them.
QString semQuebras(QString text) {
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

void removePrimeiro(QString& text, QChar c) {
    const qsizetype at = text.indexOf(c);
    if (at >= 0)
        text.remove(at, 1);
}

// `count` characters from the 1-based `position`; a position before the first counts as the first.
QString copia(const QString& text, int position, int count) {
    if (count <= 0)
        return {};
    const qsizetype from = std::max(position, 1) - 1;
    if (from >= text.size())
        return {};
    return text.mid(from, count);
}

// A numeric field of a frame: the first "," and the first "." are removed; what is left may hold
// only digits, blanks and at most one further ".". Null when the field is not such a number.
std::optional<double> campoNumerico(QString field) {
    removePrimeiro(field, u',');
    removePrimeiro(field, u'.');
    QString check = field;
    removePrimeiro(check, u'.');
    check.remove(u' ');
    if (SomenteNumeros(field) != check)
        return std::nullopt;
    return converteNumero(field);
}

bool digitoOuSinal(const QString& text) {
    return !text.isEmpty() && (text[0] == u'-' || (text[0] >= u'0' && text[0] <= u'9'));
}

}  // namespace

double TBalanca::DivisorDecimais() const {
    return std::pow(10.0, FCasasDecimaisPeso);
}

QString TBalanca::LeCaracterEstabilizacao(const QString& frame) const {
    return copia(semQuebras(frame), FPosicaoCaracterEstabilizacao, 1);
}

std::optional<double> TBalanca::ExtraiPeso(const QString& frame) const {
    const auto value = campoNumerico(copia(semQuebras(frame), FPosicaoInicioPeso, FTamanhoPeso));
    if (!value)
        return std::nullopt;
    const double peso = *value / DivisorDecimais();
    if (!std::isfinite(peso))
        return std::nullopt;  // a decimals setting out of all reason
    return peso;
}

double TBalanca::ExtraiSequenciaPesagem(const QString& frame) {
    const QString tail = copia(semQuebras(frame), FPosicaoInicioIndicadorPesagem, INT_MAX);
    FTamanhoIndicadorPesagem = int(tail.indexOf(u' ') + 1);  // the indicator runs up to its blank
    FPosicaoInicioPeso = FPosicaoInicioIndicadorPesagem + FTamanhoIndicadorPesagem;
    return campoNumerico(tail.left(FTamanhoIndicadorPesagem)).value_or(vSeqPesagemAnterior);
}

std::optional<double> TBalanca::ExtraiPesoColchetes(const QString& frame) {
    QString u = semQuebras(frame);
    removePrimeiro(u, u'[');
    removePrimeiro(u, u']');
    const bool estavel = digitoOuSinal(u);
    if (u.startsWith(u'U'))
        u.remove(0, 1);
    const auto value = converteNumero(u);
    if (!value)
        return std::nullopt;
    FPesoEstavel = estavel;
    QuantidadeVezesPesoVerificado = *value == FPesoAnterior ? QuantidadeVezesPesoVerificado + 1 : 0;
    if (FUtilizaEstabilizacaoBalanca == 0 && QuantidadeVezesPesoVerificado < FQuantidadeVerificacoesPeso)
        FPesoEstavel = false;
    if (FUtilizaEstabilizacaoBalanca == 0 && FQuantidadeVerificacoesPeso == 0)
        FPesoEstavel = false;
    FPesoAnterior = FPeso;
    return value;
}

void TBalanca::mantemLeituraAnterior() {
    FPeso = FPesoAnterior;
    FPesoEstavel = FPesoEstavelAnterior;
}

void TBalanca::processarString(const QVariant& stringBalanca) {
    FStringProcessada = false;
    try {
        QString frame = stringBalanca.toString();
        if (FTamanhoBuffer > 0) {
            if (frame.size() < FTamanhoBuffer) {
                mantemLeituraAnterior();
                return;
            }
            frame.truncate(FTamanhoBuffer);
        }
        if (FFormaEnvioPeso == 1) {
            const double sequencia = ExtraiSequenciaPesagem(frame);
            if (sequencia != vSeqPesagemAnterior) {
                // A new weighing: its weight comes with the frames that follow.
                FPesoAnterior = FPeso;
                FPesoEstavel = true;
                FPeso = 0;
                QuantidadeVezesPesoVerificado = 0;
                FStringProcessada = true;
                vSeqPesagemAnterior = sequencia;
                return;
            }
        }
        if (FProtocoloCapturaPeso == 2)
            processaColchetes(frame);
        else
            processaNormal(frame);
    } catch (...) {
        mantemLeituraAnterior();
        FStringProcessada = false;
    }
}

void TBalanca::processaNormal(const QString& frame) {
    const auto peso = ExtraiPeso(frame);
    if (!peso)
        return;  // unreadable: neither a reading nor a repetition of the last one
    FPeso = *peso;
    QuantidadeVezesPesoVerificado = FPeso == FPesoAnterior ? QuantidadeVezesPesoVerificado + 1 : 0;

    if (FFormaEnvioPeso == 1)
        FPesoEstavel = true;  // within one weighing the indicator only sends settled weights
    else if (FUtilizaEstabilizacaoBalanca == 1 && LeCaracterEstabilizacao(frame) == FCaracterPesoEstavel)
        FPesoEstavel = true;
    else if (FUtilizaEstabilizacaoBalanca != 0)
        FPesoEstavel = false;
    else
        FPesoEstavel = QuantidadeVezesPesoVerificado >= FQuantidadeVerificacoesPeso;
    if (FQuantidadeVerificacoesPeso == 0 && FUtilizaEstabilizacaoBalanca == 0)
        FPesoEstavel = false;
    if (FUtilizaProtocoloPrt1)
        FPesoEstavel = true;

    FPesoAnterior = FPeso;
    FPesoEstavelAnterior = FPesoEstavel;
    FStringProcessada = true;
}

void TBalanca::processaColchetes(const QString& frame) {
    QString t = frame;
    removePrimeiro(t, u'[');
    removePrimeiro(t, u']');
    bool rejeitada = t.contains(u'[') || t.contains(u']');
    if (!rejeitada) {
        removePrimeiro(t, u'.');
        rejeitada = t.contains(u'.') || t.indexOf(u'U') > 0;
    }
    if (!rejeitada) {
        removePrimeiro(t, u'U');
        rejeitada = t.contains(u'U');
    }
    if (rejeitada)
        return;  // like an unreadable field: the last reading stands (the previous raw weight lags behind it)
    FStringProcessada = true;

    const auto peso = ExtraiPesoColchetes(frame);
    if (!peso) {
        FStringProcessada = false;
        return;
    }
    FPeso = *peso;

    // Three equal raw weights in a row make a reading.
    QuantidadeChecagemPeso = FPeso == FPesoAnteriorChecagem ? QuantidadeChecagemPeso + 1 : 0;
    FPesoAnteriorChecagem = FPeso;
    if (QuantidadeChecagemPeso >= 2) {
        FStringProcessada = true;
    } else {
        FPeso = FPesoAnterior;
        FPesoEstavelAnterior = FPesoEstavel;
        FStringProcessada = false;
    }
}

QString TBalanca::geraStringLeitura(const QString& recebido) {
    try {
        const int tamanho = FTamanhoBuffer > 0 ? FTamanhoBuffer : 25;
        FStringSerial += recebido;
        if (FStringSerial.size() < tamanho)
            return {};
        QString frame;
        const qsizetype inicio = FCaracterInicioString >= 0 && FCaracterInicioString <= 0xFFFF
                                     ? FStringSerial.indexOf(QChar(char16_t(FCaracterInicioString)))
                                     : -1;
        if (inicio >= 0) {
            if (FStringSerial.size() - inicio - 1 >= tamanho) {
                frame = FStringSerial.mid(inicio + 1, tamanho);
                FStringSerial.remove(0, inicio + 1 + tamanho);
            } else {
                FStringSerial.remove(0, inicio);  // keep the frame that has begun
            }
        }
        // Bounded, but never below one whole frame and its start character.
        const qsizetype limite = std::max<qsizetype>(200, tamanho + 1);
        if (FStringSerial.size() > limite)
            FStringSerial = FStringSerial.right(limite);
        return frame;
    } catch (...) {
        FStringSerial.clear();
        return {};
    }
}

}  // namespace norix
