// Recognition of one request: the two exports that the runner calls (and
// the units call in this process), the one-dimensional search through the
// engine, and the exchanges with the runner.
#include "plugins/OnxipBarcode/Barcode.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "recognition/barreader/BarReader.h"

#include <algorithm>
#include <cstring>

namespace Barcode {

namespace {

// The engine reports a completed search either as 0 or as a masked code; the result block is read
// only when this is true.
bool Searched(uint32_t rc) { return rc == 0 || (rc & BAR_RC_MASK) == BAR_RC_SEARCHED_MASKED; }

// The engine request over the whole of a packet image.
BAR_RECOG_PARAM EngineRequest(const OnxipPacketImageInfo& image, const void* pixels) {
    // The pixels are referenced, not copied, so they must outlive the engine call made with this
    // request.
    BAR_RECOG_PARAM p{};
    p.image = pixels;
    p.width = static_cast<int32_t>(image.width);
    p.height = static_cast<int32_t>(image.height);
    p.bytesPerLine = static_cast<int32_t>(image.bytesPerLine);
    p.resX = p.resY = image.dpi;
    p.bitsPerPixel = image.bitsPerPixel;
    // Corners in the order top left, bottom left, bottom right, top right. They are inclusive,
    // hence the - 1; the image has already been cut to the searched area.
    p.area[0] = {0, 0};
    p.area[1] = {0, p.height - 1};
    p.area[2] = {p.width - 1, p.height - 1};
    p.area[3] = {p.width - 1, 0};
    p.byte72 = 1;
    return p;
}

// Gives one option bit per direction, so several can be combined with |. An unknown number falls
// back to upright.
uint32_t DirectionOption(int32_t direction) {
    switch (direction) {
    case 2: return BAR_DIR_90;
    case 3: return BAR_DIR_180;
    case 4: return BAR_DIR_270;
    default: return BAR_DIR_UPRIGHT;
    }
}

// Engine symbology number -> result kind.
int8_t KindOf(uint32_t symbology) {
    // The engine numbers its symbologies in another order: its 4 becomes kind 2, which KindName
    // prints as EAN13.
    static constexpr int8_t kKinds[7] = {4, 6, 7, 5, 2, 1, 3};
    return symbology < 7 ? kKinds[symbology] : 0;
}

// The way back from DirectionOption for a result: nibble 2 becomes direction 3, printed as "180".
int8_t DirectionOf(uint32_t nibble) {
    switch (nibble) {
    case 1: return 2;
    case 2: return 3;
    case 3: return 4;
    default: return 1;
    }
}

}  // namespace

// Runs one engine search for all requested one-dimensional symbologies and appends what it finds
// to the list. *remaining is shared with the two-dimensional search and drops by one per appended
// code, so the two together respect the request's limit.
int32_t DetectBarcode1D(const OnxipBarcodeCall* request, BarcodeResultList** list, int32_t* remaining) {
    static const char* const kFn = "Barcode::DetectBarcode1D";
    const OnxipBarcodeReqPacket& req = request->packet;
    // 1.
    if (*remaining < 1) return ONXIP_OK;
    // 2.
    const bool check = req.value1D009 != 0;
    uint32_t type = BAR_TYPE_1D, flags = 0;
    CodeList symbologies{};
    std::memcpy(&symbologies, req.symbologies, sizeof symbologies);
    // The count comes from the packet, so it is limited before it is used to index the codes.
    const int32_t symCount = std::clamp(symbologies.count, 0, 32);
    for (int32_t i = 0; i < symCount; ++i) {
        switch (symbologies.codes[i]) {
        case 1: type |= BAR_SYM_EAN8; break;
        case 2: type |= BAR_SYM_EAN13; break;
        case 3: type |= BAR_SYM_UPCA; break;
        case 4:
            type |= BAR_SYM_NW7;
            // The check value travels beside the symbology bits, not in them:
            // its bits would otherwise ask for CODE39 and CODE128 searches.
            if (check) type |= BAR_NW7_CHECK_ON | (static_cast<uint32_t>(req.value1D00B) & 0xF) << BAR_NW7_CHECK_SHIFT;
            break;
        case 5:
            type |= BAR_SYM_ITF;
            // For ITF and CODE39 the check request goes into the flags, unlike NW7, whose check
            // value is part of the type.
            if (check) flags |= BAR_FLAG_ITF_CHECK;
            break;
        case 6:
            type |= BAR_SYM_CODE39;
            if (check) flags |= BAR_FLAG_CODE39_CHECK;
            break;
        case 7: type |= BAR_SYM_CODE128; break;
        default: break;
        }
    }
    // Looks at the symbology bits alone, because type already starts with BAR_TYPE_1D. A list
    // holding only two-dimensional codes ends here without an engine call.
    if (!(type & 0x7F)) return ONXIP_OK;
    // 3.
    BAR_RECOG_PARAM p = EngineRequest(req.image1, request->image1Data);
    p.type = type;
    p.flags = flags;
    // The field is one byte: a remaining count of 300 must become 255, as a plain cast would make
    // it 44.
    p.maxDetect = static_cast<uint8_t>(std::min(*remaining, 255));
    CodeList directions{};
    std::memcpy(&directions, req.directions, sizeof directions);
    uint32_t options = 0;
    for (int32_t i = 0; i < std::clamp(directions.count, 0, 32); ++i) options |= DirectionOption(directions.codes[i]);
    // An empty or unusable direction list still searches upright.
    if (!(options & BAR_DIR_ALL)) options |= BAR_DIR_UPRIGHT;
    if (req.value1D00A) options |= 1;
    p.options = options;
    // 4.
    const uint32_t blockSize = 4 + static_cast<uint32_t>(sizeof(BAR_RECOG_RESULT_EX)) * static_cast<uint32_t>(*remaining);
    // Receives a 4-byte count followed by the result records.
    void* block = nullptr;
    int32_t status = OnxipCommonAllocMem(&block, blockSize);
    if (status != ONXIP_OK) {
        OnxLog(ONXLOG_ERROR, "%s AllocMem size=%d num=%d ec=0x%08X", kFn, static_cast<int>(blockSize), *remaining,
               static_cast<unsigned>(status));
        return status;
    }
    // With the block zeroed, a count the engine does not write reads as 0 and untouched texts read
    // as empty.
    std::memset(block, 0, blockSize);
    // 5.
    OnxLog(ONXLOG_TRACE, "%s BAR_recogEx start", kFn);
    const uint32_t rc = CallRecogEx(&p, block);
    if (!Searched(rc)) {
        OnxLog(ONXLOG_ERROR, "%s BAR_recogEx rc=0x%08X", kFn, rc);
        OnxipCommonFreeMem(block);
        return (rc & BAR_RC_MASK) == BAR_RC_NO_MEMORY_MASKED ? ONXIP_ERR_NO_MEMORY : kBarcodeEngineFailure;
    }
    int32_t found = 0;
    std::memcpy(&found, block, sizeof found);
    // Keeps the loop inside the block: maxDetect is never above *remaining, for which the block
    // was sized.
    found = std::clamp(found, 0, static_cast<int32_t>(p.maxDetect));
    const auto* results = reinterpret_cast<const BAR_RECOG_RESULT_EX*>(static_cast<unsigned char*>(block) + 4);
    // 6.
    for (int32_t i = 0; i < found; ++i) {
        const BAR_RECOG_RESULT_EX& r = results[i];
        // Bits 16 to 23 hold the symbology and bits 8 to 11 the direction. A kind of 0x00040200
        // gives symbology 4 and nibble 2, that is EAN13 at 180 degrees.
        const uint32_t symbology = r.kind >> 16 & 0xFF;
        // An unknown symbology ends the whole loop, so the results after it are not read; the
        // codes appended before it stay in the list.
        if (symbology > 6) break;
        const int8_t kind = KindOf(symbology);
        const int8_t direction = DirectionOf(r.kind >> 8 & 0xF);
        // Bounded, so a text without a terminator is not read past 1024 characters.
        const size_t length = strnlen(r.text, 1024);
        // An empty text is skipped without using up one of the remaining codes.
        if (length == 0) {
            OnxLog(ONXLOG_ERROR, "%s idx=%d length=%d", kFn, i, 0);
            continue;
        }
        BarcodeResultEntry e{};
        std::memcpy(e.text, r.text, length);
        e.length = static_cast<int16_t>(length);
        e.kind = kind;
        e.direction = direction;
        // The corners can come in any order when the code is rotated, so the enclosing rectangle
        // is taken from the smallest and largest coordinates.
        int32_t top = r.corners[0].y, bottom = top, left = r.corners[0].x, right = left;
        for (const BAR_POINT& c : r.corners) {
            top = std::min(top, c.y), bottom = std::max(bottom, c.y);
            left = std::min(left, c.x), right = std::max(right, c.x);
        }
        // The engine's coordinates are relative to the cut-out image. area[0] is its top and
        // area[2] its left edge on the page: y = 40 in an area starting at 300 becomes 340.
        e.top = top + req.area[0];
        e.bottom = bottom + req.area[0];
        e.left = left + req.area[2];
        e.right = right + req.area[2];
        status = BarcodeListAppend(list, e);
        // Leaves only the loop, so the block is still freed in step 7 before the status is
        // returned.
        if (status != ONXIP_OK) break;
        --*remaining;
        OnxLog(ONXLOG_TRACE, "%s remain=%d kind=%s text=\"%s\" dir=%s pos=(%d,%d)-(%d,%d)", kFn, *remaining,
               KindName(kind), e.text, DirectionName(direction), e.left, e.top, e.right, e.bottom);
    }
    // 7.
    OnxipCommonFreeMem(block);
    return status;
}

// Only reads the answer; DetectPatchCode must have written the request on the same pipeline
// before. *code is left alone on every failure.
int32_t ExchangePatchCode(uint32_t pipeline, int32_t* code) {
    OnxipPatchCodeAnsPacket answer{};
    const int32_t rc = OnxipCommonReadFromIpProc(pipeline, &answer, sizeof answer);
    if (rc != ONXIP_OK) return rc;
    // A packet of another size does not have the expected layout, so its code is not used.
    if (answer.header.size != sizeof answer) return ONXIP_ERR_IPPROC_SIZE;
    *code = answer.code;
    return ONXIP_OK;
}

// Sends the request and reads the answer in two parts, first the header with the total size and
// then the rest. On success with codes, *list owns the received block, to be released with
// OnxipCommonFreeMem; in the other cases *list stays as it was.
int32_t ExchangeBarcode(BarcodeResultList** list, uint32_t pipeline, const OnxipBarcodeCall* request) {
    // 1.
    OnxipBarcodeReqPacket packet = request->packet;
    int32_t rc = OnxipCommonWriteToIpProc(pipeline, &packet, sizeof packet);
    if (rc != ONXIP_OK) return rc;
    // 2.
    OnxipPacketHeader header{};
    rc = OnxipCommonReadFromIpProc(pipeline, &header, sizeof header);
    if (rc != ONXIP_OK) return rc;
    // A bare header means that no codes were found, which is not an error.
    if (header.size <= sizeof header) return ONXIP_OK;
    // 3.
    const uint32_t size = header.size - static_cast<uint32_t>(sizeof header);
    void* block = nullptr;
    rc = OnxipCommonAllocMem(&block, size);
    if (rc != ONXIP_OK) return rc;
    std::memset(block, 0, size);
    rc = OnxipCommonReadFromIpProc(pipeline, block, size);
    if (rc != ONXIP_OK) {
        OnxipCommonFreeMem(block);
        return rc;
    }
    // 4. A list must hold at least its header to be read.
    auto* received = static_cast<BarcodeResultList*>(block);
    // The size is tested first because count lies in those first 8 bytes. The product is formed in
    // 64 bits, so a huge count cannot wrap round and appear to fit.
    if (size < 8 || received->count <= 0 ||
        static_cast<uint64_t>(received->count) * sizeof(BarcodeResultEntry) + 8 > size) {
        OnxipCommonFreeMem(block);
        return ONXIP_OK;
    }
    // Replaces the sender's value with the number of bytes allocated here.
    received->size = size;
    // The received list takes the place of an earlier one; the entries are not merged.
    if (*list) OnxipCommonFreeMem(*list);
    *list = received;
    return ONXIP_OK;
}

}  // namespace Barcode

