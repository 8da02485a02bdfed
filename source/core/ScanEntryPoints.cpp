// The members the settings window, the scan engine and the transfer code call
// that are not triplets: scan and assisted-scan starts, the preview lock, the
// progress indicator, and the camera selection of DAT_FILESYSTEM, with which
// an application addresses the capabilities of one camera by name.
#include "source/core/CTWAINDS_Vondra.h"

#include "gui/twsourcegui/TwsourceGui.h"
#include "source/caps/CapabilityContainer.h"
#include "source/caps/CapabilityContainerHelpers.h"
#include "source/core/ConditionCode.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/CyclicLog.h"
#include "source/core/DsmMemory.h"
#include "source/engine/AssistContext.h"
#include "source/engine/EngineRecords.h"
#include "source/engine/ExtImageInfo.h"
#include "source/engine/ScanEngine.h"
#include "source/engine/ScanSetting.h"
#include "source/engine/SettingDocument.h"
#include "source/caps/Refdat.h"
#include "platform/base/GlobalMemory.h"

#include "platform/window/Window.h"

#include <cstring>
#include <new>
#include <string>

namespace {

// Class number given to displayErrMsg when changeDirectory reports a refusal.
constexpr int kClassProtocol = 9;
constexpr uint32_t kLogChangeDirectoryStart = 1042;
constexpr uint32_t kLogChangeDirectoryEnd = 1043;
// These two codes serve both as the message number and as the detail value in changeDirectory's
// refusals: the first for a call in the wrong state, the second for a bad argument, name or pixel
// type.
constexpr uint32_t kSequenceError = 0xC0000407;
constexpr uint32_t kBadValue = 0xC0000408;
constexpr TW_UINT16 kExtInfoPageNumber = 0x8809;  // the page count the progress dialog shows
// IsBrevikMode compares the application's product name with this text exactly, so a change in
// case, spacing or length here turns that mode off for it.
constexpr char kBrevikProduct[] = "Zorq Orlami PRO (Brevik mode)";

// The words of a camera name and what they select.
struct NameWord {
    const char* word;
    int value;
};
constexpr NameWord kPixelWords[] = {{"Bitonal", 0}, {"Gray", 1}, {"Color", 2}};  // colour mode and TWPT_*
constexpr NameWord kSideWords[] = {{"Both", 0}, {"Top", 1}, {"Bottom", 2}};     // TWCS_*
constexpr const char* kSuffixes[] = {"", "_Ext1", "_Ext2"};                        // capset mode 0, 1, 2

// The comparison is case-sensitive and matches anywhere in the name, not only at a word boundary.
bool Contains(const char* name, const char* word) { return std::strstr(name, word) != nullptr; }

// The first word of the table found in name (in table order); -1 when none is.
template <size_t N>
int WordIn(const char* name, const NameWord (&words)[N]) {
    // No word in either table is contained in another of the same table, so for a name that
    // IsInputName accepted exactly one word can match and the order has no effect. For
    // "/Camera_Gray_Bottom_Ext2" the pixel table gives 1 and the side table gives 2.
    for (const NameWord& w : words)
        if (Contains(name, w.word)) return w.value;
    return -1;
}

// The InputName as a bounded C string.
std::string InputNameOf(const TW_FILESYSTEM* fs) {
    // InputName is a fixed array that may be filled to its last byte without a terminator. strnlen
    // stops at the array's size, so the copy never reads beyond the field.
    return std::string(fs->InputName, strnlen(fs->InputName, sizeof fs->InputName));
}

}  // namespace

// ---- scan and assisted-scan starts ----

bool CTWAINDS_Vondra::StartScanning() {
    adjustCapabilitySet(false);  // its result does not stop the scan
    // The null arguments mean that no page files, image information or pending count are handed
    // in, unlike the preview's call of Start, which passes raw files. Without an engine the result
    // is false, and no condition code is set here.
    return m_ScanEngine && m_ScanEngine->Start(m_Bridge, nullptr, nullptr, nullptr, nullptr, 0);
}

// Same road as StartScanning; only the last argument of Start differs, 2 here and 0 there.
bool CTWAINDS_Vondra::StartAssisting() {
    adjustCapabilitySet(false);
    return m_ScanEngine && m_ScanEngine->Start(m_Bridge, nullptr, nullptr, nullptr, nullptr, 2);
}

