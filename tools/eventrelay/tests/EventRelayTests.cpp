// The event relay: what each listener gets of each form, the registered
// window's mask, the job-end copy for the agent and the INI window, the
// timer's panel start and power-off relay, the command line, and the program
// itself as a process of its own.
#include "tools/eventrelay/EventRelay.h"
#include "tools/eventrelay/HardwareErrorLog.h"

#include "tools/errorguide/ErrorGuide.h"

#include "minidriver/zimrasti/ErpLot6Notice.h"
#include "panel/panelapp/AgentWindowTitle.h"
#include "setup/InstallState/InstallationState.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace eventrelay;

// One record as a listener received it.
struct Got {
    uint32_t tag;
    std::vector<uint8_t> bytes;
    // The window named as sender. Records passed on carry the relay's window here, while the
    // power-off record carries null.
    plat::HWND from;
    // Reads four bytes in the machine's own byte order. memcpy is used because the offset need not
    // be aligned for a uint32_t. Nothing checks the range, so a test must know that at + 4 lies
    // within bytes.
    uint32_t U32(size_t at) const {
        uint32_t v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    }
};

// A listener window that keeps what it receives.
class Listener {
public:
    Listener(const char* className, const char* title) {
        // The callback holds this, so a Listener has to stay where it was built; its mutex member
        // already rules out copying and moving. lock_ guards got_ against a Take at the same
        // moment, whichever thread delivers the message.
        window_ = plat::CreateCopyDataWindow(className, title, [this](plat::HWND from, const plat::COPYDATASTRUCT& d) -> plat::LRESULT {
            const auto* p = static_cast<const uint8_t*>(d.lpData);
            std::lock_guard<std::mutex> hold(lock_);
            // The bytes are copied because the sender's buffer may be used just for the duration
            // of the message. An empty record gives an empty vector.
            got_.push_back({static_cast<uint32_t>(d.dwData), std::vector<uint8_t>(p, p + d.cbData), from});
            return 0;
        });
    }
    ~Listener() {
        // The window goes first, while lock_ and got_ still exist, as the callback uses both. The
        // handle is null if the window could not be made.
        if (window_) plat::DestroyWindow(window_);
    }
    plat::HWND Window() const { return window_; }
    // Hands over the records and leaves the list empty, so a second call reports just what came in
    // between.
    std::vector<Got> Take() {
        std::lock_guard<std::mutex> hold(lock_);
        return std::exchange(got_, {});
    }

private:
    plat::HWND window_ = nullptr;
    std::mutex lock_;
    std::vector<Got> got_;
};

// Builds a driver's error form: the device name in bytes 0 to 15, identify at 16, then one byte
// each for class, ASC, ASCQ and hardware code at 20 to 23. The name takes 13 characters, and the
// zeros after it end the string.
std::vector<uint8_t> ErrorForm(uint8_t cls, uint8_t asc, uint8_t ascq, uint8_t hw, int32_t identify = 0) {
    std::vector<uint8_t> r(errorguide::kErrorFormSize, 0);
    std::memcpy(r.data(), "SIMSCAN DX100", 13);
    std::memcpy(r.data() + 16, &identify, 4);
    r[20] = cls;
    r[21] = asc;
    r[22] = ascq;
    r[23] = hw;
    return r;
}

// Builds a status form. The tag stands at 16, where an error form has identify, followed by the
// kind at 20 and its value at 24. The tests read kind and value back with U32 at these same
// offsets.
std::vector<uint8_t> StatusForm(int32_t kind, int32_t value = 0) {
    std::vector<uint8_t> r(errorguide::kStatusFormSize, 0);
    std::memcpy(r.data(), "SIMSCAN DX100", 13);
    const uint32_t tag = errorguide::kStatusTag;
    std::memcpy(r.data() + 16, &tag, 4);
    std::memcpy(r.data() + 20, &kind, 4);
    std::memcpy(r.data() + 24, &value, 4);
    return r;
}

