// The imprinter: which printers the model has, printing on or off, the
// per-printer counter and mode, the print string and suffix, the endorser
// counter and its step.
#include <algorithm>
#include <cstring>

#include "modelsupport/tamorcap/caps/CapGroups.h"
#include "modelsupport/tamorcap/caps/CapState.h"
#include "modelsupport/tamorcap/caps/CapStores.h"
#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "platform/twain/Twain.h"

namespace tamorcap {
namespace {

// Answers for the imprinter capabilities, with a counter and a mode list held separately for up to
// eight printers. The current item of CAP_PRINTER selects the slot that the counter and mode
// classes read and write, so the printer has to be chosen before its values are set. Gates decide
// whether a message is allowed: the model must have a printer, and for the counter, mode and
// suffix printing must also be on. The objects are static and find one another by capability id,
// while PrinterCapability hands them out by the same ids.
constexpr DWORD kPrinters = 8;
constexpr size_t kStringBytes = 256;

bool PrinterAvailable() {
    const ScannerTableEntry* m = CurrentModel();
    // ModelChosen() is tested before the entry's fields are read. The test is wider than the one
    // in BuildList: flags of 0x100 alone count as a printer here but add nothing to the list.
    return ModelChosen() && ((m->EndorserFlags & 0x333) != 0 || m->ImprinterSupport != 0);
}

bool PrintingEnabled() {
    DWORD on = 0;
    // The value starts at zero and only its low 16 bits are tested, so a missing
    // CAP_PRINTERENABLED object reads as printing off.
    if (CCapability* enabled = FindCapabilityObject(CAP_PRINTERENABLED)) enabled->GetSettingData(&on);
    return (on & 0xFFFF) != 0;
}

// The printer the per-printer values belong to: CAP_PRINTER's current item.
DWORD CurrentPrinter() {
    WORD printer = 0;
    if (CCapability* list = FindCapabilityObject(CAP_PRINTER)) list->GetSettingData(&printer);
    // The remainder keeps the result a valid index for the per-printer arrays; an item value of 9
    // would use slot 1.
    return printer % kPrinters;
}

TW_UINT16 AvailabilityGate(TW_UINT16) { return PrinterAvailable() ? 0 : TWCC_CAPUNSUPPORTED; }

// Availability, then printing must be on for everything but the query.
TW_UINT16 EnableGate(TW_UINT16 msg) {
    // Checked first, so a model without a printer reports an unsupported capability and not a
    // sequence error.
    if (!PrinterAvailable()) return TWCC_CAPUNSUPPORTED;
    return msg != MSG_QUERYSUPPORT && !PrintingEnabled() ? TWCC_CAPSEQERROR : 0;
}

// CAP_PRINTER: the printers of the model, from its printer-position bits.
class CCapPrinter : public CListCapability {
public:
    CCapPrinter()
        : CListCapability(CAP_PRINTER, {kListPrinter, kPrinters, true, false, false},
                          {.refusal = ListTraits::kFailure, .gate = AvailabilityGate}) {}

