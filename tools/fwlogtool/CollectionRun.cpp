// One scanner's collection run: its start lines, the rows of steps with
// their progress reports, the summary or the tool-mode result section with
// the exit code, and the after-run gathering of the log folder.
#include "tools/fwlogtool/CollectionRun.h"

#include "tools/fwlogtool/CollectionSteps.h"
#include "tools/fwlogtool/DeviceAccess.h"
#include "tools/fwlogtool/MessageTables.h"
#include "tools/fwlogtool/Packing.h"
#include "tools/fwlogtool/Readers.h"
#include "tools/fwlogtool/RunOutputs.h"
#include "tools/fwlogtool/RunSettings.h"
#include "tools/fwlogtool/TraceLog.h"
#include "tools/fwlogtool/Utilities.h"
#include "tools/fwlogtool/render/Renderers.h"

#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/config/Ini.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fwlogtool {

namespace fs = std::filesystem;

namespace {

// Cleared with memset in ClearSelection, so its type must stay free of members with constructors,
// such as strings.
ObjectSelection g_selection{};
RunState g_run;
ProgressTarget* g_dialogProgress = nullptr;
// ReportProgress loads this once into a local, so a change to null cannot fall between its test
// and its use. The target itself must outlive a report in progress.
std::atomic<ProgressTarget*> g_windowProgress{nullptr};
// Set only by a successful PackLogFolder and consumed by DeleteLogFolder, so an unpacked folder is
// never deleted.
bool g_packed = false;

constexpr const char* kWorkIniName = "fwlogtoolIniFileWork.ini";

std::string LogFolder() { return plat::DirName(Settings().outputLogPath); }

// Only into a folder the run prepared, and only onto a regular file or a
// new path there.
void CopyIntoLogFolder(const std::string& file) {
    CopyRunOutput(file, (fs::path(LogFolder()) / plat::BaseName(file)).string(), false);
}

// Row 24: the work INI of the dialog's memory ranges, used once.
void RunDialogMemoryDump(const char* product, std::int32_t* runResult) {
    // GetMDump takes its ranges from an INI file, so the dialog's ranges are written as one.
    // Removing an old work file first keeps its leftover keys from being dumped as well.
    const std::string work = plat::JoinPath(Settings().programFolder, kWorkIniName);
    std::error_code ec;
    fs::remove(work, ec);
    for (int i = 0; i < kMemoryRangeCount; ++i) {
        const std::uint32_t start = g_selection.start[i], size = g_selection.size[i];
        // A range with start and size both zero is unused and gets no keys.
        if (start + size == 0) continue;
        char key[32], value[32];
        // Range 3 with start 0x1000 and size 0x200 gives GetMem03=1, StAdr03=00001000 and
        // ReadBytes03=0200. Both numbers are hexadecimal without a prefix.
        std::snprintf(key, sizeof key, "GetMem%02d", i);
        plat::WritePrivateProfileString(product, key, "1", work.c_str());
        std::snprintf(key, sizeof key, "AdrLabel%02d", i);
        std::snprintf(value, sizeof value, "Memory dump %02d", i);
        plat::WritePrivateProfileString(product, key, value, work.c_str());
        std::snprintf(key, sizeof key, "StAdr%02d", i);
        std::snprintf(value, sizeof value, "%8.8x", start);
        plat::WritePrivateProfileString(product, key, value, work.c_str());
        std::snprintf(key, sizeof key, "ReadBytes%02d", i);
        std::snprintf(value, sizeof value, "%4.4x", size);
        plat::WritePrivateProfileString(product, key, value, work.c_str());
    }
    // Copied before the dump, because the work file is removed at the end and the copy is what
    // shows the requested ranges.
    CopyIntoLogFolder(work);
    GetMDump(product, runResult, g_run.texts[kTextMemDump], work);
    fs::remove(work, ec);
}

// The format must take exactly three integers, in the order year, month, day; the line is cut at
// 63 characters.
std::string DateLine(const char* format, const plat::SYSTEMTIME& t) {
    char line[64];
    std::snprintf(line, sizeof line, format, t.wYear, t.wMonth, t.wDay);
    return line;
}
std::string TimeLine(const char* format, const plat::SYSTEMTIME& t) {
    char line[64];
    std::snprintf(line, sizeof line, format, t.wHour, t.wMinute, t.wSecond);
    return line;
}

// Writes the closing part of the log and sets the exit code from the run's result, where 1 is
// success and -30 means that collection was not performed. It relies on the texts and the device
// ID already being in g_run, so it has to come last.
void WriteEnd(const char* product, std::int32_t runResult) {
    RunSettings& s = Settings();
    plat::SYSTEMTIME now{};
    plat::GetLocalTime(&now);
    const std::string serial = SerialNumberText(g_run.deviceId);
    // In tool mode the log holds just a result section, and only after success; a failed run
    // writes nothing here and reports through the exit code alone.
    if (s.toolMode) {
        if (runResult == 1) {
            std::error_code ec;
            // RunCollection does not open the log in tool mode. The old file is removed first, so
            // the result section does not land behind earlier content.
            fs::remove(s.outputLogPath, ec);
            OpenTraceFiles();
            AppendToLog("[fwlogtool_Result]\r\n");
            AppendToLog(DateLine("Date=%04d/%02d/%02d\r\n", now));
            AppendToLog(TimeLine("Time=%02d:%02d:%02d\r\n", now));
            AppendToLog("Serial no.=" + serial + "\r\n\r\n");
            for (int t : {kTextFirmVL, kTextEeprom, kTextExEeprom, kTextErrorLog, kTextLifetime, kTextMemDump})
                AppendToLog(g_run.texts[t]);
            AppendToLog("\r\nLOG COLLECT= Normal End.\r\n\r\n");
            s.exitCode = 0;
        } else {
            s.exitCode = runResult == -30 ? 2 : -1;
        }
        return;
    }
    AppendToLog(DateLine("Date = %04d/%02d/%02d\r\n", now));
    AppendToLog(TimeLine("Time = %02d:%02d:%02d\r\n", now));
    std::string text;
    AppendProgramVersion(text);
    AppendToLog(text);
    text.clear();
    AppendOsVersion(text);
    AppendToLog(text);
    text.clear();
    AppendScannerLists(text);
    AppendToLog(text);
    AppendToLog(std::string("Execution scanner name = ") + product + "\r\n");
    char line[96];
    // The first byte holds the year within the century: 19, 4, 7 prints as 2019/04/07.
    std::snprintf(line, sizeof line, "Date of shipment = 20%02d/%02d/%02d\r\n", g_run.shipment[0], g_run.shipment[1],
                  g_run.shipment[2]);
    AppendToLog(line);
    std::snprintf(line, sizeof line, "Scanner use start date = 20%02d/%02d/%02d\r\n", g_run.useStart[0],
                  g_run.useStart[1], g_run.useStart[2]);
    AppendToLog(line);
    AppendToLog("Serial no. = " + serial + "\r\n\r\n");
    const std::string stars(40, '*');
    AppendToLog(stars + "\r\n");
    // This list fixes the order in the log, which differs from the order of collection. A text
    // missing from it would be collected but not written.
    for (int t : {kTextInquiry, kTextHwStatus, kTextLastError, kTextFirmVL, kTextEeprom, kTextExEeprom, kTextBackup,
                  kTextImpEeprom, kTextLifetime, kTextErrorLog, kTextScfLog, kTextScfDump, kTextAcfLog, kTextAcfDump,
                  kTextFlashInfo, kTextLinuxLog, kTextCalibration, kTextPrnu, kTextEvent, kTextShading, kTextMemDump})
        AppendToLog(g_run.texts[t]);
    AppendToLog(stars + "\r\n");
    const std::string dashes = std::string(60, '-') + "\r\n";
    // The exit codes differ from tool mode for general errors: -32 here against -1 there. Both use
    // 2 for a result of -30.
    if (runResult == -30) {
        AppendToLog("\r\n\r\nLog collection is not performed. Please see a Result.log file.\r\n");
        s.exitCode = 2;
    } else if (runResult == 1) {
        AppendToLog("\r\n\r\nLog Collection Normal End.\r\n");
        // Even a normal end carries the detail text when the imprinter was not ready, since its
        // EEPROM step was then skipped.
        if (!g_run.imprinterReady) AppendToLog(DetailText());
        s.exitCode = 0;
    } else {
        AppendToLog("\r\n\r\nLog Collection Error End. Please see a Result.log file.\r\n");
        s.exitCode = -32;
    }
    AppendToLog(dashes);
}

// Copies file into the log folder under name, or a numbered name when that
// is taken, always onto a new path; true when copied.
bool MoveIntoLogFolder(const fs::path& file, const std::string& name, int digits) {
    const fs::path folder = LogFolder();
    fs::path target = folder / name;
    std::error_code ec;
    // With digits 5, a taken Result.log is tried as ErrorLog00000_Result.log, then
    // ErrorLog00001_Result.log, and so on. The status is taken without following links, so a
    // dangling link also counts as taken.
    for (int i = 0; fs::exists(fs::symlink_status(target, ec)) && i < 32768; ++i) {
        char numbered[32];
        std::snprintf(numbered, sizeof numbered, "ErrorLog%0*d_", digits, i);
        target = folder / (numbered + name);
    }
    // Reached with a taken name only after all 32768 numbers are used up; giving up keeps the
    // existing file.
    if (fs::exists(fs::symlink_status(target, ec))) return false;
    return CopyRunOutput(file.string(), target.string(), true);
}

// Gathers the files of folder matching prefix*.log that this run wrote; the
// user's own files there are neither gathered nor deleted, and a source is
// deleted only when the run made it.
void GatherMatching(const std::string& folder, const std::string& prefix, bool deleteSource) {
    std::error_code ec;
    // The names are collected before anything is copied, because the log folder can be the folder
    // being read, and copies would then add entries during the walk.
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(ec) && !entry.is_symlink(ec) && name.rfind(prefix, 0) == 0 &&
            entry.path().extension() == ".log" && RunWrote(entry.path().string()))
            files.push_back(entry.path());
    }
    // The order of the tests matters: a source is removed only after its copy succeeded.
    for (const fs::path& file : files)
        if (MoveIntoLogFolder(file, file.filename().string(), 5) && deleteSource && RunCreated(file.string()))
            fs::remove(file, ec);
}

