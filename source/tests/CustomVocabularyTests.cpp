// Every vendor DAT and custom capability id has its name; the trace names
// only those in its own table.
#include "source/core/CustomVocabulary.h"
#include "source/core/TraceLog.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace twsource;

// Checks the vocabulary tables in both directions: each entry must be found again by its id, and
// the ids found must be the expected ones, neither fewer nor more. The trace has its own lookups,
// so a name can exist in the vocabulary and still be printed unnamed; for capabilities the
// kVocabNotTraced mark has to agree with that. The single-id test then covers combinations the
// table walks cannot reach, such as ids that only the trace knows.
TEST(CustomVocabulary, EveryVendorDatHasItsName) {
    std::set<std::uint16_t> expected;
    // 0x8001 to 0x8016 makes 22 ids, and 0xA001 below is the 23rd.
    for (std::uint16_t id = 0x8001; id <= 0x8016; ++id) expected.insert(id);
    expected.insert(0xA001);
    std::set<std::uint16_t> seen;
    for (const auto& e : vendorDatTable()) {
        seen.insert(e.id);
        ASSERT_NE(e.name, nullptr);
        // Searching backwards from position 0 can only match at the start, which makes this a
        // prefix test.
        EXPECT_EQ(std::string(e.name).rfind("DAT_", 0), 0u) << e.name;
        EXPECT_STREQ(vendorDatName(e.id), e.name);
        // The trace names 0x8001-0x8010 and leaves the others unnamed.
        const char* traced = traceDatName(e.id);
        if (e.id <= 0x8010) {
            EXPECT_STREQ(traced, e.name);
        } else {
            EXPECT_EQ(traced, nullptr) << e.name;
        }
    }
    EXPECT_EQ(seen, expected);
    EXPECT_STREQ(vendorDatName(DAT_EXT_CONSUMABLECOUNTER), "DAT_EXT_CONSUMABLECOUNTER");
    EXPECT_STREQ(vendorDatName(0xA001), "DAT_EXT_SCANNERINFOFILE");
    // Most of these sit directly beside a used range, such as 0x8000 and 0x8017, to catch a lookup
    // that is off by one.
    for (std::uint16_t unknown : {0x0000, 0x0001, 0x8000, 0x8017, 0xA000, 0xA002, 0xFFFF})
        EXPECT_EQ(vendorDatName(unknown), nullptr) << std::hex << unknown;
}

TEST(CustomVocabulary, EveryCustomCapabilityHasItsName) {
    size_t shared = 0, own = 0, internal = 0;
    std::set<std::string> names;
    for (const auto& e : customCapabilityTable()) {
        ASSERT_NE(e.name, nullptr);
        // insert reports false for a name already present, so two ids cannot share a name.
        EXPECT_TRUE(names.insert(e.name).second) << "twice: " << e.name;
        // The names may start with CAP_, ICAP_ or INTERNAL_, so the text is searched for anywhere.
        EXPECT_NE(std::string(e.name).find("CAP_"), std::string::npos) << e.name;
        EXPECT_STREQ(customCapabilityName(e.id), e.name);
        if (e.id >= 0x8001 && e.id <= 0x9001)
            ++shared;
        else if (e.id >= 0xA000 && e.id <= 0xA06D)
            ++own;
        else if ((e.id >= 0xB001 && e.id <= 0xB014) || e.id == 0xC400 || e.id == 0xC500 || e.id == 0xC600)
            ++internal;
        else {
            ADD_FAILURE() << std::hex << e.id << " outside the custom ranges";
        }
        // Internal ids are never in the trace table.
        if (e.id >= 0xB000) {
            EXPECT_TRUE(e.marks & kVocabNotTraced) << e.name;
        }
        // The comparison works both ways: a marked id with a trace name fails, and so does an
        // unmarked id without one.
        EXPECT_EQ(traceCapabilityName(e.id) != nullptr, !(e.marks & kVocabNotTraced)) << e.name;
    }
    // 0xA000 to 0xA06D spans 0x6E, or 110, ids; without the three unused ones 107 remain.
    EXPECT_EQ(own, 0x6Eu - 3);  // 0xA042-0xA044 are not used
    // 0xB001 to 0xB014 gives 20, and 0xC400, 0xC500 and 0xC600 make 23.
    EXPECT_EQ(internal, 23u);
    EXPECT_EQ(shared, 61u);
    for (std::uint16_t id = 0xA000; id <= 0xA06D; ++id)
        EXPECT_EQ(customCapabilityName(id) == nullptr, id >= 0xA042 && id <= 0xA044) << std::hex << id;
    for (std::uint16_t id = 0xB001; id <= 0xB014; ++id) EXPECT_NE(customCapabilityName(id), nullptr);
}

TEST(CustomVocabulary, NamesAndMarksOfSingleIds) {
    // The two names are independent, so either can be missing alone: 0x9001 has only a vocabulary
    // name and 0x8000 only a trace name.
    struct Case {
        std::uint16_t id;
        const char* name;    // nullptr: no custom capability
        const char* traced;  // the trace's name, nullptr: printed unnamed
    } cases[] = {
        {CAP_EXT_OUTERRORMSG2, "CAP_EXT_OUTERRORMSG2", "CAP_EXT_OUTERRORMSG2"},
        {0x8114, "CAP_EXT_ABNORMALSKEWCHECK_ENABLED", nullptr},
        {0x9001, "ICAP_EXT_POLLINGSCANBTN_ERR", nullptr},
        {0x8006, "CAP_EXT_SELSCANNER", "CAP_EXT_SELSCANNER"},
        {0xA008, "ICAP_EXT_PAPERSIZEUNIT", "ICAP_EXT_PAPERSIZEUNIT"},
        {0xB002, "INTERNAL_CAP_B002", nullptr},
        {0xC500, "INTERNAL_ICAP_C500", nullptr},
        {0x8004, nullptr, nullptr},
        {0x8119, nullptr, nullptr},
        {0xC401, nullptr, nullptr},  // a resolution-container key, not an id
        {0x8000, nullptr, "CAP_CUSTOMBASE+"},
        {0x1137, nullptr, nullptr},  // supported but not in the trace table
        {0x115E, nullptr, nullptr},
        {ICAP_XRESOLUTION, nullptr, "ICAP_XRESOLUTION"},
        {CAP_XFERCOUNT, nullptr, "CAP_XFERCOUNT"},
    };
    for (const auto& c : cases) {
        const char* name = customCapabilityName(c.id);
        if (c.name) {
            EXPECT_STREQ(name, c.name) << std::hex << c.id;
        } else {
            EXPECT_EQ(name, nullptr) << std::hex << c.id;
        }
        const char* traced = traceCapabilityName(c.id);
        if (c.traced) {
            EXPECT_STREQ(traced, c.traced) << std::hex << c.id;
        } else {
            EXPECT_EQ(traced, nullptr) << std::hex << c.id;
        }
    }
    const VocabularyEntry* b002 = findCustomCapability(0xB002);
    ASSERT_NE(b002, nullptr);
    // Marks are bit flags that can be combined, so a single bit is tested instead of the whole
    // value.
    EXPECT_TRUE(b002->marks & kVocabAnsweredByOther);
    EXPECT_TRUE(findCustomCapability(0x8116)->marks & kVocabSentOnly);
    EXPECT_TRUE(findCustomCapability(0x8020)->marks & kVocabNameOnly);
    // These standard capabilities must stay unnamed in the trace although the table holds a name
    // for them.
    for (const auto& e : untracedStandardCapabilityTable()) EXPECT_EQ(traceCapabilityName(e.id), nullptr) << e.name;
}

}  // namespace
