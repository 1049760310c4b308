// A plug-in of the tests: loaded at run time like the station's plug-in, it links the platform's
// shared library and opens a worker connection from its own side of the process.
#include "database/Database.h"
#include "database/Query.h"

#include <thread>

// Continues `session` (a norix::db::Database owned by the calling thread) on a worker thread of
// its own and returns the company that the worker's "Data_Base" sees, or -1 on any failure.
extern "C" __attribute__((visibility("default"))) int norixWorkerCompany(void* session) {
    using namespace norix::db;
    const Database::WorkerSession handOver = static_cast<Database*>(session)->workerSession();
    int company = -1;
    std::thread worker([&] {
        try {
            WorkerConnection connection(handOver);
            Query q;
            q.setSql(QStringLiteral("SELECT NORIX.PKG_NORIX_GET_EMPRESA() EMPRESA FROM DUAL"));
            q.open();
            company = int(q.asInteger(QStringLiteral("EMPRESA")));
        } catch (const std::exception&) {
        }
    });
    worker.join();
    return company;
}
