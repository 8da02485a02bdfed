// The TWAIN log collector: the container read back entry by entry (memo
// block, patterns in their order, zero-length files, the data log's tail,
// long names, the memo's limit), its failures, the tree's folders; the
// password dialog and the main dialog driven offscreen.
#include "tools/twlogtool/AccessPassword.h"
#include "tools/twlogtool/TwainLogDump.h"
#include "tools/twlogtool/Twlogtool.h"

#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/config/Registry.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/WindowShot.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace twlogtool {
namespace {

namespace fs = std::filesystem;

struct Entry {
    std::string name;  // up to its first NUL, at most 128 characters
    std::string data;
};
struct Container {
    std::string memo;  // the memo block, up to its first NUL
    std::string block;
    std::vector<Entry> entries;
    bool whole = true;  // every entry's data is there, nothing left over
};

// Reads a container as its layout says, without the writer's code.
Container Parse(const std::string& bytes) {
    Container c;
    if (bytes.size() < kMemoBlockBytes) return Container{{}, {}, {}, false};
    c.block = bytes.substr(0, kMemoBlockBytes);
    c.memo = std::string(c.block.c_str());
    std::size_t at = kMemoBlockBytes;
    while (at < bytes.size()) {
        if (bytes.size() - at < 136) {
            c.whole = false;
            return c;
        }
        Entry e;
        e.name = std::string(bytes.data() + at, strnlen(bytes.data() + at, 128));
        std::uint64_t length = 0;
        for (int i = 7; i >= 0; --i) length = length << 8 | static_cast<std::uint8_t>(bytes[at + 128 + i]);
        at += 136;
        if (bytes.size() - at < length) {
            c.whole = false;
            return c;
        }
        e.data = bytes.substr(at, length);
        at += length;
        c.entries.push_back(e);
    }
    return c;
}

std::string Bytes(std::size_t n, int seed) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    return s;
}

struct Dump : ::testing::Test {
    void SetUp() override {
        sources.dumpFolder = plat::test::MakeTempDir("DUMP");
        sources.errorLogFolder = plat::test::MakeTempDir("relay");
        container = plat::test::MakeTempDir("out") + "/logs.bin";
    }
    void Put(const std::string& folder, const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(plat::test::WriteFile(folder + "/" + name, bytes));
    }
    Container Written(const std::string& memo = "") {
        EXPECT_EQ(WriteTwainLogDump(sources, container, memo), 1);
        return Parse(plat::test::ReadFile(container));
    }
    DumpSources sources;
    std::string container;
};

TEST_F(Dump, AnEmptyFolderGivesTheMemoBlockAlone) {
    Written();
    EXPECT_EQ(plat::test::ReadFile(container), std::string(kMemoBlockBytes, '\0'));
    const Container c = Written("printer jams on page 3");
    EXPECT_EQ(c.memo, "printer jams on page 3");
    EXPECT_EQ(c.block.find_first_not_of('\0', c.memo.size()), std::string::npos);
    EXPECT_TRUE(c.entries.empty());
}

TEST_F(Dump, TheFilesOfEachPatternInTurn) {
    const std::string longName = "EEP" + std::string(130, 'x') + ".bin";
    Put(sources.dumpFolder, "rztdt01.bin", Bytes(11201, 1));
    Put(sources.dumpFolder, "rztdt00.bin", Bytes(50, 2));
    Put(sources.dumpFolder, "EEPDX100.bin", "");
    Put(sources.dumpFolder, "eepvm100.BIN", Bytes(512, 3));
    Put(sources.dumpFolder, longName, "L");
    Put(sources.dumpFolder, "twis.bin", Bytes(9, 4));
    Put(sources.dumpFolder, "notes.txt", "not a dump");
    Put(sources.dumpFolder, "rztErlog.log", "an old log");  // the relay keeps it elsewhere
    Put(sources.errorLogFolder, "rztErlog.log", "[HWERR]\r\n");
    const Container c = Written("memo");
    ASSERT_TRUE(c.whole);
    std::vector<std::string> names;
    for (const Entry& e : c.entries) names.push_back(e.name);
    // Each pattern's files in name order, without regard to case.
    EXPECT_EQ(names, (std::vector<std::string>{"twis.bin", "EEPDX100.bin", "eepvm100.BIN", longName.substr(0, 128),
                                               "rztErlog.log", "rztdt00.bin", "rztdt01.bin"}));
    EXPECT_EQ(c.entries[0].data, Bytes(9, 4));
    EXPECT_EQ(c.entries[1].data, "");  // a 136-byte entry
    EXPECT_EQ(c.entries[3].data, "L");
    EXPECT_EQ(c.entries[4].data, "[HWERR]\r\n");
    EXPECT_EQ(c.entries[5].data, Bytes(50, 2));
    // The data log's last 11200 bytes: bytes 1 to 11200 of the file.
    EXPECT_EQ(c.entries[6].data, Bytes(11201, 1).substr(1));
    // The high half of every length is zero.
    const std::string raw = plat::test::ReadFile(container);
    EXPECT_EQ(raw.substr(kMemoBlockBytes + 132, 4), std::string(4, '\0'));
}

