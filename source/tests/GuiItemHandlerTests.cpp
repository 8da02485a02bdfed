// The settings window's item handlers against a source opened on the
// simulated scanner through the real scanctl and support library: a control
// value applied by a handler reaches the source's capabilities, the
// handler's refresh shows what the source then holds, and a value the source
// refuses throws and leaves the control showing the source's value.
#include "source/tests/RealStackSource.h"

#include "platform/testsupport/TestSupport.h"

#include "gui/twsourcegui/GuiBase.h"
#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/items/BasicSettingHandlers.h"
#include "gui/twsourcegui/items/FeedingHandlers.h"
#include "gui/twsourcegui/items/PatternDownloadHandlers.h"
#include "gui/twsourcegui/items/ProcessingHandlers.h"
#include "gui/twsourcegui/items/QtUiCommonIdManager.h"
#include "gui/twsourcegui/widgets/CustomSlider.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"
#include "gui/twsourcegui/widgets/CustomTabBar.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"
#include "gui/twsourcegui/widgets/PushButtonList.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using realstack::RealStackSource;
using namespace twsource;

// Qt's font set-up keeps a fontconfig block for the life of the process:
// the program's leak suppression for it stands in GuiCapabilityTests.cpp.

void App() {
    static int argc = 1;
    static char name[] = "twsource_entry_point_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

// The value buttons of one setting.
struct Buttons {
    explicit Buttons(unsigned n) : list(n) {
        for (unsigned i = 0; i < n; ++i) {
            buttons.push_back(new Lv3CustomButton(&page));
            list.Add(buttons.back());
        }
    }
    // The checked button; -1 when none is.
    int Checked() const {
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i]->isChecked()) return static_cast<int>(i);
        return -1;
    }
    QWidget page;
    PushButtonList list;
    std::vector<Lv3CustomButton*> buttons;
};

using Factory = std::function<QtUiCommonIdInterface*(GuiBase*)>;

template <class H>
Factory Make() {
    return [](GuiBase* b) { return new H(b); };
}

// One capability the case expects after Apply, and how to read it.
struct Write {
    TW_UINT16 cap;
    double value;
    bool real = false;  // read as a float
};

class GuiHandlers : public RealStackSource {
public:
    void SetUp() override {
        App();
        RealStackSource::SetUp();
        base = std::make_unique<GuiBase>(static_cast<QT_UI*>(ds->m_UI));
    }
    void TearDown() override {
        base.reset();
        RealStackSource::TearDown();
    }
    bool Has(TW_UINT16 cap) { return Container(cap) != nullptr; }
    double Read(const Write& w) { return w.real ? NowFloat(w.cap) : static_cast<double>(GuiNow(w.cap)); }
    // A value record as a choice button carries it.
    static QtUiCommonIdValue Record(TW_UINT16 cap, int32_t value) {
        QtUiCommonIdValue v;
        v.capability = cap;
        v.value = value;
        return v;
    }
    std::unique_ptr<GuiBase> base;
};

// A choice button pressed: its handler writes the source's capabilities as
// the choice translates, and the handler's refresh checks the button of
// the value the source now holds.
struct ChoiceCase {
    const char* what;
    Factory make;
    TW_UINT16 cap;  // the value record's capability (0 when the handler knows it)
    int32_t value;
    std::vector<Write> writes;
    int checked;  // the button checked after the refresh; -1 not checked here
    std::vector<TW_UINT16> needs = {};  // skipped when the model lacks one of them
};

void RunChoices(GuiHandlers& t, const std::vector<ChoiceCase>& cases) {
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        bool missing = false;
        for (TW_UINT16 cap : c.needs) missing |= !t.Has(cap);
        for (const Write& w : c.writes) missing |= !t.Has(w.cap);
        if (missing) continue;
        std::unique_ptr<QtUiCommonIdInterface> handler(c.make(t.base.get()));
        Buttons buttons(64);
        handler->SetButtonList(&buttons.list);
        QtUiCommonIdValue record = GuiHandlers::Record(c.cap, c.value);
        try {
            handler->Apply(&record, nullptr);
        } catch (const CapException& e) {
            FAIL() << "refused: cap 0x" << std::hex << e.GetCapId();
        }
        for (const Write& w : c.writes) EXPECT_DOUBLE_EQ(t.Read(w), w.value) << "cap 0x" << std::hex << w.cap;
        ASSERT_NO_THROW(handler->Refresh(nullptr));
        if (c.checked >= 0) { EXPECT_EQ(buttons.Checked(), c.checked); }
    }
}

