// Named file mappings and named pipes, within one process and across processes.
#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/IpcSupport.h"
#include "platform/kernel/NamedPipe.h"
#include "platform/kernel/Sync.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace plat;

namespace {

// Starts this test program in a child role (fork + exec of ourselves).
pid_t StartChild(const std::string& role, const std::vector<std::string>& args = {}) {
    // The child runs a fresh image of this executable, so it shares no handles or memory state
    // with the parent. StartChild("map_reader", {"X"}) gives the arguments exe, the child flag,
    // map_reader and X.
    std::string exe = plat::test::SelfExe();
    std::vector<std::string> argv = {exe, "--korvane-child", role};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> raw;
        // execv wants mutable pointers ending in null. They point into argv's strings, which must
        // not change between here and the call.
        for (auto& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        execv(exe.c_str(), raw.data());
        // Reached only when execv fails. The value differs from the roles' own codes 10 to 12, and
        // _exit keeps the forked copy from running the test program's exit handlers.
        _exit(126);
    }
    return pid;
}

// The child's exit code; kills it and returns -1 if it runs past the bound.
int WaitChild(pid_t pid, int boundMs = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child still runs, so the loop can compare the clock
    // with the bound between tries.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            // Blocks until the killed child is reaped, so that no zombie is left behind for later
            // checks on live processes.
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A child ended by a signal also gives -1, which no exit code can equal, since those run from
    // 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Folds a failed read into the returned text, so one comparison covers both data and error: a
// broken pipe reads as "<error 109>". A message longer than cap also comes back as an error, and
// the part already read is dropped, so tests that want that part call ReadFile themselves.
std::string ReadString(HANDLE h, DWORD cap = 256) {
    std::string s(cap, '\0');
    DWORD got = 0;
    if (!ReadFile(h, s.data(), cap, &got)) return "<error " + std::to_string(GetLastError()) + ">";
    s.resize(got);
    return s;
}

// A short write counts as failure too. An empty string is written as a call with size 0, which a
// message pipe carries as a message of its own.
BOOL WriteString(HANDLE h, const std::string& s) {
    DWORD written = 0;
    return WriteFile(h, s.data(), static_cast<DWORD>(s.size()), &written) && written == s.size();
}

// Opens the client end once a server has created the pipe (bounded).
HANDLE OpenWhenServed(const char* name, int boundMs = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    for (;;) {
        HANDLE h = CreateFileForPipe(name, GENERIC_READ | GENERIC_WRITE);
        // The clock is looked at after a try, so the pipe is tried at least once whatever the
        // bound. On giving up, the caller gets INVALID_HANDLE_VALUE from the last try.
        if (h != INVALID_HANDLE_VALUE || std::chrono::steady_clock::now() > end) return h;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Sets KORVANE_ROOT for the scope, then gives the test's own root back.
class RootFor {
public:
    explicit RootFor(const std::string& root) { setenv("KORVANE_ROOT", root.c_str(), 1); }
    // Goes back to the test's own root and not to the value found on entry, so nested scopes would
    // not return to the outer one's root.
    ~RootFor() { setenv("KORVANE_ROOT", test::CurrentStateRoot().c_str(), 1); }
};

// Unescaped this is \\.\pipe\KvTest. The parent tests and the child roles pipe_client and
// pipe_server share it, which is how they meet.
constexpr const char* kPipe = "\\\\.\\pipe\\KvTest";
constexpr DWORD kMessagePipe = PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT;

// Mind the order: pipeMode comes first here but openMode comes first in CreateNamedPipe. Both are
// DWORD, so the compiler does not catch a swap.
HANDLE MakeServer(DWORD pipeMode = kMessagePipe, DWORD maxInstances = 1, DWORD openMode = PIPE_ACCESS_DUPLEX,
                  const char* name = kPipe) {
    return CreateNamedPipe(name, openMode, pipeMode, maxInstances, 4096, 4096, 0);
}

}  // namespace

// ---- Child roles.

// Opens the mapping args[0], checks the parent's text and answers at offset 100.
KORVANE_CHILD_ROLE(map_reader) {
    // The roles return a different code for each step that fails, so the value in the parent's
    // failed check tells where the child stopped.
    UniqueHandle h(OpenFileMapping(FILE_MAP_ALL_ACCESS, FALSE, args.at(0).c_str()));
    if (!h) return 10;
    char* p = static_cast<char*>(MapViewOfFile(h.get(), FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (!p) return 11;
    if (std::strcmp(p, "from parent") != 0) return 12;
    // The parent's text takes 12 bytes with its terminator, so offset 100 leaves it untouched and
    // both strings can be checked in one mapping.
    std::strcpy(p + 100, "from child");
    UnmapViewOfFile(p);
    return 0;
}

// Creates the mapping args[0] and ends without closing it, as a crash would.
KORVANE_CHILD_ROLE(map_abandon) {
    HANDLE h = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, args.at(0).c_str());
    if (!h) return 10;
    char* p = static_cast<char*>(MapViewOfFile(h, FILE_MAP_WRITE, 0, 0, 0));
    // MappingLeftByADeadProcessIsGone looks for this text: a first byte other than zero in the new
    // mapping would mean the old storage was handed out again.
    std::strcpy(p, "stale");
    // _exit runs no destructors or exit handlers, so the view and the handle are dropped by the
    // kernel and not by the library.
    _exit(0);
}

// Creates the mapping args[0] and the event args[1] and ends without closing
// them, as a process that never closes its handles does.
KORVANE_CHILD_ROLE(named_leftovers) {
    // The handles are deliberately not kept: nothing in this role may close them before the
    // process ends.
    if (!CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, args.at(0).c_str())) return 10;
    if (!CreateEvent(nullptr, TRUE, FALSE, args.at(1).c_str())) return 11;
    _exit(0);
}

// Connects to the pipe, says hello and waits to be killed.
KORVANE_CHILD_ROLE(pipe_client) {
    HANDLE h = OpenWhenServed(kPipe);
    if (h == INVALID_HANDLE_VALUE) return 10;
    if (!WriteString(h, "hello")) return 11;
    // pause returns after a handled signal, hence the loop. The process has to keep its pipe end
    // open until the parent kills it.
    for (;;) pause();
}

// Serves the pipe, greets its client and waits to be killed.
KORVANE_CHILD_ROLE(pipe_server) {
    HANDLE h = MakeServer();
    if (h == INVALID_HANDLE_VALUE) return 10;
    // The client may open the pipe between MakeServer and this call. ConnectNamedPipe then returns
    // FALSE with ERROR_PIPE_CONNECTED, which is a connection all the same.
    if (!ConnectNamedPipe(h, 10000) && GetLastError() != ERROR_PIPE_CONNECTED) return 11;
    if (!WriteString(h, "greeting")) return 12;
    for (;;) pause();
}

// Serves a pipe of its own for a moment and ends cleanly.
KORVANE_CHILD_ROLE(pipe_briefly) {
    // The name differs from kPipe on purpose. When files left under kPipe vanish after this role
    // has run, they were swept and not merely replaced by a server of the same name.
    HANDLE h = MakeServer(kMessagePipe, 1, PIPE_ACCESS_DUPLEX, "\\\\.\\pipe\\KvBriefly");
    if (h == INVALID_HANDLE_VALUE) return 10;
    CloseHandle(h);
    return 0;
}

// ---- File mappings.

TEST(FileMapping, NamedMappingIsSharedWithAnotherProcess) {
    UniqueHandle h(CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8192, "Global\\KvShared"));
    ASSERT_TRUE(h);
    // The last error is what tells a new mapping from an existing one, since the call returns a
    // handle in both cases. It has to be read before another call changes it.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    char* p = static_cast<char*>(MapViewOfFile(h.get(), FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(p, nullptr);
    std::strcpy(p, "from parent");
    // The parent's view stays mapped while the child runs, so the child's text at offset 100 must
    // show up without mapping again.
    EXPECT_EQ(WaitChild(StartChild("map_reader", {"Global\\KvShared"})), 0);
    EXPECT_STREQ(p + 100, "from child");
    EXPECT_TRUE(UnmapViewOfFile(p));
}

TEST(FileMapping, CreatingAnExistingNameGivesTheSameMemory) {
    // A null file handle and INVALID_HANDLE_VALUE are both used in these tests for a mapping
    // without a file behind it.
    UniqueHandle a(CreateFileMapping(nullptr, nullptr, PAGE_READWRITE, 0, 4096, "KvSame"));
    ASSERT_TRUE(a);
    // Both prefixes name the one namespace; an existing mapping needs no size.
    for (const char* name : {"KvSame", "Global\\KvSame", "Local\\KvSame"}) {
        SCOPED_TRACE(name);
        UniqueHandle b(CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, name));
        ASSERT_TRUE(b);
        EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
        // volatile makes the compiler perform the store and the load, although it cannot know that
        // pa and pb are two addresses of the same memory.
        auto* pa = static_cast<volatile int*>(MapViewOfFile(a.get(), FILE_MAP_WRITE, 0, 0, 4096));
        auto* pb = static_cast<volatile int*>(MapViewOfFile(b.get(), FILE_MAP_READ, 0, 0, 0));
        ASSERT_TRUE(pa && pb);
        pa[10] = 1234;
        EXPECT_EQ(pb[10], 1234);
        UnmapViewOfFile(const_cast<int*>(pa));
        UnmapViewOfFile(const_cast<int*>(pb));
    }
    // Names are case-sensitive, as Windows object names are.
    UniqueHandle other(CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "kvsame"));
    ASSERT_TRUE(other);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
}

