/*
 * Decides whether a page side is blank and stores the answer as a page integer per stream. When
 * show-through is to be allowed for, the two sides of a sheet are judged together: the front's
 * call parks the page and returns, and the back's call waits for it, judges both and releases it.
 * Otherwise a side is judged alone in its own call. Phase and word136 in the page record carry
 * this handshake between calls, so each path that has taken up a parked front must release it.
 */
#include "plugins/OnxipDetectBlankPage/DetectBlankPage.h"

#include "plugins/OnxipDetectBlankPage/judge/QuietCopy.h"
#include "plugins/OnxipDetectBlankPage/judge/ShowThrough.h"
#include "plugins/OnxipDetectBlankPage/judge/WhitePaper.h"
#include "plugins/OnxipDetectOrientation/services/HelperBinding.h"
#include "plugins/LeastForm/LeastForm.h"

#include "imaging/include/Tz4ImageInfo.h"
#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "pipeline/include/OnxipParamIds.h"
#include "platform/base/Time.h"
#include "platform/outside/OnxipShare/ImagePrimitives.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace blank {

namespace {

constexpr uint32_t kLogDetail = 0x40;
constexpr uint32_t kIpCode = 5;
// Ids of page integers: the zone flags, the stream whose answer a stream shares, and the stored
// answer.
constexpr uint32_t kZoneFlags = 0x0F83, kSameStream = 0x10083, kResult = 0x20083;
// A bit in word88 that tells a front to be judged without waiting for its back.
constexpr uint32_t kNoOtherSide = 4;
constexpr int32_t kNoPixels = 51;
constexpr int32_t kParked = 4;
// The stored answers. A stored 0 means that there is no answer yet, so a failure needs a value of
// its own to keep later calls from judging the page again.
constexpr int32_t kNotBlank = 1, kBlank = 2, kFailed = 3;
constexpr uint32_t kPollMs = 10;

// A parameter that cannot be read counts as 0, the same as one that is not set.
int32_t PageInt(uint32_t page, uint32_t id) {
    int32_t v = 0;
    return OnxipCommonGetPageParamInt32(page, id, &v) == ONXIP_OK ? v : 0;
}

int32_t StreamInt(uint32_t page, uint32_t stream, uint32_t id) {
    int32_t v = 0;
    return OnxipCommonGetPageParamInt32Ex(page, stream, id, &v) == ONXIP_OK ? v : 0;
}

// Clears the record first, so that a polling caller cannot mistake fields of the last round for
// fresh ones.
int32_t ReadRecord(uint32_t page, uint32_t stream, OnxipPageInfo* record) {
    *record = OnxipPageInfo{};
    record->size = kOnxipPageInfoSize;
    return OnxipCommonGetPageData(page, record, stream, ONXIP_KIND_NONE, nullptr);
}

int32_t StoreRecord(uint32_t page, uint32_t stream, const OnxipPageInfo& record) {
    return OnxipCommonSetPageData(page, &record, stream, ONXIP_KIND_NONE, nullptr);
}

// The scanner model text of the pipeline ("Dulva" unless it holds 7 to 19
// characters).
int32_t GetScannerModel(const onxip_plugin::UnitCall& call, char model[40]) {
    // The default is in place before anything can fail, so model holds a terminated string on
    // every return.
    std::strcpy(model, "Dulva");
    uint8_t block[40] = {};
    const uint32_t size = sizeof block;
    // The block begins with its own size in 4 bytes and the text follows at offset 4. The length
    // search below is bounded by the remaining 36 bytes, in case the text has no terminator.
    std::memcpy(block, &size, sizeof size);
    OnxipParamEntry entry{};
    entry.data = block;
    const int32_t rc =
        OnxipCommonGetIpunitParam(call.pl(), ONXIP_PIPELINE_IP_CODE, ONXIP_PARAM_SCANNER_NAME, &entry, call.ext());
    if (rc != ONXIP_OK) return rc;
    const char* text = reinterpret_cast<const char*>(block + 4);
    const size_t n = strnlen(text, sizeof block - 4);
    // A text outside this range leaves the default as it is; 19 characters and the terminator fit
    // well within model.
    if (n >= 7 && n <= 19) {
        std::memcpy(model, text, n);
        model[n] = '\0';
    }
    return ONXIP_OK;
}

// The filter counts as active when it is enabled and its colour setting is 1, 2 or 3; other
// settings count as off.
bool IsDropoutFilterActive(const onxip_plugin::UnitCall& call) {
    const int32_t kind = call.Value(ONXIP_PARAM_DROPOUTCOLOR_COLOR, 0);
    return call.Value(ONXIP_PARAM_DROPOUTCOLOR_IP_ENABLE, 0) != 0 && kind >= 1 && kind <= 3;
}

int32_t EdgePixels(int32_t dpi, int32_t edgeW) {
    // Pixels per metre, rounded to the nearest whole number. At 300 dpi this is 11811, so an edgeW
    // of 5 (millimetres) gives 11811 * 5 / 1000 = 59 pixels.
    const int32_t perMetre = (dpi * 100000 / 254 + 5) / 10;
    return perMetre * edgeW / 1000;
}

// One working image of a side: the page's own image or a copy made for
// the judgement, which this owns.
struct Working {
    OnxipImageInfo image{};
    bool filtered = false, reduced = false;
    // Two places are enough, because a side is filtered at most once and reduced at most once.
    OnxipImageInfo copies[2]{};
    int copyCount = 0;

