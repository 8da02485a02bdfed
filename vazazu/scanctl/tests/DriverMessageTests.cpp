// scanctl's messages: the code suffix of every (detail, message) pair, the
// boxes of protocol faults through DS_Entry, the suppression list, the
// automatic close, right-to-left boxes and the error box with the imprinter
// counter, driven offscreen.
#include "vazazu/scanctl/dialogs/ConfigDlg.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/dialogs/ErrorWithCounterDlg.h"
#include "vazazu/scanctl/dialogs/MaintenanceDialog.h"
#include "vazazu/scanctl/dialogs/MessageCodes.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/scan/DeviceErrorReport.h"
#include "vazazu/scanctl/scan/ImprinterRoutines.h"
#include "vazazu/scanctl/settings/SettingsFiles.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"
#include "vazazu/scanctl/tests/ScanctlSession.h"

#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/WindowShot.h"
#include "platform/ui/HtmlHelp.h"
#include "platform/testsupport/WindowScreenshot.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>

namespace {

using scanctltest::ScanctlSession;

TEST(DriverMessages, CodeSuffixOfEachPair) {
    // Neither number is enough alone: message 50 has a code with detail 127 but none with detail
    // 0. Two pairs may share a code, as 126/49 and 0/4432 do with DS50012. A suffix brings its own
    // leading space, so it can be appended directly to a text.
    struct Case {
        uint32_t detail, message;
        const char* suffix;
    } const cases[] = {
        {0, 4001, " (Code: DS00002)"},   {127, 50, " (Code: DS50022)"}, {0, 4376, ""},
        {120, 35, ""},                   {0, 4493, " (Code: DS32006)"}, {126, 49, " (Code: DS50012)"},
        {0, 4432, " (Code: DS50012)"},   {128, 94, " (Code: DS50194)"}, {0, 50, ""},
        {0, 0xFFFF, ""},                 {0, 4003, " (Code: DS31001)"},
    };
    for (const Case& c : cases) EXPECT_EQ(GetDsCodeSuffix(c.detail, c.message), c.suffix) << c.detail << "/" << c.message;

    // 368 rows before the end row, no pair twice.
    std::set<std::pair<int, int>> pairs;
    int rows = 0;
    // The row with message id 0xFFFF ends the table, which is why looking up 0xFFFF above gives no
    // suffix. A repeated pair would leave the set smaller than the row count.
    for (const MessageCodeRow* r = MessageCodeTable; r->messageId != 0xFFFF; ++r, ++rows)
        pairs.insert({r->messageId, r->detailKey});
    EXPECT_EQ(rows, 368);
    EXPECT_EQ(pairs.size(), 368u);
}

// The answer is 1 when the message is to be shown. The digits after "DS" are looked up together
// with a following semicolon, so "41004;42001" does not suppress 42001. A text without a code is
// shown whatever the list holds, and the code may stand anywhere in the text.
TEST(DriverMessages, SuppressionListNeedsEachCodeFollowedByASemicolon) {
    const char* text = "Paper jammed. (Code: DS42001)";
    struct Case {
        const char* list;
        const char* text;
        int shown;
    } const cases[] = {
        {"41004;42001;", text, 0},
        {"41004;42001", text, 1},  // the last code lacks its ";"
        {"42001;", text, 0},
        {"", text, 1},
        {"41004;42001;", "No code here", 1},
        {"00001;", "Code: DS00001 at the start", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(IsMessageCodeShown(c.list, c.text), c.shown) << c.list << " / " << c.text;
    // A null list stands for the one in the source options. It is emptied afterwards, as it is
    // shared and would keep that code's messages from later tests.
    std::strcpy(SourceOptions().NotDisplayErrorNumbers, "42001;");
    EXPECT_EQ(IsMessageCodeShown(nullptr, text), 0);
    SourceOptions().NotDisplayErrorNumbers[0] = '\0';
}

TEST(DriverMessages, RightToLeftBoxesForArabic) {
    const char* saved = std::getenv("LC_ALL");
    // The text is copied because setenv may invalidate the pointer from getenv. After the loop,
    // saved serves just to tell whether the variable was set at all.
    const std::string keep = saved ? saved : "";
    for (const char* locale : {"ar_EG.UTF-8", "ar_SA", "en_US.UTF-8"}) {
        setenv("LC_ALL", locale, 1);
        // Both Arabic names must count, with and without an encoding suffix; the first letter is
        // enough to tell them from the English one in this list.
        EXPECT_EQ(GetRtlMessageBoxFlags(), locale[0] == 'a' ? 0x180000u : 0u) << locale;
    }
    if (saved) setenv("LC_ALL", keep.c_str(), 1); else unsetenv("LC_ALL");
}

// An unanswered box closes after ErrMsgShowTime x 10 ms and answers IDABORT.
// A model's display name; an index the table lacks keeps the last name.
TEST(DriverMessages, ModelNamesByIndexKeepTheLastNameForUnknownIndexes) {
    // The order matters: 16 loads a name, the unknown 5 must repeat it, and 0 then replaces it.
    // Asking for 5 first would depend on whatever name was loaded before.
    EXPECT_EQ(LoadStringForId(16), "SIMSCAN RK100");
    EXPECT_EQ(LoadStringForId(5), "SIMSCAN RK100");
    EXPECT_EQ(LoadStringForId(0), "SIMSCAN DX100");
}

TEST(DriverMessages, AnUnansweredBoxClosesWithAbort) {
    plat::SetMessageBoxHeadless(true);
    // The headless wait of 20 seconds is far longer than the 50 ms that ErrMsgShowTime 5 stands
    // for. An answer within 10 seconds therefore comes from the automatic close and not from the
    // end of the wait.
    plat::SetHeadlessMessageBoxWait(20000);
    WorkingParam.OutErrorMsg = 1;
    SourceOptions().ErrMsgShowTime = 5;
    const uint64_t start = plat::GetTickCount64();
    EXPECT_EQ(ShowErrorMessageBox(4001, nullptr), plat::IDABORT);
    EXPECT_LT(plat::GetTickCount64() - start, 10000u);
    // These settings are shared by the whole process; left as they are, later boxes would also
    // wait or close by themselves.
    SourceOptions().ErrMsgShowTime = 0;
    plat::SetHeadlessMessageBoxWait(0);
    WorkingParam.OutErrorMsg = 0;
    EXPECT_EQ(ShowErrorMessageBox(4001, nullptr), plat::IDOK);  // switched off: as if confirmed
}

// Adds nothing to ScanctlSession but a suite name of its own; the session, the identity and the
// calls through the entry point come from the base.
class DriverMessagesThroughEntry : public ScanctlSession {};

// Protocol faults show the fault text, the condition text and the code of
// the pair, captioned "Drevin IP"; DvnipOutErrorMsg=0 shows none.
TEST_F(DriverMessagesThroughEntry, ProtocolFaultsShowTheirConditionAndCode) {
    // The variable could be set in the environment of the run and would then hide the boxes this
    // test counts.
    unsetenv("DvnipOutErrorMsg");
    ASSERT_TRUE(OpenSession(7, nullptr));
    // Boxes recorded while the session opened are dropped, so the count below covers the refused
    // call alone.
    plat::ClearShownMessageBoxes();
    // A copy of the identity in use. The session above already holds the source open, so this
    // second open must be refused.
    TW_IDENTITY second = ds;
    EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &second), TWRC_FAILURE);
    auto boxes = plat::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Drevin IP");
    EXPECT_EQ(boxes[0].text, "A general fault of the MSG_OPENDS response. (Internally)\n"
                             "There has been a sharing violation. Twain source may be in use.  (Code: DS50171)");
    // Masking with the two expected bits leaves room for others in the type, such as the
    // right-to-left flags.
    EXPECT_EQ(boxes[0].type & (plat::MB_ICONWARNING | plat::MB_TOPMOST), plat::MB_ICONWARNING | plat::MB_TOPMOST);
    CloseSession();

    // A close in state 3 and a condition without a text.
    plat::ClearShownMessageBoxes();
    EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &ds), TWRC_FAILURE);
    // Condition 7 has no text and the pair has no code, so the box holds the fault text and its
    // line break and nothing after them.
    ShowMessageById(50, 7);
    boxes = plat::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "A general fault of the MSG_CLOSEDS response. (Internally)\n"
                             "An invalid procedure of DG DAT MSG is specified. (Code: DS50185)");
    EXPECT_EQ(boxes[1].text, "A general fault of the DAT_IMAGEMEMXFER response. (Internally)\n");

    // Set before the session opens, so the opening already runs with messages off. The same
    // refused call as above must still fail; it just does so without a box.
    setenv("DvnipOutErrorMsg", "0", 1);
    ASSERT_TRUE(OpenSession(7, nullptr));
    plat::ClearShownMessageBoxes();
    EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &second), TWRC_FAILURE);
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());
    CloseSession();
    unsetenv("DvnipOutErrorMsg");
}

