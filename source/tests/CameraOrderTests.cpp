// Camera order and stream exchange of a source opened on the simulated
// scanner through the real scanctl: CAP_CAMERAORDER derived from the enabled
// cameras, the settings window's stream numbering normalised, two streams'
// settings exchanged, and the largest resolution of the streams to scan.
#include "source/tests/RealStackSource.h"

#include <vector>

namespace {

using realstack::RealStackSource;

// Works on the flag and order tables of the source object directly. Flags run in blocks of six per
// capability set, three front then three back, and a flag's index is its image stream number minus
// 3, so index 2 is stream 5 and index 8 is stream 11.
class CameraOrder : public RealStackSource {
public:
    // Enables exactly the given virtual stream ids on the front side.
    void EnableFront(const std::vector<TW_UINT16>& ids) {
        // Clears both sides and all three sets first, so a camera left on by the opening or by an
        // earlier row cannot add itself to the order.
        for (int i = 0; i < 18; ++i) ds->m_CameraEnabled[i] = 0;
        for (TW_UINT16 id : ids) {
            CAPSET_MODE capset = CAPSET_MODE_0;
            int pixel = 0;
            CTWAINDS_Vondra::getCapsetPixeltype(id, &capset, &pixel);
            // Six flags per set with the front ones first: set 1 with pixel type 1 lands on index
            // 7. The back side would need 3 more, which is why this helper serves the front alone.
            ds->m_CameraEnabled[capset * 6 + pixel] = 1;
        }
    }
    std::vector<TW_UINT16> FrontOrder() {
        // Copies just the counted entries, since what lies behind the count is left over from
        // earlier orders. A count of zero gives an empty vector.
        return {ds->m_CameraOrder[0], ds->m_CameraOrder[0] + ds->m_CameraOrderCount[0]};
    }
    // The current brightness of one image stream.
    float Brightness(int stream) {
        CTWAINContainer* c = ds->findCapfromMultimap(ICAP_BRIGHTNESS, static_cast<TARGET_STREAM>(stream), FEEDMEDIA_NORMAL);
        // Stays in place when the container is missing or of another kind, so the comparison in
        // the test fails with a value no test sets instead of dereferencing null.
        float v = -999.0f;
        if (c && c->GetContainerKind() == CONTAINER_KIND_FIX32RANGE) static_cast<CTWAINContainerFix32Range*>(c)->GetCurrent(v);
        if (c && c->GetContainerKind() == CONTAINER_KIND_FIX32) static_cast<CTWAINContainerFix32*>(c)->GetCurrent(v);
        return v;
    }
    void SetBrightness(int stream, float v) {
        CTWAINContainer* c = ds->findCapfromMultimap(ICAP_BRIGHTNESS, static_cast<TARGET_STREAM>(stream), FEEDMEDIA_NORMAL);
        // A fatal assertion needs a void function and leaves only this helper; the calling test
        // runs on with the old brightness.
        ASSERT_NE(c, nullptr) << stream;
        // SetCurrent belongs to the concrete classes, hence the cast by kind. Whatever is not a
        // range is taken as a plain Fix32 container, so the helper suits capabilities held in one
        // of these two kinds.
        const bool ok = c->GetContainerKind() == CONTAINER_KIND_FIX32RANGE
                            ? static_cast<CTWAINContainerFix32Range*>(c)->SetCurrent(v)
                            : static_cast<CTWAINContainerFix32*>(c)->SetCurrent(v);
        ASSERT_TRUE(ok) << stream;
    }
};

TEST_F(CameraOrder, OrderFollowsTheEnabledCamerasAndTheOrderBefore) {
    const struct {
        const char* what;
        std::vector<TW_UINT16> enabled, before, after;
    } cases[] = {
        {"one camera of the second set, no order", {0x8001}, {}, {0x8001}},
        {"earlier order first, then the rest", {0x0000, 0x0002, 0x8001}, {0x0002, 0x0000}, {0x0002, 0x0000, 0x8001}},
        {"disabled cameras leave the order", {0x8002, 0x0001}, {0x0000, 0x8002}, {0x8002, 0x0001}},
    };
    // The third row traced: the order before is 0x0000, 0x8002 and the enabled cameras are 0x8002,
    // 0x0001. 0x0000 is dropped as disabled, 0x8002 keeps its place, and 0x0001 is appended
    // because it was not listed.
    for (const auto& c : cases) {
        Open();
        ds->m_MultiImageMode[0] = 2;
        ds->m_MultiImageMode[1] = 0;
        EnableFront(c.enabled);
        // Count and entries belong together: the count alone decides how much of the order table
        // is valid, so it is written for the empty order too.
        ds->m_CameraOrderCount[0] = static_cast<TW_UINT16>(c.before.size());
        for (size_t i = 0; i < c.before.size(); ++i) ds->m_CameraOrder[0][i] = c.before[i];
        // Deriving the order must leave the addressed side as it was, so the mode is noted before
        // the call and compared after it.
        const int32_t individual = ds->m_IndividualMode;
        EXPECT_EQ(ds->adjustCameraOrder(false), TWRC_SUCCESS) << c.what << " cc " << CTWAINDS_Vondra::getConditionCode();
        EXPECT_EQ(FrontOrder(), c.after) << c.what;
        EXPECT_EQ(ds->m_IndividualMode, individual) << c.what;
    }
}

TEST_F(CameraOrder, GuiNumberingPutsFirstUseOfAPixelTypeInTheFirstSet) {
    ds->m_MultiImageMode[0] = ds->m_MultiImageMode[1] = 0;  // numbering only: no settings move
    const TW_UINT16 before[3] = {0x8002, 0x0002, VSTREAM_NONE};
    // The shown list and the list in use start out equal on both sides, with the second-set colour
    // id ahead of the first-set one.
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 3; ++i) ds->m_VStream[side][i] = ds->m_UsedVStream[side][i] = before[i];
    EXPECT_EQ(ds->adjustCameraOrderForGUI(false), TWRC_SUCCESS);
    for (int side = 0; side < 2; ++side) {
        // Position 0 is the first use of colour, so it takes the first-set id 0x0002; the second
        // use becomes 0x8002. The empty slot behind them stays empty.
        EXPECT_EQ(ds->m_VStream[side][0], 0x0002) << side;
        EXPECT_EQ(ds->m_VStream[side][1], 0x8002) << side;
        EXPECT_EQ(ds->m_VStream[side][2], VSTREAM_NONE) << side;
    }
}

