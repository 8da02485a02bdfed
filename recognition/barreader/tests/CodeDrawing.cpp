// Draws codes and damage on 8-bit grey pages for the tests and the bench program. DrawCode takes
// its modules from ZXing's writer and DrawPatchCode from a bar pattern; both describe an upright
// mask that Paint turns and lays on the page. WornCodeSheet draws one code and then puts the page
// through Blur, Grain and Jpeg in that order. ToMono and WritePgm turn a finished page into a
// 1-bit image or a file. Pages hold one byte per pixel, without padding between rows.
#define ZX_USE_UTF8 1
#include "recognition/barreader/tests/CodeDrawing.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>

#include <jpeglib.h>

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
    // Brings any number of turns into 0 to 3, negative ones too: -1 becomes 3.
    turns = ((turns % 4) + 4) % 4;
    const int32_t tw = turns % 2 ? h : w, th = turns % 2 ? w : h;
    for (int32_t v = 0; v < h; ++v)
        for (int32_t u = 0; u < w; ++u) {
            if (!inked(u, v)) continue;
            // For one turn the mask's top left pixel goes to the top right: with h = 4, (0, 0)
            // lands on (3, 0).
            int32_t px = u, py = v;
            if (turns == 1) px = h - 1 - v, py = u;
            else if (turns == 2) px = w - 1 - u, py = h - 1 - v;
            else if (turns == 3) px = v, py = w - 1 - u;
            px += x, py += y;
            // Pixels off the page are dropped, but the box returned is still the full one.
            // WornCodeSheet depends on this to measure a code on a page of one pixel.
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
    // Size 0 asks the writer for its smallest image, one pixel per module, which the mask below
    // enlarges. The rows of a linear code are all alike, so one is enough and barHeight sets the
    // height.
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
    // An unknown code paints nothing and returns a default box.
    default: return {};
    }
    // Rounds to whole pixels: at 200 dpi a wide bar of 5 mm is 39 pixels and a narrow one of 2 mm
    // is 16, a ratio of 2.4 where the patch reader asks for 1.6.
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
    // The box is inclusive and is clipped to the page, so parts outside it are ignored.
    for (int32_t y = std::max(0, b.top); y <= std::min(page->height - 1, b.bottom); ++y)
        for (int32_t x = std::max(0, b.left); x <= std::min(page->width - 1, b.right); ++x) page->Row(y)[x] = tone;
}

