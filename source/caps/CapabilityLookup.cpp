// Capability lookup and DAT_CAPABILITY of CTWAINDS_Vondra: the handler of
// every capability message, the lookup of the container that serves an id
// (with the refresh of pass-through values from scanctl), query-support, the
// pre-check run before every container operation, the frames answer, the
// unit conversion of resolutions set by applications, the GUI's full-container
// fetch and the pass-through calls to scanctl.
#include "source/caps/CapabilityContainer.h"
#include "source/caps/CapsHelpers.h"
#include "source/caps/CapabilityContainerInternal.h"
#include "source/caps/CapabilityContainerRange.h"
#include "source/caps/CapabilityLookupLock.h"
#include "source/caps/Refdat.h"
#include "source/caps/classes/CapabilityClasses.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/ConditionCode.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/CyclicLog.h"
#include "source/engine/ScanEngine.h"
#include "source/engine/ScanctlBridge.h"

#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace twsource::caps;

namespace {

// Internal containers of the resolutions, one per stream 3..20.
constexpr TW_UINT16 kXResolutionBase = 0xC000;
// A stream's containers sit at base plus (stream - TARGET_STREAM_FIRST), so stream 5 has its X
// range at 0xC002, its Y range at 0xC202 and its custom resolution at 0xC402. The bases are 0x200
// apart, so the 18 streams of one block cannot run into the next.
constexpr TW_UINT16 kYResolutionBase = 0xC200;
constexpr TW_UINT16 kCustomResolutionBase = INTERNAL_ICAP_CUSTOMRESOLUTION;  // 0xC400
// A single container without a stream offset; GetCapContainer empties and refills it on each
// request for a resolution list.
constexpr TW_UINT16 kResolutionList = INTERNAL_ICAP_C600;
// CAP_EXT_FRAME's item for "all edges", which ICAP_OVERSCAN holds as TWOV_ALL.
constexpr TW_UINT32 kFrameOverscanAll = 0x80;

using twsource::caps_helpers::Fail;

// Ids answered by the container of the same id in the internal map.
bool IsInternalAlias(TW_UINT16 id) { return (id >= 0xB007 && id <= 0xB00D) || (id >= 0xB00F && id <= 0xB014); }

// The current value of an integer container or range.
bool ReadInt(CTWAINContainer* c, TW_UINT32& value) {
    // The kind is tested before the downcast because static_cast checks nothing at run time. A
    // container of another kind, such as a boolean one, gives false and leaves value untouched, so
    // a caller can go on to try ReadFlag.
    if (!c) return false;
    if (c->GetContainerKind() == CONTAINER_KIND_INT) return static_cast<CTWAINContainerInt*>(c)->GetCurrent(value);
    if (c->GetContainerKind() == CONTAINER_KIND_INTRANGE) {
        TW_INT32 v = 0;
        if (!static_cast<CTWAINContainerIntRange*>(c)->GetCurrent(v)) return false;
        // The bits are kept, not the sign: a range value of -1 comes out as 0xFFFFFFFF, and a
        // caller that needs the sign has to cast back.
        value = static_cast<TW_UINT32>(v);
        return true;
    }
    return false;
}

// The current value of a FIX32 container or range.
bool ReadFloat(CTWAINContainer* c, float& value) {
    // As in ReadInt, false leaves value as it was; callers therefore preset it, as
    // convertResolution does with 0.
    if (!c) return false;
    if (c->GetContainerKind() == CONTAINER_KIND_FIX32) return static_cast<CTWAINContainerFix32*>(c)->GetCurrent(value);
    if (c->GetContainerKind() == CONTAINER_KIND_FIX32RANGE)
        return static_cast<CTWAINContainerFix32Range*>(c)->GetCurrent(value);
    return false;
}

// A TWAIN integer item of any width read from bytes; INT8/INT16 (and UINT16
// when signExtend16) sign-extended, others zero-extended.
TW_UINT32 ReadItem(TW_UINT16 itemType, const uint8_t* p, bool signExtend16) {
    switch (itemType) {
    // The cast through int8_t and int32_t repeats the sign bit: byte 0xFF becomes 0xFFFFFFFF,
    // where TWTY_UINT8 gives 0x000000FF.
    case TWTY_INT8: return static_cast<TW_UINT32>(static_cast<int32_t>(static_cast<int8_t>(p[0])));
    case TWTY_UINT8: return p[0];
    case TWTY_INT16:
    case TWTY_UINT16:
    case TWTY_BOOL: {
        const TW_UINT16 v = Get16(p);
        // Both 16 bit types follow signExtend16: 0xFFFE is read as 0xFFFFFFFE with it and as
        // 0x0000FFFE without it. A boolean is left out, so its value stays within 16 bits.
        if (signExtend16 && itemType != TWTY_BOOL)
            return static_cast<TW_UINT32>(static_cast<int32_t>(static_cast<int16_t>(v)));
        return v;
    }
    case TWTY_INT32:
    case TWTY_UINT32: return Get32(p);
    // A type that is not an integer reads as 0, which cannot be told from a real 0, so callers
    // that must know the difference check the type or its width first.
    default: return 0;
    }
}

// The 8 bit integer types are not included, so an answer of scanctl in one of them is refused by
// RebuildFromAnswer with TWCC_BUMMER.
bool IsWordOrLong(TW_UINT16 t) { return t == TWTY_INT16 || t == TWTY_UINT16 || t == TWTY_INT32 || t == TWTY_UINT32; }

// The TWQC bit a message needs (MSG_SETCONSTRAINT counts as MSG_SET); 0 for
// a message without one.
TW_UINT32 TwqcBitOf(TW_UINT16 msg) {
    switch (msg) {
    case MSG_GET: return TWQC_GET;
    case MSG_GETCURRENT: return TWQC_GETCURRENT;
    case MSG_GETDEFAULT: return TWQC_GETDEFAULT;
    case MSG_SET:
    case MSG_SETCONSTRAINT: return TWQC_SET;
    case MSG_RESET: return TWQC_RESET;
    // handlecapPreCheck takes 0 as a message no container can serve and refuses it with
    // TWCC_CAPBADOPERATION.
    default: return 0;
    }
}

// The ids MSG_RESETALL resets last, in this order, after everything they depend on.
constexpr TW_UINT16 kResetLast[] = {
    CAP_EXT_VIRTUALDUPLEX,      CAP_EXT_VIRTUALDUPLEXSELECTED, ICAP_EXT_EXPANDRESOLUTION, ICAP_EXT_PIXELSCALEMODE,
    ICAP_EXT_OVERSCAN,          ICAP_EXT_CROPROTATIONORDER,    ICAP_EXT_FRAMEMODE,        ICAP_EXT_A06B,
};

}  // namespace

// ---- pass-through calls to scanctl ----

namespace {

// One DAT_CAPABILITY triplet to scanctl with the source identity; cc gets
// scanctl's condition code (TWCC_BUMMER without a bridge).
TW_UINT16 SendToScanctl(CScanctlBridge* bridge, TW_UINT16 msg, TW_CAPABILITY* cap, short& cc) {
    if (!bridge) {
        cc = TWCC_BUMMER;
        return TWRC_FAILURE;
    }
    const TW_UINT16 rc = bridge->Entry(&CTWAINDS_Vondra::m_VdIdentity, DG_CONTROL, DAT_CAPABILITY, msg, cap);
    // The condition code belongs to the triplet just sent, so it is fetched before the bridge is
    // used again. It is stored after a success too, which means cc is always written.
    cc = static_cast<short>(bridge->GetLastConditionCode(nullptr));
    return rc;
}

}  // namespace

