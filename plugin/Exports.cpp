// The module's whole boundary: three functions with C linkage. No exception crosses it.
#include "Library.h"
#include "errors/UnexpectedErrors.h"

#include <cstdio>

#define NORIX_EXPORT extern "C" __attribute__((visibility("default")))

// `sessao` is the host's open session (a norix::db::Database). Returns 0 when the module took it
// over; otherwise the session stays as it was and the host decides what to do.
NORIX_EXPORT int DBSync(void* /*unused*/, void* sessao, void* /*unused*/) {
    try {
        norix::plugin::DBSync(static_cast<norix::db::Database*>(sessao));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "DBSync: %s\n", qPrintable(norix::errors::messageOf(error)));
        return 1;
    }
}

NORIX_EXPORT void Ex_F_ImpressaoEtiquetasLogin(void* /*unused*/, unsigned char modal) {
    norix::errors::guarded([modal] { norix::plugin::Ex_F_ImpressaoEtiquetasLogin(modal != 0); });
}

NORIX_EXPORT void LibExit() {
    norix::errors::guarded([] { norix::plugin::LibExit(); });
}

// The load step runs when the host loads the library.
__attribute__((constructor)) static void aoCarregar() {
    norix::errors::guarded([] { norix::plugin::CarregaModulo(); });
}
