// DAT_IMAGELAYOUT: the frame of the coming image in the application's units
// and its document, page and frame numbers; the default, the reset and the
// set of the layout through the ICAP_FRAMES capability.
#include "source/caps/CapabilityContainer.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CyclicLog.h"
#include "source/core/DsmMemory.h"
#include "source/engine/ExtImageInfo.h"
#include "source/engine/ScanEngine.h"

#include <cstring>

namespace {

constexpr uint32_t kGetStart = 1080, kGetEnd = 1081, kDefaultStart = 1084, kDefaultEnd = 1085;
constexpr uint32_t kResetStart = 1086, kResetEnd = 1087, kSetStart = 1088, kSetEnd = 1089;
// A number field holding this value in setImageLayout leaves the matching member as it is.
constexpr uint32_t kKeepNumber = 0xFFFFFFFF;

// Hands rc back unchanged, so a worker can log its end event and return in one expression.
short Ended(uint32_t event, short rc) {
    twsource::outputEdCyclicLog(event, rc);
    return rc;
}

// The first check of every layout worker: state, then the record.
bool Refused(CTWAINDS_Vondra* ds, unsigned states, const void* record, uint32_t endEvent, short& rc) {
    // Bit n of states stands for state n: 0xF0 accepts 4 to 7, 0x70 accepts 4 to 6 and 0x10 only
    // 4. The state is tested first, so a null record in a wrong state reports TWCC_SEQERROR. rc is
    // written only on refusal, with the end event already logged.
    if (!(states & (1u << ds->getState()))) {
        CTWAINDS_Vondra::setConditionCode(TWCC_SEQERROR);
    } else if (!record) {
        CTWAINDS_Vondra::setConditionCode(TWCC_BADVALUE);
    } else {
        return false;
    }
    rc = Ended(endEvent, TWRC_FAILURE);
    return true;
}

// The frame of a one-value TW_FRAME container the source returned; the
// container is freed. False when it is no such container.
bool TakeFrame(TW_HANDLE container, TW_FRAME& frame) {
    // The caller gives up the container whatever the result, and must not free it again. frame is
    // written only when true is returned.
    if (!container) return false;
    const auto* bytes = static_cast<const uint8_t*>(_DSM_LockMemory(container));
    TW_UINT16 itemType = 0;
    // Copied bytewise because the frame follows the 2-byte item type directly, at offset 2, where
    // a typed pointer could be misaligned.
    if (bytes) std::memcpy(&itemType, bytes, sizeof itemType);
    const bool ok = bytes && itemType == TWTY_FRAME;
    if (ok) std::memcpy(&frame, bytes + sizeof itemType, sizeof frame);
    // Reached also when the lock failed or the item type was wrong, so a rejected container is
    // released too.
    _DSM_UnlockMemory(container);
    _DSM_Free(container);
    return ok;
}

// A capability call on ICAP_FRAMES or another id with no container given.
short CapabilityCall(CTWAINDS_Vondra* ds, TW_UINT16 msg, TW_UINT16 capId, TW_HANDLE* returned) {
    // dat_capability puts its answer into cap.hContainer. With returned given, ownership passes to
    // the caller, who hands it to TakeFrame; with nullptr an unwanted container is freed here.
    TW_CAPABILITY cap{capId, TWON_DONTCARE16, nullptr};
    const short rc = ds->dat_capability(msg, &cap, CALLMODE_APPLICATION);
    if (returned) *returned = cap.hContainer;
    else if (cap.hContainer) _DSM_Free(cap.hContainer);
    return rc;
}

}  // namespace

short CTWAINDS_Vondra::getImageLayout(TW_IMAGELAYOUT* layout) {
    twsource::outputStCyclicLog(kGetStart);
    if (short rc = 0; Refused(this, 0xF0, layout, kGetEnd, rc)) return rc;
    // The tests run left to right: the container's kind must be confirmed before the cast to
    // CTWAINContainerFrame, and the units are fetched only once a frame was read. The layout is
    // still untouched if one of them fails.
    CTWAINContainer* c = findCapability(ICAP_FRAMES, false, CALLMODE_APPLICATION);
    FrameValue frame;
    int units = 0;
    float xResolution = 0, yResolution = 0;
    if (!c || c->GetContainerKind() != CONTAINER_KIND_FRAME || !static_cast<CTWAINContainerFrame*>(c)->GetCurrent(frame) ||
        getCurrentUnits(ICAP_UNITS, &units, &xResolution, &yResolution) != TWRC_SUCCESS)
        return Ended(kGetEnd, refuse(TWCC_BUMMER));
    layout->Frame = frame.ToTwFrame(static_cast<TW_UINT32>(units), xResolution, yResolution);
    // These are the fallback numbers; during a transfer the page's own numbers may replace them
    // below.
    layout->DocumentNumber = m_DocumentNumber;
    layout->PageNumber = m_PageNumber;
    layout->FrameNumber = m_FrameNumber;
    if ((m_State == DS_STATE_XFER_READY || m_State == DS_STATE_TRANSFERRING) && m_ScanEngine) displayIndicator();
    // Tested anew after displayIndicator, so a state or engine changed by that call is respected.
    // A placeholder transfer skips the wait and keeps the member numbers.
    if ((m_State == DS_STATE_XFER_READY || m_State == DS_STATE_TRANSFERRING) && m_ScanEngine && !m_PlaceholderXfer) {
        m_ScanEngine->SignalTransferRequested();
        _VD_IMAGEDATAVIP* page = nullptr;
        // A failed wait, a null page or a record of another kind is not an error here: the frame
        // and the member numbers stand and the call still succeeds.
        if (m_ScanEngine->WaitOutputPage(&page, DAT_IMAGELAYOUT) == 0 && page && page->head.kind == kRecordPage) {
            const auto number = [&](TW_UINT16 id, TW_UINT32& out) {
                // A negative index means the page carries no such entry, so each number falls back
                // on its own: a page with only TWEI_PAGENUMBER changes just PageNumber.
                const int at = FindExtImageInfo(id, page->extInfo);
                if (at >= 0) out = static_cast<TW_UINT32>(page->extInfo->Info[at].Item);
            };
            number(TWEI_DOCUMENTNUMBER, layout->DocumentNumber);
            number(TWEI_PAGENUMBER, layout->PageNumber);
            number(TWEI_FRAMENUMBER, layout->FrameNumber);
        }
    }
    return Ended(kGetEnd, TWRC_SUCCESS);
}

