#include "UnexpectedErrors.h"

#include "database/DatabaseError.h"
#include "seam/Seam.h"

#include <QMutex>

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