// Fetches the current state of one capability from scanctl. On success the caller owns
// cap->hContainer and must free it; on failure a handle may still be set and has to be freed as
// well, as findCapability does.
TW_INT16 CTWAINDS_Vondra::KvrtwainGetCap(TW_UINT16 capId, TW_CAPABILITY* cap, short& cc) {
    if (!cap) {
        cc = TWCC_BADVALUE;
        return TWRC_FAILURE;
    }
    // The whole record is overwritten, so nothing the caller had in it reaches scanctl. The null
    // handle is also what lets the check after the call tell whether scanctl delivered a
    // container.
    cap->Cap = capId;
    cap->ConType = 0;
    cap->hContainer = nullptr;
    const TW_UINT16 rc = SendToScanctl(m_Bridge, MSG_GET, cap, cc);
    // A success without a container is turned into a failure here, so callers can lock the handle
    // after TWRC_SUCCESS without testing it for null.
    if (rc == TWRC_SUCCESS && !cap->hContainer) {
        cc = TWCC_BUMMER;
        return TWRC_FAILURE;
    }
    return static_cast<TW_INT16>(rc);
}

// Any return code other than TWRC_SUCCESS, TWRC_CHECKSTATUS included, becomes TWRC_FAILURE. Unlike
// KvrtwainGetCap, the record goes out as the caller filled it and the returned handle is not
// checked.
TW_INT16 CTWAINDS_Vondra::KvrtwainGetDefaultCap(TW_CAPABILITY* cap, short& cc) {
    return SendToScanctl(m_Bridge, MSG_GETDEFAULT, cap, cc) == TWRC_SUCCESS ? TWRC_SUCCESS : TWRC_FAILURE;
}

namespace {

// The item of a one-value capability record of at most four bytes; false
// for other containers.
bool OneValueItem(const TW_CAPABILITY& cap, TW_UINT32& item) {
    if (cap.ConType != TWON_ONEVALUE || !cap.hContainer) return false;
    const AppContainer c(cap);
    if (!c.data || c.size < 2) return false;
    // A one value is a 2 byte item type followed by the item, hence offset 2. Frames (16 bytes)
    // and strings do not fit the 32 bit result and are refused through the width limit.
    const TW_UINT32 width = CTWAINContainer::GetItemSize(Get16(c.data));
    if (width == 0 || width > 4 || !c.Holds(2, 1, width)) return false;
    // Cleared first because a 1 or 2 byte item fills just part of the variable. The result is a
    // plain bit pattern without sign extension, good for comparing items with each other but not
    // for arithmetic.
    item = 0;
    std::memcpy(&item, c.data + 2, width);
    return true;
}

// scanctl's current one-value item of capId.
bool ScanctlCurrentItem(CScanctlBridge* bridge, TW_UINT16 capId, TW_UINT32& item) {
    // The container type is left open for scanctl to choose; OneValueItem then turns down an
    // answer that is not a one value, so the caller sees false rather than a misread item.
    TW_CAPABILITY now{capId, TWON_DONTCARE16, nullptr};
    short ignored = TWCC_SUCCESS;
    const bool read = SendToScanctl(bridge, MSG_GETCURRENT, &now, ignored) == TWRC_SUCCESS && OneValueItem(now, item);
    // Freed on the failing paths too, since scanctl may have filled the handle before the item
    // proved unusable. OneValueItem has ended its access to the memory by then.
    if (now.hContainer) _DSM_Free(now.hContainer);
    return read;
}

}  // namespace

// scanctl answers a one value it did not take with TWRC_CHECKSTATUS and
// TWCC_BADVALUE, as it answers a value it coerced. An application reads
// TWRC_CHECKSTATUS as a success, so a value that changed nothing (the
// capability still holds what it held, not what was asked) is answered as
// the refusal it is.
TW_INT16 CTWAINDS_Vondra::KvrtwainSetCap(TW_CAPABILITY* cap, short& cc) {
    TW_UINT32 asked = 0, before = 0;
    // The old value has to be read before MSG_SET, as it cannot be had afterwards. The
    // short-circuit keeps the extra MSG_GETCURRENT away from null records and from containers
    // other than one values, which are simply passed on.
    const bool oneValue = cap && OneValueItem(*cap, asked) && ScanctlCurrentItem(m_Bridge, cap->Cap, before);
    const TW_UINT16 rc = SendToScanctl(m_Bridge, MSG_SET, cap, cc);
    // With 200 held and 250 asked, a later reading of 200 means refusal, while 240 means coercion
    // and keeps TWRC_CHECKSTATUS. If the value asked was already held, an unchanged reading proves
    // nothing, so scanctl's answer stands.
    if (rc != TWRC_CHECKSTATUS || !oneValue || asked == before) return static_cast<TW_INT16>(rc);
    TW_UINT32 after = 0;
    // When the value cannot be read back there is no proof of a refusal, and scanctl's own return
    // code is passed on. These readings use a condition code of their own, so cc still holds the
    // one from MSG_SET.
    if (!ScanctlCurrentItem(m_Bridge, cap->Cap, after) || after != before) return static_cast<TW_INT16>(rc);
    // A specific reason given by scanctl is kept; TWCC_BADVALUE is filled in just where the
    // failure would otherwise go out with TWCC_SUCCESS.
    if (cc == TWCC_SUCCESS) cc = TWCC_BADVALUE;
    return TWRC_FAILURE;
}

TW_INT16 CTWAINDS_Vondra::KvrtwainResetCap(TW_CAPABILITY* cap, short& cc) {
    return static_cast<TW_INT16>(SendToScanctl(m_Bridge, MSG_RESET, cap, cc));
}

// ---- lookup ----

CTWAINContainer* CTWAINDS_Vondra::findUnsupportedCapfromMultimap(TW_UINT16 capId, TARGET_STREAM stream,
                                                                 FEEDMEDIA_TYPE medium) {
    // Looks for a container that exists for the stream but is switched off by its pixel type mask.
    // Null therefore has several meanings: a target from TARGET_DEVICE to TARGET_BACK, no entry
    // for this stream, or an entry that is enabled.
    if (stream >= TARGET_DEVICE && stream <= TARGET_BACK) return nullptr;
    auto* map = &m_CapMap;
    // FEEDMEDIA_CURRENT is resolved through m_FeedmediaType, so the carrier sheet's own map is
    // searched either on explicit request or while that medium is in force.
    if (medium == FEEDMEDIA_CARRIERSHEET || (medium == FEEDMEDIA_CURRENT && m_FeedmediaType == FEEDMEDIA_CARRIERSHEET))
        map = &m_CarriersheetCapMap;
    const auto range = map->equal_range(capId);
    for (auto it = range.first; it != range.second; ++it) {
        CTWAINContainer* c = it->second;
        if (!c || c->GetStream() != stream) continue;
        return c->IsPixelTypeEnabled(PixelBitOfStream(stream)) ? nullptr : c;
    }
    return nullptr;
}

