// The data-source side of the assisted scan; the assisted images are
// fetched through the source's internal transfer workers.
#include "source/engine/AssistVondraPort.h"

#include "source/engine/AssistScanRun.h"

#include "gui/twsourcegui/TwsourceGui.h"
#include "platform/base/Errors.h"
#include "source/core/DsmMemory.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Wait.h"
#include "platform/window/Window.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/engine/CommonLibrary.h"
#include "source/engine/ExtImageInfo.h"
#include "source/engine/ScanEngine.h"
#include "source/engine/SettingDocument.h"

#include <cstdio>
#include <cstring>

// Carries the assisted-scan context's calls to a data-source object and its scan engine, and runs
// the assisted scan from the engine's side. Page calls end in the engine's QueuePageFromFiles,
// transfer calls in the source's internal functions, and capability calls in dat_capability, whose
// results become Windows errors. The engine pointer is fetched once, here, and may be null, so the
// methods that use it test it first. The other methods use the source directly and need a real
// one. AssistedScanThread builds a port on its stack, lends it to RunAssistedScan and joins both
// worker threads before the port goes away.
VondraAssistPort::VondraAssistPort(CTWAINDS_Vondra* s) : source(s), engine(s ? s->getScanEngine() : nullptr) {}

bool VondraAssistPort::PrepareImageFromFile(int kind, const AS_OUTPUTIMAGE& request, const char* pagePath,
                                            const TW_IMAGEINFO& imageInfo, TW_EXTIMAGEINFO* extInfo,
                                            const uint32_t pageValues[3]) {
    // Each exit before the queue call hands extInfo to clearExtImageInfo. That call gets the
    // address of the local parameter, so the caller's own variable is not reset and should not be
    // used after this method, whatever it returns.
    if (!engine) {
        clearExtImageInfo(&extInfo);
        return false;
    }
    // The images of the previous request were all fetched; the end record
    // that followed them goes now, so that this request's images come first.
    if (plat::WaitForSingleObject(engine->outputListLock, plat::INFINITE) == plat::WAIT_OBJECT_0) {
        // Stops at the first record of another kind: with end, end, image in the list, both ends
        // go and the image becomes the front. The lock covers the test and the drop together, so
        // the front cannot change between them for a thread that also takes it.
        while (!engine->assistOutputRecords.empty() && engine->assistOutputRecords.front()->head.kind == kRecordEnd)
            engine->DropAssistOutputFront();
        plat::ReleaseMutex(engine->outputListLock);
    }
    // The request is prepared before its sides, and a failure in the first skips the second.
    // Nothing has been queued at this point, so extInfo is still this method's to clear.
    if (!engine->PrepareImageFromFile(&request, kind) || !engine->PrepareImageFromFileSides()) {
        clearExtImageInfo(&extInfo);
        return false;
    }
    // The queue call takes arrays of two. The single page fills element 0, and element 1 has no
    // extended info.
    const char* files[2] = {pagePath, ""};
    const TW_IMAGEINFO infos[2] = {imageInfo, TW_IMAGEINFO{}};
    TW_EXTIMAGEINFO* exts[2] = {extInfo, nullptr};
    // The argument after pageValues tells the queue which sort of page this is: 1 for kind 1 and 3
    // for any other kind here, 2 in SaveAssistImageFromFile, 0 in AddLastPageForAssistError.
    return engine->QueuePageFromFiles(files, TW_PENDINGXFERS{}, infos, exts, pageValues, kind == 1 ? 1 : 3, 1, 0);
}

// Unlike the other two page methods, this one passes on the caller's pending count and the two
// values instead of a zeroed record and constants.
bool VondraAssistPort::SaveAssistImageFromFile(const char* pagePath, const TW_PENDINGXFERS& pending,
                                               const TW_IMAGEINFO& imageInfo, TW_EXTIMAGEINFO* extInfo,
                                               const uint32_t pageValues[3], uint32_t value1, uint32_t value2) {
    const char* files[2] = {pagePath, ""};
    const TW_IMAGEINFO infos[2] = {imageInfo, TW_IMAGEINFO{}};
    TW_EXTIMAGEINFO* exts[2] = {extInfo, nullptr};
    if (!engine) {
        clearExtImageInfo(&extInfo);
        return false;
    }
    return engine->QueuePageFromFiles(files, pending, infos, exts, pageValues, 2, value1, value2);
}

