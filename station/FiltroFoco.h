#pragma once

#include <QEvent>
#include <QFocusEvent>
#include <QObject>
#include <QString>
#include <functional>

namespace norix::station {

// A control's enter and exit handlers: the control gets the focus, or loses it to another control
// of the window (a modal panel taking the focus away is not leaving it).
class FiltroFoco : public QObject {
public:
    FiltroFoco(QObject* controle, std::function<void()> entra, std::function<void()> sai)
        : QObject(controle), entra_(std::move(entra)), sai_(std::move(sai)) {
        setObjectName(nome());
        controle->installEventFilter(this);
    }

    // The name every focus filter carries, to find them all (the class has no meta-object).
    static QString nome() { return QStringLiteral("FiltroFoco"); }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::FocusIn && entra_) {
            entra_();
        } else if (evento->type() == QEvent::FocusOut && sai_) {
            const Qt::FocusReason razao = static_cast<QFocusEvent*>(evento)->reason();
            if (razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason)
                sai_();
        }
        return QObject::eventFilter(objeto, evento);
    }

private:
    std::function<void()> entra_;
    std::function<void()> sai_;
};

}  // namespace norix::station
