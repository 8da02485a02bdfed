/*
 * Tries a connection to an X server through libxcb and remembers the verdict, and separately sets
 * up the environment for widgets. The library is resolved at run time, on the first question that
 * has no stored answer. Verdicts are keyed by the exact display string, so a server that starts or
 * stops later does not change them.
 */
#include "platform/ui/DisplayCheck.h"
#include "platform/ui/Widgets.h"

#include "platform/base/Paths.h"

#include <QLoggingCategory>
#include <QString>

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <mutex>

namespace plat {

namespace {

// The three calls of libxcb the check needs, by name.
struct Xcb {
    void* (*connect)(const char*, int*) = nullptr;
    int (*hasError)(void*) = nullptr;
    void (*disconnect)(void*) = nullptr;
    bool loaded = false;
};

const Xcb& XcbCalls() {
    // Runs once, even with several threads arriving together; a failed load is not retried.
    static const Xcb calls = [] {
        Xcb x;
        void* lib = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return x;
        x.connect = reinterpret_cast<void* (*)(const char*, int*)>(::dlsym(lib, "xcb_connect"));
        x.hasError = reinterpret_cast<int (*)(void*)>(::dlsym(lib, "xcb_connection_has_error"));
        x.disconnect = reinterpret_cast<void (*)(void*)>(::dlsym(lib, "xcb_disconnect"));
        x.loaded = x.connect && x.hasError && x.disconnect;
        return x;  // the library stays loaded for the process, as Qt keeps it
    }();
    return calls;
}

}  // namespace

bool X11DisplayAccepts(const char* display) {
    static std::mutex lock;
    static std::map<std::string, bool> answers;
    // Held during the connection attempt too, so concurrent callers wait and each display is
    // probed once.
    const std::lock_guard<std::mutex> hold(lock);
    const auto known = answers.find(display);
    if (known != answers.end()) return known->second;
    const Xcb& xcb = XcbCalls();
    bool accepted = true;
    if (xcb.loaded) {
        void* connection = xcb.connect(display, nullptr);
        // xcb_connect reports failure through an error state on a non-null object, which must
        // still be disconnected.
        accepted = connection != nullptr && xcb.hasError(connection) == 0;
        if (connection) xcb.disconnect(connection);
    }
    answers[display] = accepted;
    return accepted;
}

void PrepareWidgetProcess() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) {
        const std::string folder = StateFolder("run/xdg");
        // The variable is set only after the folder is restricted to its owner.
        if (!folder.empty() && ::chmod(folder.c_str(), 0700) == 0) ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 0);
    }
    // QT_LOGGING_RULES, when the user sets it, still wins over this rule.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.core.qmetaobject.connectslotsbyname=false"));
}

}  // namespace plat
