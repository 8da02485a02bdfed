#include "platform/window/Window.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/kernel/IpcSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <stddef.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plat {

namespace {

using ipc::Deadline;
using ipc::Fd;

constexpr uint32_t kMagic = 0x4E57564B;  // "KVWN"
constexpr size_t kMaxName = 255;
// A sender that connected gets this long to deliver its record, so a stalled
// sender cannot hold the window.
constexpr DWORD kReceiveMs = 2000;
// How long a post waits while the window's queue is full.
constexpr DWORD kPostMs = 1000;

// Kinds of request besides WM_COPYDATA, WM_COMMAND and WM_ACTIVATE.
constexpr uint32_t kSent = 1;    // any other message, the sender waits
constexpr uint32_t kPosted = 2;  // any other message, the sender does not wait

struct Request {
    uint32_t magic;
    uint32_t message;  // WM_COPYDATA, WM_COMMAND, WM_ACTIVATE or any message
    uint32_t from;     // the sender's window, 0 for none
    uint32_t cbData;   // 0 but for WM_COPYDATA
    uint64_t dwData;   // WM_COMMAND and messages: wParam
    int64_t lParam;    // messages
    uint32_t kind;     // 0, kSent or kPosted
    uint32_t reserved;
};
struct Reply {
    uint32_t magic;
    uint32_t status;  // 0: handled
    int64_t result;
};
static_assert(sizeof(Request) == 40 && sizeof(Reply) == 16);

uint32_t ValueOf(HWND h) {
    const auto v = reinterpret_cast<uintptr_t>(h);
    return v > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(v);
}
HWND HandleOf(uint32_t v) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(v)); }

std::string EntryPath(const std::string& run, uint32_t value) {
    char name[16];
    std::snprintf(name, sizeof name, "wnd.%08x", value);
    return run + "/" + name;
}