// The language resource library of the user's language beside scanctl
// gives the texts it has, the module's own texts the rest: a protocol
// fault's box shows the library's fault and condition texts under the
// module's caption (the library has no caption), and the string cache that
// the opening fills holds the library's condition text. Without the library
// the module's own texts come back.
TEST_F(DriverMessagesThroughEntry, TheLanguageLibraryGivesTheTextsItHas) {
    unsetenv("DvnipOutErrorMsg");
    // The folder mirrors the module's own through links and adds the language library. The real
    // folder stays without one and so serves as the second case.
    const std::string folder = plat::test::MakeTempDir("langmodule");
    for (const auto& e : std::filesystem::directory_iterator(SCANCTL_BIN_DIR))
        std::filesystem::create_symlink(e.path(), folder + "/" + e.path().filename().string());
    std::filesystem::copy_file(SCANCTL_TEST_LANGUAGE_LIB, folder + "/KVRTW0411.so");
    // The locale matches the 0411 in the library's file name, the Japanese language id. The
    // library's texts are German, so they cannot be confused with the module's English ones.
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    struct Case {
        const char* folder;
        const char* fault;
        const char* condition;
    };
    const Case cases[] = {
        {folder.c_str(), "Allgemeiner Fehler der Antwort auf DAT_IMAGENATIVEXFER. (Intern)",
         "Eine unzul\xC3\xA4ssige Folge von DG DAT MSG wurde angegeben."},
        // The module's own table has no text for the native transfer's fault.
        {SCANCTL_BIN_DIR, "", "An invalid procedure of DG DAT MSG is specified."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        ASSERT_TRUE(OpenSession(7, nullptr, 0, c.folder));
        // Comparing the C string with the std::string compares contents, so this expects a loaded
        // library in the first case and none in the second.
        EXPECT_EQ(LanguageLibrary != nullptr, c.folder == folder);
        plat::ClearShownMessageBoxes();
        void* handle = nullptr;
        // TWAIN allows an image transfer once the source has reported one ready, which is state 6.
        // In state 4 the call is out of sequence and gives the condition text expected below.
        EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_FAILURE);  // state 4
        const auto boxes = plat::ShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Drevin IP");
        // The line break is there even when the fault text is empty, so in the second case the box
        // text begins with it. The code belongs to the pair and not to a text, so it is the same
        // in both languages.
        EXPECT_EQ(boxes[0].text, std::string(c.fault) + "\n" + c.condition + " (Code: DS50032)");
        EXPECT_EQ(GetCachedString(128), c.condition);
        // This text is the module's in both cases, so one cache can hold texts from the library
        // beside texts from the module.
        EXPECT_EQ(GetCachedString(127), "An invalid value is specified.");
        CloseSession();
    }
    // The library is let go before the folder holding its file is removed.
    FreeLanguageResourceDll();
    unsetenv("LC_ALL");
    std::filesystem::remove_all(folder);
}

