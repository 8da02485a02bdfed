// The installation tree of this build as a person runs it: twainapp drives
// the Korvane source through the data source manager, with the product
// pipeline (the plug-ins and OnxipDefaultScan.onxs beside the pipeline
// core), the real scanctl, support library and simulated scanner, under the
// test's own state root.
#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/testsupport/TestSupport.h"
#include "simscanner/ImageSource.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The scans find the source by name in the tree's source folders, where the
// access library's tests make per-scanner copies of the data source for a
// while: this program holds that folder so that no copy is there meanwhile.
[[maybe_unused]] const bool kInstalledScanCopiesHeld = plat::test::HoldSharedFolder(plat::test::TreeFile("twain_32/Kvrscan32"));

namespace fs = std::filesystem;

constexpr int kScanBoundMs = 90000;

// What a run of twainapp said and how it ended.
struct AppRun {
    int code = -1;  // its exit code; -1 when it could not be started or did not end within the bound
    std::string out, err;
};

// Runs twainapp of the installation tree with the arguments, its output
// streams captured, within the bound; `dropped` names variables the run
// does not inherit.
AppRun RunTwainAppOutput(const std::vector<std::string>& args, const std::vector<std::string>& dropped = {}) {
    AppRun run;
    const std::string dir = plat::test::MakeTempDir("run");
    const std::string outFile = dir + "/out", errFile = dir + "/err";
    std::vector<std::string> all = {KORVANE_INSTALLED_TWAINAPP};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (std::find(dropped.begin(), dropped.end(), name) == dropped.end()) env.push_back(*e);
    }
    env.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return run;
    int status = 0;
    const uint64_t until = plat::GetTickCount64() + kScanBoundMs;
    pid_t done = 0;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && plat::GetTickCount64() < until) plat::Sleep(10);
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    } else if (done == pid && WIFEXITED(status)) {
        run.code = WEXITSTATUS(status);
    }
    run.out = plat::test::ReadFile(outFile);
    run.err = plat::test::ReadFile(errFile);
    return run;
}

int RunTwainApp(const std::vector<std::string>& args) { return RunTwainAppOutput(args).code; }

// The last line a run wrote to its error stream.
std::string LastLine(const std::string& text) {
    const size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    const size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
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
    // The pages only: pages.tsv beside them holds what the source told of each.
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind("page_", 0) == 0) pages.push_back(e.path());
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
        const AppRun run = RunTwainAppOutput(args);
        ASSERT_EQ(run.code, 0) << run.err;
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

// A page of a written TIFF: size, whether a pixel is black (by the file's
// photometric interpretation), and the compression it is stored in.
struct TiffPage {
    uint32_t width = 0, height = 0;
    uint16_t compression = 0, photometric = 0, bits = 0;
    float xDpi = 0;
    std::vector<uint8_t> pixels;
    size_t row = 0;
    bool Dark(uint32_t x, uint32_t y) const {
        const bool set = (pixels[y * row + x / 8] >> (7 - x % 8)) & 1;
        return photometric == PHOTOMETRIC_MINISWHITE ? set : !set;
    }
};

bool ReadTiff(const fs::path& path, TiffPage& p) {
    TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) return false;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &p.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &p.height);
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &p.compression);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &p.photometric);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &p.bits);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &p.xDpi);
    p.row = static_cast<size_t>(TIFFScanlineSize(tif));
    p.pixels.resize(p.row * p.height);
    bool ok = true;
    for (uint32_t y = 0; y < p.height && ok; ++y) ok = TIFFReadScanline(tif, p.pixels.data() + y * p.row, y) >= 0;
    TIFFClose(tif);
    return ok;
}

