// The command trace of the support library: every SCSI command can be
// traced to a text file (the file trace) and to the event log (the event
// trace), each by its own level, and failure positions are reported as short
// event-log entries under the source "Kvrtwain". The records are
// process-wide and unlocked: callers run under the library's command mutex.
#pragma once

#include "platform/aspi/Aspi.h"
#include "platform/base/Types.h"
#include "modelsupport/tamorcap/transport/EventLogSource.h"

// Event ids: the top two bits give the event type.
inline constexpr DWORD kEventCommandSucceeded = 0x400200C8;
inline constexpr DWORD kEventCommandFailed = 0x800200C8;
inline constexpr DWORD kEventTraceCall = 0x4002002C;
inline constexpr DWORD kEventTraceCallAlt = 0x4002012C;

// Module codes of TraceCallEvent.
inline constexpr DWORD kTraceModuleStiOpen = 0x10000000;
inline constexpr DWORD kTraceModuleStiCommand = 0x10000001;
inline constexpr DWORD kTraceModuleExports = 0x10000002;
inline constexpr DWORD kTraceModuleOperation = 0x10000003;
inline constexpr DWORD kTraceModuleCommand = 0x10000004;
inline constexpr DWORD kTraceModuleCapability = 0x10000005;

inline constexpr size_t kFileTraceNameChars = 260;
inline constexpr size_t kEvtTraceTextBytes = 33280;

// The file trace (one per process).
struct FileTraceRecord {
    WORD level = 0;                       // 0 = off
    char fileName[kFileTraceNameChars] = "Kvrtw32.log";
    char line[1024] = {};                 // line buffer
    int handle = -1;                      // -1 when closed
    BOOL configured = 0;
    DWORD initTick = 0;
    DWORD commandTick = 0;
    // The path built at the first write ("" until then).
    char path[kFileTraceNameChars + 8] = {};
    BOOL created = 0;                     // the file was emptied in this process
};

// The event trace (one for ordinary commands, one for endorser commands).
struct EvtTraceRecord {
    WORD level = 0;                       // 0 = off
    char text[kEvtTraceTextBytes] = {};   // the lines of one command
    size_t used = 0;
    DWORD commandTick = 0;
};

extern FileTraceRecord g_FileTrace;
extern EvtTraceRecord g_EvtTrace;
extern EvtTraceRecord g_EvtTrace2;

using TraceSrb = plat::aspi::SRB_ExecSCSICmd;

// Sets both records to level 0 with their initial values.
void FileTraceInit(FileTraceRecord* record);
void EvtTraceInit(EvtTraceRecord* record);

// Copies the trace file name (at most 259 characters) and level, marks the
// record configured. A null name keeps the current one.
void FileTraceConfigure(FileTraceRecord* record, const char* fileName, WORD level);

// The command line(s) before a command. A reset request (SRB_Cmd 4) is
// traced as "Reset Device" with its address.
void FileTraceCommand(FileTraceRecord* record, const void* request);
void EvtTraceCommand(EvtTraceRecord* record, const void* request);
void EvtTraceCommand2(EvtTraceRecord* record, const void* request);

// Data lines after a send or a receive.
void FileTraceDataSend(const void* data, FileTraceRecord* record, DWORD length);
void FileTraceDataReceive(const void* data, FileTraceRecord* record, DWORD length);
void EvtTraceDataSend(const void* data, EvtTraceRecord* record, DWORD length);
void EvtTraceDataSend2(const void* data, EvtTraceRecord* record, DWORD length);
void EvtTraceDataReceive(const void* data, EvtTraceRecord* record, DWORD length);

// Status lines after completion (and the sense bytes when the status is not 1).
void FileTraceStatus(const void* request, FileTraceRecord* record, BYTE status);
void EvtTraceStatus(const void* request, EvtTraceRecord* record, BYTE status);

// Writes the record's collected text as one event: id 0x800200C8 when the
// command failed and the level is 1 or more, 0x400200C8 when it succeeded
// and the level is 2 or more; then empties the text. The next status step
// goes to the ordinary record until a command names another.
void EvtTraceEnd(EvtTraceRecord* record, bool failed);

// Appends one free line to the event trace text (used by the transports for
// their own records, e.g. read-data counts).
void EvtTraceAppend(EvtTraceRecord* record, const char* text);

// Writes an event-trace text as one event with the given id.
BOOL ReportTraceText(const char* text, DWORD id);

// Reports "[Trace] : %08x-%08x-%08x" (module, position, error) as event
// 0x4002002C when the record's level is not 0.
void TraceCallEvent(EvtTraceRecord* record, DWORD error, DWORD module, DWORD position);

// Appends a text to the trace file (creating and emptying it at the first
// write of the process). A file that cannot be opened loses the text.
void FileTraceWrite(FileTraceRecord* record, const char* text);

// The status step of a completed request (the transports call this): the
// file trace, and the event record that the command was traced into by
// EvtTraceCommand or EvtTraceCommand2 (the ordinary record when none was).
void TraceRequestDone(const void* request, BYTE status);

// Debug output of the transports (where Windows code calls
// OutputDebugString): kept as the process's last debug text, and written to
// standard error when KORVANE_DEBUG_OUTPUT is set.
void TransportDebugText(const char* text);
const char* LastTransportDebugText();