TEST_F(GuiHandlers, ImageModeScanTypeAndPaperChoicesReachTheSource) {
    RunChoices(*this, {
        {"grey", Make<QtUiCommonIdImageMode>(), 0, 1, {{ICAP_PIXELTYPE, 1}, {ICAP_AUTOMATICCOLORENABLED, 0}}, 1},
        {"colour", Make<QtUiCommonIdImageMode>(), 0, 2, {{ICAP_PIXELTYPE, 2}}, 2},
        {"automatic colour", Make<QtUiCommonIdImageMode>(), 0, 3, {{ICAP_AUTOMATICCOLORENABLED, 1}}, 3},
        {"automatic: grey or colour", Make<QtUiCommonIdImageModeAuto>(), 0, 2,
         {{ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE, 1}, {ICAP_EXT_AUTOMATICCOLORNONBITONALPIXELTYPE, 2}}, -1},
        {"multi image output", Make<QtUiCommonIdImageMode>(), 0, 4, {{INTERNAL_ICAP_MULTIIMAGESETTING, 1}}, 4},
        {"stream 1", Make<QtUiCommonIdImageModeStream>(), 0, 1, {{INTERNAL_ICAP_STREAMNUMBER, 1}}, -1},
        {"stream 1 grey", Make<QtUiCommonIdImageModeMulti>(), 0, 2,
         {{INTERNAL_ICAP_STREAMNUMBER, 1}, {INTERNAL_ICAP_MULTIPIXELTYPE, 1}}, 1},
        {"back to black and white", Make<QtUiCommonIdImageMode>(), 0, 0,
         {{INTERNAL_ICAP_MULTIIMAGESETTING, 0}, {ICAP_PIXELTYPE, 0}}, 0},
        {"feeder duplex", Make<QtUiCommonIdScanType>(), 0, 3, {{CAP_FEEDERENABLED, 1}, {CAP_DUPLEXENABLED, 1}}, 3},
        {"feeder front", Make<QtUiCommonIdScanType>(), 0, 1, {{CAP_DUPLEXENABLED, 0}, {CAP_EXT_FEEDSIDEORDER, 0}}, 1},
        {"400 dpi", Make<QtUiCommonIdResolution>(), 0, 4, {{ICAP_XRESOLUTION, 400, true}}, 4},
        {"A4", Make<QtUiCommonIdPaperSize>(), 0, 8, {{ICAP_SUPPORTEDSIZES, TWSS_A4}, {ICAP_ORIENTATION, 0}}, 8},
        {"letter", Make<QtUiCommonIdPaperSize>(), 0, 0, {{ICAP_SUPPORTEDSIZES, TWSS_USLETTER}}, 0},
        // Cropping values and buttons differ: value 0 is the second button.
        {"cropping: automatic size", Make<QtUiCommonIdCropping>(), INTERNAL_ICAP_CROPPINGMODE, 0,
         {{INTERNAL_ICAP_CROPPINGMODE, 0}}, 1},
        {"split image: 2-up", Make<QtUiCommonIdSplitImage>(), ICAP_EXT_SPLITIMAGE, 1, {{ICAP_EXT_SPLITIMAGE, 1}}, 1},
        {"frame mode", Make<QtUiCommonIdFrameMode>(), ICAP_EXT_FRAMEMODE, 1, {{ICAP_EXT_FRAMEMODE, 1}}, -1},
    });
}

