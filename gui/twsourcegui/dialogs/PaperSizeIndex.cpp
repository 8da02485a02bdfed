#include "gui/twsourcegui/dialogs/PaperSizeIndex.h"

#include "gui/twsourcegui/GuiPaperSizeRange.h"

namespace {

constexpr int kNoRow = 49;  // the size has no row in that orientation

struct Rows {
    uint8_t portrait, landscape;
};

// The rows of the standard sizes 0-53, by size code.
constexpr Rows kStandard[54] = {
    {48, 49}, {8, 9},   {20, 21}, {0, 1},   {3, 4},   {10, 11}, {14, 15}, {22, 23}, {49, 49}, {2, 49},   // 0-9
    {5, 6},   {7, 49},  {49, 49}, {12, 13}, {26, 27}, {28, 29}, {30, 31}, {49, 49}, {49, 49}, {49, 49},  // 10-19
    {49, 49}, {49, 49}, {49, 49}, {49, 49}, {49, 49}, {49, 49}, {49, 49}, {49, 49}, {49, 49}, {18, 19},  // 20-29
    {49, 49}, {49, 49}, {49, 49}, {49, 49}, {49, 49}, {49, 49}, {49, 49}, {49, 49}, {16, 17}, {24, 25},  // 30-39
    {49, 49}, {49, 49}, {49, 49}, {49, 49}, {49, 49}, {49, 49}, {49, 49}, {49, 49}, {49, 49}, {49, 49},  // 40-49
    {49, 49}, {49, 49}, {49, 49}, {32, 49},                                                              // 50-53
};

struct CustomRows {
    uint16_t size;
    uint8_t portrait, landscape;
};

// The source's own size ids; the row of id 0 ends the table.
constexpr CustomRows kCustom[] = {
    {0x8001, 34, 49}, {0x8002, 35, 49}, {0x8003, 37, 49}, {0x8004, 41, 49}, {0x8005, 42, 49}, {0x8006, 43, 49},
    {0x8007, 44, 49}, {0x8008, 45, 49}, {0x8009, 46, 49}, {0x800A, 40, 49}, {0x8021, 36, 49}, {0x8022, 38, 49},
    {0x8023, 39, 49}, {0x8100, 47, 49}, {0x8101, 33, 49}, {0, 49, 49},
};

}  // namespace

int PaperSizeToGuiIndex(uint16_t size, uint8_t portrait) {
    if (size < 54) return portrait ? kStandard[size].portrait : kStandard[size].landscape;
    for (const CustomRows* row = kCustom; row->size != 0; ++row)
        if (row->size == size) return portrait ? row->portrait : row->landscape;
    return kNoRow;
}

bool GuiIndexToPaperSize(int row, uint16_t* size, bool* portrait) {
    if (row < 0 || row >= kNoRow) return false;
    if (size) *size = GuiPaperSizeRange::GetSizeId(row);
    if (portrait) *portrait = GuiPaperSizeRange::GetPortraitFlag(row) != 0;
    return true;
}
