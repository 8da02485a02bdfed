// The settings GUI's capability access against a source opened on the
// simulated scanner through the real scanctl and support library: what the
// GUI sets reaches the capability, what the source refuses throws
// CapException and leaves the source's value, the supported flags follow
// the model, and the configuration switches reach the source.
#include "source/tests/RealStackSource.h"

#include "gui/twsourcegui/GuiBase.h"
#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"
#include "gui/twsourcegui/items/FeedingHandlers.h"
#include "gui/twsourcegui/items/ProcessingHandlers.h"
#include "gui/twsourcegui/items/QtUiCommonIdInterface.h"
#include "gui/twsourcegui/items/QtUiCommonIdManager.h"
#include "gui/twsourcegui/items/QtUiItemTable.h"
#include "gui/twsourcegui/mainwindow/AddHookMode.h"
#include "gui/twsourcegui/mainwindow/AddHookModeItems.h"
#include "gui/twsourcegui/messages/GuiMessageLabel.h"
#include "gui/twsourcegui/streams/GuiMultiImageState.h"
#include "gui/twsourcegui/streams/IndividualSettingsCollection.h"
#include "gui/twsourcegui/validlists/GuiValidLists.h"
#include "gui/twsourcegui/widgets/CheckBoxList.h"
#include "gui/twsourcegui/widgets/CustomMessageLabel.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"
#include "gui/twsourcegui/widgets/PushButtonList.h"

#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>

