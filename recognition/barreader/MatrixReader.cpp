// Finds two-dimensional codes in a rectangle of a 1-bit image by expanding the rectangle to 8-bit
// grey and giving it to ZXing. Each valid result is moved back to page coordinates, then dropped
// if its direction was not asked for or it repeats a code already kept. The search ends once
// maxCodes are held.
#define ZX_USE_UTF8 1
#include "recognition/barreader/MatrixReader.h"

#include <ZXing/ReadBarcode.h>

#include "recognition/barimage/ImpImage.h"

#include <algorithm>
#include <memory>

namespace barreader {

std::vector<LinearCode> ReadMatrixCodes(const MonoView& v, const MatrixSearch& search) {
    std::vector<LinearCode> codes;
    ZXing::BarcodeFormats formats;
    if (search.qr) formats |= ZXing::BarcodeFormat::QRCode;
    if (search.pdf417) formats |= ZXing::BarcodeFormat::PDF417;
    if (search.other) formats |= ZXing::BarcodeFormat::DataMatrix;
    const int32_t width = v.right - v.left + 1, height = v.bottom - v.top + 1;
    // ZXing takes an empty format set to mean every format, so a request that names no kind has to
    // end here.
    if (formats.empty() || search.maxCodes < 1 || width < 1 || height < 1) return codes;
    const CImpImage grey = GreyImage(v);
    ZXing::DecodeHints hints;
    // The limit is held in one byte: without the cap at 255, a maxCodes of 256 would become 0.
    hints.setFormats(formats)
        .setTryHarder(true)
        .setTryRotate(true)
        .setTryDownscale(false)
        .setBinarizer(ZXing::Binarizer::FixedThreshold)
        .setMaxNumberOfSymbols(static_cast<uint8_t>(std::min(search.maxCodes, 255)));
    for (const ZXing::Result& r :
         ZXing::ReadBarcodes(ZXing::ImageView(grey.data, width, height, ZXing::ImageFormat::Lum, grey.xbyte), hints)) {
        if (!r.isValid()) continue;
        LinearCode code;
        const auto& pos = r.position();
        // The grey image begins at the view's top left corner, so its pixel (0, 0) is (left, top)
        // on the page.
        for (int i = 0; i < 4; ++i) code.corners[i] = {pos[i].x + v.left, pos[i].y + v.top};
        code.direction = CodeDirection(code.corners);
        static constexpr uint32_t kBits[4] = {BAR_DIR_UPRIGHT, BAR_DIR_90, BAR_DIR_180, BAR_DIR_270};
        if (!(search.directions & kBits[code.direction])) continue;
        code.symbology = r.format() == ZXing::BarcodeFormat::QRCode   ? kMatrixKindQR
                         : r.format() == ZXing::BarcodeFormat::PDF417 ? kMatrixKindPDF417
                                                                      : kMatrixKindOther;
        code.text = r.text();
        if (AlreadyFound(codes, code)) continue;
        codes.push_back(std::move(code));
        if (static_cast<int32_t>(codes.size()) >= search.maxCodes) break;
    }
    return codes;
}

}  // namespace barreader
