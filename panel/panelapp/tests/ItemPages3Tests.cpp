// The paper-path choice pages, the multi dropout colours page with the tool
// library's dialog, the overscan control page and the sheet-interval and
// over/undercrop slider pages, driven offscreen in the main dialog against
// the simulated scanner: clicks and slider moves written to the image, Apply
// to the scanner, read back by a new start; resets, reloads and the model
// limits of each page.
#include "panel/panelapp/DevSet2Host.h"
#include "panel/panelapp/DevSetCtrl.h"
#include "panel/panelapp/DevSetImage.h"
#include "panel/panelapp/ItemPages3.h"
#include "panel/panelapp/MainFrame.h"
#include "panel/panelapp/ModelNames.h"
#include "panel/panelapp/MultiDropoutPage.h"
#include "panel/panelapp/OverscanSliderPages.h"
#include "panel/panelapp/PaperPathChoicePages.h"
#include "panel/panelapp/XqpDialog.h"
#include "panel/panelapp/tests/SettingPageTestSupport.h"

#include "platform/testsupport/WindowShot.h"
#include "simscanner/SimScanner.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSimLutMemory = 6;  // the simulated scanner's dropout table

class ItemPages3Test : public DevSetDialogTest {
protected:
    void Reopen(const char* product, const std::string& extra = "") {
        Current(product, extra);
        Open();
    }
    template <class T>
    T* PageOf(int item) const {
        return dynamic_cast<T*>(dialog->SettingPage(item));
    }
    // Gives a page the models do not offer its window and a line at the end.
    void AttachAtEnd(CDevSetPage* page) {
        ASSERT_TRUE(page->CreatePage());
        page->Attach(dialog->Host(), dialog->Host()->List()->topLevelItemCount(), nullptr);
    }
    // The value column of a page's own line.
    std::string LineOf(const CDevSetPage* page) const {
        QTreeWidgetItem* item = dialog->Host()->List()->topLevelItem(page->m_nListIndex);
        return item ? item->text(1).toStdString() : "<none>";
    }
    static std::vector<uint8_t> DeviceLut() {
        std::vector<uint8_t> lut(kDropoutTableSize);
        EXPECT_EQ(SimScannerGetMemory(0, kSimLutMemory, 0, lut.data(), kDropoutTableSize), 0);
        return lut;
    }
    // Apply as the dialog's own handler runs it.
    void Apply() {
        dialog->OnApply();
        QCoreApplication::processEvents();
    }
    static int Checked(CPaperPathChoicePage* p) {
        for (int i = 0; i < CPaperPathChoicePage::kMaxRadios; ++i)
            if (p->Radio(i) && p->Radio(i)->isChecked()) return i;
        return -1;
    }
};

// ---- Multifeed, pick and protection choice pages ----

// Each radio of the offered pages reaches the scanner's byte on Apply and
// comes back checked, with its line, after a new start.
TEST_F(ItemPages3Test, ChoicesReachTheScannerAndComeBack) {
    struct Case {
        int item;
        int radio;
        int offset;
        uint8_t mask;
        uint8_t bits;
        const char* line;
        const char* text;
    };
    struct Model {
        const char* product;
        const char* extra;
        std::vector<Case> cases;
    } const models[] = {
        {model::Vemor, "",
         {{kItemPaperProtection, 1, 353, 0x08, 0x08, "Paper Protection", "Disable"},
          {kItemPickSpeed2, 1, 193, 0x30, 0x20, "Pick Speed", "Slower"},
          {kItemPanelSetting, 0, 195, 0x08, 0x08, "Retain current paper thickness", "Remember"},
          {kItemPickSolenoid, 0, 180, 0x01, 0x01, "Soft Pick Setting", "Enable"}}},
        {model::Rasko, "",
         {{kItemMultiFeedStop, 1, 203, 0x20, 0x20, "Paper stop position at multifeed error", "Paper output slot"}}},
        {model::Xantu, "Revision=1000\nFirmware=0R30\n",
         {{kItemPause, 0, 180, 0x02, 0x02, "Pause scanning", "Enable"}}},
        {model::Tamor, "",
         {{kItemPaperProtectionEx, 3, 289, 0x02, 0x00, "Paper Protection", "Feeding Accuracy && Noise"},
          {kItemPaperProtectionEx, 3, 334, 0x02, 0x02, "Paper Protection", "Feeding Accuracy && Noise"},
          {kItemPickSpeed2, 1, 269, 0x30, 0x20, "Pick Speed", "Slower"}}},
        {model::IlvanLower, "", {{kItemPickPressure, 2, 41, 0x03, 0x02, "Paper Pick Force", "High"}}},
    };
    for (const Model& m : models) {
        Reopen(m.product, m.extra);
        for (const Case& c : m.cases) {
            auto* page = PageOf<CPaperPathChoicePage>(c.item);
            ASSERT_NE(page, nullptr) << m.product << " " << c.line;
            ASSERT_NE(page->m_pHost, nullptr) << m.product << " " << c.line;
            page->Radio(c.radio)->click();
            EXPECT_EQ(Line(c.line), c.text) << m.product;
        }
        EXPECT_TRUE(dialog->ApplyButton()->isEnabled()) << m.product;
        Apply();
        for (const Case& c : m.cases) EXPECT_EQ(Device(c.offset) & c.mask, c.bits) << m.product << " " << c.offset;

        Reopen(m.product, m.extra);
        for (const Case& c : m.cases) {
            auto* page = PageOf<CPaperPathChoicePage>(c.item);
            EXPECT_EQ(Checked(page), c.radio) << m.product << " " << c.line;
            EXPECT_EQ(Line(c.line), c.text) << m.product;
        }
    }
}

