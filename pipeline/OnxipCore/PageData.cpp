// Page data: the page record, the endorser copy, the attached block and the
// images of the page's streams, set and read through the page exports; the
// grey image made on demand; the page exports themselves.
#include "pipeline/OnxipCore/CoreInternal.h"
#include "pipeline/OnxipCore/Page.h"
#include "pipeline/OnxipCore/PageInternal.h"
#include "pipeline/OnxipCore/Pipeline.h"
#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "pipeline/include/OnxipCore.h"
#include "platform/kernel/Thread.h"

#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif
#include <new>
#include <string>

namespace onxip::core {

namespace {

// The low 16 flag bits belong to the host; the upper 16 stay as the page has them. With 0x00030001
// stored and 0xFFFF0002 coming in, StoreRecord keeps 0x00030002.
constexpr uint32_t kHostFlagBits = 0x0000FFFF;

// ONXIP_IMAGE_FREE is a marker in pointer form, not a record, so code must pass this test before
// it reads through an image pointer.
bool IsGiven(const OnxipImageInfo* image) { return image && image != ONXIP_IMAGE_FREE; }

// The block arrives as an untyped pointer, so its leading size word is copied out rather than read
// through a cast, which would assume alignment and type.
uint32_t ReadSizeWord(const void* block) {
    uint32_t size = 0;
    std::memcpy(&size, block, sizeof(size));
    return size;
}

// Bytes per line of raw pixels: packed length plus alignment - 1, rounded
// down to a multiple of the alignment.
uint32_t ComputeBytesPerLine(uint32_t width, uint32_t bitsPerPixel, uint32_t alignment) {
    // Zero would divide by zero two lines below; it counts as 1, meaning no padding.
    if (alignment == 0) alignment = 1;
    // The product is taken in 64 bits because width times depth can pass 32. 101 pixels of 24 bits
    // with alignment 4 give 303 packed bytes, 306 after adding 3, and 304 once rounded down.
    const uint64_t line = (static_cast<uint64_t>(width) * bitsPerPixel + 7) / 8 + alignment - 1;
    return static_cast<uint32_t>(line / alignment * alignment);
}

// Checks of both page-data directions: page id, stream, record sizes and the
// kind, choosing one when it is negative.
int32_t CheckPageDataArgs(const Core& core, uint32_t pageId, uint32_t pageInfoSize, bool pageInfoGiven,
                          uint32_t stream, int32_t* kind, const OnxipImageInfo* image, const char* caller,
                          Page** out) {
    // The out pointer and a chosen kind are written at the end, so a refused call leaves both as
    // the caller had them.
    Page* page = nullptr;
    int32_t rc = CheckPageId(core, pageId, caller, &page);
    if (rc != ONXIP_OK) return rc;
    if (stream >= kPageStreams) {
        OnxLog(ONXLOG_ERROR, "%s stream=%u", caller, stream);
        return ONXIP_ERR_INVALID_ARG;
    }
    // A record of another size is refused before a field of it is used, since StoreRecord and
    // FillRecord assume this exact layout.
    if (pageInfoGiven && pageInfoSize != kOnxipPageInfoSize) return ONXIP_ERR_RECORD_SIZE;
    if (IsGiven(image)) {
        if (*kind == ONXIP_KIND_NONE) {
            OnxLog(ONXLOG_ERROR, "%s image-kind=%u", caller, static_cast<uint32_t>(*kind));
            return ONXIP_ERR_INVALID_ARG;
        }
        if (image->size != kOnxipImageInfoSize) return ONXIP_ERR_RECORD_SIZE;
    }
    if (*kind >= kImageKinds) {
        OnxLog(ONXLOG_ERROR, "%s image-kind=%u", caller, static_cast<uint32_t>(*kind));
        return ONXIP_ERR_INVALID_ARG;
    }
    // A negative kind asks for the lowest kind that either has an image or is marked in the
    // stream's output mask. With no images and a mask of 6, bits 1 and 2 are set and kind 1 is
    // chosen. The choice can therefore name a kind whose image does not exist yet.
    if (*kind < 0) {
        const PageStream& s = page->streams[stream];
        const uint32_t mask = page->record.streams[stream].outputKindMask;
        int chosen = -1;
        for (int k = 0; k < kImageKinds && chosen < 0; ++k)
            if (s.images[k] || (mask & (1u << k))) chosen = k;
        if (chosen < 0) {
            OnxLog(ONXLOG_ERROR, "%s page=0x%08X stream=%d kind=%d ec=0x%08X", caller, pageId,
                   static_cast<int>(stream), *kind, ONXIP_ERR_NO_IMAGE);
            return ONXIP_ERR_NO_IMAGE;
        }
        *kind = chosen;
    }
    *out = page;
    return ONXIP_OK;
}

// Stores the "Set" fields of the host's record.
void StoreRecord(Page& page, const OnxipPageInfo& in) {
    // Identity and bookkeeping fields such as the page id and creation time are left out on
    // purpose: what the host writes there has no effect, and FillRecord supplies them from the
    // page.
    OnxipPageInfo& r = page.record;
    r.flags = (r.flags & ~kHostFlagBits) | (in.flags & kHostFlagBits);
    r.word8 = in.word8;
    r.hostPageKey = in.hostPageKey;
    std::memcpy(r.words16, in.words16, sizeof(r.words16));
    r.side = in.side;
    std::memcpy(r.bytes61, in.bytes61, sizeof(r.bytes61));
    r.splitKind = in.splitKind;
    std::memcpy(r.bytes64, in.bytes64, sizeof(r.bytes64));
    r.patchCode = in.patchCode;
    r.byte70 = in.byte70;
    r.morePagesFollow = in.morePagesFollow;
    r.twoTransfers = in.twoTransfers;
    // A phase outside 0..7 is not stored and does not fail the call.
    page.SetPhase(in.phase, "Core::SetPageData");
    // The attached block is taken over; one it replaces is freed.
    if (page.attachedData != in.attachedData) {
        // The pointers differ here. A host that passes back the block it got from a read skips
        // both lines, so a block still in use is not freed. Passing null drops the page's block.
        OnxipCommonFreeMem(page.attachedData);
        page.attachedData = in.attachedData;
    }
    r.resultCode = in.resultCode;
    r.word88 = in.word88;
    std::memcpy(r.bytes104, in.bytes104, sizeof(r.bytes104));
    r.pendingOutputPages = in.pendingOutputPages;
    std::memcpy(r.bytes126, in.bytes126, sizeof(r.bytes126));
    r.word136 = in.word136;
    // These entries carry the output kind masks. CheckPageDataArgs has already run by now, so a
    // negative kind in the same call was resolved with the previous masks, not with these.
    std::memcpy(r.streams, in.streams, sizeof(r.streams));
}

// Fills the "Get" fields of the host's record (the endorser is done apart).
void FillRecord(const Page& page, OnxipPageInfo* out) {
    // The whole-record assignment below overwrites the host's size word and endorser pointer, so
    // both are saved first and put back after it.
    OnxipEndorserInfo* const endorser = out->endorser;
    const uint32_t size = out->size;
    *out = page.record;
    out->size = size;
    out->endorser = endorser;
    // Phase, attached block, id and creation time live in the page itself, not in the stored
    // record, and must be set after the assignment or the record's own values would show through.
    out->phase = page.Phase();
    out->attachedData = page.attachedData;
    out->pageId = page.id;
    std::memset(out->reserved74, 0, sizeof(out->reserved74));
    std::memset(out->reserved164, 0, sizeof(out->reserved164));
    out->createdMs = page.createdMs;
}

// Keeps a private copy of the host's endorser block, allocated on first use and overwritten on
// later calls. The host's block is not kept, so the host may reuse it after the call.
int32_t StoreEndorser(Page& page, const void* block, const char* caller) {
    if (ReadSizeWord(block) != kOnxipEndorserInfoSize) return ONXIP_ERR_RECORD_SIZE;
    const auto* bytes = static_cast<const uint8_t*>(block);
    // An empty text means no endorser: the page's copy is released and the pointer cleared, which
    // GetPageData then reports as a zeroed block.
    if (bytes[kOnxipEndorserTextOffset] == 0) {
        OnxipCommonFreeMem(page.endorser);
        page.endorser = nullptr;
        return ONXIP_OK;
    }
    if (!page.endorser) {
        void* mem = nullptr;
        if (OnxipCommonAllocMem(&mem, kOnxipEndorserInfoSize) != ONXIP_OK || !mem) {
            OnxLog(ONXLOG_ERROR, "%s endorser no-memory", caller);
            return ONXIP_ERR_NO_MEMORY;
        }
        page.endorser = mem;
    }
    std::memcpy(page.endorser, block, kOnxipEndorserInfoSize);
    return ONXIP_OK;
}

// The bytes a raw image's loops read: every line but the last at the
// line stride, the last one packed.
uint64_t RawBytesNeeded(const OnxipImageInfo& image) {
    // Width 10 at 1 bit packs into 2 bytes; with a stride of 4 and 3 lines the need is 4 * 2 + 2 =
    // 10 bytes, not 12. The height must be at least 1, since height - 1 would wrap at zero;
    // SetImage checks that first.
    const uint64_t packed = (static_cast<uint64_t>(image.width) * image.bitsPerPixel + 7) / 8;
    return static_cast<uint64_t>(image.bytesPerLine) * (image.height - 1) + packed;
}

// Removes or replaces one image of a stream. The kind selects the slot when removing. A given
// image goes to the slot its format and depth call for, so a raw 24-bit image passed with the grey
// kind still lands in the colour slot. The checks come before the first change to the page.
int32_t SetImage(Page& page, uint32_t stream, int32_t kind, OnxipImageInfo* image, const char* caller) {
    PageStream& s = page.streams[stream];
    if (!IsGiven(image)) {
        // Removing an image that is not there counts as success.
        if (!s.images[kind]) return ONXIP_OK;
        if (kind == ONXIP_KIND_GRAY && !s.images[ONXIP_KIND_COLOR]) OnxLog(ONXLOG_WARNING, "%s no-color-image", caller);
        Image* old = s.images[kind];
        // The two ways of removing differ in who owns the pixels: the marker has the page free
        // them, while a null image drops the slot without a call to FreeData.
        if (image == ONXIP_IMAGE_FREE) old->FreeData();
        delete old;
        s.images[kind] = nullptr;
        // The mask bit follows the slot; each place that fills or clears a slot here updates both.
        s.presentMask &= ~(1u << kind);
        return ONXIP_OK;
    }
    if (!image->data || image->dataSize == 0) {
        OnxLog(ONXLOG_ERROR, "%s data=0x%p size=%u", caller, image->data, image->dataSize);
        return ONXIP_ERR_INVALID_ARG;
    }
    // Size, resolution and depth are demanded of raw pixels alone. For format 1 they can be zero,
    // as ConvertSourceImage takes them from the JPEG header.
    if (image->format == 0) {
        if (image->bitsPerPixel == 0 || image->dpi == 0 || image->width == 0 || image->height == 0) {
            OnxLog(ONXLOG_ERROR, "%s bpp=%u dpi=%u width=%u height=%u", caller, image->bitsPerPixel, image->dpi,
                   image->width, image->height);
            return ONXIP_ERR_INVALID_ARG;
        }
        if (image->alignment < 1 || image->alignment > 4) {
            OnxLog(ONXLOG_ERROR, "%s alignment=%u", caller, image->alignment);
            return ONXIP_ERR_INVALID_ARG;
        }
    }
    int target;
    // A JPEG is filed as colour before its channels are known. A one-channel JPEG thus becomes an
    // 8-bit image in the colour slot once decoded, which is why MakeGrayPixels also accepts 8-bit
    // sources.
    if (image->format == 1) {
        if (image->bitsPerPixel != 0 && image->bitsPerPixel != 24) {
            OnxLog(ONXLOG_UNEXPECTED, "%s image-kind=%d bpp=%d", caller, kind, image->bitsPerPixel);
            return ONXIP_ERR_IMAGE_FORMAT;
        }
        target = ONXIP_KIND_COLOR;
    } else if (image->format == 0 && image->bitsPerPixel == 24) {
        target = ONXIP_KIND_COLOR;
    } else if (image->format == 0 && image->bitsPerPixel == 8) {
        target = ONXIP_KIND_GRAY;
    } else if (image->format == 0 && image->bitsPerPixel == 1) {
        target = ONXIP_KIND_MONO;
    } else {
        return ONXIP_ERR_IMAGE_FORMAT;
    }
    uint32_t bytesPerLine = image->bytesPerLine;
    if (image->format == 0) {
        // A stride of zero asks for it to be worked out from width, depth and alignment; a stride
        // given by the host is used as it is.
        if (bytesPerLine == 0) bytesPerLine = ComputeBytesPerLine(image->width, image->bitsPerPixel, image->alignment);
        // The lines must lie inside the buffer the record names: the page's
        // loops read them all.
        OnxipImageInfo check = *image;
        // The stride goes into a local copy for the check, so a refused call leaves the host's
        // record unchanged.
        check.bytesPerLine = bytesPerLine;
        if (RawBytesNeeded(check) > image->dataSize) {
            OnxLog(ONXLOG_ERROR, "%s width=%u height=%u bpl=%u size=%u", caller, image->width, image->height,
                   bytesPerLine, image->dataSize);
            return ONXIP_ERR_INVALID_ARG;
        }
    }
    // An existing slot object is reused and its old pixels freed, unless the host passes the very
    // buffer the slot holds, as after a read, change and write back. Freeing it then would leave
    // the slot pointing at released memory.
    Image* slot = s.images[target];
    if (!slot) {
        slot = new (std::nothrow) Image;
        if (!slot) {
            OnxLog(ONXLOG_ERROR, "%s no-memory", caller);
            return ONXIP_ERR_NO_MEMORY;
        }
    } else if (slot->data != image->data) {
        slot->FreeData();
    }
    // The host sees the computed stride in its own record, but not before the last check and the
    // slot allocation have succeeded.
    if (image->format == 0) image->bytesPerLine = bytesPerLine;
    slot->format = image->format;
    slot->bitsPerPixel = image->bitsPerPixel;
    slot->alignment = image->alignment;
    slot->margin = image->margin;
    slot->dpi = image->dpi;
    slot->userWord = image->userWord;
    slot->width = image->width;
    slot->height = image->height;
    slot->bytesPerLine = image->bytesPerLine;
    slot->dataSize = image->dataSize;
    // The pointer is taken over, not the bytes: from here on the page uses and frees the host's
    // buffer, so it must come from the allocator that OnxipCommonFreeMem serves.
    slot->data = image->data;
    s.images[target] = slot;
    s.presentMask |= 1u << target;
    return ONXIP_OK;
}

}  // namespace

// ---- Grey image.

namespace {

// Weights of the grey conversion: (77 r + 150 g + 29 b) >> 8.
constexpr uint32_t kGrayWeightR = 77, kGrayWeightG = 150, kGrayWeightB = 29;

// Converts the pixels from `from` to the end of the row, so it can finish a row the vector loop
// began. The weights add up to 256, so white stays 255; red 200, green 100, blue 50 sum to 31850
// and give 124.
void GrayFromColorRow(const uint8_t* s, uint8_t* d, uint32_t from, uint32_t width) {
    for (uint32_t x = from; x < width; ++x)
        d[x] = static_cast<uint8_t>((kGrayWeightR * s[3 * x] + kGrayWeightG * s[3 * x + 1] + kGrayWeightB * s[3 * x + 2]) >> 8);
}

#if defined(__x86_64__) || defined(__i386__)
// Sixteen pixels a step: the three channels of 48 bytes gathered by byte
// shuffles, weighted in 16-bit lanes (the sum stays below 65536), the same
// bytes as the plain loop.
struct GrayShuffleMasks {
    // The aligned load in GrayFromColorRowSsse3 faults on an address that is not a multiple of 16,
    // so the alignment must stay.
    alignas(16) uint8_t m[3][3][16];  // [channel][source register][lane]
    GrayShuffleMasks() {
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                for (int j = 0; j < 16; ++j) {
                    // Channel c of pixel j is byte 3j + c of the 48. For green of pixel 5 that is
                    // byte 16, so register 1 gets index 0 and registers 0 and 2 get 0x80, which
                    // makes the shuffle write a zero there.
                    const int at = 3 * j + c;
                    m[c][r][j] = at / 16 == r ? static_cast<uint8_t>(at % 16) : 0x80;
                }
    }
};
const GrayShuffleMasks g_grayShuffleMasks;

// The target attribute allows SSSE3 in this function alone, so the caller must check the processor
// first. Returns how many pixels were done, a multiple of 16: a width of 100 gives 96 and leaves 4
// to the plain loop.
__attribute__((target("ssse3"))) uint32_t GrayFromColorRowSsse3(const uint8_t* s, uint8_t* d, uint32_t width) {
    const GrayShuffleMasks& k = g_grayShuffleMasks;
    __m128i masks[3][3];
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) masks[c][r] = _mm_load_si128(reinterpret_cast<const __m128i*>(k.m[c][r]));
    const __m128i zero = _mm_setzero_si128();
    const __m128i wr = _mm_set1_epi16(kGrayWeightR), wg = _mm_set1_epi16(kGrayWeightG),
                  wb = _mm_set1_epi16(kGrayWeightB);
    uint32_t x = 0;
    // Full steps only: each reads exactly 48 source bytes and writes 16, so nothing beyond the row
    // is touched even when the buffer ends with it.
    for (; x + 16 <= width; x += 16) {
        const uint8_t* p = s + 3 * static_cast<size_t>(x);
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        const __m128i a2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
        __m128i ch[3];
        // Each lane gets its byte from one of the three registers and zeros from the other two, so
        // OR joins them without mixing.
        for (int c = 0; c < 3; ++c)
            ch[c] = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a0, masks[c][0]), _mm_shuffle_epi8(a1, masks[c][1])),
                                 _mm_shuffle_epi8(a2, masks[c][2]));
        // Bytes are widened with zeros and weighted in 16 bits. The largest sum, 255 * 256 =
        // 65280, would be negative as a signed value, so the shift has to be the logical one.
        const __m128i lo = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(ch[0], zero), wr),
                                        _mm_mullo_epi16(_mm_unpacklo_epi8(ch[1], zero), wg)),
                          _mm_mullo_epi16(_mm_unpacklo_epi8(ch[2], zero), wb)),
            8);
        const __m128i hi = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(ch[0], zero), wr),
                                        _mm_mullo_epi16(_mm_unpackhi_epi8(ch[1], zero), wg)),
                          _mm_mullo_epi16(_mm_unpackhi_epi8(ch[2], zero), wb)),
            8);
        // After the shift each lane is at most 255, so the saturating pack narrows without
        // changing a value.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(lo, hi));
    }
    return x;
}
#endif

}  // namespace