namespace {

// Rebuilds a pass-through container from scanctl's answer (locked at data,
// size bytes). False with the condition code set.
bool RebuildFromAnswer(CTWAINDS_Vondra* ds, CTWAINContainer* c, TW_UINT16 conType, const AppContainer& answer) {
    // In the branches below, the answer's size is checked against its item width and count before
    // Clear is called, so an answer too short for what it declares leaves the container with its
    // last values.
    auto fail = [](TW_UINT16 cc) {
        twsource::setConditionCode(static_cast<short>(cc));
        return false;
    };
    const uint8_t* p = answer.data;
    if (answer.size < 2) return fail(TWCC_BUMMER);
    const TW_UINT16 itemType = Get16(p);
    const uint32_t kind = c->GetContainerKind();
    const bool cacheMode = c->GetCapId() == ICAP_EXT_CACHEMODE;

    if (conType == TWON_ONEVALUE) {
        const uint8_t* item = p + 2;
        // The Item field of a TW_ONEVALUE is four bytes wide even when its type is a 16 bit one,
        // so four bytes are required for all the word and long types.
        if (IsWordOrLong(itemType) && kind == CONTAINER_KIND_INT && answer.Holds(2, 1, 4)) {
            c->Clear();
            return static_cast<CTWAINContainerInt*>(c)->AddItem(ReadItem(itemType, item, false), true);
        }
        if (itemType == TWTY_BOOL && kind == CONTAINER_KIND_BOOL && answer.Holds(2, 1, 2)) {
            c->Clear();
            return static_cast<CTWAINContainerBool*>(c)->AddItem(Get16(item) != 0, true);
        }
        if (itemType == TWTY_FIX32 && answer.Holds(2, 1, 4)) {
            const float v = GetFix32(item);
            if (kind == CONTAINER_KIND_FIX32) {
                c->Clear();
                return static_cast<CTWAINContainerFix32*>(c)->AddItem(v, true);
            }
            // A range keeps its limits and step; the answer moves its current value alone, so
            // there is no Clear here as there is for the list containers.
            if (kind == CONTAINER_KIND_FIX32RANGE) return static_cast<CTWAINContainerFix32Range*>(c)->SetCurrent(v);
        }
        if (itemType == TWTY_FRAME && kind == CONTAINER_KIND_FRAME && answer.Holds(2, 1, 16)) {
            // The container holds frames in 1/1200 inch, while scanctl answers in the units in
            // force. If those cannot be read, pixels at 100 dpi are assumed: an edge at 850 pixels
            // is then 8.5 inches, or 10200 units.
            int units = TWUN_PIXELS;
            float xr = 100.0f, yr = 100.0f;
            if (ds->getCurrentUnits(ICAP_UNITS, &units, &xr, &yr) != TWRC_SUCCESS) {
                units = TWUN_PIXELS;
                xr = yr = 100.0f;
                // The fallback makes the failed unit query harmless, so whatever condition code it
                // set is cleared and does not show up beside a successful refresh.
                twsource::setConditionCode(TWCC_SUCCESS);
            }
            const float l = ConvertUnits(GetFix32(item), units, UNITS_1200DPI, xr);
            const float t = ConvertUnits(GetFix32(item + 4), units, UNITS_1200DPI, yr);
            const float r = ConvertUnits(GetFix32(item + 8), units, UNITS_1200DPI, xr);
            const float b = ConvertUnits(GetFix32(item + 12), units, UNITS_1200DPI, yr);
            return static_cast<CTWAINContainerFrame*>(c)->SetFrame(l, t, r, b);
        }
        if (itemType == TWTY_STR255 && kind == CONTAINER_KIND_STRING && answer.Holds(2, 1, sizeof(TW_STR255))) {
            auto* s = static_cast<CTWAINContainerString*>(c);
            // The field size is passed along as the limit, since the text comes from a fixed-size
            // field and is not a string of this program.
            const std::string text = s->MakeString(reinterpret_cast<const char*>(item), sizeof(TW_STR255));
            c->Clear();
            return s->AddItem(text, true);
        }
        return fail(TWCC_BUMMER);
    }

    if (conType == TWON_ENUMERATION) {
        // The header of an enumeration is 14 bytes: the item type (2), then the count, current
        // index and default index (4 each). The items follow directly.
        if (answer.size < 14) return fail(TWCC_BUMMER);
        const TW_UINT32 n = Get32(p + 2);
        const TW_UINT32 current = Get32(p + 6);
        const TW_UINT32 deflt = Get32(p + 10);
        const uint8_t* items = p + 14;
        const TW_UINT32 width = CTWAINContainer::GetItemSize(itemType);
        // This one check bounds every item access below, since the loops stay under n and the
        // current index is compared with n before use. A width of 0 marks an item type without a
        // known size.
        if (width == 0 || !answer.Holds(14, n, width)) return fail(TWCC_BUMMER);
        // scanctl lists ICAP_EXT_CACHEMODE as integers, but the container here is boolean, so all
        // nonzero modes fold into one true. Items 0, 1, 2 become false, true.
        if (IsWordOrLong(itemType) && cacheMode && kind == CONTAINER_KIND_BOOL) {
            auto* b = static_cast<CTWAINContainerBool*>(c);
            c->Clear();
            bool trueAdded = false;
            for (TW_UINT32 i = 0; i < n; ++i) {
                if (ReadItem(itemType, items + i * width, true) == 0) {
                    b->AddItem(false, false);
                } else if (!trueAdded) {
                    b->AddItem(true, false);
                    trueAdded = true;
                }
            }
            // The index refers to scanctl's list, not to the folded one, so it is translated
            // through its value: index 2 in the list 0, 1, 2 has no counterpart among two items
            // but reads as nonzero, hence true. An index past the end counts as false.
            const bool on = current < n && ReadItem(itemType, items + current * width, true) != 0;
            if (!b->SetCurrent(on)) return fail(TWCC_BUMMER);
            return true;
        }
        if ((IsWordOrLong(itemType) && kind == CONTAINER_KIND_INT) ||
            (itemType == TWTY_BOOL && kind == CONTAINER_KIND_BOOL)) {
            c->Clear();
            for (TW_UINT32 i = 0; i < n; ++i) {
                // Sign-extending here and for the current value below must stay alike: the current
                // value is looked up by value, and 0xFFFE read as 0xFFFFFFFE in one place and
                // 0x0000FFFE in the other would not match.
                const TW_UINT32 v = ReadItem(itemType, items + i * width, true);
                if (kind == CONTAINER_KIND_INT)
                    static_cast<CTWAINContainerInt*>(c)->AddItem(v, i == deflt);
                else
                    static_cast<CTWAINContainerBool*>(c)->AddItem(v != 0, i == deflt);
            }
            // This also catches an empty list, where no index is valid. The items have been
            // replaced by then, but false makes findCapability return null instead of the
            // container.
            if (current >= n) return fail(TWCC_BUMMER);
            const TW_UINT32 v = ReadItem(itemType, items + current * width, true);
            if (!ds->MultiStreamIntCapSetCurrent(c, v, CALLMODE_APPLICATION)) return fail(TWCC_BUMMER);
            return true;
        }
        if (itemType == TWTY_FRAME && kind == CONTAINER_KIND_FRAME && n > 0) {
            return static_cast<CTWAINContainerFrame*>(c)->SetFrame(GetFix32(items), GetFix32(items + 4),
                                                                   GetFix32(items + 8), GetFix32(items + 12));
        }
        return fail(TWCC_BUMMER);
    }

    if (conType == TWON_ARRAY) {
        // An array's header is 6 bytes, the type and the count. Just the 16 bit types are taken,
        // which is why the item width is fixed at 2 below.
        if ((itemType != TWTY_INT16 && itemType != TWTY_UINT16) || kind != CONTAINER_KIND_INT || answer.size < 6)
            return fail(TWCC_BUMMER);
        const TW_UINT32 n = Get32(p + 2);
        if (!answer.Holds(6, n, 2)) return fail(TWCC_BUMMER);
        c->Clear();
        // An array carries neither a current nor a default index, so no item is marked as default.
        for (TW_UINT32 i = 0; i < n; ++i)
            static_cast<CTWAINContainerInt*>(c)->AddItem(ReadItem(itemType, p + 6 + i * 2, true), false);
        return true;
    }
    return fail(TWCC_BUMMER);
}

}  // namespace

namespace {

// The scan engine's transfer mutex for a refresh in states 6 and 7, taken
// without waiting and released at the end of the lookup. Not tried when the
// engine takes its images from files (assisted scanning: its scan kind is
// not 0) or has no mutex, nor up to state 5: the refresh then runs unlocked,
// as it does when the wait fails for another reason than a time-out.
struct EngineTransferLock {
    // Set only when this object owns the mutex, and so the destructor's sole criterion. busy is
    // separate because a null handle also stands for the cases where no lock was needed.
    plat::HANDLE held = nullptr;
    bool busy = false;
    explicit EngineTransferLock(CTWAINDS_Vondra* ds) {
        const DS_State state = ds->getState();
        if (state != DS_STATE_XFER_READY && state != DS_STATE_TRANSFERRING) return;
        CScanEngine* engine = ds->getScanEngine();
        if (!engine || engine->scanKind != 0 || !engine->readLock) return;
        // A timeout of 0 makes this a mere attempt. Only WAIT_TIMEOUT proves that another thread
        // holds the mutex, so that result alone sets busy.
        const plat::DWORD r = plat::WaitForSingleObject(engine->readLock, 0);
        // WAIT_ABANDONED hands over ownership just as WAIT_OBJECT_0 does: the former owner ended
        // without releasing. Not recording it would leave the mutex held by this thread for good.
        if (r == plat::WAIT_OBJECT_0 || r == plat::WAIT_ABANDONED)
            held = engine->readLock;
        else if (r == plat::WAIT_TIMEOUT)
            busy = true;
    }
    ~EngineTransferLock() {
        // A mutex must be released by the thread that took it, which holds because the object
        // lives on the stack of the lookup.
        if (held) plat::ReleaseMutex(held);
    }
    // A copy would release the mutex a second time.
    EngineTransferLock(const EngineTransferLock&) = delete;
    EngineTransferLock& operator=(const EngineTransferLock&) = delete;
};

}  // namespace

