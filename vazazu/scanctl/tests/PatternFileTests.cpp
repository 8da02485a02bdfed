// The download-pattern files: dither, gamma, look-up-table and dropout
// pattern texts read and refused with their codes, the built-in gamma table,
// and the three list dialogs driven as a user drives them.
#include "ImagePageFixture.h"

#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/dialogs/PatternListDlgs.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/PatternFiles.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"

#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/WindowShot.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Every value is followed by the separator, the last one too, so Numbers(3) gives "0,1,2,". Values
// wrap at 256 and thus stay within a byte however long the run is: Numbers(257) ends in "255,0,".
std::string Numbers(int count, int first = 0, const char* separator = ",") {
    std::string out;
    for (int i = 0; i < count; ++i) out += std::to_string((first + i) % 256) + separator;
    return out;
}

// The readers depend on two globals, the current model record and the current pattern block. The
// fixture sets the first to known limits and gives both back afterwards, so no case leaks into
// another test.
class PatternFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = plat::test::MakeTempDir("patterns");
        // The copy has to be taken before the limits below overwrite part of the record.
        saved_ = CurrentModelRecord;
        // Dither patterns of 2 to 16 cells each way.
        const WORD limits[4] = {2, 2, 16, 16};
        // The lower limits come first and the upper ones last. The readers take their dither
        // limits from this record, which is why a 17-cell pattern is refused below.
        std::memcpy(CurrentModelRecord.Words82, limits, sizeof limits);
    }
    void TearDown() override {
        // This frees a block left by a test that stopped at a failed ASSERT. It also runs when the
        // last block has already been freed, so freeing with no current block has to be harmless.
        FreeCurrentPatternBlock();
        CurrentModelRecord = saved_;
    }
    // The file goes into the test's own folder. The case loop passes the same name each time and
    // relies on the new text replacing the old.
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = plat::JoinPath(dir_, name);
        plat::test::WriteFile(path, text);
        return path;
    }
    // Copies the whole block by its allocated size, header or padding included if there were any,
    // so comparing the vector's size checks the allocation itself. A block that cannot be locked
    // gives an empty vector, which then fails the size check.
    static std::vector<BYTE> Bytes(void* block) {
        std::vector<BYTE> out;
        if (auto* p = static_cast<const BYTE*>(plat::GlobalLock(block))) {
            out.assign(p, p + plat::GlobalSize(block));
            plat::GlobalUnlock(block);
        }
        return out;
    }
    std::string dir_;
    ScannerTableEntry saved_{};
};

