/*
 * Item delegate that keeps painted cells as pixmaps in a cost-limited cache and reuses one when an
 * identical cell is painted again. Only plain cells qualify: the viewport needs an opaque solid
 * background and the painter an identity transform. The cell may carry no decoration, check state,
 * background, foreground, font or alignment data. Any other cell is painted directly. The cache
 * key joins everything the picture depends on, so a change in any of it paints a new pixmap.
 */
#include "LinhasEmCache.h"

#include <QAbstractItemView>
#include <QPainter>

namespace norix::station {

namespace {

// Room for a screenful of rows twice over, in pixels' bytes.
constexpr int kBytesLinhas = 2 * 1024 * 1024;

// The plain colour under the rows of `widget`'s view, or an invalid colour when it is not one.
QColor fundoDaLista(const QWidget* widget) {
    const auto* lista = qobject_cast<const QAbstractItemView*>(widget);
    if (!lista || !lista->viewport()->autoFillBackground())
        return {};
    const QWidget* area = lista->viewport();
    const QBrush fundo = area->palette().brush(area->backgroundRole());
    if (fundo.style() != Qt::SolidPattern || !fundo.isOpaque())
        return {};
    return fundo.color();
}

}  // namespace

LinhasEmCache::LinhasEmCache(QObject* parent) : QStyledItemDelegate(parent), linhas_(kBytesLinhas) {}

void LinhasEmCache::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    const QColor fundo = fundoDaLista(option.widget);
    // The pixmap is filled with the viewport colour before the cell is painted on it, so only
    // cells that the view would show over that same plain colour are cached.
    const bool simples =
        fundo.isValid() && !option.rect.isEmpty() && painter->transform().isIdentity() &&
        !index.data(Qt::DecorationRole).isValid() && !index.data(Qt::CheckStateRole).isValid() &&
        !index.data(Qt::BackgroundRole).isValid() && !index.data(Qt::ForegroundRole).isValid() &&
        !index.data(Qt::FontRole).isValid() && !index.data(Qt::TextAlignmentRole).isValid();
    if (!simples) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const qreal escala = painter->device()->devicePixelRatioF();
    // The unit-separator character keeps neighbouring values from running together, so two
    // different cells cannot produce the same key.
    const QString chave = QStringLiteral("%1\x1f%2\x1f%3x%4\x1f%5\x1f%6\x1f%7\x1f%8\x1f%9")
                              .arg(displayText(index.data(Qt::DisplayRole), option.locale))
                              .arg(int(option.state))
                              .arg(option.rect.width())
                              .arg(option.rect.height())
                              .arg(option.palette.cacheKey())
                              .arg(option.font.key())
                              .arg(fundo.rgba())
                              .arg(escala)
                              .arg(int(option.features));
    if (const QPixmap* pronta = linhas_.object(chave)) {
        painter->drawPixmap(option.rect.topLeft(), *pronta);
        return;
    }
    // Sized in device pixels: a 200x20 cell at ratio 2 gives a 400x40 pixmap, which costs 400 * 40
    // * 4 = 64,000 bytes.
    auto linha = std::make_unique<QPixmap>(option.rect.size() * escala);
    linha->setDevicePixelRatio(escala);
    linha->fill(fundo);
    {
        QPainter p(linha.get());
        QStyleOptionViewItem naLinha = option;
        // The cell is painted at the pixmap's origin and then placed at the cell's position in the
        // view.
        naLinha.rect.moveTopLeft(QPoint(0, 0));
        QStyledItemDelegate::paint(&p, naLinha, index);
    }
    painter->drawPixmap(option.rect.topLeft(), *linha);
    // Capping the cost at the cache's limit keeps an oversized row from being rejected by the
    // cache, which takes ownership of the pixmap.
    const int custo = int(qMin<qint64>(qint64(linha->width()) * linha->height() * 4, kBytesLinhas));
    linhas_.insert(chave, linha.release(), custo);
}

}  // namespace norix::station
