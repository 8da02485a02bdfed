/*
 * Keeps a process-wide table of registered providers and appends the events of enabled ones, as
 * tab-separated lines, to a file per GUID. A provider's state is read from its control file at
 * registration and later replaced by Broadcast, so EventWrite consults only the copy in memory.
 * The table's mutex guards both the entries and their state, and it is released before callbacks
 * run or an event is appended. Reading goes the other way: ReadTraceEvents splits the file into
 * fields and ParseEvent turns each line back into a record, so writer and parser must agree on the
 * field order.
 */
#include "platform/log/Etw.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/log/LogFile.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace plat {

using namespace log_detail;

namespace {

constexpr std::string_view kRecordTag = "ETW1";
constexpr size_t kFixedFields = 12;  // tag, time, pid, tid, id, version, channel, level, opcode, task, keyword, count

// What a session asked of a provider.
struct Enablement {
    bool enabled = false;
    UCHAR level = 0;
    ULONGLONG any = 0;
    ULONGLONG all = 0;
};

// One registration. The same GUID may be registered several times; each entry has its own handle,
// callback and copy of the state.
struct Provider {
    GUID guid{};
    PENABLECALLBACK callback = nullptr;
    void* context = nullptr;
    Enablement state;
};

// Handles count up from 0x1000 under the lock, so 0 is not handed out and an unregistered handle
// is not given to the next provider.
struct ProviderTable {
    std::mutex lock;
    std::map<REGHANDLE, Provider> providers;
    REGHANDLE next = 0x1000;
};

// Created on first use and never deleted, so code that runs during static destruction can still
// reach the table.
ProviderTable& Providers() {
    static ProviderTable* table = new ProviderTable;  // used until the process ends
    return *table;
}

std::string ControlPath(const GUID& g) {
    const std::string folder = StateFolder("eventlog/etw");
    return folder.empty() ? std::string() : JoinPath(folder, GuidToString(g) + ".enable");
}

// The control file holds "level any all" in decimal and hex.
Enablement ReadControl(const GUID& g) {
    // Stays disabled unless all three values parse, so a missing, empty or cut-off control file
    // means "off". The text "4 ff 1" gives level 4, any 0xff and all 0x1.
    Enablement e;
    const std::string text = ReadWholeFile(ControlPath(g));
    unsigned level = 0;
    unsigned long long any = 0, all = 0;
    if (std::sscanf(text.c_str(), "%u %llx %llx", &level, &any, &all) == 3) {
        e.enabled = true;
        e.level = static_cast<UCHAR>(level);
        e.any = any;
        e.all = all;
    }
    return e;
}

// Level 0 on either side skips the level test; otherwise a session level of 4 admits 1 to 4 and
// drops 5. Keyword 0 passes whatever the masks are. Any other keyword needs one bit of any and
// every bit of all: with any 0x6 and all 0x2, keyword 0x2 passes and 0x4 does not.
bool Matches(const Enablement& e, UCHAR level, ULONGLONG keyword) {
    if (!e.enabled) return false;
    if (e.level != 0 && level != 0 && level > e.level) return false;
    if (keyword == 0) return true;
    return (keyword & e.any) != 0 && (keyword & e.all) == e.all;
}

void Notify(const Provider& p) {
    if (!p.callback) return;
    const Enablement& e = p.state;
    p.callback(&p.guid, e.enabled ? EVENT_CONTROL_CODE_ENABLE_PROVIDER : EVENT_CONTROL_CODE_DISABLE_PROVIDER,
               e.level, e.any, e.all, nullptr, p.context);
}

// Tells this process's providers of a GUID their new state; callbacks run
// outside the lock, since they may write events.
void Broadcast(const GUID& g, const Enablement& e) {
    // Copies, so that the callbacks can run after the lock is released. The mutex is not
    // recursive, and a callback that wrote an event while it was held would deadlock.
    std::vector<Provider> toNotify;
    {
        ProviderTable& t = Providers();
        std::lock_guard<std::mutex> guard(t.lock);
        for (auto& [h, p] : t.providers) {
            if (!(p.guid == g)) continue;
            // Set before any callback runs, so events written from a callback are already judged
            // by the new state.
            p.state = e;
            toNotify.push_back(p);
        }
    }
    for (const auto& p : toNotify) Notify(p);
}

bool WriteControl(const GUID& g, const std::string& text) {
    const std::string path = ControlPath(g);
    if (path.empty()) return false;
    // Written beside and renamed over, so a reader sees the old or the new text.
    const std::string temp = path + "." + std::to_string(::getpid()) + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose comes first in the condition so that the file is closed on every path and a failed
    // flush is noticed. The rename happens only after a complete write; any failure removes the
    // temporary file and leaves the old control file in place.
    if (std::fclose(f) != 0 || !ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

// May leave the record partly filled when it returns false, so the caller must drop it then.
bool ParseEvent(const std::vector<std::string_view>& f, TraceEventRecord* r) {
    if (f.size() < kFixedFields || f[0] != kRecordTag) return false;
    uint64_t v[10];
    // v[0] to v[9] are fields 2 to 11. Index 8 is the keyword, the one number written in hex.
    for (int i = 0; i < 10; ++i)
        if (!ParseUnsigned(f[2 + i], &v[i], i == 8 ? 16 : 10)) return false;
    const uint64_t count = v[9];
    // The count must agree with the fields present, so a line with two payload fields has exactly
    // 14. Checking this before the resize below keeps a damaged count from asking for a huge
    // allocation.
    if (f.size() != kFixedFields + count) return false;
    r->time = std::string(f[1]);
    r->processId = static_cast<DWORD>(v[0]);
    r->threadId = static_cast<DWORD>(v[1]);
    r->descriptor.Id = static_cast<USHORT>(v[2]);
    r->descriptor.Version = static_cast<UCHAR>(v[3]);
    r->descriptor.Channel = static_cast<UCHAR>(v[4]);
    r->descriptor.Level = static_cast<UCHAR>(v[5]);
    r->descriptor.Opcode = static_cast<UCHAR>(v[6]);
    r->descriptor.Task = static_cast<USHORT>(v[7]);
    r->descriptor.Keyword = v[8];
    r->fields.resize(count);
    for (size_t i = 0; i < count; ++i)
        if (!HexDecode(f[kFixedFields + i], &r->fields[i])) return false;
    return true;
}

}  // namespace

ULONG EventRegister(const GUID* providerId, PENABLECALLBACK enableCallback, void* callbackContext,
                    REGHANDLE* regHandle) {
    if (!providerId || !regHandle) return ERROR_INVALID_PARAMETER;
    Provider p;
    p.guid = *providerId;
    p.callback = enableCallback;
    p.context = callbackContext;
    p.state = ReadControl(p.guid);
    {
        ProviderTable& t = Providers();
        std::lock_guard<std::mutex> guard(t.lock);
        *regHandle = t.next++;
        t.providers.emplace(*regHandle, p);
    }
    // By now the handle is stored and the entry is in the table, so the callback can already write
    // events. A provider that is not enabled gets no call here.
    if (p.state.enabled) Notify(p);
    return ERROR_SUCCESS;
}

ULONG EventUnregister(REGHANDLE regHandle) {
    ProviderTable& t = Providers();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.providers.erase(regHandle) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

BOOLEAN EventProviderEnabled(REGHANDLE regHandle, UCHAR level, ULONGLONG keyword) {
    ProviderTable& t = Providers();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.providers.find(regHandle);
    return it != t.providers.end() && Matches(it->second.state, level, keyword);
}

BOOLEAN EventEnabled(REGHANDLE regHandle, const EVENT_DESCRIPTOR* d) {
    return d && EventProviderEnabled(regHandle, d->Level, d->Keyword);
}

// The checks run in a fixed order: handle, arguments, payload size, and only then whether the
// provider is enabled. Bad arguments are thus reported even while tracing is off.
ULONG EventWrite(REGHANDLE regHandle, const EVENT_DESCRIPTOR* d, ULONG userDataCount,
                 const EVENT_DATA_DESCRIPTOR* userData) {
    GUID guid{};
    bool enabled = false;
    {
        ProviderTable& t = Providers();
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = t.providers.find(regHandle);
        if (it == t.providers.end()) return ERROR_INVALID_HANDLE;
        guid = it->second.guid;
        // A null descriptor counts as not enabled here and is refused just below, after the handle
        // has been checked.
        enabled = d && Matches(it->second.state, d->Level, d->Keyword);
    }
    if (!d || userDataCount > MAX_EVENT_DATA_DESCRIPTORS || (userDataCount > 0 && !userData))
        return ERROR_INVALID_PARAMETER;
    // 64 bits wide, so that 128 sizes of 32 bits each cannot overflow the sum.
    uint64_t total = 0;
    for (ULONG i = 0; i < userDataCount; ++i) {
        if (userData[i].Size > 0 && userData[i].Ptr == 0) return ERROR_INVALID_PARAMETER;
        total += userData[i].Size;
    }
    if (total > kMaxEventPayload) return ERROR_MORE_DATA;
    if (!enabled) return ERROR_SUCCESS;

    char head[160];
    // The order of these values is what ParseEvent expects. At their widest they take 73
    // characters, well within the buffer.
    std::snprintf(head, sizeof head, "\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t0x%016llX\t%u",
                  static_cast<unsigned>(::getpid()), static_cast<unsigned>(::gettid()), d->Id, d->Version,
                  d->Channel, d->Level, d->Opcode, d->Task, static_cast<unsigned long long>(d->Keyword),
                  userDataCount);
    std::string line = std::string(kRecordTag) + "\t" + NowUtcText() + head;
    // Each descriptor adds its tab even when its size is 0, so the number of fields always matches
    // the count in the head.
    for (ULONG i = 0; i < userDataCount; ++i) {
        line += '\t';
        line += HexEncode(reinterpret_cast<const void*>(static_cast<uintptr_t>(userData[i].Ptr)), userData[i].Size);
    }
    line += "\n";
    return AppendLine(TraceFilePath(guid), line);
}

bool EnableTraceProvider(const GUID& providerId, UCHAR level, ULONGLONG matchAnyKeyword,
                         ULONGLONG matchAllKeyword) {
    Enablement e;
    e.enabled = true;
    e.level = level;
    // Left at 0, the mask would make Matches refuse every event with a non-zero keyword, as no bit
    // could overlap.
    e.any = matchAnyKeyword ? matchAnyKeyword : ~0ull;  // no keyword asked for: every keyword
    e.all = matchAllKeyword;
    char text[80];
    std::snprintf(text, sizeof text, "%u %llx %llx\n", e.level, static_cast<unsigned long long>(e.any),
                  static_cast<unsigned long long>(e.all));
    // The file comes first: if it cannot be written, the registered providers keep their state and
    // get no callback.
    if (!WriteControl(providerId, text)) return false;
    Broadcast(providerId, e);
    return true;
}

// Having no control file is what "disabled" means to ReadControl. The result of the removal is not
// looked at, so disabling a provider that was never enabled also returns true.
bool DisableTraceProvider(const GUID& providerId) {
    const std::string path = ControlPath(providerId);
    if (path.empty()) return false;
    std::remove(path.c_str());
    Broadcast(providerId, Enablement{});
    return true;
}

std::string TraceFilePath(const GUID& providerId) {
    const std::string folder = StateFolder("eventlog/etw");
    return folder.empty() ? std::string() : JoinPath(folder, GuidToString(providerId) + ".etw");
}

std::vector<TraceEventRecord> ReadTraceEvents(const GUID& providerId) {
    const std::string path = TraceFilePath(providerId);
    if (path.empty()) return {};
    const std::string content = ReadWholeFile(path);
    std::vector<TraceEventRecord> events;
    // The fields are views, so content has to stay alive through the loop; ParseEvent copies what
    // it keeps. Lines it refuses are skipped without an error.
    for (const auto& fields : SplitLines(content)) {
        TraceEventRecord r;
        if (ParseEvent(fields, &r)) events.push_back(std::move(r));
    }
    return events;
}

}  // namespace plat
