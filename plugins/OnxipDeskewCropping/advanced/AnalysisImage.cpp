/*
 * Builds the picture the searches run on as a chain of separate images: resolution change,
 * background subtraction or black border, then reduction of colour to one byte. GetAnalyticalImage
 * drives the chain and feeds each step the result of the one before. The steps read their input
 * and write into newly allocated pixels, so the caller's page is left unchanged. A holder object
 * owns each new image until it is handed on, which lets any step return an error early without
 * leaking the images made so far.
 */
#include "plugins/OnxipDeskewCropping/advanced/AnalysisImage.h"

#include "pipeline/include/OnxipCommon.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Time.h"
#include "platform/outside/OnxipShare/ImagePrimitives.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

namespace advanced {

namespace {

// Tied to the shift by 4 in GetBackgroundData, which divides by 16: change both together. Sixteen
// bytes of 255 sum to 4080, and 4080 >> 4 is 255 again, so the mean fits a byte.
constexpr int32_t kBackgroundRows = 16;

// Unsigned subtraction keeps the result right when the 32-bit counter wraps once: from 0xFFFFFFF0
// to 0x10 gives 32.
uint32_t Since(uint32_t start) { return plat::GetTickCount() - start; }

// Pixels of an image made here, freed unless handed on.
struct Made {
    // Zeroed, so data is null and the destructor frees nothing until an allocation has succeeded.
    OnxipImageInfo image{};
    Made() = default;
    // Not copyable: two holders of one pointer would free the same pixels twice.
    Made(const Made&) = delete;
    Made& operator=(const Made&) = delete;
    ~Made() {
        if (image.data) OnxipCommonFreeMem(image.data);
    }
    // Passes the pixels to the caller, who must free them with OnxipCommonFreeMem. Clearing the
    // pointer here keeps the destructor from freeing them as well.
    OnxipImageInfo Release() {
        OnxipImageInfo r = image;
        image.data = nullptr;
        return r;
    }
};

// The offset is computed in size_t, so a large image does not wrap at 32 bits. y is not checked,
// and the pixels are writable even through a const record.
inline uint8_t* RowOf(const OnxipImageInfo& image, uint32_t y) {
    return static_cast<uint8_t*>(image.data) + static_cast<size_t>(y) * image.bytesPerLine;
}

// A new image with packed rows, the other fields taken from like. 0 or 34.
int32_t MakePacked(OnxipImageInfo* out, const OnxipImageInfo& like, uint8_t bits, uint64_t width, uint64_t height,
                   uint32_t dpi) {
    *out = like;
    out->format = 0;
    out->bitsPerPixel = bits;
    out->alignment = 1;
    out->margin = 0;
    out->dpi = static_cast<uint16_t>(dpi);
    // Must come before the first return: out began as a copy of like, and a Made still holding
    // that pointer would free the input's pixels.
    out->data = nullptr;
    // Rounded up to whole bytes: 101 pixels of 24 bits give 303. The arithmetic is 64-bit so that
    // an enlarged size is compared with the 32-bit limit before it is narrowed; a stride of 240000
    // over 80000 rows is refused instead of wrapping.
    const uint64_t stride = (bits * width + 7) / 8;
    const uint64_t size = stride * height;
    if (width == 0 || height == 0 || size > UINT32_MAX) return kAdvancedNoMemory;
    out->width = static_cast<uint32_t>(width);
    out->height = static_cast<uint32_t>(height);
    out->bytesPerLine = static_cast<uint32_t>(stride);
    out->dataSize = static_cast<uint32_t>(size);
    // Success with a null pointer counts as failure too, so after kAdvancedOk the callers use data
    // unchecked.
    if (OnxipCommonAllocMem(&out->data, out->dataSize) != ONXIP_OK || !out->data) {
        out->data = nullptr;
        return kAdvancedNoMemory;
    }
    return kAdvancedOk;
}

// One row enlarged four times: p, (3p + q) >> 2, (2p + 2q) >> 2, (p + 3q) >> 2
// for each pixel p and its right neighbour q (the left one for the last).
template <int C>
void WidenRowFourTimes(const uint8_t* in, uint32_t width, uint8_t* out) {
    for (uint32_t x = 0; x < width; ++x) {
        const uint8_t* p = in + x * C;
        // With p = 10 and q = 20 the four outputs are 10, 12, 15 and 17. A row of a single pixel
        // has no neighbour, so p stands in for q and is repeated.
        const uint8_t* q = x + 1 < width ? p + C : (x > 0 ? p - C : p);
        uint8_t* o = out + static_cast<size_t>(x) * 4 * C;
        for (int c = 0; c < C; ++c) {
            const int32_t a = p[c], b = q[c];
            o[c] = static_cast<uint8_t>(a);
            o[C + c] = static_cast<uint8_t>((3 * a + b) >> 2);
            o[2 * C + c] = static_cast<uint8_t>((2 * a + 2 * b) >> 2);
            o[3 * C + c] = static_cast<uint8_t>((a + 3 * b) >> 2);
        }
    }
}

// The three rows between two widened rows A and B.
void BlendRows(const uint8_t* a, const uint8_t* b, size_t n, uint8_t* r1, uint8_t* r2, uint8_t* r3) {
    // Works on bytes, not pixels; colour needs no special case because both rows have the same
    // channel layout.
    for (size_t i = 0; i < n; ++i) {
        const int32_t x = a[i], y = b[i];
        r1[i] = static_cast<uint8_t>((3 * x + y) >> 2);
        r2[i] = static_cast<uint8_t>((2 * x + 2 * y) >> 2);
        r3[i] = static_cast<uint8_t>((x + 3 * y) >> 2);
    }
}

void EnlargeFourTimes(const OnxipImageInfo& in, const OnxipImageInfo& out) {
    const size_t n = out.bytesPerLine;
    for (uint32_t r = 0; r < in.height; ++r) {
        // Widened input rows go to output rows 0, 4, 8 and so on. The rows between can be blended
        // only once the widened rows on both sides exist, so each pass fills the gap above it: r =
        // 1 writes row 4, then rows 1 to 3.
        uint8_t* a = RowOf(out, 4 * r);
        if (in.bitsPerPixel == 24)
            WidenRowFourTimes<3>(RowOf(in, r), in.width, a);
        else
            WidenRowFourTimes<1>(RowOf(in, r), in.width, a);
        if (r == 0) continue;
        // The rows between the previous widened row and this one.
        const uint8_t* prev = RowOf(out, 4 * (r - 1));
        BlendRows(prev, a, n, RowOf(out, 4 * r - 3), RowOf(out, 4 * r - 2), RowOf(out, 4 * r - 1));
    }
    // The last input row has nothing below to blend with, so its widened row is repeated: for two
    // input rows, row 4 is copied to rows 5 to 7. A height of 0 would wrap here; MakePacked has
    // refused it before.
    const uint8_t* last = RowOf(out, 4 * (in.height - 1));
    for (uint32_t k = 1; k <= 3; ++k) std::memcpy(RowOf(out, 4 * (in.height - 1) + k), last, n);
}

// Nearest-pixel resize through OnxipShare (exact for x2 and x0.5 with these
// shifts: x2 repeats every pixel, x0.5 takes pixel (2i, 2j)).
int32_t ResizeNearest(const OnxipImageInfo& in, const OnxipImageInfo& out, double factor, double shift) {
    const OnxipShareSize size{static_cast<int32_t>(in.width), static_cast<int32_t>(in.height)};
    const OnxipShareRect from{0, 0, size.width, size.height};
    const OnxipShareRect to{0, 0, static_cast<int32_t>(out.width), static_cast<int32_t>(out.height)};
    const auto* src = static_cast<const uint8_t*>(in.data);
    auto* dst = static_cast<uint8_t*>(out.data);
    const auto srcStep = static_cast<int32_t>(in.bytesPerLine), dstStep = static_cast<int32_t>(out.bytesPerLine);
    const int32_t rc = in.bitsPerPixel == 24
                           ? OnxipShareResize24(src, size, srcStep, from, dst, dstStep, to, factor, factor, shift,
                                                shift, kOnxipShareNearest, nullptr)
                           : OnxipShareResize8(src, size, srcStep, from, dst, dstStep, to, factor, factor, shift,
                                               shift, kOnxipShareNearest, nullptr);
    // Every failure of the library call is reported as 34, whatever its cause.
    return rc == kOnxipShareOk ? kAdvancedOk : kAdvancedNoMemory;
}

void SubtractRow(const uint8_t* in, const uint8_t* background, size_t n, uint8_t* out) {
    // The comparison stops at 0 what would otherwise wrap: 30 less 50 would be stored as 236,
    // turning a dark spot bright.
    for (size_t i = 0; i < n; ++i) out[i] = in[i] > background[i] ? static_cast<uint8_t>(in[i] - background[i]) : 0;
}

#if defined(__SSE2__)
// Sixteen pixels a step: the byte-wise largest of the loads at 0, 1 and 2
// holds each pixel's largest byte at its first byte, which the shuffles
// gather. The steps stop while a pixel is left after them, so the loads
// (two bytes past the sixteen pixels) stay within the row. The pixels done.
__attribute__((target("ssse3"))) uint32_t AnalysisMaxOfThreeSsse3(const uint8_t* in, uint32_t width, uint8_t* out) {
    // Pixels 0-5 start at bytes 0 to 15 of the first load, pixels 6-10 at bytes 18 to 30 (2 to 14
    // of the second) and pixels 11-15 at bytes 33 to 45 (1 to 13 of the third). An index of -1
    // yields zero, so the three parts merge with a plain OR.
    const __m128i gather0 = _mm_setr_epi8(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i gather1 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14, -1, -1, -1, -1, -1);
    const __m128i gather2 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4, 7, 10, 13);
    const auto at = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    uint32_t x = 0;
    // The comparison is strict because at width 16 the load at p + 34 would reach byte 49 of a
    // 48-byte row.
    for (; x + 16 < width; x += 16) {
        const uint8_t* p = in + 3 * static_cast<size_t>(x);
        const __m128i m0 = _mm_max_epu8(_mm_max_epu8(at(p), at(p + 1)), at(p + 2));
        const __m128i m1 = _mm_max_epu8(_mm_max_epu8(at(p + 16), at(p + 17)), at(p + 18));
        const __m128i m2 = _mm_max_epu8(_mm_max_epu8(at(p + 32), at(p + 33)), at(p + 34));
        const __m128i v = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(m0, gather0), _mm_shuffle_epi8(m1, gather1)),
                                       _mm_shuffle_epi8(m2, gather2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), v);
    }
    return x;
}
#endif

