// Tests of the shared device state: a damaged state file is replaced by a
// fresh device state and logged, the committed setting memories and counters
// outlive the processes, a process that dies holding the device does not
// stop the others, and commands touch no file.
#include "simscanner/DeviceStore.h"
#include "simscanner/SimScanner.h"

#include "platform/base/Paths.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/log/EventLog.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace device_store_tests {

namespace {

using simscanner::DeviceState;
using simscanner::Download;
using simscanner::StoredDevice;

struct Reply {
    int rc = -1;
    uint8_t status = 0xFF;
    uint32_t transferred = 0;
    std::vector<uint8_t> data;
};

Reply Exec(std::vector<uint8_t> cdb, int direction = 0, std::vector<uint8_t> data = {}) {
    Reply r;
    uint8_t sense[18];
    r.rc = SimScannerExecute(0, cdb.data(), static_cast<uint32_t>(cdb.size()), direction,
                             data.empty() ? nullptr : data.data(), static_cast<uint32_t>(data.size()), &r.transferred,
                             sense, sizeof sense, &r.status);
    if (direction == 1) data.resize(std::min<size_t>(r.transferred, data.size()));
    r.data = data;
    return r;
}

Reply SendDiag(const std::string& name, std::vector<uint8_t> params = {}) {
    std::vector<uint8_t> b(name.begin(), name.end());
    b.insert(b.end(), params.begin(), params.end());
    return Exec({0x1D, 0, 0, uint8_t(b.size() >> 8), uint8_t(b.size()), 0}, 2, b);
}

Reply ReceiveDiag(uint16_t length) {
    return Exec({0x1C, 0, 0, uint8_t(length >> 8), uint8_t(length), 0}, 1, std::vector<uint8_t>(length, 0xEE));
}

// The working EEPROM as the device answers it.
std::vector<uint8_t> ReadEeprom() {
    if (SendDiag("DEBUG,E2T,RED  W").status != 0) return {};
    return ReceiveDiag(1024).data;
}

// Feeds one 1-inch grey sheet at 100 dpi.
bool FeedOneSheet() {
    std::vector<uint8_t> d(8 + 64, 0);
    d[7] = 64;
    uint8_t* w = d.data() + 8;
    w[3] = 100, w[5] = 100, w[16] = 1200 >> 8, w[17] = 1200 & 0xFF, w[20] = 1200 >> 8, w[21] = 1200 & 0xFF;
    w[25] = 2, w[26] = 8;
    if (Exec({0x24, 0, 0, 0, 0, 0, 0, 0, uint8_t(d.size()), 0}, 2, d).status != 0) return false;
    return Exec({0x1B, 0, 0, 0, 1, 0}, 2, {0}).status == 0;
}

std::string StatePath() { return plat::JoinPath(plat::StateFolder("simscanner/device0"), "state.bin"); }

size_t ReplacedEvents() {
    size_t n = 0;
    for (const auto& e : plat::ReadEventLog())
        if (e.source == "SimScanner" && e.eventType == plat::EVENTLOG_WARNING_TYPE) ++n;
    return n;
}

template <class T>
void Poke(std::string& file, size_t offset, T value) {
    std::memcpy(file.data() + offset, &value, sizeof value);
}
constexpr size_t At(size_t fieldOffset) { return offsetof(StoredDevice, state) + fieldOffset; }

TEST(SimScannerState, DamagedStateIsReplacedByAFreshDeviceAndLogged) {
    // table: damage done to the stored state -> it must be found and replaced
    const struct {
        const char* what;
        std::function<void(std::string&)> damage;
        bool committedKept;  // the header survived, so the committed memories do
    } rows[] = {
        {"diagnostic length beyond its buffer", [](std::string& f) { Poke<uint32_t>(f, At(offsetof(DeviceState, diagLength)), 0xFFFF); }, true},
        {"raised condition", [](std::string& f) { Poke<uint32_t>(f, At(offsetof(DeviceState, condition)), 9); }, true},
        {"busy count", [](std::string& f) { Poke<uint32_t>(f, At(offsetof(DeviceState, busyCount)), 0xFFFFFFFF); }, true},
        {"hopper count", [](std::string& f) { Poke<uint32_t>(f, At(offsetof(DeviceState, hopperSheets)), 0x7FFFFFFF); }, true},
        {"page source", [](std::string& f) { Poke<uint32_t>(f, At(offsetof(DeviceState, source)), 2); }, true},
        {"unterminated folder", [](std::string& f) { std::memset(f.data() + At(offsetof(DeviceState, folder)), 'a', 512); }, true},
        {"mode page length", [](std::string& f) { f[At(offsetof(DeviceState, modePages)) + 5] = 100; }, true},
        {"download length beyond its buffer", [](std::string& f) {
             const size_t d = At(offsetof(DeviceState, downloads) + sizeof(Download) * 4);
             f[d + offsetof(Download, type)] = 0x83;
             Poke<uint32_t>(f, d + offsetof(Download, sent), 0x10000);
             Poke<uint32_t>(f, d + offsetof(Download, length), 0x10000);
         }, true},
        {"download of another type", [](std::string& f) { f[At(offsetof(DeviceState, downloads) + offsetof(Download, type))] = 0x44; }, true},
        {"button function", [](std::string& f) { f[At(offsetof(DeviceState, buttons)) + 6] = 0x20; }, true},
        {"pause request", [](std::string& f) { Poke<uint32_t>(f, At(offsetof(DeviceState, pauseAsked)), 2); }, true},
        {"unload jams", [](std::string& f) { Poke<uint32_t>(f, At(offsetof(DeviceState, unloadJams)), 0xFFFFFFFF); }, true},
        {"release failures", [](std::string& f) { Poke<uint32_t>(f, At(offsetof(DeviceState, releaseFails)), 0xFFFFFFFF); }, true},
        {"state version", [](std::string& f) { Poke<uint32_t>(f, At(offsetof(DeviceState, version)), simscanner::kStateVersion + 1); }, true},
        {"file version", [](std::string& f) { Poke<uint32_t>(f, offsetof(StoredDevice, version), 1); }, false},
        {"file cut short", [](std::string& f) { f.resize(f.size() / 2); }, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Committed 0x80 at 0x12, then 0x11 at 0x13 not committed; a
        // diagnostic answer waiting and busy answers raised.
        ASSERT_EQ(SendDiag("DEBUG,E2T,WRT   ", {0x12, 2, 0x80, 0x00}).status, 0);
        ASSERT_EQ(SendDiag("DEBUG,E2P,WRT   ").status, 0);
        ASSERT_EQ(SendDiag("DEBUG,E2T,WRT   ", {0x13, 1, 0x11}).status, 0);
        ASSERT_EQ(SendDiag("GET FIRMVERSION ").status, 0);
        ASSERT_EQ(SimScannerControl(0, "busy 3"), 0);
        ASSERT_EQ(Exec({0, 0, 0, 0, 0, 0}).status, 8);

        const size_t logged = ReplacedEvents();
        std::string file = plat::test::ReadFile(StatePath());
        ASSERT_EQ(file.size(), sizeof(StoredDevice));
        row.damage(file);
        ASSERT_TRUE(plat::test::WriteFile(StatePath(), file));

        // A fresh device: nothing to receive, no busy answers, the working
        // memory is the committed one.
        Reply diag = ReceiveDiag(0xFFFF);
        EXPECT_EQ(diag.status, 0);
        EXPECT_EQ(diag.transferred, 0u);
        EXPECT_EQ(Exec({0, 0, 0, 0, 0, 0}).status, 0);
        std::vector<uint8_t> eeprom = ReadEeprom();
        ASSERT_EQ(eeprom.size(), 1024u);
        EXPECT_EQ(eeprom[0x12], row.committedKept ? 0x80 : 0x00);
        EXPECT_EQ(eeprom[0x13], 0x00);
        EXPECT_EQ(ReplacedEvents(), logged + 1);
        EXPECT_EQ(plat::test::ReadFile(StatePath()).size(), sizeof(StoredDevice));
        ASSERT_EQ(SimScannerControl(0, "reset"), 0);
    }
    // A sound state is never replaced.
    const size_t logged = ReplacedEvents();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Exec({0, 0, 0, 0, 0, 0}).status, 0);
    EXPECT_EQ(ReplacedEvents(), logged);
}

// Child: writes and commits the EEPROM and feeds one sheet ("write"), or
// checks that both are there ("read": exit 0 when they are).
KORVANE_CHILD_ROLE(memories) {
    if (args.size() != 1) return 2;
    if (args[0] == "write") {
        if (SendDiag("DEBUG,E2T,WRT   ", {0x12, 1, 0x5A}).status != 0) return 3;
        if (SendDiag("DEBUG,E2P,WRT   ").status != 0) return 4;
        return FeedOneSheet() ? 0 : 5;
    }
    std::vector<uint8_t> eeprom = ReadEeprom();
    if (eeprom.size() != 1024) return 6;
    if (eeprom[0x12] != 0x5A) return 7;
    return eeprom[0x193] == 1 ? 0 : 8;  // low byte of the 32-bit sheet counter
}

// Child: takes the device's lock as a command does and dies holding it.
KORVANE_CHILD_ROLE(diewithlock) {
    if (Exec({0, 0, 0, 0, 0, 0}).status != 0) return 2;  // the device and its lock exist
    plat::HANDLE m = plat::CreateMutex(nullptr, plat::FALSE, "Global\\KorvaneSimScanner.device0");
    if (!m || plat::WaitForSingleObject(m, 5000) != plat::WAIT_OBJECT_0) return 3;
    _exit(0);
}

int RunChild(const std::string& role, const std::vector<std::string>& args) {
    std::string cmd = plat::test::ChildCommandLine(role, args);
    plat::STARTUPINFO si{};
    plat::PROCESS_INFORMATION pi{};
    if (!plat::CreateProcess(nullptr, cmd.c_str(), nullptr, nullptr, plat::FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
    plat::WaitForSingleObject(pi.hProcess, 30000);
    plat::DWORD code = 0;
    plat::GetExitCodeProcess(pi.hProcess, &code);
    plat::CloseHandle(pi.hProcess);
    plat::CloseHandle(pi.hThread);
    return static_cast<int>(code);
}

// Child: one TEST UNIT READY; exits with the call's result (0 done, 2 the
// device answers as disconnected), 10 + its status when it reached it.
KORVANE_CHILD_ROLE(oneready) {
    if (!args.empty()) return 9;
    const Reply r = Exec({0, 0, 0, 0, 0, 0});
    return r.rc != 0 ? r.rc : r.status == 0 ? 0 : 10 + r.status;
}

// A device state that is no regular file (a folder, a pipe, a link) is
// refused at once, and the device answers as disconnected: no command waits
// on it as on a busy device, and the refusal is logged once.
TEST(SimScannerState, AStateThatIsNoFileIsRefused) {
    ASSERT_EQ(Exec({0, 0, 0, 0, 0, 0}).status, 0);
    const std::string path = StatePath();
    const std::string elsewhere = plat::test::MakeTempDir("state") + "/target.bin";
    ASSERT_TRUE(plat::test::WriteFile(elsewhere, plat::test::ReadFile(path)));
    const struct {
        const char* what;
        std::function<bool()> make;
    } rows[] = {
        {"folder", [&] { return ::mkdir(path.c_str(), 0700) == 0; }},
        {"pipe", [&] { return ::mkfifo(path.c_str(), 0600) == 0; }},
        {"link", [&] { return ::symlink(elsewhere.c_str(), path.c_str()) == 0; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ::unlink(path.c_str());  // the file, or what the row before left
        ASSERT_TRUE(row.make());
        const size_t logged = ReplacedEvents();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(RunChild("oneready", {}), 2);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
        EXPECT_EQ(ReplacedEvents(), logged + 1);
        if (::rmdir(path.c_str()) != 0) ::unlink(path.c_str());
        EXPECT_EQ(plat::test::ReadFile(elsewhere).size(), sizeof(StoredDevice));  // the link's target untouched
    }
    // A file again: the device answers.
    EXPECT_EQ(RunChild("oneready", {}), 0);
}

TEST(SimScannerState, CommittedMemoryAndCountersOutliveTheProcesses) {
    // Two runs one after the other; nothing holds the device in between.
    ASSERT_EQ(RunChild("memories", {"write"}), 0);
    EXPECT_EQ(RunChild("memories", {"read"}), 0);
}

TEST(SimScannerState, DeviceOutlivesAProcessThatDiesHoldingIt) {
    ASSERT_EQ(SimScannerControl(0, "pages generated 7"), 0);
    ASSERT_EQ(RunChild("diewithlock", {}), 0);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Exec({0, 0, 0, 0, 0, 0}).status, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    Reply hw = Exec({0xC2, 0, 0, 0, 0, 0, 0, 0, 10, 0}, 1, std::vector<uint8_t>(10));
    EXPECT_EQ(hw.data.at(3) & 0x80, 0);  // the hopper kept its sheets
}

// Commands open, write, create and rename no file: the state is shared
// memory and the settings files are only read when they change.
TEST(SimScannerState, CommandsTouchNoFile) {
    ASSERT_TRUE(FeedOneSheet());
    ASSERT_EQ(SimScannerDeviceCount(), 1);
    int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(fd, 0);
    const uint32_t events = IN_OPEN | IN_MODIFY | IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_ATTRIB;
    for (const char* folder : {"simscanner", "simscanner/device0", "run", ""})
        ASSERT_GE(inotify_add_watch(fd, plat::StateFolder(folder).c_str(), events), 0) << folder;
    for (int sheet = 0; sheet < 3; ++sheet) {
        if (sheet) {
            ASSERT_EQ(Exec({0x1B, 0, 0, 0, 1, 0}, 2, {0}).status, 0);
        }
        for (int i = 0; i < 4; ++i) EXPECT_EQ(Exec({0x28, 0, 0, 0, 0, 0, 0, 0x0B, 0xB8, 0}, 1, std::vector<uint8_t>(3000)).rc, 0);
        EXPECT_EQ(Exec({0, 0, 0, 0, 0, 0}).status, 0);
    }
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    std::string touched;
    for (ssize_t at = 0; at < n;) {
        auto* e = reinterpret_cast<inotify_event*>(buf + at);
        touched += std::string(e->len ? e->name : "(folder)") + " ";
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
    close(fd);
    EXPECT_LE(n, 0) << touched;
}

}  // namespace

}  // namespace device_store_tests
