/*
 * Loads the station library, resolves its three entry points by exported name and calls them.
 * DBSync hands the session over, then the login entry opens the station; LibExit is called on its
 * own. Construction fails as a whole when the library or any one symbol is missing.
 */
#include "ModuleLoader.h"

#include "HostSession.h"

#include <QCoreApplication>
#include <QDir>

namespace norix::host {

ModuleLoader::ModuleLoader(const QString& path) : library_(path) {
    if (!library_.load())
        throw HostError(Falha::Modulo, QStringLiteral("Módulo não carregou: %1").arg(library_.errorString()));
    dbSync_ = reinterpret_cast<DBSyncFn>(library_.resolve("DBSync"));
    login_ = reinterpret_cast<LoginFn>(library_.resolve("Ex_F_ImpressaoEtiquetasLogin"));
    libExit_ = reinterpret_cast<LibExitFn>(library_.resolve("LibExit"));
    if (!dbSync_ || !login_ || !libExit_)
        throw HostError(Falha::Modulo,
                        QStringLiteral("O módulo %1 não exporta as funções da estação.").arg(path));
}

void ModuleLoader::run(db::Database& session, bool modal) {
    // The session object's address goes as an untyped pointer. A nonzero return means the module
    // refused it, and in that case the station is never opened.
    if (dbSync_(nullptr, &session, nullptr) != 0)
        throw HostError(Falha::Modulo, QStringLiteral("O módulo não assumiu a sessão do banco de dados."));
    login_(nullptr, modal ? 1 : 0);
}

void ModuleLoader::libExit() {
    libExit_();
}

QString ModuleLoader::defaultPath() {
    // An empty variable counts as unset.
    const QString fromEnvironment = qEnvironmentVariable("NORIX_MODULE");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // The default path is resolved from the executable's directory, not from the working
    // directory.
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("../plugin/libnorix-station.so"));
}

}  // namespace norix::host