TEST(FileMapping, CreateAndOpenErrors) {
    // Lambdas without captures turn into plain function pointers, which the table needs. The long
    // name therefore reaches its case as a parameter; the other cases ignore it.
    std::string longName(MAX_PATH + 1, 'x');
    struct Case {
        const char* what;
        HANDLE (*call)(const std::string&);
        DWORD error;
    } cases[] = {
        {"open missing", [](const std::string&) { return OpenFileMapping(FILE_MAP_READ, FALSE, "KvNone"); },
         ERROR_FILE_NOT_FOUND},
        {"open null name", [](const std::string&) { return OpenFileMapping(FILE_MAP_READ, FALSE, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"new with size 0",
         [](const std::string&) { return CreateFileMapping(nullptr, nullptr, PAGE_READWRITE, 0, 0, "KvZero"); },
         ERROR_INVALID_PARAMETER},
        {"unnamed with size 0",
         [](const std::string&) { return CreateFileMapping(nullptr, nullptr, PAGE_READWRITE, 0, 0, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"bad protection",
         [](const std::string&) { return CreateFileMapping(nullptr, nullptr, 0x40, 0, 16, "KvProt"); },
         ERROR_INVALID_PARAMETER},
        {"name too long",
         [](const std::string& n) {
             // One character more than MAX_PATH, with a size and protection that are accepted
             // elsewhere, so the name is the only thing to refuse.
             return CreateFileMapping(nullptr, nullptr, PAGE_READWRITE, 0, 16, n.c_str());
         },
         ERROR_FILENAME_EXCED_RANGE},
        {"file handle",
         [](const std::string&) {
             // The value is neither null nor INVALID_HANDLE_VALUE, so it reads as a real file
             // handle, which is refused.
             return CreateFileMapping(reinterpret_cast<HANDLE>(0x40), nullptr, PAGE_READWRITE, 0, 16, "KvFile");
         },
         ERROR_INVALID_HANDLE},
        {"more than the shared memory holds",
         [](const std::string&) { return CreateFileMapping(nullptr, nullptr, PAGE_READWRITE, 0xFFFF, 0, "KvHuge"); },
         ERROR_NOT_ENOUGH_MEMORY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so a code left by the case before cannot satisfy the check below.
        SetLastError(0);
        EXPECT_EQ(c.call(longName), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // A refused call must leave nothing behind, neither an open handle nor a stored object, and
    // that includes the huge request of 0xFFFF times 4 GiB.
    EXPECT_EQ(OpenHandleCount(), 0u);
    EXPECT_TRUE(ipc::MappingObjectNames().empty());
}

TEST(FileMapping, ViewsCheckAccessRangeAndAlignment) {
    // Three units long, so the table can probe the end exactly. Offset 2 units with 1 unit of
    // bytes ends at 3 and maps; one byte more runs past the end; offset 3 units leaves nothing to
    // map.
    UniqueHandle rw(CreateFileMapping(nullptr, nullptr, PAGE_READWRITE, 0, 3 * kAllocationGranularity, "KvViews"));
    // The same object as rw through a handle opened for reading only: a write view is refused
    // because of the handle and not because of the mapping.
    UniqueHandle ro(OpenFileMapping(FILE_MAP_READ, FALSE, "KvViews"));
    // Here the handle comes from the creating call and the page protection sets the limit.
    // FILE_MAP_COPY still maps, since writes to a private copy do not reach the mapping.
    UniqueHandle roProt(CreateFileMapping(nullptr, nullptr, PAGE_READONLY, 0, 4096, "KvReadOnly"));
    ASSERT_TRUE(rw && ro && roProt);
    struct Case {
        HANDLE h;
        DWORD access, offset;
        // 0 asks for everything from offset to the end of the mapping.
        SIZE_T bytes;
        DWORD error;  // 0: maps
    } cases[] = {
        {rw.get(), FILE_MAP_WRITE, kAllocationGranularity, 0, 0},
        {rw.get(), FILE_MAP_READ, 2 * kAllocationGranularity, kAllocationGranularity, 0},
        {rw.get(), FILE_MAP_READ, 4096, 0, ERROR_MAPPED_ALIGNMENT},
        {rw.get(), FILE_MAP_READ, 3 * kAllocationGranularity, 0, ERROR_ACCESS_DENIED},
        {rw.get(), FILE_MAP_READ, 2 * kAllocationGranularity, kAllocationGranularity + 1, ERROR_ACCESS_DENIED},
        {rw.get(), 0, 0, 0, ERROR_INVALID_PARAMETER},
        {ro.get(), FILE_MAP_READ, 0, 0, 0},
        {ro.get(), FILE_MAP_WRITE, 0, 0, ERROR_ACCESS_DENIED},
        {roProt.get(), FILE_MAP_WRITE, 0, 0, ERROR_ACCESS_DENIED},
        {roProt.get(), FILE_MAP_COPY, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "access " << c.access << " offset " << c.offset << " bytes " << c.bytes);
        void* p = MapViewOfFile(c.h, c.access, 0, c.offset, c.bytes);
        if (c.error == 0) {
            EXPECT_NE(p, nullptr);
            EXPECT_TRUE(UnmapViewOfFile(p));
        } else {
            EXPECT_EQ(p, nullptr);
            EXPECT_EQ(GetLastError(), c.error);
        }
    }
    // A valid address that belongs to no view, to show that the call checks its argument against
    // the live views.
    int local = 0;
    EXPECT_FALSE(UnmapViewOfFile(&local));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
}

TEST(FileMapping, UnnamedMappingViewsShareMemory) {
    // 100 bytes is far less than a page, so the views below also cover a size that is not a whole
    // number of pages.
    UniqueHandle h(CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 100, nullptr));
    ASSERT_TRUE(h);
    auto* a = static_cast<char*>(MapViewOfFile(h.get(), FILE_MAP_ALL_ACCESS, 0, 0, 0));
    auto* b = static_cast<char*>(MapViewOfFile(h.get(), FILE_MAP_ALL_ACCESS, 0, 0, 100));
    ASSERT_TRUE(a && b && a != b);
    // The last byte of the mapping, written through the view of the whole and read through the
    // view that asked for exactly 100 bytes.
    a[99] = 'z';
    EXPECT_EQ(b[99], 'z');
    h.reset();  // views keep the mapping alive
    EXPECT_EQ(b[99], 'z');
    EXPECT_TRUE(UnmapViewOfFile(a + 10));  // any address inside the view
    EXPECT_TRUE(UnmapViewOfFile(b));
}

// Many short views of one mapping, as image buffers walk their pages: each
// sees what the others wrote, an unmapped view leaves the others valid, and
// no two live views share an address.
TEST(FileMapping, ShortViewsOfOneMappingShareItsBytes) {
    // The mapping is handled as four windows of this size, because a view's offset has to be a
    // multiple of it.
    constexpr DWORD g = kAllocationGranularity;
    UniqueHandle h(CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4 * g, "KvWindows"));
    ASSERT_TRUE(h);
    for (DWORD i = 0; i < 4; ++i) {
        auto* w = static_cast<char*>(MapViewOfFile(h.get(), FILE_MAP_WRITE, 0, i * g, g));
        ASSERT_NE(w, nullptr);
        // Marks both ends of each window. For i = 2, 'c' goes to byte 2 * g and 'C' to byte 3 * g
        // - 1, so a view placed at the wrong offset shows up in the full view later.
        w[0] = static_cast<char>('a' + i);
        w[g - 1] = static_cast<char>('A' + i);
        EXPECT_TRUE(UnmapViewOfFile(w));
        EXPECT_FALSE(UnmapViewOfFile(w)) << "a view is unmapped once";
        EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
    }
    auto* all = static_cast<const char*>(MapViewOfFile(h.get(), FILE_MAP_READ, 0, 0, 0));
    // Covers the bytes from g up to 3 * g, so index 5 here is index g + 5 in all, and index g + 7
    // is index 2 * g + 7 in all.
    auto* second = static_cast<char*>(MapViewOfFile(h.get(), FILE_MAP_WRITE, 0, g, 2 * g));
    auto* again = static_cast<char*>(MapViewOfFile(h.get(), FILE_MAP_WRITE, 0, g, 2 * g));
    ASSERT_TRUE(all && second && again);
    EXPECT_NE(second, again) << "two live views of the same bytes";
    for (DWORD i = 0; i < 4; ++i) {
        EXPECT_EQ(all[i * g], 'a' + i);
        EXPECT_EQ(all[i * g + g - 1], 'A' + i);
    }
    second[5] = 'x';
    EXPECT_EQ(again[5], 'x');
    EXPECT_EQ(all[g + 5], 'x');
    // An address inside the view, not its start. It must release second alone, although again
    // covers the same bytes of the mapping.
    EXPECT_TRUE(UnmapViewOfFile(second + 100));
    again[g + 7] = 'y';  // the others stay valid
    EXPECT_EQ(all[2 * g + 7], 'y');
    h.reset();  // and keep the mapping
    // From here on all is the only thing that holds the mapping: the handle and the other views
    // are gone.
    EXPECT_TRUE(UnmapViewOfFile(again));
    EXPECT_EQ(all[2 * g + 7], 'y');
    // Flushes a single byte in the fourth window, through a read-only view and at an address that
    // is not the view's start.
    EXPECT_TRUE(FlushViewOfFile(all + 3 * g, 1));
    EXPECT_TRUE(UnmapViewOfFile(all));
}

TEST(FileMapping, ReadOnlyViewOfAWritableMappingCannotWrite) {
    UniqueHandle h(CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr));
    ASSERT_TRUE(h);
    // A writable view is made first, to show that the mapping itself allows writing. The fault
    // below then comes from the read-only view.
    auto* w = static_cast<char*>(MapViewOfFile(h.get(), FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(UnmapViewOfFile(w));
    auto* r = static_cast<char*>(MapViewOfFile(h.get(), FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(r, nullptr);
    // The death test runs the statement in a child process, so this process survives the fault and
    // r can still be unmapped below.
    EXPECT_DEATH(r[0] = 'x', "");
    EXPECT_TRUE(UnmapViewOfFile(r));
}

TEST(FileMapping, StorageGoesWithTheLastHandleAndView) {
    auto files = [] { return ipc::MappingObjectNames().size(); };
    HANDLE h = CreateFileMapping(nullptr, nullptr, PAGE_READWRITE, 0, 64, "KvGone");
    void* view = MapViewOfFile(h, FILE_MAP_READ, 0, 0, 0);
    ASSERT_TRUE(h && view);
    // The only handle goes while the view lives, so from here the view alone has to keep the name
    // and the storage.
    CloseHandle(h);
    UniqueHandle again(OpenFileMapping(FILE_MAP_READ, FALSE, "KvGone"));
    EXPECT_TRUE(again) << "the view keeps the mapping";
    // The reopened handle must go before the count is checked again, or it would keep the object
    // alive after the unmap.
    again.reset();
    EXPECT_EQ(files(), 1u);
    UnmapViewOfFile(view);
    EXPECT_EQ(files(), 0u);
    EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, "KvGone"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // Mapping storage is listed by MappingObjectNames. The run folder is checked separately, to
    // show that no part of the mapping was put there.
    EXPECT_TRUE(std::filesystem::is_empty(StateFolder("run") + "/")) << "nothing of a mapping on the state root's disk";
}

TEST(FileMapping, MappingLeftByADeadProcessIsGone) {
    ASSERT_EQ(WaitChild(StartChild("map_abandon", {"KvAbandoned"})), 0);
    // Opening is tested apart from creating: a name whose holders are all dead must look like one
    // that was never made.
    EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, "KvAbandoned"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // Run a second time so that the create call below meets leftovers of its own and does not
    // depend on what the open above did with the first ones.
    ASSERT_EQ(WaitChild(StartChild("map_abandon", {"KvAbandoned"})), 0);
    UniqueHandle h(CreateFileMapping(nullptr, nullptr, PAGE_READWRITE, 0, 4096, "KvAbandoned"));
    ASSERT_TRUE(h);
    // ERROR_ALREADY_EXISTS here would mean that the dead process's mapping was joined instead of
    // replaced.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    auto* p = static_cast<char*>(MapViewOfFile(h.get(), FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], '\0') << "a fresh mapping, not the dead one's";
    UnmapViewOfFile(p);
}

// Two state roots never share a mapping, whatever its name; two paths to one
// root do.
TEST(FileMapping, OneStateRootOneNamespace) {
    UniqueHandle a(CreateFileMapping(nullptr, nullptr, PAGE_READWRITE, 0, 4096, "KvRoot"));
    ASSERT_TRUE(a);
    auto* pa = static_cast<char*>(MapViewOfFile(a.get(), FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(pa, nullptr);
    // The marker tells the roots apart: the mapping of the same name under another root must start
    // with zero, and any other path to this root must show 'a'.
    pa[0] = 'a';
    {
        // Declared before b, so b is closed first, while the other root is still set.
        RootFor other(test::MakeTempDir("other"));
        EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, "KvRoot"), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
        UniqueHandle b(CreateFileMapping(nullptr, nullptr, PAGE_READWRITE, 0, 4096, "KvRoot"));
        ASSERT_TRUE(b);
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
        auto* pb = static_cast<char*>(MapViewOfFile(b.get(), FILE_MAP_READ, 0, 0, 0));
        ASSERT_NE(pb, nullptr);
        EXPECT_EQ(pb[0], '\0');
        UnmapViewOfFile(pb);
    }
    // The link sits in a folder of its own and the second spelling adds "/./". Both lead to the
    // same directory, so the test passes only if the namespace follows the directory and not the
    // text of its path.
    const std::string link = test::MakeTempDir("link") + "/root";
    ASSERT_EQ(::symlink(test::CurrentStateRoot().c_str(), link.c_str()), 0);
    for (const std::string& same : {link, test::CurrentStateRoot() + "/./"}) {
        SCOPED_TRACE(same);
        RootFor again(same);
        UniqueHandle c(OpenFileMapping(FILE_MAP_READ, FALSE, "KvRoot"));
        ASSERT_TRUE(c);
        auto* pc = static_cast<char*>(MapViewOfFile(c.get(), FILE_MAP_READ, 0, 0, 0));
        ASSERT_NE(pc, nullptr);
        EXPECT_EQ(pc[0], 'a');
        UnmapViewOfFile(pc);
    }
    // A name that reads as a path stays one object of the root's.
    UniqueHandle up(CreateFileMapping(nullptr, nullptr, PAGE_READWRITE, 0, 4096, "../../KvUp"));
    ASSERT_TRUE(up);
    // KvRoot and the object with the path-like name. The mapping made under the other root is
    // closed by now and is not counted here.
    EXPECT_EQ(ipc::MappingObjectNames().size(), 2u);
    UnmapViewOfFile(pa);
}

// A name taken in the shared folder by something that is not this user's
// mapping object is refused, and what is there stays.
TEST(FileMapping, NameTakenByALinkOrAnotherUsersObjectIsRefused) {
    const std::string prefix = ipc::MappingObjectPrefix();
    const std::string target = test::MakeTempDir() + "/target";
    // Filled with zeros and large enough for a page of header and a page of data, so the file is
    // not refused merely for being short.
    ASSERT_TRUE(test::WriteFile(target, std::string(2 * 4096, '\0')));
    struct Case {
        const char* what;
        bool link;  // else a file of another user (only root can make one)
    } cases[] = {{"a symbolic link", true}, {"another user's file", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The object of a mapping is found at the prefix, then "fm.", then the mapping's name. The
        // test puts something else there before any mapping of that name exists.
        const std::string path = prefix + "fm.KvTaken";
        if (c.link) {
            ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
        } else {
            // Giving a file to another user needs root, so without it this case is skipped and
            // only the link case runs.
            if (::geteuid() != 0) continue;
            ASSERT_TRUE(test::WriteFile(path, std::string(2 * 4096, '\0')));
            ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
            // Mode 0666 lets everyone read and write the file, so the expected refusal has to come
            // from its owner and not from its permissions.
            ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
        }
        EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, "KvTaken"), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        // Creating must refuse as well. It may neither adopt what stands at the name nor replace
        // it.
        EXPECT_EQ(CreateFileMapping(nullptr, nullptr, PAGE_READWRITE, 0, 4096, "KvTaken"), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        // lstat looks at the link itself, where stat would follow it to the target and miss that
        // the link had been removed.
        struct stat st{};
        EXPECT_EQ(::lstat(path.c_str(), &st), 0) << "left in place";
        ::unlink(path.c_str());
    }
    EXPECT_EQ(OpenHandleCount(), 0u);
}

// The objects of a state root that is gone, with no process left holding
// them, go when a process makes its first named object under any root:
// the mapping a process ended without closing, and one whose creator ended
// before publishing it; one a live process is making stays.
TEST(FileMapping, ObjectsOfAGoneStateRootGoToo) {
    const std::string gone = test::MakeTempDir("gone");
    std::string prefix;
    pid_t child = 0;
    {
        RootFor root(gone);
        // Read while root is in force, because the prefix depends on the current state root. The
        // paths built from it below are used after the scope has ended.
        prefix = ipc::MappingObjectPrefix();
        // The process id is kept because the name of an unpublished object carries its creator's
        // id.
        child = StartChild("map_abandon", {"KvOrphan"});
        ASSERT_EQ(WaitChild(child), 0);
    }
    // A child with id 4321 gives "tmp.4321.0". WaitChild has reaped it, so the id in this name
    // belongs to an ended process, while the next name carries the id of this live one.
    const std::string ended = prefix + "tmp." + std::to_string(child) + ".0";
    const std::string making = prefix + "tmp." + std::to_string(::getpid()) + ".999999";
    for (const std::string& path : {ended, making}) {
        ASSERT_TRUE(test::WriteFile(path, "x"));
        ::chmod(path.c_str(), 0600);
    }
    // Removed only now, after the child has run and both files stand. The sweep must therefore
    // recognise the objects without their root.
    std::filesystem::remove_all(gone);
    // The orphan is not checked for here: another process of the suite that
    // opens its first object in the meantime may clear it already.

    RootFor fresh(test::MakeTempDir("fresh"));
    // An event and not a mapping, under a root that has nothing to do with the lost one: making it
    // must still trigger the sweep of the shared folder.
    UniqueHandle mine(CreateEvent(nullptr, TRUE, FALSE, "KvFirst"));
    ASSERT_TRUE(mine);
    EXPECT_FALSE(std::filesystem::exists(prefix + "fm.KvOrphan"));
    EXPECT_FALSE(std::filesystem::exists(ended));
    // Same folder and same contents as the file that went. Only the process id in its name
    // differs, and that creator still runs.
    EXPECT_TRUE(std::filesystem::exists(making));
    ::unlink(making.c_str());
}

TEST(FileMapping, HeaderClaimingMoreThanTheFileHoldsIsRefused) {
    // A mapping file whose header claims more than the file holds, held by a
    // live process (this one) so that it is not taken for a stale one.
    struct Header {
        // "KVFMAP1" is seven characters, and the copy of 8 bytes below takes its terminating zero
        // along to fill the field.
        char magic[8];
        uint32_t protect;
        uint32_t reserved;
        uint64_t size;
    };
    // The data starts one page into the file, after the header, so a file with dataBytes of data
    // is page + dataBytes long.
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    struct Case {
        const char* what;
        // With 4096-byte pages the wrap-around case claims 2^64 - 101 bytes. Adding the page gives
        // 3995 after the overflow, less than the 8192 bytes of the file, so a plain sum would
        // accept it.
        uint64_t claimed;
        size_t dataBytes;
        uint32_t protect;
    } cases[] = {
        {"one MB claimed, nothing there", 1 << 20, 0, PAGE_READWRITE},
        {"one byte short", 8192, 8191, PAGE_READWRITE},
        {"size wraps around", ~0ull - 100, 4096, PAGE_READWRITE},
        {"zero size", 0, 4096, PAGE_READWRITE},
        {"unknown protection", 4096, 4096, 0x40},
    };
    const std::string prefix = ipc::MappingObjectPrefix();
    for (const auto& c : cases) {
        std::string path = prefix + "fm.KvLiar";
        Header h{};
        std::memcpy(h.magic, "KVFMAP1", 8);
        h.protect = c.protect;
        h.size = c.claimed;
        // The zero bytes after the header fill up its page and then the data, so the file's length
        // is exactly what each case asks for.
        std::string bytes(page + c.dataBytes, '\0');
        std::memcpy(bytes.data(), &h, sizeof h);
        ASSERT_TRUE(test::WriteFile(path, bytes));
        ::chmod(path.c_str(), 0600);
        int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        // The shared lock is what marks the object as in use. Without it the file could be swept
        // away, and the calls below would not get to read its header.
        ASSERT_EQ(flock(fd, LOCK_SH), 0);
        EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, "KvLiar"), nullptr) << c.what;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA) << c.what;
        // Creating does not quietly replace a damaged object that is still held; it reports the
        // same error as opening.
        EXPECT_EQ(CreateFileMapping(nullptr, nullptr, PAGE_READWRITE, 0, 4096, "KvLiar"), nullptr) << c.what;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA) << c.what;
        ::close(fd);
        ::unlink(path.c_str());
    }

    // A file cut short after it was opened gives no view.
    UniqueHandle m(CreateFileMapping(nullptr, nullptr, PAGE_READWRITE, 0, 1 << 20, "KvCut"));
    ASSERT_TRUE(m);
    // Leaves the header page and 4096 bytes of data out of 1 MiB. The view of the whole must then
    // fail, while a view of the first 4096 bytes still fits.
    ASSERT_EQ(::truncate((prefix + "fm.KvCut").c_str(), static_cast<off_t>(page + 4096)), 0);
    EXPECT_EQ(MapViewOfFile(m.get(), FILE_MAP_READ, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    void* first = MapViewOfFile(m.get(), FILE_MAP_READ, 0, 0, 4096);
    ASSERT_NE(first, nullptr) << "what the file still holds maps";
    // Touches the last byte still in the file. Reading a mapped page beyond the end of a file
    // would kill the process with SIGBUS.
    EXPECT_EQ(static_cast<char*>(first)[4095], '\0');
    UnmapViewOfFile(first);
}

TEST(NamedObjects, ThoseOfEndedProcessesGoWhenTheNextProcessMakesOne) {
    std::string run = StateFolder("run");
    auto objects = [&] {
        std::vector<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(run)) {
            std::string n = e.path().filename().string();
            // The lock file belongs to the folder and not to an object, so it may stay when all
            // objects are gone.
            if (n != ".sync.lock") names.push_back(n);
        }
        for (auto& n : ipc::MappingObjectNames()) names.push_back(n);
        return names;
    };
    // Every process of this user sweeps the shared mapping folder, of every
    // state root: one that has just try-locked an object to remove it holds
    // it for a moment, and a sweep that meets it then leaves it to that one.
    // So the listing is taken again, for a while, until it holds what it
    // should.
    auto settled = [&](const auto& good) {
        auto names = objects();
        // Up to 100 more looks, 20 ms apart, or about two seconds. When they run out the last
        // listing is returned as it is, so the checks that follow fail and show its names.
        for (int tries = 0; tries < 100 && !good(names); ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            names = objects();
        }
        return names;
    };
    // Each child leaves objects under names of its own, as a marker named
    // after the process id would be; each removes what the one before left.
    // A mapping nobody holds may also go when another process of this user,
    // of any state root, makes its first named object (tests run side by
    // side): the child's own mapping need not be there, but nothing of the
    // child before may be.
    for (int i = 0; i < 3; ++i) {
        std::string tag = std::to_string(i);
        // Child 0 uses KvLeftMap0 and KvLeftEvent0, child 1 uses KvLeftMap1 and KvLeftEvent1, and
        // so on. A name from an earlier round is thus easy to tell from a current one.
        ASSERT_EQ(WaitChild(StartChild("named_leftovers", {"KvLeftMap" + tag, "KvLeftEvent" + tag})), 0);
        auto names = settled([&](const std::vector<std::string>& now) {
            // Accepts one or two names, all with the current tag: the event must be there and the
            // mapping may be. A leftover of the child before makes all_of fail, and the listing is
            // taken again.
            return now.size() >= 1 && now.size() <= 2 &&
                   std::all_of(now.begin(), now.end(), [&](const std::string& n) {
                       return n.find("KvLeftEvent" + tag) != std::string::npos ||
                              n.find("KvLeftMap" + tag) != std::string::npos;
                   });
        });
        ASSERT_GE(names.size(), 1u) << "after child " << i;
        ASSERT_LE(names.size(), 2u) << "after child " << i;
        for (const auto& n : names)
            EXPECT_TRUE(n.find("KvLeftEvent" + tag) != std::string::npos || n.find("KvLeftMap" + tag) != std::string::npos)
                << n << " left after child " << i;
        // Exactly one event, without the allowance made for the mapping.
        EXPECT_EQ(std::count_if(names.begin(), names.end(),
                                [&](const std::string& n) { return n.find("KvLeftEvent" + tag) != std::string::npos; }),
                  1)
            << "the run folder is swept only by processes of this state root";
    }
    // This process makes its first named object: what ended processes left goes.
    UniqueHandle mine(CreateEvent(nullptr, TRUE, FALSE, "KvMine"));
    ASSERT_TRUE(mine);
    auto left = settled([](const std::vector<std::string>& now) { return now.size() == 1; });
    ASSERT_EQ(left.size(), 1u);
    // One entry is not enough: it must be this process's event and not a last leftover of child 2.
    EXPECT_NE(left[0].find("KvMine"), std::string::npos);
    mine.reset();
    EXPECT_TRUE(objects().empty()) << "the last handle takes the object with it";
}

// ---- Named pipes.

TEST(NamedPipe, MessageModeKeepsMessageBoundaries) {
    UniqueHandle server(MakeServer());
    ASSERT_TRUE(server);
    UniqueHandle client(CreateFileForPipe(kPipe, GENERIC_READ | GENERIC_WRITE));
    ASSERT_TRUE(client);
    // The client opened the pipe before this call, so there is nothing to wait for. FALSE with
    // ERROR_PIPE_CONNECTED means that the pipe is ready for use.
    EXPECT_FALSE(ConnectNamedPipe(server.get(), 1000));
    EXPECT_EQ(GetLastError(), ERROR_PIPE_CONNECTED);

    for (const char* m : {"one", "second message", "", "3"}) ASSERT_TRUE(WriteString(client.get(), m));
    char buf[64];
    DWORD got = 0, avail = 0, left = 0;
    // Peeking takes nothing out. The four messages hold 3 + 14 + 0 + 1 = 18 bytes in all, and
    // after 2 bytes of "one" a single byte of that message is left.
    ASSERT_TRUE(PeekNamedPipe(server.get(), buf, 2, &got, &avail, &left));
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(avail, 18u);
    EXPECT_EQ(left, 1u);

    EXPECT_EQ(ReadString(server.get()), "one");
    // Six bytes of a 14-byte message: the read fails with ERROR_MORE_DATA but still delivers
    // "second". The other 8 bytes stay, and the next read continues with them before it moves on
    // to another message.
    EXPECT_FALSE(ReadFile(server.get(), buf, 6, &got));
    EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
    EXPECT_EQ(std::string(buf, got), "second");
    ASSERT_TRUE(PeekNamedPipe(server.get(), nullptr, 0, nullptr, &avail, &left));
    EXPECT_EQ(left, 8u);
    EXPECT_EQ(ReadString(server.get()), " message");
    EXPECT_EQ(ReadString(server.get()), "") << "a zero-length message";
    EXPECT_EQ(ReadString(server.get()), "3");

    // The client starts in byte read mode and may switch.
    DWORD mode = PIPE_READMODE_MESSAGE;
    ASSERT_TRUE(SetNamedPipeHandleState(client.get(), &mode));
    ASSERT_TRUE(WriteString(server.get(), "ab"));
    ASSERT_TRUE(WriteString(server.get(), "cd"));
    // Both messages are already waiting. In byte mode one read could return "abcd"; in message
    // mode each read stops at the boundary.
    EXPECT_EQ(ReadString(client.get()), "ab");
    EXPECT_EQ(ReadString(client.get()), "cd");
}

TEST(NamedPipe, ByteModeIsAStream) {
    // Message reads need a pipe that keeps boundaries, so this pair of modes is refused at
    // creation, and below the client may not switch to it either.
    EXPECT_EQ(MakeServer(PIPE_TYPE_BYTE | PIPE_READMODE_MESSAGE), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    UniqueHandle server(MakeServer(PIPE_TYPE_BYTE | PIPE_READMODE_BYTE));
    UniqueHandle client(CreateFileForPipe(kPipe, GENERIC_READ | GENERIC_WRITE));
    ASSERT_TRUE(server && client);
    DWORD mode = PIPE_READMODE_MESSAGE;
    EXPECT_FALSE(SetNamedPipeHandleState(client.get(), &mode));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    ASSERT_TRUE(WriteString(client.get(), "abc"));
    ASSERT_TRUE(WriteString(client.get(), "def"));
    ASSERT_TRUE(WriteString(client.get(), "ghij"));
    char buf[16];
    // left starts at a value the call would not give, so the zero checked below must have been
    // written by PeekNamedPipe.
    DWORD got = 0, avail = 0, left = 99;
    ASSERT_TRUE(PeekNamedPipe(server.get(), buf, sizeof buf, &got, &avail, &left));
    EXPECT_EQ(std::string(buf, got), "abcdefghij");
    EXPECT_EQ(left, 0u);
    // Reads of 5, 3 and up to 100 bytes cut the 10-byte stream where they like, across the three
    // writes of 3, 3 and 4 bytes.
    EXPECT_EQ(ReadString(server.get(), 5), "abcde");
    EXPECT_EQ(ReadString(server.get(), 3), "fgh");
    EXPECT_EQ(ReadString(server.get(), 100), "ij");
}

TEST(NamedPipe, LargeMessagesArriveWhole) {
    UniqueHandle server(MakeServer());
    UniqueHandle client(CreateFileForPipe(kPipe, GENERIC_READ | GENERIC_WRITE));
    ASSERT_TRUE(server && client);
    std::string big(3 * 1024 * 1024 + 7, '\0');
    // 31 is odd, so the pattern runs through all 256 byte values before it repeats. Bytes that are
    // lost or moved by a distance other than a multiple of 256 show up in the comparison.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31);
    // The write needs a thread of its own: the message is far larger than the pipe holds, so
    // writing it here would wait for a reader that has not started.
    std::thread writer([&] { EXPECT_TRUE(WriteString(client.get(), big)); });
    // The buffer has 10 bytes to spare, so the length of the result has to come from the message
    // and not from the space offered.
    EXPECT_EQ(ReadString(server.get(), static_cast<DWORD>(big.size() + 10)), big);
    writer.join();
}

TEST(NamedPipe, ReadTimesOutAndLaterDataStillArrives) {
    UniqueHandle server(MakeServer());
    UniqueHandle client(CreateFileForPipe(kPipe, GENERIC_READ | GENERIC_WRITE));
    ASSERT_TRUE(server && client);
    ASSERT_TRUE(SetPipeReadTimeout(server.get(), 30));
    char buf[8];
    // Starts at a value other than zero to show that a read that times out sets the count to 0.
    DWORD got = 7;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ReadFile(server.get(), buf, sizeof buf, &got));
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    EXPECT_EQ(got, 0u);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    // A message that is longer than the buffer is not lost by a time-out either.
    ASSERT_TRUE(WriteString(client.get(), "late message"));
    // Takes "late" and leaves " message" for the next read.
    EXPECT_FALSE(ReadFile(server.get(), buf, 4, &got));
    EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
    EXPECT_EQ(ReadString(server.get()), " message");
    // 1460 is ERROR_TIMEOUT. The limit set at the start still holds after successful reads, so an
    // empty pipe ends the wait here too.
    EXPECT_EQ(ReadString(server.get()), "<error 1460>");
    ASSERT_TRUE(WriteString(client.get(), "later"));
    EXPECT_EQ(ReadString(server.get()), "later");
}

TEST(NamedPipe, WriteTimesOutWhenThePeerDoesNotRead) {
    UniqueHandle server(MakeServer());
    UniqueHandle client(CreateFileForPipe(kPipe, GENERIC_READ | GENERIC_WRITE));
    ASSERT_TRUE(server && client);
    ASSERT_TRUE(SetPipeWriteTimeout(server.get(), 20));
    // Small replies the client never reads fill the pipe; the write that
    // finds no room gives up, and nothing of it went out.
    const std::string reply(200, 'r');
    // The loop is meant to end with a failed write. The limit of 100000 replies, 20 MB in all,
    // only keeps the test from running for ever if no write ever fails.
    int sent = 0;
    for (; sent < 100000 && WriteString(server.get(), reply); ++sent) {
    }
    ASSERT_LT(sent, 100000);
    // Still the error of the write that ended the loop, since no pipe call comes between.
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    EXPECT_GT(sent, 0);
    // The pipe still works: once the client reads, the writer goes on.
    SetPipeReadTimeout(client.get(), 1000);
    // Without message mode a read of 256 bytes could return one reply of 200 bytes and the start
    // of the next, and the count of replies could not be checked.
    DWORD mode = PIPE_READMODE_MESSAGE;
    ASSERT_TRUE(SetNamedPipeHandleState(client.get(), &mode));
    // Exactly as many replies as were reported sent, each one whole. Had the write that timed out
    // left some bytes behind, "after" would not arrive intact below.
    for (int i = 0; i < sent; ++i) ASSERT_EQ(ReadString(client.get(), 256), reply) << i;
    EXPECT_TRUE(WriteString(server.get(), "after"));
    EXPECT_EQ(ReadString(client.get()), "after");

    // A message larger than the pipe holds goes out in part; when the rest
    // does not follow in time the pipe breaks rather than garble the stream.
    const std::string big(4 << 20, 'b');
    // 4 MiB with nobody reading. Part of the message is already in the pipe when the 20 ms run
    // out, so unlike the small reply it cannot be taken back.
    EXPECT_FALSE(WriteString(server.get(), big));
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    // The client must not receive the cut message as if it were whole: it gets 109,
    // ERROR_BROKEN_PIPE.
    EXPECT_EQ(ReadString(client.get(), static_cast<DWORD>(big.size())), "<error 109>");
}

TEST(NamedPipe, SocketAndLockFilesGoWithTheirServer) {
    const std::string run = StateFolder("run");
    auto pipeFiles = [&] {
        std::vector<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(run)) {
            std::string n = e.path().filename().string();
            // rfind with position 0 can only match at the start, so this tests for the prefix.
            if (n.rfind("np.", 0) == 0) names.push_back(n);
        }
        return names;
    };
    {
        UniqueHandle server(MakeServer());
        UniqueHandle client(CreateFileForPipe(kPipe, GENERIC_READ | GENERIC_WRITE));
        ASSERT_TRUE(server && client);
        EXPECT_EQ(pipeFiles().size(), 2u);
    }
    EXPECT_TRUE(pipeFiles().empty()) << "a clean close removes both";

    // A killed server leaves them; the next process that serves a pipe
    // removes them.
    pid_t child = StartChild("pipe_server");
    // The open succeeds only once the child serves the pipe, so its files surely exist before the
    // kill.
    UniqueHandle client(OpenWhenServed(kPipe));
    ASSERT_TRUE(client);
    kill(child, SIGKILL);
    // Waits until the child is reaped, so the server is truly gone before its files are looked at.
    // The result is -1 because of the signal and is not needed.
    WaitChild(child);
    EXPECT_EQ(pipeFiles().size(), 2u);
    // The role serves another name and closes cleanly, taking its own files along. An empty
    // listing therefore means that the killed server's two files were swept.
    ASSERT_EQ(WaitChild(StartChild("pipe_briefly")), 0);
    EXPECT_TRUE(pipeFiles().empty());
}

TEST(NamedPipe, OpeningWithoutAServer) {
    EXPECT_EQ(CreateFileForPipe(kPipe, GENERIC_READ | GENERIC_WRITE), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // WaitNamedPipe waits for a free instance of an existing pipe and not for a server to appear.
    // Without any server it must fail with ERROR_FILE_NOT_FOUND instead of ERROR_SEM_TIMEOUT.
    EXPECT_FALSE(WaitNamedPipe(kPipe, 5000));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // No pipe prefix at all, the prefix with an empty name, and the prefix of another kind of
    // object. Clients and servers must refuse all three alike.
    for (const char* bad : {"KvTest", "\\\\.\\pipe\\", "\\\\.\\mailslot\\KvTest"}) {
        EXPECT_EQ(CreateFileForPipe(bad, GENERIC_READ), INVALID_HANDLE_VALUE) << bad;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME) << bad;
        EXPECT_EQ(MakeServer(kMessagePipe, 1, PIPE_ACCESS_DUPLEX, bad), INVALID_HANDLE_VALUE) << bad;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME) << bad;
    }
}

TEST(NamedPipe, NamesAreCaseInsensitive) {
    UniqueHandle server(MakeServer(kMessagePipe, 1, PIPE_ACCESS_DUPLEX, "\\\\.\\pipe\\KvCase"));
    ASSERT_TRUE(server);
    // Both the word pipe in the prefix and the name itself differ in case from what the server
    // used. Mapping names, by contrast, are compared exactly.
    EXPECT_TRUE(WaitNamedPipe("\\\\.\\PIPE\\kvcase", 1000));
    UniqueHandle client(CreateFileForPipe("\\\\.\\PIPE\\kvcase", GENERIC_READ | GENERIC_WRITE));
    EXPECT_TRUE(client);
}

TEST(NamedPipe, ConnectTimesOutThenConnects) {
    UniqueHandle server(MakeServer());
    ASSERT_TRUE(server);
    EXPECT_FALSE(ConnectNamedPipe(server.get(), 20));
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    char buf[4];
    DWORD got;
    // The failed connect leaves the instance listening, so a read has no peer yet and must say so
    // at once.
    EXPECT_FALSE(ReadFile(server.get(), buf, 4, &got));
    EXPECT_EQ(GetLastError(), ERROR_PIPE_LISTENING);

    UniqueHandle client;
    std::thread late([&] {
        // The delay lets the server enter ConnectNamedPipe first. A client that is already there
        // would make the call return FALSE with ERROR_PIPE_CONNECTED.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        client.reset(CreateFileForPipe(kPipe, GENERIC_READ | GENERIC_WRITE));
    });
    EXPECT_TRUE(ConnectNamedPipe(server.get(), 10000));
    // client is written by the other thread, so it may be used only after the join.
    late.join();
    ASSERT_TRUE(client);
    EXPECT_TRUE(WriteString(server.get(), "hi"));
    EXPECT_EQ(ReadString(client.get()), "hi");
}

TEST(NamedPipe, DisconnectAndCloseBreakThePipe) {
    UniqueHandle server(MakeServer());
    UniqueHandle client(CreateFileForPipe(kPipe, GENERIC_READ | GENERIC_WRITE));
    ASSERT_TRUE(server && client);
    ASSERT_TRUE(DisconnectNamedPipe(server.get()));
    EXPECT_EQ(ReadString(client.get()), "<error 109>");  // ERROR_BROKEN_PIPE
    // After the disconnect the client's two directions fail differently: reading gives
    // ERROR_BROKEN_PIPE, writing gives ERROR_NO_DATA.
    EXPECT_FALSE(WriteString(client.get(), "x"));
    EXPECT_EQ(GetLastError(), ERROR_NO_DATA);
    EXPECT_EQ(ReadString(server.get()), "<error 233>");  // ERROR_PIPE_NOT_CONNECTED
    // A disconnected instance takes no client until it listens again.
    EXPECT_EQ(CreateFileForPipe(kPipe, GENERIC_READ), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PIPE_BUSY);
    // With a time-out of 0 the call cannot wait for a client and returns FALSE, but it puts the
    // instance back to listening. That is why the next open succeeds where the one before it found
    // the pipe busy.
    EXPECT_FALSE(ConnectNamedPipe(server.get(), 0));
    client.reset(CreateFileForPipe(kPipe, GENERIC_READ | GENERIC_WRITE));
    ASSERT_TRUE(client);
    EXPECT_FALSE(ConnectNamedPipe(server.get(), 0));
    EXPECT_EQ(GetLastError(), ERROR_PIPE_CONNECTED);

    ASSERT_TRUE(WriteString(client.get(), "last words"));
    client.reset();
    EXPECT_EQ(ReadString(server.get()), "last words") << "data sent before the close is still read";
    // The error comes only after the last data has been read, and it is ERROR_BROKEN_PIPE, because
    // this time the client closed and the server did not disconnect.
    EXPECT_EQ(ReadString(server.get()), "<error 109>");
}

TEST(NamedPipe, AccessFollowsThePipeDirection) {
    // Inbound means from client to server only, so a client may ask for GENERIC_WRITE but not for
    // reading.
    UniqueHandle server(MakeServer(kMessagePipe, 2, PIPE_ACCESS_INBOUND));
    ASSERT_TRUE(server);
    EXPECT_EQ(CreateFileForPipe(kPipe, GENERIC_READ | GENERIC_WRITE), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    UniqueHandle client(CreateFileForPipe(kPipe, GENERIC_WRITE));
    ASSERT_TRUE(client);
    // 5 is ERROR_ACCESS_DENIED. Each end is refused the direction it lacks, and the refused calls
    // leave the pipe usable for the write that follows.
    EXPECT_EQ(ReadString(client.get()), "<error 5>");
    EXPECT_FALSE(WriteString(server.get(), "x"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(WriteString(client.get(), "in"));
    EXPECT_EQ(ReadString(server.get()), "in");
}

TEST(NamedPipe, SeveralInstancesServeSeveralClients) {
    constexpr int kCount = 3;
    std::vector<UniqueHandle> servers, clients;
    for (int i = 0; i < kCount; ++i) servers.emplace_back(MakeServer(kMessagePipe, kCount));
    for (auto& s : servers) ASSERT_TRUE(s);
    // The limit of kCount applies to the name, so one instance more is refused even though no
    // client has connected yet.
    EXPECT_EQ(MakeServer(kMessagePipe, kCount), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PIPE_BUSY);
    EXPECT_EQ(MakeServer(kMessagePipe, kCount, PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE),
              INVALID_HANDLE_VALUE);

    for (int i = 0; i < kCount; ++i) {
        ASSERT_TRUE(WaitNamedPipe(kPipe, 1000));
        clients.emplace_back(CreateFileForPipe(kPipe, GENERIC_READ | GENERIC_WRITE));
        ASSERT_TRUE(clients.back());
    }
    // Every instance has its client now. The name exists but is full, so opening reports
    // ERROR_PIPE_BUSY and waiting runs into ERROR_SEM_TIMEOUT, where a missing pipe gives
    // ERROR_FILE_NOT_FOUND for both.
    EXPECT_EQ(CreateFileForPipe(kPipe, GENERIC_READ | GENERIC_WRITE), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PIPE_BUSY);
    EXPECT_FALSE(WaitNamedPipe(kPipe, 20));
    EXPECT_EQ(GetLastError(), ERROR_SEM_TIMEOUT);

    // Each client talks to its own instance, in the order they connected.
    for (int i = 0; i < kCount; ++i) ASSERT_TRUE(WriteString(clients[i].get(), "client " + std::to_string(i)));
    // Client i must reach server i: instances are handed out in the order they were created.
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(ReadString(servers[i].get()), "client " + std::to_string(i));

    // A freed instance takes a waiting client.
    ASSERT_TRUE(DisconnectNamedPipe(servers[1].get()));
    // The connect waits for a client while this thread acts as that client, so the two calls need
    // separate threads.
    std::thread serve([&] { EXPECT_TRUE(ConnectNamedPipe(servers[1].get(), 10000)); });
    ASSERT_TRUE(WaitNamedPipe(kPipe, 10000));
    UniqueHandle next(CreateFileForPipe(kPipe, GENERIC_READ | GENERIC_WRITE));
    // Joined before the handle is checked, so that a failed ASSERT cannot leave the test with a
    // running thread.
    serve.join();
    ASSERT_TRUE(next);
    ASSERT_TRUE(WriteString(servers[1].get(), "welcome"));
    EXPECT_EQ(ReadString(next.get()), "welcome");
}

TEST(NamedPipe, TransactWritesAndReadsTheReply) {
    UniqueHandle server(MakeServer());
    UniqueHandle client(CreateFileForPipe(kPipe, GENERIC_READ | GENERIC_WRITE));
    ASSERT_TRUE(server && client);
    char reply[8];
    DWORD got = 0;
    EXPECT_FALSE(TransactNamedPipe(client.get(), "q", 1, reply, sizeof reply, &got));
    EXPECT_EQ(GetLastError(), ERROR_BAD_PIPE) << "the client is still in byte read mode";
    DWORD mode = PIPE_READMODE_MESSAGE;
    ASSERT_TRUE(SetNamedPipeHandleState(client.get(), &mode));

    // TransactNamedPipe returns only when the reply is in, so someone else has to read the request
    // and answer it meanwhile.
    std::thread echo([&] {
        std::string q = ReadString(server.get());
        WriteString(server.get(), "re:" + q);
    });
    // The reply "re:ping" is 7 bytes and fits the buffer of 8, so the call succeeds without
    // ERROR_MORE_DATA.
    ASSERT_TRUE(TransactNamedPipe(client.get(), "ping", 4, reply, sizeof reply, &got));
    echo.join();
    EXPECT_EQ(std::string(reply, got), "re:ping");
    EXPECT_TRUE(FlushFileBuffers(client.get()));
}

// The server learns which process connected; a killed client breaks the pipe.
TEST(NamedPipe, KilledClientBreaksThePipe) {
    UniqueHandle server(MakeServer());
    ASSERT_TRUE(server);
    ULONG pid = 0;
    // Before a client has connected there is no process to name.
    EXPECT_FALSE(GetNamedPipeClientProcessId(server.get(), &pid));
    EXPECT_EQ(GetLastError(), ERROR_PIPE_NOT_CONNECTED);
    pid_t child = StartChild("pipe_client");
    BOOL connected = ConnectNamedPipe(server.get(), 10000);
    // The child may open the pipe before or after the server starts to wait, so both outcomes are
    // accepted. The last error is looked at only when the call returned FALSE.
    EXPECT_TRUE(connected || GetLastError() == ERROR_PIPE_CONNECTED);
    ASSERT_TRUE(GetNamedPipeClientProcessId(server.get(), &pid));
    // exec keeps the process id that fork returned, so the id seen through the pipe must equal the
    // one StartChild gave.
    EXPECT_EQ(pid, static_cast<ULONG>(child));
    SetPipeReadTimeout(server.get(), 10000);  // a bound, should the fault be a hang
    // Reading the greeting first empties the pipe, so the read after the kill meets the broken
    // pipe and not data that is still waiting.
    EXPECT_EQ(ReadString(server.get()), "hello");
    kill(child, SIGKILL);
    WaitChild(child);
    EXPECT_EQ(ReadString(server.get()), "<error 109>");
    EXPECT_FALSE(WriteString(server.get(), "anyone?"));
    EXPECT_TRUE(GetLastError() == ERROR_NO_DATA || GetLastError() == ERROR_BROKEN_PIPE) << GetLastError();
}

TEST(NamedPipe, KilledServerBreaksThePipeAndFreesTheName) {
    pid_t child = StartChild("pipe_server");
    UniqueHandle client(OpenWhenServed(kPipe));
    ASSERT_TRUE(client);
    SetPipeReadTimeout(client.get(), 10000);
    // Takes the greeting out before the server is killed, so that the next read can only report
    // the break.
    EXPECT_EQ(ReadString(client.get()), "greeting");
    kill(child, SIGKILL);
    WaitChild(child);
    EXPECT_EQ(ReadString(client.get()), "<error 109>");
    // A dead server must count as no server: the error is ERROR_FILE_NOT_FOUND and not
    // ERROR_PIPE_BUSY, even if files of it remain in the run folder.
    EXPECT_EQ(CreateFileForPipe(kPipe, GENERIC_READ), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // The dead server's socket does not stand in the way of a new one.
    UniqueHandle server(MakeServer());
    ASSERT_TRUE(server);
    EXPECT_TRUE(UniqueHandle(CreateFileForPipe(kPipe, GENERIC_READ)));
}

TEST(NamedPipe, PipesWorkUnderAStateRootTooLongForSocketFiles) {
    // A Unix socket path on Linux is limited to 108 bytes, and this folder name alone takes 100,
    // so a socket file below the root does not fit.
    std::string root = plat::test::CurrentStateRoot() + "/" + std::string(100, 'r');
    ASSERT_TRUE(CreateDirectories(root));
    setenv("KORVANE_ROOT", root.c_str(), 1);
    UniqueHandle server(MakeServer());
    UniqueHandle client(CreateFileForPipe(kPipe, GENERIC_READ | GENERIC_WRITE));
    ASSERT_TRUE(server && client);
    EXPECT_TRUE(WriteString(client.get(), "abstract"));
    // A round trip shows that both ends found the same pipe without a socket file of that length.
    EXPECT_EQ(ReadString(server.get()), "abstract");
    // Another root with the same pipe name is another pipe.
    setenv("KORVANE_ROOT", plat::test::CurrentStateRoot().c_str(), 1);
    // The server is still running under the long root, so finding nothing here means that the root
    // is part of the pipe's identity.
    EXPECT_EQ(CreateFileForPipe(kPipe, GENERIC_READ), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// ---- Handles that are not what the call expects.

TEST(Ipc, BadHandlesAreRefused) {
    HANDLE closed = CreateFileMapping(nullptr, nullptr, PAGE_READWRITE, 0, 16, nullptr);
    // The value is kept after the close. mapping and pipe are made afterwards, so the loops also
    // expect that the old value was not handed out again for either of them.
    CloseHandle(closed);
    UniqueHandle mapping(CreateFileMapping(nullptr, nullptr, PAGE_READWRITE, 0, 16, nullptr));
    UniqueHandle pipe(MakeServer());
    ASSERT_TRUE(mapping && pipe);
    char buf[4];
    DWORD n = 0, mode = PIPE_READMODE_BYTE;
    // The last entry is an open handle of the wrong kind: a mapping must be refused by the pipe
    // calls just like a handle that does not exist.
    for (HANDLE bad : {HANDLE(nullptr), INVALID_HANDLE_VALUE, closed, HANDLE(0x12345670), mapping.get()}) {
        SCOPED_TRACE(bad);
        // The call is evaluated as the argument before the body runs, so GetLastError reads the
        // code that this very call left.
        auto refused = [](BOOL r) { return !r && GetLastError() == ERROR_INVALID_HANDLE; };
        EXPECT_TRUE(refused(ReadFile(bad, buf, 4, &n)));
        EXPECT_TRUE(refused(WriteFile(bad, buf, 4, &n)));
        EXPECT_TRUE(refused(PeekNamedPipe(bad, buf, 4, &n, &n, &n)));
        EXPECT_TRUE(refused(TransactNamedPipe(bad, buf, 4, buf, 4, &n)));
        EXPECT_TRUE(refused(ConnectNamedPipe(bad, 0)));
        EXPECT_TRUE(refused(DisconnectNamedPipe(bad)));
        EXPECT_TRUE(refused(SetNamedPipeHandleState(bad, &mode)));
        EXPECT_TRUE(refused(SetPipeReadTimeout(bad, 0)));
        EXPECT_TRUE(refused(FlushFileBuffers(bad)));
    }
    // The reverse check: an open pipe handle is no mapping, and neither null nor
    // INVALID_HANDLE_VALUE is taken as one here, although CreateFileMapping accepts both as its
    // file argument.
    for (HANDLE bad : {HANDLE(nullptr), INVALID_HANDLE_VALUE, closed, pipe.get()}) {
        EXPECT_EQ(MapViewOfFile(bad, FILE_MAP_READ, 0, 0, 0), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
}
