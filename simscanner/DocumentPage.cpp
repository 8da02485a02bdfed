// A sheet drawn as a document on the device's backing: the document's face
// is drawn once, unskewed, as a raster of colour indices at the window's
// resolution; each line of the window then samples it along the skewed
// document's rows (or, unskewed, copies a row of it between the backing).
#include "simscanner/DocumentPage.h"

#include "simscanner/CarrierSheetPrint.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace simscanner {
namespace {

// Colour indices of the document raster.
enum Ink : uint8_t {
    kPaper, kInk, kBacking, kRed, kGreen, kBlue, kGreyDark, kGrey, kGreyLight, kFormLine, kInkCount
};

constexpr uint32_t kA4Width = 9920, kA4Length = 14032;  // 1/1200 inch
constexpr uint32_t kCell = 150;                         // number dot: 1/8 inch, as the test page
constexpr uint32_t kSquare = 1200;                      // colour or grey square: 1 inch
constexpr uint32_t kMargin = 900;                       // text lines: 3/4 inch from the sides
constexpr uint32_t kLinePitch = 300;                    // a text line every 1/4 inch
constexpr uint32_t kLineHeight = 120;                   // 1/10 inch of ink
constexpr uint32_t kFormLineGap = 150;                  // a form line 1/8 inch below the text line's top
constexpr uint32_t kFormLineWidth = 24;                 // 1/50 inch
constexpr uint32_t kNarrow = 24;                        // Code 39 narrow element: 1/50 inch
constexpr uint32_t kBarcodeLeft = 1200, kBarcodeTop = 600, kBarcodeHeight = 720;
constexpr uint32_t kHoleDiameter = 283;                 // 6 mm
constexpr uint32_t kHoleInset = 567;                    // its centre 12 mm from the edge
constexpr uint32_t kHoleSpacing = 3780;                 // 80 mm apart, about the middle

// 5x7 glyphs of the test page (digits, then 'B').
const uint8_t kGlyphs[11][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
    {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E},
};

// Code 39: each character's nine elements (bar, space, ... bar), 1 = wide.
struct Code39 {
    char c;
    const char* elements;
};
const Code39 kCode39[] = {
    {'0', "000110100"}, {'1', "100100001"}, {'2', "001100001"}, {'3', "101100000"}, {'4', "000110001"},
    {'5', "100110000"}, {'6', "001110000"}, {'7', "000100101"}, {'8', "100100100"}, {'9', "001100100"},
    {'A', "100001001"}, {'B', "001001001"}, {'C', "101001000"}, {'D', "000011001"}, {'E', "100011000"},
    {'F', "001011000"}, {'G', "000001101"}, {'H', "100001100"}, {'I', "001001100"}, {'J', "000011100"},
    {'K', "100000011"}, {'L', "001000011"}, {'M', "101000010"}, {'N', "000010011"}, {'O', "100010010"},
    {'P', "001010010"}, {'Q', "000000111"}, {'R', "100000110"}, {'S', "001000110"}, {'T', "000010110"},
    {'U', "110000001"}, {'V', "011000001"}, {'W', "111000000"}, {'X', "010010001"}, {'Y', "110010000"},
    {'Z', "011010000"}, {'-', "010000101"}, {'.', "110000100"}, {' ', "011000100"}, {'$', "010101000"},
    {'/', "010100010"}, {'+', "010001010"}, {'%', "000101010"}, {'*', "010010100"},
};

const char* Code39Elements(char c) {
    for (const Code39& e : kCode39)
        if (e.c == c) return e.elements;
    return nullptr;
}

// A filled rectangle of the document face, 1/1200 inch, [u0, u1) x [v0, v1).
struct Box {
    int64_t u0, v0, u1, v1;
    uint8_t ink;
};

struct Face {
    std::vector<Box> boxes;
    std::vector<std::pair<double, double>> holes;  // centres, 1/1200 inch
};

// Quarter turns clockwise of a side's face: the front as "turn" says, the
// back, seen from the other side, the other way round.
int QuarterTurns(const SheetLayout& l, bool back) {
    const int t = (l.marks & kMarkTurn90 ? 1 : 0) + (l.marks & kMarkTurn180 ? 2 : 0);
    return back ? (4 - t) % 4 : t;
}

// A pseudo-random word length from a small generator: pages differ from
// sheet to sheet but each is drawn the same every time.
uint32_t NextWord(uint32_t& seed) {
    seed = seed * 1103515245u + 12345u;
    return 240 + (seed >> 16) % 840;  // 0.2 to 0.9 inch
}

void AddTextLines(Face& f, uint32_t W, int64_t from, int64_t to, uint32_t& seed, bool lines, bool text) {
    if (W <= 2 * kMargin) return;
    for (int64_t v = from; v + kLinePitch <= to; v += kLinePitch) {
        if (text) {
            int64_t u = kMargin;
            while (u < W - kMargin) {
                const int64_t end = std::min<int64_t>(u + NextWord(seed), W - kMargin);
                f.boxes.push_back({u, v, end, v + kLineHeight, kInk});
                u = end + 120;
            }
        }
        if (lines) f.boxes.push_back({kMargin, v + kFormLineGap, W - kMargin, v + kFormLineGap + kFormLineWidth, kFormLine});
    }
}

Face CarrierFace(const SheetLayout& l, uint32_t sheet, bool back);

Face DescribeFace(const SheetLayout& l, uint32_t W, uint32_t L, uint32_t sheet, bool back) {
    if (l.marks & kMarkCarrier) return CarrierFace(l, sheet, back);
    Face f;
    const bool blank = (l.marks & kMarkBlank) || (back && (l.marks & kMarkBlankBack));
    if (blank) return f;
    // The number, centred, as the test page draws it.
    std::vector<int> glyphs;
    for (char c : std::to_string(sheet)) glyphs.push_back(c - '0');
    if (back) glyphs.push_back(10);
    const uint32_t textWidth = uint32_t(glyphs.size()) * 6 * kCell - kCell;
    const int64_t textLeft = W > textWidth ? (W - textWidth) / 2 : 0;
    const int64_t textTop = L > 7 * kCell ? (L - 7 * kCell) / 2 : 0;
    for (size_t g = 0; g < glyphs.size(); ++g)
        for (uint32_t r = 0; r < 7; ++r)
            for (uint32_t c = 0; c < 5; ++c)
                if (kGlyphs[glyphs[g]][r] & (0x10 >> c)) {
                    const int64_t u = textLeft + int64_t(g) * 6 * kCell + c * kCell, v = textTop + r * kCell;
                    f.boxes.push_back({u, v, u + kCell, v + kCell, kInk});
                }
    // Squares below the number.
    const int64_t squareTop = textTop + 8 * kCell;
    if (l.marks & (kMarkPatches | kMarkGreys)) {
        const int64_t x0 = W > 3 * kSquare ? (W - 3 * kSquare) / 2 : 0;
        const uint8_t colours[3] = {kRed, kGreen, kBlue}, greys[3] = {kGreyDark, kGrey, kGreyLight};
        const uint8_t* inks = (l.marks & kMarkPatches) ? colours : greys;
        for (int i = 0; i < 3; ++i)
            f.boxes.push_back({x0 + i * kSquare, squareTop, x0 + (i + 1) * kSquare, squareTop + kSquare, inks[i]});
    }
    // A Code 39 symbol near the top of the front.
    int64_t topOfText = 1200;
    if ((l.marks & kMarkBarcode) && !back) {
        std::string text = std::string("*") + l.barcode + "*";
        int64_t u = kBarcodeLeft;
        for (char c : text) {
            const char* e = Code39Elements(c);
            if (!e) continue;
            for (int i = 0; i < 9; ++i) {
                const int64_t w = e[i] == '1' ? 3 * kNarrow : kNarrow;
                if (i % 2 == 0) f.boxes.push_back({u, kBarcodeTop, u + w, kBarcodeTop + kBarcodeHeight, kInk});
                u += w;
            }
            u += kNarrow;  // the gap between characters
        }
        topOfText = kBarcodeTop + kBarcodeHeight + 600;
    }
    // A sheet given a turn (also "turn 0") has its text drawn in words of a
    // real face (DrawWords), not as boxes.
    const bool text = (l.marks & kMarkText) != 0 && !(l.marks & (kMarkTurn0 | kMarkTurn90 | kMarkTurn180)),
               lines = (l.marks & kMarkLines) != 0;
    if (text || lines) {
        uint32_t seed = sheet * 2 + (back ? 1 : 0);
        const int64_t belowSquares = squareTop + kSquare + 300;
        AddTextLines(f, W, topOfText, textTop - 300, seed, lines, text);
        AddTextLines(f, W, belowSquares, int64_t(L) - 1200, seed, lines, text);
    }
    if (l.marks & kMarkHoles) {
        // Near the left edge of the front, so near the right edge seen from the back.
        const double u = back ? double(W) - kHoleInset : kHoleInset;
        f.holes.push_back({u, L / 2.0 - kHoleSpacing / 2.0});
        f.holes.push_back({u, L / 2.0 + kHoleSpacing / 2.0});
    }
    return f;
}

// ---- carrier sheets ----

int64_t Millimetres(double mm) { return std::llround(mm * kMeasurementUnit / 25.4); }

// The document's unskewed place in a carrier sheet, 1/1200 inch from the
// top-left corner of the side seen: as "at" and "size" say, else an A4
// document in the sheet's corner that the engine anchors its papers at:
// the mark's outer edge and the lower edge of the black line. The back sees
// it mirrored across the sheet.
struct PlaceInSheet {
    int64_t left, top;
    uint32_t width, length;
};
PlaceInSheet DocumentInCarrier(const SheetLayout& l, bool back) {
    const int64_t sheetWidth = Millimetres(carrier::kSheetWidth);
    PlaceInSheet d{};
    d.width = (l.marks & kMarkSized) ? l.width : kA4Width;
    d.length = (l.marks & kMarkSized) ? l.length : kA4Length;
    d.left = (l.marks & kMarkPlaced) ? l.left : Millimetres(carrier::kMarkInset);
    d.top = (l.marks & kMarkPlaced) ? l.top : Millimetres(carrier::kPrintTop + carrier::kLineBottom);
    if (back) d.left = sheetWidth - d.left - int64_t(d.width);
    return d;
}

// A carrier sheet's side: the face of the document it holds (each side the
// document's own face: the front one half of a folded document, the back
// the other) and the sheet's print over it, its mark at the left of the
// front and so at the right of the back. Punch holes show the carrier sheet
// behind them, so none are drawn.
Face CarrierFace(const SheetLayout& l, uint32_t sheet, bool back) {
    SheetLayout document = l;
    document.marks &= ~(kMarkCarrier | kMarkHoles);
    const PlaceInSheet d = DocumentInCarrier(l, back);
    Face f = DescribeFace(document, d.width, d.length, sheet, back);
    for (Box& b : f.boxes) {
        b.u0 += d.left, b.u1 += d.left;
        b.v0 += d.top, b.v1 += d.top;
    }
    const double top = carrier::kPrintTop;
    for (const carrier::MmBox& m : carrier::PrintBoxes(carrier::kSheetWidth, !back))
        f.boxes.push_back(
            {Millimetres(m.left), Millimetres(top + m.top), Millimetres(m.right), Millimetres(top + m.bottom), kInk});
    return f;
}

class DocumentPage final : public ImageSource {
public:
    DocumentPage(const Window& w, const SheetLayout& layout, uint32_t sheet, bool back, bool whiteBacking)
        : ImageSource(w), layout_(layout), sheet_(sheet), back_(back) {
        geometry_ = PlaceDocument(w, layout, back);
        const uint8_t backing = whiteBacking ? 228 : 16;
        const uint8_t rgb[kInkCount][3] = {
            {255, 255, 255}, {20, 20, 20}, {backing, backing, backing}, {220, 30, 30}, {30, 170, 60},
            {30, 60, 200},   {80, 80, 80}, {128, 128, 128},               {176, 176, 176}, {230, 70, 70},
        };
        std::memcpy(rgb_, rgb, sizeof rgb_);
        const double c = std::cos(geometry_.skewRadians), s = std::sin(geometry_.skewRadians);
        skewed_ = std::fabs(s) > 1e-9;
        cos_ = c;
        sin_ = s;
    }

private:
    // The face at the window's resolution, made at the first line drawn.
    void MakeRaster() {
        if (!raster_.empty() || rasterW_ != 0) return;
        const uint32_t W = geometry_.width, L = geometry_.length;
        const double sx = double(window_.xResolution) / kMeasurementUnit, sy = double(window_.yResolution) / kMeasurementUnit;
        rasterW_ = std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(W * sx)));
        rasterH_ = std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(L * sy)));
        // A turned face is drawn upright on a raster of the turned shape and
        // then turned into place.
        const int turns = QuarterTurns(layout_, back_);
        const bool across = turns % 2 != 0;
        const uint32_t outW = rasterW_, outH = rasterH_;
        if (across) std::swap(rasterW_, rasterH_);
        const double ux = across ? sy : sx, uy = across ? sx : sy;
        const Face face = DescribeFace(layout_, across ? L : W, across ? W : L, sheet_, back_);
        raster_.assign(size_t(rasterW_) * rasterH_, kPaper);
        auto col = [&](int64_t u) { return static_cast<uint32_t>(std::clamp<int64_t>(std::llround(u * ux), 0, rasterW_)); };
        auto row = [&](int64_t v) { return static_cast<uint32_t>(std::clamp<int64_t>(std::llround(v * uy), 0, rasterH_)); };
        for (const Box& b : face.boxes) {
            const uint32_t x0 = col(b.u0), x1 = col(b.u1), y0 = row(b.v0), y1 = row(b.v1);
            if (x1 <= x0) continue;
            for (uint32_t y = y0; y < y1; ++y) std::memset(&raster_[size_t(y) * rasterW_ + x0], b.ink, x1 - x0);
        }
        const double r = kHoleDiameter / 2.0;
        for (const auto& [hu, hv] : face.holes) {
            const double cx = hu * sx, cy = hv * sy, rx = r * sx, ry = r * sy;
            for (int64_t y = std::max<int64_t>(0, std::llround(cy - ry)); y < std::min<int64_t>(rasterH_, std::llround(cy + ry) + 1); ++y) {
                const double dy = (y + 0.5 - cy) / ry;
                if (dy * dy >= 1) continue;
                const double half = rx * std::sqrt(1 - dy * dy);
                const uint32_t x0 = col(static_cast<int64_t>(std::ceil((cx - half) / sx)));
                const uint32_t x1 = col(static_cast<int64_t>(std::floor((cx + half) / sx)));
                if (x1 > x0) std::memset(&raster_[size_t(y) * rasterW_ + x0], kBacking, x1 - x0);
            }
        }
        if ((layout_.marks & kMarkText) && (layout_.marks & (kMarkTurn0 | kMarkTurn90 | kMarkTurn180))) DrawWords(uy);
        if (turns != 0) {
            std::vector<uint8_t> upright(std::move(raster_));
            const uint32_t uw = rasterW_, uh = rasterH_;
            rasterW_ = outW, rasterH_ = outH;
            raster_.assign(size_t(rasterW_) * rasterH_, kPaper);
            for (uint32_t y = 0; y < rasterH_; ++y) {
                uint8_t* out = &raster_[size_t(y) * rasterW_];
                for (uint32_t x = 0; x < rasterW_; ++x) {
                    // The upright pixel that a clockwise turn brings to (x, y).
                    uint32_t ax = x, ay = y;
                    if (turns == 1) ax = y, ay = uh - 1 - x;
                    else if (turns == 2) ax = uw - 1 - x, ay = uh - 1 - y;
                    else if (turns == 3) ax = uw - 1 - y, ay = x;
                    out[x] = upright[size_t(ay) * uw + ax];
                }
            }
        }
        // Rows of bare paper, which a skewed line fills without sampling.
        rowPlain_.resize(rasterH_);
        for (uint32_t y = 0; y < rasterH_; ++y) {
            const uint8_t* r = &raster_[size_t(y) * rasterW_];
            rowPlain_[y] = std::all_of(r, r + rasterW_, [](uint8_t i) { return i == kPaper; });
        }
        // Rows alike share a key, so an unskewed page draws each kind of row once.
        rowKey_.resize(rasterH_);
        for (uint32_t y = 0; y < rasterH_; ++y) {
            const bool same = y > 0 && std::memcmp(&raster_[size_t(y) * rasterW_], &raster_[size_t(y - 1) * rasterW_], rasterW_) == 0;
            rowKey_[y] = same ? rowKey_[y - 1] : y;
        }
        // The document's place in window pixels.
        offsetX_ = std::llround(geometry_.left * sx);
        offsetY_ = std::llround(geometry_.top * sy);
    }

    // Lines of words in DejaVu Serif (fonts-dejavu-core; a face the
    // orientation models are not trained on), 11 point, above and below the
    // number, into the upright raster; dpi = pixels per 1/1200 inch times
    // 1200. Without the face the turned sheet has no text.
    void DrawWords(double perUnit) {
        static const char kText[] =
            "The quick brown fox jumps over the lazy dog while seven wizards quietly judge boxing "
            "matches. Packing my box with five dozen liquor jugs, a jovial mover hums along. Dear "
            "Sir or Madam, thank you for your letter concerning the delivery of our order. We regret "
            "any inconvenience and enclose the revised schedule for the coming weeks. Minutes of the "
            "meeting held on Tuesday afternoon in the main office, with the chair and the treasurer. ";
        FT_Library lib = nullptr;
        FT_Face face = nullptr;
        if (FT_Init_FreeType(&lib)) return;
        if (FT_New_Face(lib, "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", 0, &face) == 0) {
            const int px = std::max(8, static_cast<int>(std::lround(11.0 / 72.0 * 1200.0 * perUnit)));
            FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
            const int64_t margin = std::llround(kMargin * perUnit), pitch = px * 16 / 10;
            const int64_t W = rasterW_, H = rasterH_;
            const int64_t numberTop = (H - std::llround(7 * kCell * perUnit)) / 2;
            const int64_t numberBottom = numberTop + std::llround((8 * kCell + kSquare + 300) * perUnit);
            size_t at = (sheet_ * 53 + (back_ ? 29 : 0)) % (sizeof kText - 1);
            for (int64_t top = margin; top + pitch < H - margin; top += pitch) {
                if (top + pitch > numberTop - pitch && top < numberBottom) continue;
                int64_t pen = margin;
                while (pen < W - margin) {
                    const char ch = kText[at];
                    at = (at + 1) % (sizeof kText - 1);
                    if (FT_Load_Char(face, static_cast<unsigned char>(ch), FT_LOAD_RENDER)) continue;
                    const FT_GlyphSlot g = face->glyph;
                    const int64_t adv = g->advance.x >> 6;
                    if (pen + adv > W - margin) break;
                    const int64_t ox = pen + g->bitmap_left, oy = top + px * 8 / 10 - g->bitmap_top;
                    for (unsigned r = 0; r < g->bitmap.rows; ++r) {
                        const int64_t y = oy + r;
                        if (y < 0 || y >= H) continue;
                        const uint8_t* src = g->bitmap.buffer + static_cast<ptrdiff_t>(r) * g->bitmap.pitch;
                        uint8_t* dst = &raster_[size_t(y) * rasterW_];
                        for (unsigned c = 0; c < g->bitmap.width; ++c) {
                            const int64_t x = ox + c;
                            if (x >= 0 && x < W && src[c] >= 128) dst[x] = kInk;
                        }
                    }
                    pen += adv;
                }
            }
            FT_Done_Face(face);
        }
        FT_Done_FreeType(lib);
    }

    // The raster row an unskewed line shows, or -1 for the backing alone.
    int64_t RasterRow(uint32_t y) const {
        const int64_t v = int64_t(y) - offsetY_;
        return v >= 0 && v < int64_t(rasterH_) ? v : -1;
    }

    uint64_t LineKey(uint32_t y) const override {
        if (skewed_) return y;
        const_cast<DocumentPage*>(this)->MakeRaster();
        const int64_t v = RasterRow(y);
        return v < 0 ? 0 : uint64_t(rowKey_[v]) + 1;
    }

    void RenderRgbLine(uint32_t y, uint8_t* out, bool bgr) override {
        MakeRaster();
        uint8_t pal[kInkCount][3];
        for (int i = 0; i < kInkCount; ++i) {
            pal[i][0] = rgb_[i][bgr ? 2 : 0];
            pal[i][1] = rgb_[i][1];
            pal[i][2] = rgb_[i][bgr ? 0 : 2];
        }
        const uint32_t px = window_.PixelsPerLine();
        const uint8_t* back = pal[kBacking];
        if (!skewed_) {
            const int64_t v = RasterRow(y);
            const int64_t x0 = std::clamp<int64_t>(offsetX_, 0, px);
            const int64_t x1 = std::clamp<int64_t>(offsetX_ + rasterW_, 0, px);
            if (v < 0 || x1 <= x0) {
                std::memset(out, back[0], size_t(px) * 3);
                return;
            }
            std::memset(out, back[0], size_t(x0) * 3);
            const uint8_t* src = &raster_[size_t(v) * rasterW_] + (x0 - offsetX_);
            uint8_t* d = out + x0 * 3;
            for (int64_t x = x0; x < x1; ++x, d += 3) std::memcpy(d, pal[*src++], 3);
            std::memset(out + x1 * 3, back[0], size_t(px - x1) * 3);
            return;
        }
        // The raster position of pixel x's centre, turned back about the
        // document's centre, moves by a fixed step per pixel: fixed point
        // with 16 fraction bits.
        const double sx = double(window_.xResolution) / kMeasurementUnit, sy = double(window_.yResolution) / kMeasurementUnit;
        const double dX0 = 0.5 / sx - (geometry_.left + geometry_.width / 2.0);
        const double dY = (y + 0.5) / sy - (geometry_.top + geometry_.length / 2.0);
        const double u0 = (dX0 * cos_ + dY * sin_ + geometry_.width / 2.0) * sx;
        const double v0 = (-dX0 * sin_ + dY * cos_ + geometry_.length / 2.0) * sy;
        constexpr double kOne = 65536.0;
        int64_t u = std::llround(u0 * kOne), v = std::llround(v0 * kOne);
        const int64_t du = std::llround(cos_ * kOne), dv = std::llround(-sin_ * (sy / sx) * kOne);
        const int64_t W = int64_t(rasterW_) << 16, H = int64_t(rasterH_) << 16;
        // The pixels whose raster position lies inside the document form one
        // run [x0, x1) (the document is convex): found from the line's
        // equations, then checked at its ends, so the loop needs no test.
        auto inside = [&](int64_t x) {
            const int64_t ux = u + x * du, vx = v + x * dv;
            return ux >= 0 && vx >= 0 && ux < W && vx < H;
        };
        double lo = 0, hi = px;
        auto bound = [&](double start, double step, double limit) {
            // start + x * step within [0, limit)
            if (step == 0) {
                if (start < 0 || start >= limit) hi = lo;
                return;
            }
            double a = (0 - start) / step, b = (limit - start) / step;
            if (a > b) std::swap(a, b);
            lo = std::max(lo, a);
            hi = std::min(hi, b);
        };
        bound(double(u), double(du), double(W));
        bound(double(v), double(dv), double(H));
        int64_t x0 = std::clamp<int64_t>(static_cast<int64_t>(std::ceil(lo)), 0, px);
        int64_t x1 = std::clamp<int64_t>(static_cast<int64_t>(std::ceil(hi)), x0, px);
        while (x0 > 0 && inside(x0 - 1)) --x0;
        while (x0 < x1 && !inside(x0)) ++x0;
        while (x1 < int64_t(px) && x1 > x0 && inside(x1)) ++x1;
        while (x1 > x0 && !inside(x1 - 1)) --x1;
        std::memset(out, back[0], size_t(x0) * 3);
        std::memset(out + x1 * 3, back[0], size_t(px - x1) * 3);
        const uint8_t* raster = raster_.data();
        const size_t stride = rasterW_;
        u += x0 * du;
        v += x0 * dv;
        uint8_t* d = out + x0 * 3;
        int64_t x = x0;
        while (x < x1) {
            // The pixels up to where the line leaves this raster row.
            const int64_t row = v >> 16;
            int64_t n = x1 - x;
            if (dv > 0) n = std::min(n, (((row + 1) << 16) - v + dv - 1) / dv);
            if (dv < 0) n = std::min(n, (v - (row << 16)) / -dv + 1);
            if (rowPlain_[size_t(row)]) {
                // A row of bare paper (white): filled at once.
                std::memset(d, 0xFF, size_t(n) * 3);
                d += n * 3;
                u += n * du;
                v += n * dv;
            } else {
                const uint8_t* r = raster + size_t(row) * stride;
                for (int64_t i = 0; i < n; ++i, d += 3, u += du, v += dv) {
                    const uint8_t* c = pal[r[size_t(u >> 16)]];
                    d[0] = c[0];
                    d[1] = c[1];
                    d[2] = c[2];
                }
            }
            x += n;
        }
    }

    SheetLayout layout_;
    uint32_t sheet_;
    bool back_;
    DocumentGeometry geometry_;
    uint8_t rgb_[kInkCount][3];
    bool skewed_ = false;
    double cos_ = 1, sin_ = 0;
    std::vector<uint8_t> raster_;
    std::vector<uint32_t> rowKey_;
    std::vector<uint8_t> rowPlain_;
    uint32_t rasterW_ = 0, rasterH_ = 0;
    int64_t offsetX_ = 0, offsetY_ = 0;  // the raster's place in the window, pixels
};

}  // namespace

