// The GUI's capability layer on a table of source functions that serves
// containers from a map and records the sets: the readers' offsets and their
// release, refusals as CapException and the warning box's text, the
// supported flags, the setting queries and the configuration pushes. The
// same layer against the real data source is tested with the source.
#include "gui/twsourcegui/GuiBase.h"
#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"

#include "platform/twain/TwainCapabilities.h"
#include "platform/twain/TwainConstants.h"
#include "platform/twain/TwainValues.h"
#include "source/core/CustomVocabulary.h"

#include "gui/twsourcegui/tests/GuiTestApp.h"
#include "platform/testsupport/WindowShot.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace gui_cap_access_tests {

namespace {

// Runs the capability readers and GuiBase against a scripted source, the global g, whose
// containers are ready-made byte strings. A test fills g.caps, builds a GuiBase over Owner() and
// checks its answers or the log in g.sets. GuiBase settles what is supported when it is built but
// reads values when asked, so containers that switch support on have to be in place before
// construction, while values may change afterwards. A set is logged and not written back to
// g.caps, so the next read still gives the test's value.
struct Container {
    uint16_t conType;
    std::vector<uint8_t> bytes;
};

// locks, unlocks and frees grow over a test, while live goes up with Alloc() and down with dsmFree
// and must end at 0.
struct FakeSource {
    std::map<uint16_t, Container> caps;
    std::vector<std::pair<uint16_t, int32_t>> sets;  // one-value sets taken, in order
    std::vector<uint16_t> refuse;                     // sets of these fail
    int locks = 0, unlocks = 0, frees = 0, live = 0;
    int32_t dsType = 0;
} g;

// Appends the low n bytes of v, lowest first: Put(b, 0x1118, 2) adds 0x18, then 0x11.
void Put(std::vector<uint8_t>& b, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The value takes four bytes for 16-bit types too, as a one value holds a full word.
Container OneValue(uint16_t type, uint32_t value) {
    Container c{TWON_ONEVALUE, {}};
    Put(c.bytes, type, 2);
    Put(c.bytes, value, 4);
    return c;
}
// current is an index into items, not a value. Type, count, current index and default index take
// 14 bytes, so with {4, 5, 6} and index 2 the current item 6 lies at offset 18.
Container Enum16(uint16_t type, std::vector<uint16_t> items, uint32_t current) {
    Container c{TWON_ENUMERATION, {}};
    Put(c.bytes, type, 2);
    Put(c.bytes, static_cast<uint32_t>(items.size()), 4);
    Put(c.bytes, current, 4);
    Put(c.bytes, 0, 4);
    for (uint16_t i : items) Put(c.bytes, i, 2);
    return c;
}

// Asks for at least one byte, because calloc may return null for a size of 0. The handle is the
// content itself, which is why dsmLock can return it as it is.
void* Alloc(uint32_t size) {
    ++g.live;
    return std::calloc(1, size ? size : 1);
}

SourceFunctions Fake() {
    SourceFunctions f{};
    f.getCapContainer = [](CTWAINDS_Vondra*, void* data) -> int16_t {
        auto* cap = static_cast<TW_CAPABILITY*>(data);
        const auto it = g.caps.find(cap->Cap);
        if (it == g.caps.end()) return TWRC_FAILURE;
        cap->ConType = it->second.conType;
        cap->hContainer = Alloc(static_cast<uint32_t>(it->second.bytes.size()));
        std::memcpy(cap->hContainer, it->second.bytes.data(), it->second.bytes.size());
        return TWRC_SUCCESS;
    };
    f.capabilityItemType = [](CTWAINDS_Vondra*, uint16_t cap) -> int32_t {
        const auto it = g.caps.find(cap);
        // The low byte of ItemType, enough for type codes below 256.
        return it == g.caps.end() ? -1 : it->second.bytes[0];
    };
    // The message is not looked at, so a call counts as a set whatever it asks. A refused one
    // returns before the log; a capability missing from g.caps is accepted.
    f.datCapability = [](CTWAINDS_Vondra*, uint16_t, void* data, int32_t) -> int16_t {
        auto* cap = static_cast<TW_CAPABILITY*>(data);
        for (uint16_t r : g.refuse)
            if (r == cap->Cap) return TWRC_FAILURE;
        // Takes the word after ItemType whatever the container type, so a FIX32 is logged as its
        // raw word.
        int32_t value = 0;
        std::memcpy(&value, static_cast<uint8_t*>(cap->hContainer) + 2, 4);
        g.sets.emplace_back(cap->Cap, value);
        return TWRC_SUCCESS;
    };
    f.getCapErrMsgNo = [](CTWAINDS_Vondra*) -> uint16_t { return 1; };
    f.setConditionCode = [](int16_t) {};
    f.dsmAlloc = Alloc;
    f.dsmLock = [](void* h) { return ++g.locks, h; };
    f.dsmUnlock = [](void*) { ++g.unlocks; };
    f.dsmFree = [](void* h) { ++g.frees, --g.live, std::free(h); };
    f.getDsType = [](CTWAINDS_Vondra*) { return g.dsType; };
    return f;
}

using guitest::App;

// What CreateUI made has to go back through DestroyUI, not delete.
struct UiDeleter {
    void operator()(CTWAIN_UI* ui) const { DestroyUI(ui); }
};

class GuiCapAccess : public ::testing::Test {
protected:
    // The pixel scale goes in because a GuiBase cannot be constructed without it, and the table is
    // installed before CreateUI so that the UI is made over this source.
    void SetUp() override {
        App();
        g = FakeSource{};
        g.caps[ICAP_EXT_PIXELSCALE] = OneValue(TWTY_UINT16, 2);
        SetSourceFunctions(Fake());
        ui.reset(CreateUI(nullptr));
    }
    // The UI goes while the table is still in place; after that the count of live blocks is final.
    void TearDown() override {
        ui.reset();
        EXPECT_EQ(g.live, 0) << "a container was not freed";
        SetSourceFunctions(SourceFunctions{});
    }
    QT_UI* Owner() { return static_cast<QT_UI*>(ui.get()); }
    std::unique_ptr<CTWAIN_UI, UiDeleter> ui;
};

TEST_F(GuiCapAccess, ReadersReadTheLayoutsAndReleaseOnce) {
    // A range of FIX32: MinValue, MaxValue, StepSize, DefaultValue, CurrentValue.
    Container range{TWON_RANGE, {}};
    Put(range.bytes, TWTY_FIX32, 2);
    // Each word holds Whole in its low half and Frac in its high half: 0x8000012C is Whole 300 and
    // Frac 0x8000, or 300.5. The five words differ, so a reader at a wrong offset shows.
    for (uint32_t v : {0x64u, 0x4B0u, 0x1u, 0xC8u, 0x8000012Cu}) Put(range.bytes, v, 4);
    g.caps[ICAP_XRESOLUTION] = range;
    {
        // The inner scope ends the reader, and with it the lock, before the counts are compared.
        GuiCapValue r(nullptr, ICAP_XRESOLUTION);
        EXPECT_EQ(r.GetItemFix32().Whole, 100);
        EXPECT_EQ(r.GetRangeMaxFix32().Whole, 1200);
        EXPECT_EQ(r.GetRangeStep(), 1u);
        EXPECT_EQ(r.GetRangeCurrentFix32().Whole, 300);
        EXPECT_EQ(r.GetRangeCurrentFix32().Frac, 0x8000);
    }
    EXPECT_EQ(g.locks, 1);
    EXPECT_EQ(g.unlocks, 1);
    EXPECT_EQ(g.frees, 1);

    // An exception passing through the reader's scope still releases it once.
    g.caps[0x8100] = Enum16(TWTY_UINT16, {4, 5, 6}, 2);
    try {
        // The accessors are named after a range but read fixed offsets: in an enumeration the
        // words at 2 and 6 are the item count and the current index.
        GuiCapValue r(nullptr, 0x8100);
        EXPECT_EQ(r.GetItem(), 3u);          // NumItems
        EXPECT_EQ(r.GetRangeMax(), 2u);      // CurrentIndex
        EXPECT_EQ(r.GetCurrentItem16(), 6);  // the item at it
        throw CapException(1, 0x8100);
    } catch (const CapException&) {
    }
    EXPECT_EQ(g.unlocks, 2);
    EXPECT_EQ(g.frees, 2);

    // A capability the source does not know: errorId 1, nothing locked or freed.
    try {
        // The constructor itself throws, so no destructor runs and the counts stay at the 2 left
        // by the readers before.
        GuiCapValue r(nullptr, 0x8FFF);
        ADD_FAILURE() << "no exception";
    } catch (const CapException& e) {
        EXPECT_EQ(e.GetErrorId(), 1);
        EXPECT_EQ(e.GetCapId(), 0x8FFF);
    }
    EXPECT_EQ(g.locks, 2);
    EXPECT_EQ(g.frees, 2);
}

TEST_F(GuiCapAccess, BoolEnumerationKnowsWhatIsOffered) {
    struct Case {
        std::vector<uint16_t> items;
        uint32_t current;
        bool trueOffered, falseOffered;
        uint16_t currentItem;
    };
    // In the last case index 1 means the 1 after the 7: ignored values still count as places in
    // the list.
    const Case cases[] = {
        {{0}, 0, false, true, 0},
        {{0, 1}, 1, true, true, 1},
        {{7, 1, 2}, 1, true, false, 1},  // values other than 0 and 1 are ignored
    };
    for (const Case& c : cases) {
        g.caps[CAP_FEEDERENABLED] = Enum16(TWTY_BOOL, c.items, c.current);
        GuiCapBoolEnum b(nullptr, CAP_FEEDERENABLED);
        EXPECT_EQ(b.IsTrueSettable(), c.trueOffered);
        EXPECT_EQ(b.IsFalseSettable(), c.falseOffered);
        EXPECT_EQ(b.GetCurrent(), c.currentItem);
    }
}

TEST_F(GuiCapAccess, RefusedSetsThrowAndTheBoxNamesThem) {
    GuiBase base(Owner());
    EXPECT_EQ(base.pixelScale, 2);
    EXPECT_EQ(base.windowFlags[0] + base.windowFlags[1] + base.windowFlags[2], 3);
    // g.caps has no container for 0x1101; the set succeeds because nothing refuses it.
    EXPECT_TRUE(base.SetCapInt(0x1101, 5));
    g.refuse = {ICAP_XRESOLUTION, ICAP_EXT_CUSTGAMMAFILE};
    try {
        base.SetCapFloat(ICAP_XRESOLUTION, 12345.0f);
        ADD_FAILURE() << "no exception";
    } catch (const CapException& e) {
        EXPECT_EQ(e.GetErrorId(), 1);
        EXPECT_EQ(e.GetCapId(), ICAP_XRESOLUTION);
        EXPECT_EQ(GuiBase::CapErrorText(e), QString("Internal Error\nCapID=0x1118 , ErrorID=1"));
    }
    EXPECT_THROW(base.SetCapString255(ICAP_EXT_CUSTGAMMAFILE, "x"), CapException);
    // 0xA03E and 0xA03F get the file message with the error ids tried here, 2 and 1; 0xB00A gets
    // the general text with its number in hex.
    EXPECT_EQ(GuiBase::CapErrorText(CapException(1, 0xA03F)), QString("Illegal format or data in download file."));
    EXPECT_EQ(GuiBase::CapErrorText(CapException(2, 0xA03E)), QString("Illegal format or data in download file."));
    EXPECT_EQ(GuiBase::CapErrorText(CapException(2, 0xB00A)), QString("Internal Error\nCapID=0xB00A , ErrorID=2"));

    // Without the pixel scale the window's access cannot be built.
    g.caps.erase(ICAP_EXT_PIXELSCALE);
    // The braces matter: GuiBase(Owner()); as a statement would declare a function named Owner and
    // construct nothing.
    EXPECT_THROW(GuiBase{Owner()}, CapException);
}

// The warning box that reports a refusal (a picture under Xvfb).
TEST_F(GuiCapAccess, ScreenshotRefusalBoxIsAWarningWithOk) {
    GuiBase base(Owner());
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Queued before the box opens, because ShowCapErrorMessage does not return until the box is
    // closed and the checks have to run from the box's own event loop. The click at the end lets
    // the call return.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            text = box->text();
            icon = box->icon();
            EXPECT_EQ(box->buttons().size(), 1);
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Ok));
            plat::test::TakeWindowShot(box, "twsourcegui_capability_refused");
            box->button(QMessageBox::Ok)->click();
        }
    });
    base.ShowCapErrorMessage(CapException(1, ICAP_XRESOLUTION));
    EXPECT_EQ(text, QString("Internal Error\nCapID=0x1118 , ErrorID=1"));
    EXPECT_EQ(icon, QMessageBox::Warning);
}