TEST_F(GuiHandlers, ImageProcessingChoicesReachTheSource) {
    RunChoices(*this, {
        {"static threshold", Make<QtUiCommonIdBinarizationMode>(), 0, 1, {{ICAP_BITDEPTHREDUCTION, 0}}, 1},
        {"dynamic threshold", Make<QtUiCommonIdBinarizationMode>(), 0, 0, {{ICAP_BITDEPTHREDUCTION, 4}}, 0},
        {"rotate 90", Make<QtUiCommonIdRotation>(), 0, 90, {{ICAP_AUTOMATICROTATE, 0}, {ICAP_ROTATION, 90, true}}, 2,
         {ICAP_AUTOMATICROTATE}},
        {"rotate automatically: the angle stays", Make<QtUiCommonIdRotation>(), 0, 999,
         {{ICAP_AUTOMATICROTATE, 1}, {ICAP_ROTATION, 90, true}}, 0},
        {"flip side: fanfold", Make<QtUiCommonIdFlipSideRotation>(), 0, 1, {{ICAP_FLIPROTATION, 1}}, 1},
        {"hole punch on", Make<QtUiCommonIdHolePunchRemovalEnabled>(), ICAP_EXT_HOLEPUNCHREMOVAL, 2,
         {{ICAP_EXT_HOLEPUNCHREMOVAL, 2}}, 1},
        {"hole punch: fill white", Make<QtUiCommonIdHolePunchRemovalFillColor>(), ICAP_EXT_HOLEPUNCHREMOVAL, 1,
         {{ICAP_EXT_HOLEPUNCHREMOVAL, 1}}, 1},
        {"hole punch on again keeps the fill", Make<QtUiCommonIdHolePunchRemovalEnabled>(), ICAP_EXT_HOLEPUNCHREMOVAL,
         2, {{ICAP_EXT_HOLEPUNCHREMOVAL, 1}}, 1},
        {"hole punch off", Make<QtUiCommonIdHolePunchRemovalEnabled>(), ICAP_EXT_HOLEPUNCHREMOVAL, 0,
         {{ICAP_EXT_HOLEPUNCHREMOVAL, 0}}, 0},
        {"pattern removal", Make<QtUiCommonIdPatternRemoval>(), ICAP_EXT_PATTERNREMOVAL, 1,
         {{ICAP_EXT_PATTERNREMOVAL, 1}}, -1},
        {"image inverse", Make<QtUiCommonIdImageInverse>(), ICAP_EXT_IMAGEINVERSE, 1, {{ICAP_EXT_IMAGEINVERSE, 1}}, 1},
    });
}

TEST_F(GuiHandlers, FeedingPrintingCodeAndJobChoicesReachTheSource) {
    RunChoices(*this, {
        // The signed values -1 and -2, read back through the buttons.
        {"skip blank pages", Make<QtUiCommonIdBlankPage>(), 0, -1, {}, 1, {ICAP_AUTODISCARDBLANKPAGES}},
        {"keep blank pages", Make<QtUiCommonIdBlankPage>(), 0, -2, {}, 0, {ICAP_AUTODISCARDBLANKPAGES}},
        {"multifeed: detect", Make<QtUiCommonIdMultifeedEnabled>(), 0, 1, {{CAP_EXT_DOUBLEFEEDCONTROL, 1}}, -1},
        {"multifeed: stop and show", Make<QtUiCommonIdMultifeedAction>(), 0, 1, {{CAP_EXT_DOUBLEFEEDACTION, 1}}, 1},
        {"job control on", Make<QtUiCommonIdJobControlEnabled>(), CAP_JOBCONTROL, 1, {{CAP_JOBCONTROL, 1}}, 1},
        {"job control off", Make<QtUiCommonIdJobControlEnabled>(), CAP_JOBCONTROL, 0, {{CAP_JOBCONTROL, 0}}, 0},
        {"barcode search both ways", Make<QtUiCommonIdBarcodeDirection>(), 0, 2, {{ICAP_BARCODESEARCHMODE, 2}}, 2},
        {"patch codes both ways", Make<QtUiCommonIdPatchCodeDirection>(), ICAP_PATCHCODESEARCHMODE, 3,
         {{ICAP_PATCHCODESEARCHMODE, 3}}, -1},
        {"imprinter on: bottom after", Make<QtUiCommonIdImprinterEnabled>(), 0, 1,
         {{CAP_PRINTERENABLED, 1}, {CAP_PRINTER, 3}}, -1},
        {"imprinter off", Make<QtUiCommonIdImprinterEnabled>(), 0, 0, {{CAP_PRINTERENABLED, 0}}, 0},
        {"imprinter font: vertical bold", Make<QtUiCommonIdImprinterFont>(), 0, 4,
         {{ICAP_EXT_ENDORSEBOLDFONT, 1}, {ICAP_EXT_ENDORSEFONT, 1}}, 4},
        {"imprinter bottom to top", Make<QtUiCommonIdImprinterDirection>(), 0, 1, {{ICAP_EXT_ENDORSEDIRECT, 1}}, 1},
        {"pre-pick on", Make<QtUiCommonIdPrePick>(), CAP_EXT_PREPICK, 1, {{CAP_EXT_PREPICK, 1}}, 1},
    });
}

