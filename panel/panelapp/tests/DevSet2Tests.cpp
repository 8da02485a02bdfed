// "Device Setting 2": the per-model arbitrators, the host and its builder,
// the setting-item pages and the main tree dialog, driven offscreen through
// the scanner access library down to the simulated scanner.
#include "panel/panelapp/Arbitrators.h"
#include "panel/panelapp/DevSet2Host.h"
#include "panel/panelapp/DevSetCtrl.h"
#include "panel/panelapp/DevSetImage.h"
#include "panel/panelapp/DeviceSettingPage.h"
#include "panel/panelapp/LaterParts.h"
#include "panel/panelapp/MainFrame.h"
#include "panel/panelapp/ModelNames.h"
#include "panel/panelapp/SettingPages.h"
#include "panel/panelapp/XqpDialog.h"
#include "panel/panelapp/tests/SettingPageTestSupport.h"

#include "platform/base/Paths.h"
#include "platform/config/Ini.h"
#include "platform/config/Registry.h"
#include "platform/testsupport/WindowShot.h"
#include "platform/window/Window.h"
#include "simscanner/SimScanner.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

namespace {

// Offered runs an arbitrator without any dialog, so it needs just the current scanner and the
// options file. Page works on an opened dialog. Whatever a test writes to the options file or the
// simulated scanner has to be in place before the step that reads it: Offered for the flags, Open
// for the pages and lines.
class DevSet2Test : public DevSetDialogTest {
protected:
    // The flags the product's arbitrator raises, as page class names.
    std::vector<std::string> Offered(const char* product) {
        CDevSet2Builder b(nullptr);
        b.Arbitrate(product);
        std::vector<std::string> names;
        // The index of a flag is also the index of its page class name, so the names come out in
        // flag order and an empty result means that the arbitrator raised nothing.
        for (int i = 0; i < kItemPageCount; ++i)
            if (b.m_flags[i]) names.push_back(DevSetItemPageName(i));
        return names;
    }
    static bool Has(const std::vector<std::string>& v, const char* name) {
        return std::find(v.begin(), v.end(), name) != v.end();
    }
    // The cast yields null when the item has no page in this dialog or the page is of another
    // class. Tests that depend on a page assert the pointer first, so that a page that was not
    // offered fails the test instead of crashing it.
    CDspChoicePage* Page(int item) const { return dynamic_cast<CDspChoicePage*>(dialog->SettingPage(item)); }
    // The model's options file turns the sensor-position item off, for the
    // tests that look at the lines of the other items alone.
    void WithoutSensorPage(const char* product) {
        // The section is named after the model, so the switch affects that model alone. It must be
        // written before Open, which decides on the pages; afterwards the positions in Lines()
        // would still count the sensor item.
        const std::string ini = programFolder + "/panelapp.ini";
        plat::WritePrivateProfileStringA(product, "DEVSET_SENSOR_POSITION", "0", ini.c_str());
    }
};

// A model with an arbitrator of its own must not be caught by the entry of a related model. DulvaZ
// gets DulvaZArbitrate, while plain Dulva matches no entry and falls to GenericArbitrate, just
// like a name the table does not know.
TEST_F(DevSet2Test, SelectionTakesTheFirstMatchingPrefix) {
    const struct {
        const char* product;
        const char* arbitrator;
    } cases[] = {
        {model::KelvarF, "KelvarFArbitrate"}, {model::Kelvar, "KelvarArbitrate"},
        {model::DranelT, "DulvaArbitrate"},   {model::ElvikT, "CorvinArbitrate"},
        {model::DulvaZ, "DulvaZArbitrate"},   {model::Dulva, "GenericArbitrate"},
        {model::IlvanA, "IlvanAArbitrate"},   {model::IlvanLower, "IlvanArbitrate"},
        {model::VemorLower, "VemorArbitrate"}, {model::XantuA, "XantuArbitrate"},
        {"OTHER SCANNER", "GenericArbitrate"},
    };
    for (const auto& c : cases) EXPECT_STREQ(ArbitratorNameOf(c.product), c.arbitrator) << c.product;
}

TEST_F(DevSet2Test, KqvVersionsCompareAsThreeNumbers) {
    const KQVVerInfo ref("KQV 2.85.010");
    EXPECT_EQ(ref.m_nMajor, 2);
    EXPECT_EQ(ref.m_nMinor, 85);
    // The leading zero of the build is plain padding: 010 is read as decimal ten, not as octal
    // eight.
    EXPECT_EQ(ref.m_nBuild, 10);
    // The minor number decides before the build is looked at: 84 is below 85, so the large build
    // 999 does not count. The comparison is strict, so the same version is not below itself, and a
    // larger major number wins over smaller minor and build numbers.
    EXPECT_TRUE(KQVVerInfo("KQV 2.84.999").IsBelow(ref));
    EXPECT_FALSE(KQVVerInfo("KQV 2.85.010").IsBelow(ref));
    EXPECT_FALSE(KQVVerInfo("KQV 3.0.0").IsBelow(ref));
    EXPECT_TRUE(KQVVerInfo("garbage").IsBelow(ref));  // unparsable: 0.0.0
}

TEST_F(DevSet2Test, KeysOfTheOptionsFileAndTheirDefaults) {
    Current(model::Trivo);
    std::vector<std::string> trivo = Offered(model::Trivo);
    EXPECT_TRUE(Has(trivo, "CDspDoubleFeed"));
    EXPECT_TRUE(Has(trivo, "CDspPrePick"));
    EXPECT_FALSE(Has(trivo, "CDspFBFine"));  // default 0
    EXPECT_FALSE(Has(trivo, "CDspSensorPosi"));  // not a Trivo key
    // A site switches an item off, another on, in the model's own section.
    const std::string ini = programFolder + "/panelapp.ini";
    plat::WritePrivateProfileStringA(model::Trivo, "DEVSET_PREPICK", "0", ini.c_str());
    plat::WritePrivateProfileStringA(model::Trivo, "DEVSET_FB_FINE", "1", ini.c_str());
    plat::WritePrivateProfileStringA(model::Kelvar, "DEVSET_KOUCHIMODE", "0", ini.c_str());
    // The flags are worked out again from the options file by a fresh builder, so the changed keys
    // show without selecting the scanner again.
    trivo = Offered(model::Trivo);
    EXPECT_FALSE(Has(trivo, "CDspPrePick"));
    EXPECT_TRUE(Has(trivo, "CDspFBFine"));
    EXPECT_TRUE(Has(Offered(model::KelvarF), "CDspKouchiMode"));  // its own section, not Kelvar's
    EXPECT_FALSE(Has(Offered(model::Kelvar), "CDspKouchiMode"));
    // The generic arbitrator raises no flag, so a model without an arbitrator of its own offers no
    // item at all.
    EXPECT_TRUE(Offered(model::Dulva).empty());
}

// Revisions on both sides of the thresholds are tried. The two crop boundary pages replace one
// another: 0G00 gets CDspAutoCropBoundary, 0Q30 gets CDspAutoCropBoundary2 in its place.
// CDspMultiFeedStop is the opposite case, an item that appears just with the later firmware.
TEST_F(DevSet2Test, XantuItemsFollowItsFirmwareRevision) {
    Current(model::Xantu, "Firmware=0G00\n");
    std::vector<std::string> old = Offered(model::Xantu);
    for (const char* lost : {"CDspMFIgnore", "CDspPickRetry", "CDspOverscanPlus", "CDspPickSolenoid", "CDspCleaningTerm"})
        EXPECT_FALSE(Has(old, lost)) << lost;
    EXPECT_TRUE(Has(old, "CDspAutoCropBoundary"));
    EXPECT_FALSE(Has(old, "CDspMultiFeedStop"));

    Current(model::Xantu, "Firmware=0Q30\n");
    std::vector<std::string> recent = Offered(model::Xantu);
    EXPECT_TRUE(Has(recent, "CDspMFIgnore"));
    EXPECT_TRUE(Has(recent, "CDspMultiFeedStop"));
    EXPECT_TRUE(Has(recent, "CDspAutoCropBoundary2"));
    EXPECT_FALSE(Has(recent, "CDspAutoCropBoundary"));
    // Directly attached: no tab-crop VRS, dark background or over/undercrop.
    EXPECT_FALSE(Has(recent, "CDspTabCropVRS"));
    EXPECT_FALSE(Has(recent, "CDspDenseBackground"));
    EXPECT_TRUE(Has(recent, "CDspTabCropPosition"));
}

TEST_F(DevSet2Test, VemorOffersDarkBackgroundOnlyBehindThePassThrough) {
    Current(model::Vemor);
    const std::string ini = programFolder + "/panelapp.ini";
    // The key is switched on explicitly, so the absence of the page below can come from the direct
    // attachment alone. An options key cannot bring back an item that the connection rules out.
    plat::WritePrivateProfileStringA(model::Vemor, "DEVSET_DENSE_BACKGROUND", "1", ini.c_str());
    std::vector<std::string> v = Offered(model::Vemor);
    EXPECT_FALSE(Has(v, "CDspDenseBackground"));
    EXPECT_TRUE(Has(v, "CDspMaintenanceTerm"));
    EXPECT_TRUE(Has(v, "CDspPPDetection"));
    EXPECT_FALSE(Has(v, "CDspMultiDropout"));
}

TEST_F(DevSet2Test, HostListsTheOfferedItemsAndAPageWritesTheScanner) {
    Current(model::DulvaZ);
    WithoutSensorPage(model::DulvaZ);
    // A clear bit 0x10 in byte 52 is read as Pre-Pick=Yes; choosing No sets that bit. Starting
    // from zero makes the change visible in the scanner after Apply.
    SetDevice(52, 0x00);
    Open();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Multifeed=None ", "Page Edge Filler (ADF)=T:0  B:0  R:0  L:0 mm", "Dropout color=Green", "Pre-Pick=Yes",
                                                 "Intelligent Multifeed Function=Manual mode  Do not remember",
                                                 "Number of paper feeding retries=7 times", "Life Counter Alarm Setting=", "- Pick Rollers=200000 Sheets",
                                                 " - Brake Rollers=200000 Sheets", "AutoCrop Boundary=Round Down",
                                                 "Manual-feed timeout=Disable", "Power SW Control=Enable power switch",
                                                 "Paper Protection=Enable", "Paper Protection Sensitivity=Normal",
                                                 "Feed Mode=Normal"}));
    // Each registered line's tree item sits under the host's node (the
    // consumable lines of the life counter alarm have none).
    ASSERT_NE(dialog->HostItem(), nullptr);
    EXPECT_EQ(dialog->HostItem()->childCount(), 13);
    EXPECT_EQ(dialog->HostItem()->child(3)->text(0).toStdString(), "Pre-Pick");

    CDspChoicePage* prePick = Page(kItemPrePick);
    ASSERT_NE(prePick, nullptr);
    EXPECT_TRUE(prePick->Radio(0)->isChecked());
    EXPECT_EQ(prePick->Radio(1)->text().toStdString(), "No");
    EXPECT_FALSE(dialog->ApplyButton()->isEnabled());
    // A click changes the image and the line in the list at once and enables Apply, but the
    // scanner keeps its old bytes until Apply is pressed. That is why the lines are checked before
    // the button and the device bytes after it.
    prePick->Radio(1)->click();
    EXPECT_TRUE(dialog->ApplyButton()->isEnabled());
    EXPECT_EQ(Lines()[3], "Pre-Pick=No");
    Page(kItemPPDetection)->Radio(2)->click();  // High
    EXPECT_EQ(Lines()[13], "Paper Protection Sensitivity=High");

    dialog->ApplyButton()->click();
    EXPECT_FALSE(dialog->ApplyButton()->isEnabled());
    EXPECT_EQ(Device(52) & 0x10, 0x10);
    // The sensitivity sits in the low two bits of byte 345. Radio button 2, High, is stored as 2,
    // and the mask keeps the other bits of the byte out of the comparison.
    EXPECT_EQ(Device(345) & 0x03, 0x02);

    // A new start of the panel reads the written settings back.
    Current(model::DulvaZ);
    // Opening again after selecting the scanner anew shows that the values come from the scanner
    // and were not merely left in the old pages.
    Open();
    EXPECT_EQ(Lines()[3], "Pre-Pick=No");
    EXPECT_TRUE(Page(kItemPrePick)->Radio(1)->isChecked());
    EXPECT_EQ(Lines()[13], "Paper Protection Sensitivity=High");
}