// Builds the 24-byte record by which a window asks for status forms. Its tag is inside the record
// at 16, and the tests send it with a message tag of 0.
std::vector<uint8_t> Registration(plat::HWND window) {
    std::vector<uint8_t> r(24, 0);
    const uint32_t tag = errorguide::kRegistrationTag;
    // The record has four bytes for the handle, so this works for windows whose handle value fits
    // in 32 bits.
    const uint32_t handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
    std::memcpy(r.data() + 16, &tag, 4);
    std::memcpy(r.data() + 20, &handle, 4);
    return r;
}

// A host that records what the relay asks of its program.
struct RecordingHost : CEventDlg::Host {
    int quits = 0, abouts = 0;
    std::vector<std::string> messages;
    void RequestQuit() override { ++quits; }
    void ShowAbout() override { ++abouts; }
    void ShowMessage(const char* text) override { messages.emplace_back(text); }
};

// Gives each test a temporary folder for the INI file and a host that counts calls. The tests hold
// their relay as a local variable, so it is destroyed before host_, to which it keeps a pointer.
class Relay : public ::testing::Test {
protected:
    void SetUp() override {
        // The log tests below count lines from zero or expect no log file, so they depend on an
        // installation that starts without one.
        ASSERT_EQ(kvrsetup::ApplyInstallationState(), 0u);
        folder_ = plat::test::MakeTempDir("relay");
    }
    // A relay of the mask, its eventrelay.ini in folder_.
    std::unique_ptr<CEventDlg> Start(int mask = kDefaultNotificationMask) {
        auto relay = std::make_unique<CEventDlg>(mask, folder_);
        relay->SetHost(&host_);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(relay->Create());
        return relay;
    }
    // Sends a record as a driver would and returns the relay's answer, or -1 if none came within
    // five seconds. The tests look at the listeners straight afterwards, so they depend on the
    // relay passing a record on before it answers.
    intptr_t Send(CEventDlg& relay, const std::vector<uint8_t>& r, uint32_t tag) {
        plat::LRESULT result = -1;
        EXPECT_TRUE(plat::SendCopyDataTimeout(relay.Window(), nullptr,
                                              plat::COPYDATASTRUCT{tag, static_cast<DWORD>(r.size()), r.data()}, 5000,
                                              &result));
        return result;
    }
    std::string folder_;
    RecordingHost host_;
};

