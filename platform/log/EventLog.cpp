/*
 * Records events from registered sources as tab-separated lines in a log file under the state
 * folder, and reads them back. The A and W entry points check their arguments, turn the text into
 * std::string and share Register and Report, so both kinds produce the same records. A handle is
 * only a key into a mutex-guarded table of source names; Report looks the name up, builds the
 * whole line and appends it. ParseRecord mirrors the layout Report writes, so a change to one
 * needs the same change in the other.
 */
#include "platform/log/EventLog.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/log/LogFile.h"

#include <unistd.h>

#include <map>
#include <mutex>

namespace plat {

using namespace log_detail;

namespace {

constexpr std::string_view kRecordTag = "EVT1";
// The strings follow these fields and one data field closes the record, so even an event without
// strings or data has nine fields.
constexpr size_t kFixedFields = 8;  // tag, time, pid, source, type, category, id, string count

// Open event sources by handle. Handles are never reused.
struct SourceTable {
    std::mutex lock;
    std::map<uintptr_t, std::string> sources;
    uintptr_t next = 1;
};

// Made on first use and never deleted, so sources can still be looked up while static objects are
// being destroyed.
SourceTable& Sources() {
    static SourceTable* table = new SourceTable;  // used until the process ends
    return *table;
}

// Copies the name out under the lock. An event being reported keeps its source name even if
// another thread deregisters the handle meanwhile.
bool SourceName(HANDLE h, std::string* name) {
    SourceTable& t = Sources();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.sources.find(reinterpret_cast<uintptr_t>(h));
    if (it == t.sources.end()) return false;
    *name = it->second;
    return true;
}

// Compares the whole value, not single bits, so two types combined into one are refused.
bool KnownType(WORD type) {
    static constexpr WORD kTypes[] = {EVENTLOG_SUCCESS, EVENTLOG_ERROR_TYPE, EVENTLOG_WARNING_TYPE,
                                      EVENTLOG_INFORMATION_TYPE, EVENTLOG_AUDIT_SUCCESS, EVENTLOG_AUDIT_FAILURE};
    for (WORD t : kTypes)
        if (t == type) return true;
    return false;
}

HANDLE Register(bool remote, const std::string& source) {
    if (remote) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    if (source.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    SourceTable& t = Sources();
    std::lock_guard<std::mutex> guard(t.lock);
    // The counter sits above four fixed low bits: the first handle is (1 << 4) | 0xE = 0x1E, the
    // second 0x2E.
    const uintptr_t id = (t.next++ << 4) | 0xE;  // never null, never an aligned pointer
    t.sources.emplace(id, source);
    return reinterpret_cast<HANDLE>(id);
}

// Expects arguments that CheckReport has passed. The handle is looked up only here, so when both
// the arguments and the handle are bad, the caller sees the argument error.
BOOL Report(HANDLE h, WORD type, WORD category, DWORD eventId, const std::vector<std::string>& strings,
            DWORD dataSize, const void* rawData) {
    std::string source;
    if (!SourceName(h, &source)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    char head[96];
    std::snprintf(head, sizeof head, "\t%u\t", static_cast<unsigned>(::getpid()));
    std::string line = std::string(kRecordTag) + "\t" + NowUtcText() + head + EscapeField(source);
    // The buffer can be used again because its first text has already been copied into line. The
    // event id is written in hex and the other numbers in decimal, as ParseRecord expects.
    std::snprintf(head, sizeof head, "\t%u\t%u\t0x%08X\t%zu", type, category, eventId, strings.size());
    line += head;
    for (const auto& s : strings) line.append("\t").append(EscapeField(s));
    // Written even when there is no data, since the reader takes the last field as the data. A
    // null pointer is passed on with size 0.
    line.append("\t").append(HexEncode(rawData, rawData ? dataSize : 0)).append("\n");

    const DWORD err = AppendLine(EventLogPath(), line);
    if (err != ERROR_SUCCESS) {
        SetLastError(err);
        return FALSE;
    }
    return TRUE;
}

// Has to run before the strings are read, as it refuses a null array with a non-zero count. A null
// array with count 0 is fine, and so is null data of size 0.
bool CheckReport(WORD type, WORD numStrings, const void* strings, DWORD dataSize, const void* rawData) {
    if (!KnownType(type) || (numStrings > 0 && !strings) || (dataSize > 0 && !rawData)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

// An empty name, a single dot and two backslashes with a dot all mean this machine; any other name
// counts as remote, even this machine's own.
bool IsRemote(const std::string& server) { return !server.empty() && server != "." && server != "\\\\."; }

bool ParseRecord(const std::vector<std::string_view>& f, EventLogRecord* r) {
    if (f.size() < kFixedFields + 1 || f[0] != kRecordTag) return false;
    uint64_t pid, type, category, id, count;
    if (!ParseUnsigned(f[2], &pid) || !ParseUnsigned(f[4], &type) || !ParseUnsigned(f[5], &category) ||
        !ParseUnsigned(f[6], &id, 16) || !ParseUnsigned(f[7], &count))
        return false;
    // Eight fixed fields, the strings and the data: a record with two strings must have 11 fields.
    // The test comes before the resize below, so a damaged count cannot cause a huge allocation.
    if (f.size() != kFixedFields + count + 1) return false;
    r->timeWritten = std::string(f[1]);
    r->processId = static_cast<DWORD>(pid);
    r->eventType = static_cast<WORD>(type);
    r->category = static_cast<WORD>(category);
    r->eventId = static_cast<DWORD>(id);
    if (!UnescapeField(f[3], &r->source)) return false;
    r->strings.resize(count);
    for (size_t i = 0; i < count; ++i)
        if (!UnescapeField(f[kFixedFields + i], &r->strings[i])) return false;
    // Undoes the hex of the closing field. False here, as at the steps above, leaves the record
    // half filled, and ReadEventLog drops it.
    return HexDecode(f.back(), &r->data);
}

}  // namespace

// A null server means the local machine. A null source name becomes an empty one, which Register
// refuses with ERROR_INVALID_PARAMETER.
HANDLE RegisterEventSourceA(const char* server, const char* sourceName) {
    return Register(IsRemote(server ? server : ""), sourceName ? sourceName : "");
}

HANDLE RegisterEventSourceW(const WCHAR* server, const WCHAR* sourceName) {
    // Null is tested before the length is taken. After the conversion to UTF-8, a source
    // registered here is stored just as one from the A variant.
    const std::string s = server ? Utf16ToUtf8(std::u16string_view(server, Utf16Length(server))) : "";
    const std::string n = sourceName ? Utf16ToUtf8(std::u16string_view(sourceName, Utf16Length(sourceName))) : "";
    return Register(IsRemote(s), n);
}

// The user SID is accepted but not recorded.
BOOL ReportEventA(HANDLE source, WORD type, WORD category, DWORD eventId, const void* /*userSid*/,
                  WORD numStrings, DWORD dataSize, const char* const* strings, const void* rawData) {
    if (!CheckReport(type, numStrings, strings, dataSize, rawData)) return FALSE;
    std::vector<std::string> texts;
    // All strings are collected before anything is written, so one null entry refuses the whole
    // event and leaves no partial record.
    for (WORD i = 0; i < numStrings; ++i) {
        if (!strings[i]) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        texts.emplace_back(strings[i]);
    }
    return Report(source, type, category, eventId, texts, dataSize, rawData);
}

BOOL ReportEventW(HANDLE source, WORD type, WORD category, DWORD eventId, const void* /*userSid*/,
                  WORD numStrings, DWORD dataSize, const WCHAR* const* strings, const void* rawData) {
    if (!CheckReport(type, numStrings, strings, dataSize, rawData)) return FALSE;
    std::vector<std::string> texts;
    for (WORD i = 0; i < numStrings; ++i) {
        if (!strings[i]) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // The only difference from ReportEventA: each string is converted to UTF-8 before it
        // reaches Report.
        texts.push_back(Utf16ToUtf8(std::u16string_view(strings[i], Utf16Length(strings[i]))));
    }
    return Report(source, type, category, eventId, texts, dataSize, rawData);
}

// A second call with the same handle fails with ERROR_INVALID_HANDLE, because the first one
// removed the entry.
BOOL DeregisterEventSource(HANDLE source) {
    SourceTable& t = Sources();
    std::lock_guard<std::mutex> guard(t.lock);
    if (t.sources.erase(reinterpret_cast<uintptr_t>(source)) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// A log must lie directly in the folder: "App" becomes App.evt, while "a/b" gives an empty path
// even though it would stay inside. The empty path also stands for a state folder that is not
// available.
std::string EventLogPath(std::string_view logName) {
    const std::string folder = StateFolder("eventlog");
    if (folder.empty() || !IsContainedRelativePath(logName) || logName.find('/') != std::string_view::npos)
        return {};
    return JoinPath(folder, std::string(logName) + ".evt");
}

std::vector<EventLogRecord> ReadEventLog(std::string_view logName) {
    const std::string path = EventLogPath(logName);
    if (path.empty()) return {};
    const std::string content = ReadWholeFile(path);
    std::vector<EventLogRecord> records;
    for (const auto& fields : SplitLines(content)) {
        EventLogRecord r;
        if (!ParseRecord(fields, &r)) continue;
        // Numbers are not stored in the file but counted over the records that parse. If the
        // second of three lines is damaged, the other two become records 1 and 2.
        r.recordNumber = static_cast<DWORD>(records.size() + 1);
        records.push_back(std::move(r));
    }
    return records;
}

}  // namespace plat
