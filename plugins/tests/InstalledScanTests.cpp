// The installation tree of this build as a person runs it: twainapp drives
// the Korvane source through the data source manager, with the product
// pipeline (the plug-ins and OnxipDefaultScan.onxs beside the pipeline
// core), the real scanctl, support library and simulated scanner, under the
// test's own state root. The scans ask the pipeline for no work that its
// units do not build (neutral tone, no border detection).
#include "platform/base/Paths.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/testsupport/TestSupport.h"
#include "simscanner/ImageSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr plat::DWORD kScanBoundMs = 90000;

// Runs twainapp of the installation tree with the arguments; its exit code,
// or -1 when it could not be started or did not end within the bound.
int RunTwainApp(const std::vector<std::string>& args) {
    std::vector<std::string> all = {KORVANE_INSTALLED_TWAINAPP};
    all.insert(all.end(), args.begin(), args.end());
    const std::string cmd = plat::BuildCommandLine(all);
    plat::STARTUPINFO si{};
    si.cb = sizeof si;
    plat::PROCESS_INFORMATION pi{};
    if (!plat::CreateProcess(nullptr, cmd.c_str(), nullptr, nullptr, plat::FALSE, 0, nullptr, nullptr, &si, &pi))
        return -1;
    int code = -1;
    if (plat::WaitForSingleObject(pi.hProcess, kScanBoundMs) == plat::WAIT_OBJECT_0) {
        plat::DWORD exit = 0;
        if (plat::GetExitCodeProcess(pi.hProcess, &exit)) code = static_cast<int>(exit);
    } else {
        plat::TerminateProcess(pi.hProcess, 99);
        plat::WaitForSingleObject(pi.hProcess, 10000);
    }
    plat::CloseHandle(pi.hProcess);
    if (pi.hThread) plat::CloseHandle(pi.hThread);
    return code;
}

// Width and height of a written bitmap page (0, 0 when unreadable).
std::pair<int32_t, int32_t> BitmapSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char head[26] = {};
    if (!in.read(head, sizeof head) || head[0] != 'B' || head[1] != 'M') return {0, 0};
    int32_t w = 0, h = 0;
    std::memcpy(&w, head + 18, 4);
    std::memcpy(&h, head + 22, 4);
    return {w, h < 0 ? -h : h};
}

// A written bitmap page: size, depth and whether a pixel is black.
struct Bitmap {
    int32_t width = 0, height = 0;
    uint16_t bits = 0;
    std::vector<uint8_t> file;
    uint32_t offset = 0, stride = 0;
    bool bottomUp = true;

    // Pixel (x, y), top row 0, is black: palette entry 0 (or, for 1 bit,
    // the entry whose colour is black) for 1 and 8 bits.
    bool Dark(uint32_t x, uint32_t y) const {
        const size_t row = offset + static_cast<size_t>(bottomUp ? height - 1 - y : y) * stride;
        if (bits == 1) {
            const int index = (file[row + x / 8] >> (7 - x % 8)) & 1;
            return file[54 + 4 * index] < 128;
        }
        if (bits == 8) return file[row + x] < 128;
        return file[row + 3 * x + 1] < 128;
    }
};

bool ReadBitmap(const fs::path& path, Bitmap& b) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    if (ec || !in) return false;
    b.file.resize(size);
    if (!in.read(reinterpret_cast<char*>(b.file.data()), static_cast<std::streamsize>(size))) return false;
    if (b.file.size() < 62 || b.file[0] != 'B' || b.file[1] != 'M') return false;
    std::memcpy(&b.offset, b.file.data() + 10, 4);
    std::memcpy(&b.width, b.file.data() + 18, 4);
    std::memcpy(&b.height, b.file.data() + 22, 4);
    std::memcpy(&b.bits, b.file.data() + 28, 2);
    b.bottomUp = b.height > 0;
    b.height = b.height < 0 ? -b.height : b.height;
    b.stride = (static_cast<uint32_t>(b.width) * b.bits + 31) / 32 * 4;
    return b.width > 0 && b.offset + static_cast<uint64_t>(b.stride) * b.height <= b.file.size();
}