namespace {

using realstack::RealStackSource;

void App() {
    static int argc = 1;
    static char name[] = "twsource_entry_point_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

class GuiCapabilities : public RealStackSource {
public:
    void SetUp() override {
        App();
        RealStackSource::SetUp();
    }
    QT_UI* Ui() { return static_cast<QT_UI*>(ds->m_UI); }
    // The application's MSG_GETCURRENT of ICAP_XRESOLUTION.
    float CurrentResolution() {
        TW_CAPABILITY cap{ICAP_XRESOLUTION, TWON_DONTCARE16, nullptr};
        if (Call(DAT_CAPABILITY, MSG_GETCURRENT, &cap) != TWRC_SUCCESS) return -1.0f;
        const std::vector<uint8_t> b = capstest::Take(cap.hContainer);
        if (b.size() < 6) return -1.0f;
        TW_FIX32 f{};
        std::memcpy(&f, &b[2], sizeof f);
        return static_cast<float>(f.Whole) + static_cast<float>(f.Frac) / 65536.0f;
    }
};

// The GUI's MSG_SET goes through the source's own checks: a pixel type the
// model does not offer is refused and leaves what the GUI set before. (A
// resolution range takes any value from the GUI: its controls offer only
// the source's preset list.)
TEST_F(GuiCapabilities, SetsReachTheSourceAndRefusalsKeepItsValue) {
    GuiBase base(Ui());
    EXPECT_EQ(base.GetDS(), ds.get());
    EXPECT_EQ(base.pixelScale, Fresh(ICAP_EXT_PIXELSCALE));

    EXPECT_TRUE(base.SetCapInt(ICAP_PIXELTYPE, TWPT_GRAY));
    EXPECT_EQ(GuiNow(ICAP_PIXELTYPE), TWPT_GRAY);
    EXPECT_EQ(GuiCapValue(ds.get(), ICAP_PIXELTYPE).GetCurrentItem16(), TWPT_GRAY);
    EXPECT_TRUE(base.SetCapFloat(ICAP_XRESOLUTION, 200.0f));
    EXPECT_EQ(CurrentResolution(), 200.0f);

    // A pixel type the model lacks: refused, grey and 200 dpi stay.
    try {
        base.SetCapInt(ICAP_PIXELTYPE, TWPT_CMYK);
        ADD_FAILURE() << "no exception";
    } catch (const CapException& e) {
        EXPECT_EQ(e.GetErrorId(), 1);
        EXPECT_EQ(e.GetCapId(), ICAP_PIXELTYPE);
        EXPECT_EQ(GuiBase::CapErrorText(e), QString("Internal Error\nCapID=0x0101 , ErrorID=1"));
    }
    EXPECT_EQ(GuiNow(ICAP_PIXELTYPE), TWPT_GRAY);
    EXPECT_EQ(GuiCapValue(ds.get(), ICAP_PIXELTYPE).GetCurrentItem16(), TWPT_GRAY);
    EXPECT_EQ(CurrentResolution(), 200.0f);
    // A refusal leaves no condition code for the application.
    EXPECT_EQ(Status(), TWCC_SUCCESS);

    // A capability the source does not know cannot be read.
    try {
        GuiCapValue unknown(ds.get(), 0x8FFE);
        ADD_FAILURE() << "no exception";
    } catch (const CapException& e) {
        EXPECT_EQ(e.GetErrorId(), 1);
        EXPECT_EQ(e.GetCapId(), 0x8FFE);
    }
}

TEST_F(GuiCapabilities, FlagsAndQueriesFollowTheModel) {
    GuiBase base(Ui());
    // The simulated model's feeder and the flags of what it lacks.
    EXPECT_TRUE(base.feederSupported);
    EXPECT_EQ(base.printerSupported, ds->findCapability(CAP_PRINTER, false, CALLMODE_GUI) != nullptr);
    EXPECT_EQ(base.carrierSheetSupported,
              ds->findCapability(ICAP_EXT_CARRIERSHEET, false, CALLMODE_GUI) != nullptr);
    EXPECT_FALSE(base.supported8114);

    ASSERT_EQ(Set(CAP_FEEDERENABLED, TWTY_BOOL, 1), TWRC_SUCCESS);
    EXPECT_TRUE(base.IsFeederEnabled());
    GuiCapBoolEnum feeder(ds.get(), CAP_FEEDERENABLED);
    EXPECT_EQ(feeder.GetCurrent(), 1);
    EXPECT_TRUE(base.IsCarrierMediaNonZero());
    // Edges corrected or filled, as the source holds them.
    if (ds->findCapability(ICAP_EXT_PAGEEDGEFILLERENABLED, false, CALLMODE_GUI)) {
        base.SetCapInt(ICAP_EXT_PAGEEDGEFILLERENABLED, 1);
        EXPECT_TRUE(base.GetEdgeCorrectionState());
        base.SetCapInt(ICAP_EXT_PAGEEDGEFILLERENABLED, 0);
        EXPECT_EQ(base.GetEdgeCorrectionState(),
                  base.edgeCorrectionSupported && GuiNow(ICAP_EXT_EDGECORRECTIONENABLED) == 1);
    } else {
        EXPECT_THROW(base.GetEdgeCorrectionState(), CapException);
    }
    EXPECT_NO_THROW(base.IsCurrentStreamUnused());
}

TEST_F(GuiCapabilities, ConfigurationSwitchesReachTheSource) {
    GuiBase base(Ui());
    InitGuiSettingsPaths(0, TWLG_ENGLISH);
    {
        GuiSystemSettings s;
        s.setValue("Config/DeskewMode", 2);
        s.setValue("Config/CropRotationOrder", 2);
        s.setValue("Config/JpegCompressionFormat", 0);
    }
    base.ApplyConfigChanges();
    if (base.deskewModeSupported) {
        EXPECT_EQ(GuiNow(0xA05B), 1);
    }
    if (base.cropRotationOrderSupported) {
        EXPECT_EQ(GuiNow(0xA06A), 0);
    }
    EXPECT_EQ(GuiNow(0xA068), 0);
    if (base.operationPanelSupported) {
        // The panel's buttons as the configuration has them (Scan and
        // Send-to on by default), within what the device has.
        const int64_t mask = GuiNow(0xB00E);
        EXPECT_EQ(GuiNow(CAP_EXT_OPERATIONPANELENABLED), 3 & mask);
    }
    QFile::remove(CurrentGuiSettingsPaths().common);
}

// The settings windows' setters, valid lists and stream state on the same
// source: what a setter writes the source keeps and each list finds again,
// the lists agree with the source's own lists for each model, and the
// stream state follows the source's streams.
class GuiStack : public GuiCapabilities {
public:
    void TearDown() override {
        base.reset();
        GuiCapabilities::TearDown();
    }
    GuiBase& Base() {
        if (!base) base = std::make_unique<GuiBase>(Ui());
        return *base;
    }
    // The items of the container the source gives its settings window for
    // the capability, as numbers.
    std::vector<double> Items(TW_UINT16 capId) {
        TW_CAPABILITY cap{capId, TWON_DONTCARE16, nullptr};
        std::vector<double> items;
        if (ds->GetCapContainer(&cap) != TWRC_SUCCESS) return items;
        const std::vector<uint8_t> b = capstest::Take(cap.hContainer);
        const uint16_t type = static_cast<uint16_t>(b[0] | b[1] << 8);
        const uint32_t width = CTWAINContainer::GetItemSize(type);
        auto number = [&](size_t at) {
            uint32_t v = 0;
            std::memcpy(&v, &b[at], width);
            if (type == TWTY_FIX32) return static_cast<double>(static_cast<int16_t>(v & 0xFFFF)) + (v >> 16) / 65536.0;
            return static_cast<double>(v);
        };
        if (cap.ConType == TWON_ONEVALUE) return {number(2)};
        if (cap.ConType != TWON_ENUMERATION && cap.ConType != TWON_ARRAY) return items;
        uint32_t n = 0;
        std::memcpy(&n, &b[2], 4);
        const size_t head = cap.ConType == TWON_ENUMERATION ? 14 : 6;
        for (uint32_t i = 0; i < n; ++i) items.push_back(number(head + i * width));
        return items;
    }
    std::unique_ptr<GuiBase> base;
};

TEST_F(GuiStack, SettersReachTheSourcesCapabilities) {
    GuiBase& b = Base();
    b.SetImageModeIndex(1);
    EXPECT_EQ(GuiNow(ICAP_PIXELTYPE), TWPT_GRAY);
    EXPECT_EQ(GuiNow(ICAP_AUTOMATICCOLORENABLED), 0);
    b.SetResolutionIndex(3);
    EXPECT_EQ(NowFloat(ICAP_XRESOLUTION), 300.0f);
    EXPECT_EQ(b.GetCurrentResolution(), 300.0f);
    b.SetBinarization(1);
    EXPECT_EQ(GuiNow(ICAP_BITDEPTHREDUCTION), 0);
    b.SetScanType(3);
    EXPECT_EQ(Fresh(CAP_FEEDERENABLED), 1);
    EXPECT_EQ(Fresh(CAP_DUPLEXENABLED), 1);
    b.SetPaperSizeByIndex(8);  // A4 upright
    EXPECT_EQ(GuiNow(ICAP_SUPPORTEDSIZES), TWSS_A4);
    EXPECT_EQ(GuiNow(ICAP_ORIENTATION), TWOR_PORTRAIT);

    // Each list built afterwards finds the value set.
    GuiImageMode mode(ds.get());
    mode.BuildValidList();
    EXPECT_EQ(mode.GetCurrentIndex(), 1);
    GuiScanType scan(ds.get());
    scan.BuildValidList();
    EXPECT_EQ(scan.GetCurrentIndex(), 3);
    GuiResolution resolution(ds.get());
    resolution.BuildValidList();
    EXPECT_EQ(resolution.GetCurrentIndex(), 3);
    GuiBinarization binarization(ds.get());
    binarization.BuildValidList();
    EXPECT_EQ(binarization.GetCurrentIndex(), 1);

    // Lists over the source's ranges: the rotation angles and the blank-page choices.
    b.SetRotation(90);
    EXPECT_EQ(GuiNow(ICAP_AUTOMATICROTATE), 0);
    EXPECT_EQ(NowFloat(ICAP_ROTATION), 90.0f);
    GuiRotation rotation(ds.get());
    rotation.BuildValidList();
    EXPECT_EQ(rotation.GetValidList(), (QList<bool>{true, true, true, true, true}));
    EXPECT_EQ(rotation.GetCurrentIndex(), 2);
    b.SetRotation(999);
    rotation.BuildValidList();
    EXPECT_EQ(rotation.GetCurrentIndex(), 0);
    if (ds->findCapability(ICAP_AUTODISCARDBLANKPAGES, false, CALLMODE_GUI)) {
        GuiBlankPage blank(ds.get());
        blank.BuildValidList();
        EXPECT_EQ(blank.GetValidList(), (QList<bool>{true, true}));
        EXPECT_EQ(blank.GetCurrentIndex(), 0);
    }
}

// The lists of the settings window agree with the source's own lists of
// each model the simulated scanner can be (those of the master support
// library): every value the source offers shows its entry, and no entry is
// shown for a value it does not offer.
// A builder's offered entries, for the table below.
template <typename List>
std::function<QList<bool>(CTWAINDS_Vondra*)> Built() {
    return [](CTWAINDS_Vondra* d) {
        List l(d);
        l.BuildValidList();
        return l.GetValidList();
    };
}
template <typename List>
std::function<QList<bool>(CTWAINDS_Vondra*)> BuiltFor(TW_UINT16 cap) {
    return [cap](CTWAINDS_Vondra* d) {
        List l(d, cap);
        l.BuildValidList();
        return l.GetValidList();
    };
}
// The grouped emphasis levels: 0, 1-3, 4, 5-8.
std::vector<std::pair<double, int>> Grouped() {
    return {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 3}, {6, 3}, {7, 3}, {8, 3}};
}

TEST_F(GuiStack, ValidListsMatchTheSourcesListsForEachModel) {
    struct Row {
        const char* what;
        TW_UINT16 cap;
        std::vector<std::pair<double, int>> entries;  // value → entry
        std::function<QList<bool>(CTWAINDS_Vondra*)> build;
    };
    const std::vector<Row> rows = {
        {"pixel type", ICAP_PIXELTYPE, {{0, 0}, {1, 1}, {2, 2}},
         [](CTWAINDS_Vondra* d) { GuiImageMode l(d); l.BuildValidList(); return l.GetValidList().mid(0, 3); }},
        {"resolution", ICAP_XRESOLUTION,
         {{150, 0}, {200, 1}, {240, 2}, {300, 3}, {400, 4}, {500, 5}, {600, 6}, {1200, 7}, {0, 8}},
         [](CTWAINDS_Vondra* d) { GuiResolution l(d); l.BuildValidList(); return l.GetValidList(); }},
        {"binarisation", ICAP_BITDEPTHREDUCTION,
         {{4, 0}, {0, 1}, {0x8002, 2}, {0x8001, 3}, {1, 4}, {2, 4}, {3, 4}, {0x8101, 5}, {0x8102, 5}, {0x8103, 5}},
         [](CTWAINDS_Vondra* d) { GuiBinarization l(d); l.BuildValidList(); return l.GetValidList(); }},
        {"units", ICAP_UNITS, {{TWUN_CENTIMETERS, 0}, {TWUN_INCHES, 1}, {TWUN_PIXELS, 2}},
         [](CTWAINDS_Vondra* d) { GuiUnitsList l(d, ICAP_UNITS); l.BuildValidList(); return l.GetValidList(); }},
        {"flip rotation", ICAP_FLIPROTATION, {{0, 0}, {1, 1}},
         [](CTWAINDS_Vondra* d) { GuiFlipSideRotation l(d); l.BuildValidList(); return l.GetValidList(); }},
        {"barcode search", ICAP_BARCODESEARCHMODE, {{0, 0}, {1, 1}, {2, 2}, {3, 2}},
         [](CTWAINDS_Vondra* d) { GuiBarcodeDirection l(d); l.BuildValidList(); return l.GetValidList(); }},
        {"background smoothing", ICAP_EXT_BACKGROUNDSMOOTHING, {{0, 0}, {1, 1}, {2, 2}},
         [](CTWAINDS_Vondra* d) { GuiBackgroundSmoothing l(d); l.BuildValidList(); return l.list.GetValidList(); }},
        {"dropout colours", INTERNAL_CAP_DROPOUTCOLORLIST,
         {{0x8801, 0}, {0, 1}, {1, 2}, {2, 3}, {4, 4}, {3, 5}, {0x8802, 6}, {0x8001, 7}, {0x8002, 8}, {0x8003, 9},
          {0x8004, 10}},
         [](CTWAINDS_Vondra* d) { GuiDropoutColor l(d); l.BuildValidList(); return l.GetValidList(); }},
        {"pattern removal", ICAP_EXT_PATTERNREMOVAL, {{0, 0}, {1, 1}, {2, 2}}, Built<GuiPatternRemoval>()},
        {"white level", ICAP_EXT_WHITELEVELFOLLOW, {{0, 0}, {1, 1}, {2, 2}}, Built<GuiWhiteLevelFollow>()},
        {"black-and-white emphasis", ICAP_EXT_BINEMPHASIS, Grouped(), BuiltFor<GuiGroupedList>(ICAP_EXT_BINEMPHASIS)},
        {"colour emphasis", ICAP_EXT_COLOREMPHASIS, Grouped(), BuiltFor<GuiGroupedList>(ICAP_EXT_COLOREMPHASIS)},
        {"hole punch", ICAP_EXT_HOLEPUNCHREMOVAL, {{0, 0}, {1, 1}, {2, 1}}, Built<GuiHolePunchRemoval>()},
        {"double-feed action", CAP_EXT_DOUBLEFEEDACTION, {{0, 0}, {1, 1}, {2, 2}}, Built<GuiMultifeedAction>()},
        {"job control", CAP_JOBCONTROL, {{0, 0}, {1, 0}, {3, 1}, {2, 2}, {4, 3}}, Built<GuiJobControlOperation>()},
        {"job control mode", CAP_EXT_JOBCONTROLMODE, {{1, 0}, {2, 1}}, Built<GuiJobControlMode>()},
        {"barcode area", ICAP_EXT_BARCODEAREAMODE, {{0, 0}, {1, 1}}, Built<GuiBarcodeRegionMode>()},
        {"patch code search", ICAP_PATCHCODESEARCHMODE, {{0, 0}, {1, 1}, {2, 2}, {3, 2}},
         Built<GuiPatchCodeDirection>()},
        {"endorser direction", ICAP_EXT_ENDORSEDIRECT, {{0, 0}, {1, 1}}, Built<GuiImprinterDirection>()},
        {"edge filler colour", ICAP_EXT_PAGEEDGEFILLERCOLOR, {{2, 0}, {1, 1}}, Built<GuiPageEdgeFillerColor>()},
        {"carrier-sheet spread", ICAP_EXT_CARRIERSHEETSPREADLIST, {{1, 0}, {3, 1}, {16, 2}, {2, 3}, {255, 4}},
         Built<GuiCarrierSheetSpreadSize>()},
        {"blank page output", ICAP_EXT_AUTODISCARDBLANKPAGESMODE, {{0, 0}, {1, 1}}, Built<GuiBlankPageOutput>()},
        {"output size", ICAP_EXT_A06D, {{0, 0}, {1, 1}}, Built<GuiSelectOutputSize>()},
        {"scan mode", ICAP_EXT_A032, {{0, 0}, {1, 1}, {2, 2}}, Built<GuiScanMode>()},
        {"image inverse", ICAP_EXT_IMAGEINVERSE, {{0, 0}, {1, 1}}, Built<GuiImageInverse>()},
        {"barcode", ICAP_BARCODEDETECTIONENABLED, {{0, 0}, {1, 1}}, Built<GuiBarcodeEnabled>()},
        {"patch code", ICAP_PATCHCODEDETECTIONENABLED, {{0, 0}, {1, 1}}, Built<GuiPatchCodeEnabled>()},
        {"endorser", ICAP_EXT_DIGITALENDORSERENABLED, {{0, 0}, {1, 1}}, Built<GuiEndorserEnabled>()},
    };
    const std::string ini = plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini");
    // Rows 0-3 of the model table: the master support library's models 0x24-0x27.
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        plat::CreateDirectories(plat::StateFolder("simscanner"));
        ASSERT_TRUE(plat::test::WriteFile(ini, "[Devices]\nCount=1\n[Device0]\nModel=" + std::to_string(0x24 + row) +
                                                   "\nFolder=device0\nInternalName=SimScanner-0000\n"));
        base.reset();
        ASSERT_NO_FATAL_FAILURE(Open(static_cast<TW_UINT16>(row)));
        for (const Row& r : rows) {
            SCOPED_TRACE(r.what);
            const std::vector<double> items = Items(r.cap);
            if (items.empty()) continue;  // the model lacks the setting
            QList<bool> expected(static_cast<int>(r.build(ds.get()).size()), false);
            for (double v : items)
                for (const auto& [value, entry] : r.entries)
                    if (std::trunc(v) == value && entry < expected.size()) expected[entry] = true;
            EXPECT_EQ(r.build(ds.get()), expected);
        }
    }
}

