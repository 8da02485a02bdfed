/*
 * Finds out whether the marks on one side of a duplex sheet are only the other side's print
 * shining through, and if so paints them over with the paper's grey level. Each side is first
 * binarised and measured on its own; the side with less black in its centre becomes the candidate,
 * and the other side's marks are thickened, mirrored and laid over it. Three tests in a row
 * (spread of the content, overlap, contrast) can each withdraw the candidate. The steps share byte
 * masks, and a return of 0 means a verdict was reached, whichever it is, while -1 means a failure.
 */
#include "plugins/OnxipDetectBlankPage/judge/ShowThrough.h"

#include "imaging/bitmap/CABitmapLabel.h"
#include "plugins/OnxipDetectOrientation/services/AutoBinarize.h"
#include "plugins/OnxipDetectOrientation/services/ZeroPhaseSmooth.h"

#include "imaging/bitmap/CABitmap.h"
#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipRecords.h"
#include "platform/outside/OnxipShare/ImagePrimitives.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace blank {

namespace {

constexpr uint32_t kLogDetail = 0x40;
// Black must stay the smaller value: MaskMorphology relies on it to make black grow by an erosion.
constexpr uint8_t kBlack = 0, kWhiteByte = 1;

// A byte mask from the C heap, freed on scope exit.
struct Mask {
    // At least one byte is requested, so a null p can only mean that memory ran out. The bytes
    // start undefined: check p, then fill the mask before reading it.
    explicit Mask(size_t n) : p(static_cast<uint8_t*>(std::malloc(n ? n : 1))), size(n) {}
    ~Mask() { std::free(p); }
    Mask(const Mask&) = delete;
    Mask& operator=(const Mask&) = delete;
    // Needed before a step that writes only part of the mask, such as MaskMorphology, which leaves
    // a frame untouched, or a loop that sets black pixels only.
    void White() { std::memset(p, kWhiteByte, size); }
    uint8_t* p;
    size_t size;
};

int64_t CountBlack(const uint8_t* m, size_t n) {
    int64_t c = 0;
    for (size_t i = 0; i < n; ++i) c += m[i] == kBlack;
    return c;
}

// What the check knows of one side.
struct Side {
    const OnxipImageInfo* image = nullptr;
    int32_t w = 0, h = 0;
    // Grey level of the paper, 0 to 255, taken from the pixels that were not binarised as black.
    int32_t peak = 0;
    // black8 and black3 count black pixels after specks of up to 8 and 3 pixels are gone; border
    // is the part of black8 that lies in the outer margin.
    int64_t black8 = 0, border = 0, black3 = 0;
    // black8 in thousandths of the side's pixels, rounded down.
    int32_t rate = 0;
    std::unique_ptr<Mask> work;  // the size-3 speck-free mask
};

int32_t RemoveSpecks(int32_t width, const uint8_t* src, int32_t height, const int32_t* sizes, uint8_t* const* dst,
                     int count);

// Marks whose contrast against their paper reaches this share (percent) of
// the other side's print are print, not show-through.
constexpr int32_t kPrintShare = 60;

// How much darker than the side's paper (its background peak) the side's
// pixels under the black of `mask` are on average: the mask covers w x h
// pixels from (x0, y0) of the side, rows at a pitch of w. 0 without marks.
int32_t MarkContrast(const Side& side, const uint8_t* mask, int32_t x0, int32_t y0, int32_t w, int32_t h) {
    // Rows are addressed at a pitch of side.w bytes, so the image has to be 8-bit grey without
    // padding at the line ends.
    const auto* pixels = static_cast<const uint8_t*>(side.image->data);
    uint64_t sum = 0, count = 0;
    for (int32_t i = 0; i < h; ++i) {
        const uint8_t* m = mask + static_cast<size_t>(i) * w;
        const uint8_t* row = pixels + static_cast<size_t>(y0 + i) * side.w + x0;
        for (int32_t j = 0; j < w; ++j)
            if (m[j] == kBlack) sum += row[j], ++count;
    }
    if (count == 0) return 0;
    // Paper at 235 and marks averaging 200 give 35; marks brighter than the paper give 0 instead
    // of a negative contrast.
    return std::max<int32_t>(0, side.peak - static_cast<int32_t>(sum / count));
}

const int32_t kEngineParams[32] = {0, 0, 0, 5, -5, 0, 0, 0, 5, 4, 0, 1, 0, 10, 50, 50};

// Steps 1-3 for one side: binarisation, background level and black counts.
// 1 when the side is mostly black (rate above 350), 0, or -1.
int32_t MeasureSide(Side* s, int32_t j, const char* imageName) {
    s->w = static_cast<int32_t>(s->image->width);
    s->h = static_cast<int32_t>(s->image->height);
    const size_t n = static_cast<size_t>(s->w) * s->h;
    const auto* pixels = static_cast<const uint8_t*>(s->image->data);
    Mask bin(n);
    if (!bin.p) return -1;
    int32_t result[16] = {};
    if (TBinary2(s->h, bin.p, pixels, s->w, kEngineParams, result) != 0) return -1;
    uint32_t counts[256] = {};
    // Only pixels outside the print are counted, so a page full of dark text cannot pull the paper
    // level towards the ink.
    for (size_t i = 0; i < n; ++i) counts[pixels[i]] += bin.p[i] != kBlack;
    double hist[256], smooth[256] = {};
    for (int v = 0; v < 256; ++v) hist[v] = counts[v];
    // A second-order low-pass whose coefficient sums are practically equal, so a flat histogram
    // keeps its height. Smoothing stops a single spiking grey level from being taken for the
    // paper.
    static const double kA[3] = {1.0, -0.747789178258503, 0.272214937925007};
    static const double kB[3] = {0.131106439916626, 0.262212879833252, 0.131106439916626};
    if (ZeroPhaseSmooth(hist, smooth, 256, kA, kB) != 0) return -1;
    // The index of the highest bin is the grey level itself; of equal bins the first, thus the
    // darker, wins.
    s->peak = static_cast<int32_t>(std::max_element(smooth, smooth + 256) - smooth);

    // Both speck sizes from one labelling: the size-8 mask for the counts,
    // the size-3 mask as the side's working mask.
    Mask m8(n);
    s->work = std::make_unique<Mask>(n);
    Mask& m = *s->work;
    if (!m8.p || !m.p) return -1;
    const int32_t sizes[2] = {8, 3};
    uint8_t* masks[2] = {m8.p, m.p};
    if (RemoveSpecks(s->w, bin.p, s->h, sizes, masks, 2) != 0) return -1;
    s->black8 = CountBlack(m8.p, n);
    s->border = BorderBlackCount(j, m8.p, s->h, s->w);
    // For example, 300,000 black pixels on a 1240 x 1754 side of 2,174,960 give 137. An empty
    // image gives 0 instead of dividing by zero.
    s->rate = n ? static_cast<int32_t>(static_cast<double>(s->black8) / static_cast<double>(n) * 1000) : 0;
    if (s->rate > 350) {
        OnxLog(kLogDetail, "Blank:ShowTH:Judge1 [detect BLKarea] WhitePage[0/1/2]=%d %s=BLK AreaSLC=%d Rate=%d", 0,
               imageName, 350, s->rate);
        // black3 is still 0 here; the caller stops on this result and does not use the side any
        // further.
        return 1;
    }
    s->black3 = CountBlack(m.p, n);
    return 0;
}

// The black pixels inside one small box of the mask, labelled again: the
// pixels of the group with the largest bounding box become white in dst.
void WhitenLargestGroup(const uint8_t* src, uint8_t* dst, int32_t width, const ComponentBox& box) {
    // The box is inclusive at both ends, hence the + 1. It may also hold pixels of neighbouring
    // marks, which is why it is labelled again instead of being whitened as a whole.
    const int32_t bw = box.right - box.left + 1, bh = box.bottom - box.top + 1;
    std::vector<int32_t> label(static_cast<size_t>(bw) * bh, 0);
    std::vector<int32_t> stack;
    int32_t best = 0, bestArea = -1, next = 0;
    for (int32_t y = 0; y < bh; ++y)
        for (int32_t x = 0; x < bw; ++x) {
            const size_t at = static_cast<size_t>(y) * bw + x;
            // The search reads src, not dst, so what was whitened for an earlier box cannot change
            // the groups found in this one.
            if (label[at] || src[static_cast<size_t>(box.top + y) * width + box.left + x] != kBlack) continue;
            ++next;
            int32_t x1 = x, x2 = x, y1 = y, y2 = y;
            // A pixel is labelled when it is pushed, not when it is popped, so it enters the stack
            // only once.
            label[at] = next;
            stack.assign(1, static_cast<int32_t>(at));
            while (!stack.empty()) {
                const int32_t p = stack.back();
                stack.pop_back();
                const int32_t px = p % bw, py = p / bw;
                x1 = std::min(x1, px), x2 = std::max(x2, px), y1 = std::min(y1, py), y2 = std::max(y2, py);
                // All eight neighbours count, so strokes that touch only at a corner belong to one
                // group.
                for (int32_t dy = -1; dy <= 1; ++dy)
                    for (int32_t dx = -1; dx <= 1; ++dx) {
                        const int32_t qx = px + dx, qy = py + dy;
                        if (qx < 0 || qy < 0 || qx >= bw || qy >= bh) continue;
                        const size_t q = static_cast<size_t>(qy) * bw + qx;
                        if (label[q] || src[static_cast<size_t>(box.top + qy) * width + box.left + qx] != kBlack)
                            continue;
                        label[q] = next;
                        stack.push_back(static_cast<int32_t>(q));
                    }
            }
            const int32_t area = (x2 - x1 + 1) * (y2 - y1 + 1);
            // The strict comparison keeps the first group in row order when two have equally large
            // boxes.
            if (area > bestArea) {
                bestArea = area;
                best = next;
            }
        }
    if (!best) return;
    for (int32_t y = 0; y < bh; ++y)
        for (int32_t x = 0; x < bw; ++x)
            if (label[static_cast<size_t>(y) * bw + x] == best)
                dst[static_cast<size_t>(box.top + y) * width + box.left + x] = kWhiteByte;
}

// dst[k] becomes src without the black components whose bounding box is at
// most sizes[k] pixels across, for count masks from one labelling.
int32_t RemoveSpecks(int32_t width, const uint8_t* src, int32_t height, const int32_t* sizes, uint8_t* const* dst,
                     int count) {
    const size_t n = static_cast<size_t>(width) * height;
    // Each output begins as a full copy, because afterwards only the removed specks are written.
    for (int k = 0; k < count; ++k) std::memcpy(dst[k], src, n);
    const int32_t rowBytes = (width + 7) / 8;
    const size_t bytes = static_cast<size_t>(rowBytes) * height;
    // The trailing parentheses zero the bytes. The loop for the last pixels of a row only sets
    // bits, so it depends on that.
    std::unique_ptr<uint8_t[]> bits(new (std::nothrow) uint8_t[bytes ? bytes : 1]());
    if (!bits) return -1;
    const int32_t fullBytes = width / 8;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = src + static_cast<size_t>(y) * width;
        uint8_t* out = bits.get() + static_cast<size_t>(y) * rowBytes;
        for (int32_t i = 0; i < fullBytes; ++i) {
            const uint8_t* p = row + 8 * i;
            uint8_t v = 0;
            // Packs eight pixels with the leftmost in the highest bit and black as 1: black at
            // positions 0 and 3 gives 0x90.
            for (int b = 0; b < 8; ++b) v = static_cast<uint8_t>(v | ((p[b] == kBlack) << (7 - b)));
            out[i] = v;
        }
        // The pixels past the last full byte: at a width of 10, pixels 8 and 9 go to bits 0x80 and
        // 0x40 of the second byte.
        for (int32_t x = 8 * fullBytes; x < width; ++x)
            if (row[x] == kBlack) out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
    CABitmapInfo desc{bits.get(), static_cast<int32_t>(bytes), 1, width, height, rowBytes};
    LabelResult labels{};
    if (LabelBoxesInfo(&desc, nullptr, &labels) != 0) return -1;
    for (int32_t i = 1; i <= labels.count; ++i) {
        const ComponentBox& b = labels.components[i];
        // The longer side decides: a 9 x 1 dash survives both sizes used by MeasureSide, a 5 x 5
        // dot goes only from the size-8 mask, and a 3 x 3 dot from both.
        const int32_t across = std::max(b.right - b.left + 1, b.bottom - b.top + 1);
        for (int k = 0; k < count; ++k)
            if (across <= sizes[k]) WhitenLargestGroup(src, dst[k], width, b);
    }
    FreeLabelResult(&labels);
    return 0;
}

}  // namespace