TEST_F(GuiCapAccess, DoubleFeedControlOfferingOnlyOffIsUnsupported) {
    // The value decides, not the number of items: {0} alone is unsupported, {1} alone is
    // supported.
    const std::pair<std::vector<uint16_t>, bool> cases[] = {{{0}, false}, {{0, 1}, true}, {{1}, true}};
    for (const auto& [items, supported] : cases) {
        g.caps[CAP_EXT_DOUBLEFEEDCONTROL] = Enum16(TWTY_UINT16, items, 0);
        GuiBase base(Owner());
        EXPECT_EQ(base.doubleFeedControlSupported, supported) << items.size();
        EXPECT_FALSE(base.feederSupported);
    }
}

TEST_F(GuiCapAccess, QueriesFollowTheSupportedFlags) {
    {
        GuiBase base(Owner());  // nothing supported
        EXPECT_FALSE(base.IsFeederEnabled());
        EXPECT_FALSE(base.IsCarrierSheetSelected());
        // A false answer needs a selected carrier sheet with media 0, so a source without a sheet
        // answers true.
        EXPECT_TRUE(base.IsCarrierMediaNonZero());
        EXPECT_EQ(base.GetScanModeSetting(), 0);
        EXPECT_FALSE(base.IsCustomB014On());
        EXPECT_FALSE(base.IsCustomA069On());
    }
    g.caps[CAP_FEEDERENABLED] = Enum16(TWTY_BOOL, {0, 1}, 1);
    g.caps[ICAP_EXT_CARRIERSHEET] = OneValue(TWTY_BOOL, 1);
    g.caps[ICAP_EXT_CARRIERSHEETTYPE] = Enum16(TWTY_UINT16, {0, 1, 2}, 1);
    g.caps[ICAP_EXT_CARRIERSHEETMEDIA] = OneValue(TWTY_UINT16, 0);
    g.caps[0xA032] = Enum16(TWTY_UINT16, {0, 1, 2, 3}, 3);
    g.caps[0xA05C] = OneValue(TWTY_UINT16, 1);
    g.caps[0xB014] = OneValue(TWTY_UINT32, 0x10000);  // only the low 16 bits count
    g.caps[0xA069] = OneValue(TWTY_UINT16, 1);
    GuiBase base(Owner());
    EXPECT_TRUE(base.IsFeederEnabled());
    EXPECT_TRUE(base.IsCarrierSheetSelected());
    EXPECT_FALSE(base.IsCarrierMediaNonZero());  // selected with media 0
    g.caps[ICAP_EXT_CARRIERSHEETMEDIA] = OneValue(TWTY_UINT16, 1);
    EXPECT_TRUE(base.IsCarrierMediaNonZero());
    // Type 0 deselects the sheet although ICAP_EXT_CARRIERSHEET still reads 1, so media 0 no
    // longer gives false.
    g.caps[ICAP_EXT_CARRIERSHEETTYPE] = Enum16(TWTY_UINT16, {0, 1, 2}, 0);
    g.caps[ICAP_EXT_CARRIERSHEETMEDIA] = OneValue(TWTY_UINT16, 0);
    EXPECT_TRUE(base.IsCarrierMediaNonZero());  // media 0 without a carrier sheet
    EXPECT_EQ(base.GetScanModeSetting(), 0);    // item 3 is not a mode
    g.caps[0xA032] = Enum16(TWTY_UINT16, {0, 1, 2, 3}, 2);
    EXPECT_EQ(base.GetScanModeSetting(), 2);
    EXPECT_FALSE(base.IsCustomB014On());
    EXPECT_TRUE(base.IsCustomA069On());
    g.caps.erase(0xA069);
    EXPECT_FALSE(base.IsCustomA069On());  // unreadable: false, no exception
    g.caps.erase(0xB014);
    EXPECT_THROW(base.IsCustomB014On(), CapException);  // supported but unreadable: the read fails

    // Edges: correction on, else the filler.
    g.caps[ICAP_EXT_PAGEEDGEFILLERENABLED] = Enum16(TWTY_BOOL, {0, 1}, 0);
    // The source has no correction container yet, so the filler alone decides.
    EXPECT_FALSE(base.GetEdgeCorrectionState());
    g.caps[ICAP_EXT_PAGEEDGEFILLERENABLED] = Enum16(TWTY_BOOL, {0, 1}, 1);
    EXPECT_TRUE(base.GetEdgeCorrectionState());
    // The filler goes off again so that a true answer can come from the correction alone.
    g.caps[ICAP_EXT_PAGEEDGEFILLERENABLED] = Enum16(TWTY_BOOL, {0, 1}, 0);
    g.caps[ICAP_EXT_EDGECORRECTIONENABLED] = Enum16(TWTY_BOOL, {0, 1}, 1);
    EXPECT_FALSE(base.GetEdgeCorrectionState());  // correction unsupported when the window was built
    EXPECT_TRUE(GuiBase(Owner()).GetEdgeCorrectionState());

    // The stream edited in multi-image output has no image mode; other
    // modes have none unused; an unknown mode keeps the last answer.
    // (Setting values 1, 2 and 256 are multi-image output, 3, 4 and 257
    // automatic colour detection.)
    g.caps[ICAP_EXT_MULTIIMAGESETTING] = Enum16(TWTY_UINT16, {0, 1, 3, 4}, 1);
    g.caps[0xB008] = OneValue(TWTY_UINT16, 2);
    g.caps[0xB009] = OneValue(TWTY_UINT16, 0x9000);
    // Index 1 picks setting value 1, multi-image output. The query also copies the 2 from 0xB008
    // to currentStreamKind.
    EXPECT_TRUE(base.IsCurrentStreamUnused());
    EXPECT_EQ(base.currentStreamKind, 2);
    // 9 is none of the known values. It has to follow a true answer, or a kept answer could not be
    // told from the false of the other modes.
    g.caps[ICAP_EXT_MULTIIMAGESETTING] = OneValue(TWTY_UINT16, 9);
    EXPECT_TRUE(base.IsCurrentStreamUnused());
    g.caps[ICAP_EXT_MULTIIMAGESETTING] = OneValue(TWTY_UINT16, 3);
    EXPECT_FALSE(base.IsCurrentStreamUnused());
}

