// The capability core of the settings windows against a data source whose
// containers the test gives (FakeCapSource.h): the composite setters' writes
// and their order, the valid lists each setting builds from the source's
// lists (and the simple window's scan types written from its list), and the
// resolution, range and length conversions. The same paths
// against the real source, scanctl and the simulated scanner are tested in
// source/tests/GuiCapabilityTests.cpp.
#include "gui/twsourcegui/GuiBase.h"
#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/easymode/Ui_EasyModeClass.h"
#include "gui/twsourcegui/guibase/ResolutionPresets.h"
#include "gui/twsourcegui/mainwindow/EasyMode.h"
#include "gui/twsourcegui/tests/GuiBaseFixture.h"
#include "gui/twsourcegui/tests/ModalSteps.h"
#include "gui/twsourcegui/validlists/GuiValidLists.h"
#include "gui/twsourcegui/widgets/CustomSlider.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"
#include "gui/twsourcegui/widgets/PushButtonList.h"
#include "source/core/CustomVocabulary.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gui_capability_core_tests {

using namespace twsource;
using fakecaps::Enum;
using fakecaps::Fix;
using fakecaps::One;
using fakecaps::Range;
using fakecaps::S;
using fakecaps::Set;

namespace {

// Gives the text a failed comparison prints, with both numbers in decimal: a write of 1 to
// CAP_FEEDERENABLED (0x1002) appears as " 4098=1". An empty log gives an empty string.
std::string Show(const std::vector<Set>& sets) {
    std::string s;
    for (const Set& e : sets) s += " " + std::to_string(e.cap) + "=" + std::to_string(e.value);
    return s;
}

// The tests share one fake source state through S(): they fill its containers first, then run a
// setter or build a list, then read back the logs of writes and reads. Base() supplies the GuiBase
// under test and leaves the containers already put in S().caps in place.
class CapabilityCore : public fakecaps::GuiBaseFixture {};

// ---- composite setters ----

TEST_F(CapabilityCore, CompositeSettersWriteTheirCapabilitiesInOrder) {
    S().caps[ICAP_EXT_AUTOMATICCOLORBYLENGTH_SIZE] = One(TWTY_UINT16, 0);  // 0xA061: by-length writes happen
    S().caps[CAP_FEEDERENABLED] = Enum(TWTY_BOOL, {0, 1}, 1);
    S().caps[CAP_AUTOMATICSENSEMEDIUM] = Enum(TWTY_BOOL, {0, 1}, 0);
    S().caps[CAP_EXT_VIRTUALDUPLEX] = One(TWTY_BOOL, 1);
    // The last argument of Enum is the position of the current value, not the value itself:
    // position 1 of {0, 0x1002} makes 0x1002 current. In a BOOL list {0, 1} the two happen to be
    // equal.
    S().caps[ICAP_EXT_CARRIERSHEET] = Enum(TWTY_UINT16, {0, 0x1002}, 1);
    // Position 2 holds type 2. SetScanType(2) is expected to clear the type with its very first
    // write, while SetScanType(4), virtual duplex, must not touch it.
    S().caps[ICAP_EXT_CARRIERSHEETTYPE] = Enum(TWTY_UINT16, {0, 1, 2, 3}, 2);  // a carrier sheet is selected
    // Position 1 holds 2, which means the back side is fed first. The camera side case relies on
    // it: SetCameraSideForFeed(1) has to come out as side 2.
    S().caps[CAP_EXT_FEEDSIDEORDER] = Enum(TWTY_UINT16, {0, 2}, 1);
    // These three switches exclude one another. A mode that has a switch turns its own on first
    // and then the other two off, so index 5 writes byLength 1, multi 0, ace 0. Grey has no
    // switch: it clears ace and multi, writes the pixel type and clears byLength last.
    const uint16_t ace = ICAP_AUTOMATICCOLORENABLED, multi = INTERNAL_ICAP_MULTIIMAGESETTING,
                   byLength = ICAP_EXT_AUTOMATICCOLORBYLENGTH_ENABLED;
    const struct {
        const char* what;
        // The argument in these calls is the window's own index, which often differs from the
        // capability's value: SetPixelType(3) writes 2, and SetUnits with 1 or 2 writes 0 or 5.
        // Two indexes may also share a value, as imprinter 1 and 5 do.
        std::function<void(GuiBase&)> set;
        // The complete log in the order of writing. An empty list is a requirement too: an index
        // without a meaning, such as image mode 6, paper row 49 or unit 3, must write nothing at
        // all.
        std::vector<Set> writes;
    } cases[] = {
        {"grey", [](GuiBase& b) { b.SetImageModeIndex(1); },
         {{ace, 0}, {multi, 0}, {ICAP_PIXELTYPE, 1}, {byLength, 0}}},
        {"automatic colour", [](GuiBase& b) { b.SetImageModeIndex(3); }, {{ace, 1}, {multi, 0}, {byLength, 0}}},
        {"multi image", [](GuiBase& b) { b.SetImageModeIndex(4); }, {{multi, 1}, {ace, 0}, {byLength, 0}}},
        {"by length", [](GuiBase& b) { b.SetImageModeIndex(5); }, {{byLength, 1}, {multi, 0}, {ace, 0}}},
        {"image mode 6", [](GuiBase& b) { b.SetImageModeIndex(6); }, {}},
        {"pixel type 3", [](GuiBase& b) { b.SetPixelType(3); }, {{ICAP_PIXELTYPE, 2}}},
        {"colour group 1", [](GuiBase& b) { b.SetColorGroup(1); }, {{ace, 0}, {multi, 0}}},
        {"colour group 4", [](GuiBase& b) { b.SetColorGroup(4); }, {}},
        {"auto colour 1", [](GuiBase& b) { b.SetAutoColorMode(1); },
         {{ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE, 0}, {ICAP_EXT_AUTOMATICCOLORNONBITONALPIXELTYPE, 0x8000}}},
        {"auto colour 2", [](GuiBase& b) { b.SetAutoColorMode(2); },
         {{ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE, 1}, {ICAP_EXT_AUTOMATICCOLORNONBITONALPIXELTYPE, 2}}},
        {"auto stream 3", [](GuiBase& b) { b.SetAutoColorStream(3); }, {{INTERNAL_CAP_B006, 2}}},
        {"stream kind 2", [](GuiBase& b) { b.SetStreamKind(2); }, {{INTERNAL_ICAP_STREAMNUMBER, 2}}},
        {"stream none", [](GuiBase& b) { b.SetStreamImageMode(4); }, {{INTERNAL_ICAP_MULTIPIXELTYPE, 0x9000}}},
        {"side for feed at back order", [](GuiBase& b) { b.SetCameraSideForFeed(1); }, {{CAP_CAMERASIDE, 2}}},
        {"scan type back with a carrier sheet", [](GuiBase& b) { b.SetScanType(2); },
         {{ICAP_EXT_CARRIERSHEETTYPE, 0},
          {CAP_FEEDERENABLED, 1},
          {CAP_DUPLEXENABLED, 0},
          {CAP_EXT_FEEDSIDEORDER, 2},
          {CAP_AUTOMATICSENSEMEDIUM, 0},
          {CAP_EXT_VIRTUALDUPLEXSELECTED, 0}}},
        {"virtual duplex keeps the carrier sheet", [](GuiBase& b) { b.SetScanType(4); },
         {{CAP_AUTOMATICSENSEMEDIUM, 0}, {CAP_EXT_VIRTUALDUPLEXSELECTED, 1}}},
        {"feeder side duplex", [](GuiBase& b) { b.SetFeederSide(2); },
         {{CAP_FEEDERENABLED, 1}, {CAP_DUPLEXENABLED, 1}, {CAP_EXT_FEEDSIDEORDER, 0}}},
        {"A4 portrait row", [](GuiBase& b) { b.SetPaperSizeByIndex(8); },
         {{ICAP_SUPPORTEDSIZES, TWSS_A4}, {ICAP_ORIENTATION, TWOR_PORTRAIT}}},
        {"A4 landscape row", [](GuiBase& b) { b.SetPaperSizeByIndex(9); },
         {{ICAP_SUPPORTEDSIZES, TWSS_A4}, {ICAP_ORIENTATION, TWOR_LANDSCAPE}}},
        {"row without a size", [](GuiBase& b) { b.SetPaperSizeByIndex(49); }, {}},
        {"units inches", [](GuiBase& b) { b.SetUnits(ICAP_EXT_PAPERSIZEUNIT, 1); }, {{ICAP_EXT_PAPERSIZEUNIT, 0}}},
        {"units pixels", [](GuiBase& b) { b.SetUnits(ICAP_EXT_PAPERSIZEUNIT, 2); }, {{ICAP_EXT_PAPERSIZEUNIT, 5}}},
        {"units 3", [](GuiBase& b) { b.SetUnits(ICAP_EXT_PAPERSIZEUNIT, 3); }, {}},
        {"STVQ", [](GuiBase& b) { b.SetBinarization(3); }, {{ICAP_BITDEPTHREDUCTION, 0x8001}}},
        {"dropout none", [](GuiBase& b) { b.SetDropoutColor(5); }, {{ICAP_FILTER, TWFT_NONE}}},
        {"noise off", [](GuiBase& b) { b.SetNoiseFilterLevel(0); },
         {{ICAP_NOISEFILTER, TWNF_NONE}, {ICAP_EXT_NOISEFILTERSENSITIVITY, 0}}},
        {"noise 3", [](GuiBase& b) { b.SetNoiseFilterLevel(3); },
         {{ICAP_NOISEFILTER, TWNF_LONEPIXEL}, {ICAP_EXT_NOISEFILTERSENSITIVITY, 3}}},
        {"automatic rotation", [](GuiBase& b) { b.SetRotation(999); }, {{ICAP_AUTOMATICROTATE, 1}}},
        {"custom halftone", [](GuiBase& b) { b.SetHalftone(4); }, {{ICAP_BITDEPTHREDUCTION, TWBR_CUSTHALFTONE}}},
        {"SEE diffusion", [](GuiBase& b) { b.SetSeeHalftone(5); }, {{ICAP_BITDEPTHREDUCTION, 0x8103}}},
        {"imprinter off", [](GuiBase& b) { b.SetImprinter(0); }, {{CAP_PRINTERENABLED, 0}}},
        {"imprinter 1", [](GuiBase& b) { b.SetImprinter(1); },
         {{CAP_PRINTERENABLED, 1}, {CAP_PRINTER, TWPR_IMPRINTERBOTTOMAFTER}}},
        {"imprinter 5", [](GuiBase& b) { b.SetImprinter(5); },
         {{CAP_PRINTERENABLED, 1}, {CAP_PRINTER, TWPR_IMPRINTERBOTTOMAFTER}}},
        {"imprinter top after", [](GuiBase& b) { b.SetImprinter(4); },
         {{CAP_PRINTERENABLED, 1}, {CAP_PRINTER, TWPR_IMPRINTERTOPAFTER}}},
        {"font 2", [](GuiBase& b) { b.SetEndorserFont(2); }, {{ICAP_EXT_ENDORSEFONT, 0}, {ICAP_EXT_ENDORSEBOLDFONT, 2}}},
        {"font 3", [](GuiBase& b) { b.SetEndorserFont(3); }, {{ICAP_EXT_ENDORSEBOLDFONT, 0}, {ICAP_EXT_ENDORSEFONT, 1}}},
    };
    for (const auto& c : cases) {
        // The log is compared as a whole below and is not cleared in this loop, so the call to
        // Base() has to come first in each round: it starts the case with an empty log. Calling it
        // once before the loop would let the writes pile up.
        GuiBase& b = Base();
        c.set(b);
        // Comparing whole vectors makes an extra write, a missing one and two swapped ones all
        // fail.
        EXPECT_EQ(S().sets, c.writes) << c.what << ":" << Show(S().sets);
    }
    // A rotation by an angle switches automatic rotation off first.
    Base().SetRotation(90);
    // The assertion stops the test here if a write is missing, because the next lines index both
    // entries.
    ASSERT_EQ(S().sets.size(), 2u);
    EXPECT_EQ(S().sets[0], (Set{ICAP_AUTOMATICROTATE, 0}));
    EXPECT_EQ(S().sets[1].cap, ICAP_ROTATION);
    // A named pattern: the reduction, then the pattern's name.
    S().caps[ICAP_HALFTONES] = One(TWTY_STR32, 0);
    // A TW_STR32 takes 34 bytes. The zeroed buffer gives the setter a full item to fill and keeps
    // the name terminated when it is read back as a C string below.
    S().caps[ICAP_HALFTONES].raw.assign(34, 0);
    Base().SetHalftone(2);
    ASSERT_EQ(S().sets.size(), 2u);
    EXPECT_EQ(S().sets[0], (Set{ICAP_BITDEPTHREDUCTION, TWBR_HALFTONE}));
    // A name does not fit the numeric value of a log entry, so it is checked in the container's
    // own bytes. Index 2 becomes the text "Dither Pattern 2".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(S().caps[ICAP_HALFTONES].raw.data())), "Dither Pattern 2");
}

TEST_F(CapabilityCore, ByLengthIsNeverWrittenWithoutItsCapability) {
    GuiBase& b = Base();  // no 0xA061
    // With the capability present the same index makes three writes; here the last one, by length
    // off, has to drop out and the first two stay as they are.
    b.SetImageModeIndex(3);
    EXPECT_EQ(S().sets, (std::vector<Set>{{ICAP_AUTOMATICCOLORENABLED, 1}, {INTERNAL_ICAP_MULTIIMAGESETTING, 0}}));
    // The same GuiBase is used again without a new call to Base(), so the log must be emptied by
    // hand.
    S().sets.clear();
    // The write that would turn by-length on is left out, but the two that turn the other modes
    // off still happen. The source ends with neither automatic colour nor multi image output.
    b.SetImageModeIndex(5);
    EXPECT_EQ(S().sets, (std::vector<Set>{{INTERNAL_ICAP_MULTIIMAGESETTING, 0}, {ICAP_AUTOMATICCOLORENABLED, 0}}));
}

TEST_F(CapabilityCore, ARefusedWriteStopsTheSetterAndNamesItsCapability) {
    // A capability in this set refuses its write. The refused write does not enter the log either,
    // which is why the checks below find just the writes that were accepted.
    S().refused.insert(ICAP_EXT_AUTOMATICCOLORNONBITONALPIXELTYPE);
    GuiBase& b = Base();
    try {
        b.SetAutoColorMode(3);
        ADD_FAILURE() << "no exception";
    } catch (const CapException& e) {
        EXPECT_EQ(e.GetErrorId(), 1);
        EXPECT_EQ(e.GetCapId(), ICAP_EXT_AUTOMATICCOLORNONBITONALPIXELTYPE);
    }
    // A setter does not roll back: what it wrote before the refusal remains in the source, so a
    // caller that catches the exception must expect a half-applied setting.
    EXPECT_EQ(S().sets, (std::vector<Set>{{ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE, 0}}));  // the first write stays
    // Assigning replaces the whole set, so the refusal from the first part no longer applies.
    S().refused = {ICAP_SUPPORTEDSIZES};
    S().sets.clear();
    // The size is written before the orientation. Refusing the size must therefore also keep the
    // orientation from being written, and the log stays empty.
    EXPECT_THROW(b.SetPaperSizeByIndex(8), CapException);
    EXPECT_TRUE(S().sets.empty());
}

// ---- valid lists ----

QList<bool> Flags(std::initializer_list<int> on, int n) {
    // Entries not named are false: Flags({0, 3}, 5) gives true, false, false, true, false. A
    // position has to be below n, as f[i] does not grow the list. The length matters in
    // comparisons, so Flags({}, 3) and Flags({}, 4) are different lists.
    QList<bool> f(n, false);
    for (int i : on) f[i] = true;
    return f;
}

TEST_F(CapabilityCore, ValidListsOfferTheSourcesChoicesAndFindTheCurrentOne) {
    S().caps[ICAP_EXT_MULTIIMAGESETTING] = Enum(TWTY_UINT16, {0, 1, 3}, 0);
    const struct {
        // Shown when a case fails, and also compared in the loop below to pick out the halftone
        // case. Renaming that case here means renaming it there as well.
        const char* what;
        std::vector<std::pair<uint16_t, fakecaps::Container>> caps;
        // Builds the list of its own type and returns a copy of its GuiValidListBase part. That
        // lets one table hold many list types, but only what the base holds, such as the offered
        // flags and the current index, can be checked.
        std::function<GuiValidListBase(CTWAINDS_Vondra*)> build;
        QList<bool> offered;
        // A row of the list, not a capability value: a current reduction of 0x8102 is row 5. A
        // current value that has no row gives 0, as with resolution 301 or emphasis 9.
        int current;
    } cases[] = {
        {"image mode in multi image output, grey",
         {{ICAP_PIXELTYPE, Enum(TWTY_UINT16, {0, 1, 2}, 1)},
          {ICAP_AUTOMATICCOLORENABLED, Enum(TWTY_BOOL, {0, 1}, 0)},
          {ICAP_EXT_MULTIIMAGESETTING, Enum(TWTY_UINT16, {0, 1}, 1)}},
         [](CTWAINDS_Vondra* d) { GuiImageMode l(d); l.BuildValidList(); return GuiValidListBase(l); },
         Flags({0, 1, 2, 3, 4}, 6), 4},
        {"resolution presets and custom",
         {{ICAP_XRESOLUTION, Enum(TWTY_FIX32, {Fix(150), Fix(300), Fix(0), Fix(301)}, 3)},
          {0xB00D, One(TWTY_BOOL, 1)}},
         [](CTWAINDS_Vondra* d) { GuiResolution l(d); l.BuildValidList(); return GuiValidListBase(l); },
         Flags({0, 3, 8}, 9), 0},
        {"cropping for an application",
         {{INTERNAL_ICAP_CROPPINGMODE, Enum(TWTY_UINT16, {0, 99, 3}, 2)}},
         [](CTWAINDS_Vondra* d) { GuiCropping l(d); l.BuildValidList(); return GuiValidListBase(l); },
         Flags({0, 1, 3, 4, 5, 6}, 7), 5},
        {"double-feed method without value 1",
         {{CAP_EXT_DOUBLEFEEDCONTROL, Enum(TWTY_UINT16, {0, 2, 3}, 0)}},
         [](CTWAINDS_Vondra* d) { GuiMultifeedCondition l(d); l.BuildValidList(); return GuiValidListBase(l); },
         Flags({1, 2}, 4), 1},
        {"flatbed-only scanner", {},
         [](CTWAINDS_Vondra* d) { GuiScanType l(d); l.BuildValidList(); return GuiValidListBase(l); },
         Flags({0}, 6), 0},
        {"imprinter bottom after, family 3",
         {{CAP_PRINTERENABLED, Enum(TWTY_BOOL, {0, 1}, 1)},
          {CAP_PRINTER, Enum(TWTY_UINT16, {0, 3}, 1)}},
         [](CTWAINDS_Vondra* d) { GuiImprinter l(d, 3); l.BuildValidList(); return GuiValidListBase(l); },
         Flags({0, 2, 5}, 6), 5},
        {"imprinter bottom after, group 1",
         {{CAP_PRINTERENABLED, Enum(TWTY_BOOL, {0, 1}, 1)},
          {CAP_PRINTER, Enum(TWTY_UINT16, {0, 1, 3}, 2)}},
         [](CTWAINDS_Vondra* d) { GuiImprinter l(d, 1); l.BuildValidList(); return GuiValidListBase(l); },
         Flags({0, 2, 3, 4}, 6), 3},
        {"binarisation",
         {{ICAP_BITDEPTHREDUCTION, Enum(TWTY_UINT16, {4, 0, 2, 0x8102}, 3)}},
         [](CTWAINDS_Vondra* d) { GuiBinarization l(d); l.BuildValidList(); return GuiValidListBase(l); },
         Flags({0, 1, 4, 5}, 6), 5},
        {"emphasis groups",
         {{ICAP_EXT_BINEMPHASIS, Enum(TWTY_UINT16, {0, 2, 6, 9}, 2)}},
         [](CTWAINDS_Vondra* d) { GuiGroupedList l(d, ICAP_EXT_BINEMPHASIS); l.BuildValidList(); return GuiValidListBase(l); },
         Flags({0, 1, 3}, 4), 3},
        {"emphasis current beyond the groups",
         {{ICAP_EXT_BINEMPHASIS, Enum(TWTY_UINT16, {0, 4, 9}, 2)}},
         [](CTWAINDS_Vondra* d) { GuiGroupedList l(d, ICAP_EXT_BINEMPHASIS); l.BuildValidList(); return GuiValidListBase(l); },
         Flags({0, 2}, 4), 0},
        {"rotation by angle",
         {{ICAP_AUTOMATICROTATE, Enum(TWTY_BOOL, {0}, 0)},
          {ICAP_ROTATION, Range(TWTY_FIX32, Fix(-90), Fix(180), Fix(90), Fix(-90))}},
         [](CTWAINDS_Vondra* d) { GuiRotation l(d); l.BuildValidList(); return GuiValidListBase(l); },
         Flags({1, 2, 3, 4}, 5), 3},
        {"automatic rotation on",
         {{ICAP_AUTOMATICROTATE, Enum(TWTY_BOOL, {0, 1}, 1)},
          {ICAP_ROTATION, Range(TWTY_FIX32, Fix(0), Fix(0), Fix(90), Fix(0))}},
         [](CTWAINDS_Vondra* d) { GuiRotation l(d); l.BuildValidList(); return GuiValidListBase(l); },
         Flags({0, 1}, 5), 0},
        {"units",
         {{ICAP_EXT_PAPERSIZEUNIT, Enum(TWTY_UINT16, {0, 1, 5}, 2)}},
         [](CTWAINDS_Vondra* d) { GuiUnitsList l(d, ICAP_EXT_PAPERSIZEUNIT); l.BuildValidList(); return GuiValidListBase(l); },
         Flags({0, 1, 2}, 3), 2},
        {"blank page off and automatic",
         {{ICAP_AUTODISCARDBLANKPAGES, Range(TWTY_INT32, static_cast<uint32_t>(-2), 0x7FFFFFFF, 1, static_cast<uint32_t>(-1))}},
         [](CTWAINDS_Vondra* d) { GuiBlankPage l(d); l.BuildValidList(); return GuiValidListBase(l); },
         Flags({0, 1}, 2), 1},
        {"halftone pattern by name",
         {{ICAP_BITDEPTHREDUCTION, Enum(TWTY_UINT16, {1, 2}, 0)}, {ICAP_HALFTONES, Enum(TWTY_STR32, {}, 1)}},
         [](CTWAINDS_Vondra* d) { GuiHalftone l(d); l.BuildValidList(); return GuiValidListBase(l); },
         Flags({1, 3, 4}, 6), 3},
        {"tone with automatic brightness",
         {{ICAP_EXT_PRESET, Enum(TWTY_UINT16, {0, 1, 2}, 2)}, {ICAP_AUTOBRIGHT, Enum(TWTY_BOOL, {0, 1}, 0)}},
         [](CTWAINDS_Vondra* d) { GuiToneAdjustment l(d); l.BuildValidList(); return GuiValidListBase(l); },
         Flags({0, 1, 2, 3}, 7), 3},
        {"imprinter font",
         {{ICAP_EXT_ENDORSEFONT, Enum(TWTY_UINT16, {0, 1}, 1)}, {ICAP_EXT_ENDORSEBOLDFONT, Enum(TWTY_UINT16, {0, 2}, 0)}},
         [](CTWAINDS_Vondra* d) { GuiImprinterFont l(d); l.BuildValidList(); return GuiValidListBase(l); },
         Flags({0, 2, 3}, 5), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fakecaps::Install();
        // The container is replaced as a whole, so capabilities named by several cases, such as
        // the printer position, take the values and the current position of the case at hand.
        for (const auto& [cap, container] : c.caps) S().caps[cap] = container;
        if (std::string(c.what) == "halftone pattern by name") {
            // Enum takes numbers, so the table leaves the item list empty and the names are laid
            // out here: three items of 34 bytes at offsets 0, 34 and 68. The current position 1 is
            // "Dither Pattern 3", hence row 3. "Other" matches no row, and row 4 comes from the
            // custom halftone value in the reduction list.
            std::vector<uint8_t> names(3 * 34, 0);
            std::strcpy(reinterpret_cast<char*>(&names[0]), "Dither Pattern 1");
            std::strcpy(reinterpret_cast<char*>(&names[34]), "Dither Pattern 3");
            std::strcpy(reinterpret_cast<char*>(&names[68]), "Other");
            S().caps[ICAP_HALFTONES].raw = names;
        }
        // The source pointer may be null because the lists get their values from the fake
        // containers.
        const GuiValidListBase list = c.build(nullptr);
        EXPECT_EQ(list.GetValidList(), c.offered);
        EXPECT_EQ(list.GetCurrentIndex(), c.current);
        // Reading a capability takes hold of its container; the count must be back at zero once
        // the list is built, or a real source would be left with memory that nobody frees.
        EXPECT_EQ(S().outstanding, 0);
    }
}

TEST_F(CapabilityCore, SelectableEntriesAskTheSource) {
    S().caps[ICAP_PIXELTYPE] = Enum(TWTY_UINT16, {0, 2}, 0);
    S().caps[ICAP_AUTOMATICCOLORENABLED] = Enum(TWTY_BOOL, {0, 1}, 0);
    S().caps[ICAP_EXT_MULTIIMAGESETTING] = Enum(TWTY_UINT16, {0}, 0);
    // The source lists value 1 but would refuse it. Being listed and being accepted are separate
    // answers, and the selectable flags follow the second.
    S().unsettable = {{ICAP_AUTOMATICCOLORENABLED, 1}};
    GuiImageMode mode(nullptr);
    mode.BuildValidList();
    // The selectable flags alone do not say what to show. Grey (1) and multi image (4) are missing
    // from the source's lists and still count as selectable; just row 3, whose value would be
    // refused, is cleared. Combine them with the valid list before enabling an entry.
    EXPECT_EQ(mode.GetSelectableList(), Flags({0, 1, 2, 4, 5}, 6));
    EXPECT_EQ(mode.CountSelectable(false), 1);

    S().caps[ICAP_XRESOLUTION] = Enum(TWTY_FIX32, {Fix(200), Fix(600), Fix(1200)}, 1);
    S().caps[0xB00D] = One(TWTY_BOOL, 0);
    // Resolutions the source would refuse are given as plain numbers, apart from the capability
    // and value pairs above.
    S().unsettableResolutions = {1200.0f};
    GuiResolution resolution(nullptr);
    resolution.BuildValidList();
    EXPECT_EQ(resolution.GetCurrentIndex(), 6);
    // 600 is row 6 and stays selectable, while 1200, the refused one, is row 7 and is cleared.
    EXPECT_EQ(resolution.GetSelectableList(), Flags({0, 1, 2, 3, 4, 5, 6, 8}, 9));

    // An on/off list made with its checks: an entry the source does not
    // offer or would refuse cannot be chosen.
    S().caps[ICAP_EXT_SRGB] = Enum(TWTY_BOOL, {0, 1}, 1);
    S().unsettable = {{ICAP_EXT_SRGB, 0}};
    // The constructor alone fills this list, which is why the object can be const. The other lists
    // in this test hold nothing useful until BuildValidList has run.
    const GuiOnOffList srgb(nullptr, ICAP_EXT_SRGB);
    EXPECT_EQ(srgb.GetValidList(), Flags({0, 1}, 2));
    EXPECT_EQ(srgb.GetSelectableList(), Flags({1}, 2));
    EXPECT_EQ(srgb.GetCurrentIndex(), 1);

    // An unknown capability throws and leaves nothing held.
    GuiPatternRemoval missing(nullptr);
    try {
        missing.BuildValidList();
        ADD_FAILURE() << "no exception";
    } catch (const CapException& e) {
        // A capability that cannot be read gives the same error id as a refused write, so the id
        // does not tell the two apart. The capability number names the culprit.
        EXPECT_EQ(e.GetErrorId(), 1);
        EXPECT_EQ(e.GetCapId(), ICAP_EXT_PATTERNREMOVAL);
    }
}

// The scan-type lists of a feeder scanner with duplex, virtual duplex and
// automatic medium detection: the detailed window's list, the feeder-side
// list of automatic detection (per personality) and the simple window's
// joined list.
TEST_F(CapabilityCore, ScanTypeListsFollowTheFeederAndTheAutomaticMedium) {
    S().caps[CAP_FEEDERENABLED] = Enum(TWTY_BOOL, {0, 1}, 1);
    // CAP_DUPLEX tells what the scanner can do and CAP_DUPLEXENABLED what is switched on now. The
    // lists take the offered rows from the first and the current row from the second.
    S().caps[CAP_DUPLEX] = One(TWTY_UINT16, 1);
    S().caps[CAP_DUPLEXENABLED] = Enum(TWTY_BOOL, {0, 1}, 0);
    S().caps[CAP_EXT_FEEDSIDEORDER] = Enum(TWTY_UINT16, {0, 2}, 1);  // back side first
    S().caps[CAP_AUTOMATICSENSEMEDIUM] = Enum(TWTY_BOOL, {0, 1}, 0);
    S().caps[CAP_EXT_VIRTUALDUPLEX] = One(TWTY_UINT16, 1);
    S().caps[CAP_EXT_VIRTUALDUPLEXSELECTED] = One(TWTY_UINT16, 0);
    // The feeder cannot be switched off, so the flatbed row (0) stays in the valid list below but
    // loses its selectable flag.
    S().unsettable = {{CAP_FEEDERENABLED, 0}};
    GuiScanType scan(nullptr);
    scan.BuildValidList();
    EXPECT_EQ(scan.GetValidList(), Flags({0, 1, 2, 3, 4, 5}, 6));
    EXPECT_EQ(scan.GetCurrentIndex(), 2);  // feeder, simplex, back side
    EXPECT_EQ(scan.GetSelectableList(), Flags({1, 2, 3, 4, 5}, 6));
    // The same object is reused: its six scan types are replaced by the three feeder sides front,
    // back and duplex. The feed order is still back first, so the current row is now 1.
    scan.BuildAutomaticValidList();
    EXPECT_EQ(scan.GetValidList(), Flags({0, 1, 2}, 3));
    EXPECT_EQ(scan.GetCurrentIndex(), 1);
    GuiEasyScanType easy(nullptr);
    easy.BuildValidList();
    // The joined list keeps scan types 0 to 4 and puts the three feeder sides in place of the
    // single automatic row, at 5, 6 and 7.
    EXPECT_EQ(easy.GetValidList(), Flags({0, 1, 2, 3, 4, 5, 6, 7}, 8));
    EXPECT_EQ(easy.GetCurrentIndex(), 2);

    // Automatic detection on: the simple list's current is its feeder side.
    fakecaps::Put(CAP_AUTOMATICSENSEMEDIUM, 1);
    easy.BuildValidList();
    // The first automatic row is 5 and the back side is feeder side 1, so the current entry is 5 +
    // 1 = 6.
    EXPECT_EQ(easy.GetCurrentIndex(), 6);
    // The ISIS connector offers the front only; a scanner without duplex no
    // back side and no duplex.
    S().dsType = 1;
    fakecaps::Put(CAP_DUPLEX, 0);
    scan.BuildValidList();
    EXPECT_EQ(scan.GetValidList(), Flags({0, 1, 4, 5}, 6));
    // Automatic detection is still on from the step above, so row 5 is current whatever the
    // feeder, duplex and order values say.
    EXPECT_EQ(scan.GetCurrentIndex(), 5);
    scan.BuildAutomaticValidList();
    EXPECT_EQ(scan.GetValidList(), Flags({0}, 3));
    GuiScanTypeAutomatic automatic(nullptr);
    automatic.BuildValidList();
    EXPECT_EQ(automatic.GetValidList(), Flags({0}, 3));
    // A feeder that cannot be switched on reads no duplex: the state is
    // that of a simplex scanner feeding the front first.
    fakecaps::Put(CAP_DUPLEX, 1);
    S().caps[CAP_FEEDERENABLED] = Enum(TWTY_BOOL, {0}, 0);
    scan.BuildValidList();
    // Without a feeder that can be on, the rows for virtual duplex (4) and automatic detection (5)
    // go too, although the source still has both capabilities.
    EXPECT_EQ(scan.GetValidList(), Flags({0}, 6));
    // These flags must hold fixed defaults here. The source still reports duplex 1 and back side
    // first, so a list that went on reading would set them the other way.
    EXPECT_TRUE(scan.noDuplex);
    EXPECT_TRUE(scan.frontOrder);
    EXPECT_TRUE(scan.duplexFalse);
    EXPECT_FALSE(scan.duplexTrue);
    automatic.BuildValidList();
    // The automatic sides all need a feeder, so no row is left, not even the front.
    EXPECT_EQ(automatic.GetValidList(), Flags({}, 3));
}

// The simple window offers the joined list with each entry's number and
// writes the chosen entry: an automatic one turns the automatic medium on,
// then the feeder side; the working settings become the profile shown. A
// write the source refuses is reported and changes no profile.
TEST_F(CapabilityCore, SimpleWindowWritesTheChosenScanType) {
    S().caps[CAP_FEEDERENABLED] = Enum(TWTY_BOOL, {0, 1}, 1);
    S().caps[CAP_DUPLEX] = One(TWTY_UINT16, 1);
    S().caps[CAP_DUPLEXENABLED] = Enum(TWTY_BOOL, {0, 1}, 0);
    S().caps[CAP_EXT_FEEDSIDEORDER] = Enum(TWTY_UINT16, {0, 2}, 0);
    S().caps[CAP_AUTOMATICSENSEMEDIUM] = Enum(TWTY_BOOL, {0, 1}, 0);
    // Its address serves merely as a pointer that is not null. The int is no source object, so
    // nothing may reach through the pointer.
    int source = 0;  // the windows need a source; the test's ignores it
    std::unique_ptr<QT_UI, UiDeleter> owner(static_cast<QT_UI*>(CreateUI(reinterpret_cast<CTWAINDS_Vondra*>(&source))));
    // The containers above must be complete by now, since the combo box is already filled when the
    // constructor returns. The window is declared after the owner it uses and so is destroyed
    // before it.
    EasyMode window(owner.get(), nullptr);
    QComboBox* types = window.GetForm()->ScanTypeComboBox;
    std::vector<int> entries;
    for (int row = 0; row < types->count(); ++row) entries.push_back(types->itemData(row).toInt());
    // The entry's number is kept as item data because rows and numbers part after a gap: without
    // virtual duplex, row 4 holds entry 5. Code that wants an entry has to go through findData.
    EXPECT_EQ(entries, (std::vector<int>{0, 1, 2, 3, 5, 6, 7}));  // no virtual duplex
    EXPECT_EQ(types->currentData().toInt(), 1);
    EXPECT_EQ(types->itemData(types->findData(6), Qt::ToolTipRole).toString(),
              "<qt/>Scan with feeder when the documents are loaded on the feeder. Otherwise, scan with flatbed."
              "Scan only the back side of the documents when performing a scan with the feeder.");

    // Drops whatever creating the window may have written, so that the comparison covers the
    // user's choice alone.
    S().sets.clear();
    // Any profile other than 0 will do as a start; success is seen by the index going back to 0,
    // the working settings.
    owner->SetCurrentProfileIndex(7);
    // Emitting the signal stands in for a user's click: QComboBox does not send activated when
    // code changes its index. The signal carries a row, so the entry's number is looked up first.
    emit types->activated(types->findData(6));
    EXPECT_EQ(S().sets, (std::vector<Set>{{CAP_AUTOMATICSENSEMEDIUM, 1},
                                          {CAP_FEEDERENABLED, 1},
                                          {CAP_DUPLEXENABLED, 0},
                                          {CAP_EXT_FEEDSIDEORDER, 2}}))
        << Show(S().sets);
    EXPECT_EQ(owner->GetCurrentProfileIndex(), 0);

    S().refused = {CAP_FEEDERENABLED};
    owner->SetCurrentProfileIndex(7);
    std::vector<std::string> boxes;
    // The message box is modal and holds up the emit below until it is closed. The step that
    // answers it and keeps its text has to be arranged beforehand.
    guitest::RunSteps({guitest::AnswerBox(&boxes)});
    emit types->activated(types->findData(3));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("CapID=0x1002"), std::string::npos) << boxes[0];
    // The profile changes only after the writes have succeeded. A refused feeder leaves the index
    // at 7.
    EXPECT_EQ(owner->GetCurrentProfileIndex(), 7);
}

// The carrier-sheet type runs the scan type's reads before its own and keeps
// their state; the imprinter reads the printer position only while it can be
// or is on.
TEST_F(CapabilityCore, CarrierSheetTypeReadsTheScanTypeFirstAndTheImprinterOnlyWhatCounts) {
    S().caps[CAP_FEEDERENABLED] = Enum(TWTY_BOOL, {0}, 0);
    S().caps[ICAP_EXT_CARRIERSHEET] = Enum(TWTY_UINT16, {0, 1}, 1);
    S().caps[ICAP_EXT_CARRIERSHEETTYPE] = Enum(TWTY_UINT16, {0, 2, 3, 7}, 1);
    // Starts the log of reads afresh, so its first entry belongs to the list built below.
    S().reads.clear();
    GuiCarrierSheetType carrier(nullptr);
    carrier.BuildValidList();
    ASSERT_FALSE(S().reads.empty());
    EXPECT_EQ(S().reads.front(), CAP_FEEDERENABLED);
    EXPECT_EQ(S().reads.back(), ICAP_EXT_CARRIERSHEETTYPE);
    // These flags tell which values the source offers, not which one is current: the feeder's list
    // holds 0 and no 1.
    EXPECT_TRUE(carrier.feederFalse);
    EXPECT_FALSE(carrier.feederTrue);
    // The source's value 7 has no row and is passed over. Row 1 is not offered, yet the next check
    // finds it selectable.
    EXPECT_EQ(carrier.GetValidList(), Flags({0, 2, 3}, 4));
    EXPECT_EQ(carrier.GetSelectableList(), Flags({0, 1, 2, 3}, 4));
    EXPECT_EQ(carrier.GetCurrentIndex(), 2);

    S().caps[CAP_PRINTER] = Enum(TWTY_UINT16, {0, 3}, 1);
    // The two rounds offer one printer state each, so the result depends on that state: off reads
    // no position and leaves row 0, on leaves out row 0 and reads the position as well.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        S().caps[CAP_PRINTERENABLED] = on ? Enum(TWTY_BOOL, {1}, 0) : Enum(TWTY_BOOL, {0}, 0);
        S().reads.clear();
        GuiImprinter imprinter(nullptr, 1);
        imprinter.BuildValidList();
        const std::vector<uint16_t> reads =
            on ? std::vector<uint16_t>{CAP_PRINTERENABLED, CAP_PRINTER} : std::vector<uint16_t>{CAP_PRINTERENABLED};
        EXPECT_EQ(S().reads, reads);
        EXPECT_EQ(imprinter.GetValidList(), on ? Flags({2, 3}, 6) : Flags({0}, 6));
        // Position value 3 is row 3 when the list is made with 1, but row 5 when it is made with
        // 3, as in the valid list table.
        EXPECT_EQ(imprinter.GetCurrentIndex(), on ? 3 : 0);
    }
}