// ---- assisted scan, forwarded ----

void CTWAINDS_Vondra::SetAssistStep(TW_UINT16 capId, TW_INT16 value) {
    // The bits of the signed value are kept and reread as unsigned, so -1 reaches the engine as
    // 65535. Without an engine the step is dropped silently.
    if (m_ScanEngine) m_ScanEngine->SetAssistValue(capId, static_cast<TW_UINT16>(value));
}

namespace {

// The engine's view of the page files and their records: front and rear.
struct FilePages {
    // These point into the caller's path buffers and own nothing, so the buffers must live as long
    // as the FilePages value is used.
    const char* files[2];
    TW_IMAGEINFO infos[2];
};

// The two image records are copied while the paths are only pointed to. Both array elements are
// read without a test, so callers check files and infos for null first.
FilePages PagesOf(char files[][260], const TW_IMAGEINFO infos[2]) {
    return {{files[0], files[1]}, {infos[0], infos[1]}};
}

// Like the queue's own failures, a failed preparation releases the pages'
// extended information, which the queue would have taken over.
bool Released(TW_EXTIMAGEINFO* exts[2]) {
    // Both sides are released even when only one step failed, and the result is always false, so a
    // caller can clean up and fail in a single return statement. The array itself must not be
    // null.
    clearExtImageInfo(&exts[0]);
    clearExtImageInfo(&exts[1]);
    return false;
}

}  // namespace

// Queues a front and rear page from files with kind 1, after the engine has been prepared for the
// output image with the same kind. On failure the pages' extended information is gone, so the
// caller must not use or free it afterwards; the one exception is a null exts, where there is
// nothing to release.
bool CTWAINDS_Vondra::PrepareForGettingOriginalImageFromFile(const AS_OUTPUTIMAGE* out, char files[][260],
                                                             TW_IMAGEINFO infos[2], TW_EXTIMAGEINFO* exts[2],
                                                             const uint32_t pageValues[3]) {
    // This test stands apart from the others because Released reads through exts.
    if (!exts) return false;
    if (!m_ScanEngine || !files || !infos || !pageValues) return Released(exts);
    // The sides are prepared only after the output image was accepted, since || stops at the first
    // failure. Nothing has been queued at this point, which is why the extended information is
    // released here.
    if (!m_ScanEngine->PrepareImageFromFile(out, 1) || !m_ScanEngine->PrepareImageFromFileSides()) return Released(exts);
    const FilePages p = PagesOf(files, infos);
    // A zeroed pending count is passed, and the two trailing values are 0 because only the saving
    // member below has something to put there.
    return m_ScanEngine->QueuePageFromFiles(p.files, TW_PENDINGXFERS{}, p.infos, exts, pageValues, 1, 0, 0);
}

// Differs from the member for the original image only in the kind, 3 instead of 1. The kind
// appears twice, in the preparation and in the queue call, and the two must stay the same.
bool CTWAINDS_Vondra::PrepareForGettingAssistImageFromFile(const AS_OUTPUTIMAGE* out, char files[][260],
                                                           TW_IMAGEINFO infos[2], TW_EXTIMAGEINFO* exts[2],
                                                           const uint32_t pageValues[3]) {
    if (!exts) return false;
    if (!m_ScanEngine || !files || !infos || !pageValues) return Released(exts);
    if (!m_ScanEngine->PrepareImageFromFile(out, 3) || !m_ScanEngine->PrepareImageFromFileSides()) return Released(exts);
    const FilePages p = PagesOf(files, infos);
    return m_ScanEngine->QueuePageFromFiles(p.files, TW_PENDINGXFERS{}, p.infos, exts, pageValues, 3, 0, 0);
}

// Queues assisted-scan pages for saving, as kind 2. No output image is prepared here, so this
// member goes straight from the argument checks to the queue. It is also the only one of the four
// that passes on a pending count and two extra values from its caller.
bool CTWAINDS_Vondra::PrepareForSavingAssistImageFromFile(char files[][260], const TW_PENDINGXFERS* pending,
                                                          TW_IMAGEINFO infos[2], TW_EXTIMAGEINFO* exts[2],
                                                          const uint32_t pageValues[3], int value1, int value2) {
    if (!exts) return false;
    if (!m_ScanEngine || !files || !infos || !pageValues) return Released(exts);
    const FilePages p = PagesOf(files, infos);
    // A null pending is allowed and counts as a zeroed record. The record is passed by value, so
    // the caller's copy is not needed once the call has been made.
    return m_ScanEngine->QueuePageFromFiles(p.files, pending ? *pending : TW_PENDINGXFERS{}, p.infos, exts, pageValues,
                                            2, static_cast<uint32_t>(value1), static_cast<uint32_t>(value2));
}

