// The stream the settings window edits, the per-side image-mode collection
// and the item handlers' shared behaviour, against a data source whose
// containers the test gives (FakeCapSource.h). Per-stream and per-side
// values follow the stream and side selected, as the source keeps them.
#include "gui/twsourcegui/GuiBase.h"
#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/items/QtUiCommonIdInterface.h"
#include "gui/twsourcegui/items/QtUiCommonIdManager.h"
#include "gui/twsourcegui/streams/GuiMultiImageState.h"
#include "gui/twsourcegui/streams/IndividualSettingsCollection.h"
#include "gui/twsourcegui/tests/GuiBaseFixture.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"
#include "gui/twsourcegui/widgets/PushButtonList.h"
#include "source/core/CustomVocabulary.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace gui_stream_handler_tests {

using namespace twsource;
using fakecaps::Enum;
using fakecaps::One;
using fakecaps::Put;
using fakecaps::S;
using fakecaps::Set;

namespace {

// The GUI-only and image capabilities every case starts from: single image,
// black and white, front side, no carrier sheet offered.
void StreamCaps() {
    // The last argument of Enum is an index into the list, not a value: for ICAP_BITDEPTHREDUCTION
    // below, 2 selects the item 4. Put takes the value itself, so tests can write
    // Put(ICAP_EXT_MULTIIMAGESETTING, 258).
    S().caps[CAP_CAMERASIDE] = Enum(TWTY_UINT16, {0, 1, 2}, 0);
    S().caps[ICAP_EXT_MULTIIMAGESETTING] = Enum(TWTY_UINT16, {0, 1, 2, 3, 4, 256, 257, 258}, 0);
    S().caps[ICAP_PIXELTYPE] = Enum(TWTY_UINT16, {0, 1, 2}, 0);
    S().caps[INTERNAL_CAP_B006] = Enum(TWTY_UINT16, {0, 1, 2}, 0);
    S().caps[INTERNAL_ICAP_STREAMNUMBER] = One(TWTY_UINT32, 1);
    // 0x9000 is the mode of a stream that is not in use. The tests give it to a stream to check
    // that the stream gets no button and is recorded as unused.
    S().caps[INTERNAL_ICAP_MULTIPIXELTYPE] = Enum(TWTY_UINT16, {0, 1, 2, 0x9000}, 0);
    S().caps[INTERNAL_ICAP_MULTIIMAGESETTING] = One(TWTY_BOOL, 0);
    S().caps[ICAP_AUTOMATICCOLORENABLED] = Enum(TWTY_BOOL, {0, 1}, 0);
    S().caps[ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE] = Enum(TWTY_UINT16, {0, 1}, 0);
    S().caps[ICAP_EXT_AUTOMATICCOLORNONBITONALPIXELTYPE] = Enum(TWTY_UINT16, {1, 2, 0x8000}, 2);
    S().caps[ICAP_BITDEPTHREDUCTION] = Enum(TWTY_UINT16, {0, 1, 4, 0x8001, 0x8002}, 2);
    S().caps[ICAP_EXT_SRGB] = Enum(TWTY_BOOL, {0, 1}, 0);
}

// Carrier sheet offered and selected, with its media.
void CarrierSheet(uint32_t media) {
    // Index 1 selects 0x1002, the carrier sheet. Until this runs the capability is absent from the
    // list StreamCaps builds, which is how the other cases stand for a source without one.
    S().caps[ICAP_EXT_CARRIERSHEET] = Enum(TWTY_UINT16, {0, 0x1002}, 1);
    S().caps[ICAP_EXT_CARRIERSHEETTYPE] = Enum(TWTY_UINT16, {0, 1, 2, 3}, 2);
    S().caps[ICAP_EXT_CARRIERSHEETMEDIA] = One(TWTY_UINT16, media);
}

// Per-stream image modes (0xB009 follows 0xB008).
void PerStream(std::map<uint32_t, uint32_t> modes) {
    // The map is captured by value because the callback outlives this call. A stream missing from
    // the map leaves the mode as it was, and the callback acts only on writes of the stream
    // number.
    S().onSet = [modes](uint16_t cap, uint32_t value) {
        if (cap == INTERNAL_ICAP_STREAMNUMBER && modes.count(value)) Put(INTERNAL_ICAP_MULTIPIXELTYPE, modes.at(value));
    };
}

// Fixture for the whole file: each test starts from the StreamCaps containers and then changes
// single values with Put. What the GUI code itself writes is collected in S().sets, which Put does
// not add to.
class StreamState : public fakecaps::GuiBaseFixture {
protected:
    void SetUp() override {
        GuiBaseFixture::SetUp();
        StreamCaps();
    }
};

// A layout is a block of eleven plus a position. Carrier sheet media 0 starts at 0, the front or
// media 1 at 11, the back at 22. Positions 1 to 3 are single images by pixel type, 5 is automatic
// colour grey, 8 is stream 2 of multi image output and 11 is stream 2 by length. So the back side
// in automatic grey is 22 + 5 = 27, and 0 means no layout.
TEST_F(StreamState, LayoutNumbersTheStreamEdited) {
    const struct {
        const char* what;
        int32_t settingMode;
        uint32_t side, multiSetting, pixelType, autoStream, streamKind;
        int carrierMedia;  // -1 no carrier sheet
        int32_t layout, streamIndex;
    } cases[] = {
        {"multi image output, stream 2", 0, 0, 1, 0, 0, 2, -1, 19, 0},
        {"carrier sheet media 0, colour", 0, 0, 0, 2, 0, 1, 0, 3, 2},
        {"carrier sheet media 1, grey", 0, 0, 0, 1, 0, 1, 1, 13, 1},
        {"back side by setting mode", 1, 0, 0, 0, 0, 1, -1, 23, 0},
        {"per side, back, automatic colour grey", 2, 2, 3, 0, 1, 1, -1, 27, 1},
        {"per side, front, by length stream 2", 2, 1, 258, 0, 0, 2, -1, 22, 0},
        {"by length stream 3 has no layout", 0, 0, 258, 0, 0, 3, -1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row installs its source afresh, so neither a carrier sheet nor a recorded write
        // carries over from the row before.
        fakecaps::Install();
        StreamCaps();
        if (c.carrierMedia >= 0) CarrierSheet(static_cast<uint32_t>(c.carrierMedia));
        S().settingMode = c.settingMode;
        Put(CAP_CAMERASIDE, c.side);
        Put(ICAP_EXT_MULTIIMAGESETTING, c.multiSetting);
        Put(ICAP_PIXELTYPE, c.pixelType);
        Put(INTERNAL_CAP_B006, c.autoStream);
        Put(INTERNAL_ICAP_STREAMNUMBER, c.streamKind);
        // Dropping the GuiBase makes Base() build another one on this row's containers. Without it
        // the row would be read through the object made for the previous source.
        base.reset();
        GuiMultiImageState state(&Base());
        EXPECT_EQ(state.GetStreamLayout(), c.layout);
        EXPECT_EQ(state.GetCurrentStreamIndex(), c.streamIndex);
        // Working out the layout must only read; a write here would change the user's settings
        // just by looking at them.
        EXPECT_TRUE(S().sets.empty());
    }
}

// The reverse direction, from layout to capabilities. The exact list is compared, so both the
// order and the absence of extra writes count. The side goes first because the values after it
// belong to the side selected.
TEST_F(StreamState, ApplyingALayoutSwitchesSideMediaGroupAndStream) {
    CarrierSheet(0);
    S().settingMode = 2;
    Put(CAP_CAMERASIDE, 1);
    GuiMultiImageState state(&Base());
    // 25 is 22 + 3: back side, single image, colour. That gives side 2, media 1, automatic colour
    // and multi image off, then pixel type 2.
    state.ApplyStreamLayout(25);
    EXPECT_EQ(S().sets, (std::vector<Set>{{CAP_CAMERASIDE, 2},
                                          {ICAP_EXT_CARRIERSHEETMEDIA, 1},
                                          {ICAP_AUTOMATICCOLORENABLED, 0},
                                          {INTERNAL_ICAP_MULTIIMAGESETTING, 0},
                                          {ICAP_PIXELTYPE, 2}}));
    S().sets.clear();
    S().settingMode = 0;  // one side for both: the side is not written
    // 8 lies in the first block, so the media becomes 0; its position means stream 2 of multi
    // image output, so multi image is switched on before the stream is chosen.
    state.ApplyStreamLayout(8);
    EXPECT_EQ(S().sets, (std::vector<Set>{{ICAP_EXT_CARRIERSHEETMEDIA, 0},
                                          {INTERNAL_ICAP_MULTIIMAGESETTING, 1},
                                          {INTERNAL_ICAP_STREAMNUMBER, 2}}));
    S().sets.clear();
    // 33 is the highest layout; a number beyond it must leave the source untouched.
    state.ApplyStreamLayout(34);
    EXPECT_TRUE(S().sets.empty());
}

TEST_F(StreamState, StreamButtonsExistForTheStreamsInUse) {
    Put(ICAP_EXT_MULTIIMAGESETTING, 1);  // multi image output
    Put(INTERNAL_ICAP_STREAMNUMBER, 2);
    // Streams 1 and 2 have modes and stream 3 is unused, so only two of the three multi image
    // buttons may appear.
    PerStream({{1, 0}, {2, 1}, {3, 0x9000}});
    GuiStreamTabs tabs(&Base());
    tabs.Reset();
    QList<bool> expected(33, false);
    // The list is indexed by layout minus one: 11 + 6 and 11 + 7 are layouts 18 and 19, streams 1
    // and 2 of multi image output.
    expected[11 + 6] = expected[11 + 7] = true;
    EXPECT_EQ(tabs.GetTabs(), expected);
    EXPECT_EQ(S().caps[INTERNAL_ICAP_STREAMNUMBER].items[0], 2u);  // the stream edited is selected again

    // Shown on the 33 stream buttons, the edited stream's selected.
    QWidget form;
    PushButtonList buttons(33);
    // Declared after the form so that it is destroyed first. Each button then leaves its parent on
    // deletion; the other way round the form would delete its children and these pointers would
    // delete them again.
    std::vector<std::unique_ptr<Lv3CustomButton>> owned;
    for (int i = 0; i < 33; ++i) {
        owned.push_back(std::make_unique<Lv3CustomButton>(&form));
        buttons.Add(owned.back().get());
    }
    tabs.SelectStreamButton(&buttons);
    EXPECT_EQ(buttons.CountValid(), 2);
    EXPECT_TRUE(owned[18]->isChecked());  // layout 19
}

TEST_F(StreamState, TabsOfBothSidesAndOfTheCarrierSheetByPersonality) {
    // Per side: front single grey, back automatic colour grey or colour.
    S().settingMode = 2;
    Put(CAP_CAMERASIDE, 1);
    Put(ICAP_PIXELTYPE, 1);
    // Plays a source that keeps settings per side: writing side 2 brings in automatic colour
    // detection with grey as the non-colour type, any other side brings back a single image.
    S().onSet = [](uint16_t cap, uint32_t value) {
        if (cap != CAP_CAMERASIDE) return;
        Put(ICAP_EXT_MULTIIMAGESETTING, value == 2 ? 3 : 0);
        Put(ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE, value == 2 ? 1 : 0);
        Put(ICAP_EXT_AUTOMATICCOLORNONBITONALPIXELTYPE, 2);
    };
    GuiStreamTabs twain(&Base());
    twain.Reset();
    QList<bool> expected(33, false);
    // Layout 13 is the front in grey; 27 and 28 are the back's automatic grey and colour. The slot
    // before them, 22 + 3, stays false because the non-colour type is grey rather than black and
    // white.
    expected[11 + 1] = expected[22 + 4] = expected[22 + 5] = true;
    EXPECT_EQ(twain.GetTabs(), expected);
    EXPECT_EQ(S().caps[CAP_CAMERASIDE].currentIndex, 1u);  // front again

    // An ISIS application with a carrier sheet sees only the first eleven.
    fakecaps::Install();
    StreamCaps();
    CarrierSheet(0);
    S().dsType = 1;
    Put(ICAP_PIXELTYPE, 2);
    base.reset();
    GuiStreamTabs isis(&Base());
    isis.Reset();
    expected = QList<bool>(33, false);
    // Media 0 puts colour at layout 3, index 2. The list still has 33 entries, with the upper two
    // blocks all false.
    expected[2] = true;
    EXPECT_EQ(isis.GetTabs(), expected);

    // Another DS type has none.
    S().dsType = 5;
    base.reset();
    GuiStreamTabs other(&Base());
    other.Reset();
    EXPECT_TRUE(other.GetTabs().isEmpty());
}

// ---- per-side image modes ----

TEST_F(StreamState, CollectionRecordsEachSidesImageModes) {
    Put(ICAP_BITDEPTHREDUCTION, 0);  // static threshold
    IndividualSettingsCollection front(&Base());
    front.Reset();
    EXPECT_EQ(front.multiMode[0], 1);
    EXPECT_EQ(front.imageMode[0][0], 2);
    EXPECT_EQ(GetImageModeLabel(front, 0, 1, 0), "Binary Static Threshold");
    // Side 1 was not recorded, since one setting serves both sides here, so its label falls back
    // to Unknown.
    EXPECT_EQ(GetImageModeLabel(front, 1, 1, 0), "Unknown");
    EXPECT_FALSE(front.IsModeUsed(0));

    // Multi image output whose third stream is unused, colour with sRGB on.
    Put(ICAP_EXT_MULTIIMAGESETTING, 1);
    Put(INTERNAL_ICAP_STREAMNUMBER, 3);
    Put(ICAP_EXT_SRGB, 1);
    PerStream({{1, 2}, {2, 1}, {3, 0x9000}});
    // Stream 3 was selected before the callback was installed, so its unused mode has to be placed
    // by hand.
    Put(INTERNAL_ICAP_MULTIPIXELTYPE, 0x9000);
    front.Reset();
    EXPECT_EQ(front.imageMode[0][0], 8);
    EXPECT_EQ(front.imageMode[0][1], 7);
    EXPECT_EQ(front.imageMode[0][2], 9);
    EXPECT_TRUE(front.IsModeUsed(1));
    EXPECT_TRUE(front.IsModeUsed(3));
    // The third argument is the stream counted from 1, so stream 2 reads imageMode[0][1], which is
    // 7. With stream 0 the last argument picks the slot instead, as the per-side test does for
    // automatic colour.
    EXPECT_EQ(GetImageModeLabel(front, 0, 2, 0), "Grayscale");
    EXPECT_EQ(GetImageModeLabel(front, 0, 1, 0), "Color");
    EXPECT_EQ(S().caps[INTERNAL_ICAP_STREAMNUMBER].items[0], 3u);
    // Recorded in the order 3, 1, 2, the selected stream first.
    std::vector<uint32_t> streams;
    for (const Set& s : S().sets)
        if (s.cap == INTERNAL_ICAP_STREAMNUMBER) streams.push_back(s.value);
    // Stream 3 is already selected, so recording it needs no write. The writes are 1 and 2 for the
    // other streams and a final 3 that restores the selection.
    EXPECT_EQ(streams, (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(StreamState, PerSideCollectionRestoresSideAndStream) {
    S().settingMode = 2;
    Put(CAP_CAMERASIDE, 1);
    // The automatic colour stream starts at 1 so that the check at the end can tell a restored
    // value from the default 0.
    Put(INTERNAL_CAP_B006, 1);
    // Back side: automatic colour, grey or colour; front single grey.
    S().onSet = [](uint16_t cap, uint32_t value) {
        if (cap != CAP_CAMERASIDE) return;
        Put(ICAP_EXT_MULTIIMAGESETTING, value == 2 ? 3 : 0);
        // The pixel type is 0 until a side is written, so the front's expected grey depends on the
        // collection writing the side even though the front is already selected.
        Put(ICAP_PIXELTYPE, 1);
        Put(ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE, value == 2 ? 1 : 0);
        Put(ICAP_EXT_AUTOMATICCOLORNONBITONALPIXELTYPE, 2);
    };
    IndividualSettingsCollection both(&Base());
    both.Reset();
    EXPECT_EQ(both.multiMode[0], 1);
    EXPECT_EQ(both.imageMode[0][0], 7);
    EXPECT_EQ(both.multiMode[1], 2);
    // Automatic colour fills one slot per type: black and white, grey, colour. With grey as the
    // non-colour type the first slot stays 0.
    EXPECT_EQ(both.imageMode[1][0], 0);
    EXPECT_EQ(both.imageMode[1][1], 7);
    EXPECT_EQ(both.imageMode[1][2], 8);
    EXPECT_TRUE(both.IsModeUsed(0));
    EXPECT_FALSE(both.IsModeUsed(1));
    EXPECT_EQ(S().caps[CAP_CAMERASIDE].currentIndex, 1u);
    EXPECT_EQ(S().caps[INTERNAL_CAP_B006].currentIndex, 1u);
    EXPECT_EQ(GetImageModeLabel(both, 1, 0, 2), "Color");
    EXPECT_EQ(GetImageModeLabel(9), "Unknown");
}

// ---- item handlers ----

// A frame handler that shows the frame (top 1, bottom 6, left 2, right 5) it is given.
class ShowsFrame : public QtUiCommonIdFrame {
public:
    using QtUiCommonIdFrame::QtUiCommonIdFrame;
    // The edges go in as top, bottom, left, right, which is not the order of a TWAIN frame.
    void Refresh(QtUiCommonIdItem* item) override { ShowFrameEdge(item, 1, 6, 2, 5, 0); }
};

TEST_F(StreamState, HandlersApplyThroughTheirRecordsAndShowTheSourcesLists) {
    S().caps[ICAP_EXT_VERTICALLINEREDUCTION] = Enum(TWTY_BOOL, {0, 1}, 0);
    S().caps[ICAP_EXT_EDGECORRECTIONENABLED] = Enum(TWTY_BOOL, {0, 1}, 1);
    S().caps[ICAP_EXT_COLOREMPHASIS] = Enum(TWTY_UINT16, {0, 1, 2, 3, 4}, 4);
    // Pairs of capability and value the source would turn down at the moment: edge correction
    // cannot be switched off, although 0 is still in its list.
    S().unsettable = {{ICAP_EXT_EDGECORRECTIONENABLED, 0}};
    GuiBase& b = Base();
    QWidget form;
    std::vector<std::unique_ptr<Lv3CustomButton>> owned;
    // All lists share one owner vector, so positions run on: on/off has owned 0 and 1, edge
    // correction 2 and 3, emphasis 4 to 7. Adding a list earlier shifts the later indices.
    auto buttonsOf = [&](int n) {
        auto list = std::make_unique<PushButtonList>(n);
        for (int i = 0; i < n; ++i) {
            owned.push_back(std::make_unique<Lv3CustomButton>(&form));
            list->Add(owned.back().get());
        }
        return list;
    };

    // The base class does nothing either way.
    QtUiCommonIdInterface plain(&b);
    QtUiCommonIdValue record;
    record.capability = ICAP_EXT_VERTICALLINEREDUCTION;
    record.value = 1;
    plain.Apply(&record, nullptr);
    plain.Refresh(nullptr);
    EXPECT_TRUE(S().sets.empty());

    // Two buttons sharing one handler write through their own records.
    QtUiCommonIdEnumBool onOff(&b, ICAP_EXT_VERTICALLINEREDUCTION);
    auto onOffButtons = buttonsOf(2);
    onOff.SetButtonList(onOffButtons.get());
    QtUiCommonIdManager registry(10);
    // Both records name the same capability and differ only in value, so the value written must
    // come from the record passed to Apply, not from the handler.
    QtUiCommonIdValue off = record, on = record;
    off.value = 0;
    registry.Register(5, 1, owned[0].get(), nullptr, owned[0].get(), nullptr, nullptr, nullptr, nullptr, nullptr,
                      &onOff, off, 2, "");
    registry.Register(5, 2, owned[1].get(), nullptr, owned[1].get(), nullptr, nullptr, nullptr, nullptr, nullptr,
                      &onOff, on, 2, "");
    // On is applied before off, so the last write is 0 and the refreshed pair must show the off
    // button, owned[0], checked.
    for (QtUiUniqueID id : {2, 1}) {
        QtUiCommonIdItem* item = registry.GetItem(id);
        item->GetHandler()->Apply(item->GetValue(), nullptr);
        item->GetHandler()->Refresh(item);
    }
    EXPECT_EQ(S().sets, (std::vector<Set>{{ICAP_EXT_VERTICALLINEREDUCTION, 1}, {ICAP_EXT_VERTICALLINEREDUCTION, 0}}));
    EXPECT_TRUE(owned[0]->isChecked());
    EXPECT_FALSE(owned[1]->isChecked());

    // The settable variant disables what the source would refuse now.
    QtUiCommonIdEnumBoolAndSettable edge(&b, ICAP_EXT_EDGECORRECTIONENABLED);
    auto edgeButtons = buttonsOf(2);
    edge.SetButtonList(edgeButtons.get());
    edge.Refresh(nullptr);
    EXPECT_EQ(edgeButtons->GetEnabledList(), (QList<bool>{false, true}));
    EXPECT_TRUE(owned[3]->isChecked());

    // Emphasis levels on four grouped buttons.
    QtUiCommonIdEmphasis emphasis(&b, ICAP_EXT_COLOREMPHASIS);
    auto emphasisButtons = buttonsOf(4);
    emphasis.SetButtonList(emphasisButtons.get());
    emphasis.Refresh(nullptr);
    // Five levels share the buttons: level 4 checks the third one, and only three of the four are
    // valid.
    EXPECT_EQ(emphasisButtons->CountValid(), 3);
    EXPECT_TRUE(owned[4 + 2]->isChecked());

    // A refused write names its capability.
    S().refused = {ICAP_EXT_VERTICALLINEREDUCTION};
    try {
        onOff.Apply(&on, nullptr);
        // Reached only if Apply returns normally; without it a refusal that was swallowed would
        // pass unnoticed.
        ADD_FAILURE() << "no exception";
    } catch (const CapException& e) {
        EXPECT_EQ(e.GetCapId(), ICAP_EXT_VERTICALLINEREDUCTION);
    }

    // A frame spin box shows the field its component selects.
    CustomSpinBox spin;
    spin.SetKind(8);
    spin.SetRange(1, 0.1, 0, 1000, -1000);
    ShowsFrame frame(&b);
    // Components 2 to 5 pick bottom, right, left and top; 6 and 7 are derived, width 5 - 2 = 3 and
    // height 6 - 1 = 5. The box shows ten times the frame's number, so the width reads 30.
    const struct {
        int32_t component;
        double shown;
    } fields[] = {{4, 20}, {5, 10}, {2, 60}, {3, 50}, {6, 30}, {7, 50}};
    for (const auto& f : fields) {
        QtUiCommonIdManager spins(2);
        QtUiCommonIdValue v;
        v.component = f.component;
        spins.Register(8, 1, &spin, nullptr, nullptr, nullptr, &spin, nullptr, nullptr, nullptr, &frame, v, 0, "");
        frame.Refresh(spins.GetItem(1));
        EXPECT_DOUBLE_EQ(spin.Value(), f.shown) << f.component;
    }
}

// A handler that writes the stream edited as the stream handlers do.
class WritesStream : public QtUiCommonIdInterface {
public:
    using QtUiCommonIdInterface::QtUiCommonIdInterface;
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem*) override {
        // The stream is written before the mark, so by then the source already reports the mode of
        // the new stream.
        GetOwner()->SetStreamKind(value->value);
        MarkStreamState(5);
    }
};

TEST_F(StreamState, StreamWritesMarkTheirRefreshAndTheUnusedStream) {
    PerStream({{1, 0}, {2, 0x9000}});
    GuiBase& b = Base();
    b.SetModifiedFlags(false);
    WritesStream handler(&b);
    QtUiCommonIdValue second;
    second.value = 2;
    Put(ICAP_EXT_MULTIIMAGESETTING, 1);  // multi image output
    handler.Apply(&second, nullptr);
    EXPECT_TRUE(b.refreshFlags[5]);
    // Only the flag whose number was passed to MarkStreamState may be raised, not its neighbour.
    EXPECT_FALSE(b.refreshFlags[4]);
    EXPECT_TRUE(b.currentStreamUnused);
    EXPECT_EQ(b.currentStreamKind, 2);
    // Automatic colour detection (setting 3) has no unused stream.
    Put(ICAP_EXT_MULTIIMAGESETTING, 3);
    // The same stream is written again and its mode is still 0x9000, so the changed setting alone
    // decides that it no longer counts as unused.
    handler.Apply(&second, nullptr);
    EXPECT_FALSE(b.currentStreamUnused);
}

}  // namespace

}  // namespace gui_stream_handler_tests
