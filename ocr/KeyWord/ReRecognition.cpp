/*
 * Runs recognition again on one rectangle of a text image and turns the outcome into character
 * records that the caller owns. Both reading functions narrow the image's own region for the
 * length of the driver call and pass a character set on only when it has entries. Reading an area
 * takes two steps: the request yields counts, and the pending result is then moved into arrays
 * allocated from those counts. Picking characters inside a rectangle runs no recognition and
 * copies records that already exist.
 */
#include "ocr/KeyWord/ReRecognition.h"

#include "ocr/Color/FigureText.h"
#include "ocr/base/EngineDrivers.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/ResultFree.h"
#include "ocr/base/ResultHandover.h"
#include "ocr/base/TrackedAlloc.h"

#include <cstring>

namespace {

// x goes into the low half and y into the high half: (3, 2) gives 0x00020003.
uint32_t Pack(uint16_t x, uint16_t y) { return static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16; }

// Sets the image's region to a rectangle for one call and puts the previous
// one back on every path.
class RegionScope {
public:
    // The members are initialised before the body runs, so the old corners are saved before they
    // are overwritten. The image must outlive the scope.
    RegionScope(OcrBitImage* image, const OcrBox& rect)
        : image_(image), start_(image->region_start), end_(image->region_end) {
        image->region_start = Pack(rect.x1, rect.y1);
        image->region_end = Pack(rect.x2, rect.y2);
    }
    ~RegionScope() {
        image_->region_start = start_;
        image_->region_end = end_;
    }
    RegionScope(const RegionScope&) = delete;
    RegionScope& operator=(const RegionScope&) = delete;

private:
    OcrBitImage* image_;
    uint32_t start_, end_;
};

// A set pointer with a count of 0 is no set and keeps the categories. With a set, 0x100003 becomes
// 0x100000: bits outside the mask still reach the recogniser.
uint32_t OptionWord(const DocumentOptions* options, const uint16_t* set, int32_t set_count) {
    uint32_t word = options->categories;
    if (set && set_count > 0) word &= ~kReRecognitionCategoryBits;
    return word;
}

}  // namespace

// count may be less than the array's length: a caller that fails midway passes the number of
// records made so far.
void vda_FreeChars(DocChar** chars, int32_t count) {
    if (!chars) return;
    for (int32_t i = 0; i < count; ++i) OCR_FREE(chars[i]);
    OCR_FREE(chars);
}

int vda_ocr_text3(OcrBitImage* image, const OcrBox* rect, const DocumentOptions* options, DocChar*** chars,
                  int32_t* count, const uint16_t* set, int32_t set_count) {
    *chars = nullptr;
    *count = 0;
    const uint32_t option = OptionWord(options, set, set_count);
    const uint32_t list_count = set && set_count > 0 ? static_cast<uint32_t>(set_count) : 0;
    OcrTextCounts counts{};
    uint32_t rc = 0;
    {
        // The inner block ends this scope right after the request, so the region is back before a
        // result is fetched.
        RegionScope region(image, *rect);
        rc = run_text_request(text_request_args(*image, 0, option, options->mode, nullptr, &counts,
                                                list_count ? set : nullptr, list_count));
    }
    DocChar** made = nullptr;
    int32_t n = 0;
    // Only the low 16 bits decide failure. A failed request skips to the test for no characters
    // below.
    if ((rc & 0xFFFF) == 0) {
        OcrResultSet result{};
        // Without arrays the pending result is still taken, into an empty set; its status is
        // ignored, as the call reports lack of memory either way.
        if (!alloc_result_arrays(counts, &result)) {
            free_result_buffers(nullptr, &counts);
            OcrResultSet empty{};
            take_pending_result(&empty);
            return kReRecognitionNoMemory;
        }
        const uint32_t taken = take_pending_result(&result);
        if ((taken & 0xFFFF) != 0) {
            free_result_buffers(&result, &counts);
            return static_cast<int>(taken);
        }
        if (result.char_count > 0) {
            made = static_cast<DocChar**>(OCR_CALLOC(result.char_count, sizeof(DocChar*)));
            if (!made) {
                free_result_buffers(&result, &counts);
                return kReRecognitionNoMemory;
            }
        }
        for (uint32_t i = 0; i < result.char_count; ++i) {
            const OcrCharResult& r = result.chars[i];
            // Judged by the first candidate alone. Skipped characters make n smaller than
            // char_count, which is why a second, exact array follows.
            if (char_code_kind(r.candidates[0].code) != 1) continue;
            auto* c = static_cast<DocChar*>(OCR_CALLOC(1, sizeof(DocChar)));
            if (!c) {
                vda_FreeChars(made, n);
                free_result_buffers(&result, &counts);
                return kReRecognitionNoMemory;
            }
            static_assert(sizeof(r.candidates) == sizeof(c->result));
            std::memcpy(c->result, r.candidates, sizeof(c->result));
            c->result_word = static_cast<uint32_t>(r.confidence);
            c->box = r.box;
            c->extent_box = r.second_box;
            made[n++] = c;
        }
        free_result_buffers(&result, &counts);
    }
    if (n == 0) {
        OCR_FREE(made);
        return 0;
    }
    // An array of exactly the records made.
    auto* exact = static_cast<DocChar**>(OCR_CALLOC(static_cast<size_t>(n), sizeof(DocChar*)));
    if (!exact) {
        vda_FreeChars(made, n);
        return kReRecognitionNoMemory;
    }
    // Only the pointers move, so freeing the first array leaves the records alive in the new one.
    std::memcpy(exact, made, sizeof(DocChar*) * static_cast<size_t>(n));
    OCR_FREE(made);
    *chars = exact;
    *count = n;
    return 0;
}

