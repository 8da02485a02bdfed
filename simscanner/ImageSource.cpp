/*
 * Renders one side of a sheet on demand, so no full image is ever held, and loads the picture
 * files a sheet can show. Read turns a byte range into lines, RenderLine repeats the last drawn
 * line when the page's LineKey has not changed, and otherwise DrawLine has the page draw a colour
 * line and reduces it to the window's depth. The pages drawn here are a numbered test page and a
 * scaled picture, whose SheetPicture LoadPicture must have filled first. ReadPageLabel goes the
 * other way and finds the number in a scanned test page, so it shares the glyph table and cell
 * size with the drawing. Reading changes the line caches, so two threads cannot read one source
 * without a lock.
 */
#include "simscanner/ImageSource.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

namespace simscanner {

// The work buffers are sized once from the window: three bytes per pixel for the colour line, and
// one line in the window's own format for partial reads.
ImageSource::ImageSource(const Window& w)
    : window_(w), rgb_(size_t(w.PixelsPerLine()) * 3), line_(w.BytesPerLine()) {}

// Depends on one rule: lines with equal keys must come out byte for byte alike. A page whose
// drawing gains a new dependence on y must put it into its LineKey, or stale lines are repeated.
void ImageSource::RenderLine(uint32_t y, uint8_t* out) {
    const uint64_t key = LineKey(y);
    const size_t bpl = window_.BytesPerLine();
    // The flag is needed because 0 is a valid key, for instance that of a blank test page line.
    if (haveDrawn_ && key == drawnKey_) {
        std::memcpy(out, drawn_.data(), bpl);
        return;
    }
    DrawLine(y, out);
    drawn_.assign(out, out + bpl);
    drawnKey_ = key;
    haveDrawn_ = true;
}

// Codes 09h, 08h and 0Bh pick the red, green or blue channel as the grey value; any other code
// gives -1, the brightness of all three. Both caches hold finished output, so a line drawn with
// the old channel must not survive the change.
void ImageSource::SetDropout(uint8_t code) {
    const int channel = code == 0x09 ? 0 : code == 0x08 ? 1 : code == 0x0B ? 2 : -1;
    if (channel != channel_) haveDrawn_ = false;
    channel_ = channel;
    cachedLine_ = -1;
}

namespace {

// Grey of a line of red, green, blue pixels: one channel, or the brightness
// of all three.
void GreyOfLine(const uint8_t* rgb, uint32_t px, int channel, uint8_t* grey) {
    // With a channel chosen, ink of that colour vanishes: pure red (255, 0, 0) gives 255 through
    // the red channel, but 255 * 299 / 1000 = 76 as brightness, which line art turns black.
    if (channel >= 0) {
        const uint8_t* s = rgb + channel;
        for (uint32_t x = 0; x < px; ++x) grey[x] = s[size_t(x) * 3];
        return;
    }
    // The weights add up to 1000, so white stays exactly 255. The three samples are read before
    // grey[x] is written, which lets the output share the input's buffer.
    for (uint32_t x = 0; x < px; ++x, rgb += 3)
        grey[x] = static_cast<uint8_t>((rgb[0] * 299u + rgb[1] * 587u + rgb[2] * 114u) / 1000u);
}

}  // namespace

void ImageSource::DrawLine(uint32_t y, uint8_t* out) {
    // The page may draw the line in the window's format itself; true means that out is complete,
    // dropout channel included.
    if (RenderWindowLine(y, out, channel_)) return;
    const uint32_t px = window_.PixelsPerLine();
    if (window_.bitsPerPixel == 24) {
        // Plain colour data leaves the device blue, green, red: the support
        // library takes it in its default device order and reorders it for
        // each transfer.
        RenderRgbLine(y, out, true);
        return;
    }
    // Grey is worked out from red, green, blue order, as the channel numbers and the brightness
    // weights expect.
    RenderRgbLine(y, rgb_.data(), false);
    if (window_.bitsPerPixel == 8) {
        GreyOfLine(rgb_.data(), px, channel_, out);
        return;
    }
    // Line art: the grey of the line, then one bit per pixel (the grey
    // goes to the front of the colour line, which it has been read from).
    uint8_t* grey = rgb_.data();
    // Works in place because pixel x is read at 3x and written at x, so a write never reaches a
    // sample still to be read.
    GreyOfLine(rgb_.data(), px, channel_, grey);
    std::memset(out, 0, window_.BytesPerLine());
    // A set bit is a dark pixel, the leftmost in the top bit: pixel 10 goes to byte 1 as 20h. Bits
    // are only set, hence the clearing of the line beforehand.
    for (uint32_t x = 0; x < px; ++x)
        if (grey[x] < 128) out[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
}

void ImageSource::Read(uint64_t offset, uint8_t* out, uint32_t length) {
    const uint32_t bpl = window_.BytesPerLine();
    while (length > 0) {
        uint32_t y = static_cast<uint32_t>(offset / bpl);
        uint32_t in = static_cast<uint32_t>(offset % bpl);
        uint32_t n = std::min(length, bpl - in);
        if (in == 0 && n == bpl) {
            RenderLine(y, out);  // whole lines straight into the caller's buffer
        } else {
            // Small successive reads within one line draw it once. Whole lines bypass line_, so
            // cachedLine_ still tells truly what line_ holds.
            if (cachedLine_ != y) {
                RenderLine(y, line_.data());
                cachedLine_ = y;
            }
            std::memcpy(out, line_.data() + in, n);
        }
        out += n;
        offset += n;
        length -= n;
    }
}

namespace {

// 5x7 glyphs, one byte per row, bit 4 = leftmost column.
const uint8_t kDigits[11][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
    {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E},  // 'B'
};

// The sizes from here on are in window units, 1200 to the inch, so the page looks the same at
// every resolution. ReadPageLabel relies on the cell size as well.
constexpr uint32_t kFrameInset = 300;  // 1/4 inch
constexpr uint32_t kFrameWidth = 60;   // 1/20 inch
constexpr uint32_t kImageSourceCell = 150;        // glyph dot: 1/8 inch
constexpr uint32_t kPatch = 600;       // colour square: 1/2 inch
constexpr uint32_t kBand = 150;        // backing seen around the sheet: 1/8 inch

// A white page with a black frame, the sheet number in the middle (followed by a B on back sides),
// three colour squares below it for composition 5, and the scanner's backing around the edge.
class TestPage final : public ImageSource {
public:
    TestPage(const Window& w, uint32_t number, bool back, bool whiteBacking)
        : ImageSource(w), backing_(whiteBacking ? 228 : 16) {
        std::string text = std::to_string(number);
        for (char c : text) glyphs_.push_back(c - '0');
        if (back) glyphs_.push_back(10);
        // A glyph takes five cells and a gap of one, with no gap after the last: "12B" is 3 * 900
        // - 150 = 2550 units wide. On a window 10200 wide it starts at 3825; text too large for
        // the window starts at 0 instead of wrapping below it.
        textWidth_ = uint32_t(glyphs_.size()) * 6 * kImageSourceCell - kImageSourceCell;
        textLeft_ = w.width > textWidth_ ? (w.width - textWidth_) / 2 : 0;
        textTop_ = w.length > 7 * kImageSourceCell ? (w.length - 7 * kImageSourceCell) / 2 : 0;
        patchTop_ = textTop_ + 8 * kImageSourceCell;
    }

private:
    // Pixel column where the window unit u begins.
    uint32_t Col(uint64_t u) const {
        // Rounds up, so spans that meet at a unit also meet at a pixel, without gap or overlap. At
        // 300 dpi unit 150 lies at 37.5 and gives column 38. The clamp keeps Fill inside the line.
        uint64_t px = (u * window_.xResolution + kMeasurementUnit - 1) / kMeasurementUnit;
        return static_cast<uint32_t>(std::min<uint64_t>(px, window_.PixelsPerLine()));
    }
    // Paints the units from u0 up to but not including u1; an empty or reversed span paints
    // nothing. The byte order comes from bgr_, which RenderRgbLine must set before the first call.
    void Fill(uint8_t* rgb, uint64_t u0, uint64_t u1, uint8_t r, uint8_t g, uint8_t b) const {
        uint32_t x0 = Col(u0), x1 = Col(u1);
        if (bgr_) std::swap(r, b);
        // Black, white and backing have equal bytes, so the order does not matter and one memset
        // does.
        if (r == g && g == b) {
            if (x1 > x0) std::memset(rgb + size_t(x0) * 3, r, size_t(x1 - x0) * 3);
            return;
        }
        for (uint8_t* p = rgb + size_t(x0) * 3; x0 < x1; ++x0, p += 3) {
            p[0] = r;
            p[1] = g;
            p[2] = b;
        }
    }

    uint64_t Unit(uint32_t y) const { return uint64_t(y) * kMeasurementUnit / window_.yResolution; }

    // What decides a line's drawing: which part of the frame it crosses,
    // the glyph row and whether it crosses the colour squares.
    uint64_t LineKey(uint32_t y) const override {
        // Must repeat every test on y that RenderRgbLine makes, with the same bounds; change the
        // two together.
        const uint32_t W = window_.width, H = window_.length;
        const uint64_t uy = Unit(y);
        uint64_t frame = 0;
        // The size test also keeps the unsigned subtractions from wrapping on a small window.
        if (W > 2 * (kFrameInset + kFrameWidth) && H > 2 * (kFrameInset + kFrameWidth)) {
            const uint32_t top = kFrameInset, bottom = H - kFrameInset;
            if ((uy >= top && uy < top + kFrameWidth) || (uy >= bottom - kFrameWidth && uy < bottom)) frame = 1;
            else if (uy >= top && uy < bottom) frame = 2;
        }
        const uint64_t glyphRow = uy >= textTop_ && uy < textTop_ + 7 * kImageSourceCell ? (uy - textTop_) / kImageSourceCell + 1 : 0;
        const uint64_t patch = window_.composition == 5 && uy >= patchTop_ && uy < patchTop_ + kPatch;
        const uint64_t band = HasBand() && (uy < kBand || uy >= H - kBand);
        // The fields do not overlap: frame (0 to 2) in bits 0-1, glyph row (0 for none, else 1 to
        // 7) in bits 2-4, squares in bit 6, backing in bit 7. A line between the frame's bars that
        // crosses the third glyph row has the key 2 | 3 << 2 = 14.
        return frame | glyphRow << 2 | patch << 6 | band << 7;
    }

    void RenderRgbLine(uint32_t y, uint8_t* rgb, bool bgr) override {
        bgr_ = bgr;
        const uint32_t W = window_.width, H = window_.length;
        // Later steps paint over earlier ones: white paper, frame, number, colour squares, and the
        // backing last so that nothing shows on top of it.
        std::memset(rgb, 0xFF, size_t(window_.PixelsPerLine()) * 3);
        const uint64_t uy = Unit(y);
        if (W > 2 * (kFrameInset + kFrameWidth) && H > 2 * (kFrameInset + kFrameWidth)) {
            const uint32_t left = kFrameInset, right = W - kFrameInset, top = kFrameInset, bottom = H - kFrameInset;
            if ((uy >= top && uy < top + kFrameWidth) || (uy >= bottom - kFrameWidth && uy < bottom)) {
                Fill(rgb, left, right, 0, 0, 0);
            } else if (uy >= top && uy < bottom) {
                Fill(rgb, left, left + kFrameWidth, 0, 0, 0);
                Fill(rgb, right - kFrameWidth, right, 0, 0, 0);
            }
        }
        if (uy >= textTop_ && uy < textTop_ + 7 * kImageSourceCell) {
            uint32_t row = static_cast<uint32_t>((uy - textTop_) / kImageSourceCell);
            uint64_t gx = textLeft_;
            // Each glyph is drawn one dot at a time; the pitch of six cells leaves a blank column
            // between glyphs, which ReadPageLabel checks at both ends of the text.
            for (int g : glyphs_) {
                uint8_t bits = kDigits[g][row];
                for (uint32_t c = 0; c < 5; ++c)
                    if (bits & (0x10 >> c)) Fill(rgb, gx + c * kImageSourceCell, std::min<uint64_t>(gx + (c + 1) * kImageSourceCell, W), 0, 0, 0);
                gx += 6 * kImageSourceCell;
            }
        }
        if (window_.composition == 5 && uy >= patchTop_ && uy < patchTop_ + kPatch) {
            // The row of squares is centred: on a width of 10200 red starts at 4200, green at 4800
            // and blue at 5400. On a narrow window it starts at 0 and each square is clipped at
            // the right edge.
            uint64_t x0 = W > 3 * kPatch ? (W - 3 * kPatch) / 2 : 0;
            Fill(rgb, x0, std::min<uint64_t>(x0 + kPatch, W), 255, 0, 0);
            Fill(rgb, std::min<uint64_t>(x0 + kPatch, W), std::min<uint64_t>(x0 + 2 * kPatch, W), 0, 255, 0);
            Fill(rgb, std::min<uint64_t>(x0 + 2 * kPatch, W), std::min<uint64_t>(x0 + 3 * kPatch, W), 0, 0, 255);
        }
        // The backing around the sheet.
        if (HasBand()) {
            if (uy < kBand || uy >= H - kBand) {
                Fill(rgb, 0, W, backing_, backing_, backing_);
            } else {
                Fill(rgb, 0, kBand, backing_, backing_, backing_);
                Fill(rgb, W - kBand, W, backing_, backing_, backing_);
            }
        }
    }

    // A window larger than the frame sees the backing around the sheet.
    bool HasBand() const {
        // The same limit as for the frame, 720 units each way, so a window has both or neither; it
        // also keeps width and length minus kBand from wrapping.
        return window_.width > 2 * (kFrameInset + kFrameWidth) && window_.length > 2 * (kFrameInset + kFrameWidth);
    }

    std::vector<int> glyphs_;
    uint32_t textWidth_ = 0, textLeft_ = 0, textTop_ = 0, patchTop_ = 0;
    uint8_t backing_;
    bool bgr_ = false;
};

}  // namespace

// Reads back the label TestPage draws, asking the caller's dark() for one pixel at the centre of
// each dot. The layout is worked out again from the size and resolution, so the page must be
// uncropped and upright. When nothing matches, the label returns as default-constructed.
PageLabel ReadPageLabel(uint32_t width, uint32_t height, double xDpi, double yDpi,
                        const std::function<bool(uint32_t x, uint32_t y)>& dark) {
    PageLabel label;
    if (width == 0 || height == 0 || xDpi <= 0 || yDpi <= 0) return label;
    // The page in window units, as MakeTestPage laid it out.
    const double W = width * kMeasurementUnit / xDpi, H = height * kMeasurementUnit / yDpi;
    // The floor follows the integer division in TestPage's constructor.
    const double top = H > 7 * kImageSourceCell ? std::floor((H - 7 * kImageSourceCell) / 2) : 0;
    // The dot at (column c, row r) of glyph g, sampled at its centre.
    auto dot = [&](double left, int g, int c, int r) {
        const double ux = left + g * 6.0 * kImageSourceCell + (c + 0.5) * kImageSourceCell;
        const double uy = top + (r + 0.5) * kImageSourceCell;
        const auto x = static_cast<uint32_t>(ux * xDpi / kMeasurementUnit);
        const auto y = static_cast<uint32_t>(uy * yDpi / kMeasurementUnit);
        // A dot outside the image counts as white, so dark() is never asked beyond its bounds.
        return x < width && y < height && dark(x, y);
    };
    // Up to ten glyphs: the largest count that reads cleanly (a smaller count
    // centred on the middle glyphs of a longer label could read as well).
    for (int n = 10; n >= 1; --n) {
        const double textWidth = n * 6.0 * kImageSourceCell - kImageSourceCell;
        if (textWidth > W) continue;
        const double left = std::floor((W - textWidth) / 2);
        std::string digits;
        bool back = false, clean = true;
        for (int g = 0; g < n && clean; ++g) {
            int match = -1;
            // A glyph matches only when all 35 dots agree; one wrong dot rejects this glyph count.
            for (int k = 0; k < 11 && match < 0; ++k) {
                bool same = true;
                for (int r = 0; r < 7 && same; ++r)
                    for (int c = 0; c < 5 && same; ++c) same = dot(left, g, c, r) == ((kDigits[k][r] & (0x10 >> c)) != 0);
                if (same) match = k;
            }
            // The B may stand only in last place and never alone, since a label needs at least one
            // digit.
            if (match < 0 || (match == 10 && g != n - 1) || (match == 10 && g == 0)) clean = false;
            else if (match == 10) back = true;
            else digits.push_back(static_cast<char>('0' + match));
        }
        // The columns just outside the text are white, or the count is wrong.
        for (int r = 0; r < 7 && clean; ++r) clean = !dot(left, -1, 5, r) && !dot(left, n - 1, 5, r);
        // Nine digits at most keep the number within 32 bits, so ten glyphs are accepted only as
        // nine digits and a B.
        if (clean && !digits.empty() && digits.size() <= 9) {
            label.found = true;
            label.sheet = static_cast<uint32_t>(std::stoul(digits));
            label.back = back;
            return label;
        }
    }
    return label;
}

namespace {

// Stretches the whole picture over the window by taking the nearest earlier row and column,
// without smoothing and without keeping its proportions.
class PicturePage final : public ImageSource {
public:
    PicturePage(const Window& w, std::shared_ptr<const SheetPicture> pic) : ImageSource(w), pic_(std::move(pic)) {
        const uint32_t px = w.PixelsPerLine();
        cols_.resize(px);
        // The source column of each output pixel is worked out once, not for every line. As x is
        // below px, the result is always below the picture's width: with 2550 pixels from 1275
        // columns, pixel 2549 takes column 1274.
        for (uint32_t x = 0; x < px; ++x) cols_[x] = static_cast<uint32_t>(uint64_t(x) * pic_->width / px);
    }

private:
    // Lines that sample the same row of the picture are alike.
    uint64_t LineKey(uint32_t y) const override { return uint64_t(y) * pic_->height / window_.Lines(); }

    void RenderRgbLine(uint32_t y, uint8_t* rgb, bool bgr) override {
        const SheetPicture& p = *pic_;
        const uint8_t* row = p.Row(static_cast<uint32_t>(uint64_t(y) * p.height / window_.Lines()));
        // Positions of red and blue in the output; green is in the middle either way. The
        // black-and-white and grey forms write three equal bytes and need neither.
        const int r = bgr ? 2 : 0, b = bgr ? 0 : 2;
        // One loop per form: the form is fixed for the picture.
        switch (p.form) {
        case SheetPicture::Form::Bits:
            for (uint32_t col : cols_) {
                const uint8_t v = (row[col >> 3] & (0x80 >> (col & 7))) ? 0 : 255;  // 1 = black
                rgb[0] = rgb[1] = rgb[2] = v;
                rgb += 3;
            }
            break;
        case SheetPicture::Form::Grey:
            for (uint32_t col : cols_) {
                rgb[0] = rgb[1] = rgb[2] = p.scale[row[col]];
                rgb += 3;
            }
            break;
        case SheetPicture::Form::Rgb:
            for (uint32_t col : cols_) {
                const uint8_t* s = row + size_t(col) * 3;
                rgb[r] = p.scale[s[0]];
                rgb[1] = p.scale[s[1]];
                rgb[b] = p.scale[s[2]];
                rgb += 3;
            }
            break;
        case SheetPicture::Form::Bgr:
            for (uint32_t col : cols_) {
                // Steps by pixelBytes, so the fourth byte of a 32-bit pixel is passed over.
                const uint8_t* s = row + size_t(col) * p.pixelBytes;
                rgb[r] = s[2];
                rgb[1] = s[1];
                rgb[b] = s[0];
                rgb += 3;
            }
            break;
        case SheetPicture::Form::Palette:
            for (uint32_t col : cols_) {
                const uint8_t* s = p.palette[row[col]];
                rgb[r] = s[0];
                rgb[1] = s[1];
                rgb[b] = s[2];
                rgb += 3;
            }
            break;
        }
    }
    std::shared_ptr<const SheetPicture> pic_;
    std::vector<uint32_t> cols_;
};

// Larger pictures are refused by both decoders before any row size is worked out.
constexpr uint32_t kMaxPictureSide = 30000;

// Skips white space and # comments, then reads one decimal number, leaving pos on the character
// after it. False when there is no digit or the value exceeds 32 bits; value is then unchanged,
// though pos may have moved.
bool ReadPnmNumber(const std::string& s, size_t& pos, uint32_t& value) {
    for (;;) {
        while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos]))) ++pos;
        if (pos < s.size() && s[pos] == '#') {
            while (pos < s.size() && s[pos] != '\n') ++pos;
            continue;
        }
        break;
    }
    uint64_t v = 0;
    size_t start = pos;
    // Stopping once v passes 32 bits keeps a long run of digits from overflowing the 64-bit sum.
    while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])) && v <= 0xFFFFFFFFu)
        v = v * 10 + uint64_t(s[pos++] - '0');
    if (pos == start || v > 0xFFFFFFFFu) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

