// The firmware command protocol against the simulated device, and the
// power-off notice writer against a reader on its own thread.
#include "minidriver/zimrasti/ErpLot6Notice.h"
#include "minidriver/zimrasti/FirmCommand.h"

#include "platform/base/Errors.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/sti/DeviceFile.h"
#include "simscanner/FirmwareDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace zimrasti;

namespace {

// Runs the firmware command object against a simulated scanner: text controls put the device into
// a state, a command goes out through an opened handle, and the outcome is read from the return
// value, the object's fields and the device's command log. The power-off notice tests work through
// named kernel objects instead: the writer fills a shared mapping and signals an event that the
// reader must have created beforehand, and the reader answers on a second event. Those names
// outlive a single call, so a handle left open in one test can change the next.
const char* kFirmProtocolPort = "\\\\.\\Usbscan0";

uint32_t LogCount() {
    uint32_t n = 0;
    SimFirmLoggedCommand entries[64];
    SimScannerFirmGetLog(kFirmProtocolPort, entries, 64, &n, 0);
    return n;
}

// The count indexes the local array, so the log may hold at most 256 entries here; an empty log
// gives a value-initialised entry.
SimFirmLoggedCommand LastLogged() {
    uint32_t n = 0;
    SimFirmLoggedCommand entries[256];
    SimScannerFirmGetLog(kFirmProtocolPort, entries, 256, &n, 0);
    return n ? entries[n - 1] : SimFirmLoggedCommand{};
}

class FirmProtocol : public ::testing::Test {
protected:
    void SetUp() override {
        // The simulator is addressed by port name, not by handle, so settings from an earlier test
        // are cleared before the port is opened.
        ASSERT_EQ(SimScannerFirmControl(kFirmProtocolPort, "reset"), 0);
        file = plat::CreateDeviceFileA(kFirmProtocolPort, plat::GENERIC_READ | plat::GENERIC_WRITE, 0, nullptr,
                                       plat::OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, plat::INVALID_HANDLE_VALUE);
        firm.SetDeviceHandle(file);
    }
    void TearDown() override { plat::CloseHandle(file); }
    HANDLE file = nullptr;
    CZorqQuasorFirmCommand firm;
};

TEST_F(FirmProtocol, AcknowledgedRefusedAndBrokenAnswers) {
    EXPECT_EQ(firm.SimpleCommand(0x05), 0);
    // 131 is 0x83, the code expected in lastDeviceError; a refusal returns 1, while a lost device
    // gives a negative result.
    ASSERT_EQ(SimScannerFirmControl(kFirmProtocolPort, "nak 131"), 0);
    EXPECT_EQ(firm.SimpleCommand(0x05), 1);
    EXPECT_EQ(firm.lastDeviceError, 0x83u);
    // A garbled answer also returns 1, so only lastDeviceError tells it from a refusal.
    ASSERT_EQ(SimScannerFirmControl(kFirmProtocolPort, "answer bad"), 0);
    EXPECT_EQ(firm.SimpleCommand(0x05), 1);
    EXPECT_EQ(firm.lastDeviceError, kBrokenExchange);
    // A reply the device does not send in full.
    uint8_t reply[8];
    uint32_t got = 0;
    EXPECT_EQ(firm.ReadReply(reply, sizeof reply, &got), 1);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(firm.lastDeviceError, kBrokenExchange);
    // Modes and arguments the transfer refuses.
    const uint8_t cmd[2] = {0x1B, 0x05};
    // In turn: an unknown mode, a data length of 1 with a null data pointer, and a null command.
    EXPECT_EQ(firm.Transfer(cmd, 7, nullptr, 0, nullptr, 0, nullptr), plat::E_INVALIDARG);
    EXPECT_EQ(firm.Transfer(cmd, kCmdThenData, nullptr, 1, nullptr, 0, nullptr), plat::E_INVALIDARG);
    EXPECT_EQ(firm.Transfer(nullptr, kCmdOnly, nullptr, 0, nullptr, 0, nullptr), plat::E_INVALIDARG);
}

TEST_F(FirmProtocol, RepliesOfFixedLength) {
    uint8_t info[32];
    ASSERT_EQ(firm.ReadDeviceInfo(info), 0);
    EXPECT_STREQ(firm.firmwareVersion, "0100");
    uint8_t area[4];
    ASSERT_EQ(firm.ReadMemoryArea(0x25, 16, 4, area), 0);
    // The simulated memory holds 7 x position + 1, so a read starting at 16 begins with 113.
    EXPECT_EQ(area[0], static_cast<uint8_t>(16 * 7 + 1));
    // The override replaces the first argument only: 10 and 5 go out as 45 and 5.
    firm.powerOffOverride = 45;
    ASSERT_EQ(firm.SetPowerOffTimer(10, 5), 0);
    const SimFirmLoggedCommand last = LastLogged();
    EXPECT_EQ(last.command, 0xB1);
    EXPECT_EQ(last.dataLength, 2u);
    EXPECT_EQ(last.data[0], 45);
    EXPECT_EQ(last.data[1], 5);
    ASSERT_EQ(SimScannerFirmControl(kFirmProtocolPort, "buspower on"), 0);
    ASSERT_EQ(firm.SetBusPower(true), 0);
    EXPECT_EQ(firm.busPower, 1);
}

TEST_F(FirmProtocol, LongRepliesAreReadInPieces) {
    // 65025 bytes: one piece of 65024 and one of 1; the device answers byte i as i.
    std::vector<uint8_t> log(65025);
    ASSERT_EQ(firm.LifeTimeLogRead(65025, log.data()), 0);
    // The checks sit on either side of the joint between the pieces: as bytes, 65023 is 255 and
    // 65024, which is 254 x 256, is 0.
    EXPECT_EQ(log[65023], static_cast<uint8_t>(65023));
    EXPECT_EQ(log[65024], static_cast<uint8_t>(65024));
}

TEST_F(FirmProtocol, SleepOffSendsNothing) {
    // Both sleep calls return 0, so only the log shows whether a command went out.
    const uint32_t before = LogCount();
    EXPECT_EQ(firm.SetSleep(false), 0);
    EXPECT_EQ(LogCount(), before);
    EXPECT_EQ(firm.SetSleep(true), 0);
    EXPECT_EQ(LastLogged().command, 0xEA);
}

TEST_F(FirmProtocol, ALostDeviceRefusesEveryCommandButTheExtendedStatus) {
    ASSERT_EQ(SimScannerFirmControl(kFirmProtocolPort, "disconnect"), 0);
    EXPECT_LT(firm.SimpleCommand(0x05), 0);
    EXPECT_EQ(firm.connected, 0);
    ASSERT_EQ(SimScannerFirmControl(kFirmProtocolPort, "reconnect"), 0);
    // The device is back by now, so the refusals below come from the cleared connected flag, and
    // the unchanged log shows that nothing was sent.
    const uint32_t before = LogCount();
    uint8_t s[2];
    EXPECT_EQ(firm.ReadStatus(s, 2), kNotConnected);
    EXPECT_EQ(firm.SimpleCommand(0x05), kNotConnected);
    EXPECT_EQ(LogCount(), before);
    uint8_t ext[4];
    EXPECT_EQ(firm.ReadExtendedStatus(ext), 0);
    EXPECT_EQ(LogCount(), before + 1);
}

// The event relay's side, answering one notice.
struct Reader {
    // Members are initialised in declaration order, so the event and the buffer exist before the
    // thread that uses them starts. Once the constructor returns, a writer can find the event.
    HANDLE event = plat::CreateEvent(nullptr, plat::FALSE, plat::FALSE, kErpEventName);
    ErpLot6Notice seen{};
    std::thread thread{[this] {
        // The limit keeps a join from hanging when no notice comes; seen then stays zeroed.
        if (plat::WaitForSingleObject(event, 5000) != plat::WAIT_OBJECT_0) return;
        if (HANDLE map = plat::OpenFileMapping(plat::FILE_MAP_ALL_ACCESS, plat::FALSE, kErpMapName)) {
            if (void* v = plat::MapViewOfFile(map, plat::FILE_MAP_ALL_ACCESS, 0, 0, 0)) {
                std::memcpy(&seen, v, sizeof seen);
                plat::UnmapViewOfFile(v);
            }
            plat::CloseHandle(map);
        }
        // Signalled only after the copy, because the writer may treat the notice as taken from
        // here on.
        if (HANDLE end = plat::OpenEvent(plat::EVENT_MODIFY_STATE, plat::FALSE, kErpEndEventName)) {
            plat::SetEvent(end);
            plat::CloseHandle(end);
        }
    }};
    ~Reader() {
        // Tests join the thread themselves before reading seen, hence the check. The event is
        // closed last, as the thread waits on it.
        if (thread.joinable()) thread.join();
        plat::CloseHandle(event);
    }
};

TEST(PowerOffNotice, DeviceNameLosesOnlyItsTrailingBlanks) {
    HANDLE mapping = CreateErpLot6Mapping(0);
    ASSERT_TRUE(mapping);
    struct Case {
        const char* name;
        std::string stored;
    };
    const Case cases[] = {
        {"ABC             ", std::string("ABC") + std::string(13, '\0')},
        {"AB CD           ", std::string("AB CD") + std::string(11, '\0')},
        {"ZIMRA-SM-000001X", "ZIMRA-SM-000001X"},
    };
    for (const Case& c : cases) {
        // A reader serves one notice, so each case needs its own.
        Reader reader;
        EXPECT_EQ(NotifyErpLot6(c.name, mapping, 0, 2), 1) << c.name;
        reader.thread.join();
        // The explicit length of 16 brings the zero padding into the comparison and copes with a
        // full-length name, which has no terminator.
        EXPECT_EQ(std::string(reader.seen.deviceName, 16), c.stored);
        EXPECT_EQ(reader.seen.value, 2u);
    }
    plat::CloseHandle(mapping);
}

TEST(PowerOffNotice, NothingIsWrittenWithoutAReader) {
    HANDLE mapping = CreateErpLot6Mapping(0);
    ASSERT_TRUE(mapping);
    EXPECT_EQ(NotifyErpLot6("ABC", mapping, 0, 2), 0);
    EXPECT_EQ(NotifyErpLot6("ABC", nullptr, 0, 2), 0);
    // The writers' lock was never taken.
    EXPECT_EQ(plat::OpenMutex(plat::MUTEX_ALL_ACCESS, plat::FALSE, kErpMutexName), nullptr);
    plat::CloseHandle(mapping);
}

// Short writer waits for one test; the sleeps between lock tries are counted.
struct QuickWaits {
    // Static because the pause lambda captures nothing; the constructor zeroes both counters for
    // each use.
    static inline int pauses = 0;
    static inline DWORD pausedMs = 0;
    // Copied before the constructor body changes the shared timing, so the destructor can restore
    // it whole.
    ErpLot6Waits saved = ErpLot6Timing();
    explicit QuickWaits(DWORD readerWaitMs) {
        pauses = 0;
        pausedMs = 0;
        ErpLot6Timing().readerWaitMs = readerWaitMs;
        ErpLot6Timing().pause = [](DWORD ms) {
            ++pauses;
            pausedMs += ms;
        };
    }
    ~QuickWaits() { ErpLot6Timing() = saved; }
};

std::vector<uint8_t> MappingBytes(HANDLE mapping) {
    std::vector<uint8_t> bytes(sizeof(ErpLot6Notice));
    if (void* v = plat::MapViewOfFile(mapping, plat::FILE_MAP_ALL_ACCESS, 0, 0, 0)) {
        std::memcpy(bytes.data(), v, bytes.size());
        plat::UnmapViewOfFile(v);
    }
    return bytes;
}

TEST(PowerOffNotice, AWriterHoldingTheLockMakesTheNextGiveUpAfterFortyTries) {
    HANDLE mapping = CreateErpLot6Mapping(0);
    ASSERT_TRUE(mapping);
    const std::vector<uint8_t> before = MappingBytes(mapping);
    HANDLE event = plat::CreateEvent(nullptr, plat::FALSE, plat::FALSE, kErpEventName);
    // Created without an owner: the mere existence of the named mutex holds the lock, until its
    // last handle is closed.
    HANDLE other = plat::CreateMutex(nullptr, plat::FALSE, kErpMutexName);
    ASSERT_TRUE(event && other);
    {
        QuickWaits quick(1500);
        EXPECT_EQ(NotifyErpLot6("BUSY", mapping, 0, 2), 0);
        // Each of the 40 failed tries asks for a 50 ms pause, 2000 ms in total, which is counted
        // and not slept.
        EXPECT_EQ(QuickWaits::pauses, 40);
        EXPECT_EQ(QuickWaits::pausedMs, 40u * 50u);
    }
    EXPECT_EQ(MappingBytes(mapping), before);
    EXPECT_EQ(plat::WaitForSingleObject(event, 0), static_cast<DWORD>(plat::WAIT_TIMEOUT));
    // Once the other writer is done, the lock is free again.
    plat::CloseHandle(other);
    {
        QuickWaits quick(0);
        EXPECT_EQ(NotifyErpLot6("FREE", mapping, 0, 2), 0);  // nobody takes it
        EXPECT_EQ(QuickWaits::pauses, 0);
    }
    // The name lies at the start of the notice, and an unanswered notice stays in the mapping. The
    // event is clear again, though, so a later reader does not wake for it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(MappingBytes(mapping).data()), 4), "FREE");
    EXPECT_EQ(plat::WaitForSingleObject(event, 0), static_cast<DWORD>(plat::WAIT_TIMEOUT));
    EXPECT_EQ(plat::OpenMutex(plat::MUTEX_ALL_ACCESS, plat::FALSE, kErpMutexName), nullptr);
    plat::CloseHandle(event);
    plat::CloseHandle(mapping);
}

TEST_F(FirmProtocol, AnUndeliveredPowerOffNoticeStaysInTheStatus) {
    ASSERT_EQ(SimScannerFirmControl(kFirmProtocolPort, "poweroff on"), 0);
    HANDLE event = plat::CreateEvent(nullptr, plat::FALSE, plat::FALSE, kErpEventName);
    ASSERT_TRUE(event);
    uint8_t ext[4] = {};
    {
        QuickWaits quick(0);  // a reader that never answers
        ASSERT_EQ(firm.ReadExtendedStatus(ext), 0);
        // The read succeeds either way; bit 0x80 of the third byte is removed only when a reader
        // has taken the notice.
        EXPECT_TRUE(ext[2] & 0x80);
    }
    plat::CloseHandle(event);
    {
        Reader reader;
        ASSERT_EQ(firm.ReadExtendedStatus(ext), 0);
        EXPECT_FALSE(ext[2] & 0x80);
        reader.thread.join();
        EXPECT_EQ(reader.seen.value, 2u);
    }
    ASSERT_EQ(SimScannerFirmControl(kFirmProtocolPort, "poweroff off"), 0);
}

}  // namespace
