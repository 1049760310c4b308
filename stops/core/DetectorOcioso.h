#pragma once

#include "seam/Seam.h"

#include <QEvent>
#include <QObject>

// Idle detection of the station: one single-shot timer of the configured interval that every
// operator activity starts over, so it fires only after a whole interval without any. Activity is
// a key press, a left or right mouse press or a menu opening anywhere in the application, or the
// station's own activity notice (`notificaAtividade`).
namespace norix::stops {

// The event the station sends when something it does counts as the operator's activity.
QEvent::Type eventoAtividade();
// Sends that event to the application, where the detector sees it.
void notificaAtividade();

// The timer's time is the seam's, so tests move it. While it exists, it watches the whole
// application (an event filter on the application object).
class DetectorOcioso : public QObject {
    Q_OBJECT
public:
    explicit DetectorOcioso(QObject* parent = nullptr);
    ~DetectorOcioso() override;

    void setIntervalo(int milliseconds) { timer_.setInterval(milliseconds); }
    int intervalo() const { return timer_.interval(); }

    // Starts counting from now; activity starts the count over until `para`.
    void inicia();
    void para();
    bool ativo() const { return vigiando_; }
    bool contando() const { return timer_.isActive(); }

    // Whether an event counts as the operator's activity.
    static bool ehAtividade(const QObject* watched, const QEvent* event);

signals:
    // A whole interval went by without activity; counting stops until `inicia`.
    void ocioso();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    seam::Timer timer_;
    bool vigiando_ = false;
};

}  // namespace norix::stops
