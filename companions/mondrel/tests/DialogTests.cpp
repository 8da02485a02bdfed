// The settings dialog (MondrelGui) and the presets dialog (MondrelGuiM)
// through the library's exports, driven offscreen: controls set, buttons
// pressed, and the record and the preset file checked afterwards.
#include "companions/mondrel/Mondrel.h"

#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/WindowShot.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using GuiProc = int (*)(MondrelParam*);

// The library copied into a tree folder of its own, so that its preset file
// beside it belongs to these tests. Made in the suite's setup, outside any
// one test's state root (a later test would make that root again).
struct Library {
    std::string folder;
    GuiProc gui = nullptr, presets = nullptr;
    // A failed load leaves both procedures null, and SetUp then fails each test before it can call
    // them. The module is not unloaded, so what it remembers lasts from one test to the next.
    Library() {
        folder = plat::test::MakeTreeFolder("twain_32/Kvrvondra/scanctl", "mondrel");
        const std::string path = plat::JoinPath(folder, "mondrel.so");
        plat::test::WriteFile(path, plat::test::ReadFile(KORVANE_MONDREL_PATH));
        plat::HMODULE m = plat::LoadLibraryA(path.c_str());
        if (!m) return;
        gui = reinterpret_cast<GuiProc>(plat::GetProcAddress(m, "MondrelGui"));
        presets = reinterpret_cast<GuiProc>(plat::GetProcAddress(m, "MondrelGuiM"));
    }
};
Library& Lib() {
    static Library lib;
    return lib;
}

template <class T>
T* Ctl(QWidget* w, int id) {
    // The lookup needs both the name and the type to match. An id that belongs to another kind of
    // control gives null, which the helpers below would dereference, so T must fit the control.
    return w->findChild<T*>(QStringLiteral("ctl%1").arg(id));
}

// Runs fn on the next modal dialog other than `outer` once it is up; the
// wait is on the event loop, not on time.
void WhenModal(std::function<void(QWidget*)> fn, QWidget* outer = nullptr) {
    // Has to be called before the dialog is opened, because the opening call blocks in its own
    // event loop. The zero interval makes the timer look again on each turn of that loop.
    auto* timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, fn, outer] {
        QWidget* w = QApplication::activeModalWidget();
        // With a dialog opened from another one, `outer` is still the active modal widget for the
        // first turns, so it has to be passed over until the inner one is up.
        if (!w || w == outer || !w->isVisible()) return;
        // Stopped before fn runs, since fn may open a further dialog whose event loop would fire
        // this timer again. Deletion is deferred because the timer's own slot is still running.
        timer->stop();
        timer->deleteLater();
        fn(w);
    });
    timer->start();
}

void Press(QWidget* w, int id) { Ctl<QPushButton>(w, id)->click(); }
// Setting the index from code does not emit activated, which Qt keeps for a choice by the user, so
// it is emitted by hand to reach the dialog's handler.
void Choose(QWidget* w, int id, int index) {
    auto* list = Ctl<QComboBox>(w, id);
    list->setCurrentIndex(index);
    emit list->activated(index);
}
// Setting the text reports a change but not the end of editing, so a test can look at the state
// between typing and leaving the field.
void Type(QWidget* w, int id, const char* text) {
    auto* edit = Ctl<QLineEdit>(w, id);
    edit->setText(QString::fromLatin1(text));
}
void LeaveEdit(QWidget* w, int id) { emit Ctl<QLineEdit>(w, id)->editingFinished(); }

// ctl and aux start with values that are not zero, so that a test can tell a record written on OK
// from one left alone. Bit 0x100 of aux stays clear because it selects the Japanese template.
MondrelParam Record(uint32_t thr, uint32_t flt = 0, uint32_t nrs = 0) {
    MondrelParam m{};
    m.zmx = 7168;
    m.zmy = 10240;
    m.thr = thr;
    m.flt = flt;
    m.nrs = nrs;
    m.aux = 0x12345678 & ~0x100u;
    m.ctl = 7;
    return m;
}

class MondrelDialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Qt reads this variable when the application object is made, so it must be set before
        // PrepareWidgetThread. With a screenshot folder given, the real display is used instead.
        if (!std::getenv("KORVANE_SCREENSHOT_DIR")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ASSERT_TRUE(plat::PrepareWidgetThread());
        Lib();
    }
    void SetUp() override {
        ASSERT_TRUE(Lib().gui && Lib().presets);
        plat::SetMessageBoxHeadless(true);
        // Emptied for each test, so that the list of shown boxes counts only the boxes of that
        // test.
        plat::ClearShownMessageBoxes();
    }
    // Arms the driver, then blocks in the library until the driver closes the dialog. The result
    // is 1 after OK and 0 after CANCEL.
    static int Gui(MondrelParam& m, std::function<void(QWidget*)> drive) {
        if (drive) WhenModal(std::move(drive));
        return Lib().gui(&m);
    }
};

TEST_F(MondrelDialogs, SizesOutsideTheRangeAreRefusedWithoutADialog) {
    // Only the low half of each size is checked, against 64 to 12000. So 0x00100000 | 64 counts as
    // 64 and 0x7FFF0040 also as 64, while 63 and 12001 are refused.
    struct Case {
        uint32_t zmx, zmy;
        bool shown;
    } cases[] = {{63, 100, false}, {12001, 100, false}, {0x00100000 | 64, 64, true}, {12000, 0x7FFF0040, true},
                 {100, 63, false}};
    for (const Case& c : cases) {
        MondrelParam m = Record(0x80);
        m.zmx = c.zmx, m.zmy = c.zmy;
        const MondrelParam before = m;
        bool shown = false;
        // No driver is armed for a refused size. Its timer would find no dialog, stay alive and
        // act on the dialog of a later case.
        if (c.shown)
            WhenModal([&](QWidget* w) {
                shown = true;
                Press(w, 2);
            });
        EXPECT_EQ(Lib().gui(&m), 0) << c.zmx;
        EXPECT_EQ(shown, c.shown) << c.zmx;
        // Holds for both outcomes here: a refused size and a cancelled dialog each leave the
        // record the same byte for byte.
        EXPECT_EQ(std::memcmp(&m, &before, sizeof m), 0);
    }
}

TEST_F(MondrelDialogs, AnOfferedMethodIsShownAndWrittenBackOnOk) {
    // A method the dialog does not offer opens as fixed threshold.
    MondrelParam m = Record(0x30000080, 0x01330000, 5);
    m.cpx = (100u << 16) | 2000;
    m.zmx = 2048;
    ASSERT_EQ(Gui(m,
                  [](QWidget* w) {
                      EXPECT_EQ(Ctl<QComboBox>(w, 1276)->currentIndex(), 0);
                      EXPECT_EQ(Ctl<QLineEdit>(w, 1277)->text(), "128");
                      EXPECT_FALSE(Ctl<QSlider>(w, 1323)->isEnabled());
                      EXPECT_EQ(Ctl<QComboBox>(w, 1293)->currentIndex(), 3);  // emphasis
                      Press(w, 1);
                  }),
              1);
    EXPECT_EQ(m.thr, 0x80u);
    EXPECT_EQ(m.flt, 0x01330000u);
    EXPECT_EQ(m.nrs, 0u);
    // The 100 in the high half of cpx is gone and the low half has become 2048, the width in zmx.
    // The dither record below starts with cpx 0 and keeps it.
    EXPECT_EQ(m.cpx, 2048u);
    // The 7 in ctl and the pattern in aux, both set by Record, are replaced on OK.
    EXPECT_EQ(m.ctl, 0x80000000u);
    EXPECT_EQ(m.aux, 0u);
    EXPECT_EQ(m.zmx, 2048u);

    // Dither with brightness 0x20, contrast 0x10 and an average filter with
    // stray low bits: the same thr and the canonical filter come back.
    MondrelParam d = Record(0x80001020, 0x02330001);
    ASSERT_EQ(Gui(d,
                  [](QWidget* w) {
                      EXPECT_EQ(Ctl<QComboBox>(w, 1293)->currentIndex(), 1);
                      EXPECT_EQ(Ctl<QLineEdit>(w, 1275)->text(), "32");
                      // The range of this slider depends on the method: 127 here for dither, 255
                      // for forms in the next test.
                      EXPECT_EQ(Ctl<QSlider>(w, 1323)->maximum(), 127);
                      Press(w, 1);
                  }),
              1);
    EXPECT_EQ(d.thr, 0x80001020u);
    EXPECT_EQ(d.flt, 0x02330000u);
    EXPECT_EQ(d.cpx, 0u);

    // Cancel leaves the record as it was.
    MondrelParam c = Record(0x20001880);
    const MondrelParam before = c;
    EXPECT_EQ(Gui(c, [](QWidget* w) { Press(w, 2); }), 0);
    EXPECT_EQ(std::memcmp(&c, &before, sizeof c), 0);
}

