// The rectangle nesting routines live with the engine's box tools (the
// table library carries them as well).
#pragma once

#include "ocr/base/tools/Nest2d.h"