void MaxOfThree(const uint8_t* in, uint32_t width, uint8_t* out) {
    uint32_t x = 0;
#if defined(__SSE2__)
    // An SSE2 build does not imply SSSE3, so the processor is asked, once, on the first call.
    // Without it the loop below does the whole row.
    static const bool shuffle = __builtin_cpu_supports("ssse3");
    if (shuffle) x = AnalysisMaxOfThreeSsse3(in, width, out);
#endif
    // Finishes what the wide steps left: at width 40 they stop at 32 and eight pixels remain.
    for (; x < width; ++x) {
        const uint8_t* p = in + 3 * static_cast<size_t>(x);
        out[x] = std::max(p[0], std::max(p[1], p[2]));
    }
}

}  // namespace

int32_t ResizeImage(double* scale, OnxipImageInfo* copy, const OnxipImageInfo& input, bool* resized) {
    *resized = false;
    *scale = 1.0;
    const uint32_t dpi = input.dpi;
    if (dpi < 50) return kAdvancedLowResolution;
    // copy stays untouched on this path, so the caller must look at resized before using it.
    if (dpi >= 150 && dpi < 300) return kAdvancedOk;
    Made made;
    int32_t rc;
    const uint64_t w = input.width, h = input.height;
    // The factors land inside the range: 50 and 74 dpi become 200 and 296, while 75 and 149 become
    // 150 and 298.
    if (dpi < 75) {
        if ((rc = MakePacked(&made.image, input, input.bitsPerPixel, w * 4, h * 4, dpi * 4)) != kAdvancedOk)
            return rc;
        EnlargeFourTimes(input, made.image);
        *scale = 4;
    } else if (dpi < 150) {
        if ((rc = MakePacked(&made.image, input, input.bitsPerPixel, w * 2, h * 2, dpi * 2)) != kAdvancedOk)
            return rc;
        if ((rc = ResizeNearest(input, made.image, 2.0, 0.0)) != kAdvancedOk) return rc;
        *scale = 2;
    } else {
        // Rounding up keeps the last column and row of an odd size: 101 pixels give 51, the last
        // taken from pixel 100.
        if ((rc = MakePacked(&made.image, input, input.bitsPerPixel, (w + 1) / 2, (h + 1) / 2, dpi / 2)) !=
            kAdvancedOk)
            return rc;
        if ((rc = ResizeNearest(input, made.image, 0.5, 0.25)) != kAdvancedOk) return rc;
        *scale = 0.5;
    }
    *copy = made.Release();
    *resized = true;
    return kAdvancedOk;
}