// Lists that only exist in one multi-image mode, and the entries whose
// selectable flag asks the source for another value than the entry's.
TEST_F(CapabilityCore, ModeBoundListsAndDerivedSelectableEntries) {
    S().caps[ICAP_EXT_MULTIIMAGESETTING] = Enum(TWTY_UINT16, {0, 1, 3, 258}, 2);  // automatic colour
    S().caps[ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE] = Enum(TWTY_UINT16, {0, 1}, 0);
    S().caps[ICAP_EXT_AUTOMATICCOLORNONBITONALPIXELTYPE] = Enum(TWTY_UINT16, {1, 2, 0x8000}, 2);
    S().caps[INTERNAL_ICAP_MULTIPIXELTYPE] = Enum(TWTY_UINT16, {0, 2, 0x9000}, 2);
    // Takes any list by value, builds it and returns the offered rows with the current index, so
    // that one comparison covers both.
    const auto offered = [](auto list) {
        list.BuildValidList();
        return std::make_pair(list.GetValidList(), list.GetCurrentIndex());
    };
    EXPECT_EQ(offered(GuiImageModeAuto(nullptr)), std::make_pair(Flags({0, 1, 2, 3}, 4), 3));
    // A list whose mode is not active is empty with index 0, and building it does not throw. Index
    // 0 then points to no offered row.
    EXPECT_EQ(offered(GuiImageModeMulti(nullptr)), std::make_pair(Flags({}, 4), 0));
    fakecaps::Put(ICAP_EXT_MULTIIMAGESETTING, 1);  // multi image output
    EXPECT_EQ(offered(GuiImageModeAuto(nullptr)), std::make_pair(Flags({}, 4), 0));
    EXPECT_EQ(offered(GuiImageModeMulti(nullptr)), std::make_pair(Flags({0, 2, 3}, 4), 3));
    fakecaps::Put(ICAP_EXT_MULTIIMAGESETTING, 258);  // by paper length: no "none"
    // The source still lists 0x9000 and has it as current. That value has no row in this list, so
    // the current index falls back to 0.
    EXPECT_EQ(offered(GuiImageModeLength(nullptr)), std::make_pair(Flags({0, 2}, 3), 0));
    // Nothing was set up for the carrier sheet here. This list answers with no rows, where the
    // pattern removal list throws on a missing capability.
    EXPECT_EQ(offered(GuiCarrierSheetType(nullptr)), std::make_pair(Flags({}, 4), 0));

    // Double feed on without value 1: "on" is entry 2 and asks for value 2.
    S().caps[CAP_EXT_DOUBLEFEEDCONTROL] = Enum(TWTY_UINT16, {0, 2, 3}, 1);
    S().unsettable = {{CAP_EXT_DOUBLEFEEDCONTROL, 2}};
    GuiMultifeedEnabled feed(nullptr);
    feed.BuildValidList();
    EXPECT_EQ(feed.GetValidList(), Flags({0, 2}, 3));
    EXPECT_EQ(feed.GetCurrentIndex(), 2);
    // Row 2 is cleared because value 2 would be refused. Row 1 is not offered and keeps its flag.
    EXPECT_EQ(feed.GetSelectableList(), Flags({0, 1}, 3));
    EXPECT_FALSE(feed.OffersOnlyOff());
    S().caps[CAP_EXT_DOUBLEFEEDCONTROL] = Enum(TWTY_UINT16, {0}, 0);
    feed.BuildValidList();
    EXPECT_TRUE(feed.OffersOnlyOff());

    // Hole punch "on" is selectable when an offered on value would be taken.
    S().caps[ICAP_EXT_HOLEPUNCHREMOVAL] = Enum(TWTY_UINT16, {0, 2}, 1);
    S().unsettable = {{ICAP_EXT_HOLEPUNCHREMOVAL, 2}};
    GuiHolePunchRemoval punch(nullptr);
    punch.BuildValidList();
    EXPECT_EQ(punch.GetValidList(), Flags({0, 1}, 2));
    EXPECT_EQ(punch.GetCurrentIndex(), 1);
    // The one "on" value the source offers is 2, and that one would be refused, so nothing is left
    // that could switch the removal on.
    EXPECT_EQ(punch.GetSelectableList(), Flags({0}, 2));
    // Job control "on" when any of the four operations would be taken.
    S().caps[CAP_JOBCONTROL] = Enum(TWTY_UINT16, {0, 1, 3}, 2);
    // All four operations have to be refused, including 2 and 4, which the source does not list.
    // If one of them were still accepted, "on" would stay selectable.
    S().unsettable = {{CAP_JOBCONTROL, 1}, {CAP_JOBCONTROL, 2}, {CAP_JOBCONTROL, 3}, {CAP_JOBCONTROL, 4}};
    GuiJobControlEnabled job(nullptr);
    job.BuildValidList();
    EXPECT_EQ(job.GetCurrentIndex(), 1);
    EXPECT_EQ(job.GetSelectableList(), Flags({0}, 2));

    // Panel bits: each set bit offers its entry, current is the whole word.
    S().caps[0xB00E] = One(TWTY_UINT32, 5);
    // 5 is binary 101, so rows 0 and 2 are offered. The second number is the word itself and not a
    // row; used as an index it would lie outside this list of three.
    EXPECT_EQ(offered(GuiOneValueList(nullptr, 0xB00E)), std::make_pair(Flags({0, 2}, 3), 5));

    // A byte array is copied no further than it holds.
    S().caps[INTERNAL_CAP_DROPOUTCOLORLIST] = fakecaps::Array(TWTY_UINT8, {3, 5, 7});
    GuiCapByteArray bytes(nullptr, INTERNAL_CAP_DROPOUTCOLORLIST);
    bytes.Read();
    EXPECT_EQ(bytes.GetCount(), 3);
    EXPECT_EQ(bytes.GetFirstByte(), 3);
    uint8_t out[8];
    // The pattern shows how far the copy goes: after the three bytes comes one zero, and the fifth
    // byte must still be 0xEE.
    std::memset(out, 0xEE, sizeof out);
    bytes.CopyTo(out, sizeof out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 5), (std::vector<uint8_t>{3, 5, 7, 0, 0xEE}));
}

