// A sheet drawn as a document on the device's backing: the document's face
// is drawn once, unskewed, as a raster of colour indices at the window's
// resolution (turned faces straight in their turn, words from glyphs
// rendered once per size), and kept a while for pages showing the same face;
// each line of the window then samples it along the skewed document's rows
// (or, unskewed, copies a row of it between the backing) and maps the
// indices to the window's format.
#include "simscanner/DocumentPage.h"

#include "simscanner/CarrierSheetPrint.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <list>
#include <memory>
#include <mutex>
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

// ---- the words' glyphs and the drawn faces, kept for the pages after ----

// The words of a turned sheet's text, read round and round.
const char kWordsText[] =
    "The quick brown fox jumps over the lazy dog while seven wizards quietly judge boxing "
    "matches. Packing my box with five dozen liquor jugs, a jovial mover hums along. Dear "
    "Sir or Madam, thank you for your letter concerning the delivery of our order. We regret "
    "any inconvenience and enclose the revised schedule for the coming weeks. Minutes of the "
    "meeting held on Tuesday afternoon in the main office, with the chair and the treasurer. ";

// A glyph of the words' face as the words are drawn: its ink where the
// rendered coverage is 128 or more, in each quarter turn clockwise (turns 1
// and 3 are `rows` wide and `width` high).
struct WordGlyph {
    bool loaded = false;  // FreeType rendered it (else the character is skipped)
    int64_t left = 0, top = 0, advance = 0;
    uint32_t width = 0, rows = 0;
    std::vector<uint8_t> ink[4];
};

struct WordGlyphSet {
    int pixels = 0;
    WordGlyph glyphs[256];
};

// Renders the glyphs of the words' text at a pixel size; nullptr without the
// face (the sheet then has no text).
std::shared_ptr<const WordGlyphSet> RenderWordGlyphs(int pixels) {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib)) return nullptr;
    std::shared_ptr<WordGlyphSet> set;
    if (FT_New_Face(lib, "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", 0, &face) == 0) {
        set = std::make_shared<WordGlyphSet>();
        set->pixels = pixels;
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
        bool done[256] = {};
        for (const char* p = kWordsText; *p; ++p) {
            const unsigned char ch = static_cast<unsigned char>(*p);
            if (done[ch]) continue;
            done[ch] = true;
            // A face whose hinting instructions fail for a glyph is drawn unhinted
            // rather than left out.
            if (FT_Load_Char(face, ch, FT_LOAD_RENDER) != 0 &&
                FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0)
                continue;
            const FT_GlyphSlot g = face->glyph;
            WordGlyph& out = set->glyphs[ch];
            out.loaded = true;
            out.left = g->bitmap_left;
            out.top = g->bitmap_top;
            out.advance = g->advance.x >> 6;
            const uint32_t w = g->bitmap.width, h = g->bitmap.rows;
            out.width = w;
            out.rows = h;
            for (auto& turned : out.ink) turned.assign(size_t(w) * h, 0);
            for (uint32_t r = 0; r < h; ++r) {
                const uint8_t* src = g->bitmap.buffer + static_cast<ptrdiff_t>(r) * g->bitmap.pitch;
                for (uint32_t c = 0; c < w; ++c) {
                    if (src[c] < 128) continue;
                    out.ink[0][size_t(r) * w + c] = 1;
                    out.ink[1][size_t(c) * h + (h - 1 - r)] = 1;
                    out.ink[2][size_t(h - 1 - r) * w + (w - 1 - c)] = 1;
                    out.ink[3][size_t(w - 1 - c) * h + r] = 1;
                }
            }
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return set;
}

// The glyph sets of the last few pixel sizes, shared by every page and
// thread of the process (the face is a file of the system's, the same for
// every device).
std::shared_ptr<const WordGlyphSet> WordGlyphsAt(int pixels) {
    // Never destroyed: a device thread may draw at exit.
    static std::mutex& mutex = *new std::mutex;
    static auto& sets = *new std::vector<std::shared_ptr<const WordGlyphSet>>;  // newest last
    constexpr size_t kMaxSets = 4;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto it = sets.begin(); it != sets.end(); ++it)
            if ((*it)->pixels == pixels) {
                auto found = *it;
                sets.erase(it);
                sets.push_back(found);
                return found;
            }
    }
    auto set = RenderWordGlyphs(pixels);  // outside the lock: FreeType's state is this call's own
    if (!set) return nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    for (const auto& kept : sets)
        if (kept->pixels == pixels) return kept;  // rendered by another thread meanwhile
    if (sets.size() >= kMaxSets) sets.erase(sets.begin());
    sets.push_back(set);
    return set;
}

