#include "UnexpectedErrors.h"

#include "database/DatabaseError.h"
#include "seam/Seam.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>

namespace norix::errors {

namespace {
QMutex mutex;
Handler installed;
}  // namespace

void setHandler(Handler handler) {
    QMutexLocker lock(&mutex);
    installed = std::move(handler);
}

void report(const QString& message) {
    // The error dialog belongs to the screen thread: a worker's error is handed over to it and shown
    // there, and the worker goes on without waiting for the operator.
    QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() != application->thread()) {
        QMetaObject::invokeMethod(
            application, [message] { report(message); }, Qt::QueuedConnection);
        return;
    }
    Handler handler;
    {
        QMutexLocker lock(&mutex);
        handler = installed;
    }
    if (handler) {
        try {
            handler(message);
            return;
        } catch (const std::exception& error) {
            // The handler itself failed (e.g. the connection is gone): still show both texts.
            seam::message(QStringLiteral("Erro"), message + QStringLiteral("\n\n") + messageOf(error),
                          seam::Icon::Error);
            return;
        } catch (...) {
        }
    }
    seam::message(QStringLiteral("Erro"), message, seam::Icon::Error);
}

QString messageOf(const std::exception& error) {
    if (const auto* database = dynamic_cast<const db::DatabaseError*>(&error))
        return database->driverText();
    if (const auto* user = dynamic_cast<const db::UserError*>(&error))
        return user->text();
    return QString::fromUtf8(error.what());
}

}  // namespace norix::errors