// The opening clears the side-selected imprinter option and the long-page
// overscan allowance and takes the free tone end points from the model.
TEST_F(DriverMessagesThroughEntry, OpeningSetsTheEntryFlagsForTheDialogs) {
    // Each flag starts with a value the opening must change: 1 for the two that are cleared and -1
    // for the one that ends as 0 or 1. A flag the opening missed would keep its start value and
    // fail.
    SideSelectedImprinterOption = LongPageOverscanAllowance = 1;
    ToneEndpointsFree = -1;
    ASSERT_TRUE(OpenSession(7, nullptr));
    EXPECT_EQ(SideSelectedImprinterOption, 0);
    EXPECT_EQ(LongPageOverscanAllowance, 0);
    EXPECT_EQ(ToneEndpointsFree, (CurrentModelRecord.ToneFlags & 0x800000) != 0 ? 1 : 0);
    CloseSession();
}

// Device-error reporting offers the counter box in place of its retry box
// while an imprinter with a counter is in use (the device answers its
// counter); RETRY makes the entered value the counter of the next scan.
// Without the imprinter the plain box shows.
TEST_F(DriverMessagesThroughEntry, DeviceErrorsWithAnImprinterCounterOfferTheCounterBox) {
    unsetenv("DvnipOutErrorMsg");
    ASSERT_TRUE(OpenSession(7, nullptr));
    ASSERT_EQ(scanctltest::SimControl("pages generated 2"), 0);  // the counter reads 0
    // The session filled both records for the simulated model. They are altered below to pretend
    // that an imprinter is fitted, so copies are kept for the end of the test.
    const ScannerTableEntry savedModel = CurrentModelRecord;
    const ImprinterWords savedImprinter = Imprinter();
    // The model record holds a pointer to this list, hence static storage.
    static const DWORD kFunctions[] = {1, 0x80000035};
    CurrentModelRecord.ExtendedFunctions = kFunctions;
    CurrentModelRecord.ImprinterSupport = 1;
    Imprinter().Enabled = 1;
    // The doubled percent sign passes through snprintf as one, so the stored template is
    // "No.%04ud".
    std::snprintf(Imprinter().Template, sizeof Imprinter().Template, "No.%%04ud");
    // Differs on purpose from the 0 the device answers, so the box shows which of the two it
    // starts from.
    Imprinter().CurrentCounter = 17;
    FrontSideStore.param.OutErrorMsg = 1;
    // The box must be a real window here, since the timer below works its controls. In headless
    // mode it would just be recorded.
    plat::SetMessageBoxHeadless(false);
    plat::SetMessageBoxShowOffscreen(true);
    ASSERT_TRUE(plat::PrepareWidgetThread());

    QString shown, text;
    // ShowDeviceError blocks until the box is answered, so the work is queued first and runs
    // inside the box's own event loop. The box is created within that call and no object for it is
    // at hand, so it is found by name among the top-level windows.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QDialog*>(w);
            if (!d || d->objectName() != "dlg828" || !d->isVisible()) continue;
            shown = d->findChild<QLineEdit*>("ctl1336")->text();
            text = d->findChild<QPlainTextEdit*>("ctl1337")->toPlainText();
            plat::test::SaveWindowScreenshot(*d, "scanctl_error_with_counter_828");
            d->findChild<QLineEdit*>("ctl1336")->setText("42");
            d->findChild<QPushButton*>("ctl4")->click();
        }
    });
    ShowDeviceError(0xFFFF, nullptr, 0, 0, 0);
    // The call hands back the status it was given, 15, and not the button; the user's answer is
    // kept in ErrorReportMemory.
    EXPECT_EQ(ShowDeviceError(15, nullptr, 0, 0, 1), 15);
    // The counter read from the device, not the 17 held in the imprinter record.
    EXPECT_EQ(shown, "0");
    EXPECT_EQ(text.toStdString(), GetStatusText(15));
    EXPECT_EQ(ErrorReportMemory().lastAnswer, plat::IDRETRY);
    // RETRY replaces the stored 17 with the 42 typed in, so the next scan counts on from the
    // user's value.
    EXPECT_EQ(Imprinter().CurrentCounter, 42u);

    // The endorser off: the plain retry box.
    plat::SetMessageBoxShowOffscreen(false);
    // The plain box needs no driving, so it is recorded headless and its type read afterwards.
    plat::SetMessageBoxHeadless(true);
    // The single change to the setup above, so the different box below is due to the imprinter
    // being off.
    Imprinter().Enabled = 0;
    ShowDeviceError(0xFFFF, nullptr, 0, 0, 0);
    plat::ClearShownMessageBoxes();
    ShowDeviceError(15, nullptr, 0, 0, 1);
    ASSERT_EQ(plat::ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(plat::ShownMessageBoxes()[0].type & plat::MB_TYPEMASK, plat::MB_RETRYCANCEL);
    ShowDeviceError(0xFFFF, nullptr, 0, 0, 0);
    // Put back before the session closes, so that closing works with the model and imprinter
    // records it was opened with.
    CurrentModelRecord = savedModel;
    Imprinter() = savedImprinter;
    CloseSession();
}

