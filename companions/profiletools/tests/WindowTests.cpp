// The windows of the profile tools, offscreen: the password dialog, the
// drop-target path field, the boxes placed over their parent, and the
// importer's and exporter's windows driven through their buttons on the
// test's own profile folder.
#include "companions/profiletools/PasswordDialog.h"
#include "companions/profiletools/ProfileArchive.h"
#include "companions/profiletools/ProfileExportUI.h"
#include "companions/profiletools/ProfileImportUI.h"
#include "companions/profiletools/ToolMain.h"
#include "companions/profiletools/ToolWidgets.h"
#include "companions/profiletools/tests/ToolTestSupport.h"
#include "companions/profiletools/tests/WindowTestSupport.h"

#include "platform/testsupport/WindowShot.h"
#include "platform/ui/MessageBox.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QGuiApplication>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace profiletools;
using namespace profiletools::test;
using plat::test::ReadFile;
using plat::test::WriteFile;

// The common library, which the code loads by name from beside itself in the
// tree.
[[maybe_unused]] const bool kWindowsCommonLibraryHeld = plat::test::HoldTreeLibrary("twain_32/Kvrvondra/onxDCmn.so");

namespace {

// Recorded message boxes carry the bare name before the bar, as in "Scanning Profile
// Importer|text", while the main windows add " (TWAIN)" to it in their title. The same constant
// therefore serves both kinds of check.
const std::string kImporter = "Scanning Profile Importer";
const std::string kExporter = "Scanning Profile Exporter";

// The importer with a browse dialog that answers what the test chose.
class TestImportUI : public ProfileImportUI {
public:
    // Left empty, this stands for a cancelled browse dialog, and the window then keeps its path.
    QString chosen;
    QString askedCaption, askedStart, askedFilter;

protected:
    // Replaces the step that would wait for a person. The arguments are kept so that a test can
    // check afterwards what the window asked for; the answer has to be in chosen before the Browse
    // button is clicked.
    QString AskArchiveFile(const QString& caption, const QString& start, const QString& filter) override {
        askedCaption = caption;
        askedStart = start;
        askedFilter = filter;
        return chosen;
    }
};

// The exporter's counterpart: it answers with chosen in the same way, but keeps just the start
// folder of what it was asked.
class TestExportUI : public ProfileExportUI {
public:
    QString chosen;
    QString askedStart;

protected:
    QString AskArchiveName(const QString&, const QString& start, const QString&) override {
        askedStart = start;
        return chosen;
    }
};

template <class W>
W* Child(QWidget* window, const char* name) {
    W* w = window->findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// The widget that Tab moves on to.
QWidget* NextTabStop(QWidget* w) {
    // The focus chain is a ring through the whole window, labels included, so the walk ends when
    // it comes back to w and gives null if nothing else takes Tab. Only the focus policy is looked
    // at: a hidden or disabled widget still counts as a stop here, although the Tab key would pass
    // over it.
    for (QWidget* next = w->nextInFocusChain(); next && next != w; next = next->nextInFocusChain())
        if (next->focusPolicy() & Qt::TabFocus) return next;
    return nullptr;
}

// Plays a drag and drop by sending the enter and the drop event straight to the widget. sendEvent
// returns after the handler has run, so the mime data can live on the stack. The drop follows
// whatever the enter was answered, and accepted reports the state of the drop event alone.
void Drop(QWidget* target, const QList<QUrl>& urls, bool* accepted = nullptr) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    if (accepted) *accepted = drop.isAccepted();
}

// Each test starts with a profile folder that holds RZTS_EX000001.xml, while the archives made by
// Archive hold RZTS_EX000002.xml. The file names found in the folder afterwards thus tell whether
// an import took place and whether the old profiles went away.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs the application object before the first widget is made, so this comes before
        // everything else.
        EnsureApplication();
        // This is the version that archives are compared with: 1.4.0 counts as not newer and 1.6.0
        // as newer. The exporter stamps it into its archives as 1.4.5, without the fourth part.
        WriteToolIni(VersionFolder("1.4.5.1"));
        fs::create_directories(profiles);
        WriteFile(profiles + "/RZTS_EX000001.xml", "mine");
    }
    // The settings path is held outside the fixture and would outlive it. Resetting it here keeps
    // the unreadable path that one of the tests sets from reaching the next one.
    void TearDown() override { SetToolIniPathForTests(""); }

    // An archive of other profiles, as a tool of that version wrote it.
    std::string Archive(const std::string& name, const char16_t* description, const char16_t* version = u"1.4.0",
                        uint8_t type = KDA_DS_TWAIN) {
        // The archive is packed from a folder of its own, so the test's profile folder stays as
        // SetUp left it.
        const std::string folder = plat::test::MakeTempDir("theirs");
        WriteFile(folder + "/RZTS_EX000002.xml", "theirs");
        ArchiveInfo info;
        // A null description leaves the optional field unset, which is not the same as an empty
        // text.
        if (description) info.description = description;
        info.driverVersion = version;
        info.dsType = type;
        const std::string path = archives + "/" + name;
        // An EXPECT and not an ASSERT, because the fatal form can't be used in a function that
        // returns a value. On failure the path is still returned and the test goes on.
        EXPECT_EQ(WriteProfileArchive(U(folder), U(path), info, false), PTR_SUCCESS);
        return path;
    }

    // Both folders are set when gtest constructs the fixture, which happens before SetUp runs and
    // anew for each test. SetUp relies on profiles being known by then.
    const std::string profiles = ProfileFolder();
    const std::string archives = plat::test::MakeTempDir("archives");
};

}  // namespace

