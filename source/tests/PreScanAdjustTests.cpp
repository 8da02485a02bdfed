// Pre-scan adjustment of a source object opened through its DS_Entry with
// the real scanctl, support library and simulated scanner below it: the
// capability states before and after, and what reaches scanctl.
#include "source/tests/StackSession.h"

#include "source/caps/CapabilityContainer.h"
#include "source/caps/CapabilityContainerRange.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/ScanctlBridge.h"

#include "platform/testsupport/TestSupport.h"
#include "platform/config/Registry.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using PreScan = stacktest::InProcessSource;


// The float value of a FIX32 or FIX32-range container; NaN when it has none.
float FloatOf(CTWAINContainer* c) {
    float v = -12345.0f;
    if (c && c->GetContainerKind() == CONTAINER_KIND_FIX32) static_cast<CTWAINContainerFix32*>(c)->GetCurrent(v);
    if (c && c->GetContainerKind() == CONTAINER_KIND_FIX32RANGE)
        static_cast<CTWAINContainerFix32Range*>(c)->GetCurrent(v);
    return v;
}
bool SetFloat(CTWAINContainer* c, float v) {
    if (c && c->GetContainerKind() == CONTAINER_KIND_FIX32) return static_cast<CTWAINContainerFix32*>(c)->SetCurrent(v);
    if (c && c->GetContainerKind() == CONTAINER_KIND_FIX32RANGE)
        return static_cast<CTWAINContainerFix32Range*>(c)->SetCurrent(v);
    return false;
}
bool SetInt(CTWAINContainer* c, TW_UINT32 v) {
    if (c && c->GetContainerKind() == CONTAINER_KIND_INT) return static_cast<CTWAINContainerInt*>(c)->SetCurrent(v);
    if (c && c->GetContainerKind() == CONTAINER_KIND_BOOL) return static_cast<CTWAINContainerBool*>(c)->SetCurrent(v != 0);
    return false;
}

// The capability MSG_SETs of a scanctl trace as "NAME item", in order.
std::vector<std::string> SetsInTrace(const std::string& text) {
    std::vector<std::string> out;
    const std::string head = "DAT_CAPABILITY/MSG_SET\n";
    for (size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
        const size_t cap = text.find("CAP: ", at), item = text.find("Item: ", at), next = text.find("[Message]", at + 1);
        if (cap == std::string::npos || item == std::string::npos || item > next) continue;
        const std::string name = text.substr(cap + 5, text.find('\n', cap) - cap - 5);
        std::string value = text.substr(item + 6, text.find('\n', item) - item - 6);
        value.erase(0, value.find_first_not_of(' '));
        out.push_back(name + " " + value);
    }
    return out;
}

// The highlight / shadow pair of one stream of one map.
struct ToneCase {
    const char* what;
    int stream;
    FEEDMEDIA_TYPE medium;
    float highlight, shadow;          // before
    float wantHighlight, wantShadow;  // after
};