// Group 4 by memory transfer: the pages arrive compressed and are written as
// TIFF files around the data as it came, which a TIFF reader decodes to the
// sheet's page.
TEST(InstalledScan, BlackAndWhiteGroup4ByMemoryIsATiff) {
    const std::string out = plat::test::MakeTempDir("pages");
    std::vector<std::string> args = {"scan", "1", "--out", out, "--pixel", "bw", "--xfer", "memory", "--compression",
                                     "group4", "--count", "2", "--set", "ICAP_BITDEPTHREDUCTION=0"};
    args.insert(args.end(), kNeutral.begin(), kNeutral.end());
    const AppRun run = RunTwainAppOutput(args);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;
    const auto pages = Pages(out);
    ASSERT_EQ(pages.size(), 2u);
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(pages[i]);
        EXPECT_EQ(pages[i].extension(), ".tif");
        EXPECT_LT(fs::file_size(pages[i]), 207u * 2338 / 4);  // a quarter of the raw page
        TiffPage page;
        ASSERT_TRUE(ReadTiff(pages[i], page));
        EXPECT_EQ(page.compression, COMPRESSION_CCITTFAX4);
        EXPECT_EQ(std::make_pair(page.width, page.height), std::make_pair(1654u, 2338u));
        EXPECT_FLOAT_EQ(page.xDpi, 200);
        const auto label = simscanner::ReadPageLabel(page.width, page.height, 200, 200,
                                                     [&](uint32_t x, uint32_t y) { return page.Dark(x, y); });
        ASSERT_TRUE(label.found);
        EXPECT_EQ(label.sheet, i + 1);
    }
}

// Each page is named by what it holds, with the page's resolution; what the
// source did not follow, or the transfer has no use for, is named on the
// terminal and the scan goes on.
TEST(InstalledScan, PagesAreNamedByWhatTheyHold) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        const char* extension;  // of the page written
        const char* told;       // in the warning, or nullptr for none
    };
    const Case cases[] = {
        {"grey by memory", {"--pixel", "gray", "--xfer", "memory"}, ".bmp", nullptr},
        {"colour asked for Group 4", {"--pixel", "rgb", "--xfer", "memory", "--compression", "group4"}, ".bmp",
         "--compression asked for Group 4, but the source sent page 1 in no compression"},
        {"colour JPEG by memory", {"--pixel", "rgb", "--xfer", "memory", "--compression", "jpeg"}, ".jpg", nullptr},
        {"black-and-white asked for a JPEG file",
         {"--pixel", "bw", "--xfer", "file", "--format", "jpeg", "--set", "ICAP_BITDEPTHREDUCTION=0"}, ".bmp",
         "--format asked for JPEG, but the source wrote page 1 as BMP"},
        {"a file format without a file transfer", {"--pixel", "gray", "--format", "tiff"}, ".bmp",
         "--format is the file format of a file transfer (--xfer file): ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = plat::test::MakeTempDir("pages");
        std::vector<std::string> args = {"scan", "1", "--out", out, "--count", "1"};
        args.insert(args.end(), kNeutral.begin(), kNeutral.end());
        args.insert(args.end(), c.options.begin(), c.options.end());
        const AppRun run = RunTwainAppOutput(args);
        ASSERT_EQ(run.code, 0) << run.err;
        const auto pages = Pages(out);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].extension(), c.extension);
        if (c.told) {
            EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
        } else {
            EXPECT_TRUE(run.err.empty()) << run.err;
        }
        std::ifstream in(pages[0], std::ios::binary);
        char head[64] = {};
        in.read(head, sizeof head);
        if (std::string(c.extension) == ".bmp") {
            ASSERT_EQ(std::string(head, 2), "BM");
            int32_t perMetre = 0;
            std::memcpy(&perMetre, head + 38, 4);
            EXPECT_EQ(perMetre, 7874);  // 200 dpi
        } else {
            EXPECT_EQ(static_cast<unsigned char>(head[0]), 0xFF);
            EXPECT_EQ(static_cast<unsigned char>(head[1]), 0xD8);
        }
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

// Raises conditions of the simulated scanner for the next run (control.ini).
void Control(const std::string& commands) {
    const std::string sim = plat::StateFolder("simscanner");
    fs::create_directories(sim);
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(sim, "control.ini"), "[Device0]\nCommands=" + commands + "\n"));
}

