// scanprobe's start-up: options, the settings file and the main dialog's
// rules for format and compression, the language library's name.
#include "companions/scanprobe/ScanError.h"
#include "companions/scanprobe/ScanProbeDialog.h"
#include "companions/scanprobe/ScanProbeSettings.h"
#include "companions/scanprobe/ScanProc.h"

#include "platform/base/Paths.h"
#include "platform/config/Ini.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/WindowShot.h"
#include "platform/ui/Widgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>

using namespace scanprobe;

namespace {

std::string Stored(const ScanProbeSettings& s, const char* key) {
    char buf[512] = {};
    plat::GetPrivateProfileString("Settings", key, "<none>", buf, sizeof buf, s.settingsFile.c_str());
    return buf;
}

TEST(ScanProbeStartUp, DefaultsWithoutOptionsOrSettingsFile) {
    ASSERT_TRUE(plat::PrepareWidgetThread());
    ScanProbeSettings settings(true);
    ASSERT_FALSE(settings.settingsFile.empty());
    EXPECT_EQ(plat::BaseName(settings.settingsFile), "scanprobe.ini");
    EXPECT_EQ(settings.folder, ScanProbeSettings::DefaultFolder());
    EXPECT_NE(settings.transferMode, 0);
    EXPECT_EQ(settings.fileFormat, 1);
    EXPECT_EQ(settings.compression, 2);
    ScanProbeDialog dialog(settings);
    EXPECT_EQ(Stored(settings, "FolderName"), "");
    EXPECT_EQ(Stored(settings, "FileForamt"), "-1");
    EXPECT_EQ(Stored(settings, "Compression"), "-1");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("1000")->text().toStdString(), settings.folder);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("1003")->text(), "00000000");
}