TEST_F(Relay, EachListenerGetsTheRecordsItsRuleAllows) {
    // The guide and PtEvent listeners carry the real class names with free titles; the agent and
    // INI listeners carry the real titles with made-up classes. folder_ has no eventrelay.ini
    // here, so the INI window goes by the default name.
    Listener pt(kPtEventClass, "pt"), agent("AgentClass", AgentWindowTitle), ini("IniClass", kDefaultWindowName);
    auto relay = Start();
    struct Case {
        const char* name;
        std::vector<uint8_t> record;
        uint32_t tag;
        // Whether a guide window exists while the record is sent. It changes who else gets the
        // record.
        bool guide;  // runs
        bool toGuide, toPt, toAgent, toIni, logged;
    };
    // An error form goes to the guide if there is one, and to the INI window either way. PtEvent
    // gets it with identify 1 or with bit 7 of the class clear, as in 0x03. The agent is left out
    // when class 0x80 comes with no detail, but a sense key alone, 0x83, is enough for it. A line
    // in the log needs more than the sense key. A status form stops at a running guide; without
    // one it goes to the other three.
    const Case cases[] = {
        {"driver error, no guide", ErrorForm(0x83, 0x80, 0x01, 0), 0x44444444, false, false, false, true, true, true},
        {"driver error, guide", ErrorForm(0x83, 0x80, 0x01, 0), 0x44444444, true, true, false, true, true, true},
        {"identify 1", ErrorForm(0x83, 0x80, 0x02, 0, 1), 0x44444444, true, true, true, true, true, true},
        {"sense key only", ErrorForm(0x83, 0, 0, 0), 0x44444444, true, true, false, true, true, false},
        {"empty notice", ErrorForm(0x80, 0, 0, 0), 0x44444444, true, true, false, false, true, false},
        {"bit 7 clear", ErrorForm(0x03, 0x80, 0x07, 0x55), 0x44444444, true, true, true, true, true, true},
        {"status, guide", StatusForm(1), errorguide::kStatusTag, true, true, false, false, false, false},
        {"status, no guide", StatusForm(2, 3), errorguide::kStatusTag, false, false, true, true, true, false},
    };
    // The log grows from case to case, so the expected count is a running total.
    int lines = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case and destroyed at its end, so that a guide from one row is not
        // found by the next.
        auto guide = c.guide ? std::make_unique<Listener>(errorguide::kGuideWindowClass, "Fixalon") : nullptr;
        Send(*relay, c.record, c.tag);
        // Expects exactly one unchanged record or none at all. A null listener, the guide in the
        // rows without one, counts as having received nothing. A failed ASSERT leaves just this
        // lambda, so the other listeners are still checked.
        const auto check = [&](Listener* l, bool expected, const char* who) {
            const auto got = l ? l->Take() : std::vector<Got>{};
            ASSERT_EQ(got.size(), expected ? 1u : 0u) << who;
            if (!expected) return;
            EXPECT_EQ(got[0].tag, c.tag) << who;
            EXPECT_EQ(got[0].bytes, c.record) << who;
            EXPECT_EQ(got[0].from, relay->Window()) << who;
        };
        check(guide.get(), c.toGuide, "guide");
        check(&pt, c.toPt, "PtEvent");
        check(&agent, c.toAgent, "agent");
        check(&ini, c.toIni, "INI window");
        lines += c.logged;
        const std::string log = plat::test::ReadFile(HardwareErrorLogPath());
        // Works out the events from the file size. The end marker takes one slot too: after two
        // logged errors the file holds the header and three lines, and 3 - 1 = 2. A log not yet
        // written reads as empty and counts as 0.
        const size_t count = log.empty() ? 0 : (log.size() - kLogHeaderSize) / kLogLineSize - 1;
        EXPECT_EQ(count, static_cast<size_t>(lines));
    }
}

TEST_F(Relay, TheRegisteredWindowGetsTheKindsItsMaskSelects) {
    struct Case {
        int mask;
        std::vector<int32_t> sent;
        std::vector<int32_t> received;
    };
    // One whole job: start (1), a page count (2), an 8, another page count and the end (4).
    const std::vector<int32_t> job = {1, 2, 8, 2, 4};
    // Each kind is also its own bit in the mask. 13 is 8 + 4 + 1, so both forms of kind 2 are held
    // back; 15 adds the 2 and lets the whole job through. A mask without bit 1, such as 14, passes
    // nothing, although it selects the other kinds.
    const Case cases[] = {
        {13, job, {1, 8, 4}},
        {15, job, {1, 2, 8, 2, 4}},
        {0, job, {}},
        {14, job, {}},                    // no job start, so no job opens
        {13, {4, 2, 8}, {}},              // nothing before a job start
        {9, {1, 8, 4, 8, 1}, {1, 8, 8, 1}},  // without bit 4 the job stays open
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // A new relay for each mask, so neither a registration nor an open job is carried over
        // from the row before.
        auto relay = Start(c.mask);
        Listener subscriber("Subscriber", "sub");
        // A registration is answered with 1, whatever the mask; a mask of 0 shows only in what
        // arrives later.
        EXPECT_EQ(Send(*relay, Registration(subscriber.Window()), 0), 1);
        for (int32_t kind : c.sent) Send(*relay, StatusForm(kind, 5), errorguide::kStatusTag);
        std::vector<int32_t> kinds;
        for (const Got& g : subscriber.Take()) kinds.push_back(static_cast<int32_t>(g.U32(20)));
        EXPECT_EQ(kinds, c.received);
    }
}