TEST_F(DevSet2Test, ReadBitsOutsideTheCodingShowTheFallback) {
    Current(model::DulvaZ);
    WithoutSensorPage(model::DulvaZ);
    // The two low bits can hold four values, but the page has no choice for 3. Reading falls back
    // to Normal, button 1, without correcting the stored bits.
    SetDevice(345, 0x03);  // 11: read as Normal
    Open();
    EXPECT_EQ(Lines()[13], "Paper Protection Sensitivity=Normal");
    CDspChoicePage* pp = Page(kItemPPDetection);
    EXPECT_TRUE(pp->Radio(1)->isChecked());
    pp->Radio(1)->click();  // the checked button writes again and marks the image
    // Normal is stored as 0, so the click on the button that already looked checked turns the bits
    // from 3 to 0. The page must therefore not ignore a click that leaves the selection as it was.
    EXPECT_EQ(DevSetImage::Data()[345] & 0x03, 0);
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 1);
}

TEST_F(DevSet2Test, DefaultButtonResetsThePagesAfterConfirmation) {
    Current(model::DulvaZ);
    WithoutSensorPage(model::DulvaZ);
    SetDevice(52, 0x10);
    SetDevice(345, 0x02);
    Open();
    EXPECT_EQ(Lines()[3], "Pre-Pick=No");
    // The buttons of the host carry their control number as object name, which is how the tests
    // find them.
    QPushButton* reset = dialog->Host()->findChild<QPushButton*>("3044");
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->text().toStdString(), "Default");

    // The answer has to be queued before the click, since the confirmation is asked while the
    // click is being handled and no user is there to answer it.
    plat::PushHeadlessMessageBoxAnswer(plat::IDCANCEL);
    reset->click();
    // The events are processed before the check so that work the click has posted to the event
    // loop is done by then; without this the check after a cancel could pass too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(Lines()[3], "Pre-Pick=No");
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 0);

    plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
    reset->click();
    QCoreApplication::processEvents();
    // A default is not simply a zeroed field. With untouched bytes the crop boundary of this model
    // reads as Round Down, as the host listing test shows, whereas the reset leaves it at
    // Optimize.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Multifeed=None ", "Page Edge Filler (ADF)=T:0  B:0  R:0  L:0 mm", "Dropout color=Green", "Pre-Pick=Yes",
                                                 "Intelligent Multifeed Function=Manual mode  Do not remember",
                                                 "Number of paper feeding retries=7 times", "Life Counter Alarm Setting=", "- Pick Rollers=200000 Sheets",
                                                 " - Brake Rollers=200000 Sheets", "AutoCrop Boundary=Optimize",
                                                 "Manual-feed timeout=Disable", "Power SW Control=Enable power switch",
                                                 "Paper Protection=Enable", "Paper Protection Sensitivity=Normal",
                                                 "Feed Mode=Normal"}));
    EXPECT_TRUE(Page(kItemPrePick)->Radio(0)->isChecked());
    // The reset changes the image and marks it modified, so Apply becomes available.
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 1);
    EXPECT_TRUE(dialog->ApplyButton()->isEnabled());
}