    // Frees the copies but not the page's own image, which image may still point at. A Working
    // must not be copied, as both would free the same blocks; it is passed by pointer.
    ~Working() {
        for (int i = 0; i < copyCount; ++i) OnxipCommonFreeMem(copies[i].data);
    }
    // The newest copy becomes the working image. An earlier one stays allocated until the end, so
    // a reduction can read from the filtered copy.
    void Take(const OnxipImageInfo& copy) {
        copies[copyCount++] = copy;
        image = copy;
    }
};

// On success image points at pixels that belong to the page and not to the Working.
int32_t FetchGrey(uint32_t page, uint32_t stream, Working* w) {
    w->image = OnxipImageInfo{};
    w->image.size = kOnxipImageInfoSize;
    const int32_t rc = OnxipCommonGetPageData(page, nullptr, stream, ONXIP_KIND_GRAY, &w->image);
    if (rc != ONXIP_OK) return rc;
    return w->image.data ? ONXIP_OK : kNoPixels;
}

// When no copy can be made the side is judged from its unfiltered image.
void Filter(Working* w) {
    OnxipImageInfo copy{};
    if (FilterCopy3x3(w->image, &copy)) {
        w->Take(copy);
        w->filtered = true;
    }
}

// Also leaves the image alone when it is already at 200 dpi or less; reduced then stays false and
// the caller takes a quiet copy instead.
void Reduce(Working* w) {
    OnxipImageInfo copy{};
    if (ReduceForJudge(w->image, &copy)) {
        w->Take(copy);
        w->reduced = true;
    }
}

// Judges one image: kBlank, kNotBlank, or 0 with *status 34. side is the
// calling page's side, judgedSide the side of the image judged.
int32_t Judge(const OnxipImageInfo& image, int32_t side, int32_t judgedSide, int32_t workingDpi, int32_t edgeW,
              int32_t method, int32_t sens, int32_t* status) {
    // The margin is left out on all four sides, as dirt and shadows gather there: with a margin of
    // 59 an image 2480 wide is judged from column 59 to 2421.
    const int32_t edge = EdgePixels(workingDpi, edgeW);
    const auto w = static_cast<int32_t>(image.width), h = static_cast<int32_t>(image.height);
    const Tz4ImageInfo info{static_cast<uint8_t*>(image.data),
                            image.bitsPerPixel,
                            0,
                            w,
                            h,
                            static_cast<int32_t>(image.bytesPerLine),
                            static_cast<int32_t>(image.dataSize),
                            image.dpi,
                            image.dpi,
                            edge,
                            edge,
                            w - edge,
                            h - edge};
    OnxLog(kLogDetail, "Blank:WhiteJudge In Side=%d Dpi=%d->%d", side, workingDpi, image.dpi);
    int32_t answer;
    // Methods 1 and the default need 8 bits per pixel and refuse other depths; method 2 is given
    // the image whatever its depth.
    if (method == 1) answer = info.bitsPerPixel == 8 ? WhiteJudgeFine(&info, &sens) : kRefused;
    else if (method == 2) answer = WhiteJudgeObjects(&info, &sens);
    else answer = info.bitsPerPixel == 8 ? WhiteJudgeContrast(&info, &sens) : kRefused;
    OnxLog(answer == 0 || answer == 1 ? ONXLOG_TRACE : ONXLOG_ERROR, "Blank:Tz4JugWhitePaper method=%d rc=%d", method,
           answer);
    // Running out of work memory is the one outcome that gives no answer; the caller turns the 0
    // and the status into kFailed.
    if (answer == kNoWorkMemory) {
        *status = ONXIP_ERR_NO_MEMORY;
        return 0;
    }
    // An answer other than kWhite, a refusal included, counts as not blank, so a page that could
    // not be examined is not treated as empty.
    const int32_t result = answer == kWhite ? kBlank : kNotBlank;
    OnxLog(kLogDetail, "Blank:Judge Side=%d [Y/N][2/1]=%d", judgedSide, result);
    return result;
}

// The image a judge looks at for a side that has no reduced copy yet: its
// quiet copy (2 x 2 means, reduced above 200 dpi) in the thread's buffer for
// that side, so that plain paper's sensor noise is not taken for marks. The
// image itself when it is not 8 bits deep or too small.
OnxipImageInfo QuietView(const OnxipImageInfo& image, int which) {
    // One buffer per side and thread. The returned view points into it, so it must not be freed
    // and holds until the next call with the same which on this thread.
    thread_local std::vector<uint8_t> buffers[2];
    QuietImage q;
    if (image.bitsPerPixel != 8 || !image.data ||
        !MakeQuietCopy(static_cast<const uint8_t*>(image.data), image.bytesPerLine, image.width, image.height,
                       image.dpi, buffers[which], &q))
        return image;
    OnxipImageInfo view = image;
    view.data = const_cast<uint8_t*>(q.pixels);
    view.width = q.width;
    view.height = q.height;
    // The quiet copy is packed without padding, so a row is as many bytes as it has pixels.
    view.bytesPerLine = q.width;
    view.dataSize = q.width * q.height;
    view.dpi = q.dpi;
    return view;
}

// The unit's code above the low 16 bits: 0x00053071.
constexpr uint32_t kBlankPageStatus = (kIpCode & 0xFFF) << 16 | 0x3071;

// Stores a result in a stream's page integer; stream 0's also goes to the
// other streams unless the page is zone-cropped and judged by the later
// unit.
void StoreResult(uint32_t page, uint32_t stream, int32_t result, bool spread) {
    // The calling stream gets its answer in any case; streams 1 and 2 get a copy when stream 0 was
    // judged for all of them.
    OnxipCommonSetPageParamInt32Ex(page, stream, kResult, result);
    if (stream == 0 && spread)
        for (uint32_t s = 1; s <= 2; ++s) OnxipCommonSetPageParamInt32Ex(page, s, kResult, result);
}

// Waits until the page is parked at the unit (true), or has left it behind
// or cannot be read (false, with *rc the read's code).
bool WaitParked(uint32_t page, uint32_t stream, uint32_t order, OnxipPageInfo* record, int32_t* rc) {
    // Polls the record every 10 ms. There is no time limit: the loop ends when the page parks,
    // moves past the unit, reaches a done phase or cannot be read.
    for (;;) {
        *rc = ReadRecord(page, stream, record);
        if (*rc != ONXIP_OK) return false;
        // Both tests are needed, since a page may also be waiting for its next page at a unit of
        // another order.
        if (record->phase == ONXIP_PHASE_WAIT_NEXT && record->word136 == order) return true;
        // A page that went past the unit, failed or finished will never park.
        if (record->word136 > order || record->phase >= ONXIP_PHASE_DONE) return false;
        plat::Sleep(kPollMs);
    }
}

void LogPage(const char* text, const OnxipPageInfo& r, uint32_t preFlags) {
    OnxLog(kLogDetail, "%s [page_info] Side=%d Pid=0x%08X PrePid=0x%08X StateFlags=%X preStateFlag=%X", text, r.side,
           r.pageId, r.pipelineWord96, r.word88, preFlags);
}

// A front page parked before this one that never got its back: released to
// be judged alone.
void ReleaseLonelyFront(const OnxipPageInfo& record, uint32_t stream, uint32_t order) {
    // pipelineWord96 holds the id of the page before this one, 0 when there is none. A previous
    // page that is a back completes a sheet and needs no help.
    const uint32_t prev = record.pipelineWord96;
    OnxipPageInfo pre{};
    if (!prev || ReadRecord(prev, stream, &pre) != ONXIP_OK || pre.side != 0) return;
    if (pre.phase == ONXIP_PHASE_WAIT_NEXT && pre.word136 == order) {
        // The flag and the waiting phase send the front through this unit again, where it is
        // judged alone. word136 keeps this unit's order, unlike in ReleaseFront, because the page
        // has no answer yet.
        pre.word88 |= kNoOtherSide;
        pre.phase = ONXIP_PHASE_WAIT;
        StoreRecord(prev, stream, pre);
        LogPage("Blank:ErrorRecover Detect Prepage don't have Next        ", record, pre.word88);
        return;
    }
    // The earlier front is already past this unit, so there is nothing to release.
    if (order < pre.word136) return;
    LogPage("Blank:ErrorRecover Detect Prepage don't have Next => Wait", record, pre.word88);
    int32_t rc = 0;
    // It has not arrived yet. It will park when it does, as its own call cannot know that no back
    // follows, so it is awaited and then released in the same way.
    if (!WaitParked(prev, stream, order, &pre, &rc)) return;
    pre.word88 |= kNoOtherSide;
    pre.phase = ONXIP_PHASE_WAIT;
    StoreRecord(prev, stream, pre);
    LogPage("Blank:ErrorRecover Detect Prepage don't have Next =>     ", record, pre.word88);
}

// Gives a parked front its result and lets it go on with the units after
// this one. It is let go from whichever stream parked it: a front parked
// by a call for stream 1 or 2 (a zone-cropped page's own copy) has no
// stream-0 call to wait for.
void ReleaseFront(uint32_t frontPage, uint32_t stream, uint32_t order, int32_t result, bool blankStatus,
                  bool spread) {
    OnxipCommonSetPageParamInt32Ex(frontPage, stream, kResult, result);
    OnxipPageInfo front{};
    // The record is read again so that changes are made to its present contents and not to an
    // older copy.
    if (ReadRecord(frontPage, stream, &front) == ONXIP_OK) {
        if (blankStatus) front.resultCode = kBlankPageStatus;
        if (stream == 0) front.bytes64[2] = static_cast<uint8_t>(result);
        front.phase = ONXIP_PHASE_WAIT;
        // The next order, so that the front does not come back to this unit and park again.
        front.word136 = order + 1;
        StoreRecord(frontPage, stream, front);
    }
    if (stream == 0 && spread)
        for (uint32_t s = 1; s <= 2; ++s) OnxipCommonSetPageParamInt32Ex(frontPage, s, kResult, result);
}

}  // namespace