// The pages no model offers keep their rows: retries store "None" as 8,
// the memory page's extra radios do nothing, and the first pick-speed page
// keeps its radios across a reset and a reload.
TEST_F(ItemPages3Test, RetriesMemoryAndPickSpeedPages) {
    Reopen(model::Vemor);
    auto* retries = PageOf<CPaperPathChoicePage>(kItemMFRetries);
    auto* memory = PageOf<CPaperPathChoicePage>(kItemMFMemory);
    auto* speed = PageOf<CPaperPathChoicePage>(kItemPickSpeed);
    ASSERT_TRUE(retries && memory && speed);
    ASSERT_EQ(retries->m_pHost, nullptr);  // not offered on any model
    for (CDevSetPage* p : {static_cast<CDevSetPage*>(retries), static_cast<CDevSetPage*>(memory),
                           static_cast<CDevSetPage*>(speed)})
        AttachAtEnd(p);

    EXPECT_EQ(Checked(retries), 1);  // the image's 0 reads as "Once"
    EXPECT_EQ(Line("Multifeed Detection Retries"), "Once");
    retries->Radio(0)->click();
    EXPECT_EQ(DevSetImage::Data()[355] & 0x0F, 8);
    EXPECT_EQ(Line("Multifeed Detection Retries"), "None");
    retries->Radio(3)->click();
    EXPECT_EQ(Line("Multifeed Detection Retries"), "Three times");

    EXPECT_TRUE(memory->Radio(2)->isHidden());
    EXPECT_TRUE(memory->Radio(3)->isHidden());
    EXPECT_EQ(memory->Radio(1)->text().toStdString(), "Remember");
    memory->Radio(1)->click();
    EXPECT_EQ(DevSetImage::Data()[203] & 0x80, 0x80);
    TheDevSetCtrl().SetModified(0);
    memory->OnRadio(3);
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 0);
    EXPECT_EQ(Line("Remember multifeed pattern at power-off"), "Remember");

    speed->Radio(2)->click();
    EXPECT_EQ(LineOf(speed), "Slow");
    EXPECT_EQ(DevSetImage::Data()[193], 0x20);
    Apply();
    EXPECT_EQ(Device(355) & 0x0F, 3);
    EXPECT_EQ(Device(203) & 0x80, 0x80);
    EXPECT_EQ(Device(193), 0x20);

    Reopen(model::Vemor);
    retries = PageOf<CPaperPathChoicePage>(kItemMFRetries);
    memory = PageOf<CPaperPathChoicePage>(kItemMFMemory);
    speed = PageOf<CPaperPathChoicePage>(kItemPickSpeed);
    for (CDevSetPage* p : {static_cast<CDevSetPage*>(retries), static_cast<CDevSetPage*>(memory),
                           static_cast<CDevSetPage*>(speed)})
        AttachAtEnd(p);
    EXPECT_EQ(Checked(retries), 3);
    EXPECT_EQ(Checked(memory), 1);
    EXPECT_EQ(Checked(speed), 2);
    EXPECT_EQ(LineOf(retries), "Three times");

    // A restore reads the image; the pick-speed radios stay as they were.
    DevSetImage::Data()[203] &= 0x7F;
    DevSetImage::Data()[193] = 0x10;
    TheDevSetCtrl().SetModified(0);
    for (CPaperPathChoicePage* p : {retries, memory, speed}) p->OnDevSetMessage(WM_DEVSET_RELOAD, 1);
    EXPECT_EQ(Checked(memory), 0);
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 0);  // a restore writes nothing
    EXPECT_EQ(Checked(speed), 2);
    EXPECT_EQ(LineOf(speed), "Normal");
    for (CPaperPathChoicePage* p : {retries, memory, speed}) p->OnDevSetMessage(WM_DEVSET_RELOAD, 0);
    EXPECT_EQ(Checked(retries), 1);
    EXPECT_EQ(DevSetImage::Data()[355] & 0x0F, 1);
    EXPECT_EQ(Checked(speed), 2);
    EXPECT_EQ(DevSetImage::Data()[193], 0x10);  // the first pick-speed page writes no default
    // The Jorva-family notice re-reads the retries: outside the row is "Once".
    DevSetImage::Data()[355] = 0x00;
    retries->Radio(3)->setChecked(true);
    retries->OnDevSetMessage(WM_DEVSET_RELOAD_ALT, 0);
    EXPECT_EQ(Checked(retries), 1);
}