// Queues the page files as kind 0, with a zeroed pending count and no preparation of an output
// image. The page values are still required, as in the other three members.
bool CTWAINDS_Vondra::AddLastPageForAssistErrror(char files[][260], TW_IMAGEINFO infos[2], TW_EXTIMAGEINFO* exts[2],
                                                 const uint32_t pageValues[3]) {
    if (!exts) return false;
    if (!m_ScanEngine || !files || !infos || !pageValues) return Released(exts);
    const FilePages p = PagesOf(files, infos);
    return m_ScanEngine->QueuePageFromFiles(p.files, TW_PENDINGXFERS{}, p.infos, exts, pageValues, 0, 0, 0);
}

// Without a settings window object there is nothing to close, so this can be called at any time.
void CTWAINDS_Vondra::EndAssistGUI() {
    if (m_UI) m_UI->CloseAssistedScan();
}

void* CTWAINDS_Vondra::GetCurrentParentWnd() { return m_UI ? m_UI->GetCurrentHandle() : nullptr; }

bool CTWAINDS_Vondra::Connect(AssistScanThread* thread) { return m_UI && m_UI->Connect(thread); }

// ---- cancel ----

void CTWAINDS_Vondra::setCancelFlg(bool v) {
    // The flag is stored before the device read is cancelled, so it is already set while
    // CancelDeviceRead runs. Passing false only clears the flag; a read that was cancelled earlier
    // is not resumed.
    m_CancelFlg = v;
    if (v && m_ScanEngine) m_ScanEngine->CancelDeviceRead();
}

