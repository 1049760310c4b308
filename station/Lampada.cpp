/*
 * Draws a fixed 28-pixel round light whose fill comes from two flags. The lost flag takes
 * precedence over the lit one, so a lost device shows red even while lit. Each setter asks for a
 * repaint only when its flag actually changes.
 */
#include "Lampada.h"

#include <QPainter>

namespace norix::station {

namespace {

constexpr int kDiametro = 28;

}  // namespace

Lampada::Lampada(QWidget* parent) : QWidget(parent) {
    setFixedSize(kDiametro, kDiametro);
}

void Lampada::setAceso(bool aceso) {
    if (aceso == aceso_)
        return;
    aceso_ = aceso;
    update();
}

void Lampada::setPerdida(bool perdida) {
    if (perdida == perdida_)
        return;
    perdida_ = perdida;
    update();
}

QSize Lampada::sizeHint() const {
    return {kDiametro, kDiametro};
}

void Lampada::paintEvent(QPaintEvent*) {
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(QColor(0x40, 0x40, 0x40));
    pintor.setBrush(perdida_ ? QColor(0xd0, 0x20, 0x20)
                    : aceso_ ? QColor(0x20, 0xc0, 0x20)
                             : QColor(0x80, 0x80, 0x80));
    // Inset by half a pixel so the antialiased outline is not clipped at the widget's edge.
    pintor.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace norix::station