int32_t GetBackgroundData(const OnxipImageInfo& input, uint8_t* background) {
    // background is left unwritten here. CancelBackground does not pass this code on; it carries
    // on with a row of zeros.
    if (input.height < static_cast<uint32_t>(kBackgroundRows)) return kAdvancedLowResolution;
    const size_t n = input.bytesPerLine;
    std::vector<uint32_t> sum(n, 0);
    for (int32_t r = 0; r < kBackgroundRows; ++r) {
        const uint8_t* row = RowOf(input, static_cast<uint32_t>(r));
        for (size_t i = 0; i < n; ++i) sum[i] += row[i];
    }
    for (size_t i = 0; i < n; ++i) background[i] = static_cast<uint8_t>(sum[i] >> 4);
    return kAdvancedOk;
}

int32_t CancelBackground(const OnxipImageInfo& input, OnxipImageInfo* output) {
    Made made;
    made.image = input;
    // The copied pointer belongs to the input and must not reach the destructor. The copied stride
    // and dataSize stay in use, so dataSize has to cover bytesPerLine times height.
    made.image.data = nullptr;
    uint32_t t0 = plat::GetTickCount();
    if (OnxipCommonAllocMem(&made.image.data, input.dataSize) != ONXIP_OK || !made.image.data) {
        made.image.data = nullptr;
        return kAdvancedNoMemory;
    }
    plat::OutputDebugFormat("\t\tOnxipCommonAllocMem took %ums,\n", Since(t0));
    const size_t n = input.bytesPerLine;
    std::vector<uint8_t> background(n, 0);
    // Too few rows for a background: nothing is subtracted.
    t0 = plat::GetTickCount();
    if (GetBackgroundData(input, background.data()) != kAdvancedOk) std::fill(background.begin(), background.end(), 0);
    plat::OutputDebugFormat("\t\tGetBackgroundData took %ums,\n", Since(t0));
    t0 = plat::GetTickCount();
    for (uint32_t y = 0; y < input.height; ++y)
        SubtractRow(RowOf(input, y), background.data(), n, RowOf(made.image, y));
    plat::OutputDebugFormat("\t\tCacel process took %ums,\n", Since(t0));
    *output = made.Release();
    return kAdvancedOk;
}

