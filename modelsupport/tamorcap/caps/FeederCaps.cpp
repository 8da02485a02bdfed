// Feeder and paper path: feeder on or off, the feeder's page controls,
// feeder alignment and order, duplex, re-acquire and medium sensing.
// CAP_FEEDERENABLED is the pivot the other classes read at every message.
#include <initializer_list>

#include "modelsupport/tamorcap/caps/CapGroups.h"
#include "modelsupport/tamorcap/caps/CapState.h"
#include "modelsupport/tamorcap/caps/CapStores.h"
#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "platform/twain/Twain.h"

namespace tamorcap {
namespace {

constexpr DWORD kFlatbed = 0x01;
// The mask spans bits 0x02, 0x04 and 0x08, so a model with the reversible or duplex bit also
// counts as having a feeder.
constexpr DWORD kFeeders = 0x0E;
constexpr DWORD kReversible = 0x04;
constexpr DWORD kDuplexUnit = 0x08;
constexpr DWORD kTraceCapabilityEvent = 0x10000005;

// Read afresh from the current model at each call, so the gates follow a model switch.
DWORD PaperPath() { return CurrentModel()->SourceFlags; }
bool OrderReversible() { return (PaperPath() & kReversible) != 0 || CurrentModel()->FamilyCode == 12; }
bool DuplexUnit() { return (PaperPath() & kDuplexUnit) != 0 || g_duplexUnitFlag != 0; }

// A gate answers 0 to let the message through, or the condition code of the refusal.
TW_UINT16 DuplexGate(TW_UINT16) { return DuplexUnit() ? 0 : TWCC_CAPUNSUPPORTED; }

// Lacking a duplex unit blocks each message, while the chosen-model and DuplexCapable tests apply
// to MSG_SET alone. Queries that pass the unit test are thus answered even before a model is
// chosen.
TW_UINT16 DuplexEnabledGate(TW_UINT16 msg) {
    if (!DuplexUnit()) return TWCC_CAPUNSUPPORTED;
    if (msg == MSG_SET && (!ModelChosen() || CurrentModel()->DuplexCapable == 0)) return TWCC_CAPBADOPERATION;
    return 0;
}

TW_UINT16 SenseMediumGate(TW_UINT16) {
    return (PaperPath() & kFeeders) != 0 && (PaperPath() & kFlatbed) != 0 ? 0 : TWCC_CAPUNSUPPORTED;
}

TW_UINT16 FeederLoadedGate(TW_UINT16 msg) {
    if (msg == MSG_SET || msg == MSG_RESET) return TWCC_CAPUNSUPPORTED;
    return FeederGate(msg);
}

TW_UINT16 AlignmentGate(TW_UINT16 msg) {
    const bool ask = msg == MSG_GET || msg == MSG_GETCURRENT || msg == MSG_GETDEFAULT;
    // Just the three value queries depend on the feeder; other messages pass this gate, and
    // compliance bit 0x01 lifts the condition for the queries too.
    return ask && !ComplianceBit(0x01) && !FeederEnabled() ? TWCC_CAPUNSUPPORTED : 0;
}

// CAP_FEEDERENABLED: the list offers what the paper path has ({TRUE} for a
// feeder-only model, {FALSE} for a flatbed, both for a model with both).
class CCapFeederEnabled : public CBoolCapability {
public:
    CCapFeederEnabled() : CBoolCapability(CAP_FEEDERENABLED, {.initial = 0}) {}