// The dump folder in another case (the relay's "Dump", the panel's "DUMP")
// is the same folder: the files of both, in name order.
TEST_F(Dump, FoldersThatDifferInCaseAreOne) {
    const std::string base = plat::test::MakeTempDir("tree");
    ASSERT_TRUE(plat::CreateDirectories(base + "/kvrscan32/DUMP"));
    ASSERT_TRUE(plat::CreateDirectories(base + "/Kvrscan32/Dump"));
    Put(base + "/kvrscan32/DUMP", "EEPB.bin", "b");
    Put(base + "/Kvrscan32/Dump", "EEPA.bin", "a");
    sources.dumpFolder = base + "/kvrscan32/DUMP";
    const Container c = Written();
    ASSERT_EQ(c.entries.size(), 2u);
    EXPECT_EQ(c.entries[0].name, "EEPA.bin");
    EXPECT_EQ(c.entries[1].name, "EEPB.bin");
}

TEST_F(Dump, TheMemoKeepsItsLimit) {
    const std::string full(kMemoMaxChars, 'm');
    EXPECT_EQ(Written(full).memo, full);
    EXPECT_EQ(Written(full + "tail").memo, full);
    // A two-byte character that does not fit whole is left out.
    const std::string kanji = plat::Utf8ToCp932("\xE6\x97\xA5");
    ASSERT_EQ(kanji.size(), 2u);
    EXPECT_EQ(Written(std::string(kMemoMaxChars - 1, 'm') + kanji).memo, std::string(kMemoMaxChars - 1, 'm'));
}

TEST_F(Dump, FailuresWriteNothing) {
    DumpSources none;
    EXPECT_EQ(WriteTwainLogDump(none, container, "x"), 0);
    EXPECT_FALSE(fs::exists(container));
    EXPECT_EQ(WriteTwainLogDump(sources, plat::DirName(container) + "/missing/logs.bin", "x"), 0);
    // An earlier container is replaced whole.
    Put(sources.dumpFolder, "TWIS.bin", Bytes(3000, 5));
    EXPECT_EQ(Written("first").entries.size(), 1u);
    fs::remove(sources.dumpFolder + "/TWIS.bin");
    const Container again = Written("second");
    EXPECT_EQ(again.memo, "second");
    EXPECT_TRUE(again.entries.empty());
    EXPECT_EQ(fs::file_size(container), kMemoBlockBytes);
}

// This system's folders: the tree's dump folder and the relay's log below
// the state root.
TEST(DumpOfThisSystem, ReadsTheTreeAndTheRelaysLog) {
    const DumpSources s = DumpSources::OfThisSystem();
    EXPECT_EQ(s.dumpFolder, plat::SystemWindowsFolder() + "/twain_32/kvrscan32/DUMP");
    const std::string relay = plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::CommonAppData), "Korvane/Kvrtwain/Dump");
    ASSERT_TRUE(plat::CreateDirectories(relay));
    ASSERT_TRUE(plat::test::WriteFile(relay + "/rztErlog.log", "[HWERR]\r\nrelay\r\n"));
    const std::string path = plat::test::MakeTempDir("out") + "/tree.bin";
    ASSERT_EQ(WriteTwainLogDump(path, "tree memo"), 1);
    const Container c = Parse(plat::test::ReadFile(path));
    EXPECT_TRUE(c.whole);
    EXPECT_EQ(c.memo, "tree memo");
    bool relayLog = false;
    for (const Entry& e : c.entries) relayLog = relayLog || (e.name == "rztErlog.log" && e.data == "[HWERR]\r\nrelay\r\n");
    EXPECT_TRUE(relayLog);
}