TEST_F(GuiStack, StreamStateFollowsTheSourcesStreams) {
    GuiBase& b = Base();
    ASSERT_EQ(b.GetSettingMode(), 0);
    b.SetImageModeIndex(4);  // multi image output, its first stream edited
    GuiMultiImageState state(&b);
    EXPECT_EQ(state.GetMultiImageMode(), 3);
    EXPECT_EQ(state.GetStreamKind(), 1);
    EXPECT_EQ(state.GetStreamLayout(), 18);
    GuiImageMode mode(ds.get());
    mode.BuildValidList();
    EXPECT_EQ(mode.GetCurrentIndex(), 4);
    GuiStreamTabs tabs(&b);
    tabs.Reset();
    ASSERT_EQ(tabs.GetTabs().size(), 33);
    EXPECT_TRUE(tabs.GetTabs()[17]);
    for (int i = 0; i < 11; ++i) EXPECT_FALSE(tabs.GetTabs()[i]) << i;  // no carrier sheet
    EXPECT_EQ(state.GetStreamKind(), 1);  // the stream edited is selected again
    IndividualSettingsCollection collection(&b);
    collection.Reset();
    EXPECT_EQ(collection.multiMode[0], 3);
    EXPECT_NE(collection.imageMode[0][0], 0);
    EXPECT_TRUE(collection.IsModeUsed(1));
    EXPECT_EQ(state.GetStreamKind(), 1);

    // A layout button switches back to single image mode, colour.
    state.ApplyStreamLayout(14);
    EXPECT_EQ(state.GetMultiImageMode(), 1);
    EXPECT_EQ(GuiNow(ICAP_PIXELTYPE), TWPT_RGB);
    EXPECT_EQ(state.GetStreamLayout(), 14);
    EXPECT_EQ(state.GetCurrentStreamIndex(), 2);
}

