#include "gui/twsourcegui/dialogs/PaperSizeIndex.h"

#include "gui/twsourcegui/GuiPaperSizeRange.h"

namespace {
constexpr int kNoRow = GuiPaperSizeRange::kRows - 1;
}  // namespace

int PaperSizeToGuiIndex(uint16_t size, uint8_t portrait) {
    // Sizes with a portrait row only have no landscape row; TWSS_NONE in
    // landscape is the row of no button itself.
    const uint8_t flag = portrait ? 1 : 0;
    for (int row = 0; row < GuiPaperSizeRange::kRows; ++row)
        if (GuiPaperSizeRange::GetSizeId(row) == size && GuiPaperSizeRange::GetPortraitFlag(row) == flag) return row;
    return kNoRow;
}

bool GuiIndexToPaperSize(int row, uint16_t* size, bool* portrait) {
    if (row < 0 || row >= kNoRow) return false;
    if (size) *size = GuiPaperSizeRange::GetSizeId(row);
    if (portrait) *portrait = GuiPaperSizeRange::GetPortraitFlag(row) != 0;
    return true;
}