// Defaults by page and model; each reset marks the image even when the
// value already was the default.
TEST_F(ItemPages3Test, ResetsWriteEachPagesDefault) {
    struct Case {
        const char* product;
        int item;
        const char* line;
        const char* text;
        int radio;
    } const cases[] = {
        {model::DulvaZ, kItemPaperProtection, "Paper Protection", "Enable", 0},
        {model::Vemor, kItemPaperProtection, "Paper Protection", "Disable", 1},
        {model::Vemor, kItemPickSolenoid, "Soft Pick Setting", "Enable", 0},
        {model::Rasko, kItemPickSolenoid, "Soft Pick Setting", "Disable", 1},
        {model::Tamor, kItemPaperProtectionEx, "Paper Protection", "Feeding Accuracy", 1},
        {model::IlvanLower, kItemPickPressure, "Paper Pick Force", "Low", 0},
        {model::Rasko, kItemMultiFeedStop, "Paper stop position at multifeed error", "Normal", 0},
        {model::Vemor, kItemPanelSetting, "Retain current paper thickness", "Do not remember", 1},
        {model::Vemor, kItemPickSpeed2, "Pick Speed", "Normal", 0},
    };
    for (const Case& c : cases) {
        Reopen(c.product);
        auto* page = PageOf<CPaperPathChoicePage>(c.item);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->m_pHost, nullptr) << c.product << " " << c.line;
        page->OnDevSetMessage(WM_DEVSET_RELOAD, 0);
        EXPECT_EQ(Line(c.line), c.text) << c.product;
        EXPECT_EQ(Checked(page), c.radio) << c.product << " " << c.line;
        TheDevSetCtrl().SetModified(0);
        page->OnDevSetMessage(WM_DEVSET_RELOAD, 0);
        EXPECT_EQ(TheDevSetCtrl().IsModified(), 1) << c.product << " " << c.line;
    }
}

// The host's Default button on the Vemor (whose reset leaves the image to the
// pages): every page of these items writes its default, Apply takes the
// defaults to the scanner, and a new start shows them.
TEST_F(ItemPages3Test, DefaultButtonTakesThePagesDefaultsToTheScanner) {
    struct Byte {
        int offset;
        int before;
        uint8_t mask;
        uint8_t after;
    };
    struct Model {
        const char* product;
        std::vector<Byte> bytes;
        std::vector<std::pair<const char*, const char*>> lines;
    } const models[] = {
        {model::Vemor,
         {{353, 0x00, 0x08, 0x08}, {180, 0x00, 0x01, 0x01}, {195, 0x08, 0x08, 0x00}, {193, 0x20, 0x30, 0x00},
          {118, 0x84, 0xFF, 0x00}, {117, 0x03, 0x07, 0x00}},
         {{"Paper Protection", "Disable"}, {"Soft Pick Setting", "Enable"},
          {"Retain current paper thickness", "Do not remember"}, {"Pick Speed", "Normal"},
          {"Overscan Control", "Normal"}, {"Set the interval for feeding sheets", "1"}}},
        {model::VemorA,
         {{161, 0x8A, 0xFF, 0x00}, {166, 0x90, 0xF7, 0x07}, {368, 55, 0xFF, 0}, {371, 30, 0xFF, 0}},
         {{"Multi dropout colors", "Use driver settings"}, {"Overcrop/Undercrop", "0mm"}}},
    };
    for (const Model& m : models) {
        Current(m.product);
        for (const Byte& b : m.bytes) SetDevice(b.offset, b.before);
        Open();
        QPushButton* reset = dialog->Host()->findChild<QPushButton*>("3044");
        ASSERT_NE(reset, nullptr);
        plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
        reset->click();
        QCoreApplication::processEvents();
        for (const auto& [name, text] : m.lines) EXPECT_EQ(Line(name), text) << m.product << " " << name;
        Apply();
        for (const Byte& b : m.bytes) EXPECT_EQ(Device(b.offset) & b.mask, b.after) << m.product << " " << b.offset;
        Reopen(m.product);
        for (const auto& [name, text] : m.lines) EXPECT_EQ(Line(name), text) << m.product << " " << name;
    }
}

