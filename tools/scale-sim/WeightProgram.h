#pragma once

#include <QList>
#include <QString>

// What the simulated scale shows, frame by frame: a list of target weights; each change of
// weight is a few moving readings on the way (settling), then the target, stable, for a number of
// frames; after the last target the scale stays there. Targets can be added while it runs.
namespace norix::sim {

struct Reading {
    double weight = 0;
    bool stable = true;
};

class WeightProgram {
public:
    WeightProgram(int settleFrames = 3, int holdFrames = 10) : settle_(settleFrames), hold_(holdFrames) {}

    void add(double target) { targets_.append(target); }
    // Parses "0, 12.345, 0" (commas, blanks or line breaks between weights); false on a bad weight.
    bool addList(const QString& text);
    bool pending() const { return !targets_.isEmpty(); }

    Reading next();

private:
    int settle_;
    int hold_;
    QList<double> targets_;
    double from_ = 0;
    double current_ = 0;
    int step_ = 1 << 30;  // frames since the current target was taken (none yet: take the first)
};

}  // namespace norix::sim
