#define ZX_USE_UTF8 1
#include "recognition/barreader/MatrixReader.h"

#include <ZXing/ReadBarcode.h>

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
    if (formats.empty() || search.maxCodes < 1 || width < 1 || height < 1) return codes;
    std::unique_ptr<uint8_t[]> grey(new uint8_t[static_cast<size_t>(width) * height]);
    MonoToGrey(v.data + static_cast<size_t>(v.top) * v.bytesPerLine, v.bytesPerLine, v.left, width, height,
               grey.get());
    ZXing::DecodeHints hints;
    hints.setFormats(formats)
        .setTryHarder(true)
        .setTryRotate(true)
        .setTryDownscale(false)
        .setBinarizer(ZXing::Binarizer::FixedThreshold)
        .setMaxNumberOfSymbols(static_cast<uint8_t>(std::min(search.maxCodes, 255)));
    for (const ZXing::Result& r :
         ZXing::ReadBarcodes(ZXing::ImageView(grey.get(), width, height, ZXing::ImageFormat::Lum), hints)) {
        if (!r.isValid()) continue;
        LinearCode code;
        const auto& pos = r.position();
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
