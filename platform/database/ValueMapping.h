#pragma once

#include "SqlText.h"

#include <QVariant>

namespace norix::db {

// Oracle behaviours the statements rely on, kept in one place: an empty text is Null; date-times
// carry whole seconds and are stored on SQLite as 'YYYY-MM-DD HH:MM:SS' text.
QVariant toDriverValue(const QVariant& value, Backend backend);
QVariant fromDriverValue(const QVariant& value, Backend backend);

}  // namespace norix::db