// Goes through the same queue as the ordinary pages, so the closing page keeps its place behind
// those already queued.
bool VondraAssistPort::AddLastPageForAssistError(const char* pagePath, const TW_IMAGEINFO& imageInfo,
                                                 TW_EXTIMAGEINFO* extInfo, const uint32_t pageValues[3]) {
    const char* files[2] = {pagePath, ""};
    const TW_IMAGEINFO infos[2] = {imageInfo, TW_IMAGEINFO{}};
    TW_EXTIMAGEINFO* exts[2] = {extInfo, nullptr};
    if (!engine) {
        clearExtImageInfo(&extInfo);
        return false;
    }
    return engine->QueuePageFromFiles(files, TW_PENDINGXFERS{}, infos, exts, pageValues, 0, 0, 0);
}

void VondraAssistPort::SetAssistStep(TW_UINT16 capId, TW_UINT16 value) {
    if (engine) engine->SetAssistValue(capId, value);
}

namespace {
// A result of the source's assisted-image worker with its condition code.
TW_UINT16 WithCode(short rc, TW_UINT16* cc) {
    // The condition code comes from a static function, not from a result of the call, so it has to
    // be read right after the operation that set it. On success it is not read at all, and a
    // caller that does not want it passes null.
    if (cc) *cc = rc == TWRC_SUCCESS ? TW_UINT16{TWCC_SUCCESS} : static_cast<TW_UINT16>(CTWAINDS_Vondra::getConditionCode());
    return static_cast<TW_UINT16>(rc);
}
}  // namespace

TW_UINT16 VondraAssistPort::InternalSetupFileXfer(const char* path, TW_UINT16 format, TW_UINT16* cc) {
    TW_SETUPFILEXFER rec{};
    // A null path becomes an empty name. A path longer than the field is cut to fit and still ends
    // in a zero byte.
    std::snprintf(rec.FileName, sizeof rec.FileName, "%s", path ? path : "");
    rec.Format = format;
    return WithCode(source->internal_setupfilexfer(&rec), cc);
}
// In a TWAIN file transfer the setup names the file and the transfer writes it, so
// InternalSetupFileXfer goes first.
TW_UINT16 VondraAssistPort::InternalImageFileXfer(TW_UINT16* cc) { return WithCode(source->internal_imagefilexfer(), cc); }
TW_UINT16 VondraAssistPort::InternalImageInfo(TW_IMAGEINFO* info, TW_UINT16* cc) {
    return WithCode(source->internal_imageinfo(info), cc);
}
TW_UINT16 VondraAssistPort::InternalExtImageInfo(TW_EXTIMAGEINFO* info, TW_UINT16* cc) {
    return WithCode(source->internal_extimageinfo(info), cc);
}
TW_UINT16 VondraAssistPort::InternalPendingXfers(TW_PENDINGXFERS* pending, TW_UINT16* cc) {
    return WithCode(source->internal_pendingxfers(pending), cc);
}

