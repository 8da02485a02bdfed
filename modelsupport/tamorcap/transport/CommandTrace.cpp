// The file and event traces of the scanner commands and the event-log
// writers of the support library.
#include "modelsupport/tamorcap/transport/CommandTrace.h"
#include "modelsupport/tamorcap/transport/EventLogSource.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/config/Registry.h"
#include "platform/log/EventLog.h"
#include "platform/module/Module.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

FileTraceRecord g_FileTrace;
// Event records gather the text of one command in memory until EvtTraceEnd reports or drops it,
// whereas the file trace writes each piece out at once.
EvtTraceRecord g_EvtTrace;
EvtTraceRecord g_EvtTrace2;

namespace {

// The event record that the command in flight is traced into: the endorser
// record for the endorser commands, else the ordinary one. Commands run one
// at a time under the command mutex, so one pointer serves the process.
EvtTraceRecord* g_CommandEvtTrace = &g_EvtTrace;

using plat::aspi::SRB_ExecSCSICmd;

struct OpcodeName {
    // Wider than a byte, so the end mark can never equal a real opcode.
    unsigned code;  // 9999 ends the table
    const char* name;
};

// Searched from the top until the end mark, so a new entry has to stand before the 9999 row;
// otherwise the order does not matter.
constexpr OpcodeName kOpcodeNames[] = {
    {0x16, "Reserve Unit"},
    {0x17, "Release Unit"},
    {0x12, "Inquiry"},
    {0x1D, "Send Diagnostic"},
    {0x00, "Test Unit Ready"},
    {0x24, "Set Window"},
    {0x31, "Object Position"},
    {0x28, "Read"},
    {0x1B, "Scan"},
    {0x34, "Get Data Buffer Status"},
    {0x2A, "Send"},
    {0xC1, "Endorser"},
    {0x15, "Mode Select"},
    {0x1A, "Mode Sense"},
    {0xC0, "Set Subwindow"},
    {0x1C, "Receive Diagnostic Result"},
    {0xC2, "Get Hardware Status"},
    {0xF0, "Window Data"},
    {0x03, "Request Sense"},
    {0xF1, "Scanner Control"},
    {0xC3, "Get Hardware Status2"},
    {0xC4, "Get Hardware Status3"},
    {0xC5, "Get Hardware Status4"},
    {9999, nullptr},
};

const char* OpcodeNameOf(BYTE op) {
    for (const OpcodeName* n = kOpcodeNames; n->code != 9999; ++n)
        if (n->code == op) return n->name;
    return nullptr;
}

const SRB_ExecSCSICmd* AsSrb(const void* request) { return static_cast<const SRB_ExecSCSICmd*>(request); }

// Tested before the opcode or the sense area is interpreted, because a reset request has neither.
bool IsReset(const SRB_ExecSCSICmd* srb) { return srb->SRB_Cmd == plat::aspi::SC_RESET_DEV; }

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0) return {};
    // vsnprintf returns the length the full text would have had, so the count is limited to what
    // the buffer holds: a result of 600 yields 511 characters.
    return std::string(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1);
}

// Opcode 0x12 gives "[Command] : Inquiry", while one missing from the table, such as 0x99, gives
// "[Command] : Unknown Command. [0x99]".
std::string CommandLine(const SRB_ExecSCSICmd* srb) {
    if (IsReset(srb)) return "[Command] : Reset Device";
    const BYTE op = srb->CDBByte[0];
    if (const char* name = OpcodeNameOf(op)) return std::string("[Command] : ") + name;
    return "[Command] : " + Format("Unknown Command. [0x%X]", op);
}

std::string ResetAddressLine(const SRB_ExecSCSICmd* srb) {
    return Format("            HaID = %u / TargetId = %u", srb->SRB_HaId, srb->SRB_Target);
}