int32_t OverScanImage(OnxipImageInfo* output, const OnxipImageInfo& input) {
    Made made;
    // Input pixel (x, y) lands at (x + 16, y + 16). The scale that GetAnalyticalImage reports does
    // not include this shift.
    const uint32_t border = kOverScanBorder;
    if (int32_t rc = MakePacked(&made.image, input, input.bitsPerPixel, input.width + 2ull * border,
                                input.height + 2ull * border, input.dpi))
        return rc;
    // Only the border is cleared: the rows of the input overwrite the rest.
    const size_t pixel = input.bitsPerPixel / 8;
    // Counted from the width, not the stride, so padding at the end of an input row is not copied
    // into the border.
    const size_t bytes = pixel * input.width;
    const size_t stride = made.image.bytesPerLine, side = border * pixel;
    std::memset(made.image.data, 0, stride * border);
    for (uint32_t y = 0; y < input.height; ++y) {
        uint8_t* row = RowOf(made.image, y + border);
        std::memset(row, 0, side);
        std::memcpy(row + side, RowOf(input, y), bytes);
        // Packed rows leave exactly the right border: 100 colour pixels make a stride of 396, less
        // 48 and 300, which is 48.
        std::memset(row + side + bytes, 0, stride - side - bytes);
    }
    const size_t below = stride * (input.height + border);
    std::memset(static_cast<uint8_t*>(made.image.data) + below, 0, made.image.dataSize - below);
    *output = made.Release();
    return kAdvancedOk;
}

