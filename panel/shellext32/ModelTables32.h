// The model tables of the 32-bit builds, each ending with a row of vendor
// length 0.
#pragma once

#include "panel/shellext32/PageSet32.h"

namespace shellext32 {

const ModelTableRow* XantuModelTable();   // 99 rows, device types 1-16
const ModelTableRow* YorbelModelTable();  // 99 rows, device types 1-14
const ModelTableRow* NoModelTable();      // the build without device pages

}  // namespace shellext32