bool ReduceForJudge(const OnxipImageInfo& source, OnxipImageInfo* copy) {
    // False covers both "no reduction needed" and failure below, and *copy is untouched in either
    // case.
    if (source.dpi <= 200 || source.bitsPerPixel != 8 || !source.data) return false;
    // Rounds up, so the result is at most 200 dpi: 300 gives a factor of 2 and 150 dpi, 600 a
    // factor of 3 and 200 dpi. Above 200 dpi the factor is at least 2.
    const uint32_t f = (source.dpi + 199u) / 200u;
    OnxipImageInfo out{};
    out.size = kOnxipImageInfoSize;
    out.bitsPerPixel = 8;
    out.alignment = 1;
    // Columns and rows that do not fill a whole block are dropped, which keeps sx + 1 and the
    // second row below inside the source.
    out.width = source.width / f;
    out.height = source.height / f;
    out.dpi = static_cast<uint16_t>(source.dpi / f);
    if (out.width == 0 || out.height == 0 || OnxipCommonAllocImage(&out) != ONXIP_OK) return false;
    const auto* src = static_cast<const uint8_t*>(source.data);
    const size_t step = source.bytesPerLine;
    for (uint32_t y = 0; y < out.height; ++y) {
        const uint8_t* r0 = src + static_cast<size_t>(f * y) * step;
        const uint8_t* r1 = r0 + step;
        uint8_t* dst = static_cast<uint8_t*>(out.data) + static_cast<size_t>(y) * out.bytesPerLine;
        for (uint32_t x = 0; x < out.width; ++x) {
            const uint32_t sx = f * x;
            // The mean of the top left 2 x 2 pixels of each block, rounded down. With a factor of
            // 3 the other five pixels of the block are not looked at.
            dst[x] = static_cast<uint8_t>((r0[sx] + r0[sx + 1] + r1[sx] + r1[sx + 1]) >> 2);
        }
    }
    *copy = out;
    return true;
}

