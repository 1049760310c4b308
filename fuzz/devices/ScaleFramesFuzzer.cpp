// Fuzzes the scale-frame parser and the network framer with arbitrary settings and bytes.
// The first bytes choose the settings; the rest is split at 0xFF into frames (parsed) and fed,
// frame by frame, to the network framer as well.
#include "U_RotinaBalanca.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::size_t kSettingsBytes = 12;

void check(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kSettingsBytes)
        return 0;
    norix::TBalanca balanca;
    auto small = [&](std::size_t i) { return int(data[i] % 40) - 2; };  // positions, sizes: -2..37
    balanca.setPosicaoCaracterEstabilizacao(small(0));
    balanca.setCaracterPesoEstavel(QString(QChar(data[1] % 2 ? u'E' : u' ')));
    balanca.setPosicaoInicioPeso(small(2));
    balanca.setTamanhoPeso(small(3));
    balanca.setCasasDecimaisPeso(int(data[4] % 12) - 2);
    balanca.setUtilizaEstabilizacaoBalanca(data[5] % 3);
    balanca.setQuantidadeVerificacoesPeso(data[6] % 5);
    balanca.setUtilizaProtocoloPrt1(data[7] % 2);
    balanca.setProtocoloCapturaPeso(data[8] % 3);
    balanca.setTamanhoBuffer(small(9));
    balanca.setFormaEnvioPeso(data[10] % 2);
    balanca.setPosicaoInicioIndicadorPesagem(small(11));
    balanca.setCaracterInicioString(2);
    const bool normal = balanca.ProtocoloCapturaPeso() != 2 && balanca.FormaEnvioPeso() != 1;
    const int tamanhoFrame = balanca.TamanhoBuffer() > 0 ? balanca.TamanhoBuffer() : 25;

    std::size_t start = kSettingsBytes;
    for (std::size_t i = kSettingsBytes; i <= size; ++i) {
        if (i < size && data[i] != 0xFF)
            continue;
        const QString frame =
            QString::fromLatin1(reinterpret_cast<const char*>(data + start), qsizetype(i - start));
        start = i + 1;

        const double pesoAntes = balanca.Peso();
        const bool estavelAntes = balanca.PesoEstavel();
        balanca.processarString(frame);
        check(std::isfinite(balanca.Peso()));
        if (normal && !balanca.StringProcessada()) {  // an unread frame changes nothing
            check(balanca.Peso() == pesoAntes);
            check(balanca.PesoEstavel() == estavelAntes);
        }

        balanca.geraStringLeitura(frame);
        check(balanca.tamanhoFluxoPendente() <= std::max(200, tamanhoFrame - 1));
    }
    return 0;
}
