// Multi-stream set and reset: how a value set or reset on one container
// reaches the other side, the other streams, the mirror stream, the
// unsupported siblings and the carrier-sheet twins.
#include "source/caps/CapabilityContainer.h"
#include "source/caps/CapabilityContainerRange.h"
#include "source/caps/tests/TwainBytes.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"

#include <gtest/gtest.h>

#include <memory>

namespace multi_stream_tests {

namespace {

constexpr TW_UINT32 kAllMsgs = 31;
constexpr TW_UINT16 kStreamCap = ICAP_CONTRAST;  // any per-stream integer capability
// The tests count streams as plain integers from 3 to 20. The cast is needed because an int does
// not convert to an enumeration by itself.
constexpr TARGET_STREAM Stream(int s) { return static_cast<TARGET_STREAM>(s); }

using CapMap = std::multimap<TW_UINT16, CTWAINContainer*>;

// A TW_ONEVALUE handle that frees itself.
struct OneValue {
    // Builds the memory block of a one-value container: a 16-bit item type followed by a 32-bit
    // item. The object must outlive the call that uses cap and must not be copied, since each copy
    // would free the same handle.
    OneValue(TW_UINT16 capId, TW_UINT16 itemType, TW_UINT32 item) {
        cap.Cap = capId;
        cap.ConType = TWON_ONEVALUE;
        cap.hContainer = capstest::MakeHandle(capstest::Bytes().u16(itemType).u32(item));
    }
    ~OneValue() { _DSM_Free(cap.hContainer); }
    TW_CAPABILITY cap{};
};

class MultiStreamTest : public ::testing::Test {
protected:
    // The scanner id is static and has to be in place before the constructor runs. The condition
    // code is static too and is cleared so that no earlier test shows through.
    void SetUp() override {
        CTWAINDS_Vondra::m_ScannerID = 40;
        ds = std::make_unique<CTWAINDS_Vondra>(TW_IDENTITY{});
        CTWAINDS_Vondra::setConditionCode(0);
    }

    // An integer enumeration 0..9 (current 0) in each stream, in the given map.
    std::vector<CTWAINContainerInt*> IntPerStream(CapMap& map, TW_UINT16 id, TW_UINT16 flags = 0,
                                                  TW_UINT16 pixelMask = 7) {
        // The vector is indexed by the stream number itself, so it has 21 places and the first
        // three stay null.
        std::vector<CTWAINContainerInt*> out(21, nullptr);
        for (int s = 3; s <= 20; ++s) {
            auto* c = new CTWAINContainerInt(id, TWTY_UINT16, TWON_ENUMERATION, Stream(s), pixelMask, flags, kAllMsgs);
            for (TW_UINT32 v = 0; v < 10; ++v) c->AddItem(v, v == 0);
            // All eighteen containers share one id as key. The multimap allows this, and the
            // stream inside each container tells them apart.
            map.emplace(id, c);
            out[s] = c;
        }
        return out;
    }
    static TW_UINT32 Current(CTWAINContainerInt* c) {
        // 0xFFFF is not among the values 0 to 9, so a failed GetCurrent is not mistaken for a
        // match in StreamsWith.
        TW_UINT32 v = 0xFFFF;
        c->GetCurrent(v);
        return v;
    }
    // The streams whose container holds value.
    static std::vector<int> StreamsWith(const std::vector<CTWAINContainerInt*>& cs, TW_UINT32 value) {
        std::vector<int> out;
        // The order is ascending, so results can be compared directly with literal lists. Null
        // entries, such as a stream that a test removed, are skipped.
        for (int s = 3; s <= 20; ++s)
            if (cs[s] && Current(cs[s]) == value) out.push_back(s);
        return out;
    }
    // An individual mode of 0 spreads over both sides, 1 over the front and 2 over the back. With
    // a multi-image mode of 2 a set goes to single streams, where setting mode 2 addresses the
    // front and 1 the back. The multi-image value is stored for both array entries alike.
    void Modes(int individual, int setting, int multiImage = 0) {
        ds->m_IndividualMode = individual;
        ds->m_SettingMode = setting;
        ds->m_MultiImageMode[0] = ds->m_MultiImageMode[1] = multiImage;
    }
    // Wraps the value as a 16-bit item for the container's own id and runs the whole multi-stream
    // set. The condition code comes back in cc, the return code as the result.
    TW_UINT16 Set(CTWAINContainer* c, TW_UINT32 value, short& cc, int mode = CALLMODE_APPLICATION) {
        OneValue one(c->GetCapId(), TWTY_UINT16, value);
        return ds->MultiStreamCapSet(c, &one.cap, cc, mode);
    }