// The header of a PNM in out.bytes.
bool DecodePnm(SheetPicture& out) {
    const std::string& s = out.bytes;
    if (s.size() < 3 || s[0] != 'P' || (s[1] != '4' && s[1] != '5' && s[1] != '6')) return false;
    size_t pos = 2;
    uint32_t w = 0, h = 0, maxval = 1;
    if (!ReadPnmNumber(s, pos, w) || !ReadPnmNumber(s, pos, h)) return false;
    // The bitmap form P4 has no maximum in its header. For the others a limit of 255 means one
    // byte per sample.
    if (s[1] != '4' && (!ReadPnmNumber(s, pos, maxval) || maxval == 0 || maxval > 255)) return false;
    if (w == 0 || h == 0 || w > kMaxPictureSide || h > kMaxPictureSide || pos >= s.size()) return false;
    ++pos;  // the single whitespace after the header
    // Bitmap rows are padded to whole bytes: 10 pixels take 2. The data must hold every row before
    // any field of out is set, so a failure changes none of them.
    const uint64_t rowBytes = s[1] == '4' ? (w + 7) / 8 : s[1] == '5' ? w : uint64_t(w) * 3;
    if (s.size() - pos < rowBytes * h) return false;
    out.width = w;
    out.height = h;
    out.form = s[1] == '4' ? SheetPicture::Form::Bits : s[1] == '5' ? SheetPicture::Form::Grey : SheetPicture::Form::Rgb;
    out.pixelBytes = s[1] == '6' ? 3 : 1;
    out.top = pos;
    out.stride = static_cast<int64_t>(rowBytes);
    // Samples above maxval (a damaged file) read as white.
    for (uint32_t v = 0; v < 256; ++v) out.scale[v] = static_cast<uint8_t>(std::min<uint32_t>(v, maxval) * 255u / maxval);
    return true;
}

