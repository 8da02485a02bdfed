// The device-status report: one routine decides, per status code, the box,
// the refinement, the guide notice and the log line.
#include "vazazu/scanctl/transfer/DeviceEventQueue.h"
#include "vazazu/scanctl/scan/DeviceErrorReport.h"

#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/ErrorGuideNotices.h"
#include "vazazu/scanctl/core/VendorDats.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/dialogs/ErrorWithCounterDlg.h"
#include "vazazu/scanctl/dialogs/ProgressWindows.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/scan/ImprinterRoutines.h"
#include "vazazu/scanctl/scan/ScanState.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"

#include "tools/errorguide/ErrorGuide.h"

#include "platform/base/Locale.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessagePump.h"
#include "platform/window/Window.h"

#include <atomic>
#include <cstdio>
#include <thread>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

// A set bit leaves the caller's `show` as it came; a clear bit forces it to 1. Report tests bit 0
// for most codes, 0x400 for the refined jams 358 and 359, and 0x800 for codes 10, 15 and 17. A
// nonzero OutErrorMsg overrides the mask.
DWORD g_MessageSuppressMask = 0;

namespace {

// The TWAIN device events raised here.
constexpr WORD kEventDoubleFeed = 12;  // TWDE_PAPERDOUBLEFEED
constexpr WORD kEventPaperJam = 13;    // TWDE_PAPERJAM

}  // namespace

