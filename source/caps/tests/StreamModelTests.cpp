// The stream and side model of the data-source object: side rule, stream
// arithmetic, virtual stream ids, capability groups and the container maps.
#include "source/caps/StreamModel.h"

#include "source/caps/CapabilityContainer.h"
#include "source/caps/CapabilityContainerRange.h"
#include "source/caps/Refdat.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"

#include <gtest/gtest.h>

#include <memory>

namespace stream_model_tests {

namespace {

// One bit for each message a container answers: 1 MSG_GET, 2 MSG_SET, 4 MSG_GETDEFAULT, 8
// MSG_GETCURRENT, 16 MSG_RESET, together 31.
constexpr TW_UINT32 kAllMsgs = 31;

// Stream 0 is the device, 1 the front, 2 the back, and 3 to 20 are image streams numbered 3 + 6 *
// set + 3 * side + pixel type, with side 0 as the front. Set 1, back, pixel type 2 gives 3 + 6 + 3
// + 2 = 14. Taking an int lets the tables also pass numbers outside the range, such as 21.
constexpr TARGET_STREAM Stream(int s) { return static_cast<TARGET_STREAM>(s); }

// Gives each test a fresh data-source object. The tests fill its maps and mode fields directly, so
// a lookup sees just the containers that the test itself has added.
class StreamModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the object is built, because reference data takes its family from this static
        // at construction, and an earlier test may have left another model there.
        CTWAINDS_Vondra::m_ScannerID = 40;  // family 0
        ds = std::make_unique<CTWAINDS_Vondra>(TW_IDENTITY{});
    }

    // Containers go into the object's maps; the object deletes them.
    CTWAINContainerInt* AddInt(std::multimap<TW_UINT16, CTWAINContainer*>& map, TW_UINT16 id, int stream,
                               TW_UINT16 pixelMask = 7, TW_UINT16 flags = 0) {
        // Mask 7 accepts the three pixel types, whose bits are 1, 2 and 4 as in PixelBitOfStream.
        // Among the flags, 2 marks a carrier-sheet container and 1 a pass-through one, which the
        // map lookup test relies on.
        auto* c = new CTWAINContainerInt(id, TWTY_UINT16, TWON_ENUMERATION, Stream(stream), pixelMask, flags, kAllMsgs);
        // These are multimaps: one capability id can hold an entry for each stream, told apart by
        // the stream stored in the container. The returned pointer is only borrowed and ends with
        // destroyCap or with the object.
        map.emplace(id, c);
        return c;
    }
    CTWAINContainerFrame* AddFrame(int stream, TW_UINT32 twqc = kAllMsgs) {
        auto* c = new CTWAINContainerFrame(ICAP_FRAMES, TWON_ENUMERATION, Stream(stream), 7, 0, twqc);
        c->AddItem(0, 0, 10200, 14032, true);
        ds->m_CapMap.emplace(ICAP_FRAMES, c);
        return c;
    }
    // Casts plain numbers, so that the tables can also set values such as 3, 4 or 7 and pin down
    // how unlisted modes are treated.
    void Modes(int individual, int setting) {
        ds->setIndividualMode(static_cast<INDIVIDUAL_MODE>(individual));
        ds->setSettingMode(static_cast<SETTING_MODE>(setting));
    }
    static short Condition() { return CTWAINDS_Vondra::getConditionCode(); }

    std::unique_ptr<CTWAINDS_Vondra> ds;
};

