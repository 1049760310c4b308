#pragma once

#include "database/Database.h"

namespace norix::suite {

// The demo company (company 1) controls production stops: its parameters turn stop control on
// and the plant gets stop categories with their motives.
void createStopControl(db::Database& database);

}  // namespace norix::suite