TEST_F(CapabilityCore, PaperSizesAreShownByRowAndOrientation) {
    S().caps[CAP_FEEDERENABLED] = Enum(TWTY_BOOL, {0, 1}, 1);
    S().caps[ICAP_ORIENTATION] = Enum(TWTY_UINT16, {TWOR_PORTRAIT, TWOR_LANDSCAPE}, 1);
    // A4 has rows in both orientations, size 9 only an upright one, 8 none.
    S().caps[ICAP_SUPPORTEDSIZES] = Enum(TWTY_UINT16, {TWSS_A4, 9, 8}, 0);
    S().unsettable = {{ICAP_SUPPORTEDSIZES, 9}};
    GuiPaperSize list(nullptr, true);
    list.BuildValidList();
    // Rows and size values look alike here. 8 and 9 are the rows of A4 upright and across, while
    // row 2 belongs to the size with value 9. The size with value 8 adds nothing.
    EXPECT_EQ(list.GetValidList(), Flags({8, 9, 2}, 50));
    EXPECT_EQ(list.GetCurrentIndex(), 9);  // A4 across
    EXPECT_FALSE(list.GetSelectableList()[2]);
    EXPECT_TRUE(list.GetSelectableList()[8]);

    // Shown on the buttons: the offered ones visible, the current one checked.
    QWidget form;
    PushButtonList buttons(50);
    // Declared after the form, so the buttons are destroyed first and take themselves off their
    // parent. In the other order the form would delete its children and the pointers would delete
    // them again.
    std::vector<std::unique_ptr<Lv3CustomButton>> owned;
    for (int i = 0; i < 50; ++i) {
        owned.push_back(std::make_unique<Lv3CustomButton>(&form));
        buttons.Add(owned.back().get());
    }
    Base().ShowPaperSizeList(&buttons);
    EXPECT_EQ(buttons.CountValid(), 3);
    // Three buttons are shown but only the two for A4 are enabled, because the source would refuse
    // size 9.
    EXPECT_EQ(buttons.CountEnabledValid(), 2);
    EXPECT_TRUE(owned[9]->isChecked());
}

