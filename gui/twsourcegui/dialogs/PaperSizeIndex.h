// The row of the settings window's paper-size list that shows a paper size
// (a standard size code below 54 or one of the source's custom size ids)
// in an orientation.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include <cstdint>

// The list row 0-48; 49 when the size has no row in that orientation.
TWSOURCEGUI_API int PaperSizeToGuiIndex(uint16_t size, uint8_t portrait);

// The size code and orientation of a list row 0-48: false for a row that
// no size shows.
TWSOURCEGUI_API bool GuiIndexToPaperSize(int row, uint16_t* size, bool* portrait);