    // The list is rebuilt before the base class sees the message, so that a query or set works on
    // the paper path of the model now selected. Until a model is chosen the existing list stays.
    TW_UINT16 Dispatch(TW_UINT16 msg, TW_CAPABILITY* cap) override {
        if (ModelChosen()) {
            DWORD count = 0;
            // The feeder item goes first: flags 0x03 give {1, 0} with count 2, flags 0x01 give {0}
            // with count 1.
            if (PaperPath() & kFeeders) items_[count++] = 1;
            if (PaperPath() & kFlatbed) items_[count++] = 0;
            for (EnumHeader* h : {&active_, &reset_}) {
                h->count = count;
                // An index left from a two-item list would point past the end after a switch to a
                // model with one source, so it returns to the first item.
                if (h->current >= count) h->current = 0;
                if (h->def >= count) h->def = 0;
            }
        }
        const TW_UINT16 rc = CBoolCapability::Dispatch(msg, cap);
        if (msg == MSG_SET && rc != TWRC_SUCCESS) {
            DWORD location = 4483;
            if (cap != nullptr && cap->ConType != TWON_ONEVALUE && cap->ConType != TWON_ENUMERATION) location = 4557;
            else if (rc == TWRC_CHECKSTATUS) location = MatchContainerItemType(cap, TWTY_BOOL) != 0 ? 4472 : 4479;
            TraceCapabilityEvent(kTraceCapabilityEvent, location);
        }
        return rc;
    }
};

// CAP_REWINDPAGE: only FALSE, and a set must keep the current value.
class CCapRewindPage : public CBoolCapability {
public:
    CCapRewindPage()
        : CBoolCapability(CAP_REWINDPAGE, {.initial = 0, .getDefault = DefaultAnswer::kCurrent, .gate = FeederGate}) {
        items_[0] = 0;
        active_ = reset_ = {1, 0, 0};
    }
    // Nothing is stored: a set that repeats the current value succeeds with 0, a different one
    // gives 2, which AnswerSetResult below reports as TWCC_BADVALUE. Read errors pass through
    // unchanged.
    TW_UINT16 Set(TW_CAPABILITY* cap) override {
        WORD value = 0;
        const int result = ReadValue(cap, &value);
        if (result != 0) return static_cast<TW_UINT16>(result);
        return value == current_ ? 0 : 2;
    }

protected:
    void AnswerSetResult(TW_UINT16 result) override {
        if (result == 2) {
            FailCapability(TWCC_BADVALUE);
        } else {
            CBoolCapability::AnswerSetResult(result);
        }
    }
};

// CAP_FEEDERORDER: last page first only while duplex is off and the model
// can reverse its feeder.
class CCapFeederOrder : public CCapability {
public:
    CCapFeederOrder() : CCapability(CAP_FEEDERORDER, TWTY_UINT16) {}

