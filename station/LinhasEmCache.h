#pragma once

#include <QCache>
#include <QPixmap>
#include <QStyledItemDelegate>

namespace norix::station {

// Paints the rows of a list of plain texts as the style paints them, from a picture kept per row:
// the station's list of last labels moves every row down by one with each new label, and a row
// whose text, state and size were painted before is then copied instead of laid out and drawn
// again. The picture is keyed by everything the painting reads (text, state, size, palette, font,
// the background under the row), so a change of any of them paints afresh. Rows with a decoration,
// a check box or colours of their own, or over a background that is not one plain colour, are
// painted directly.
class LinhasEmCache : public QStyledItemDelegate {
public:
    explicit LinhasEmCache(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    mutable QCache<QString, QPixmap> linhas_;
};

}  // namespace norix::station
