// The setting-item pages of the skew, small-paper and staple items, the
// tab-crop pages, the vertical-streak and thin-paper pages and the
// sensor-position page.
#pragma once

#include "panel/panelapp/SettingPages.h"

#include <memory>

// The page of an item among these; null for any other item.
std::unique_ptr<CDevSetPage> MakeItemPage2(int item);

// Whether the thin-paper page offers "Super-thin paper mode": on the Rasko
// model, and where "0H01" is not above the firmware version.
bool ThinPaper2ThreeChoice(const char* productName, const char* firmwareVersion);

// The older thin-paper page that no model attaches (dialog 172).
std::unique_ptr<CDevSetPage> MakeThinPaperPage();

// Links each tab-crop page of the VRS models with the dark-background
// page, both ways, when the main dialog carries both; the number linked.
int LinkRelatedPages(CDevSetPage* tabCropVrs, CDevSetPage* tabCropVrsEx, CDevSetPage* denseBackground,
                     const char* productName);