int vda_ocr_char3(OcrBitImage* image, const OcrBox* rect, const DocumentOptions* options, DocChar* out,
                  const uint16_t* set, int32_t set_count) {
    std::memset(out, 0, sizeof(DocChar));
    auto* candidates = static_cast<OcrCandidate*>(OCR_CALLOC(10, sizeof(OcrCandidate)));
    if (!candidates) return kReRecognitionNoMemory;
    OcrCharRequest request{};
    request.count = 10;
    request.candidates = candidates;
    const uint32_t option = OptionWord(options, set, set_count);
    const uint32_t list_count = set && set_count > 0 ? static_cast<uint32_t>(set_count) : 0;
    uint32_t rc = 0;
    {
        RegionScope region(image, *rect);
        rc = run_char_driver(
            CharDriverArgs{*image, 0, option, nullptr, &request, list_count ? set : nullptr, list_count, 1, nullptr});
    }
    // Here the whole code must be 0, not just its low half. Otherwise out stays zeroed and the
    // code goes back to the caller.
    if (rc == 0) {
        out->box = request.char_box;
        out->extent_box = request.region;
        out->result_word = static_cast<uint32_t>(request.confidence);
        static_assert(sizeof(OcrCandidate) * 10 == sizeof(out->result));
        std::memcpy(out->result, candidates, sizeof(out->result));
    }
    OCR_FREE(candidates);
    return static_cast<int>(rc);
}

int vda_MakeChars2(const OcrBox* rect, DocChar* const* chars, int32_t count, DocChar*** out, int32_t* out_count) {
    *out = nullptr;
    *out_count = 0;
    // Borders count as inside, so a character centred on an edge shared by two rectangles belongs
    // to both. Halves round down: x from 10 to 15 has its centre at 12.
    auto inside = [rect](const DocChar* c) {
        const int32_t cx = (c->box.x1 + c->box.x2) / 2;
        const int32_t cy = (c->extent_box.y1 + c->extent_box.y2) / 2;
        return cx >= rect->x1 && cx <= rect->x2 && cy >= rect->y1 && cy <= rect->y2;
    };
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) n += inside(chars[i]);
    if (n == 0) return 0;
    auto* picked = static_cast<DocChar**>(OCR_CALLOC(static_cast<size_t>(n), sizeof(DocChar*)));
    if (!picked) return kReRecognitionNoMemory;
    int32_t k = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (!inside(chars[i])) continue;
        auto* c = static_cast<DocChar*>(OCR_MALLOC(sizeof(DocChar)));
        if (!c) {
            vda_FreeChars(picked, k);
            return kReRecognitionNoMemory;
        }
        std::memcpy(c, chars[i], sizeof(DocChar));
        picked[k++] = c;
    }
    // Only the left edge is compared, so if rect spans two lines their characters come out
    // interleaved.
    for (int32_t j = 0; j < n; ++j)
        for (int32_t m = j + 1; m < n; ++m)
            if (picked[m]->box.x1 < picked[j]->box.x1) {
                DocChar* t = picked[j];
                picked[j] = picked[m];
                picked[m] = t;
            }
    *out = picked;
    *out_count = n;
    return 0;
}