namespace Barcode {

// param must point to a writable BAR_RECOG_PARAM, which is overwritten as a whole. Unlike the
// barcode request, it asks for a single direction.
void PatchCodeEngineRequest(const OnxipPatchCodeCall& request, void* param) {
    BAR_RECOG_PARAM p = EngineRequest(request.packet.image, request.imageData);
    p.type = BAR_TYPE_PATCHCODE;
    p.options = DirectionOption(request.packet.direction);
    p.maxDetect = 1;  // one patch code per request
    std::memcpy(param, &p, sizeof p);
}

}  // namespace Barcode

using namespace Barcode;

// Recognises in the calling process. *code is 1 to 6 for a patch code, 0 when the engine's status
// reports no result and -1 for any other character; Process_PatchCode accepts only values above 0.
ONXIP_BARCODE_EXPORT int32_t PatchCodeNotUseIpProc(uint32_t, const OnxipPatchCodeCall* request, int32_t* code) {
    static const char* const kFn = "Barcode::PatchCodeNotUseIpProc";
    if (!request || !code) return ONXIP_ERR_INVALID_ARG;
    // 1.
    *code = 0;
    int32_t rc = LoadEnginePatchCode();
    if (rc != ONXIP_OK) return rc;
    // 2.
    BAR_RECOG_PARAM p{};
    PatchCodeEngineRequest(*request, &p);
    BAR_RECOG_RESULT result{};
    // 3.
    const uint32_t engineRc = CallRecog(&p, &result);
    const bool failed = !Searched(engineRc);
    OnxLog(failed ? ONXLOG_ERROR : ONXLOG_TRACE, "%s rc=0x%08X status=0x%08X", kFn, engineRc, result.status);
    // 4.
    if (failed) return (engineRc & BAR_RC_MASK) == BAR_RC_NO_MEMORY_MASKED ? ONXIP_ERR_NO_MEMORY : kBarcodeEngineFailure;
    // 5.
    if ((result.status & 0xFF) != 0) return ONXIP_OK;
    // 6.
    OnxLog(ONXLOG_TRACE, "%s patchcode=%c rect=(%d,%d,%d,%d)", kFn, result.text[0], result.y0, result.y1, result.x0,
           result.x1);
    // The first character alone decides: '3' gives 3, and '5' gives 5, which PatchCodeName prints
    // as "T". A letter gives -1.
    const char c = result.text[0];
    *code = c >= '1' && c <= '6' ? c - '0' : -1;
    return ONXIP_OK;
}