// The window's socket: an abstract name derived from its registry file.
socklen_t AddressOf(const std::string& entryPath, sockaddr_un& addr) {
    const std::string name = "korvane.wnd." + ipc::HashHex(entryPath) + ipc::HashHex(entryPath + "\n");
    addr = sockaddr_un{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

// Whether a process holds the registry file open as its window.
bool Held(int fd) {
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

// Removes a registry file that no process holds (its process ended).
void RemoveIfUnheld(const std::string& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd && !Held(fd.get()) && ipc::SameFile(fd.get(), path)) ::unlink(path.c_str());
}

// A registered window of this process and the thread that answers it.
struct Window {
    uint32_t value = 0;
    std::string path;
    std::string content;  // the registry file's fields before the rectangle
    std::string rectText; // the rectangle field once placed
    Fd lockFd;
    Fd listenFd;
    Fd wakeFd;
    CopyDataHandler handler;
    CommandHandler command;
    MessageHandler message;
    std::mutex activateLock;
    ActivateHandler activate;
    std::thread thread;

    void Serve();
    void Answer(Fd conn);
};

void Window::Serve() {
    for (;;) {
        pollfd p[2] = {{listenFd.get(), POLLIN, 0}, {wakeFd.get(), POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (p[1].revents) return;
        if (!p[0].revents) continue;
        Fd conn(::accept4(listenFd.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (conn) Answer(std::move(conn));
    }
}

void Window::Answer(Fd conn) {
    // Only processes of the window's own user may send to it.
    ucred peer{};
    socklen_t len = sizeof peer;
    if (::getsockopt(conn.get(), SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != ::geteuid()) return;
    if (!(ipc::PollOne(conn.get(), POLLIN, Deadline(kReceiveMs)) & POLLIN)) return;
    std::vector<char> buf(sizeof(Request) + kMaxCopyDataBytes);
    ssize_t n = ::recv(conn.get(), buf.data(), buf.size(), MSG_DONTWAIT | MSG_TRUNC);
    if (n < static_cast<ssize_t>(sizeof(Request)) || static_cast<size_t>(n) > buf.size()) return;
    Request req;
    std::memcpy(&req, buf.data(), sizeof req);
    if (req.magic != kMagic || req.cbData != n - sizeof(Request)) return;
    if (req.kind == kSent || req.kind == kPosted) {
        if (req.cbData != 0) return;
        Reply reply{kMagic, 0, 0};
        if (message) {
            try {
                reply.result = message(req.message, static_cast<WPARAM>(req.dwData), static_cast<LPARAM>(req.lParam));
            } catch (...) {
                reply.status = 1;
            }
        }
        if (req.kind == kSent) ::send(conn.get(), &reply, sizeof reply, MSG_DONTWAIT | MSG_NOSIGNAL);
        return;
    }
    if (req.message == WM_ACTIVATE) {
        if (req.cbData != 0) return;
        ActivateHandler raise;
        {
            std::lock_guard<std::mutex> g(activateLock);
            raise = activate;
        }
        if (raise) {
            try {
                raise();
            } catch (...) {
            }
        }
        return;
    }
    if (req.message == WM_COMMAND) {
        // Posted: the sender does not wait for an answer.
        if (command && req.cbData == 0) {
            try {
                command(LOWORD(static_cast<DWORD>(req.dwData)));
            } catch (...) {
            }
        }
        return;
    }
    if (req.message != WM_COPYDATA || !handler) return;
    COPYDATASTRUCT data{static_cast<ULONG_PTR>(req.dwData), req.cbData,
                        req.cbData ? buf.data() + sizeof(Request) : nullptr};
    Reply reply{kMagic, 0, 0};
    try {
        reply.result = handler(HandleOf(req.from), data);
    } catch (...) {
        reply.status = 1;
    }
    ::send(conn.get(), &reply, sizeof reply, MSG_DONTWAIT | MSG_NOSIGNAL);
}

struct Windows {
    std::mutex lock;
    std::map<uint32_t, std::unique_ptr<Window>> byValue;
    uint32_t counter = 0;
};
Windows& Registered() {
    static auto* w = new Windows;  // never destroyed: windows may go during exit
    return *w;
}

HWND FailWindow(DWORD error) {
    SetLastError(error);
    return nullptr;
}
BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// Binds and listens on the socket of a handle value; false when another live
// window has it.
bool Listen(Window& w) {
    sockaddr_un addr;
    const socklen_t len = AddressOf(w.path, addr);
    w.listenFd.reset(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!w.listenFd) return false;
    if (::bind(w.listenFd.get(), reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(w.listenFd.get(), 16) != 0) {
        w.listenFd.reset();
        return false;
    }
    return true;
}

// Publishes the registry file of w: written and locked under a temporary
// name first, so that a file under the final name is always held.
DWORD Publish(Window& w, const std::string& run, const std::string& content) {
    const std::string temp = run + "/wndtmp." + std::to_string(::getpid()) + "." + std::to_string(w.value);
    Fd fd(::open(temp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) return ErrorFromErrno(errno);
    if (::flock(fd.get(), LOCK_EX) != 0 ||
        ::write(fd.get(), content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
        DWORD e = ErrorFromErrno(errno);
        ::unlink(temp.c_str());
        return e;
    }
    int rc = ::link(temp.c_str(), w.path.c_str());
    if (rc != 0 && errno == EEXIST) {
        // Left by a process that ended: nobody listens on its socket any more.
        RemoveIfUnheld(w.path);
        rc = ::link(temp.c_str(), w.path.c_str());
    }
    const DWORD e = rc == 0 ? ERROR_SUCCESS : ErrorFromErrno(errno);
    ::unlink(temp.c_str());
    if (rc == 0) w.lockFd = std::move(fd);
    return e;
}

// Opens the socket that connects to a window; false with the error set.
bool ConnectTo(HWND window, const Deadline& deadline, Fd& fd) {
    const uint32_t value = ValueOf(window);
    const std::string run = StateFolder("run");
    if (value == 0 || run.empty() || !IsWindow(window)) return Fail(ERROR_INVALID_WINDOW_HANDLE);
    sockaddr_un addr;
    const socklen_t len = AddressOf(EntryPath(run, value), addr);
    fd.reset(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) return Fail(ErrorFromErrno(errno));
    for (;;) {
        if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), len) == 0) return true;
        if (errno == EINTR) continue;
        if (errno != EAGAIN) return Fail(ERROR_INVALID_WINDOW_HANDLE);
        // The window's queue of waiting senders is full.
        if (deadline.Passed()) return Fail(ERROR_TIMEOUT);
        Sleep(2);
    }
}

// Sends one packet on a connected socket; false with the error set.
bool SendPacket(const Fd& fd, const std::vector<char>& packet, const Deadline& deadline) {
    for (;;) {
        const ssize_t n = ::send(fd.get(), packet.data(), packet.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n == static_cast<ssize_t>(packet.size())) return true;
        if (n >= 0 || (errno != EAGAIN && errno != EINTR)) return Fail(ERROR_INVALID_WINDOW_HANDLE);
        if (errno == EAGAIN && ipc::PollOne(fd.get(), POLLOUT, deadline) == 0) return Fail(ERROR_TIMEOUT);
    }
}

// A registry file's content: class, title, process id, owner and, once the
// window was placed, its rectangle ("left,top,right,bottom").
struct Entry {
    bool valid = false;
    std::string className, title;
    uint32_t pid = 0, owner = 0;
    bool placed = false;
    RECT rect{};
};
Entry ParseEntry(const std::string& content) {
    Entry e;
    std::vector<std::string> parts;
    size_t at = 0;
    for (;;) {
        const size_t nul = content.find('\0', at);
        parts.push_back(content.substr(at, nul == std::string::npos ? std::string::npos : nul - at));
        if (nul == std::string::npos) break;
        at = nul + 1;
    }
    if (parts.size() < 2) return e;
    e.valid = true;
    e.className = parts[0];
    e.title = parts[1];
    if (parts.size() >= 4) {
        e.pid = static_cast<uint32_t>(std::strtoul(parts[2].c_str(), nullptr, 16));
        e.owner = static_cast<uint32_t>(std::strtoul(parts[3].c_str(), nullptr, 16));
    }
    if (parts.size() >= 5) {
        long l = 0, t = 0, r = 0, b = 0;
        if (std::sscanf(parts[4].c_str(), "%ld,%ld,%ld,%ld", &l, &t, &r, &b) == 4) {
            e.placed = true;
            e.rect = RECT{static_cast<LONG>(l), static_cast<LONG>(t), static_cast<LONG>(r), static_cast<LONG>(b)};
        }
    }
    return e;
}

// The registry entry of a live window; invalid when there is none.
Entry ReadLiveEntry(uint32_t value) {
    const std::string run = StateFolder("run");
    if (value == 0 || run.empty()) return {};
    Fd fd(::open(EntryPath(run, value).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd || !Held(fd.get())) return {};
    char buf[2 * kMaxName + 96];
    const ssize_t got = ::pread(fd.get(), buf, sizeof buf, 0);
    if (got <= 0) return {};
    return ParseEntry(std::string(buf, static_cast<size_t>(got)));
}

HWND CreateWindowEntry(const char* className, const char* windowName, CopyDataHandler handler,
                       CommandHandler command, MessageHandler message = nullptr, HWND owner = nullptr) {
    if (!className || !*className || (!handler && !command && !message) || std::strlen(className) > kMaxName ||
        (windowName && std::strlen(windowName) > kMaxName))
        return FailWindow(ERROR_INVALID_PARAMETER);
    const std::string run = StateFolder("run");
    if (run.empty()) return FailWindow(ERROR_PATH_NOT_FOUND);
    std::string content(className);
    content += '\0';
    content += windowName ? windowName : "";
    // The registering process and the owner window, for the lookups of
    // GetWindowThreadProcessId and GetWindowOwner.
    char pid[16], ownerText[16];
    std::snprintf(pid, sizeof pid, "%x", static_cast<unsigned>(::getpid()));
    std::snprintf(ownerText, sizeof ownerText, "%x", ValueOf(owner));
    content += '\0';
    content += pid;
    content += '\0';
    content += ownerText;

    auto& reg = Registered();
    std::lock_guard<std::mutex> g(reg.lock);
    auto w = std::make_unique<Window>();
    const uint32_t base = (static_cast<uint32_t>(::getpid()) & 0x3FFFFFu) << 8;
    DWORD error = ERROR_ALREADY_EXISTS;
    for (int tries = 0; tries < 256 && !w->lockFd; ++tries) {
        w->value = base | (reg.counter++ & 0xFFu);
        if (w->value == 0 || reg.byValue.count(w->value)) continue;
        w->path = EntryPath(run, w->value);
        if (!Listen(*w)) {
            error = ErrorFromErrno(errno);
            continue;
        }
        error = Publish(*w, run, content);
        if (error != ERROR_SUCCESS) w->listenFd.reset();
    }
    if (!w->lockFd) return FailWindow(error);
    w->wakeFd.reset(::eventfd(0, EFD_CLOEXEC));
    if (!w->wakeFd) {
        error = ErrorFromErrno(errno);
        ::unlink(w->path.c_str());
        return FailWindow(error);
    }
    w->content = content;
    w->handler = std::move(handler);
    w->command = std::move(command);
    w->message = std::move(message);
    Window* raw = w.get();
    raw->thread = std::thread([raw] { raw->Serve(); });
    const uint32_t value = raw->value;
    reg.byValue.emplace(value, std::move(w));
    return HandleOf(value);
}

}  // namespace

HWND CreateCopyDataWindow(const char* className, const char* windowName, CopyDataHandler handler) {
    if (!handler) return FailWindow(ERROR_INVALID_PARAMETER);
    return CreateWindowEntry(className, windowName, std::move(handler), nullptr);
}

HWND CreateCommandWindow(const char* className, const char* windowName, CommandHandler handler) {
    if (!handler) return FailWindow(ERROR_INVALID_PARAMETER);
    return CreateWindowEntry(className, windowName, nullptr, std::move(handler));
}

BOOL DestroyWindow(HWND window) {
    auto& reg = Registered();
    std::unique_ptr<Window> w;
    {
        std::lock_guard<std::mutex> g(reg.lock);
        auto it = reg.byValue.find(ValueOf(window));
        if (it == reg.byValue.end()) return Fail(ERROR_INVALID_WINDOW_HANDLE);
        if (it->second->thread.get_id() == std::this_thread::get_id()) return Fail(ERROR_INVALID_PARAMETER);
        w = std::move(it->second);
        reg.byValue.erase(it);
    }
    // Gone from the registry first, then the socket stops answering.
    if (ipc::SameFile(w->lockFd.get(), w->path)) ::unlink(w->path.c_str());
    const uint64_t one = 1;
    if (::write(w->wakeFd.get(), &one, sizeof one) != sizeof one) {
        // An eventfd write of 1 cannot fail short of a closed descriptor.
    }
    w->thread.join();
    return TRUE;
}

HWND FindWindow(const char* className, const char* windowName) {
    const std::string run = StateFolder("run");
    std::vector<std::string> names;
    if (DIR* d = run.empty() ? nullptr : ::opendir(run.c_str())) {
        while (dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
        ::closedir(d);
    }
    for (const auto& n : names) {
        const std::string path = run + "/" + n;
        if (n.rfind("wndtmp.", 0) == 0) {
            RemoveIfUnheld(path);
            continue;
        }
        if (n.size() != 12 || n.rfind("wnd.", 0) != 0) continue;
        Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (!fd) continue;
        if (!Held(fd.get())) {
            if (ipc::SameFile(fd.get(), path)) ::unlink(path.c_str());
            continue;
        }
        char buf[2 * kMaxName + 96];
        const ssize_t got = ::pread(fd.get(), buf, sizeof buf, 0);
        if (got <= 0) continue;
        const Entry entry = ParseEntry(std::string(buf, static_cast<size_t>(got)));
        if (!entry.valid || (className && !EqualsNoCase(entry.className, className))) continue;
        if (windowName && entry.title != windowName) continue;
        char* end = nullptr;
        const unsigned long value = std::strtoul(n.c_str() + 4, &end, 16);
        if (end && *end == '\0' && value != 0) return HandleOf(static_cast<uint32_t>(value));
    }
    return FailWindow(ERROR_FILE_NOT_FOUND);
}

BOOL IsWindow(HWND window) {
    const uint32_t value = ValueOf(window);
    const std::string run = StateFolder("run");
    if (value == 0 || run.empty()) return FALSE;
    Fd fd(::open(EntryPath(run, value).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    return fd && Held(fd.get()) ? TRUE : FALSE;
}

BOOL SendCopyDataTimeout(HWND window, HWND from, const COPYDATASTRUCT& data, DWORD timeoutMs, LRESULT* result) {
    if (data.cbData > kMaxCopyDataBytes || (data.cbData && !data.lpData)) return Fail(ERROR_INVALID_PARAMETER);
    const Deadline deadline(timeoutMs);
    Fd fd;
    if (!ConnectTo(window, deadline, fd)) return FALSE;

    std::vector<char> packet(sizeof(Request) + data.cbData);
    const Request req{kMagic, WM_COPYDATA, ValueOf(from), data.cbData, static_cast<uint64_t>(data.dwData), 0, 0, 0};
    std::memcpy(packet.data(), &req, sizeof req);
    if (data.cbData) std::memcpy(packet.data() + sizeof req, data.lpData, data.cbData);
    if (!SendPacket(fd, packet, deadline)) return FALSE;

    Reply reply{};
    for (;;) {
        const short ev = ipc::PollOne(fd.get(), POLLIN, deadline);
        if (ev == 0) return Fail(ERROR_TIMEOUT);
        const ssize_t n = ::recv(fd.get(), &reply, sizeof reply, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n != static_cast<ssize_t>(sizeof reply) || reply.magic != kMagic || reply.status != 0)
            return Fail(ERROR_INVALID_WINDOW_HANDLE);  // it went away or failed before answering
        break;
    }
    if (result) *result = static_cast<LRESULT>(reply.result);
    return TRUE;
}

namespace {

// Queues one message without data on a window's socket; it is read even
// after this end closes.
BOOL Post(HWND window, uint32_t message, uint64_t wParam, int64_t lParam = 0, uint32_t kind = 0) {
    const Deadline deadline(kPostMs);
    Fd fd;
    if (!ConnectTo(window, deadline, fd)) return FALSE;
    std::vector<char> packet(sizeof(Request));
    const Request req{kMagic, message, 0, 0, wParam, lParam, kind, 0};
    std::memcpy(packet.data(), &req, sizeof req);
    return SendPacket(fd, packet, deadline) ? TRUE : FALSE;
}

}  // namespace

BOOL PostCommand(HWND window, WORD id) { return Post(window, WM_COMMAND, id); }

BOOL SetForegroundWindow(HWND window) { return Post(window, WM_ACTIVATE, 0); }

BOOL SetWindowActivateHandler(HWND window, ActivateHandler handler) {
    auto& reg = Registered();
    std::lock_guard<std::mutex> g(reg.lock);
    auto it = reg.byValue.find(ValueOf(window));
    if (it == reg.byValue.end()) return Fail(ERROR_INVALID_WINDOW_HANDLE);
    std::lock_guard<std::mutex> a(it->second->activateLock);
    it->second->activate = std::move(handler);
    return TRUE;
}

HWND CreateMessageWindow(const char* className, const char* windowName, HWND owner, MessageHandler handler) {
    if (!handler) return FailWindow(ERROR_INVALID_PARAMETER);
    return CreateWindowEntry(className, windowName, nullptr, nullptr, std::move(handler), owner);
}

HWND CreateCopyDataMessageWindow(const char* className, const char* windowName, CopyDataHandler handler,
                                 MessageHandler message) {
    if (!handler || !message) return FailWindow(ERROR_INVALID_PARAMETER);
    return CreateWindowEntry(className, windowName, std::move(handler), nullptr, std::move(message));
}

BOOL SendMessageTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, LRESULT* result) {
    const Deadline deadline(timeoutMs);
    Fd fd;
    if (!ConnectTo(window, deadline, fd)) return FALSE;
    std::vector<char> packet(sizeof(Request));
    const Request req{kMagic, message, 0, 0, static_cast<uint64_t>(wParam), static_cast<int64_t>(lParam), kSent, 0};
    std::memcpy(packet.data(), &req, sizeof req);
    if (!SendPacket(fd, packet, deadline)) return FALSE;
    Reply reply{};
    for (;;) {
        const short ev = ipc::PollOne(fd.get(), POLLIN, deadline);
        if (ev == 0) return Fail(ERROR_TIMEOUT);
        const ssize_t n = ::recv(fd.get(), &reply, sizeof reply, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n != static_cast<ssize_t>(sizeof reply) || reply.magic != kMagic || reply.status != 0)
            return Fail(ERROR_INVALID_WINDOW_HANDLE);
        break;
    }
    if (result) *result = static_cast<LRESULT>(reply.result);
    return TRUE;
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Post(window, message, static_cast<uint64_t>(wParam), static_cast<int64_t>(lParam), kPosted);
}

DWORD GetWindowThreadProcessId(HWND window, DWORD* processId) {
    const Entry e = ReadLiveEntry(ValueOf(window));
    if (processId) *processId = e.pid;
    return e.pid;
}

namespace {

// Rewrites the registry file of a window of this process in place (the
// locked file keeps its name and its lock). Called under the registry lock.
BOOL RewriteEntry(Window& w) {
    std::string content = w.content;
    if (!w.rectText.empty()) {
        content += '\0';
        content += w.rectText;
    }
    if (::pwrite(w.lockFd.get(), content.data(), content.size(), 0) != static_cast<ssize_t>(content.size()) ||
        ::ftruncate(w.lockFd.get(), static_cast<off_t>(content.size())) != 0)
        return Fail(ErrorFromErrno(errno));
    return TRUE;
}

}  // namespace

BOOL SetWindowRect(HWND window, const RECT& rect) {
    auto& reg = Registered();
    std::lock_guard<std::mutex> g(reg.lock);
    auto it = reg.byValue.find(ValueOf(window));
    if (it == reg.byValue.end()) return Fail(ERROR_INVALID_WINDOW_HANDLE);
    Window& w = *it->second;
    char text[64];
    std::snprintf(text, sizeof text, "%ld,%ld,%ld,%ld", static_cast<long>(rect.left), static_cast<long>(rect.top),
                  static_cast<long>(rect.right), static_cast<long>(rect.bottom));
    w.rectText = text;
    return RewriteEntry(w);
}

BOOL SetWindowOwner(HWND window, HWND owner) {
    auto& reg = Registered();
    std::lock_guard<std::mutex> g(reg.lock);
    auto it = reg.byValue.find(ValueOf(window));
    if (it == reg.byValue.end()) return Fail(ERROR_INVALID_WINDOW_HANDLE);
    Window& w = *it->second;
    // The owner is the last field before the rectangle.
    const size_t at = w.content.rfind('\0');
    if (at == std::string::npos) return Fail(ERROR_INVALID_DATA);
    char ownerText[16];
    std::snprintf(ownerText, sizeof ownerText, "%x", ValueOf(owner));
    w.content.resize(at + 1);
    w.content += ownerText;
    return RewriteEntry(w);
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    const Entry e = ReadLiveEntry(ValueOf(window));
    if (!e.valid) return Fail(ERROR_INVALID_WINDOW_HANDLE);
    if (!e.placed) return Fail(ERROR_INVALID_DATA);
    if (rect) *rect = e.rect;
    return TRUE;
}

HWND GetWindowOwner(HWND window) { return HandleOf(ReadLiveEntry(ValueOf(window)).owner); }

void EnumWindows(const std::function<BOOL(HWND window)>& visit) {
    const std::string run = StateFolder("run");
    std::vector<uint32_t> values;
    if (DIR* d = run.empty() ? nullptr : ::opendir(run.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n.size() != 12 || n.rfind("wnd.", 0) != 0) continue;
            char* end = nullptr;
            const unsigned long value = std::strtoul(n.c_str() + 4, &end, 16);
            if (end && *end == '\0' && value != 0) values.push_back(static_cast<uint32_t>(value));
        }
        ::closedir(d);
    }
    for (uint32_t v : values)
        if (IsWindow(HandleOf(v)) && !visit(HandleOf(v))) return;
}

}  // namespace plat