namespace {
// The source's queries, reference data, direct members and profile store
// as the settings GUI calls them.
void GiveQueriesAndProfiles(SourceFunctions& f) {
    // Each entry that takes a source tests it for null before using it, except profileOpen and the
    // two custom-data entries, which hand the pointer on. A missing source gives false,
    // TWRC_FAILURE, a null pointer or a fixed number, depending on the entry.
    f.startAssisting = [](CTWAINDS_Vondra* ds) { return ds && ds->StartAssisting(); };
    f.isPreviewing = [](CTWAINDS_Vondra* ds) { return ds && ds->IsPreviewing(); };
    f.deviceIdentity = []() -> const TW_IDENTITY* { return &CTWAINDS_Vondra::m_VdIdentity; };
    f.getCapContainer = [](CTWAINDS_Vondra* ds, void* capability) -> int16_t {
        return ds && capability ? ds->GetCapContainer(static_cast<TW_CAPABILITY*>(capability)) : TWRC_FAILURE;
    };
    f.getCapErrMsgNo = [](CTWAINDS_Vondra* ds) -> uint16_t { return ds ? ds->getCapErrMsgNo() : 1; };
    f.getSettingMode = [](CTWAINDS_Vondra* ds) -> int32_t { return ds ? ds->getSettingMode() : 0; };
    // The cast to TW_UINT32 and the third argument select the overload that tests one value at a
    // resolution; the next entry calls the two-argument overload, which tests the resolution
    // itself.
    f.isSettableCapValue = [](CTWAINDS_Vondra* ds, uint16_t cap, int32_t value, float resolution) {
        return ds && ds->isSettableCapValue(cap, static_cast<TW_UINT32>(value), resolution);
    };
    f.isSettableResolution = [](CTWAINDS_Vondra* ds, uint16_t cap, float resolution) {
        return ds && ds->isSettableCapValue(cap, resolution);
    };
    f.getCurrentSettableFrameSize = [](CTWAINDS_Vondra* ds, float* w, float* h, bool a, bool b, bool c) {
        return ds && ds->getCurrentSettableFrameSize(w, h, a, b, c);
    };
    f.getCurrentSettableBarcodeAreaSize = [](CTWAINDS_Vondra* ds, float* w, float* h) {
        return ds && ds->getCurrentSettableBarcodeAreaSize(w, h);
    };
    f.getMultifeedModechangeSizeRange = [](CTWAINDS_Vondra* ds, uint32_t* minimum, uint32_t* maximum) {
        return ds && ds->getMultifeedModechangeSizeRange(minimum, maximum);
    };
    f.getPrinterVerticalOffsetMax = [](CTWAINDS_Vondra* ds, uint32_t* maximum) {
        return ds && ds->getPrinterVerticalOffsetMax(maximum);
    };
    f.getDigitalEndorserOffsetMax = [](CTWAINDS_Vondra* ds, uint32_t* x, uint32_t* y) {
        return ds && ds->getDigitalEndorserOffsetMax(x, y);
    };
    f.getAutomaticcolorbylengthSizeRange = [](CTWAINDS_Vondra* ds, uint32_t* minimum, uint32_t* maximum) {
        return ds && ds->getAutomaticcolorbylengthSizeRange(minimum, maximum);
    };
    // The GUI gets the limits as four plain numbers, so it needs no knowledge of tagCUSTOMPAPER.
    // The order is minimum width, minimum length, maximum width, maximum length, and the
    // carrier-sheet entry below uses the same order; both must change together with the GUI.
    f.getCustumPaperSize = [](CTWAINDS_Vondra* ds, uint32_t paper[4], bool feeder, float resolution, bool useMax) {
        if (!ds || !ds->m_Refdat || !paper) return false;
        tagCUSTOMPAPER p{};
        ds->m_Refdat->getCustumPaperSize(&p, feeder, resolution, useMax);
        paper[0] = p.MinWidth;
        paper[1] = p.MinLength;
        paper[2] = p.MaxWidth;
        paper[3] = p.MaxLength;
        return true;
    };
    // This limit does not depend on a source or its reference data, so there is no source argument
    // and no result. The caller must supply room for four values.
    f.getCarriersheetCustumPaperSize = [](uint32_t paper[4]) {
        tagCUSTOMPAPER p{};
        CRefdat::getCarriersheetCustumPaperSize(&p);
        paper[0] = p.MinWidth;
        paper[1] = p.MinLength;
        paper[2] = p.MaxWidth;
        paper[3] = p.MaxLength;
    };
    f.getMaxPageEdgeFillerSize = []() { return CRefdat::getMaxPageEdgeFillerSize(); };
    f.checkPaperSize = [](CTWAINDS_Vondra* ds, uint32_t code, bool feeder, bool portrait) {
        return ds && ds->m_Refdat && ds->m_Refdat->checkPaperSize(code, feeder, portrait);
    };
    f.fix32ToFloat = [](TW_FIX32 value) { return FIX32ToFloat(value); };
    f.convertUnits = [](float value, int32_t from, int32_t to, float resolution) {
        return ConvertUnits(value, from, to, resolution);
    };
    f.getCancelDialog = [](CTWAINDS_Vondra* ds) -> void* { return ds ? ds->m_hCancelDlg : nullptr; };
    f.setCancelDialog = [](CTWAINDS_Vondra* ds, void* handle) {
        if (ds) ds->m_hCancelDlg = handle;
    };
    f.getShowUI = [](CTWAINDS_Vondra* ds) -> uint16_t { return ds ? ds->m_ShowUI : 0; };
    // The handle is read with load because the assisted-scan window reports it at a time of its
    // own; null means that it has not done so yet or that there is no source.
    f.getAssistWindow = [](CTWAINDS_Vondra* ds) -> void* { return ds ? ds->m_hAssistWnd.load() : nullptr; };
    // The GUI holds the store as an untyped pointer and owns it until it calls profileClose. Null
    // comes back when memory runs out, and the caller must test for it, because the entries below
    // that work on a store use it unchecked.
    f.profileOpen = [](CTWAINDS_Vondra* ds, uint16_t language, uint32_t flags) -> void* {
        return new (std::nothrow) CScanSetting(ds, language, flags);
    };
    // The cast back to CScanSetting is needed for the destructor to run. Closing a null store does
    // nothing.
    f.profileClose = [](void* store) { delete static_cast<CScanSetting*>(store); };
    f.profileGetCurrentID = [](void* store, uint32_t* id) {
        return static_cast<CScanSetting*>(store)->GetCurrentID(id);
    };
    f.profileSetCurrentID = [](void* store, uint32_t id) { return static_cast<CScanSetting*>(store)->SetCurrentID(id); };
    f.profileEnumA = [](void* store, uint32_t kind, void** buffer, uint32_t* count) {
        return static_cast<CScanSetting*>(store)->EnumA(kind, buffer, count);
    };
    // Buffers must be returned through this entry and not with the GUI's own free or delete,
    // because plat::GlobalFree only takes blocks of the matching allocator.
    f.profileFree = [](void* buffer) {
        if (buffer) plat::GlobalFree(buffer);
    };
    f.profileGetMaxID = [](void* store, uint32_t* id) { return static_cast<CScanSetting*>(store)->GetMaxID(id); };
    f.profileSaveW = [](void* store, uint32_t id, const char16_t* description, uint32_t flags) {
        return static_cast<CScanSetting*>(store)->SaveW(id, description, flags);
    };
    f.profileLoad = [](void* store, uint32_t id) { return static_cast<CScanSetting*>(store)->Load(id); };
    f.profileDelete = [](void* store, uint32_t id) { return static_cast<CScanSetting*>(store)->Delete(id); };
    f.getCustomDSDataFromFile = [](CTWAINDS_Vondra* ds, const char* path, int32_t* detail) {
        return GetCustomDSDataFromFile(ds, path, detail);
    };
    f.setCustomDSDataFromFile = [](CTWAINDS_Vondra* ds, const char* path, int32_t* detail) {
        return SetCustomDSDataFromFile(ds, path, detail);
    };
}

// The settings GUI reaches the source through this table: its progress
// window cancels, its buttons start and stop scans, and its controls set
// capabilities.
const bool kSourceFunctionsGiven = [] {
    SourceFunctions f{};
    f.setCancelFlg = [](CTWAINDS_Vondra* ds, bool cancel) {
        if (ds) ds->setCancelFlg(cancel);
    };
    f.datCapability = [](CTWAINDS_Vondra* ds, uint16_t msg, void* capability, int32_t callMode) -> int16_t {
        return ds ? ds->dat_capability(msg, capability, callMode) : TWRC_FAILURE;
    };
    // The item type as a number, or -1 when there is no source or the source does not know the
    // capability. The lookup is made in the GUI's call mode.
    f.capabilityItemType = [](CTWAINDS_Vondra* ds, uint16_t cap) -> int32_t {
        CTWAINContainer* c = ds ? ds->findCapability(cap, false, CALLMODE_GUI) : nullptr;
        return c ? c->GetItemType() : -1;
    };
    f.setConditionCode = [](int16_t code) { CTWAINDS_Vondra::setConditionCode(code); };
    f.dsmAlloc = [](uint32_t size) -> void* { return _DSM_Alloc(size); };
    f.dsmLock = [](void* handle) -> void* { return _DSM_LockMemory(handle); };
    f.dsmUnlock = [](void* handle) { _DSM_UnlockMemory(handle); };
    f.dsmFree = [](void* handle) { _DSM_Free(handle); };
    f.floatToFix32 = [](float value) { return FloatToFIX32(value); };
    f.startScanning = [](CTWAINDS_Vondra* ds) { return ds && ds->StartScanning(); };
    f.stopScanning = [](CTWAINDS_Vondra* ds) { return ds && ds->StopScanning(); };
    f.doXferReadyEvent = [](CTWAINDS_Vondra* ds) { return ds && ds->DoXferReadyEvent(); };
    f.doCloseDSRequestEvent = [](CTWAINDS_Vondra* ds) { return ds && ds->DoCloseDSRequestEvent(); };
    f.doCloseDSOkEvent = [](CTWAINDS_Vondra* ds) { return ds && ds->DoCloseDSOkEvent(); };
    f.sourceIdentity = []() -> const TW_IDENTITY* { return &CTWAINDS_Vondra::m_DvnIPIdentity; };
    // Reduces the type to two values: 1 stays 1, and everything else, a missing source included,
    // becomes 0.
    f.getDsType = [](CTWAINDS_Vondra* ds) -> int32_t { return ds && ds->getDsType() == 1 ? 1 : 0; };
    f.getLanguage = [](CTWAINDS_Vondra* ds) -> uint16_t {
        TW_UINT16 language = 0;
        if (ds) ds->getLanguage(&language);
        return language;
    };
    // The variable is preset, so 9 is the answer for a missing source and also when getLanguageID
    // leaves it untouched.
    f.getLanguageID = [](CTWAINDS_Vondra* ds) -> uint32_t {
        uint32_t id = 9;
        if (ds) ds->getLanguageID(&id);
        return id;
    };
    f.scannerId = []() -> uint16_t { return CTWAINDS_Vondra::m_ScannerID; };
    // Adds the query and profile entries to the same table; it has to run before the table is
    // handed over in the next statement.
    GiveQueriesAndProfiles(f);
    SetSourceFunctions(f);
    return true;
}();
}  // namespace

