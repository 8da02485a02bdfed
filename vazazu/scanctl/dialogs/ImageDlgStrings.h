// The string-table texts of the image and download-pattern dialogs.
#pragma once

#include <cstdint>

// The text of an id of these dialogs; null when they have none.
const char* FindImageDialogString(uint32_t id);
