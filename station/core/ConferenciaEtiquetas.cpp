/*
 * Checks the internal labels read for a box and assembles codes typed by a keyboard reader.
 * ConferenciaEtiquetasLidas keeps the accepted labels and runs each new code through length,
 * duplicate, product, order-item and database checks in that order, adding it only when all pass.
 * MontagemLeitorTeclado decides key by key what reaches the field, building the 22-digit code
 * between "=" and "&". Once complete, that code replaces the field's text.
 */
#include "ConferenciaEtiquetas.h"

#include <QStringList>

namespace norix::station {

namespace {

const QString kTamanhoInvalido = QStringLiteral("Código de Barras Inválido, deverá possuir 22 posições!");
const QString kJaLida = QStringLiteral("Etiqueta já Lida!");
const QString kOutraOrdem = QStringLiteral("Etiqueta Lida não pertence a ordem de Produção Selecionada !");
const QString kNaoEncontrada = QStringLiteral("Etiqueta Interna não encontrada!");

}  // namespace

std::optional<CodigoEtiquetaInterna> DecodificaEtiquetaInterna(const QString& codigo) {
    if (codigo.size() != CodigoEtiquetaInterna::tamanho)
        return std::nullopt;
    CodigoEtiquetaInterna c;
    // toLongLong gives 0 for a part with non-digits. For example, "0000001234000567890001" gives
    // item 1234 and product 56789, and positions 19-22 are unused.
    c.idItemTabelaPcp = codigo.left(10).toLongLong();
    c.codigoProduto = codigo.mid(10, 8).toLongLong();
    return c;
}

QString CodigoDoPacoteConferencia(const QString& pacote) {
    const qsizetype igual = pacote.indexOf(u'=');
    // A packet with no "=", or with nothing after it, is returned whole.
    const QString depois = igual < 0 ? QString() : pacote.mid(igual + 1, CodigoEtiquetaInterna::tamanho);
    return depois.isEmpty() ? pacote : depois;
}

ConferenciaEtiquetasLidas::ConferenciaEtiquetasLidas(const QVariant& idItemTabelaPcp,
                                                     const QList<TEtiquetaInterna>& lidas)
    : vIdItemTabelaPCP(idItemTabelaPcp), etiquetas_(lidas) {
    Q_EtiquetaInterna.setSql(QStringList{
        QStringLiteral("SELECT E.ID_ETIQUETA_INTERNA, E.ID_LOTE_ENTRADA, L.NUMERO_CAIXA"),
        QStringLiteral("  FROM NORIX_PCP.ETIQUETA_INTERNA E"),
        QStringLiteral("  LEFT JOIN NORIX_PCP.LOTE_ENTRADA L ON L.ID_LOTE_ENTRADA = E.ID_LOTE_ENTRADA"),
        QStringLiteral(" WHERE E.CODIGO_BARRA = :CODIGO_BARRA")});
}

bool ConferenciaEtiquetasLidas::jaLida(const QString& codigo) const {
    for (const TEtiquetaInterna& e : etiquetas_)
        if (e.CODIGO_BARRA == codigo)
            return true;
    return false;
}

ConferenciaEtiquetasLidas::Resultado ConferenciaEtiquetasLidas::Processa(const QString& campo) {
    const QString codigo = campo.trimmed();
    // An empty field returns a default Resultado: not read and no message.
    if (codigo.isEmpty())
        return {};
    const std::optional<CodigoEtiquetaInterna> lido = DecodificaEtiquetaInterna(codigo);
    if (!lido)
        return {false, kTamanhoInvalido};
    if (jaLida(codigo))
        return {false, kJaLida};
    // The labels of a box are all of one product: the first one read fixes it.
    if (!etiquetas_.isEmpty()) {
        // Only the last label's product is compared, and a stored product of 0 or less skips the
        // check.
        const qint64 produtoLido = qint64(etiquetas_.last().CODIGO_PRODUTO);
        if (produtoLido > 0 && produtoLido != lido->codigoProduto)
            return {false, QStringLiteral("Etiqueta pertence ao produto (") +
                               QString::number(lido->codigoProduto) +
                               QStringLiteral("), diferente do produto da produção!")};
    }
    // The item id is held as a QVariant and read through a double before it is compared with the
    // code's first ten digits.
    if (lido->idItemTabelaPcp != qint64(vIdItemTabelaPCP.toDouble()))
        return {false, kOutraOrdem};
    Q_EtiquetaInterna.close();
    Q_EtiquetaInterna.setParam(QStringLiteral("CODIGO_BARRA"), codigo);
    Q_EtiquetaInterna.open();
    if (Q_EtiquetaInterna.isEmpty())
        return {false, kNaoEncontrada};
    // A label already tied to an entry lot belongs to an assembled box; the message names that
    // box's number.
    if (Q_EtiquetaInterna.asInteger(QStringLiteral("ID_LOTE_ENTRADA")) != 0)
        return {false, QStringLiteral("Etiqueta interna já foi lida já na montagem da caixa ( ") +
                           Q_EtiquetaInterna.asString(QStringLiteral("NUMERO_CAIXA")) + QStringLiteral(")!")};
    TEtiquetaInterna etiqueta;
    etiqueta.ID = Q_EtiquetaInterna.asFloat(QStringLiteral("ID_ETIQUETA_INTERNA"));
    etiqueta.CODIGO_PRODUTO = double(lido->codigoProduto);
    etiqueta.CODIGO_BARRA = codigo;
    // Accepted labels append in reading order, so the newest one is the reference for the next
    // product check.
    etiquetas_.append(etiqueta);
    return {true, QString()};
}

QString ConferenciaEtiquetasLidas::Contador() const {
    // The count is zero-padded to three places: 7 labels show "007", and 1000 or more show all
    // their digits.
    return QStringLiteral("%1").arg(etiquetas_.size(), 3, 10, QLatin1Char('0'));
}

MontagemLeitorTeclado::Tecla MontagemLeitorTeclado::caractere(QChar k) {
    Tecla tecla;
    if (k == u'\r')
        return tecla;  // Enter always reaches the field: it reads the code
    // Once 22 digits are held, every key but Enter is dropped and the field is rewritten with the
    // code until Limpa; even "=" cannot restart it.
    if (v_QRCODE.size() >= CodigoEtiquetaInterna::tamanho) {
        // The code is complete: what a reader sends after it (its "&", a suffix) is not shown.
        tecla.descarta = true;
        tecla.campo = v_QRCODE;
        return tecla;
    }
    // A second "=" while reading is not a new start: like any other non-digit, it reaches the
    // field.
    if (k == u'=' && !v_lerQRCODE) {
        v_lerQRCODE = true;
        v_QRCODE.clear();
        tecla.limpaCampo = true;
        tecla.descarta = true;
    } else if (k == u'&') {
        // An "&" typed outside a code reaches the field. Either way reading stops, and the digits
        // gathered stay until Limpa or the next "=".
        tecla.descarta = v_lerQRCODE;  // the reader's end mark is no part of the code
        v_lerQRCODE = false;
    } else if (v_lerQRCODE && k.isDigit()) {
        // Non-digit keys while reading still reach the field but are not added to the code.
        v_QRCODE += k;
        if (v_QRCODE.size() == CodigoEtiquetaInterna::tamanho) {
            tecla.descarta = true;
            tecla.campo = v_QRCODE;
        }
    }
    return tecla;
}

void MontagemLeitorTeclado::Limpa() {
    v_lerQRCODE = false;
    v_QRCODE.clear();
}

}  // namespace norix::station