TEST_F(WindowTest, PasswordDialogTakesOnlyTheStoredPassword) {
    // The stored password has a capital and an inner space, so that the entries below can show
    // that case counts and that a space within the password is kept.
    WriteGuiIni("1", "Se cret");
    QWidget owner;
    PasswordDialog dialog(&owner, ToolKind::Importer);
    const PasswordDialogForm& f = dialog.Form();
    EXPECT_EQ(dialog.objectName(), "PasswordDialog");
    EXPECT_EQ(dialog.size(), QSize(360, 158));
    EXPECT_EQ(dialog.windowTitle(), "Password");
    EXPECT_EQ(f.PasswordDescriptionLabel->text(), "Please enter a password.");
    EXPECT_EQ(f.PasswordEdit->maxLength(), 128);
    EXPECT_EQ(f.PasswordEdit->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(f.OKButton->isDefault());
    EXPECT_EQ(NextTabStop(f.PasswordEdit), f.OKButton);
    EXPECT_EQ(NextTabStop(f.OKButton), f.CancelButton);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinMaxButtonsHint);

    const std::string refused = "Password|The password is incorrect. Please enter a password again.";
    // exec() blocks in an event loop of its own, so the answers are queued beforehand and given
    // from inside that loop. They have to be queued in the order in which the windows will appear.
    ModalHand hand;
    // Spaces only, a different case, then the password with its space.
    hand.Dialog("   ", "OKButton");
    hand.Box(QMessageBox::Ok);
    hand.Dialog("se cret", "OKButton");
    hand.Box(QMessageBox::Ok);
    hand.Dialog("Se cret", "OKButton");
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // A dialog is recorded by its object name and a box as "title|text". A single exec() gives
    // three PasswordDialog entries, because the dialog stays open after each refusal and takes the
    // next entry.
    EXPECT_EQ(hand.Seen(), (std::vector<std::string>{"PasswordDialog", refused, "PasswordDialog", refused, "PasswordDialog"}));

    // Cancel rejects; a refused entry leaves the field empty for the next.
    ModalHand cancel;
    cancel.Dialog("wrong", "OKButton");
    cancel.Box(QMessageBox::Ok);
    cancel.Dialog("", "CancelButton");
    PasswordDialog again(&owner, ToolKind::Exporter);
    EXPECT_EQ(again.exec(), QDialog::Rejected);
    EXPECT_TRUE(again.Form().PasswordEdit->text().isEmpty());
}

TEST_F(WindowTest, ABlankPasswordIsRefusedWithoutReadingTheSettings) {
    QWidget owner;
    PasswordDialog dialog(&owner, ToolKind::Importer);
    // Settings that cannot be read answer with their own message.
    SetToolIniPathForTests("/" + std::string(260, 'i'));
    ModalHand hand;
    // The tab between the spaces shows that other white space counts as blank too.
    hand.Dialog(" \t ", "OKButton");
    hand.Box(QMessageBox::Ok);
    hand.Dialog("anything", "OKButton");
    hand.Box(QMessageBox::Ok);
    hand.Dialog("", "CancelButton");
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(hand.Seen(), (std::vector<std::string>{
                               "PasswordDialog", "Password|The password is incorrect. Please enter a password again.",
                               "PasswordDialog", "Password|Invalid file path.", "PasswordDialog"}));
}