TEST_F(Relay, ALaterRegistrationReplacesTheEarlierOne) {
    // Mask 15 selects the kinds sent here, so a form that fails to arrive is due to the
    // registration and not to the mask.
    auto relay = Start(15);
    Listener first("Subscriber", "first"), second("Subscriber", "second");
    EXPECT_EQ(Send(*relay, Registration(first.Window()), 0), 1);
    EXPECT_EQ(Send(*relay, Registration(second.Window()), 0), 1);
    Send(*relay, StatusForm(1), errorguide::kStatusTag);
    EXPECT_TRUE(first.Take().empty());
    EXPECT_EQ(second.Take().size(), 1u);
    // A registered window that went away: the sends fail silently.
    plat::HWND gone = plat::CreateCopyDataWindow("Subscriber", "gone", [](plat::HWND, const plat::COPYDATASTRUCT&) -> plat::LRESULT { return 0; });
    EXPECT_EQ(Send(*relay, Registration(gone), 0), 1);
    plat::DestroyWindow(gone);
    // The relay still has to answer within the time limit of Send, and with 0, although the window
    // it would pass the form to is gone.
    EXPECT_EQ(Send(*relay, StatusForm(2, 1), errorguide::kStatusTag), 0);
}

// The agent and the INI window get a copy of each job end carrying the page
// count saved last, whatever the mask.
TEST_F(Relay, JobEndsCarryTheLastPageCountToTheAgentAndTheIniWindow) {
    // Written before Start, because the relay must know the window name as soon as it has been
    // created.
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(folder_, "eventrelay.ini"), "[Common]\nWindowName=Scan Watch\n"));
    Listener agent("AgentClass", AgentWindowTitle), ini("IniClass", "Scan Watch");
    auto relay = Start(0);
    EXPECT_EQ(relay->ListenerWindowName(), "Scan Watch");
    // With a guide running, status forms themselves go no further. A job end that reaches the
    // agent or the INI window is therefore the relay's own copy.
    Listener guide(errorguide::kGuideWindowClass, "Fixalon");
    // Picks the job ends out of what a listener received and returns their values. It empties the
    // listener as it does so.
    const auto endValues = [](Listener& l) {
        std::vector<uint32_t> values;
        for (const Got& g : l.Take())
            if (g.U32(20) == 4) values.push_back(g.U32(24));
        return values;
    };
    // The job ends are sent with value 0, so a 7 can come only from the saved count. The count
    // goes to 3, then 7, and the first end carries 7. The second end, with no start in between,
    // carries 7 again: an end does not clear the count. After the next start it is 0.
    for (auto [kind, value] : std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {2, 3}, {2, 7}, {4, 0}, {4, 0}, {1, 0}, {4, 0}})
        Send(*relay, StatusForm(kind, value), errorguide::kStatusTag);
    EXPECT_EQ(endValues(agent), (std::vector<uint32_t>{7, 7, 0}));
    EXPECT_EQ(endValues(ini), (std::vector<uint32_t>{7, 7, 0}));
    // The guide got the forms themselves, unchanged.
    EXPECT_EQ(guide.Take().size(), 7u);
}

TEST_F(Relay, RecordsCutShortReadAsZerosBeyondTheirEnd) {
    auto relay = Start();
    Listener pt(kPtEventClass, "pt"), guide(errorguide::kGuideWindowClass, "Fixalon");
    std::vector<uint8_t> shortRecord = ErrorForm(0x83, 0x80, 0x01, 0);
    // Cuts the form in the middle of identify. Class, ASC, ASCQ and hardware code are all gone, so
    // they read as zero and there is no detail to log.
    shortRecord.resize(18);
    Send(*relay, shortRecord, 0x44444444);
    EXPECT_EQ(guide.Take().size(), 1u);
    EXPECT_TRUE(pt.Take().empty());  // the guide ran: a record of another size went no further
    EXPECT_FALSE(plat::FileExists(HardwareErrorLogPath()));
    plat::LRESULT result = -1;
    EXPECT_TRUE(plat::SendCopyDataTimeout(relay->Window(), nullptr, plat::COPYDATASTRUCT{0x44444444, 0, nullptr}, 5000, &result));
    EXPECT_TRUE(guide.Take().empty());  // no data: stops at the guide
}

