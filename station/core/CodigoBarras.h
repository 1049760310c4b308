#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The barcodes the product field reads: EAN-13 product codes, 22-character internal labels of
// pieces, QR codes of internal labels and the 32-character labels of portioned products.
namespace norix::station {

// 13 digits whose last one is the EAN-13 check digit of the first twelve.
bool Ean13Valido(const QString& codigo);
// 13 digits (an EAN-13 whether or not its check digit is right): a product code has at most 8.
bool PareceEan13(const QString& codigo);
// What the operator is told of an EAN-13 that names no product, typed or scanned.
inline const QString kEanNaoLocalizado =
    QStringLiteral("Produto não localizado. Verifique o código GTIN-13 informado.");

// The product of a 22-character internal label (positions 11-18); none for another length or
// when those positions are not digits.
std::optional<qint64> ProdutoDaEtiquetaInterna(const QString& codigo);
inline constexpr int kTamanhoEtiquetaInterna = 22;

// The digits of a QR code read as keys: what lies between "=" and "&" (to the end without "&").
QString DigitosDoQRCode(const QString& lido);

// A portioned product's label: "F", product (8 digits), gross and net weight in grams (6 digits
// each), pieces (3 digits) and the production date as ddMMyyyy.
struct TEtiquetaPorcionado {
    int codigoProduto = 0;
    double pesoBruto = 0;
    double pesoLiquido = 0;
    int quantidadePeca = 0;
    QDateTime dataProducao;
};
inline constexpr int kTamanhoPorcionado = 32;
bool EhCodigoPorcionado(const QString& codigo);  // starts with "F"
// None when the trimmed code is shorter than 32 characters or a part is not a number or a date.
std::optional<TEtiquetaPorcionado> DecodificaPorcionado(const QString& codigo);

}  // namespace norix::station
