/*
 * Implements Windows-style named pipes on Unix stream sockets. The first CreateNamedPipe for a
 * name in a process starts a Listener, whose thread accepts clients, reads their Hello and gives
 * the socket to the first listening ServerPipe; later instances of the name share that Listener.
 * Clients come in through CreateFileForPipe and WaitNamedPipe, both of which use Greet. After that
 * both ends are PipeHandles, and reads and writes go to their PipeConnection. Where both locks are
 * needed, the registry's is taken before the listener's, and an instance's state and connection
 * change under the latter.
 */
#include "platform/kernel/NamedPipe.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/kernel/IpcSupport.h"
#include "platform/kernel/PipeConnection.h"

#include <fcntl.h>
#include <poll.h>
#include <stddef.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace plat {

namespace {

using ipc::Deadline;
using ipc::Fd;
using ipc::PipeConnection;

// ---- The greeting a client sends after connecting, and the answer.
constexpr uint32_t kNamedPipeMagic = 0x4B565049;  // "KVPI"
// These values travel between processes, so client and server must agree on them. A query leaves
// the instance free; a connect request claims it.
enum : uint32_t { kAskConnect = 1, kAskQuery = 2 };
enum : uint32_t { kAnswerOk = 0, kAnswerBusy = 1, kAnswerDenied = 2 };
// Sent as raw bytes: three 32-bit fields, 12 bytes without padding. A change of layout breaks the
// exchange with processes that use the old one.
struct Hello {
    uint32_t magic;
    uint32_t ask;
    uint32_t access;
};
// Also raw bytes, 20 in all. The client takes the pipe's type from pipeMode, and WaitNamedPipe
// takes its default wait from defaultTimeout, which is filled in for a busy answer too.
struct Answer {
    uint32_t magic;
    uint32_t status;
    uint32_t pipeMode;
    uint32_t openMode;
    uint32_t defaultTimeout;
};
constexpr DWORD kHandshakeMs = 5000;  // bound on a partner that stopped answering

HANDLE FailHandle(DWORD error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}
BOOL NamedPipeFail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// GENERIC_ALL counts as both reading and writing. An access of 0 wants neither, so Reply has
// nothing to deny, but ReadFile and WriteFile on the resulting handle fail with
// ERROR_ACCESS_DENIED.
bool WantsRead(DWORD access) { return (access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA)) != 0; }
bool WantsWrite(DWORD access) { return (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA)) != 0; }

// The socket of a pipe name: its address and, for a socket file, the lock
// file whose flock marks the process that serves it.
struct PipeAddress {
    sockaddr_un addr{};
    // The exact length for bind and connect. In the abstract namespace every byte within it is
    // part of the name, so padding must not be counted.
    socklen_t length = 0;
    std::string socketPath;  // "" in the abstract namespace
    std::string identity;    // the same for every handle of this pipe in this root
};

// Checks "\\.\pipe\NAME" and finds its socket. ERROR_SUCCESS or the error.
DWORD ResolvePipe(const char* name, PipeAddress& out) {
    static constexpr std::string_view prefix = "\\\\.\\pipe\\";
    if (!name) return ERROR_INVALID_PARAMETER;
    std::string_view n(name);
    // The prefix is 9 characters long; a name of just those 9 is refused because nothing would be
    // left to hash.
    if (n.size() <= prefix.size() || !EqualsNoCase(n.substr(0, prefix.size()), prefix)) return ERROR_INVALID_NAME;
    // The limit includes the prefix, which leaves at most 247 characters for the name itself.
    if (n.size() > 256) return ERROR_FILENAME_EXCED_RANGE;
    // Lower case before hashing lets names that differ only in ASCII case meet at the same socket.
    std::string key = ToLowerAscii(n.substr(prefix.size()));
    std::string run = StateFolder("run");
    if (run.empty()) return ERROR_PATH_NOT_FOUND;
    std::string path = run + "/np." + ipc::HashHex(key);
    out.addr.sun_family = AF_UNIX;
    // The strict comparison leaves room for the terminating zero. "/np." and 16 hex digits add 20
    // characters, so with Linux's 108-byte sun_path a run folder of up to 87 characters still gets
    // a socket file.
    if (path.size() < sizeof(out.addr.sun_path)) {
        std::memcpy(out.addr.sun_path, path.c_str(), path.size() + 1);
        out.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
        out.socketPath = path;
        out.identity = path;
    } else {
        // Too long for a socket file: an abstract name derived from the path.
        std::string abstract = "korvane.np." + ipc::HashHex(path) + ipc::HashHex(path + "\n");
        // The leading zero byte selects the abstract namespace. The name after it is 11 + 16 + 16
        // = 43 bytes and therefore fits whatever the length of the path; it is copied without a
        // terminating zero.
        out.addr.sun_path[0] = '\0';
        std::memcpy(out.addr.sun_path + 1, abstract.data(), abstract.size());
        out.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + abstract.size());
        out.identity = "@" + abstract;
    }
    return ERROR_SUCCESS;
}