// Converts 24-bit rows with separate strides for source and target. Each row is handed to the
// vector loop where the processor has it, and the plain loop completes whatever is left, down to
// the full row.
void GrayFromColor(const uint8_t* src, uint32_t srcStride, uint8_t* dst, uint32_t dstStride, uint32_t width,
                   uint32_t height) {
#if defined(__x86_64__) || defined(__i386__)
    // The processor is asked once, on the first call, and the answer is reused.
    static const bool shuffle = __builtin_cpu_supports("ssse3");
#endif
    for (uint32_t y = 0; y < height; ++y) {
        // The row offset is widened before multiplying, since row times stride can exceed 32 bits
        // on large images.
        const uint8_t* s = src + static_cast<size_t>(y) * srcStride;
        uint8_t* d = dst + static_cast<size_t>(y) * dstStride;
        uint32_t from = 0;
#if defined(__x86_64__) || defined(__i386__)
        if (shuffle) from = GrayFromColorRowSsse3(s, d, width);
#endif
        GrayFromColorRow(s, d, from, width);
    }
}

// The same arithmetic as GrayFromColor without the vector step, on any processor: both give
// identical bytes for the same input.
void GrayFromColorPlain(const uint8_t* src, uint32_t srcStride, uint8_t* dst, uint32_t dstStride, uint32_t width,
                        uint32_t height) {
    for (uint32_t y = 0; y < height; ++y)
        GrayFromColorRow(src + static_cast<size_t>(y) * srcStride, dst + static_cast<size_t>(y) * dstStride, 0, width);
}