TEST_F(GuiCapAccess, ConfigurationIsPushedWhereTheSourceHasIt) {
    // Sets the paths first, so that the settings written next and those GuiBase reads are in the
    // same place.
    InitGuiSettingsPaths(0, TWLG_ENGLISH);
    {
        GuiSystemSettings s;
        s.setValue("Config/HWScanBtnEnabled", 1);
        s.setValue("Config/HWSendToBtnEnabled", 1);
        s.setValue("Config/HWFBCoverEnabled", 1);
        s.setValue("Config/CropRotationOrder", 2);
        s.setValue("Config/DeskewMode", 2);
        s.setValue("Config/TabCropEnabled", 0);
        s.setValue("Config/JpegCompressionFormat", 3);
    }
    // The start values differ from those to be pushed: 0xA05A goes from 1 to 0, 0xA05B from 0 to 1
    // and 0xA06A from 1 to 0. The panel value goes from 0 to 3 in one set, not one per button.
    g.caps[CAP_EXT_OPERATIONPANELENABLED] = OneValue(TWTY_UINT16, 0);
    g.caps[0xB00E] = OneValue(TWTY_UINT16, 3);
    g.caps[0xA05A] = OneValue(TWTY_UINT16, 1);
    g.caps[0xA05B] = OneValue(TWTY_UINT16, 0);
    g.caps[0xA06A] = OneValue(TWTY_UINT16, 1);
    {
        GuiBase base(Owner());
        base.ApplyConfigChanges();
        // The order of the sets is compared too. 0xA068 is set although g.caps has no container
        // for it.
        EXPECT_EQ(g.sets, (std::vector<std::pair<uint16_t, int32_t>>{
                              {0xA03C, 3}, {0xA05A, 0}, {0xA05B, 1}, {0xA06A, 0}, {0xA068, 3}}));
        // An ISIS application is not given the JPEG format; an unsupported
        // switch is neither read nor set.
        g.sets.clear();
        g.dsType = 1;
        g.caps.erase(0xA05A);
        // A new GuiBase is needed to notice that 0xA05A is gone. The panel value is pushed as 3
        // again because its container still says 0.
        GuiBase isis(Owner());
        isis.ApplyConfigChanges();
        EXPECT_EQ(g.sets, (std::vector<std::pair<uint16_t, int32_t>>{{0xA03C, 3}, {0xA05B, 1}, {0xA06A, 0}}));

        // One panel button at a time; kind 6 changes nothing.
        g.sets.clear();
        g.caps[CAP_EXT_OPERATIONPANELENABLED] = OneValue(TWTY_UINT16, 3);
        // Each call starts from the container's 3, since sets are not written back: kind 8 clears
        // bit 0 and gives 2, kind 10 adds bit 2 and gives 7, kind 5 clears bit 1 and gives 1. A
        // source that applied them would see 2, 6 and 4.
        base.SetOperationPanelBit(6);
        base.SetOperationPanelBit(8);
        base.SetOperationPanelBit(10);
        base.SetOperationPanelBit(5);
        EXPECT_EQ(g.sets, (std::vector<std::pair<uint16_t, int32_t>>{{0xA03C, 2}, {0xA03C, 7}, {0xA03C, 1}}));
    }
    // The settings file would outlive the fixture and reach later tests, so it is removed once
    // both GuiBase objects are gone.
    QFile::remove(CurrentGuiSettingsPaths().common);
}

}  // namespace

}  // namespace gui_cap_access_tests