TEST_F(MondrelDialogs, SlidersEditsAndResetEditTheWorkingValues) {
    // Read from the top: method 8 (dither), pattern 0, outline 0x40, contrast 128, brightness 128.
    // The outline and contrast set here return in the word checked for the second call.
    MondrelParam m = Record(0x80408080);
    ASSERT_EQ(Gui(m,
                  [](QWidget* w) {
                      Type(w, 1275, "200");  // dither brightness
                      Choose(w, 1276, 1);    // OCR and back
                      EXPECT_FALSE(Ctl<QLineEdit>(w, 1275)->isEnabled());
                      Choose(w, 1276, 3);
                      // The typed value survives a change of method, because each method has its
                      // own set of working values.
                      EXPECT_EQ(Ctl<QLineEdit>(w, 1275)->text(), "200");
                      Choose(w, 1276, 2);  // forms
                      EXPECT_EQ(Ctl<QSlider>(w, 1323)->maximum(), 255);
                      EXPECT_EQ(Ctl<QLineEdit>(w, 1274)->text(), "24");
                      Type(w, 1277, "300");
                      // While typing goes on, the slider stops at its limit but the text stays as
                      // typed. Only leaving the field rewrites the text to 255.
                      EXPECT_EQ(Ctl<QSlider>(w, 1330)->value(), 255);
                      EXPECT_EQ(Ctl<QLineEdit>(w, 1277)->text(), "300");
                      LeaveEdit(w, 1277);
                      EXPECT_EQ(Ctl<QLineEdit>(w, 1277)->text(), "255");
                      Type(w, 1277, "0");
                      // The lower limit is 1, so a typed 0 moves the slider to 1. The page step of
                      // 8 then gives 9.
                      EXPECT_EQ(Ctl<QSlider>(w, 1330)->value(), 1);
                      Ctl<QSlider>(w, 1330)->triggerAction(QAbstractSlider::SliderPageStepAdd);
                      EXPECT_EQ(Ctl<QLineEdit>(w, 1277)->text(), "9");
                      Ctl<QSlider>(w, 1323)->triggerAction(QAbstractSlider::SliderSingleStepSub);
                      EXPECT_EQ(Ctl<QLineEdit>(w, 1274)->text(), "23");
                      Press(w, 3);  // RESET: the forms values only
                      EXPECT_EQ(Ctl<QLineEdit>(w, 1274)->text(), "24");
                      EXPECT_EQ(Ctl<QLineEdit>(w, 1277)->text(), "128");
                      Type(w, 1277, "77");
                      Press(w, 1);
                  }),
              1);
    // Forms word: sensitivity 24 is 0x18 in the second byte and threshold 77 is 0x4D in the
    // lowest, together 0x2000184D.
    EXPECT_EQ(m.thr, 0x20001800u | 77u);

    // The next call remembers the dither brightness set above; brightness
    // and contrast of 128 are stored as the HI-SPEED form.
    MondrelParam again = Record(0x20001880);
    ASSERT_EQ(Gui(again,
                  [](QWidget* w) {
                      Choose(w, 1276, 3);
                      // The first dialog was closed with OK while forms was chosen, yet the dither
                      // brightness is kept: OK stores the values of all methods, not only the
                      // current one.
                      EXPECT_EQ(Ctl<QLineEdit>(w, 1275)->text(), "200");
                      Type(w, 1275, "128");
                      Choose(w, 1279, 2);
                      Press(w, 1);
                  }),
              1);
    // Pattern 2 goes to bits 24 and up and outline 0x40 to the byte below. Contrast and brightness
    // are both 128, so their bytes are written as zero.
    EXPECT_EQ(again.thr, 0x82400000u);
    MondrelParam third = Record(0x10000000);
    ASSERT_EQ(Gui(third,
                  [](QWidget* w) {
                      Choose(w, 1276, 3);
                      EXPECT_EQ(Ctl<QComboBox>(w, 1279)->currentIndex(), 2);
                      // The zero bytes of the stored form must show as 128 again, not as 0.
                      EXPECT_EQ(Ctl<QLineEdit>(w, 1275)->text(), "128");
                      Press(w, 2);
                  }),
              0);
}