// Values outside a page's row: the fallback radio or none, the line's
// fallback text or none; the hidden radio of the second pick-speed page.
TEST_F(ItemPages3Test, ValuesOutsideTheRowAndHiddenRadios) {
    Current(model::Tamor);
    SetDevice(289, 0x00);
    SetDevice(334, 0x02);  // protection value 3 read by the page of the other models
    Open();
    auto protection = MakeItemPage3(kItemPaperProtection);
    AttachAtEnd(protection.get());
    auto* p = static_cast<CPaperPathChoicePage*>(protection.get());
    EXPECT_EQ(TheDevSetCtrl().GetPaperProtection(), 3);
    EXPECT_EQ(Checked(p), 0);  // every value but 1 checks "Enable"
    EXPECT_EQ(LineOf(p), "Enable");
    auto* ex = PageOf<CPaperPathChoicePage>(kItemPaperProtectionEx);
    EXPECT_EQ(Checked(ex), 3);
    ex->Radio(0)->setChecked(true);
    ex->OnDevSetMessage(WM_DEVSET_RELOAD_ALT, 1);  // not a Jorva-family page: ignored
    EXPECT_EQ(Checked(ex), 0);

    Reopen(model::Vemor);
    DevSetImage::Data()[193] = 0x30;  // field 3: the hidden third speed
    auto* speed2 = PageOf<CPaperPathChoicePage>(kItemPickSpeed2);
    speed2->OnDevSetMessage(WM_DEVSET_RELOAD, 1);
    EXPECT_EQ(Checked(speed2), 0);
    EXPECT_EQ(Line("Pick Speed"), "");
    EXPECT_TRUE(speed2->Radio(2)->isHidden());
    DevSetImage::Data()[193] = 0;
    speed2->OnRadio(2);  // the hidden radio still writes its value
    EXPECT_EQ(DevSetImage::Data()[193] & 0x30, 0x30);

    // On the Jorva family the pressure and retry pages re-read on the other
    // reload notice, whatever it asks.
    Reopen(model::IlvanLower);
    auto* pressure = PageOf<CPaperPathChoicePage>(kItemPickPressure);
    DevSetImage::Data()[41] = 0x02;
    pressure->OnDevSetMessage(WM_DEVSET_RELOAD_ALT, 0);
    EXPECT_EQ(Checked(pressure), 2);
    EXPECT_EQ(DevSetImage::Data()[41] & 0x03, 0x02);
    EXPECT_EQ(Line("Paper Pick Force"), "High");
}

// ---- Multi dropout colours ----

class MultiDropoutTest : public ItemPages3Test {
protected:
    void SetUp() override {
        ItemPages3Test::SetUp();
        // Behind the pass-through the Vemor offers the page.
        Reopen(model::VemorA);
        page = PageOf<CDspMultiDropout>(kItemMultiDropout);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->m_pHost, nullptr);
    }
    // Runs `work` on the tool library's dialog once it is up, then presses
    // Apply (1) or Cancel (2). Looks for the dialog for at most 5 s.
    void WhenShown(std::function<void(QWidget*)> work, int button) {
        shown = false;
        // The test owns the timer: one whose dialog never came up ends with
        // the test instead of firing into the next test of the process.
        watch = std::make_unique<QTimer>();
        QTimer* timer = watch.get();
        timer->setInterval(10);
        auto tries = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, [this, timer, tries, work, button] {
            QWidget* dlg = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "CDropoutDlg" && w->isVisible()) dlg = w;
            if (!dlg && ++*tries < 500) return;
            timer->stop();
            if (!dlg) return;
            shown = true;
            if (work) work(dlg);
            dlg->findChild<QPushButton*>(QStringLiteral("ctl%1").arg(button))->click();
        });
        timer->start();
    }
    static QLineEdit* TabEdit(QWidget* dlg, int tab, int id) {
        return dlg->findChild<QWidget*>(QStringLiteral("sheet%1").arg(tab))->findChild<QLineEdit*>(
            QStringLiteral("ctl%1").arg(id));
    }
    // The "not connected" boxes shown since the last clear.
    static int NotConnectedBoxes() {
        int n = 0;
        for (const plat::ShownMessageBox& b : plat::ShownMessageBoxes()) {
            if (b.text != "The scanner is not connected, or may be in use by another application.") continue;
            EXPECT_EQ(b.type & plat::MB_ICONMASK, plat::MB_ICONERROR);
            ++n;
        }
        return n;
    }
    static std::vector<uint8_t> ImageBytes(int from, int count) {
        return std::vector<uint8_t>(DevSetImage::Data() + from, DevSetImage::Data() + from + count);
    }
    CDspMultiDropout* page = nullptr;
    bool shown = false;
    std::unique_ptr<QTimer> watch;
};