TEST_F(Relay, TheTimerStartsThePanelToolOrSaysItCannot) {
    auto relay = Start();
    ASSERT_TRUE(relay->TimerRunning());
    // Opened and not created, so this succeeds only if the event already exists by the time Start
    // returns.
    plat::UniqueHandle launch(plat::OpenEvent(plat::EVENT_MODIFY_STATE, plat::FALSE, kLaunchEvent));
    ASSERT_TRUE(launch);
    // A path with no program behind it makes the start fail, which the host must hear of as a
    // message.
    relay->panelToolPath = plat::JoinPath(folder_, "missing/panelapp.exe");
    plat::SetEvent(launch.get());
    relay->OnTimer();
    EXPECT_EQ(host_.messages, std::vector<std::string>{"Cannot run Dialvane"});
    EXPECT_EQ(plat::WaitForSingleObject(launch.get(), 0), plat::WAIT_TIMEOUT);  // reset by the relay
    relay->OnTimer();
    EXPECT_EQ(host_.messages.size(), 1u);  // nothing asked: nothing done
    // This start has to work, and the sign of it is that the number of messages stays at 1.
    relay->panelToolPath = "/bin/true.exe";
    plat::SetEvent(launch.get());
    relay->OnTimer();
    EXPECT_EQ(host_.messages.size(), 1u);
}

TEST_F(Relay, APowerOffNoticeGoesToTheGuideAfterThePanelsRequest) {
    auto relay = Start();
    Listener guide(errorguide::kGuideWindowClass, "Fixalon");
    relay->panelToolPath = "/bin/true.exe";
    plat::UniqueHandle launch(plat::OpenEvent(plat::EVENT_MODIFY_STATE, plat::FALSE, kLaunchEvent));
    plat::UniqueHandle notice(plat::OpenEvent(plat::EVENT_MODIFY_STATE, plat::FALSE, zimrasti::kErpEventName));
    // The test makes the end event itself, as a manual-reset one that starts unsignalled. Waiting
    // on it does not clear it.
    plat::UniqueHandle end(plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, zimrasti::kErpEndEventName));
    ASSERT_TRUE(launch && notice && end);
    // No mapping yet: the end event is still set and nothing reaches the guide.
    plat::SetEvent(notice.get());
    relay->OnTimer();
    EXPECT_EQ(plat::WaitForSingleObject(end.get(), 0), plat::WAIT_OBJECT_0);
    EXPECT_TRUE(guide.Take().empty());
    // Without this the check at the end would pass on the signal from the first tick. The notice's
    // event is left set on purpose: it is the other one of the two in the step below.
    plat::ResetEvent(end.get());

    // The named mapping lives as long as a handle to it is open, so this handle has to outlast the
    // tick that reads the notice.
    plat::UniqueHandle mapping(plat::CreateFileMapping(plat::INVALID_HANDLE_VALUE, nullptr, plat::PAGE_READWRITE, 0,
                                                       sizeof(zimrasti::ErpLot6Notice), zimrasti::kErpMapName));
    ASSERT_TRUE(mapping);
    auto* view = static_cast<zimrasti::ErpLot6Notice*>(plat::MapViewOfFile(mapping.get(), plat::FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    std::memcpy(view->deviceName, "SIMSCAN DX100 AB", 16);  // 16 characters: no terminator
    view->value = 2;
    // The contents stay after the view is gone, since the mapping itself is still open.
    plat::UnmapViewOfFile(view);
    // Both signalled: the panel's request first, the notice on the next tick.
    plat::SetEvent(launch.get());
    relay->OnTimer();
    EXPECT_TRUE(guide.Take().empty());
    EXPECT_EQ(plat::WaitForSingleObject(launch.get(), 0), plat::WAIT_TIMEOUT);
    relay->OnTimer();
    const auto got = guide.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].tag, errorguide::kPowerOffTag);
    ASSERT_EQ(got[0].bytes.size(), 52u);
    // The length is given because the name fills all 16 bytes. Read as a C string it would run on
    // into the value at 16.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got[0].bytes.data()), 16), "SIMSCAN DX100 AB");
    EXPECT_EQ(got[0].U32(16), 2u);
    // Unlike the records the relay passes on, this one names no sender window.
    EXPECT_EQ(got[0].from, nullptr);
    EXPECT_EQ(plat::WaitForSingleObject(end.get(), 0), plat::WAIT_OBJECT_0);
    // The relay never resets the notice's event: its writer does.
    EXPECT_EQ(plat::WaitForSingleObject(notice.get(), 0), plat::WAIT_OBJECT_0);
}

