/*
 * Turns the product box's keys and text changes into reader actions, keeping the codes being
 * assembled in the shared `StationState` rather than in this object. The screen calls
 * `teclaPressionada` as a key goes down, `caractere` for its character and `alteracao` when the
 * text changes. Digits build the EAN-13 of barcode lines and the internal-label code at once.
 * Enter turns them into a `ResultadoTecla` and clears them, and the single-shot timer wipes an
 * entry no Enter finished within 200 ms.
 */
#include "LeitorCodigoBarras.h"

#include "database/Query.h"

#include <QStringList>

namespace norix::station {

// A fresh query on each call, limited to EANs of standard '13' for the company. When several
// products share the EAN, the ORDER BY makes the lowest product code the first row, and that is
// the one returned.
QString ProdutoDoEAN13(const QVariant& codigoEmpresa, const QString& codigoEAN) {
    db::Query ean(db::kDataBase);
    ean.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ PR.CODIGO_PRODUTO"),
        QStringLiteral("  FROM NORIX_VEN.PRODUTO PR"),
        QStringLiteral("  JOIN NORIX_VEN.PRODUTO_EAN PRE ON PRE.SEQUENCIAL_PRODUTO = PR.SEQUENCIAL_PRODUTO"),
        QStringLiteral(" WHERE PRE.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        QStringLiteral("   AND PRE.PADRAO = '13'"), QStringLiteral("   AND PRE.CODIGO_EAN = :CODIGO_EAN"),
        QStringLiteral(" ORDER BY PR.CODIGO_PRODUTO")});
    ean.setParam(QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa);
    ean.setParam(QStringLiteral("CODIGO_EAN"), codigoEAN);
    ean.open();
    return ean.isEmpty() ? QString() : ean.asString(QStringLiteral("CODIGO_PRODUTO"));
}

QString LimpaPacoteLeitor(const QString& pacote) {
    // NULs are removed anywhere in the packet, then whitespace only at its ends: "\0 123 \0" gives
    // "123".
    return QString(pacote).remove(QChar(0)).trimmed();
}

LeitorCodigoBarras::LeitorCodigoBarras(StationState& estado, QObject* parent)
    : QObject(parent), estado_(estado) {
    TimerLeitorUSB = new seam::Timer(this);
    TimerLeitorUSB->setObjectName(QStringLiteral("TimerLeitorUSB"));
    TimerLeitorUSB->setInterval(intervaloLeitorUSB);
    // Single-shot, so each entry gets one timeout; `alteracao` only starts it when it is idle, so
    // the interval runs from an entry's first change.
    TimerLeitorUSB->setSingleShot(true);
    connect(TimerLeitorUSB, &seam::Timer::timeout, this, &LeitorCodigoBarras::TimerLeitorUSBTimer);
}

void LeitorCodigoBarras::limpaCodigos() {
    estado_.codigoEAN13Lido.clear();
    estado_.codigoProtudoEtiquetaInterna.clear();
    estado_.v_lerQRCODE = false;
    estado_.v_utilizaQRCODE = false;
}

ResultadoTecla LeitorCodigoBarras::teclaPressionada(int tecla) {
    // Every key is recorded in the state, whether or not the reader acts on it.
    estado_.teclaPressionada = tecla;
    ResultadoTecla resultado;
    if (porCodigoBarras() && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)) {
        resultado.acao = AcaoLeitor::LocalizaEAN13;
        resultado.codigo = estado_.codigoEAN13Lido;
    }
    return resultado;
}

ResultadoTecla LeitorCodigoBarras::caractere(QChar k) {
    if (porCodigoBarras()) {
        // Enter was handled as the key went down; anything but a digit is dropped.
        if (!k.isDigit()) {
            ResultadoTecla descartada;
            descartada.descarta = true;
            return descartada;
        }
        estado_.codigoEAN13Lido += k;
    }
    // '=' opens a QR reading only while no label digits are held; '&' closes it, but
    // `v_utilizaQRCODE` stays set, so later digits are ignored until `limpaCodigos`. For "=123&45"
    // the label code is "123".
    if (k == u'=' && estado_.codigoProtudoEtiquetaInterna.trimmed().isEmpty()) {
        estado_.v_lerQRCODE = true;
        estado_.v_utilizaQRCODE = true;
    } else if (k == u'&') {
        estado_.v_lerQRCODE = false;
    }
    if (k.isDigit() && (estado_.v_lerQRCODE || !estado_.v_utilizaQRCODE)) {
        if (estado_.v_lerQRCODE)
            estado_.codigoProtudoEtiquetaInterna = estado_.codigoProtudoEtiquetaInterna.trimmed();
        estado_.codigoProtudoEtiquetaInterna += k;
    }
    if (k == u'\r')
        return enter();
    return {};
}

ResultadoTecla LeitorCodigoBarras::enter() {
    ResultadoTecla resultado;
    resultado.descarta = true;  // Enter is the reader's, never the box's
    resultado.acao = AcaoLeitor::Enter;
    if (estado_.codigoProtudoEtiquetaInterna.size() == tamanhoEtiquetaInterna) {
        // Positions 11 to 18 of an internal label hold its product.
        resultado.codigo = QString::number(estado_.codigoProtudoEtiquetaInterna.mid(10, 8).toLongLong());
        const QString lido = produtoEtiquetasLidas();
        if (!lido.isEmpty() && lido != resultado.codigo) {
            resultado.acao = AcaoLeitor::EtiquetaDeOutroProduto;
            resultado.produtoLido = lido;
        } else {
            resultado.acao = AcaoLeitor::EtiquetaInterna;
            resultado.etiqueta = estado_.codigoProtudoEtiquetaInterna;
        }
    }
    // Both codes are cleared on every Enter, matched or not, so the next label starts from
    // nothing.
    limpaCodigos();
    return resultado;
}

QString LeitorCodigoBarras::produtoEtiquetasLidas() const {
    if (estado_.etiquetaInterna.isEmpty())
        return QString();
    // Only the first label read is consulted for the box's product.
    return QString::number(qint64(estado_.etiquetaInterna.first().CODIGO_PRODUTO));
}

void LeitorCodigoBarras::alteracao() {
    // `expirando_` keeps the box clearing done by `leituraExpirada` from starting a new timeout.
    if (porCodigoBarras() && !expirando_ && !TimerLeitorUSB->isActive())
        TimerLeitorUSB->start();
}

void LeitorCodigoBarras::TimerLeitorUSBTimer() {
    TimerLeitorUSB->stop();
    if (!porCodigoBarras())
        return;
    estado_.codigo_produto_old.clear();
    estado_.codigoEAN13LidoOld.clear();
    // The digits typed so far go too: a slow entry must not become a code on its Enter.
    estado_.codigoEAN13Lido.clear();
    expirando_ = true;  // clearing the box starts no new entry
    emit leituraExpirada();
    expirando_ = false;
}

}  // namespace norix::station
