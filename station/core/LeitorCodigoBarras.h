#pragma once

#include "StationState.h"
#include "seam/Seam.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

namespace norix::station {

// The product code of an EAN-13 (GTIN-13) registered for the company; empty when there is none.
// Runs on "Data_Base".
QString ProdutoDoEAN13(const QVariant& codigoEmpresa, const QString& codigoEAN);

// The code a serial reader sent, as the station uses it: trimmed, without NUL characters.
QString LimpaPacoteLeitor(const QString& pacote);

// What a key of the product box leaves for the screen to do.
enum class AcaoLeitor {
    Nenhuma,
    LocalizaEAN13,           // look up `codigo` as an EAN-13 (lines identified by barcode)
    EtiquetaInterna,         // an internal label of product `codigo`: enter the product
    EtiquetaDeOutroProduto,  // an internal label of `codigo`, but the box's labels are of `produtoLido`
    Enter,                   // any other Enter: on to the piece count, or enter the product
};

struct ResultadoTecla {
    bool descarta = false;  // the character does not reach the product box
    AcaoLeitor acao = AcaoLeitor::Nenhuma;
    QString codigo;
    QString produtoLido;
    QString etiqueta;  // the internal label's whole code (EtiquetaInterna)
};

// The barcode readers of the product box, without widgets. A serial reader delivers whole packets;
// a keyboard ("USB") reader types its code into the box like an operator, only faster: the codes
// are assembled here from the keys, and `TimerLeitorUSB` (started by the box's first change of an
// entry, never restarted by later ones) wipes an entry that no Enter finished within its interval,
// so hand-typed digits never make up a barcode. Everything runs on the screen thread.
class LeitorCodigoBarras : public QObject {
    Q_OBJECT
public:
    static constexpr int intervaloLeitorUSB = 200;  // ms
    static constexpr int tamanhoEtiquetaInterna = 22;

    explicit LeitorCodigoBarras(StationState& estado, QObject* parent = nullptr);

    // The line identifies its product by barcode: only digits reach the box, Enter looks up the EAN.
    std::function<bool()> porCodigoBarras = [] { return false; };

    seam::Timer* TimerLeitorUSB = nullptr;

    // The box was entered, or an Enter was handled: a new code starts.
    void limpaCodigos();
    // A key went down in the box; an EAN to look up on Enter of a line identified by barcode (the
    // screen stops `TimerLeitorUSB` once the look-up has filled the box).
    ResultadoTecla teclaPressionada(int tecla);
    // The character of a key in the box (Enter is '\r').
    ResultadoTecla caractere(QChar k);
    // The box's text changed.
    void alteracao();

signals:
    // An entry was not finished in time: the screen clears the product box.
    void leituraExpirada();

private:
    void TimerLeitorUSBTimer();
    ResultadoTecla enter();
    // The product of the internal labels already read for the box (empty: none read).
    QString produtoEtiquetasLidas() const;

    StationState& estado_;
    bool expirando_ = false;
};

}  // namespace norix::station