TEST_F(WindowTest, BoxesAndDialogsStayOverTheirParentInsideTheWorkArea) {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget parent;
    parent.setGeometry(work.x() + 100, work.y() + 100, 500, 300);
    parent.show();
    QMessageBoxPatch box(&parent);
    box.setText("Placed");
    // Shown without modality and with show() in place of exec(), so that the call returns and the
    // geometry can be read.
    box.setWindowModality(Qt::NonModal);
    box.show();
    // Centres are whole pixels, so widths that differ by an odd number can leave them one pixel
    // apart.
    EXPECT_LE(std::abs(box.frameGeometry().center().x() - parent.frameGeometry().center().x()), 1);
    box.hide();

    // A parent at the right edge: the dialog ends at the work area's edge.
    parent.move(work.x() + work.width() - 120, work.y() + 100);
    // The parent is 500 wide and now starts 120 pixels before the edge, which puts its centre 130
    // pixels beyond it. The dialog, 360 wide, would reach about 310 pixels past the edge if it
    // were merely centred, so it has to be moved back.
    PasswordDialog dialog(&parent, ToolKind::Importer);
    dialog.setWindowModality(Qt::NonModal);
    dialog.show();
    EXPECT_LE(dialog.frameGeometry().right(), work.right());
    // Together with the check above, this pins the dialog to the edge; a dialog placed just
    // anywhere inside the work area would fail here.
    EXPECT_GE(dialog.frameGeometry().right(), work.right() - 1);
    EXPECT_GE(dialog.frameGeometry().left(), work.left());

    // Without a parent nothing moves.
    QMessageBoxPatch alone(nullptr);
    alone.setWindowModality(Qt::NonModal);
    alone.move(work.x() + 7, work.y() + 9);
    alone.show();
    // For a window, both move() and pos() count from the outer frame, so the two values can be
    // compared directly.
    EXPECT_EQ(alone.pos(), QPoint(work.x() + 7, work.y() + 9));
}

