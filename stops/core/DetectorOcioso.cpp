/*
 * Measures operator idleness through an event filter on the application object. Each activity
 * event restarts the single-shot timer while the detector is watching. On timeout, vigiando_ is
 * cleared before ocioso is emitted, so a slot that calls inicia arms it again. notificaAtividade
 * lets work that is not an input event count as activity, through a custom event type.
 */
#include "DetectorOcioso.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace norix::stops {

QEvent::Type eventoAtividade() {
    // The function-local static registers the type once, so every caller compares against the same
    // id.
    static const auto tipo = QEvent::Type(QEvent::registerEventType());
    return tipo;
}

void notificaAtividade() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QEvent evento(eventoAtividade());
        QCoreApplication::sendEvent(app, &evento);
    }
}

DetectorOcioso::DetectorOcioso(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    connect(&timer_, &seam::Timer::timeout, this, [this] {
        vigiando_ = false;
        emit ocioso();
    });
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

DetectorOcioso::~DetectorOcioso() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void DetectorOcioso::inicia() {
    vigiando_ = true;
    timer_.start();
}

void DetectorOcioso::para() {
    vigiando_ = false;
    timer_.stop();
}

bool DetectorOcioso::ehAtividade(const QObject* watched, const QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto button = static_cast<const QMouseEvent*>(event)->button();
            return button == Qt::LeftButton || button == Qt::RightButton;
        }
        case QEvent::Show:
            // A menu opening (the menu bar's or a context menu).
            return watched && watched->inherits("QMenu");
        default:
            return event->type() == eventoAtividade();
    }
}

bool DetectorOcioso::eventFilter(QObject* watched, QEvent* event) {
    if (vigiando_ && ehAtividade(watched, event))
        timer_.start();
    // Returns false so every event still reaches its target; the filter only observes.
    return false;
}

}  // namespace norix::stops
