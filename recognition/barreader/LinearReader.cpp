#define ZX_USE_UTF8 1
#include "recognition/barreader/LinearReader.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

namespace barreader {

namespace {

// Eight grey bytes for each value of a 1-bit byte, highest bit first.
struct GreyTable {
    std::array<uint64_t, 256> bytes{};
    GreyTable() {
        for (int v = 0; v < 256; ++v) {
            uint8_t out[8];
            for (int b = 0; b < 8; ++b) out[b] = (v >> (7 - b)) & 1 ? 0 : 255;
            std::memcpy(&bytes[v], out, 8);
        }
    }
};
const GreyTable kGrey;

struct FormatRow {
    uint32_t symbologyBit;
    ZXing::BarcodeFormat format;
    uint32_t kind;
};
constexpr FormatRow kFormats[] = {
    {BAR_SYM_NW7, ZXing::BarcodeFormat::Codabar, BAR_KIND_NW7},
    {BAR_SYM_CODE39, ZXing::BarcodeFormat::Code39, BAR_KIND_CODE39},
    {BAR_SYM_CODE128, ZXing::BarcodeFormat::Code128, BAR_KIND_CODE128},
    {BAR_SYM_ITF, ZXing::BarcodeFormat::ITF, BAR_KIND_ITF},
    {BAR_SYM_EAN13, ZXing::BarcodeFormat::EAN13, BAR_KIND_EAN13},
    {BAR_SYM_EAN8, ZXing::BarcodeFormat::EAN8, BAR_KIND_EAN8},
    {BAR_SYM_UPCA, ZXing::BarcodeFormat::UPCA, BAR_KIND_UPCA},
};

constexpr uint32_t kDirectionBits[4] = {BAR_DIR_UPRIGHT, BAR_DIR_90, BAR_DIR_180, BAR_DIR_270};

}  // namespace

bool AlreadyFound(const std::vector<LinearCode>& codes, const LinearCode& c) {
    auto box = [](const LinearCode& k, int32_t* l, int32_t* t, int32_t* r, int32_t* b) {
        *l = *r = k.corners[0].x, *t = *b = k.corners[0].y;
        for (const BAR_POINT& p : k.corners) *l = std::min(*l, p.x), *r = std::max(*r, p.x), *t = std::min(*t, p.y),
                                              *b = std::max(*b, p.y);
    };
    int32_t l1, t1, r1, b1, l2, t2, r2, b2;
    box(c, &l1, &t1, &r1, &b1);
    for (const LinearCode& k : codes) {
        if (k.text != c.text) continue;
        box(k, &l2, &t2, &r2, &b2);
        if (l1 <= r2 && l2 <= r1 && t1 <= b2 && t2 <= b1) return true;
    }
    return false;
}

uint32_t CodeDirection(const BAR_POINT c[4]) {
    // Corners: top-left, top-right, bottom-right, bottom-left in reading order.
    const double dx = (c[1].x + c[2].x) - (c[0].x + c[3].x);
    const double dy = (c[1].y + c[2].y) - (c[0].y + c[3].y);
    double deg = std::atan2(dy, dx) * 180.0 / M_PI;
    if (deg < 0) deg += 360.0;
    return static_cast<uint32_t>(std::lround(deg / 90.0)) % 4;
}

void MonoToGrey(const uint8_t* src, int32_t srcStep, int32_t left, int32_t width, int32_t height, uint8_t* dst) {
    const int32_t shift = left & 7;
    const int32_t whole = width / 8, rest = width % 8;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* s = src + static_cast<size_t>(y) * srcStep + (left >> 3);
        uint8_t* d = dst + static_cast<size_t>(y) * width;
        if (shift == 0) {
            for (int32_t i = 0; i < whole; ++i) std::memcpy(d + 8 * i, &kGrey.bytes[s[i]], 8);
        } else {
            for (int32_t i = 0; i < whole; ++i) {
                const uint8_t v = static_cast<uint8_t>((s[i] << shift) | (s[i + 1] >> (8 - shift)));
                std::memcpy(d + 8 * i, &kGrey.bytes[v], 8);
            }
        }
        for (int32_t x = whole * 8; x < whole * 8 + rest; ++x) {
            const int32_t bit = x + shift;
            d[x] = (s[bit >> 3] >> (7 - (bit & 7))) & 1 ? 0 : 255;
        }
    }
}

