// The module-wide scan-parameter records, the slot selector and the
// image-mode finders.
#include "vazazu/scanctl/params/ImageSlotParam.h"

#include "platform/kernel/Sync.h"

// Defines the module-wide parameter records and turns a selector word into a pointer to one of
// them. A selector is first resolved to a role and slot number through two tables, low byte before
// high byte; the accessors then map that role to the main record or to its extension. Group
// selectors search two slots of one side by image mode. Callers receive pointers to the live
// records, so writing through them changes the shared settings; the lock at the end covers only
// the code that takes it.
ImageSlotParam WorkingParam{};
ImageSlotParamEx WorkingParamEx{};
ImageSlotPair FrontSideStore;
ImageSlotPair BackSideStore;
MIScanParam MultiImageParam;
ImageSlotPair CarrierSheetSetA;
ImageSlotPair CarrierSheetSetB;
ImageSlotPair SavedFrontSide;
ImageSlotPair SavedBackSide;
ImageSlotParam SavedSlot[4]{};
ImageSlotParamEx SavedSlotEx[4]{};

// Defined out of line so that the class's virtual table has one home, in this unit.
MIScanParam::~MIScanParam() = default;

namespace {

// Where a selector points: one of the fixed records, a slot, or nothing.
enum class RecordRole { None, Working, FrontStore, BackStore, Slot };

struct ResolvedSelector {
    RecordRole role;
    // Meaningful only for the Slot role; otherwise -1.
    int slot;
};

using SlotFinder = int (*)(const MIScanParam&);

// The single-record selectors of the low byte, in the order they are compared.
struct LowSelectorRow {
    WORD selector;
    RecordRole role;
    int slot;
};
constexpr LowSelectorRow kLowSelectors[] = {
    {kSelectWorking, RecordRole::Working, -1},   {kSelectFrontStore, RecordRole::FrontStore, -1},
    {kSelectBackStore, RecordRole::BackStore, -1}, {kSelectSlot0, RecordRole::Slot, 0},
    {kSelectSlot1, RecordRole::Slot, 1},         {kSelectSlot2, RecordRole::Slot, 2},
    {kSelectSlot3, RecordRole::Slot, 3},
};

// The group selectors of the high byte, in the order they are compared.
struct GroupSelectorRow {
    WORD selector;
    SlotFinder finder;
};
constexpr GroupSelectorRow kGroupSelectors[] = {
    {kSelectFrontColor, FindFrontMultiSlotColor}, {kSelectFrontGray, FindFrontMultiSlotGray},
    {kSelectFrontBinary, FindFrontMultiSlotBinary}, {kSelectBackColor, FindBackMultiSlotColor},
    {kSelectBackGray, FindBackMultiSlotGray},     {kSelectBackBinary, FindBackMultiSlotBinary},
};

// The low byte wins: 0x0101 names the working record, not the front gray slot. Each byte must
// equal a table entry exactly, so a combined value such as 0x0300 resolves to None. With selector
// 0x0200 and front compositions 2 and 6, the colour search skips slot 0 and returns slot 1.
ResolvedSelector Resolve(WORD selector, const MIScanParam& mi) {
    const WORD low = selector & 0x00FF;
    for (const LowSelectorRow& row : kLowSelectors) {
        if (low == row.selector) {
            return {row.role, row.slot};
        }
    }
    const WORD high = selector & 0xFF00;
    for (const GroupSelectorRow& row : kGroupSelectors) {
        if (high == row.selector) {
            const int slot = row.finder(mi);
            // A failed search becomes None here, so the accessors never index a slot with -1.
            return slot < 0 ? ResolvedSelector{RecordRole::None, -1} : ResolvedSelector{RecordRole::Slot, slot};
        }
    }
    return {RecordRole::None, -1};
}

// The first slot of {first, first + 1} whose composition passes the test; -1 when none.
int FindSlot(const MIScanParam& mi, int first, bool (*inGroup)(WORD)) {
    // Looks at exactly two slots, so first has to be 0 or 2 to stay on one side and within the
    // four slots.
    for (int slot = first; slot < first + 2; ++slot) {
        if (inGroup(mi.Slot[slot].ImageComposition)) {
            return slot;
        }
    }
    return -1;
}

struct SettingsLock {
    plat::CRITICAL_SECTION section;
    SettingsLock() { plat::InitializeCriticalSection(&section); }
    ~SettingsLock() { plat::DeleteCriticalSection(&section); }
};

SettingsLock& TheSettingsLock() {
    // Created on first use and initialised once even if several threads arrive together, so the
    // lock is ready even for code that runs during static initialisation.
    static SettingsLock lock;
    return lock;
}

}  // namespace