TEST_F(DevSet2Test, JorvaFamilyGetsTheAlternateReload) {
    Current(model::JorvaLower);
    plat::WritePrivateProfileStringA(model::JorvaLower, "DEVSET_JPEGCOMPRESSION", "1",
                                     (programFolder + "/panelapp.ini").c_str());
    Open();
    ASSERT_EQ(Lines().back(), "Image Mode for Software Cropping=Normal (High Quality)");
    // Pre-pick re-reads the image on the alternate message; the image mode
    // for software cropping writes its default.
    TheDevSetCtrl().SetJpegCompression(1);
    // The modified mark is cleared after the set-up, so that a mark found later can come from the
    // reload alone.
    TheDevSetCtrl().SetModified(0);
    // The argument selects the kind of reload. With 1 the image mode page puts its default 0 into
    // the image, replacing the 1 set above, and marks the image as modified.
    dialog->Reload(1);
    EXPECT_EQ(TheDevSetCtrl().GetJpegCompression(), 0);
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 1);
    // The pre-pick page reads the image and writes nothing.
    TheDevSetCtrl().SetPrePick(2);
    TheDevSetCtrl().SetModified(0);
    dialog->Reload(0);
    EXPECT_EQ(TheDevSetCtrl().GetPrePick(), 2);
    // The stored value and the button number differ by one here: value 2 means No, which is radio
    // button 1.
    EXPECT_TRUE(Page(kItemPrePick)->Radio(1)->isChecked());
}

TEST_F(DevSet2Test, DoubleClickShowsTheNearestRegisteredPageAbove) {
    Current(model::Tamor);
    Open();
    QTreeWidget* list = dialog->Host()->List();
    int kouchi = -1;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == "High Altitude Mode") kouchi = i;
    // The line must exist and must not be the first one, because the test needs a line above it.
    // The start value -1 for a line that was not found fails this check as well.
    ASSERT_GT(kouchi, 0);
    // The high-altitude line registers no tree item: the page above it is shown.
    dialog->Host()->OnListDoubleClick(kouchi);
    QCoreApplication::processEvents();
    ASSERT_NE(dialog->CurrentPage(), nullptr);
    const std::string above = list->topLevelItem(kouchi - 1)->text(0).toStdString();
    // The tree and the page area have to move together: the selected tree item bears the title of
    // the page being shown.
    EXPECT_EQ(dialog->Tree()->currentItem()->text(0).toStdString(), dialog->CurrentPage()->windowTitle().toStdString());
    EXPECT_NE(dialog->CurrentPage()->windowTitle().toStdString(), "High Altitude Mode");
    (void)above;
}

TEST_F(DevSet2Test, ModelWithoutArbitratorGetsAnEmptyHost) {
    Current(model::Dulva);
    Open();
    ASSERT_NE(dialog->Host(), nullptr);
    EXPECT_EQ(dialog->Host()->List()->topLevelItemCount(), 0);
    EXPECT_TRUE(dialog->Host()->Records().empty());
    dialog->ShowItem(455);  // nothing registered: nothing selected
    // The null check comes first because SettingPage may itself return null for an item this model
    // does not offer; two null pointers would be equal and fail the second comparison although
    // nothing is shown.
    EXPECT_EQ(dialog->CurrentPage() == nullptr || dialog->CurrentPage() != dialog->SettingPage(kItemFeedMode), true);
}

TEST_F(DevSet2Test, CancelDropsTheEditsAndWritesNothing) {
    Current(model::DulvaZ);
    SetDevice(52, 0x00);
    Open();
    Page(kItemPrePick)->Radio(1)->click();
    // Cancel has to take back the modified mark too, or a later store would still regard the
    // dropped edit as pending. The device byte stays as it was, since the click had reached the
    // image alone.
    dialog->OnCancel();
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 0);
    EXPECT_EQ(Device(52) & 0x10, 0);
}