int32_t RemoveSmallSpecks(int32_t width, const uint8_t* src, uint8_t* dst, int32_t height, int32_t size) {
    return RemoveSpecks(width, src, height, &size, &dst, 1);
}

int64_t BorderBlackCount(int32_t j, const uint8_t* mask, int32_t height, int32_t width) {
    int64_t count = 0;
    // Limits the left strip to the row, so a margin wider than the mask cannot read past it.
    const int32_t side = std::clamp(j, 0, width);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = mask + static_cast<size_t>(y) * width;
        if (y < j || y >= height - j) {
            count += CountBlack(row, static_cast<size_t>(width));
        } else {
            // The first j pixels and the last j, each pixel once.
            count += CountBlack(row, static_cast<size_t>(side));
            // Starts after the left strip when the two would meet. With width 10 and j = 6 the
            // strips are 0-5 and 6-9, with j = 3 they are 0-2 and 7-9.
            const int32_t from = std::max(side, width - j);
            count += CountBlack(row + from, static_cast<size_t>(width - from));
        }
    }
    return count;
}

// Erosion takes the minimum under the element, and black is 0, so black areas grow. Kind 14 works
// with a 13 x 13 window and kind 10 with 9 x 9; a larger kind than 14 would outrun the 169 element
// bytes.
int32_t MaskMorphology(const uint8_t* src, int32_t height, int32_t width, uint8_t* dst, int32_t kind) {
    const int32_t c = kind - 1, half = c / 2;
    const int32_t rw = width - 2 * half, rh = height - 2 * half;
    // A mask smaller than the window is no error: dst stays as the caller filled it.
    if (rw <= 0 || rh <= 0) return 0;
    uint8_t element[169] = {};
    if (OnxipShareMakeElement(1, element, 6, 13, 13) != 0) return -1;
    // Skips half rows and half columns, so the window never leaves the mask. The frame of that
    // width in dst is not written and must be filled beforehand.
    const size_t offset = static_cast<size_t>(width + 1) * half;
    return OnxipShareErode8(src + offset, width, dst + offset, width, rw, rh, element, c, c, (c - 1) / 2,
                            (c - 1) / 2) == 0
               ? 0
               : -1;
}