// ---- progress indicator ----

void CTWAINDS_Vondra::displayIndicator() {
    // A preview (its pages come from files) or an assisted scan has windows
    // of its own.
    const bool assisted = m_AssistActive || (m_ScanEngine && m_ScanEngine->scanKind == 2);
    // IsPreviewing only sees that the preview lock is held at this moment. The engine's file mode
    // is asked as well, so a run fed from files counts as a preview even when the lock is free.
    const bool preview = IsPreviewing() || (m_ScanEngine && m_ScanEngine->fileMode);
    // A dialog handle that is already set makes a second call do nothing, so there is one progress
    // window at a time. A nonzero m_ShowUI suppresses it too.
    if (m_ShowUI != 0 || !m_Indicators || assisted || preview || m_hCancelDlg) return;
    if (m_UI) m_hCancelDlg = m_UI->ShowCancelDialog();
}

// Closes the progress window only while CAP_INDICATORS reads as on. The dialog handle is not
// cleared here; it changes through the setCancelDialog entry, and displayIndicator stays idle
// until it is null again.
void CTWAINDS_Vondra::destroyIndicator() {
    uint32_t on = 0;
    if (getCurrentCapValue(CAP_INDICATORS, CALLMODE_GUI, &on) && on && m_UI) m_UI->CancelScan();
}