// ---- resolution, ranges and lengths ----

TEST_F(CapabilityCore, ResolutionPresetsAndTheCustomResolution) {
    S().caps[ICAP_XRESOLUTION] = Enum(TWTY_FIX32, {Fix(300), Fix(0)}, 0);
    S().caps[INTERNAL_ICAP_CUSTOMRESOLUTION] = Range(TWTY_FIX32, Fix(50), Fix(600), Fix(1), Fix(333.7f));
    S().caps[0xB00D] = One(TWTY_BOOL, 1);
    S().paper[2] = 9000;  // the custom-paper maximum width the source gives
    GuiBase& b = Base();
    b.SetResolutionIndex(3);
    EXPECT_EQ(S().sets, (std::vector<Set>{{ICAP_XRESOLUTION, Fix(300)}}));
    EXPECT_EQ(b.GetCurrentResolution(), 300.0f);
    EXPECT_EQ(b.customPaperRange->maxWidth, 9000);
    S().sets.clear();
    // The custom entry is written as resolution 0; the actual number is then read from the custom
    // resolution capability.
    b.SetResolutionIndex(8);
    EXPECT_EQ(S().sets, (std::vector<Set>{{ICAP_XRESOLUTION, Fix(0)}}));
    // 333.7 is cut to a whole number, not rounded to 334. The custom entry and the current
    // resolution both use the cut value.
    EXPECT_EQ(GetPresetResolution(8), 333);
    EXPECT_EQ(b.GetCurrentResolution(), 333.0f);
    EXPECT_EQ(b.carrierSheetRange->maxLength, 14032);
    SetCustomResolution(3, 1);  // only the custom entry can be written
    EXPECT_EQ(GetPresetResolution(3), 300);
    // An index past the last entry gives 0 and is no error.
    EXPECT_EQ(GetPresetResolution(9), 0);
    // The cached state takes the current preset from the source's list.
    b.UpdateCachedState();
    // The last write left 0 current in the source's list, and that again leads to the custom
    // entry.
    EXPECT_EQ(b.GetCurrentResolution(), 333.0f);
    EXPECT_EQ(b.currentStreamKind, 1);
}