TEST_F(MondrelDialogs, OcrMethodCarriesTheNoiseWordAndNoFilter) {
    MondrelParam m = Record(0x10001203, 0x02330000, 0x0001001E);
    ASSERT_EQ(Gui(m,
                  [](QWidget* w) {
                      int noise = 0, smoothing = 0;
                      // Counting the checked buttons shows that the noise and smoothing buttons
                      // are exclusive within their own group, and that a choice in one does not
                      // clear the other.
                      for (int id = 1401; id <= 1405; ++id) noise += Ctl<QRadioButton>(w, id)->isChecked();
                      for (int id = 1407; id <= 1409; ++id) smoothing += Ctl<QRadioButton>(w, id)->isChecked();
                      EXPECT_EQ(noise, 1);
                      EXPECT_EQ(smoothing, 1);
                      // The low half of the noise word, 0x1E, selects button 1405, and the 1 in
                      // its high half selects 1408.
                      EXPECT_TRUE(Ctl<QRadioButton>(w, 1405)->isChecked());
                      EXPECT_TRUE(Ctl<QRadioButton>(w, 1408)->isChecked());
                      // In the OCR method this list shows bit 0x1000 of thr rather than the filter
                      // word, which is why flt comes back as 0 while thr comes back unchanged.
                      EXPECT_EQ(Ctl<QComboBox>(w, 1293)->currentIndex(), 1);  // the pen filter
                      EXPECT_EQ(Ctl<QComboBox>(w, 1283)->currentIndex(), 2);
                      Ctl<QRadioButton>(w, 1403)->click();
                      Ctl<QRadioButton>(w, 1409)->click();
                      Press(w, 1);
                  }),
              1);
    EXPECT_EQ(m.flt, 0u);
    EXPECT_EQ(m.thr, 0x10001203u);
    // Button 1409 puts 2 in the high half and button 1403 puts 4 in the low half.
    EXPECT_EQ(m.nrs, 0x20000u | 4u);
}