TEST_F(Relay, CloseAndTheSystemMenuGoToTheProgram) {
    auto relay = Start();
    ASSERT_TRUE(plat::SendMessageTimeout(relay->Window(), plat::WM_SYSCOMMAND, 16, 0, 5000, nullptr));
    // 0xF060 is the system's close command. Of these three messages just one may open the about
    // box, and none may close the relay or ask the program to quit; the counts below would show
    // it.
    ASSERT_TRUE(plat::SendMessageTimeout(relay->Window(), plat::WM_SYSCOMMAND, 0xF060, 0, 5000, nullptr));
    ASSERT_TRUE(plat::SendMessageTimeout(relay->Window(), plat::WM_COMMAND, 1000, 0, 5000, nullptr));
    EXPECT_EQ(host_.abouts, 1);
    EXPECT_FALSE(relay->Destroyed());
    // Found by its caption alone, as another program would find it. The call returns once the
    // message is handled, so the results can be checked at once.
    ASSERT_TRUE(plat::SendMessageTimeout(plat::FindWindow(nullptr, kRelayCaption), plat::WM_CLOSE, 0, 0, 5000, nullptr));
    EXPECT_EQ(host_.quits, 1);
    EXPECT_TRUE(relay->Destroyed());
    relay->OnTimer();  // after the close nothing more is done
}

TEST(RelayCommandLine, NinfoSetsTheMask) {
    struct Case {
        std::vector<const char*> args;
        int mask;
    };
    // The leading / or - is optional and case does not matter. In /NINF=3 the first five
    // characters are NINF=, so it does not match. The number is whatever follows the =, which is
    // why /NINFOX=5 gives 5.
    const Case cases[] = {
        {{}, 13},
        {{"/NINFO=15"}, 15},
        {{"-ninfo=2"}, 2},
        {{"ninfo=7"}, 7},
        {{"NINFO"}, 13},         // no "=": ignored
        {{"/NINFO="}, 0},        // an empty number reads as 0
        {{"/NINFO=x"}, 0},
        {{"/NINF=3", "other"}, 13},
        {{"/NINFOX=5"}, 5},      // the first five characters decide
    };
    for (const Case& c : cases) {
        std::vector<char*> argv{const_cast<char*>("eventrelay")};
        // The arguments are string literals, so the cast holds only as long as ParseCommandLine
        // does not write to them.
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        CMyCommandLineInfo info;
        info.ParseCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(info.notificationMask, c.mask) << (c.args.empty() ? "" : c.args[0]);
    }
}

// ---- the program as it runs ----