TEST_F(WindowTest, ThePathFieldTakesTheFirstDroppedFile) {
    // The space in the first name is percent-encoded in the URL, so the field has to turn the URL
    // back into a plain path to pass.
    const std::string a = archives + "/a b.kda", b = archives + "/b.kda";
    WriteFile(a, "a");
    WriteFile(b, "b");
    DragAndDropTextEdit field;
    // Text that is already there shows that a drop replaces the content and does not insert into
    // it.
    field.setText("typed");
    bool accepted = false;
    Drop(&field, {QUrl::fromLocalFile(QString::fromStdString(a)), QUrl::fromLocalFile(QString::fromStdString(b))},
         &accepted);
    EXPECT_EQ(field.text().toStdString(), a);
    EXPECT_TRUE(accepted);
    Drop(&field, {QUrl::fromLocalFile(QString::fromStdString(archives))});  // a folder is taken too
    EXPECT_EQ(field.text().toStdString(), archives);
    // No local file, or none there: unchanged, still accepted.
    field.setText("kept");
    Drop(&field, {QUrl("https://example.com/set.kda")}, &accepted);
    EXPECT_EQ(field.text(), "kept");
    EXPECT_TRUE(accepted);
    Drop(&field, {QUrl::fromLocalFile(QString::fromStdString(archives + "/none.kda"))});
    EXPECT_EQ(field.text(), "kept");
    // Plain text is not a drop the field takes.
    QMimeData text;
    text.setText("/etc/passwd");
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // The event starts out ignored, so that an accepted state could come only from the field
    // itself.
    enter.ignore();
    QApplication::sendEvent(&field, &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(WindowTest, ImporterShowsTheArchiveAsItsPathIsTyped) {
    // The two archives differ in version and in having a description, so that a value left over
    // from the one can be told from a value of the other.
    const std::string office = Archive("office.kda", u"Office set\nsecond line");
    const std::string plain = Archive("plain.kda", nullptr, u"1.3.2");
    TestImportUI window;
    ASSERT_TRUE(window.IsBuilt());
    const ProfileImportUIForm& f = window.Form();
    EXPECT_EQ(window.objectName(), "ProfileImportUIClass");
    EXPECT_EQ(window.size(), QSize(441, 226));
    EXPECT_EQ(window.windowTitle().toStdString(), kImporter + " (TWAIN)");
    EXPECT_EQ(f.FileNameInputText->maxLength(), 259);
    EXPECT_EQ(f.FileInfoGroupBox->title(), "File Information");
    EXPECT_TRUE(f.ImportButton->isDefault());
    EXPECT_EQ(NextTabStop(f.FileNameInputText), f.BrowseButton);
    EXPECT_EQ(NextTabStop(f.BrowseButton), f.ImportButton);
    EXPECT_EQ(NextTabStop(f.ImportButton), f.CancelButton);
    // Before any choice the last path is a folder; after a browse it is the chosen file itself, as
    // checked further down.
    EXPECT_EQ(window.LastPath().toStdString(), plat::test::CurrentStateRoot() + "/Documents");
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMinimizeButtonHint);

    window.show();
    // All but the last letter gives a path ending in "office.kd", which names no file. The final
    // "a" completes it, and the labels must fill at that key press, without Enter or a change of
    // focus.
    QTest::keyClicks(f.FileNameInputText, QString::fromStdString(office.substr(0, office.size() - 1)));
    EXPECT_TRUE(f.VersionDataLabel->toPlainText().isEmpty());
    QTest::keyClicks(f.FileNameInputText, "a");
    EXPECT_EQ(f.VersionDataLabel->toPlainText(), "1.4.0");
    EXPECT_EQ(f.CommentDataLabel->toPlainText(), "Office set\nsecond line");
    QTest::keyClicks(f.FileNameInputText, "x");  // names no file now
    EXPECT_TRUE(f.VersionDataLabel->toPlainText().isEmpty());
    EXPECT_TRUE(f.CommentDataLabel->toPlainText().isEmpty());

    // Browse: an archive without description empties the description.
    f.FileNameInputText->setText(QString::fromStdString(office));
    // At this point the labels show the office archive, so the switch to one without a description
    // has something to clear.
    window.chosen = QString::fromStdString(plain);
    f.BrowseButton->click();
    EXPECT_EQ(window.askedCaption, "Archive File Selection");
    EXPECT_EQ(window.askedFilter, "Archive File (*.kda);;All files (*.*)");
    // The field held the office archive's path at the click, yet the dialog was started in the
    // Documents folder: the start comes from the last path, which typing does not change.
    EXPECT_EQ(window.askedStart.toStdString(), plat::test::CurrentStateRoot() + "/Documents");
    EXPECT_EQ(f.FileNameInputText->text().toStdString(), plain);
    EXPECT_EQ(window.LastPath().toStdString(), plain);
    EXPECT_EQ(f.VersionDataLabel->toPlainText(), "1.3.2");
    EXPECT_TRUE(f.CommentDataLabel->toPlainText().isEmpty());
    window.chosen.clear();  // the dialog cancelled: nothing changes
    f.BrowseButton->click();
    EXPECT_EQ(f.FileNameInputText->text().toStdString(), plain);

    // A dropped archive shows at once; a file that is no archive empties.
    Drop(f.FileNameInputText, {QUrl::fromLocalFile(QString::fromStdString(office))});
    EXPECT_EQ(f.VersionDataLabel->toPlainText(), "1.4.0");
    // This path does name an existing file, unlike the one with the extra "x" above, so here it is
    // the failed read of the archive that clears the labels.
    f.FileNameInputText->setText(QString::fromStdString(profiles + "/RZTS_EX000001.xml"));
    EXPECT_TRUE(f.VersionDataLabel->toPlainText().isEmpty());
    // An empty field keeps what is shown.
    f.FileNameInputText->setText(QString::fromStdString(office));
    f.FileNameInputText->setText("  ");
    EXPECT_EQ(f.VersionDataLabel->toPlainText(), "1.4.0");
}

TEST_F(WindowTest, ImporterReplacesTheProfilesAfterTheQuestion) {
    // The wording for an archive that is not newer than the installed version, here 1.4.0 against
    // 1.4.5.1. A newer one gets two more sentences in front.
    const std::string replace = "All current profiles will be replaced by profiles in the archive.\nContinue?";
    const std::string office = Archive("office.kda", u"Office");
    TestImportUI window;
    window.show();
    const ProfileImportUIForm& f = window.Form();
    f.FileNameInputText->setText(QString::fromStdString(office));
    {
        // Cancel on the question changes nothing.
        ModalHand hand;
        // Each block has a hand of its own, so what is seen there belongs to one click.
        hand.Box(QMessageBox::Cancel);
        f.ImportButton->click();
        EXPECT_EQ(hand.Seen(), std::vector<std::string>{kImporter + "|" + replace});
        EXPECT_EQ(Names(profiles), std::vector<std::string>{"RZTS_EX000001.xml"});
    }
    {
        ModalHand hand;
        hand.Box(QMessageBox::Ok);
        hand.Box(QMessageBox::Ok);
        f.ImportButton->click();
        EXPECT_EQ(hand.Seen(), (std::vector<std::string>{kImporter + "|" + replace,
                                                         kImporter + "|Profiles have been imported."}));
        // The old profile is gone and not merely joined by the new one: an import replaces the
        // content of the folder.
        EXPECT_EQ(Names(profiles), std::vector<std::string>{"RZTS_EX000002.xml"});
        EXPECT_FALSE(window.isVisible());  // the program ends
    }
}

TEST_F(WindowTest, ImporterAsksAboutAVersionAndRefusesTheOtherType) {
    const std::string newer = Archive("newer.kda", nullptr, u"1.6.0");
    const std::string isis = Archive("isis.kda", nullptr, u"1.4.0", KDA_DS_ISIS);
    TestImportUI window;
    window.show();
    const ProfileImportUIForm& f = window.Form();
    f.FileNameInputText->setText(QString::fromStdString(isis));
    {
        ModalHand hand;
        // Two answers are needed although the import fails: the question comes first, and the type
        // is refused only after it has been confirmed.
        hand.Box(QMessageBox::Ok);
        hand.Box(QMessageBox::Ok);
        f.ImportButton->click();
        // A fatal check, since the next line reads the second entry and must not index past the
        // end.
        ASSERT_EQ(hand.Seen().size(), 2u);
        EXPECT_EQ(hand.Seen()[1], kImporter + "|Failed to import profiles.\n"
                                              "The specified archive file contains ISIS scanning profiles.\n"
                                              "Please use \"Scanning Profile Importer (ISIS)\" to import profiles.");
        // The refusal comes before the profile folder is touched, and the window stays open, so
        // the same window can go on with another archive below.
        EXPECT_EQ(Names(profiles), std::vector<std::string>{"RZTS_EX000001.xml"});
        EXPECT_TRUE(window.isVisible());
    }
    f.FileNameInputText->setText(QString::fromStdString(newer));
    {
        // The confirmed newer archive is imported (the newer road).
        ModalHand hand;
        hand.Box(QMessageBox::Ok);
        hand.Box(QMessageBox::Ok);
        f.ImportButton->click();
        EXPECT_EQ(hand.Seen(), (std::vector<std::string>{
                                   kImporter + "|This archive file was exported with newer driver version.\n"
                                               "Some settings in profiles may be disabled.\n"
                                               "All current profiles will be replaced by profiles in the archive.\n"
                                               "Continue?",
                                   kImporter + "|Profiles have been imported."}));
        EXPECT_EQ(Names(profiles), std::vector<std::string>{"RZTS_EX000002.xml"});
    }
}

TEST_F(WindowTest, ImporterPermissionAndPaths) {
    const std::string office = Archive("office.kda", nullptr);
    TestImportUI window;
    window.show();
    const ProfileImportUIForm& f = window.Form();
    // A setting that allows nobody: no reaction at all.
    WriteGuiIni("5");
    // The setting was written after the window had been built and is changed twice more below, and
    // the same window follows it each time: the permission is read at the click, not at the start.
    f.FileNameInputText->setText(QString::fromStdString(office));
    {
        // Nothing is queued; the hand is there to show that neither a box nor the password dialog
        // came up.
        ModalHand hand;
        f.ImportButton->click();
        EXPECT_TRUE(hand.Seen().empty());
    }
    // No path, and a path that names nothing.
    WriteGuiIni("2");
    // The first pair spells out its type because the element type of the list is deduced from it;
    // the second is a bare brace list, which could not supply one. Both paths fail before the
    // replace question, so one answer for each is enough.
    for (const auto& [path, message] : {std::pair<std::string, std::string>{"   ", "Invalid file path."},
                                        {archives + "/none.kda", "File was not found."}}) {
        f.FileNameInputText->setText(QString::fromStdString(path));
        ModalHand hand;
        hand.Box(QMessageBox::Ok);
        f.ImportButton->click();
        EXPECT_EQ(hand.Seen(), std::vector<std::string>{kImporter + "|Failed to import profiles.\n" + message});
    }
    // The password setting asks for the password first.
    WriteGuiIni("1", "pw");
    f.FileNameInputText->setText(QString::fromStdString(office));
    ModalHand hand;
    hand.Dialog("pw", "OKButton");
    hand.Box(QMessageBox::Ok);
    hand.Box(QMessageBox::Ok);
    f.ImportButton->click();
    // The three entries are the password dialog, the replace question and the closing message, in
    // that order.
    ASSERT_EQ(hand.Seen().size(), 3u);
    EXPECT_EQ(hand.Seen()[0], "PasswordDialog");
    EXPECT_EQ(Names(profiles), std::vector<std::string>{"RZTS_EX000002.xml"});
}

TEST_F(WindowTest, ExporterAsksBeforeReplacingAnArchive) {
    TestExportUI window;
    ASSERT_TRUE(window.IsBuilt());
    const ProfileExportUIForm& f = window.Form();
    EXPECT_EQ(window.objectName(), "ProfileExportUIClass");
    EXPECT_EQ(window.size(), QSize(443, 181));
    EXPECT_EQ(window.windowTitle().toStdString(), kExporter + " (TWAIN)");
    EXPECT_EQ(window.accessibleName().toStdString(), kExporter);
    // A multi-line edit takes Tab as a character by default. NextTabStop looks at the chain alone
    // and would not notice that the focus stays caught, hence this separate check.
    EXPECT_TRUE(f.CommentInputText->tabChangesFocus());
    EXPECT_EQ(NextTabStop(f.BrowseButton), f.CommentInputText);
    EXPECT_EQ(NextTabStop(f.CommentInputText), f.ExportButton);
    EXPECT_EQ(f.FileNameInputText->maxLength(), 259);
    EXPECT_TRUE(f.ExportButton->isDefault());
    window.show();

    const std::string target = archives + "/mine.kda";
    // The content is no real archive, which shows that the overwrite question depends on the
    // file's existence and not on what is in it.
    WriteFile(target, "an older archive");
    window.chosen = QString::fromStdString(target);
    f.BrowseButton->click();
    EXPECT_EQ(window.LastPath().toStdString(), target);
    f.CommentInputText->setPlainText("Office\nsecond line");
    const std::string question = kExporter + "|File already exists.\nOverwrite?";
    {
        ModalHand hand;
        hand.Box(QMessageBox::Cancel);
        f.ExportButton->click();
        EXPECT_EQ(hand.Seen(), std::vector<std::string>{question});
        // The file still has its old bytes, so it is not opened for writing until the question has
        // been confirmed.
        EXPECT_EQ(ReadFile(target), "an older archive");
    }
    {
        ModalHand hand;
        hand.Box(QMessageBox::Ok);
        hand.Box(QMessageBox::Ok);
        f.ExportButton->click();
        // The question comes up again because the cancelled attempt left the file in place.
        EXPECT_EQ(hand.Seen(), (std::vector<std::string>{question, kExporter + "|Profiles have been exported."}));
        EXPECT_FALSE(window.isVisible());
    }
    ArchiveInfo info;
    ASSERT_EQ(ReadArchiveInfo(U(target), info), PTR_SUCCESS);
    EXPECT_EQ(info.description, u"Office\nsecond line");
    EXPECT_EQ(info.driverVersion, u"1.4.5");
}

TEST_F(WindowTest, ExporterFailuresKeepTheWindow) {
    TestExportUI window;
    window.show();
    const ProfileExportUIForm& f = window.Form();
    // Each row gives one path and the reason shown for it. A colon is enough for the message about
    // characters. The slash is in that list as well, but the last row gets a different message, so
    // slashes are taken as folder separators.
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        // A folder: no question, and the folder stays.
        {archives, "Access to folder or file was denied."},
        {"C:set.kda", "A file name can't contain any of the following characters:\n\\ / : * ? \" < > |"},
        {"", "Invalid file path."},
        {archives + "/no/such/folder.kda", "Invalid file path."},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since the checks in the loop are the same for all
        // rows.
        SCOPED_TRACE(c.path);
        f.FileNameInputText->setText(QString::fromStdString(c.path));
        ModalHand hand;
        // One answer for each row: the failure is the first and only box, so the overwrite
        // question does not appear even for the folder, which exists.
        hand.Box(QMessageBox::Ok);
        f.ExportButton->click();
        EXPECT_EQ(hand.Seen(), std::vector<std::string>{kExporter + "|Failed to export profiles.\n" + c.message});
        EXPECT_TRUE(window.isVisible());
    }
    EXPECT_TRUE(fs::is_directory(archives));
    // An empty description writes none.
    const std::string target = archives + "/plain.kda";
    f.FileNameInputText->setText(QString::fromStdString(target));
    ModalHand hand;
    // The target does not exist yet, so no question comes and the single answer goes to the
    // closing message.
    hand.Box(QMessageBox::Ok);
    f.ExportButton->click();
    ArchiveInfo info;
    ASSERT_EQ(ReadArchiveInfo(U(target), info), PTR_SUCCESS);
    EXPECT_FALSE(info.description);
}