// Sends or receives exactly size bytes on a non-blocking socket before the deadline.
bool SendExact(int fd, const void* data, size_t size, const Deadline& deadline) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE,
        // which by default ends the process.
        ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            p += n;
            size -= static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Only a time-out gives up here. Error events also end the poll, and the next send
            // then reports the failure itself.
            if (ipc::PollOne(fd, POLLOUT, deadline) == 0) return false;
        } else {
            return false;
        }
    }
    return true;
}
bool RecvExact(int fd, void* data, size_t size, const Deadline& deadline) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        // size is above zero here, so a result of 0 means that the other end closed; it falls
        // through to the last branch.
        ssize_t n = ::recv(fd, p, size, MSG_DONTWAIT);
        if (n > 0) {
            p += n;
            size -= static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (ipc::PollOne(fd, POLLIN, deadline) == 0) return false;
        } else {
            return false;  // closed
        }
    }
    return true;
}

// ---- Handles.

// What every pipe handle has: the pipe's modes and the connection in use.
class PipeHandle : public KernelObject {
public:
    PipeHandle(DWORD type, DWORD readMode, bool canRead, bool canWrite)
        : type(type), readMode(readMode), canRead(canRead), canWrite(canWrite) {}
    // The connection, or null with the error for a handle without one.
    virtual std::shared_ptr<PipeConnection> Connection(DWORD& error) = 0;

    const DWORD type;  // PIPE_TYPE_BYTE or PIPE_TYPE_MESSAGE
    // Atomic because one thread may change the mode or a time-out while another reads or writes;
    // each call uses the values it finds when it starts the transfer.
    std::atomic<DWORD> readMode;
    std::atomic<DWORD> readTimeout{INFINITE};
    std::atomic<DWORD> writeTimeout{INFINITE};
    // Seen from this end of the pipe and fixed when the handle is made.
    const bool canRead;
    const bool canWrite;
};

// The client's end. Its connection is set once and kept for the handle's life, so Connection needs
// no lock and leaves the error alone. It starts in byte read mode even on a message pipe;
// SetNamedPipeHandleState switches it.
class ClientPipe : public PipeHandle {
public:
    ClientPipe(std::shared_ptr<PipeConnection> c, DWORD type, bool canRead, bool canWrite)
        : PipeHandle(type, PIPE_READMODE_BYTE, canRead, canWrite), conn_(std::move(c)) {}
    ~ClientPipe() override { conn_->Shutdown(); }
    std::shared_ptr<PipeConnection> Connection(DWORD&) override { return conn_; }

private:
    std::shared_ptr<PipeConnection> conn_;
};

class ServerPipe;

// The listening socket of one pipe name in this process and the thread that
// answers its clients. The instances' connection states are under lock.
class Listener {
public:
    // When the last instance has already stopped the listener this is a second run, which finds no
    // thread and no descriptors left.
    ~Listener() { Stop(); }
    DWORD Start(const PipeAddress& address);
    void Stop();

    PipeAddress address;
    // Taken from the create call that starts the listener; the value passed for later instances is
    // range-checked but does not change it.
    DWORD maxInstances = PIPE_UNLIMITED_INSTANCES;
    std::mutex lock;
    // Signalled when an instance becomes connected. All instances share it, so a waiter must test
    // its own instance's state.
    std::condition_variable changed;
    // Plain pointers, because each instance owns a reference to the listener and owning ones here
    // would keep both alive for good. An instance takes itself out in its destructor under lock,
    // so an entry may be used while lock is held.
    std::vector<ServerPipe*> instances;  // in creation order

private:
    void Run();
    void Reply(Fd client);

