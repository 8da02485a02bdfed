// The gamma pattern editor: the gamma value's curve and its refusals,
// smoothing, straight strokes; the window offscreen (gamma text, Reverse,
// Free Edit and its question, strokes on the plot, Save As and Load, the
// click after a file dialog, a pattern named on the command line) and the
// language libraries by locale and version.
#include "tools/gammaedit/GammaCurve.h"
#include "tools/gammaedit/GammaEditor.h"
#include "tools/gammaedit/LanguageTexts.h"

#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/WindowShot.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace gammaedit::editor_tests {
namespace {

namespace fs = std::filesystem;

TEST(GammaCurve, TheGammaTextsCurve) {
    GammaPattern p = IdentityPattern();
    EXPECT_EQ(ComputeGammaCurve("2", false, p), GammaText::Computed);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[128], 64);
    EXPECT_EQ(p[255], 255);
    EXPECT_EQ(ComputeGammaCurve(" 2 ", true, p), GammaText::Computed);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[128], 191);
    EXPECT_EQ(ComputeGammaCurve("0.5", false, p), GammaText::Computed);
    EXPECT_EQ(p[64], 128);  // (64/255)^0.5 * 255 = 127.75
    const GammaPattern before = p;
    for (const char* bad : {"1.2.3", "-1", "0", "0.0", "2a"}) {
        EXPECT_EQ(ComputeGammaCurve(bad, false, p), GammaText::Rejected) << bad;
        EXPECT_EQ(p, before) << bad;
    }
    EXPECT_EQ(ComputeGammaCurve("", false, p), GammaText::Empty);
    EXPECT_EQ(ComputeGammaCurve("   ", false, p), GammaText::Ignored);
    EXPECT_EQ(p, before);
}

TEST(GammaCurve, SmoothingKeepsALineAndSpreadsASpike) {
    GammaPattern p = IdentityPattern();
    SmoothGammaCurve(p);
    EXPECT_EQ(p, IdentityPattern());
    GammaPattern spike{};
    spike[128] = 255;
    SmoothGammaCurve(spike);
    EXPECT_EQ(spike[0], 0);
    for (int i = 0; i < 256; ++i) {
        if (i < 128 - 55 || i > 128 + 55) {
            EXPECT_EQ(spike[i], 0) << i;
        }
        if (i > 128 - 20 && i < 128 + 20) {
            EXPECT_GT(spike[i], 0) << i;
        }
        if (i > 0 && i <= 128) {
            EXPECT_GE(spike[i], spike[i - 1]) << i;
        }
    }
    EXPECT_EQ(spike[128 - 10], spike[128 + 10]);
}

TEST(GammaCurve, StrokesDrawStraightLines) {
    GammaPattern p = IdentityPattern();
    GammaStroke stroke;
    // Client pixels of x' = 10, y' = 100 and x' = 20, y' = 200.
    ASSERT_TRUE(stroke.Move(kPlotLeft + 10, kPlotBottom - 100, p));
    ASSERT_TRUE(stroke.Move(kPlotLeft + 20, kPlotBottom - 200, p));
    for (int i = 10; i <= 20; ++i) EXPECT_EQ(p[i], 100 + (i - 10) * 10) << i;
    EXPECT_EQ(p[21], 21);
    // Falling, from the right; truncated toward zero.
    ASSERT_TRUE(stroke.Move(kPlotLeft + 23, kPlotBottom - 0, p));
    EXPECT_EQ(p[21], 134);  // -200 / 3 * 1 + 0.5 = -66.2 -> -66
    EXPECT_EQ(p[22], 68);   // -132.8 -> -132
    // Beyond the plot: clamped near it, refused far away.
    ASSERT_TRUE(stroke.Move(kPlotLeft + 265, kPlotBottom - 260, p));
    EXPECT_EQ(p[255], 255);
    EXPECT_FALSE(stroke.Move(kPlotLeft + 300, kPlotBottom - 100, p));
    stroke.End();
    EXPECT_FALSE(stroke.Active());
}

class GammaEditorWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("KORVANE_SCREENSHOT_DIR")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ASSERT_TRUE(plat::PrepareWidgetThread());
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
        folder = plat::test::MakeTempDir("gma");
    }
    // Shows the editor; `loaded`, when given, says when the first painting
    // has loaded the pattern named on the command line (waited for up to 5 s:
    // on a display the window paints once it is exposed).
    void Open(const std::string& commandLine = "", const std::function<bool()>& loaded = {}) {
        editor = CreateGammaEditor(texts, commandLine);
        w = editor->Window();
        w->show();
        In<QWidget>("GammaCanvas")->repaint();
        QApplication::processEvents();
        for (int i = 0; i < 500 && loaded && !loaded(); ++i) plat::WaitForWidgetEvents(10);
    }
    template <class T>
    T* In(const char* id) {
        return w->findChild<T*>(id);
    }
    void Mouse(QEvent::Type type, int x, int y, Qt::MouseButtons held) {
        QWidget* canvas = In<QWidget>("GammaCanvas");
        QMouseEvent e(type, QPointF(x, y), canvas->mapToGlobal(QPointF(x, y)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(canvas, &e);
    }
    // A stroke over input levels (client pixels from the plot's levels).
    void Stroke(std::vector<std::pair<int, int>> levels) {
        Mouse(QEvent::MouseButtonPress, kPlotLeft + levels[0].first, kPlotBottom - levels[0].second, Qt::LeftButton);
        for (const auto& [in, out] : levels) Mouse(QEvent::MouseMove, kPlotLeft + in, kPlotBottom - out, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, kPlotLeft + levels.back().first, kPlotBottom - levels.back().second, Qt::NoButton);
    }
    // Runs a menu command whose file dialog gets `path`.
    void WithFile(const char* command, const std::string& path) {
        QTimer::singleShot(0, [this, path] {
            auto* chooser = w->findChild<QFileDialog*>("fileDialog");
            ASSERT_NE(chooser, nullptr);
            chooser->selectFile(QString::fromStdString(path));
            QMetaObject::invokeMethod(chooser, "accept", Qt::QueuedConnection);
        });
        w->findChild<QAction*>(command)->trigger();
    }
    void Gamma(const char* text) {
        In<QLineEdit>("1001")->setText(text);
        emit In<QLineEdit>("1001")->returnPressed();
    }

    LanguageTexts texts;
    std::string folder;
    std::unique_ptr<GammaEditor> editor;
    QWidget* w = nullptr;
};

TEST_F(GammaEditorWindow, TheGammaValueReverseAndFreeEdit) {
    Open();
    EXPECT_EQ(In<QLineEdit>("1001")->text().toStdString(), "1.0");
    EXPECT_EQ(editor->Pattern(), IdentityPattern());
    EXPECT_FALSE(In<QCheckBox>("1035")->isEnabled());
    Gamma("2");
    EXPECT_EQ(editor->Pattern()[128], 64);
    In<QCheckBox>("1027")->click();  // Reverse
    EXPECT_EQ(editor->Pattern()[128], 191);
    EXPECT_EQ(editor->Pattern()[0], 255);
    Gamma("1.2.3");
    EXPECT_EQ(In<QLineEdit>("1001")->text().toStdString(), "");
    ASSERT_EQ(plat::ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(plat::ShownMessageBoxes()[0].text,
              "Negative value and special character is not acceptable.\nPlease enter positive value.");
    EXPECT_EQ(plat::ShownMessageBoxes()[0].caption, "Gamma Pattern Editor");
    EXPECT_EQ(editor->Pattern()[128], 191);
    // Leaving the edit computes the curve too (Reverse still checked).
    In<QLineEdit>("1001")->setText("1");
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(In<QLineEdit>("1001"), &out);
    EXPECT_EQ(editor->Pattern()[100], 155);

    // Free Edit: the plot takes strokes, Smooth can be used.
    In<QCheckBox>("1029")->click();
    EXPECT_FALSE(In<QLineEdit>("1001")->isEnabled());
    EXPECT_TRUE(In<QCheckBox>("1035")->isEnabled());
    Stroke({{10, 100}, {20, 200}});
    EXPECT_EQ(editor->Pattern()[15], 150);
    plat::test::TakeWindowShot(w, "gammaedit_stroke");
    // Leaving Free Edit asks first: No keeps it, Yes gives the gamma value back.
    plat::PushHeadlessMessageBoxAnswer(plat::IDNO);
    In<QCheckBox>("1029")->click();
    EXPECT_TRUE(In<QCheckBox>("1029")->isChecked());
    EXPECT_EQ(plat::ShownMessageBoxes().back().text, "Current gamma pattern will be initialized.\nContinue?");
    EXPECT_EQ(plat::ShownMessageBoxes().back().type & plat::MB_TYPEMASK, plat::MB_YESNO);
    In<QCheckBox>("1029")->click();  // answered Yes
    EXPECT_FALSE(In<QCheckBox>("1029")->isChecked());
    EXPECT_TRUE(In<QLineEdit>("1001")->isEnabled());
    EXPECT_FALSE(In<QCheckBox>("1035")->isEnabled());
    // Without Free Edit the plot takes no strokes.
    const GammaPattern before = editor->Pattern();
    Stroke({{30, 0}, {40, 0}});
    EXPECT_EQ(editor->Pattern(), before);
}

TEST_F(GammaEditorWindow, SaveAsThenLoadAndTheClickAfterTheDialog) {
    Open();
    Gamma("0.5");
    const GammaPattern saved = editor->Pattern();
    const std::string path = folder + "/curve.gma";
    WithFile("32773", path);  // Save As, confirming the new file
    EXPECT_EQ(plat::ShownMessageBoxes().back().text, "curve.gma\nThis file does not exist.\nCreate the file?");
    GammaPattern read{};
    ASSERT_EQ(ReadGammaPatternFile(path, read), 0);
    EXPECT_EQ(read, saved);
    // Save writes to the same file without asking.
    Gamma("3");
    w->findChild<QAction*>("32772")->trigger();
    ASSERT_EQ(ReadGammaPatternFile(path, read), 0);
    EXPECT_EQ(read[128], editor->Pattern()[128]);
    // A new file that is not confirmed is not written.
    plat::PushHeadlessMessageBoxAnswer(plat::IDNO);
    WithFile("32773", folder + "/declined.gma");
    EXPECT_FALSE(fs::exists(folder + "/declined.gma"));

    Gamma("1");
    WithFile("32775", path);  // Load
    EXPECT_EQ(editor->Pattern(), read);
    EXPECT_TRUE(In<QCheckBox>("1029")->isChecked());
    EXPECT_TRUE(In<QCheckBox>("1035")->isEnabled());
    EXPECT_FALSE(In<QLineEdit>("1001")->isEnabled());
    // The click that closed the dialog ends over the plot: no stroke until
    // the button is released.
    Mouse(QEvent::MouseMove, kPlotLeft + 100, kPlotBottom - 10, Qt::LeftButton);
    EXPECT_EQ(editor->Pattern(), read);
    Mouse(QEvent::MouseButtonRelease, kPlotLeft + 100, kPlotBottom - 10, Qt::NoButton);
    Stroke({{100, 10}});
    EXPECT_EQ(editor->Pattern()[100], 10);
    plat::test::TakeWindowShot(w, "gammaedit_loaded");

    // A file of another format: its message, the values read before stay.
    ASSERT_TRUE(plat::test::WriteFile(folder + "/bad.gma", "256,256,\n9,8,x"));
    WithFile("32775", folder + "/bad.gma");
    EXPECT_EQ(plat::ShownMessageBoxes().back().text, "File format is illegal.");
    EXPECT_EQ(editor->Pattern()[0], 9);
    EXPECT_EQ(editor->Pattern()[1], 8);

    // The about box of the Help menu.
    QTimer::singleShot(0, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "100" && top->isVisible()) {
                EXPECT_EQ(top->findChild<QLabel*>("1036")->text().toStdString(), "Gamma Pattern Editor  Version 2.0.9");
                plat::test::TakeWindowShot(top, "gammaedit_about");
                top->findChild<QPushButton*>("1")->click();
            }
    });
    w->findChild<QAction*>("100")->trigger();
}