namespace {

// The grey pixels of `source` into a fresh buffer of `gray`'s geometry.
int32_t MakeGrayPixels(const Image& source, Image* gray) {
    uint32_t grayStride = 0;
    uint32_t size = 0;
    void* data = nullptr;
    // Depth 8 and the 1 and 3 after it match the depth, alignment and margin CreateGrayImage puts
    // in the image; change them together.
    const int32_t rc = OnxipCommonAllocMemImage(static_cast<int32_t>(gray->height), static_cast<int32_t>(gray->width),
                                                8, 1, 3, &grayStride, &size, &data);
    // A success code without a buffer is treated as out of memory.
    if (rc != ONXIP_OK || !data) return rc != ONXIP_OK ? rc : ONXIP_ERR_NO_MEMORY;
    if (source.bytesPerLine < 3 * grayStride)
        OnxLog(ONXLOG_ERROR, "%s c_bpl=%d g_bpl=%d", "Core::CreateGrayImage", source.bytesPerLine, grayStride);
    const auto* src = static_cast<const uint8_t*>(source.data);
    auto* dst = static_cast<uint8_t*>(data);
    if (source.bitsPerPixel == 24) {
        GrayFromColor(src, source.bytesPerLine, dst, grayStride, gray->width, gray->height);
    } else if (source.bitsPerPixel == 8) {
        // Copied line by line because the two strides can differ.
        for (uint32_t y = 0; y < gray->height; ++y)
            std::memcpy(dst + static_cast<size_t>(y) * grayStride, src + static_cast<size_t>(y) * source.bytesPerLine,
                        grayStride);
    }
    gray->bytesPerLine = grayStride;
    gray->dataSize = size;
    gray->data = data;
    return ONXIP_OK;
}

}  // namespace