TEST_F(DevSet2Test, InkLifeClearsReachTheImprinterAfterTheWrite) {
    Current(model::Xantu);
    CDevSetCtrl& c = TheDevSetCtrl();
    ASSERT_EQ(c.Load(), 0);
    // The 16-byte diagnostics one write sends, with or without a pending clear.
    auto diagnosticsOfAStore = [&](int clear) {
        // The pending clear travels as a member of the control object and is carried out by Store,
        // which also resets it. A second store would therefore not clear the counter again.
        c.m_bClearInkLife1 = clear;
        c.MarkModified();
        std::vector<SimScannerLoggedCommand> log(4096);
        uint32_t n = 0;
        // This first fetch empties the log, so the commands of Load and of an earlier run are not
        // counted with those of the store that follows.
        EXPECT_EQ(SimScannerGetCommandLog(0, log.data(), 4096, &n, 1), 0);
        EXPECT_EQ(c.Store(0), 0);
        EXPECT_EQ(c.m_bClearInkLife1, 0);
        EXPECT_EQ(SimScannerGetCommandLog(0, log.data(), 4096, &n, 1), 0);
        int count = 0;
        // Opcode 0x1D is the SCSI command SEND DIAGNOSTIC, and byte 4 of its command block is the
        // low byte of the parameter length, here 16. Commands that ended with a status other than
        // 0 are left out.
        for (uint32_t i = 0; i < n; ++i)
            if (log[i].cdb[0] == 0x1D && log[i].cdb[4] == 0x10 && log[i].status == 0) ++count;
        return count;
    };
    // An ordinary store sends such commands as well, so its count serves as the base and the test
    // checks just the difference that the pending clear makes.
    const int plain = diagnosticsOfAStore(0);
    EXPECT_EQ(diagnosticsOfAStore(1), plain + 2);  // CLEAR INK-LIFE 1, GET IMP-LIFE 1
    EXPECT_EQ(SendClearInkLife(frame->Handle(frame->CurrentIndex()), 0), 1);
}

TEST_F(DevSet2Test, DefaultValuesClearTheirFieldsOnly) {
    Current(model::Trivo);
    uint8_t* image = DevSetImage::Data();
    // With every bit set beforehand, each bit the defaults clear shows up as a zero. Byte 210
    // becomes 0xFD because bit 1 alone is cleared, byte 182 becomes 0x7F because bit 7 is cleared,
    // and byte 207 becomes 0xE0 because the low five bits are. Byte 200 stays 0xFF as the example
    // of a byte the defaults leave alone.
    std::memset(image, 0xFF, kDevSetImageSize);
    TheDevSetCtrl().ResetToDefaults();
    const struct {
        int byte;
        uint8_t expected;
    } rows[] = {{216, 0x00}, {211, 0x88}, {210, 0xFD}, {182, 0x7F}, {207, 0xE0}, {161, 0x0F},
                {180, 0xFD}, {162, 0x78}, {184, 0x00}, {194, 0x00}, {79, 0x00},  {200, 0xFF}};
    for (const auto& r : rows) EXPECT_EQ(image[r.byte], r.expected) << r.byte;
    // Setting the defaults does not mark the image by itself. The mark that follows the Default
    // button is therefore set elsewhere on that path.
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 0);
}

TEST_F(DevSet2Test, LockByteOfTheJorvaAModelsTakesTheScannersImage) {
    Current(model::JorvaA);
    // For these models the reset writes byte 181 to the scanner immediately, without waiting for
    // Apply. From 0x81 it becomes 0x00, and from 0x80 in the next test it becomes 0x01: bit 7 is
    // cleared and bit 0 is inverted.
    SetDevice(181, 0x81);
    SetDevice(100, 0x5A);
    TheDevSetCtrl().ResetToDefaults();
    EXPECT_EQ(Device(181), 0x00);
    EXPECT_EQ(DevSetImage::Data()[181], 0x00);
    // Byte 100 was set in the scanner after the selection and nothing was loaded since, so its
    // value can have reached the image just through the read inside the reset. That read brings in
    // more than the lock byte.
    EXPECT_EQ(DevSetImage::Data()[100], 0x5A);
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());
}

TEST_F(DevSet2Test, LockByteWhoseReadFailsKeepsTheImageAndSaysNotConnected) {
    Current(model::JorvaA);
    SetDevice(181, 0x80);
    // A uniform pattern makes any byte visible that a failed read might have overwritten.
    std::memset(DevSetImage::Data(), 0x33, kDevSetImageSize);
    // The one-byte write goes through; the read after it finds the cable pulled.
    ASSERT_EQ(SimScannerControl(0, "diagdisconnect 2"), 0);
    TheDevSetCtrl().ResetToDefaults();
    // The write has succeeded although the read has not, so scanner and image now differ: the
    // scanner holds 0x01, the image still the pattern. The user is told once.
    EXPECT_EQ(Device(181), 0x01);
    for (int i = 0; i < kDevSetImageSize; ++i) ASSERT_EQ(DevSetImage::Data()[i], 0x33) << i;
    const std::vector<plat::ShownMessageBox> shown = plat::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "The scanner is not connected, or may be in use by another application.");
    ASSERT_EQ(SimScannerControl(0, "reconnect"), 0);
}

