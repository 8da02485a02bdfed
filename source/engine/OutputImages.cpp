// Output image records: each output image of a finished page becomes one
// output record with its image information, extended image information and
// flags, and one pending-transfer record carrying the job-control rules.
#include "source/engine/ScanEngine.h"

#include "source/caps/CapabilityContainerHelpers.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/DataSourceServices.h"
#include "source/engine/EngineCaps.h"
#include "source/engine/ExtImageInfo.h"
#include "source/engine/PipelineBinding.h"

#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"

#include <algorithm>
#include <vector>

namespace {

using engine_caps::ReadNumber;

// EOJ values of the pipeline's patch kinds 1-6.
constexpr uint32_t kPatchEoj[7] = {0, 2, 3, 4, 5, 7, 6};

// A missing entry, or one whose return code is not success, counts as no match. Asking for side 1
// and asking for side 2 can therefore both give false for the same page.
bool PageSideIs(const TW_EXTIMAGEINFO* ext, TW_UINTPTR value) {
    const int at = FindExtImageInfo(TWEI_PAGESIDE, ext);
    return at >= 0 && ext->Info[at].ReturnCode == TWRC_SUCCESS && ext->Info[at].Item == value;
}

}  // namespace

// Chooses the end-of-job value when the scanner itself does the job control. The caller passes the
// device's own EOJ as d, the page's raw flag as s and "more pages follow" as f. Apart from the
// early exit, the result is either 1 or the incoming eoj unchanged.
uint32_t ScannerJobControlEoj(uint32_t eoj, uint32_t count, bool splitOn, uint32_t d, bool s, bool last, bool f) {
    bool mid = false;
    if (count == 1) {
        if (!splitOn) return d;
        // One image of a split page. With d = 1, s false and no page following, this gives 1; with
        // d = 0 it takes both s and a following page.
        mid = d == 1 ? (s || !f) : (s && f);
    } else if (splitOn) {
        // Several images with splitting on. With d = 1, s false, no page following and count = 2,
        // the first image gets 1 and the last keeps eoj.
        mid = d == 1 ? (s || (!last && !f)) : ((s && f) || (s && !last && !f));
    } else {
        // Several images without splitting. For count = 3, d = 1 with s false marks only the third
        // image, while d = 0 with s true marks the first two.
        mid = d == 1 ? (s || last) : (s && !last);
    }
    return mid ? 1 : eoj;
}

// Kinds 5 and 6 trade places because TWAIN numbers patch 6 as 4 and patch T as 5. The -1 for any
// other kind must be tested before it is cast to unsigned.
int PatchKindToTwain(int kind) {
    switch (kind) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    case 5: return 5;
    case 6: return 4;
    default: return -1;
    }
}

// The bits of selection are alternatives: 1 asks about patch detection, 2 about any job control, 8
// about job control 3 or 4 only. A capability that cannot be read makes the whole answer false,
// even if an earlier bit had already matched.
bool CScanEngine::IsPatchCodeSelected(int kind, int selection) {
    const int twain = PatchKindToTwain(kind);
    // The return value says whether the list could be read; found says whether the kind is in it.
    // The two stay separate so that a failed read is not taken for "not selected".
    auto inList = [&](TW_UINT16 capId, bool& found) {
        std::vector<uint32_t> items;
        if (!engine_caps::ReadArray(owner, capId, items)) return false;
        found = twain >= 0 && std::find(items.begin(), items.end(), static_cast<uint32_t>(twain)) != items.end();
        return true;
    };
    bool result = false;
    if (selection & 1) {
        bool on = false;
        if (!engine_caps::ReadBool(owner, ICAP_PATCHCODEDETECTIONENABLED, on)) return false;
        bool found = false;
        if (on && !inList(ICAP_PATCHCODESEARCHPRIORITIES, found)) return false;
        result = result || (on && found);
    }
    if (selection & (2 | 8)) {
        int32_t job = 0, mode = 0;
        if (!ReadNumber(owner, CAP_JOBCONTROL, job) || !ReadNumber(owner, CAP_EXT_JOBCONTROLMODE, mode)) return false;
        // The list is read only if the job settings qualify. With selection 8, job 1 gives false
        // without a lookup, while job 3 in mode 2 goes on to search it.
        const bool wanted = ((selection & 2) && job != 0 && mode == 2) || ((selection & 8) && (job == 3 || job == 4) && mode == 2);
        bool found = false;
        if (wanted && !inList(CAP_EXT_PATCHCODESEARCHPRIORITIESFORJOBCONTROL, found)) return false;
        result = result || (wanted && found);
    }
    return result;
}