// The three text forms, read and refused: {form, text, result, bytes}.
TEST_F(PatternFile, TextFormsAreReadOrRefusedWithTheirCodes) {
    enum Form { Gamma, Dither, Lut, Dropout };
    // Most refused cases break one rule only. "gamma value 256" has 1 + 255 = 256 values, the
    // right count, so the range alone refuses it; "dither wider than the model takes" has 17 x 2 =
    // 34 values, so only the model's limit can.
    const struct {
        const char* what;
        Form form;
        std::string text;
        // 0 means read and 2 means the content was refused. Code 1, for a file that cannot be
        // opened, is checked after the loop.
        int result;
        // Expected size of the block. Refused cases carry 0, which is not compared because the
        // loop moves on before that check.
        size_t bytes;
    } cases[] = {
        {"gamma 256 values", Gamma, "256,256\r\n" + Numbers(256), 0, 256},
        {"gamma 768 values", Gamma, "768 256 " + Numbers(768, 0, " "), 0, 768},
        {"gamma one value short", Gamma, "256,256\r\n" + Numbers(255), 2, 0},
        {"gamma one value more", Gamma, "256,256\r\n" + Numbers(257), 2, 0},
        {"gamma header 512", Gamma, "512,256\r\n" + Numbers(512), 2, 0},
        {"gamma value 256", Gamma, "256,256\r\n256," + Numbers(255), 2, 0},
        {"dither 4 x 3", Dither, "4\n3\n" + Numbers(12), 0, 12},
        {"dither header 0 0", Dither, "0,0," + Numbers(4), 2, 0},
        {"dither wider than the model takes", Dither, "17,2," + Numbers(34), 2, 0},
        {"dither minus signs separate", Dither, "2,2,-5,-6,-7,-8", 0, 4},
        {"dither header only", Dither, "2,2,", 2, 0},
        {"dither one header number", Dither, "2", 2, 0},
        {"lut header and a line break", Lut, "4096,256,\r\n", 0, 4096},
        {"lut full table", Lut, "4096,256,\r\n" + Numbers(4096), 0, 4096},
        {"lut values beyond the table", Lut, "4096,256,\r\n" + Numbers(4100), 0, 4096},
        {"lut ends in its header", Lut, "4096", 2, 0},
        {"lut wrong levels", Lut, "4096,255," + Numbers(10), 2, 0},
        {"lut value 300", Lut, "4096,256,1,300,", 2, 0},
        {"dropout 128 values", Dropout, "128,128," + Numbers(128), 0, 128},
        {"dropout 127 values", Dropout, "128,128," + Numbers(127), 2, 0},
        {"dropout header 64", Dropout, "64,128," + Numbers(128), 2, 0},
        {"empty file", Gamma, "", 2, 0},
        {"file above 65536 bytes", Lut, "4096,256," + std::string(65536, ' '), 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Write("p.txt", c.text);
        // A non-null marker, never dereferenced: a refused file must set it to null, which a block
        // starting as null could not show.
        void* block = reinterpret_cast<void*>(1);
        WORD width = 0, height = 0;
        // Starts at a value that no case expects, so a form without a reader call would fail.
        int result = -1;
        switch (c.form) {
        // Gamma and dither share one reader; its first argument selects the form, 1 for gamma and
        // 0 for dither.
        case Gamma: result = ReadPatternTextFile(1, path.c_str(), &width, &height, &block); break;
        case Dither: result = ReadPatternTextFile(0, path.c_str(), &width, &height, &block); break;
        case Lut: result = LoadPatternFile(path.c_str(), &width, &height, &block); break;
        case Dropout: result = ReadDropoutPatternFile(path.c_str(), &block); break;
        }
        EXPECT_EQ(result, c.result);
        if (c.result != 0) {
            EXPECT_EQ(block, nullptr);  // no block is left behind
            continue;
        }
        ASSERT_NE(block, nullptr);
        // The block handed out is the one the module keeps as current, not a copy. It is therefore
        // released through FreeCurrentPatternBlock and must not be freed separately.
        EXPECT_EQ(block, CurrentPatternBlock());
        const std::vector<BYTE> bytes = Bytes(block);
        ASSERT_EQ(bytes.size(), c.bytes);
        if (c.form == Lut) {
            EXPECT_EQ(width, 4096);
            EXPECT_EQ(height, 256);
        }
        // Four bytes single out the 2 x 2 case. Its text "-5,-6,-7,-8" is read as 5, 6, 7, 8,
        // because a minus sign only separates numbers.
        if (c.form == Dither && c.bytes == 4) { EXPECT_EQ(bytes, (std::vector<BYTE>{5, 6, 7, 8})); }
        // The length picks the header-only table, whose text is 11 characters long. Values the
        // file does not give are left at zero.
        if (c.form == Lut && c.text.size() < 20) { EXPECT_EQ(bytes, std::vector<BYTE>(4096, 0)); }
        // Only the 4 x 3 dither pattern has 12 bytes. Its last cell holds the last number written,
        // 11, so the header numbers were not stored as cells.
        if (c.bytes == 12) { EXPECT_EQ(bytes[11], 11); }
        FreeCurrentPatternBlock();
    }
    // A file that cannot be opened.
    void* block = nullptr;
    WORD w = 0, h = 0;
    EXPECT_EQ(ReadPatternTextFile(1, (dir_ + "/missing.gma").c_str(), &w, &h, &block), 1);
    // A null path and an empty one are answered like a missing file, with 1 and not with the
    // content code 2.
    EXPECT_EQ(LoadPatternFile(nullptr, &w, &h, &block), 1);
    EXPECT_EQ(ReadDropoutPatternFile("", &block), 1);
    EXPECT_EQ(block, nullptr);
}

TEST_F(PatternFile, BuiltInGammaTable) {
    // The expected entries fit 255 * (i / 255) ^ (1 / gamma). For i = 128 and gamma 2.2 that is
    // 255 * 0.731, about 186; for gamma 0.5 it is 255 * 0.252, about 64.
    for (const auto& [gamma, entry128] : {std::pair{1.0, 128}, std::pair{2.2, 186}, std::pair{0.5, 64}}) {
        void* block = nullptr;
        WORD w = 0, h = 0;
        ASSERT_EQ(BuildGammaTable(&w, &h, &block, gamma), 0);
        EXPECT_EQ(w, 256);
        EXPECT_EQ(h, 256);
        const std::vector<BYTE> bytes = Bytes(block);
        // The block is sized width times height, 256 * 256, although the curve fills only its
        // first 256 bytes.
        ASSERT_EQ(bytes.size(), 65536u);
        EXPECT_EQ(bytes[128], entry128) << gamma;
        EXPECT_EQ(bytes[0], 0);
        EXPECT_EQ(bytes[255], 255);
        // Gamma 1.0 must be the identity over the whole curve, not just at the three sampled
        // points.
        if (gamma == 1.0) {
            for (int i = 0; i < 256; ++i) EXPECT_EQ(bytes[i], i);
        }
        EXPECT_EQ(bytes[256], 0);  // the rest of the block stays zero
        FreeCurrentPatternBlock();
    }
    // Gamma 0 has no usable exponent 1 / gamma. It must be refused with 1, and the marker replaced
    // by null.
    void* block = reinterpret_cast<void*>(1);
    WORD w = 0, h = 0;
    EXPECT_EQ(BuildGammaTable(&w, &h, &block, 0.0), 1);
    EXPECT_EQ(block, nullptr);
}

// ---- the list dialogs ----

class PatternList : public scanctltest::ImagePageTest {
protected:
    void SetUp() override {
        ImagePageTest::SetUp();
        // The name block is shared state. Names left in it would show up as extra entries in the
        // look-up-table dialog.
        LutNames() = {};
        dir_ = plat::test::MakeTempDir("patternlist");
    }
    // Calling this again with the same name gives the same path, so the tests also use it to build
    // their expected values.
    std::string File(const std::string& name) {
        const std::string path = plat::JoinPath(dir_, name);
        plat::test::WriteFile(path, "256,256");
        return path;
    }
    // Runs the dialog; `drive` acts on it once it is up.
    static int Run(CDlPatternListDlg& dialog, const std::function<void(QDialog&)>& drive) {
        return dlgtest::RunDialog(dialog, drive);
    }
    // Controls are found by object name, "ctl" followed by the id, so id 12 is "ctl12". An unknown
    // id gives null, and the callers use the result unchecked.
    static QListWidget* List(QDialog& d, int id) { return d.findChild<QListWidget*>(QString("ctl%1").arg(id)); }
    static QPushButton* Button(QDialog& d, int id) { return d.findChild<QPushButton*>(QString("ctl%1").arg(id)); }
    static QStringList Items(QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }
    std::string dir_;
};

// Files come in at the top through the real file dialog, a listed file
// again changes nothing, the eighth file disables Add, and OK stores the
// entries in list order with the selection.
TEST_F(PatternList, AddedFilesGoToTheTopUntilEightAndOkStoresThem) {
    std::strcpy(WorkingParamEx.DownloadGamma1, File("a.gma").c_str());
    std::strcpy(WorkingParamEx.DownloadGamma3, File("b.gma").c_str());  // slot 2 empty: skipped
    WorkingParamEx.GammaIndex = 5;                                      // clamped to the last entry
    CDlGammaDlg dialog(nullptr);
    // The results are collected here and compared after the dialog has closed. The starting values
    // differ from the expected ones, so a step that did not run shows as a failure.
    QStringList shown;
    int selectedAtOpen = -1;
    bool addEnabledAtEight = true, okEnabled = false;
    QString title;
    const int result = Run(dialog, [&](QDialog& d) {
        QListWidget* list = List(d, kCtlPatternList);
        shown = Items(list);
        selectedAtOpen = list->currentRow();
        title = d.windowTitle();
        // Through the file dialog.
        QTimer::singleShot(0, [&] {
            // This runs from the event loop of the file dialog that the Add click opens. It has to
            // be queued before the click, which returns only once the chooser is closed.
            auto* chooser = d.findChild<QFileDialog*>("fileDialog");
            ASSERT_NE(chooser, nullptr);
            EXPECT_EQ(chooser->windowTitle(), "Gamma pattern File Selection");
            EXPECT_EQ(chooser->nameFilters(), (QStringList{"Pattern Files (*.gma)", "All Files (*.*)"}));
            chooser->selectFile(QString::fromStdString(File("c.gma")));
            // accept is a protected slot of QFileDialog, so it is invoked by name.
            QMetaObject::invokeMethod(chooser, "accept");
        });
        Button(d, kCtlPatternAdd)->click();
        // The listed file keeps its place and is not moved to the top: a.gma still stands below
        // c.gma in the expected order.
        dialog.AddPath(File("a.gma"));  // listed already
        // Two entries at opening, one from the chooser and these five make eight. Each goes in at
        // the top, so h.gma ends up first.
        for (const char* name : {"d.gma", "e.gma", "f.gma", "g.gma", "h.gma"}) dialog.AddPath(File(name));
        addEnabledAtEight = Button(d, kCtlPatternAdd)->isEnabled();
        dialog.AddPath(File("i.gma"));  // a ninth cannot come in
        okEnabled = Button(d, plat::IDOK)->isEnabled();
        plat::test::TakeWindowShot(&d, "scanctl_gamma_pattern_list");
        // Row 2 is f.gma, after h.gma and g.gma. A row other than the first or last shows that OK
        // stores the actual selection.
        list->setCurrentRow(2);
        Button(d, plat::IDOK)->click();
    });
    EXPECT_EQ(result, plat::IDOK);
    EXPECT_EQ(title, "Download Gamma Pattern Selection");
    EXPECT_EQ(shown, (QStringList{QString::fromStdString(File("a.gma")), QString::fromStdString(File("b.gma"))}));
    EXPECT_EQ(selectedAtOpen, 1);
    EXPECT_FALSE(addEnabledAtEight);
    EXPECT_TRUE(okEnabled);
    const std::vector<std::string> stored = CDlPatternListDlg::StoredEntries(PatternListKind::Gamma);
    const std::vector<std::string> expected = {File("h.gma"), File("g.gma"), File("f.gma"), File("e.gma"),
                                               File("d.gma"), File("c.gma"), File("a.gma"), File("b.gma")};
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(CDlPatternListDlg::StoredIndex(PatternListKind::Gamma), 2);
}

// Delete keeps a file that the other side of a duplex scan uses (4016) and
// removes the others; emptying the list disables Delete but not OK; Cancel
// leaves the stored list as it was.
TEST_F(PatternList, DeleteKeepsTheOtherSidesFileAndCancelChangesNothing) {
    const std::string shared = File("shared.dth"), own = File("own.dth");
    std::strcpy(WorkingParamEx.DownloadDither1, shared.c_str());
    std::strcpy(WorkingParamEx.DownloadDither2, own.c_str());
    // Duplex from the feeder, the front edited; the back uses shared.dth.
    CurrentModelRecord.DuplexCapable = 1;
    WorkingParam.DoubleSide = 1;
    // Slot 0 is the front. The other side's files are then looked up in BackSideStore, which is
    // filled next.
    ModuleSettings().EditedSlotIndex = 0;
    std::strcpy(BackSideStore.ex.DownloadDither1, shared.c_str());
    BackSideStore.ex.DitherIndex = 0;
    CDlDitherDlg dialog(nullptr);
    QStringList afterRefusal, afterDelete;
    std::vector<std::string> messages;
    bool deleteEnabled = true, okEnabled = true;
    const int result = Run(dialog, [&](QDialog& d) {
        QListWidget* list = List(d, kCtlDitherList);
        list->setCurrentRow(0);
        Button(d, kCtlPatternDelete)->click();
        afterRefusal = Items(list);
        // Copied before the further deletions, so the single message expected below belongs to the
        // refused one.
        for (const auto& box : plat::ShownMessageBoxes()) messages.push_back(box.text);
        list->setCurrentRow(1);
        Button(d, kCtlPatternDelete)->click();
        afterDelete = Items(list);
        // One side only: the shared file goes too.
        WorkingParam.DoubleSide = 0;
        // The same dialog is still open, so the check against the other side reads DoubleSide at
        // each deletion and not once at opening. The entry refused before can now go.
        list->setCurrentRow(0);
        Button(d, kCtlPatternDelete)->click();
        deleteEnabled = Button(d, kCtlPatternDelete)->isEnabled();
        okEnabled = Button(d, plat::IDOK)->isEnabled();
        Button(d, plat::IDCANCEL)->click();
    });
    EXPECT_EQ(result, plat::IDCANCEL);
    EXPECT_EQ(afterRefusal, (QStringList{QString::fromStdString(shared), QString::fromStdString(own)}));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "This file cannot be removed because it is specified in other side. (Code: DS00013)");
    EXPECT_EQ(afterDelete, QStringList{QString::fromStdString(shared)});
    EXPECT_FALSE(deleteEnabled);
    EXPECT_TRUE(okEnabled);
    // Both entries were gone from the screen, yet own.dth is still in its slot: deletions touch
    // only the dialog's own list until OK writes it back.
    EXPECT_EQ(CDlPatternListDlg::StoredEntries(PatternListKind::Dither)[1], own);
}