// A value the source refuses: Apply throws with the refused capability,
// the writes before it stay, and the refresh shows what the source holds.
TEST_F(GuiHandlers, RefusedChoicesLeaveTheSourcesValueShown) {
    struct Case {
        const char* what;
        Factory make;
        TW_UINT16 cap;
        int32_t value;
        TW_UINT16 refused;
        std::vector<Write> kept;
        int checked;
    } cases[] = {
        {"cropping kind unknown", Make<QtUiCommonIdCropping>(), INTERNAL_ICAP_CROPPINGMODE, 77,
         INTERNAL_ICAP_CROPPINGMODE, {{INTERNAL_ICAP_CROPPINGMODE, 0}}, 1},
    };
    base->SetCapInt(INTERNAL_ICAP_CROPPINGMODE, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QtUiCommonIdInterface> handler(c.make(base.get()));
        Buttons buttons(16);
        handler->SetButtonList(&buttons.list);
        QtUiCommonIdValue record = Record(c.cap, c.value);
        try {
            handler->Apply(&record, nullptr);
            ADD_FAILURE() << "taken";
        } catch (const CapException& e) {
            EXPECT_EQ(e.GetCapId(), c.refused);
        }
        for (const Write& w : c.kept) EXPECT_DOUBLE_EQ(Read(w), w.value) << "cap 0x" << std::hex << w.cap;
        handler->Refresh(nullptr);
        EXPECT_EQ(buttons.Checked(), c.checked);

    }
}

// An item with a spin box (and a tab bar), as the window registers it.
struct SpinItem {
    SpinItem(QtUiCommonIdInterface* handler, int32_t kind, TW_UINT16 cap, TW_UINT16 unitCap, int32_t component) {
        QtUiCommonIdValue v;
        v.capability = cap;
        v.capability2 = unitCap;
        v.component = component;
        spin->SetKind(kind);
        spin->SetRange(1, 1.0, 0.0, 100000.0, -100000.0);
        item = std::make_unique<QtUiCommonIdItem>(0, spin, nullptr, nullptr, nullptr, handler, v, spin, nullptr,
                                                  nullptr, tabs, 0, kind);
    }
    int ComboIndex() const { return spin->findChild<QComboBox*>()->currentIndex(); }
    QWidget page;
    CustomSpinBox* spin = new CustomSpinBox(&page);
    CustomTabBar* tabs = new CustomTabBar(&page);
    std::unique_ptr<QtUiCommonIdItem> item;
};

QtUiCommonIdValue Change(double real, int32_t value = 0) {
    QtUiCommonIdValue v;
    v.realValue = real;
    v.value = value;
    return v;
}