std::vector<fs::path> Pages(const std::string& folder) {
    std::vector<fs::path> pages;
    for (const auto& e : fs::directory_iterator(folder)) pages.push_back(e.path());
    std::sort(pages.begin(), pages.end());
    return pages;
}

const std::vector<std::string> kNeutral = {"--quiet",  "--paper", "a4", "--dpi", "200",
                                           "--set",    "ICAP_AUTOMATICBORDERDETECTION=0",
                                           "--set",    "ICAP_AUTOBRIGHT=0",
                                           "--set",    "ICAP_GAMMA=1"};

TEST(InstalledScan, WritesTheAskedPages) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        int pages;
        int32_t width, height;  // A4 at 200 dpi
    };
    // The device reads whole lines of the A4 window (11.6925 inches): 2338 in
    // grey; a colour window's length is rounded to whole lines, 2339.
    const Case cases[] = {
        {"colour, native", {"--pixel", "rgb", "--count", "3"}, 3, 1654, 2339},
        {"grey duplex, memory", {"--pixel", "gray", "--duplex", "on", "--xfer", "memory", "--count", "4"}, 4, 1654,
         2338},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = plat::test::MakeTempDir("pages");
        std::vector<std::string> args = {"scan", "1", "--out", out};
        args.insert(args.end(), kNeutral.begin(), kNeutral.end());
        args.insert(args.end(), c.options.begin(), c.options.end());
        ASSERT_EQ(RunTwainApp(args), 0);
        const auto pages = Pages(out);
        ASSERT_EQ(static_cast<int>(pages.size()), c.pages);
        for (const auto& page : pages) EXPECT_EQ(BitmapSize(page), std::make_pair(c.width, c.height)) << page;
    }
}

// Black-and-white by a fixed threshold (ICAP_BITDEPTHREDUCTION threshold),
// grey and colour at the source's own gamma (1.6; black-and-white by file
// too): the pipeline makes the pages, which are whole, of the asked depth
// and carry their sheet number and side.
TEST(InstalledScan, BlackAndWhiteAndToneAtTheDefaultGamma) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        uint16_t bits;
        int32_t height;  // A4 at 200 dpi, 1654 pixels wide
    };
    const Case cases[] = {
        {"black-and-white, native",
         {"--pixel", "bw", "--set", "ICAP_BITDEPTHREDUCTION=0", "--set", "ICAP_GAMMA=1"}, 1, 2338},
        {"black-and-white, file", {"--pixel", "bw", "--set", "ICAP_BITDEPTHREDUCTION=0", "--xfer", "file"}, 1, 2338},
        {"grey, default gamma", {"--pixel", "gray"}, 8, 2338},
        {"colour, default gamma", {"--pixel", "rgb", "--xfer", "memory"}, 24, 2339},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = plat::test::MakeTempDir("pages");
        std::vector<std::string> args = {"scan",  "1",   "--out",  out, "--quiet", "--paper", "a4", "--dpi", "200",
                                         "--set", "ICAP_AUTOMATICBORDERDETECTION=0", "--set", "ICAP_AUTOBRIGHT=0",
                                         "--duplex", "on", "--count", "4"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ASSERT_EQ(RunTwainApp(args), 0);
        const auto pages = Pages(out);
        ASSERT_EQ(pages.size(), 4u);
        // The simulated scanner counts sheets on from the earlier cases.
        uint32_t firstSheet = 0;
        for (size_t i = 0; i < pages.size(); ++i) {
            Bitmap page;
            ASSERT_TRUE(ReadBitmap(pages[i], page)) << pages[i];
            EXPECT_EQ(page.bits, c.bits) << pages[i];
            EXPECT_EQ(std::make_pair(page.width, page.height), std::make_pair(1654, c.height)) << pages[i];
            const auto label = simscanner::ReadPageLabel(static_cast<uint32_t>(page.width),
                                                         static_cast<uint32_t>(page.height), 200, 200,
                                                         [&](uint32_t x, uint32_t y) { return page.Dark(x, y); });
            EXPECT_TRUE(label.found) << pages[i];
            if (i == 0) firstSheet = label.sheet;
            EXPECT_EQ(label.sheet, firstSheet + i / 2) << pages[i];
            EXPECT_EQ(label.back, i % 2 == 1) << pages[i];
        }
    }
}