TEST_F(DevSet2Test, AgentHearsOfEveryWrite) {
    // The receiving callback may run on another thread than the test, so both sides take the lock
    // before touching the received values.
    std::mutex m;
    std::vector<uint8_t> record;
    uint64_t tag = 0;
    plat::HWND sender = nullptr;
    plat::HWND agent = plat::CreateCopyDataWindow("AgentWindow", AgentWindowTitle,
                                                  [&](plat::HWND from, const plat::COPYDATASTRUCT& d) -> plat::LRESULT {
                                                      std::lock_guard<std::mutex> lock(m);
                                                      sender = from;
                                                      tag = d.dwData;
                                                      const auto* p = static_cast<const uint8_t*>(d.lpData);
                                                      // The bytes are copied inside the callback because
                                                      // the data of a copy-data message belongs to the
                                                      // sender and may be used just until the callback
                                                      // returns.
                                                      record.assign(p, p + d.cbData);
                                                      return 1;
                                                  });
    ASSERT_NE(agent, nullptr);
    Current(model::DulvaZ);
    ASSERT_EQ(TheDevSetCtrl().Load(), 0);
    TheDevSetCtrl().SetPrePick(2);
    EXPECT_EQ(TheDevSetCtrl().Store(0), 0);
    // The callback refers to local variables of this test, so the window has to go before they do.
    // Destroying it first also means no further notice can arrive while the record is examined.
    plat::DestroyWindow(agent);
    std::lock_guard<std::mutex> lock(m);
    EXPECT_EQ(tag, 0x58515043u);
    // The notice names the panel's main window as its sender.
    ASSERT_NE(frame->MessageWindow(), nullptr);
    EXPECT_EQ(sender, static_cast<plat::HWND>(frame->MessageWindow()));
    ASSERT_EQ(record.size(), 80u);
    // The model name has a field of 16 bytes: at most 15 characters and a terminating zero. A
    // longer name is cut, which is why the expectation takes the first 15 characters.
    EXPECT_STREQ(reinterpret_cast<const char*>(record.data()), std::string(model::DulvaZ).substr(0, 15).c_str());
    EXPECT_EQ(record[15], 0);
    // Bytes 16 to 19 repeat the message tag, lowest byte first: 0x58515043 is stored as 43 50 51
    // 58. After it comes the number 1 as four bytes in the same order.
    EXPECT_EQ((std::vector<uint8_t>(record.begin() + 16, record.begin() + 24)),
              (std::vector<uint8_t>{0x43, 0x50, 0x51, 0x58, 1, 0, 0, 0}));
}

TEST_F(DevSet2Test, CounterLimitCheckBounds) {
    // The result is 1 once the count reaches the limit, 2 from 95 percent of it, otherwise 0. With
    // the limit 100 the warning starts at 95. The case 949999 of 1000000 lies one below 95 percent
    // and must not be rounded up. A limit of 0 counts as reached, even with a count of 0.
    const struct {
        uint32_t count, limit;
        int expected;
    } cases[] = {{100, 100, 1}, {101, 100, 1}, {95, 100, 2}, {94, 100, 0}, {0, 0, 1}, {7, 0, 1}, {949999, 1000000, 0}};
    for (const auto& c : cases) EXPECT_EQ(CounterLimitCheck(c.count, c.limit), c.expected) << c.count << "/" << c.limit;
}