TEST_F(WindowTest, TheWindowRunsItsEventLoopAndTakesTheStartDescription) {
    for (const auto& [given, shown] : {std::pair<std::u16string, QString>{u"From the command line", "From the command line"},
                                       {u"   ", ""}}) {
        // A mark that differs from both expected texts. Blanks are expected to show as an empty
        // text, which could otherwise not be told from a window that was never found.
        QString seen = "<none>";
        // Queued before the call because RunToolWindow does not return until its window has
        // closed. The timer fires once the event loop runs, and the locals taken by reference are
        // still alive then.
        QTimer::singleShot(0, [&] {
            // The window is created inside RunToolWindow, so the test has no pointer to it and
            // looks for it among the visible top-level windows.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* exporter = qobject_cast<ProfileExportUI*>(w); exporter && exporter->isVisible()) {
                    seen = exporter->Form().CommentInputText->toPlainText();
                    // Cancel closes the window and thereby ends the event loop; without it the
                    // call below would go on waiting.
                    exporter->Form().CancelButton->click();
                }
        });
        EXPECT_EQ(RunToolWindow(ToolKind::Exporter, given), PTR_SUCCESS);
        EXPECT_EQ(seen, shown);
    }
    bool closed = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* importer = qobject_cast<ProfileImportUI*>(w); importer && importer->isVisible()) {
                importer->Form().CancelButton->click();
                closed = true;
            }
    });
    EXPECT_EQ(RunToolWindow(ToolKind::Importer, u""), PTR_SUCCESS);
    // Shows that the importer's window was really open and was closed from the timer, which the
    // return code alone would not tell.
    EXPECT_TRUE(closed);
}