bool IsColorComposition(WORD composition) { return composition >= 5 && composition <= 7; }
bool IsGrayComposition(WORD composition) { return composition == 2 || composition == 8; }
// The three groups do not overlap and together cover 0 to 8; a larger value belongs to none, so no
// group search finds its slot.
bool IsBinaryComposition(WORD composition) {
    return composition == 0 || composition == 1 || composition == 3 || composition == 4;
}

int FindFrontMultiSlotColor(const MIScanParam& mi) { return FindSlot(mi, 0, IsColorComposition); }
int FindFrontMultiSlotGray(const MIScanParam& mi) { return FindSlot(mi, 0, IsGrayComposition); }
int FindFrontMultiSlotBinary(const MIScanParam& mi) { return FindSlot(mi, 0, IsBinaryComposition); }
int FindBackMultiSlotColor(const MIScanParam& mi) { return FindSlot(mi, 2, IsColorComposition); }
int FindBackMultiSlotGray(const MIScanParam& mi) { return FindSlot(mi, 2, IsGrayComposition); }
int FindBackMultiSlotBinary(const MIScanParam& mi) { return FindSlot(mi, 2, IsBinaryComposition); }

// mi matters only for slot and group selectors; the working, front and back selectors return the
// module-wide records whatever mi is passed.
ImageSlotParam* GetImageSlotParam(WORD selector, MIScanParam& mi) {
    const ResolvedSelector r = Resolve(selector, mi);
    switch (r.role) {
    case RecordRole::Working:
        return &WorkingParam;
    case RecordRole::FrontStore:
        return &FrontSideStore.param;
    case RecordRole::BackStore:
        return &BackSideStore.param;
    case RecordRole::Slot:
        return &mi.Slot[r.slot];
    case RecordRole::None:
        break;
    }
    return nullptr;
}

ImageSlotParamEx* GetImageSlotParamEx(WORD selector, MIScanParam& mi) {
    const ResolvedSelector r = Resolve(selector, mi);
    switch (r.role) {
    case RecordRole::FrontStore:
        return &FrontSideStore.ex;
    case RecordRole::BackStore:
        return &BackSideStore.ex;
    case RecordRole::Slot:
        return &mi.SlotEx[r.slot];
    case RecordRole::Working:  // the working extension has no entry here
    case RecordRole::None:
        break;
    }
    return nullptr;
}

// Handles the working selector before the general lookup, which would return null for it. Other
// selectors are resolved against MultiImageParam and can still yield null.
ImageSlotParamEx* GetSlotParamExBySelector(WORD selector) {
    if ((selector & 0x00FF) == kSelectWorking) {
        return &WorkingParamEx;
    }
    return GetImageSlotParamEx(selector, MultiImageParam);
}

// Every enter needs a matching leave on the same thread; SettingsLockHold guarantees this on early
// returns as well.
void EnterSettingsLock() { plat::EnterCriticalSection(&TheSettingsLock().section); }
void LeaveSettingsLock() { plat::LeaveCriticalSection(&TheSettingsLock().section); }

bool IsReadInColor(const ImageSlotParam& record) {
    SettingsLockHold hold;
    // The flag is read before hold is destroyed, so the whole read happens under the lock.
    return record.ReadInColor != 0;
}