TEST_F(DevSet2Test, DeviceSettingPageShowsAndClearsTheConsumableCounters) {
    Current(model::Xantu, "Firmware=0K00\n");
    // These bytes are stored in units, not sheets. Most of the rows checked below use a unit of
    // 500: 3 in byte 62 shows as 1500 and 4 in byte 60 as 2000. The cleaning counter in bytes 48
    // and 49 uses a unit of 50.
    for (auto [offset, value] : std::initializer_list<std::pair<int, int>>{
             {62, 3}, {63, 0}, {60, 4}, {70, 5}, {64, 6}, {48, 0x10}, {49, 0x80}, {16, 0x40}, {122, 2}})
        SetDevice(offset, value);
    // The driver's brake-roller value is reset only because it exists; no
    // pick value is made.
    plat::HKEY key = nullptr;
    ASSERT_EQ(plat::RegCreateKey(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvane\\Korvane TWAIN32\\Maintenance\\BrakeRoller",
                                 &key),
              0);
    const plat::DWORD old = 7;
    plat::RegSetValueEx(key, model::Xantu, 0, plat::REG_DWORD, reinterpret_cast<const plat::BYTE*>(&old), sizeof old);
    plat::RegCloseKey(key);

    Open();
    auto* page = dynamic_cast<CPelandraInfo*>(dialog->DeviceSettingPage());
    ASSERT_NE(page, nullptr);
    auto text = [&](int row) { return page->Edit(row)->text().toStdString(); };
    EXPECT_EQ(page->Label(CPelandraInfo::kRow2)->text().toStdString(), "Brake Roller:");
    EXPECT_EQ(text(CPelandraInfo::kRow2), "1500");
    EXPECT_EQ(text(CPelandraInfo::kRow3), "2000");
    EXPECT_EQ(page->Label(CPelandraInfo::kRow4)->text().toStdString(), "Separator Roller:");
    EXPECT_EQ(text(CPelandraInfo::kRow4), "2500");
    EXPECT_EQ(text(CPelandraInfo::kRow5), "3000");
    EXPECT_EQ(text(CPelandraInfo::kRow1), "800");  // after cleaning: 16 x 50, bit 15 left out
    EXPECT_EQ(page->Label(CPelandraInfo::kRow6)->text().toStdString(), "Feed Roller:");
    EXPECT_EQ(text(CPelandraInfo::kRow6), "1000");
    EXPECT_EQ(page->CounterOf(CPelandraInfo::kRow2).count, 1500u);

    // The button sets the shown text, the counter record and the image to zero together; the
    // scanner is not written until the dialog is confirmed.
    page->ClearButton(CPelandraInfo::kRow2)->click();
    EXPECT_EQ(text(CPelandraInfo::kRow2), "0");
    EXPECT_EQ(page->CounterOf(CPelandraInfo::kRow2).count, 0u);
    EXPECT_EQ(DevSetImage::Data()[62], 0);
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 1);
    page->ClearButton(CPelandraInfo::kRow1)->click();
    EXPECT_EQ(DevSetImage::Data()[48], 0);
    // The top bit of the cleaning counter's high byte is not part of the count, so clearing must
    // keep it. The counter goes from 0x8010 to 0x8000, not to 0.
    EXPECT_EQ(DevSetImage::Data()[49], 0x80);

    dialog->OnOK();
    EXPECT_EQ(Device(62), 0);
    EXPECT_EQ(Device(48), 0);
    EXPECT_EQ(Device(49), 0x80);
    EXPECT_EQ(Device(60), 4);  // not cleared
    ASSERT_EQ(plat::RegOpenKey(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvane\\Korvane TWAIN32\\Maintenance\\BrakeRoller",
                               &key),
              0);
    plat::DWORD value = 0, type = 0, size = sizeof value;
    EXPECT_EQ(plat::RegQueryValueEx(key, model::Xantu, nullptr, &type, reinterpret_cast<plat::BYTE*>(&value), &size), 0);
    // Clearing the brake roller makes the driver's value 570000 rather than zero, in place of the
    // 7 stored above.
    EXPECT_EQ(value, 570000u);
    plat::RegCloseKey(key);
    // The key for the pick value did not exist before, and the clear must not create it.
    EXPECT_NE(plat::RegOpenKey(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvane\\Korvane TWAIN32\\Maintenance\\Pick", &key), 0);
}

TEST_F(DevSet2Test, AClearTheScannerDidNotTakeIsShownByTheNextFill) {
    Current(model::Xantu, "Firmware=0K00\n");
    SetDevice(62, 3);
    ASSERT_EQ(SimScannerControl(0, "eepromwritefail 1"), 0);
    // A fatal failure inside a helper ends just the helper. The macro ends the test as well, so
    // that the dialog is not used after a failed opening.
    ASSERT_NO_FATAL_FAILURE(Open());
    auto* page = dynamic_cast<CPelandraInfo*>(dialog->DeviceSettingPage());
    ASSERT_NE(page, nullptr);
    page->ClearButton(CPelandraInfo::kRow2)->click();
    dialog->OnOK();
    EXPECT_EQ(Device(62), 3);
    EXPECT_NE(DevSetImageLength, 0);
    // A new page is filled from the image, which is still regarded as loaded and holds the cleared
    // value. It therefore shows 0 although the scanner has kept its 3.
    CPelandraInfo again;
    ASSERT_TRUE(again.CreatePage());
    EXPECT_EQ(again.Edit(CPelandraInfo::kRow2)->text().toStdString(), "0");
}

TEST_F(DevSet2Test, XantuAtRevision0J01ShowsNoCleaningCounter) {
    Current(model::Xantu, "Firmware=0J01\n");
    SetDevice(48, 0x10);
    Open();
    auto* page = dynamic_cast<CPelandraInfo*>(dialog->DeviceSettingPage());
    ASSERT_NE(page, nullptr);
    // The same byte 48 gives a cleaning count at revision 0K00. Here the field is disabled and
    // left empty, so an unsupported counter cannot be mistaken for a count of zero.
    EXPECT_FALSE(page->Edit(CPelandraInfo::kRow1)->isEnabled());
    EXPECT_EQ(page->Edit(CPelandraInfo::kRow1)->text().toStdString(), "");
}

TEST_F(DevSet2Test, OldestModelsShowPlainCountsAndKeepOneEepromBackup) {
    // The driver's INI file, found through its installation's key.
    const std::string ini = plat::JoinPath(programFolder, "driver.ini");
    ASSERT_TRUE(plat::test::WriteFile(ini, std::string("[") + model::LegacyMain2 + "]\nScalingMode=2\n"));
    plat::HKEY key = nullptr;
    ASSERT_EQ(plat::RegCreateKey(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvane\\Korvane TWAIN32\\IniFile", &key), 0);
    // The length of a string value in the registry includes the terminating zero, hence the one
    // added to the size.
    plat::RegSetValueEx(key, "IniPath", 0, plat::REG_SZ, reinterpret_cast<const plat::BYTE*>(ini.c_str()),
                        static_cast<plat::DWORD>(ini.size() + 1));
    plat::RegCloseKey(key);

    // An absent file gives an empty string, which fails the size check later. The buffer is larger
    // than the expected 96 bytes, so a file that is too long is noticed too.
    auto backup = [&](const char* name) {
        std::FILE* f = std::fopen((programFolder + "/" + name).c_str(), "rb");
        std::string bytes;
        if (!f) return bytes;
        char b[200];
        bytes.assign(b, std::fread(b, 1, sizeof b, f));
        std::fclose(f);
        return bytes;
    };
    // Two scanners of a legacy pair whose name bytes agree share one file:
    // the first one's bytes stay in it.
    std::string first;
    for (const char* product : {model::LegacyMain2, model::LegacyMain2}) {
        ASSERT_NO_FATAL_FAILURE(Current(product));
        // A length of 0 marks the image as not read, so the second pass has to fetch the bytes
        // from the scanner instead of showing those of the first.
        DevSetImageLength = 0;
        // These models store plain 16-bit counts, low byte first: 0x10 and 1 give 16 + 256 = 272,
        // and 0x2C and 1 give 44 + 256 = 300. Byte 62 shows as 9, without the factor of 500 used
        // elsewhere. The values 1, 2, 3 and 4 in bytes 2, 15, 12 and 13 lead to the backup name
        // m1234.e2p.
        for (auto [offset, value] : std::initializer_list<std::pair<int, int>>{
                 {2, 1}, {15, 2}, {12, 3}, {13, 4}, {32, 0x10}, {33, 1}, {38, 7}, {56, 0x2C}, {57, 1}, {62, 9}, {95, 0x5A}})
            SetDevice(offset, value);
        // The second pass differs in the last of the 96 bytes, so an overwritten backup could be
        // told from the first one.
        if (!first.empty()) SetDevice(95, 0x33);
        ASSERT_NO_FATAL_FAILURE(Open());
        auto* page = dynamic_cast<CPelandraInfo*>(dialog->DeviceSettingPage());
        ASSERT_NE(page, nullptr);
        auto text = [&](int row) { return page->Edit(row)->text().toStdString(); };
        EXPECT_EQ(text(CPelandraInfo::kAdf), "272");
        EXPECT_EQ(text(CPelandraInfo::kFb), "7");
        EXPECT_EQ(page->Label(CPelandraInfo::kRow2)->text().toStdString(), "Pad:");
        EXPECT_EQ(text(CPelandraInfo::kRow2), "300");
        EXPECT_EQ(page->Label(CPelandraInfo::kRow3)->text().toStdString(), "Pick Roller:");
        EXPECT_EQ(text(CPelandraInfo::kRow3), "9");
        EXPECT_EQ(page->CounterOf(CPelandraInfo::kRow2).count, 0u);
        EXPECT_EQ(page->ScalingMode(), 2);
        EXPECT_EQ(DevSetImage::Data()[95], first.empty() ? 0x5A : 0x33);  // the image holds the read
        if (first.empty()) first = backup("m1234.e2p");
        dialog.reset();
    }
    ASSERT_EQ(first.size(), 96u);
    EXPECT_EQ(static_cast<uint8_t>(first[95]), 0x5A);
    EXPECT_EQ(backup("m1234.e2p"), first);
}

// The pictures are for looking at; the test itself compares nothing. ShowItem selects the page by
// its tree item number before each shot.
TEST_F(DevSet2Test, ScreenshotsOfTheMainDialogAndItsPages) {
    Current(model::Tamor);
    Open();
    dialog->resize(760, 480);
    dialog->show();
    plat::test::TakeWindowShot(dialog.get(), "panelapp_main_dialog");
    dialog->ShowItem(400);
    plat::test::TakeWindowShot(dialog.get(), "panelapp_device_setting2");
    dialog->ShowItem(300);
    plat::test::TakeWindowShot(dialog.get(), "panelapp_device_setting");
    dialog->ShowItem(438);
    plat::test::TakeWindowShot(dialog.get(), "panelapp_paper_protection_ex");
    dialog->ShowItem(455);
    plat::test::TakeWindowShot(dialog.get(), "panelapp_feed_mode");
    dialog->hide();
}

TEST_F(DevSet2Test, ViewOnlyModeListsTheItemsButOffersNoPageAndWritesNothing) {
    const std::string folder = plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::CommonAppData),
                                              "Korvane/Kvrtwain/Xqp");
    ASSERT_TRUE(plat::CreateDirectories(folder));
    // The entry has to exist before the scanner is selected, as the frame already reports
    // view-only mode right after that step.
    ASSERT_TRUE(plat::WritePrivateProfileStringA("panelapp", "AdminString", "secret",
                                                 plat::JoinPath(folder, "panelapp.ini").c_str()));
    Current(model::DulvaZ);
    WithoutSensorPage(model::DulvaZ);
    SetDevice(52, 0x00);
    ASSERT_TRUE(frame->IsViewOnly());
    Open();
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Dialvane (View Only mode)");
    // The list is as long as in the editable case, so the settings can still be read. Without
    // child items and records there is no page to go to, and the double click below leaves the
    // selection alone.
    EXPECT_EQ(Lines().size(), 15u);
    EXPECT_EQ(dialog->HostItem()->childCount(), 0);
    EXPECT_TRUE(dialog->Host()->Records().empty());
    EXPECT_EQ(dialog->Tree()->currentItem(), dialog->HostItem());  // start page 400
    for (const char* id : {"3044", "3049", "3050"}) EXPECT_FALSE(dialog->Host()->findChild<QPushButton*>(id)->isEnabled());
    dialog->Host()->OnListDoubleClick(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->Tree()->currentItem(), dialog->HostItem());
    // The image is changed directly, past the disabled pages, to show that confirming the dialog
    // does not write in this mode even when an edit is present.
    TheDevSetCtrl().SetPrePick(2);
    EXPECT_FALSE(dialog->ApplyButton()->isEnabled());
    dialog->OnOK();
    EXPECT_EQ(Device(52) & 0x10, 0);
}

TEST_F(DevSet2Test, AScannerThatFailsItsReadsLeavesOnlyTheDiagnosisPage) {
    Current(model::DulvaZ);
    ASSERT_EQ(SimScannerControl(0, "inquiryfail 20"), 0);
    Open();
    ASSERT_EQ(dialog->Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(dialog->Tree()->topLevelItem(0)->text(0).toStdString(), "Diagnosis");
    EXPECT_EQ(dialog->Tree()->currentItem(), dialog->Tree()->topLevelItem(0));
    // Asking for an item that is not in the tree must leave the selection where it is.
    dialog->ShowItem(400);  // no such item any more
    EXPECT_EQ(dialog->Tree()->currentItem(), dialog->Tree()->topLevelItem(0));
}

TEST_F(DevSet2Test, ASizeChosenOnceIsTheSizeOfTheNextOpening) {
    Current(model::DulvaZ);
    Open();
    dialog->show();
    const QSize minimum = dialog->minimumSize();
    dialog->resize(minimum.width() + 120, minimum.height() + 60);
    dialog->OnCancel();
    Open();
    // The size survives although the dialog was left with Cancel, which drops edits of settings
    // but not the chosen window size.
    EXPECT_EQ(dialog->size(), QSize(minimum.width() + 120, minimum.height() + 60));
    dialog->resize(10, 10);  // never below the template
    EXPECT_GE(dialog->width(), minimum.width());
    dialog->OnCancel();
}

TEST_F(DevSet2Test, ImprinterAndFlatbedItemsNeedTheHardware) {
    const std::string ini = programFolder + "/panelapp.ini";
    plat::WritePrivateProfileStringA(model::Trivo, "DEVSET_FB_FINE", "1", ini.c_str());
    auto names = [&] {
        std::vector<std::string> out;
        // A line without an equals sign is kept whole, because find then returns the largest
        // position and substr stops at the end of the text.
        for (const std::string& line : Lines()) out.push_back(line.substr(0, line.find('=')));
        return out;
    };
    // The flatbed item is switched on in the options file, yet with these vendor page values it
    // must not be listed. The key permits the item; the reported hardware decides whether it
    // appears.
    Current(model::Trivo, "VendorPage=32=0 92=0\n");
    Open();
    std::vector<std::string> bare = names();
    EXPECT_FALSE(Has(bare, "Enable Imprinter"));
    EXPECT_FALSE(Has(bare, "FB Fine Mode"));
    EXPECT_TRUE(Has(bare, "Pre-Pick"));

    Current(model::Trivo, "VendorPage=32=64 92=32\n");
    SetDevice(33, 0);
    Open();
    std::vector<std::string> fitted = names();
    EXPECT_TRUE(Has(fitted, "Enable Imprinter"));
    EXPECT_TRUE(Has(fitted, "FB Fine Mode"));
    // Imprinter and flatbed pages keep their radios over a reset; only
    // their lines follow the image.
    auto* endorser = Page(kItemEndorserOnOff);
    ASSERT_NE(endorser, nullptr);
    const bool wasChecked = endorser->Radio(0)->isChecked();
    // The image gets the opposite of what the page shows, so that a page which did follow the
    // reload would be caught.
    TheDevSetCtrl().SetEndorserOnOff(wasChecked ? 0 : 1);
    dialog->Reload(0);
    EXPECT_EQ(endorser->Radio(0)->isChecked(), wasChecked);
    // Without this flag the loop would pass silently if the imprinter line were not in the list at
    // all.
    bool found = false;
    for (const std::string& line : Lines())
        if (line.rfind("Enable Imprinter=", 0) == 0) {
            found = true;
            EXPECT_EQ(line, wasChecked ? "Enable Imprinter=Disable" : "Enable Imprinter=Enable");
        }
    EXPECT_TRUE(found);
}

TEST_F(DevSet2Test, RestoreSetsTheInterfaceBackToTheStandardOne) {
    const std::string ini = programFolder + "/panelapp.ini";
    plat::WritePrivateProfileStringA(model::Rasko, "DEVSET_INTERFACE", "1", ini.c_str());
    Current(model::Rasko);
    Open();
    auto* page = Page(kItemInterface);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->m_pHost, nullptr);
    page->Radio(0)->click();
    EXPECT_EQ(TheDevSetCtrl().GetInterface(), 0);
    // Clearing the mark left by the click makes sure that the mark checked below comes from the
    // reload, which sets the interface from 0 back to 1.
    TheDevSetCtrl().SetModified(0);
    dialog->Reload(1);
    EXPECT_EQ(TheDevSetCtrl().GetInterface(), 1);
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 1);
    EXPECT_TRUE(page->Radio(1)->isChecked());
}