void CTWAINDS_Vondra::countUpIndicator(_VD_IMAGEDATAVIP* page) {
    uint32_t on = 0;
    // The pointers are tested before the capability is read, so a page without extended
    // information costs no lookup. A capability that cannot be read counts as switched off.
    if (!page || !page->extInfo || !m_UI || !getCurrentCapValue(CAP_INDICATORS, CALLMODE_GUI, &on) || !on) return;
    // The result is an index into Info, and a negative one means the page carries no such entry;
    // the dialog then keeps the number it showed before.
    const int at = FindExtImageInfo(kExtInfoPageNumber, page->extInfo);
    if (at >= 0) m_UI->SetPageNo(static_cast<int>(page->extInfo->Info[at].Item));
}

// The two windows are handled independently: the progress dialog needs CAP_INDICATORS to be on,
// while the assisted-scan part below runs whatever that setting is.
void CTWAINDS_Vondra::activateIndicator() {
    uint32_t on = 0;
    if (m_UI && getCurrentCapValue(CAP_INDICATORS, CALLMODE_GUI, &on) && on) m_UI->ActivateCancelDialog();
    // The assisted-scan window belongs to its own process; until it has
    // reported its handle the assisted-scan server is asked to bring it
    // forward when it does.
    if (void* w = m_hAssistWnd.load()) plat::SetForegroundWindow(static_cast<plat::HWND>(w));
    else m_ActivatePending = true;
}

// ---- other queries ----

bool CTWAINDS_Vondra::IsBrevikMode() { return std::strcmp(m_AppIdentity.ProductName, kBrevikProduct) == 0; }

// A capability that cannot be read gives 0, which callers cannot tell from a stored 0.
int CTWAINDS_Vondra::getRqmxCheck() {
    uint32_t v = 0;
    return getCurrentCapValue(ICAP_EXT_RQMX_CHECK, CALLMODE_GUI, &v) ? static_cast<int>(v) : 0;
}

// ---- camera selection (DAT_FILESYSTEM / MSG_CHANGEDIRECTORY) ----