int32_t GetMaxImage(const OnxipImageInfo& input, OnxipImageInfo* output) {
    Made made;
    uint32_t t0 = plat::GetTickCount();
    // Each input pixel is read as three bytes, so the input must be 24-bit; GetAnalyticalImage
    // checks that before calling.
    if (int32_t rc = MakePacked(&made.image, input, 8, input.width, input.height, input.dpi)) return rc;
    plat::OutputDebugFormat("\t\tOnxipCommonAllocMem took %ums,\n", Since(t0));
    t0 = plat::GetTickCount();
    for (uint32_t y = 0; y < input.height; ++y) MaxOfThree(RowOf(input, y), input.width, RowOf(made.image, y));
    plat::OutputDebugFormat("\t\tGetting Max took %ums,\n", Since(t0));
    *output = made.Release();
    return kAdvancedOk;
}

int32_t GetAnalyticalImage(OnxipImageInfo* analysis, const OnxipImageInfo& input, uint32_t pageFlags, double* scale,
                           bool* made) {
    *made = false;
    *scale = 1.0;
    // The step times go to the debug channel (stderr, when
    // KORVANE_DEBUG_OUTPUT is set), not to the standard output: the plug-in
    // runs in the scanning application's process, whose standard output may
    // carry the application's own data (a page written to a pipe).
    // 1-2. The resolution brought into 150-299 dpi.
    uint32_t t0 = plat::GetTickCount();
    // Declared at function level because source may refer to its pixels until the last step; they
    // are freed on return.
    Made resized;
    bool isResized = false;
    int32_t rc = ResizeImage(scale, &resized.image, input, &isResized);
    plat::OutputDebugFormat("\tResizeImage took %ums,\n", Since(t0));
    if (rc != kAdvancedOk) return rc;
    const OnxipImageInfo& source = isResized ? resized.image : input;

    // 3. Background cancelled, or a black border added.
    Made worked;
    t0 = plat::GetTickCount();
    if (pageFlags & kPageBackgroundCancel) {
        rc = CancelBackground(source, &worked.image);
        plat::OutputDebugFormat("\tCancelBackground took %ums,\n", Since(t0));
    } else {
        // Done after the resize, so the border is 16 analysis pixels at every scale; added before
        // a fourfold enlargement it would become 64.
        rc = OverScanImage(&worked.image, source);
        plat::OutputDebugFormat("\tOverScanImage took %ums,\n", Since(t0));
    }
    if (rc != kAdvancedOk) return rc;

    // 4. Colour reduced to the largest of its three bytes.
    if (worked.image.bitsPerPixel == 24) {
        Made grey;
        t0 = plat::GetTickCount();
        // Taken after the subtraction, which works per colour. With background (20, 60, 20), a
        // pixel (80, 60, 20) leaves (60, 0, 0) and so 60; taking the largest bytes first would
        // leave only 80 - 60 = 20.
        rc = GetMaxImage(worked.image, &grey.image);
        plat::OutputDebugFormat("\tGetMaxImage took %ums,\n", Since(t0));
        if (rc != kAdvancedOk) return rc;
        *analysis = grey.Release();
    } else {
        *analysis = worked.Release();
    }
    *made = true;
    return kAdvancedOk;
}

}  // namespace advanced