struct Program {
    plat::PROCESS_INFORMATION pi{};
    bool started = false;
    explicit Program(const std::vector<std::string>& args) {
        plat::STARTUPINFO si{};
        si.cb = sizeof si;
        std::vector<std::string> all = {plat::test::TreeFile("twain_32/Kvrscan32/FXL/eventrelay")};
        all.insert(all.end(), args.begin(), args.end());
        started = plat::CreateProcess(all[0].c_str(), plat::BuildCommandLine(all).c_str(), nullptr, nullptr, plat::FALSE, 0,
                                      nullptr, nullptr, &si, &pi) == plat::TRUE;
    }
    // The exit code once it ended within ms; -1 while it runs.
    int Wait(DWORD ms) {
        if (plat::WaitForSingleObject(pi.hProcess, ms) != plat::WAIT_OBJECT_0) return -1;
        DWORD code = 0;
        plat::GetExitCodeProcess(pi.hProcess, &code);
        return static_cast<int>(code);
    }
    // Ends a relay that is still running, as after a failed ASSERT. Left alive, its window would
    // be found by the next test, and a new relay would end at once as a second copy.
    ~Program() {
        if (!started) return;
        if (Wait(0) < 0) {
            plat::TerminateProcess(pi.hProcess, 9);
            Wait(5000);
        }
        plat::CloseHandle(pi.hThread);
        plat::CloseHandle(pi.hProcess);
    }
};

// Looks every 10 ms until the window is there or the time is up, and then returns null. A null
// class or title matches any. The first look comes before the clock is checked, so even 0 ms looks
// once.
plat::HWND WaitForWindow(const char* className, const char* title, DWORD ms) {
    const uint64_t until = plat::GetTickCount64() + ms;
    for (;;) {
        if (plat::HWND w = plat::FindWindow(className, title)) return w;
        if (plat::GetTickCount64() > until) return nullptr;
        plat::Sleep(10);
    }
}

TEST(RelayProgram, RunsHiddenOnceRelaysAndEndsOnClose) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ASSERT_EQ(kvrsetup::ApplyInstallationState(), 0u);
    Listener guide(errorguide::kGuideWindowClass, "Fixalon");
    Program relay({"/NINFO=15"});
    ASSERT_TRUE(relay.started);
    const plat::HWND window = WaitForWindow(errorguide::kRelayWindowClass, kRelayCaption, 20000);
    ASSERT_NE(window, nullptr);
    // A second copy ends at once and leaves the first alone.
    Program second({});
    EXPECT_EQ(second.Wait(20000), 0);
    EXPECT_EQ(plat::FindWindow(errorguide::kRelayWindowClass, nullptr), window);
    // A driver's record reaches the guide and the log.
    BYTE record[errorguide::kRecordSize];
    errorguide::DeviceNotice n;
    n.productName = "SIMSCAN DX100";
    n.senseKind = 3;
    n.asc = 0x80;
    n.ascq = 0x02;
    errorguide::BuildNoticeRecord(n, record);
    EXPECT_EQ(errorguide::SendNoticeRecord(record), 1);
    const auto got = guide.Take();
    ASSERT_EQ(got.size(), 1u);
    // The sender is the relay's window, so the record came through the other process and not
    // straight from this one.
    EXPECT_EQ(got[0].from, window);
    // The eight digits are class, ASC, ASCQ and hardware code. Sense kind 3 appears as class 83,
    // followed by 80, 02 and, as no hardware code was set, 00. The name is padded to 20 columns.
    EXPECT_NE(plat::test::ReadFile(HardwareErrorLogPath()).find("SIMSCAN DX100       ,83800200,"), std::string::npos);
    // The uninstaller's way to stop it.
    ASSERT_TRUE(plat::SendMessageTimeout(plat::FindWindow(nullptr, kRelayCaption), plat::WM_CLOSE, 0, 0, 5000, nullptr));
    EXPECT_EQ(relay.Wait(20000), 0);
    EXPECT_FALSE(errorguide::IsRelayRunning());
}

