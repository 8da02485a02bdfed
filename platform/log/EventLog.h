// The Windows event log: event sources report entries that are appended, one
// line each, to a log file under the state root (eventlog/Application.evt),
// and a reader gives the entries back to tools and tests. Several processes
// can report at once; a record is never interleaved with another.
#pragma once

#include "platform/base/Api.h"
#include "platform/base/Types.h"

#include <string>
#include <string_view>
#include <vector>

namespace plat {

using HANDLE = void*;

// Entry types.
inline constexpr WORD EVENTLOG_SUCCESS = 0x0000;
inline constexpr WORD EVENTLOG_ERROR_TYPE = 0x0001;
inline constexpr WORD EVENTLOG_WARNING_TYPE = 0x0002;
inline constexpr WORD EVENTLOG_INFORMATION_TYPE = 0x0004;
inline constexpr WORD EVENTLOG_AUDIT_SUCCESS = 0x0008;
inline constexpr WORD EVENTLOG_AUDIT_FAILURE = 0x0010;

// Opens an event source on the local machine (server null or empty) and
// returns its handle. Null on failure: ERROR_INVALID_PARAMETER for a missing
// source name, ERROR_NOT_SUPPORTED for a remote server.
PLAT_API HANDLE RegisterEventSourceA(const char* server, const char* sourceName);
PLAT_API HANDLE RegisterEventSourceW(const WCHAR* server, const WCHAR* sourceName);
inline HANDLE RegisterEventSource(const char* server, const char* sourceName) {
    return RegisterEventSourceA(server, sourceName);
}
inline HANDLE RegisterEventSource(const WCHAR* server, const WCHAR* sourceName) {
    return RegisterEventSourceW(server, sourceName);
}

// Writes one entry: type, category, event id, the insertion strings and the
// raw data (userSid is accepted and not recorded). FALSE on failure:
// ERROR_INVALID_HANDLE for a handle that is not an open source,
// ERROR_INVALID_PARAMETER for an unknown type or a missing string or data
// pointer, or the error of the file write.
PLAT_API BOOL ReportEventA(HANDLE source, WORD type, WORD category, DWORD eventId, const void* userSid,
                           WORD numStrings, DWORD dataSize, const char* const* strings, const void* rawData);
PLAT_API BOOL ReportEventW(HANDLE source, WORD type, WORD category, DWORD eventId, const void* userSid,
                           WORD numStrings, DWORD dataSize, const WCHAR* const* strings, const void* rawData);
inline BOOL ReportEvent(HANDLE source, WORD type, WORD category, DWORD eventId, const void* userSid,
                        WORD numStrings, DWORD dataSize, const char* const* strings, const void* rawData) {
    return ReportEventA(source, type, category, eventId, userSid, numStrings, dataSize, strings, rawData);
}
inline BOOL ReportEvent(HANDLE source, WORD type, WORD category, DWORD eventId, const void* userSid,
                        WORD numStrings, DWORD dataSize, const WCHAR* const* strings, const void* rawData) {
    return ReportEventW(source, type, category, eventId, userSid, numStrings, dataSize, strings, rawData);
}

// Closes an event source. FALSE with ERROR_INVALID_HANDLE when it is not open.
PLAT_API BOOL DeregisterEventSource(HANDLE source);

// One entry as the reader gives it back.
struct EventLogRecord {
    DWORD recordNumber = 0;      // 1 for the oldest entry of the file
    std::string timeWritten;     // UTC, "2024-05-01T12:34:56.789Z"
    DWORD processId = 0;
    std::string source;
    WORD eventType = 0;
    WORD category = 0;
    DWORD eventId = 0;
    std::vector<std::string> strings;  // UTF-8
    std::vector<uint8_t> data;
};

// The file that holds a log ("Application": every source writes there).
// "" when the state folder cannot be created.
PLAT_API std::string EventLogPath(std::string_view logName = "Application");

// Every entry of a log, oldest first; empty when the log does not exist.
// Lines that are not whole records are skipped.
PLAT_API std::vector<EventLogRecord> ReadEventLog(std::string_view logName = "Application");

}  // namespace plat