short CTWAINDS_Vondra::getDefaultImageLayout(TW_IMAGELAYOUT* layout) {
    twsource::outputStCyclicLog(kDefaultStart);
    if (short rc = 0; Refused(this, 0x70, layout, kDefaultEnd, rc)) return rc;
    TW_HANDLE container = nullptr;
    TW_FRAME frame{};
    // TakeFrame runs only after a successful call. The layout is filled after both, so a failure
    // leaves the application's record as it was.
    if (CapabilityCall(this, MSG_GETDEFAULT, ICAP_FRAMES, &container) != TWRC_SUCCESS || !TakeFrame(container, frame))
        return Ended(kDefaultEnd, refuse(TWCC_BUMMER));
    layout->Frame = frame;
    layout->DocumentNumber = m_DefaultDocumentNumber;
    layout->PageNumber = m_DefaultPageNumber;
    layout->FrameNumber = m_DefaultFrameNumber;
    return Ended(kDefaultEnd, TWRC_SUCCESS);
}

short CTWAINDS_Vondra::resetImageLayout(TW_IMAGELAYOUT* layout) {
    twsource::outputStCyclicLog(kResetStart);
    if (short rc = 0; Refused(this, 0x10, layout, kResetEnd, rc)) return rc;
    // The supported size is reset before the frames, and its container is not wanted. If this
    // fails, the frames are not reset at all.
    if (CapabilityCall(this, MSG_RESET, ICAP_SUPPORTEDSIZES, nullptr) != TWRC_SUCCESS)
        return Ended(kResetEnd, refuse(TWCC_BUMMER));
    TW_HANDLE container = nullptr;
    TW_FRAME frame{};
    if (CapabilityCall(this, MSG_RESET, ICAP_FRAMES, &container) != TWRC_SUCCESS || !TakeFrame(container, frame))
        return Ended(kResetEnd, refuse(TWCC_BUMMER));
    // The source's numbers go back to their defaults only after both resets succeeded; the layout
    // then reports the new members.
    m_DocumentNumber = m_DefaultDocumentNumber;
    m_PageNumber = m_DefaultPageNumber;
    m_FrameNumber = m_DefaultFrameNumber;
    layout->Frame = frame;
    layout->DocumentNumber = m_DocumentNumber;
    layout->PageNumber = m_PageNumber;
    layout->FrameNumber = m_FrameNumber;
    return Ended(kResetEnd, TWRC_SUCCESS);
}

short CTWAINDS_Vondra::setImageLayout(TW_IMAGELAYOUT* layout) {
    twsource::outputStCyclicLog(kSetStart);
    if (short rc = 0; Refused(this, 0x10, layout, kSetEnd, rc)) return rc;
    setDeviceMaxToCUNSTOMSIZE(false);
    // An 18-byte one-value container: the item type and the frame.
    TW_CAPABILITY cap{ICAP_FRAMES, TWON_ONEVALUE, _DSM_Alloc(sizeof(TW_UINT16) + sizeof(TW_FRAME))};
    if (!cap.hContainer) return Ended(kSetEnd, refuse(TWCC_LOWMEMORY));
    auto* bytes = static_cast<uint8_t*>(_DSM_LockMemory(cap.hContainer));
    // A failed lock must still free the block allocated above, as no later line is reached.
    if (!bytes) {
        _DSM_Free(cap.hContainer);
        return Ended(kSetEnd, refuse(TWCC_LOWMEMORY));
    }
    const TW_UINT16 itemType = TWTY_FRAME;
    std::memcpy(bytes, &itemType, sizeof itemType);
    // Same layout as TakeFrame reads: item type at offset 0, the 16-byte frame at offset 2.
    std::memcpy(bytes + sizeof itemType, &layout->Frame, sizeof layout->Frame);
    _DSM_UnlockMemory(cap.hContainer);
    const short rc = dat_capability(MSG_SET, &cap, CALLMODE_APPLICATION);
    // The container stays this function's own through MSG_SET, and is freed before rc is judged so
    // that acceptance and refusal both release it.
    _DSM_Free(cap.hContainer);
    // Any return but TWRC_SUCCESS ends in TWCC_BADVALUE, and the three numbers stay unchanged
    // because they are stored only below.
    if (rc != TWRC_SUCCESS) return Ended(kSetEnd, refuse(TWCC_BADVALUE));
    // With DocumentNumber 0xFFFFFFFF and PageNumber 3, the document number stays and the page
    // number becomes 3.
    if (layout->DocumentNumber != kKeepNumber) m_DocumentNumber = layout->DocumentNumber;
    if (layout->PageNumber != kKeepNumber) m_PageNumber = layout->PageNumber;
    if (layout->FrameNumber != kKeepNumber) m_FrameNumber = layout->FrameNumber;
    return Ended(kSetEnd, TWRC_SUCCESS);
}