// Fills the stream's grey slot from its colour image, or from the source image when there is no
// colour. The caller holds the page lock; passing it in `lock` permits releasing it during the
// conversion, and null keeps it held throughout.
int32_t CreateGrayImage(Page* page, uint32_t stream, uint32_t flags, PageLock* lock) {
    static const char* const kFn = "Core::CreateGrayImage";
    PageStream& s = page->streams[stream];
    Image* source = s.images[ONXIP_KIND_COLOR];
    if (!source || !source->data) source = s.images[ONXIP_KIND_SOURCE];
    if (!source || !source->data) {
        OnxLog(ONXLOG_ERROR, "%s page=0x%08X stream=%d ec=0x%08X", kFn, page->id, static_cast<int>(stream),
               ONXIP_ERR_NO_IMAGE);
        return ONXIP_ERR_NO_IMAGE;
    }
    // Decoding happens inside the slot's Image object, so `source` stays valid and describes raw
    // pixels afterwards.
    if (source->format == 1) {
        const int32_t rc = source->ConvertSourceImage();
        if (rc != ONXIP_OK) return rc;
    }
    // A reference to the slot, not a copy of the pointer: later tests through it see what the
    // pipeline or another thread has put there.
    Image*& gray = s.images[ONXIP_KIND_GRAY];
    // This frees the pixels but keeps the object, so the slot can hold an Image without data. That
    // is why the tests below look at the data pointer as well.
    if (gray) gray->FreeData();
    s.presentMask &= ~(1u << ONXIP_KIND_GRAY);
    // A page in a pipeline first lets the pipeline's colour-dropout unit make
    // the grey image; its result is not used.
    if (page->pipeline) {
        Pipeline::CreateGrayImage(page, stream, flags != 0);
        Image* made = s.images[ONXIP_KIND_GRAY];
        if (made && made->data) return ONXIP_OK;
    }
    Image made;
    made.format = 0;
    made.bitsPerPixel = 8;
    made.alignment = 1;
    made.margin = 3;
    made.width = source->width;
    made.height = source->height;
    made.dpi = source->dpi;
    // A page in work, asked for by the worker that holds it, can be neither
    // deleted nor taken by another worker: its conversion, a pass over the
    // whole page, runs without the core's page lock, which every page call
    // of the other workers needs. What the page holds is checked again
    // afterwards.
    int32_t rc = ONXIP_ERR_NO_MEMORY;
    bool done = false;
    if (lock && page->Phase() == ONXIP_PHASE_PROC && page->run.busy &&
        page->run.workerThread == plat::GetCurrentThreadId()) {
        // A copy of the fields, sharing the pixel buffer. Once the lock is released the slot
        // object may be replaced, so the conversion works from this copy.
        const Image seen = *source;
        const Image* const seenSlot = source;
        lock->Release();
        rc = MakeGrayPixels(seen, &made);
        lock->Take();
        // The source is looked up again in the same order as at the start, as either slot may have
        // changed while the lock was free.
        Image* now = s.images[ONXIP_KIND_COLOR];
        if (!now || !now->data) now = s.images[ONXIP_KIND_SOURCE];
        const Image* grayNow = s.images[ONXIP_KIND_GRAY];
        // The slot comparison comes first because it also proves `now` is not null before its
        // fields are read. A grey image that has appeared meanwhile counts as a change too.
        const bool unchanged = now == seenSlot && now->data == seen.data && now->format == seen.format &&
                               now->width == seen.width && now->height == seen.height &&
                               now->bytesPerLine == seen.bytesPerLine && now->bitsPerPixel == seen.bitsPerPixel &&
                               !(grayNow && grayNow->data);
        // A failed conversion is also final: it skips the second attempt below and goes to the
        // error path.
        done = unchanged || rc != ONXIP_OK;
        if (!done) {
            // The page changed meanwhile: made again from what it holds now.
            made.FreeData();
            // Another caller has finished the grey image first; theirs stays and this one has been
            // freed.
            if (grayNow && grayNow->data) return ONXIP_OK;
            if (!now || !now->data) return ONXIP_ERR_NO_IMAGE;
            if (now->format == 1) {
                rc = now->ConvertSourceImage();
                if (rc != ONXIP_OK) return rc;
            }
            source = now;
            made.width = source->width;
            made.height = source->height;
            made.dpi = source->dpi;
        }
    }
    // Reached with the lock held, either because it was not released at all or because the page
    // changed and the work is repeated.
    if (!done) rc = MakeGrayPixels(*source, &made);
    if (rc != ONXIP_OK) {
        // An Image without data must not remain in the slot: GetPageData makes a grey image when
        // the slot is null, so an empty object would block later attempts.
        if (!(gray && gray->data)) {
            delete gray;
            gray = nullptr;
        }
        return rc;
    }
    if (!gray) {
        gray = new (std::nothrow) Image;
        if (!gray) {
            // Nothing but the local `made` refers to the new pixels yet, so they would leak here.
            made.FreeData();
            return ONXIP_ERR_NO_MEMORY;
        }
    }
    *gray = made;
    s.presentMask |= 1u << ONXIP_KIND_GRAY;
    return ONXIP_OK;
}