TEST_F(StreamModelTest, SideRuleAndCurrentStream) {
    const struct {
        int individual, setting;
        int capset[2], colour[2];
        int side, stream;
    } cases[] = {
        {0, 1, {0, 0}, {0, 0}, 1, 6},    // both sides, back scanned: a back stream
        {0, 2, {0, 0}, {0, 0}, 0, 3},    // both scanned: front
        {0, 0, {0, 1}, {0, 1}, 0, 3},
        {0, 7, {0, 0}, {2, 0}, 0, 5},    // any setting mode but 1 addresses the front
        {1, 1, {1, 0}, {2, 0}, 0, 11},   // front, set 1, colour
        {2, 0, {0, 2}, {0, 1}, 1, 19},   // back, set 2, grey
        {3, 0, {0, 1}, {0, 0}, 1, 12},   // any other individual mode addresses the back
        {1, 0, {7, 0}, {9, 0}, 0, 17},   // capset above 1 and colour above 2 clamp
        {0, 1, {0, 1}, {0, 2}, 1, 14},
    };
    for (const auto& c : cases) {
        Modes(c.individual, c.setting);
        // Index 0 is the front and 1 the back. The fields are written directly because the setters
        // would reach only the sides that the individual mode addresses.
        for (int s = 0; s < 2; ++s) {
            ds->m_CapsetMode[s] = c.capset[s];
            ds->m_ColorMode[s] = c.colour[s];
        }
        EXPECT_EQ(ds->getCurrentSide(), c.side) << c.individual << "/" << c.setting;
        EXPECT_EQ(ds->getCurrentStream(), c.stream) << c.individual << "/" << c.setting;
        // These getters return the stored value of the addressed side without clamping. In the row
        // with 7 and 9 they give 7 and 9, while getCurrentStream works with 2 and 2: 3 + 12 + 2 =
        // 17.
        EXPECT_EQ(ds->getCapsetMode(), c.capset[c.side]);
        EXPECT_EQ(ds->getColorMode(), c.colour[c.side]);
    }
    // The arguments are set, side and pixel type: 3 + 6 * 2 + 3 * 1 + 2 = 20. The pixel bit
    // depends only on the remainder by 3: stream 19 gives (19 - 3) % 3 = 1, so bit 1 << 1 = 2.
    EXPECT_EQ(StreamOf(2, 1, 2), 20);
    EXPECT_EQ(PixelBitOfStream(3), 1);
    EXPECT_EQ(PixelBitOfStream(19), 2);
    EXPECT_EQ(PixelBitOfStream(17), 4);
}

TEST_F(StreamModelTest, SettersWriteTheSidesTheIndividualModeAddresses) {
    const struct {
        int individual;
        // With individual mode 3 the setters write neither side, although getCurrentSide takes the
        // same mode as the back. Reading and writing follow different rules for such values.
        int front, back;
    } cases[] = {{0, 2, 2}, {1, 2, 0}, {2, 0, 2}, {3, 0, 0}};
    for (const auto& c : cases) {
        // Both-sides mode has to come first, so that the three setters clear front and back.
        // Otherwise values from the previous row would remain on the side this row does not
        // address.
        ds->setIndividualMode(INDIVIDUAL_BOTH);
        ds->setColorMode(COLOR_MODE_BW);
        ds->setCapsetMode(CAPSET_MODE_0);
        ds->setCameraFirstEnabledState(CAMERAFIRST_NONE);
        ds->setIndividualMode(static_cast<INDIVIDUAL_MODE>(c.individual));
        ds->setColorMode(COLOR_MODE_RGB);
        ds->setCapsetMode(CAPSET_MODE_2);
        ds->setCameraFirstEnabledState(CAMERAFIRST_ABSORBED);
        // The colour, capset and camera-first values set above all have the number 2, so one
        // expected pair serves the three arrays.
        const int* fields[] = {ds->m_ColorMode, ds->m_CapsetMode, ds->m_CameraFirstEnabledState};
        for (const int* f : fields) {
            EXPECT_EQ(f[0], c.front) << "individual " << c.individual;
            EXPECT_EQ(f[1], c.back) << "individual " << c.individual;
        }
    }
}

TEST_F(StreamModelTest, MultiImageModeCameraOrderForOneScannedSide) {
    // With individual mode 0, mode 2 goes to the scanned side and the other side gets 1: setting 0
    // gives 2 and 1, setting 1 gives 1 and 2, setting 2 gives 2 on both. Setting 5 acts like 1
    // here, whereas getCurrentSide would take it as the front. Mode 3 is written to both sides
    // even at setting 0.
    const struct {
        int individual, setting, mode;
        int front, back;
    } cases[] = {
        {0, 2, 2, 2, 2}, {0, 0, 2, 2, 1}, {0, 1, 2, 1, 2}, {0, 5, 2, 1, 2},
        {0, 0, 3, 3, 3}, {1, 1, 2, 2, 0}, {2, 0, 2, 0, 2}, {4, 0, 2, 0, 0},
    };
    for (const auto& c : cases) {
        // Cleared directly, so that a 0 afterwards means the setter left that side alone.
        ds->m_MultiImageMode[0] = ds->m_MultiImageMode[1] = 0;
        Modes(c.individual, c.setting);
        ds->setMultiImageMode(static_cast<MULTIIMAGE_MODE>(c.mode));
        EXPECT_EQ(ds->m_MultiImageMode[0], c.front) << c.individual << "/" << c.setting << "/" << c.mode;
        EXPECT_EQ(ds->m_MultiImageMode[1], c.back) << c.individual << "/" << c.setting << "/" << c.mode;
    }
}

