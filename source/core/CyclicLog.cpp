// The cyclic log through onxDLog, and the state of that library.
#include "source/core/CyclicLog.h"

#include "platform/base/Paths.h"
#include "platform/module/Module.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace twsource {
namespace {

using StartLogServerProc = int (*)();
using EndLogServerProc = void (*)();
using OutputLogProc = int (*)(std::uint32_t, std::uint32_t, std::uint32_t, ...);

constexpr int kValueDword = 4;
constexpr int kValueText = 256;

// The library and its three entry points (process-wide).
struct LogLibrary {
    // A plain std::mutex, so a function that holds it must not call another one here that takes
    // it, such as Write or isLogServerRunning.
    std::mutex lock;
    plat::HMODULE module = nullptr;
    // Set only after the server has answered its start with a non-zero value, so a non-null
    // pointer doubles as the "running" flag.
    StartLogServerProc start = nullptr;
    EndLogServerProc end = nullptr;
    OutputLogProc output = nullptr;
};

LogLibrary& Library() {
    // Built on the first call, which C++ makes thread-safe, so logging does not depend on the
    // order in which static objects are initialised.
    static LogLibrary lib;
    return lib;
}

// Writes one event while the server runs. The lock is held during the call
// so that no other thread frees the library under it.
template <typename... Values>
void Write(std::uint32_t event, Values... values) {
    // Variadic arguments carry no types, so callers put a size before each value.
    // outputEdCyclicLog(0x3EB, 0) becomes output(0x3EB, 0, 0, 4, 0, 0), where the last 0 ends the
    // list. Without a running server the event is dropped.
    LogLibrary& lib = Library();
    std::lock_guard<std::mutex> guard(lib.lock);
    if (lib.start && lib.output) lib.output(event, 0, 0, values..., 0);
}

struct MsgName {
    TW_UINT16 msg;
    const char* name;
};

// The MSGs whose capability operations the cyclic log records.
constexpr MsgName kLoggedMsgs[] = {
    {MSG_GET, "MSG_GET"},
    {MSG_GETCURRENT, "MSG_GETCURRENT"},
    {MSG_GETDEFAULT, "MSG_GETDEFAULT"},
    {MSG_SET, "MSG_SET"},
    {MSG_RESET, "MSG_RESET"},
    {MSG_QUERYSUPPORT, "MSG_QUERYSUPPORT"},
    {MSG_SETCONSTRAINT, "MSG_SETCONSTRAINT"},
    {MSG_RESETALL, "MSG_RESETALL"},
};

}  // namespace

bool StartLogServerLibrary(const std::string& folder) {
    LogLibrary& lib = Library();
    std::lock_guard<std::mutex> guard(lib.lock);
    // A running server is kept as it is, and folder is then ignored.
    if (lib.start) return true;
    if (!lib.module) {
        std::string dir = folder.empty() ? plat::ThisModuleFolder() : folder;
        std::string path = plat::JoinPath(dir, "onxDLog.dll");
        lib.module = plat::LoadLibraryExA(path.c_str(), nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!lib.module) return false;
    }
    lib.end = reinterpret_cast<EndLogServerProc>(plat::GetProcAddress(lib.module, "EndLogServer"));
    auto start = reinterpret_cast<StartLogServerProc>(plat::GetProcAddress(lib.module, "StartLogServer"));
    // Both the start and the end entry must exist before start() runs, so a server that was
    // started can also be ended.
    if (!lib.end || !start || start() == 0) {
        // Not running: the next call without an object tries again.
        plat::FreeLibrary(lib.module);
        lib.module = nullptr;
        lib.end = nullptr;
        return false;
    }
    lib.start = start;
    // This entry is not part of the check above. If it is null the function still returns true,
    // and Write drops its events.
    lib.output = reinterpret_cast<OutputLogProc>(plat::GetProcAddress(lib.module, "onxDCmnOutputLog"));
    return true;
}

void EndLogServerLibrary() {
    LogLibrary& lib = Library();
    std::lock_guard<std::mutex> guard(lib.lock);
    if (!lib.module) return;
    // The server ends before the library is freed, because the code of end() lives in that
    // library.
    if (lib.start && lib.end) lib.end();
    plat::FreeLibrary(lib.module);
    lib.module = nullptr;
    lib.start = nullptr;
    lib.end = nullptr;
    lib.output = nullptr;
}

bool isLogServerRunning() {
    LogLibrary& lib = Library();
    std::lock_guard<std::mutex> guard(lib.lock);
    return lib.start != nullptr;
}

bool isLogLibraryLoaded() {
    LogLibrary& lib = Library();
    std::lock_guard<std::mutex> guard(lib.lock);
    return lib.module != nullptr;
}

void outputStCyclicLog(std::uint32_t event) { Write(event); }

void outputEdCyclicLog(std::uint32_t event, int result) { Write(event, kValueDword, result); }

void outputErrCodeCyclicLog(std::uint32_t event, int value1, int value2, int value3) {
    Write(event, kValueDword, value1, kValueDword, value2, kValueDword, value3);
}

void capCyclicLog(std::uint32_t event, TW_UINT16 msg, const TW_CAPABILITY* capability, int callMode) {
    if (callMode != 0 || !capability) return;
    for (const auto& m : kLoggedMsgs) {
        // Any MSG outside the table falls through the loop and writes nothing. MSG_SET, for
        // example, gives the pairs (256, "MSG_SET") and (4, Cap).
        if (m.msg != msg) continue;
        Write(event, kValueText, m.name, kValueDword, static_cast<unsigned int>(capability->Cap));
        return;
    }
}

int formatText256(char (&buffer)[256], const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof(buffer), format ? format : "", args);
    va_end(args);
    if (n < 0) {
        buffer[0] = '\0';
        return 0;
    }
    // vsnprintf returns the length the whole text would have had. A text of 300 characters is cut,
    // and 255 is returned, the count without the terminator.
    return n < static_cast<int>(sizeof(buffer)) ? n : static_cast<int>(sizeof(buffer)) - 1;
}

int formatText32(char (&buffer)[32], const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof(buffer), format ? format : "", args);
    va_end(args);
    if (n < 0) {
        buffer[0] = '\0';
        return 0;
    }
    // The same clamp for the small buffer: 40 characters wanted gives 31 returned.
    return n < static_cast<int>(sizeof(buffer)) ? n : static_cast<int>(sizeof(buffer)) - 1;
}

}  // namespace twsource