// One lock for the whole process, created on first use. It is recursive so that a thread already
// holding it, such as one in a parameter pass, can call findCapability without blocking itself.
std::recursive_mutex& CapabilityLookupLock() {
    static std::recursive_mutex lock;
    return lock;
}

CTWAINContainer* CTWAINDS_Vondra::findCapability(TW_UINT16 capId, bool localOnly, int callMode) {
    // On these two scanner types the capability is hidden from the GUI alone; the other call modes
    // go on to the normal lookup.
    if (capId == CAP_EXT_DOUBLEFEEDCONTROL && callMode == CALLMODE_GUI && m_Refdat) {
        const SCANNER_TYPE type = m_Refdat->getScannerType();
        if (type == SCANNER_TYPE_6 || type == SCANNER_TYPE_7) {
            twsource::setConditionCode(TWCC_CAPUNSUPPORTED);
            return nullptr;
        }
    }
    // Replaced before both the map lookup and the call to scanctl, so the internal id is never
    // sent out.
    if (capId == INTERNAL_CAP_B002) capId = ICAP_SUPPORTEDSIZES;

    // The side and medium the lookup addresses are the source's context,
    // which the scan thread's parameter passes switch under this lock while
    // the application looks capabilities up: read outside it, a lookup made
    // during a pass could take the other side's container (the back's pixel
    // type for the front's first page). Two refreshes never rebuild a
    // container at once either.
    std::lock_guard<std::recursive_mutex> hold(CapabilityLookupLock());
    CTWAINContainer* c = findCapfromMultimap(capId, getTargetStream(capId), FEEDMEDIA_CURRENT);
    if (!c) {
        twsource::setConditionCode(TWCC_CAPUNSUPPORTED);
        return nullptr;
    }
    // The container is returned as it stands if it is not a pass-through one, if the caller asked
    // for the local state, or if it cannot be read with MSG_GET. Everything after this line costs
    // a triplet to scanctl.
    if (!isKvrtwainPassThruCaps(c) || localOnly || !c->IsMsgSupported(MSG_GET)) return c;

    // In states 6 and 7 a refresh is serialised with the engine's transfer
    // mutex, which its read thread holds while it transfers from scanctl:
    // tried without waiting, so that a lookup never waits behind a running
    // scan; a scan that holds it leaves the last known value.
    EngineTransferLock engineLock(this);
    // Not an error: the caller gets the container with the values of the last refresh, and the
    // condition code is not touched.
    if (engineLock.busy) return c;
    TW_CAPABILITY answer{};
    short cc = TWCC_SUCCESS;
    if (KvrtwainGetCap(capId, &answer, cc) != TWRC_SUCCESS) {
        if (answer.hContainer) _DSM_Free(answer.hContainer);
        twsource::setConditionCode(cc);
        return nullptr;
    }
    bool ok;
    {
        // The inner scope ends this object's access to the memory before _DSM_Free below gets the
        // handle; widening the scope would free a block still locked.
        const AppContainer locked(answer);
        if (!locked.data) {
            ok = false;
            twsource::setConditionCode(TWCC_BUMMER);
        } else {
            ok = RebuildFromAnswer(this, c, answer.ConType, locked);
        }
    }
    _DSM_Free(answer.hContainer);
    // After a failed rebuild the container may be empty or half filled, so it is withheld from the
    // caller rather than returned with values that match neither side.
    return ok ? c : nullptr;
}

// ---- query support ----

TW_INT16 CTWAINDS_Vondra::handleMsgQuerySupport(TW_CAPABILITY* cap) {
    if (!cap) return Fail(TWCC_BADVALUE);
    // The list's contents are not consulted; its presence merely shows that the capability map has
    // been set up. Whether the asked id exists is decided by findCapability below.
    const auto supported = m_CapMap.find(CAP_SUPPORTEDCAPS);
    if (supported == m_CapMap.end() || !supported->second ||
        supported->second->GetContainerKind() != CONTAINER_KIND_INT)
        return Fail(TWCC_BUMMER);

    NewReply reply;
    // Two bytes of item type and four bytes of mask.
    uint8_t* p = reply.Open(6);
    if (!p) return Fail(TWCC_LOWMEMORY);
    Put16(p, TWTY_INT32);
    cap->ConType = TWON_ONEVALUE;

    TW_UINT32 mask = 0;
    bool answerZero = false;
    // CAP_AUTOFEED depends on the feeder: while CAP_FEEDERENABLED is off the answer is 0, in line
    // with handlecapPreCheck, which refuses the capability with TWCC_CAPUNSUPPORTED in the same
    // situation.
    if (cap->Cap == CAP_AUTOFEED) {
        bool feeder = false;
        if (!ReadFlag(findCapability(CAP_FEEDERENABLED, true, CALLMODE_GUI), feeder)) {
            _DSM_UnlockMemory(reply.handle);
            _DSM_Free(reply.handle);
            cap->hContainer = nullptr;
            return Fail(TWCC_BUMMER);
        }
        answerZero = !feeder;
    }
    if (!answerZero) {
        CTWAINContainer* c = findCapability(cap->Cap, true, CALLMODE_GUI);
        if (!c) {
            // An unknown capability is a valid question with the answer 0, so the code left by
            // findCapability is cleared and TWRC_SUCCESS is returned.
            twsource::setConditionCode(TWCC_SUCCESS);
        } else {
            mask = c->GetTWQCMask();
            // Past the open state, values can no longer be negotiated. A mask of GET and SET
            // shrinks to GET in such a state, and since MSG_SETCONSTRAINT is derived from the
            // remaining SET bit, it disappears too; the two steps must keep this order.
            if (m_State > DS_STATE_OPEN) mask &= ~static_cast<TW_UINT32>(TWQC_SET | TWQC_RESET);
            // TWAIN 2.2 applications (DF_APP2, minor version 2 or later) learn of MSG_SETCONSTRAINT.
            if (m_AppProtocolClass >= 3 && (mask & TWQC_SET)) mask |= TWQC_SETCONSTRAINT;
        }
    }
    Put32(p + 2, mask);
    cap->hContainer = reply.Close();
    return TWRC_SUCCESS;
}

// ---- pre-check ----

