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

struct BitmapHolder;
struct ComponentBox;
struct LabelResult;
class CABitmap;

// The noise size of a section's NOISE_SIZE (0.01 mm, default 100) in
// pixels at dpi; a box smaller than it in both directions is noise.
int32_t NoiseSize(const char* section, int32_t dpi);
bool IsNoise(const ComponentBox& box, int32_t noise);

// Releases the record's two arrays (each when present). 0.
int freeControlInf(controlInf* record);

// Fills the 33 rows of the paper-size table for a run that asks for the
// given row (a row number, kPaperAuto or kPaperSheetArea).
void initPaperSizeTable(PaperSizeEntry* table, int32_t requestedRow);
// Custom size n (1-5) of the job file in millimetres (width when wantWidth,
// else height), or 0.0 when it is not there.
double getCustomPageSize(int32_t n, bool wantWidth);
// Replaces a requested paper-size code by its table row (or 99 / 100).
void convertPaperSizeCode(int32_t* code);
// Places every paper of the table on a side whose content image is given:
// 0, or 1004 when the side's anchor is not known.
int32_t setPaperCornerCoors(controlInf* record, const PaperSizeEntry* table, const CABitmap& content);

// Content fitting. Which papers placed on a unite side hold every content
// rectangle of the labelling (sets contentPutinPaper and hasContent). 0.
int32_t calcPaperSizeContentPutin(controlInf* record, const LabelResult& labels, int32_t xDpi, int32_t yDpi);
// The content box of a simplex side (placement 0) and which paper sizes
// hold it (contentPutinPaper). 0.
int32_t calcContentSize(controlInf* record, const LabelResult& labels, const PaperSizeEntry* table,
                        BitmapHolder content);
// The paper of the document from both sides: the requested row, or the
// smallest candidate that holds the content. *row is not written for a
// simplex run whose content no paper holds. proc: the caller's PROC, or
// null for the job file's. 0, or 1004 for inconsistent kinds.
int32_t calcFittestPaperSize(int32_t* row, controlInf face, controlInf back, const PaperSizeEntry* table,
                             int32_t requestedRow, const int32_t* proc);