// Strips trailing slashes so that paths compare equal and BaseName finds the last folder:
// "/data/log//" becomes "/data/log", while "/" stays.
std::string Folder(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

ObjectSelection& Selection() { return g_selection; }
void ClearSelection() { std::memset(&g_selection, 0, sizeof g_selection); }
RunState& Run() { return g_run; }
std::string& DetailText() { return Settings().detailText; }
void SetDialogProgress(ProgressTarget* target) { g_dialogProgress = target; }
void SetWindowProgress(ProgressTarget* target) { g_windowProgress = target; }

// Bytes 0 to 3 are a big-endian number, bytes 6 to 8 a three-character prefix and byte 9 a suffix.
// Without prefix and suffix the number stands alone, so 1234 gives "001234".
std::string SerialNumberText(const std::uint8_t* r) {
    const std::uint32_t s = std::uint32_t(r[0]) << 24 | std::uint32_t(r[1]) << 16 | std::uint32_t(r[2]) << 8 | r[3];
    if (s == 0x99999999u) return "??????";
    char text[64];
    if (!r[6] && !r[7] && !r[8] && !r[9]) {
        std::snprintf(text, sizeof text, "%06u", s);
        return text;
    }
    // The added zeros end the strings, as the record's bytes have no terminator of their own.
    const char chars[4] = {char(r[6]), char(r[7]), char(r[8]), 0};
    const char suffix[2] = {char(r[9]), 0};
    // Keeps the number part at six characters. With prefix "ABC" and suffix "D", 123456 gives
    // "ABCD123456". For 1234567 q is 12, so the letter for block 12 is followed by 34567.
    const std::uint32_t q = s / 100000;
    if (q < 10) std::snprintf(text, sizeof text, "%3.3s%1.1s%06u", chars, suffix, s);
    else std::snprintf(text, sizeof text, "%3.3s%1.1s%1.1s%05u", chars, suffix, SerialBlockLetter(static_cast<int>(q)), s % 100000);
    return text;
}

// Moves to the next step: counts it, loads its text, traces it and advances whichever progress
// displays are set. The counter selects the text, so a skipped or extra call shifts the texts of
// all later steps.
void ReportProgress() {
    RunSettings& s = Settings();
    ++g_run.stepCounter;
    LoadStepText(static_cast<int>(g_run.stepCounter));
    const std::string step = MessageBuffer2();
    AppendTrace(",Scanner : " + s.executionScannerName + ",ProgressUp : " + step);
    const std::uint32_t total = static_cast<std::uint32_t>(s.memoryDumpSteps);
    int lower = 0, upper = 0;
    if (g_dialogProgress) {
        g_dialogProgress->Range(lower, upper);
        // The dialog bar covers one scanner. Integer division rounds down: a range of 0 to 1000
        // without memory dump steps advances by 32, and the 30 reports of a full RunCollection
        // reach 960.
        g_dialogProgress->Advance(static_cast<int>(std::uint32_t(upper - lower) / (31u + total)));
    }
    ProgressTarget* window = g_windowProgress.load();
    if (window && s.progressWindowShown) {
        window->Range(lower, upper);
        // The window's bar spans all scanners, so each step is a smaller share: two scanners
        // without dump steps divide the range by 62.
        const std::uint32_t n = static_cast<std::uint32_t>(GetScannerCount());
        window->Advance(static_cast<int>(std::uint32_t(upper - lower) / (31u * n + total)));
        window->SetStatusText("Scanner : " + s.executionScannerName + "\r\n\r\n" + step);
    }
}

// Runs one scanner from the opening lines to WriteEnd. Two gates decide whether the selected steps
// run; the last error is collected and the closing lines are written either way. A result of 1
// means success. COM_GetBootMode must have filled the hardware status stores beforehand, because
// they are only formatted here.
void RunCollection(const char* productName, std::int32_t* runResult) {
    RunSettings& s = Settings();
    char product[33] = {};
    std::snprintf(product, sizeof product, "%s", productName);
    // Saved here because the assignment below resets the whole run state.
    const bool imprinterReady = g_run.imprinterReady;
    const std::uint32_t presence[kModuleCount] = {g_run.presence[0], g_run.presence[1], g_run.presence[2],
                                                  g_run.presence[3], g_run.presence[4]};
    g_run = RunState{};
    // The boot check leaves these for the steps; an update request keeps an
    // earlier check's values.
    g_run.imprinterReady = imprinterReady;
    std::memcpy(g_run.presence, presence, sizeof presence);
    // Comes before the first file is written, since RunWrote, RunCreated and RunWriteFailed are
    // asked later about this run's files.
    BeginRunOutputs();
    if (!s.toolMode) {
        // Without a log there is nowhere to write an ending, so this return skips WriteEnd and
        // leaves the exit code unchanged.
        if (!OpenTraceFiles()) {
            *runResult = -1000;
            return;
        }
        AppendToLog("Log collection Start.\r\n\r\n");
        AppendTrace("Detailed Log File.\r\n\r\n");
        CopyIntoLogFolder(s.iniPath);
    }
    const CurrentScanner& c = Current();
    const std::int32_t* f = g_selection.flags;
    std::string* t = g_run.texts;

    ReportProgress();  // 1
    OutputInquiryData(product, c.inquiry, c.pageF0, c.pageE0, t[kTextInquiry]);
    ReportProgress();  // 2
    bool gatesPassed = false;
    // The second gate runs only if the first passes. When the first fails, step 3 has not been
    // reported yet, so the report in the failure branch shows its text.
    if (FormatFirmwareUpdateTarget(product, runResult)) {
        ReportProgress();  // 3
        if (FormatBootInformation(product, runResult)) {
            gatesPassed = true;
            *runResult = 1;
            OutputHardwareStatus(product, HardwareStatusStore(1), HardwareStatusStore(2), t[kTextHwStatus]);
        }
    }
    if (!gatesPassed) {
        ReportProgress();  // the next row's text, then the closing row
    } else {
        // The flag is an index into the selection flags, not the step number. The functions are
        // plain pointers, so the lambdas cannot capture and get everything through their arguments
        // or file-wide state.
        struct Row {
            int flag;
            void (*run)(const char*, std::int32_t*, std::string*);
        };
        // Rows 4 to 29 in order; a row with flag -1 runs nothing.
        const Row rows[] = {
            {0, [](const char* p, std::int32_t* r, std::string* x) { GetFirmVL(p, r, x[kTextFirmVL]); }},
            {1, [](const char* p, std::int32_t* r, std::string* x) { g_run.eepromRead = true; GetE2P(p, r, x[kTextEeprom]); }},
            {2, [](const char* p, std::int32_t* r, std::string* x) { GetE2PEX(p, r, x[kTextExEeprom]); }},
            {3, [](const char* p, std::int32_t* r, std::string* x) { GetE2PBkup(p, r, x[kTextBackup]); }},
            {4, [](const char* p, std::int32_t* r, std::string* x) { if (g_run.imprinterReady) GetE2PImp(p, r, x[kTextImpEeprom]); }},
            {5, [](const char* p, std::int32_t* r, std::string* x) { GetLLOG(p, r, x[kTextLifetime]); }},
            {6, [](const char* p, std::int32_t* r, std::string* x) { GetELOG(p, r, x[kTextErrorLog]); }},
            {-1, nullptr},
            {14, [](const char* p, std::int32_t* r, std::string* x) { GetFlashInformation(p, r, x[kTextFlashInfo]); }},
            {8, [](const char* p, std::int32_t* r, std::string* x) { GetFLog(p, r, x[kTextScfLog], 1); }},
            {9, [](const char* p, std::int32_t* r, std::string* x) { GetFDump(p, r, x[kTextScfDump], 1); }},
            {10, [](const char* p, std::int32_t* r, std::string* x) { GetFLog(p, r, x[kTextAcfLog], 2); }},
            {11, [](const char* p, std::int32_t* r, std::string* x) { GetFDump(p, r, x[kTextAcfDump], 2); }},
            {15, [](const char* p, std::int32_t* r, std::string* x) { GetLinuxLog(p, r, x[kTextLinuxLog]); }},
            {-1, nullptr},
            {-1, nullptr},
            {18, [](const char* p, std::int32_t* r, std::string* x) { GetCalibration(p, r, x[kTextCalibration]); }},
            {19, [](const char* p, std::int32_t* r, std::string* x) { GetPRNU(p, r, x[kTextPrnu]); }},
            {-1, nullptr},
            {21, [](const char* p, std::int32_t* r, std::string* x) { GetEvent(p, r, x[kTextEvent]); }},
            {12, [](const char* p, std::int32_t* r, std::string*) { RunDialogMemoryDump(p, r); }},
            {13, [](const char* p, std::int32_t* r, std::string* x) { GetMDump(p, r, x[kTextMemDump], Settings().iniPath); }},
            {22, [](const char* p, std::int32_t* r, std::string* x) { GetShade(p, r, x[kTextShading]); }},
            {-1, nullptr},
            {-1, nullptr},
            {-1, nullptr},
        };
        // Position in the table sets the step number shown to the user. The placeholder rows keep
        // later steps on their own texts, and this check catches a row added or dropped.
        static_assert(sizeof rows / sizeof rows[0] == 26, "rows 4 to 29");
        for (const Row& row : rows) {
            // Reported for unselected rows too, so the text and the bar stay in step with the
            // table.
            ReportProgress();
            // Testing for -1 first avoids indexing before the flags and calling a null function.
            // The loop does not look at the result, so a failing step does not stop the following
            // ones.
            if (row.flag >= 0 && f[row.flag]) row.run(product, runResult, t);
        }
    }
    ReportProgress();  // 30
    if (*runResult > 0) {
        // A result of its own, so that a failed ID query does not alter the run's result.
        std::int32_t idResult = 0;
        GetDeviceIdStep(product, &idResult, g_run.deviceId);
    }
    // After a failed gate the gate's code stays the run's result: the last
    // error is still collected, but its outcome does not hide the failure.
    std::int32_t lastErrorResult = *runResult;
    GetLError(product, gatesPassed ? runResult : &lastErrorResult, t[kTextLastError]);
    // The closing device check: the scanner is left free for other programs
    // (its outcome does not change the run's result).
    COM_DeviceCheck(s.currentScanner);
    s.lastErrorText = DetailText();
    // A write that failed (a full disk, a path that is not a regular file)
    // ends the run with the log file's error, never with a normal end.
    if (*runResult == 1 && RunWriteFailed()) *runResult = -1000;
    WriteEnd(product, *runResult);
}

// Brings log files that this run wrote elsewhere into the log folder. It has to run before
// PackLogFolder, which packs only what lies in that folder.
void GatherLogFiles() {
    const RunSettings& s = Settings();
    const std::string a = LogFolder();
    const std::string b = plat::BaseName(s.outputLogPath);
    // For the log path "/data/log/run.log", b is "run.log" and c becomes "/data"; a log folder
    // with another name is used as c itself.
    std::string c = Folder(a);
    if (plat::BaseName(c) == "log") c = plat::DirName(c);
    const std::string d = Folder(s.programFolder);
    std::error_code ec;
    if (s.commandLineFlags & kFlagLogName) {
        const fs::path source = fs::path(c) / b;
        if (fs::exists(source, ec) && RunCreated(source.string()) && MoveIntoLogFolder(source, b, 3))
            fs::remove(source, ec);
    }
    // ScannerLog files are copied from c, but their sources are removed only if c is the program
    // folder. Result files are removed from both places.
    GatherMatching(c, "ScannerLog", c == d);
    GatherMatching(d, "Result", true);
    GatherMatching(c, "Result", true);
}

// Packs this run's files from the log folder into a cabinet beside that folder and records whether
// it worked.
void PackLogFolder() {
    const std::string& logPath = Settings().outputLogPath;
    std::string source = LogFolder();
    while (source.size() > 1 && source.back() == '/') source.pop_back();
    // Only what this run wrote into the log folder goes into the cabinet.
    const std::vector<std::string> files = RunOutputsBelow(source, false);
    // An existing cabinet (an earlier run in the same second) is never
    // replaced: the cabinet takes the first free numbered name.
    const std::string stem = plat::JoinPath(plat::DirName(source), fs::path(logPath).stem().string());
    std::string cabinetPath = stem + ".CAB";
    std::error_code ec;
    for (int i = 1; i < 1000 && (fs::exists(fs::symlink_status(cabinetPath, ec)) ||
                                 (Settings().noPacking && fs::exists(fs::symlink_status(fs::path(cabinetPath).replace_extension(), ec))));
         ++i)
        cabinetPath = stem + "_" + std::to_string(i) + ".CAB";
    // A log folder whose packing failed is kept, so that no collected file
    // is lost; the failure fails the run.
    g_packed = !files.empty() && CreateCabinet(source, cabinetPath, &files) == kPackDone;
    // An empty file list also ends here, because nothing was packed.
    if (!g_packed) NoteRunWriteFailure();
}

void DeleteLogFolder() {
    if (!g_packed) return;
    // Cleared at once, so a second call does nothing until another folder has been packed.
    g_packed = false;
    // The files this run made, then the folders left empty (the log folder
    // last): a file of the user's keeps its folder.
    std::string folder = LogFolder();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::error_code ec;
    for (const std::string& file : RunOutputsBelow(folder, true)) fs::remove(file, ec);
    // Folders are listed first and removed afterwards, so the walk never runs over a tree that is
    // changing. Links to folders are left out.
    std::vector<fs::path> folders;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec)) folders.push_back(it->path());
    // A subfolder's path is longer than its parent's, so sorting by length removes "/data/log/a/b"
    // before "/data/log/a".
    std::sort(folders.begin(), folders.end(), [](const fs::path& a, const fs::path& b) { return a.string().size() > b.string().size(); });
    // Removing a folder that still holds something fails with an error code and leaves it in
    // place, which is how a user's file keeps its folder.
    for (const fs::path& f : folders) fs::remove(f, ec);
    fs::remove(folder, ec);
}


}  // namespace fwlogtool