    Fd listenFd_;
    Fd lockFd_;
    // An eventfd that Stop writes to in order to get the thread out of poll.
    Fd wakeFd_;
    std::thread thread_;
};

// Listeners by socket identity; creation and teardown of a name's listener
// happen under this lock so that they never overlap.
struct Registry {
    std::mutex lock;
    std::map<std::string, std::shared_ptr<Listener>> listeners;
};
Registry& Listeners() {
    static Registry* r = new Registry;  // never destroyed: pipes may close during exit
    return *r;
}

// A new instance starts as Listening, Reply makes it Connected, DisconnectNamedPipe makes it
// Disconnected, and ConnectNamedPipe brings it back to Listening.
enum class PipeState { Listening, Connected, Disconnected };

class ServerPipe : public PipeHandle {
public:
    // Inbound and outbound are the server's view: an inbound pipe is one the server reads. Only
    // the direction bits of openMode are stored, so creation flags do not reach the client in the
    // Answer.
    ServerPipe(std::shared_ptr<Listener> l, DWORD openMode, DWORD pipeMode, DWORD defaultTimeout)
        : PipeHandle(pipeMode & PIPE_TYPE_MESSAGE, pipeMode & PIPE_READMODE_MESSAGE,
                     (openMode & PIPE_ACCESS_INBOUND) != 0, (openMode & PIPE_ACCESS_OUTBOUND) != 0),
          listener(std::move(l)),
          openMode(openMode & PIPE_ACCESS_DUPLEX),
          defaultTimeout(defaultTimeout) {}

    // The registry lock is held to the end, so a CreateNamedPipe for the same name either finds a
    // listener that still has an instance or starts a new one after the old socket is gone.
    ~ServerPipe() override {
        Registry& reg = Listeners();
        std::lock_guard<std::mutex> r(reg.lock);
        bool last;
        {
            std::lock_guard<std::mutex> g(listener->lock);
            std::erase(listener->instances, this);
            if (conn) conn->Shutdown();
            last = listener->instances.empty();
        }
        // Stop joins the thread, and that thread may be waiting in Reply for listener->lock, so
        // the lock has to be released before this point.
        if (last) {
            reg.listeners.erase(listener->address.identity);
            listener->Stop();
        }
    }

    // Hands out a shared reference taken under the lock, so a transfer keeps its connection object
    // even if DisconnectNamedPipe drops the instance's own. error is set only when null is
    // returned.
    std::shared_ptr<PipeConnection> Connection(DWORD& error) override {
        std::lock_guard<std::mutex> g(listener->lock);
        if (state == PipeState::Connected) return conn;
        error = state == PipeState::Listening ? ERROR_PIPE_LISTENING : ERROR_PIPE_NOT_CONNECTED;
        return nullptr;
    }

    // Keeps the listener alive after the last instance has erased it from the registry, while Stop
    // is still running.
    const std::shared_ptr<Listener> listener;
    const DWORD openMode;
    const DWORD defaultTimeout;
    // Under listener->lock:
    PipeState state = PipeState::Listening;
    // Set exactly while state is Connected; both change together under the lock.
    std::shared_ptr<PipeConnection> conn;
    DWORD clientPid = 0;  // the connected client's process, 0 when unknown
};

