// A sheet drawn as a document on the device's backing, as a SheetLayout
// says, and the truth of it: where the document lies in the window.
#pragma once

#include "simscanner/ImageSource.h"
#include "simscanner/SheetLayout.h"

#include <cstdint>
#include <memory>
#include <string>

namespace simscanner {

// The document's place in the window, 1/1200 inch: its unskewed top-left
// corner and size, and its skew about its centre (clockwise, radians).
struct DocumentGeometry {
    int64_t left = 0, top = 0;
    uint32_t width = 0, length = 0;
    double skewRadians = 0;
};

// Where a side's document lies: the back is the front seen from the other
// side, mirrored across the window and skewed the other way. A document
// without "size" is A4; without "at" it is centred in the window.
SIMSCANNER_PAGE_API DocumentGeometry PlaceDocument(const Window& w, const SheetLayout& layout, bool back);

// The document's corners in window pixels (top-left, top-right,
// bottom-right, bottom-left of the document) and its size in pixels.
struct DocumentCorners {
    double x[4], y[4];
    double widthPixels, lengthPixels;
};
SIMSCANNER_PAGE_API DocumentCorners CornersOf(const Window& w, const DocumentGeometry& g);

// One line of the device's record of the sides it drew ("sheets.txt" beside
// its state): sheet, side, resolution, window size, skew in degrees,
// document size and corners in pixels, whether the side is blank, and the
// barcode's text.
std::string DescribeSide(const Window& w, const SheetLayout& layout, uint32_t sheet, bool back);

// The side of a sheet: white paper with the sheet number (a "B" after it on
// the back) at its centre and the marks asked for, on a black backing or,
// for models that have one, a light grey one.
SIMSCANNER_PAGE_API std::shared_ptr<ImageSource> MakeDocumentPage(const Window& w, const SheetLayout& layout,
                                                                  uint32_t sheetNumber, bool back, bool whiteBacking);

// The faces of sheets are drawn once and kept for the pages after that show
// the same face (a small cache shared by the process's devices); off, every
// page draws its face afresh (the pixels are the same either way). On by
// default.
SIMSCANNER_PAGE_API void SetSheetFaceCache(bool on);

}  // namespace simscanner