    void Reset(TW_CAPABILITY* cap) override {
        reset_ = ModelList().initial;
        BuildList();
        // Limits the model's initial indexes to the list just built: index 1 becomes 0 when only
        // one printer was found. The test for an empty list stops the unsigned count from wrapping
        // below zero.
        active_.current = reset_.current = std::min(reset_.current, active_.count ? active_.count - 1 : 0);
        active_.def = reset_.def = std::min(reset_.def, active_.count ? active_.count - 1 : 0);
        BuildResetAnswer(cap);
    }
    void InitCapability(const void* in) override {
        // Runs even for null input, so the list matches the current model before any lookup.
        BuildList();
        if (in == nullptr) return;
        FindListIndex(items_, &active_, *static_cast<const WORD*>(in));
        active_.def = active_.current;
        // Both headers end on the item selected after the lookup, so a value given at
        // initialization also becomes the default.
        reset_.current = reset_.def = active_.current;
    }

private:
    void BuildList() {
        const WORD bits = CurrentModel()->EndorserFlags;
        DWORD n = 0;
        // Only bit 0x20 changes sides with the layout word: it means the front printer when the
        // word is nonzero and the back printer when it is zero. Bit 0x02 is front, and 0x01 and
        // 0x10 are back, in both layouts.
        const bool front = g_printerLayoutWord != 0 ? (bits & 0x22) != 0 : (bits & 0x02) != 0;
        const bool back = g_printerLayoutWord != 0 ? (bits & 0x11) != 0 : (bits & 0x31) != 0;
        if (front) items_[n++] = TWPR_IMPRINTERTOPBEFORE;
        if (back) items_[n++] = TWPR_IMPRINTERBOTTOMAFTER;
        // Only the counts are set; the indexes are left for the caller to bring into range.
        active_.count = reset_.count = n;
    }
};

// CAP_PRINTERINDEX: the counter start value of each printer.
class CCapPrinterIndex : public CCapability {
public:
    CCapPrinterIndex() : CCapability(CAP_PRINTERINDEX, TWTY_UINT32) {}
    void Reset(TW_CAPABILITY* cap) override {
        // Resets the current printer's counter only; the other slots keep their values.
        const DWORD p = CurrentPrinter();
        current_[p] = default_[p];
        if (cap != nullptr) CreateOneValue(cap, TWTY_UINT32, current_[p]);
    }
    TW_UINT16 Set(TW_CAPABILITY* cap) override {
        if (cap->ConType != TWON_ONEVALUE) return 1;
        DWORD value = 0;
        GetOneValueItem(cap, &value, sizeof value);
        current_[CurrentPrinter()] = value;
        return 0;
    }
    void GetSettingData(void* out) override {
        if (out != nullptr) *static_cast<DWORD*>(out) = current_[CurrentPrinter()];
    }
    int SetUpdatingData(const void* in) override {
        if (in != nullptr) current_[CurrentPrinter()] = *static_cast<const DWORD*>(in);
        return 0;
    }
    void InitCapability(const void* in) override {
        if (in == nullptr) return;
        const DWORD p = CurrentPrinter();
        // Sets the default as well, so a later Reset of this printer returns to this number.
        current_[p] = default_[p] = *static_cast<const DWORD*>(in);
    }

protected:
    void AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) override {
        const DWORD p = CurrentPrinter();
        // Any message other than MSG_GETDEFAULT that arrives here gets the current counter.
        CreateOneValue(cap, TWTY_UINT32, msg == MSG_GETDEFAULT ? default_[p] : current_[p]);
    }
    TW_UINT16 Gate(TW_UINT16 msg) const override { return EnableGate(msg); }

private:
    DWORD current_[kPrinters] = {};
    DWORD default_[kPrinters] = {};
};

// CAP_PRINTERMODE: the print modes of each printer.
class CCapPrinterMode : public CCapability {
public:
    CCapPrinterMode() : CCapability(CAP_PRINTERMODE, TWTY_UINT16) {
        // Fills every slot at construction, so switching to another printer finds a mode list
        // without a Reset first.
        for (DWORD p = 0; p < kPrinters; ++p) Load(p);
    }
    void Reset(TW_CAPABILITY* cap) override {
        const DWORD p = CurrentPrinter();
        Load(p);
        if (cap == nullptr) return;
        if (ComplianceBit(0x20)) {
            CreateOneValue(cap, TWTY_UINT16, Item(p, active_[p].current));
        } else {
            CreateEnumeration(TWTY_UINT16, active_[p], cap, items_[p]);
        }
    }
    TW_UINT16 Set(TW_CAPABILITY* cap) override {
        const DWORD p = CurrentPrinter();
        if (cap->ConType == TWON_ONEVALUE) return static_cast<TW_UINT16>(SetOneValueInList(cap, &active_[p], items_[p]));
        if (cap->ConType == TWON_ENUMERATION) {
            // The enumeration is applied to the current printer's own copy of the list, so
            // narrowing it leaves the other printers' modes alone.
            return static_cast<TW_UINT16>(SetEnumerationSubset(cap, &active_[p], items_[p], kModes));
        }
        return 1;
    }
    void GetSettingData(void* out) override {
        const DWORD p = CurrentPrinter();
        if (out != nullptr) *static_cast<WORD*>(out) = Item(p, active_[p].current);
    }
    int SetUpdatingData(const void* in) override {
        if (in != nullptr) FindListIndex(items_[CurrentPrinter()], &active_[CurrentPrinter()], *static_cast<const WORD*>(in));
        return 0;
    }
    void InitCapability(const void* in) override {
        if (in == nullptr) return;
        const DWORD p = CurrentPrinter();
        // The defaults move only when the mode was found in the list; an unknown mode leaves them
        // as they were.
        if (FindListIndex(items_[p], &active_[p], *static_cast<const WORD*>(in)) == 0) {
            active_[p].def = active_[p].current;
            reset_[p].current = reset_[p].def = active_[p].current;
        }
    }

protected:
    void AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) override {
        const DWORD p = CurrentPrinter();
        if (msg == MSG_GET) {
            CreateEnumeration(TWTY_UINT16, active_[p], cap, items_[p]);
        } else {
            CreateOneValue(cap, TWTY_UINT16, Item(p, msg == MSG_GETCURRENT ? active_[p].current : active_[p].def));
        }
    }
    TW_UINT16 Gate(TW_UINT16 msg) const override { return EnableGate(msg); }
    void AnswerSetResult(TW_UINT16 result) override {
        // Result 2 is reported as a bad value here; other results keep the base class's answer.
        if (result == 2) {
            FailCapability(TWCC_BADVALUE);
        } else {
            CCapability::AnswerSetResult(result);
        }
    }

private:
    static constexpr DWORD kModes = 4;
    // An index outside the list yields the first item, which keeps the read inside the printer's
    // row.
    WORD Item(DWORD p, DWORD index) const { return index < active_[p].count ? items_[p][index] : items_[p][0]; }
    void Load(DWORD p) {
        const U16ListData& model = *ValueTables(0).lists[kListPrinterMode];
        // The model list is cut to the four modes a row can hold, so a longer one cannot run into
        // the next printer's row.
        const DWORD n = std::min<DWORD>(model.count, kModes);
        std::copy(model.items, model.items + n, items_[p]);
        reset_[p] = {n, 0, 0};
        active_[p] = reset_[p];
    }
    WORD items_[kPrinters][kModes] = {};
    EnumHeader active_[kPrinters] = {};
    EnumHeader reset_[kPrinters] = {};
};

