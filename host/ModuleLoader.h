#pragma once

#include <QLibrary>
#include <QString>

namespace norix::db {
class Database;
}

namespace norix::host {

// The station module loaded at run time, and its three entry points.
class ModuleLoader {
public:
    using DBSyncFn = int (*)(void*, void*, void*);
    using LoginFn = void (*)(void*, unsigned char);
    using LibExitFn = void (*)();

    // Throws HostError(Modulo) when the library or one of its entry points is missing.
    explicit ModuleLoader(const QString& path);

    // The host's order: DBSync with the session, then the station (modal or not).
    void run(db::Database& session, bool modal);
    void libExit();

    static QString defaultPath();  // NORIX_MODULE, else beside the host's build

private:
    QLibrary library_;
    DBSyncFn dbSync_ = nullptr;
    LoginFn login_ = nullptr;
    LibExitFn libExit_ = nullptr;
};

}  // namespace norix::host