    void Reset(TW_CAPABILITY* cap) override {
        current_ = TWFO_FIRSTPAGEFIRST;
        if (cap != nullptr) CreateOneValue(cap, TWTY_UINT16, current_);
    }
    TW_UINT16 Set(TW_CAPABILITY* cap) override {
        if (cap->ConType != TWON_ONEVALUE) return 1;
        DWORD value = 0;
        GetOneValueItem(cap, &value, sizeof value);
        // Kept even when the value is accepted, since AnswerSetResult needs it later to pick the
        // condition code. The mask drops the upper half because four bytes are requested for a
        // 16-bit item.
        refused_ = value & 0xFFFF;
        if (refused_ == TWFO_FIRSTPAGEFIRST || (refused_ == TWFO_LASTPAGEFIRST && !DuplexOn() && OrderReversible())) {
            current_ = static_cast<WORD>(refused_);
            return 0;
        }
        return 2;
    }
    void GetSettingData(void* out) override {
        // Four bytes are written here, whereas SetUpdatingData reads two, so the buffer for a read
        // must be a DWORD.
        if (out != nullptr) *static_cast<DWORD*>(out) = current_;
    }
    int SetUpdatingData(const void* in) override {
        // Taken without the duplex and model tests of Set, so the caller has to supply a fitting
        // order.
        if (in != nullptr) current_ = *static_cast<const WORD*>(in);
        return 0;
    }
    void InitCapability(const void* in) override { SetUpdatingData(in); }

protected:
    void AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) override {
        CreateOneValue(cap, TWTY_UINT16, msg == MSG_GETDEFAULT ? TWFO_FIRSTPAGEFIRST : current_);
    }
    TW_UINT16 Gate(TW_UINT16 msg) const override {
        // MSG_QUERYSUPPORT passes with the feeder off, and compliance bit 0x01 lets the other
        // messages pass as well.
        return msg != MSG_QUERYSUPPORT && !ComplianceBit(0x01) && !FeederEnabled() ? TWCC_CAPSEQERROR : 0;
    }
    void AnswerSetResult(TW_UINT16 result) override {
        if (result != 2) {
            CCapability::AnswerSetResult(result);
        } else if (ComplianceBit(0x01) && refused_ > 1) {
            // A value above 1 is neither order, so under compliance bit 0x01 it is a bad value
            // whatever the duplex state.
            FailCapability(TWCC_BADVALUE);
        } else {
            // Last page first with duplex on gives a sequence error, since switching duplex off
            // may make it acceptable; with duplex off it is the model that cannot reverse, hence a
            // bad value.
            FailCapability(DuplexOn() ? TWCC_CAPSEQERROR : TWCC_BADVALUE);
        }
    }

private:
    static bool DuplexOn() {
        // Starting from zero and masking to 16 bits makes the test hold whether the object writes
        // two or four bytes. A missing object counts as duplex off.
        DWORD on = 0;
        if (CCapability* duplex = FindCapabilityObject(CAP_DUPLEXENABLED)) duplex->GetSettingData(&on);
        return (on & 0xFFFF) != 0;
    }
    WORD current_ = TWFO_FIRSTPAGEFIRST;
    DWORD refused_ = 0;
};

// CAP_DUPLEX: one-pass duplex, or none when the model cannot scan duplex.
class CCapDuplex : public CCapability {
public:
    CCapDuplex() : CCapability(CAP_DUPLEX, TWTY_UINT16, true) {}
    void Reset(TW_CAPABILITY*) override {}
    TW_UINT16 Set(TW_CAPABILITY*) override { return 1; }
    TW_UINT16 Dispatch(TW_UINT16 msg, TW_CAPABILITY* cap) override {
        // Re-derived at each message so that a model switch is followed.
        item_ = CurrentModel()->DuplexCapable == 0 ? TWDX_NONE : TWDX_1PASSDUPLEX;
        return CCapability::Dispatch(msg, cap);
    }
    void GetSettingData(void* out) override {
        // Returns what the last message derived; before the first one that is the one-pass initial
        // value, whatever the model.
        if (out != nullptr) *static_cast<DWORD*>(out) = item_;
    }

protected:
    void AnswerGet(TW_UINT16, TW_CAPABILITY* cap) override { CreateOneValue(cap, TWTY_UINT16, item_); }
    // Models without a duplex unit are refused here, so TWDX_NONE is answered just for a model
    // that passes the unit test but has a zero DuplexCapable.
    TW_UINT16 Gate(TW_UINT16 msg) const override { return DuplexGate(msg); }

private:
    WORD item_ = TWDX_1PASSDUPLEX;
};

// CAP_REACQUIREALLOWED: the flatbed can scan a page again, the feeder not.
class CCapReAcquiredAllowed : public CCapability {
public:
    CCapReAcquiredAllowed() : CCapability(CAP_REACQUIREALLOWED, TWTY_BOOL, true) {}
    void Reset(TW_CAPABILITY*) override {}
    TW_UINT16 Set(TW_CAPABILITY*) override { return 1; }
    void GetSettingData(void* out) override {
        if (out != nullptr) *static_cast<DWORD*>(out) = Value();
    }

protected:
    void AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) override {
        const WORD value = Value();
        // Protocol 2 and later get both values with the indexes on the valid one: feeder on
        // selects value 0 at index 1, feeder off value 1 at index 0. Older protocols get the
        // single value.
        if (msg == MSG_GET && protocolMajor_ >= 2) {
            static const WORD kItems[] = {1, 0};
            CreateEnumeration(TWTY_BOOL, {2, value != 0 ? 0u : 1u, value != 0 ? 0u : 1u}, cap, kItems);
        } else {
            CreateOneValue(cap, TWTY_BOOL, value);
        }
    }

private:
    // Computed at each call, so it follows CAP_FEEDERENABLED with no stored copy to refresh.
    static WORD Value() { return FeederEnabled() ? kFeederValue : kFlatbedValue; }
    static constexpr WORD kFlatbedValue = 1;
    static constexpr WORD kFeederValue = 0;
};