TEST_F(GuiHandlers, SpinBoxesFramesAndTabsFollowTheSource) {
    // A unit combo: millimetres, inches, pixels write 1, 0, 5; index 3 writes nothing.
    if (Has(ICAP_EXT_PAPERSIZEUNIT)) {
        QtUiCommonIdCustomSpinBox handler(base.get());
        SpinItem unit(&handler, 9, ICAP_EXT_PAPERWIDTH_INDUNIT, ICAP_EXT_PAPERSIZEUNIT, 0);
        for (const auto& [index, twain] : {std::pair{1, TWUN_INCHES}, std::pair{3, TWUN_INCHES},
                                           std::pair{0, TWUN_CENTIMETERS}}) {
            SCOPED_TRACE(index);
            QtUiCommonIdValue change = Change(0, index);
            handler.Apply(&change, unit.item.get());
            EXPECT_EQ(GuiNow(ICAP_EXT_PAPERSIZEUNIT), twain);
            handler.Refresh(unit.item.get());
            EXPECT_EQ(unit.ComboIndex(), twain == TWUN_INCHES ? 1 : 0);
        }
    }
    // An application that leaves out millimetres: the combo offers inches
    // and pixels and shows the unit the source holds.
    if (Has(ICAP_EXT_PAPERSIZEUNIT)) {
        const std::vector<uint8_t> limit =
            capstest::Bytes().u16(TWTY_UINT16).u32(2).u32(1).u32(0).u16(TWUN_INCHES).u16(TWUN_PIXELS);
        capstest::AppCap constrain(ICAP_EXT_PAPERSIZEUNIT, TWON_ENUMERATION, limit);
        ASSERT_EQ(Call(DAT_CAPABILITY, MSG_SET, &constrain.cap), TWRC_SUCCESS) << Status();
        QtUiCommonIdCustomSpinBox handler(base.get());
        SpinItem unit(&handler, 9, ICAP_EXT_PAPERWIDTH_INDUNIT, ICAP_EXT_PAPERSIZEUNIT, 0);
        auto* combo = unit.spin->findChild<QComboBox*>();
        for (const auto& [twain, shown] : {std::pair{TWUN_PIXELS, "pixel"}, std::pair{TWUN_INCHES, "inch"}}) {
            SCOPED_TRACE(shown);
            ASSERT_EQ(Set(ICAP_EXT_PAPERSIZEUNIT, TWTY_UINT16, twain), TWRC_SUCCESS) << Status();
            handler.Refresh(unit.item.get());
            ASSERT_EQ(combo->count(), 2);
            EXPECT_EQ(combo->currentText().toStdString(), shown);
        }
    }
    // The scanning area's width in millimetres: the frame's right edge
    // moves, and the spin box shows right minus left again.
    if (Has(ICAP_EXT_FRAMES_INDUNIT) && Has(ICAP_EXT_FRAMESUNIT)) {
        base->SetCapInt(ICAP_EXT_FRAMESUNIT, TWUN_CENTIMETERS);
        QtUiCommonIdEnumFrame handler(base.get());
        SpinItem width(&handler, 8, ICAP_EXT_FRAMES_INDUNIT, ICAP_EXT_FRAMESUNIT, 6);
        SpinItem left(&handler, 8, ICAP_EXT_FRAMES_INDUNIT, ICAP_EXT_FRAMESUNIT, 4);
        handler.Refresh(left.item.get());
        const double leftEdge = left.spin->Value();
        QtUiCommonIdValue change = Change(100.0);
        handler.Apply(&change, width.item.get());
        EXPECT_EQ(base->frameKind, 6);
        handler.Refresh(width.item.get());
        EXPECT_NEAR(width.spin->Value(), 100.0, 0.5);
        handler.Refresh(left.item.get());
        EXPECT_NEAR(left.spin->Value(), leftEdge, 0.5);
    }
    // The stream tabs select the stream edited; the individual tabs hide
    // while both sides share their settings.
    {
        base->SetImageModeIndex(4);
        QtUiCommonIdImageModeStream stream(base.get());
        SpinItem tabs(&stream, 7, 0, 0, 0);
        for (int i = 0; i < 3; ++i) tabs.tabs->AddTab(static_cast<QtUiUniqueID>(400 + i), "Stream");
        tabs.tabs->SetCurrentIndexSilently(2);
        stream.Refresh(tabs.item.get());
        EXPECT_EQ(tabs.tabs->currentIndex(), 0);
        base->SetImageModeIndex(0);
        tabs.tabs->SetCurrentIndexSilently(2);
        stream.Refresh(tabs.item.get());
        EXPECT_EQ(tabs.tabs->currentIndex(), 2);  // not multi-image output: left alone

        QtUiCommonIdIndividual individual(base.get());
        tabs.tabs->show();
        individual.Refresh(tabs.item.get());
        EXPECT_TRUE(tabs.tabs->isHidden());
        EXPECT_EQ(tabs.tabs->currentIndex(), 2);
    }
    // The operation panel's Scan button (bit 0) off and on again.
    if (Has(CAP_EXT_OPERATIONPANELENABLED) && (GuiNow(0xB00E) & 1)) {
        QtUiCommonIdOperationPannelEnabled panel(base.get());
        QtUiCommonIdValue off = Record(CAP_EXT_OPERATIONPANELENABLED, 8);
        panel.Apply(&off, nullptr);
        EXPECT_EQ(GuiNow(CAP_EXT_OPERATIONPANELENABLED) & 1, 0);
        QtUiCommonIdValue on = Record(CAP_EXT_OPERATIONPANELENABLED, 7);
        panel.Apply(&on, nullptr);
        EXPECT_EQ(GuiNow(CAP_EXT_OPERATIONPANELENABLED) & 1, 1);
    }
}