TEST_F(StreamModelTest, DecodeVirtualStreamIdsAndStreams) {
    // Ids 0 to 2 belong to set 0 and 0x8000 to 0x8002 to set 1; the other ids here fall into set
    // 2. The pixel type is the low part of the id and is not clamped: 5 gives 5 and 0x8003 gives
    // 3.
    const struct {
        TW_UINT16 id;
        int capset, pixel;
    } ids[] = {{0, 0, 0},      {2, 0, 2},      {5, 2, 5},      {0x8000, 1, 0},
               {0x8001, 1, 1}, {0x8002, 1, 2}, {0x8003, 2, 3}, {0x8102, 2, 2}};
    for (const auto& c : ids) {
        CAPSET_MODE capset = CAPSET_MODE_0;
        int pixel = -1;
        CTWAINDS_Vondra::getCapsetPixeltype(c.id, &capset, &pixel);
        EXPECT_EQ(capset, c.capset) << std::hex << c.id;
        EXPECT_EQ(pixel, c.pixel) << std::hex << c.id;
    }

    // Undoes the stream numbering: 20 - 3 = 17, 17 / 6 gives set 2 with remainder 5, and 5 / 3
    // gives side 1 with remainder 2, the pixel type. Streams 1 and 2 have a side only; 0 and 21
    // have none of the three.
    const struct {
        int stream, side, capset, pixel;
    } streams[] = {{3, 0, 0, 0}, {8, 1, 0, 2}, {10, 0, 1, 1}, {12, 1, 1, 0}, {20, 1, 2, 2},
                   {1, 0, -1, -1}, {2, 1, -1, -1}, {0, -1, -1, -1}, {21, -1, -1, -1}};
    for (const auto& c : streams) {
        int side = -1, pixel = -1;
        CAPSET_MODE capset = static_cast<CAPSET_MODE>(-1);
        CTWAINDS_Vondra::getSideCapsetPixeltype(Stream(c.stream), &side, &capset, &pixel);
        EXPECT_EQ(side, c.side) << "stream " << c.stream;
        EXPECT_EQ(capset, c.capset) << "stream " << c.stream;
        EXPECT_EQ(pixel, c.pixel) << "stream " << c.stream;
    }
}

TEST_F(StreamModelTest, VirtualStreamNumbersAndFreeIds) {
    // The number of a stream is its position in this list counted from 1, or 0 when it is absent.
    // Set 1 with pixel type 1 is 0x8001, at position 2. Set 2 with type 0 would be 0x8100, which
    // is absent. Colour 7 clamps to 2, at position 1.
    const TW_UINT16 front[3] = {2, 0x8001, 0};
    std::copy(front, front + 3, ds->m_VStream[0]);
    Modes(INDIVIDUAL_FRONT, SETTING_BOTH);
    const struct {
        int capset, colour;
        TW_UINT16 number;
    } numbers[] = {{1, 1, 2}, {0, 2, 1}, {0, 0, 3}, {2, 0, 0}, {0, 7, 1}};
    for (const auto& c : numbers) {
        ds->m_CapsetMode[0] = c.capset;
        ds->m_ColorMode[0] = c.colour;
        EXPECT_EQ(ds->getCurrentVStreamNo(), c.number) << c.capset << "/" << c.colour;
    }

    // Colour by length: set 0 holds the first pixel type, set 1 the second.
    ds->m_MultiImageMode[0] = MULTIIMAGE_COLORBYLENGTH;
    // In this mode the numbers come from these two pixel types and not from m_VStream: set 1 with
    // type 0 gives 2, although 0x8000 is not in the front's list.
    ds->m_ColorByLengthStreams[0][0] = 2;
    ds->m_ColorByLengthStreams[0][1] = 0;
    const struct {
        int capset, colour;
        TW_UINT16 number;
    } byLength[] = {{0, 2, 1}, {0, 1, 0}, {1, 0, 2}, {1, 2, 0}, {2, 2, 0}};
    for (const auto& c : byLength) {
        ds->m_CapsetMode[0] = c.capset;
        ds->m_ColorMode[0] = c.colour;
        EXPECT_EQ(ds->getCurrentVStreamNo(), c.number) << c.capset << "/" << c.colour;
    }

    // The three ids that pixel type 0 can have are all taken on the back. The arguments are the
    // asker's position counted from 1, the side and the pixel type; position 0 occupies nothing,
    // so it finds no free id, while an occupant gets its own id back.
    const TW_UINT16 full[3] = {0, 0x8000, 0x8100};
    std::copy(full, full + 3, ds->m_VStream[1]);
    EXPECT_EQ(ds->getNotusedStream(0, 1, 0), VSTREAM_NONE);
    EXPECT_EQ(ds->getNotusedStream(1, 1, 0), 0);       // the occupant at position 1 is the asker
    EXPECT_EQ(ds->getNotusedStream(2, 1, 0), 0x8000);
    EXPECT_EQ(ds->getNotusedStream(3, 1, 0), 0x8100);
    EXPECT_EQ(ds->getNotusedStream(0, 1, 2), 2);       // no stream of that pixel type yet
    EXPECT_EQ(ds->getNotusedStream(0, 0, 2), 0x8002);  // front: 2 taken
    // 5 is not a side, so there is no list to search.
    EXPECT_EQ(ds->getNotusedStream(0, 5, 2), VSTREAM_NONE);
}