// A click on a setting's button goes the window's way: the registry finds
// the item of the button's id, its handler writes the button's value to the
// source and refreshes the buttons from the source's list; a value the
// source refuses is reported with its capability and leaves the buttons on
// what the source keeps.
TEST_F(GuiStack, AClickedButtonReachesTheSourceAndARefusalLeavesTheSourcesChoice) {
    GuiBase& b = Base();
    QWidget form;
    std::vector<Lv3CustomButton*> buttons;
    PushButtonList list(4);
    QtUiCommonIdEmphasis handler(&b, ICAP_EXT_BINEMPHASIS);
    handler.SetButtonList(&list);
    QtUiCommonIdManager registry(524);
    std::vector<CapException> reported;
    const int32_t levels[4] = {0, 2, 4, 6};  // one level of each group
    for (int i = 0; i < 4; ++i) {
        auto* button = new Lv3CustomButton(&form);
        buttons.push_back(button);
        list.Add(button);
        QtUiCommonIdValue value;
        value.capability = ICAP_EXT_BINEMPHASIS;
        value.value = levels[i];
        registry.Register(5, 300 + i, button, nullptr, button, nullptr, nullptr, nullptr, nullptr, nullptr, &handler,
                          value, 1, "");
        // The window's value-change slot.
        QObject::connect(button, &Lv3CustomButton::ValueChanged, &form, [&registry, &reported](QtUiUniqueID id) {
            QtUiCommonIdItem* item = registry.GetItem(id);
            try {
                item->GetHandler()->Apply(item->GetValue(), nullptr);
            } catch (const CapException& e) {
                reported.push_back(e);
            }
            item->GetHandler()->Refresh(item);
        });
    }
    const auto click = [](QWidget* w) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    };
    const auto checked = [&buttons] {
        std::vector<bool> r;
        for (auto* button : buttons) r.push_back(button->isChecked());
        return r;
    };

    b.SetBinarization(1);  // static threshold: every emphasis level is taken
    click(buttons[1]);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(GuiNow(ICAP_EXT_BINEMPHASIS), 2);
    EXPECT_EQ(checked(), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(list.CountValid(), 4);

    // Halftone takes no level 4: refused, reported, and level 2 stays shown.
    b.SetBinarization(4);
    click(buttons[2]);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].GetCapId(), ICAP_EXT_BINEMPHASIS);
    EXPECT_EQ(GuiNow(ICAP_EXT_BINEMPHASIS), 2);
    EXPECT_EQ(checked(), (std::vector<bool>{false, true, false, false}));

    // The settable on/off list enables only what the source would take now.
    PushButtonList edgeList(2);
    Lv3CustomButton edgeOff(&form), edgeOn(&form);
    edgeList.Add(&edgeOff);
    edgeList.Add(&edgeOn);
    QtUiCommonIdEnumBoolAndSettable edge(&b, ICAP_EXT_EDGECORRECTIONENABLED);
    edge.SetButtonList(&edgeList);
    if (b.edgeCorrectionSupported) {
        edge.Refresh(nullptr);
        const std::vector<double> offered = Items(ICAP_EXT_EDGECORRECTIONENABLED);
        QList<bool> expected;
        for (int v = 0; v < 2; ++v)
            expected.append(std::count(offered.begin(), offered.end(), v) > 0 &&
                            ds->isSettableCapValue(ICAP_EXT_EDGECORRECTIONENABLED, v, FLT_MIN));
        EXPECT_EQ(edgeList.GetEnabledList(), expected);
        EXPECT_EQ(edgeOn.isChecked(), GuiNow(ICAP_EXT_EDGECORRECTIONENABLED) == 1);
    }
}

