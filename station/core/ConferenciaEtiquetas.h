#pragma once

#include "StationState.h"
#include "database/Query.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace norix::station {

// An internal label's barcode: 22 characters, positions 1 to 10 the order item the label was
// made for, 11 to 18 the product, 19 to 22 a sequence the checking does not use.
struct CodigoEtiquetaInterna {
    static constexpr int tamanho = 22;
    qint64 idItemTabelaPcp = 0;
    qint64 codigoProduto = 0;
};
// The order item and product of a code of 22 characters (a part that is no number reads 0);
// none for any other length.
std::optional<CodigoEtiquetaInterna> DecodificaEtiquetaInterna(const QString& codigo);

// The text of a serial reader's packet that the checking reads: what follows the packet's first
// "=" (at most 22 characters), or the whole packet when nothing follows it.
QString CodigoDoPacoteConferencia(const QString& pacote);

// The internal labels read for the box being produced, each checked as it is read: the rules of
// the checking dialog ("Etiquetas Lidas") without widgets. The look-up runs on "Data_Base".
class ConferenciaEtiquetasLidas {
public:
    // `idItemTabelaPcp`: the order item produced; `lidas`: the labels already read for the box.
    explicit ConferenciaEtiquetasLidas(const QVariant& idItemTabelaPcp = {},
                                       const QList<TEtiquetaInterna>& lidas = {});

    struct Resultado {
        bool lida = false;  // the label joined the list
        QString mensagem;   // why it was refused (empty: accepted, or nothing to read)
    };
    // Checks a code read (the field's text) and, when every check passes, adds its label.
    Resultado Processa(const QString& campo);

    const QList<TEtiquetaInterna>& etiquetas() const { return etiquetas_; }
    // The counter of labels read, as "000".
    QString Contador() const;
    void Limpa() { etiquetas_.clear(); }

private:
    bool jaLida(const QString& codigo) const;

    QVariant vIdItemTabelaPCP;
    QList<TEtiquetaInterna> etiquetas_;
    db::Query Q_EtiquetaInterna;
};

// A keyboard reader's keys in the checking's field: between "=" and "&" its digits make up the
// code; once that has 22 characters the field shows it and takes no more keys but Enter. The
// dialog's `TimerLeitorUSB` ends an entry not finished in time, and each code read ends its entry
// (`Limpa`).
class MontagemLeitorTeclado {
public:
    struct Tecla {
        bool descarta = false;         // the key does not reach the field
        bool limpaCampo = false;       // the field is emptied (a code starts)
        std::optional<QString> campo;  // the field's text instead (the assembled code)
    };
    Tecla caractere(QChar k);
    void Limpa();

    bool lendo() const { return v_lerQRCODE; }
    const QString& codigo() const { return v_QRCODE; }

private:
    bool v_lerQRCODE = false;
    QString v_QRCODE;
};

}  // namespace norix::station
