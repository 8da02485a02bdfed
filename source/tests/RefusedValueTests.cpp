// Values the source must refuse, set the way an application and the settings
// window set them, through the data source manager with the real scanctl,
// support library and simulated scanner: a refused value answers its
// condition code and leaves the capability as it was.
#include "source/tests/StackSession.h"

#include <gtest/gtest.h>

namespace {

using stacktest::InProcessSource;
using stacktest::StackSession;

struct RefusedCase {
    const char* what;
    TW_UINT16 cap;
    TW_UINT16 type;
    TW_UINT32 value;  // a FIX32 as whole | frac << 16
};

// TWTY_FIX32 values carry their whole part in the low half.
constexpr TW_UINT32 Fix(int16_t whole) { return static_cast<uint16_t>(whole); }

const RefusedCase kRefused[] = {
    {"units 99", ICAP_UNITS, TWTY_UINT16, 99},
    {"orientation 77", ICAP_ORIENTATION, TWTY_UINT16, 77},
    {"X resolution -300", ICAP_XRESOLUTION, TWTY_FIX32, Fix(-300)},
    {"Y resolution -300", ICAP_YRESOLUTION, TWTY_FIX32, Fix(-300)},
    {"feed side order 2", CAP_EXT_FEEDSIDEORDER, TWTY_UINT16, 2},
};

class RefusedValues : public StackSession {};

TEST_F(RefusedValues, ApplicationSetLeavesTheCapabilityAsItWas) {
    for (const RefusedCase& c : kRefused) {
        SCOPED_TRACE(c.what);
        const double before = Current(c.cap);
        ASSERT_NE(before, -1000);
        capstest::AppCap a(c.cap, TWON_ONEVALUE, capstest::OneValue(c.type, c.value));
        EXPECT_EQ(Call(DAT_CAPABILITY, MSG_SET, &a.cap), TWRC_FAILURE);
        EXPECT_EQ(Status(), TWCC_BADVALUE);
        EXPECT_EQ(Current(c.cap), before);
    }
    // A value the source takes still goes through after the refusals.
    ASSERT_EQ(SetFix32(ICAP_XRESOLUTION, 200), TWRC_SUCCESS) << Status();
    EXPECT_EQ(Current(ICAP_XRESOLUTION), 200);
}

class RefusedGuiValues : public InProcessSource {};

TEST_F(RefusedGuiValues, SettingsWindowSetLeavesTheCapabilityAsItWas) {
    ASSERT_NO_FATAL_FAILURE(Open());
    for (const RefusedCase& c : kRefused) {
        if (c.type == TWTY_FIX32) continue;  // the window sets resolutions from its own list
        SCOPED_TRACE(c.what);
        const TW_UINT32 before = Int(c.cap);
        EXPECT_EQ(GuiSet(c.cap, capstest::OneValue(c.type, c.value)), TWRC_FAILURE);
        EXPECT_EQ(Int(c.cap), before);
    }
}

}  // namespace