// A confirmed edit writes the colours into the image with their components
// mapped back, sends the dialog's table on every later apply, and a new
// start shows the colours again in the dialog.
TEST_F(MultiDropoutTest, AConfirmedColourReachesTheImageAndItsTableTheScanner) {
    EXPECT_EQ(Line("Multi dropout colors"), "Use driver settings");
    EXPECT_TRUE(page->Radio(0)->isChecked());
    EXPECT_EQ(page->SpecifyButton()->text().toStdString(), "Specify Color");
    page->Radio(1)->click();
    EXPECT_EQ(Line("Multi dropout colors"), "Custom");

    WhenShown(
        [](QWidget* dlg) {
            TabEdit(dlg, 0, 1003)->setText("200");  // red
            TabEdit(dlg, 0, 1004)->setText("100");  // green
            TabEdit(dlg, 0, 1005)->setText("50");   // blue
        },
        1);
    page->SpecifyButton()->click();
    ASSERT_TRUE(shown);
    EXPECT_EQ(page->m_nColorDialogResult, 1);
    EXPECT_EQ(ImageBytes(368, 3), (std::vector<uint8_t>{200, 100, 50}));
    EXPECT_EQ(TheDevSetCtrl().GetMultiDropoutColor(1), 1);  // the first colour is always dropped
    EXPECT_EQ(DevSetImage::Data()[166] & 0x07, 0x07);        // all three defined
    EXPECT_GE(TheDevSetCtrl().GetMultiDropoutLevel(1), 15);
    EXPECT_EQ(Line("Multi dropout colors"), "Custom");  // the dialog leaves the line alone
    const std::vector<uint8_t> table(page->m_colorBlock.table, page->m_colorBlock.table + kDropoutTableSize);
    EXPECT_NE(table, std::vector<uint8_t>(kDropoutTableSize, 0));

    plat::ClearShownMessageBoxes();
    Apply();
    EXPECT_EQ(NotConnectedBoxes(), 0);
    EXPECT_EQ(DeviceLut(), table);
    EXPECT_EQ(Device(166) & 0x87, 0x87);
    EXPECT_EQ(Device(368), 200);
    EXPECT_EQ(Device(369), 100);
    EXPECT_EQ(Device(370), 50);
    // The table goes out again on the next apply, with nothing else changed.
    const uint16_t h = frame->CurrentInfo()->GetScannerHandle();
    std::vector<uint8_t> other(kDropoutTableSize, 128);
    ASSERT_TRUE(rztwc_StartDeviceExclusive(h));
    ASSERT_EQ(rztwc_SendLutData(h, other.data(), kDropoutTableSize), 0);
    rztwc_EndDeviceExclusive(h);
    Apply();
    EXPECT_EQ(DeviceLut(), table);

    Reopen(model::VemorA);
    page = PageOf<CDspMultiDropout>(kItemMultiDropout);
    EXPECT_TRUE(page->Radio(1)->isChecked());
    EXPECT_EQ(Line("Multi dropout colors"), "Custom");
    std::string red, blue;
    WhenShown(
        [&](QWidget* dlg) {
            red = TabEdit(dlg, 0, 1003)->text().toStdString();
            blue = TabEdit(dlg, 0, 1005)->text().toStdString();
        },
        2);
    page->SpecifyButton()->click();
    EXPECT_EQ(red, "200");
    EXPECT_EQ(blue, "50");
}

// Cancelling still writes the colours back (the image is marked, the
// defined flags set, the components unchanged) and sends nothing; a table
// confirmed before a cancelled dialog is still sent.
TEST_F(MultiDropoutTest, ACancelledDialogMarksTheImageAndSendsNothing) {
    DevSetImage::Data()[368] = 10, DevSetImage::Data()[369] = 20, DevSetImage::Data()[370] = 30;
    TheDevSetCtrl().SetModified(0);
    const std::vector<uint8_t> before = DeviceLut();
    WhenShown(nullptr, 2);
    page->SpecifyButton()->click();
    ASSERT_TRUE(shown);
    EXPECT_EQ(page->m_nColorDialogResult, -2);
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 1);
    EXPECT_EQ(DevSetImage::Data()[166] & 0x07, 0x07);
    EXPECT_EQ(ImageBytes(368, 3), (std::vector<uint8_t>{10, 20, 30}));
    Apply();
    EXPECT_EQ(DeviceLut(), before);

    // Confirmed, then reopened and cancelled before any apply: the first
    // table is still the scanner's due.
    WhenShown([](QWidget* dlg) { TabEdit(dlg, 0, 1003)->setText("240"); }, 1);
    page->SpecifyButton()->click();
    ASSERT_EQ(page->m_nColorDialogResult, 1);
    const std::vector<uint8_t> table(page->m_colorBlock.table, page->m_colorBlock.table + kDropoutTableSize);
    WhenShown(nullptr, 2);
    page->SpecifyButton()->click();
    EXPECT_EQ(page->m_nColorDialogResult, -2);
    EXPECT_EQ(DevSetImage::Data()[368], 240);
    Apply();
    EXPECT_EQ(DeviceLut(), table);
}

// A scanner that cannot take the table shows the message once per apply,
// the apply goes on, and the table is sent on the next one.
TEST_F(MultiDropoutTest, AFailedSendIsShownAndTheTableStaysPending) {
    WhenShown([](QWidget* dlg) { TabEdit(dlg, 0, 1004)->setText("77"); }, 1);
    page->SpecifyButton()->click();
    ASSERT_EQ(page->m_nColorDialogResult, 1);
    const std::vector<uint8_t> table(page->m_colorBlock.table, page->m_colorBlock.table + kDropoutTableSize);
    Apply();  // the colours reach the image first
    ASSERT_EQ(DeviceLut(), table);

    ASSERT_EQ(SimScannerControl(0, "storerefuse 1"), 0);
    plat::ClearShownMessageBoxes();
    Apply();
    EXPECT_EQ(NotConnectedBoxes(), 1);
    ASSERT_EQ(SimScannerControl(0, "storerefuse 0"), 0);

    // Nothing else modified: only the page talks to the scanner, and the
    // apply goes on past its failure.
    ASSERT_EQ(SimScannerControl(0, "disconnect"), 0);
    plat::ClearShownMessageBoxes();
    Apply();
    EXPECT_EQ(NotConnectedBoxes(), 1);
    ASSERT_EQ(SimScannerControl(0, "reconnect"), 0);
    std::vector<uint8_t> other(kDropoutTableSize, 128);
    const uint16_t h = frame->CurrentInfo()->GetScannerHandle();
    ASSERT_TRUE(rztwc_StartDeviceExclusive(h));
    ASSERT_EQ(rztwc_SendLutData(h, other.data(), kDropoutTableSize), 0);
    rztwc_EndDeviceExclusive(h);
    plat::ClearShownMessageBoxes();
    Apply();
    EXPECT_EQ(NotConnectedBoxes(), 0);
    EXPECT_EQ(DeviceLut(), table);
}