int CScanEngine::GetOutputImageRecord(uint32_t page, const OnxipPageInfo& info, uint32_t index, OnxipImageInfo* image,
                                      EngineError* err) {
    // Returns success without touching *image, so the caller must pass a cleared record. Besides
    // 0, a result code whose low 12 bits are 113 goes on to the pixel query, for example 0x1071.
    if ((info.flags & 1) || !(info.resultCode == 0 || (info.resultCode & 0xFFF) == 113)) return 0;
    *image = OnxipImageInfo{};
    // Must follow the clearing above, which would otherwise wipe the size before the call.
    image->size = kOnxipImageInfoSize;
    const OnxipEntryTable& api = OnxipEntries();
    const int32_t rc = api.GetPageDataEx(page, nullptr, index, -1, image);
    if (rc == ONXIP_OK) return 0;
    if (rc == ONXIP_ERR_NO_IMAGE) {
        if (err) *err = {1, ONXIP_ERR_NO_IMAGE, 411154};
        return 110;
    }
    if (err) *err = {1, static_cast<uint32_t>(rc), 411161};
    return 1;
}

void CScanEngine::BuildOutputImageInfo(const RawPageRecord& raw, const OnxipImageInfo& image, TW_IMAGEINFO* out) {
    *out = TW_IMAGEINFO{};
    // A nonzero format takes the page's raw image information whole; only format 0 has its fields
    // derived from the pixel record below.
    if (image.format != 0) {
        *out = raw.imageInfo;
        return;
    }
    out->XResolution = out->YResolution = FloatToFIX32(static_cast<float>(image.dpi));
    out->ImageWidth = static_cast<TW_INT32>(image.width);
    out->ImageLength = static_cast<TW_INT32>(image.height);
    switch (image.bitsPerPixel) {
    case 1: out->PixelType = TWPT_BW, out->BitsPerPixel = 1, out->SamplesPerPixel = 1, out->BitsPerSample[0] = 1; break;
    case 8: out->PixelType = TWPT_GRAY, out->BitsPerPixel = 8, out->SamplesPerPixel = 1, out->BitsPerSample[0] = 8; break;
    case 24:
        out->PixelType = TWPT_RGB, out->BitsPerPixel = 24, out->SamplesPerPixel = 3;
        out->BitsPerSample[0] = out->BitsPerSample[1] = out->BitsPerSample[2] = 8;
        break;
    default: break;
    }
    out->Planar = raw.imageInfo.Planar;
    out->Compression = 0;
}