namespace {

// Maps a status code to its message id. The table ends with a row whose code is 0xFFFF, and both
// lookups below rely on it.
struct StatusRow {
    WORD code;
    WORD messageId;
};
struct MessageText {
    WORD id;
    const char* text;
};
#include "vazazu/scanctl/scan/StatusMessages.inc"

// ButtonPoller also finds the open box by this text, so it has to equal the caption the message
// box carries.
constexpr char kDeviceErrorReportCaption[] = "Drevin IP";
constexpr UINT kOkBox = plat::MB_OK | plat::MB_ICONEXCLAMATION | plat::MB_TOPMOST;
constexpr UINT kRetryBox = plat::MB_RETRYCANCEL | plat::MB_ICONEXCLAMATION | plat::MB_TOPMOST;

// Model flags the report reads.
const ScannerTableEntry& DeviceErrorReportM() { return CurrentModelRecord; }
// One of the four bits 0x2000, 0x800, 0x400 and 0x200 is enough.
bool HasHardwareStatusFlags() { return (DeviceErrorReportM().MaintenanceFlags & 0x2E00) != 0; }
bool HasEndErrorFlag() { return (DeviceErrorReportM().CapabilityWord1 & 0x20) != 0; }
bool HasCombinedNoPaperText() { return (DeviceErrorReportM().CapabilityWord1 & 0x800) != 0; }
bool HasHardwareLogFlag() { return (DeviceErrorReportM().CapabilityWord1 & 0x1000) != 0; }
bool ReportsPaperStatus() { return (DeviceErrorReportM().CapabilityWord1 & 0x20000000) != 0; }
bool HasCoverText() { return (DeviceErrorReportM().CapabilityWord3 & 0x10) != 0; }
bool HasPanelState() { return (DeviceErrorReportM().CapabilityWord2 & 0x4000000) != 0; }
// Both bits of the pair must be set: with shift 4, flags 0x30 give true and 0x10 gives false.
bool OptionPair(int shift) { return ((DeviceErrorReportM().EndorserFlags >> shift) & 3) == 3; }

// An unknown id gives an empty string rather than null, so callers can append the suffix without a
// test.
const char* MessageById(WORD id) {
    for (const MessageText& m : kMessageTexts)
        if (m.id == id) return m.text;
    return "";
}

std::string Suffix(WORD id) { return GetDsCodeSuffix(0, id); }

std::string MessageWithSuffix(WORD id) { return std::string(MessageById(id)) + Suffix(id); }

// Whether the user asked not to see this message's code.
bool IsSuppressed(const std::string& text) { return IsMessageCodeShown(nullptr, text.c_str()) == 0; }

// While a retry box is up: the scanner's own button answers it. Reads the
// button setting once, then polls the device until told to stop.
class ButtonPoller {
public:
    // No thread starts without a device handle. The setting is read here, before the thread
    // exists, and handed over by value.
    explicit ButtonPoller(bool run) {
        if (!run || !DeviceHandle) return;
        DWORD setting = 0;
        supportlib::CAP_GetSettingData(0x9001, &setting);  // nothing without a bound library
        thread_ = std::thread([this, setting] { Run(setting); });
    }
    // The flag is raised before the join, otherwise the join would wait for a loop that has no
    // reason to end. After it, the thread can no longer touch this object.
    ~ButtonPoller() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }

private:
    void Run(DWORD setting) {
        while (!stop_) {
            // A second between polls, ended early by the stop flag.
            for (DWORD waited = 0; waited < ScanBounds().buttonPollMs && !stop_; waited += 10) plat::Sleep(10);
            // Tested again after the wait, so that no device call starts once the box has been
            // answered or the device closed.
            if (stop_ || !DeviceHandle) return;
            BYTE status[10] = {};
            const WORD r = IsModelCapabilityBit(0x80000038) ? supportlib::SC_GetButtonStatus(DeviceHandle, 10, status)
                                                            : supportlib::SC_GetHardwareStatus(DeviceHandle, 10, status);
            // Result 267 keeps the polling alive; any other failure ends the thread and leaves the
            // answer to the user.
            if (r != 0 && r != 267) return;
            // Setting 1 listens to bit 0 of status byte 8, setting 2 to bit 2. With any other
            // value the loop polls but never answers the box.
            if ((setting == 1 && (status[8] & 1)) || (setting == 2 && (status[8] & 4))) {
                if (plat::HWND box = plat::FindWindow(plat::kMessageBoxClass, kDeviceErrorReportCaption)) plat::PostCommand(box, plat::IDRETRY);
            }
        }
    }
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Shows one box with the source's caption; the default answer when the
// user does not want this code. pollButton runs the button poller while
// the box is up.
int Box(const std::string& text, bool retry, bool pollButton = false) {
    // A suppressed retry box counts as cancelled, so Report treats the error as declined and does
    // not resume the scan. This returns before the owner is disabled, so there is nothing to undo.
    if (IsSuppressed(text)) return retry ? plat::IDCANCEL : plat::IDOK;
    ModalUiRecord owner;
    BeginModalUiDisable(owner, 0);
    int answer;
    {
        // The inner block ends the poller before the owner is enabled again, so a late button
        // press cannot be posted after this function returns.
        ButtonPoller poller(retry && pollButton);
        // While an imprinter with a counter is in use, a box that offers a
        // retry also takes the counter of the next scan. A box that nobody
        // could see keeps the plain form, answered as the other boxes are.
        const ImprinterCounterState counter = retry ? ReadImprinterCounterState() : ImprinterCounterState{};
        if (counter.enabled && !plat::IsMessageBoxHeadless()) {
            CErrorWithCounterDlg box(owner.owner, text, IDI_ERROR, true, counter.maximum, counter.value);
            answer = box.DoModal() == kCtlCounterRetry ? plat::IDRETRY : plat::IDCANCEL;
            // The counter is taken over only on a retry; cancelling leaves the next scan's counter
            // as it was.
            if (answer == plat::IDRETRY) SetNextScanCounter(box.CounterValue());
        } else {
            answer = ShowMessageText(text, owner.owner, retry ? kRetryBox : kOkBox);
        }
    }
    EndModalUiDisable(owner);
    return answer;
}

// The button-polling setting: capability 0x9001 of the bound library.
bool PollingScanButton() {
    // Stays 0, meaning no polling, when no library is bound.
    DWORD v = 0;
    if (IsSupportDllBound()) supportlib::CAP_GetSettingData(0x9001, &v);
    return v != 0;
}

// The word is printed undivided, with ASCQ in its high byte: 0x0880 appears as ASC=0x880. Text
// beyond the buffer is cut off.
std::string WithSense(const std::string& text, WORD key, WORD word) {
    char buf[2048];
    std::snprintf(buf, sizeof buf, "%s\nSense Key=0x%X\nASC=0x%X", text.c_str(), key, word);
    return buf;
}

// Both ends of a range are included, so {10, 10} matches just 10.
bool InList(WORD code, std::initializer_list<std::pair<WORD, WORD>> ranges) {
    for (auto [lo, hi] : ranges)
        if (code >= lo && code <= hi) return true;
    return false;
}

// The error-report mutex's handle of this source, made at the first report
// and kept until the source closes (CloseReportMutex): the end of every side's
// scan reports, and making and removing a named object costs a file in the
// state root's run folder each time. It is made again for another name or
// state root. Each report works on a handle of its own (a duplicate, which
// costs no file), so that a close or a change of name while another thread
// reports leaves that report's handle alone.
struct KeptReportMutex {
    // The module may be unloaded without the source's close: the handle goes with it.
    ~KeptReportMutex() {
        if (handle != nullptr) plat::CloseHandle(handle);
    }
    // Guards the two fields below, not the reporting itself; it is held only while the handle is
    // made, duplicated or closed.
    std::mutex lock;
    std::string key;  // the name and the state root
    plat::HANDLE handle = nullptr;
};

KeptReportMutex& KeptMutex() {
    static KeptReportMutex kept;
    return kept;
}

plat::HANDLE OpenReportMutex(const char* name) {
    // The key joins name and state root, so a change of either one makes the kept handle stale.
    const std::string key = std::string(name) + '\n' + plat::StateRoot();
    KeptReportMutex& k = KeptMutex();
    std::lock_guard<std::mutex> g(k.lock);
    if (k.handle != nullptr && k.key != key) {
        plat::CloseHandle(k.handle);
        k.handle = nullptr;
    }
    if (k.handle == nullptr) {
        k.handle = plat::CreateMutex(nullptr, 0, name);
        // Stored even if the creation failed; the null handle makes the next report try again.
        k.key = key;
    }
    // The caller owns the duplicate and must close it. It is made under the lock, so
    // CloseReportMutex cannot close the source handle midway.
    return k.handle != nullptr ? plat::DuplicateHandle(k.handle) : nullptr;
}

// The error-report mutex, held for one report.
class ReportMutex {
public:
    // Takes the mutex on construction, or gives up and lets the report run without it. Scanner ID
    // 3 with NumSameScanners 2 gives the name Mutex_Img_Error0301. The remainder by 100000 keeps
    // each number to five digits.
    ReportMutex() {
        char name[128];
        // Numbered as the other device mutexes: the device's index and its instance minus 1.
        std::snprintf(name, sizeof name, "Mutex_Img_Error%02u%02u", ScannerInfo.ScannerID % 100000u,
                      static_cast<unsigned>(static_cast<WORD>(ScannerInfo.NumSameScanners - 1u)) % 100000u);
        handle_ = OpenReportMutex(name);
        if (!handle_) return;  // no serialisation
        const ULONGLONG end = plat::GetTickCount64() + ScanBounds().errorMutexMs;
        for (;;) {
            // The wait has a zero timeout so that the loop can pump messages between tries; a
            // blocking wait would freeze this thread's windows.
            const DWORD r = plat::WaitForSingleObject(handle_, 0);
            // An abandoned mutex is owned by the waiter as well: its former holder ended without
            // releasing it. It must be released like a normal one.
            if (r == plat::WAIT_OBJECT_0 || r == plat::WAIT_ABANDONED) {
                held_ = true;
                return;
            }
            // Another process's report that never ends does not hold this one forever.
            if (r == plat::WAIT_FAILED || plat::GetTickCount64() >= end) return;
            plat::PumpWaitingMessages();
            plat::Sleep(1);
        }
    }
    ~ReportMutex() {
        // Release only what was acquired: after a timeout or a failed wait the handle is open but
        // another thread may own the mutex.
        if (held_) plat::ReleaseMutex(handle_);
        if (handle_) plat::CloseHandle(handle_);
    }

private:
    plat::HANDLE handle_ = nullptr;
    bool held_ = false;
};

// The sense kind and word of this report, fetched once.
struct SenseFetch {
    bool fetched = false;
    WORD key = 0;
    WORD word = 0;
    void Get() {
        if (fetched) return;
        // Set before the call, so a failed fetch is not repeated within the same report.
        fetched = true;
        // Without a device handle the open failed: its sense was kept.
        if (DeviceHandle)
            supportlib::SC_GetLastError(DeviceHandle, &key, &word, 0);
        else
            LastDeviceOpenSense(&key, &word);
    }
};

// Sends the error to the guide relay. It takes the report's shared sense, so a fetch made here
// also serves the box text and the log line later.
void NotifyGuide(WORD code, WORD endOfBatch, bool statusRead, BYTE statusCode, SenseFetch& sense) {
    // Code 265 is passed on only when endOfBatch is nonzero, code 273 only when it is zero.
    if ((code == 265 && endOfBatch == 0) || (code == 273 && endOfBatch != 0)) return;
    if (!ShouldNotifyErrorGuide(code) || !errorguide::IsRelayRunning() || !DeviceHandle) return;
    WORD key = 0, word = 0;
    // Code 272 sends a fixed sense without asking the device. Code 17 starts from fixed values
    // that the device query may replace. Neither touches the shared sense.
    if (code == 272) {
        key = 3;
        word = 0x0280;
    } else if (code == 17) {
        key = 3;
        word = 0x0780;
        supportlib::SC_GetLastError(DeviceHandle, &key, &word, 3);
    } else {
        sense.Get();
        key = sense.key;
        word = sense.word;
        // Sense key 0 means there is no error to describe, so no notice is sent.
        if (key == 0) return;
    }
    const std::string product = ErrorGuideProductName();
    errorguide::DeviceNotice n;
    n.productName = product.c_str();
    n.networkFlag = g_NetworkConnection ? 1 : 0;
    n.senseKind = static_cast<BYTE>(key);
    // The low byte is the ASC and the high byte the ASCQ: 0x0280 gives ASC 0x80 and ASCQ 0x02.
    n.asc = static_cast<BYTE>(word & 0xFF);
    n.ascq = static_cast<BYTE>(word >> 8);
    n.hardwareStatus = statusRead ? statusCode : 0;
    BYTE record[errorguide::kRecordSize];
    errorguide::BuildNoticeRecord(n, record);
    // Counts only the notices the relay accepted.
    if (errorguide::SendNoticeRecord(record)) ErrorReportMemory().notices = ErrorReportMemory().notices + 1;
}

WORD Report(WORD code, WORD kind, WORD endOfBatch, WORD show);

}  // namespace