int32_t ShowThroughCheck(const OnxipImageInfo* front, OnxipImageInfo* out, const OnxipImageInfo* back, bool copy,
                         int32_t* poPage) {
    if (!front || !back || !poPage || !front->data || !back->data || (copy && !out)) return -1;
    *poPage = kNoSide;
    const auto lh = static_cast<int32_t>(std::min(front->height, back->height));
    const auto lw = static_cast<int32_t>(std::min(front->width, back->width));
    // A margin of 50 / 254 inch, that is 5 mm: 29 pixels at 150 dpi. The front's resolution serves
    // both sides.
    int32_t j = front->dpi * 50 / 254;
    // On a very small page the margins would meet in the middle; a quarter of the side leaves a
    // centre to compare.
    if (j >= lh / 2) j = lh / 4;
    if (j >= lw / 2) j = lw / 4;

    // 1.-4.
    Side f, b;
    f.image = front;
    b.image = back;
    int32_t rc = MeasureSide(&f, j, "Image1");
    // A mostly black side ends the check successfully, with poPage still at kNoSide.
    if (rc != 0) return rc < 0 ? -1 : 0;
    rc = MeasureSide(&b, j, "Image2");
    if (rc != 0) return rc < 0 ? -1 : 0;
    // 5.-6.
    const int64_t f8 = f.black8 ? f.black8 : 1, b8 = b.black8 ? b.black8 : 1;
    const auto x = static_cast<int32_t>(f.black3 * 1000 / f8), y = static_cast<int32_t>(b.black3 * 1000 / b8);
    if (f.rate > 100 && b.rate > 100 && (x > 950 || y > 950)) {
        OnxLog(kLogDetail,
               "Blank:ShowTH:Judge2 [detect BLKarea] WhitePage[0/1/2]=%d AreaSLC=%d{1=%d/2=%d} BetaSLC=%d{1=%d/2=%d}",
               0, 100, f.rate, b.rate, 950, x, y);
        return 0;
    }
    // 7.-8.
    *poPage = b8 - b.border <= f8 - f.border ? kBackSide : kFrontSide;
    OnxLog(kLogDetail,
           "Blank:ShowTH:Judge3 [              ] WhitePage[0/1/2]=%d AreaSLC=%d{1=%d/2=%d} BetaSLC=%d{1=%d/2=%d}",
           *poPage, 100, f.rate, b.rate, 950, x, y);
    OnxLog(kLogDetail,
           "Blank:ShowTH:Judge3d[              ] WhitePage[0/1/2]=%d BlackCount All[1=%d/2=%d] Center[1=%d/2=%d]",
           *poPage, static_cast<int>(f8), static_cast<int>(b8), static_cast<int>(f8 - f.border),
           static_cast<int>(b8 - b.border));
    Side& blank = *poPage == kBackSide ? b : f;
    Side& content = *poPage == kBackSide ? f : b;
    OnxLog(kLogDetail, "Blank:ShowTH [MaxXp B:%d F:%d]", f.peak, b.peak);

    // 9. How far the content spreads.
    const size_t contentPixels = static_cast<size_t>(content.w) * content.h;
    Mask spread(contentPixels);
    if (!spread.p) return -1;
    spread.White();
    // Each mark grows by up to 6 pixels in every direction, which tolerates a slight misalignment
    // between the two sides when they are overlaid.
    if (MaskMorphology(content.work->p, content.h, content.w, spread.p, 14) != 0) return -1;
    const int64_t bk = CountBlack(spread.p, contentPixels);
    const auto total = static_cast<double>(contentPixels);
    int32_t slc = 0, rate = 0, bk0 = 0, rr = 0;
    if (contentPixels) {
        slc = static_cast<int32_t>(total * 0.75);
        rate = static_cast<int32_t>(static_cast<double>(bk) / total * 1000);
        bk0 = static_cast<int32_t>(static_cast<double>(content.black3) / total * 1000);
        rr = bk0 > 0 ? static_cast<int32_t>(static_cast<double>(rate) / bk0 * 100) : 0;
    }
    // Content that covers more than three quarters of its side once thickened would overlap nearly
    // anything on the other side, so an overlap would prove nothing.
    if (slc < bk) {
        OnxLog(kLogDetail,
               "Blank:ShowTH:Judge4 [NotBleedTrough] Detect F:BG_Texture Slc=%d BK=%d Rate=%d/1000 BK0=(%d/1000) "
               "RR[%d/100]",
               slc, static_cast<int>(bk), rate, bk0, rr);
        *poPage = kNoSide;
        return 0;
    }
    OnxLog(kLogDetail,
           "Blank:ShowTH:Judge4 [   BleedTrough] Front DilateRate BK Slc=%d BK=%d Rate=%d/1000 BK0=(%d/1000) "
           "RR[%d/100]",
           slc, static_cast<int>(bk), rate, bk0, rr);

    // 10.-11. The blank side's marks that lie over the mirrored content.
    const int32_t lapW = std::min(content.w, blank.w), lapH = std::min(content.h, blank.h);
    OnxLog(kLogDetail, "Blank:ShowTH W&H [Content/Blank/Lap] W: %d/%d/%d H: %d/%d/%d]", content.w, blank.w, lapW,
           content.h, blank.h, lapH);
    // Sides of unequal size are aligned at their centres: with widths 1240 and 1200 the common
    // part is 1200 wide and begins at column 20 of the wider side.
    const int32_t contentX = std::max(0, (content.w - lapW) / 2), blankX = std::max(0, (blank.w - lapW) / 2);
    const int32_t contentY = std::max(0, (content.h - lapH) / 2), blankY = std::max(0, (blank.h - lapH) / 2);
    OnxLog(kLogDetail, "Blank:ShowTH Offset [Content/Blank] X: %d/%d Y: %d/%d]", contentX, blankX, contentY, blankY);
    const size_t lapPixels = static_cast<size_t>(lapW) * lapH;
    Mask lap(lapPixels);
    if (!lap.p) return -1;
    lap.White();
    int64_t lapCount = 0;
    for (int32_t i = 0; i < lapH; ++i) {
        const uint8_t* blankRow = blank.work->p + static_cast<size_t>(blankY + i) * blank.w + blankX;
        // Points at the last pixel of the common part and is read backwards below, because print
        // seen through the sheet appears mirrored left to right.
        const uint8_t* contentRow = spread.p + static_cast<size_t>(contentY + i) * content.w + contentX + lapW - 1;
        uint8_t* lapRow = lap.p + static_cast<size_t>(i) * lapW;
        for (int32_t jx = 0; jx < lapW; ++jx)
            if (blankRow[jx] == kBlack && contentRow[-jx] == kBlack) {
                lapRow[jx] = kBlack;
                ++lapCount;
            }
    }
    const int64_t bo = blank.black3;
    // At least 30 percent of the candidate's black must lie over the content: with 1,000 black
    // pixels an overlap of 299 fails and 300 passes. A candidate without black passes with 0
    // against 0.
    const auto slc2 = static_cast<int32_t>(static_cast<double>(bo) * 0.3);
    const int32_t rate2 = bo >= 1 ? static_cast<int32_t>(static_cast<double>(lapCount) / bo * 1000) : 0;
    if (lapCount < slc2) {
        OnxLog(kLogDetail, "Blank:ShowTH:Judge5 [NotBleedTrough] WhitePage[0/1/2]=%d Slc=%d Lap=%d Rate=%d/1000", 0,
               slc2, static_cast<int>(lapCount), rate2);
        *poPage = kNoSide;
        return 0;
    }
    OnxLog(kLogDetail, "Blank:ShowTH:Judge5 [   BleedTrough] WhitePage[0/1/2]=%d Slc=%d Lap=%d Rate=%d/1000", *poPage,
           slc2, static_cast<int>(lapCount), rate2);

    // Marks that shine through the paper are much fainter than the print
    // they come from; marks as dark as the other side's print are printed on
    // this side too (both sides of a sheet of text, its lines where the
    // mirrored lines lie): the side is not blank and nothing is painted.
    const int32_t blankContrast = MarkContrast(blank, lap.p, blankX, blankY, lapW, lapH);
    // Uses the content's own mask, not the thickened one, whose added paper pixels would make the
    // print look paler than it is.
    const int32_t contentContrast = MarkContrast(content, content.work->p, 0, 0, content.w, content.h);
    // With a print contrast of 180 the limit is 108: marks at 20 count as show-through, marks at
    // 120 as print. Two sides without any marks compare 0 with 0 and end here as well, with no
    // side reported.
    if (blankContrast * 100 >= contentContrast * kPrintShare) {
        OnxLog(kLogDetail, "Blank:ShowTH:Judge6 [NotBleedTrough] WhitePage[0/1/2]=%d Contrast=%d/%d Share=%d/100", 0,
               blankContrast, contentContrast, kPrintShare);
        *poPage = kNoSide;
        return 0;
    }
    OnxLog(kLogDetail, "Blank:ShowTH:Judge6 [   BleedTrough] WhitePage[0/1/2]=%d Contrast=%d/%d Share=%d/100", *poPage,
           blankContrast, contentContrast, kPrintShare);

    // 12. Paint the spread overlap with the blank side's background.
    Mask paint(lapPixels);
    if (!paint.p) return -1;
    paint.White();
    // Grows the overlap by up to 4 pixels so that the soft edges of the marks are painted too.
    if (MaskMorphology(lap.p, lapH, lapW, paint.p, 10) != 0) return -1;
    auto* target = static_cast<uint8_t*>(blank.image->data);
    // With copy the page stays unchanged and out receives its own malloc buffer, which the caller
    // has to free; otherwise the page itself is painted. Earlier returns leave out untouched.
    if (copy) {
        const size_t bytes = static_cast<size_t>(blank.w) * blank.h;
        auto* pixels = static_cast<uint8_t*>(std::malloc(bytes ? bytes : 1));
        if (!pixels) return -1;
        std::memcpy(pixels, blank.image->data, bytes);
        *out = *blank.image;
        out->data = pixels;
        target = pixels;
    }
    const auto level = static_cast<uint8_t>(blank.peak);
    for (int32_t i = 0; i < lapH; ++i) {
        const uint8_t* p = paint.p + static_cast<size_t>(i) * lapW;
        // Shifts the overlap back to its place on the candidate side; pixels outside the common
        // part keep their values.
        uint8_t* row = target + static_cast<size_t>(blankY + i) * blank.w + blankX;
        for (int32_t jx = 0; jx < lapW; ++jx)
            if (p[jx] == kBlack) row[jx] = level;
    }
    return 0;
}

}  // namespace blank