short CTWAINDS_Vondra::IsInputName(TW_FILESYSTEM* fs) {
    // Returns 0 for a known camera name and 1 for any other, the reverse of a yes/no result. The
    // name must match one of 27 in full (3 suffixes, 3 pixel words, 3 sides): "/Camera_Color_Top"
    // and "/Camera_Color_Top_Ext1" pass, "/Camera_Color" and "/camera_color_top" do not. The later
    // substring searches rely on this check having passed.
    const std::string name = InputNameOf(fs);
    for (const char* suffix : kSuffixes)
        for (const NameWord& pixel : kPixelWords)
            for (const NameWord& side : kSideWords)
                if (name == std::string("/Camera_") + pixel.word + "_" + side.word + suffix) return 0;
    return 1;
}

// Finds out whether the pixel type in the camera name is among the values ICAP_PIXELTYPE currently
// offers, by fetching the capability as a TWAIN container and searching it. It changes no setting,
// so changeDirectory can refuse the name with the source as it was.
short CTWAINDS_Vondra::checkPixelTypeEnabled(TW_FILESYSTEM* fs) {
    CTWAINContainer* pixel = findCapability(ICAP_PIXELTYPE, true, CALLMODE_GUI);
    if (!pixel) return refuse(TWCC_BUMMER);
    TW_CAPABILITY cap{ICAP_PIXELTYPE, TWON_DONTCARE16, nullptr};
    if (GetCapContainer(&cap) != TWRC_SUCCESS || !cap.hContainer) {
        // A container may have been allocated even though the call reported failure, so it is
        // freed before leaving.
        if (cap.hContainer) _DSM_Free(cap.hContainer);
        return refuse(TWCC_LOWMEMORY);
    }
    const auto* p = static_cast<const uint8_t*>(_DSM_LockMemory(cap.hContainer));
    if (!p) {
        _DSM_Free(cap.hContainer);
        return refuse(TWCC_LOWMEMORY);
    }
    const int wanted = WordIn(InputNameOf(fs).c_str(), kPixelWords);
    bool offered = false;
    if (wanted >= 0 && cap.ConType == TWON_ENUMERATION) {
        TW_UINT16 itemType = 0;
        TW_UINT32 count = 0;
        // The fields are copied with memcpy because TWAIN containers are packed to two bytes, so
        // the 4-byte count at offset 2 is not aligned for a direct read.
        std::memcpy(&itemType, p, 2);
        std::memcpy(&count, p + 2, 4);
        const TW_UINT32 width = GetItemSize(itemType);
        // The items of an enumeration start at byte 14, after the type (2 bytes), the count, the
        // current index and the default index (4 bytes each). With 2-byte items 0, 1, 2 and a
        // wanted value of 1, the match comes at i = 1, offset 16. An item type of unknown size
        // gives width 0 and ends the search at once.
        for (TW_UINT32 i = 0; width && i < count && !offered; ++i) {
            TW_UINT32 item = 0;
            // At most four bytes are copied into a zeroed 32-bit value, so narrower items compare
            // correctly on a little-endian machine.
            std::memcpy(&item, p + 14 + i * width, width < 4 ? width : 4);
            offered = item == static_cast<TW_UINT32>(wanted);
        }
    } else if (wanted >= 0 && cap.ConType == TWON_ONEVALUE) {
        TW_UINT32 item = 0;
        std::memcpy(&item, p + 2, 4);
        // A one-value container always reserves 32 bits for the item; only the low 16 are
        // compared, so whatever stands in the upper half does not matter.
        offered = (item & 0xFFFF) == static_cast<TW_UINT32>(wanted);
    }
    // The handle is unlocked before it is freed, and p must not be used from here on.
    _DSM_UnlockMemory(cap.hContainer);
    _DSM_Free(cap.hContainer);
    return offered ? TWRC_SUCCESS : refuse(TWCC_BADVALUE);
}

