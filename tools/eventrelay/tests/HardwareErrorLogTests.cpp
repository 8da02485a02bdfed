// The hardware-error log: its fixed-width lines, the ring of 10000 slots with
// its end marker, the message lookup in the guide's message file, and the
// rule of which error forms make a line.
#include "tools/eventrelay/HardwareErrorLog.h"

#include "tools/errorguide/ErrorGuideRecord.h"

#include "setup/InstallState/InstallationState.h"

#include "platform/base/Paths.h"
#include "platform/config/FileStore.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace eventrelay;

constexpr plat::SYSTEMTIME kTime{2024, 3, 0, 7, 9, 5, 2, 0};

std::string Line(const char* message, const char* name = "SIMSCAN DX100", uint8_t cls = 0x83, int32_t serial = 1234) {
    HardwareError e;
    e.productName = name;
    e.errorClass = cls;
    e.asc = 0x80;
    e.ascq = 0x01;
    e.hardwareCode = 0x39;
    e.serialNumber = serial;
    return FormatEventLine(kTime, e, message);
}

// The slot index of the marker and the number of event lines in a log.
struct RingShape {
    int marker = -1;
    int events = 0;
};
RingShape ShapeOf(const std::string& log) {
    RingShape s;
    EXPECT_EQ(log.compare(0, kLogHeaderSize, kLogHeader), 0);
    EXPECT_EQ((log.size() - kLogHeaderSize) % kLogLineSize, 0u) << log.size();
    for (size_t at = kLogHeaderSize, slot = 0; at + kLogLineSize <= log.size(); at += kLogLineSize, ++slot) {
        if (log.compare(at, 15, "00000000000000=") == 0)
            s.marker = static_cast<int>(slot);
        else
            ++s.events;
    }
    return s;
}

// A log of `events` event lines with the marker after `markerAt` of them (-1: no marker).
std::string MakeLog(int events, int markerAt) {
    std::string log = kLogHeader;
    const std::string event = Line("old");
    for (int i = 0; i < events; ++i) {
        if (i == markerAt) log += EndMarkerLine();
        log += event;
    }
    if (markerAt == events) log += EndMarkerLine();
    return log;
}

TEST(HardwareErrorLog, EventLinesHaveTheirFixedColumns) {
    const std::string line = Line("Paper jam.");
    ASSERT_EQ(line.size(), kLogLineSize);
    EXPECT_EQ(line.substr(0, 54), "20240307090502=SIMSCAN DX100       ,83800139,00001234,");
    EXPECT_EQ(line.substr(54, 54), std::string(54, ' '));  // "%64s": the text at the right
    EXPECT_EQ(line.substr(108, 10), "Paper jam.");
    EXPECT_EQ(line.substr(118), "\r\n");
    // A long message is cut at 64 characters; a name of 16 characters is whole.
    const std::string cut = Line(std::string(80, 'm').c_str(), "SIMSCAN DX100 AB");
    ASSERT_EQ(cut.size(), kLogLineSize);
    EXPECT_EQ(cut.substr(15, 21), "SIMSCAN DX100 AB    ,");
    EXPECT_EQ(cut.substr(54, 64), std::string(64, 'm'));
    // A line break in the name or the message cannot break the ring's layout.
    const std::string odd = Line("two\nlines", "SIM\r\nSCAN");
    ASSERT_EQ(odd.size(), kLogLineSize);
    EXPECT_EQ(odd.find('\n'), kLogLineSize - 1);
    // A serial number beyond eight digits keeps its last eight.
    EXPECT_EQ(Line("x", "SIMSCAN DX100", 0x83, 123456789).substr(45, 9), "23456789,");
    EXPECT_EQ(EndMarkerLine().size(), kLogLineSize);
}

