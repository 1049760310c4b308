#include "Seam.h"

#include "ProductionSeam.h"

namespace norix::seam {

namespace {
Seam* installed = nullptr;
}

Seam& current() {
    if (installed)
        return *installed;
    static ProductionSeam production;
    return production;
}

void install(Seam* seam) {
    installed = seam;
}

}  // namespace norix::seam