TEST_F(StreamModelTest, ScanStreamsOfASide) {
    // The count starts at 9, so the 0 expected below must have been written by the call.
    TW_UINT16 count = 9, streams[3] = {};
    // Mode 0: the first enabled camera of set 0.
    ds->m_CameraEnabled[StreamOf(1, 0, 0) - 3] = 1;  // set 1 does not count
    ds->getScanStreams(0, &count, streams);
    EXPECT_EQ(count, 0);
    // Pixel type 2 is enabled before type 1, yet 1 is expected: the search goes by pixel type and
    // not by the order of enabling, and stops at the first hit.
    ds->m_CameraEnabled[StreamOf(0, 0, 2) - 3] = 1;
    ds->m_CameraEnabled[StreamOf(0, 0, 1) - 3] = 1;
    ds->getScanStreams(0, &count, streams);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(streams[0], 1);

    ds->m_MultiImageMode[1] = MULTIIMAGE_COLORBYLENGTH;
    ds->m_ColorByLengthStreams[1][0] = 2;
    ds->m_ColorByLengthStreams[1][1] = 0;
    ds->getScanStreams(1, &count, streams);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(streams[0], 2);
    // The second colour-by-length type belongs to set 1, so pixel type 0 is reported as 0x8000 and
    // not as 0.
    EXPECT_EQ(streams[1], 0x8000);

    ds->m_MultiImageMode[0] = MULTIIMAGE_CAMERAORDER;
    // The count tells how many entries of the order array are in use; the ids are then handed out
    // in the order stored.
    ds->m_CameraOrderCount[0] = 3;
    const TW_UINT16 order[3] = {0x8002, 0, 0x8100};
    std::copy(order, order + 3, ds->m_CameraOrder[0]);
    ds->getScanStreams(0, &count, streams);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(streams[0], 0x8002);
    EXPECT_EQ(streams[2], 0x8100);

    // 2 is neither front nor back. The count still holds 3 from the call before, so 0 shows that
    // it is reset.
    ds->getScanStreams(2, &count, streams);
    EXPECT_EQ(count, 0);
}