// The restriction messages over the same source: the conditions come from
// the source's settings, and a registered group of buttons is restricted,
// labelled and guarded by them.
class RestrictionMessages : public GuiStack {
public:
    // A button group with the given item ids, all offered and selectable,
    // under a guard button, a label and a companion frame.
    struct Group {
        explicit Group(std::initializer_list<int> ids) : buttons(static_cast<unsigned>(ids.size())) {
            for (int id : ids) {
                auto* b = new Lv3CustomButton(&page);
                b->id = id;
                buttons.Add(b);
            }
            buttons.SetValidList(QList<bool>(static_cast<int>(ids.size()), true), 0);
            buttons.SetEnabledList(QList<bool>(static_cast<int>(ids.size()), true));
            page.show();
        }
        RestrictionEntry* Entry(uint32_t flags, int32_t page = 1, int32_t kind = 1) {
            auto* e = new RestrictionEntry;
            e->page = page;
            e->guard = guard;
            e->label = label;
            e->flags = flags;
            e->messageKind = kind;
            e->companion = companion;
            e->group = &buttons;
            return e;
        }
        bool Enabled(unsigned i) const { return buttons.Button(i)->isEnabled(); }

        QWidget page;
        Lv2CustomButton* guard = new Lv2CustomButton(&page);
        CustomMessageLabel* label = new CustomMessageLabel(&page);
        QWidget* companion = new QWidget(&page);
        PushButtonList buttons;
    };
};