TEST_F(CameraOrder, PhysicalExchangeSwapsStreamSettingsAndListPositions) {
    ds->m_IndividualMode = INDIVIDUAL_FRONT;
    ds->m_MultiImageMode[0] = 2;
    SetBrightness(5, 10.0f);   // colour, first set, front
    SetBrightness(11, 40.0f);  // colour, second set, front
    const TW_UINT16 list[3] = {0x8002, 0x0002, 0x0001};
    for (int i = 0; i < 3; ++i) ds->m_VStream[0][i] = list[i];
    // Two things move together: streams 5 and 11 trade their brightness, and the two ids trade
    // places in the list, turning 0x8002, 0x0002, 0x0001 into 0x0002, 0x8002, 0x0001.
    ASSERT_TRUE(ds->exchangePStream(0x8002, 0x0002, 0, false));
    EXPECT_FLOAT_EQ(Brightness(5), 40.0f);
    EXPECT_FLOAT_EQ(Brightness(11), 10.0f);
    EXPECT_EQ(ds->m_VStream[0][0], 0x0002);
    EXPECT_EQ(ds->m_VStream[0][1], 0x8002);
    EXPECT_EQ(ds->m_VStream[0][2], 0x0001);

    // A first id that is not listed gives its partner no position.
    ASSERT_TRUE(ds->exchangePStream(0x8100, 0x0001, 0, false));
    EXPECT_EQ(ds->m_VStream[0][2], 0x0001);
    EXPECT_EQ(ds->m_VStream[0][0], 0x0002);

    // With multi-image output off the settings stay where they are.
    ds->m_MultiImageMode[0] = 0;
    // The list still changes, so position 0 becomes 0x8002 again, while stream 5 keeps the 40 it
    // got from the first exchange.
    ASSERT_TRUE(ds->exchangePStream(0x0002, 0x8002, 0, false));
    EXPECT_FLOAT_EQ(Brightness(5), 40.0f);
    EXPECT_EQ(ds->m_VStream[0][0], 0x8002);
}