// Runs the family that stands first in the symbology list first, and the other one only while
// codes remain to be found. With position1D = 2 and position2D = 1 the two-dimensional search
// leads; a position of 0 leaves its family out.
ONXIP_BARCODE_EXPORT int32_t BarcodeNotUseIpProc(uint32_t, const OnxipBarcodeCall* request, void** listOut) {
    if (!request || !listOut) return ONXIP_ERR_INVALID_ARG;
    auto** list = reinterpret_cast<BarcodeResultList**>(listOut);
    // 1.
    const int32_t rc = LoadEngineBarcode();
    if (rc != ONXIP_OK) return rc;
    // 2.
    const OnxipBarcodeReqPacket& req = request->packet;
    int32_t remaining = req.maxCount;
    const uint8_t p1 = req.position1D, p2 = req.position2D;
    // May be null; the two-dimensional search is then skipped without an error.
    const DetectBarcodePTProc detect2D = DetectBarcodePT();
    auto run2D = [&]() {
        // The packet describes the image without an address, so a full image description is
        // rebuilt here with the pixel pointer from the call.
        OnxipImageInfo image2{};
        image2.size = kOnxipImageInfoSize;
        image2.format = req.image2.format;
        image2.bitsPerPixel = req.image2.bitsPerPixel;
        image2.alignment = req.image2.alignment;
        image2.dpi = req.image2.dpi;
        image2.width = req.image2.width;
        image2.height = req.image2.height;
        image2.bytesPerLine = req.image2.bytesPerLine;
        image2.dataSize = req.image2.dataSize;
        image2.data = request->image2Data;
        return detect2D(&image2, req.symbologies, req.directions, req.area, req.value1D009, req.value1D00A,
                        req.value1D00B, list, &remaining);
    };
    // 3.
    if (p1 < p2) {
        if (p1 > 0 && remaining > 0) {
            const int32_t status = DetectBarcode1D(request, list, &remaining);
            // A failure in the first search prevents the second one; entries already appended stay
            // in the caller's list.
            if (status != ONXIP_OK) return status;
        }
        if (p2 > 0 && detect2D && remaining > 0) return run2D();
        return ONXIP_OK;
    }
    // Also reached when both positions are 0; neither condition holds then and the result is
    // ONXIP_OK with the list untouched.
    if (p2 > 0 && detect2D && remaining > 0) {
        const int32_t status = run2D();
        if (status != ONXIP_OK) return status;
    }
    if (p1 > 0 && remaining > 0) return DetectBarcode1D(request, list, &remaining);
    return ONXIP_OK;
}
