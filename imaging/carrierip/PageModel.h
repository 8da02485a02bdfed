// The carrier-sheet page model: the per-side analysis record, the placement
// of every paper of the paper-size table on a side, and the table's rows.
#pragma once

#include <cstdint>

inline constexpr int kPaperRows = 33;

struct CSPoint {
    int32_t x;
    int32_t y;
};

// One paper placed on one side.
struct PaperCorners {
    CSPoint upperLeft;
    CSPoint upperRight;
    CSPoint lowerLeft;
    CSPoint lowerRight;
};
static_assert(sizeof(PaperCorners) == 32);

// The analysis record of one side.
struct controlInf {
    double carrierSheetSkew;  // degrees
    double contentSkew;       // degrees
    int32_t kindOfProc;       // 1 simplex side, 2 unite side, 3 absent back of a simplex run
    CSPoint basePoint;
    int32_t basePointPos;  // 1 anchor left, 2 anchor right, 0 not determined
    int32_t paperHeightMaxCoor;
    PaperCorners* cornerCoors;   // kPaperRows entries, owned
    uint8_t* contentPutinPaper;  // kPaperRows bytes, owned
    uint8_t foundShadow;
    int32_t shadowUpperCoorY;
    uint8_t hasContent;
    int32_t pastePosition;
};

// One row of the paper-size table.
struct PaperSizeEntry {
    double widthMm;
    double heightMm;
    int32_t paperNo;
    int32_t selectKind;  // 0 never, 1 requested, 2 one-side size, 3 double size
};

// Requested rows that are not table rows.
inline constexpr int32_t kPaperAuto = 99;
inline constexpr int32_t kPaperSheetArea = 100;

// Releases the record's two arrays (each when present). 0.
int freeControlInf(controlInf* record);