TW_INT16 CTWAINDS_Vondra::handlecapPreCheck(TW_UINT16 msg, CTWAINContainer* container, int callMode) {
    if (!container) return Fail(TWCC_CAPUNSUPPORTED);
    // The container's own mask decides, through the bit of the message. This check comes before
    // the per-capability rules, so those deal only with operations the container offers at all.
    const TW_UINT32 bit = TwqcBitOf(msg);
    if (bit == 0 || !(container->GetTWQCMask() & bit) || container->GetItemType() > TWTY_STR255)
        return Fail(TWCC_CAPBADOPERATION);

    const TW_UINT16 id = container->GetCapId();
    const bool changes = msg == MSG_SET || msg == MSG_RESET || msg == MSG_SETCONSTRAINT;
    switch (id) {
    case CAP_AUTOFEED: {
        CTWAINContainer* feeder = findCapability(CAP_FEEDERENABLED, true, callMode);
        bool on = false;
        if (!ReadFlag(feeder, on)) return Fail(TWCC_BUMMER);
        if (!on) return Fail(TWCC_CAPUNSUPPORTED);
        return TWRC_SUCCESS;
    }
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION: {
        // Setting and reading need no preparation; just a reset may have to bring back the range
        // containers that an enumeration set by the application has replaced.
        if (msg != MSG_RESET) return TWRC_SUCCESS;
        CTWAINContainer* x = findCapability(ICAP_XRESOLUTION, true, callMode);
        if (!x) return Fail(TWCC_BUMMER);
        // X is examined for both capabilities, as the two axes change their container kind
        // together. Anything but an enumeration means the ranges are still in place.
        if (x->GetConType(MSG_GET) != TWON_ENUMERATION) return TWRC_SUCCESS;
        // Back to the stream's own range containers.
        const TARGET_STREAM stream = getTargetStream(ICAP_XRESOLUTION);
        const auto n = static_cast<TW_UINT16>(stream - TARGET_STREAM_FIRST);
        // The enumerations must go before the ranges are inserted: the map allows several entries
        // per id, and a leftover one could be found first. Both axes are erased even if the
        // message names just one.
        eraseResolutionCap(ICAP_XRESOLUTION, stream);
        eraseResolutionCap(ICAP_YRESOLUTION, stream);
        auto* map = m_FeedmediaType == FEEDMEDIA_CARRIERSHEET && m_CarriersheetCapMap.count(ICAP_XRESOLUTION)
                        ? &m_CarriersheetCapMap
                        : &m_CapMap;
        const auto xi = m_InternalCapMap.find(static_cast<TW_UINT16>(kXResolutionBase + n));
        const auto yi = m_InternalCapMap.find(static_cast<TW_UINT16>(kYResolutionBase + n));
        // The pointer is shared, not the content copied: the same object is then reachable under
        // the public id and the internal one, which is how convertResolution finds the current
        // resolution under the internal id.
        if (xi != m_InternalCapMap.end() && xi->second) map->insert({ICAP_XRESOLUTION, xi->second});
        if (yi != m_InternalCapMap.end() && yi->second) map->insert({ICAP_YRESOLUTION, yi->second});
        if (!findCapfromMultimap(ICAP_XRESOLUTION, stream, FEEDMEDIA_CURRENT) ||
            !findCapfromMultimap(ICAP_YRESOLUTION, stream, FEEDMEDIA_CURRENT))
            return Fail(TWCC_LOWMEMORY);
        return TWRC_SUCCESS;
    }
    case CAP_EXT_VIRTUALDUPLEXSELECTED: {
        // The order of calls, virtual duplex first and the selection second, is imposed on
        // applications alone.
        if (callMode != CALLMODE_APPLICATION) return TWRC_SUCCESS;
        TW_UINT32 v = 0;
        // CAP_EXT_VIRTUALDUPLEX may be held as an integer or as a boolean container, so the second
        // reader is tried when the first refuses the kind.
        if (!ReadInt(findCapability(CAP_EXT_VIRTUALDUPLEX, true, callMode), v)) {
            bool b = false;
            if (!ReadFlag(findCapability(CAP_EXT_VIRTUALDUPLEX, true, callMode), b)) return Fail(TWCC_BUMMER);
            v = b ? 1 : 0;
        }
        return v != 0 ? TWRC_SUCCESS : Fail(TWCC_CAPSEQERROR);
    }
    case ICAP_EXT_MULTIIMAGESETTING:
        if (!changes) return TWRC_SUCCESS;
        // The side being set and the side enabled for individual settings must not contradict each
        // other: back settings are refused while individual mode covers the front alone, and the
        // reverse in the next check.
        if (m_SettingMode == SETTING_BACK && m_IndividualMode == INDIVIDUAL_FRONT) return Fail(TWCC_CAPSEQERROR);
        if (m_SettingMode == SETTING_FRONT && m_IndividualMode == INDIVIDUAL_BACK)
            return Fail(callMode == CALLMODE_PROFILE ? TWCC_BADVALUE : TWCC_CAPSEQERROR);
        return TWRC_SUCCESS;
    case ICAP_EXT_INDIVIDUALSETTING:
        return callMode == CALLMODE_APPLICATION ? Fail(TWCC_CAPUNSUPPORTED) : TWRC_SUCCESS;
    default: return TWRC_SUCCESS;
    }
}

// ---- frames ----

TW_INT16 CTWAINDS_Vondra::getFrameContainer(TW_UINT16 msg, TW_CAPABILITY* cap, int callMode) {
    if (!cap) return Fail(TWCC_BADVALUE);
    int units = TWUN_INCHES;
    float xr = 0.0f, yr = 0.0f;
    // The same frame can be asked for in two unit systems; the id in cap picks which unit
    // capability governs the answer.
    const TW_UINT16 unitCap = cap->Cap == ICAP_EXT_FRAMES_INDUNIT ? ICAP_EXT_FRAMESUNIT : ICAP_UNITS;
    if (getCurrentUnits(unitCap, &units, &xr, &yr) != TWRC_SUCCESS) return TWRC_FAILURE;

    CTWAINContainer* c = findCapfromMultimap(ICAP_FRAMES, getTargetStream(ICAP_FRAMES), FEEDMEDIA_CURRENT);
    FrameValue frame{};
    if (!c || c->GetContainerKind() != CONTAINER_KIND_FRAME) return Fail(TWCC_BUMMER);
    auto* frames = static_cast<CTWAINContainerFrame*>(c);
    if (!(msg == MSG_GETDEFAULT ? frames->GetDefault(frame) : frames->GetCurrent(frame))) return Fail(TWCC_BUMMER);

    const float edges[4] = {
        ConvertUnits(frame.left, UNITS_1200DPI, units, xr),
        ConvertUnits(frame.top, UNITS_1200DPI, units, yr),
        ConvertUnits(frame.right, UNITS_1200DPI, units, xr),
        ConvertUnits(frame.bottom, UNITS_1200DPI, units, yr),
    };
    // Going by the code, a false result from isPixelOverflow is the one that refuses the frame.
    // The edges are tested before the reply is allocated, so there is nothing to release on this
    // path.
    for (float e : edges)
        if (!isPixelOverflow(e, units, callMode)) return Fail(TWCC_BADVALUE);

    // The caller's ConType selects the form of the answer, so it is read before being overwritten
    // below. A frame item is four FIX32 values, 16 bytes: 18 bytes with the type of a one value,
    // 30 with the 14 byte header of an enumeration.
    const bool oneValue = cap->ConType == TWON_ONEVALUE;
    NewReply reply;
    uint8_t* p = reply.Open(oneValue ? 18 : 30);
    if (!p) return Fail(TWCC_LOWMEMORY);
    Put16(p, TWTY_FRAME);
    uint8_t* item = p + 2;
    if (!oneValue) {
        Put32(p + 2, 1);  // NumItems; CurrentIndex and DefaultIndex stay 0
        item = p + 14;
    }
    for (int i = 0; i < 4; ++i) {
        const TW_FIX32 f = FloatToFIX32_Scaling(edges[i], units, callMode);
        std::memcpy(item + 4 * i, &f, 4);
    }
    cap->ConType = oneValue ? TWON_ONEVALUE : TWON_ENUMERATION;
    cap->hContainer = reply.Close();
    return TWRC_SUCCESS;
}

// ---- resolution conversion ----

TW_FIX32 CTWAINDS_Vondra::convertResolution(TW_UINT16 conType, TW_UINT16 units, const TW_FIX32& value) {
    double v = FIX32ToFloat(value);
    if (units == TWUN_CENTIMETERS) {
        // Dots per centimetre to dots per inch: 100 becomes 254. The fraction is cut off at the
        // end, so 40 gives 101.6 and is returned as 101.
        v *= 2.54;
    } else if (units == TWUN_PIXELS) {
        // In pixel units the value is a factor. For a one value it multiplies 100 dpi, so 2 gives
        // 200; in an enumeration it multiplies the stream's current X resolution, so 2 gives 600
        // at 300 dpi, for the Y list too.
        if (conType == TWON_ONEVALUE) {
            v *= 100.0;
        } else {
            const TARGET_STREAM stream = getTargetStream(ICAP_XRESOLUTION);
            const auto it =
                m_InternalCapMap.find(static_cast<TW_UINT16>(kXResolutionBase + (stream - TARGET_STREAM_FIRST)));
            float current = 0.0f;
            if (it != m_InternalCapMap.end()) ReadFloat(it->second, current);
            v *= current;
        }
    }
    // A resolution beyond what the 16.16 field holds is its largest whole
    // value, never one wrapped round to a negative one: the range check then
    // takes it to the maximum, as any other value above the range.
    const auto whole = static_cast<uint32_t>(std::trunc(std::clamp(v, 0.0, 32767.0)));
    // The lower limit of the clamp matters as much as the upper one: converting a negative
    // floating-point value to an unsigned integer is undefined, so such a value becomes 0 first.
    return FloatToFIX32(static_cast<float>(whole));
}