DocumentGeometry PlaceDocument(const Window& w, const SheetLayout& l, bool back) {
    DocumentGeometry g;
    g.width = (l.marks & kMarkSized) ? l.width : kA4Width;
    g.length = (l.marks & kMarkSized) ? l.length : kA4Length;
    if (l.marks & kMarkCarrier) {
        // The carrier sheet, centred across the window: the scanner starts
        // its window at the carrier sheet's leading edge.
        g.width = static_cast<uint32_t>(Millimetres(carrier::kSheetWidth));
        g.length = static_cast<uint32_t>(Millimetres(carrier::kSheetLength));
        g.left = (int64_t(w.width) - int64_t(g.width)) / 2;
        g.top = 0;
    } else if (l.marks & kMarkPlaced) {
        g.left = l.left;
        g.top = l.top;
    } else {
        g.left = (int64_t(w.width) - int64_t(g.width)) / 2;
        g.top = (int64_t(w.length) - int64_t(g.length)) / 2;
    }
    double skew = l.skewMillidegrees / 1000.0;
    // The back is seen from the other side: mirrored across the window.
    if (back) {
        g.left = int64_t(w.width) - g.left - int64_t(g.width);
        skew = -skew;
    }
    g.skewRadians = skew * 3.14159265358979323846 / 180.0;
    return g;
}