// ---- Set and get.

namespace {

// Stores the record first, then the endorser, then the image. The steps are not undone: if the
// endorser or the image is refused, the record fields already stored remain.
int32_t SetPageData(uint32_t pageId, const OnxipPageInfo* info, uint32_t stream, int32_t kind,
                    OnxipImageInfo* image) {
    static const char* const kFn = "Core::SetPageData";
    Core* core = TheCore();
    if (!core) return ONXIP_ERR_NOT_STARTED;
    PageLock lock(*core);
    Page* page = nullptr;
    int32_t rc = CheckPageDataArgs(*core, pageId, info ? info->size : 0, info != nullptr, stream, &kind, image, kFn,
                                   &page);
    if (rc != ONXIP_OK) return rc;
    if (info) {
        StoreRecord(*page, *info);
        if (info->endorser) {
            rc = StoreEndorser(*page, info->endorser, kFn);
            if (rc != ONXIP_OK) return rc;
        }
    }
    // With this kind the call updates the record alone and leaves the images as they are.
    if (kind == ONXIP_KIND_NONE) return ONXIP_OK;
    // With any other kind a null image is a removal, so a caller who wants to change just the
    // record must pass the none kind.
    return SetImage(*page, stream, kind, image, kFn);
}

// Reads the record, the endorser and one image under a single lock. A missing grey image is made
// on the way, so a read can change the page and take as long as a conversion.
int32_t GetPageData(uint32_t pageId, OnxipPageInfo* info, uint32_t stream, int32_t kind, OnxipImageInfo* image,
                    uint32_t grayFlags) {
    static const char* const kFn = "Core::GetPageData";
    Core* core = TheCore();
    if (!core) return ONXIP_ERR_NOT_STARTED;
    if (image == ONXIP_IMAGE_FREE) {  // a read needs a record to fill
        OnxLog(ONXLOG_ERROR, "%s image=0x%p", kFn, static_cast<void*>(image));
        return ONXIP_ERR_INVALID_ARG;
    }
    PageLock lock(*core);
    Page* page = nullptr;
    int32_t rc = CheckPageDataArgs(*core, pageId, info ? info->size : 0, info != nullptr, stream, &kind, image, kFn,
                                   &page);
    if (rc != ONXIP_OK) return rc;
    if (info) {
        // Checked before FillRecord writes, so a wrong endorser size leaves the host's record
        // untouched.
        if (info->endorser && ReadSizeWord(info->endorser) != kOnxipEndorserInfoSize) return ONXIP_ERR_RECORD_SIZE;
        FillRecord(*page, info);
        if (info->endorser) {
            auto* block = reinterpret_cast<uint8_t*>(info->endorser);
            if (page->endorser) {
                std::memcpy(block, page->endorser, kOnxipEndorserInfoSize);
            } else {
                // Without an endorser the host gets zeros with a valid size word. Passed back to a
                // set call, this block has the right size and an empty text, and so again means no
                // endorser.
                std::memset(block, 0, kOnxipEndorserInfoSize);
                std::memcpy(block, &kOnxipEndorserInfoSize, sizeof(uint32_t));
            }
            const char* text = reinterpret_cast<const char*>(block + kOnxipEndorserTextOffset);
            // The text may fill its field without a terminator, so its length is limited to the
            // rest of the block before it is logged.
            const std::string shown(text, strnlen(text, kOnxipEndorserInfoSize - kOnxipEndorserTextOffset));
            OnxLog(ONXLOG_TRACE, "%s adr=0x%p str=\"%s\"", kFn, static_cast<void*>(block), shown.c_str());
        }
    }
    if (!image) return ONXIP_OK;
    PageStream& s = page->streams[stream];
    // Two kinds have a substitute when their slot is empty: source falls back to colour and then
    // grey, and grey is made from colour or source. Other kinds fail with the no-image code.
    Image* found = s.images[kind];
    if (!found) {
        if (kind == ONXIP_KIND_SOURCE) {
            found = s.images[ONXIP_KIND_COLOR] ? s.images[ONXIP_KIND_COLOR] : s.images[ONXIP_KIND_GRAY];
        } else if (kind == ONXIP_KIND_GRAY) {
            rc = CreateGrayImage(page, stream, grayFlags, &lock);
            if (rc != ONXIP_OK) return rc;
            // Read again, because CreateGrayImage may have filled the slot itself, through the
            // pipeline or from another thread's work.
            found = s.images[ONXIP_KIND_GRAY];
        }
    }
    if (!found) {
        OnxLog(ONXLOG_ERROR, "%s page=0x%08X stream=%d kind=%d ec=0x%08X", kFn, pageId, static_cast<int>(stream), kind,
               ONXIP_ERR_NO_IMAGE);
        return ONXIP_ERR_NO_IMAGE;
    }
    if (!found->data || found->dataSize == 0) {
        OnxLog(ONXLOG_ERROR, "%s page=0x%08X stream=%d kind=%d data=0x%p size=%u ec=0x%08X", kFn, pageId,
               static_cast<int>(stream), kind, found->data, found->dataSize, ONXIP_ERR_NO_IMAGE);
        return ONXIP_ERR_NO_IMAGE;
    }
    image->format = found->format;
    image->bitsPerPixel = found->bitsPerPixel;
    image->alignment = found->alignment;
    image->margin = found->margin;
    image->dpi = found->dpi;
    image->userWord = found->userWord;
    image->width = found->width;
    image->height = found->height;
    image->bytesPerLine = found->bytesPerLine;
    image->dataSize = found->dataSize;
    // The host receives the page's own buffer, not a copy, so the pointer holds good only until
    // the page frees or replaces that image.
    image->data = found->data;
    return ONXIP_OK;
}

// Runs a page operation under the page lock after the started and id checks.
template <typename Op>
int32_t WithPage(uint32_t pageId, const char* caller, Op op) {
    Core* core = TheCore();
    if (!core) return ONXIP_ERR_NOT_STARTED;
    PageLock lock(*core);
    Page* page = nullptr;
    const int32_t rc = CheckPageId(*core, pageId, caller, &page);
    if (rc != ONXIP_OK) return rc;
    return op(*page);
}

}  // namespace