namespace {

// Step 11 of DAT_CAPABILITY: a copy of the application's resolution container
// with its values in dots per inch placed into cap (the caller's handle is
// kept by the caller). False with the condition code set and cap unchanged.
bool ConvertAppResolution(CTWAINDS_Vondra* ds, TW_CAPABILITY* cap, TW_UINT16 units) {
    // Other container types keep the caller's handle and their values. dat_capability recognises
    // this by the unchanged handle and then has no copy to free.
    if (cap->ConType != TWON_ONEVALUE && cap->ConType != TWON_ENUMERATION) return true;
    const AppContainer app(*cap);
    if (!app.data || app.size < 2) {
        twsource::setConditionCode(TWCC_LOWMEMORY);
        return false;
    }
    NewReply copy;
    uint8_t* p = copy.Open(app.size);
    if (!p) {
        twsource::setConditionCode(TWCC_LOWMEMORY);
        return false;
    }
    // The conversion works on a copy because the container belongs to the application, which may
    // read or reuse its own values after the call.
    std::memcpy(p, app.data, app.size);
    auto convertAt = [&](uint8_t* item) {
        TW_FIX32 f;
        std::memcpy(&f, item, 4);
        const TW_FIX32 out = ds->convertResolution(cap->ConType, units, f);
        std::memcpy(item, &out, 4);
    };
    // A container of another item type is passed on as an unconverted copy, leaving it to the Set
    // of the capability's container to judge the type.
    if (Get16(p) == TWTY_FIX32) {
        if (cap->ConType == TWON_ONEVALUE) {
            if (app.Holds(2, 1, 4)) convertAt(p + 2);
        } else if (app.size >= 14) {
            const TW_UINT32 n = Get32(p + 2);
            if (app.Holds(14, n, 4)) {
                for (TW_UINT32 i = 0; i < n; ++i) convertAt(p + 14 + 4 * i);
                // The current index follows the resolution the source holds now.
                const auto it = ds->m_InternalCapMap.find(kXResolutionBase);
                float current = 0.0f;
                if (it != ds->m_InternalCapMap.end() && ReadFloat(it->second, current)) {
                    // The comparison is exact, which suits the whole numbers convertResolution
                    // returns. With 200, 300, 600 and a current 300 the index becomes 1; if
                    // nothing matches, the application's index stays, and among equal items the
                    // last one wins.
                    for (TW_UINT32 i = 0; i < n; ++i)
                        if (GetFix32(p + 14 + 4 * i) == current) Put32(p + 6, i);
                }
            }
        }
    }
    // The handle is replaced as the last step, so each failure above leaves cap as it came.
    cap->hContainer = copy.Close();
    return true;
}

}  // namespace

// ---- DAT_CAPABILITY ----

