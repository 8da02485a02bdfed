// A pattern saved in the editor is the custom gamma of the next scan: the
// installed tree's twainapp scans a grey page through the data source, the
// device-control source, the pipeline and the simulated scanner with two
// patterns saved in the editor as its custom gamma, the identity and gamma
// 2; every pixel of the second page is the curve's value of the first page's
// pixel (the sheets carry grey squares, so the curve has tones to move).
#include "tools/gammaedit/GammaEditor.h"
#include "tools/gammaedit/LanguageTexts.h"

#include "platform/base/Paths.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Wait.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"
#include "simscanner/SimScanner.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>

namespace gammaedit::source_tests {
namespace {

struct Grey {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
};

// An 8-bit bottom-up or top-down BMP as twainapp writes it.
Grey ReadBmp(const std::string& path) {
    const std::string d = plat::test::ReadFile(path);
    Grey g;
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return g;
    auto u32 = [&](std::size_t at) {
        std::uint32_t v;
        std::memcpy(&v, d.data() + at, 4);
        return v;
    };
    const std::uint32_t offset = u32(10);
    const auto height = static_cast<std::int32_t>(u32(22));
    g.width = static_cast<int>(u32(18));
    g.height = height < 0 ? -height : height;
    const int bits = static_cast<std::uint8_t>(d[28]) | static_cast<std::uint8_t>(d[29]) << 8;
    if (bits != 8) return Grey{};
    const std::size_t stride = (static_cast<std::size_t>(g.width) + 3) & ~std::size_t{3};
    if (d.size() < offset + stride * static_cast<std::size_t>(g.height)) return Grey{};
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) g.pixels.push_back(static_cast<std::uint8_t>(d[offset + y * stride + x]));
    return g;
}

// twainapp's scan of one grey page at 100 dpi into folder, with settings.
int Scan(const std::string& folder, const std::vector<std::string>& settings) {
    const std::string exe = plat::test::TreeFile("twainapp");
    std::vector<std::string> args = {exe, "scan", "Korvane", "--out", folder, "--count", "1", "--pixel", "gray",
                                     "--dpi", "100", "--quiet"};
    for (const std::string& s : settings) args.insert(args.end(), {"--set", s});
    const std::string cmd = plat::BuildCommandLine(args);
    plat::STARTUPINFO si{};
    plat::PROCESS_INFORMATION pi{};
    if (!plat::CreateProcess(exe.c_str(), cmd.c_str(), nullptr, nullptr, plat::FALSE, 0, nullptr, nullptr, &si, &pi))
        return -1;
    const bool ended = plat::WaitForSingleObject(pi.hProcess, 120000) == plat::WAIT_OBJECT_0;
    plat::DWORD code = 99;
    plat::GetExitCodeProcess(pi.hProcess, &code);
    plat::CloseHandle(pi.hProcess);
    plat::CloseHandle(pi.hThread);
    return ended ? static_cast<int>(code) : -2;
}

TEST(GammaThroughTheSource, APatternSavedInTheEditorSetsTheToneOfTheNextScan) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ASSERT_TRUE(plat::PrepareWidgetThread());
    plat::SetMessageBoxHeadless(true);
    const std::string folder = plat::test::MakeTempDir("scan");
    const std::string identity = folder + "/identity.gma", darker = folder + "/darker.gma";

    // The editor: its first pattern (the identity), then gamma 2, each saved
    // as a new file.
    LanguageTexts texts;
    std::unique_ptr<GammaEditor> editor = CreateGammaEditor(texts, "");
    QWidget* w = editor->Window();
    w->show();
    auto saveAs = [w](const std::string& path) {
        QTimer::singleShot(0, [w, path] {
            auto* chooser = w->findChild<QFileDialog*>("fileDialog");
            ASSERT_NE(chooser, nullptr);
            chooser->selectFile(QString::fromStdString(path));
            QMetaObject::invokeMethod(chooser, "accept", Qt::QueuedConnection);
        });
        w->findChild<QAction*>("32773")->trigger();
    };
    saveAs(identity);
    auto* gamma = w->findChild<QLineEdit*>("1001");
    gamma->setText("2");
    emit gamma->returnPressed();
    saveAs(darker);
    const GammaPattern curve = editor->Pattern();
    ASSERT_EQ(curve[128], 64);

    // Every sheet carries grey squares beside its black and white.
    ASSERT_EQ(SimScannerControl(0, "sheets greys"), 0);
    for (const char* out : {"/plain", "/custom"}) ASSERT_TRUE(plat::CreateDirectories(folder + out));
    const std::vector<std::string> customGamma = {"ICAP_AUTOBRIGHT=FALSE", "ICAP_EXT_PRESET=4", "ICAP_EXT_CUSTGAMMAFILE="};
    auto with = [&](const std::string& path) {
        std::vector<std::string> settings = customGamma;
        settings.back() += path;
        return settings;
    };
    ASSERT_EQ(Scan(folder + "/plain", with(identity)), 0);
    ASSERT_EQ(Scan(folder + "/custom", with(darker)), 0);
    const Grey plain = ReadBmp(folder + "/plain/page_0001.bmp");
    const Grey custom = ReadBmp(folder + "/custom/page_0001.bmp");
    ASSERT_FALSE(plain.pixels.empty());
    ASSERT_EQ(custom.width, plain.width);
    ASSERT_EQ(custom.height, plain.height);
    std::size_t wrong = 0, mid = 0;
    for (std::size_t i = 0; i < plain.pixels.size(); ++i) {
        wrong += custom.pixels[i] != curve[plain.pixels[i]];
        mid += plain.pixels[i] > 20 && plain.pixels[i] < 235;
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_GT(mid, 0u);  // the page has tones the curve moves
}

}  // namespace
}  // namespace gammaedit::source_tests