TEST_F(CapabilityCore, LengthsAreConvertedBetweenTheShownUnitAndTheCapability) {
    S().caps[0xA058] = One(TWTY_UINT16, 16);  // pixel scale
    GuiBase& b = Base();
    // Unit 0 is millimetres and the capability holds centimetres, so 25.4 is written as 2.54. Unit
    // 2 is pixels: 1600 divided by the scale of 16 gives 100. Inches, unit 1, pass unchanged.
    b.SetCapLength(25.4, ICAP_EXT_PAPERWIDTH, 0);
    b.SetCapLength(1600, ICAP_EXT_PAPERWIDTH, 2);
    ASSERT_EQ(S().sets.size(), 2u);
    EXPECT_NEAR(fakecaps::Float(S().sets[0].value), 2.54f, 1e-4);
    EXPECT_EQ(fakecaps::Float(S().sets[1].value), 100.0f);
    EXPECT_FLOAT_EQ(b.ToDisplayLength(2.54, 0), 25.4f);
    EXPECT_FLOAT_EQ(b.ToDisplayLength(3.0, 1), 3.0f);
    EXPECT_FLOAT_EQ(b.ToDisplayLength(100, 2), 1600.0f);
    // Here the value is already in pixels, so just unit 2 applies the scale.
    EXPECT_FLOAT_EQ(b.ToDisplayPixels(100, 0), 100.0f);
    EXPECT_FLOAT_EQ(b.ToDisplayPixels(100, 2), 1600.0f);

    CustomSpinBox spin;
    // The value comes in the capability's unit, but the limits come in 1/1200 inch. The maximum is
    // 14032 / 1200 = 11.693 inches, or 297.0 mm, the minimum is one inch, or 25.4 mm, and 21.0 cm
    // is shown as 210.
    b.SetupLengthSpinBox(&spin, 21.0, 14032, 1200, 0);
    EXPECT_DOUBLE_EQ(spin.Value(), 210.0);
    EXPECT_NEAR(spin.Maximum(), 297.0, 0.05);
    EXPECT_NEAR(spin.Minimum(), 25.4, 0.01);
    b.SetupLengthSpinBox(&spin, 8.5, 12000, 1200, 1);
    EXPECT_DOUBLE_EQ(spin.Value(), 8.5);
    EXPECT_NEAR(spin.Maximum(), 10.0, 1e-3);

    // The maxima fall back when the source cannot tell.
    EXPECT_EQ(b.GetPrinterVerticalOffsetMax(), 16800.0);
    EXPECT_EQ(b.GetDigitalEndorserXOffsetMax(), 10200.0);
    EXPECT_EQ(b.GetDigitalEndorserYOffsetMax(), 16800.0);
    S().maximaOk = true;
    S().endorserX = 0xFFFFFFF0u;
    // The top bit is set, so reading the number as signed would turn the maximum into -16.
    EXPECT_EQ(b.GetDigitalEndorserXOffsetMax(), 4294967280.0);  // taken as unsigned
    // Unlike the maxima above, this value has no fallback: a missing capability throws.
    EXPECT_THROW(b.GetPaperWidthInUnit(), CapException);
    S().caps[ICAP_EXT_PAPERWIDTH_INDUNIT] = One(TWTY_FIX32, Fix(21.5f));
    EXPECT_DOUBLE_EQ(b.GetPaperWidthInUnit(), 21.5);
}