TEST_F(GammaEditorWindow, APatternNamedOnTheCommandLine) {
    GammaPattern p{};
    for (int i = 0; i < 256; ++i) p[i] = 255 - i;
    ASSERT_TRUE(WriteGammaPatternFile(folder + "/inverse.gma", p));
    Open(folder + "/inverse.gma", [&] { return editor->Pattern() == p; });
    EXPECT_EQ(editor->Pattern(), p);
    EXPECT_TRUE(In<QCheckBox>("1029")->isChecked());
    EXPECT_FALSE(In<QCheckBox>("1035")->isChecked());
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());
    editor.reset();
    Open(folder + "/missing.gma", [] { return !plat::ShownMessageBoxes().empty(); });
    ASSERT_EQ(plat::ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(plat::ShownMessageBoxes()[0].text, "Specified fIle cannot be opened.");
    EXPECT_FALSE(In<QCheckBox>("1029")->isChecked());
    EXPECT_TRUE(In<QLineEdit>("1001")->isEnabled());
}

// The language library of the locale, kept only with the program's major and
// minor version; its texts where it has them, the program's elsewhere.
TEST(GammaEditLanguages, ChosenByLocaleAndVersion) {
    const std::string program = plat::test::TreeFile("gammaedit/gammaedit");
    const std::string languages = GAMMAEDIT_LANGUAGES;
    auto tree = [&](const std::vector<std::pair<std::string, std::string>>& libraries) {
        const std::string f = plat::test::MakeTempDir("lang");
        fs::copy_file(program, f + "/gammaedit");
        for (const auto& [from, to] : libraries) fs::copy_file(languages + "/" + from, f + "/" + to);
        return f;
    };
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    LanguageTexts texts;
    EXPECT_TRUE(texts.LoadResourceDllByLocale(tree({{"gammaedit0407.so", "gammaedit0407.so"}}), "gammaedit", "gammaedit.EXE"));
    EXPECT_EQ(texts.String(106, "File format is illegal."), "Dateiformat ist ungueltig.");
    EXPECT_EQ(texts.String(104, "Specified file cannot be created."), "Specified file cannot be created.");
    EXPECT_EQ(texts.Dialog(102, "&Reverse"), "&Umkehren");
    // Found by the pattern of the last two digits.
    EXPECT_TRUE(texts.LoadResourceDllByLocale(tree({{"gammaedit0407.so", "gammaeditCH07.so"}}), "gammaedit", "gammaedit.EXE"));
    // Another major version is released: the program's own texts.
    EXPECT_FALSE(texts.LoadResourceDllByLocale(tree({{"gammaeditx07.so", "gammaeditx07.so"}}), "gammaedit", "gammaedit.EXE"));
    EXPECT_EQ(texts.String(106, "File format is illegal."), "File format is illegal.");
    // Another language finds none.
    ::setenv("LC_ALL", "fr_FR.UTF-8", 1);
    EXPECT_FALSE(texts.LoadResourceDllByLocale(tree({{"gammaedit0407.so", "gammaedit0407.so"}}), "gammaedit", "gammaedit.EXE"));
    ::unsetenv("LC_ALL");
}

}  // namespace
}  // namespace gammaedit::editor_tests