short CTWAINDS_Vondra::dat_capability(TW_UINT16 MSG, void* pData, int callMode) {
    auto* cap = static_cast<TW_CAPABILITY*>(pData);
    twsource::capCyclicLog(twsource::LOG_CAPABILITY_START, MSG, cap, callMode);
    // Cleared at the start so that the code left at the end belongs to this message.
    twsource::setConditionCode(TWCC_SUCCESS);

    auto finish = [&](TW_INT16 rc) {
        twsource::capCyclicLog(twsource::LOG_CAPABILITY_END, MSG, cap, callMode);
        return static_cast<short>(rc);
    };

    // Handled before the null check, because a reset of everything needs no capability record;
    // MSG_QUERYSUPPORT tests the pointer itself.
    if (MSG == MSG_RESETALL) return finish(resetAllCapabilities(callMode));
    if (MSG == MSG_QUERYSUPPORT) return finish(handleMsgQuerySupport(cap));
    if (!cap) return Fail(TWCC_BADVALUE);

    // cap->Cap and cap->hContainer are rewritten for the internal handling below. The caller must
    // find its own id again, and after a set its own handle, hence the saved copies.
    const TW_UINT16 callerId = cap->Cap;
    const TW_HANDLE callerHandle = cap->hContainer;
    const bool isSet = MSG == MSG_SET || MSG == MSG_SETCONSTRAINT;

    // CAP_EXT_FRAME is ICAP_OVERSCAN with 0x80 standing for TWOV_ALL.
    const bool extFrame = callerId == CAP_EXT_FRAME;
    // Swaps one item value for another directly in the container behind cap, leaving other values
    // alone. A container that cannot be locked, is too short or has items wider than four bytes is
    // passed over without an error.
    auto frameItem = [&](TW_UINT32 from, TW_UINT32 to) {
        AppContainer app(*cap);
        if (!app.data || !app.Holds(2, 1, 2)) return;
        auto* p = const_cast<uint8_t*>(app.data);
        const TW_UINT16 type = Get16(p);
        const TW_UINT32 width = CTWAINContainer::GetItemSize(type);
        if (width == 0 || width > 4 || !app.Holds(2, 1, width)) return;
        if (ReadItem(type, p + 2, false) != from) return;
        if (width == 1) p[2] = static_cast<uint8_t>(to);
        if (width == 2) Put16(p + 2, static_cast<TW_UINT16>(to));
        if (width == 4) Put32(p + 2, to);
    };
    if (extFrame) {
        if (isSet) {
            // The translation reaches a single item at offset 2, so constraints given as lists are
            // refused before anything is changed.
            if (cap->ConType != TWON_ONEVALUE) return Fail(TWCC_CAPBADOPERATION);
            frameItem(kFrameOverscanAll, TWOV_ALL);
        }
        cap->Cap = ICAP_OVERSCAN;
    }

    // Ids served by another container.
    CTWAINContainer* container = nullptr;
    if (cap->Cap == INTERNAL_CAP_B006) {
        cap->Cap = ICAP_PIXELTYPE;
    } else if (IsInternalAlias(cap->Cap)) {
        const auto it = m_InternalCapMap.find(cap->Cap);
        if (it != m_InternalCapMap.end()) container = it->second;
    } else if (cap->Cap == INTERNAL_ICAP_CUSTOMRESOLUTION || cap->Cap == INTERNAL_ICAP_C500) {
        // Both ids lead to the custom resolution container of the stream in force. If the map has
        // none, container stays null and the general lookup below decides.
        const auto it = m_InternalCapMap.find(
            static_cast<TW_UINT16>(kCustomResolutionBase + (getCurrentStream() - TARGET_STREAM_FIRST)));
        if (it != m_InternalCapMap.end()) container = it->second;
    }
    const TW_UINT16 id = cap->Cap;
    auto restoreId = [&] { cap->Cap = callerId; };

    // Applications may use the duplex and auto-scan capabilities only where scanctl has them.
    if (callMode == CALLMODE_APPLICATION && (id == CAP_AUTOSCAN || id == CAP_DUPLEX || id == CAP_DUPLEXENABLED)) {
        if (!isScanctlSupportedCap(id)) {
            restoreId();
            return Fail(TWCC_CAPUNSUPPORTED);
        }
    }

    // A profile leaves the units alone and sets the camera only where the
    // multi-image settings of the profile decide it.
    if (callMode == CALLMODE_PROFILE && MSG == MSG_SET) {
        // Answered as a success without any effect, so that applying a profile does not stop at
        // this entry.
        if (id == ICAP_UNITS) return finish(TWRC_SUCCESS);
        if (id == CAP_CAMERAENABLED) {
            // The camera setting of a profile is passed over unless the profile holds multi-image
            // settings and automatic colour detection is off; on SCANNER_TYPE_8, detection by
            // length must be off as well.
            bool skip = m_MultiimagesettingInProfile == 0;
            if (!skip) {
                bool automatic = false;
                if (!ReadFlag(findCapability(ICAP_AUTOMATICCOLORENABLED, true, callMode), automatic)) {
                    restoreId();
                    return Fail(TWCC_CAPUNSUPPORTED);
                }
                skip = automatic;
            }
            if (!skip && m_Refdat && m_Refdat->getScannerType() == SCANNER_TYPE_8) {
                bool byLength = false;
                if (!ReadFlag(findCapability(ICAP_EXT_AUTOMATICCOLORBYLENGTH_ENABLED, true, callMode), byLength)) {
                    restoreId();
                    return Fail(TWCC_CAPUNSUPPORTED);
                }
                skip = byLength;
            }
            if (skip) return finish(TWRC_SUCCESS);
        }
    }

    TW_INT16 result = TWRC_FAILURE;
    bool converted = false;
    if (!container) {
        // These messages do not depend on scanctl's current value, so the lookup takes the
        // container as it is and saves the round trip. MSG_GET and MSG_GETCURRENT do refresh it.
        const bool localOnly = MSG == MSG_GETDEFAULT || isSet || MSG == MSG_RESET;
        container = findCapability(id, localOnly, callMode);
    }
    if (container) {
        // Only values from applications are converted; those of the GUI and of profiles are taken
        // as dots per inch already.
        if (callMode == CALLMODE_APPLICATION && isSet && (id == ICAP_XRESOLUTION || id == ICAP_YRESOLUTION)) {
            // ICAP_UNITS lives in scanctl: its value is refreshed, since the
            // application may have set it since the last read.
            TW_UINT32 units = 0;
            if (!ReadInt(findCapability(ICAP_UNITS, false, callMode), units)) {
                restoreId();
                return Fail(TWCC_BUMMER);
            }
            if (!ConvertAppResolution(this, cap, static_cast<TW_UINT16>(units))) {
                cap->hContainer = callerHandle;
                restoreId();
                return TWRC_FAILURE;
            }
            // Tells the end of the function that cap now holds a copy of ours, to be freed and
            // replaced by the caller's handle.
            converted = cap->hContainer != callerHandle;
        }

        result = handleCapabilityMessage(MSG, container, cap, callMode);

        // A coerced value has been taken, so the dependent settings must follow it. For these two
        // ids TWRC_CHECKSTATUS does not trigger the update.
        const bool checkStatusRuns =
            result == TWRC_CHECKSTATUS && id != ICAP_EXT_BACKGROUNDCOLOR && id != ICAP_ORIENTATION;
        if ((result == TWRC_SUCCESS || checkStatusRuns) && (isSet || MSG == MSG_RESET)) {
            // The rules that follow may look up and set other capabilities and so change the
            // condition code. Unless a rule fails, the caller must get the code of its own
            // operation, for example the one that goes with TWRC_CHECKSTATUS.
            const short saved = twsource::getConditionCode();
            const TW_INT16 rule = updatePostDependencies(MSG, id, cap, callMode);
            if (rule != TWRC_SUCCESS && rule != TWRC_CHECKSTATUS)
                result = rule;
            else
                twsource::setConditionCode(saved);
        }
    }

    restoreId();
    // Freed no earlier than here, because both handleCapabilityMessage and updatePostDependencies
    // work with the converted values.
    if (converted && cap->hContainer != callerHandle) {
        _DSM_Free(cap->hContainer);
        cap->hContainer = callerHandle;
    }

    if (extFrame) {
        // The answer of ICAP_OVERSCAN is reduced to its current item: an enumeration with current
        // index 1 becomes a one value holding the second item.
        if (MSG == MSG_GET && result == TWRC_SUCCESS && cap->hContainer) {
            TW_UINT32 current = 0;
            {
                // The scope closes before the container is freed below; the value needed has been
                // copied into current by then.
                const AppContainer answer(*cap);
                if (answer.data && answer.size >= 2) {
                    const TW_UINT16 type = Get16(answer.data);
                    const TW_UINT32 width = CTWAINContainer::GetItemSize(type);
                    const uint8_t* item = nullptr;
                    if (cap->ConType == TWON_ONEVALUE) {
                        item = answer.data + 2;
                    } else if (cap->ConType == TWON_ENUMERATION && answer.size >= 14) {
                        const TW_UINT32 n = Get32(answer.data + 2), at = Get32(answer.data + 6);
                        if (at < n && answer.Holds(14, n, width)) item = answer.data + 14 + at * width;
                    }
                    // The end of the item is compared with the end of the block here as well,
                    // since the one value branch has not yet checked its length.
                    if (item && width > 0 && width <= 4 && item + width <= answer.data + answer.size)
                        current = ReadItem(type, item, false);
                }
            }
            _DSM_Free(cap->hContainer);
            cap->hContainer = nullptr;
            NewReply one;
            uint8_t* p = one.Open(6);
            if (!p) {
                cap->Cap = CAP_EXT_FRAME;
                return Fail(TWCC_LOWMEMORY);
            }
            Put16(p, TWTY_UINT16);
            Put16(p + 2, static_cast<TW_UINT16>(current));
            cap->ConType = TWON_ONEVALUE;
            cap->hContainer = one.Close();
        }
        // Undoes the replacement made on entry, so the application finds the value it sent in its
        // own container. The caller's handle must be back in cap by now.
        if (isSet) frameItem(TWOV_ALL, kFrameOverscanAll);
        cap->Cap = CAP_EXT_FRAME;
    }
    return finish(result);
}

// ---- MSG_RESETALL ----

