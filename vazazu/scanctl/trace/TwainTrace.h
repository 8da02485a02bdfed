// The TWAIN trace log of scanctl: two writers, both off (level 0) unless the
// registry switches them on. The file writer appends text to the file named
// by "File" of HKEY_USERS\.DEFAULT\SOFTWARE\Korvane\onxvazazu\Log; the event
// writer collects the text of one call and reports it to the event log
// (source "Kvrtwain") by the level of HKLM\SOFTWARE\Korvane\onxvazazu\Log2.
// Beside the triplets they write report lines and trace points, and the read
// count is kept in the registry value "TransferCount".
#pragma once

#include "platform/twain/TwainTypes.h"

#include <cstdint>
#include <string>

struct TripletRecord;

// The file writer's state (one per process).
struct FileTraceRecord {
    uint16_t level = 0;
    char fileName[260] = {};
    std::string text;  // the text being built for the next write
    uint16_t created = 0;
    int32_t handle = -1;
    int32_t firstUse = 1;
    uint32_t startTick = 0;
    uint32_t tick = 0;
};

// The event writer's state (one per process).
struct EventTraceRecord {
    uint16_t level = 0;
    std::string text;  // the text of the call being traced
    int32_t firstUse = 1;
};

FileTraceRecord& FileTrace();
EventTraceRecord& EventTrace();

// Reads both writers' settings once per process (the first trace call does
// it too); afterwards the levels and the file name are fixed.
void EnsureTraceSettings();
// The file writer's level and file name, and the event writer's level (what
// the support library is told with SC_SaveLoggingInfo and SC_SaveLoggingInfoEvt).
uint16_t FileTraceLevel();
const char* FileTraceName();
uint16_t EventTraceLevel();

// The first banner lines: the module's file version and the start time
// ("Log Start  : " with the ctime text; the event form adds a line end).
std::string BannerHead(bool eventForm);

// One triplet, by the file writer and by the event writer.
void TraceTripletToLog(const TripletRecord& triplet, TW_UINT16 returnCode);
void TraceTripletToLog2(TW_UINT16 returnCode, EventTraceRecord& record, const TripletRecord& triplet);
// The result line after the handler.
void TraceResultToLog(TW_UINT16 returnCode);
void TraceResultToLog2(TW_UINT16 returnCode, EventTraceRecord& record);

// The event text of the last traced call (the dispatcher's event-log insertion string).
const std::string& LastEventText();

// A trace point: "[Trace] : %08x-%08x-%08x" (module, location, value) as
// event-log entry 0x4002012C. Callers call it only at event level 1 or more.
void TraceIdentityStamp(uint32_t location, uint32_t module, uint32_t value);

// Report lines.
void TraceSkewDegree(int hardware, double angle);
void TraceSkewDegree2(int hardware, double angle);
void TraceProtocolVersion(uint16_t dllMajor, uint16_t dllMinor);
void TraceJamAndReadCount();
// A report line of the file writer only (written when its level is not 0).
void TraceFileReport(const std::string& line);

// Counters: pages transferred (kept in the registry between openings) and
// paper jams since MSG_OPENDS.
extern uint32_t ReadCount;
extern uint16_t JamCount;
uint32_t ReadTransferCount();
void SaveTransferCount();

// The container line of a capability dump: twelve spaces then the container
// name ("Container: TWON_ONEVALUE\n" ...), or "Unknown container [0x%X]\n".
void TraceContainerType(std::string& text, TW_UINT16 containerType, bool indent = true);

// Writes an event-log entry with one insertion text (event source "Kvrtwain").
void ReportTraceEvent(uint32_t eventId, const std::string& text);