// A fault during a batch: every page the source delivered before it is on
// disk, both sides of each sheet in duplex, and the run ends by saying how
// many pages it wrote and which sheet to put back. An empty hopper ends the
// batch as a batch ends. A colour page is large: the source meets the fault
// while it is still reading the pages before it.
TEST(InstalledScan, AFaultKeepsEveryPageScannedBeforeIt) {
    struct Case {
        const char* name;
        const char* commands;
        std::vector<std::string> options;
        int sides, pages, code;
        const char* last;  // the run's last words
    };
    const Case cases[] = {
        {"jam, colour", "at 3 jam", {"--pixel", "rgb"}, 1, 2, 1,
         "2 page(s) written into OUT; the scan stopped at sheet 3: put sheet 3 and the sheets after it back"},
        {"open cover, duplex by memory", "at 3 cover", {"--pixel", "gray", "--duplex", "on", "--xfer", "memory"}, 2, 4,
         1, "4 page(s) written into OUT; the scan stopped at sheet 3: put sheet 3 and the sheets after it back"},
        {"empty hopper", "at 3 empty", {"--pixel", "gray"}, 1, 2, 0, "scanned 2 page(s) into OUT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Control(std::string("reset;") + c.commands);
        const std::string out = plat::test::MakeTempDir("pages");
        std::vector<std::string> args = {"scan", "Korvane", "--out", out};
        args.insert(args.end(), kNeutral.begin(), kNeutral.end());
        args.insert(args.end(), c.options.begin(), c.options.end());
        const AppRun run = RunTwainAppOutput(args);
        EXPECT_EQ(run.code, c.code) << run.err;
        std::string last = c.last;
        last.replace(last.find("OUT"), 3, out);
        EXPECT_NE(LastLine(c.code == 0 ? run.out : run.err).find(last), std::string::npos) << run.out << run.err;
        const auto pages = Pages(out);
        ASSERT_EQ(static_cast<int>(pages.size()), c.pages);
        for (size_t i = 0; i < pages.size(); ++i) {
            Bitmap page;
            ASSERT_TRUE(ReadBitmap(pages[i], page)) << pages[i];
            const auto label = simscanner::ReadPageLabel(static_cast<uint32_t>(page.width),
                                                         static_cast<uint32_t>(page.height), 200, 200,
                                                         [&](uint32_t x, uint32_t y) { return page.Dark(x, y); });
            ASSERT_TRUE(label.found) << pages[i];
            EXPECT_EQ(label.sheet, i / c.sides + 1) << pages[i];
            EXPECT_EQ(label.back, i % c.sides == 1) << pages[i];
        }
    }
}

// The same faults where scanctl reads each sheet as the transfer asks for
// it instead of reading ahead: from 400 dpi, and below it once the
// application sets the cache mode or the read-ahead. A double feed that the
// scanner notes only after the sheet stops the batch before that sheet, with
// its error; a hopper emptied in the middle of the batch ends it as a batch
// ends. Line art on A5 sheets, to keep the high resolutions quick.
TEST(InstalledScan, AFaultStopsTheBatchAlikeOnEveryReadPath) {
    struct Case {
        const char* name;
        const char* commands;
        std::vector<std::string> options;
        int dpi, sides, pages, code;
        const char* last;  // the run's last words
    };
    const std::vector<std::string> doubleFeed = {"--set", "CAP_EXT_DOUBLEFEEDCONTROL=2"};
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const char* const kStopped = "2 page(s) written into OUT; the scan stopped at sheet 3: put sheet 3 and the sheets";
    const Case cases[] = {
        {"double feed, read ahead", "doublefeedat 3", doubleFeed, 300, 1, 2, 1, kStopped},
        {"double feed, 400 dpi", "doublefeedat 3", doubleFeed, 400, 1, 2, 1, kStopped},
        {"double feed, 600 dpi", "doublefeedat 3", doubleFeed, 600, 1, 2, 1, kStopped},
        {"double feed, cache mode set", "doublefeedat 3", with(doubleFeed, {"--set", "ICAP_EXT_CACHEMODE=0"}), 300, 1,
         2, 1, kStopped},
        {"double feed, read-ahead on", "doublefeedat 3", with(doubleFeed, {"--set", "CAP_EXT_READAHEAD=TRUE"}), 300, 1,
         2, 1, kStopped},
        {"double feed, read-ahead off", "doublefeedat 3", with(doubleFeed, {"--set", "CAP_EXT_READAHEAD=FALSE"}), 300,
         1, 2, 1, kStopped},
        // Outside the read-ahead the sheet's front has gone before its back
        // shows the double feed.
        {"double feed in duplex, 400 dpi", "doublefeedat 3", with(doubleFeed, {"--duplex", "on"}), 400, 2, 5, 1,
         "5 page(s) written into OUT; the scan stopped at sheet 3 (its front is page 5, its back is missing): put "
         "sheet 3"},
        {"emptied hopper, 400 dpi", "at 3 empty", {}, 400, 1, 2, 0, "scanned 2 page(s) into OUT"},
        {"emptied hopper, cache mode set", "at 3 empty", {"--set", "ICAP_EXT_CACHEMODE=0"}, 300, 1, 2, 0,
         "scanned 2 page(s) into OUT"},
        {"emptied hopper in duplex, 400 dpi", "at 3 empty", {"--duplex", "on"}, 400, 2, 4, 0,
         "scanned 4 page(s) into OUT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Control(std::string("reset;pages generated 5;") + c.commands);
        const std::string out = plat::test::MakeTempDir("pages");
        std::vector<std::string> args = {"scan",  "Korvane", "--out", out, "--quiet", "--pixel", "bw", "--paper", "a5",
                                         "--dpi", std::to_string(c.dpi)};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // As run on a terminal: no display, so no double-feed window asks.
        const AppRun run = RunTwainAppOutput(args, {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"});
        EXPECT_EQ(run.code, c.code) << run.err;
        std::string last = c.last;
        last.replace(last.find("OUT"), 3, out);
        EXPECT_NE(LastLine(c.code == 0 ? run.out : run.err).find(last), std::string::npos) << run.out << run.err;
        if (c.code != 0) {
            EXPECT_NE(run.err.find("TWRC_FAILURE, TWCC_PAPERDOUBLEFEED"), std::string::npos) << run.err;
        }
        const auto pages = Pages(out);
        ASSERT_EQ(static_cast<int>(pages.size()), c.pages) << run.out << run.err;
        for (size_t i = 0; i < pages.size(); ++i) {
            Bitmap page;
            ASSERT_TRUE(ReadBitmap(pages[i], page)) << pages[i];
            const auto label = simscanner::ReadPageLabel(static_cast<uint32_t>(page.width),
                                                         static_cast<uint32_t>(page.height), c.dpi, c.dpi,
                                                         [&](uint32_t x, uint32_t y) { return page.Dark(x, y); });
            ASSERT_TRUE(label.found) << pages[i];
            EXPECT_EQ(label.sheet, i / c.sides + 1) << pages[i];
            EXPECT_EQ(label.back, i % c.sides == 1) << pages[i];
        }
    }
}

// A fault after sheets whose pages were discarded as blank: the run names
// the sheet the fault met by the source's own count of sheets, so that no
// sheet whose pages were scanned is fed again. In duplex a last sheet whose
// back did not come may have had a blank back: the run says so.
TEST(InstalledScan, AStopAfterDiscardedBlankPagesNamesTheSheetItMet) {
    struct Case {
        const char* name;
        const char* commands;
        bool duplex;
        int pages;
        const char* last;
    };
    const Case cases[] = {
        {"simplex", "sheet text;sheet blank;sheet blank;sheet text;sheet text;at 5 jam", false, 2,
         "2 page(s) written into OUT; the scan stopped at sheet 5: put sheet 5 and the sheets after it back"},
        {"duplex, a blank sheet", "sheet text;sheet blank;sheet text;sheet text;at 4 jam", true, 4,
         "4 page(s) written into OUT; the scan stopped at sheet 4: put sheet 4 and the sheets after it back"},
        {"duplex, blank backs", "sheets text blankback;at 4 jam", true, 3,
         "3 page(s) written into OUT; the scan stopped at sheet 4: put sheet 4 and the sheets after it back in the "
         "feeder and scan them again (the back of sheet 3 was not written: discarded as blank, or lost with the fault; "
         "if it is not blank, scan sheet 3 again too)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Control(std::string("reset;pages generated 6;") + c.commands);
        const std::string out = plat::test::MakeTempDir("pages");
        const AppRun run = RunTwainAppOutput({"scan", "Korvane", "--out", out, "--quiet", "--dpi", "100", "--duplex",
                                              c.duplex ? "on" : "off", "--set", "ICAP_AUTODISCARDBLANKPAGES=TWBP_AUTO"});
        EXPECT_EQ(run.code, 1) << run.err;
        std::string last = c.last;
        last.replace(last.find("OUT"), 3, out);
        EXPECT_NE(LastLine(run.err).find(last), std::string::npos) << run.out << run.err;
        EXPECT_EQ(static_cast<int>(Pages(out).size()), c.pages) << run.out;
    }
}

// Conditions the scanner reports when the source opens it: an open cover is
// named as such (on the terminal, with its line breaks), and a scanner that
// is busy for a moment is asked again and scans.
TEST(InstalledScan, ConditionsAtOpen) {
    Control("cover");
    const std::string out = plat::test::MakeTempDir("pages");
    std::vector<std::string> args = {"scan", "Korvane", "--out", out, "--pixel", "gray", "--count", "1"};
    args.insert(args.end(), kNeutral.begin(), kNeutral.end());
    AppRun run = RunTwainAppOutput(args);
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("The ADF is open.\n  Close the ADF"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Communication failed"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("\\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("TWCC_OPERATIONERROR"), std::string::npos) << run.err;
    Control("reset;busy 2");
    run = RunTwainAppOutput(args);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Pages(out).size(), 1u);
}

// A scan with the source's own defaults (automatic brightness, gamma 1.6,
// the dynamic threshold for black-and-white) delivers every page, in each
// pixel type, whole and with its sheet's label readable.
TEST(InstalledScan, TheSourcesDefaultsDeliverEveryPage) {
    struct Case {
        const char* pixel;
        uint16_t bits;
    };
    for (const Case& c : {Case{"bw", 1}, Case{"gray", 8}, Case{"rgb", 24}}) {
        SCOPED_TRACE(c.pixel);
        const std::string out = plat::test::MakeTempDir("pages");
        const AppRun run = RunTwainAppOutput(
            {"scan", "Korvane", "--out", out, "--count", "2", "--quiet", "--pixel", c.pixel, "--dpi", "200"});
        ASSERT_EQ(run.code, 0) << run.err;
        const auto pages = Pages(out);
        ASSERT_EQ(pages.size(), 2u);
        for (const auto& path : pages) {
            Bitmap page;
            ASSERT_TRUE(ReadBitmap(path, page)) << path;
            EXPECT_EQ(page.bits, c.bits) << path;
            const auto label = simscanner::ReadPageLabel(static_cast<uint32_t>(page.width),
                                                         static_cast<uint32_t>(page.height), 200, 200,
                                                         [&](uint32_t x, uint32_t y) { return page.Dark(x, y); });
            EXPECT_TRUE(label.found) << path;
        }
    }
}

// The digital endorser prints its text, counter filled in, at its offsets
// (the top-left corner by default): the corner that is paper without the
// endorser holds ink with it, on every page.
TEST(InstalledScan, TheDigitalEndorserPrintsOnEveryPage) {
    // Dark pixels in a quarter inch by one inch half an inch from the top-left
    // corner, at 200 dpi: where the endorser prints at half-inch offsets,
    // inside the frame (the backing around the sheet would hide black text).
    auto cornerInk = [](const fs::path& path) {
        Bitmap page;
        if (!ReadBitmap(path, page)) return -1;
        int ink = 0;
        for (uint32_t y = 100; y < 150; ++y)
            for (uint32_t x = 100; x < 300; ++x) ink += page.Dark(x, y);
        return ink;
    };
    for (const bool endorse : {false, true}) {
        SCOPED_TRACE(endorse);
        const std::string out = plat::test::MakeTempDir("pages");
        std::vector<std::string> args = {"scan", "Korvane", "--out", out, "--count", "2", "--pixel", "gray"};
        args.insert(args.end(), kNeutral.begin(), kNeutral.end());
        if (endorse) {
            for (const char* set : {"ICAP_EXT_DIGITALENDORSERENABLED=1", "ICAP_EXT_DIGITALENDORSERSTRING=No %05ud",
                                    "ICAP_EXT_DIGITALENDORSERXOFFSET=0.5", "ICAP_EXT_DIGITALENDORSERYOFFSET=0.5"}) {
                args.push_back("--set");
                args.push_back(set);
            }
        }
        const AppRun run = RunTwainAppOutput(args);
        ASSERT_EQ(run.code, 0) << run.err;
        const auto pages = Pages(out);
        ASSERT_EQ(pages.size(), 2u);
        for (const auto& page : pages) {
            if (endorse) {
                EXPECT_GT(cornerInk(page), 100) << page;
            } else {
                EXPECT_EQ(cornerInk(page), 0) << page;
            }
        }
    }
}

// The capabilities by name: each value with its default and what the source
// allows, the Korvane source's own capabilities by its names; a misspelt
// name is met with the nearest; values beyond their type are refused.
TEST(InstalledScan, CapabilitiesByName) {
    AppRun run = RunTwainAppOutput({"caps", "Korvane"});
    ASSERT_EQ(run.code, 0) << run.err;
    for (const char* line : {"ICAP_PIXELTYPE (0x0101): TWPT_BW (default TWPT_BW; one of TWPT_BW, TWPT_GRAY, TWPT_RGB)\n",
                             "ICAP_XRESOLUTION (0x1118): 300 (default 300; 50 to 1200 in steps of 1)\n",
                             "ICAP_XFERMECH (0x0103): TWSX_NATIVE (default TWSX_NATIVE; one of "})
        EXPECT_NE(run.out.find(line), std::string::npos) << line;
    EXPECT_NE(run.out.find("\nCAP_EXT_"), std::string::npos);
    EXPECT_NE(run.out.find("\nICAP_EXT_"), std::string::npos);
    EXPECT_EQ(run.out.find("\n0x"), std::string::npos) << "an unnamed capability";

    run = RunTwainAppOutput({"get", "Korvane", "ICAP_XRESOLUTON"});
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("did you mean ICAP_XRESOLUTION?"), std::string::npos) << run.err;
    // 32767.99999 is beyond a TW_FIX32 (it once wrapped to -32768 and gave
    // 50 dpi); the largest one is above the range, so the source takes its maximum.
    run = RunTwainAppOutput({"set", "Korvane", "ICAP_XRESOLUTION", "32767.99999"});
    EXPECT_EQ(run.code, 2);
    run = RunTwainAppOutput({"set", "Korvane", "ICAP_XRESOLUTION", "32767.99998"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out.find("ICAP_XRESOLUTION = 1200 (the source chose a nearby value)\n"), 0u) << run.out;
    EXPECT_NE(run.out.find("for this session only"), std::string::npos) << run.out;
}

// Writes a grey sheet picture for the simulated scanner: paper with sensor
// noise, with lines of text strokes when text is set.
void WriteSheet(const std::string& path, bool text, uint32_t seed) {
    constexpr int w = 827, h = 1170;
    std::string data = "P5\n827 1170\n255\n";
    data.resize(data.size() + static_cast<size_t>(w) * h);
    uint8_t* px = reinterpret_cast<uint8_t*>(data.data()) + data.size() - static_cast<size_t>(w) * h;
    for (int i = 0; i < w * h; ++i) {
        seed = seed * 1664525u + 1013904223u;
        px[i] = static_cast<uint8_t>(229 + (seed >> 16) % 13);
    }
    for (int line = 0; text && line < 8; ++line)
        for (int c = 150; c < 650; c += 20)
            for (int y = 150 + line * 75; y < 165 + line * 75; ++y)
                for (int x = c; x < c + 12; ++x)
                    if (x < c + 2 || y < 152 + line * 75) px[y * w + x] = 30;
    ASSERT_TRUE(plat::test::WriteFile(path, data));
}

// Blank pages through the whole stack: with ICAP_AUTODISCARDBLANKPAGES at
// TWBP_AUTO the blank-page units judge every sheet in the pipeline and the
// source drops the blank ones; the pages written are the ones with text. A
// blank last sheet ends the batch as usual.
TEST(InstalledScan, BlankPagesAreDropped) {
    const std::vector<std::vector<bool>> batches = {{false, true}, {true, false}, {true, false, true, false}};
    for (const std::vector<bool>& texts : batches) {
        std::string trace;
        for (const bool text : texts) trace += text ? "T" : "-";
        SCOPED_TRACE(trace);
        const std::string sheets = plat::test::MakeTempDir("sheets");
        for (size_t i = 0; i < texts.size(); ++i)
            WriteSheet(sheets + "/" + std::to_string(i + 1) + ".pgm", texts[i], static_cast<uint32_t>(i + 1));
        Control("pages folder " + sheets);
        const std::string out = plat::test::MakeTempDir("pages");
        std::vector<std::string> args = {"scan", "1", "--out", out, "--pixel", "gray", "--set",
                                         "ICAP_AUTODISCARDBLANKPAGES=-1"};
        args.insert(args.end(), kNeutral.begin(), kNeutral.end());
        const AppRun run = RunTwainAppOutput(args);
        ASSERT_EQ(run.code, 0) << run.err << run.out;
        const auto pages = Pages(out);
        ASSERT_EQ(pages.size(), static_cast<size_t>(std::count(texts.begin(), texts.end(), true))) << run.out;
        for (const auto& page : pages) {
            Bitmap b;
            ASSERT_TRUE(ReadBitmap(page, b));
            int dark = 0;
            for (int32_t y = 0; y < b.height; ++y)
                for (int32_t x = 0; x < b.width; ++x) dark += b.Dark(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            EXPECT_GT(dark, 10000);
        }
    }
}

// The simulated scanner's hopper is filled again each time the source opens
// it: a scan that empties it does not leave the next one without paper.
TEST(InstalledScan, EachRunFindsTheHopperFilled) {
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const std::string out = plat::test::MakeTempDir("pages");
        const AppRun r = RunTwainAppOutput({"scan", "Korvane", "--out", out, "--quiet", "--pixel", "gray", "--dpi", "50",
                                         "--set", "ICAP_AUTOMATICBORDERDETECTION=0", "--set", "ICAP_AUTOBRIGHT=0"});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.out.find("scanned 10 page(s)"), std::string::npos) << r.out;
    }
}

// Short scans one after another through twainapp, each in a process of its
// own: every run ends its batch where the read-ahead's two threads hand the
// last ring entry over, so a race there shows as a run that dies (under the
// sanitizers, with their report) or a page that is missing.
TEST(InstalledScan, RepeatedShortScansEachWriteTheirPages) {
    constexpr int kRuns = 20;
    for (int i = 0; i < kRuns; ++i) {
        SCOPED_TRACE(testing::Message() << "run " << i);
        const std::string out = plat::test::MakeTempDir("pages");
        const AppRun run = RunTwainAppOutput({"scan", "Korvane", "--out", out, "--quiet", "--count", "3", "--xfer",
                                              "memory", "--pixel", "gray", "--dpi", "100", "--set",
                                              "ICAP_AUTOMATICBORDERDETECTION=0", "--set", "ICAP_AUTOBRIGHT=0"});
        ASSERT_EQ(run.code, 0) << run.err;
        const auto pages = Pages(out);
        ASSERT_EQ(pages.size(), 3u) << run.out;
        for (const auto& page : pages) {
            Bitmap b;
            EXPECT_TRUE(ReadBitmap(page, b)) << page;
            EXPECT_EQ(b.bits, 8) << page;
        }
        fs::remove_all(out);
    }
}

}  // namespace

// Where no window can be seen, the source's progress indicator, asked for
// again with CAP_INDICATORS, tells the terminal each page it transfers.
TEST(InstalledScan, IndicatorsWithoutADisplayGoToTheTerminal) {
    const std::string out = plat::test::MakeTempDir("pages");
    std::vector<std::string> args = {"scan", "1", "--out", out, "--xfer", "native", "--count", "2",
                                     "--set", "CAP_INDICATORS=1"};
    args.insert(args.end(), kNeutral.begin(), kNeutral.end());
    const AppRun run = RunTwainAppOutput(args);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find(": Now Scanning"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(": Page: 2"), std::string::npos) << run.err;
}

// With the source's defaults (letter, border detection), an A4 sheet turned
// by 5 degrees runs past the window: its page is straightened and cut to
// what the window holds of it, not a sliver. A sheet covering the whole
// window shows no edge: its page is the window uncropped, and the run says
// so for that page alone.
TEST(InstalledScan, ADocumentPastTheWindowIsCutAndAnUncroppedPageIsTold) {
    Control("sheet skew 5;sheet size 9 12 at -0.25 -0.5 skew 2");
    const std::string out = plat::test::MakeTempDir("pages");
    const AppRun run = RunTwainAppOutput({"scan", "1", "--out", out, "--quiet", "--count", "2", "--pixel", "gray"});
    ASSERT_EQ(run.code, 0) << run.err;
    const auto pages = Pages(out);
    ASSERT_EQ(pages.size(), 2u) << run.out;
    const auto [width, height] = BitmapSize(pages[0]);
    EXPECT_NEAR(width, 2480, 6);
    EXPECT_GE(height, 3300);
    EXPECT_LE(height, 3512);
    EXPECT_EQ(BitmapSize(pages[1]), std::make_pair(2552, 3300));
    EXPECT_EQ(run.err.find("page 1: the source found no document edges"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("page 2: the source found no document edges on it to straighten and crop it by"),
              std::string::npos)
        << run.err;
}
