// Calibration against the simulated device's physical sensor: the AGC and
// shading passes, their reuse through the calibration area, and the flat
// result they give on a grey sheet with a dust streak.
#include "minidriver/zimrasti/Calibration.h"
#include "minidriver/zimrasti/ScsiConverter.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/config/Ini.h"
#include "platform/kernel/Handle.h"
#include "platform/sti/DeviceFile.h"
#include "simscanner/FirmwareDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace zimrasti;

namespace {

const char* kPort = "\\\\.\\Usbscan0";

struct Device {
    HANDLE file = nullptr;
    CScsiConverter conv;
    Device() {
        SimScannerFirmControl(kPort, "reset");
        SimScannerFirmControl(kPort, "greysheet on");
        file = plat::CreateDeviceFileA(kPort, plat::GENERIC_READ | plat::GENERIC_WRITE, 0, nullptr, plat::OPEN_EXISTING,
                                       0, nullptr);
        conv.firm.SetDeviceHandle(file);
        conv.firm.modelId = kModelZimra;
        ReadTuningFile(conv);
    }
    ~Device() {
        CancelPage(conv);
        ReleaseDevice(conv);
        plat::CloseHandle(file);
    }
    // One grey 300-dpi page of `lines` lines, 1264 pixels wide.
    std::vector<uint8_t> Page(uint32_t lines = 8) {
        conv.window.composition = 2;
        conv.window.xRes = conv.window.yRes = 300;
        conv.window.width = conv.window.bytesPerLine = 1264;
        conv.window.length = lines;
        std::vector<uint8_t> page(1264 * lines);
        if (StartPage(conv) != 0) return {};
        uint32_t got = 0;
        ReadImage(conv, page.data(), static_cast<uint32_t>(page.size()), &got);
        page.resize(got);
        return page;
    }
};

std::vector<SimFirmLoggedCommand> Log() {
    std::vector<SimFirmLoggedCommand> log(4096);
    uint32_t n = 0;
    SimScannerFirmGetLog(kPort, log.data(), 4096, &n, 1);
    log.resize(n);
    return log;
}

uint32_t CountOf(const std::vector<SimFirmLoggedCommand>& log, uint8_t command, bool withData) {
    return static_cast<uint32_t>(std::count_if(log.begin(), log.end(), [&](const SimFirmLoggedCommand& e) {
        return e.command == command && (e.dataLength != 0) == withData;
    }));
}

}  // namespace

TEST(Calibration, AGreySheetComesOutFlatWithTheStreakErased) {
    for (bool shading : {true, false}) {
        plat::WritePrivateProfileString("NoneShading", "Mode", shading ? "0" : "1", TuningFilePath(kModelZimra).c_str());
        Device d;
        const std::vector<uint8_t> page = d.Page();
        ASSERT_EQ(page.size(), 1264u * 8) << shading;
        // Output pixel x is sensor position 10 + x; the streak at 600..602.
        std::vector<uint8_t> line(page.begin() + 3 * 1264, page.begin() + 4 * 1264);
        std::vector<uint8_t> sorted = line;
        std::nth_element(sorted.begin(), sorted.begin() + 632, sorted.end());
        const int median = sorted[632];
        const int streak = std::min({line[590], line[591], line[592]});
        if (shading) {
            EXPECT_NEAR(median, 129, 4);  // half of white, with the dark margin
            const auto [lo, hi] = std::minmax_element(line.begin(), line.end());
            EXPECT_LE(*hi - *lo, 4) << int(*lo) << " " << int(*hi);
            EXPECT_NEAR(streak, median, 2);
        } else {
            EXPECT_LT(streak, median - 20);  // without shading the dust shows
        }
    }
    plat::WritePrivateProfileString("NoneShading", nullptr, nullptr, TuningFilePath(kModelZimra).c_str());
}