// A list emptied by Delete is stored empty by OK; the dither slots are
// written without touching the gamma names that sit beside them, and an
// empty list at opening leaves OK off.
TEST_F(PatternList, AnEmptiedListIsStoredAndTheOtherListKeepsItsNames) {
    const std::string dither = File("only.dth"), gamma1 = File("one.gma"), gamma8 = File("eight.gma");
    std::strcpy(WorkingParamEx.DownloadDither1, dither.c_str());
    std::strcpy(WorkingParamEx.DownloadGamma1, gamma1.c_str());
    std::strcpy(WorkingParamEx.DownloadGamma8, gamma8.c_str());
    WorkingParamEx.DitherIndex = 0;
    CDlDitherDlg dialog(nullptr);
    const int result = Run(dialog, [&](QDialog& d) {
        List(d, kCtlDitherList)->setCurrentRow(0);
        Button(d, kCtlPatternDelete)->click();
        // OK must stay enabled here, or an emptied list could not be stored. This is the opposite
        // of a list that was empty from the start, checked at the end of this test.
        ASSERT_TRUE(Button(d, plat::IDOK)->isEnabled());
        Button(d, plat::IDOK)->click();
    });
    EXPECT_EQ(result, plat::IDOK);
    // All eight slots are compared, so the old name has to be cleared and not just left out of a
    // count. The stored index falls back to 0.
    EXPECT_EQ(CDlPatternListDlg::StoredEntries(PatternListKind::Dither), std::vector<std::string>(8));
    EXPECT_EQ(CDlPatternListDlg::StoredIndex(PatternListKind::Dither), 0);
    // The first and the last gamma name are checked, so a write running past the dither slots into
    // either end of the gamma names would show.
    EXPECT_EQ(std::string(WorkingParamEx.DownloadGamma1), gamma1);
    EXPECT_EQ(std::string(WorkingParamEx.DownloadGamma8), gamma8);
    // A second dialog opens on the list just stored empty, so OK starts disabled.
    CDlDitherDlg again(nullptr);
    bool okAtOpening = true;
    Run(again, [&](QDialog& d) {
        okAtOpening = Button(d, plat::IDOK)->isEnabled();
        Button(d, plat::IDCANCEL)->click();
    });
    EXPECT_FALSE(okAtOpening);
}

// The look-up-table list keeps its entries in the LUT name block.
TEST_F(PatternList, LookUpTablesLiveInTheLutNameBlock) {
    std::strcpy(LutNames().names[0], File("custom0.lut").c_str());
    // Despite its class name, this dialog edits the look-up-table list, as its title and the slots
    // it writes show.
    CDlDropoutDlg dialog(nullptr);
    QString title, chooserTitle;
    const int result = Run(dialog, [&](QDialog& d) {
        title = d.windowTitle();
        dialog.AddPath(File("extra.lut"));
        Button(d, plat::IDOK)->click();
    });
    EXPECT_EQ(result, plat::IDOK);
    EXPECT_EQ(title, "Lookup Table Selection");
    EXPECT_EQ(std::string(LutNames().names[0]), File("extra.lut"));
    // The added file takes slot 0 and pushes the earlier entry down to slot 1; the slot after them
    // stays an empty string.
    EXPECT_EQ(std::string(LutNames().names[1]), File("custom0.lut"));
    EXPECT_EQ(LutNames().names[2][0], '\0');
    // Only the names live in the LUT name block; the selected index is kept in WorkingParamEx.
    EXPECT_EQ(WorkingParamEx.LutIndex, 0);
}

}  // namespace
