// The barcode units "Barcode-1" and "Barcode-2": a private grey copy of the
// page turned upright, toned and freed of its grain (the median of each
// pixel and its four neighbours), binarised in up to three passes
// with falling thresholds, its codes handed to the data source.
#include "plugins/OnxipBarcode/Barcode.h"
#include "plugins/OnxipBarcode/UnitParams.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "platform/outside/OnxipShare/ImagePrimitives.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Barcode {

namespace {

// The unit's own order number tells the two barcode units apart; Process_Barcode compares it with
// the one whose turn it is.
constexpr uint32_t kOrderBarcode2 = 0x16AB8;
constexpr uint32_t kOrderBarcode1 = 0x1D000;
constexpr uint32_t kResultStructId = 0x17F;
constexpr uint32_t kImageDumpLevel = 0x400000;
// Negative results share byte70 of the page record with the code count, so they are stored as
// uint8_t (-1 becomes 255) and must be cast back to int8_t when read.
constexpr int8_t kNoResult = -1;
constexpr int8_t kBadResolution = -3;
constexpr size_t kRotationByte = 3;  // byte 67 of the page record

// Formats with only two conversions leave c unused, which snprintf permits; a longer tag is cut at
// 255 characters.
void Dump(uint32_t level, const OnxipImageInfo& image, const char* format, int a, int b, int c = 0) {
    char tag[256];
    std::snprintf(tag, sizeof tag, format, a, b, c);
    OnxLogImageRawEx(level, image.height, image.width, image.bytesPerLine, image.bitsPerPixel, image.dpi, image.data,
                     1, tag);
}

// The pixel pointer is left out on purpose of the packet's description; Process_Barcode passes
// pointers beside the packet, in image1Data and image2Data.
OnxipPacketImageInfo PacketImage(const OnxipImageInfo& i) {
    return {i.size, i.format, i.bitsPerPixel, i.alignment, i.margin, i.dpi, {0, 0}, i.userWord, i.width, i.height,
            i.bytesPerLine, i.dataSize, 0};
}

// Only the low byte of a positive value is kept, so 300 gives 44; zero and negative values give
// the fallback.
int32_t PassThreshold(int32_t value, int32_t fallback) { return value > 0 ? (value & 0xFF) : fallback; }

// What one call holds, released on every way out.
struct CallState {
    uint32_t page = 0;
    uint32_t stream = 0;
    OnxipPageInfo record{};
    OnxipImageInfo work{};        // the private copy
    bool holdsCopy = false;
    bool madeGrey = false;        // the unit made the page's grey image
    OnxipImageInfo image1{}, image2{};
    MonoMapping mapping{};
    // Owned by this call until the page record takes it; the pointer is then cleared so that the
    // destructor leaves the block alone.
    BarcodeResultList* list = nullptr;

    // Clearing the flag makes repeated calls harmless: the grey image is dropped as soon as the
    // private copy no longer needs it, and the destructor covers the early exits. Grey images that
    // this unit did not make stay on the page.
    void RemoveGrey() {
        if (!madeGrey) return;
        OnxipCommonSetPageData(page, nullptr, stream, ONXIP_KIND_GRAY, ONXIP_IMAGE_FREE);
        madeGrey = false;
    }
    // Runs on early returns too, before any mono image exists, so ReleaseMonoImages must accept
    // empty images and an empty mapping.
    ~CallState() {
        ReleaseMonoImages(&image2, &mapping, &image1);
        if (list) OnxipCommonFreeMem(list);
        RemoveGrey();
        if (holdsCopy && work.data) OnxipCommonFreeMem(work.data);
    }
};

}  // namespace