TEST_F(CameraOrder, VirtualExchangeSwapsBothSidesInBothMode) {
    ds->m_IndividualMode = INDIVIDUAL_BOTH;
    ds->m_SettingMode = SETTING_FRONT;
    // Four different values, so a swap that crossed from one side to the other would show: 5 pairs
    // with 11 on the front, 8 with 14 on the back.
    SetBrightness(5, 10.0f);
    SetBrightness(11, 40.0f);
    SetBrightness(8, 20.0f);   // back, first set
    SetBrightness(14, 30.0f);  // back, second set
    for (int side = 0; side < 2; ++side) {
        const TW_UINT16 v[3] = {0x0002, 0x8002, VSTREAM_NONE};
        for (int i = 0; i < 3; ++i) ds->m_VStream[side][i] = ds->m_UsedVStream[side][i] = v[i];
    }
    // The arguments are list positions counted from 1, not stream ids. Both sides follow although
    // the setting mode names the front, because the individual mode is both.
    ASSERT_TRUE(ds->exchangeVStream(1, 2));
    EXPECT_FLOAT_EQ(Brightness(5), 40.0f);
    EXPECT_FLOAT_EQ(Brightness(11), 10.0f);
    EXPECT_FLOAT_EQ(Brightness(8), 30.0f);
    EXPECT_FLOAT_EQ(Brightness(14), 20.0f);
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(ds->m_VStream[side][0], 0x8002) << side;
        EXPECT_EQ(ds->m_UsedVStream[side][0], 0x8002) << side;
        EXPECT_EQ(ds->m_UsedVStream[side][1], 0x0002) << side;
    }
    // Position 0 lies before the first entry and is refused.
    EXPECT_FALSE(ds->exchangeVStream(0, 2));
}

TEST_F(CameraOrder, MaxResolutionOfTheStreamsToScan) {
    // Front: single image with only the colour camera (stream 5); back:
    // colour by length with grey first (stream 7) and colour from the second
    // capability set (14).
    for (int i = 0; i < 18; ++i) ds->m_CameraEnabled[i] = 0;
    ds->m_CameraEnabled[2] = 1;
    ds->m_MultiImageMode[0] = 0;
    ds->m_MultiImageMode[1] = 7;
    // The entries count within the back side: 1 is grey of the first set, 6 + 1 = stream 7, and 2
    // is the colour entry that leads to stream 14.
    ds->m_ColorByLengthStreams[1][0] = 1;
    ds->m_ColorByLengthStreams[1][1] = 2;
    const struct {
        int stream;
        float dpi;
    } resolutions[] = {{5, 300.0f}, {7, 200.0f}, {14, 400.0f}, {3, 600.0f}};
    // Stream 3 gets the highest value, 600, but is not to be scanned. It would win if the search
    // went over every stream instead of the selected ones.
    for (const auto& r : resolutions) {
        CTWAINContainer* c = ds->findCapfromMultimap(ICAP_YRESOLUTION, static_cast<TARGET_STREAM>(r.stream), FEEDMEDIA_NORMAL);
        ASSERT_NE(c, nullptr) << r.stream;
        ASSERT_TRUE(c->GetContainerKind() == CONTAINER_KIND_FIX32RANGE
                        ? static_cast<CTWAINContainerFix32Range*>(c)->SetCurrent(r.dpi)
                        : static_cast<CTWAINContainerFix32*>(c)->SetCurrent(r.dpi))
            << r.stream;
    }
    const struct {
        int32_t settingMode;
        float expected;
    } cases[] = {{SETTING_BOTH, 400.0f}, {SETTING_FRONT, 300.0f}, {SETTING_BACK, 400.0f}};
    // Both sides give the largest of 300, 200 and 400; the front alone has just stream 5 with 300;
    // the back takes 400 from stream 14 over 200 from stream 7.
    for (const auto& c : cases) {
        ds->m_SettingMode = c.settingMode;
        // Starts below any resolution, so a call that reports success without writing a result
        // fails the comparison.
        float best = -1.0f;
        ASSERT_EQ(ds->getMaxResolution(&best), TWRC_SUCCESS) << c.settingMode;
        EXPECT_FLOAT_EQ(best, c.expected) << c.settingMode;
    }
}

}  // namespace