TEST_F(StreamModelTest, GroupAndTargetStreamOfACapability) {
    // The stream stored in a container decides the group: 0 makes the capability device-wide, 1 or
    // 2 makes it belong to a side, and 3 or more to an image stream.
    AddInt(ds->m_CapMap, CAP_DUPLEX, 0);
    AddInt(ds->m_CapMap, CAP_FEEDERENABLED, 1);
    AddInt(ds->m_CapMap, CAP_FEEDERENABLED, 2);
    for (int s = 3; s <= 20; ++s) AddInt(ds->m_CapMap, ICAP_PIXELTYPE, s);
    AddInt(ds->m_CarriersheetCapMap, ICAP_UNITS, 1);  // only the carrier map knows it
    ds->m_InternalCapMap[0xB005] = new CTWAINContainerInt(0xB005, TWTY_UINT16, TWON_ARRAY, TARGET_DEVICE, 7, 0, kAllMsgs);
    ds->m_InternalCapMap[0xC004] = new CTWAINContainerInt(0xC004, TWTY_UINT16, TWON_ONEVALUE, Stream(7), 7, 0, kAllMsgs);

    Modes(INDIVIDUAL_BOTH, SETTING_BACK);
    // Back, set 1, pixel type 1 is stream 3 + 6 + 3 + 1 = 13. The container of 0xC004 sits on
    // stream 7, but its target is 13 too: the container settles only the group, and the current
    // modes pick the stream.
    ds->m_CapsetMode[1] = 1;
    ds->m_ColorMode[1] = 1;
    const struct {
        TW_UINT16 id;
        CAP_GOURP group;
        TARGET_STREAM target;
    } cases[] = {
        {CAP_DUPLEX, CAP_GROUP_DEVICE, TARGET_DEVICE},
        {CAP_FEEDERENABLED, CAP_GROUP_SIDE, TARGET_BACK},
        {ICAP_PIXELTYPE, CAP_GROUP_STREAM, Stream(13)},
        {ICAP_UNITS, CAP_GROUP_DEVICE, TARGET_DEVICE},  // plain paper: not found, device-wide
        {0x1234, CAP_GROUP_DEVICE, TARGET_DEVICE},      // no container at all
        {0xB005, CAP_GROUP_DEVICE, TARGET_DEVICE},
        {0xC004, CAP_GROUP_STREAM, Stream(13)},
        {0xB009, CAP_GROUP_DEVICE, TARGET_DEVICE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ds->getCapGroup(c.id), c.group) << std::hex << c.id;
        EXPECT_EQ(ds->getTargetStream(c.id), c.target) << std::hex << c.id;
    }
    ds->setFeedmediaType(FEEDMEDIA_CARRIERSHEET);
    EXPECT_EQ(ds->getCapGroup(ICAP_UNITS), CAP_GROUP_SIDE);
    EXPECT_EQ(ds->getCapGroup(CAP_DUPLEX), CAP_GROUP_DEVICE);  // carrier map lacks it: normal map
    ds->setIndividualMode(INDIVIDUAL_FRONT);
    EXPECT_EQ(ds->getTargetStream(ICAP_UNITS), TARGET_FRONT);
    EXPECT_EQ(ds->m_InternalCapMap.count(0xB009), 0u);  // lookups add nothing
}

TEST_F(StreamModelTest, FindInMapsByMediumAndPixelType) {
    CTWAINContainer* normal[21] = {};
    CTWAINContainer* carrier[21] = {};
    for (int s = 3; s <= 20; ++s) {
        // Each stream's container serves the stream's own pixel type.
        normal[s] = AddInt(ds->m_CapMap, ICAP_BRIGHTNESS, s, PixelBitOfStream(s) == 4 ? 4 : 3);
        carrier[s] = AddInt(ds->m_CarriersheetCapMap, ICAP_BRIGHTNESS, s, PixelBitOfStream(s) == 4 ? 4 : 3, 2);
    }
    CTWAINContainer* colourOnly = AddInt(ds->m_CapMap, ICAP_CONTRAST, 3, 4);
    CTWAINContainer* side = AddInt(ds->m_CapMap, CAP_FEEDERENABLED, 1);
    AddInt(ds->m_CarriersheetCapMap, CAP_FEEDERENABLED, 1, 7, 2);

    EXPECT_EQ(ds->findCapfromMultimap(ICAP_BRIGHTNESS, Stream(4), FEEDMEDIA_CURRENT), normal[4]);
    EXPECT_EQ(ds->findCapfromMultimap(ICAP_BRIGHTNESS, Stream(4), FEEDMEDIA_CARRIERSHEET),
              carrier[4]);
    // Multi-image off: the first entry of the stream, whatever its pixel types.
    EXPECT_EQ(ds->findCapfromMultimap(ICAP_CONTRAST, Stream(3), FEEDMEDIA_CURRENT), colourOnly);
    // With multi-image on, the container's mask must also hold the pixel bit of the stream. Stream
    // 3 has bit 1 and the contrast entry has mask 4, so it is passed over; stream 5 has bit 4 and
    // matches its brightness container.
    ds->m_MultiImageMode[0] = MULTIIMAGE_CAMERAORDER;
    EXPECT_EQ(ds->findCapfromMultimap(ICAP_CONTRAST, Stream(3), FEEDMEDIA_CURRENT), nullptr);
    EXPECT_EQ(ds->findCapfromMultimap(ICAP_BRIGHTNESS, Stream(5), FEEDMEDIA_NORMAL), normal[5]);

    // Carrier sheet current: streams use the carrier map, side and device entries the normal map.
    ds->setFeedmediaType(FEEDMEDIA_CARRIERSHEET);
    EXPECT_EQ(ds->findCapfromMultimap(ICAP_BRIGHTNESS, Stream(11), FEEDMEDIA_CURRENT),
              carrier[11]);
    EXPECT_EQ(ds->findCapfromMultimap(CAP_FEEDERENABLED, TARGET_FRONT, FEEDMEDIA_CURRENT), side);
    // An id the carrier map lacks falls back to the normal map (the ds's multi-image mode is on).
    EXPECT_EQ(ds->findCapfromMultimap(ICAP_CONTRAST, Stream(3), FEEDMEDIA_CURRENT), nullptr);
    ds->m_MultiImageMode[0] = MULTIIMAGE_OFF;
    EXPECT_EQ(ds->findCapfromMultimap(ICAP_CONTRAST, Stream(3), FEEDMEDIA_CURRENT), colourOnly);

    // Reset first, so that a code left by an earlier lookup cannot be taken for the result of the
    // next one.
    CTWAINDS_Vondra::setConditionCode(TWCC_SUCCESS);
    EXPECT_EQ(ds->findCapfromMultimap(ICAP_CONTRAST, Stream(4), FEEDMEDIA_CURRENT), nullptr);
    EXPECT_EQ(Condition(), TWCC_SUCCESS);  // the id exists: no condition
    // Naming the carrier map outright gives up the fallback to the normal map that
    // FEEDMEDIA_CURRENT has, so here the id counts as unsupported.
    EXPECT_EQ(ds->findCapfromMultimap(ICAP_CONTRAST, Stream(3), FEEDMEDIA_CARRIERSHEET), nullptr);
    EXPECT_EQ(Condition(), TWCC_CAPUNSUPPORTED);

    EXPECT_TRUE(ds->isCarriersheetCapInstance(carrier[7]));
    EXPECT_FALSE(ds->isCarriersheetCapInstance(normal[7]));
    EXPECT_TRUE(ds->isCarriersheetCap(carrier[7]));
    EXPECT_FALSE(ds->isCarriersheetCap(normal[7]));
    EXPECT_FALSE(ds->isKvrtwainPassThruCaps(carrier[7]));
    EXPECT_TRUE(ds->isKvrtwainPassThruCaps(AddInt(ds->m_CapMap, CAP_DUPLEX, 0, 7, 1)));
}