// The page's threshold is the source's ICAP_THRESHOLD: at 0 every pixel is
// at or above it, so the page is all white.
TEST(InstalledScan, ThresholdZeroGivesAWhitePage) {
    const std::string out = plat::test::MakeTempDir("pages");
    std::vector<std::string> args = {"scan", "1", "--out", out, "--pixel", "bw", "--count", "1",
                                     "--set", "ICAP_BITDEPTHREDUCTION=0", "--set", "ICAP_THRESHOLD=0"};
    args.insert(args.end(), kNeutral.begin(), kNeutral.end());
    ASSERT_EQ(RunTwainApp(args), 0);
    const auto pages = Pages(out);
    ASSERT_EQ(pages.size(), 1u);
    Bitmap page;
    ASSERT_TRUE(ReadBitmap(pages[0], page));
    ASSERT_EQ(page.bits, 1);
    int64_t dark = 0;
    for (uint32_t y = 0; y < static_cast<uint32_t>(page.height); ++y)
        for (uint32_t x = 0; x < static_cast<uint32_t>(page.width); ++x) dark += page.Dark(x, y);
    EXPECT_EQ(dark, 0);
}

// Group 4 by memory transfer: the pages arrive compressed (raw Group 4
// rows), far smaller than the 1-bit page.
TEST(InstalledScan, BlackAndWhiteGroup4ByMemory) {
    const std::string out = plat::test::MakeTempDir("pages");
    std::vector<std::string> args = {"scan", "1", "--out", out, "--pixel", "bw", "--xfer", "memory", "--compression",
                                     "group4", "--count", "2", "--set", "ICAP_BITDEPTHREDUCTION=0"};
    args.insert(args.end(), kNeutral.begin(), kNeutral.end());
    ASSERT_EQ(RunTwainApp(args), 0);
    const auto pages = Pages(out);
    ASSERT_EQ(pages.size(), 2u);
    for (const auto& page : pages) {
        EXPECT_EQ(page.extension(), ".g4");
        const auto size = fs::file_size(page);
        EXPECT_GT(size, 0u) << page;
        EXPECT_LT(size, 207u * 2338 / 4) << page;  // a quarter of the raw page
    }
}

// A frame smaller than the page that the scanner does not cut itself
// (frame mode 1) is cut by the pipeline's zone cropping: the page is the
// frame, 0.5 to 7 inches across and 0.5 to 10 inches down, at 200 dpi.
TEST(InstalledScan, ZoneCroppingCutsTheFrame) {
    const std::string out = plat::test::MakeTempDir("pages");
    std::vector<std::string> args = {"scan", "1", "--out", out, "--pixel", "rgb", "--count", "1"};
    args.insert(args.end(), kNeutral.begin(), kNeutral.end());
    for (const char* s : {"ICAP_FRAMES=0.5,0.5,7,10", "0xA069=1"}) args.insert(args.end(), {"--set", s});
    ASSERT_EQ(RunTwainApp(args), 0);
    const auto pages = Pages(out);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(BitmapSize(pages[0]), std::make_pair(1301, 1901));
}

// An empty hopper with nobody at the scanner: the source's retry box is
// cancelled, the run ends at once with a failure and writes no page.
TEST(InstalledScan, AnEmptyHopperEndsTheRunWithAFailure) {
    const std::string sim = plat::StateFolder("simscanner");
    fs::create_directories(sim);
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(sim, "control.ini"), "[Device0]\nCommands=empty\n"));
    const std::string out = plat::test::MakeTempDir("pages");
    std::vector<std::string> args = {"scan", "1", "--out", out, "--pixel", "rgb", "--count", "2"};
    args.insert(args.end(), kNeutral.begin(), kNeutral.end());
    EXPECT_EQ(RunTwainApp(args), 1);
    EXPECT_TRUE(Pages(out).empty());
}

}  // namespace