// Returns 1 when the unit has nothing to do on this page or cannot use its image; otherwise the
// status of the work, which is 0 even when no code was found. Up to step 7 an exit leaves the page
// record unwritten; from step 7 on the record is stored with a non-zero byte70.
int32_t Process_Barcode(uint32_t pipeline, uint32_t page, const OnxipIpunitEntry* unit,
                        const OnxipIpunitExtInfo* ext) {
    static const char* const kFn = "Barcode::Process_Barcode";
    const uint32_t stream = ext ? static_cast<uint32_t>(std::max<int8_t>(ext->stream, 0)) : 0;
    // 1.
    const int32_t flags = ReadNum(pipeline, ONXIP_PARAM_BARCODE_FLAGS, ext, 0);
    int32_t pageFlags = 0;
    if (OnxipCommonGetPageParamInt32(page, 0x0F83, &pageFlags) != ONXIP_OK) pageFlags = 0;
    // Exactly one of the two orders passes the check below, so the page is not recognised twice.
    // With flags 2 and page flags 1, order 0x16AB8 goes on and 0x1D000 returns 1; with either bit
    // missing it is the reverse. A null unit counts as 0x1D000.
    const bool secondWorks = (flags & 2) && (pageFlags & 1);
    const uint32_t order = unit ? unit->order : kOrderBarcode1;
    if (order != (secondWorks ? kOrderBarcode2 : kOrderBarcode1)) return 1;
    // 2.
    CodeList symbologies{}, directions{};
    ReadList(pipeline, ONXIP_PARAM_BARCODE_SYMBOLOGIES, ext, &symbologies);
    if (symbologies.count <= 0) return 1;
    // 3.
    if (ReadList(pipeline, ONXIP_PARAM_BARCODE_DIRECTIONS, ext, &directions) != ONXIP_OK) {
        // Without a readable direction list the search runs with the single direction code 1.
        directions.count = 1;
        directions.codes[0] = 1;
    }
    // 4.
    uint8_t p1 = 0, p2 = 0;
    // Besides ending the call when both are 0, these positions later decide which of the two mono
    // images is created.
    SymbologyPositions(symbologies, &p1, &p2);
    if (!p1 && !p2) return 1;
    // 5.
    CallState s;
    s.page = page;
    s.stream = stream;
    s.record.size = kOnxipPageInfoSize;
    int32_t rc = OnxipCommonGetPageData(page, &s.record, stream, ONXIP_KIND_NONE, nullptr);
    if (rc != ONXIP_OK) return rc;
    // A non-zero byte70 means that an earlier run already left its outcome here, be it a count or
    // a negative result. Stream 0 then stops; another stream goes on only with bit 0 of the page
    // flags and a non-zero parameter 0x10083 of its own.
    if (s.record.byte70 != 0) {
        if (stream == 0) return 1;
        int32_t own = 0;
        if (!(pageFlags & 1) || OnxipCommonGetPageParamInt32Ex(page, stream, 0x10083, &own) != ONXIP_OK || own == 0)
            return 1;
    }
    // 6.
    OnxipImageInfo grey{};
    grey.size = kOnxipImageInfoSize;
    if (OnxipCommonGetPageData(page, nullptr, stream, ONXIP_KIND_SOURCE, &grey) != ONXIP_OK) return 1;
    if (grey.bitsPerPixel == 24) {
        // A grey image already stored is freed first, so that the request below does not meet it.
        // The structure is cleared as well, to carry over no field of the 24-bit image.
        OnxipCommonSetPageData(page, nullptr, stream, ONXIP_KIND_GRAY, ONXIP_IMAGE_FREE);
        grey = OnxipImageInfo{};
        grey.size = kOnxipImageInfoSize;
        if (OnxipCommonGetPageDataEx(page, nullptr, stream, ONXIP_KIND_GRAY, &grey, 1) != ONXIP_OK) return 1;
        s.madeGrey = true;
    } else if (grey.bitsPerPixel != 8) {
        return 1;
    }
    // 7.
    if (grey.dpi < 200 || grey.dpi > 600) {
        OnxLog(ONXLOG_ERROR, "%s dpi=%d", kFn, grey.dpi);
        // Storing the negative result makes a later call for stream 0 stop at step 5. The limits
        // themselves are accepted: 200 and 600 go on, 199 and 601 end here.
        s.record.byte70 = static_cast<uint8_t>(kBadResolution);
        OnxipCommonSetPageData(page, &s.record, 0, ONXIP_KIND_NONE, nullptr);
        return 1;
    }
    int32_t status = ONXIP_OK;
    int32_t threshold = 0;
    // The loop body runs once; it lets a failure break out to step 18, where the page record is
    // still written.
    do {
        // 8.
        s.work = grey;
        // The geometry is kept but the pointer cleared, so the allocation gives the copy its own
        // pixels. Turning and toning work in place and would otherwise change the page's image.
        s.work.data = nullptr;
        s.work.dataSize = 0;
        status = OnxipCommonAllocImage(&s.work);
        if (status != ONXIP_OK) {
            OnxLog(ONXLOG_ERROR, "%s cannot-alloc-rotate-buffer", kFn);
            break;
        }
        s.holdsCopy = true;
        // The allocation sets dataSize itself, so the smaller size keeps the copy within both
        // buffers.
        std::memcpy(s.work.data, grey.data, std::min(s.work.dataSize, grey.dataSize));
        // 9.
        void* const before = s.work.data;
        OnxipShareTurnPageImage(&s.record, &s.work, s.record.bytes64[kRotationByte]);
        // A changed pointer is the sign that the turn produced a new buffer; the old one has no
        // other owner and is freed here. The grey source may be gone after this block, so
        // grey.data must not be read below.
        if (s.work.data != before) {
            OnxipCommonFreeMem(before);
            s.RemoveGrey();
        }
        // 10.
        Dump(kImageDumpLevel, s.work, "Barcode_1_%dx%d", s.work.width, s.work.height);
        // 11.
        const uint8_t* curve =
            ToneCurve(static_cast<uint8_t>(ReadNum(pipeline, ONXIP_PARAM_BARCODE_TONE_SHADOW, ext, 50)),
                      static_cast<uint8_t>(ReadNum(pipeline, ONXIP_PARAM_BARCODE_TONE_HIGHLIGHT, ext, 230)),
                      static_cast<uint16_t>(ReadNum(pipeline, ONXIP_PARAM_BARCODE_TONE_GAMMA, ext, 1000) % 10000));
        auto* px = static_cast<uint8_t*>(s.work.data);
        // A byte cannot exceed 255, so each lookup stays within the 256-byte curve. Padding at the
        // row ends is mapped too.
        for (uint32_t i = 0; i < s.work.dataSize; ++i) px[i] = curve[px[i]];
        Dump(kImageDumpLevel, s.work, "Barcode_2_%dx%d", s.work.width, s.work.height);
        // 12.
        OnxipImageInfo clean = s.work;
        clean.data = nullptr;
        clean.dataSize = 0;
        // Only pixels with four neighbours have a median, hence the start one row and one column
        // in and the size less 2: a 100 x 80 image yields 98 x 78 values. Bytes not written stay
        // 0. An image too small, or a failed allocation, goes on unsmoothed without an error.
        if (s.work.width > 2 && s.work.height > 2 && OnxipCommonAllocImage(&clean) == ONXIP_OK) {
            std::memset(clean.data, 0, clean.dataSize);
            const auto step = static_cast<int32_t>(s.work.bytesPerLine);
            OnxipShareCrossMedian8(px + step + 1, step, static_cast<uint8_t*>(clean.data),
                                   static_cast<int32_t>(clean.bytesPerLine), static_cast<int32_t>(s.work.width) - 2,
                                   static_cast<int32_t>(s.work.height) - 2);
            // From here px points to freed memory; use s.work.data instead.
            OnxipCommonFreeMem(s.work.data);
            s.work = clean;
        }
        s.RemoveGrey();
        Dump(kImageDumpLevel, s.work, "Barcode_3_%dx%d", s.work.width, s.work.height);
        // 13.
        const auto width = static_cast<int32_t>(s.work.width), height = static_cast<int32_t>(s.work.height);
        int32_t top = ReadNum(pipeline, ONXIP_PARAM_BARCODE_AREA_TOP, ext, 0),
                bottom = ReadNum(pipeline, ONXIP_PARAM_BARCODE_AREA_BOTTOM, ext, 0);
        int32_t left = ReadNum(pipeline, ONXIP_PARAM_BARCODE_AREA_LEFT, ext, 0),
                right = ReadNum(pipeline, ONXIP_PARAM_BARCODE_AREA_RIGHT, ext, 0);
        // Four zeros select the whole page. Edges are inclusive, so a height of 1000 gives bottom
        // 999. Other areas are converted in place with the size and resolution of the turned
        // image, which is why this follows step 9.
        if (top == 0 && bottom == 0 && left == 0 && right == 0) {
            top = 0, bottom = height - 1, left = 0, right = width - 1;
        } else {
            AreaToPixels(height, s.work.dpi, &top, &bottom);
            AreaToPixels(width, s.work.dpi, &left, &right);
        }
        // 14.
        const int32_t maxCodes =
            std::clamp(ReadNum(pipeline, ONXIP_PARAM_BARCODE_MAX_COUNT, ext, 1), 1, kOnxipBarcodeMaxCount);
        const int32_t v1D009 = ReadNum(pipeline, ONXIP_PARAM_BARCODE_CHECK_CHARACTER, ext, 0),
                      v1D00A = ReadNum(pipeline, ONXIP_PARAM_BARCODE_SEARCH_OPTION, ext, 1);
        const int32_t v1D00B = ReadNum(pipeline, ONXIP_PARAM_BARCODE_NW7_CHECK_VALUE, ext, 6);
        ReadNum(pipeline, ONXIP_PARAM_BARCODE_UNUSED_C, ext, 1);
        const int32_t useRunner = ReadNum(pipeline, ONXIP_PARAM_BARCODE_USE_RUNNER, ext, 1);
        // A zero threshold ends the passes. Stored values of 0 become 110, 80 and 0, which makes
        // two passes at most.
        const int32_t thresholds[3] = {PassThreshold(ReadNum(pipeline, ONXIP_PARAM_BARCODE_THRESHOLD_1, ext, 60), 110),
                                       PassThreshold(ReadNum(pipeline, ONXIP_PARAM_BARCODE_THRESHOLD_2, ext, 110), 80),
                                       PassThreshold(ReadNum(pipeline, ONXIP_PARAM_BARCODE_THRESHOLD_3, ext, 0), 0)};
        // 15.
        for (int pass = 1; pass <= 3; ++pass) {
            // The images and mapping of the previous pass must go before new ones overwrite their
            // handles; those of the last pass are left to the destructor.
            if (pass > 1) ReleaseMonoImages(&s.image2, &s.mapping, &s.image1);
            if (thresholds[pass - 1] == 0) break;
            threshold = thresholds[pass - 1];
            status = CreateMonoImages(right, bottom, &s.image1, &s.work, &s.image2, p1 > 0, p2 > 0, &s.mapping, top,
                                      left);
            if (status != ONXIP_OK) break;
            // Both images get the same threshold: at 110 a grey of 109 sets its bit and 110 does
            // not.
            BinarizeArea(&s.work, &s.image1, threshold, top, bottom, left, right);
            BinarizeArea(&s.work, &s.image2, threshold, top, bottom, left, right);
            OnxipBarcodeCall call{};
            OnxipBarcodeReqPacket& req = call.packet;
            req.header.size = sizeof req;
            req.header.kind = ONXIP_PKT_KIND_BARCODE_REQ;
            req.header.ipCode = ONXIP_PKT_BARCODE_IP_CODE;
            // The name and size of the mapping travel in the packet, whereas the data pointers set
            // further down have meaning only within this process.
            std::memcpy(req.mapName, s.mapping.name, sizeof req.mapName);
            req.mapSize = s.mapping.size;
            req.maxCount = maxCodes;
            req.position1D = p1;
            req.position2D = p2;
            req.image1 = PacketImage(s.image1);
            req.image2 = PacketImage(s.image2);
            std::memcpy(req.symbologies, &symbologies, sizeof req.symbologies);
            std::memcpy(req.directions, &directions, sizeof req.directions);
            req.area[0] = top, req.area[1] = bottom, req.area[2] = left, req.area[3] = right;
            req.value1D009 = v1D009, req.value1D00A = v1D00A, req.value1D00B = v1D00B;
            call.image1Data = s.image1.data;
            call.image2Data = s.image2.data;
            // A pass is repeated only while no code was found, so dropping an empty list here lets
            // each pass start with a null list.
            if (s.list && s.list->count <= 0) {
                OnxipCommonFreeMem(s.list);
                s.list = nullptr;
            }
            if (useRunner) {
                status = ExchangeBarcode(&s.list, pipeline, &call);
            } else {
                // The callee may replace the block, so the pointer is taken back whatever the
                // status; the destructor then frees the current one.
                void* block = s.list;
                status = BarcodeNotUseIpProc(pipeline, &call, &block);
                s.list = static_cast<BarcodeResultList*>(block);
            }
            const int32_t entries = s.list ? s.list->count : 0;
            const OnxipImageInfo& shown = s.image1.data ? s.image1 : s.image2;
            // Bit 0 of the flags raises the picture of a fruitless pass to error level.
            Dump((flags & 1) && entries == 0 ? ONXLOG_ERROR : kImageDumpLevel, shown, "Barcode_%d_%03u_%03u", pass,
                 entries, threshold);
            // The first pass with a code ends the search, as does a failure. Codes already listed
            // are still handed over below when the status is an error.
            if (status != ONXIP_OK || entries > 0) break;
        }
        // 16.
        if (s.list && s.list->count > 0) {
            OnxipCommonSetPageParamStructEx(page, stream, kResultStructId, s.list);
            if (!s.record.attachedData) {
                // The count is capped because byte70 is read as a signed byte: 200 codes are
                // recorded as 127, while the list keeps its full count.
                s.record.byte70 = static_cast<uint8_t>(std::min(s.list->count, 127));
                s.record.attachedData = s.list;
            }
            if (stream == 0) {
                OnxipPipelineParam pp{};
                pp.size = sizeof pp;
                if (OnxipCommonGetPipelineParam(pipeline, &pp) == ONXIP_OK) {
                    // Side 1 tests bit 2 of the mask and other sides bit 1, so streams 1 and 2
                    // receive the result of stream 0 only if they output this side.
                    const uint8_t sideBit = s.record.side == 1 ? 2 : 1;
                    for (uint32_t other = 1; other <= 2; ++other)
                        if (pp.streams[other].outputSideMask & sideBit)
                            OnxipCommonSetPageParamStructEx(page, other, kResultStructId,
                                                            s.record.attachedData ? s.record.attachedData : s.list);
                }
            }
            OnxipPathParam path{};
            ReadResultPath(pipeline, ext, &path);
            if (path.text[0]) {
                for (int32_t i = 0; i < s.list->count; ++i) {
                    const BarcodeResultEntry& e = s.list->entries[i];
                    // Entries without text are left out of the result file but remain in the list.
                    if (e.length <= 0) continue;
                    ResultLog(path.text, "%s \"%s\" length=%d dir=%s pos=(%d,%d)-(%d,%d) stream=%d", KindName(e.kind),
                              e.text, e.length, DirectionName(e.direction), e.left, e.top, e.right, e.bottom,
                              static_cast<int>(stream));
                }
            }
            if (s.record.attachedData == s.list) s.list = nullptr;  // the page owns it now
        } else {
            // Passing null leaves the stream without a list when nothing was found.
            OnxipCommonSetPageParamStructEx(page, stream, kResultStructId, nullptr);
        }
        // 17.
        OnxLog(ONXLOG_TRACE, "%s stream=%d recog-num=%d threshold=%d", kFn, static_cast<int>(stream),
               static_cast<int>(static_cast<int8_t>(s.record.byte70)), threshold);
    } while (false);
    // 18.
    if (s.record.byte70 == 0) s.record.byte70 = static_cast<uint8_t>(kNoResult);
    // Written after failures too; byte70 is non-zero by now, so "no code" can be told from "not
    // yet processed".
    OnxipCommonSetPageData(page, &s.record, 0, ONXIP_KIND_NONE, nullptr);
    return status;
}

}  // namespace Barcode