// Writes *value only when it returns 0; on an error the caller's variable keeps what it held.
uint32_t VondraAssistPort::GetCapValue(TW_UINT16 capId, uint32_t* value) {
    TW_CAPABILITY cap{capId, TWON_ONEVALUE, nullptr};
    const short rc = source->dat_capability(MSG_GETCURRENT, &cap, CALLMODE_SOURCE);
    uint32_t error = TwainResultToWindowsError(rc, CTWAINDS_Vondra::getConditionCode());
    const auto* one = !error && cap.hContainer ? static_cast<const TW_ONEVALUE*>(_DSM_LockMemory(cap.hContainer)) : nullptr;
    // A successful call can still bring no container, one that cannot be locked, or one that is
    // not a one-value. Reading Item would then be wrong, so these count as errors.
    if (!error && (!one || cap.ConType != TWON_ONEVALUE)) error = plat::ERROR_INTERNAL_ERROR;
    if (!error) {
        // Item holds the raw bits of a fixed-point number, not an integer. Only the whole part is
        // returned: 200.5 gives 200. A negative whole part is sign-extended, so -1 comes back as
        // 0xFFFFFFFF.
        if (one->ItemType == TWTY_FIX32) {
            TW_FIX32 fix;
            std::memcpy(&fix, &one->Item, sizeof fix);
            *value = static_cast<uint32_t>(static_cast<int32_t>(fix.Whole));
        } else {
            *value = one->Item;
        }
    }
    // The container of a get belongs to the caller. It is freed on the error paths too, and
    // unlocked first if it was locked.
    if (one) _DSM_UnlockMemory(cap.hContainer);
    if (cap.hContainer) _DSM_Free(cap.hContainer);
    return error;
}

// A return of 0 is also the value of TWTY_INT8, so the caller tests *error before using the type,
// as SetCapValue does.
TW_UINT16 VondraAssistPort::GetCapItemType(TW_UINT16 capId, uint32_t* error) {
    TW_CAPABILITY cap{capId, TWON_ONEVALUE, nullptr};
    const short rc = source->dat_capability(MSG_GETCURRENT, &cap, CALLMODE_SOURCE);
    *error = TwainResultToWindowsError(rc, CTWAINDS_Vondra::getConditionCode());
    TW_UINT16 type = 0;
    if (!*error && cap.hContainer) {
        const auto* one = static_cast<const TW_ONEVALUE*>(_DSM_LockMemory(cap.hContainer));
        type = one ? one->ItemType : 0;
        if (one) _DSM_UnlockMemory(cap.hContainer);
    }
    if (cap.hContainer) _DSM_Free(cap.hContainer);
    return type;
}

uint32_t VondraAssistPort::SetOneValue(TW_UINT16 capId, TW_UINT16 type, uint32_t item) {
    TW_CAPABILITY cap{capId, TWON_ONEVALUE, _DSM_Alloc(sizeof(TW_ONEVALUE))};
    auto* one = cap.hContainer ? static_cast<TW_ONEVALUE*>(_DSM_LockMemory(cap.hContainer)) : nullptr;
    if (!one) {
        if (cap.hContainer) _DSM_Free(cap.hContainer);
        return 8;
    }
    one->ItemType = type;
    one->Item = item;
    // Unlocked before the set so that the source can lock the handle itself. The memory stays ours
    // and is freed whatever the result.
    _DSM_UnlockMemory(cap.hContainer);
    const short rc = source->dat_capability(MSG_SET, &cap, CALLMODE_SOURCE);
    _DSM_Free(cap.hContainer);
    // TWRC_CHECKSTATUS means the source accepted the set but adjusted the value. It counts as
    // success here, so a caller that needs the exact value reads it back with GetCapValue.
    return rc == TWRC_CHECKSTATUS ? 0 : TwainResultToWindowsError(rc, CTWAINDS_Vondra::getConditionCode());
}

// Asks for the item type first, so that the value is sent in the type the capability itself
// reports.
uint32_t VondraAssistPort::SetCapValue(TW_UINT16 capId, uint32_t value) {
    uint32_t error = 0;
    TW_UINT16 type = GetCapItemType(capId, &error);
    if (error) return error;
    if (type == TWTY_FIX32) {
        // Whole has 16 bits, so the value must lie between -32768 and 32767: 300 becomes 300.0,
        // and 0xFFFFFFFF becomes -1.0.
        TW_FIX32 fix{static_cast<TW_INT16>(static_cast<int32_t>(value)), 0};
        return SetCapFix32(capId, fix);
    }
    return SetOneValue(capId, type, value);
}

uint32_t VondraAssistPort::SetCapFix32(TW_UINT16 capId, TW_FIX32 value) {
    uint32_t item = 0;
    // Copies the bits without converting them: 1.5 is Whole 1 and Frac 32768, which on a
    // little-endian machine gives 0x80000001.
    std::memcpy(&item, &value, sizeof value);
    return SetOneValue(capId, TWTY_FIX32, item);
}

