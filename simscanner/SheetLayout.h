// What a sheet of the generated hopper shows when a control command says
// so ("sheet ..." for the next sheets, "sheets ..." for every sheet after
// them): a document of a size, at an offset and a skew on the device's
// backing, with the marks asked for. The record is part of the device's
// state file, so its fields have fixed widths.
#pragma once

#include <cstdint>
#include <string>

#define SIMSCANNER_LAYOUT_API __attribute__((visibility("default")))

namespace simscanner {

// Marks a document carries (SheetLayout::marks).
enum SheetMark : uint32_t {
    kMarkText = 1u << 0,       // "text": lines of words above and below the number
    kMarkBarcode = 1u << 1,    // "barcode TEXT": a Code 39 symbol near the top
    kMarkPatches = 1u << 2,    // "patches": a red, a green and a blue square below the number
    kMarkGreys = 1u << 3,      // "greys": three grey squares below the number
    kMarkHoles = 1u << 4,      // "holes": two punch holes near the left edge
    kMarkLines = 1u << 5,      // "lines": red form lines under the text lines
    kMarkBlankBack = 1u << 6,  // "blankback": the back side is plain paper
    kMarkBlank = 1u << 7,      // "blank": both sides are plain paper
    kMarkPlaced = 1u << 8,     // "at X Y" was given (else the document is centred)
    kMarkSized = 1u << 9,      // "size W L" was given (else the document is A4)
    kMarkCarrier = 1u << 10,   // "carrier": the document lies in a carrier sheet
    kMarkTurn90 = 1u << 11,    // "turn 90" (with kMarkTurn180: "turn 270"): the face is turned
    kMarkTurn180 = 1u << 12,   // "turn 180": clockwise on the front; its text is drawn in words
    kMarkTurn0 = 1u << 13,     // "turn 0": upright, its text drawn in words as a turned sheet's
};

inline constexpr uint32_t kMaxBarcodeText = 31;

struct SheetLayout {
    int32_t skewMillidegrees;  // clockwise on the page, about the document's centre
    int32_t left;              // the unskewed document's top-left corner in the window, 1/1200 inch
    int32_t top;
    uint32_t width;   // the document's size, 1/1200 inch
    uint32_t length;
    uint32_t marks;   // SheetMark
    char barcode[kMaxBarcodeText + 1];  // Code 39 text, NUL-terminated
};
static_assert(sizeof(SheetLayout) == 24 + kMaxBarcodeText + 1, "SheetLayout is a file record");

inline constexpr uint32_t kMaxQueuedSheets = 16;

// Parses the words after "sheet" or "sheets": any of "skew DEGREES"
// (-45 to 45), "at X Y" and "size W L" (inches, the document inside 40
// inches), "text", "barcode TEXT" (Code 39 characters, up to 31),
// "patches", "greys", "holes", "lines", "blankback", "blank", "carrier",
// "turn 90|180|270".
// false for anything else.
SIMSCANNER_LAYOUT_API bool ParseSheetLayout(const std::string& words, SheetLayout& out);

// True when a stored record holds values ParseSheetLayout can give.
SIMSCANNER_LAYOUT_API bool SheetLayoutIsSound(const SheetLayout& layout);

}  // namespace simscanner
