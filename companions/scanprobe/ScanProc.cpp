/*
 * Walks a TWAIN session up and down by the number in twainState: 1 nothing loaded, 2 library
 * loaded, 3 manager open, 4 source open, 5 source enabled, 6 page in transfer. ScanPress climbs to
 * state 4 and EnableDS to 5, where RunEventLoop takes the messages that Callback queued, possibly
 * from another thread, and calls DoXfer for each page. The result of a page travels back through
 * loopResult_ to ScanPress, where 2 means another pass. Failures go through CheckErrorCode, which
 * fills errorKind and errorDetail before showing them. The manager library and the table of
 * engines belong to the process, while the message queue belongs to each engine.
 */
#include "companions/scanprobe/ScanProc.h"

#include "companions/scanprobe/ScanError.h"
#include "companions/scanprobe/ScanProbeLog.h"
#include "vazazu/scanctl/transfer/DibFile.h"

#include "platform/base/Errors.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/Time.h"
#include "platform/module/Module.h"
#include "platform/twain/Twain.h"
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>

#include <fcntl.h>
#include <unistd.h>

namespace scanprobe {

namespace {

// The vendor status records of the system's data source.
constexpr TW_UINT16 kDatExtStatus = 0x8002;
constexpr TW_UINT16 kDatExtInternalError = 0x800C;
constexpr TW_UINT16 kDatExtStatus2 = 0x800D;

// TWAIN's numbers for the compressions differ from the settings' 0, 1 and 2, so EnableDS
// translates them: setting 1 is sent as 5 and setting 2 as 6.
constexpr TW_UINT16 kTwcpNone = 0, kTwcpGroup4 = 5, kTwcpJpeg = 6;
// File formats are translated in the same way by DoXferFile: TIFF is 1 in fileFormat but 0 for the
// source.
constexpr TW_UINT16 kTwffTiff = 0, kTwffBmp = 2, kTwffJfif = 4;
constexpr int kFormatBitmap = 0, kFormatTiff = 1, kFormatJpeg = 2;
// How long the loop goes on after a transfer asked to stop.
constexpr std::uint64_t kCancelGraceMs = 1000;
// A waiting loop looks at the window events this often.
constexpr int kWaitSliceMs = 10;

// The manager library is loaded once per process and shared by every record.
plat::HMODULE g_dsm = nullptr;
// Set and cleared together with g_dsm: a loaded library without this entry point is released
// again, so a non-null g_dsm implies that calls can be made.
DSMENTRYPROC g_entry = nullptr;

// The engines by the Id the manager gave their application identity, for
// the manager's callback.
std::mutex g_enginesLock;
// Guarded by g_enginesLock, which is held around the map access and not during calls into the
// manager. The mutex is not recursive, so a callback arriving on the same thread during such a
// call would otherwise deadlock.
std::map<TW_UINT32, CScanProc*> g_engines;

const char* ExtensionOf(int format) { return format == kFormatTiff ? "tif" : format == kFormatJpeg ? "jpg" : "bmp"; }

}  // namespace

CScanProc::CScanProc(plat::HWND w, ProgressCallback cb, void* context)
    : window(w), progress(cb), progressContext(context) {
    appIdentity.Id = 0;
    appIdentity.Version.MajorNum = 1;
    appIdentity.Version.MinorNum = 0;
    appIdentity.Version.Language = 13;
    appIdentity.Version.Country = 1;
    std::snprintf(appIdentity.Version.Info, sizeof appIdentity.Version.Info, "%s", "1.0.0.1");
    appIdentity.ProtocolMajor = 2;
    appIdentity.ProtocolMinor = 1;
    appIdentity.SupportedGroups = DG_CONTROL | DG_IMAGE;
    std::snprintf(appIdentity.Manufacturer, sizeof appIdentity.Manufacturer, "%s", "Zorq LIMITED");
    std::snprintf(appIdentity.ProductFamily, sizeof appIdentity.ProductFamily, "%s", "Drevin IP");
    std::snprintf(appIdentity.ProductName, sizeof appIdentity.ProductName, "%s", "scanprobe");
    char text[16];
    std::snprintf(text, sizeof text, "%08u", static_cast<unsigned>(totalPages));
    counterText = text;
}

// The order matters, because each step accepts only the state that the step before it leaves: the
// source goes down to 3, the manager to 2 and the library to 1. Steps whose state was never
// reached return at once.
CScanProc::~CScanProc() {
    CloseDS();
    CloseDSM();
    UnloadDSM();
}

// Calls addressed to the manager itself pass a null destination; ToSource passes the source's
// identity instead. Without an entry point both give TWRC_FAILURE, so callers need no separate
// check for a missing library.
TW_UINT16 CScanProc::ToManager(TW_UINT16 dat, TW_UINT16 msg, void* data) {
    lastResult = g_entry ? g_entry(&appIdentity, nullptr, DG_CONTROL, dat, msg, data) : TWRC_FAILURE;
    return lastResult;
}

TW_UINT16 CScanProc::ToSource(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
    lastResult = g_entry ? g_entry(&appIdentity, &sourceIdentity, dg, dat, msg, data) : TWRC_FAILURE;
    return lastResult;
}

void CScanProc::Progress() {
    if (progress) progress(*this, progressContext);
}

// ---- manager and source ----

int CScanProc::LoadDSM() {
    if (twainState != 1) return 0;
    if (!g_dsm) {
        // The choice of name counts only when the library is not loaded yet; otherwise the copy
        // already in memory is used, whatever useTwainDsm says.
        const char* name = useTwainDsm ? "TWAINDSM.DLL" : "TWAIN_32.DLL";
        WriteLogLine(kLogProgress, "%s LoadLibrary %s", "CScanProc::LoadDSM", name);
        g_dsm = plat::LoadLibraryA(name);
        if (!g_dsm) {
            CheckErrorCode(SEK_DSM_LOAD, static_cast<int>(plat::GetLastError()), nullptr, 103);
            return 1;
        }
        g_entry = reinterpret_cast<DSMENTRYPROC>(plat::GetProcAddress(g_dsm, "DSM_Entry"));
        if (!g_entry) {
            // The error code is read before FreeLibrary, which could replace it.
            const int err = static_cast<int>(plat::GetLastError());
            plat::FreeLibrary(g_dsm);
            g_dsm = nullptr;
            CheckErrorCode(SEK_DSM_LOAD, err, nullptr, 112);
            return 1;
        }
    }
    twainState = 2;
    return 0;
}

int CScanProc::UnloadDSM() {
    if (twainState == 1) return 0;
    // Unloading is refused while the manager or a source is open, since closing them still needs
    // g_entry.
    if (twainState != 2) {
        CheckErrorCode(SEK_STATE, twainState, nullptr, 132);
        return 1;
    }
    if (g_dsm) plat::FreeLibrary(g_dsm);
    g_dsm = nullptr;
    g_entry = nullptr;
    twainState = 1;
    return 0;
}

int CScanProc::OpenDSM() {
    if (twainState > 2) return 0;
    if (twainState == 1 && LoadDSM() != 0) return 1;
    WriteLogLine(kLogProgress, "%s MSG_OPENDSM", "CScanProc::OpenDSM");
    // The manager assigns the Id during MSG_OPENDSM. It becomes the key under which Callback finds
    // this engine, so registration in the map has to follow the call.
    appIdentity.Id = 0;
    const TW_UINT16 rc = ToManager(DAT_PARENT, MSG_OPENDSM, &window);
    if (rc != TWRC_SUCCESS) {
        WriteLogLine(kLogFailure, "%s MSG_OPENDSM rc=%d", "CScanProc::OpenDSM", rc);
        CheckErrorCode(SEK_OPENDSM, rc, nullptr, 186);
        return 1;
    }
    {
        std::lock_guard<std::mutex> guard(g_enginesLock);
        g_engines[appIdentity.Id] = this;
    }
    // Here the source's messages reach the application through the manager's
    // callback; they are queued for the event loop as the thread's messages.
    TW_CALLBACK cb{};
    cb.CallBackProc = reinterpret_cast<TW_MEMREF>(&CScanProc::Callback);
    // A refused registration is only logged, and the manager still counts as open.
    if (ToManager(DAT_CALLBACK, MSG_REGISTER_CALLBACK, &cb) != TWRC_SUCCESS)
        WriteLogLine(kLogFailure, "%s DAT_CALLBACK rc=%d", "CScanProc::OpenDSM", lastResult);
    twainState = 3;
    return 0;
}

int CScanProc::CloseDSM() {
    if (twainState < 3) return 0;
    WriteLogLine(kLogProgress, "%s MSG_CLOSEDSM", "CScanProc::CloseDSM");
    const TW_UINT16 rc = ToManager(DAT_PARENT, MSG_CLOSEDSM, &window);
    if (rc != TWRC_SUCCESS) {
        WriteLogLine(kLogFailure, "%s MSG_CLOSEDSM rc=%d", "CScanProc::CloseDSM", rc);
        CheckErrorCode(SEK_CLOSEDSM, rc, nullptr, 208);
        return 1;
    }
    {
        // The entry goes after the manager has confirmed the close, and under the lock, so a
        // callback that is just delivering to this engine finishes first.
        std::lock_guard<std::mutex> guard(g_enginesLock);
        g_engines.erase(appIdentity.Id);
    }
    twainState = 2;
    return 0;
}

int CScanProc::SelectDS() {
    if (twainState != 3) {
        CheckErrorCode(SEK_STATE, twainState, nullptr, 223);
        return 1;
    }
    WriteLogLine(kLogProgress, "%s MSG_USERSELECT", "CScanProc::SelectDS");
    sourceIdentity = TW_IDENTITY{};
    const TW_UINT16 rc = ToManager(DAT_IDENTITY, MSG_USERSELECT, &sourceIdentity);
    if (rc != TWRC_SUCCESS) {
        WriteLogLine(kLogFailure, "%s MSG_USERSELECT rc=%d", "CScanProc::SelectDS", rc);
        CheckErrorCode(SEK_SELECT, rc, nullptr, 234);
        return 1;
    }
    return 0;
}

int CScanProc::OpenDS() {
    if (twainState > 3) return 0;
    if (twainState < 3) {
        CheckErrorCode(SEK_STATE, twainState, nullptr, 251);
        return 1;
    }
    WriteLogLine(kLogProgress, "%s MSG_OPENDS", "CScanProc::OpenDS");
    // The identity is emptied on purpose: with no product name TWAIN opens the default source, and
    // MSG_USERSELECT makes the user's choice that default. The selection therefore reaches this
    // call through the manager and not through sourceIdentity.
    sourceIdentity = TW_IDENTITY{};
    const TW_UINT16 rc = ToManager(DAT_IDENTITY, MSG_OPENDS, &sourceIdentity);
    if (rc != TWRC_SUCCESS) {
        // The source did not open, so the reason is asked of the manager. The condition code goes
        // to the log, while the reported detail is the return code.
        TW_STATUS status{};
        ToManager(DAT_STATUS, MSG_GET, &status);
        WriteLogLine(kLogFailure, "%s MSG_OPENDS rc=%d ec=%d", "CScanProc::OpenDS", rc, status.ConditionCode);
        CheckErrorCode(SEK_OPENDS, rc, nullptr, 283);
        return 1;
    }
    twainState = 4;
    return 0;
}

int CScanProc::CloseDS() {
    if (twainState < 4) return 0;
    // DoXfer sets the state back to 5 before it returns, so outside a transfer a state above 4
    // means enabled, which is what DisableDS requires.
    if (twainState > 4) DisableDS();
    WriteLogLine(kLogProgress, "%s MSG_CLOSEDS", "CScanProc::CloseDS");
    const TW_UINT16 rc = ToManager(DAT_IDENTITY, MSG_CLOSEDS, &sourceIdentity);
    if (rc != TWRC_SUCCESS) {
        WriteLogLine(kLogFailure, "%s MSG_CLOSEDS rc=%d", "CScanProc::CloseDS", rc);
        CheckErrorCode(SEK_CLOSEDS, rc, nullptr, 304);
        return 1;
    }
    twainState = 3;
    return 0;
}

int CScanProc::DisableDS() {
    if (twainState != 5) {
        WriteLogLine(kLogFailure, "%s TwState=%d", "CScanProc::DisableDS", twainState);
        return 1;
    }
    WriteLogLine(kLogProgress, "%s MSG_DISABLEDS", "CScanProc::DisableDS");
    TW_USERINTERFACE ui{};
    ui.ShowUI = 255;
    ui.ModalUI = 0;
    ui.hParent = window;
    const TW_UINT16 rc = ToSource(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    if (rc != TWRC_SUCCESS) {
        WriteLogLine(kLogFailure, "%s MSG_DISABLEDS rc=%d", "CScanProc::DisableDS", rc);
        CheckErrorCode(SEK_CLASSIFY, rc, nullptr, 609);
        return 1;
    }
    twainState = 4;
    return 0;
}

// ---- capabilities ----

int CScanProc::SetOne(TW_UINT16 capId, TW_UINT16 itemType, TW_UINT32 item, int stateSite, int failSite, bool report) {
    // Capabilities are set only in state 4, with the source open but not yet enabled. stateSite
    // and failSite are the place numbers logged for a wrong state and for a refusal; report false
    // keeps a refusal in the log without a message to the user.
    if (twainState != 4) {
        CheckErrorCode(SEK_STATE, twainState, nullptr, stateSite);
        return 1;
    }
    // A one-value container: item type (u16) and item (u32), six bytes.
    TW_CAPABILITY cap{capId, TWON_ONEVALUE, plat::GlobalAlloc(plat::GHND, 6)};
    if (!cap.hContainer) return 1;
    if (auto* p = static_cast<std::uint8_t*>(plat::GlobalLock(cap.hContainer))) {
        // The fields are copied byte by byte because the item starts at offset 2, where a plain
        // structure could insert padding before a 32-bit member.
        std::memcpy(p, &itemType, 2);
        std::memcpy(p + 2, &item, 4);
        plat::GlobalUnlock(cap.hContainer);
    }
    const TW_UINT16 rc = ToSource(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
    // The container stays the application's property after MSG_SET, so it is freed whether or not
    // the source accepted the value.
    plat::GlobalFree(cap.hContainer);
    if (rc != TWRC_SUCCESS) {
        WriteLogLine(kLogFailure, "%s MSG_SET cap=0x%04X rc=%d", "CScanProc::SetCap", capId, rc);
        if (report) CheckErrorCode(SEK_CLASSIFY, rc, nullptr, failSite);
        return 1;
    }
    return 0;
}

// Unlike SetOne this accepts any state from 4 upwards, because the event loop asks for the feeder
// in state 5. The value is 0 on every failure, so a caller that ignores the result sees "off".
int CScanProc::GetOne(TW_UINT16 capId, std::uint16_t& value, int stateSite, int failSite) {
    value = 0;
    if (twainState < 4) {
        CheckErrorCode(SEK_STATE, twainState, nullptr, stateSite);
        return 1;
    }
    TW_CAPABILITY cap{capId, TWON_ONEVALUE, plat::GlobalAlloc(plat::GHND, 6)};
    const TW_UINT16 rc = ToSource(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap);
    if (rc != TWRC_SUCCESS) {
        if (cap.hContainer) plat::GlobalFree(cap.hContainer);
        WriteLogLine(kLogFailure, "%s MSG_GET cap=0x%04X rc=%d", "CScanProc::GetCap", capId, rc);
        CheckErrorCode(SEK_CLASSIFY, rc, nullptr, failSite);
        return 1;
    }
    // The value is read from the container the record holds after the call.
    if (cap.hContainer) {
        if (const auto* p = static_cast<const std::uint8_t*>(plat::GlobalLock(cap.hContainer))) {
            // The item's low half is put together from bytes 2 and 3, low byte first: a container
            // holding 06 00 01 00 00 00 gives 1. A block shorter than six bytes is not read and
            // leaves 0.
            if (plat::GlobalSize(cap.hContainer) >= 6) value = static_cast<std::uint16_t>(p[2] | (p[3] << 8));
            plat::GlobalUnlock(cap.hContainer);
        }
        plat::GlobalFree(cap.hContainer);
    }
    return 0;
}

int CScanProc::SetCap_Indicators() { return SetOne(CAP_INDICATORS, TWTY_BOOL, 1, 1042, 1063, true); }

int CScanProc::SetICap_XferMech() {
    return SetOne(ICAP_XFERMECH, TWTY_UINT16, fileMode ? 1 : 0, 928, 949, true);
}

// A refusal is not shown to the user, because EnableDS answers it by falling back to uncompressed
// bitmaps.
int CScanProc::SetICap_Compression(TW_UINT16 value) {
    return SetOne(ICAP_COMPRESSION, TWTY_UINT16, value, 851, 0, false);
}

int CScanProc::SetICap_JpegQuality() {
    return SetOne(ICAP_JPEGQUALITY, TWTY_INT16, static_cast<TW_UINT32>(jpegQuality), 966, 987, true);
}

int CScanProc::GetCap_DeviceOnline(std::uint16_t& v) { return GetOne(CAP_DEVICEONLINE, v, 1080, 1101); }
int CScanProc::GetCap_FeederEnabled(std::uint16_t& v) { return GetOne(CAP_FEEDERENABLED, v, 1127, 1148); }
int CScanProc::GetCap_FeederLoaded(std::uint16_t& v) { return GetOne(CAP_FEEDERLOADED, v, 1174, 1195); }

// ---- the scan ----

void CScanProc::ScanPress() {
    if (LoadDSM() != 0 || OpenDSM() != 0) return;
    for (batchIndex = 0; batchIndex < batchCount; ++batchIndex) {
        passPages = 0;
        int result = 0;
        do {
            result = 0;
            if (OpenDS() != 0) return;
            std::uint16_t online = 0;
            // A failed query counts as offline, so the source is closed again without being
            // enabled. A pageLimit of 0 has the same effect.
            if (GetCap_DeviceOnline(online) != 0) online = 0;
            if (online && pageLimit != 0) {
                result = EnableDS();
                // Needed after each EnableDS, since the event loop ends with the source still in
                // state 5. When enabling failed the state is 4, and this call merely logs that.
                DisableDS();
            }
            CloseDS();
            // Reported after the source is closed, so the callback sees the state between passes.
            // A result of 2 then opens the source afresh for the next pass.
            Progress();
        } while (result == 2);
    }
    CloseDS();
}

// Returns 0 for failures as well as for a normal end, because ScanPress only needs to know whether
// to repeat the pass; problems are logged or shown on the way.
int CScanProc::EnableDS() {
    if (twainState != 4) {
        CheckErrorCode(SEK_STATE, twainState, nullptr, 324);
        return 0;
    }
    if (SetCap_Indicators() != 0 || SetICap_XferMech() != 0) return 0;
    if (!fileMode) {
        fileFormat = kFormatBitmap;
    } else {
        // The capabilities must be negotiated here, before MSG_ENABLEDS moves the source out of
        // state 4. For example compression 2 is sent as 6 and, once accepted, is followed by the
        // JPEG quality.
        const TW_UINT16 value = compression == 1 ? kTwcpGroup4 : compression == 2 ? kTwcpJpeg : kTwcpNone;
        if (SetICap_Compression(value) != 0) {
            // The fallback is written into the public settings, so DoXferFile asks for a bitmap
            // and later passes keep that choice until the caller sets the fields again.
            compression = 0;
            fileFormat = kFormatBitmap;
        } else if (value == kTwcpJpeg && SetICap_JpegQuality() != 0) {
            return 0;
        }
    }
    batchCount = 1;
    batchIndex = 0;
    passPages = 0;
    // The number of waiting pages is not known yet. Any nonzero value lets the loop go on
    // transferring, and the first successful DoXfer replaces it with the source's count.
    pending = 0xFFFF;
    {
        std::lock_guard<std::mutex> guard(queueLock_);
        // Leftovers of an earlier pass, such as a close request, would end the new loop at once.
        // The clearing comes before MSG_ENABLEDS because the source may queue its first message
        // during that call.
        messages_.clear();
        quit_ = false;
    }
    WriteLogLine(kLogProgress, "%s MSG_ENABLEDS", "CScanProc::EnableDS");
    TW_USERINTERFACE ui{};
    ui.ShowUI = showUI;
    ui.ModalUI = 0;
    ui.hParent = window;
    const TW_UINT16 rc = ToSource(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    if (rc != TWRC_SUCCESS) {
        WriteLogLine(kLogFailure, "%s MSG_ENABLEDS rc=%d", "CScanProc::EnableDS", rc);
        return 0;
    }
    twainState = 5;
    errorKind = 0;
    loopResult_ = 0;
    RunEventLoop();
    return loopResult_;
}

void CScanProc::RunEventLoop() {
    // polling is false while the loop waits for messages and true while pages are being fetched;
    // TakeMessage blocks in the first case, so the idle step runs only in the second. Once
    // cancelled is set no further page is transferred in the idle step. retry remembers that the
    // error dialog asked for another scan.
    bool polling = false;
    bool cancelled = false;
    bool retry = false;
    std::uint64_t cancelTime = 0;
    int readyResult = 0;
    for (;;) {
        TW_UINT16 msg = MSG_NULL;
        const Taken taken = TakeMessage(msg, !polling);
        if (taken == Taken::Quit) break;
        if (taken == Taken::Message) {
            if (msg == MSG_XFERREADY) {
                // The feeder state is refreshed before the transfer because GetErrorCode passes
                // feederLoaded to the classification if the page fails. The loaded query is made
                // only for an enabled feeder.
                feederEnabled = feederLoaded = 0;
                if (GetCap_FeederEnabled(feederEnabled) == 0 && feederEnabled) GetCap_FeederLoaded(feederLoaded);
                // The result is kept for the next idle step, which handles cancelling for both
                // kinds of transfer.
                readyResult = DoXfer();
                polling = true;
            } else if (msg == MSG_CLOSEDSREQ || msg == MSG_CLOSEDSOK) {
                break;
            }
            continue;
        }
        // Idle step.
        if (cancelled) {
            // With pages still pending, a cancelled loop keeps taking messages for a little over a
            // second and then ends by itself, even if the source never asks to be closed.
            if (plat::GetTickCount64() - cancelTime > kCancelGraceMs) break;
            plat::Sleep(1);  // the grace period passes without spinning
        } else {
            int result = pending != 0 ? DoXfer() : 0;
            // The result of the transfer made in this step goes first; the one kept from
            // MSG_XFERREADY counts when this step gave 0, and is cleared so that it is used once.
            if (result == 0) result = readyResult;
            readyResult = 0;
            if (result != 0) {
                WriteLogLine(kLogProgress, "%s cancel result=%d", "CScanProc::EnableDS", result);
                if (result == 2) retry = true;
                cancelled = true;
                cancelTime = plat::GetTickCount64();
            }
        }
        Progress();
        if (pending != 0) continue;
        // Reached when no page is left, either by the source's count or because pageLimit was met.
        // The reset drops whatever the source still holds, and the loop returns to waiting.
        TW_PENDINGXFERS p{};
        WriteLogLine(kLogProgress, "%s DAT_PENDINGXFERS MSG_RESET", "CScanProc::EnableDS");
        const TW_UINT16 rc = ToSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &p);
        if (rc == TWRC_SUCCESS) {
            polling = false;
        } else {
            WriteLogLine(kLogFailure, "%s DAT_PENDINGXFERS RESET rc=%u", "CScanProc::EnableDS", rc);
            // The loop survives a failed reset only if CheckErrorCode returns true.
            if (!CheckErrorCode(SEK_CLASSIFY, rc, nullptr, 501)) break;
            polling = false;
        }
        // The source's window stays up for the next scan until the user
        // closes it and the source asks to be closed, also after a cancel.
    }
    Progress();
    if (cancelled)
        WriteLogLine(kLogProgress, "%s %llu ms since the cancel", "CScanProc::EnableDS",
                     static_cast<unsigned long long>(plat::GetTickCount64() - cancelTime));
    loopResult_ = retry ? 2 : 0;
}

// Queued messages are delivered before a quit request, and the quit flag is used up by being
// returned. With wait set the function returns only for a message or a quit, never Nothing.
CScanProc::Taken CScanProc::TakeMessage(TW_UINT16& msg, bool wait) {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(queueLock_);
            if (!messages_.empty()) {
                msg = messages_.front();
                messages_.pop_front();
                return Taken::Message;
            }
            if (quit_) {
                quit_ = false;
                return Taken::Quit;
            }
            if (!wait) {
                // Released before the window events run, because a handler may call PostQuit,
                // which takes the same mutex.
                lock.unlock();
                plat::ProcessWidgetEvents();
                return Taken::Nothing;
            }
            queued_.wait_for(lock, std::chrono::milliseconds(kWaitSliceMs));
        }
        // The application's windows stay responsive while the loop waits.
        plat::ProcessWidgetEvents();
    }
}

void CScanProc::PostQuit() {
    std::lock_guard<std::mutex> guard(queueLock_);
    quit_ = true;
    queued_.notify_all();
}

void CScanProc::Receive(TW_UINT16 msg) {
    std::lock_guard<std::mutex> guard(queueLock_);
    messages_.push_back(msg);
    queued_.notify_all();
}

TW_UINT16 CScanProc::Callback(TW_IDENTITY*, TW_IDENTITY* dest, TW_UINT32, TW_UINT16, TW_UINT16 msg, void*) {
    // The lock is held through Receive, so the engine cannot be removed from the map in between.
    // This fixes the order g_enginesLock before queueLock_; taking them the other way round
    // elsewhere could deadlock.
    std::lock_guard<std::mutex> guard(g_enginesLock);
    const auto it = dest ? g_engines.find(dest->Id) : g_engines.end();
    if (it == g_engines.end()) return TWRC_FAILURE;
    // The transfer is not started here: the message is only queued, and RunEventLoop handles it on
    // its own thread after the manager's call has returned.
    it->second->Receive(msg);
    return TWRC_SUCCESS;
}

// ---- transfers ----

namespace {

// Creates and removes a hidden probe file: can pages be written here?
bool CheckFolderName(const std::string& folder) {
    const std::string probe = folder + "/.Drevin_IP_scanprobe_FloderCheckFile";
    // O_NOFOLLOW makes the open fail if the probe's name is a symbolic link, so no file elsewhere
    // is truncated. An ordinary file left under this name is reused.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

}  // namespace

int CScanProc::DoXfer() {
    // Checked before the state changes, so this return leaves state 5 and the pending count as
    // they were. The nonzero result makes the event loop cancel.
    if (saveImages && !CheckFolderName(folder)) {
        CheckErrorCode(SEK_FOLDER, 0, nullptr, 627);
        return 1;
    }
    twainState = 6;
    char text[16];
    // totalPages runs on across passes, which keeps names distinct within one engine. With 0 pages
    // so far and prefix scanprobe the base name is scanprobe00000001; a transfer that fails does
    // not use up its number.
    std::snprintf(text, sizeof text, "%08u", static_cast<unsigned>(totalPages + 1));
    counterText = text;
    basePath = folder + "/" + prefix + counterText;

    const int result = fileMode ? DoXferFile() : DoXferNative();

    int preset = 0xFFFF;
    // The pages still allowed are offered in Count: limit 5 with 2 pages done gives 3, limit 5
    // with 5 done gives 0, and no limit leaves 0xFFFF.
    if (pageLimit >= 0) preset = std::min(std::max(pageLimit - passPages, 0), 0xFFFF);
    TW_PENDINGXFERS p{};
    p.Count = static_cast<TW_UINT16>(preset);
    WriteLogLine(kLogProgress, "%s DAT_PENDINGXFERS MSG_ENDXFER %d", "CScanProc::DoXfer", preset);
    // Sent after failed transfers too, because TWAIN requires it to leave the transfer state. On
    // return Count holds the pages the source still has.
    const TW_UINT16 rc = ToSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &p);
    if (rc != TWRC_SUCCESS) WriteLogLine(kLogFailure, "%s DAT_PENDINGXFERS END rc=%u", "CScanProc::DoXfer", rc);
    twainState = 5;
    if (result == 0) {
        // Reaching the limit overrides the source's count, so the loop goes to its reset even if
        // more sheets are waiting.
        pending = pageLimit >= 0 && passPages >= pageLimit ? 0 : p.Count;
        return 0;
    }
    if (result == 2) {
        // Kept nonzero so that the loop runs out its grace period and ends with 2, instead of
        // resetting and waiting for the user.
        pending = 0xFFFF;
        return 2;
    }
    return 1;
}

int CScanProc::DoXferNative() {
    TW_HANDLE dib = nullptr;
    WriteLogLine(kLogProgress, "%s DAT_IMAGENATIVEXFER", "CScanProc::DoXferNative");
    const TW_UINT16 rc = ToSource(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib);
    int result = 0;
    if (rc == TWRC_XFERDONE) {
        // Counted as soon as the source has delivered, before saving, so a page that could not be
        // written still uses its number and counts towards the limit.
        ++passPages;
        ++totalPages;
        if (!dib) {
            CheckErrorCode(SEK_NO_BITMAP, 0, nullptr, 724);
            result = 1;
        } else if (saveImages) {
            extension = ExtensionOf(kFormatBitmap);
            const std::string path = basePath + "." + extension;
            // Cleared so that a failure that sets no errno is not reported with a stale code.
            errno = 0;
            if (SaveDibFile(dib, path.c_str()) != 0) {
                CheckErrorCode(SEK_BITMAP_FILE, static_cast<int>(plat::ErrorFromErrno(errno)), nullptr, 739);
                result = 1;
            }
        }
    } else {
        WriteLogLine(kLogFailure, "%s DAT_IMAGENATIVEXFER rc=%d", "CScanProc::DoXferNative", rc);
        result = CheckErrorCode(SEK_CLASSIFY, rc, nullptr, 712) ? 2 : 1;
    }
    // In a native transfer the image memory passes to the application, so it is freed on every
    // path, saved or not.
    if (dib) plat::GlobalFree(dib);
    return result;
}

// Decides by content, since the source may write another format than requested: 49 49 is a
// little-endian TIFF and FF D8 a JPEG. Everything else, including a file that is missing or
// shorter than two bytes, is treated as a bitmap.
int CScanProc::GetFileFormat(const std::string& path) {
    unsigned char b[2] = {0, 0};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    const size_t n = f ? std::fread(b, 1, 2, f) : 0;
    if (f) std::fclose(f);
    if (n < 2) {
        WriteLogLine(kLogFailure, "%s cannot read %s", "CScanProc::GetFileFormat", path.c_str());
        return kFormatBitmap;
    }
    if (b[0] == 0x49 && b[1] == 0x49) return kFormatTiff;
    if (b[0] == 0xFF && b[1] == 0xD8) return kFormatJpeg;
    return kFormatBitmap;
}

int CScanProc::DoXferFile() {
    TW_SETUPFILEXFER setup{};
    // The source gets the name without an extension, which is added when the written format is
    // known. The later steps use setup.FileName rather than basePath, so they follow the name as
    // it fitted into the record.
    std::snprintf(setup.FileName, sizeof setup.FileName, "%s", basePath.c_str());
    setup.Format = fileFormat == kFormatTiff ? kTwffTiff : fileFormat == kFormatJpeg ? kTwffJfif : kTwffBmp;
    setup.VRefNum = -1;
    WriteLogLine(kLogProgress, "%s DAT_SETUPFILEXFER", "CScanProc::DoXferFile");
    TW_UINT16 rc = ToSource(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup);
    if (rc != TWRC_SUCCESS) {
        WriteLogLine(kLogFailure, "%s DAT_SETUPFILEXFER rc=%d", "CScanProc::DoXferFile", rc);
        CheckErrorCode(SEK_SETUPFILEXFER, rc, basePath.c_str(), 781);
        return 1;
    }
    WriteLogLine(kLogProgress, "%s DAT_IMAGEFILEXFER", "CScanProc::DoXferFile");
    rc = ToSource(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
    if (rc != TWRC_XFERDONE) {
        WriteLogLine(kLogFailure, "%s DAT_IMAGEFILEXFER rc=%d", "CScanProc::DoXferFile", rc);
        // For sources whose product name starts with WIA- a cancel ends the scan without an error
        // message.
        if (rc == TWRC_CANCEL && std::strncmp(sourceIdentity.ProductName, "WIA-", 4) == 0) return 1;
        return CheckErrorCode(SEK_CLASSIFY, rc, nullptr, 794) ? 2 : 1;
    }
    ++passPages;
    ++totalPages;
    extension = ExtensionOf(GetFileFormat(setup.FileName));
    const std::string target = std::string(setup.FileName) + "." + extension;
    for (int attempt = 1;; ++attempt) {
        if (std::rename(setup.FileName, target.c_str()) == 0) return 0;
        // Saved at once, as later calls may change errno.
        const int err = errno;
        const bool locked = err == EBUSY || err == ETXTBSY;  // sharing or lock violation
        if (!locked || attempt == 11) {
            CheckErrorCode(SEK_RENAME, static_cast<int>(plat::ErrorFromErrno(err)), target.c_str(), 831);
            return 1;
        }
        // The waits are 100, 200 and then 300 ms. A file that stays locked is tried 11 times with
        // 10 waits, 2700 ms in all, before the error is shown; other errors are reported at the
        // first try.
        plat::Sleep(static_cast<plat::DWORD>(std::min(100 * attempt, 300)));
    }
}

// ---- error reporting ----

bool CScanProc::CheckErrorCode(int kind, int detail, const char* text, int callSite) {
    WriteLogLine(kLogFailure, "%s ec=%d detail=%d source=%d line=%d", "CScanProc::CheckErrorCode", kind, detail, 1,
                 callSite);
    // For this kind the caller's detail appears only in the log; GetErrorCode works out both
    // fields from the source. Other kinds are stored as given.
    if (kind == SEK_CLASSIFY) {
        GetErrorCode();
    } else {
        errorKind = kind;
        errorDetail = detail;
    }
    return ShowScanError(errorDetail, errorKind, text, callSite);
}

void CScanProc::GetErrorCode() {
    errorKind = 0;
    errorDetail = 0;
    // Below state 2 no library is loaded, so there is nobody to ask and the state itself becomes
    // the detail.
    if (twainState < 2) {
        errorKind = SEK_STATE;
        errorDetail = twainState;
        return;
    }
    TwainFailureStatus s;
    s.feederLoaded = feederLoaded != 0;
    TW_STATUS status{};
    // The status must be asked before other operations on the source, because TWAIN clears the
    // condition code once it has been read or another call is made.
    TW_UINT16 rc = ToSource(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    s.statusOk = rc == TWRC_SUCCESS;
    s.conditionCode = status.ConditionCode;
    if (!s.statusOk) {
        WriteLogLine(kLogFailure, "%s DAT_STATUS TwState=%d rc=%d", "CScanProc::GetErrorCode", twainState, rc);
        errorKind = SEK_STATUS_QUERY;
        errorDetail = rc;
    }
    std::uint16_t ext[3] = {0, 0, 0};
    rc = ToSource(DG_CONTROL, kDatExtStatus2, MSG_GET, ext);
    if (rc == TWRC_SUCCESS) {
        s.extStatusOk = true;
    } else {
        // Sources without the three-word record are asked for the older one with two words. The
        // third word is then set to 0xFFFF, since that record has no such value.
        std::uint16_t old[2] = {0, 0};
        rc = ToSource(DG_CONTROL, kDatExtStatus, MSG_GET, old);
        if (rc == TWRC_SUCCESS) {
            s.extStatusOk = true;
            ext[0] = old[0];
            ext[1] = old[1];
            ext[2] = 0xFFFF;
        } else {
            WriteLogLine(kLogFailure, "%s DAT_EXT_STATUS TwState=%d rc=%d", "CScanProc::GetErrorCode", twainState, rc);
            errorKind = SEK_STATUS_QUERY;
            errorDetail = rc;
        }
    }
    s.errorCode = ext[0];
    s.addInfo = ext[1];
    s.hwCode = ext[2];
    WriteLogLine(kLogFailure, "%s tw_status.ConditionCode=%04X tw_ext_status2=[ %04X, %04X, %04X ]",
                 "CScanProc::GetErrorCode", s.conditionCode, ext[0], ext[1], ext[2]);
    // The internal error is an extra query, made only when the plain status is missing or has
    // condition code 5. internalOk tells the classification whether internalCode was filled.
    if (!s.statusOk || s.conditionCode == 5) {
        std::uint16_t internal[6] = {0, 0, 0, 0, 0, 0};
        if (ToSource(DG_CONTROL, kDatExtInternalError, MSG_GET, internal) == TWRC_SUCCESS) {
            s.internalOk = true;
            s.internalCode = internal[0];
            WriteLogLine(kLogFailure, "%s tw_ext_internal_error.ErrorCode=%04X", "CScanProc::GetErrorCode",
                         internal[0]);
        }
    }
    // The classification has the last word: its kind and detail replace whatever the failed
    // queries above stored.
    const ScanErrorCode code = ClassifyTwainFailure(s);
    errorKind = code.kind;
    errorDetail = code.detail;
    WriteLogLine(kLogFailure, "%s %d %d", "CScanProc::GetErrorCode", errorKind, errorDetail);
}

}  // namespace scanprobe
