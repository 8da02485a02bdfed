// The setting-item pages of the paper path's choices (multifeed memory and
// retries, paper stop, retained thickness, paper protection, pause and the
// pick pages), the multi dropout colours page, the overscan control page and
// the slider pages of the sheet interval and the over/undercrop length.
#pragma once

#include "panel/panelapp/SettingPages.h"

#include <memory>

// The page of an item among these; null for any other item.
std::unique_ptr<CDevSetPage> MakeItemPage3(int item);