// Runs the counter box offscreen; `drive` acts on it once it is up.
int RunCounterBox(CErrorWithCounterDlg& box, const std::function<void(QDialog&)>& drive) {
    // Queued before DoModal, which blocks, so it runs once the box has its event loop. The
    // captures by reference hold because this function does not return before the box ends.
    // `drive` has to end the box itself; nothing here closes it.
    QTimer::singleShot(0, [&] {
        if (QDialog* d = box.Window()) drive(*d);
    });
    return box.DoModal();
}

// Runs the counter box on its own, without a session or a device. Warnings are recorded rather
// than shown, and OutErrorMsg is 1 because a refused value is recognised by its warning.
class ErrorWithCounterBox : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
        WorkingParam.OutErrorMsg = 1;
    }
    static QLineEdit* Edit(QDialog& d) { return d.findChild<QLineEdit*>("ctl1336"); }
    static void Press(QDialog& d, const char* name) { d.findChild<QPushButton*>(name)->click(); }
};

TEST_F(ErrorWithCounterBox, RetryTakesAValidCounterAndRefusesOthers) {
    // The last two arguments are the maximum and the starting counter. The field takes as many
    // characters as the maximum has digits, so 9999 gives 4.
    CErrorWithCounterDlg box(nullptr, "Paper jam", IDI_ERROR, true, 9999, 17);
    int maxLength = 0;
    QString shown, afterTyping;
    std::vector<std::string> warnings;
    const int result = RunCounterBox(box, [&](QDialog& d) {
        QLineEdit* edit = Edit(d);
        shown = edit->text();
        maxLength = edit->maxLength();
        edit->clear();
        // insert adds text at the cursor as typing does and respects the maximum length, so
        // "10000" is cut to "1000".
        edit->insert("10000");  // a fifth digit does not fit
        afterTyping = edit->text();
        edit->clear();
        Press(d, "ctl4");  // empty: 4001, stays open
        // Copied before the second press, so the list holds what the empty field caused and
        // nothing from the accepted value.
        for (const auto& b : plat::ShownMessageBoxes()) warnings.push_back(b.text);
        edit->setText("1234");
        Press(d, "ctl4");
    });
    // The result is the number of the pressed button, 4 for RETRY.
    EXPECT_EQ(result, 4);
    EXPECT_EQ(box.CounterValue(), 1234u);
    EXPECT_EQ(shown, "17");
    EXPECT_EQ(maxLength, 4);
    EXPECT_EQ(afterTyping, "1000");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "The input value is outside the range. (Code: DS00002)");
}

