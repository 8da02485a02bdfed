// The advanced engine's tab check: index tabs sticking out of the document
// are found and kept inside the crop.
#pragma once

#include "plugins/OnxipDeskewCropping/advanced/AdvancedTypes.h"

namespace advanced {

// Writes the tab lines (the document lines pushed out over tabs, in their
// order) and whether a tab was found. 0 when done.
int32_t CheckTabs(DocLine tabLines[4], int32_t* profile, const OnxipImageInfo& image, int32_t* gradient, int32_t t,
                  const DocLine lines[4], int32_t count, bool* tabFound);

}  // namespace advanced