// Switches the source to the camera in the name; 0 means success. For "/Camera_Gray_Bottom_Ext1"
// it sets CAP_CAMERASIDE to 2, selects CAPSET_MODE_1 and colour mode 1, and makes 1 the current
// ICAP_PIXELTYPE.
short CTWAINDS_Vondra::targetSurfaceSetting(TW_FILESYSTEM* fs) {
    const std::string name = InputNameOf(fs);
    const int side = getCurrentSide();
    const int32_t savedCapset = m_CapsetMode[side], savedColour = m_ColorMode[side];
    const int cameraSide = WordIn(name.c_str(), kSideWords);
    // The side comes first because the capset and colour modes are kept per side, and what follows
    // should apply to the camera's side.
    if (cameraSide >= 0 && SetOneValueCapability(this, CAP_CAMERASIDE, static_cast<TW_UINT32>(cameraSide)) != TWRC_SUCCESS)
        return 1;
    // A name without either suffix selects CAPSET_MODE_0, so leaving an extended camera also
    // resets the mode.
    setCapsetMode(Contains(name.c_str(), "Ext1") ? CAPSET_MODE_1 : Contains(name.c_str(), "Ext2") ? CAPSET_MODE_2 : CAPSET_MODE_0);
    CTWAINContainer* pixel = findCapability(ICAP_PIXELTYPE, true, CALLMODE_GUI);
    if (!pixel || pixel->GetContainerKind() != CONTAINER_KIND_INT) {
        const int now = getCurrentSide();
        m_CapsetMode[now] = savedCapset;
        m_ColorMode[now] = savedColour;
        return 1;
    }
    const int type = WordIn(name.c_str(), kPixelWords);
    if (type < 0) return 0;
    setColorMode(static_cast<COLOR_MODE>(type));
    // The stream of the selected camera serves the lookup now.
    pixel = findCapability(ICAP_PIXELTYPE, true, CALLMODE_GUI);
    // The kind is tested again because this is a new lookup, and the cast is valid only for an
    // integer container.
    if (pixel && pixel->GetContainerKind() == CONTAINER_KIND_INT)
        static_cast<CTWAINContainerInt*>(pixel)->SetCurrent(static_cast<TW_UINT32>(type));
    return 0;
}

// Handles a camera change in two stages: the state, the pointer, the name and the pixel type are
// checked first, and only then are settings changed. A refusal in the first stage therefore leaves
// the selected camera alone.
short CTWAINDS_Vondra::changeDirectory(TW_FILESYSTEM* fs, int callMode) {
    twsource::outputStCyclicLog(kLogChangeDirectoryStart);
    // Every return goes through this helper, so each start entry in the log gets its end entry
    // together with the return code.
    auto end = [](short rc) {
        twsource::outputEdCyclicLog(kLogChangeDirectoryEnd, rc);
        return rc;
    };
    // The message box appears only at message level 2, while the condition code is set at any
    // level. A cc of TWCC_SUCCESS means that the code is left as it stands.
    auto refused = [&](TW_UINT16 cc, uint32_t code, int location) {
        if (GetMessageLevel() == 2) displayErrMsg(kClassProtocol, static_cast<int>(code), location, code);
        if (cc != TWCC_SUCCESS) twsource::setConditionCode(static_cast<short>(cc));
        return end(TWRC_FAILURE);
    };
    if (m_State != DS_STATE_OPEN) return refused(TWCC_SEQERROR, kSequenceError, 0x81A2C);
    if (!fs) return refused(TWCC_BADVALUE, kBadValue, 0x81A37);
    // Must come after the null test, since IsInputName reads the structure at once.
    if (IsInputName(fs) != 0) return refused(TWCC_BADVALUE, kBadValue, 0x81A45);
    // checkPixelTypeEnabled has already chosen the condition code, for example low memory or bad
    // value, so TWCC_SUCCESS is passed to keep it from being overwritten.
    if (checkPixelTypeEnabled(fs) != TWRC_SUCCESS) return refused(TWCC_SUCCESS, kBadValue, 0x81A55);
    if (targetSurfaceSetting(fs) != 0) {
        twsource::setConditionCode(TWCC_BUMMER);
        return end(TWRC_FAILURE);
    }
    // Addressing a single camera needs a multi-image mode; one that is already on is kept as it
    // is.
    if (getMultiImageMode() == MULTIIMAGE_OFF) setMultiImageMode(MULTIIMAGE_SINGLE);
    // Only calls from the application reach this step, and only in zone-crop change mode. It turns
    // on bit 0 of the frame mode and keeps the others, so 4 becomes 5; a mode with the bit already
    // set is not written again.
    if (callMode == CALLMODE_APPLICATION && IsChangeZoneCropMode() && (getFrameMode() & 1) == 0 &&
        SetOneValueCapability(this, ICAP_EXT_FRAMEMODE, static_cast<TW_UINT32>(getFrameMode()) | 1u) != TWRC_SUCCESS) {
        twsource::setConditionCode(TWCC_BUMMER);
        return end(TWRC_FAILURE);
    }
    return end(TWRC_SUCCESS);
}