TEST(ScanProbeStartUp, OptionsChooseTransferFormatAndCompression) {
    ASSERT_TRUE(plat::PrepareWidgetThread());
    const struct {
        const char* line;
        int transfer, format, compression, save;
        const char* storedFormat;
        const char* storedCompression;
        const char* folderEdit;  // "" empty, "*" the folder
    } cases[] = {
        {"scanprobe /tif /ccittg4", -1, 1, 1, 1, "-1", "1", "*"},
        {"scanprobe /tif /jpeg", -1, 1, 2, 1, "-1", "-1", "*"},
        {"scanprobe /tif", -1, 1, 0, 1, "-1", "0", "*"},
        {"scanprobe /jpg", -1, 2, 2, 1, "2", "-1", "*"},
        {"scanprobe /bmp /jpg", -1, 0, 0, 1, "0", "0", "*"},
        {"scanprobe /native /no-save", 0, 0, 0, 0, "0", "0", ""},
        {"scanprobe /native /bmp", 0, 0, 0, 1, "0", "0", "*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ScanProbeSettings settings(true);
        settings.Apply(ParseCommandLine(c.line));
        ScanProbeDialog dialog(settings);
        EXPECT_EQ(settings.transferMode, c.transfer);
        EXPECT_EQ(settings.fileFormat, c.format);
        EXPECT_EQ(settings.compression, c.compression);
        EXPECT_EQ(settings.saveImages, c.save);
        EXPECT_EQ(Stored(settings, "FileForamt"), c.storedFormat);
        EXPECT_EQ(Stored(settings, "Compression"), c.storedCompression);
        EXPECT_EQ(dialog.findChild<QLineEdit*>("1000")->text().toStdString(),
                  std::string(c.folderEdit) == "*" ? settings.folder : "");
        // A second start reads what the first stored.
        ScanProbeSettings again(true);
        EXPECT_EQ(again.fileFormat, c.format);
        EXPECT_EQ(again.compression, c.compression);
    }
}

TEST(ScanProbeStartUp, PageLimitLanguageAndSwitches) {
    EXPECT_FALSE(ParseCommandLine("scanprobe").hasPageLimit);
    EXPECT_EQ(ParseCommandLine("scanprobe /page-count-limit=0").pageLimit, -1);
    EXPECT_EQ(ParseCommandLine("scanprobe /page-count-limit=65537").pageLimit, 1);
    EXPECT_EQ(ParseCommandLine("scanprobe /page-count-limit=12").pageLimit, 12);
    EXPECT_EQ(ParseCommandLine("scanprobe /lang=411").lang, 0x411u);
    EXPECT_TRUE(ParseCommandLine("/opt/x/scanprobe /twaindsm").twaindsm);
    // Options are found anywhere, case-sensitively.
    EXPECT_TRUE(ParseCommandLine("scanprobe /nativeX").native);
    EXPECT_FALSE(ParseCommandLine("scanprobe /NATIVE").native);
    EXPECT_TRUE(ParseCommandLine("/home/u/logs/scanprobe").log);

    const struct {
        unsigned in, out;
    } ids[] = {{0x0416, 0x0416}, {0x1404, 0x0404}, {0x0C04, 0x0404}, {0x1004, 0x0804}, {0x041E, 0x0409},
               {0x0809, 0x0409}, {0x0411, 0x0411}, {0x080A, 0x040A}, {0x041F, 0x041F}};
    for (const auto& id : ids) EXPECT_EQ(GetLangId(id.in), id.out) << std::hex << id.in;
    EXPECT_EQ(LanguageLibraryPath("/opt/korvane/scanprobe", 0x0416), "/opt/korvane/trans/scanprobe_0416.dll");
}

// The loaded language library serves the texts it has, the program's own
// serve the rest; without it the program's own serve all.
TEST(ScanProbeStartUp, LanguageLibraryGivesTheTextsItHas) {
    ASSERT_TRUE(plat::PrepareWidgetThread());
    plat::HMODULE library = plat::LoadLibraryA(SCANPROBE_TEST_LANGUAGE);
    ASSERT_NE(library, nullptr);
    ScanProbeSettings settings(false);
    for (bool loaded : {true, false}) {
        SCOPED_TRACE(loaded);
        SetLanguageLibrary(loaded ? library : nullptr);
        std::string message;
        unsigned style = 0;
        ScanErrorMessage(24, 0, nullptr, 0, message, style);
        EXPECT_EQ(message, loaded ? "[SP01016E]\n\nKein Papier im Einzug."
                                  : "[SP01016E]\n\nNo paper was on the ADF Paper Chute or Hopper.");
        ScanErrorMessage(55, 0, nullptr, 0, message, style);
        EXPECT_EQ(message.rfind("[SP01012E]", 0), 0u);  // not in the library: the program's own
        ScanProbeDialog dialog(settings);
        EXPECT_EQ(dialog.findChild<QPushButton*>("1004")->text(), loaded ? "Scannen..." : "Scan...");
        EXPECT_EQ(dialog.findChild<QComboBox*>("1002")->itemText(0), loaded ? "Keine Kompression" : "No Compression");
        EXPECT_EQ(dialog.findChild<QPushButton*>("1005")->text(), "Select Scanner...");
    }
    SetLanguageLibrary(nullptr);
    plat::FreeLibrary(library);
}

TEST(ScanProbeStartUp, FolderThatCannotTakeFilesFallsBackToDocuments) {
    ScanProbeSettings settings(true);
    const std::string good = plat::test::MakeTempDir("pages");
    settings.SetFolder(good);
    EXPECT_EQ(settings.folder, good);
    EXPECT_EQ(Stored(settings, "FolderName"), good);
    settings.SetFolder(good + "/missing");
    EXPECT_EQ(settings.folder, ScanProbeSettings::DefaultFolder());
    EXPECT_EQ(Stored(settings, "FolderName"), "");

    ScanProbeSettings memoryOnly(false);
    EXPECT_TRUE(memoryOnly.settingsFile.empty());
    memoryOnly.SetFolder(good);
    EXPECT_EQ(memoryOnly.folder, good);
}

TEST(ScanProbeDialogLists, FormatRulesTheCompressionList) {
    ASSERT_TRUE(plat::PrepareWidgetThread());
    ScanProbeSettings settings(true);
    ScanProbeDialog dialog(settings);
    auto* format = dialog.findChild<QComboBox*>("1001");
    auto* compression = dialog.findChild<QComboBox*>("1002");
    ASSERT_TRUE(format && compression);
    EXPECT_EQ(format->currentIndex(), 1);
    EXPECT_TRUE(compression->isEnabled());
    compression->setCurrentIndex(1);
    EXPECT_EQ(settings.compression, 1);
    EXPECT_EQ(Stored(settings, "Compression"), "1");

    format->setCurrentIndex(2);  // JPEG forces and locks JPEG compression
    EXPECT_EQ(compression->currentIndex(), 2);
    EXPECT_FALSE(compression->isEnabled());
    EXPECT_EQ(Stored(settings, "FileForamt"), "2");
    EXPECT_EQ(Stored(settings, "Compression"), "-1");

    format->setCurrentIndex(0);  // a bitmap is never compressed
    EXPECT_EQ(compression->currentIndex(), 0);
    EXPECT_FALSE(compression->isEnabled());
    EXPECT_EQ(settings.compression, 0);
    EXPECT_EQ(Stored(settings, "FileForamt"), "0");
}

}  // namespace

namespace {

// The main dialog as a person sees it (written under Xvfb only).
TEST(ScanProbeDialogLists, Screenshot) {
    ASSERT_TRUE(plat::PrepareWidgetThread());
    ScanProbeSettings settings(false);
    ScanProbeDialog dialog(settings);
    dialog.show();
    plat::test::TakeWindowShot(&dialog, "scanprobe_main_dialog");
}

}  // namespace