TEST(Calibration, StoredResultsAreReusedUntilTheDeviceCallsThemStale) {
    Device d;
    ASSERT_FALSE(d.Page().empty());
    std::vector<SimFirmLoggedCommand> log = Log();
    EXPECT_EQ(CountOf(log, 0xC7, false), 1u);  // AGC read the device's record
    EXPECT_GT(CountOf(log, 0xD1, true), 10u);  // offset and gain searches, shading capture
    // The second page of the mode: the stored record and tables are sent as they are.
    ASSERT_FALSE(d.Page().empty());
    log = Log();
    EXPECT_EQ(CountOf(log, 0xC7, false), 0u);
    EXPECT_EQ(CountOf(log, 0xD1, true), 2u);  // the page window for the tables and for the page
    EXPECT_EQ(CountOf(log, 0xC3, true), 2u);  // the dark header, then the table
    EXPECT_EQ(CountOf(log, 0xC6, true), 1u);
    // Stale shading: measured again (dark and white capture), AGC kept.
    SimScannerFirmControl(kPort, "stale shading");
    ASSERT_FALSE(d.Page().empty());
    log = Log();
    EXPECT_EQ(CountOf(log, 0xC7, false), 0u);
    EXPECT_EQ(CountOf(log, 0xD1, true), 4u);
    // Stale front end: AGC again.
    SimScannerFirmControl(kPort, "stale frontend");
    ASSERT_FALSE(d.Page().empty());
    EXPECT_EQ(CountOf(Log(), 0xC7, false), 1u);
}

TEST(Calibration, ManualValuesGoToTheDeviceOnEveryPage) {
    const std::string tuning = TuningFilePath(kModelZimra);
    plat::WritePrivateProfileString("ManualAGC", "Mode", "1", tuning.c_str());
    const char* keys[] = {"OffsetR", "OffsetG", "OffsetB", "GainR", "GainG", "GainB"};
    for (int i = 0; i < 6; ++i) plat::WritePrivateProfileString("ManualAGC", keys[i], std::to_string(10 + i).c_str(), tuning.c_str());
    {
        Device d;
        for (int page = 0; page < 2; ++page) {
            ASSERT_FALSE(d.Page().empty());
            const std::vector<SimFirmLoggedCommand> log = Log();
            const SimFirmLoggedCommand* last = nullptr;
            for (const auto& e : log)
                if (e.command == 0xC6 && e.dataLength == 28) last = &e;
            ASSERT_NE(last, nullptr);
            for (int i = 0; i < 6; ++i) EXPECT_EQ(last->data[4 + 2 * i] << 8 | last->data[5 + 2 * i], 10 + i) << page;
        }
    }
    plat::WritePrivateProfileString("ManualAGC", nullptr, nullptr, tuning.c_str());
}

TEST(Calibration, ModesRegionsAndMargins) {
    uint8_t w[72] = {};
    auto set = [&](uint8_t comp, uint16_t x, uint16_t y, uint8_t dropout) {
        w[33] = comp;
        w[10] = uint8_t(x >> 8), w[11] = uint8_t(x);
        w[12] = uint8_t(y >> 8), w[13] = uint8_t(y);
        w[54] = dropout;
    };
    struct Case {
        uint8_t comp;
        uint16_t x, y;
        uint8_t dropout;
        bool bp;
        int mode;
    } cases[] = {{5, 300, 300, 0, true, 0}, {5, 300, 150, 0, true, 10}, {5, 300, 200, 0, true, 11},
                 {5, 600, 600, 0, false, 5}, {2, 600, 600, 12, false, 9}, {2, 300, 300, 9, false, 1},
                 {2, 300, 300, 0, false, 2}, {2, 600, 600, 11, true, 8}};
    for (const Case& c : cases) {
        set(c.comp, c.x, c.y, c.dropout);
        EXPECT_EQ(ModeFromWindow(w, c.bp), c.mode) << int(c.comp) << " " << c.x << "x" << c.y;
    }
    CZorqQuasorFirmCommand f;
    SetRegionsForMode(f, 1);
    NarrowRegions(f, 1);
    EXPECT_EQ(f.regions.start[0][0], 171u);
    EXPECT_EQ(f.regions.end[0][0], 272u);
    uint16_t white[3] = {30000, 30000, 30000}, dark[3] = {1000, 1000, 1000};
    ApplyDarkMargin(white, dark, 1);
    EXPECT_EQ(dark[0], 710);
}

// The light values are found by bisection until each plane's brightest
// samples just reach its target (the simulated response is 36400 x the
// sample's sensitivity x light / 255 at gain 36).
TEST(Calibration, LightValuesAreBisectedToTheirTargets) {
    Device d;
    Log();
    EXPECT_EQ(AdjustRgbOptical(d.conv), 0);
    const std::vector<SimFirmLoggedCommand> log = Log();
    const SimFirmLoggedCommand* last = nullptr;
    for (const auto& e : log)
        if (e.command == 0xC8 && e.dataLength == 6) last = &e;
    ASSERT_NE(last, nullptr);
    EXPECT_NEAR(last->data[0], 20480 * 255 / 36400, 3);
    EXPECT_NEAR(last->data[1], 25600 * 255 / 36400, 3);
    EXPECT_NEAR(last->data[2], 25600 * 255 / 36400, 3);
    EXPECT_EQ(last->data[3], 0);
}