int VondraAssistPort::GetDsType() { return source->getDsType(); }

uint32_t VondraAssistPort::SaveCustomData(const char* path) {
    int warning = 0;
    return GetCustomDSDataFromFile(source, path, &warning);
}

uint32_t VondraAssistPort::RestoreCustomData(const char* path) {
    int warning = 0;
    return SetCustomDSDataFromFile(source, path, &warning);
}

uint32_t VondraAssistPort::GetParentWindow() {
    // Windows window handles carry 32 significant bits, so the narrowing loses nothing. Without a
    // GUI the result is 0.
    return source->m_UI ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(source->m_UI->GetCurrentHandle())) : 0;
}

void VondraAssistPort::ClearAssistWindow() {
    source->m_hAssistWnd = nullptr;
    // A waiting activation is dropped with the window, or it would bring forward the next window
    // stored.
    source->m_ActivatePending = false;
}

void VondraAssistPort::StoreAssistWindow(uint32_t window, uint32_t value, bool keepValue) {
    // The window program's handle is a window of its own process; the source
    // keeps it to bring that window forward.
    source->m_hAssistWnd = reinterpret_cast<void*>(static_cast<uintptr_t>(window));
    // Without keepValue only the handle changes; the stored value and a waiting activation stay as
    // they are.
    if (!keepValue) return;
    source->m_AssistWndValue = value;
    // An activation asked for before the window was known happens now.
    if (window && source->m_ActivatePending.exchange(false))
        plat::SetForegroundWindow(reinterpret_cast<plat::HWND>(static_cast<uintptr_t>(window)));
}

bool VondraAssistPort::ConnectGui(AssistScanThread* thread) { return source->m_UI && source->m_UI->Connect(thread); }

int VondraAssistPort::GetLanguage() {
    uint32_t id = 0;
    source->getLanguageID(&id);
    return static_cast<int>(id);
}

std::string VondraAssistPort::InstallFolder() {
    std::string folder;
    twsource::settings::CommonLibrary common(source);
    common.InstallFolder(&folder);
    return folder;
}

uint32_t CScanEngine::AssistedScanThread() {
    VondraAssistPort port(owner);
    AssistRunOptions options;
    options.port = &port;
    // The device read thread in assisted mode feeds the raw pages; the scan
    // thread in its assisted-image mode makes the variant images the window
    // program asks for. Both end by themselves once the run pushed their ends.
    plat::HANDLE readThread = nullptr, imageThread = nullptr;
    auto start = [](plat::LPTHREAD_START_ROUTINE routine, void* engine, plat::HANDLE* thread) -> uint32_t {
        *thread = plat::CreateThread(nullptr, 0, routine, engine, 0, nullptr);
        // A failed start whose last error reads 0 still returns an error, because 0 would tell the
        // run that the thread is running.
        return *thread ? 0u : (plat::GetLastError() ? plat::GetLastError() : plat::ERROR_NOT_ENOUGH_MEMORY);
    };
    // Can be called again for the same thread: the handle is nulled after closing, and a null
    // handle returns at once.
    auto join = [](plat::HANDLE* thread) {
        if (!*thread) return;
        plat::WaitForSingleObject(*thread, plat::INFINITE);
        plat::CloseHandle(*thread);
        *thread = nullptr;
    };
    // The callbacks hold references to this function's locals, so they are valid only until it
    // returns.
    options.startReadThread = [&] { return start(&CScanEngine::ReadThreadAssist, this, &readThread); };
    options.startScanThread = [&] { return start(&CScanEngine::AssistPipelineThread, this, &imageThread); };
    options.joinReadThread = [&] { join(&readThread); };
    options.joinScanThread = [&] { join(&imageThread); };
    const uint32_t result = RunAssistedScan(this, options);
    // Covers a run that returned without joining. The wait has no bound, so the run must have
    // pushed the ends for each thread it started.
    join(&readThread);
    join(&imageThread);
    return result;
}
