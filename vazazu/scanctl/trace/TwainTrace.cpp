// The two trace writers of scanctl, their settings, the triplet entries, the
// report lines and the read count kept in the registry.
#include "vazazu/scanctl/trace/TwainTrace.h"

#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "modelsupport/tamorcap/transport/EventLogSource.h"
#include "vazazu/scanctl/trace/RecordDumps.h"
#include "vazazu/scanctl/trace/TraceNames.h"

#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/config/Registry.h"
#include "platform/twain/Twain.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

uint32_t ReadCount = 0;
uint16_t JamCount = 0;

namespace {

constexpr char kFileTraceKey[] = ".DEFAULT\\SOFTWARE\\Korvane\\onxvazazu\\Log";
constexpr char kEventTraceKey[] = "SOFTWARE\\Korvane\\onxvazazu\\Log2";
constexpr char kIndent[] = "            ";
constexpr uint32_t kEventReport = 0x40020001;
constexpr uint32_t kEventTracePoint = 0x4002012C;
// Bound of one text: a capability with a very long item list is cut here.
constexpr size_t kFileTextLimit = 4352 - 1;
constexpr size_t kEventTextLimit = 35328 - 1;

FileTraceRecord g_file;
EventTraceRecord g_event;
bool g_protocolDoneFile = false;
bool g_protocolDoneEvent = false;

std::string TwainTraceFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string TwainTraceFormat(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return line;
}

// Appends one text to the trace file: the first write of the process
// creates (truncates) the file, later ones append. A file that cannot be
// opened drops the text.
void WriteFileText(std::string text) {
    if (g_file.level == 0 || g_file.fileName[0] == '\0') return;
    if (text.size() > kFileTextLimit) text.resize(kFileTextLimit);
    std::FILE* f = std::fopen(plat::ToNativePath(g_file.fileName).c_str(), g_file.created ? "ab" : "wb");
    if (!f) return;
    g_file.created = 1;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

void AppendEventText(const std::string& text) {
    if (g_event.text.size() + text.size() <= kEventTextLimit)
        g_event.text += text;
    else
        g_event.text.append(text, 0, kEventTextLimit - g_event.text.size());
}

std::string IdentityLines(const char* indent, const TW_IDENTITY& id) {
    std::string s;
    s += TwainTraceFormat("%sVersion       :%u.%u\n", indent, id.Version.MajorNum, id.Version.MinorNum);
    s += TwainTraceFormat("%sVersionInfo   :%s\n", indent, id.Version.Info);
    s += TwainTraceFormat("%sProtocol      :%u.%u\n", indent, id.ProtocolMajor, id.ProtocolMinor);
    s += TwainTraceFormat("%sManufacture   :%s\n", indent, id.Manufacturer);
    s += TwainTraceFormat("%sProductFamily :%s\n", indent, id.ProductFamily);
    s += TwainTraceFormat("%sProductName   :%s\n\n", indent, id.ProductName);
    return s;
}

std::string BannerApplication() {
    std::string s = TwainTraceFormat("Application: Version       :%u.%u\n", AppIdentity.Version.MajorNum,
                           AppIdentity.Version.MinorNum);
    const std::string rest = IdentityLines("             ", AppIdentity);
    return s + rest.substr(rest.find('\n') + 1);
}

void EnsureFileWriter() {
    if (!g_file.firstUse) return;
    EnsureTraceSettings();
    g_file.firstUse = 0;
    if (g_file.level != 0) {
        WriteFileText(BannerHead(false));
        WriteFileText(BannerApplication());
    }
}

void EnsureEventWriter() {
    if (!g_event.firstUse) return;
    EnsureTraceSettings();
    g_event.firstUse = 0;
    if (g_event.level >= 2) ReportTraceEvent(kEventReport, BannerHead(true) + BannerApplication());
}

bool SettingsRead = false;

std::string MessageLine(const TripletRecord& t) {
    if (t.DG != DG_CONTROL && t.DG != DG_IMAGE) return TwainTraceFormat("INVALID TWAIN MESSAGE 0x%x\n", t.MSG);
    const char* dat = TraceDatName(t.DAT);
    const char* msg = TraceMsgName(t.MSG);
    std::string s = "[Message] : ";
    s += t.DG == DG_CONTROL ? "DG_CONTROL/" : "DG_IMAGE/";
    s += dat ? std::string(dat) : TwainTraceFormat("[0x%X]", t.DAT);
    s += "/";
    s += msg ? std::string(msg) : TwainTraceFormat("[0x%X]", t.MSG);
    return s + "\n";
}

std::string ResultText(TW_UINT16 rc) {
    const char* rcName = TraceReturnCodeName(rc);
    const char* ccName = TraceConditionCodeName(DsStatus.ConditionCode);
    std::string s = rcName ? std::string(rcName) : TwainTraceFormat("Unknown RetCode. [0x%X]", rc);
    s += " / ";
    s += ccName ? std::string(ccName) : TwainTraceFormat("Unknown ConditionCode. [0x%X]", unsigned(DsStatus.ConditionCode));
    return s + "\n";
}

// Whether the record of a triplet is dumped at a writer's level: DG_CONTROL
// from `control`, DG_IMAGE from `control + 1`.
bool DumpAtLevel(const TripletRecord& t, uint16_t level, uint16_t control) {
    return (t.DG == DG_CONTROL && level >= control) || (t.DG == DG_IMAGE && level >= control + 1);
}

// The triplets the dispatcher traces after their handler, with their result.
bool TracedWithResult(const TripletRecord& t) {
    return t.DAT != DAT_NULL && (t.MSG == MSG_GET || t.MSG == MSG_GETCURRENT || t.MSG == MSG_GETDEFAULT ||
                                 t.MSG == MSG_RESET || t.MSG == MSG_ENDXFER);
}

void ReportLine(const std::string& line) {
    EnsureFileWriter();
    EnsureEventWriter();
    if (g_file.level != 0) WriteFileText(line);
    if (g_event.level >= 2) ReportTraceEvent(kEventReport, line);
}

}  // namespace

std::string BannerHead(bool eventForm) {
    const std::time_t now = std::time(nullptr);
    char when[64] = "\n";
    if (const char* text = std::ctime(&now)) plat::CopyTruncated(when, sizeof when, text);
    const unsigned* v = ScanctlModule().fileVersion;
    std::string s = TwainTraceFormat("Kvrtw32.ds  : Version %u.%u.%u.%u\n", v[0], v[1], v[2], v[3]);
    s += TwainTraceFormat(eventForm ? "Log Start  : %s\n" : "Log Start  : %s", when);
    return s;
}

FileTraceRecord& FileTrace() { return g_file; }
EventTraceRecord& EventTrace() { return g_event; }

void EnsureTraceSettings() {
    if (SettingsRead) return;
    SettingsRead = true;
    g_file.startTick = plat::GetTickCount();
    g_file.tick = g_file.startTick;
    g_file.level = static_cast<uint16_t>(plat::RegReadDword(plat::HKEY_USERS, kFileTraceKey, "Level", 0) & 0xFFFF);
    const std::string file = plat::RegReadString(plat::HKEY_USERS, kFileTraceKey, "File", "");
    if (!file.empty() && file.size() < 256) plat::CopyTruncated(g_file.fileName, sizeof g_file.fileName, file);
    g_event.level =
        static_cast<uint16_t>(plat::RegReadDword(plat::HKEY_LOCAL_MACHINE, kEventTraceKey, "Level", 0) & 0xFFFF);
}

uint16_t FileTraceLevel() {
    EnsureTraceSettings();
    return g_file.level;
}
const char* FileTraceName() {
    EnsureTraceSettings();
    return g_file.fileName;
}
uint16_t EventTraceLevel() {
    EnsureTraceSettings();
    return g_event.level;
}

void TraceTripletToLog(const TripletRecord& t, TW_UINT16 rc) {
    EnsureFileWriter();
    if (g_file.level == 0) return;
    if (t.DG == DG_CONTROL && t.DAT == DAT_IDENTITY && t.MSG == MSG_OPENDS && t.origin)
        WriteFileText("[Report ] : Application\n" + IdentityLines(kIndent, *t.origin));
    WriteFileText(MessageLine(t));
    if (DumpAtLevel(t, g_file.level, 2)) {
        std::string dump;
        AppendRecordDump(dump, t.DAT, t.data, rc, true);
        if (!dump.empty()) WriteFileText(dump);
    }
    // The MSGs traced after their handler carry their result at once.
    if (TracedWithResult(t)) TraceResultToLog(rc);
}

void TraceTripletToLog2(TW_UINT16 rc, EventTraceRecord& record, const TripletRecord& t) {
    EnsureEventWriter();
    if (record.level == 0) return;
    record.text.clear();
    AppendEventText(MessageLine(t));
    if (DumpAtLevel(t, record.level, 3)) {
        std::string dump;
        AppendRecordDump(dump, t.DAT, t.data, rc, false);
        AppendEventText(dump);
    }
    if (TracedWithResult(t)) TraceResultToLog2(rc, record);
}

void TraceResultToLog(TW_UINT16 rc) {
    EnsureFileWriter();
    if (g_file.level == 0) return;
    WriteFileText(kIndent + ResultText(rc));
}

void TraceResultToLog2(TW_UINT16 rc, EventTraceRecord& record) {
    EnsureEventWriter();
    if (record.level == 0) return;
    AppendEventText(ResultText(rc));
}

const std::string& LastEventText() { return g_event.text; }

void TraceIdentityStamp(uint32_t location, uint32_t module, uint32_t value) {
    ReportTraceEvent(kEventTracePoint, TwainTraceFormat("[Trace] : %08x-%08x-%08x", module, location, value));
}

void TraceSkewDegree(int hardware, double angle) {
    EnsureFileWriter();
    if (g_file.level != 0)
        WriteFileText(TwainTraceFormat("[Report ] : Skew degree = %3.3f (%s)\n", angle, hardware ? "Hardware" : "Software"));
}

void TraceSkewDegree2(int hardware, double angle) {
    EnsureEventWriter();
    if (g_event.level >= 2)
        ReportTraceEvent(kEventReport,
                         TwainTraceFormat("[Report ] : Skew degree = %3.3f (%s)\n", angle, hardware ? "Hardware" : "Software"));
}

void TraceProtocolVersion(uint16_t dllMajor, uint16_t dllMinor) {
    EnsureFileWriter();
    EnsureEventWriter();
    const std::string line = TwainTraceFormat("[Report ] : ProtocolVersion = %u.%u(DS)/ %u.%u(DLL)\n", 1u, 1u, dllMajor, dllMinor);
    if (!g_protocolDoneFile && g_file.level != 0) {
        g_protocolDoneFile = true;
        WriteFileText(line);
    }
    if (!g_protocolDoneEvent && g_event.level >= 2) {
        g_protocolDoneEvent = true;
        ReportTraceEvent(kEventReport, line);
    }
}

void TraceJamAndReadCount() {
    ReportLine(TwainTraceFormat("[Report ] : Jam Count = %u / Read Count = %lu\n", unsigned{JamCount},
                      static_cast<unsigned long>(ReadCount)));
}

void TraceFileReport(const std::string& line) {
    EnsureFileWriter();
    if (g_file.level != 0) WriteFileText(line);
}

uint32_t ReadTransferCount() { return plat::RegReadDword(plat::HKEY_USERS, kFileTraceKey, "TransferCount", 0); }

void SaveTransferCount() { plat::RegWriteDword(plat::HKEY_USERS, kFileTraceKey, "TransferCount", ReadCount); }

void ReportTraceEvent(uint32_t eventId, const std::string& text) {
    ::ReportTraceEvent(eventId, text.c_str());
}