// One record for the whole process, made at first use. It carries the last shown code and answers
// from one report to the next until code 0xFFFF resets the codes.
ReportMemory& ErrorReportMemory() {
    static ReportMemory memory;
    return memory;
}

std::string GetStatusText(WORD code) {
    for (const StatusRow& r : kStatusRows) {
        // The end row is not a message: an unlisted code gives an empty string here.
        if (r.code == 0xFFFF) break;
        if (r.code == code) return MessageWithSuffix(r.messageId);
    }
    return {};
}

WORD GetStatusMessageId(WORD code) {
    // Unlike GetStatusText, the end row matches here, so an unlisted code gets that row's message
    // id.
    for (const StatusRow& r : kStatusRows)
        if (r.code == code || r.code == 0xFFFF) return r.messageId;
    return 0xFFFF;
}

// Decides from the last shown code whether an error is new to the guide. It must therefore be
// asked before Report stores the current code.
int ShouldNotifyErrorGuide(WORD code) {
    const int16_t last = ErrorReportMemory().lastShownCode;
    // The three codes count as one kind of error: after 10 or 15 was shown, none of them is sent
    // again. Report stores 15 for code 17, so 17 need not be tested as the last code.
    if ((code == 10 || code == 15 || code == 17) && (last == 10 || last == 15)) return 0;
    switch (code) {
    case 269: case 271: case 272: case 273: case 296: case 297: case 300: case 317: case 343:
        // The last code is signed and the reset value -1 becomes 65535, which equals none of these
        // codes, so the first error after a reset is sent.
        return code != static_cast<WORD>(last) ? 1 : 0;
    default:
        return 1;
    }
}

