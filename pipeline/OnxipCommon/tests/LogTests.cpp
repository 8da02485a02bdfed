// The pipeline log: levels and mask, line form, size limit, hex dumps, image
// and data dumps, CSV lines, timing lists, and one file written by several
// modules and threads at once.
#include "pipeline/OnxipCommon/tests/TestEnv.h"
#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"

#include "platform/kernel/Thread.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using namespace onxtest;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

uint32_t U32(const std::string& b, size_t off) {
    uint32_t v = 0;
    std::memcpy(&v, b.data() + off, 4);
    return v;
}

uint16_t U16(const std::string& b, size_t off) {
    uint16_t v = 0;
    std::memcpy(&v, b.data() + off, 2);
    return v;
}

void EmptyLog() { std::ofstream(LogFile(), std::ios::binary | std::ios::trunc); }

// The one file written under a tag; "" when there is none or several.
std::string DumpOf(const std::string& suffix) {
    const auto files = FilesEndingWith(suffix);
    return files.size() == 1 ? ReadFile(files[0]) : std::string();
}

}  // namespace

using OnxLogLines = OnxipCommonTest;

TEST_F(OnxLogLines, LevelsAgainstTheMask) {
    struct Case {
        uint32_t mask, level;
        bool written;
    } cases[] = {
        {0x3, 0x1, true},       {0x3, 0x2, true},        {0x3, 0x4, false},   {0x3, 0x8, true},
        {0x0, 0x8, true},       {0x0, 0x1, false},       {0x20, 0x20, true},  {0x20, 0x8000, false},
        {0x400000, 0x400000, true}, {0x3, 0x9, true},    {0x4, 0x3, false},
    };
    for (const auto& c : cases) {
        ResetLog();
        OnxLogSetMask(c.mask);
        const std::string before = ReadLog();  // the mask change itself may be logged
        OnxLog(c.level, "probe %s", "x");
        const bool grew = ReadLog().size() > before.size();
        EXPECT_EQ(grew, c.written) << "mask 0x" << std::hex << c.mask << " level 0x" << c.level;
    }
}

TEST_F(OnxLogLines, LineFormAndMessageRules) {
    OnxLogSetMask(0x7);
    const std::string change = ReadLog();
    EXPECT_NE(change.find(", 0x04, OnxLogSetMask mask=0x00000003->0x00000007\r\n"), std::string::npos);
    EmptyLog();

    OnxLog(4, "Core::Core");
    OnxLog(2, "abc\n");
    OnxLog(2, "\n");
    OnxLog(1, "two\n\n");
    OnxLog(1, "%s=%d %%", "n", 42);
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 4u);
    for (const auto& l : lines) EXPECT_TRUE(IsLogLine(l)) << l;
    char tid[16];
    std::snprintf(tid, sizeof(tid), ", 0x%04X, ", plat::GetCurrentThreadId());
    EXPECT_NE(lines[0].find(tid), std::string::npos);
    EXPECT_NE(lines[0].find(", 0x04, Core::Core"), std::string::npos);
    EXPECT_TRUE(lines[1].ends_with(", 0x02, abc"));
    EXPECT_TRUE(ReadLog().find("abc\r\n") != std::string::npos);
    EXPECT_TRUE(lines[2].ends_with(", 0x01, two\n"));  // one line feed dropped, the other kept
    EXPECT_TRUE(lines[3].ends_with(", 0x01, n=42 %"));

    // Messages longer than the buffer are cut, not refused.
    EmptyLog();
    const std::string big(20000, 'q');
    OnxLog(1, "%s", big.c_str());
    const auto cut = LogLines();
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_TRUE(cut[0].ends_with(", 0x01, " + std::string(10239, 'q')));
}

TEST_F(OnxLogLines, ClosedLogWritesNothingAndTheFirstNameStays) {
    OnxLogTerm();
    OnxLog(1, "closed");
    OnxLogDump(1, "ab", 2, "closed dump");
    EXPECT_EQ(ReadLog(), "");
    const std::string other = LogFolder() + "/Other.log";
    OnxLogInit(other.c_str(), 1);
    OnxLog(1, "open again");
    EXPECT_FALSE(fs::exists(other));
    EXPECT_NE(ReadLog().find("open again"), std::string::npos);
}