// A slider item as the window registers it, with the range of its setting.
struct SliderItem {
    SliderItem(QtUiCommonIdInterface* handler, TW_UINT16 cap) {
        QtUiCommonIdValue v;
        v.capability = cap;
        slider->SetIntRange(-1000, 1000, 1, 1, 1, 0);
        item = std::make_unique<QtUiCommonIdItem>(0, slider, nullptr, nullptr, slider, handler, v, nullptr, nullptr,
                                                  nullptr, nullptr, 0, 2);
    }
    int Position() const { return slider->GetValueText().toInt(); }
    QWidget page;
    CustomSlider* slider = new CustomSlider(&page);
    std::unique_ptr<QtUiCommonIdItem> item;
};

// A slider moved: the handler writes the capability as its scale says and
// the refresh puts the slider where the source's value is.
TEST_F(GuiHandlers, SlidersWriteTheirScaleAndShowTheSourcesValue) {
    struct Case {
        const char* what;
        Factory make;
        TW_UINT16 cap;
        int32_t position;
        double written;
        int shown;
    } cases[] = {
        {"brightness 1", Make<QtUiCommonIdFix32Brightness>(), ICAP_BRIGHTNESS, 1, -127, 1},
        {"brightness 128", Make<QtUiCommonIdFix32Brightness>(), ICAP_BRIGHTNESS, 128, 0, 128},
        {"contrast, TWAIN: as brightness", Make<QtUiCommonIdFix32Contrast>(), ICAP_CONTRAST, 255, 127, 255},
        {"contrast, ISIS scale: 50", Make<QtUiCommonIdFix32ContrastISIS>(), ICAP_CONTRAST, 50, 0, 50},
        {"contrast, ISIS scale: 2", Make<QtUiCommonIdFix32ContrastISIS>(), ICAP_CONTRAST, 2, -124, 2},
        {"threshold 0 writes 1", Make<QtUiCommonIdFix32Value>(), ICAP_THRESHOLD, 0, 1, 1},
        {"threshold 200", Make<QtUiCommonIdFix32Value>(), ICAP_THRESHOLD, 200, 200, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!Has(c.cap)) continue;
        std::unique_ptr<QtUiCommonIdInterface> handler(c.make(base.get()));
        SliderItem slider(handler.get(), c.cap);
        QtUiCommonIdValue change = Record(c.cap, c.position);
        handler->Apply(&change, slider.item.get());
        EXPECT_FLOAT_EQ(NowFloat(c.cap), static_cast<float>(c.written));
        handler->Refresh(slider.item.get());
        EXPECT_EQ(slider.Position(), c.shown);
    }
    // Shadow stays below the highlight last applied, highlight above the shadow.
    if (Has(ICAP_SHADOW) && Has(ICAP_HIGHLIGHT)) {
        QtUiCommonIdFix32ShadowHighlightValue pair(base.get());
        QtUiCommonIdValue shadow = Record(ICAP_SHADOW, 255);
        pair.Apply(&shadow, nullptr);
        EXPECT_FLOAT_EQ(NowFloat(ICAP_SHADOW), 254.0f);
        pair.SetValues(200, 255);
        QtUiCommonIdValue highlight = Record(ICAP_HIGHLIGHT, 100);
        pair.Apply(&highlight, nullptr);
        EXPECT_FLOAT_EQ(NowFloat(ICAP_HIGHLIGHT), 201.0f);
        EXPECT_EQ(pair.GetHighlight(), 201);
    }
}