std::vector<uint8_t> ToMono(const GreyPage& page, int32_t threshold, int32_t* bytesPerLine) {
    // Rows are padded to whole 32-bit words: 1000 pixels need 125 bytes and take 128. The padding
    // bits stay 0, which is white, and a pixel equal to the threshold is white too.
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

namespace bartest {

namespace {

// 1 2 1 in both directions, twice: a blur of about a module's third.
void Blur(GreyPage* p) {
    // Holds the vertical sums, which reach 4 * 255 = 1020 and so do not fit in a byte.
    std::vector<uint16_t> row(static_cast<size_t>(p->width));
    // The result goes to a second buffer, because the row below still needs this row unblurred.
    std::vector<uint8_t> out(p->pixels.size());
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t y = 0; y < p->height; ++y) {
            const uint8_t* a = p->Row(std::max(0, y - 1));
            const uint8_t* b = p->Row(y);
            const uint8_t* c = p->Row(std::min(p->height - 1, y + 1));
            for (int32_t x = 0; x < p->width; ++x) row[x] = static_cast<uint16_t>(a[x] + 2 * b[x] + c[x]);
            uint8_t* d = out.data() + static_cast<size_t>(y) * p->width;
            for (int32_t x = 0; x < p->width; ++x) {
                const uint16_t l = row[std::max(0, x - 1)], r = row[std::min(p->width - 1, x + 1)];
                // The weights add up to 16, and the 8 rounds the division: flat paper of 232 gives
                // (3712 + 8) >> 4 = 232 and keeps its tone.
                d[x] = static_cast<uint8_t>((l + 2 * row[x] + r + 8) >> 4);
            }
        }
        p->pixels.swap(out);
    }
}

void Grain(GreyPage* p, uint32_t seed) {
    // A fixed seed repeats the same page, though the noise values can differ between standard
    // libraries.
    std::mt19937 rng(seed);
    std::normal_distribution<float> noise(0.0f, 8.0f);
    for (uint8_t& v : p->pixels) v = static_cast<uint8_t>(std::clamp(static_cast<int32_t>(v + noise(rng)), 0, 255));
    // Specks of toner, one or two pixels, dark grey.
    const int32_t specks = p->width * p->height / 3000;
    for (int32_t k = 0; k < specks; ++k) {
        // The page must be at least 3 pixels wide and high, or this would divide by zero. The
        // margin of 2 keeps a two-pixel speck on the page.
        const int32_t x = static_cast<int32_t>(rng() % static_cast<uint32_t>(p->width - 2));
        const int32_t y = static_cast<int32_t>(rng() % static_cast<uint32_t>(p->height - 2));
        const int32_t w = 1 + static_cast<int32_t>(rng() % 2), h = 1 + static_cast<int32_t>(rng() % 2);
        FillBox(p, {x, y, x + w - 1, y + h - 1}, 60);
    }
}

// Through JPEG at the quality and back.
void Jpeg(GreyPage* p, int quality) {
    jpeg_compress_struct c{};
    jpeg_error_mgr e{};
    // The standard handler ends the process on a libjpeg error, so no return value is checked
    // here.
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    // libjpeg allocates buf and leaves it to the caller, who must keep it until decompression is
    // done and then free it.
    jpeg_mem_dest(&c, &buf, &size);
    c.image_width = static_cast<JDIMENSION>(p->width);
    c.image_height = static_cast<JDIMENSION>(p->height);
    c.input_components = 1;
    c.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = p->Row(static_cast<int32_t>(c.next_scanline));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    jpeg_decompress_struct d{};
    d.err = jpeg_std_error(&e);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, buf, size);
    jpeg_read_header(&d, TRUE);
    jpeg_start_decompress(&d);
    while (d.output_scanline < d.output_height) {
        // The size and the single grey channel are unchanged, so the rows can be decoded straight
        // over the page.
        JSAMPROW row = p->Row(static_cast<int32_t>(d.output_scanline));
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    std::free(buf);
}

}  // namespace

GreyPage WornCodeSheet(int index, int32_t dpi, uint32_t seed) {
    // The index wraps round the table and must not be negative.
    const WornSheet& sheet = kWornSheets[index % static_cast<int>(std::size(kWornSheets))];
    // A4 in thousandths of an inch, on light grey paper: 2481 x 3507 pixels at 300 dpi.
    GreyPage page = BlankPage(8270 * dpi / 1000, 11690 * dpi / 1000, dpi, 232);
    // A module of 0.34 mm is 4 pixels at 300 dpi and 1 at 100 dpi.
    const int32_t module = std::max(1, static_cast<int32_t>(0.34 / 25.4 * dpi + 0.5));
    const int32_t bars = static_cast<int32_t>(15.0 / 25.4 * dpi + 0.5);
    // Drawn once off the page to learn its size, then centred.
    GreyPage probe = BlankPage(1, 1, dpi);
    const Box size = DrawCode(&probe, sheet.symbology, sheet.text, 0, 0, module, bars, sheet.quarterTurns, 70);
    const int32_t w = size.right + 1, h = size.bottom + 1;
    // Centred across the page, with the middle of the code a third of the way down.
    DrawCode(&page, sheet.symbology, sheet.text, (page.width - w) / 2, page.height / 3 - h / 2, module, bars,
             sheet.quarterTurns, 70);
    // Blurring comes first so that it softens the bars but not the grain; JPEG comes last so that
    // its losses act on both.
    Blur(&page);
    // Adding the index gives each sheet its own grain from one seed.
    Grain(&page, seed + static_cast<uint32_t>(index));
    Jpeg(&page, 40);
    return page;
}

bool WritePgm(const std::string& path, const GreyPage& page) {
    // Binary mode keeps pixel bytes that equal a newline from being translated.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P5\n%d %d\n255\n", page.width, page.height);
    const bool ok = std::fwrite(page.pixels.data(), 1, page.pixels.size(), f) == page.pixels.size();
    // Buffered data may fail to reach the disk only at closing, so that result counts too. fclose
    // stands first so that the file is closed even after a short write.
    return std::fclose(f) == 0 && ok;
}

}  // namespace bartest