namespace {

// The corners of a rectangle of the sheet (1/1200 inch from its unskewed
// top-left corner), turned with the sheet about the sheet's centre.
DocumentCorners CornersIn(const Window& w, const DocumentGeometry& g, int64_t u, int64_t v, uint32_t width,
                          uint32_t length) {
    DocumentCorners c{};
    const double sx = double(w.xResolution) / kMeasurementUnit, sy = double(w.yResolution) / kMeasurementUnit;
    const double cu = g.left + g.width / 2.0, cv = g.top + g.length / 2.0;
    const double co = std::cos(g.skewRadians), si = std::sin(g.skewRadians);
    const double u0 = u - g.width / 2.0, v0 = v - g.length / 2.0;
    const double a[4] = {u0, u0 + width, u0 + width, u0};
    const double b[4] = {v0, v0, v0 + length, v0 + length};
    for (int i = 0; i < 4; ++i) {
        c.x[i] = (cu + a[i] * co - b[i] * si) * sx;
        c.y[i] = (cv + a[i] * si + b[i] * co) * sy;
    }
    c.widthPixels = width * sx;
    c.lengthPixels = length * sy;
    return c;
}

}  // namespace

DocumentCorners CornersOf(const Window& w, const DocumentGeometry& g) {
    return CornersIn(w, g, 0, 0, g.width, g.length);
}