// Without the library, or a library without the export, the button does
// nothing at all.
TEST_F(MultiDropoutTest, AMissingLibraryOrExportEndsTheButtonSilently) {
    class PageAt : public CDspMultiDropout {
    public:
        explicit PageAt(std::string path) : m_path(std::move(path)) {}
        std::string LutToolPath() const override { return m_path; }
        std::string m_path;
    };
    for (const std::string& path : {programFolder + "/luttool.so", std::string(KORVANE_WNASPI32_PATH)}) {
        PageAt other(path);
        ASSERT_TRUE(other.CreatePage());
        TheDevSetCtrl().SetModified(0);
        WhenShown(nullptr, 2);
        other.SpecifyButton()->click();
        QCoreApplication::processEvents();
        EXPECT_FALSE(shown) << path;
        EXPECT_EQ(TheDevSetCtrl().IsModified(), 0) << path;
        EXPECT_EQ(other.m_nColorDialogResult, 0) << path;
    }
}

// A reset zeroes the nine components, three levels and three on flags and
// sets the defined flags; a restore re-checks the mode.
TEST_F(MultiDropoutTest, ResetZeroesTheColoursAndRestoreRechecksTheMode) {
    uint8_t* im = DevSetImage::Data();
    for (int i = 368; i < 380; ++i) im[i] = static_cast<uint8_t>(i);
    im[166] = 0xF0;
    dialog->Reload(0);
    EXPECT_EQ(ImageBytes(368, 12), std::vector<uint8_t>(12, 0));
    EXPECT_EQ(im[166], 0x07);
    EXPECT_TRUE(page->Radio(0)->isChecked());
    EXPECT_EQ(Line("Multi dropout colors"), "Use driver settings");
    im[166] |= 0x80;
    dialog->Reload(1);
    EXPECT_TRUE(page->Radio(1)->isChecked());
    EXPECT_EQ(Line("Multi dropout colors"), "Custom");
}

// ---- Overscan control ----

// On the Vemor the "on" state carries the frame level 1 to 3 from the
// slider, written even while the slider was hidden; the list shows the
// level alone.
TEST_F(ItemPages3Test, OverscanLevelOnTheVemor) {
    Reopen(model::Vemor);
    auto* page = PageOf<CDspOverscanControl>(kItemOverscanControl);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->m_pHost, nullptr);
    EXPECT_EQ(Line("Overscan Control"), "Normal");
    EXPECT_FALSE(page->LevelControlsShown());
    EXPECT_EQ(page->Radio(1)->text().toStdString(), "Optimize");
    page->Radio(1)->click();
    EXPECT_EQ(DevSetImage::Data()[118], 0x80);
    EXPECT_TRUE(page->LevelControlsShown());
    EXPECT_EQ(Line("Overscan Control"), "1");
    page->Slider()->setValue(5);  // the slider stops at level 3
    EXPECT_EQ(page->Slider()->value(), 3);
    EXPECT_EQ(page->LevelText()->text().toStdString(), "3");
    EXPECT_EQ(Line("Overscan Control"), "3");
    page->Slider()->setValue(2);
    Apply();
    EXPECT_EQ(Device(118), 0x84);

    Reopen(model::Vemor);
    page = PageOf<CDspOverscanControl>(kItemOverscanControl);
    EXPECT_TRUE(page->Radio(1)->isChecked());
    EXPECT_EQ(page->Slider()->value(), 2);
    EXPECT_TRUE(page->LevelControlsShown());
    EXPECT_EQ(Line("Overscan Control"), "2");
    dialog->Reload(0);
    EXPECT_EQ(DevSetImage::Data()[118], 0x00);
    EXPECT_FALSE(page->LevelControlsShown());
    EXPECT_EQ(page->Slider()->value(), 1);
    EXPECT_EQ(Line("Overscan Control"), "Normal");
    page->Radio(1)->click();  // after the reset the hidden slider stands at 1
    EXPECT_EQ(DevSetImage::Data()[118], 0x80);
    // A restore of level 3 shows it; switching off hides the level controls.
    DevSetImage::Data()[118] = 0x88;
    dialog->Reload(1);
    EXPECT_EQ(page->Slider()->value(), 3);
    EXPECT_TRUE(page->Radio(1)->isChecked());
    page->Radio(0)->click();
    EXPECT_FALSE(page->LevelControlsShown());
    EXPECT_EQ(DevSetImage::Data()[118], 0x00);
    // Its partner may switch it off.
    page->Radio(1)->click();
    EXPECT_EQ(page->ForceOff(), 0);
    EXPECT_EQ(DevSetImage::Data()[118], 0x00);
    EXPECT_TRUE(page->Radio(0)->isChecked());
    EXPECT_TRUE(page->Slider()->isHidden());
}