TEST_F(ErrorWithCounterBox, AValueAboveTheMaximumIsRefused) {
    // 501 has as many digits as the maximum of 500, so the field accepts it and the refusal has to
    // come from the range check on RETRY. Its message is not the one for an empty field.
    CErrorWithCounterDlg box(nullptr, "Paper jam", IDI_ERROR, true, 500, 1);
    std::string warning;
    const int result = RunCounterBox(box, [&](QDialog& d) {
        Edit(d)->setText("501");
        Press(d, "ctl4");
        // Asking for the last of no boxes would be undefined, so a missing warning is turned into
        // an empty text that fails the check below.
        warning = plat::ShownMessageBoxes().empty() ? "" : plat::ShownMessageBoxes().back().text;
        Press(d, "ctl2");
    });
    EXPECT_EQ(result, plat::IDCANCEL);
    EXPECT_EQ(warning, "Input value is not acceptable. (Code: DS00001)");
    // Cancelling leaves the starting value; the refused 501 must not have been stored.
    EXPECT_EQ(box.CounterValue(), 1u);
}

TEST_F(ErrorWithCounterBox, WithoutACounterTheFieldIsHiddenAndRetryEndsAtOnce) {
    // Either condition is enough to drop the counter: the flag off with a valid maximum, or the
    // flag on with a maximum of 0.
    for (const auto& [enabled, maximum] : {std::pair{false, 9999u}, std::pair{true, 0u}}) {
        CErrorWithCounterDlg box(nullptr, "Cover open", IDI_ERROR, enabled, maximum, 5);
        bool hidden = false;
        QString text;
        const int result = RunCounterBox(box, [&](QDialog& d) {
            // isHidden tells whether the control itself was hidden, independent of whether its
            // window is on screen.
            hidden = d.findChild<QLineEdit*>("ctl1336")->isHidden() && d.findChild<QLabel*>("ctl1335")->isHidden();
            text = d.windowTitle();
            Press(d, "ctl4");
        });
        EXPECT_TRUE(hidden);
        EXPECT_EQ(text, "Drevin IP");
        // RETRY ends the box at the first press, although no counter was entered or checked.
        EXPECT_EQ(result, 4);
    }
}