CCapFeederEnabled g_feederEnabled;
CBoolCapability g_feederLoaded(CAP_FEEDERLOADED, {.initial = 0,
                                                  .getDefault = DefaultAnswer::kCurrent,
                                                  .readOnly = true,
                                                  .gate = FeederLoadedGate});
CBoolCapability g_autoFeed(CAP_AUTOFEED, {.initial = 1, .gate = FeederGate});
CBoolCapability g_clearPage(CAP_CLEARPAGE, {.initial = 0, .getDefault = DefaultAnswer::kCurrent, .gate = FeederGate});
CBoolCapability g_feedPage(CAP_FEEDPAGE, {.initial = 0, .getDefault = DefaultAnswer::kCurrent, .gate = FeederGate});
CCapRewindPage g_rewindPage;
CBoolCapability g_paperDetectable(CAP_PAPERDETECTABLE, {.initial = 1,
                                                        .getDefault = DefaultAnswer::kCurrent,
                                                        .readOnly = true,
                                                        .initReloads = true});
COneValueCapability g_feederAlignment(CAP_FEEDERALIGNMENT, {.initial = TWFA_CENTER,
                                                            .getDefault = DefaultAnswer::kInitial,
                                                            .readOnly = true,
                                                            .gate = AlignmentGate,
                                                            .nativeBytes = 4});
CCapFeederOrder g_feederOrder;
CCapDuplex g_duplex;
CBoolCapability g_duplexEnabled(CAP_DUPLEXENABLED, {.initial = 0, .appSetFlag = true, .gate = DuplexEnabledGate});
CCapReAcquiredAllowed g_reacquireAllowed;
CBoolCapability g_automaticSenseMedium(CAP_AUTOMATICSENSEMEDIUM, {.initial = 0, .gate = SenseMediumGate});

}  // namespace

bool FeederEnabled() {
    DWORD value = 0;
    // Asks the object directly rather than through Dispatch, so gates can call this in the middle
    // of another message without rebuilding the feeder list.
    g_feederEnabled.GetSettingData(&value);
    return (value & 0xFFFF) != 0;
}

CCapability* FeederCapability(TW_UINT16 capId) {
    switch (capId) {
        case CAP_FEEDERENABLED: return &g_feederEnabled;
        case CAP_FEEDERLOADED: return &g_feederLoaded;
        case CAP_AUTOFEED: return &g_autoFeed;
        case CAP_CLEARPAGE: return &g_clearPage;
        case CAP_FEEDPAGE: return &g_feedPage;
        case CAP_REWINDPAGE: return &g_rewindPage;
        case CAP_PAPERDETECTABLE: return &g_paperDetectable;
        case CAP_FEEDERALIGNMENT: return &g_feederAlignment;
        case CAP_FEEDERORDER: return &g_feederOrder;
        case CAP_DUPLEX: return &g_duplex;
        case CAP_DUPLEXENABLED: return &g_duplexEnabled;
        case CAP_REACQUIREALLOWED: return &g_reacquireAllowed;
        case CAP_AUTOMATICSENSEMEDIUM: return &g_automaticSenseMedium;
        default: return nullptr;
    }
}

}  // namespace tamorcap