TEST(GuiContrastScale, PositionsAndContrastsMapBothWays) {
    const std::pair<int, int> positions[] = {{0, 0}, {1, -127}, {2, -124}, {49, -4}, {50, 0}, {51, 1}, {52, 4}, {100, 127}};
    for (const auto& [p, c] : positions) EXPECT_EQ(QtUiCommonIdFix32ContrastISIS::ContrastOfPosition(p), c) << p;
    const std::pair<int, int> contrasts[] = {{-127, 1}, {-126, 1}, {-125, 2}, {0, 50}, {126, 100}, {127, 100}};
    for (const auto& [c, p] : contrasts) EXPECT_EQ(QtUiCommonIdFix32ContrastISIS::PositionOfContrast(c), p) << c;
    for (int p = 1; p <= 100; ++p)
        EXPECT_EQ(QtUiCommonIdFix32ContrastISIS::PositionOfContrast(QtUiCommonIdFix32ContrastISIS::ContrastOfPosition(p)), p);
}

// The imprinter's text reaches the source; the refresh shows the source's
// text only while the window asks for text refreshes.
TEST_F(GuiHandlers, TemplateTextIsWrittenAndShownOnTextRefresh) {
    if (!Has(CAP_PRINTERSTRING)) GTEST_SKIP() << "the model has no imprinter";
    QtUiCommonIdLineEdit handler(base.get());
    SpinItem edit(&handler, 15, CAP_PRINTERSTRING, 0, 0);
    QtUiCommonIdValue change;
    change.capability = CAP_PRINTERSTRING;
    change.textRef = "Batch %05ud";
    handler.Apply(&change, nullptr);
    EXPECT_EQ(NowText(CAP_PRINTERSTRING), "Batch %05ud");
    edit.spin->SetText("typed");
    base->refreshFlags[6] = false;
    handler.Refresh(edit.item.get());
    EXPECT_EQ(edit.spin->GetValueText(), "typed");
    base->refreshFlags[6] = true;
    handler.Refresh(edit.item.get());
    EXPECT_EQ(edit.spin->GetValueText(), "Batch %05ud");
}

// Answers the modal dialog the next call opens: a file dialog takes the
// file given (an empty name cancels it), any other dialog is accepted or
// cancelled. Counts the dialogs it saw.
class DialogAnswer {
public:
    DialogAnswer(const QString& file, bool accept) : m_File(file), m_Accept(accept) {
        QObject::connect(&m_Timer, &QTimer::timeout, [this] { Poll(); });
        m_Timer.start(10);
    }
    int Seen() const { return m_Seen; }

private:
    void Poll() {
        QWidget* w = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QDialog*>(w);
        if (!dialog || dialog == m_Answered) return;
        m_Answered = dialog;
        ++m_Seen;
        if (auto* files = qobject_cast<QFileDialog*>(dialog); files && !m_File.isEmpty()) {
            // The name typed, as a person does: selectFile() goes through the
            // dialog's folder listing, which fills in the background. The
            // dialog is accepted from the event loop, so that a box it shows
            // in turn is polled too instead of waiting inside this call.
            auto* edit = files->findChild<QLineEdit*>("fileNameEdit");
            if (edit)
                edit->setText(m_File);
            else
                files->selectFile(m_File);
            QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
        } else if (m_Accept && !qobject_cast<QFileDialog*>(dialog)) {
            dialog->accept();
        } else {
            dialog->reject();
        }
    }
    QString m_File;
    bool m_Accept;
    QTimer m_Timer;
    int m_Seen = 0;
    QDialog* m_Answered = nullptr;  // the dialog answered last (its accept may still be queued)
};

