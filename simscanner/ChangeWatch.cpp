#include "simscanner/ChangeWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace simscanner {
namespace {

// A state file is written through its mapping, which raises no event; any
// event on it comes from a write, a truncation or a replacement by someone
// else. (A close after writing is left out: mapping the file raises it.)
constexpr uint32_t kStateEvents = IN_CREATE | IN_MODIFY | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_DELETE_SELF |
                                  IN_MOVE_SELF;
// A settings file is also looked at again once its writer closes it.
constexpr uint32_t kSettingsEvents = kStateEvents | IN_CLOSE_WRITE;

bool NameIs(const inotify_event* e, const char* name) {
    return e->len > 0 && std::strcmp(e->name, name) == 0;  // the name is NUL-padded to len
}

}  // namespace

ChangeWatch::~ChangeWatch() { Stop(); }

bool ChangeWatch::Start(const std::string& simFolder) {
    Stop();
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return false;
    simWatch_ = ::inotify_add_watch(fd_, simFolder.c_str(), kSettingsEvents | IN_ONLYDIR);
    if (simWatch_ < 0) {
        Stop();
        return false;
    }
    return true;
}

void ChangeWatch::Stop() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    simWatch_ = -1;
    deviceWatches_.clear();
}

void ChangeWatch::AddDeviceFolder(const std::string& path, const std::string& name) {
    if (fd_ < 0) return;
    int wd = ::inotify_add_watch(fd_, path.c_str(), kStateEvents | IN_ONLYDIR);
    if (wd >= 0) deviceWatches_[wd] = name;
}

bool ChangeWatch::WatchesDeviceFolder(const std::string& name) const {
    for (const auto& [wd, n] : deviceWatches_)
        if (n == name) return true;
    return false;
}

unsigned ChangeWatch::Poll(std::vector<std::string>& stateChanged) {
    if (fd_ < 0) return kDevicesIni | kControlIni;
    unsigned changes = 0;
    alignas(inotify_event) char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // EAGAIN: nothing more
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            if (e->mask & IN_Q_OVERFLOW) {
                changes |= kLost;
            } else if (e->wd == simWatch_) {
                if (e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) changes |= kLost;
                if (NameIs(e, "devices.ini")) changes |= kDevicesIni;
                if (NameIs(e, "control.ini")) changes |= kControlIni;
            } else if (auto it = deviceWatches_.find(e->wd); it != deviceWatches_.end()) {
                if (NameIs(e, "state.bin") || (e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)))
                    stateChanged.push_back(it->second);
                if (e->mask & IN_IGNORED) deviceWatches_.erase(it);
            }
        }
    }
    if (changes & kLost) {
        // Nothing reported can be trusted now; the caller starts the watch again.
        changes |= kDevicesIni | kControlIni;
        for (const auto& [wd, name] : deviceWatches_) stateChanged.push_back(name);
    }
    return changes;
}

}  // namespace simscanner