// The resolution entries of the normal map point at containers owned by the
// internal map; erasing an entry and destroying the maps must not lose or
// double-delete them (the sanitizer build checks the latter).
TEST_F(StreamModelTest, EraseResolutionEntryAndDestroyContainers) {
    for (int s = 3; s <= 20; ++s) {
        auto* x = new CTWAINContainerFix32Range(ICAP_XRESOLUTION, 50, 600, 1, 300, Stream(s), 7, 0, kAllMsgs);
        auto* y = new CTWAINContainerFix32Range(ICAP_YRESOLUTION, 50, 600, 1, 300, Stream(s), 7, 0, kAllMsgs);
        // Internal ids follow the stream number: stream 3 gets 0xC000 and stream 20 gets 0xC011
        // for X, with the Y ids starting at 0xC200.
        ds->m_InternalCapMap[static_cast<TW_UINT16>(0xC000 + s - 3)] = x;
        ds->m_InternalCapMap[static_cast<TW_UINT16>(0xC200 + s - 3)] = y;
        ds->m_CapMap.emplace(ICAP_XRESOLUTION, x);
        ds->m_CapMap.emplace(ICAP_YRESOLUTION, y);
    }
    AddInt(ds->m_CarriersheetCapMap, ICAP_PIXELTYPE, 3, 7, 2);
    ds->m_DeviceSupportedCaps = new CTWAINContainerInt(0, TWTY_UINT16, TWON_ARRAY, TARGET_DEVICE, 7, 0, kAllMsgs);

    EXPECT_TRUE(ds->eraseResolutionCap(ICAP_XRESOLUTION, Stream(5)));
    EXPECT_EQ(ds->m_CapMap.count(ICAP_XRESOLUTION), 17u);
    EXPECT_EQ(ds->findCapfromMultimap(ICAP_XRESOLUTION, Stream(5), FEEDMEDIA_CURRENT), nullptr);
    EXPECT_FALSE(ds->eraseResolutionCap(ICAP_XRESOLUTION, Stream(5)));
    EXPECT_FALSE(ds->eraseResolutionCap(ICAP_ROTATION, Stream(5)));
    ds->setFeedmediaType(FEEDMEDIA_CARRIERSHEET);  // the carrier map lacks the id: the normal map is used
    EXPECT_TRUE(ds->eraseResolutionCap(ICAP_YRESOLUTION, Stream(20)));
    EXPECT_EQ(ds->m_CapMap.count(ICAP_YRESOLUTION), 17u);
    EXPECT_EQ(ds->m_InternalCapMap.size(), 36u);  // the containers stay

    ds->destroyCap();
    EXPECT_TRUE(ds->m_CapMap.empty());
    EXPECT_TRUE(ds->m_CarriersheetCapMap.empty());
    EXPECT_TRUE(ds->m_InternalCapMap.empty());
    EXPECT_EQ(ds->m_DeviceSupportedCaps, nullptr);
    EXPECT_EQ(ds->m_DeviceSupportedSizes, nullptr);
    ds->destroyCap();  // a second call finds nothing to delete
}