TW_INT16 CTWAINDS_Vondra::resetAllCapabilities(int callMode) {
    if (m_State != DS_STATE_OPEN) return Fail(TWCC_SEQERROR);

    // The settings files are reset ahead of the list and skipped in the loop below. A model
    // without them is no failure, so the condition code of the lookup is cleared.
    if (CTWAINContainer* files = findCapability(CAP_EXT_SETTINGFILES, true, callMode))
        AllStreamCapReset(files);
    else
        twsource::setConditionCode(TWCC_SUCCESS);
    TW_INT16 result = TWRC_SUCCESS;

    const auto list = m_InternalCapMap.find(INTERNAL_CAP_SUPPORTEDCAPS);
    if (list == m_InternalCapMap.end() || !list->second || list->second->GetContainerKind() != CONTAINER_KIND_INT)
        return Fail(TWCC_BADCAP);

    auto resetOne = [&](TW_UINT16 id) {
        CTWAINContainer* c = findCapability(id, true, callMode);
        if (!c) {
            twsource::setConditionCode(TWCC_SUCCESS);
            return;
        }
        // A failed reset is noted in result and the loop goes on, so one capability does not keep
        // the others from their defaults.
        if (c->IsMsgSupported(MSG_RESET) && !AllStreamCapReset(c)) result = TWRC_FAILURE;
    };
    // The full view is used, so ids the application narrowed out of the current list are reset as
    // well. Working on a separate vector keeps the loop independent of what the resets do to the
    // containers.
    const std::vector<TW_UINT32> ids = static_cast<CTWAINContainerInt*>(list->second)->GetFullList();
    for (TW_UINT32 id : ids) {
        const auto capId = static_cast<TW_UINT16>(id);
        if (capId == CAP_EXT_SETTINGFILES || capId == CAP_EXT_SETTINGFILEDESCRIPTIONS ||
            capId == ICAP_EXT_FRAMES_INDUNIT)
            continue;
        resetOne(capId);
    }
    // These ids are reset here even if the loop has already met them, because only now do the
    // settings they depend on hold their defaults.
    for (TW_UINT16 capId : kResetLast) resetOne(capId);

    if (!updateFrames()) {
        twsource::setConditionCode(TWCC_BUMMER);
        result = TWRC_FAILURE;
    }
    if (updatePostOuterrormsg(false) != 0) {
        twsource::setConditionCode(TWCC_BUMMER);
        result = TWRC_FAILURE;
    }

    // The modes go back before the camera is looked up below, as the lookup follows the side and
    // colour in force and has to arrive at the front bitonal camera.
    setIndividualMode(INDIVIDUAL_BOTH);
    setMultiImageMode(MULTIIMAGE_OFF);
    setSettingMode(SETTING_FRONT);
    setCapsetMode(CAPSET_MODE_0);
    setColorMode(COLOR_MODE_BW);
    m_ExpandResolution = false;
    m_PixelScale = false;
    updateExpandresolution(false);
    m_FrameMode = 0;

    // The front bitonal camera of capability set 0 is the one enabled.
    CTWAINContainer* camera = findCapability(CAP_CAMERAENABLED, true, callMode);
    if (!camera) return Fail(TWCC_BUMMER);
    {
        NewReply one;
        uint8_t* p = one.Open(6);
        if (!p) return Fail(TWCC_BUMMER);
        Put16(p, TWTY_BOOL);
        Put16(p + 2, 1);
        TW_CAPABILITY set{CAP_CAMERAENABLED, TWON_ONEVALUE, one.Close()};
        TW_UINT16 cc = TWCC_SUCCESS;
        const TW_UINT16 rc = camera->Set(&set, &cc, callMode);
        // Freed before the return code is examined, so the failing path does not leave the
        // container behind.
        _DSM_Free(set.hContainer);
        if (rc != TWRC_SUCCESS) return Fail(TWCC_BUMMER);
    }

    for (const auto& entry : m_InternalCapMap) {
        CTWAINContainer* c = entry.second;
        if (c && c->IsMsgSupported(MSG_RESET) && !c->Reset()) return Fail(TWCC_BUMMER);
    }

    // Every stream's resolutions are its own range containers again.
    m_CapMap.erase(ICAP_XRESOLUTION);
    // Erasing by key removes the entries of all streams at once, so the loop below has to put a
    // range back for each of them.
    m_CapMap.erase(ICAP_YRESOLUTION);
    for (int stream = TARGET_STREAM_FIRST; stream <= TARGET_STREAM_LAST; ++stream) {
        const auto n = static_cast<TW_UINT16>(stream - TARGET_STREAM_FIRST);
        const auto xi = m_InternalCapMap.find(static_cast<TW_UINT16>(kXResolutionBase + n));
        const auto yi = m_InternalCapMap.find(static_cast<TW_UINT16>(kYResolutionBase + n));
        if (xi != m_InternalCapMap.end() && xi->second) m_CapMap.insert({ICAP_XRESOLUTION, xi->second});
        if (yi != m_InternalCapMap.end() && yi->second) m_CapMap.insert({ICAP_YRESOLUTION, yi->second});
        const auto s = static_cast<TARGET_STREAM>(stream);
        // Confirms for each stream that the lookup now finds both axes; a range absent from the
        // internal map would otherwise show up only at a later use.
        if (!findCapfromMultimap(ICAP_XRESOLUTION, s, FEEDMEDIA_NORMAL) ||
            !findCapfromMultimap(ICAP_YRESOLUTION, s, FEEDMEDIA_NORMAL))
            return Fail(TWCC_LOWMEMORY);
    }

    InitialSetKvrtwain();
    // Reports failures noted along the way, although the remaining steps were carried out; the
    // early returns above are for those that make going on pointless.
    return result;
}

// ---- the GUI's full container ----

TW_INT16 CTWAINDS_Vondra::GetCapContainer(TW_CAPABILITY* cap) {
    if (!cap) return Fail(TWCC_BADVALUE);
    // Fetches a container straight from the internal map, without stream selection or refresh;
    // null comes with TWCC_CAPUNSUPPORTED set.
    auto internal = [&](TW_UINT16 id) -> CTWAINContainer* {
        const auto it = m_InternalCapMap.find(id);
        if (it != m_InternalCapMap.end() && it->second) return it->second;
        twsource::setConditionCode(TWCC_CAPUNSUPPORTED);
        return nullptr;
    };
    const TW_UINT16 id = cap->Cap;
    int mode = CALLMODE_GUI;
    CTWAINContainer* c = nullptr;
    if (id == ICAP_ORIENTATION) {
        c = internal(INTERNAL_CAP_B001);
    } else if (id == ICAP_FLIPROTATION) {
        c = internal(INTERNAL_CAP_B003);
    } else if (id == ICAP_SUPPORTEDSIZES) {
        c = findCapability(INTERNAL_CAP_B002, false, CALLMODE_GUI);
    } else if (id == INTERNAL_CAP_PRINTERVOFFSETMAX || (id >= 0xB007 && id <= 0xB014)) {
        c = internal(id);
    } else if (id == INTERNAL_CAP_B006) {
        c = findCapability(ICAP_PIXELTYPE, false, CALLMODE_GUI);
        // The pixel type list is the one case answered in the application's call mode, although
        // the GUI asks.
        mode = CALLMODE_APPLICATION;
    } else if (id == INTERNAL_ICAP_CUSTOMRESOLUTION || id == INTERNAL_ICAP_C500) {
        c = internal(static_cast<TW_UINT16>(kCustomResolutionBase + (getCurrentStream() - TARGET_STREAM_FIRST)));
    } else if (id == ICAP_XRESOLUTION || id == ICAP_YRESOLUTION) {
        c = internal(kResolutionList);
        CTWAINContainer* res = findCapfromMultimap(id, getTargetStream(id), FEEDMEDIA_CURRENT);
        if (!c || !res || c->GetContainerKind() != CONTAINER_KIND_FIX32) return TWRC_FAILURE;
        auto* list = static_cast<CTWAINContainerFix32*>(c);
        // The list container is shared by both axes and all streams, so the items of the previous
        // request must go before new ones are added.
        list->Clear();
        // The item 0 stands for a custom resolution, current while the
        // stream's custom resolution is designated; then the model's
        // resolutions between the range's limits.
        if (res->GetConType(MSG_GET) == TWON_RANGE && res->GetContainerKind() == CONTAINER_KIND_FIX32RANGE) {
            auto* range = static_cast<CTWAINContainerFix32Range*>(res);
            float lo = 0.0f, hi = 0.0f, step = 0.0f, current = 0.0f;
            range->GetRange(lo, hi, step);
            range->GetCurrent(current);
            // Without resolution expansion, a range that ends at 600 is still listed up to 1200,
            // so a model resolution of 1200 passes the limit test below. Other upper limits are
            // left alone, and the range itself is not changed.
            if (!m_ExpandResolution && hi == 600.0f) hi = 1200.0f;
            const auto custom = m_InternalCapMap.find(
                static_cast<TW_UINT16>(kCustomResolutionBase + (res->GetStream() - TARGET_STREAM_FIRST)));
            auto* customRes = custom == m_InternalCapMap.end()
                                  ? nullptr
                                  : dynamic_cast<CTWAIN_INTERNAL_ICAP_CUSTOMRESOLUTION*>(custom->second);
            const bool designated = customRes && customRes->m_CustomSet != 0;
            // Current 0 selects the item added for a custom resolution below, instead of a listed
            // value that happens to equal the range's current one.
            if (designated) current = 0.0f;
            if (!list->AddItem(0.0f, true)) return TWRC_FAILURE;
            // The model's list ends with a 0, which is also why the item 0 can stand for a custom
            // resolution without clashing with a listed one.
            for (const uint32_t* r = CRefdat::getResolutionList(); *r != 0; ++r) {
                const auto v = static_cast<float>(*r);
                if (v < lo || v > hi) continue;
                if (!list->AddItem(v, false)) return TWRC_FAILURE;
            }
            list->SetCurrent(current);
        } else if (!list->AddItem(0.0f, true)) {
            return TWRC_FAILURE;
        }
    } else {
        c = findCapability(id, false, CALLMODE_GUI);
    }
    if (!c) return TWRC_FAILURE;

    // Boolean lists answer the GUI as enumerations whatever the protocol.
    auto* b = c->GetContainerKind() == CONTAINER_KIND_BOOL ? static_cast<CTWAINContainerBool*>(c) : nullptr;
    // The form is a property of the container, which also serves applications. The flag is
    // therefore saved, switched for this one MSG_GET and put back before returning, whatever the
    // result.
    const bool wasEnumerated = b && b->IsEnumerated();
    if (b) b->SetEnumerated(true);
    const TW_INT16 rc = handleCapabilityMessage(MSG_GET, c, cap, mode);
    if (b) b->SetEnumerated(wasEnumerated);
    return rc;
}