    std::unique_ptr<CTWAINDS_Vondra> ds;
};

const std::vector<int> kAll = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
// Streams come in groups of six: three front streams, then three back ones, in the order bitonal,
// grey, colour. The mirror of a front stream is therefore its number plus 3, as with 4 and 7, and
// the next group starts 6 higher.
const std::vector<int> kFront = {3, 4, 5, 9, 10, 11, 15, 16, 17};
const std::vector<int> kBack = {6, 7, 8, 12, 13, 14, 18, 19, 20};

TEST_F(MultiStreamTest, SetReachesTheStreamsTheModesSelect) {
    const struct {
        const char* what;
        TW_UINT16 id;
        // ownStream is the stream whose container receives the set. It need not be the first of
        // its side: 4 and 12 spread over their whole side as well.
        int individual, setting, multiImage, ownStream;
        std::vector<int> changed;
    } cases[] = {
        {"both sides", kStreamCap, 0, 2, 0, 3, kAll},
        {"front only", kStreamCap, 1, 2, 0, 4, kFront},
        {"back only", kStreamCap, 2, 2, 0, 12, kBack},
        {"bit depth stays", ICAP_BITDEPTH, 0, 2, 0, 3, {3}},
        // multi-image: own stream and its mirror on the back (capset 0, bitonal)
        {"multi-image mirror to back", kStreamCap, 0, 2, 2, 3, {3, 6}},
        // setting mode 1 addresses the back; its mirror is the front stream
        {"multi-image mirror to front", kStreamCap, 0, 1, 2, 6, {3, 6}},
        {"multi-image individual", kStreamCap, 1, 2, 2, 3, {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's containers must go first. The multimap would otherwise keep two
        // containers for the same id and stream, and the set could reach the old ones.
        ds->destroyCap();
        auto cs = IntPerStream(ds->m_CapMap, c.id);
        Modes(c.individual, c.setting, c.multiImage);
        short cc = 0;
        // The containers start at 0, so any stream holding 7 afterwards was reached by this set.
        EXPECT_EQ(Set(cs[c.ownStream], 7, cc), TWRC_SUCCESS);
        EXPECT_EQ(StreamsWith(cs, 7), c.changed);
    }
}

TEST_F(MultiStreamTest, MultiImageReachesUnsupportedSiblingsAndCarrierTwin) {
    // Colour-only capability: the bitonal and grey streams keep unsupported containers.
    std::vector<CTWAINContainerInt*> cs(21, nullptr);
    for (int s = 3; s <= 20; ++s) {
        // Pixel mask 4 limits the capability to colour, which leaves two streams of each group of
        // three unsupported.
        cs[s] = new CTWAINContainerInt(kStreamCap, TWTY_UINT16, TWON_ENUMERATION, Stream(s), 4,
                                       CONTAINER_FLAG_CARRIERSHEET, kAllMsgs);
        for (TW_UINT32 v = 0; v < 10; ++v) cs[s]->AddItem(v, v == 0);
        ds->m_CapMap.emplace(kStreamCap, cs[s]);
    }
    auto carrier = IntPerStream(ds->m_CarriersheetCapMap, kStreamCap, CONTAINER_FLAG_CARRIERSHEET, 4);
    Modes(0, 2, 2);
    // The colour mode selects the addressed stream within its group of three. RGB picks the third,
    // which is 5 on the front and 8 on the back.
    ds->m_ColorMode[0] = ds->m_ColorMode[1] = COLOR_MODE_RGB;  // current stream 5
    short cc = 0;
    // Of the colour streams only 5 and its mirror 8 may change, while 11, 14, 17 and 20 keep 0.
    // The unsupported streams of both sides follow in all three groups: 3, 4, 9, 10, 15, 16 on the
    // front and 6, 7, 12, 13, 18, 19 on the back.
    ASSERT_EQ(Set(cs[5], 6, cc), TWRC_SUCCESS) << cc;
    // own colour stream 5, the front's unsupported bitonal/grey streams, the
    // mirror 8 and the back's unsupported streams
    EXPECT_EQ(StreamsWith(cs, 6), (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 15, 16, 18, 19}));
    // the carrier twin of stream 5 and the carrier front's unsupported streams
    EXPECT_EQ(StreamsWith(carrier, 6), (std::vector<int>{3, 4, 5, 9, 10, 15, 16}));
    // The set also visits the carrier map and the other side, yet the medium and the individual
    // mode must read afterwards as they did before. Later sets depend on both.
    EXPECT_EQ(ds->m_FeedmediaType, 0);
    EXPECT_EQ(ds->m_IndividualMode, 0);
}

TEST_F(MultiStreamTest, CarrierPassReachesCarrierFrontStreamsAndRestoresMedium) {
    auto cs = IntPerStream(ds->m_CapMap, kStreamCap, CONTAINER_FLAG_CARRIERSHEET);
    // The twins live in a map of their own under the same id and stream numbers, so the two
    // vectors can be compared stream by stream.
    auto carrier = IntPerStream(ds->m_CarriersheetCapMap, kStreamCap, CONTAINER_FLAG_CARRIERSHEET);
    Modes(0, 2);
    short cc = 0;
    ASSERT_EQ(Set(cs[3], 5, cc), TWRC_SUCCESS);
    EXPECT_EQ(StreamsWith(cs, 5), kAll);
    // the own stream number is skipped in the carrier pass as well
    EXPECT_EQ(StreamsWith(carrier, 5), (std::vector<int>{4, 5, 9, 10, 11, 15, 16, 17}));
    EXPECT_EQ(ds->m_FeedmediaType, 0);

    // On the carrier sheet a carrier-map container spreads over the carrier front only.
    ds->m_FeedmediaType = FEEDMEDIA_CARRIERSHEET;
    // 8 differs from the 5 left by the first half, so only streams reached by this second set are
    // counted. Stream 3 is in the result this time because its carrier container is the one being
    // set.
    ASSERT_EQ(Set(carrier[3], 8, cc), TWRC_SUCCESS);
    EXPECT_EQ(StreamsWith(carrier, 8), kFront);
    EXPECT_TRUE(StreamsWith(cs, 8).empty());
    EXPECT_EQ(ds->m_FeedmediaType, FEEDMEDIA_CARRIERSHEET);
}

TEST_F(MultiStreamTest, RefusedValueChangesNothing) {
    auto cs = IntPerStream(ds->m_CapMap, kStreamCap);
    Modes(0, 2);
    short cc = 0;
    // The own container is set first and its refusal ends the call, so none of the other streams
    // is tried.
    EXPECT_EQ(Set(cs[3], 42, cc), TWRC_FAILURE);  // not in the list
    EXPECT_EQ(cc, TWCC_BADVALUE);
    EXPECT_EQ(StreamsWith(cs, 0), kAll);
}

TEST_F(MultiStreamTest, MissingStreamFailsAndKeepsWhatWasSet) {
    auto cs = IntPerStream(ds->m_CapMap, kStreamCap);
    for (auto it = ds->m_CapMap.begin(); it != ds->m_CapMap.end(); ++it) {
        // Eighteen entries share the key, so the one to remove is found by its pointer. The loop
        // must stop right after the erase because the iterator is no longer valid.
        if (it->second == cs[10]) {
            delete it->second;
            ds->m_CapMap.erase(it);
            break;
        }
    }
    // The container is gone, and the null entry keeps StreamsWith from touching it.
    cs[10] = nullptr;
    Modes(0, 2);
    short cc = 0;
    // The spread goes through the streams in ascending order and does not undo its work: 3 to 9
    // keep the new value, while 11 to 20 are never reached.
    EXPECT_EQ(Set(cs[3], 4, cc), TWRC_FAILURE);
    EXPECT_EQ(cc, TWCC_BUMMER);
    EXPECT_EQ(StreamsWith(cs, 4), (std::vector<int>{3, 4, 5, 6, 7, 8, 9}));  // the spread stopped at 10
}

TEST_F(MultiStreamTest, SideCapabilityReachesTheOtherSideOnlyForBothSides) {
    // These two containers each stand for a whole side instead of a single stream, so a spread has
    // at most one other container to reach.
    auto* front = new CTWAINContainerInt(kStreamCap, TWTY_UINT16, TWON_ENUMERATION, TARGET_FRONT, 7, 0, kAllMsgs);
    auto* back = new CTWAINContainerInt(kStreamCap, TWTY_UINT16, TWON_ENUMERATION, TARGET_BACK, 7, 0, kAllMsgs);
    for (auto* c : {front, back}) {
        for (TW_UINT32 v = 0; v < 4; ++v) c->AddItem(v, v == 0);
        ds->m_CapMap.emplace(kStreamCap, c);
    }
    short cc = 0;
    Modes(1, 2);
    // Individual mode 1 confines the set to the front, so the back keeps its initial 0.
    EXPECT_EQ(Set(front, 2, cc), TWRC_SUCCESS);
    EXPECT_EQ(Current(back), 0u);
    Modes(0, 2);
    // With both sides selected the copy works in either direction, here from back to front.
    EXPECT_EQ(Set(back, 3, cc), TWRC_SUCCESS);
    EXPECT_EQ(Current(front), 3u);
}

TEST_F(MultiStreamTest, CheckStatusOfTheOwnSetSurvivesACleanSpread) {
    std::vector<CTWAINContainerIntRange*> cs(21, nullptr);
    for (int s = 3; s <= 20; ++s) {
        const TW_INT32 step = s == 3 ? 10 : 1;  // only the own container rounds
        cs[s] = new CTWAINContainerIntRange(kStreamCap, TWTY_INT16, 0, 100, step, 0, Stream(s), 7, 0, kAllMsgs);
        ds->m_CapMap.emplace(kStreamCap, cs[s]);
    }
    Modes(0, 2);
    short cc = 0;
    OneValue one(kStreamCap, TWTY_INT16, 15);
    // The own container has step 10 and rounds 15 down to 10, which gives the check status. The
    // other streams have step 1 and accept 15 exactly. Their plain success must not overwrite the
    // status of the own set.
    EXPECT_EQ(ds->MultiStreamCapSet(cs[3], &one.cap, cc, CALLMODE_APPLICATION), TWRC_CHECKSTATUS);
    TW_INT32 v = 0;
    cs[3]->GetCurrent(v);
    EXPECT_EQ(v, 10);
    // The other streams receive the requested 15, not the 10 to which the own container rounded
    // it.
    cs[20]->GetCurrent(v);
    EXPECT_EQ(v, 15);
}

TEST_F(MultiStreamTest, ResolutionIsCopiedWholeIntoTheOtherStreams) {
    std::vector<CTWAINContainerFix32*> cs(21, nullptr);
    for (int s = 3; s <= 20; ++s) {
        cs[s] = new CTWAINContainerFix32(ICAP_XRESOLUTION, TWON_ENUMERATION, Stream(s), 7, 0, kAllMsgs);
        cs[s]->AddItem(100.0f, true);
        ds->m_CapMap.emplace(ICAP_XRESOLUTION, cs[s]);
    }
    // The own stream offers more values than the others.
    cs[3]->AddItem(200.0f, false);
    cs[3]->AddItem(300.0f, false);
    Modes(0, 2);
    short cc = 0;
    OneValue one(ICAP_XRESOLUTION, TWTY_FIX32, 300u);  // Whole 300, Frac 0
    // Streams 4 to 20 offer only 100, so setting 300 as a mere current value would be refused
    // there. It works because the own stream's whole list replaces theirs, which the size of 3
    // confirms.
    ASSERT_EQ(ds->MultiStreamCapSet(cs[3], &one.cap, cc, CALLMODE_APPLICATION), TWRC_SUCCESS) << cc;
    for (int s = 4; s <= 20; ++s) {
        float v = 0;
        EXPECT_TRUE(cs[s]->GetCurrent(v));
        EXPECT_EQ(v, 300.0f) << s;
        EXPECT_EQ(cs[s]->GetValueList().size(), 3u) << s;
    }
}

TEST_F(MultiStreamTest, EnablingACameraNeedsADuplexFeederDisablingAlwaysSpreads) {
    std::vector<CTWAINContainerBool*> cams(21, nullptr);
    for (int s = 3; s <= 20; ++s) {
        cams[s] = new CTWAINContainerBool(CAP_CAMERAENABLED, true, Stream(s), 7, 0, kAllMsgs);
        // Every camera starts disabled, so the streams listed by enabled() are those that a set
        // switched on and none has switched off since.
        cams[s]->AddItem(false, true);
        cams[s]->AddItem(true, false);
        ds->m_CapMap.emplace(CAP_CAMERAENABLED, cams[s]);
    }
    auto* feeder = new CTWAINContainerBool(CAP_FEEDERENABLED, true, TARGET_DEVICE, 7, 0, kAllMsgs);
    feeder->AddItem(true, true);
    ds->m_CapMap.emplace(CAP_FEEDERENABLED, feeder);
    // This list stands for the capabilities the device reports. CAP_DUPLEX is added and removed
    // below to change the outcome without rebuilding the source.
    auto* supported = new CTWAINContainerInt(CAP_SUPPORTEDCAPS, TWTY_UINT16, TWON_ARRAY, TARGET_DEVICE, 7, 0, kAllMsgs);
    supported->AddItem(CAP_FEEDERENABLED, false);
    ds->m_DeviceSupportedCaps = supported;
    Modes(0, 2);
    auto enabled = [&] {
        std::vector<int> out;
        for (int s = 3; s <= 20; ++s) {
            bool v = false;
            // The value counts only when it could be read, so an unreadable camera is taken as
            // disabled.
            if (cams[s]->GetCurrent(v) && v) out.push_back(s);
        }
        return out;
    };
    short cc = 0;
    OneValue on(CAP_CAMERAENABLED, TWTY_BOOL, 1);
    ASSERT_EQ(ds->MultiStreamCapSet(cams[3], &on.cap, cc, CALLMODE_APPLICATION), TWRC_SUCCESS);
    EXPECT_EQ(enabled(), (std::vector<int>{3}));  // no CAP_DUPLEX: the own stream only

    supported->AddItem(CAP_DUPLEX, false);
    ds->m_ColorMode[0] = ds->m_ColorMode[1] = COLOR_MODE_GRAY;  // the addressed stream is 4, its mirror 7
    // Stream 3 is still enabled from the first set and is not addressed here, so it appears in the
    // result beside 4 and 7.
    ASSERT_EQ(ds->MultiStreamCapSet(cams[4], &on.cap, cc, CALLMODE_APPLICATION), TWRC_SUCCESS);
    EXPECT_EQ(enabled(), (std::vector<int>{3, 4, 7}));  // duplex: the mirror stream follows

    supported->RemoveItem(CAP_DUPLEX);
    OneValue off(CAP_CAMERAENABLED, TWTY_BOOL, 0);
    // Stream 4 and its mirror 7 are switched off together. Stream 3 stays enabled because grey
    // mode does not address it.
    ASSERT_EQ(ds->MultiStreamCapSet(cams[4], &off.cap, cc, CALLMODE_APPLICATION), TWRC_SUCCESS);
    EXPECT_EQ(enabled(), (std::vector<int>{3}));  // disabling spreads without duplex

    // Without a readable CAP_FEEDERENABLED the camera cannot be set.
    ds->m_CapMap.erase(CAP_FEEDERENABLED);
    // The entry is already out of the map, so the test frees the container itself.
    delete feeder;
    EXPECT_EQ(ds->MultiStreamCapSet(cams[3], &off.cap, cc, CALLMODE_APPLICATION), TWRC_FAILURE);
    EXPECT_EQ(cc, TWCC_BUMMER);
    // The setter for a bare current value follows the same feeder rule as the set with a
    // capability record.
    EXPECT_FALSE(ds->MultiStreamIntCapSetCurrent(cams[3], 0, CALLMODE_APPLICATION));
}

TEST_F(MultiStreamTest, ResetRestoresEveryStreamThatShares) {
    auto cs = IntPerStream(ds->m_CapMap, kStreamCap, CONTAINER_FLAG_CARRIERSHEET);
    auto carrier = IntPerStream(ds->m_CarriersheetCapMap, kStreamCap, CONTAINER_FLAG_CARRIERSHEET);
    Modes(0, 2);
    short cc = 0;
    // This set reaches the whole normal map but in the carrier map only the front streams other
    // than 3, so the reset has changed values to restore in both.
    ASSERT_EQ(Set(cs[3], 9, cc), TWRC_SUCCESS);
    ASSERT_TRUE(ds->MultiStreamCapReset(cs[3], nullptr, CALLMODE_APPLICATION));
    EXPECT_EQ(StreamsWith(cs, 0), kAll);
    EXPECT_EQ(StreamsWith(carrier, 0), kAll);  // stream 3's twin was never set

    // MSG_RESETALL walks both maps.
    for (int s = 3; s <= 20; ++s) {
        // Each container is changed directly, without a spread. That includes the carrier back
        // streams, which the set above did not reach.
        cs[s]->SetCurrent(2);
        carrier[s]->SetCurrent(2);
    }
    // The reset starts from stream 7 to show that one container of any stream is enough to reach
    // all those with its id.
    ASSERT_TRUE(ds->AllStreamCapReset(cs[7]));
    EXPECT_EQ(StreamsWith(cs, 0), kAll);
    EXPECT_EQ(StreamsWith(carrier, 0), kAll);
}

TEST_F(MultiStreamTest, PassThroughResetAllAnswersByCapability) {
    // The pass-through flag sends the reset to scanctl instead of the container. Both resets fail
    // there, yet CAP_PRINTERMODE is answered as a success and CAP_FEEDERENABLED as a failure.
    auto* mode = new CTWAINContainerInt(CAP_PRINTERMODE, TWTY_UINT16, TWON_ENUMERATION, TARGET_DEVICE, 7,
                                        CONTAINER_FLAG_PASSTHRU, kAllMsgs);
    auto* other = new CTWAINContainerInt(CAP_FEEDERENABLED, TWTY_UINT16, TWON_ENUMERATION, TARGET_DEVICE, 7,
                                         CONTAINER_FLAG_PASSTHRU, kAllMsgs);
    ds->m_CapMap.emplace(CAP_PRINTERMODE, mode);
    ds->m_CapMap.emplace(CAP_FEEDERENABLED, other);
    // scanctl is not reachable here, so every reset it is asked for fails.
    EXPECT_TRUE(ds->AllStreamCapReset(mode));
    // Clearing the code ensures that TWCC_BUMMER below comes from the second reset and not from
    // the first.
    CTWAINDS_Vondra::setConditionCode(0);
    EXPECT_FALSE(ds->AllStreamCapReset(other));
    EXPECT_EQ(CTWAINDS_Vondra::getConditionCode(), TWCC_BUMMER);

    // A pass-through reset without a capability record fails with condition 1.
    CTWAINDS_Vondra::setConditionCode(0);
    EXPECT_FALSE(ds->MultiStreamCapResetCore(other, nullptr, CALLMODE_APPLICATION, true));
    EXPECT_EQ(CTWAINDS_Vondra::getConditionCode(), TWCC_BUMMER);

    // An id with no container at all.
    auto* stray = new CTWAINContainerInt(0x9999, TWTY_UINT16, TWON_ENUMERATION, TARGET_DEVICE, 7, 0, kAllMsgs);
    EXPECT_FALSE(ds->AllStreamCapReset(stray));
    EXPECT_EQ(CTWAINDS_Vondra::getConditionCode(), TWCC_CAPUNSUPPORTED);
    // The container was never put into a map, so the test has to free it.
    delete stray;
}

TEST_F(MultiStreamTest, CurrentValueSettersSpreadByKind) {
    auto ints = IntPerStream(ds->m_CapMap, kStreamCap);
    std::vector<CTWAINContainerFix32Range*> floats(21, nullptr);
    std::vector<CTWAINContainerString*> texts(21, nullptr);
    for (int s = 3; s <= 20; ++s) {
        // The three kinds use different ids, so each setter spreads among containers of its own
        // kind.
        floats[s] = new CTWAINContainerFix32Range(ICAP_BRIGHTNESS, -1000, 1000, 1, 0, Stream(s), 7, 0, kAllMsgs);
        ds->m_CapMap.emplace(ICAP_BRIGHTNESS, floats[s]);
        texts[s] = new CTWAINContainerString(CAP_AUTHOR, TWTY_STR128, TWON_ENUMERATION, Stream(s), 7, 0, kAllMsgs);
        texts[s]->AddItem("a", true);
        texts[s]->AddItem("b", false);
        ds->m_CapMap.emplace(CAP_AUTHOR, texts[s]);
    }
    Modes(1, 2);
    EXPECT_TRUE(ds->MultiStreamIntCapSetCurrent(ints[3], 5, CALLMODE_SOURCE));
    EXPECT_EQ(StreamsWith(ints, 5), kFront);
    // The integer setter checks the kind of container and refuses the Fix32 range without changing
    // it, so the floats still hold 0 when their own test starts.
    EXPECT_FALSE(ds->MultiStreamIntCapSetCurrent(floats[3], 5, CALLMODE_SOURCE));  // wrong kind

    Modes(0, 2);
    // Both calls start from stream 9 and not from the first one. The spread covers lower stream
    // numbers as well as higher ones.
    EXPECT_TRUE(ds->MultiStreamFloatCapSetCurrent(floats[9], 250.0f));
    EXPECT_TRUE(ds->MultiStreamStringCapSetCurrent(texts[9], "b"));
    for (int s = 3; s <= 20; ++s) {
        float f = 0;
        floats[s]->GetCurrent(f);
        EXPECT_EQ(f, 250.0f) << s;
        std::string t;
        texts[s]->GetCurrent(t);
        EXPECT_EQ(t, "b") << s;
    }
    EXPECT_FALSE(ds->MultiStreamStringCapSetCurrent(texts[9], "zzz"));  // not offered
}

TEST_F(MultiStreamTest, FrameSetFollowsTheFrameMode) {
    std::vector<CTWAINContainerFrame*> frames(21, nullptr);
    for (int s = 3; s <= 20; ++s) {
        frames[s] = new CTWAINContainerFrame(ICAP_FRAMES, TWON_ENUMERATION, Stream(s), 7, 0, kAllMsgs);
        frames[s]->AddItem(0, 0, 100, 100, true);
        ds->m_CapMap.emplace(ICAP_FRAMES, frames[s]);
    }
    // Frames are told apart by their right edge alone. All start at 100, and each set uses a new
    // value, 500 and then 600.
    auto withRight = [&](float right) {
        std::vector<int> out;
        for (int s = 3; s <= 20; ++s) {
            FrameValue f;
            if (frames[s]->GetCurrent(f) && f.right == right) out.push_back(s);
        }
        return out;
    };
    Modes(1, 2);
    ds->m_FrameMode = 0;  // one frame for both sides, whatever the individual mode
    ASSERT_TRUE(ds->MultiStreamFrameCapSet(frames[3], 0, 0, 500, 700));
    EXPECT_EQ(withRight(500), kAll);

    ds->m_FrameMode = 1;  // per side
    // The same individual mode 1 that was ignored above now counts, so only the nine front streams
    // take the new frame.
    ASSERT_TRUE(ds->MultiStreamFrameCapSet(frames[4], 0, 0, 600, 700));
    EXPECT_EQ(withRight(600), kFront);

    // Only a frame container takes a frame.
    auto* notFrame = new CTWAINContainerInt(ICAP_FRAMES, TWTY_UINT16, TWON_ENUMERATION, Stream(3), 7, 0, kAllMsgs);
    // The id is ICAP_FRAMES, so the refusal rests on the type of the container and not on its id.
    // It is in no map and is deleted by the test.
    EXPECT_FALSE(ds->MultiStreamFrameCapSet(notFrame, 0, 0, 1, 1));
    delete notFrame;
}

TEST_F(MultiStreamTest, FrameUnitsComeFromEachStream) {
    auto* units = new CTWAINContainerInt(ICAP_UNITS, TWTY_UINT16, TWON_ENUMERATION, TARGET_DEVICE, 7, 0, kAllMsgs);
    units->AddItem(TWUN_INCHES, false);
    // Centimetres are made current although inches come first in the list, so the expected unit
    // cannot be mistaken for the first item.
    units->AddItem(TWUN_CENTIMETERS, true);
    ds->m_CapMap.emplace(ICAP_UNITS, units);
    std::vector<CTWAINContainerFrame*> frames(21, nullptr);
    for (int s = 3; s <= 20; ++s) {
        frames[s] = new CTWAINContainerFrame(ICAP_FRAMES, TWON_ENUMERATION, Stream(s), 7, 0, kAllMsgs);
        ds->m_CapMap.emplace(ICAP_FRAMES, frames[s]);
        for (TW_UINT16 id : {ICAP_XRESOLUTION, ICAP_YRESOLUTION}) {
            // Each stream gets its own pair of resolutions, for example 120 and 240 for stream 12.
            // A value taken from another stream, or X and Y exchanged, would therefore show up.
            const float dpi = static_cast<float>(id == ICAP_XRESOLUTION ? s * 10 : s * 20);
            ds->m_CapMap.emplace(id, new CTWAINContainerFix32Range(id, 50, 600, 1, dpi, Stream(s), 7, 0, kAllMsgs));
        }
    }
    ASSERT_TRUE(ds->MultiStreamFrameCapSetCurrentUnits());
    for (int s = 3; s <= 20; ++s) {
        TW_UINT32 u = 0;
        float x = 0, y = 0;
        frames[s]->GetUnitInfo(u, x, y);
        EXPECT_EQ(u, TWUN_CENTIMETERS);
        EXPECT_EQ(x, s * 10.0f);
        EXPECT_EQ(y, s * 20.0f);
    }
    // A stream without its resolution fails.
    for (auto it = ds->m_CapMap.lower_bound(ICAP_YRESOLUTION); it != ds->m_CapMap.upper_bound(ICAP_YRESOLUTION); ++it) {
        // Only the vertical resolution of stream 20 is removed, and the loop ends there because
        // the erase invalidates the iterator. The one missing value makes the call fail even
        // though the other streams are complete.
        if (it->second->GetStream() == 20) {
            delete it->second;
            ds->m_CapMap.erase(it);
            break;
        }
    }
    EXPECT_FALSE(ds->MultiStreamFrameCapSetCurrentUnits());
}

}  // namespace

}  // namespace multi_stream_tests