TEST_F(StreamModelTest, CurrentUnitsAndResolutions) {
    // The modes start at zero, so the current stream is 3, the one this X resolution belongs to.
    ds->m_CapMap.emplace(ICAP_XRESOLUTION,
                         new CTWAINContainerFix32Range(ICAP_XRESOLUTION, 50, 600, 1, 300, Stream(3), 7, 0, kAllMsgs));
    auto* units = AddInt(ds->m_CapMap, ICAP_UNITS, 0);
    units->AddItem(TWUN_INCHES, false);
    units->AddItem(TWUN_PIXELS, true);
    int u = -1;
    float x = 0, y = 0;
    // A missing Y resolution reports another condition than a missing units capability or X
    // resolution, which give TWCC_BUMMER further down.
    EXPECT_EQ(ds->getCurrentUnits(ICAP_UNITS, &u, &x, &y), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_OPERATIONERROR);  // no Y resolution

    // X is a range container and Y an enumeration, so the lookup has to read the current value
    // from both kinds.
    auto* yres = new CTWAINContainerFix32(ICAP_YRESOLUTION, TWON_ENUMERATION, Stream(3), 7, 0, kAllMsgs);
    yres->AddItem(200, false);
    yres->AddItem(400, true);
    ds->m_CapMap.emplace(ICAP_YRESOLUTION, yres);
    ASSERT_EQ(ds->getCurrentUnits(ICAP_UNITS, &u, &x, &y), TWRC_SUCCESS);
    EXPECT_EQ(u, TWUN_PIXELS);
    EXPECT_FLOAT_EQ(x, 300);
    EXPECT_FLOAT_EQ(y, 400);

    EXPECT_EQ(ds->getCurrentUnits(ICAP_EXT_FRAMESUNIT, &u, &x, &y), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BUMMER);  // no such units capability
    ds->m_ColorMode[0] = 1;                // stream 4 has no X resolution
    EXPECT_EQ(ds->getCurrentUnits(ICAP_UNITS, &u, &x, &y), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BUMMER);
}

TEST_F(StreamModelTest, BackgroundColorListByModel) {
    const struct {
        uint16_t modelId;
        // Models 40, 19 and 64 are of families 0, 4 and 7, whose background colour answers are
        // both, first and second. They become the lists {1, 2}, {1} and {2}.
        std::vector<TW_UINT32> values;
    } cases[] = {{40, {1, 2}}, {19, {1}}, {64, {2}}};
    for (const auto& c : cases) {
        ds->destroyCap();
        // The object owns its reference data, and the family is fixed when that is built. A new
        // model id therefore takes effect only through a new CRefdat, constructed after the id is
        // stored.
        delete ds->m_Refdat;
        CTWAINDS_Vondra::m_ScannerID = c.modelId;
        ds->m_Refdat = new CRefdat(ds.get());
        AddInt(ds->m_CapMap, ICAP_EXT_BACKGROUNDCOLORLIST, 1);  // not the device-wide one
        auto* list = AddInt(ds->m_CapMap, ICAP_EXT_BACKGROUNDCOLORLIST, 0);
        // 7 is in none of the expected lists, so it shows that old items are removed and that the
        // current value does not survive from before.
        list->AddItem(7, true);
        ASSERT_TRUE(ds->createBackgroundcolorlist()) << "model " << c.modelId;
        EXPECT_EQ(list->GetValueList(), c.values) << "model " << c.modelId;
        TW_UINT32 current = 0, def = 0;
        ASSERT_TRUE(list->GetCurrent(current));
        ASSERT_TRUE(list->GetDefault(def));
        EXPECT_EQ(current, 1 == c.values.size() ? c.values[0] : 1u);
        EXPECT_EQ(def, current);
    }

    ds->destroyCap();
    EXPECT_FALSE(ds->createBackgroundcolorlist());
    EXPECT_EQ(Condition(), TWCC_CAPUNSUPPORTED);
    // The id is found this time, but its container holds a bool and not a list of integers, so
    // building the list must still fail.
    ds->m_CapMap.emplace(ICAP_EXT_BACKGROUNDCOLORLIST,
                         new CTWAINContainerBool(ICAP_EXT_BACKGROUNDCOLORLIST, false, TARGET_DEVICE, 7, 0, kAllMsgs));
    EXPECT_FALSE(ds->createBackgroundcolorlist());
}