TEST_F(MondrelDialogs, TheDumpIsAppendedOnlyToAnExistingFile) {
    const std::string dir = plat::test::MakeTempDir("dump");
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // The dump is looked for by a relative name, so the test moves into a folder of its own. The
    // working directory belongs to the whole process and is set back after the dump is read.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    MondrelParam m = Record(0x20001880);
    ASSERT_EQ(Gui(m, [](QWidget* w) { Press(w, 1); }), 1);
    EXPECT_FALSE(std::filesystem::exists(dir + "/dmpdlg.txt"));
    // An empty file is enough to switch the dump on. The OK before it ran without the file and
    // must not have made one.
    plat::test::WriteFile(dir + "/dmpdlg.txt", "");
    ASSERT_EQ(Gui(m, [](QWidget* w) { Press(w, 1); }), 1);
    const std::string dump = plat::test::ReadFile(dir + "/dmpdlg.txt");
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_EQ(dump.substr(0, 1), "\n");
    EXPECT_NE(dump.find("*FORMTVQ   :0x00000020001880 <FLT :0000000000000000>\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find(" THRESHOLD :"), std::string::npos);
    // One line end opens the dump and six more follow, which shows that the second OK wrote a
    // single record.
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 7);
}

// The preset file: selected number, heading, then name and words per preset.
std::string PresetFile(int selected, const std::string& firstName, const char* firstWords) {
    std::string text = std::to_string(selected) + " IS SELECTED\nGMA FLT THR NRS\n" + firstName + "\n" + firstWords + "\n";
    // The words are read as hexadecimal, so 80 + i written in decimal digits gives thresholds 0x82
    // to 0x88. All the presets have to be present, since ReadPresets returns 0 when a name or a
    // word is missing.
    for (int i = 2; i <= 8; ++i) text += "Preset " + std::to_string(i) + "\n0 0 " + std::to_string(80 + i) + " 0\n";
    return text;
}

TEST_F(MondrelDialogs, PresetsAreOfferedDescribedAndStored) {
    const std::string file = plat::JoinPath(Lib().folder, "preset.txt");
    // Other tests write the same file beside the library copy, so it is removed to get the case
    // without presets whatever the test order.
    std::filesystem::remove(file);
    MondrelParam none = Record(0x80);
    EXPECT_EQ(Lib().presets(&none), 0);  // no preset file: no dialog

    // A dither preset with pattern 3 and outline 64 keeps only brightness
    // and contrast; its gamma number goes.
    plat::test::WriteFile(file, PresetFile(1, "Photo", "3 0 83401020 0"));
    MondrelParam m = Record(0x80, 0, 0);
    std::string description;
    WhenModal([&](QWidget* w) {
        EXPECT_FALSE(Ctl<QPushButton>(w, 1222)->isEnabled());  // no ENTRY without aux bit 31
        EXPECT_TRUE(Ctl<QRadioButton>(w, 1186)->isChecked());
        // The inner driver is armed before button 1203 is pressed, because that press does not
        // return until the detail dialog has closed.
        WhenModal(
            [&](QWidget* detail) {
                description = Ctl<QPlainTextEdit>(detail, 1211)->toPlainText().toStdString();
                // The corrected word is already shown here: 0x83401020 loses pattern 3 and outline
                // 0x40, and contrast 0x10 and brightness 0x20 remain.
                EXPECT_EQ(Ctl<QLabel>(detail, 1223)->text(), "0x80001020");
                EXPECT_EQ(Ctl<QLabel>(detail, 1220)->text(), "0x00000000");
                Press(detail, 1);
                Press(w, 1);
            },
            w);
        Press(w, 1203);
    });
    ASSERT_EQ(Lib().presets(&m), 1);
    EXPECT_EQ(m.gma, 0u);
    EXPECT_EQ(m.thr, 0x80001020u);
    EXPECT_EQ(m.ctl, 0x80000000u);
    EXPECT_EQ(m.aux, 0u);
    EXPECT_NE(description.find("<< DITHER >>"), std::string::npos) << description;
    EXPECT_NE(description.find(" + HALFTONE = DITHER 0"), std::string::npos) << description;
    EXPECT_NE(description.find(" + CONTRAST = 16"), std::string::npos) << description;
    EXPECT_NE(description.find(" + BRIGHTNESS = 32"), std::string::npos) << description;
    const std::string written = plat::test::ReadFile(file);
    EXPECT_EQ(written.substr(0, 13), "1 IS SELECTED");
    // OK also writes the corrected word back to the file, so the old one must be gone from it.
    EXPECT_NE(written.find("80001020"), std::string::npos) << written;
    EXPECT_EQ(written.find("83401020"), std::string::npos);

    // ENTRY confirmed, then CANCEL: the file keeps its contents.
    MondrelParam entry = Record(0x20001880);
    // Bit 31 of aux is what enables the ENTRY button, which was disabled in the first half of this
    // test.
    entry.aux = 0x80000000u;
    // The answer is queued before the dialog runs, because the headless message box takes it as
    // soon as the question comes up.
    plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
    WhenModal([&](QWidget* w) {
        EXPECT_TRUE(Ctl<QPushButton>(w, 1222)->isEnabled());
        Ctl<QRadioButton>(w, 1187)->click();
        WhenModal(
            [&](QWidget* detail) {
                Press(detail, 1);
                // Once the question is answered, the preset takes the entry.
                QTimer::singleShot(0, w, [w] {
                    EXPECT_EQ(Ctl<QLineEdit>(w, 1205)->text(), "ENTRY");
                    Press(w, 2);
                });
            },
            w);
        Press(w, 1222);
    });
    EXPECT_EQ(Lib().presets(&entry), 0);
    // The new name ENTRY was already in the field when CANCEL was pressed, so this shows that
    // entries reach the file only through OK.
    EXPECT_EQ(plat::test::ReadFile(file), written);
    ASSERT_EQ(plat::ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(plat::ShownMessageBoxes()[0].text, "ENTRY No.2 ?");
}

// Names are stored cut to 127 bytes of the field, a name of characters of
// more than one byte cut before a character that would not fit whole.
TEST_F(MondrelDialogs, PresetNamesAreCutToTheirField) {
    const std::string file = plat::JoinPath(Lib().folder, "preset.txt");
    plat::test::WriteFile(file, PresetFile(1, "First", "0 0 80 0"));
    WhenModal([&](QWidget* w) {
        Ctl<QLineEdit>(w, 1204)->setText(QString(128, QLatin1Char('x')));
        // These 64 characters take 128 bytes. A plain cut at 127 would split the last one, so 63
        // characters, 126 bytes, are expected.
        Ctl<QLineEdit>(w, 1205)->setText(QString(64, QChar(0x00E9)));  // two bytes each in UTF-8
        Press(w, 1);
    });
    MondrelParam m = Record(0x80);
    ASSERT_EQ(Lib().presets(&m), 1);
    const std::string written = plat::test::ReadFile(file);
    // The line ends on both sides make the match exact: a name kept at 128 characters would not be
    // found.
    EXPECT_NE(written.find("\n" + std::string(127, 'x') + "\n"), std::string::npos) << written;
    std::string kept;
    for (int i = 0; i < 63; ++i) kept += "\xC3\xA9";
    EXPECT_NE(written.find("\n" + kept + "\n"), std::string::npos) << written;
}

TEST_F(MondrelDialogs, AMedianFilterSurvivesUntilItsListIsTouched) {
    // Both passes open the same record and differ only in whether the list gets the focus before
    // OK.
    for (bool touch : {false, true}) {
        MondrelParam m = Record(0x20001880, 0x03330000);
        ASSERT_EQ(Gui(m,
                      [touch](QWidget* w) {
                          // The filter word 0x03330000 has no entry among the four offered, so the
                          // list opens with nothing selected.
                          EXPECT_EQ(Ctl<QComboBox>(w, 1293)->currentIndex(), -1);
                          EXPECT_EQ(Ctl<QComboBox>(w, 1293)->count(), 4);  // median is not offered
                          if (touch) {  // the list takes the focus: a notification with nothing selected
                              QFocusEvent focus(QEvent::FocusIn);
                              QApplication::sendEvent(Ctl<QComboBox>(w, 1293), &focus);
                          }
                          Press(w, 1);
                      }),
                  1);
        // An untouched list leaves the filter word as it came. Once notified, the dialog takes the
        // empty selection as no filter and the word becomes 0.
        EXPECT_EQ(m.flt, touch ? 0u : 0x03330000u) << touch;
    }
}

TEST_F(MondrelDialogs, PresetDetailsDescribeTheWords) {
    const std::string file = plat::JoinPath(Lib().folder, "preset.txt");
    // The first preset has zero contrast and brightness bytes, the HI-SPEED form. The second is an
    // OCR preset with a filter word, which that method does not carry.
    std::string text = "1 IS SELECTED\nGMA FLT THR NRS\nHi speed\n0 0 80000000 0\nOcr\n0 02330000 10000000 1001E\n";
    for (int i = 3; i <= 8; ++i) text += "Preset " + std::to_string(i) + "\n0 0 80 0\n";
    plat::test::WriteFile(file, text);
    std::string details[2];
    MondrelParam m = Record(0x80);
    WhenModal([&](QWidget* w) {
        // The first preset's detail, then the second's.
        WhenModal(
            [&](QWidget* first) {
                details[0] = Ctl<QPlainTextEdit>(first, 1211)->toPlainText().toStdString();
                Press(first, 1);
                // The next step is posted to the event loop, so that the first detail dialog can
                // close and the press on 1203 can return before 1203 is pressed again.
                QTimer::singleShot(0, w, [&, w] {
                    // Moves the choice to the second preset. The later OK therefore returns that
                    // preset's words and stores 2 as the selected number.
                    Ctl<QRadioButton>(w, 1187)->click();
                    WhenModal(
                        [&](QWidget* second) {
                            details[1] = Ctl<QPlainTextEdit>(second, 1211)->toPlainText().toStdString();
                            Press(second, 1);
                            // OK is posted for the same reason: the second detail dialog has to
                            // unwind before its parent closes.
                            QTimer::singleShot(0, w, [w] { Press(w, 1); });
                        },
                        w);
                    Press(w, 1203);
                });
            },
            w);
        Press(w, 1203);
    });
    ASSERT_EQ(Lib().presets(&m), 1);
    EXPECT_EQ(m.thr, 0x10000000u);  // the second preset was chosen
    EXPECT_EQ(m.flt, 0u);
    EXPECT_EQ(m.nrs, 0x1001Eu);
    // A zero byte is described as it is stored, with the value it stands for beside it.
    EXPECT_NE(details[0].find(" + CONTRAST = 0 (DEFAULT:128)"), std::string::npos) << details[0];
    EXPECT_NE(details[0].find(" + BRIGHTNESS = 0 (DEFAULT:128)"), std::string::npos) << details[0];
    EXPECT_NE(details[0].find("HI-SPEED"), std::string::npos) << details[0];
    EXPECT_NE(details[1].find(" + SMOOTHING = OCR"), std::string::npos) << details[1];
    // 0x1E has bits 1 to 4 set, one for each of the four sizes named. The 1 in the high half gives
    // the smoothing line above.
    EXPECT_NE(details[1].find(" + NOISE REMOVAL = 5x5 4x4 3x3 2x2 "), std::string::npos) << details[1];
    EXPECT_EQ(details[1].find("FILTER\r"), std::string::npos) << details[1];
    EXPECT_NE(plat::test::ReadFile(file).find("2 IS SELECTED"), std::string::npos);
}

TEST_F(MondrelDialogs, PresetsWithoutAKnownMethodAreCorrected) {
    const std::string file = plat::JoinPath(Lib().folder, "preset.txt");
    // Method digit 5 belongs to no known method. The preset is replaced by fixed threshold 0x80
    // and its name by a notice, whose spelling must match the library's text exactly.
    plat::test::WriteFile(file, PresetFile(1, "Broken", "0 0 50000000 0"));
    MondrelParam m = Record(0x80);
    WhenModal([](QWidget* w) {
        EXPECT_EQ(Ctl<QLineEdit>(w, 1204)->text(), "! UNRECOVERBLE PARAMETER CORRECTED ");
        Ctl<QLineEdit>(w, 1206)->setText(QString(128, QLatin1Char('n')));
        Press(w, 1);
    });
    ASSERT_EQ(Lib().presets(&m), 1);
    EXPECT_EQ(m.thr, 0x80u);
    const std::string written = plat::test::ReadFile(file);
    EXPECT_NE(written.find(std::string(127, 'n') + "\n"), std::string::npos);
    // The search above would also match the end of a longer name, so this one rules out that all
    // 128 characters were kept.
    EXPECT_EQ(written.find(std::string(128, 'n')), std::string::npos);
}

// The windows as a person sees them (pictures under Xvfb).
TEST_F(MondrelDialogs, Screenshots) {
    MondrelParam m = Record(0x80408080);
    Gui(m, [](QWidget* w) {
        plat::test::TakeWindowShot(w, "mondrel_settings_dither");
        Press(w, 2);
    });
    // The Japanese template needs the fallback fonts of a real display
    // (their matching keeps caches the leak check counts): only there.
    if (std::getenv("KORVANE_SCREENSHOT_DIR")) {
        MondrelParam ja = Record(0x10000000);
        // Bit 0x100 of aux asks for the Japanese template, which the title and the OK button then
        // confirm.
        ja.aux = 0x100;
        Gui(ja, [](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "<<< 画像処理 >>>");
            EXPECT_EQ(Ctl<QPushButton>(w, 1)->text(), "了解");
            plat::test::TakeWindowShot(w, "mondrel_settings_ocr_japanese");
            Press(w, 2);
        });
    }
    const std::string file = plat::JoinPath(Lib().folder, "preset.txt");
    plat::test::WriteFile(file, PresetFile(1, "Photo", "0 0 A0C01020 0"));
    MondrelParam p = Record(0x80);
    WhenModal([](QWidget* w) {
        // The picture is taken before the detail dialog is opened, so that nothing covers the
        // presets window.
        plat::test::TakeWindowShot(w, "mondrel_presets");
        WhenModal(
            [w](QWidget* detail) {
                plat::test::TakeWindowShot(detail, "mondrel_preset_detail");
                Press(detail, 1);
                Press(w, 2);
            },
            w);
        Press(w, 1203);
    });
    Lib().presets(&p);
    SUCCEED();
}

}  // namespace