// Gives code inside the core a way to pass grey flags; the two read exports below use 0.
int32_t GetPageDataWithGray(uint32_t page, OnxipPageInfo* pageInfo, uint32_t stream, int32_t kind,
                            OnxipImageInfo* image, uint32_t grayFlags) {
    return GetPageData(page, pageInfo, stream, kind, image, grayFlags);
}

}  // namespace onxip::core

using namespace onxip::core;

// ---- Exports.

int32_t OnxipCreatePage(uint32_t* page) {
    // There is no page to look up yet, so this goes to the core directly instead of through
    // WithPage.
    Core* core = TheCore();
    return core ? core->CreatePage(page) : ONXIP_ERR_NOT_STARTED;
}

int32_t OnxipDeletePage(uint32_t page) {
    Core* core = TheCore();
    return core ? core->DeletePage(page) : ONXIP_ERR_NOT_STARTED;
}

int32_t OnxipSetPageParamInt32(uint32_t page, uint32_t id, int32_t value) {
    return WithPage(page, "Page::SetParamInt32", [&](Page& p) { return p.SetParamInt32(id, value); });
}

int32_t OnxipGetPageParamInt32(uint32_t page, uint32_t id, int32_t* value) {
    return WithPage(page, "Page::GetParamInt32", [&](Page& p) { return p.GetParamInt32(id, value); });
}