// Hex rows of 16 bytes; the first row carries `firstPrefix`, later rows `restPrefix`.
std::string HexRows(const void* data, size_t length, const std::string& firstPrefix, const std::string& restPrefix) {
    std::string out;
    const BYTE* p = static_cast<const BYTE*>(data);
    // For 18 bytes this makes a row of 16 and a row of 2; a length of 0 gives an empty string
    // without any prefix.
    for (size_t i = 0; i < length; i += 16) {
        out += i == 0 ? firstPrefix : restPrefix;
        for (size_t j = i; j < length && j < i + 16; ++j) out += Format("%02x ", p[j]);
        out += "\n";
    }
    return out;
}

// Seventeen blanks and a colon.
const std::string kFileRowPrefix = "                 :";
const std::string kEvtRowPrefix = "  : ";

// ---- File trace

void BuildTracePath(FileTraceRecord* r) {
    // A path already built is kept, so the name is taken apart only once; FileTraceConfigure
    // empties the path to force a rebuild.
    if (r->path[0]) return;
    // Drive, folder, base name and extension of the configured name, with an
    // "s" after the base name.
    std::string name = plat::ToNativePath(r->fileName);
    std::string folder, base = name;
    if (size_t slash = name.find_last_of('/'); slash != std::string::npos) {
        folder = name.substr(0, slash + 1);
        base = name.substr(slash + 1);
    }
    std::string ext;
    // Searched in the base name only, so a dot in a folder name is not taken for an extension. A
    // native path of "logs/trace.txt" splits into "logs/", "trace" and ".txt" and becomes
    // "logs/traces.txt".
    if (size_t dot = base.find_last_of('.'); dot != std::string::npos) {
        ext = base.substr(dot);
        base.resize(dot);
    }
    std::snprintf(r->path, sizeof r->path, "%s%s%ss%s", "", folder.c_str(), base.c_str(), ext.c_str());
}

void FileWriteLine(FileTraceRecord* r, const std::string& line) { FileTraceWrite(r, (line + "\n").c_str()); }

// ---- Event trace

void EvtAppend(EvtTraceRecord* r, const std::string& text) {
    // The text is one command's; what passes the buffer is cut off.
    const size_t room = kEvtTraceTextBytes - 1 - r->used;
    // The room leaves out one byte for the terminator, so `used` never exceeds kEvtTraceTextBytes
    // - 1 and the subtraction cannot wrap. Once the buffer is full, nothing more is copied.
    const size_t n = text.size() < room ? text.size() : room;
    std::memcpy(r->text + r->used, text.data(), n);
    r->used += n;
    r->text[r->used] = '\0';
}

void EvtLine(EvtTraceRecord* r, const std::string& line) { EvtAppend(r, line + "\n"); }

}  // namespace

void FileTraceInit(FileTraceRecord* record) {
    *record = FileTraceRecord{};
    record->initTick = plat::GetTickCount();
}

// Clearing the count and the first character is enough to empty the text, since appends start at
// `used` and readers stop at the terminator.
void EvtTraceInit(EvtTraceRecord* record) {
    record->level = 0;
    record->used = 0;
    record->text[0] = '\0';
    record->commandTick = plat::GetTickCount();
}

// A null name changes only the level and keeps the current file. The `created` mark is left as it
// is, so once something has been written, a newly named file is opened for appending.
void FileTraceConfigure(FileTraceRecord* record, const char* fileName, WORD level) {
    if (fileName) {
        std::snprintf(record->fileName, sizeof record->fileName, "%s", fileName);
        record->path[0] = '\0';  // built again at the next write
    }
    record->level = level;
    record->configured = 1;
}

void FileTraceWrite(FileTraceRecord* record, const char* text) {
    BuildTracePath(record);
    // The first write of the process creates (and empties) the file.
    std::FILE* f = std::fopen(record->path, record->created ? "ab" : "wb");
    // The text is dropped without an error, so tracing cannot make a command fail. `created` is
    // unchanged here, and the next write tries again in the same mode.
    if (!f) return;
    record->created = 1;
    std::fputs(text, f);
    // Closing after each write hands the text to the system, so what was traced before a later
    // crash of the process is kept.
    std::fclose(f);
}