bool FilterCopy3x3(const OnxipImageInfo& source, OnxipImageInfo* copy) {
    // The median needs a full 3 x 3 neighbourhood, so a smaller image has no pixel to filter.
    if (source.bitsPerPixel != 8 || !source.data || source.width < 3 || source.height < 3) return false;
    OnxipImageInfo out = source;
    // The record begins as a copy of the source's; stride and data are cleared so that the new
    // image does not carry the source's block. The two strides may differ and are used separately
    // below.
    out.bytesPerLine = 0;
    out.data = nullptr;
    if (OnxipCommonAllocImage(&out) != ONXIP_OK) return false;
    const auto* src = static_cast<const uint8_t*>(source.data);
    auto* dst = static_cast<uint8_t*>(out.data);
    const size_t ss = source.bytesPerLine, ds = out.bytesPerLine;
    const auto w = static_cast<int32_t>(source.width), h = static_cast<int32_t>(source.height);
    // Works on the inner (w - 2) x (h - 2) pixels, starting one row and one column in, so that the
    // neighbourhood does not reach outside the image.
    if (OnxipShareMedian8(src + ss + 1, static_cast<int32_t>(ss), dst + ds + 1, static_cast<int32_t>(ds), w - 2, h - 2,
                          3, 3, 1, 1) != 0) {
        OnxipCommonFreeMem(out.data);
        return false;
    }
    // The median leaves the one-pixel border of the new block unwritten, so it is taken unchanged
    // from the source.
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* s = src + static_cast<size_t>(y) * ss;
        uint8_t* d = dst + static_cast<size_t>(y) * ds;
        if (y == 0 || y == h - 1) {
            std::memcpy(d, s, source.width);
        } else {
            d[0] = s[0];
            d[w - 1] = s[w - 1];
        }
    }
    *copy = out;
    return true;
}