// Put together byte by byte, so neither the alignment of p nor the host's byte order matters; the
// widening before the shift by 24 keeps the top bit out of a signed int.
uint32_t ImageSourceLe32(const uint8_t* p) { return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The header of a BMP in out.bytes.
bool DecodeBmp(SheetPicture& out) {
    const std::string& s = out.bytes;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(s.data());
    // 54 bytes are the 14-byte file header and the smallest info header accepted, 40 bytes, so the
    // fixed-offset reads below stay inside the file.
    if (s.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
    uint32_t dataOffset = ImageSourceLe32(b + 10), headerSize = ImageSourceLe32(b + 14);
    int32_t w = static_cast<int32_t>(ImageSourceLe32(b + 18)), h = static_cast<int32_t>(ImageSourceLe32(b + 22));
    uint16_t planes = Le16(b + 26), bpp = Le16(b + 28);
    uint32_t compression = ImageSourceLe32(b + 30), colours = ImageSourceLe32(b + 46);
    if (headerSize < 40 || planes != 1 || compression != 0 || (bpp != 8 && bpp != 24 && bpp != 32)) return false;
    bool topDown = h < 0;
    // A negative height marks rows stored top first. Negating in 64 bits also works for the lowest
    // 32-bit value, which has no positive counterpart.
    uint32_t height = topDown ? static_cast<uint32_t>(-int64_t(h)) : static_cast<uint32_t>(h);
    if (w <= 0 || height == 0 || uint32_t(w) > kMaxPictureSide || height > kMaxPictureSide) return false;
    uint32_t width = static_cast<uint32_t>(w);
    // Rows are padded to a multiple of four bytes: 10 pixels of 24 bits are 30 bytes, stored as
    // 32.
    uint64_t rowBytes = ((uint64_t(width) * bpp + 31) / 32) * 4;
    if (dataOffset > s.size() || s.size() - dataOffset < rowBytes * height) return false;
    if (bpp == 8) {
        if (colours == 0) colours = 256;
        // The palette must end before the pixel data, whose offset was checked against the file
        // size above, so all entries can be read.
        if (colours > 256 || 14 + uint64_t(headerSize) + colours * 4 > dataOffset) return false;
        const uint8_t* palette = b + 14 + headerSize;
        // An index past the palette reads as its first colour.
        for (uint32_t i = 0; i < 256; ++i) {
            const uint8_t* c = palette + (i < colours ? i : 0) * 4;
            // The file keeps blue, green, red; the table is turned to red, green, blue.
            out.palette[i][0] = c[2], out.palette[i][1] = c[1], out.palette[i][2] = c[0];
        }
    }
    out.width = width;
    out.height = height;
    out.form = bpp == 8 ? SheetPicture::Form::Palette : SheetPicture::Form::Bgr;
    out.pixelBytes = bpp / 8;
    // top is the offset of the uppermost row and stride the signed step to the next one down. For
    // 100 bottom-up rows of 32 bytes, top is the data offset plus 3168 and stride is -32.
    out.top = dataOffset + (topDown ? 0 : rowBytes * (height - 1));
    out.stride = topDown ? static_cast<int64_t>(rowBytes) : -static_cast<int64_t>(rowBytes);
    return true;
}

}  // namespace

std::shared_ptr<ImageSource> MakeTestPage(const Window& w, uint32_t sheetNumber, bool back, bool whiteBacking) {
    return std::make_shared<TestPage>(w, sheetNumber, back, whiteBacking);
}

// The page shares ownership of the picture and only reads it, so both sides of a sheet can use one
// loaded copy.
std::shared_ptr<ImageSource> MakePicturePage(const Window& w, std::shared_ptr<const SheetPicture> picture) {
    return std::make_shared<PicturePage>(w, std::move(picture));
}

// Looks at the last extension only, in any case: "a.PGM" counts, "a.bmp.txt" does not. The
// contents are judged later by LoadPicture.
bool IsPictureFileName(const std::string& name) {
    auto dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = name.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == "pnm" || ext == "pbm" || ext == "pgm" || ext == "ppm" || ext == "bmp";
}

// Reads the whole file into out.bytes, which the decoded fields then describe by offsets, so the
// bytes must stay unchanged while the picture is in use. After false, out.bytes may already hold
// the file.
bool LoadPicture(const std::string& path, SheetPicture& out) {
    // Opened at its end so that tellg gives the size, which is checked before any memory is taken
    // for it.
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    if (!f) return false;
    const std::streamoff size = f.tellg();
    if (size < 0 || static_cast<uint64_t>(size) > kMaxPictureFileBytes) return false;
    f.seekg(0);
    out.bytes.resize(static_cast<size_t>(size));
    if (size > 0 && !f.read(out.bytes.data(), size)) return false;
    const std::string& bytes = out.bytes;
    // The first bytes choose the decoder, not the file name; an empty file goes to DecodePnm,
    // which refuses anything under three bytes.
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return DecodeBmp(out);
    return DecodePnm(out);
}

}  // namespace simscanner
