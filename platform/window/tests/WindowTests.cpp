// Windows registered by one process, found and sent WM_COPYDATA by another;
// windows of processes that ended; bounds of a send.
#include "platform/window/Window.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>
#include <dirent.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

using namespace plat;

// Registers a window of class args[0], sets the event args[1], then appends
// every record it receives to the file args[2] (dwData, a blank, the bytes,
// a newline) and answers 1000 + the byte count. Ends when killed.
KORVANE_CHILD_ROLE(window_host) {
    const std::string out = args.at(2);
    HWND w = CreateCopyDataWindow(args.at(0).c_str(), "Host", [out](HWND, const COPYDATASTRUCT& d) -> LRESULT {
        std::string line = std::to_string(d.dwData) + " " +
                           std::string(static_cast<const char*>(d.lpData), d.cbData) + "\n";
        test::WriteFile(out, test::ReadFile(out) + line);
        return 1000 + static_cast<LRESULT>(d.cbData);
    });
    UniqueHandle ready(OpenEvent(EVENT_MODIFY_STATE, FALSE, args.at(1).c_str()));
    if (!w || !ready) return 1;
    SetEvent(ready.get());
    Sleep(30000);
    return 2;
}

namespace {

struct Child {
    PROCESS_INFORMATION pi{};
    bool ok = false;
    explicit Child(const std::string& cmd) {
        STARTUPINFO si{};
        si.cb = sizeof(si);
        ok = CreateProcess(nullptr, cmd.c_str(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi) == TRUE;
    }
    void Kill() {
        TerminateProcess(pi.hProcess, 9);
        WaitForSingleObject(pi.hProcess, 5000);
    }
    ~Child() {
        if (!ok) return;
        if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) Kill();
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
};

COPYDATASTRUCT Data(const std::string& s, ULONG_PTR tag = 0) { return {tag, static_cast<DWORD>(s.size()), s.data()}; }

int CountRunFiles(const char* prefix) {
    int n = 0;
    if (DIR* d = opendir(StateFolder("run").c_str())) {
        while (dirent* e = readdir(d)) n += std::strncmp(e->d_name, prefix, std::strlen(prefix)) == 0;
        closedir(d);
    }
    return n;
}

}  // namespace

TEST(Window, AnotherProcessFindsTheWindowAndItsRecordsArriveUntilItEnds) {
    const std::string out = test::MakeTempDir() + "/received.txt";
    UniqueHandle ready(CreateEvent(nullptr, TRUE, FALSE, "window-host-ready"));
    Child host(test::ChildCommandLine("window_host", {"Capture MainWndClass", "window-host-ready", out}));
    ASSERT_TRUE(host.ok);
    ASSERT_EQ(WaitForSingleObject(ready.get(), 10000), WAIT_OBJECT_0);

    HWND w = FindWindow("capture mainwndclass", nullptr);  // class names ignore case
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(FindWindow("Capture MainWndClass", "Host"), w);
    EXPECT_EQ(FindWindow("Capture MainWndClass", "Other"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindWindow("Another Class", nullptr), nullptr);
    EXPECT_TRUE(IsWindow(w));

    LRESULT result = 0;
    ASSERT_TRUE(SendCopyDataTimeout(w, nullptr, Data("first notice", 7), 5000, &result));
    EXPECT_EQ(result, 1012);
    ASSERT_TRUE(SendCopyDataTimeout(w, nullptr, Data("second"), 5000, &result));
    EXPECT_EQ(result, 1006);
    EXPECT_EQ(test::ReadFile(out), "7 first notice\n0 second\n");

    // A record larger than a window takes is refused before anything is sent.
    std::string big(kMaxCopyDataBytes + 1, 'x');
    EXPECT_FALSE(SendCopyDataTimeout(w, nullptr, Data(big), 5000, &result));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // Killed: the window is gone, and its registry file with it on the next look-up.
    host.Kill();
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(SendCopyDataTimeout(w, nullptr, Data("late"), 1000, &result));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(CountRunFiles("wnd."), 1);
    EXPECT_EQ(FindWindow("Capture MainWndClass", nullptr), nullptr);
    EXPECT_EQ(CountRunFiles("wnd."), 0);
}

TEST(Window, WindowsOfThisProcessAnswerInTurnAndGoWhenDestroyed) {
    std::vector<std::string> got;
    std::mutex lock;
    HWND a = CreateCopyDataWindow("Class A", "", [&](HWND from, const COPYDATASTRUCT& d) -> LRESULT {
        std::lock_guard<std::mutex> g(lock);
        got.emplace_back(static_cast<const char*>(d.lpData), d.cbData);
        return reinterpret_cast<LRESULT>(from);
    });
    HWND b = CreateCopyDataWindow("Class B", "", [](HWND, const COPYDATASTRUCT& d) -> LRESULT {
        return d.lpData == nullptr ? -1 : 1;
    });
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(FindWindow("Class A", nullptr), a);
    EXPECT_EQ(FindWindow("Class B", nullptr), b);

    LRESULT result = 0;
    ASSERT_TRUE(SendCopyDataTimeout(a, b, Data("x"), 5000, &result));
    EXPECT_EQ(result, reinterpret_cast<LRESULT>(b));  // the sender's window arrives as wParam
    ASSERT_TRUE(SendCopyDataTimeout(b, nullptr, COPYDATASTRUCT{0, 0, nullptr}, 5000, &result));
    EXPECT_EQ(result, -1);

    EXPECT_TRUE(DestroyWindow(a));
    EXPECT_FALSE(DestroyWindow(a));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(FindWindow("Class A", nullptr), nullptr);
    EXPECT_FALSE(SendCopyDataTimeout(a, nullptr, Data("y"), 1000, &result));
    EXPECT_EQ(got, std::vector<std::string>{"x"});
    EXPECT_TRUE(DestroyWindow(b));

    EXPECT_EQ(CreateCopyDataWindow("", nullptr, [](HWND, const COPYDATASTRUCT&) -> LRESULT { return 0; }), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(CreateCopyDataWindow("C", nullptr, nullptr), nullptr);
    EXPECT_EQ(CountRunFiles("wnd"), 0);
}

TEST(Window, SendGivesUpAfterItsTimeOutWhenTheHandlerDoesNotAnswer) {
    std::mutex lock;
    std::condition_variable cv;
    bool release = false;
    HWND w = CreateCopyDataWindow("Slow", nullptr, [&](HWND, const COPYDATASTRUCT&) -> LRESULT {
        std::unique_lock<std::mutex> g(lock);
        cv.wait(g, [&] { return release; });
        return 5;
    });
    ASSERT_NE(w, nullptr);
    const ULONGLONG start = GetTickCount64();
    LRESULT result = 0;
    EXPECT_FALSE(SendCopyDataTimeout(w, nullptr, Data("wait"), 50, &result));
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    EXPECT_GE(GetTickCount64() - start, 49u);
    {
        std::lock_guard<std::mutex> g(lock);
        release = true;
    }
    cv.notify_all();
    // The window answers the next sender again.
    EXPECT_TRUE(SendCopyDataTimeout(w, nullptr, Data("again"), 5000, &result));
    EXPECT_EQ(result, 5);
    EXPECT_TRUE(DestroyWindow(w));
}

TEST(Window, PostedCommandsReachACommandWindowFoundByItsTitle) {
    std::mutex lock;
    std::condition_variable cv;
    std::vector<WORD> ids;
    HWND w = CreateCommandWindow("#32770", "Scanner Box", [&](WORD id) {
        std::lock_guard<std::mutex> g(lock);
        ids.push_back(id);
        cv.notify_all();
    });
    ASSERT_NE(w, nullptr);
    LRESULT result = 0;
    HWND copy = CreateCopyDataWindow("Copy", "Scanner Box 2", [&](HWND, const COPYDATASTRUCT&) -> LRESULT { return 9; });
    ASSERT_NE(copy, nullptr);

    // Found by title alone, whatever its class.
    EXPECT_EQ(FindWindow(nullptr, "Scanner Box"), w);
    EXPECT_EQ(FindWindow(nullptr, "Scanner Box 2"), copy);
    EXPECT_EQ(FindWindow(nullptr, "Scanner"), nullptr);

    // A post to a copy-data window is dropped; the window goes on answering.
    EXPECT_TRUE(PostCommand(copy, 4));
    EXPECT_TRUE(SendCopyDataTimeout(copy, nullptr, Data("x"), 5000, &result));
    EXPECT_EQ(result, 9);
    // A command window takes no records.
    EXPECT_FALSE(SendCopyDataTimeout(w, nullptr, Data("x"), 5000, &result));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);

    ASSERT_TRUE(PostCommand(w, 4));
    ASSERT_TRUE(PostCommand(w, 0xBEEF));
    {
        std::unique_lock<std::mutex> g(lock);
        ASSERT_TRUE(cv.wait_for(g, std::chrono::seconds(5), [&] { return ids.size() == 2; }));
        EXPECT_EQ(ids, (std::vector<WORD>{4, 0xBEEF}));
    }
    EXPECT_TRUE(DestroyWindow(w));
    EXPECT_FALSE(PostCommand(w, 4));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_TRUE(DestroyWindow(copy));
    EXPECT_EQ(CreateCommandWindow("C", nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// A window brought to the front runs its activate handler in its process;
// only windows of this process take a handler.
TEST(Window, ForegroundRequestsRunTheWindowsActivateHandler) {
    std::mutex lock;
    std::condition_variable cv;
    int raised = 0;
    HWND w = CreateCommandWindow("Assist", "Assisted Scan", [](WORD) {});
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(SetWindowActivateHandler(w, [&] {
        std::lock_guard<std::mutex> g(lock);
        ++raised;
        cv.notify_all();
    }));
    ASSERT_TRUE(SetForegroundWindow(w));
    {
        std::unique_lock<std::mutex> g(lock);
        ASSERT_TRUE(cv.wait_for(g, std::chrono::seconds(5), [&] { return raised == 1; }));
    }
    EXPECT_FALSE(SetWindowActivateHandler(reinterpret_cast<HWND>(uintptr_t{0x7F}), [] {}));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_TRUE(DestroyWindow(w));
    EXPECT_FALSE(SetForegroundWindow(w));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    std::lock_guard<std::mutex> g(lock);
    EXPECT_EQ(raised, 1);
}

// A message window answers sent messages with its handler's result, takes
// posted ones without an answer, and names its process and owner.
TEST(Window, MessageWindowsAnswerSentMessagesAndTakePostedOnes) {
    std::mutex lock;
    std::condition_variable cv;
    std::vector<std::string> seen;
    HWND owner = CreateCommandWindow("Owner", "Owner", [](WORD) {});
    ASSERT_NE(owner, nullptr);
    HWND w = CreateMessageWindow("Msg", "Message Box", owner, [&](UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        std::lock_guard<std::mutex> g(lock);
        seen.push_back(std::to_string(m) + "/" + std::to_string(wp) + "/" + std::to_string(lp));
        cv.notify_all();
        return static_cast<LRESULT>(m + wp);
    });
    ASSERT_NE(w, nullptr);
    LRESULT result = 0;
    ASSERT_TRUE(SendMessageTimeout(w, 0x500, 1, -7, 5000, &result));
    EXPECT_EQ(result, 0x501);
    ASSERT_TRUE(PostMessage(w, 0x601, 0, 0));
    {
        std::unique_lock<std::mutex> g(lock);
        ASSERT_TRUE(cv.wait_for(g, std::chrono::seconds(5), [&] { return seen.size() == 2; }));
        EXPECT_EQ(seen, (std::vector<std::string>{"1280/1/-7", "1537/0/0"}));
    }
    EXPECT_EQ(GetWindowThreadProcessId(w, nullptr), GetCurrentProcessId());
    EXPECT_EQ(GetWindowOwner(w), owner);
    EXPECT_EQ(GetWindowOwner(owner), nullptr);
    EXPECT_EQ(FindWindow(nullptr, "Message Box"), w);
    int found = 0;
    EnumWindows([&](HWND h) -> BOOL {
        found += h == w || h == owner;
        return TRUE;
    });
    EXPECT_EQ(found, 2);
    EXPECT_TRUE(DestroyWindow(w));
    EXPECT_FALSE(PostMessage(w, 0x600, 0, 0));
    EXPECT_EQ(GetWindowThreadProcessId(w, nullptr), 0u);
    EXPECT_TRUE(DestroyWindow(owner));
}

// A window of both kinds takes records and messages, in turn on one thread.
TEST(Window, ACopyDataMessageWindowTakesRecordsAndMessages) {
    std::vector<std::string> seen;  // written by the window's one answering thread
    HWND w = CreateCopyDataMessageWindow(
        "Both", "Both",
        [&](HWND, const COPYDATASTRUCT& d) -> LRESULT {
            seen.push_back("data " + std::string(static_cast<const char*>(d.lpData), d.cbData));
            return 7;
        },
        [&](UINT m, WPARAM, LPARAM) -> LRESULT {
            seen.push_back("message " + std::to_string(m));
            return 9;
        });
    ASSERT_NE(w, nullptr);
    LRESULT result = 0;
    const COPYDATASTRUCT data{1, 3, "abc"};
    ASSERT_TRUE(SendCopyDataTimeout(w, nullptr, data, 5000, &result));
    EXPECT_EQ(result, 7);
    ASSERT_TRUE(SendMessageTimeout(w, WM_CLOSE, 0, 0, 5000, &result));
    EXPECT_EQ(result, 9);
    EXPECT_EQ(seen, (std::vector<std::string>{"data abc", "message 16"}));
    EXPECT_TRUE(DestroyWindow(w));
    EXPECT_EQ(CreateCopyDataMessageWindow("Both", "Both", nullptr, [](UINT, WPARAM, LPARAM) -> LRESULT { return 0; }),
              nullptr);
}

// A window is placed by its own process and read back by any; the owner and
// title stay readable after a placement, a second placement replaces the
// first, and an owner set later is read back and cleared.
TEST(Window, APlacedWindowsRectangleIsReadBack) {
    HWND w = CreateMessageWindow("#32770", "Placed", nullptr, [](UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    ASSERT_NE(w, nullptr);
    RECT r{1, 2, 3, 4};
    EXPECT_FALSE(GetWindowRect(w, &r));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    ASSERT_TRUE(SetWindowRect(w, RECT{-20, 30, 1280, 1024}));
    ASSERT_TRUE(GetWindowRect(w, &r));
    EXPECT_EQ(r.left, -20);
    EXPECT_EQ(r.bottom, 1024);
    ASSERT_TRUE(SetWindowRect(w, plat::CentredRect(RECT{100, 100, 301, 200}, 0, 0)));
    ASSERT_TRUE(GetWindowRect(w, &r));
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.top, 150);
    EXPECT_EQ(r.right, 200);
    EXPECT_EQ(FindWindow("#32770", "Placed"), w);
    // The owner is set and cleared later; the placement stays.
    EXPECT_EQ(GetWindowOwner(w), nullptr);
    HWND owner = CreateCommandWindow("Owner", "Owner", [](WORD) {});
    ASSERT_NE(owner, nullptr);
    ASSERT_TRUE(SetWindowOwner(w, owner));
    EXPECT_EQ(GetWindowOwner(w), owner);
    ASSERT_TRUE(GetWindowRect(w, &r));
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(FindWindow("#32770", "Placed"), w);
    ASSERT_TRUE(SetWindowOwner(w, nullptr));
    EXPECT_EQ(GetWindowOwner(w), nullptr);
    EXPECT_TRUE(DestroyWindow(owner));
    EXPECT_TRUE(DestroyWindow(w));
    EXPECT_FALSE(SetWindowOwner(w, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(SetWindowRect(w, r));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(GetWindowRect(w, &r));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}