// Level 1 writes the command line, level 2 adds the request and CDB dumps, level 3 the transferred
// data and level 4 the tick times.
void FileTraceCommand(FileTraceRecord* record, const void* request) {
    if (record->level == 0) return;
    const SRB_ExecSCSICmd* srb = AsSrb(request);
    // Kept in the record because FileTraceStatus prints it later as TickTime1, next to the tick at
    // which the status is written.
    record->commandTick = plat::GetTickCount();
    FileWriteLine(record, CommandLine(srb));
    if (IsReset(srb)) FileWriteLine(record, ResetAddressLine(srb));
    if (record->level >= 2) {
        std::string rows =
            HexRows(srb, plat::aspi::kExecRequestHeadBytes, std::string(12, ' ').append("SRB  :"), kFileRowPrefix);
        rows += HexRows(srb->CDBByte, 16, std::string(12, ' ').append("CDB  :"), kFileRowPrefix);
        FileTraceWrite(record, rows.c_str());
    }
}

static void FileTraceData(const void* data, FileTraceRecord* record, DWORD length, const char* label) {
    if (record->level < 3 || !data) return;
    std::string text = std::string("            Data [") + label + "]\n";
    text += HexRows(data, length, kFileRowPrefix, kFileRowPrefix);
    FileTraceWrite(record, text.c_str());
}

void FileTraceDataSend(const void* data, FileTraceRecord* record, DWORD length) {
    FileTraceData(data, record, length, "Send");
}

void FileTraceDataReceive(const void* data, FileTraceRecord* record, DWORD length) {
    FileTraceData(data, record, length, "Receive");
}

void FileTraceStatus(const void* request, FileTraceRecord* record, BYTE status) {
    if (record->level == 0) return;
    const SRB_ExecSCSICmd* srb = AsSrb(request);
    std::string text = Format("            Status = %u\n", status);
    if (record->level >= 2 && status != plat::aspi::SS_COMP && !IsReset(srb)) {
        size_t n = srb->SRB_SenseLen;
        // The length comes from the request itself, so it is limited to the array that is really
        // there before the dump reads it.
        if (n > sizeof srb->SenseArea) n = sizeof srb->SenseArea;
        text += HexRows(srb->SenseArea, n, std::string(12, ' ').append("Sense:"), kFileRowPrefix);
    }
    if (record->level >= 4) {
        text += Format("            TickTime1 : %lums\n", static_cast<unsigned long>(record->commandTick));
        text += Format("            TickTime2 : %lums\n", static_cast<unsigned long>(plat::GetTickCount()));
    }
    FileTraceWrite(record, text.c_str());
}

static void EvtCommand(EvtTraceRecord* record, const void* request) {
    // Emptied before the level is tested, so text left from an earlier command cannot be reported
    // with this one even when tracing has been turned off.
    record->used = 0;
    record->text[0] = '\0';
    if (record->level == 0) return;
    const SRB_ExecSCSICmd* srb = AsSrb(request);
    record->commandTick = plat::GetTickCount();
    EvtLine(record, CommandLine(srb));
    if (IsReset(srb)) EvtLine(record, ResetAddressLine(srb));
    // The levels differ from the file trace: here the dumps start at 3, the data at 4 and the tick
    // times at 5.
    if (record->level >= 3) {
        EvtAppend(record, "  SRB\n" + HexRows(srb, plat::aspi::kExecRequestHeadBytes, kEvtRowPrefix, kEvtRowPrefix));
        EvtAppend(record, "  CDB\n" + HexRows(srb->CDBByte, 16, kEvtRowPrefix, kEvtRowPrefix));
    }
}

void EvtTraceCommand(EvtTraceRecord* record, const void* request) {
    // Remembered even at level 0, so that TraceRequestDone, which is not told the record, adds the
    // status to the one this command uses.
    g_CommandEvtTrace = record;
    EvtCommand(record, request);
}
void EvtTraceCommand2(EvtTraceRecord* record, const void* request) {
    g_CommandEvtTrace = record;
    EvtCommand(record, request);
}

static void EvtData(const void* data, EvtTraceRecord* record, DWORD length, const char* label) {
    if (record->level < 4 || !data) return;
    EvtAppend(record, std::string("  Data [") + label + "]\n" + HexRows(data, length, kEvtRowPrefix, kEvtRowPrefix));
}