TEST_F(RestrictionMessages, ADoublePageSpreadCarrierSheetDisablesTheScanTypesAndSaysWhy) {
    GuiBase& b = Base();
    if (!b.carrierSheetSupported) GTEST_SKIP() << "the model has no carrier sheet";
    b.SetCarrierSheetType(1);
    GuiMessageLabel messages(&b);
    messages.GetIndividualSettings().Reset();
    messages.UpdateConditions();
    EXPECT_TRUE(messages.IsConditionActive(7));
    EXPECT_FALSE(messages.IsConditionActive(8));
    EXPECT_TRUE(messages.IsConditionActive(1));
    EXPECT_FALSE(messages.IsConditionActive(0));

    // Feeder types only: every button restricted, so nothing is left.
    Group feeder({103, 104, 105, 106});
    messages.AddEntry(feeder.Entry(0x2D01));
    // The same buttons under another pattern, and with a hidden label.
    Group other({103, 104});
    messages.AddEntry(other.Entry(0x2901, 5));
    EXPECT_EQ(messages.RefreshPage(3), 2);  // page 3 refreshes page 1's entries
    for (unsigned i = 0; i < 4; ++i) EXPECT_FALSE(feeder.Enabled(i)) << i;
    EXPECT_FALSE(feeder.guard->isEnabled());
    EXPECT_FALSE(feeder.companion->isEnabled());
    EXPECT_TRUE(feeder.label->isVisible());
    EXPECT_EQ(feeder.label->MessageKind(), 2);
    EXPECT_EQ(feeder.label->Text(),
              "Disabled when the following items are selected.\n- Carrier Sheet : Double-page Spread");
    EXPECT_EQ(messages.GetRestrictions().size(), 4u);
    // The entry of page 5 was not refreshed: its label is as it was.
    EXPECT_TRUE(other.label->isVisible());
    messages.RefreshPage(5);
    EXPECT_TRUE(other.Enabled(0));  // 0x2901 cells only, and this pattern has none for these ids
    EXPECT_FALSE(other.label->isVisible());

    // Without the carrier sheet the group is whole again.
    b.SetCarrierSheetType(0);
    messages.UpdateConditions();
    EXPECT_FALSE(messages.IsConditionActive(7));
    messages.RefreshPage(1);
    for (unsigned i = 0; i < 4; ++i) EXPECT_TRUE(feeder.Enabled(i)) << i;
    EXPECT_TRUE(feeder.guard->isEnabled());
    EXPECT_FALSE(feeder.label->isVisible());
    EXPECT_EQ(feeder.label->MessageKind(), 1);
}