TEST_F(PreScan, CapabilitySetIsBroughtIntoAgreement) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const ToneCase tones[] = {
        {"shadow above the highlight", 3, FEEDMEDIA_NORMAL, 150, 200, 150, 149},
        {"zero highlight", 4, FEEDMEDIA_NORMAL, 0, 50, 1, 0},
        {"in order already", 5, FEEDMEDIA_NORMAL, 200, 20, 200, 20},
        {"back stream", 6, FEEDMEDIA_NORMAL, 100, 100, 100, 99},
        {"carrier sheet, front", 3, FEEDMEDIA_CARRIERSHEET, 150, 200, 150, 149},
        {"carrier sheet, zero highlight", 9, FEEDMEDIA_CARRIERSHEET, 0, 0, 1, 0},
    };
    auto tone = [&](const ToneCase& t, TW_UINT16 id) {
        return ds->findCapfromMultimap(id, static_cast<TARGET_STREAM>(t.stream), t.medium);
    };
    for (const ToneCase& t : tones) {
        SCOPED_TRACE(t.what);
        ASSERT_TRUE(SetFloat(tone(t, ICAP_HIGHLIGHT), t.highlight));
        ASSERT_TRUE(SetFloat(tone(t, ICAP_SHADOW), t.shadow));
    }
    struct Counter {
        const char* templ;
        TW_UINT32 before, after;
    };
    // A frame 500/1200 inch wide at the right edge of the settable width.
    float w = 0.0f, h = 0.0f;
    ASSERT_TRUE(ds->getCurrentSettableFrameSize(&w, &h, false, true, true));
    auto frame = [&](int stream) {
        CTWAINContainer* c = ds->findCapfromMultimap(ICAP_FRAMES, static_cast<TARGET_STREAM>(stream), FEEDMEDIA_NORMAL);
        return c && c->GetContainerKind() == CONTAINER_KIND_FRAME ? static_cast<CTWAINContainerFrame*>(c) : nullptr;
    };
    ASSERT_TRUE(frame(3) && frame(3)->SetFrame(w - 500, 0, w, 2400));
    ASSERT_TRUE(frame(4) && frame(4)->SetFrame(-10, 100, w + 3000, 700));

    // A barcode area beyond the paper both ways.
    auto* barcode = static_cast<CTWAINContainerFrame*>(C(ICAP_EXT_BARCODEAREA));
    ASSERT_TRUE(barcode && barcode->GetContainerKind() == CONTAINER_KIND_FRAME);
    float bw = 0.0f, bh = 0.0f;
    ASSERT_TRUE(ds->getCurrentSettableBarcodeAreaSize(&bw, &bh));
    const float longest = std::max(bw, bh);
    ASSERT_TRUE(barcode->SetFrame(-120, longest + 600, longest + 2400, longest + 2400));

    ASSERT_TRUE(SetInt(C(ICAP_OVERSCAN), TWOV_TOPBOTTOM));
    ASSERT_TRUE(SetInt(C(ICAP_EXT_DIGITALENDORSERENABLED), 1));
    auto* text = static_cast<CTWAINContainerString*>(C(ICAP_EXT_DIGITALENDORSERSTRING));
    ASSERT_TRUE(text && text->GetContainerKind() == CONTAINER_KIND_STRING);
    ASSERT_TRUE(text->SetCurrent("No.%05ud"));
    ASSERT_TRUE(SetInt(C(ICAP_EXT_DIGITALENDORSER), 123456));

    // Enabled without the window (a scan started from the settings window).
    ds->adjustCapabilitySet(false);

    for (const ToneCase& t : tones) {
        SCOPED_TRACE(t.what);
        EXPECT_EQ(FloatOf(tone(t, ICAP_HIGHLIGHT)), t.wantHighlight);
        EXPECT_EQ(FloatOf(tone(t, ICAP_SHADOW)), t.wantShadow);
    }
    FrameValue f3, f4;
    ASSERT_TRUE(frame(3)->GetCurrent(f3));
    EXPECT_FLOAT_EQ(f3.left, w - 1200);
    EXPECT_FLOAT_EQ(f3.right, w);
    EXPECT_FLOAT_EQ(f3.bottom, 2400);
    ASSERT_TRUE(frame(4)->GetCurrent(f4));  // clipped to the paper, then one inch high
    EXPECT_FLOAT_EQ(f4.left, 0);
    EXPECT_FLOAT_EQ(f4.right, w);
    EXPECT_FLOAT_EQ(f4.top, 100);
    EXPECT_FLOAT_EQ(f4.bottom, 1300);
    FrameValue area;
    ASSERT_TRUE(barcode->GetCurrent(area));  // edges within the longer side of the paper
    EXPECT_NEAR(area.left, 0, 1);
    EXPECT_NEAR(area.top, 0, 1);
    EXPECT_NEAR(area.right, longest, 1);
    EXPECT_NEAR(area.bottom, longest, 1);
    EXPECT_EQ(Int(ICAP_OVERSCAN), TWOV_TOPBOTTOM);  // only the window widens it
    EXPECT_EQ(Int(ICAP_EXT_DIGITALENDORSER), 99999u);

    // The first width in the template decides; the window widens overscan.
    const Counter counters[] = {
        {"%08ud and %03ud", 123456789, 99999999},
        {"%03ud", 1000, 999},
        {"%04ud", 9999, 9999},
        {"no counter", 123456789, 123456789},
    };
    for (const Counter& c : counters) {
        SCOPED_TRACE(c.templ);
        ASSERT_TRUE(text->SetCurrent(c.templ));
        ASSERT_TRUE(SetInt(C(ICAP_EXT_DIGITALENDORSER), c.before));
        ds->adjustCapabilitySet(true);
        EXPECT_EQ(Int(ICAP_EXT_DIGITALENDORSER), c.after);
        EXPECT_EQ(Int(ICAP_OVERSCAN), TWOV_ALL);
    }
}