// Opens the descriptors first and starts the thread last, because Run uses the listening and wake
// descriptors without a lock. They must be in place before it starts and stay until it is joined.
DWORD Listener::Start(const PipeAddress& a) {
    address = a;
    if (!a.socketPath.empty()) {
        // The lock file tells a live server from a socket file left by a
        // crashed one, which is then replaced. Taken under the namespace
        // lock, which the removal of files left behind takes too; a lock
        // file its owner removed after we opened it is opened again.
        std::string lockPath = a.socketPath + ".lock";
        ipc::NamespaceLock ns(DirName(a.socketPath));
        for (;;) {
            lockFd_.reset(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
            if (!lockFd_) return ErrorFromErrno(errno);
            if (::flock(lockFd_.get(), LOCK_EX | LOCK_NB) != 0) return ERROR_ACCESS_DENIED;
            // A flock belongs to the opened file, not to its path. If the path now names another
            // file, a second server could lock that one, so only a lock on the current file
            // counts.
            if (ipc::SameFile(lockFd_.get(), lockPath)) break;
        }
        ::unlink(a.socketPath.c_str());
    }
    listenFd_.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listenFd_) return ErrorFromErrno(errno);
    // An abstract name has no lock file, so this is where a second server for it is noticed.
    if (::bind(listenFd_.get(), reinterpret_cast<const sockaddr*>(&a.addr), a.length) != 0)
        return errno == EADDRINUSE ? ERROR_ACCESS_DENIED : ErrorFromErrno(errno);
    // When 64 clients are already queued, the non-blocking connect in Greet gets EAGAIN and
    // reports ERROR_PIPE_BUSY.
    if (::listen(listenFd_.get(), 64) != 0) return ErrorFromErrno(errno);
    wakeFd_.reset(::eventfd(0, EFD_CLOEXEC));
    if (!wakeFd_) return ErrorFromErrno(errno);
    try {
        // std::thread throws when no thread can be started; the catch turns that into an error
        // code for the caller.
        thread_ = std::thread([this] { Run(); });
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    return ERROR_SUCCESS;
}

void Listener::Stop() {
    if (thread_.joinable()) {
        // An eventfd takes an 8-byte value. Run never reads it back, so the descriptor stays
        // readable and the request is not lost if the thread is busy in Reply.
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeFd_.get(), &one, sizeof one);
        // Can take as long as a greeting in progress, because Reply is not interrupted.
        thread_.join();
    }
    if (listenFd_ && !address.socketPath.empty()) ::unlink(address.socketPath.c_str());
    listenFd_.reset();
    // The lock file goes while its flock is still held: a server that opened
    // it meanwhile finds it gone and makes a new one.
    if (lockFd_ && !address.socketPath.empty()) ::unlink((address.socketPath + ".lock").c_str());
    lockFd_.reset();
}

