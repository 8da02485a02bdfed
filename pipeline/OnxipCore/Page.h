// Pages of the core: the page object with its record, streams, images and
// parameters, and the image operations the core runs on pages (grey image,
// JPEG decoding and raw normalisation, copy, trimming).
#pragma once

#include "pipeline/include/OnxipRecords.h"

#include <cstdint>

namespace onxip::core {

class Pipeline;

inline constexpr int kPageStreams = 3;
inline constexpr int kImageKinds = 5;
inline constexpr int kPageParams = 20;
inline constexpr int kStreamParams = 4;
inline constexpr int kStreamStructs = 3;

// An image held by a page: the image record's fields without the size word.
// The pixel buffer is OnxipCommon memory and belongs to the page.
struct Image {
    uint8_t format = 0;  // 0 raw pixels, 1 JPEG stream
    uint8_t bitsPerPixel = 0;
    uint8_t alignment = 0;
    uint8_t margin = 0;
    uint16_t dpi = 0;
    uint32_t userWord = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bytesPerLine = 0;
    uint32_t dataSize = 0;
    void* data = nullptr;

    // Decodes a JPEG image into raw pixels in place (the JPEG bytes are
    // freed), or packs the lines of a raw image. 0; 52 a stream that is not
    // JPEG or an unsupported depth, 34 no memory, 57 an undecodable stream,
    // 55 the JPEG library cannot be loaded, 36 another format.
    int32_t ConvertSourceImage();
    // A new image with the same fields and a copy of the pixels. 0, 35 null
    // out pointer, 34 no memory (no copy).
    static int32_t Copy(const Image* image, Image** copy);
    // Trims the image to height x width (0 keeps that dimension), packing
    // the lines in place. 0, or 35 when a size is larger than the image's.
    static int32_t AdjustSize(Image* image, uint32_t height, uint32_t width);
    // Frees the pixel buffer.
    void FreeData();
};

// One image stream of a page.
struct PageStream {
    uint32_t presentMask = 0;          // bit k while an image of kind k is held
    Image* images[kImageKinds] = {};   // kind 1 is never stored
    int32_t params[kStreamParams] = {};
    void* structs[kStreamStructs] = {};  // OnxipCommon copies of blocks that begin with their size
};

// What a pipeline keeps of a page while the page runs through it. The
// progress order lives in the record's word at offset 136, the previous and
// split page ids in its two pipeline words (96, 100), the time stamps in its
// timing block.
struct PageRun {
    int8_t splitCount = 0;      // 1 once the page was split
    uint8_t splitChild = 0;     // 1 for the page a split created
    uint32_t nextFlags = 0;     // bit 2: released without a next page
    uint8_t streamNumber = 0;   // 0 images serve all streams, 1-3 that stream only
    uint8_t dropoutPassed = 0;  // the page has passed the colour-dropout unit
    uint32_t thresholdWord = 0; // bit 0: per-stream copies from order 0x16B33
    uint32_t hostContext = 0;
    uint32_t pageDefaults[4] = {};
    uint8_t feed = 0;
    int8_t bgColor = 0;
    uint8_t busy = 0;           // a worker holds the page (it is not dropped, handed out or deleted)
    uint32_t workerThread = 0;  // the thread of the worker that took the page last
    uint32_t splitError = 0;    // a failed split, given to the page when it is processed
};

// A page: its record values, endorser copy, attached block, parameters,
// phase and streams.
class Page {
public:
    Page();
    // Frees the endorser copy, the attached block, the structure parameters
    // and every image with its pixels.
    ~Page();
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    // Changes the phase. 0 (also when unchanged), or 35 for a phase outside
    // 0..7 (logged at level 8).
    int32_t SetPhase(int8_t phase, const char* caller);
    int8_t Phase() const { return phase_; }

    // Page, stream and stream-structure parameters. 0; 35 bad id type,
    // stream or null out; 36 index out of range; 34 no memory for a copy.
    int32_t SetParamInt32(uint32_t id, int32_t value);
    int32_t GetParamInt32(uint32_t id, int32_t* value) const;
    int32_t SetParamInt32Ex(uint32_t stream, uint32_t id, int32_t value);
    int32_t GetParamInt32Ex(uint32_t stream, uint32_t id, int32_t* value) const;
    int32_t SetParamStructEx(uint32_t stream, uint32_t id, const void* block);
    int32_t GetParamStructEx(uint32_t stream, uint32_t id, void** block) const;

    OnxipPageInfo record{};          // the stored record fields (size, endorser and block unused)
    void* endorser = nullptr;        // OnxipCommon copy of the endorser block, or null
    void* attachedData = nullptr;    // the host's block, taken over
    PageStream streams[kPageStreams];
    int32_t params[kPageParams] = {};
    int slot = 0;                    // 1..50
    uint32_t serial = 0;
    uint32_t id = 0;
    Pipeline* pipeline = nullptr;    // set while the page belongs to a pipeline
    uint64_t createdMs = 0;
    PageRun run;

    // Copies the source page into the new page (a page of its own id): all
    // values, fresh copies of its blocks, no images, no list links. 0, or 34
    // when a block cannot be copied. Runs under the core's page lock.
    static int32_t Copy(Page* newPage, const Page* source);

private:
    int8_t phase_ = ONXIP_PHASE_NONE;
};

// The name of a phase ("Invalid" outside 0..7).
const char* PhaseName(int phase);

// Whether a page's phase gives an idle worker work: the page search takes
// a waiting page and drops gone and unfilled split ones. A page in work,
// finished, out of the list or waiting for its other side gives none.
inline bool MayBeTaken(const Page* page) {
    const int8_t phase = page->Phase();
    return phase != ONXIP_PHASE_PROC && phase != ONXIP_PHASE_DONE && phase != ONXIP_PHASE_NONE &&
           phase != ONXIP_PHASE_WAIT_NEXT;
}

class PageLock;

// Builds stream s's grey image anew from its colour image (decoding a JPEG
// source first). 0, 61 no source image, or the decoder's or allocator's
// result. Runs under the page lock; given the caller's `lock`, the
// conversion of a page a worker holds in work runs without it.
int32_t CreateGrayImage(Page* page, uint32_t stream, uint32_t flags, PageLock* lock = nullptr);

// The grey-conversion loop over plain pointers: each grey byte is
// (77 r + 150 g + 29 b) >> 8 of a 24-bit red, green, blue pixel (sixteen
// pixels a step where the processor has byte shuffles).
void GrayFromColor(const uint8_t* src, uint32_t srcStride, uint8_t* dst, uint32_t dstStride, uint32_t width,
                   uint32_t height);
// The same, one pixel at a time.
void GrayFromColorPlain(const uint8_t* src, uint32_t srcStride, uint8_t* dst, uint32_t dstStride, uint32_t width,
                        uint32_t height);

}  // namespace onxip::core