// Before a scan scanctl receives the resolution and the paper size in
// inches whatever the source's unit, and gets that unit back afterwards.
TEST_F(PreScan, ScanctlReceivesLengthsInInchesAndKeepsItsUnit) {
    const std::string log = plat::test::MakeTempDir("log") + "/Kvrtw32.log";
    const char* key = ".DEFAULT\\SOFTWARE\\Korvane\\onxvazazu\\Log";
    plat::RegWriteDword(plat::HKEY_USERS, key, "Level", 2);
    plat::RegWriteString(plat::HKEY_USERS, key, "File", log);
    ASSERT_NO_FATAL_FAILURE(Open());
    CScanctlBridge* b = ds->getBridge();
    struct Row {
        const char* what;
        TW_UINT16 unit;
        float widthAtScanctl;  // 8.5 inch in the unit
    };
    const Row rows[] = {
        {"centimetres", TWUN_CENTIMETERS, 21.59f},
        {"inches", TWUN_INCHES, 8.5f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        capstest::AppCap units(ICAP_UNITS, TWON_ONEVALUE, capstest::OneValue(TWTY_UINT16, r.unit));
        ASSERT_EQ(ds->DS_Entry(&app, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &units.cap), TWRC_SUCCESS);
        ASSERT_TRUE(SetInt(C(ICAP_SUPPORTEDSIZES), TWSS_NONE));
        ASSERT_TRUE(SetFloat(C(ICAP_EXT_PAPERWIDTH), 8.5f * 1200));
        ASSERT_TRUE(SetFloat(C(ICAP_EXT_PAPERLENGTH), 11.0f * 1200));

        const size_t traced = plat::test::ReadFile(log).size();
        ASSERT_EQ(ds->setMaxResolutionAndPapersizeCapsToKvrtwain(), TWRC_SUCCESS)
            << CTWAINDS_Vondra::getConditionCode();

        TW_UINT16 unit = 0xFFFF;
        ASSERT_TRUE(b->GetCurrentCap(ICAP_UNITS, TWTY_UINT16, &unit));
        EXPECT_EQ(unit, r.unit);
        // scanctl's trace of this pass shows what it received, in order.
        const std::vector<std::string> sent = SetsInTrace(plat::test::ReadFile(log).substr(traced));
        std::vector<std::string> want = {"ICAP_EXT_PAPERWIDTH 8.500000", "ICAP_EXT_PAPERLENGTH 11.000000"};
        if (r.unit != TWUN_INCHES) want.insert(want.begin(), "ICAP_UNITS 0");
        size_t at = 0;
        for (const std::string& w : want) {
            while (at < sent.size() && sent[at] != w) ++at;
            EXPECT_LT(at, sent.size()) << w;
        }
        ASSERT_FALSE(sent.empty());
        size_t unitSets = 0;
        for (const std::string& s : sent) unitSets += s.rfind("ICAP_UNITS ", 0) == 0;
        if (r.unit == TWUN_INCHES) EXPECT_EQ(unitSets, 0u);
        else EXPECT_EQ(sent.back(), "ICAP_UNITS 1");
        TW_UINT16 size = 0xFFFF;
        ASSERT_TRUE(b->GetCurrentCap(ICAP_SUPPORTEDSIZES, TWTY_UINT16, &size));
        EXPECT_EQ(size, TWSS_NONE);
    }
}

}  // namespace