void TurnGreyQuarter(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst) {
    // In blocks, so that both images are walked in cache-sized pieces.
    constexpr int32_t kBlock = 64;
    for (int32_t y0 = 0; y0 < width; y0 += kBlock)
        for (int32_t x0 = 0; x0 < height; x0 += kBlock) {
            const int32_t y1 = std::min(width, y0 + kBlock), x1 = std::min(height, x0 + kBlock);
            for (int32_t y = y0; y < y1; ++y) {
                uint8_t* d = dst + static_cast<size_t>(y) * height;
                for (int32_t x = x0; x < x1; ++x) d[x] = src[static_cast<size_t>(height - 1 - x) * width + y];
            }
        }
}

std::vector<LinearCode> ReadLinearCodes(const MonoView& v, const LinearSearch& search) {
    std::vector<LinearCode> codes;
    ZXing::BarcodeFormats formats;
    for (const FormatRow& row : kFormats)
        if (search.symbologies & row.symbologyBit) formats |= row.format;
    if (formats.empty() || search.maxCodes < 1) return codes;
    const int32_t width = v.right - v.left + 1, height = v.bottom - v.top + 1;
    if (width < 1 || height < 1) return codes;

    std::unique_ptr<uint8_t[]> grey(new uint8_t[static_cast<size_t>(width) * height]);
    MonoToGrey(v.data + static_cast<size_t>(v.top) * v.bytesPerLine, v.bytesPerLine, v.left, width, height,
               grey.get());

    ZXing::DecodeHints hints;
    hints.setFormats(formats)
        .setTryHarder(true)
        .setTryRotate(false)
        .setTryDownscale(false)
        .setBinarizer(ZXing::Binarizer::FixedThreshold)
        .setMaxNumberOfSymbols(static_cast<uint8_t>(std::min(search.maxCodes, 255)))
        .setValidateITFCheckSum((search.flags & BAR_FLAG_ITF_CHECK) != 0)
        .setValidateCode39CheckSum((search.flags & BAR_FLAG_CODE39_CHECK) != 0);
    const ZXing::ImageView upright(grey.get(), width, height, ZXing::ImageFormat::Lum);
    // Rows read codes upright and upside down; the view turned a quarter
    // reads the codes turned 90 and 270 degrees.
    const bool acrossRows = search.directions & (BAR_DIR_UPRIGHT | BAR_DIR_180);
    const bool acrossColumns = search.directions & (BAR_DIR_90 | BAR_DIR_270);
    std::unique_ptr<uint8_t[]> turned;
    for (int turn = 0; turn < 2; ++turn) {
        if ((turn == 0 && !acrossRows) || (turn == 1 && !acrossColumns)) continue;
        if (turn == 1 && !turned) {
            turned.reset(new uint8_t[static_cast<size_t>(width) * height]);
            TurnGreyQuarter(grey.get(), width, height, turned.get());
        }
        const ZXing::Results results = ZXing::ReadBarcodes(
            turn == 0 ? upright : ZXing::ImageView(turned.get(), height, width, ZXing::ImageFormat::Lum), hints);
        for (const ZXing::Result& r : results) {
            if (!r.isValid()) continue;
            LinearCode code;
            const auto& pos = r.position();
            for (int i = 0; i < 4; ++i) {
                // In the turned view, (x, y) is the image's (y, height - 1 - x).
                const int32_t x = turn == 0 ? pos[i].x : pos[i].y;
                const int32_t y = turn == 0 ? pos[i].y : height - 1 - pos[i].x;
                code.corners[i] = {x + v.left, y + v.top};
            }
            code.direction = CodeDirection(code.corners);
            if (!(search.directions & kDirectionBits[code.direction])) continue;
            code.symbology = BAR_KIND_NW7;
            for (const FormatRow& row : kFormats)
                if (row.format == r.format()) code.symbology = row.kind;
            code.text = r.text();
            if (AlreadyFound(codes, code)) continue;
            codes.push_back(std::move(code));
            if (static_cast<int32_t>(codes.size()) >= search.maxCodes) return codes;
        }
    }
    return codes;
}

}  // namespace barreader