TEST_F(OnxLogLines, SizeLimit) {
    // A file of 10 MB plus one byte is cut to the next line alone.
    {
        std::ofstream f(LogFile(), std::ios::binary);
        f << std::string(10 * 1024 * 1024 + 1, 'x');
    }
    OnxLog(1, "after cut");
    auto lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with("after cut"));
    // Exactly at the limit is not over it.
    {
        std::ofstream f(LogFile(), std::ios::binary);
        f << std::string(1024 * 1024, 'x');
    }
    EXPECT_EQ(OnxLogSetFileSizeMB(1), 1 << 20);
    OnxLog(1, "kept");
    EXPECT_GT(ReadLog().size(), 1u << 20);

    // Size 0 stops all writing until a positive size is set again.
    EmptyLog();
    EXPECT_EQ(OnxLogSetFileSizeMB(0), 0);
    OnxLog(1, "dropped");
    OnxLog(8, "dropped too");
    const int32_t v[1] = {1};
    OnxLogArrayInt(1, "Values", v, 1);
    EXPECT_EQ(ReadLog(), "");
    EXPECT_TRUE(FilesEndingWith("_Values.csv").empty());
    EXPECT_EQ(OnxLogSetFileSizeMB(-3), -3 * (1 << 20));
    OnxLog(1, "dropped");
    EXPECT_EQ(ReadLog(), "");
    EXPECT_EQ(OnxLogSetFileSizeMB(2), 2 << 20);
    OnxLog(1, "back");
    EXPECT_NE(ReadLog().find("back"), std::string::npos);
    // Limits past the signed 32-bit byte count are the largest it holds.
    EXPECT_EQ(OnxLogSetFileSizeMB(2048), INT32_MAX);
    EXPECT_EQ(OnxLogSetFileSizeMB(100000), INT32_MAX);
}

TEST_F(OnxLogLines, ModeAndMaskWords) {
    EXPECT_EQ(OnxLogSetMode(0x11), 0x11u);
    EXPECT_EQ(OnxLogGetMode(), 0x11u);
    OnxLogSetMask(0x8020);
    EXPECT_EQ(OnxLogGetMask(), 0x8020u);
    OnxLogSetMode(1);
}

TEST_F(OnxLogLines, HexDumps) {
    const uint8_t data[] = {0xDE, 0xAD, 0xBE, 0xEF};
    OnxLogDump(1, data, 4, "%s len=%d", "tag", 4);
    OnxLogDump(4, data, 4, "not written");
    auto lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(IsLogLine(lines[0]) && Matches(lines[0], "*, 0x01, tag len=4, dump=[0x@(4):DEADBEEF]")) << lines[0];

    // A long dump ends where the line would pass 10224 bytes.
    EmptyLog();
    std::vector<uint8_t> big(8000, 0xAB);
    OnxLogDump(1, big.data(), static_cast<uint32_t>(big.size()), "big");
    const std::string text = ReadLog();
    EXPECT_TRUE(text.ends_with("AB...]\r\n"));
    EXPECT_LE(text.size(), 10224u + 6);
    EXPECT_GT(text.size(), 10224u - 2);
}

using OnxLogDumps = OnxipCommonTest;