void EvtTraceDataSend(const void* data, EvtTraceRecord* record, DWORD length) { EvtData(data, record, length, "Send"); }
void EvtTraceDataSend2(const void* data, EvtTraceRecord* record, DWORD length) { EvtData(data, record, length, "Send"); }
void EvtTraceDataReceive(const void* data, EvtTraceRecord* record, DWORD length) {
    EvtData(data, record, length, "Receive");
}

void EvtTraceStatus(const void* request, EvtTraceRecord* record, BYTE status) {
    if (record->level == 0) return;
    const SRB_ExecSCSICmd* srb = AsSrb(request);
    EvtLine(record, Format("  Status = %u", status));
    // Sense data is added at any level above 0, while the file trace needs level 2 for it, so even
    // the shortest failure report shows the cause.
    if (status != plat::aspi::SS_COMP && !IsReset(srb)) {
        size_t n = srb->SRB_SenseLen;
        if (n > sizeof srb->SenseArea) n = sizeof srb->SenseArea;
        EvtAppend(record, "  Sense:\n" + HexRows(srb->SenseArea, n, kEvtRowPrefix, kEvtRowPrefix));
    }
    if (record->level >= 5) {
        EvtLine(record, Format("            TickTime1 : %lums", static_cast<unsigned long>(record->commandTick)));
        EvtLine(record, Format("            TickTime2 : %lums", static_cast<unsigned long>(plat::GetTickCount())));
    }
}

void EvtTraceAppend(EvtTraceRecord* record, const char* text) {
    if (record->level == 0 || !text) return;
    EvtAppend(record, text);
}

// Ends the text begun by EvtTraceCommand. Level 1 reports failed commands only; level 2 and above
// report successful ones too, under a different event id. An empty text is not reported.
void EvtTraceEnd(EvtTraceRecord* record, bool failed) {
    if (record->used > 0) {
        if (failed && record->level >= 1)
            ReportTraceText(record->text, kEventCommandFailed);
        else if (!failed && record->level >= 2)
            ReportTraceText(record->text, kEventCommandSucceeded);
    }
    record->used = 0;
    record->text[0] = '\0';
    // Back to the ordinary record, so a status traced without a preceding command does not land in
    // the record of the last one.
    g_CommandEvtTrace = &g_EvtTrace;
}

// Both execute methods of CAspi32 come through here when a request has ended. The command must
// have been traced first, or its status is added to whatever record is currently selected.
void TraceRequestDone(const void* request, BYTE status) {
    FileTraceStatus(request, &g_FileTrace, status);
    EvtTraceStatus(request, g_CommandEvtTrace ? g_CommandEvtTrace : &g_EvtTrace, status);
}

BOOL ReportTraceText(const char* text, DWORD id) { return ReportTraceEvent(id, text); }

// Reports at once and leaves the record's gathered text alone; the record supplies only the level.
void TraceCallEvent(EvtTraceRecord* record, DWORD error, DWORD module, DWORD position) {
    if (!record || record->level == 0) return;
    char text[64];
    // The printed order differs from the parameter order: error 5, module 0x10 and position 0x2A
    // give "[Trace] : 00000010-0000002a-00000005", 36 characters and well within the buffer.
    std::snprintf(text, sizeof text, "[Trace] : %08x-%08x-%08x", module, position, error);
    ReportTraceEvent(kEventTraceCall, text);
}

namespace {
char g_lastDebugText[256];
}

void TransportDebugText(const char* text) {
    if (!text) return;
    // The kept copy is cut at 255 characters, while the error stream below gets the whole text.
    std::snprintf(g_lastDebugText, sizeof g_lastDebugText, "%s", text);
    if (std::getenv("KORVANE_DEBUG_OUTPUT")) std::fputs(text, stderr);
}

// Points at the static buffer itself, so the next TransportDebugText call changes what the caller
// sees; copy the text to keep it. It is an empty string before the first call.
const char* LastTransportDebugText() { return g_lastDebugText; }