std::string DescribeSide(const Window& w, const SheetLayout& l, uint32_t sheet, bool back) {
    const DocumentGeometry g = PlaceDocument(w, l, back);
    const bool inCarrier = (l.marks & kMarkCarrier) != 0;
    const PlaceInSheet d = inCarrier ? DocumentInCarrier(l, back) : PlaceInSheet{0, 0, g.width, g.length};
    const DocumentCorners c = CornersIn(w, g, d.left, d.top, d.width, d.length);
    const bool blank = (l.marks & kMarkBlank) || (back && (l.marks & kMarkBlankBack));
    std::ostringstream o;
    o.setf(std::ios::fixed);
    o.precision(2);
    o << "sheet=" << sheet << " side=" << (back ? "back" : "front") << " dpi=" << w.xResolution << "x"
      << w.yResolution << " bits=" << int(w.bitsPerPixel) << " window=" << w.PixelsPerLine() << "x" << w.Lines();
    o.precision(3);
    o << " skew=" << g.skewRadians * 180.0 / 3.14159265358979323846;
    o.precision(2);
    o << " size=" << c.widthPixels << "x" << c.lengthPixels << " corners=";
    for (int i = 0; i < 4; ++i) o << (i ? ";" : "") << c.x[i] << "," << c.y[i];
    o << " blank=" << (blank ? 1 : 0) << " barcode=" << ((l.marks & kMarkBarcode) && !back && !blank ? l.barcode : "");
    if (inCarrier) {
        const DocumentCorners sheetCorners = CornersOf(w, g);
        o << " carrier=";
        for (int i = 0; i < 4; ++i) o << (i ? ";" : "") << sheetCorners.x[i] << "," << sheetCorners.y[i];
    }
    o << "\n";
    return o.str();
}