// Turns the hardware status byte into a more exact code for the message text; an unlisted value
// stays 296. Some values depend on the model: 178 gives 355 when both low endorser bits are set,
// else 340, and 236 gives 354 with the skew flag, else 338.
WORD RefineHardwareError296(WORD s) {
    const bool option01 = OptionPair(0);
    if (s == 2 || s == 3 || (s >= 17 && s <= 21) || s == 23 || s == 27 || s == 28) return 323;
    if (s == 16) return 320;
    if (s == 114 || s == 115) return 337;
    if (s == 116) return 334;
    if (s == 117) return 335;
    if (s == 126) return 336;
    if ((s >= 128 && s <= 131) || (s >= 136 && s <= 141) || s == 143 || s == 144) return 329;
    if (s == 132 || s == 133) return 330;
    if (s == 134) return 353;
    if (s == 135) return 332;
    if (s == 146) return 326;
    if (s == 147) return 327;
    if (s == 148) return 328;
    if (s == 177) return 331;
    if (s == 178 || s == 179 || s == 181 || s == 182 || s == 184) return option01 ? 355 : 340;
    if (s == 185 || s == 187 || s == 188 || s == 190 || s == 191) return option01 ? 356 : 340;
    if (s == 192) return 344;
    if (s == 193) return 345;
    if (s == 194 || s == 195) return 333;
    if (s == 210) return 321;
    if (s >= 228 && s <= 230) return 322;
    if (s == 233 || s == 234) return 325;
    if (s == 236) return HasSkewFlag() ? 354 : 338;
    if (s == 237 || s == 238) return 339;
    if (s == 240) return 324;
    return 296;
}

std::string HardwareErrorLogPath() {
    return plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::LocalAppData),
                          "Korvane/onxvazazu/HardwareErr.log");
}