// The Xantu stores "on" as mode 4, the Jorva family as mode 11; neither
// shows the slider. A model of none of the families writes nothing.
TEST_F(ItemPages3Test, OverscanOnOffByFamily) {
    struct Case {
        const char* product;
        const char* extra;
        int offset;
        uint8_t on;
        const char* text;
    } const cases[] = {
        {model::Xantu, "Firmware=0R30\n", 79, 0xFF, "Optimize"},
        {model::IlvanLower, "Firmware=0D10\n", 118, 0x8B, "Expand"},
    };
    for (const Case& c : cases) {
        Reopen(c.product, c.extra);
        auto* page = PageOf<CDspOverscanControl>(kItemOverscanControl);
        ASSERT_NE(page->m_pHost, nullptr) << c.product;
        EXPECT_EQ(page->Radio(1)->text().toStdString(), c.text);
        page->Radio(1)->click();
        EXPECT_FALSE(page->LevelControlsShown());
        EXPECT_EQ(Line("Overscan Control"), c.text);
        Apply();
        EXPECT_EQ(Device(c.offset), c.on) << c.product;
        Reopen(c.product, c.extra);
        page = PageOf<CDspOverscanControl>(kItemOverscanControl);
        EXPECT_TRUE(page->Radio(1)->isChecked()) << c.product;
        EXPECT_EQ(Line("Overscan Control"), c.text);
        page->Radio(0)->click();
        EXPECT_EQ(Line("Overscan Control"), "Normal");
        DevSetImage::Data()[c.offset] = c.on;
        page->OnDevSetMessage(WM_DEVSET_RELOAD_ALT, 0);
        EXPECT_TRUE(page->Radio(1)->isChecked()) << c.product;
    }

    Reopen(model::Trivo);
    auto* other = PageOf<CDspOverscanControl>(kItemOverscanControl);
    EXPECT_EQ(other->m_pHost, nullptr);
    ASSERT_TRUE(other->CreatePage());
    EXPECT_TRUE(other->Radio(1)->text().isEmpty());
    TheDevSetCtrl().SetModified(0);
    other->Radio(1)->click();
    other->Radio(0)->click();
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 0);
}

// ---- Sheet interval and over/undercrop sliders ----

TEST_F(ItemPages3Test, SheetIntervalSteps) {
    Reopen(model::Vemor);
    auto* page = PageOf<CDspOverscanPlus>(kItemOverscanPlus);
    ASSERT_NE(page->m_pHost, nullptr);
    EXPECT_EQ(Line("Set the interval for feeding sheets"), "1");  // value 0 is step "1"
    EXPECT_EQ(page->Slider()->value(), 1);
    page->Slider()->setValue(9);
    EXPECT_EQ(page->Slider()->value(), 4);
    EXPECT_EQ(page->StepText()->text().toStdString(), "4");
    EXPECT_EQ(DevSetImage::Data()[117], 4);  // value 3
    page->Slider()->setValue(3);
    EXPECT_EQ(Line("Set the interval for feeding sheets"), "3");
    Apply();
    EXPECT_EQ(Device(117), 3);

    Reopen(model::Vemor);
    page = PageOf<CDspOverscanPlus>(kItemOverscanPlus);
    EXPECT_EQ(page->Slider()->value(), 3);
    EXPECT_EQ(page->StepText()->text().toStdString(), "3");
    page->Slider()->setValue(1);
    EXPECT_EQ(DevSetImage::Data()[117], 0);
    page->Slider()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(page->StepText()->text().toStdString(), "2");
    page->Slider()->setValue(4);
    dialog->Reload(0);
    EXPECT_EQ(DevSetImage::Data()[117], 0);
    EXPECT_EQ(page->Slider()->value(), 1);
    EXPECT_EQ(Line("Set the interval for feeding sheets"), "1");
}

