#include "gui/twsourcegui/dialogs/PaperSizeIndex.h"

namespace {

constexpr int kNoRow = 49;

struct Rows {
    int portrait;
    int landscape;
};

// Standard size codes 0-53.
constexpr Rows kStandard[54] = {
    {48, 49}, {8, 9},   {20, 21}, {0, 1},   {3, 4},   {10, 11}, {14, 15}, {22, 23}, {49, 49}, {2, 49},  //  0-9
    {5, 6},   {7, 49},  {49, 49}, {12, 13}, {26, 27}, {28, 29}, {30, 31}, {49, 49}, {49, 49}, {49, 49}, // 10-19
    {49, 49}, {49, 49}, {49, 49}, {49, 49}, {49, 49}, {49, 49}, {49, 49}, {49, 49}, {49, 49}, {18, 19}, // 20-29
    {49, 49}, {49, 49}, {49, 49}, {49, 49}, {49, 49}, {49, 49}, {49, 49}, {49, 49}, {16, 17}, {24, 25}, // 30-39
    {49, 49}, {49, 49}, {49, 49}, {49, 49}, {49, 49}, {49, 49}, {49, 49}, {49, 49}, {49, 49}, {49, 49}, // 40-49
    {49, 49}, {49, 49}, {49, 49}, {32, 49},                                                             // 50-53
};

struct CustomRow {
    uint16_t id;
    Rows rows;
};

// The source's custom size ids, ended by id 0.
constexpr CustomRow kCustom[] = {
    {0x8001, {34, 49}}, {0x8002, {35, 49}}, {0x8003, {37, 49}}, {0x8004, {41, 49}}, {0x8005, {42, 49}},
    {0x8006, {43, 49}}, {0x8007, {44, 49}}, {0x8008, {45, 49}}, {0x8009, {46, 49}}, {0x800A, {40, 49}},
    {0x8021, {36, 49}}, {0x8022, {38, 49}}, {0x8023, {39, 49}}, {0x8100, {47, 49}}, {0x8101, {33, 49}},
    {0, {kNoRow, kNoRow}},
};

}  // namespace

int PaperSizeToGuiIndex(uint16_t size, uint8_t portrait) {
    if (size < 54) return portrait ? kStandard[size].portrait : kStandard[size].landscape;
    for (const CustomRow* r = kCustom; r->id != 0; ++r)
        if (r->id == size) return portrait ? r->rows.portrait : r->rows.landscape;
    return kNoRow;
}

bool GuiIndexToPaperSize(int row, uint16_t* size, bool* portrait) {
    if (row < 0 || row >= kNoRow) return false;
    const auto found = [&](uint16_t code, const Rows& rows) {
        if (rows.portrait != row && rows.landscape != row) return false;
        if (size) *size = code;
        if (portrait) *portrait = rows.portrait == row;
        return true;
    };
    for (uint16_t code = 0; code < 54; ++code)
        if (found(code, kStandard[code])) return true;
    for (const CustomRow* r = kCustom; r->id != 0; ++r)
        if (found(r->id, r->rows)) return true;
    return false;
}