TEST(HardwareErrorLog, TheRingPutsEachEventBeforeItsMarker) {
    struct Case {
        const char* name;
        int events, markerAt;  // the log before (-2: no file, -3: a file without the header)
        int markerAfter, eventsAfter;
    };
    const Case cases[] = {
        {"no file", 0, -2, 1, 1},
        {"not a log", 0, -3, 1, 1},
        {"empty ring", 0, 0, 1, 1},
        {"marker in slot 9998", 9998, 9998, 9999, 9999},
        {"marker in slot 9999", 9999, 9999, 0, 9999},
        {"full ring, marker in slot 3", 9999, 3, 4, 9999},
        {"header but no marker", 5, -1, 6, 6},
        {"10000 events, no marker", 10000, -1, 0, 10000},
    };
    const std::string dir = plat::test::MakeTempDir("ring");
    const std::string line = Line("new");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = plat::JoinPath(dir, std::string(c.name) + ".log");
        if (c.markerAt == -3) {
            ASSERT_TRUE(plat::test::WriteFile(path, "something else\r\nentirely\r\n"));
        } else if (c.markerAt >= -1) {
            ASSERT_TRUE(plat::test::WriteFile(path, MakeLog(c.events, c.markerAt)));
        }
        ASSERT_TRUE(WriteEventLine(path, line));
        const std::string log = plat::test::ReadFile(path);
        const RingShape shape = ShapeOf(log);
        EXPECT_EQ(shape.marker, c.markerAfter);
        EXPECT_EQ(shape.events, c.eventsAfter);
        // The new line stands where the marker stood, or at the end without one.
        const int newSlot = c.markerAt >= 0 ? c.markerAt : c.markerAt == -1 ? c.events : 0;
        EXPECT_EQ(log.substr(kLogHeaderSize + static_cast<size_t>(newSlot) * kLogLineSize, kLogLineSize), line);
    }
}

TEST(HardwareErrorLog, ASecondWriterSkipsItsLine) {
    const std::string path = plat::JoinPath(plat::test::MakeTempDir("busy"), "rztErlog.log");
    DWORD error = 0;
    std::FILE* held = plat::config::OpenFileDenyWrite(path, &error);
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(WriteEventLine(path, Line("skipped")));
    std::fclose(held);
    EXPECT_EQ(plat::test::ReadFile(path), "");
    EXPECT_TRUE(WriteEventLine(path, Line("written")));
    EXPECT_EQ(ShapeOf(plat::test::ReadFile(path)).events, 1);
    // No folder: nothing is logged (the relay never makes it).
    EXPECT_FALSE(WriteEventLine(plat::JoinPath(plat::test::MakeTempDir("none"), "missing/rztErlog.log"), Line("x")));
}

TEST(HardwareErrorLog, MessagesComeFromTheProductTheGenericTypeOrItsBareCode) {
    const std::string file = plat::JoinPath(plat::test::MakeTempDir("msg"), "RZTERGUID.ini");
    ASSERT_TRUE(plat::test::WriteFile(file,
                                      "[SIMSCAN DX100]\n39038001=own jam\n"
                                      "[ErType]\n39038001=generic jam\n00038002=cover\n"));
    struct Case {
        const char* product;
        uint8_t hw, cls, asc, ascq;
        const char* message;
    };
    const Case cases[] = {
        {"SIMSCAN DX100", 0x39, 0x83, 0x80, 0x01, "own jam"},      // the product's section wins
        {"SIMSCAN RK100", 0x39, 0x83, 0x80, 0x01, "generic jam"},  // then ErType
        {"SIMSCAN RK100", 0x41, 0x83, 0x80, 0x02, "cover"},        // then the code without its hardware byte
        {"SIMSCAN RK100", 0x00, 0x83, 0x80, 0x07, ""},             // nothing
    };
    for (const Case& c : cases) {
        HardwareError e;
        e.productName = c.product;
        e.hardwareCode = c.hw;
        e.errorClass = c.cls;
        e.asc = c.asc;
        e.ascq = c.ascq;
        EXPECT_EQ(LookUpErrorMessage(e, file), c.message) << c.product << " " << int(c.hw);
    }
}

// The relay's rule: ASC, ASCQ or the hardware code make a line, the sense key
// alone does not; the line goes to the installation's log with the message of
// the installed message file.
TEST(HardwareErrorLog, ErrorFormsWithADetailAreLoggedWithTheInstalledMessages) {
    ASSERT_EQ(kvrsetup::ApplyInstallationState(), 0u);
    uint8_t record[errorguide::kErrorFormSize] = {};
    std::memcpy(record, "SIMSCAN DX100", 13);
    record[20] = 0x83;
    EXPECT_FALSE(LogHardwareError(record, sizeof record));
    EXPECT_FALSE(plat::FileExists(HardwareErrorLogPath()));
    record[21] = 0x80;
    record[22] = 0x01;
    EXPECT_TRUE(LogHardwareError(record, sizeof record));
    const std::string log = plat::test::ReadFile(HardwareErrorLogPath());
    ASSERT_EQ(ShapeOf(log).events, 1);
    const std::string line = log.substr(kLogHeaderSize, kLogLineSize);
    EXPECT_EQ(line.substr(14, 40), "=SIMSCAN DX100       ,83800100,00000000,") << line;
    EXPECT_NE(line.find("Paper jam."), std::string::npos) << line;
    // A record cut short reads as zeros past its end: no detail, no line.
    EXPECT_FALSE(LogHardwareError(record, 21));
}

}  // namespace