// A face drawn at a window's resolution and turned into place: ink indices,
// and what the line drawing needs of each row.
struct FaceRaster {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> ink;
    std::vector<uint32_t> rowKey;   // rows alike share a key
    std::vector<uint8_t> rowPlain;  // rows of bare paper
    std::vector<uint8_t> touched;   // while drawing: rows something was drawn on
};

// Everything that decides a face raster's pixels: the layout, the sheet's
// number and side, the resolution. Nothing of the device or its state root
// (backing colour, dropout and window are applied per line), so faces are
// shared by every device of the process.
struct FaceKey {
    SheetLayout layout;
    uint32_t sheet;
    uint16_t xResolution, yResolution;
    bool back;
    bool operator==(const FaceKey& o) const {
        return std::memcmp(&layout, &o.layout, sizeof layout) == 0 && sheet == o.sheet &&
               xResolution == o.xResolution && yResolution == o.yResolution && back == o.back;
    }
};

// The last faces drawn, at most kMaxFaces and kMaxBytes of rasters (A4 at
// 300 dpi is 8.7 MB, so a duplex sheet's two and the last sheet's two); once
// it is full, the oldest face no page holds any more lends its memory to the
// next face drawn, so a batch draws into the same memory sheet after sheet.
class FaceCache {
public:
    static FaceCache& Instance() {
        static FaceCache* cache = new FaceCache;  // never destroyed: a device thread may draw at exit
        return *cache;
    }
    std::shared_ptr<const FaceRaster> Find(const FaceKey& key) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!enabled_) return nullptr;
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->first == key) {
                entries_.splice(entries_.begin(), entries_, it);
                return entries_.front().second;
            }
        return nullptr;
    }
    // A raster to draw into: the oldest face that only the cache holds, once
    // the cache is full; else a new one.
    std::shared_ptr<FaceRaster> Spare(size_t bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (enabled_ && (entries_.size() >= kMaxFaces || bytes_ + bytes > kMaxBytes)) {
            for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
                if (it->second.use_count() == 1) {
                    auto spare = std::const_pointer_cast<FaceRaster>(std::move(it->second));
                    bytes_ -= spare->ink.capacity();
                    entries_.erase(std::next(it).base());
                    return spare;
                }
        }
        return std::make_shared<FaceRaster>();
    }
    void Keep(const FaceKey& key, std::shared_ptr<FaceRaster> face) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!enabled_ || face->ink.capacity() > kMaxBytes) return;
        for (const auto& e : entries_)
            if (e.first == key) return;  // drawn by another thread meanwhile
        bytes_ += face->ink.capacity();
        entries_.emplace_front(key, std::move(face));
        while (entries_.size() > kMaxFaces || bytes_ > kMaxBytes) {
            bytes_ -= entries_.back().second->ink.capacity();
            entries_.pop_back();
        }
    }
    void SetEnabled(bool on) {
        std::lock_guard<std::mutex> lock(mutex_);
        enabled_ = on;
        if (!on) {
            entries_.clear();
            bytes_ = 0;
        }
    }

private:
    static constexpr size_t kMaxFaces = 4;
    static constexpr size_t kMaxBytes = size_t(40) << 20;
    std::mutex mutex_;
    std::list<std::pair<FaceKey, std::shared_ptr<const FaceRaster>>> entries_;  // newest first
    size_t bytes_ = 0;
    bool enabled_ = true;
};