TEST_F(StreamModelTest, FramesSavedAndRestoredAroundAPreview) {
    CTWAINContainerFrame* frames[21] = {};
    for (int s = 3; s <= 20; ++s) {
        frames[s] = AddFrame(s);
        // Left and bottom carry the stream number, so a frame put back on the wrong stream would
        // show.
        ASSERT_TRUE(frames[s]->ReplaceWithFrame(FrameValue{float(s), 0, 1200, float(100 * s)}));
    }
    ASSERT_TRUE(ds->backupFramesForPreview());
    // Backup slots are numbered from 0, so slot 17 belongs to stream 20 and slot 0 to stream 3,
    // whose bottom is 100 * 3 = 300.
    EXPECT_FLOAT_EQ(ds->m_PreviewFrameBackup[17].left, 20);
    EXPECT_FLOAT_EQ(ds->m_PreviewFrameBackup[0].bottom, 300);

    for (int s = 3; s <= 20; ++s) ASSERT_TRUE(frames[s]->ReplaceWithFrame(FrameValue{0, 0, 50, 50}));
    ASSERT_TRUE(ds->restoreFramesForPreview());
    for (int s = 3; s <= 20; ++s) {
        FrameValue f;
        ASSERT_TRUE(frames[s]->GetCurrent(f));
        EXPECT_FLOAT_EQ(f.left, float(s));
        EXPECT_FLOAT_EQ(f.bottom, float(100 * s));
    }

    // A stream without a container, or a container that does not answer its current frame.
    ds->m_CapMap.erase(ds->m_CapMap.find(ICAP_FRAMES));  // stream 3's entry
    // Erasing drops only the map entry. The object can no longer reach the container, so it has to
    // be deleted here.
    delete frames[3];
    EXPECT_FALSE(ds->backupFramesForPreview());
    EXPECT_EQ(Condition(), TWCC_BUMMER);
    // Without bit 8, MSG_GETCURRENT, the container exists but refuses to give its current frame,
    // so the backup fails as if there were none.
    AddFrame(3, 1 | 4);  // MSG_GET and MSG_GETDEFAULT only
    EXPECT_FALSE(ds->backupFramesForPreview());
    EXPECT_EQ(Condition(), TWCC_BUMMER);
    ds->destroyCap();
    EXPECT_FALSE(ds->restoreFramesForPreview());
    EXPECT_EQ(Condition(), TWCC_BUMMER);
}

TEST_F(StreamModelTest, SetCurrentVStreamWritesTheModes) {
    // The id is split into set and pixel type and written to the sides that the individual mode
    // addresses: 0x8102 with mode 1 changes only the front, to set 2 and colour 2. Id 5 decodes to
    // set 2 and pixel type 5, which is stored as 2. Individual mode 3 writes neither side.
    const struct {
        int individual;
        TW_UINT16 id;
        int capset[2], colour[2];
    } cases[] = {
        {0, 0x8001, {1, 1}, {1, 1}}, {1, 0x8102, {2, 0}, {2, 0}}, {2, 2, {0, 0}, {0, 2}},
        {0, 0x0005, {2, 2}, {2, 2}}, {3, 0x8001, {0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        for (int s = 0; s < 2; ++s) ds->m_CapsetMode[s] = ds->m_ColorMode[s] = 0;
        ds->setIndividualMode(static_cast<INDIVIDUAL_MODE>(c.individual));
        // No ICAP_PIXELTYPE container can take the pixel type: false, the modes are written.
        EXPECT_FALSE(ds->setCurrentVStream(c.id));
        for (int s = 0; s < 2; ++s) {
            EXPECT_EQ(ds->m_CapsetMode[s], c.capset[s]) << std::hex << c.id << " side " << s;
            EXPECT_EQ(ds->m_ColorMode[s], c.colour[s]) << std::hex << c.id << " side " << s;
        }
    }
}

}  // namespace

}  // namespace stream_model_tests