TEST_F(DevSet2Test, SaveAndRestoreButtonsByModel) {
    auto visible = [&] {
        auto* save = dialog->Host()->findChild<QPushButton*>("3049");
        // The dialog is never shown here, and Qt reports a widget inside a hidden window as not
        // visible. isHidden tells whether the button itself was hidden, independent of its
        // parents.
        return !save->isHidden();
    };
    Current(model::Jorva);
    Open();
    EXPECT_FALSE(visible());
    // The two revisions stand close to the boundary: 0Q20 still hides the buttons, 0Q30 shows
    // them.
    Current(model::Xantu, "Firmware=0Q20\n");
    Open();
    EXPECT_FALSE(visible());
    Current(model::Xantu, "Firmware=0Q30\n");
    Open();
    EXPECT_TRUE(visible());
    Current(model::Vemor);
    Open();
    EXPECT_TRUE(visible());
}

TEST_F(DevSet2Test, XantuBehindThePassThroughFollowsItsKqvVersion) {
    Current(model::Xantu, "Revision=1000\nFirmware=0R30\n");
    ASSERT_TRUE(frame->CurrentInfo()->IsBehindKqv());
    auto offeredWithKqv = [&](const char* version) {
        // The version text sits in 16 bytes of the image from byte 128. Zeroing them first ends
        // the text properly, as the 12 characters copied here bring no terminating zero with them.
        std::memset(DevSetImage::Data() + 128, 0, 16);
        std::memcpy(DevSetImage::Data() + 128, version, std::strlen(version));
        return Offered(model::Xantu);
    };
    std::vector<std::string> old = offeredWithKqv("KQV 2.84.999");
    for (const char* lost : {"CDspTabCropVRS", "CDspDenseBackground", "CDspOverUnderCrop", "CDspDelFrameADF",
                             "CDspPrePick", "CDspTabCropPosition"})
        EXPECT_FALSE(Has(old, lost)) << lost;
    // An old version takes away certain items and not the whole offer, so the pause item must
    // still be there.
    EXPECT_TRUE(Has(old, "CDspPause"));
    std::vector<std::string> current = offeredWithKqv("KQV 2.85.010");
    for (const char* kept : {"CDspTabCropVRS", "CDspDenseBackground", "CDspOverUnderCrop"})
        EXPECT_TRUE(Has(current, kept)) << kept;
}