// Draws into a face raster through its quarter turn: a rectangle
// [x0, x1) x [y0, y1) of the upright face (uw x uh pixels) lands where the
// clockwise turn brings it.
struct TurnedCanvas {
    FaceRaster& f;
    int turns;
    int64_t uw, uh;

    void Rect(int64_t x0, int64_t x1, int64_t y0, int64_t y1, int64_t& tx0, int64_t& tx1, int64_t& ty0,
              int64_t& ty1) const {
        switch (turns) {
        case 1: tx0 = uh - y1, tx1 = uh - y0, ty0 = x0, ty1 = x1; break;
        case 2: tx0 = uw - x1, tx1 = uw - x0, ty0 = uh - y1, ty1 = uh - y0; break;
        case 3: tx0 = y0, tx1 = y1, ty0 = uw - x1, ty1 = uw - x0; break;
        default: tx0 = x0, tx1 = x1, ty0 = y0, ty1 = y1; break;
        }
    }
    // Fills an upright rectangle inside the face with an ink.
    void Fill(int64_t x0, int64_t x1, int64_t y0, int64_t y1, uint8_t ink) {
        if (x1 <= x0 || y1 <= y0) return;
        int64_t tx0, tx1, ty0, ty1;
        Rect(x0, x1, y0, y1, tx0, tx1, ty0, ty1);
        for (int64_t y = ty0; y < ty1; ++y) std::memset(&f.ink[size_t(y) * f.width + tx0], ink, size_t(tx1 - tx0));
        std::memset(&f.touched[size_t(ty0)], 1, size_t(ty1 - ty0));
    }
    // A glyph's ink with its upright top-left corner at (ox, oy), cut to the face.
    void Stamp(const WordGlyph& g, int64_t ox, int64_t oy) {
        if (g.width == 0 || g.rows == 0) return;
        int64_t tx0, tx1, ty0, ty1;
        Rect(ox, ox + g.width, oy, oy + g.rows, tx0, tx1, ty0, ty1);
        const uint8_t* mask = g.ink[turns].data();
        const int64_t mw = tx1 - tx0;
        const int64_t x0 = std::max<int64_t>(tx0, 0), x1 = std::min<int64_t>(tx1, f.width);
        const int64_t y0 = std::max<int64_t>(ty0, 0), y1 = std::min<int64_t>(ty1, f.height);
        if (x1 <= x0 || y1 <= y0) return;
        for (int64_t y = y0; y < y1; ++y) {
            const uint8_t* m = mask + (y - ty0) * mw + (x0 - tx0);
            uint8_t* d = &f.ink[size_t(y) * f.width + x0];
            for (int64_t i = 0, n = x1 - x0; i < n; ++i) d[i] = m[i] ? uint8_t(kInk) : d[i];
        }
        std::memset(&f.touched[size_t(y0)], 1, size_t(y1 - y0));
    }
};