TEST_F(WindowTest, CommandsWithoutAnArchiveLeaveItToTheWindow) {
    plat::SetMessageBoxHeadless(true);
    // The record of shown boxes is shared by the whole process, so it is emptied first to make the
    // final check count this test's boxes only.
    plat::ClearShownMessageBoxes();
    const char* info[] = {"profimport", "-i"};
    // The count includes the program name, as in main.
    EXPECT_EQ(RunImportCommand(2, info), kOpenWindow);
    const char* text[] = {"profexport", "-m", "-c", "From the installer"};
    std::u16string description;
    EXPECT_EQ(RunExportCommand(4, text, description), kOpenWindow);
    // The text after -c comes back through the parameter, so that the caller can hand it on to the
    // window as its start description.
    EXPECT_EQ(description, u"From the installer");
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());
}

// The windows as a person sees them (pictures under Xvfb).
TEST_F(WindowTest, Screenshots) {
    const std::string office = Archive("office.kda", u"Office scanning set\nfor the second floor");
    // The plain window classes will do here, since no Browse button is clicked.
    ProfileImportUI importer;
    importer.Form().FileNameInputText->setText(QString::fromStdString(office));
    plat::test::TakeWindowShot(&importer, "profimport_window");
    ProfileExportUI exporter;
    exporter.SetDescription("Office scanning set");
    plat::test::TakeWindowShot(&exporter, "profexport_window");
    PasswordDialog password(&importer, ToolKind::Importer);
    plat::test::TakeWindowShot(&password, "profiletools_password_dialog");
    QMessageBoxPatch box(&importer);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(TrText(ToolTitle(ToolKind::Importer)));
    // The box is put together here and not taken from the importer, so a change of the importer's
    // wording has to be repeated by hand to appear in the picture.
    box.setText("All current profiles will be replaced by profiles in the archive.\nContinue?");
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    plat::test::TakeWindowShot(&box, "profimport_question");
    SUCCEED();
}