// CAP_PRINTERSTRING and CAP_PRINTERSUFFIX: TW_STR255 strings; the suffix
// comes only from scanctl.
class CPrinterText : public CCapability {
public:
    CPrinterText(TW_UINT16 capId, bool suffix) : CCapability(capId, TWTY_STR255), suffix_(suffix) {}

    void Reset(TW_CAPABILITY* cap) override {
        std::memset(current_, 0, kStringBytes);  // the library default is empty
        if (cap != nullptr) BuildStringOneValue(cap, TWTY_STR255, current_);
    }
    TW_UINT16 Set(TW_CAPABILITY* cap) override {
        // The suffix refuses every application Set at this point; its text arrives through
        // SetUpdatingData or InitCapability.
        if (suffix_ || cap->ConType != TWON_ONEVALUE || !ModelChosen()) return 1;
        TW_UINT16 type = 0;
        DWORD count = 0;
        if (!ReadContainerShape(cap, &type, &count)) return 1;
        char text[kStringBytes] = {};
        // One byte fewer than the buffer is read, so the last zero remains as a terminator.
        GetOneValueItem(cap, text, sizeof text - 1);
        const bool empty = text[0] == 0 && text[1] == 0 && text[2] == 0 && text[3] == 0;
        if (!empty) {
            if (type != TWTY_STR255) return 1;
            Store(text);
            return 0;
        }
        // Clearing the text needs both the STR255 type and the compliance bit; otherwise an empty
        // string is refused and the old text stays.
        if (type == TWTY_STR255 && ComplianceBit(0x01)) {
            std::memset(current_, 0, kStringBytes);
            return 0;
        }
        return 1;
    }
    void GetSettingData(void* out) override {
        // Copies the text and its terminating zero, up to 256 bytes, so the caller's buffer must
        // have room for that.
        if (out != nullptr) std::memcpy(out, current_, strnlen(current_, kStringBytes - 1) + 1);
    }
    int SetUpdatingData(const void* in) override {
        if (in != nullptr) Store(static_cast<const char*>(in));
        return 0;
    }
    void InitCapability(const void* in) override {
        if (in == nullptr) return;
        Store(static_cast<const char*>(in));
        std::memcpy(default_, current_, kStringBytes);
    }

protected:
    void AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) override {
        BuildStringOneValue(cap, TWTY_STR255, msg == MSG_GETDEFAULT ? default_ : current_);
    }
    // The suffix needs printing to be on, while the print string can be set beforehand.
    TW_UINT16 Gate(TW_UINT16 msg) const override { return suffix_ ? EnableGate(msg) : AvailabilityGate(msg); }

private:
    void Store(const char* text) {
        std::memset(current_, 0, kStringBytes);
        // At most 255 characters are kept, so a text of 300 is cut and current_ still ends in a
        // zero.
        std::memcpy(current_, text, strnlen(text, kStringBytes - 1));
    }
    bool suffix_;
    char current_[kStringBytes] = {};
    char default_[kStringBytes] = {};
};

CCapPrinter g_printer;
// Starts at 0, so the counter, mode and suffix answer with a sequence error until printing is
// turned on.
CBoolCapability g_printerEnabled(CAP_PRINTERENABLED, {.initial = 0, .appSetFlag = true, .gate = AvailabilityGate});
CCapPrinterIndex g_printerIndex;
CCapPrinterMode g_printerMode;
CPrinterText g_printerString(CAP_PRINTERSTRING, false);
CPrinterText g_printerSuffix(CAP_PRINTERSUFFIX, true);
COneValueCapability g_endorser(CAP_ENDORSER, {.itemType = TWTY_UINT32, .nativeBytes = 4});
CListCapability g_endorserCounterStep(0x80F8, {kListEndorserCounterStep, 5, true, false, false},
                                      {.itemType = TWTY_INT16});
// This build carries no value data for the high-quality print mode.
COneValueCapability g_highQualityPrint(0x8109, {.hasData = false});

}  // namespace

// The returned pointers refer to static objects, so a caller must not delete them. Null means that
// the id does not belong to this group.
CCapability* PrinterCapability(TW_UINT16 capId) {
    switch (capId) {
        case CAP_PRINTER: return &g_printer;
        case CAP_PRINTERENABLED: return &g_printerEnabled;
        case CAP_PRINTERINDEX: return &g_printerIndex;
        case CAP_PRINTERMODE: return &g_printerMode;
        case CAP_PRINTERSTRING: return &g_printerString;
        case CAP_PRINTERSUFFIX: return &g_printerSuffix;
        case CAP_ENDORSER: return &g_endorser;
        case 0x80F8: return &g_endorserCounterStep;
        case 0x8109: return &g_highQualityPrint;
        default: return nullptr;
    }
}

}  // namespace tamorcap