TEST_F(OnxLogDumps, OneBitBitmapPaletteFollowsTheFlag) {
    // 10 x 2 pixels: first line all set, second line clear.
    const uint8_t px[] = {0xFF, 0xC0, 0x00, 0x00, 0x00, 0x00};  // 3 bytes per line
    OnxLogImageRawEx(1, 2, 10, 3, 1, 200, px, 0, "mono0");
    OnxLogImageRawEx(1, 2, 10, 3, 1, 200, px, 1, "mono1");
    OnxLogImageRaw(4, 2, 10, 3, 1, 200, px, "off");
    EXPECT_TRUE(FilesEndingWith("_off.bmp").empty());
    for (int flag : {0, 1}) {
        SCOPED_TRACE(flag);
        const std::string b = DumpOf(flag ? "_mono1.bmp" : "_mono0.bmp");
        ASSERT_EQ(b.size(), 54u + 8 + 2 * 4);
        EXPECT_EQ(b.substr(0, 2), "BM");
        EXPECT_EQ(U32(b, 2), b.size());
        EXPECT_EQ(U32(b, 10), 62u);
        EXPECT_EQ(U32(b, 14), 40u);
        EXPECT_EQ(U32(b, 18), 10u);
        EXPECT_EQ(U32(b, 22), 2u);
        EXPECT_EQ(U16(b, 26), 1u);
        EXPECT_EQ(U16(b, 28), 1u);
        EXPECT_EQ(U32(b, 30), 0u);
        EXPECT_EQ(U32(b, 34), 6u);  // bytes per line x height
        EXPECT_EQ(U32(b, 38), 7874u);
        EXPECT_EQ(U32(b, 46), 2u);
        // Palette entry 1 (set bits): white with flag 0, black with flag 1.
        const uint8_t one = flag ? 0 : 255;
        EXPECT_EQ(static_cast<uint8_t>(b[54]), 255 - one);
        EXPECT_EQ(static_cast<uint8_t>(b[58]), one);
        EXPECT_EQ(static_cast<uint8_t>(b[61]), 0);
        // Bottom-up: the stored first row is the image's last line.
        EXPECT_EQ(static_cast<uint8_t>(b[62]), 0x00);
        EXPECT_EQ(static_cast<uint8_t>(b[66]), 0xFF);
        EXPECT_EQ(static_cast<uint8_t>(b[67]), 0xC0);
        EXPECT_EQ(static_cast<uint8_t>(b[69]), 0x00);  // the row's padding
    }
}

TEST_F(OnxLogDumps, GreyAndColourBitmaps) {
    // Grey 3 x 2 with a wider source stride.
    const uint8_t grey[] = {1, 2, 3, 99, 99, 4, 5, 6, 99, 99};
    OnxLogImageRaw(1, 2, 3, 5, 8, 300, grey, "grey");
    std::string b = DumpOf("_grey.bmp");
    ASSERT_EQ(b.size(), 54u + 1024 + 2 * 4);
    EXPECT_EQ(U32(b, 46), 256u);
    EXPECT_EQ(static_cast<uint8_t>(b[54 + 4 * 200]), 200);
    EXPECT_EQ(static_cast<uint8_t>(b[54 + 4 * 200 + 2]), 200);
    const size_t px = 54 + 1024;
    EXPECT_EQ(b.substr(px, 4), std::string("\x04\x05\x06\x63", 4));  // row 4 bytes: 3 pixels + 1 byte of source slack
    EXPECT_EQ(b.substr(px + 4, 3), std::string("\x01\x02\x03", 3));

    // Colour 2 x 1: red, green, blue bytes become blue, green, red.
    const uint8_t rgb[] = {10, 20, 30, 40, 50, 60};
    OnxLogImageRaw(1, 1, 2, 6, 24, 300, rgb, "colour");
    b = DumpOf("_colour.bmp");
    ASSERT_EQ(b.size(), 54u + 8);
    EXPECT_EQ(U32(b, 10), 54u);
    EXPECT_EQ(U32(b, 46), 0u);
    EXPECT_EQ(b.substr(54, 8), std::string("\x1E\x14\x0A\x3C\x32\x28\0\0", 8));

    // A tag never leads out of the log folder.
    OnxLogImageRaw(1, 1, 2, 6, 24, 300, rgb, "../escape");
    EXPECT_EQ(FilesEndingWith("_.._escape.bmp").size(), 1u);
    EXPECT_FALSE(fs::exists(fs::path(LogFolder()).parent_path() / "escape.bmp"));
}

TEST_F(OnxLogDumps, DumpNamesDataFilesAndCsvLines) {
    const char bytes[] = "raw\0data";
    OnxLogData(1, bytes, 8, "blob");
    const auto files = FilesEndingWith("_blob");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(ReadFile(files[0]), std::string(bytes, 8));
    char tid[16];
    std::snprintf(tid, sizeof(tid), "_0x%04X_blob", plat::GetCurrentThreadId());
    const std::string name = fs::path(files[0]).filename().string();
    EXPECT_TRUE(Matches(name, "OnxipCore.log_######-#########_0x@_blob")) << name;
    EXPECT_NE(name.find(tid), std::string::npos);

    const int32_t values[] = {1, -2, 300000};
    OnxLogArrayInt(1, "Values", values, 3);
    OnxLogArrayInt(1, "Values", values, 1);
    OnxLogArrayInt(4, "Values", values, 1);
    const std::string csv = ReadFile(LogFile() + "_Values.csv");
    EXPECT_TRUE(Matches(csv, "####/##/## ##:##:##.###, 1, -2, 300000\r\n####/##/## ##:##:##.###, 1\r\n")) << csv;
}

