#include "gui/twsourcegui/GuiPaperSizeRange.h"

#include "platform/twain/TwainValues.h"

namespace {

struct PaperSizeRow {
    uint32_t sizeId;  // a TW_UINT16 size
    uint8_t portrait;
};

// By GUI paper-size index: the buttons from LetterButton to CustomButton,
// then the row no button carries. The ids from 0x8001 are the source's own
// sizes (their buttons' tool tips name them).
constexpr PaperSizeRow PaperSizeTable[GuiPaperSizeRange::kRows] = {
    {TWSS_USLETTER, 1},     {TWSS_USLETTER, 0},    {TWSS_USLEDGER, 1}, {TWSS_USLEGAL, 1},  {TWSS_USLEGAL, 0},
    {TWSS_USEXECUTIVE, 1},  {TWSS_USEXECUTIVE, 0}, {TWSS_A3, 1},       {TWSS_A4, 1},       {TWSS_A4, 0},
    {TWSS_A5, 1},           {TWSS_A5, 0},          {TWSS_A6, 1},       {TWSS_A6, 0},       {TWSS_ISOB4, 1},
    {TWSS_ISOB4, 0},        {TWSS_JISB4, 1},       {TWSS_JISB4, 0},    {TWSS_ISOB5, 1},    {TWSS_ISOB5, 0},
    {TWSS_JISB5, 1},        {TWSS_JISB5, 0},       {TWSS_ISOB6, 1},    {TWSS_ISOB6, 0},    {TWSS_JISB6, 1},
    {TWSS_JISB6, 0},        {TWSS_C4, 1},          {TWSS_C4, 0},       {TWSS_C5, 1},       {TWSS_C5, 0},
    {TWSS_C6, 1},           {TWSS_C6, 0},          {TWSS_BUSINESSCARD, 1},
    {0x8101, 1},  // business card 51 x 89 mm
    {0x8001, 1},  // 8.5 x 17 in
    {0x8002, 1},  // 8.5 x 34 in
    {0x8021, 1},  // 8.5 x 106.3 in
    {0x8003, 1},  // 8.5 x 125 in
    {0x8022, 1},  // 8.5 x 160 in
    {0x8023, 1},  // 8.5 x 215 in
    {0x800A, 1},  // 8.5 x 220 in
    {0x8004, 1},  // 12 x 17 in
    {0x8005, 1},  // 12 x 34 in
    {0x8006, 1},  // 12 x 125 in
    {0x8007, 1},  // 11.7 x 17 in
    {0x8008, 1},  // 11.7 x 34 in
    {0x8009, 1},  // 8.6 x 14.2 in
    {0x8100, 1},  // the largest size the scanner returns
    {TWSS_NONE, 1},  // custom size
    {TWSS_NONE, 0},
};

bool InTable(int32_t index) { return index >= 0 && index < GuiPaperSizeRange::kRows; }

}  // namespace

uint16_t GuiPaperSizeRange::GetSizeId(int32_t index) {
    return InTable(index) ? static_cast<uint16_t>(PaperSizeTable[index].sizeId) : 0;
}

uint8_t GuiPaperSizeRange::GetPortraitFlag(int32_t index) { return InTable(index) ? PaperSizeTable[index].portrait : 0; }