TEST_F(CapabilityCore, FrameEditsMoveTheirEdgesAndStopAtTheSettableSize) {
    // Scanning area (top, bottom, left, right) in inches: an enumeration of frames.
    auto frame = [](float l, float t, float r, float bottom) {
        // Stored in the order of TW_FRAME: left, top, right, bottom. Fix gives the 32 bits of a
        // TW_FIX32, so four of them fill the 16 bytes exactly.
        const uint32_t w[4] = {Fix(l), Fix(t), Fix(r), Fix(bottom)};
        std::vector<uint8_t> raw(16);
        std::memcpy(raw.data(), w, 16);
        return raw;
    };
    // A frame is not a number that Enum could list, so the container is made empty and its bytes
    // are filled in on the next line.
    S().caps[ICAP_EXT_FRAMES_INDUNIT] = Enum(TWTY_FRAME, {}, 0);
    S().caps[ICAP_EXT_FRAMES_INDUNIT].raw = frame(1, 1, 5, 6);
    S().settableWidth = 8400;  // 7 inches
    GuiBase& b = Base();
    const auto edges = [] {
        TW_FRAME f;
        std::memcpy(&f, S().caps[ICAP_EXT_FRAMES_INDUNIT].raw.data(), 16);
        auto v = [](TW_FIX32 x) { return x.Whole + x.Frac / 65536.0; };
        return std::vector<double>{v(f.Left), v(f.Top), v(f.Right), v(f.Bottom)};
    };
    // Moving the left edge this way keeps the width: the frame runs from 1 to 5, so left 4 asks
    // for right 8. The settable 8400 / 1200 = 7 inches caps the right edge, and the width shrinks
    // to 3.
    b.SetFrameEdgeLimited(ICAP_EXT_FRAMES_INDUNIT, 4, 4.0, 1);  // left 4: right would be 8, stops at 7
    EXPECT_EQ(edges(), (std::vector<double>{4, 1, 7, 6}));
    b.SetFrameEdgeLimited(ICAP_EXT_FRAMES_INDUNIT, 0, 0.5, 1);  // left alone: not limited
    EXPECT_EQ(edges(), (std::vector<double>{0.5, 1, 7, 6}));
    // 30.0 in unit 0 is divided by 10, and the bottom becomes top plus length, 1 + 3 = 4. The
    // other three edges stay.
    b.SetFrameEdgeLimited(ICAP_EXT_FRAMES_INDUNIT, 7, 30.0, 0);  // length 3 cm from the top
    EXPECT_EQ(edges(), (std::vector<double>{0.5, 1, 7, 4}));

    // A four-value array (top, bottom, left, right), and a refused set.
    const uint32_t filler[4] = {Fix(1), Fix(2), Fix(3), Fix(4)};
    // The order differs from a frame's: left is the third value here, not the first. Edge code 6
    // sets the width, so the fourth value becomes 3 + 2 = 5 and the rest must not change.
    S().caps[ICAP_EXT_PAGEEDGEFILLERSIZE] = fakecaps::Array(TWTY_FIX32, {filler[0], filler[1], filler[2], filler[3]});
    b.SetFix32ArrayEdge(ICAP_EXT_PAGEEDGEFILLERSIZE, 6, 2.0, 1);  // right = left + 2
    std::vector<uint32_t> after(4);
    std::memcpy(after.data(), S().caps[ICAP_EXT_PAGEEDGEFILLERSIZE].raw.data(), 16);
    EXPECT_EQ(after, (std::vector<uint32_t>{Fix(1), Fix(2), Fix(3), Fix(5)}));
    S().refused = {ICAP_EXT_PAGEEDGEFILLERSIZE};
    try {
        b.SetFix32ArrayEdge(ICAP_EXT_PAGEEDGEFILLERSIZE, 0, 9.0, 1);
        ADD_FAILURE() << "no exception";
    } catch (const CapException& e) {
        EXPECT_EQ(e.GetCapId(), ICAP_EXT_PAGEEDGEFILLERSIZE);
    }
}

TEST_F(CapabilityCore, SlidersShowTheCapabilitysValue) {
    S().caps[ICAP_BRIGHTNESS] = Range(TWTY_FIX32, Fix(-1000), Fix(1000), Fix(1), Fix(-12.7f));
    S().caps[ICAP_GAMMA] = One(TWTY_FIX32, Fix(2.2f));
    GuiBase& b = Base();
    CustomSlider slider;
    slider.SetIntRange(-1000, 1000, 1, 10, 100, 0);
    {
        // The reader lives in its own block so that it has let go of its container before the
        // count of held ones is checked at the end.
        GuiCapValue reader(nullptr, ICAP_BRIGHTNESS);
        b.ShowRangeCurrentFix32(reader, &slider, 5);
    }
    // The third argument is added to the value and the fraction is dropped towards zero: -12.7
    // with 5 gives -7. Rounding down would show -8.
    EXPECT_EQ(slider.GetValueText(), "-7");
    b.ShowInt(42, &slider);
    EXPECT_EQ(slider.GetValueText(), "42");
    EXPECT_EQ(S().outstanding, 0);
}

}  // namespace

}  // namespace gui_capability_core_tests