TEST_F(RestrictionMessages, SomeButtonsRestrictedKeepTheGuardAndListEachConditionOnce) {
    GuiBase& b = Base();
    if (!b.carrierSheetSupported) GTEST_SKIP() << "the model has no carrier sheet";
    b.SetCarrierSheetType(1);
    GuiMessageLabel messages(&b);
    messages.UpdateConditions();
    // 102 flatbed and 104 duplex are restricted by condition 7; 111 (150 dpi) is not.
    Group group({102, 104, 111});
    messages.AddEntry(group.Entry(0x2D01));
    messages.RefreshPage(1);
    EXPECT_FALSE(group.Enabled(0));
    EXPECT_FALSE(group.Enabled(1));
    EXPECT_TRUE(group.Enabled(2));
    EXPECT_TRUE(group.guard->isEnabled());
    EXPECT_TRUE(group.companion->isEnabled());
    EXPECT_EQ(group.label->MessageKind(), 1);
    EXPECT_EQ(group.label->Text(),
              "Some items are disabled when the following items are selected.\n- Carrier Sheet : Double-page Spread");
}

TEST_F(RestrictionMessages, ACompanionIsShownOnlyWhileItsConditionHoldsAndModeThreeAlwaysShows) {
    GuiBase& b = Base();
    GuiMessageLabel messages(&b);
    // The blank-page output buttons (397, 398) appear while blank pages are detected (condition 50).
    Group output({397, 398});
    messages.AddEntry(output.Entry(0x1100, 6));
    Group fixed({397});
    messages.AddEntry(fixed.Entry(3, 6, 4));
    GuiBlankPage blank(ds.get());
    blank.BuildValidList();
    if (!blank.GetValidList().value(1)) GTEST_SKIP() << "the model has no blank-page detection";

    b.SetCapInt(ICAP_AUTODISCARDBLANKPAGES, -2);
    messages.UpdateConditions();
    EXPECT_FALSE(messages.IsConditionActive(50));
    messages.RefreshPage(6);
    EXPECT_FALSE(output.companion->isVisible());
    EXPECT_FALSE(output.label->isVisible());  // 0x1100 has no message mode
    EXPECT_TRUE(fixed.label->isVisible());     // mode 3: always, without lines
    EXPECT_FALSE(fixed.label->Text().contains("\n- "));

    b.SetCapInt(ICAP_AUTODISCARDBLANKPAGES, -1);
    messages.UpdateConditions();
    EXPECT_TRUE(messages.IsConditionActive(50));
    messages.RefreshPage(6);
    EXPECT_TRUE(output.companion->isVisible());
    EXPECT_FALSE(output.label->isVisible());
    EXPECT_TRUE(output.Enabled(0));  // 0x1100 neither hides nor disables
    EXPECT_TRUE(output.buttons.Button(1)->isVisible());
    EXPECT_EQ(GuiMessageLabel::ConditionText(50), "BlankPageSkip_On");
}