// Returns 1 when the line was written or the log does not apply, 0 when the sense has no text or
// the file cannot be written. An ASC other than 0x44 and 0x80 is still logged, with an empty text.
int WriteHardwareErrorLog(WORD senseKey, WORD ascWord) {
    // Japanese interfaces only (language 0x0411), sense key 4 only.
    if (plat::GetUserDefaultLangID() != 0x0411 || senseKey != 4) return 1;
    // 0x0580 splits into ASC 0x80 and ASCQ 5, which selects the fifth text of the table below.
    const BYTE asc = static_cast<BYTE>(ascWord & 0xFF);
    const BYTE ascq = static_cast<BYTE>(ascWord >> 8);
    const char* text = "";
    if (asc == 0x44) {
        if (ascq != 0) return 0;
        text = "内部ターゲット異常（EEPROM エラー）";
    } else if (asc == 0x80) {
        static const struct {
            BYTE ascq;
            const char* text;
        } kTexts[] = {{1, "キャリア用ヒューズ切断"}, {2, "ヒータ用ヒューズ切断"}, {3, "ランプ用ヒューズ切断"},
                      {4, "ＡＤＦ用ヒューズ切断"},   {5, "走行系異常"},           {6, "光量異常"},
                      {7, "ＦＡＮ異常"},             {8, "オプション（ＩＰＣ）異常"}, {16, "インプリンタ異常"}};
        // Null marks "no match", so an unlisted ASCQ such as 9 leaves without writing a line.
        text = nullptr;
        for (const auto& t : kTexts)
            if (t.ascq == ascq) text = t.text;
        if (!text) return 0;
    }
    plat::SYSTEMTIME now{};
    plat::GetLocalTime(&now);
    char line[512];
    std::snprintf(line, sizeof line, "%04d/%02d/%02d %02d:%02d    Sense_Key=0x%02X ASC=0x%02X ASCQ=0x%02X    %s\r\n",
                  now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, senseKey, asc, ascq,
                  plat::Utf8ToCp932(text).c_str());
    const std::string path = HardwareErrorLogPath();
    plat::CreateDirectories(plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::LocalAppData),
                                           "Korvane/onxvazazu"));
    std::string old;
    {
        // The old content has to be read before the output stream below truncates the file. A
        // missing file leaves it empty.
        std::ifstream in(path, std::ios::binary);
        if (in) old.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Keep at most nine old lines so that the file holds ten.
    size_t cut = 0;
    int feeds = 0;
    for (; cut < old.size() && feeds < 9; ++cut)
        if (old[cut] == '\n') ++feeds;
    // The cut lies just past the ninth line feed: of ten old lines the last, which is the oldest,
    // is dropped. With fewer than nine everything is kept.
    if (feeds >= 9) old.resize(cut);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return 0;
    // The newest line goes first, which is why trimming takes lines from the end.
    out << line << old;
    return out.good() ? 1 : 0;
}

// A second call finds a null handle and closes nothing. The next report makes the mutex again.
void CloseReportMutex() {
    KeptReportMutex& k = KeptMutex();
    std::lock_guard<std::mutex> g(k.lock);
    if (k.handle != nullptr) plat::CloseHandle(k.handle);
    k.handle = nullptr;
    k.key.clear();
}

// The mutex is held for the whole report, boxes included, so reports on the same device take turns
// until the wait limit runs out. The text argument is not used.
WORD ShowDeviceError(WORD code, const char*, WORD kind, WORD endOfBatch, WORD show) {
    ReportMutex serialise;
    return Report(code, kind, endOfBatch, show);
}