// The consumable-replacement warning, shown offscreen and driven as a user
// would; `drive` acts on it once it is up.
class MaintenanceWarning : public ::testing::Test {
protected:
    // The tests act on the dialog's controls, so it has to be a real window, drawn offscreen, and
    // not a recorded box.
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        plat::SetMessageBoxHeadless(false);
        plat::SetMessageBoxShowOffscreen(true);
        plat::ClearShownMessageBoxes();
    }
    void TearDown() override {
        plat::SetMessageBoxShowOffscreen(false);
        plat::SetMessageBoxHeadless(false);
    }
    // The caller makes the dialog object and sets its fields first, as ShowMaintenanceDialog works
    // on that object and the timer asks it for its window. An autoCloseMs of 0 leaves the ending
    // to `drive`.
    static DWORD Run(CMtncDlg& dialog, DWORD sheets, int autoCloseMs, int mode, const std::function<void(QDialog&)>& drive,
                     WORD messageId = 4416) {
        QTimer::singleShot(0, [&] {
            if (QDialog* d = dialog.Window()) drive(*d);
        });
        return ShowMaintenanceDialog("Replace the pad.", dialog, sheets, autoCloseMs, "", mode, messageId);
    }
    static QCheckBox* Box(QDialog& d, int id) { return d.findChild<QCheckBox*>(QString("ctl%1").arg(id)); }
    static void Press(QDialog& d, int id) { d.findChild<QPushButton*>(QString("ctl%1").arg(id))->click(); }
};

TEST_F(MaintenanceWarning, ReminderStartsMarkedAndIgnoreAnswersRemindLater) {
    CMtncDlg dialog(nullptr);
    QString remindText, message, caption;
    bool remindChecked = false;
    const DWORD answer = Run(dialog, 500, 0, 0, [&](QDialog& d) {
        remindText = Box(d, kCtlMtncRemind)->text();
        remindChecked = Box(d, kCtlMtncRemind)->isChecked();
        message = d.findChild<QLabel*>("ctl2134")->text();
        caption = d.windowTitle();
        plat::test::TakeWindowShot(&d, "scanctl_consumable_warning");
        Press(d, kCtlMtncIgnore);
    });
    // The answer packs two words. The high word is the choice of the check boxes: 1 for remind
    // again, 2 for do not show, 0 for none. The low word is the button: 1 for ignore and 2 for
    // cancel.
    EXPECT_EQ(answer, 0x00010001u);
    EXPECT_TRUE(remindChecked);
    EXPECT_EQ(remindText, "&Remind again after scanning 500 sheets");
    EXPECT_EQ(message, "Replace the pad.");
    EXPECT_EQ(caption, "Drevin IP");
}

TEST_F(MaintenanceWarning, DoNotShowDisablesTheReminderAndWinsOverIt) {
    CMtncDlg dialog(nullptr);
    bool reminderEnabled = true;
    const DWORD answer = Run(dialog, 100, 0, 0, [&](QDialog& d) {
        // The reminder starts marked, so both boxes are marked at this point. The high word of the
        // answer must be 2 and not 1.
        Box(d, kCtlMtncDoNotShow)->click();
        reminderEnabled = Box(d, kCtlMtncRemind)->isEnabled();
        Press(d, kCtlMtncCancel);
    });
    EXPECT_FALSE(reminderEnabled);
    EXPECT_EQ(answer, 0x00020002u);  // never again, and the job ends
}

TEST_F(MaintenanceWarning, CheckBoxModeOneHidesBothBoxesAndAnswersNoChoice) {
    CMtncDlg dialog(nullptr);
    bool hidden = false;
    // Mode 1 is the fourth argument. The reminder would otherwise start marked and put 1 in the
    // high word, so the 0 there shows that a hidden box does not count.
    const DWORD answer = Run(dialog, 100, 0, 1, [&](QDialog& d) {
        hidden = Box(d, kCtlMtncDoNotShow)->isHidden() && Box(d, kCtlMtncRemind)->isHidden();
        Box(d, kCtlMtncDoNotShow)->setChecked(true);  // not on screen: no effect on the answer
        Box(d, kCtlMtncDoNotShow)->setChecked(false);
        Press(d, kCtlMtncIgnore);
    });
    EXPECT_TRUE(hidden);
    EXPECT_EQ(answer, 0x00000001u);
}

