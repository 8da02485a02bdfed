#define ZX_USE_UTF8 1
#include "recognition/barreader/LinearReader.h"

#include <ZXing/ReadBarcode.h>

#include "recognition/barimage/ImpImage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

namespace barreader {

namespace {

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

// The value of an NW7 character in the modulus-16 check; -1 for none.
int Nw7Value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    switch (c) {
    case '-': return 10;
    case '$': return 11;
    case ':': return 12;
    case '/': return 13;
    case '.': return 14;
    case '+': return 15;
    case 'A': case 'a': return 16;
    case 'B': case 'b': return 17;
    case 'C': case 'c': return 18;
    case 'D': case 'd': return 19;
    default: return -1;
    }
}

}  // namespace

bool CheckNw7Modulus16(const std::string& withStartStop, std::string* data) {
    // Start, at least one data character, the check character and stop.
    if (withStartStop.size() < 4) return false;
    int sum = 0;
    for (const char c : withStartStop) {
        const int v = Nw7Value(c);
        if (v < 0) return false;
        sum += v;
    }
    if (sum % 16 != 0) return false;
    if (data) *data = withStartStop.substr(1, withStartStop.size() - 3);
    return true;
}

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

CImpImage GreyImage(const MonoView& v) {
    // The caller's rows are wrapped without a copy when they have the
    // library's layout (aligned, padded to 4 bytes), else copied into it.
    CImpImage mono;
    const int32_t rowBytes = (v.width + 7) / 8;
    if (reinterpret_cast<uintptr_t>(v.data) % 4 == 0 && v.bytesPerLine % 4 == 0) {
        mono.Set(const_cast<unsigned char*>(v.data), v.width, v.height, v.bytesPerLine, v.dpi, v.dpi, 1);
    } else {
        mono.Create(v.width, v.height, v.dpi, v.dpi, 1);
        for (int32_t y = 0; y < v.height; ++y)
            std::memcpy(mono.lp(y), v.data + static_cast<size_t>(y) * v.bytesPerLine, static_cast<size_t>(rowBytes));
    }
    const RECT area{v.left, v.top, v.right, v.bottom};
    return mono.Copy(&area, 8);
}

std::vector<LinearCode> ReadLinearCodes(const MonoView& v, const LinearSearch& search) {
    std::vector<LinearCode> codes;
    ZXing::BarcodeFormats formats;
    for (const FormatRow& row : kFormats)
        if (search.symbologies & row.symbologyBit) formats |= row.format;
    if (formats.empty() || search.maxCodes < 1) return codes;
    const int32_t width = v.right - v.left + 1, height = v.bottom - v.top + 1;
    if (width < 1 || height < 1) return codes;

    const CImpImage grey = GreyImage(v);

    // NW7 codes whose check character is wrong are left out below: the
    // decoder then looks for every code, so that a wrong one it meets first
    // does not use up the count asked for.
    const int32_t decoderCodes = search.nw7Check && (search.symbologies & BAR_SYM_NW7) ? 255 : search.maxCodes;
    ZXing::DecodeHints hints;
    hints.setFormats(formats)
        .setTryHarder(true)
        .setTryRotate(false)
        .setTryDownscale(false)
        .setBinarizer(ZXing::Binarizer::FixedThreshold)
        .setMaxNumberOfSymbols(static_cast<uint8_t>(std::min(decoderCodes, 255)))
        .setValidateITFCheckSum((search.flags & BAR_FLAG_ITF_CHECK) != 0)
        .setValidateCode39CheckSum((search.flags & BAR_FLAG_CODE39_CHECK) != 0)
        // The decoder checks no NW7 check character: the engine does, on the
        // code with its start and stop characters.
        .setReturnCodabarStartEnd(search.nw7Check);
    const ZXing::ImageView upright(grey.data, width, height, ZXing::ImageFormat::Lum, grey.xbyte);
    // Rows read codes upright and upside down; the view turned a quarter
    // reads the codes turned 90 and 270 degrees.
    const bool acrossRows = search.directions & (BAR_DIR_UPRIGHT | BAR_DIR_180);
    const bool acrossColumns = search.directions & (BAR_DIR_90 | BAR_DIR_270);
    CImpImage turned;
    for (int turn = 0; turn < 2; ++turn) {
        if ((turn == 0 && !acrossRows) || (turn == 1 && !acrossColumns)) continue;
        if (turn == 1 && !turned.data) {
            turned.Set(grey);
            turned.Rotate(1);
        }
        const ZXing::Results results = ZXing::ReadBarcodes(
            turn == 0 ? upright : ZXing::ImageView(turned.data, height, width, ZXing::ImageFormat::Lum, turned.xbyte),
            hints);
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
            // A code whose check character is wrong is not read, as the
            // decoder's own ITF and CODE39 checks leave such a code out; a
            // right one is handed out without it, as a checked CODE39 is.
            if (search.nw7Check && code.symbology == BAR_KIND_NW7 && !CheckNw7Modulus16(r.text(), &code.text)) continue;
            if (AlreadyFound(codes, code)) continue;
            codes.push_back(std::move(code));
            if (static_cast<int32_t>(codes.size()) >= search.maxCodes) return codes;
        }
    }
    return codes;
}

}  // namespace barreader