// The -3..+3 mm page on a layout-B model and the -5..+5 mm page on the
// Vemor: the ends of each range, the pictures across 0 mm, the reset to
// 0 mm, the read back.
TEST_F(ItemPages3Test, OverUnderCropLengths) {
    Reopen(model::IlvanA);
    auto* narrow = PageOf<CDspOverUnderCrop>(kItemOverUnderCrop);
    ASSERT_NE(narrow->m_pHost, nullptr);
    narrow->Slider()->setValue(0);
    EXPECT_EQ(narrow->Slider()->value(), 1);
    EXPECT_EQ(narrow->StepText()->text().toStdString(), "-3mm");
    EXPECT_EQ(narrow->ShownPicture(), &narrow->m_bmpUnder);
    narrow->Slider()->setValue(4);
    EXPECT_EQ(narrow->ShownPicture(), &narrow->m_bmpZero);
    EXPECT_EQ(Line("Overcrop/Undercrop"), "0mm");
    // A click beside the thumb moves one step, as on a trackbar.
    narrow->Slider()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(Line("Overcrop/Undercrop"), "1mm");
    narrow->Slider()->setValue(7);
    EXPECT_EQ(narrow->ShownPicture(), &narrow->m_bmpOver);
    EXPECT_EQ(Line("Overcrop/Undercrop"), "3mm");
    Apply();
    EXPECT_EQ(Device(129) >> 4 & 0x07, 3);  // length 7 is code 3
    Reopen(model::IlvanA);
    narrow = PageOf<CDspOverUnderCrop>(kItemOverUnderCrop);
    EXPECT_EQ(narrow->Slider()->value(), 7);
    EXPECT_EQ(narrow->StepText()->text().toStdString(), "3mm");
    dialog->Reload(0);  // the Jorva family's notice: the page re-reads the image
    EXPECT_EQ(narrow->Slider()->value(), 7);
    EXPECT_EQ(TheDevSetCtrl().GetOverUnderCropLength(), 7);
    narrow->OnDevSetMessage(WM_DEVSET_RELOAD, 0);
    EXPECT_EQ(narrow->Slider()->value(), 4);
    EXPECT_EQ(TheDevSetCtrl().GetOverUnderCropLength(), 4);
    EXPECT_EQ(narrow->ShownPicture(), &narrow->m_bmpZero);

    Reopen(model::VemorA);
    auto* wide = PageOf<CDspOverUnderCrop2>(kItemOverUnderCrop2);
    ASSERT_NE(wide->m_pHost, nullptr);
    EXPECT_EQ(Line("Overcrop/Undercrop"), "0mm");
    EXPECT_EQ(wide->Slider()->pageStep(), 1);
    wide->Slider()->setValue(1);
    EXPECT_EQ(Line("Overcrop/Undercrop"), "-5mm");
    EXPECT_EQ(DevSetImage::Data()[161], 0x8A);
    wide->Slider()->setValue(12);
    EXPECT_EQ(wide->Slider()->value(), 11);
    EXPECT_EQ(Line("Overcrop/Undercrop"), "5mm");
    EXPECT_EQ(wide->ShownPicture(), &wide->m_bmpOver);
    Apply();
    EXPECT_EQ(Device(161), 0x82);
    Reopen(model::VemorA);
    wide = PageOf<CDspOverUnderCrop2>(kItemOverUnderCrop2);
    EXPECT_EQ(wide->StepText()->text().toStdString(), "5mm");
    wide->OnDevSetMessage(WM_DEVSET_RELOAD, 0);
    EXPECT_EQ(DevSetImage::Data()[161], 0x00);
    EXPECT_EQ(Line("Overcrop/Undercrop"), "0mm");

    // A length beyond the narrow page's positions shows no text or picture.
    Reopen(model::Trivo);
    auto* plain = PageOf<CDspOverUnderCrop>(kItemOverUnderCrop);
    ASSERT_TRUE(plain->CreatePage());
    DevSetImage::Data()[161] = 0xA0;  // code 10: length 8
    plain->OnDevSetMessage(WM_DEVSET_RELOAD, 1);
    EXPECT_TRUE(plain->StepText()->text().isEmpty());
    EXPECT_EQ(plain->ShownPicture(), nullptr);
}

TEST_F(ItemPages3Test, ScreenshotsOfTheChoiceDropoutOverscanAndSliderPages) {
    // Each page of these items once, on a model that offers it (the pages no
    // model offers on the Vemor, given their window here).
    auto shoot = [this](std::initializer_list<int> items) {
        for (int item : items) {
            CDevSetPage* page = dialog->SettingPage(item);
            ASSERT_TRUE(page->CreatePage());
            plat::test::TakeWindowShot(page, std::string("panelapp_") + DevSetItemPageName(item));
        }
    };
    Reopen(model::Vemor);
    PageOf<CDspOverscanControl>(kItemOverscanControl)->Radio(1)->click();  // with its level controls
    shoot({kItemPaperProtection, kItemPickSpeed2, kItemOverscanControl, kItemOverscanPlus, kItemPanelSetting,
           kItemPickSolenoid, kItemMFMemory, kItemMFRetries, kItemPickSpeed});
    Reopen(model::VemorA);
    shoot({kItemMultiDropout, kItemOverUnderCrop2});
    Reopen(model::Tamor);
    shoot({kItemPaperProtectionEx});
    Reopen(model::Rasko);
    shoot({kItemMultiFeedStop, kItemPause});
    Reopen(model::IlvanA);
    shoot({kItemPickPressure, kItemOverUnderCrop});
}

}  // namespace
