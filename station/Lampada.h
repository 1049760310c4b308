#pragma once

#include <QWidget>

namespace norix::station {

// A round status light the station switches on and off: grey when off, green when on, red while
// its device is lost. It paints itself from its state, so a change repaints the light alone, and
// setting the state it already shows (the scale's frames ask for it many times a second) does
// nothing at all.
class Lampada : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool aceso READ aceso WRITE setAceso)
    Q_PROPERTY(bool perdida READ perdida WRITE setPerdida)

public:
    explicit Lampada(QWidget* parent = nullptr);

    bool aceso() const { return aceso_; }
    void setAceso(bool aceso);
    bool perdida() const { return perdida_; }
    void setPerdida(bool perdida);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool aceso_ = false;
    bool perdida_ = false;
};

}  // namespace norix::station