class TwlogtoolWindows : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("KORVANE_SCREENSHOT_DIR")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ASSERT_TRUE(plat::PrepareWidgetThread());
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
    }
    // Enters a password and presses OK; true when the dialog accepted it.
    static bool Enter(QDialog& dialog, const std::string& text) {
        dialog.setResult(0);
        dialog.findChild<QLineEdit*>("1001")->setText(QString::fromStdString(text));
        dialog.findChild<QPushButton*>("1")->click();
        return dialog.result() == QDialog::Accepted;
    }
    // Saves through the main dialog's file dialog, confirming the overwrite
    // of an existing file; true when that was asked.
    static bool Save(QDialog& dialog, const std::string& path) {
        bool asked = false, chosen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* chooser = dialog.findChild<QFileDialog*>("fileDialog");
            if (!chooser) return;
            if (auto* box = chooser->findChild<QMessageBox*>(); box && box->isVisible()) {
                asked = true;
                box->button(QMessageBox::Yes)->click();
            } else if (!chosen && chooser->isVisible()) {
                chosen = true;
                chooser->selectFile(QString::fromStdString(path));
                // selectFile leaves the name field as it is once the field has
                // the focus (the shown dialog's first "*.bin" then stayed and was
                // saved to), so the name is typed into the field as well.
                if (auto* name = chooser->findChild<QLineEdit*>("fileNameEdit"))
                    name->setText(QString::fromStdString(path));
                QMetaObject::invokeMethod(chooser, "accept", Qt::QueuedConnection);
            }
        });
        poll.start(5);
        dialog.findChild<QPushButton*>("1")->click();
        return asked;
    }
};

TEST_F(TwlogtoolWindows, ThePasswordGuardsTheTool) {
    std::unique_ptr<QDialog> dialog = CreatePasswordDialog();
    dialog->show();
    EXPECT_EQ(dialog->findChild<QLineEdit*>("1001")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog->findChild<QLineEdit*>("1001")->maxLength(), 255);
    plat::test::TakeWindowShot(dialog.get(), "twlogtool_password");
    for (const char* wrong : {"", "morvloopzkw!", "MorvLoopZKW! "}) {
        SCOPED_TRACE(wrong);
        EXPECT_FALSE(Enter(*dialog, wrong));
        EXPECT_TRUE(dialog->isVisible());
    }
    const auto boxes = plat::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "Wrong password!!");
    EXPECT_EQ(boxes[0].type & plat::MB_ICONMASK, plat::MB_ICONEXCLAMATION);
    EXPECT_TRUE(Enter(*dialog, "MorvLoopZKW!"));
    // Another password set by its hash replaces the shipped one.
    ASSERT_EQ(plat::RegWriteString(plat::HKEY_LOCAL_MACHINE, kPasswordKey, kPasswordValue, PasswordHash("S3cond")), 0);
    std::unique_ptr<QDialog> second = CreatePasswordDialog();
    EXPECT_FALSE(Enter(*second, "MorvLoopZKW!"));
    EXPECT_TRUE(Enter(*second, "S3cond"));
    second->findChild<QPushButton*>("2")->click();
    EXPECT_EQ(second->result(), QDialog::Rejected);
}

TEST_F(TwlogtoolWindows, TheMemoIsSavedWithTheDumps) {
    std::unique_ptr<QDialog> dialog = CreateLogDialog();
    dialog->show();
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Korvane qel-Scanner Logging tool");
    auto* memo = dialog->findChild<QPlainTextEdit*>("1000");
    memo->setPlainText(QString(1001, 'a'));
    EXPECT_EQ(memo->toPlainText().size(), 1000);
    memo->setPlainText("Jams on every\nsecond sheet \xE6\x97\xA5");
    plat::test::TakeWindowShot(dialog.get(), "twlogtool_main");
    const std::string path = plat::test::MakeTempDir("out") + "/support.bin";
    EXPECT_FALSE(Save(*dialog, path));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Parse(plat::test::ReadFile(path)).memo, plat::Utf8ToCp932("Jams on every\nsecond sheet \xE6\x97\xA5"));
    // Saving again to the same file replaces the first container.
    memo->setPlainText("second");
    EXPECT_TRUE(Save(*dialog, path));
    EXPECT_EQ(Parse(plat::test::ReadFile(path)).memo, "second");
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());

    QTimer::singleShot(0, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "100" && top->isVisible()) {
                plat::test::TakeWindowShot(top, "twlogtool_about");
                top->findChild<QPushButton*>("1")->click();
            }
    });
    dialog->findChild<QAction*>("16")->trigger();
    dialog->findChild<QPushButton*>("2")->click();
    EXPECT_FALSE(dialog->isVisible());
}

}  // namespace
}  // namespace twlogtool