// Works image by image: fetch the pixels, build both information blocks, then push the output
// record and its pending record under one hold of outputListLock, which the transfer side also
// takes. Any failure goes through fail(), which queues the error ahead of the end mark and returns
// 1.
int CScanEngine::QueuePageImages(uint32_t page, uint32_t count, const OnxipPageInfo& info, const RawPageRecord& raw,
                                 const DeviceXferRecord& xfer) {
    const OnxipEntryTable& api = OnxipEntries();
    const TW_UINT16 id = CTWAINDS_Vondra::m_ScannerID;
    const bool back = info.side == 1;
    EngineError err{};
    std::vector<uint32_t> queued;  // image indexes whose records hold their pixels
    auto fail = [&]() {
        // The images already queued stay queued: their pixels leave the page
        // before the caller deletes it.
        for (uint32_t index : queued) {
            const uint32_t k = info.streams[index].outputKindMask;
            const int32_t code = k == 4 ? ONXIP_KIND_COLOR : k == 8 ? ONXIP_KIND_GRAY : ONXIP_KIND_MONO;
            api.SetPageDataEx(page, &info, index, code, nullptr);
        }
        QueueOutputError(info.hostPageKey, err.cls, err.code, err.location);
        QueueOutputEnd();
        return 1;
    };
    // A pending count of 0xFFFF turns into -1 in this type, so only a true 0 on the last image
    // queues the end mark after the loop. In file mode that happens for each page that has images.
    int16_t lastCount = -1;
    for (uint32_t i = 0; i < count; ++i) {
        // 1.
        uint32_t index = i;
        bool mode7 = false;
        if (id >= 36 && id <= 39) {
            IndividualModeScope scope(owner, back, true);
            int32_t which = 0;
            if (owner->getMultiImageMode() == 7) {
                mode7 = true;
                // The parameter counts from 1, so 3 selects stream 2. If the call fails or the
                // value is out of range, the loop index stands.
                if (api.GetPageParamInt32(page, 1923, &which) == ONXIP_OK && which >= 1 && which <= 3)
                    index = static_cast<uint32_t>(which - 1);
            }
        }
        // 2.
        OnxipImageInfo image{};
        if (GetOutputImageRecord(page, info, index, &image, &err) != 0) return fail();
        // 3.
        if (image.format != 0 && !IsBrevikMode(owner)) {
            err = {7, 0x30002, 411417};
            return fail();
        }
        // 4.
        TW_IMAGEINFO imageInfo{};
        BuildOutputImageInfo(raw, image, &imageInfo);
        TW_EXTIMAGEINFO* ext = nullptr;
        if (BuildPageExtImageInfo(raw, xfer, page, info, image, index, count, mode7, &ext, &err) != 0) return fail();
        // 5.
        if (!LockList(outputListLock, false)) {
            // No record holds the extended information yet, so it has to be released here.
            clearExtImageInfo(&ext);
            err = {7, 0x30003, 411500};
            return fail();
        }
        const bool last = i + 1 == count;
        _VD_IMAGEDATAVIP r{};
        r.head = {kRecordOutput, kRecordPage, 0, 0, 0, 0};
        r.imageIndex = index;
        r.pageKey = info.hostPageKey;
        r.qualityState1 = info.bytes64[1];  // page byte 65
        r.patchCodeKind = IsPatchCodeSelected(info.patchCode, 8) ? info.patchCode : 0;
        r.counterWord = image.userWord;
        r.resolution = image.dpi;
        r.format = image.format;
        r.dataSize = image.dataSize;
        r.pixels = image.data;
        r.imageInfo = imageInfo;
        r.extInfo = ext;
        r.splitKind = info.splitKind;
        // The output record has already taken the real stream index; only the pending record below
        // gets 0. That is why queued is filled from r.imageIndex and not from index.
        if (mode7) index = 0;
        // 6.
        const int32_t action = engine_caps::ReadNumberOr(owner, CAP_EXT_DOUBLEFEEDACTION, 0);
        const int32_t check = engine_caps::ReadNumberOr(owner, ICAP_EXT_RQMX_CHECK, 0);
        if (snapshot.carrierSheetType == 0)
            r.qualityState2 = raw.values[0];
        else
            r.qualityState2 = PageCarriesDoubleFeed(info, false) && (action == 2 || (check & 2)) ? 2 : 0;
        // 7.
        const bool autoScan = GetAutoScanMode(owner);
        // For every other image sheetEnd stays 0. WaitOutputPage reads a 1 as the end of a batch
        // and lets a later call release the device.
        if (last && info.morePagesFollow == 0) {
            const int setting = owner->getSettingMode();
            if (DuplexForcing()) {
                r.sheetEnd = setting == 0 || setting == 1 ? 1
                             : setting == 2             ? (autoScan || PageSideIs(ext, 2) ? 1 : 0)
                                                        : 0;
            } else {
                const int kind = info.splitKind;
                const bool exception1 = (kind == 0 || kind == 1 || kind == 4) && !autoScan &&
                                        snapshot.carrierSheetType == 1 && PageSideIs(ext, 1);
                const bool exception2 = PageCarriesDoubleFeed(info, true) && snapshot.carrierSheetType == 3 &&
                                        !autoScan && action == 1 && !(check & 2) && PageSideIs(ext, 1);
                r.sheetEnd = exception1 || exception2 ? 0 : 1;
            }
        }
        // 8.
        PushOutputRecord(r);
        queued.push_back(r.imageIndex);
        // 9.
        PendingXferRecord p{};
        if (fileMode) {
            p.pending.Count = 0;
        } else if (last && info.morePagesFollow == 0) {
            p.pending.Count = xfer.pending.Count;
            // The count then comes from the following device transfer: for sequence 6, the record
            // with sequence 7. If there is none, or the lock is not obtained, this transfer's own
            // count stays.
            if (info.twoTransfers == 1 && LockList(rawListLock, false)) {
                for (const DeviceXferRecord& d : rawXfers)
                    if (d.sequence == xfer.sequence + 1) p.pending.Count = d.pending.Count;
                plat::ReleaseMutex(rawListLock);
            }
        } else {
            // In TWAIN this means more images follow, their number unknown.
            p.pending.Count = 0xFFFF;
        }
        const int patch = info.patchCode;
        // The range test comes first because it also guards the table index. Kind 5, when
        // selected, gives 7.
        p.pending.EOJ = patch >= 1 && patch <= 6 && IsPatchCodeSelected(patch, 2) ? kPatchEoj[patch] : 0;
        const int32_t job = engine_caps::ReadNumberOr(owner, CAP_JOBCONTROL, 0);
        const int32_t jobMode = engine_caps::ReadNumberOr(owner, CAP_EXT_JOBCONTROLMODE, 2);
        // A separator patch on the image that ends the sheet also ends the job, so the count
        // becomes 0 and the run is cancelled.
        if (jobMode == 2 && (job == 2 || job == 4) && p.pending.EOJ >= 2 && p.pending.EOJ <= 7 && r.sheetEnd == 1) {
            p.pending.Count = 0;
            CancelAll();
        }
        // IsPatchCodeSelected needs mode 2 for bit 2, so the EOJ passed in here is 0 and the
        // result is 0, 1 or the device's own value.
        if (jobMode == 1 && job != 0)
            p.pending.EOJ = ScannerJobControlEoj(p.pending.EOJ, count, engine_caps::ReadNumberOr(owner, ICAP_EXT_SPLITIMAGE, 0) == 1,
                                                 xfer.pending.EOJ, raw.values[1] == 1, last, info.morePagesFollow != 0);
        p.imageIndex = index;
        p.deviceSequence = xfer.sequence;
        PushOutputXfer(p);
        plat::ReleaseMutex(outputListLock);
        lastCount = static_cast<int16_t>(p.pending.Count);
    }
    // 10.
    if (count > 0 && lastCount == 0) QueueOutputEnd();
    return 0;
}

// Returns 0 when a page record carries the sequence number in the owner's third transfer counter,
// and 1 when the wait or the lock fails or nothing matches. The record stays queued, and *out
// points at it rather than at a copy; out may be null for a mere test.
int CScanEngine::FindOutputImageByCount(_VD_IMAGEDATAVIP** out) {
    if (WaitPumping(queueEvents[kOutputList], true) != 0) return 1;
    if (!LockList(outputListLock, true)) return 1;
    int rc = 1;
    const uint32_t wanted = owner ? owner->m_XferCounters[2] : 0;
    for (_VD_IMAGEDATAVIP* r : outputRecords)
        if (r->head.kind == kRecordPage && r->head.sequence == wanted) {
            if (out) *out = r;
            rc = 0;
            break;
        }
    plat::ReleaseMutex(outputListLock);
    return rc;
}