TEST_F(GuiHandlers, PatternFilesAreChosenBeforeTheirChoiceIsWritten) {
    const std::string folder = plat::test::MakeTempDir("gui_patterns");
    const std::string gamma = folder + "/curve.gma";
    ASSERT_TRUE(plat::test::WriteFile(gamma, "gamma"));
    const std::string dither = folder + "/dots.dth";
    ASSERT_TRUE(plat::test::WriteFile(dither, "dither"));

    struct Case {
        const char* what;
        Factory make;
        TW_UINT16 cap;
        int32_t value;
        std::string file;  // the file the dialog answers; empty: cancelled
        int dialogs;
        std::vector<Write> writes;
        TW_UINT16 fileCap;
        std::string name;  // the file capability afterwards
    } cases[] = {
        {"automatic tone: no dialog", Make<QtUiCommonIdToneAdjustment>(), ICAP_AUTOBRIGHT, 1, "", 0,
         {{ICAP_AUTOBRIGHT, 1}}, ICAP_EXT_CUSTGAMMAFILE, ""},
        {"gamma download cancelled: nothing written", Make<QtUiCommonIdToneAdjustment>(), ICAP_EXT_PRESET, 4, "", 1,
         {{ICAP_AUTOBRIGHT, 1}}, ICAP_EXT_CUSTGAMMAFILE, ""},
        {"gamma download", Make<QtUiCommonIdToneAdjustment>(), ICAP_EXT_PRESET, 4, gamma, 1,
         {{ICAP_EXT_PRESET, 4}}, ICAP_EXT_CUSTGAMMAFILE, gamma},
        {"custom halftone cancelled", Make<QtUiCommonIdHalftone>(), 0, 4, "", 1, {{ICAP_BITDEPTHREDUCTION, 4}},
         ICAP_EXT_CUSTHALFTONEFILE, ""},
        {"custom halftone", Make<QtUiCommonIdHalftone>(), 0, 4, dither, 1, {{ICAP_BITDEPTHREDUCTION, 2}},
         ICAP_EXT_CUSTHALFTONEFILE, dither},
        {"dither pattern 2", Make<QtUiCommonIdHalftone>(), 0, 2, "", 0, {{ICAP_BITDEPTHREDUCTION, 1}},
         ICAP_EXT_CUSTHALFTONEFILE, dither},
    };
    base->SetCapInt(ICAP_BITDEPTHREDUCTION, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool missing = !Has(c.fileCap);
        for (const Write& w : c.writes) missing |= !Has(w.cap);
        if (missing) continue;
        std::unique_ptr<QtUiCommonIdInterface> handler(c.make(base.get()));
        QtUiCommonIdValue record = Record(c.cap, c.value);
        {
            DialogAnswer answer(QString::fromStdString(c.file), true);
            try {
                handler->Apply(&record, nullptr);
            } catch (const CapException& e) {
                ADD_FAILURE() << "refused: cap 0x" << std::hex << e.GetCapId();
            }
            EXPECT_EQ(answer.Seen(), c.dialogs);
        }
        EXPECT_FALSE(base->IsMessageBoxOpen());
        for (const Write& w : c.writes) EXPECT_DOUBLE_EQ(Read(w), w.value) << "cap 0x" << std::hex << w.cap;
        EXPECT_EQ(NowText(c.fileCap), c.name);
    }
}

TEST_F(GuiHandlers, DropoutColoursAreEditedBeforeTheFilterIsWritten) {
    if (!Has(ICAP_FILTER) || !Has(ICAP_EXT_DROPOUTCOLOR3)) GTEST_SKIP() << "the model has no dropout colours";
    QtUiCommonIdDropoutColorMode handler(base.get());
    Buttons buttons(11);
    handler.SetButtonList(&buttons.list);
    // Red needs no dialog.
    QtUiCommonIdValue red = Record(0, 1);
    {
        DialogAnswer answer("", false);
        handler.Apply(&red, nullptr);
        EXPECT_EQ(answer.Seen(), 0);
    }
    EXPECT_EQ(GuiNow(ICAP_FILTER), 0);
    handler.Refresh(nullptr);
    EXPECT_EQ(buttons.Checked(), 1);
    // Custom colour 3: cancelled writes nothing; confirmed writes the
    // colours back and then the filter.
    QtUiCommonIdValue custom = Record(ICAP_EXT_DROPOUTCOLOR3, 9);
    {
        DialogAnswer answer("", false);
        handler.Apply(&custom, nullptr);
        EXPECT_EQ(answer.Seen(), 1);
    }
    EXPECT_EQ(GuiNow(ICAP_FILTER), 0);
    {
        DialogAnswer answer("", true);
        handler.Apply(&custom, nullptr);
        EXPECT_EQ(answer.Seen(), 1);
    }
    EXPECT_EQ(GuiNow(ICAP_FILTER), 0x8003);
    EXPECT_FALSE(base->IsMessageBoxOpen());
    handler.Refresh(nullptr);
    EXPECT_EQ(buttons.Checked(), 9);
}

}  // namespace
