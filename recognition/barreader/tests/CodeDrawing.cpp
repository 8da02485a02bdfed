#define ZX_USE_UTF8 1
#include "recognition/barreader/tests/CodeDrawing.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <algorithm>

namespace bartest {

namespace {

ZXing::BarcodeFormat FormatOf(Symbology s) {
    switch (s) {
    case Symbology::EAN8: return ZXing::BarcodeFormat::EAN8;
    case Symbology::EAN13: return ZXing::BarcodeFormat::EAN13;
    case Symbology::UPCA: return ZXing::BarcodeFormat::UPCA;
    case Symbology::NW7: return ZXing::BarcodeFormat::Codabar;
    case Symbology::ITF: return ZXing::BarcodeFormat::ITF;
    case Symbology::CODE39: return ZXing::BarcodeFormat::Code39;
    case Symbology::CODE128: return ZXing::BarcodeFormat::Code128;
    case Symbology::QR: return ZXing::BarcodeFormat::QRCode;
    }
    return ZXing::BarcodeFormat::None;
}

// Paints an upright w x h mask turned clockwise into the page at (x, y).
template <typename Ink>
Box Paint(GreyPage* page, int32_t w, int32_t h, int32_t x, int32_t y, int turns, uint8_t ink, Ink inked) {
    turns = ((turns % 4) + 4) % 4;
    const int32_t tw = turns % 2 ? h : w, th = turns % 2 ? w : h;
    for (int32_t v = 0; v < h; ++v)
        for (int32_t u = 0; u < w; ++u) {
            if (!inked(u, v)) continue;
            int32_t px = u, py = v;
            if (turns == 1) px = h - 1 - v, py = u;
            else if (turns == 2) px = w - 1 - u, py = h - 1 - v;
            else if (turns == 3) px = v, py = w - 1 - u;
            px += x, py += y;
            if (px >= 0 && py >= 0 && px < page->width && py < page->height) page->Row(py)[px] = ink;
        }
    return {x, y, x + tw - 1, y + th - 1};
}

}  // namespace

GreyPage BlankPage(int32_t width, int32_t height, int32_t dpi, uint8_t paper) {
    GreyPage p;
    p.width = width, p.height = height, p.dpi = dpi;
    p.pixels.assign(static_cast<size_t>(width) * height, paper);
    return p;
}

Box DrawCode(GreyPage* page, Symbology symbology, const std::string& text, int32_t x, int32_t y, int32_t module,
             int32_t barHeight, int quarterTurns, uint8_t ink) {
    ZXing::MultiFormatWriter writer(FormatOf(symbology));
    writer.setMargin(symbology == Symbology::QR ? 0 : 10);
    const ZXing::BitMatrix m = writer.encode(text, 0, symbology == Symbology::QR ? 0 : 1);
    const bool twoD = symbology == Symbology::QR;
    const int32_t w = m.width() * module, h = twoD ? m.height() * module : barHeight;
    return Paint(page, w, h, x, y, quarterTurns, ink,
                 [&](int32_t u, int32_t v) { return m.get(u / module, twoD ? v / module : 0); });
}

Box DrawPatchCode(GreyPage* page, char code, int32_t x, int32_t y, int quarterTurns, uint8_t ink) {
    const char* bars = nullptr;
    switch (code) {
    case '1': bars = "WWNN"; break;
    case '2': bars = "WNNW"; break;
    case '3': bars = "WWWN"; break;
    case '4': bars = "NWWN"; break;
    case 'T': bars = "WNWN"; break;
    case '6': bars = "NNWW"; break;
    default: return {};
    }
    auto mm = [&](double v) { return static_cast<int32_t>(v * page->dpi / 25.4 + 0.5); };
    std::vector<bool> columns;
    for (int i = 0; i < 4; ++i) {
        if (i) columns.insert(columns.end(), mm(5), false);
        columns.insert(columns.end(), bars[i] == 'W' ? mm(5) : mm(2), true);
    }
    return Paint(page, static_cast<int32_t>(columns.size()), mm(40), x, y, quarterTurns, ink,
                 [&](int32_t u, int32_t) { return static_cast<bool>(columns[u]); });
}

void FillBox(GreyPage* page, const Box& b, uint8_t tone) {
    for (int32_t y = std::max(0, b.top); y <= std::min(page->height - 1, b.bottom); ++y)
        for (int32_t x = std::max(0, b.left); x <= std::min(page->width - 1, b.right); ++x) page->Row(y)[x] = tone;
}

std::vector<uint8_t> ToMono(const GreyPage& page, int32_t threshold, int32_t* bytesPerLine) {
    const int32_t bpl = ((page.width + 31) / 32) * 4;
    *bytesPerLine = bpl;
    std::vector<uint8_t> mono(static_cast<size_t>(bpl) * page.height, 0);
    for (int32_t y = 0; y < page.height; ++y)
        for (int32_t x = 0; x < page.width; ++x)
            if (page.pixels[static_cast<size_t>(y) * page.width + x] < threshold)
                mono[static_cast<size_t>(y) * bpl + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return mono;
}

}  // namespace bartest