TEST(RestrictionTable, CellsApplyOnlyToTheirExactPattern) {
    EXPECT_EQ(GuiMessageLabel::RestrictionCell(102, 7), 0x2D01u);
    EXPECT_EQ(GuiMessageLabel::RestrictionCell(102, 11), 0x2901u);
    EXPECT_EQ(GuiMessageLabel::RestrictionCell(107, 10), 0x101u);
    EXPECT_EQ(GuiMessageLabel::RestrictionCell(362, 33), 0xD01u);
    EXPECT_EQ(GuiMessageLabel::RestrictionCell(362, 5), 0xD00u);
    EXPECT_EQ(GuiMessageLabel::RestrictionCell(167, 13), 0x2901u);  // UI_A4_MAXSIZEP
    EXPECT_EQ(GuiMessageLabel::RestrictionCell(154, 13), 0u);       // BusinessCardISISButton
    EXPECT_EQ(GuiMessageLabel::RestrictionCell(430, 54), 0x1100u);
    EXPECT_EQ(GuiMessageLabel::RestrictionCell(111, 12), 0u);       // 150 dpi stays
    EXPECT_EQ(GuiMessageLabel::RestrictionCell(118, 12), 0x2901u);  // 1200 dpi
    EXPECT_EQ(GuiMessageLabel::RestrictionCell(-1, 7), 0u);
    EXPECT_EQ(GuiMessageLabel::RestrictionCell(102, 59), 0u);
    EXPECT_EQ(GuiMessageLabel::ConditionText(7), "- Carrier Sheet : Double-page Spread");
    EXPECT_EQ(GuiMessageLabel::ConditionText(31), "- Cropping : Background : White");
    EXPECT_EQ(GuiMessageLabel::ConditionText(21), GuiMessageLabel::ConditionText(22));
    EXPECT_EQ(GuiMessageLabel::ConditionText(0), "Unknown");
}

// The detailed settings window over the source: it makes every list and the
// registry, a handler for every row whose class the build has (the others
// are named), binds each item to its row's handler, and takes it all down.
TEST_F(GuiCapabilities, NormalWindowCreatesItsItemHandlersAndListsAndTearsThemDown) {
    auto window = std::make_unique<AddHookMode>(Ui(), nullptr);
    ASSERT_NE(window->GetGuiBase(), nullptr);
    QtUiCommonIdManager* registry = window->GetRegistry();
    ASSERT_NE(registry, nullptr);
    for (int id = 0; id < kQtUiItemCount; ++id) {
        QtUiCommonIdItem* item = registry->GetItem(id);
        ASSERT_NE(item, nullptr) << id;
        const int row = QtUiItemTableRow(id).handlerSlot;
        EXPECT_EQ(item->GetHandler(), row ? window->GetHandler(row) : nullptr) << id;
    }
    // Every list filled exactly to its capacity, and given to its handler.
    int listIndex = 0;
    for (int row = 1; row <= kQtUiHandlerSlots; ++row) {
        const AddHookModeHandlerRow& spec = AddHookModeHandler(row);
        QtUiCommonIdInterface* handler = window->GetHandler(row);
        const QString name = spec.className;
        EXPECT_EQ(handler == nullptr, window->GetMissingHandlers().contains(name) ||
                                          (row == 20 && window->GetMissingHandlers().contains(name + "ISIS")))
            << row;
        if (spec.buttonCount == 0) continue;
        PushButtonList* list = window->GetButtonList(listIndex++);
        ASSERT_NE(list, nullptr) << row;
        EXPECT_EQ(list->Count(), static_cast<unsigned>(spec.buttonCount)) << row;
        if (handler) { EXPECT_EQ(handler->GetButtonList(), list) << row; }
    }
    EXPECT_EQ(listIndex, AddHookMode::kButtonLists);
    // This build has every handler class: a TWAIN source gets the plain contrast.
    EXPECT_TRUE(window->GetMissingHandlers().isEmpty()) << window->GetMissingHandlers().join(", ").toStdString();
    EXPECT_NE(dynamic_cast<QtUiCommonIdFix32Contrast*>(window->GetHandler(20)), nullptr);
    EXPECT_EQ(dynamic_cast<QtUiCommonIdFix32ContrastISIS*>(window->GetHandler(20)), nullptr);
    EXPECT_NE(dynamic_cast<QtUiCommonIdBinEmphasis*>(window->GetHandler(29)), nullptr);
    EXPECT_NE(dynamic_cast<QtUiCommonIdCheckBoxList*>(window->GetHandler(82)), nullptr);
    EXPECT_EQ(window->GetButtonList(7)->Count(), 49u);  // the paper sizes
    ASSERT_NE(window->GetPatchCodeList(), nullptr);
    ASSERT_NE(window->GetBarcodeList(), nullptr);
    EXPECT_EQ(registry->GetItem(430)->GetCheckBoxList(), window->GetPatchCodeList());
    EXPECT_FALSE(window->GetGuiMessageLabel()->GetEntries().empty());

    window->DeleteItemHandlers();
    EXPECT_EQ(window->GetRegistry(), nullptr);
    EXPECT_EQ(window->GetButtonList(0), nullptr);
    EXPECT_EQ(window->GetHandler(1), nullptr);
    EXPECT_EQ(window->GetBarcodeList(), nullptr);
    window->DeleteItemHandlers();  // nothing left: nothing happens
    window.reset();
}

}  // namespace
