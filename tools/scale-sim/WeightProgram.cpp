#include "WeightProgram.h"

#include <QRegularExpression>

namespace norix::sim {

bool WeightProgram::addList(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    for (const QString& piece : text.split(separators, Qt::SkipEmptyParts)) {
        bool ok = false;
        const double weight = piece.toDouble(&ok);
        if (!ok)
            return false;
        add(weight);
    }
    return true;
}

Reading WeightProgram::next() {
    if (step_ >= settle_ + hold_ && !targets_.isEmpty()) {
        from_ = current_;
        current_ = targets_.takeFirst();
        step_ = 0;
    }
    if (step_ == 0 && from_ == current_)
        step_ = settle_;  // no change of weight: nothing to settle
    const int step = step_;
    if (step_ < settle_ + hold_)
        ++step_;
    if (step < settle_) {
        // Moving: part of the way, overshooting a little as a loaded platform does.
        const double fraction = double(step + 1) / settle_;
        const double overshoot = (step % 2 == 0 ? 0.02 : -0.01) * (current_ - from_);
        return {from_ + (current_ - from_) * fraction + overshoot, false};
    }
    return {current_, true};
}

}  // namespace norix::sim