// With light images on, every iteration of the light adjustment is dumped:
// the colour header and 1296 rows of the three planes.
TEST(Calibration, LightImagesDumpEachIteration) {
    const std::string tuning = TuningFilePath(kModelZimra);
    const std::string folder = plat::StateFolder("lightdumps");
    plat::CreateDirectories(folder);
    plat::WritePrivateProfileString("RGBOptImg", "Mode", "1", tuning.c_str());
    plat::WritePrivateProfileString("DUMPData", "File", (folder + "/opt").c_str(), tuning.c_str());
    {
        Device d;
        EXPECT_EQ(AdjustRgbOptical(d.conv), 0);
    }
    plat::WritePrivateProfileString("RGBOptImg", nullptr, nullptr, tuning.c_str());
    plat::WritePrivateProfileString("DUMPData", nullptr, nullptr, tuning.c_str());
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) files += e.path().extension() == ".csv";
    EXPECT_GT(files, 3);  // a bisection of 24 .. 255 takes several reads
    std::FILE* first = std::fopen((folder + "/optzimra0000.csv").c_str(), "r");
    ASSERT_NE(first, nullptr);
    char line[32] = {};
    ASSERT_NE(std::fgets(line, sizeof line, first), nullptr);
    EXPECT_STREQ(line, "R0,G0,B0\n");
    int rows = 0;
    for (int ch; (ch = std::fgetc(first)) != EOF;) rows += ch == '\n';
    std::fclose(first);
    EXPECT_EQ(rows, 1296);
}

// With gain images on, every search step and both shading captures are
// dumped as CSV files named after the page and the front-end values.
TEST(Calibration, GainImagesDumpTheMeasuredLines) {
    const std::string tuning = TuningFilePath(kModelZimra);
    const std::string folder = plat::StateFolder("dumps");
    plat::CreateDirectories(folder);
    plat::WritePrivateProfileString("AGCGainImg", "Mode", "1", tuning.c_str());
    plat::WritePrivateProfileString("DUMPData", "File", (folder + "/cal").c_str(), tuning.c_str());
    {
        Device d;
        ASSERT_FALSE(d.Page().empty());
    }
    plat::WritePrivateProfileString("AGCGainImg", nullptr, nullptr, tuning.c_str());
    plat::WritePrivateProfileString("DUMPData", nullptr, nullptr, tuning.c_str());
    std::FILE* dark = std::fopen((folder + "/calzimra0001-B_Line192.csv").c_str(), "r");
    ASSERT_NE(dark, nullptr);
    char header[16] = {};
    ASSERT_NE(std::fgets(header, sizeof header, dark), nullptr);
    EXPECT_EQ(std::string(header).rfind("G0,G1,G2", 0), 0u);
    int rows = 0;
    for (int ch; (ch = std::fgetc(dark)) != EOF;) rows += ch == '\n';
    std::fclose(dark);
    EXPECT_EQ(rows - 1, 422 + 432 + 410);  // after the header: the first range of each segment
    std::FILE* white = std::fopen((folder + "/calzimra0001-W_Line192.csv").c_str(), "r");
    EXPECT_NE(white, nullptr);
    if (white) std::fclose(white);
    int gain = 0, offset = 0;
    std::string lastOffset, firstGain;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string n = e.path().filename().string();
        gain += n.rfind("calzimra0001-g", 0) == 0;
        offset += n.rfind("calzimra0001-o", 0) == 0;
        if (n.rfind("calzimra0001-o", 0) == 0 && n > lastOffset) lastOffset = n;
        if (n.rfind("calzimra0001-g00_", 0) == 0) firstGain = n;
    }
    EXPECT_GT(gain, 3);
    EXPECT_GT(offset, 3);
    // The offset search ends with one more position that measures the
    // candidates: the offsets the gain search then starts from.
    const size_t o = std::string("calzimra0001-o00_").size(), g = std::string("calzimra0001-g00_").size();
    ASSERT_GT(lastOffset.size(), o + 20);
    ASSERT_GT(firstGain.size(), g + 14);
    EXPECT_EQ(lastOffset.substr(o, 20), "[" + firstGain.substr(g, 4) + "]_[" + firstGain.substr(g + 5, 4) + "]_[" +
                                            firstGain.substr(g + 10, 4) + "]")
        << lastOffset << " " << firstGain;
}