// Runs in this order: parameters, an answer that already exists, pairing of the sides, fetching
// and preparing the images, judging, storing the answer, releasing the front. The return value
// speaks for the calling page; a front judged along with it learns its answer through its own
// record and page integers.
int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext) {
    static const char* const kFn = "DetectBlankPage::Process";
    const onxip_plugin::UnitCall call("Blank:DetectBlankPage::Process", pl, page, ext);
    // 1.
    if (call.Value(ONXIP_PARAM_BLANK_PAGE_ENABLE, 1) == 0) return onxip_plugin::kNothingDone;
    const int32_t prcStp = call.Value(ONXIP_PARAM_BLANK_PAGE_PRCSTP, 0),
                  edgeW = call.Value(ONXIP_PARAM_BLANK_PAGE_EDGEW, 0),
                  sens = call.Value(ONXIP_PARAM_BLANK_PAGE_SENS, 0);
    const int32_t method = call.Value(ONXIP_PARAM_BLANK_PAGE_METHOD, 0),
                  bleedI = call.Value(ONXIP_PARAM_BLANK_PAGE_BLEEDI, 0);
    const int32_t split = call.Value(ONXIP_PARAM_SPLIT_ENABLE, 0);
    const uint32_t order = unit ? unit->order : kFirstOrder;
    const bool second = order == kSecondOrder;
    // A missing ext or a stream outside 1 to 2 is handled as stream 0.
    const uint32_t stream = ext && ext->stream > 0 && ext->stream <= 2 ? static_cast<uint32_t>(ext->stream) : 0;
    // 2.
    OnxipPageInfo record{};
    int32_t rc = ReadRecord(page, stream, &record);
    if (rc != ONXIP_OK) return rc;
    // 3.
    const int32_t zoneFlags = PageInt(page, kZoneFlags);
    const bool zone = (zoneFlags & 1) != 0;
    // The stream whose answer this one can take over. Without zone cropping that is stream 0.
    const uint32_t shared = zone ? static_cast<uint32_t>(StreamInt(page, stream, kSameStream)) : 0u;
    // Stream 0's answer is copied to the other streams for a page without zone cropping, and for a
    // zone-cropped one when this is the unit of the second order.
    const bool spread = !(zone && !second);
    // 4.
    const int32_t already = StreamInt(page, shared, kResult);
    if (already != 0) {
        // The answer found is this stream's own, so the work was done by an earlier call.
        // Otherwise it is copied to this stream without judging again.
        if (stream == shared) return onxip_plugin::kNothingDone;
        StoreResult(page, stream, already, spread);
        if (stream == 0) {
            record.bytes64[2] = static_cast<uint8_t>(already);
            rc = StoreRecord(page, stream, record);
            if (rc != ONXIP_OK) return rc;
        }
        return ONXIP_OK;
    }
    // 5.
    if (!zone && second) return onxip_plugin::kNothingDone;
    // 6.
    bool bleed = bleedI == 1 && sens >= 0 && record.splitKind == 0 && split != 1;
    OnxLog(kLogDetail,
           "Blank:param1 Side=%d PId=% 6d Streem=%d PrcStp=%d edgeW=%d method=%d Sens=%d BLEEDi=%d CarrSHT=%d BLEED=%d",
           record.side, static_cast<int>(page), static_cast<int>(stream), prcStp, edgeW, method, sens, bleedI,
           record.splitKind, bleed);
    OnxLog(kLogDetail, "Blank:param2 ZoneCrop=%d ZoneCropFlag=%d SameStream =%d", zone, zoneFlags,
           static_cast<int>(shared));
    // Falls back to judging this side alone. The steps below test bleed before they touch the
    // other side.
    const auto cancel = [&] {
        bleed = false;
        OnxLog(kLogDetail, "Blank:param3 [detect NoOtherPage Bleed Canceled] Side=%d PId=% 6d Streem=%d BLEED=%d",
               record.side, static_cast<int>(page), static_cast<int>(stream), bleed);
    };
    // 7. Pairing of the two sides of a sheet.
    uint32_t frontPage = 0;
    OnxipPageInfo front{};
    if (bleed) {
        // A front does no judging here. It parks with its phase and this unit's order, which is
        // what WaitParked looks for when the back arrives.
        if (record.side == 0 && !(record.word88 & kNoOtherSide)) {
            OnxLog(kLogDetail, "Blank:Temp WaitNEXT [page_info] Side=%d Pid=0x%08X PrePid=0x%08X StateFlags=%X",
                   record.side, record.pageId, record.pipelineWord96, record.word88);
            // A new front shows that the back of an earlier front will not come, so that one is
            // let go before this one parks.
            ReleaseLonelyFront(record, stream, order);
            record.phase = ONXIP_PHASE_WAIT_NEXT;
            record.word136 = order;
            rc = StoreRecord(page, stream, record);
            return rc != ONXIP_OK ? rc : kParked;
        }
        // A front that was released with the flag set has no partner to wait for.
        if (record.side == 0) {
            cancel();
        } else if (record.side == 1) {
            frontPage = record.pipelineWord96;
            if (!frontPage) {
                cancel();
            } else {
                // An unreadable previous page, or one that is not a front, ends the call without
                // an answer for this side.
                rc = ReadRecord(frontPage, stream, &front);
                if (rc != ONXIP_OK) {
                    OnxLog(ONXLOG_TRACE, "%s page=0x%08X pre-page=0x%08X ec=0x%08X", kFn, page, frontPage, rc);
                    return onxip_plugin::kNothingDone;
                }
                if (front.side != 0) {
                    OnxLog(ONXLOG_WARNING, "%s page=0x%08X pre-page=0x%08X side=%d", kFn, page, frontPage, front.side);
                    return onxip_plugin::kNothingDone;
                }
                // False with rc still ONXIP_OK means that the front was read but will not park;
                // that case goes on to the next test.
                if (!WaitParked(frontPage, stream, order, &front, &rc) && rc != ONXIP_OK) {
                    // The front went away while this side waited for it.
                    OnxLog(ONXLOG_TRACE, "%s page=0x%08X pre-page=0x%08X ec=0x%08X", kFn, page, frontPage, rc);
                    return onxip_plugin::kNothingDone;
                }
                if (front.phase != ONXIP_PHASE_WAIT_NEXT || front.word136 != order) {
                    // The front failed or finished without reaching the unit:
                    // this side is judged alone.
                    frontPage = 0;
                    // frontPage is already 0 here, so no later step writes to a front that is not
                    // held.
                    cancel();
                } else {
                    OnxLog(kLogDetail,
                           "Blank:Temp 2_ImageReady [page_info] Side=%d Pid=0x%08X PrePid=0x%08X [pre_page_info] "
                           "Side=%d Pid=0x%08X",
                           record.side, record.pageId, record.pipelineWord96, front.side, front.pageId);
                }
            }
        } else {
            cancel();
        }
    }

    int32_t status = ONXIP_OK, result = 0;
    int32_t frontStatus = ONXIP_OK, frontResult = 0;
    {
        // Both sides' pixels are used within this block alone. The copies are freed at its end,
        // before the front is released further down.
        Working self, other;
        OnxipImageInfo corrected{};
        bool copyFlag = false;
        int32_t poPage = kNoSide;
        bool judge = true;
        // 8.-9. A helper that cannot be loaded ends the call with its code
        // and no answer; a front held for this side is let go first, with
        // its failure, so that it does not wait on.
        const int32_t loaded = Binarization::LoadOnxHelper();
        if (loaded != ONXIP_OK) {
            // No image has been read yet, so the front can be let go at once; it gets kFailed as
            // its answer.
            if (bleed && frontPage) ReleaseFront(frontPage, stream, order, kFailed, false, spread);
            return loaded;
        }
        status = FetchGrey(page, stream, &self);
        // 10.
        char model[40];
        bool filtering = false;
        if (status == ONXIP_OK) {
            status = GetScannerModel(call, model);
            // The filter needs both a matching model text and an active dropout colour. The same
            // decision is used for the front, so the two sides are compared in the same state.
            filtering = status == ONXIP_OK && std::strstr(model, "Hesko") && IsDropoutFilterActive(call);
            if (filtering) Filter(&self);
        }
        if (status != ONXIP_OK) judge = false;
        // 11.
        if (judge && bleed) {
            frontStatus = FetchGrey(frontPage, stream, &other);
            if (frontStatus != ONXIP_OK) {
                judge = false;
            } else {
                if (filtering) Filter(&other);
                const OnxipImageInfo& b = self.image;
                const OnxipImageInfo& f = other.image;
                // How far the two sides may differ in size, in pixels: 30 up to 200 dpi, 60 up to
                // 400 and 90 above.
                const int32_t slice = b.dpi > 400 ? 90 : b.dpi > 200 ? 60 : 30;
                const int32_t dh = static_cast<int32_t>(b.height) - static_cast<int32_t>(f.height);
                const int32_t dw = static_cast<int32_t>(f.width) - static_cast<int32_t>(b.width);
                // Sides that do not match skip the show-through check but are still judged, each
                // from its own image. At 300 dpi heights of 3508 and 3440 differ by 68, more than
                // 60, and are not compared.
                const bool noSupport = f.dpi != b.dpi || std::abs(dh) > slice || std::abs(dw) > slice;
                OnxLog(kLogDetail,
                       "Blank:param4[F/B] Dpi=%d/%d Height=%d/%d/%d Width=%d/%d/%d slice=%d NoSupport=%d", f.dpi,
                       b.dpi, static_cast<int>(b.height), static_cast<int>(f.height), dh, static_cast<int>(f.width),
                       static_cast<int>(b.width), dw, slice, noSupport);
                int32_t check = 0;
                if (!noSupport) {
                    // Both are reduced before the check, so that it compares them at the same
                    // resolution.
                    Reduce(&self);
                    Reduce(&other);
                    // Set when the front is still the page's own image. The corrected image is
                    // used and freed below under this flag alone.
                    copyFlag = !other.filtered && !other.reduced;
                    check = ShowThroughCheck(&other.image, &corrected, &self.image, copyFlag, &poPage);
                }
                OnxLog(kLogDetail, "Blank:ShowThrough ec=%d poPage=%d", check, poPage);
                // Without a usable check neither side is judged, and the front is given a failure
                // code.
                if (check != 0) {
                    frontStatus = kNoPixels;
                    judge = false;
                }
            }
        }
        // 12.-13.
        // A side judged from its own image (not reduced for the show-through
        // check) is judged from its quiet copy.
        if (judge) {
            const bool ownCorrected = copyFlag && poPage == kBackSide && corrected.data;
            // Order of choice: the corrected image, then the reduced copy, then a quiet copy in
            // buffer 0. The front below uses buffer 1, so the two views do not overwrite each
            // other.
            const OnxipImageInfo own = ownCorrected ? corrected : self.reduced ? self.image : QuietView(self.image, 0);
            // The resolution of the chosen image is passed, so the margin covers the same width on
            // paper after a reduction.
            result = Judge(own, record.side, record.side, own.dpi, edgeW, method, sens, &status);
            if (bleed) {
                const bool frontCorrected = copyFlag && poPage == kFrontSide && corrected.data;
                const OnxipImageInfo theirs =
                    frontCorrected ? corrected : other.reduced ? other.image : QuietView(other.image, 1);
                frontResult = Judge(theirs, record.side, 0, theirs.dpi, edgeW, method, sens, &frontStatus);
            }
        }
        // 14.
        if (corrected.data && copyFlag) std::free(corrected.data);
    }
    // With prcStp 0 a blank page is just recorded. Otherwise its record is marked too, and the
    // call returns 113 for prcStp 2 and 2 for other values.
    if (result == kBlank && prcStp != 0) {
        record.resultCode = kBlankPageStatus;
        status = prcStp == 2 ? 113 : 2;
    }
    // 15.
    if (result == 0 && status != ONXIP_OK) result = kFailed;
    OnxipCommonSetPageParamInt32Ex(page, stream, kResult, result);
    if (stream == 0) {
        record.bytes64[2] = static_cast<uint8_t>(result);  // byte 66
        rc = StoreRecord(page, stream, record);
        // An earlier status is kept; the store's code is reported just when nothing else went
        // wrong.
        if (rc != ONXIP_OK && status == ONXIP_OK) status = rc;
        if (spread)
            for (uint32_t s = 1; s <= 2; ++s) OnxipCommonSetPageParamInt32Ex(page, s, kResult, result);
    }
    // 16. The front resumes after the unit.
    if (bleed && frontPage) {
        // The front follows the same rule as the calling side, but with its own status.
        if (frontResult == 0 && frontStatus != ONXIP_OK) frontResult = kFailed;
        // Done last, since the front may move on as soon as its record is stored. It is marked as
        // blank under the same prcStp setting as this side.
        ReleaseFront(frontPage, stream, order, frontResult, frontResult == kBlank && prcStp != 0, spread);
    }
    return status;
}

}  // namespace blank
