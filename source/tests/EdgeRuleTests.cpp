// The page-edge rules through the data source manager with the real stack:
// an application sets one capability and reads the others back.
#include "source/tests/StackSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

using stacktest::StackSession;
using Expect = std::pair<TW_UINT16, double>;

// Unlike a direct container write, each SetOne here also runs the rule of the capability it sets,
// so the preparation itself changes other values. Start builds a known state in list order, the
// tests then set one capability, and Check compares what can be read back.
class EdgeRules : public StackSession {
protected:
    // Puts the edge functions in a known state, each set alone (its own rule
    // runs, so the order matters: the exclusive ones last).
    void Start(std::initializer_list<Expect> values) {
        for (const auto& [id, v] : values) {
            // The item type has to be sent along with the value; ids not named here go out as
            // TWTY_BOOL, so a new numeric capability must be added to this choice.
            const TW_UINT16 type = id == ICAP_EXT_OVUDCROP ? TWTY_FIX32 : id == ICAP_OVERSCAN ||
                                   id == ICAP_EXT_BACKGROUNDCOLOR || id == ICAP_EXT_LENGTHDETECTION ||
                                   id == ICAP_EXT_OVER_UNDER_CROP || id == ICAP_EXT_OVER_UNDER_CROPSIZE
                                       ? TWTY_UINT16 : TWTY_BOOL;
            ASSERT_EQ(SetOne(id, type, static_cast<TW_UINT32>(v)), TWRC_SUCCESS) << std::hex << id << " " << Status();
        }
    }
    void Check(std::initializer_list<Expect> values) {
        // EXPECT lets the remaining capabilities be compared after a mismatch, and the id is
        // printed in hex to tell them apart.
        for (const auto& [id, v] : values) EXPECT_EQ(Current(id), v) << std::hex << id;
    }
};

TEST_F(EdgeRules, EdgeFunctionsExcludeEachOther) {
    struct Case {
        const char* what;
        TW_UINT16 cap, type;
        TW_UINT32 value;
        std::initializer_list<Expect> after;
    };
    // The inner lists only refer to their values, which live as long as this array; a Case copied
    // out of it would not keep them alive.
    const Case cases[] = {
        {"deskew on", ICAP_AUTOMATICDESKEW, TWTY_BOOL, 1,
         {{ICAP_AUTOMATICBORDERDETECTION, 0}, {ICAP_UNDEFINEDIMAGESIZE, 0}, {ICAP_OVERSCAN, 0},
          {ICAP_AUTOMATICDESKEW, 1}}},
        {"border detection on", ICAP_AUTOMATICBORDERDETECTION, TWTY_BOOL, 1,
         {{ICAP_AUTOMATICDESKEW, 0}, {ICAP_UNDEFINEDIMAGESIZE, 0}, {ICAP_OVERSCAN, 0},
          {ICAP_AUTOMATICBORDERDETECTION, 1}}},
        {"undefined size on", ICAP_UNDEFINEDIMAGESIZE, TWTY_BOOL, 1,
         {{ICAP_AUTOMATICDESKEW, 0}, {ICAP_AUTOMATICBORDERDETECTION, 0}, {ICAP_UNDEFINEDIMAGESIZE, 1}}},
        {"overscan on", ICAP_OVERSCAN, TWTY_UINT16, 4,
         {{ICAP_AUTOMATICDESKEW, 0}, {ICAP_AUTOMATICBORDERDETECTION, 0}, {ICAP_OVERSCAN, 4}}},
        {"deskew off changes nothing", ICAP_AUTOMATICDESKEW, TWTY_BOOL, 0,
         {{ICAP_AUTOMATICBORDERDETECTION, 1}, {ICAP_AUTOMATICDESKEW, 0}}},
    };
    // Border detection starts on, so switching deskew on must turn it from 1 to 0. The last case
    // sets deskew to the 0 it already has, and border detection must stay 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Border detection on, the others off, before each case.
        ASSERT_NO_FATAL_FAILURE(Start({{ICAP_AUTOMATICDESKEW, 0}, {ICAP_UNDEFINEDIMAGESIZE, 0}, {ICAP_OVERSCAN, 0},
                                       {ICAP_AUTOMATICBORDERDETECTION, 1}}));
        ASSERT_EQ(SetOne(c.cap, c.type, c.value), TWRC_SUCCESS) << Status();
        Check(c.after);
    }
}

TEST_F(EdgeRules, LengthDetectionPresets) {
    struct Case {
        TW_UINT32 value;
        std::initializer_list<Expect> after;
    };
    // Rows 5 and 11 leave deskew and border detection unchecked; rows 7 and 0 expect both off.
    const Case cases[] = {
        // Undefined size on then turns deskew and border detection off on this model.
        {7, {{ICAP_EXT_BACKGROUNDCOLOR, 0x20}, {ICAP_UNDEFINEDIMAGESIZE, 1}, {ICAP_OVERSCAN, 4},
             {ICAP_AUTOMATICDESKEW, 0}, {ICAP_AUTOMATICBORDERDETECTION, 0}}},
        {5, {{ICAP_EXT_BACKGROUNDCOLOR, 0x20}, {ICAP_UNDEFINEDIMAGESIZE, 1}, {ICAP_OVERSCAN, 0}}},
        {11, {{ICAP_EXT_BACKGROUNDCOLOR, 0x10}, {ICAP_UNDEFINEDIMAGESIZE, 1}, {ICAP_OVERSCAN, 4}}},
        {0, {{ICAP_EXT_BACKGROUNDCOLOR, 0x10}, {ICAP_UNDEFINEDIMAGESIZE, 0}, {ICAP_OVERSCAN, 0},
             {ICAP_AUTOMATICDESKEW, 0}, {ICAP_AUTOMATICBORDERDETECTION, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Deskew comes last, after the functions it excludes are off, so each row starts with it
        // on. The macro is needed because an ASSERT inside Start returns only from Start.
        ASSERT_NO_FATAL_FAILURE(Start({{ICAP_UNDEFINEDIMAGESIZE, 0}, {ICAP_OVERSCAN, 0}, {ICAP_AUTOMATICDESKEW, 1}}));
        const TW_UINT16 rc = SetOne(ICAP_EXT_LENGTHDETECTION, TWTY_UINT16, c.value);
        // TWRC_CHECKSTATUS is accepted too: in TWAIN it means the set was carried out with an
        // adjusted value. The comparison that follows decides whether the result is right.
        ASSERT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS) << Status();
        Check(c.after);
    }
}

}  // namespace
