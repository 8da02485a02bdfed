// The Device Info page of the later builds (pirnopanel to ulmarpanel): the
// rows of each build by device type, the dump, and the build's own texts.
#pragma once

#include "platform/base/Types.h"

class QWidget;

namespace shellext {

struct PageRecord;

// Whether the build the module runs as has a list of its own.
bool LaterHasOwnInfoList();
// The list of the build from the data the page read.
void FillLaterDeviceInfoList(PageRecord* r, QWidget* dialog);
// Whether the build writes the EEPROM dump file (ulmarpanel does not).
bool LaterWritesDump();
// A text in which the build differs from the module's string table, or null.
const char* LaterBuildString(UINT id);

}  // namespace shellext