TEST_F(MaintenanceWarning, AnUnattendedWarningEndsAsIgnoreAndTheInkReminderOffersTheNextDay) {
    CMtncDlg dialog(nullptr);
    // Set before the dialog is shown, as the reminder's wording is read once the window is up. A
    // number of sheets plays no part in this text, and 0 is passed.
    dialog.inkReminder = 1;
    QString remindText;
    // `drive` reads the wording and presses nothing, so the dialog ends by its 20 ms limit. The
    // low word alone is compared, leaving the check box half of the answer open.
    const DWORD answer = Run(dialog, 0, 20, 0, [&](QDialog& d) { remindText = Box(d, kCtlMtncRemind)->text(); }, 4426);
    EXPECT_EQ(answer & 0xFFFF, 1u);
    EXPECT_EQ(remindText, "Display the warning again on the following day");
}

// Help opens the topic of the message in the program folder that onxDCmn
// names (a copy of the library in the parent of scanctl's folder); without
// the library nothing opens.
TEST_F(MaintenanceWarning, HelpOpensTheMessagesTopicInTheProgramFolder) {
    namespace fs = std::filesystem;
    plat::SetMessageBoxShowOffscreen(false);
    plat::SetMessageBoxHeadless(true);  // help files are only checked and recorded
    const std::string root = plat::test::MakeTempDir("mtnchelp");
    // OnHelp is given the scanctl folder and looks in its parent, so the library and the help file
    // go into the root and not into this folder.
    fs::create_directory(root + "/scanctl");
    fs::copy_file(plat::JoinPath(plat::DirName(SCANCTL_BIN_DIR), "onxDCmn.so"), root + "/onxDCmn.so");
    // The file has to exist for the opening to be recorded; its content is not read.
    plat::test::WriteFile(root + "/DVNIP0409.chm", "help");
    // The topic is added to one fixed page, so 4427 opens that page at "#ERR1-14". Message 4470
    // has no topic, and the page opens without an anchor.
    const struct {
        WORD messageId;
        const char* topic;
    } cases[] = {{4427, "#ERR1-14"}, {4426, "#ERR1-6"}, {4470, ""}};
    for (const auto& c : cases) {
        plat::ClearOpenedHelpFiles();
        CMtncDlg dialog(nullptr);
        dialog.messageId = c.messageId;
        dialog.OnHelp(root + "/scanctl");
        ASSERT_EQ(plat::OpenedHelpFiles().size(), 1u) << c.messageId;
        EXPECT_EQ(plat::OpenedHelpFiles()[0],
                  root + "/DVNIP0409.chm::/contents/30200000_Message.htm" + c.topic);
    }
    // The record still holds the last case's file, which would hide the fact that nothing opens
    // now.
    plat::ClearOpenedHelpFiles();
    CMtncDlg dialog(nullptr);
    dialog.OnHelp(plat::test::MakeTempDir("nohelp") + "/scanctl");
    EXPECT_TRUE(plat::OpenedHelpFiles().empty());
}

