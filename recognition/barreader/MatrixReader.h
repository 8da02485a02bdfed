// Two-dimensional codes (QR, PDF417 and Data Matrix) on a 1-bit image,
// through the decoder beneath the engine (zxing-cpp). The optional
// two-dimensional library of the barcode plug-in reads through this.
#pragma once

#include "recognition/barreader/LinearReader.h"

namespace barreader {

// Kinds of the codes found (the symbology field of LinearCode).
inline constexpr uint32_t kMatrixKindQR = 17, kMatrixKindPDF417 = 18, kMatrixKindOther = 19;

struct MatrixSearch {
    bool qr, pdf417, other;
    uint32_t directions;  // BAR_DIR_* bits
    int32_t maxCodes;
};

// The codes found in the view's rectangle, in the directions asked, at most
// maxCodes. Throws std::bad_alloc when memory runs out.
std::vector<LinearCode> ReadMatrixCodes(const MonoView& view, const MatrixSearch& search);

}  // namespace barreader