TEST_F(OnxLogDumps, MemoryUsageLines) {
    void* p = nullptr;
    ASSERT_EQ(OnxipCommonAllocMem(&p, 3 * 1024 * 1024), 0);
    OnxLogMemoryUsage(0x8000);  // masked off: nothing
    EXPECT_FALSE(fs::exists(LogFile() + "_MemoryUsage.csv"));
    OnxLogSetMask(0x8000);
    OnxLogMemoryUsage(0x8000);
    std::string csv = ReadFile(LogFile() + "_MemoryUsage.csv");
    ASSERT_TRUE(Matches(csv, "####/##/## ##:##:##.###, *\r\n")) << csv;
    EXPECT_EQ(std::count(csv.begin(), csv.end(), ','), 13) << csv;
    EXPECT_EQ(csv.find(", 3072, "), csv.find(','));  // first column: registry bytes in KB
    // Every free and allocation adds a line when the level is on.
    EXPECT_EQ(OnxipCommonFreeMem(p), 0);
    csv = ReadFile(LogFile() + "_MemoryUsage.csv");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2);
    EXPECT_NE(csv.find(", 0, "), std::string::npos);
}

using OnxLogTiming = OnxipCommonTest;

TEST_F(OnxLogTiming, ListsAreFlushedPerThread) {
    OnxLogSetMask(0x1000);
    OnxLogInit(nullptr, 10);  // starts a fresh time base
    OnxLogTime(0x1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    OnxLogTime(0x1000);
    OnxLogTime(0x2000);  // masked off
    // A thread that never stamped writes nothing.
    std::thread([] { OnxLogTimeFlush(); }).join();
    const auto none = FilesEndingWith(".csv");
    EXPECT_TRUE(none.empty());

    OnxLogTimeFlush();
    const auto files = FilesEndingWith(".csv");
    ASSERT_EQ(files.size(), 1u);
    const std::string name = fs::path(files[0]).filename().string();
    EXPECT_TRUE(Matches(name, "OnxipCore_Time_########.csv")) << name;
    const std::string text = ReadFile(files[0]);
    char head[32];
    std::snprintf(head, sizeof(head), "0x%08X, 0, ", plat::GetCurrentThreadId());
    EXPECT_EQ(text.rfind(head, 0), 0u) << text;
    ASSERT_TRUE(Matches(text, "0x@, 0, #*,\n")) << text;
    EXPECT_GE(std::stoi(text.substr(std::strlen(head))), 19);

    // The list is gone after the flush; a cleared list writes nothing.
    OnxLogTimeFlush();
    OnxLogTime(0x1000);
    OnxLogTimeClear();
    OnxLogTimeFlush();
    EXPECT_EQ(ReadFile(files[0]), text);
}

TEST_F(OnxLogLines, ModulesAndThreadsWriteWholeLinesIntoOneFile) {
    OnxLogSetMask(0x3);
    EmptyLog();
    constexpr int kThreads = 4;
    constexpr int kLines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Half the threads log from the peer module, half from this one.
        threads.emplace_back([t] {
            if (t % 2)
                PeerLogLines(1, kLines, t);
            else
                for (int i = 0; i < kLines; ++i) OnxLog(2, "self t=%d i=%d %.*s", t, i, i % 97, std::string(97, '-').c_str());
        });
    }
    for (auto& th : threads) th.join();
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    std::vector<int> next(kThreads, 0);
    for (const auto& l : lines) {
        std::string msg;
        ASSERT_TRUE(IsLogLine(l, &msg)) << l;
        char who[8] = {};
        int t = -1, i = -1, fill = -1;
        ASSERT_EQ(std::sscanf(msg.c_str(), "%4s t=%d i=%d %n", who, &t, &i, &fill), 3) << l;
        ASSERT_TRUE(t >= 0 && t < kThreads) << l;
        EXPECT_EQ(std::string(who), t % 2 ? "peer" : "self");
        EXPECT_EQ(i, next[t]++) << "lines of one thread stay in order";
        EXPECT_EQ(msg.substr(fill), std::string(i % 97, t % 2 ? '.' : '-')) << l;
    }
}