// The Configuration dialog's "&Initialization": the question is owned by the
// dialog; Cancel keeps every setting and the dialog; OK restores the initial
// settings, marks every record as the initial setting file (101), turns the
// messages on again everywhere and ends the dialog as OK.
TEST(ConfigurationDialog, InitializationAsksThenRestoresAndTurnsTheMessagesOn) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    plat::SetMessageBoxHeadless(true);
    const std::string settings = plat::test::MakeTempDir("config") + "/KVRTW.INI";
    plat::test::WriteFile(settings, "[Common]\r\nOutErrorMsg=0\r\n");
    // Points the module at a temporary file, so the reset below removes that one and not a real
    // settings file.
    g_SettingsPath = settings;
    // Gives the records values that the reset must change, messages off and template 5 instead of
    // 1 and 101, so a record the reset missed stands out.
    auto turnOff = [] {
        WorkingParam.OutErrorMsg = 0;
        WorkingParam.SettingTemplateNumber = 5;
        for (ImageSlotPair* pair : {&FrontSideStore, &BackSideStore, &CarrierSheetSetA, &CarrierSheetSetB})
            pair->param.OutErrorMsg = 0;
        for (ImageSlotParam& slot : MultiImageParam.Slot) slot.OutErrorMsg = 0, slot.SettingTemplateNumber = 5;
    };
    // Cancel comes first because its pass expects the settings file to be there still, and the OK
    // pass removes it.
    for (int answer : {plat::IDCANCEL, plat::IDOK}) {
        SCOPED_TRACE(answer);
        turnOff();
        plat::ClearShownMessageBoxes();
        // The answer is queued beforehand, because the click below returns after the question has
        // been answered.
        plat::PushHeadlessMessageBoxAnswer(answer);
        CConfigDlg dialog(nullptr);
        plat::HWND owner = nullptr;
        bool openAfter = false;
        QTimer::singleShot(0, [&] {
            QDialog* d = dialog.Window();
            ASSERT_NE(d, nullptr);
            // Taken while the window still exists, for comparison with the recorded owner after
            // the dialog has ended.
            owner = plat::OwnerHandleOfWidget(d);
            plat::test::TakeWindowShot(d, "scanctl_configuration");
            d->findChild<QPushButton*>("ctl507")->click();
            // After OK the dialog has ended itself. After Cancel it is still open and has to be
            // closed here, or DoModal would not return; that rejection gives the IDCANCEL checked
            // below.
            openAfter = d->isVisible() && dialog.Window() != nullptr;
            if (openAfter) d->reject();
        });
        const int result = dialog.DoModal();
        const auto boxes = plat::ShownMessageBoxes();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes[0].text, "Return to initial value setting.");
        EXPECT_EQ(boxes[0].caption, "Drevin IP");
        EXPECT_EQ(boxes[0].owner, owner);
        // Buttons and icon are compared by their masks, so other bits in the type do not matter.
        EXPECT_EQ(boxes[0].type & (plat::MB_TYPEMASK | plat::MB_ICONMASK),
                  plat::MB_OKCANCEL | plat::MB_ICONWARNING);
        if (answer == plat::IDCANCEL) {
            EXPECT_TRUE(openAfter);
            EXPECT_EQ(result, plat::IDCANCEL);
            // The unary plus turns the field into a plain int, so a failure prints a number and
            // the macro binds no reference to the field itself.
            EXPECT_EQ(+WorkingParam.OutErrorMsg, 0);
            EXPECT_EQ(+WorkingParam.SettingTemplateNumber, 5);
            EXPECT_TRUE(plat::FileExists(settings));
            continue;
        }
        EXPECT_EQ(result, plat::IDOK);
        EXPECT_FALSE(plat::FileExists(settings));  // no template installed: the model's defaults
        EXPECT_EQ(+WorkingParam.OutErrorMsg, 1);
        EXPECT_EQ(+WorkingParam.SettingTemplateNumber, 101);
        for (ImageSlotPair* pair : {&FrontSideStore, &BackSideStore, &CarrierSheetSetA, &CarrierSheetSetB})
            EXPECT_EQ(+pair->param.OutErrorMsg, 1);
        EXPECT_EQ(+FrontSideStore.param.SettingTemplateNumber, 101);
        EXPECT_EQ(+BackSideStore.param.SettingTemplateNumber, 101);
        for (const ImageSlotParam& slot : MultiImageParam.Slot) {
            EXPECT_EQ(+slot.OutErrorMsg, 1);
            EXPECT_EQ(+slot.SettingTemplateNumber, 101);
        }
        // The driver's messages are shown again.
        plat::ClearShownMessageBoxes();
        // Checks the effect and not just the flag: with OutErrorMsg at 0 this call would answer
        // IDOK without a box.
        ShowErrorMessageBox(4001, nullptr);
        EXPECT_EQ(plat::ShownMessageBoxes().size(), 1u);
    }
    // The path names a file of this test's temporary folder, so it is not left behind for later
    // tests.
    g_SettingsPath.clear();
    plat::SetMessageBoxHeadless(false);
    plat::ClearShownMessageBoxes();
}

}  // namespace