// Whether n bytes are all zero (kPaper).
bool AllPaper(const uint8_t* p, size_t n) {
    uint64_t any = 0;
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        uint64_t a, b, c, d;
        std::memcpy(&a, p + i, 8);
        std::memcpy(&b, p + i + 8, 8);
        std::memcpy(&c, p + i + 16, 8);
        std::memcpy(&d, p + i + 24, 8);
        if ((a | b | c | d) != 0) return false;
    }
    for (; i < n; ++i) any |= p[i];
    return any == 0;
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
    // The face at the window's resolution, made (or found drawn) at the first
    // line drawn.
    void MakeRaster() {
        if (face_) return;
        const FaceKey key{layout_, sheet_, window_.xResolution, window_.yResolution, back_};
        FaceCache& cache = FaceCache::Instance();
        face_ = cache.Find(key);
        if (!face_) {
            const double sx = double(window_.xResolution) / kMeasurementUnit;
            const double sy = double(window_.yResolution) / kMeasurementUnit;
            std::shared_ptr<FaceRaster> drawn =
                cache.Spare(size_t(std::lround(geometry_.width * sx)) * size_t(std::lround(geometry_.length * sy)));
            Draw(*drawn);
            face_ = drawn;
            cache.Keep(key, std::move(drawn));
        }
        rasterW_ = face_->width;
        rasterH_ = face_->height;
        // The document's place in window pixels.
        const double sx = double(window_.xResolution) / kMeasurementUnit, sy = double(window_.yResolution) / kMeasurementUnit;
        offsetX_ = std::llround(geometry_.left * sx);
        offsetY_ = std::llround(geometry_.top * sy);
        index_.resize(window_.PixelsPerLine());
    }

    void Draw(FaceRaster& f) const {
        const uint32_t W = geometry_.width, L = geometry_.length;
        const double sx = double(window_.xResolution) / kMeasurementUnit, sy = double(window_.yResolution) / kMeasurementUnit;
        f.width = std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(W * sx)));
        f.height = std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(L * sy)));
        // A turned face is laid out upright on a raster of the turned shape;
        // each mark lands straight where the turn brings it.
        const int turns = QuarterTurns(layout_, back_);
        const bool across = turns % 2 != 0;
        const uint32_t uw = across ? f.height : f.width, uh = across ? f.width : f.height;
        const double ux = across ? sy : sx, uy = across ? sx : sy;
        const Face face = DescribeFace(layout_, across ? L : W, across ? W : L, sheet_, back_);
        f.ink.assign(size_t(f.width) * f.height, kPaper);
        f.touched.assign(f.height, 0);
        TurnedCanvas canvas{f, turns, uw, uh};
        auto col = [&](int64_t u) { return static_cast<uint32_t>(std::clamp<int64_t>(std::llround(u * ux), 0, uw)); };
        auto row = [&](int64_t v) { return static_cast<uint32_t>(std::clamp<int64_t>(std::llround(v * uy), 0, uh)); };
        for (const Box& b : face.boxes) canvas.Fill(col(b.u0), col(b.u1), row(b.v0), row(b.v1), b.ink);
        const double r = kHoleDiameter / 2.0;
        for (const auto& [hu, hv] : face.holes) {
            const double cx = hu * sx, cy = hv * sy, rx = r * sx, ry = r * sy;
            for (int64_t y = std::max<int64_t>(0, std::llround(cy - ry)); y < std::min<int64_t>(uh, std::llround(cy + ry) + 1); ++y) {
                const double dy = (y + 0.5 - cy) / ry;
                if (dy * dy >= 1) continue;
                const double half = rx * std::sqrt(1 - dy * dy);
                const uint32_t x0 = col(static_cast<int64_t>(std::ceil((cx - half) / sx)));
                const uint32_t x1 = col(static_cast<int64_t>(std::floor((cx + half) / sx)));
                canvas.Fill(x0, x1, y, y + 1, kBacking);
            }
        }
        if ((layout_.marks & kMarkText) && (layout_.marks & (kMarkTurn0 | kMarkTurn90 | kMarkTurn180)))
            DrawWords(canvas, uy);
        // Rows of bare paper, which a skewed line fills without sampling, and
        // rows alike, which an unskewed page draws once.
        f.rowPlain.resize(f.height);
        f.rowKey.resize(f.height);
        for (uint32_t y = 0; y < f.height; ++y) {
            const uint8_t* line = &f.ink[size_t(y) * f.width];
            f.rowPlain[y] = !f.touched[y] || AllPaper(line, f.width);
            const bool same = y > 0 && (f.rowPlain[y] && f.rowPlain[y - 1] ? true
                                        : f.rowPlain[y] != f.rowPlain[y - 1]
                                            ? false
                                            : std::memcmp(line, line - f.width, f.width) == 0);
            f.rowKey[y] = same ? f.rowKey[y - 1] : y;
        }
        f.touched.clear();
        f.touched.shrink_to_fit();
    }

    // Lines of words in DejaVu Serif (fonts-dejavu-core; a face the
    // orientation models are not trained on), 11 point, above and below the
    // number, into the upright face; perUnit = pixels per 1/1200 inch.
    // Without the face the turned sheet has no text.
    void DrawWords(TurnedCanvas& canvas, double perUnit) const {
        const int px = std::max(8, static_cast<int>(std::lround(11.0 / 72.0 * 1200.0 * perUnit)));
        const std::shared_ptr<const WordGlyphSet> glyphs = WordGlyphsAt(px);
        if (!glyphs) return;
        const int64_t margin = std::llround(kMargin * perUnit), pitch = px * 16 / 10;
        const int64_t W = canvas.uw, H = canvas.uh;
        const int64_t numberTop = (H - std::llround(7 * kCell * perUnit)) / 2;
        const int64_t numberBottom = numberTop + std::llround((8 * kCell + kSquare + 300) * perUnit);
        constexpr size_t kLength = sizeof kWordsText - 1;
        size_t at = (sheet_ * 53 + (back_ ? 29 : 0)) % kLength;
        for (int64_t top = margin; top + pitch < H - margin; top += pitch) {
            if (top + pitch > numberTop - pitch && top < numberBottom) continue;
            int64_t pen = margin;
            while (pen < W - margin) {
                const WordGlyph& g = glyphs->glyphs[static_cast<unsigned char>(kWordsText[at])];
                at = (at + 1) % kLength;
                if (!g.loaded) continue;
                if (pen + g.advance > W - margin) break;
                canvas.Stamp(g, pen + g.left, top + px * 8 / 10 - g.top);
                pen += g.advance;
            }
        }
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
        return v < 0 ? 0 : uint64_t(face_->rowKey[v]) + 1;
    }

    // The ink index of each pixel of line y, into index_.
    const uint8_t* IndexLine(uint32_t y) {
        MakeRaster();
        const uint32_t px = window_.PixelsPerLine();
        uint8_t* out = index_.data();
        const uint8_t* raster = face_->ink.data();
        if (!skewed_) {
            const int64_t v = RasterRow(y);
            const int64_t x0 = std::clamp<int64_t>(offsetX_, 0, px);
            const int64_t x1 = std::clamp<int64_t>(offsetX_ + rasterW_, 0, px);
            if (v < 0 || x1 <= x0) {
                std::memset(out, kBacking, px);
                return out;
            }
            std::memset(out, kBacking, size_t(x0));
            std::memcpy(out + x0, raster + size_t(v) * rasterW_ + (x0 - offsetX_), size_t(x1 - x0));
            std::memset(out + x1, kBacking, size_t(px - x1));
            return out;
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
        std::memset(out, kBacking, size_t(x0));
        std::memset(out + x1, kBacking, size_t(px - x1));
        const size_t stride = rasterW_;
        const uint8_t* plain = face_->rowPlain.data();
        u += x0 * du;
        v += x0 * dv;
        uint8_t* d = out + x0;
        int64_t x = x0;
        while (x < x1) {
            // The pixels up to where the line leaves this raster row.
            const int64_t row = v >> 16;
            int64_t n = x1 - x;
            if (dv > 0) n = std::min(n, (((row + 1) << 16) - v + dv - 1) / dv);
            if (dv < 0) n = std::min(n, (v - (row << 16)) / -dv + 1);
            if (plain[size_t(row)]) {
                std::memset(d, kPaper, size_t(n));  // a row of bare paper
                d += n;
                u += n * du;
                v += n * dv;
            } else {
                const uint8_t* r = raster + size_t(row) * stride;
                for (int64_t i = 0; i < n; ++i, u += du, v += dv) *d++ = r[size_t(u >> 16)];
            }
            x += n;
        }
        return out;
    }

    // The colour line of the base's drawing; RenderWindowLine below draws
    // every line of this page in the window's format at once.
    void RenderRgbLine(uint32_t y, uint8_t* out, bool bgr) override {
        const uint8_t* index = IndexLine(y);
        const uint32_t px = window_.PixelsPerLine();
        for (uint32_t x = 0; x < px; ++x, out += 3) {
            const uint8_t* c = rgb_[index[x]];
            out[0] = c[bgr ? 2 : 0];
            out[1] = c[1];
            out[2] = c[bgr ? 0 : 2];
        }
    }

    // Each line straight from its ink indices in the window's format: colour
    // blue, green, red; grey one channel or the brightness, as the base
    // reads it from the colours; line art that grey below 128. Runs of eight
    // paper pixels are written at once.
    bool RenderWindowLine(uint32_t y, uint8_t* out, int channel) override {
        const uint8_t* index = IndexLine(y);
        const uint32_t px = window_.PixelsPerLine();
        uint8_t grey[kInkCount];
        for (int i = 0; i < kInkCount; ++i)
            grey[i] = channel >= 0 ? rgb_[i][channel]
                                   : static_cast<uint8_t>((rgb_[i][0] * 299u + rgb_[i][1] * 587u + rgb_[i][2] * 114u) / 1000u);
        auto paperRun = [index](uint32_t x) {
            uint64_t eight;
            std::memcpy(&eight, index + x, 8);
            return eight == 0;
        };
        uint32_t x = 0;
        if (window_.bitsPerPixel == 24) {
            uint8_t pal[kInkCount][4];
            for (int i = 0; i < kInkCount; ++i) pal[i][0] = rgb_[i][2], pal[i][1] = rgb_[i][1], pal[i][2] = rgb_[i][0], pal[i][3] = 0;
            uint8_t paper[24];
            for (int i = 0; i < 8; ++i) std::memcpy(paper + 3 * i, pal[kPaper], 3);
            for (; x + 8 <= px; x += 8, out += 24) {
                if (paperRun(x)) {
                    std::memcpy(out, paper, 24);
                    continue;
                }
                if (x + 8 < px) {  // a pixel follows: four bytes a pixel, the fourth overwritten after
                    for (int i = 0; i < 8; ++i) std::memcpy(out + 3 * i, pal[index[x + i]], 4);
                } else {
                    for (int i = 0; i < 8; ++i) std::memcpy(out + 3 * i, pal[index[x + i]], 3);
                }
            }
            for (; x < px; ++x, out += 3) std::memcpy(out, pal[index[x]], 3);
        } else if (window_.bitsPerPixel == 8) {
            const uint8_t paper = grey[kPaper];
            for (; x + 8 <= px; x += 8) {
                if (paperRun(x)) {
                    std::memset(out + x, paper, 8);
                    continue;
                }
                for (int i = 0; i < 8; ++i) out[x + i] = grey[index[x + i]];
            }
            for (; x < px; ++x) out[x] = grey[index[x]];
        } else {
            uint8_t bit[kInkCount];
            for (int i = 0; i < kInkCount; ++i) bit[i] = grey[i] < 128 ? 1 : 0;
            const uint8_t paper = bit[kPaper] ? 0xFF : 0x00;
            for (; x + 8 <= px; x += 8) {
                if (paperRun(x)) {
                    out[x >> 3] = paper;
                    continue;
                }
                const uint8_t* s = index + x;
                out[x >> 3] = static_cast<uint8_t>(bit[s[0]] << 7 | bit[s[1]] << 6 | bit[s[2]] << 5 | bit[s[3]] << 4 |
                                                   bit[s[4]] << 3 | bit[s[5]] << 2 | bit[s[6]] << 1 | bit[s[7]]);
            }
            if (x < px) {
                uint8_t last = 0;
                for (uint32_t i = 0; x + i < px; ++i) last |= static_cast<uint8_t>(bit[index[x + i]] << (7 - i));
                out[x >> 3] = last;
            }
        }
        return true;
    }

    SheetLayout layout_;
    uint32_t sheet_;
    bool back_;
    DocumentGeometry geometry_;
    uint8_t rgb_[kInkCount][3];
    bool skewed_ = false;
    double cos_ = 1, sin_ = 0;
    std::shared_ptr<const FaceRaster> face_;
    std::vector<uint8_t> index_;  // one line's ink indices
    uint32_t rasterW_ = 0, rasterH_ = 0;
    int64_t offsetX_ = 0, offsetY_ = 0;  // the raster's place in the window, pixels
};

}  // namespace

void SetSheetFaceCache(bool on) { FaceCache::Instance().SetEnabled(on); }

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