// The still-image driver's power-off notice, written by the driver's own
// writer: the relay takes it within the writer's wait and passes it on.
TEST(RelayProgram, TheDriversPowerOffNoticeReachesTheGuide) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Listener guide(errorguide::kGuideWindowClass, "Fixalon");
    Program relay({});
    ASSERT_TRUE(relay.started);
    ASSERT_NE(WaitForWindow(errorguide::kRelayWindowClass, kRelayCaption, 20000), nullptr);
    zimrasti::HANDLE mapping = zimrasti::CreateErpLot6Mapping(0);
    ASSERT_NE(mapping, nullptr);
    // The name is padded with blanks to the full 16 characters. The result of 1 depends on the
    // relay process answering while the writer waits.
    EXPECT_EQ(zimrasti::NotifyErpLot6("SIMSCAN DX100   ", mapping, 0, 2), 1);
    // The writer goes on once the relay took the notice; the relay then passes it on.
    std::vector<Got> got;
    const uint64_t until = plat::GetTickCount64() + 5000;
    while ((got = guide.Take()).empty() && plat::GetTickCount64() < until) plat::Sleep(5);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].tag, errorguide::kPowerOffTag);
    ASSERT_EQ(got[0].bytes.size(), 52u);
    // Here the name can be read as a C string: once the three blanks are dropped, a zero follows
    // its 13 characters.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got[0].bytes.data())), "SIMSCAN DX100");  // blanks dropped
    EXPECT_EQ(got[0].U32(16), 2u);
    // Closed only after the record has arrived, because the relay reads the notice from this
    // mapping.
    plat::CloseHandle(mapping);
    ASSERT_TRUE(plat::SendMessageTimeout(plat::FindWindow(nullptr, kRelayCaption), plat::WM_CLOSE, 0, 0, 5000, nullptr));
    EXPECT_EQ(relay.Wait(20000), 0);
}

// The operation panel's request: the panel sets the relay's event (as its
// button dispatcher does for the panel's function key) and the relay starts
// the panel program of the tree in its settings-tool role.
TEST(RelayProgram, ThePanelsRequestStartsThePanelInItsToolRole) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Program relay({});
    ASSERT_TRUE(relay.started);
    ASSERT_NE(WaitForWindow(errorguide::kRelayWindowClass, kRelayCaption, 20000), nullptr);
    // The name is spelled out instead of using kLaunchEvent, so a change to the relay's constant
    // alone makes this test fail.
    plat::UniqueHandle launch(plat::OpenEvent(plat::EVENT_MODIFY_STATE, plat::FALSE, "Global\\LaunchXqp"));
    ASSERT_TRUE(launch);
    ASSERT_TRUE(plat::SetEvent(launch.get()));
    const plat::HWND panel = WaitForWindow(nullptr, "panelapp", 30000);
    ASSERT_NE(panel, nullptr);
    // The tool role holds its own mutex.
    plat::UniqueHandle tool(plat::OpenMutex(plat::SYNCHRONIZE, plat::FALSE, "panelappTool"));
    EXPECT_TRUE(tool);
    // The panel is the relay's child, not this program's: it is ended by its id.
    const DWORD pid = plat::GetWindowThreadProcessId(panel, nullptr);
    // Opened before the kill, while the id still belongs to the panel. The handle then lets the
    // test wait for the process to be gone.
    plat::UniqueHandle process(plat::OpenProcess(plat::SYNCHRONIZE, plat::FALSE, pid));
    ASSERT_TRUE(process);
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    EXPECT_EQ(plat::WaitForSingleObject(process.get(), 5000), plat::WAIT_OBJECT_0);
    ASSERT_TRUE(plat::SendMessageTimeout(plat::FindWindow(nullptr, kRelayCaption), plat::WM_CLOSE, 0, 0, 5000, nullptr));
    EXPECT_EQ(relay.Wait(20000), 0);
}

}  // namespace