int32_t OnxipSetPageParamInt32Ex(uint32_t page, uint32_t stream, uint32_t id, int32_t value) {
    return WithPage(page, "Page::SetParamInt32Ex", [&](Page& p) { return p.SetParamInt32Ex(stream, id, value); });
}

int32_t OnxipGetPageParamInt32Ex(uint32_t page, uint32_t stream, uint32_t id, int32_t* value) {
    return WithPage(page, "Page::GetParamInt32Ex", [&](Page& p) { return p.GetParamInt32Ex(stream, id, value); });
}

int32_t OnxipSetPageParamStructEx(uint32_t page, uint32_t stream, uint32_t id, const void* block) {
    return WithPage(page, "Page::SetParamStructEx", [&](Page& p) { return p.SetParamStructEx(stream, id, block); });
}

int32_t OnxipGetPageParamStructEx(uint32_t page, uint32_t stream, uint32_t id, void** block) {
    return WithPage(page, "Page::GetParamStructEx", [&](Page& p) { return p.GetParamStructEx(stream, id, block); });
}

// The short form works on stream 0; the Ex form takes the stream from the caller.
int32_t OnxipSetPageData(uint32_t page, const OnxipPageInfo* pageInfo, int32_t kind, OnxipImageInfo* image) {
    return SetPageData(page, pageInfo, 0, kind, image);
}

int32_t OnxipSetPageDataEx(uint32_t page, const OnxipPageInfo* pageInfo, uint32_t stream, int32_t kind,
                           OnxipImageInfo* image) {
    return SetPageData(page, pageInfo, stream, kind, image);
}

int32_t OnxipGetPageData(uint32_t page, OnxipPageInfo* pageInfo, int32_t kind, OnxipImageInfo* image) {
    return GetPageData(page, pageInfo, 0, kind, image, 0);
}

int32_t OnxipGetPageDataEx(uint32_t page, OnxipPageInfo* pageInfo, uint32_t stream, int32_t kind,
                           OnxipImageInfo* image) {
    return GetPageData(page, pageInfo, stream, kind, image, 0);
}
