#include "DatabaseError.h"

namespace norix::db {

// Out of line, so that the error's type information lives in the platform library alone and a
// catch in the plug-in or the host matches what the platform throws.
DatabaseError::~DatabaseError() = default;
UserError::~UserError() = default;

}  // namespace norix::db