TEST_F(DevSet2Test, MessagesAfterTheTitleCarryItAsTheirCaption) {
    Current(model::Xantu, "Revision=1000\nFirmware=0R30\n");
    Open();
    ASSERT_EQ(dialog->windowTitle().toStdString(), "Dialvane (VRS)");
    // The mark gives the confirmation something to write; the write then meets the disconnected
    // scanner and brings up the message.
    TheDevSetCtrl().MarkModified();
    ASSERT_EQ(SimScannerControl(0, "disconnect"), 0);
    plat::ClearShownMessageBoxes();
    dialog->OnOK();
    const std::vector<plat::ShownMessageBox> shown = plat::ShownMessageBoxes();
    int notConnected = 0;
    for (const plat::ShownMessageBox& box : shown) {
        // Other messages may appear on the way, so just the ones with this text are checked for
        // their caption. Their number is left open, but there has to be at least one.
        if (box.text != "The scanner is not connected, or may be in use by another application.") continue;
        ++notConnected;
        EXPECT_EQ(box.caption, "Dialvane (VRS)");
    }
    EXPECT_GT(notConnected, 0);
    ASSERT_EQ(SimScannerControl(0, "reconnect"), 0);

    // A new opening starts again from the plain name.
    Current(model::DulvaZ);
    Open();
    // The caption is kept outside the dialog, so the title with VRS would stay in use for the next
    // scanner if an opening did not reset it.
    EXPECT_EQ(std::string(AppName()), "Dialvane");
}

TEST_F(DevSet2Test, AnOldTamorFirmwareEndsTheToolsOpeningWithTheTrayBlinking) {
    Current(model::Tamor, "Firmware=00F0\n");
    // The timer must be idle at the start, or finding it running later would prove nothing.
    ASSERT_FALSE(frame->TimerRunning(kBlinkTimer));
    // The dialog is built by hand so that the refusal returned by OnInitDialog can be checked
    // directly. After it no scanner is selected, which the index -1 expresses.
    dialog = std::make_unique<CXqpDialog>(nullptr, true);
    EXPECT_FALSE(dialog->OnInitDialog());
    EXPECT_EQ(frame->CurrentIndex(), -1);
    EXPECT_TRUE(frame->TimerRunning(kBlinkTimer));
    const std::vector<plat::ShownMessageBox> shown = plat::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "The scanner is not connected, or may be in use by another application.");
}

TEST_F(DevSet2Test, AnUnreadFirmwareRevisionLowersNoFlag) {
    Current(model::DulvaDj, "Firmware=0B00\n");
    EXPECT_FALSE(Has(Offered(model::DulvaDj), "CDspAutoCropBoundary"));  // read: below 0C30
    EXPECT_EQ(FirmwareRevisionShort(), "0B00");
    Current(model::DulvaDj, "Firmware=0C30\n");
    // Now the revision cannot be read. The stored text is still 0B00 from the earlier selection,
    // and using it would lower the flag because it is below 0C30. An unknown revision has to leave
    // the item offered.
    ASSERT_EQ(SimScannerControl(0, "disconnect"), 0);
    // The revision of the earlier scanner is no ground for this one's items.
    EXPECT_TRUE(Has(Offered(model::DulvaDj), "CDspAutoCropBoundary"));
    EXPECT_EQ(FirmwareRevisionShort(), "0B00");
    ASSERT_EQ(SimScannerControl(0, "reconnect"), 0);
}

}  // namespace
