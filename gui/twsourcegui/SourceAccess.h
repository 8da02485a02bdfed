// The data source's functions as the source handed them over (all null
// until it has).
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

namespace twsourcegui {
const SourceFunctions& Source();
}  // namespace twsourcegui