void Listener::Run() {
    for (;;) {
        pollfd fds[2] = {{listenFd_.get(), POLLIN, 0}, {wakeFd_.get(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Tested before the listening socket, so clients still in the queue do not delay a stop.
        if (fds[1].revents) return;
        if (fds[0].revents & POLLIN) {
            Fd client(::accept4(listenFd_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (client) Reply(std::move(client));
        }
    }
}

// Reads a client's greeting and answers it: a connecting client gets the
// first listening instance, a query learns whether there is one. Clients
// greet as soon as they connect; a silent one holds the thread for at most
// kHandshakeMs.
void Listener::Reply(Fd client) {
    // client is owned by this call: each early return closes the socket, which a client still
    // waiting for its answer sees as ERROR_FILE_NOT_FOUND.
    Hello hello{};
    if (!RecvExact(client.get(), &hello, sizeof hello, Deadline(kHandshakeMs)) || hello.magic != kNamedPipeMagic) return;
    // Busy with 50 ms is what a client gets if it arrives after the listener has started but
    // before CreateNamedPipe has added the first instance.
    Answer answer{kNamedPipeMagic, kAnswerBusy, 0, 0, 50};
    // Taken only after the greeting has been read, so a slow client does not block calls on the
    // other instances.
    std::lock_guard<std::mutex> g(lock);
    ServerPipe* free = nullptr;
    for (ServerPipe* p : instances) {
        if (p->state == PipeState::Listening) {
            free = p;
            break;
        }
    }
    // The oldest instance speaks for the whole name, whether or not an instance is free.
    if (!instances.empty()) answer.defaultTimeout = instances.front()->defaultTimeout;
    if (free) {
        answer.status = kAnswerOk;
        answer.pipeMode = free->type;
        answer.openMode = free->openMode;
        // Directions cross over: what the client reads, the server must be able to send. On an
        // inbound-only pipe GENERIC_READ is denied and GENERIC_WRITE accepted. A query is not
        // checked, as it opens nothing.
        if (hello.ask == kAskConnect && ((WantsRead(hello.access) && !(free->openMode & PIPE_ACCESS_OUTBOUND)) ||
                                         (WantsWrite(hello.access) && !(free->openMode & PIPE_ACCESS_INBOUND))))
            answer.status = kAnswerDenied;
    }
    // The answer goes out before the instance can write, so it comes first
    // on the stream; 20 bytes always fit an empty socket buffer.
    if (!SendExact(client.get(), &answer, sizeof answer, Deadline(0))) return;
    // After a query or a denial the instance stays Listening for the next client, and this socket
    // closes on return.
    if (hello.ask != kAskConnect || answer.status != kAnswerOk) return;
    // The process at the other end, as the kernel recorded it at connect().
    ucred peer{};
    socklen_t peerLength = sizeof peer;
    free->clientPid = ::getsockopt(client.get(), SOL_SOCKET, SO_PEERCRED, &peer, &peerLength) == 0
                          ? static_cast<DWORD>(peer.pid)
                          : 0;
    free->conn = std::make_shared<PipeConnection>(std::move(client));
    free->state = PipeState::Connected;
    // Threads may be waiting for different instances on this one condition; waking a single one
    // could pick a thread whose instance is not the connected one.
    changed.notify_all();
}

// Connects to the pipe's socket and greets it. ERROR_SUCCESS with the answer
// and the socket, or ERROR_FILE_NOT_FOUND / ERROR_PIPE_BUSY / another error.
DWORD Greet(const PipeAddress& a, uint32_t ask, DWORD access, Answer& answer, Fd& socketOut) {
    // Non-blocking, so that a full backlog shows up at once as EAGAIN instead of holding the
    // caller in connect.
    Fd s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!s) return ErrorFromErrno(errno);
    int r;
    while ((r = ::connect(s.get(), reinterpret_cast<const sockaddr*>(&a.addr), a.length)) != 0 && errno == EINTR) {
    }
    if (r != 0) {
        // ENOENT means there is no socket file; ECONNREFUSED means a file or an abstract name that
        // nobody listens on. To the caller both mean that the pipe does not exist.
        if (errno == ENOENT || errno == ECONNREFUSED) return ERROR_FILE_NOT_FOUND;
        if (errno == EAGAIN) return ERROR_PIPE_BUSY;  // backlog full
        return ErrorFromErrno(errno);
    }
    Hello hello{kNamedPipeMagic, ask, access};
    // One deadline covers both directions, so the whole exchange takes about 5 seconds at most,
    // not 5 for each half.
    Deadline deadline(kHandshakeMs);
    if (!SendExact(s.get(), &hello, sizeof hello, deadline)) return ERROR_FILE_NOT_FOUND;
    if (!RecvExact(s.get(), &answer, sizeof answer, deadline)) {
        // Closed: the server went away. No answer in time: it is stuck.
        return deadline.Passed() ? ERROR_PIPE_BUSY : ERROR_FILE_NOT_FOUND;
    }
    if (answer.magic != kNamedPipeMagic) return ERROR_BAD_PIPE;
    socketOut = std::move(s);
    return ERROR_SUCCESS;
}

// Stores a result the caller may have declined with a null pointer. T is deduced from both
// arguments, which is why callers write DWORD{0} and not 0.
template <class T>
void Put(T* out, T value) {
    if (out) *out = value;
}

}  // namespace

// The two buffer sizes and the security attributes are accepted but have no effect. Checks come
// first, then the listener is found or started, the instance added, and last the handle made.
HANDLE CreateNamedPipe(const char* name, DWORD openMode, DWORD pipeMode, DWORD maxInstances, DWORD, DWORD,
                       DWORD defaultTimeoutMs, const void*) {
    PipeAddress address;
    DWORD error = ResolvePipe(name, address);
    if (error != ERROR_SUCCESS) return FailHandle(error);
    if ((openMode & PIPE_ACCESS_DUPLEX) == 0) return FailHandle(ERROR_INVALID_PARAMETER);
    // Message reads need a message-type pipe, while a message-type pipe may be read as bytes.
    // Non-blocking mode is refused.
    if ((pipeMode & ~DWORD{0xF}) != 0 || (pipeMode & PIPE_NOWAIT) != 0 ||
        ((pipeMode & PIPE_READMODE_MESSAGE) && !(pipeMode & PIPE_TYPE_MESSAGE)))
        return FailHandle(ERROR_INVALID_PARAMETER);
    if (maxInstances == 0 || maxInstances > PIPE_UNLIMITED_INSTANCES) return FailHandle(ERROR_INVALID_PARAMETER);
    if (defaultTimeoutMs == 0) defaultTimeoutMs = 50;
    // Must come before Start: the removal takes the namespace lock through a descriptor of its
    // own, and a second flock on another open of the file waits even within one process.
    if (!address.socketPath.empty()) ipc::RemoveLeftoverObjects(DirName(address.socketPath));

    std::shared_ptr<ServerPipe> pipe;
    {
        Registry& reg = Listeners();
        std::lock_guard<std::mutex> r(reg.lock);
        std::shared_ptr<Listener> listener;
        auto it = reg.listeners.find(address.identity);
        if (it != reg.listeners.end()) {
            listener = it->second;
            std::lock_guard<std::mutex> g(listener->lock);
            // A registered listener means that this process already has an instance of the name.
            if (openMode & FILE_FLAG_FIRST_PIPE_INSTANCE) return FailHandle(ERROR_ACCESS_DENIED);
            // Instances are added only under the registry lock, which is still held, so the count
            // cannot grow between this test and the push_back below.
            if (listener->instances.size() >= listener->maxInstances) return FailHandle(ERROR_PIPE_BUSY);
        } else {
            listener = std::make_shared<Listener>();
            listener->maxInstances = maxInstances;
            error = listener->Start(address);
            if (error != ERROR_SUCCESS) return FailHandle(error);  // the listener cleans up as it goes
            // Registered only once it is running, so a failed Start leaves no entry behind.
            reg.listeners[address.identity] = listener;
        }
        pipe = std::make_shared<ServerPipe>(listener, openMode, pipeMode, defaultTimeoutMs);
        std::lock_guard<std::mutex> g(listener->lock);
        // From here on the thread may connect a client to the instance, even before the caller has
        // its handle.
        listener->instances.push_back(pipe.get());
    }
    // Outside the registry lock: a failed insert destroys the instance,
    // which takes that lock.
    HANDLE h = InsertHandle(pipe);
    if (!h) return INVALID_HANDLE_VALUE;
    SetLastError(ERROR_SUCCESS);
    return h;
}

// Waits for Reply to connect a client to this instance. The wait releases the listener's lock,
// without which Reply could not change the state.
BOOL ConnectNamedPipe(HANDLE pipe, DWORD timeoutMs) {
    auto p = LookupHandleAs<ServerPipe>(pipe);
    if (!p) return FALSE;
    Listener& l = *p->listener;
    std::unique_lock<std::mutex> g(l.lock);
    // A client may have connected since the instance was created. As on Windows that returns FALSE
    // with ERROR_PIPE_CONNECTED, although the pipe is ready for use.
    if (p->state == PipeState::Connected) return NamedPipeFail(ERROR_PIPE_CONNECTED);
    // Makes a disconnected instance available again. It stays Listening after a time-out, so a
    // client can still connect later and the next call then reports ERROR_PIPE_CONNECTED.
    p->state = PipeState::Listening;
    auto connected = [&] { return p->state == PipeState::Connected; };
    Deadline deadline(timeoutMs);
    // An infinite Deadline carries no usable time point, so it needs the wait without a limit.
    if (deadline.infinite()) {
        l.changed.wait(g, connected);
    } else if (!l.changed.wait_until(g, deadline.at(), connected)) {
        return NamedPipeFail(ERROR_TIMEOUT);
    }
    return TRUE;
}

BOOL DisconnectNamedPipe(HANDLE pipe) {
    auto p = LookupHandleAs<ServerPipe>(pipe);
    if (!p) return FALSE;
    std::lock_guard<std::mutex> g(p->listener->lock);
    if (p->state == PipeState::Listening) return NamedPipeFail(ERROR_PIPE_LISTENING);
    if (p->state == PipeState::Disconnected) return NamedPipeFail(ERROR_PIPE_NOT_CONNECTED);
    // A thread inside ReadFile or WriteFile may hold its own reference, so the connection is shut
    // down explicitly; dropping the pointer would leave it open until that call ends.
    p->conn->Shutdown();
    p->conn.reset();
    p->state = PipeState::Disconnected;
    return TRUE;
}

BOOL GetNamedPipeClientProcessId(HANDLE pipe, ULONG* processId) {
    if (!processId) return NamedPipeFail(ERROR_INVALID_PARAMETER);
    auto p = LookupHandleAs<ServerPipe>(pipe);
    if (!p) return FALSE;
    std::lock_guard<std::mutex> g(p->listener->lock);
    // clientPid keeps its value after a disconnect and means something only in this state.
    if (p->state != PipeState::Connected) return NamedPipeFail(ERROR_PIPE_NOT_CONNECTED);
    if (p->clientPid == 0) return NamedPipeFail(ERROR_NOT_SUPPORTED);
    *processId = p->clientPid;
    return TRUE;
}

// The client's open. An OK answer means the server has set an instance aside for this socket, so
// the same socket becomes the connection; a busy pipe fails at once, and waiting is left to
// WaitNamedPipe.
HANDLE CreateFileForPipe(const char* name, DWORD desiredAccess) {
    PipeAddress address;
    DWORD error = ResolvePipe(name, address);
    if (error != ERROR_SUCCESS) return FailHandle(error);
    Answer answer{};
    Fd s;
    error = Greet(address, kAskConnect, desiredAccess, answer, s);
    if (error != ERROR_SUCCESS) return FailHandle(error);
    if (answer.status == kAnswerBusy) return FailHandle(ERROR_PIPE_BUSY);
    if (answer.status != kAnswerOk) return FailHandle(ERROR_ACCESS_DENIED);
    auto conn = std::make_shared<PipeConnection>(std::move(s));
    // The type comes from the server's answer, since both ends must treat the stream alike; the
    // rights come from what this caller asked for.
    HANDLE h = InsertHandle(std::make_shared<ClientPipe>(std::move(conn), answer.pipeMode & PIPE_TYPE_MESSAGE,
                                                         WantsRead(desiredAccess), WantsWrite(desiredAccess)));
    if (!h) return INVALID_HANDLE_VALUE;
    SetLastError(ERROR_SUCCESS);
    return h;
}

// Asks the server every 5 ms whether an instance is free. TRUE reserves nothing: another client
// may take the instance first, so the open that follows can still fail with ERROR_PIPE_BUSY.
BOOL WaitNamedPipe(const char* name, DWORD timeoutMs) {
    PipeAddress address;
    DWORD error = ResolvePipe(name, address);
    if (error != ERROR_SUCCESS) return NamedPipeFail(error);
    std::optional<Deadline> deadline;
    if (timeoutMs != NMPWAIT_USE_DEFAULT_WAIT) deadline.emplace(timeoutMs);
    for (;;) {
        Answer answer{};
        Fd s;
        error = Greet(address, kAskQuery, 0, answer, s);
        // A pipe that does not exist ends the wait at once, however much time is left.
        if (error != ERROR_SUCCESS && error != ERROR_PIPE_BUSY) return NamedPipeFail(error);
        if (error == ERROR_SUCCESS) {
            if (answer.status == kAnswerOk) return TRUE;
            // With the default wait the time starts at the first answer: a server that reports 200
            // gives 200 ms from here, and later answers do not extend it.
            if (!deadline) deadline.emplace(answer.defaultTimeout);
        }
        if (!deadline) deadline.emplace(50);  // the default of a server that does not answer
        // Tested after the query, so even a very short time-out asks once.
        if (deadline && deadline->Passed()) return NamedPipeFail(ERROR_SEM_TIMEOUT);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Only the read mode can be changed; the last two arguments are ignored, and a null mode succeeds
// without changing anything.
BOOL SetNamedPipeHandleState(HANDLE pipe, const DWORD* mode, const DWORD*, const DWORD*) {
    auto p = LookupHandleAs<PipeHandle>(pipe);
    if (!p) return FALSE;
    if (!mode) return TRUE;
    if ((*mode & ~(PIPE_READMODE_MESSAGE | PIPE_NOWAIT)) != 0 || (*mode & PIPE_NOWAIT) != 0)
        return NamedPipeFail(ERROR_INVALID_PARAMETER);
    if ((*mode & PIPE_READMODE_MESSAGE) && p->type != PIPE_TYPE_MESSAGE) return NamedPipeFail(ERROR_INVALID_PARAMETER);
    // A mode of 0 goes back to byte reads, also on a message pipe.
    p->readMode = *mode & PIPE_READMODE_MESSAGE;
    return TRUE;
}

BOOL SetPipeReadTimeout(HANDLE pipe, DWORD timeoutMs) {
    auto p = LookupHandleAs<PipeHandle>(pipe);
    if (!p) return FALSE;
    p->readTimeout = timeoutMs;
    return TRUE;
}

BOOL SetPipeWriteTimeout(HANDLE pipe, DWORD timeoutMs) {
    auto p = LookupHandleAs<PipeHandle>(pipe);
    if (!p) return FALSE;
    p->writeTimeout = timeoutMs;
    return TRUE;
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD bytes, DWORD* bytesRead, OVERLAPPED* overlapped) {
    // Cleared before the first check, so a call that fails early leaves 0 and not an old count.
    Put(bytesRead, DWORD{0});
    auto p = LookupHandleAs<PipeHandle>(file);
    if (!p) return FALSE;
    if (overlapped) return NamedPipeFail(ERROR_NOT_SUPPORTED);
    if (!buffer && bytes) return NamedPipeFail(ERROR_NOACCESS);
    if (!p->canRead) return NamedPipeFail(ERROR_ACCESS_DENIED);
    DWORD error = ERROR_SUCCESS;
    auto conn = p->Connection(error);
    if (!conn) return NamedPipeFail(error);
    DWORD got = 0;
    error = conn->Read(buffer, bytes, &got, p->readMode == PIPE_READMODE_MESSAGE, p->readTimeout);
    // Stored before the error is examined, so bytes delivered along with an error are still
    // counted.
    Put(bytesRead, got);
    if (error != ERROR_SUCCESS) return NamedPipeFail(error);
    return TRUE;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD bytes, DWORD* bytesWritten, OVERLAPPED* overlapped) {
    Put(bytesWritten, DWORD{0});
    auto p = LookupHandleAs<PipeHandle>(file);
    if (!p) return FALSE;
    if (overlapped) return NamedPipeFail(ERROR_NOT_SUPPORTED);
    if (!buffer && bytes) return NamedPipeFail(ERROR_NOACCESS);
    if (!p->canWrite) return NamedPipeFail(ERROR_ACCESS_DENIED);
    DWORD error = ERROR_SUCCESS;
    auto conn = p->Connection(error);
    if (!conn) return NamedPipeFail(error);
    error = conn->Write(buffer, bytes, p->writeTimeout);
    if (error != ERROR_SUCCESS) return NamedPipeFail(error);
    // The count is all or nothing: the full size on success, otherwise the 0 stored at the start.
    Put(bytesWritten, bytes);
    return TRUE;
}

BOOL PeekNamedPipe(HANDLE pipe, void* buffer, DWORD bytes, DWORD* bytesRead, DWORD* totalAvail,
                   DWORD* leftThisMessage) {
    auto p = LookupHandleAs<PipeHandle>(pipe);
    if (!p) return FALSE;
    DWORD error = ERROR_SUCCESS;
    auto conn = p->Connection(error);
    if (!conn) return NamedPipeFail(error);
    // Without a buffer the size is forced to 0, so a caller can ask for the counts alone.
    error = conn->Peek(buffer, buffer ? bytes : 0, bytesRead, totalAvail, leftThisMessage,
                       p->type == PIPE_TYPE_MESSAGE);
    if (error != ERROR_SUCCESS) return NamedPipeFail(error);
    return TRUE;
}

BOOL TransactNamedPipe(HANDLE pipe, const void* inBuffer, DWORD inSize, void* outBuffer, DWORD outSize,
                       DWORD* bytesRead, OVERLAPPED* overlapped) {
    Put(bytesRead, DWORD{0});
    auto p = LookupHandleAs<PipeHandle>(pipe);
    if (!p) return FALSE;
    if (overlapped) return NamedPipeFail(ERROR_NOT_SUPPORTED);
    // The reply is one message, so its end must be recognisable, which byte mode does not offer.
    if (p->readMode != PIPE_READMODE_MESSAGE) return NamedPipeFail(ERROR_BAD_PIPE);
    DWORD error = ERROR_SUCCESS;
    auto conn = p->Connection(error);
    if (!conn) return NamedPipeFail(error);
    // Input already waiting would be taken for the reply to this request.
    if (conn->HasUnread()) return NamedPipeFail(ERROR_PIPE_BUSY);
    // WriteFile and ReadFile look the handle up again and set the error themselves, so their
    // result is passed on as it is.
    if (!WriteFile(pipe, inBuffer, inSize, nullptr)) return FALSE;
    return ReadFile(pipe, outBuffer, outSize, bytesRead);
}

// Only checks that this is a pipe handle; it does not wait for the other end to read what was
// written.
BOOL FlushFileBuffers(HANDLE file) { return LookupHandleAs<PipeHandle>(file) ? TRUE : FALSE; }

}  // namespace plat
