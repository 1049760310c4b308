/*
 * Parses the station's barcodes by fixed positions, checking that each part is made only of digits
 * before reading it. Each decoder returns none rather than a partial value when a length, a digit
 * run or the date fails.
 */
#include "CodigoBarras.h"

#include "Pesos.h"

#include <algorithm>

namespace norix::station {

namespace {

// An empty view counts as not digits, so an empty part is never read as a number.
bool soDigitos(QStringView texto) {
    return !texto.isEmpty() &&
           std::all_of(texto.begin(), texto.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A fixed-width number of a barcode (1-based position, as the label layouts count).
std::optional<qint64> numero(QStringView codigo, int posicao, int tamanho) {
    // Near the end of the code, mid returns a shorter view, which the size check then refuses.
    const QStringView parte = codigo.mid(posicao - 1, tamanho);
    if (parte.size() != tamanho || !soDigitos(parte))
        return std::nullopt;
    return parte.toLongLong();
}

}  // namespace

bool PareceEan13(const QString& codigo) {
    return codigo.size() == 13 && soDigitos(codigo);
}

bool Ean13Valido(const QString& codigo) {
    if (!PareceEan13(codigo))
        return false;
    int soma = 0;
    for (int i = 0; i < 12; ++i)
        soma += codigo[i].digitValue() * (i % 2 == 0 ? 1 : 3);
    return (10 - soma % 10) % 10 == codigo[12].digitValue();
}

std::optional<qint64> ProdutoDaEtiquetaInterna(const QString& codigo) {
    if (codigo.size() != kTamanhoEtiquetaInterna)
        return std::nullopt;
    // Positions 11-18 hold the product, read only when all eight are digits.
    return numero(codigo, 11, 8);
}

QString DigitosDoQRCode(const QString& lido) {
    const qsizetype inicio = lido.indexOf(u'=');
    if (inicio < 0)
        return {};
    // The search for "&" starts after "=", so an "&" before it is ignored; with no "&", the rest
    // of the text is taken.
    const qsizetype fim = lido.indexOf(u'&', inicio + 1);
    QString digitos;
    // Non-digits between the marks are dropped: "id=12a3&x" gives "123".
    for (QChar c : QStringView(lido).mid(inicio + 1, fim < 0 ? -1 : fim - inicio - 1))
        if (c.isDigit())
            digitos.append(c);
    return digitos;
}

bool EhCodigoPorcionado(const QString& codigo) {
    return codigo.trimmed().startsWith(u'F');
}

std::optional<TEtiquetaPorcionado> DecodificaPorcionado(const QString& codigo) {
    const QString texto = codigo.trimmed();
    // Surrounding spaces do not count toward the 32 characters; a longer code is accepted and its
    // excess ignored.
    if (!texto.startsWith(u'F') || texto.size() < kTamanhoPorcionado)
        return std::nullopt;
    const auto produto = numero(texto, 2, 8);
    const auto bruto = numero(texto, 10, 6);
    const auto liquido = numero(texto, 16, 6);
    const auto pecas = numero(texto, 22, 3);
    // The date is always day, month and year, whatever the workstation's date format.
    const QDate data = QDate::fromString(texto.mid(24, 8), QStringLiteral("ddMMyyyy"));
    if (!produto || !bruto || !liquido || !pecas || !data.isValid())
        return std::nullopt;
    TEtiquetaPorcionado etiqueta;
    etiqueta.codigoProduto = int(*produto);
    // Weights come as whole grams and are stored in kilograms.
    etiqueta.pesoBruto = GramasParaQuilos(*bruto);
    etiqueta.pesoLiquido = GramasParaQuilos(*liquido);
    etiqueta.quantidadePeca = int(*pecas);
    // The label carries no time, so the production moment is midnight of that day.
    etiqueta.dataProducao = QDateTime(data, QTime(0, 0));
    return etiqueta;
}

}  // namespace norix::station