std::shared_ptr<ImageSource> MakeDocumentPage(const Window& w, const SheetLayout& layout, uint32_t sheetNumber,
                                              bool back, bool whiteBacking) {
    return std::make_shared<DocumentPage>(w, layout, sheetNumber, back, whiteBacking);
}

bool ParseSheetLayout(const std::string& words, SheetLayout& out) {
    SheetLayout l{};
    std::istringstream in(words);
    std::string word;
    auto inches = [&in](int64_t& units, double low, double high) {
        double v = 0;
        if (!(in >> v) || !std::isfinite(v) || v < low || v > high) return false;
        units = std::llround(v * kMeasurementUnit);
        return true;
    };
    while (in >> word) {
        if (word == "skew") {
            double d = 0;
            if (!(in >> d) || !std::isfinite(d) || d < -45 || d > 45) return false;
            l.skewMillidegrees = static_cast<int32_t>(std::lround(d * 1000));
        } else if (word == "at") {
            int64_t x = 0, y = 0;
            if (!inches(x, -40, 40) || !inches(y, -40, 40)) return false;
            l.left = static_cast<int32_t>(x);
            l.top = static_cast<int32_t>(y);
            l.marks |= kMarkPlaced;
        } else if (word == "size") {
            int64_t x = 0, y = 0;
            if (!inches(x, 0.5, 40) || !inches(y, 0.5, 40)) return false;
            l.width = static_cast<uint32_t>(x);
            l.length = static_cast<uint32_t>(y);
            l.marks |= kMarkSized;
        } else if (word == "turn") {
            int d = 0;
            if (!(in >> d) || (d != 0 && d != 90 && d != 180 && d != 270)) return false;
            l.marks &= ~(kMarkTurn0 | kMarkTurn90 | kMarkTurn180);
            l.marks |= (d == 0 ? uint32_t(kMarkTurn0) : 0u) | (d / 90 & 1 ? uint32_t(kMarkTurn90) : 0u) |
                       (d >= 180 ? uint32_t(kMarkTurn180) : 0u);
        } else if (word == "barcode") {
            std::string text;
            if (!(in >> text) || text.size() > kMaxBarcodeText) return false;
            for (char& c : text) {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                if (c == '*' || !Code39Elements(c)) return false;
            }
            std::memcpy(l.barcode, text.data(), text.size());
            l.marks |= kMarkBarcode;
        } else {
            const std::pair<const char*, SheetMark> flags[] = {
                {"text", kMarkText},   {"patches", kMarkPatches}, {"greys", kMarkGreys},       {"holes", kMarkHoles},
                {"lines", kMarkLines}, {"blank", kMarkBlank},     {"blankback", kMarkBlankBack},
                {"carrier", kMarkCarrier},
            };
            bool known = false;
            for (const auto& [name, mark] : flags)
                if (word == name) {
                    l.marks |= mark;
                    known = true;
                }
            if (!known) return false;
        }
    }
    out = l;
    return true;
}

bool SheetLayoutIsSound(const SheetLayout& l) {
    constexpr int32_t kMax = 40 * int32_t(kMeasurementUnit);
    if (l.skewMillidegrees < -45000 || l.skewMillidegrees > 45000) return false;
    if (l.left < -kMax || l.left > kMax || l.top < -kMax || l.top > kMax) return false;
    if ((l.marks & kMarkSized) ? (l.width < 600 || l.width > uint32_t(kMax) || l.length < 600 || l.length > uint32_t(kMax))
                               : (l.width != 0 || l.length != 0))
        return false;
    if (l.marks >= (kMarkTurn0 << 1)) return false;
    const size_t n = strnlen(l.barcode, sizeof l.barcode);
    if (n == sizeof l.barcode) return false;
    for (size_t i = 0; i < n; ++i)
        if (l.barcode[i] == '*' || !Code39Elements(l.barcode[i])) return false;
    return true;
}

}  // namespace simscanner