namespace {

// Handles one code: early exits, hardware status, guide notice, box, then log and clean-up. Plain
// OK boxes appear for kind 0 only; kind 2 adds boxes for 271, 342 and 273. The result is the code
// to act on, which can differ from the one passed in.
WORD Report(WORD code, WORD kind, WORD endOfBatch, WORD show) {
    ReportMemory& mem = ErrorReportMemory();
    if (code == 0xFFFF) {
        // Forgets the codes already shown, so that each error can raise its box again. The last
        // answer and last error stay.
        mem.lastShownCode = mem.memoryErrorShown = mem.commErrorShown = mem.savedCancelCode = -1;
        return 0xFFFF;
    }
    // Code 9 asks for the code of an earlier cancelled box; with none stored, -1 comes back as
    // 0xFFFF.
    if (code == 9) return static_cast<WORD>(mem.savedCancelCode);
    const bool outErrorMsg = FrontSideStore.param.OutErrorMsg != 0;
    // The four codes left out here apply their own mask bits in their cases below.
    if (code != 10 && code != 15 && code != 17 && code != 271 && (outErrorMsg || !(g_MessageSuppressMask & 1)))
        show = 1;
    // Kept because the next line presets cancel. A repeated double feed or jam restores it, so the
    // repeat gets the same answer without a second box.
    const int previousAnswer = mem.lastAnswer;
    mem.lastAnswer = plat::IDCANCEL;
    // Models with the end-error flag record the error from kind 1 reports, the others from kind 0.
    if ((HasEndErrorFlag() && kind == 1) || (!HasEndErrorFlag() && kind == 0)) mem.lastError = code;
    if (code <= 3 || code == 5 || code == 7 || code == 8 || code == 0x8004) return code;
    if (code == 4) {
        // Clears even the value 4 that the line above may just have stored.
        mem.lastError = 0;
        return 0;
    }
    // Hardware status of hardware errors.
    bool statusRead = false;
    BYTE status[10] = {};
    // The device call stands last so that it is made only for a suitable model, an open device and
    // a listed code. On failure statusRead stays false, and the cases below must test it before
    // they trust status[7].
    if ((HasHardwareStatusFlags() || IsModelCapabilityBit(0x80000007)) && DeviceHandle &&
        InList(code, {{10, 10}, {12, 17}, {267, 269}, {271, 273}, {293, 293}, {295, 298}, {300, 300}, {304, 305},
                      {309, 309}, {311, 317}, {341, 343}, {360, 360}}) &&
        supportlib::SC_GetHardwareStatus(DeviceHandle, 10, status) == 0) {
        statusRead = true;
        mem.hardwareStatusCode = status[7];
        ScanState().HardwareStatusCode = status[7];
    }
    // DAT_EXT_STATUS2 answers the hardware code of the error last reported.
    SetDeviceStatus2HWCode(statusRead ? status[7] : 0);
    SenseFetch sense;
    // Has to run before the switch: the cases store the current code as last shown, and the guide
    // would then take a new error for a repeat.
    NotifyGuide(code, endOfBatch, statusRead, status[7], sense);
    // Cancelling stays off until the end of this function, so the cases must leave by break; a
    // return would leave the dialog without cancel.
    if (g_ScanDialog) g_ScanDialog->CancelAllowed = 0;
    // Fixed before the switch. Cases that raise `show` later must test it themselves, as okBox
    // does not see the change.
    const bool shown = kind == 0 && show;
    WORD result = code;
    auto okBox = [&](const std::string& text) {
        if (shown) mem.lastAnswer = Box(text, false);
    };

    switch (code) {
    case 10:
    case 15:
    case 17: {
        if (mem.lastShownCode == 10 || mem.lastShownCode == 15) {
            mem.lastAnswer = previousAnswer;
            break;
        }
        // On these models a panel setting of 1 ends the case before the event and the box; the
        // answer stays cancel, but no cancel code is saved.
        if (code == 17 && HasPanelState()) {
            DWORD panel = 0;
            supportlib::CAP_GetSettingData(0x8111, &panel);
            if (panel == 1) break;
        }
        if (outErrorMsg || !(g_MessageSuppressMask & 0x800)) show = 1;
        // A skew shows the text of code 16 and raises no double-feed event, though it arrives as
        // code 10.
        const bool skew = code == 10 && HasSkewFlag() && statusRead && (status[7] == 'S' || status[7] == 'T');
        if (!skew) QueueDeviceErrorEvent(kEventDoubleFeed);
        const std::string text = GetStatusText(skew ? 16 : code);
        if (kind == 0 && show) {
            if (code == 10) {
                // With DoubleFeed 0, code 10 shows no box and the answer stays cancel.
                if (FrontSideStore.param.DoubleFeed != 0)
                    mem.lastAnswer = Box(text, ReportsPaperStatus(), PollingScanButton());
            } else {
                const bool panelPause = (DeviceErrorReportM().CapabilityWord1 & 0x10000000) && FrontSideStore.ex.ScannerPanel == 1 &&
                                        FrontSideStore.ex.ADFReadStart == 1;
                mem.lastAnswer = Box(text, true, PollingScanButton() || panelPause);
            }
            if (mem.lastAnswer == plat::IDRETRY && code == 10 && ReportsPaperStatus()) NotifyDsEventCallback();
        }
        // Codes 15 and 17 both save 15, which a later code 9 returns. Code 10 saves nothing.
        if (code != 10 && mem.lastAnswer == plat::IDCANCEL) mem.savedCancelCode = 15;
        // A retried 17 is returned as 10, so the caller can tell it from a cancelled one.
        if (code == 17 && mem.lastAnswer == plat::IDRETRY) result = 10;
        mem.lastShownCode = static_cast<int16_t>(code == 10 ? 10 : 15);
        break;
    }
    case 14:
        okBox(MessageWithSuffix(4050));
        break;
    case 265:
    case 267:
        // These two codes keep memories of their own, so another error in between does not bring
        // their box back.
        if ((code == 265 ? mem.memoryErrorShown : mem.commErrorShown) == static_cast<int16_t>(code)) break;
        okBox(GetStatusText(code));
        (code == 265 ? mem.memoryErrorShown : mem.commErrorShown) = static_cast<int16_t>(code);
        break;
    case 269: {
        if (mem.lastShownCode == 269) break;
        sense.Get();
        WORD refined = 269;
        if (sense.key == 3 && sense.word == 0x0880 && statusRead) {
            const BYTE s = status[7];
            // Sense 3/0x0880 with status 5 gives 346 and with 97 gives 348; status 8 stays 269.
            // The refinement picks the text only, and the result remains 269.
            refined = (s >= 1 && s <= 7) ? 346 : s == 97 ? 348 : s == 100 ? 349 : s == 101 ? 350 : 269;
        }
        okBox(refined != 269 ? WithSense(GetStatusText(refined), 3, 0x880) : GetStatusText(269));
        mem.lastShownCode = 269;
        result = 269;
        break;
    }
    case 271:
    case 342: {
        if (mem.lastShownCode == static_cast<int16_t>(code)) {
            mem.lastAnswer = previousAnswer;
            break;
        }
        // Queued even when no box follows, but not for a repeat.
        QueueDeviceErrorEvent(kEventPaperJam);
        WORD refined = code;
        if (statusRead) {
            switch (status[7]) {
            case 33: refined = 359; break;
            case 34: refined = 358; break;
            case 37: refined = 357; break;
            case 57: refined = 319; break;
            case 90: refined = 342; break;
            case 92: refined = 347; break;
            default: break;
            }
        }
        // For these two jams either mask bit, 0x400 or 0x1, is enough to force the box when clear.
        if ((refined == 358 || refined == 359) && (outErrorMsg || !(g_MessageSuppressMask & 0x400))) show = 1;
        if (outErrorMsg || !(g_MessageSuppressMask & 1)) show = 1;
        // The refined jam 357 has no row: it shows the jam text.
        const std::string text = GetStatusText(refined == 357 ? 271 : refined);
        if (kind != 2) {
            // Jam 358 gets an OK box without retry. Its answer is not IDRETRY, so the code is
            // saved below as cancelled.
            if (kind == 0 && show) mem.lastAnswer = Box(text, refined != 358, true);
        } else if (show) {
            mem.lastAnswer = Box(text, ReportsPaperStatus(), true);
            if (mem.lastAnswer == plat::IDRETRY) NotifyDsEventCallback();
        }
        // A retried jam is not remembered, so the same jam on the next try shows its box again.
        if (mem.lastAnswer != plat::IDRETRY) {
            mem.lastShownCode = static_cast<int16_t>(code);
            mem.savedCancelCode = static_cast<int16_t>(code);
        }
        // Status 33 refines to 359 but returns 271; status 57 returns 319 itself.
        result = (refined >= 357 && refined <= 359) ? 271 : refined;
        break;
    }
    case 272: {
        if (mem.lastShownCode == 272) break;
        std::string text;
        // The model's cover text wins over the status bit. Both change the text only; the result
        // stays 272.
        if (HasCoverText()) text = MessageWithSuffix(4471);
        else if (statusRead && (status[3] & 0x10)) text = GetStatusText(343);
        else text = GetStatusText(272);
        okBox(text);
        mem.lastShownCode = 272;
        break;
    }
    case 273: {
        if (mem.lastShownCode == 273) break;
        const std::string text = HasCombinedNoPaperText() ? MessageWithSuffix(4013) : GetStatusText(273);
        if (kind != 2) {
            if (kind == 0 && endOfBatch == 0 && show) mem.lastAnswer = Box(text, true, true);
        } else if (endOfBatch == 0 && show) {
            mem.lastAnswer = Box(text, false);
        }
        // Set even when endOfBatch kept the box away, so a following 273 stays silent too.
        mem.lastShownCode = 273;
        break;
    }
    case 293:
    case 294:
    case 295:
    case 341: {
        std::string text = GetStatusText(code);
        if (DeviceHandle) {
            sense.Get();
            text = WithSense(text, sense.key, sense.word);
        }
        okBox(text);
        break;
    }
    case 296: {
        if (mem.lastShownCode == 296) break;
        sense.Get();
        WORD refined = 296;
        std::string text;
        if (statusRead) {
            // The status byte gives the finer text when it was read; otherwise model family and
            // sense decide. Sense 4/0x0580 then gives 318 for family 13 in buffer mode 17 and 310
            // for the other listed families.
            refined = RefineHardwareError296(status[7]);
            char buf[2048];
            std::snprintf(buf, sizeof buf, "%s\nSense Key=0x%X\nASC=0x%X\nDDES=0x%2X", GetStatusText(refined).c_str(),
                          sense.key, sense.word, status[7]);
            text = buf;
        } else {
            const WORD family = DeviceErrorReportM().FamilyCode;
            const bool familyRule = family == 1 || family == 4 || family == 8 || family == 9 || family == 14 ||
                                    family == 16 || (family == 13 && DeviceErrorReportM().BufferMode == 17);
            if (familyRule && sense.key == 4 && sense.word == 0x0580) refined = family == 13 ? 318 : 310;
            text = WithSense(GetStatusText(refined), sense.key, sense.word);
        }
        okBox(text);
        mem.lastShownCode = 296;
        result = 296;
        break;
    }
    case 297:
    case 317:
    case 343:
        if (mem.lastShownCode == static_cast<int16_t>(code)) break;
        okBox(GetStatusText(code));
        mem.lastShownCode = static_cast<int16_t>(code);
        break;
    case 300: {
        if (mem.lastShownCode == 300) break;
        WORD refined = 300;
        if (statusRead && (status[7] == 180 || status[7] == 186)) {
            // Status 180 gives 351 with the first option pair, 368 with one of the other two, and
            // stays 300 without them. For 186 the codes are 352 and 361.
            if (OptionPair(0)) refined = status[7] == 180 ? 351 : 352;
            else if (OptionPair(4) || OptionPair(8)) refined = status[7] == 180 ? 368 : 361;
        }
        okBox(GetStatusText(refined));
        mem.lastShownCode = 300;
        break;
    }
    case 360:
        // Status '#' shows its box once, while '$' opens the pause dialog at every report,
        // whatever the kind. Without a status read nothing happens.
        if (statusRead && status[7] == '#') {
            if (mem.lastShownCode != 360) okBox(GetStatusText(360));
            mem.lastShownCode = 360;
        } else if (statusRead && status[7] == '$') {
            if (!show) {
                result = 9;
                break;
            }
            CPauseScanning pause;
            const int r = pause.DoModal();
            // 0 resumes like a retry, 3 and 9 end with codes of their own, and any other value is
            // itself a status code whose text is shown.
            if (r == 0) {
                mem.lastAnswer = plat::IDRETRY;
                result = 360;
            } else if (r == 3) {
                result = 0xFFFE;
            } else if (r == 9) {
                result = 9;
            } else {
                mem.lastAnswer = Box(GetStatusText(static_cast<WORD>(r)), false);
            }
        }
        break;
    case 369: {
        DWORD one = 1;
        if (IsSupportDllBound()) supportlib::CAP_SetUpdatingData(0x8107, &one);
        break;
    }
    default: {
        // Codes outside this set, such as 262, show message 4393 instead of a table text.
        const bool plainOk = code == 12 || code == 13 || code == 16 || InList(code, {{256, 261}, {263, 264}}) ||
                             code == 266 || code == 268 || code == 270 || InList(code, {{274, 281}, {288, 292}}) ||
                             code == 298 || code == 304 || code == 305 || InList(code, {{309, 309}, {311, 316}});
        // 307 and 0x8002 are shown like the plain codes; without a row
        // they take the unexpected-code text.
        const std::string text = plainOk ? GetStatusText(code) : MessageWithSuffix(4393);
        okBox(text);
        break;
    }
    }

    if (HasHardwareLogFlag()) WriteHardwareErrorLog(sense.key, sense.word);  // zero when not fetched
    // After a retry the error counts as settled here and in the device, so the resumed scan does
    // not meet it again. This comes after the cases have fetched the sense they show.
    if (mem.lastAnswer == plat::IDRETRY) {
        mem.lastError = 0;
        if (DeviceHandle) supportlib::SC_ResetLastError(DeviceHandle);
    }
    if (g_ScanDialog) g_ScanDialog->CancelAllowed = 1;
    return result;
}

}  // namespace

// This bit is also one of those in HasHardwareStatusFlags, so a model with it gets the status read
// that the skew test needs.
bool HasSkewFlag() { return (CurrentModelRecord.MaintenanceFlags & 0x2000) != 0; }
