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
