#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

namespace norix::test {

// Whether a station lamp shows green, as the operator sees it: the colour painted at its centre.
inline bool lampadaVerde(QWidget& lampada) {
    const QImage imagem = lampada.grab().toImage();
    const QColor cor = imagem.pixelColor(imagem.width() / 2, imagem.height() / 2);
    return cor.green() > 150 && cor.red() < 100 && cor.blue() < 100;
}

}  // namespace norix::test
