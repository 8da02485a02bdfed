/*
 * Exercises the profiler's section counts and CSV output, the named engine parameters, the debug
 * window wrappers and one complete engine start and end. The profiler switch, the parameters and
 * the engine's tables outlive a single test, so the fixture turns profiling on and off around its
 * tests, and the parameter tests call engine_param_reset_all to keep their values from reaching
 * others. The groups also meet: setting EnableProfile moves the switch that profile_enabled reads,
 * and a successful start puts the parameters back to their defaults.
 */
#include "ocr/base/EngineParams.h"
#include "ocr/base/Profiler.h"
#include "platform/base/Text.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Totals are emptied on the step from off to on, so TearDown's switch-off is what lets the next
// test count from zero.
struct Profiling : ::testing::Test {
    void SetUp() override { profile_set_enabled(1); }
    void TearDown() override { profile_set_enabled(0); }
};

TEST_F(Profiling, NestedBeginsOfOneSectionCountOnceAndInnerSectionsCountInTheirOwn) {
    profile_begin("A");
    profile_begin("A");
    profile_begin("B");
    profile_end("B");
    profile_end("A");
    // Two begins and one end leave one level open; the count rises only when the outermost end
    // arrives.
    EXPECT_EQ(profile_count("A"), 0u);  // still open once
    profile_end("A");
    profile_end("A");  // unmatched: nothing
    profile_end("never begun");
    EXPECT_EQ(profile_count("A"), 1u);
    EXPECT_EQ(profile_count("B"), 1u);
    for (int i = 0; i < 2; ++i) {
        profile_begin("B");
        profile_end("B");
    }
    EXPECT_EQ(profile_count("B"), 3u);
    // The count of 3 is one nested run plus the two of the loop.
    EXPECT_EQ(profile_average_us("B"), profile_total_us("B") / 3);
    EXPECT_EQ(profile_count("unknown"), 0u);

    // Switching on while on keeps the totals; off and on again empties them.
    profile_set_enabled(1);
    EXPECT_EQ(profile_count("B"), 3u);
    profile_set_enabled(0);
    EXPECT_EQ(profile_count("B"), 0u);
    profile_begin("C");  // off: nothing
    profile_end("C");
    profile_set_enabled(1);
    EXPECT_EQ(profile_count("C"), 0u);
    EXPECT_EQ(profile_count("B"), 0u);
}

TEST_F(Profiling, WritesTheTotalsAsCsvWithTheShiftJisHeader) {
    const std::string dir = plat::test::MakeTempDir("prof");
    // The header is converted because the file is compared byte for byte; its converted length is
    // also what cuts it off the second file below.
    const std::string header = plat::Utf8ToCp932(
        "\"\u533a\u9593\u540d\",\"\u7dcf\u6642\u9593[\u03bcs]\",\"\u8a18\u9332\u56de\u6570\",\"\u5e73\u5747\u6642\u9593[\u03bcs]\"\n");
    EXPECT_NE(header.find("\x83\xCA"), std::string::npos);  // the micro sign in code page 932
    // No section has ended since the fixture switched profiling on, so the file holds the header
    // alone.
    profile_write_csv((dir + "/empty.csv").c_str());
    EXPECT_EQ(plat::test::ReadFile(dir + "/empty.csv"), header);

    // stage2 is recorded before stage1, yet the rows are expected as stage1, stage2: the order is
    // not that of first use. The two stage1 runs share one row with count 2.
    profile_begin("stage2");
    profile_end("stage2");
    profile_begin("stage1");
    profile_end("stage1");
    profile_begin("stage1");
    profile_end("stage1");
    profile_write_csv((dir + "/t.csv").c_str());
    std::istringstream in(plat::test::ReadFile(dir + "/t.csv").substr(header.size()));
    std::string line;
    std::vector<std::string> names;
    while (std::getline(in, line)) {
        // The match must come first, as it makes the fixed offsets below valid: the name is 6
        // characters from index 1, and the numbers start at 9, after two quotes, the name and a
        // comma.
        ASSERT_TRUE(plat::test::MatchesPattern(line, "\"stage[12]\",[0-9]+,[12],[0-9]+")) << line;
        names.push_back(line.substr(1, 6));
        long long total = 0, count = 0, average = 0;
        ASSERT_EQ(std::sscanf(line.c_str() + 9, "%lld,%lld,%lld", &total, &count, &average), 3);
        // Whole microseconds, rounded down: a total of 7 over 2 runs is written as 3.
        EXPECT_EQ(average, total / count);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"stage1", "stage2"}));
    // A null path and a folder that does not exist must simply return; there is no result to
    // check.
    profile_write_csv(nullptr);
    profile_write_csv((dir + "/no/such/folder.csv").c_str());
}

TEST(EngineParams, ParseRulesDefaultsAndRefusals) {
    engine_param_reset_all();
    EXPECT_EQ(engine_param_UseThread(), 0);
    EXPECT_EQ(engine_param_CompressSameCand(), 1);
    EXPECT_EQ(engine_param_DivTouchDistanceTh(), 1000);
    EXPECT_EQ(engine_param_OnlineLexiconLngSubsToRun(), -1);
    EXPECT_DOUBLE_EQ(engine_param_SameCharSizeTh(), 0.3);

    // Only the word true counts as on, in whatever letter case; other text is accepted with 0 and
    // means off, so "yes" after "TRUE" brings the flag back to 0.
    const struct {
        const char* value;
        int useThread;
    } flags[] = {{"TRUE", 1}, {"yes", 0}, {"", 0}, {"True", 1}, {"truex", 0}, {nullptr, 0}};
    for (const auto& f : flags) {
        EXPECT_EQ(engine_param_set("UseThread", f.value), 0u);
        EXPECT_EQ(engine_param_UseThread(), f.useThread) << (f.value ? f.value : "null");
    }
    EXPECT_EQ(engine_param_set("CompressSameCand", "false"), 0u);
    EXPECT_EQ(engine_param_CompressSameCand(), 0);
    // Empty text restores the default rather than meaning false. UseThread cannot show this, since
    // its default is 0 as well.
    EXPECT_EQ(engine_param_set("CompressSameCand", ""), 0u);
    EXPECT_EQ(engine_param_CompressSameCand(), 1);

    EXPECT_EQ(engine_param_set("TblMaxLabel", "64000"), 0u);
    EXPECT_EQ(engine_param_TblMaxLabel(), 64000);
    // A refused value must leave the earlier one in place, hence the second read of 64000.
    EXPECT_NE(engine_param_set("TblMaxLabel", "12345678901"), 0u);  // 11 characters
    EXPECT_EQ(engine_param_TblMaxLabel(), 64000);
    EXPECT_EQ(engine_param_set("TblMaxLabel", "1234567890"), 0u);   // 10 fit
    // The leading number is taken and the rest dropped, so "-12px" gives -12; text without a
    // number gives 0 and is still accepted.
    EXPECT_EQ(engine_param_set("KeisenHeightMax", "-12px"), 0u);
    EXPECT_EQ(engine_param_KeisenHeightMax(), -12);
    EXPECT_EQ(engine_param_set("BigCharTh", "abc"), 0u);
    EXPECT_EQ(engine_param_BigCharTh(), 0);
    EXPECT_EQ(engine_param_set("SameCharSizeTh", "0.25"), 0u);
    EXPECT_DOUBLE_EQ(engine_param_SameCharSizeTh(), 0.25);

    // Names must match in letter case, unlike the word true; a wrong, unknown or null name is
    // reported by a nonzero result.
    EXPECT_NE(engine_param_set("usethread", "true"), 0u);
    EXPECT_NE(engine_param_set("NoSuchParameter", "1"), 0u);
    EXPECT_NE(engine_param_set(nullptr, "1"), 0u);

    // This parameter takes effect at once on the profiler itself, and a null value switches it
    // off.
    EXPECT_EQ(engine_param_set("EnableProfile", "true"), 0u);
    EXPECT_TRUE(profile_enabled());
    EXPECT_EQ(engine_param_set("EnableProfile", nullptr), 0u);
    EXPECT_FALSE(profile_enabled());

    engine_param_reset_all();
    EXPECT_EQ(engine_param_TblMaxLabel(), 0);
    EXPECT_DOUBLE_EQ(engine_param_SameCharSizeTh(), 0.3);
}

TEST(DebugInterfaces, WithoutTheDebugWindowLibraryEveryWrapperAnswersZero) {
    EXPECT_EQ(debug_window_load(0), 0);
    EXPECT_FALSE(debug_window_loaded());
    // Ten zero slots, enough for the ten arguments of the first call; the second passes a count of
    // 1.
    const uintptr_t args[10] = {};
    EXPECT_EQ(debug_window_call("dbgocr_DispRectangle", 10, args), 0);
    EXPECT_EQ(debug_window_call("dbgocr_ShowExternal", 1, args), 0);
    debug_window_release();
}

}  // namespace

#include "ocr/Lineexe/BigramTable.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/DictionarySet.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/tests/DictionaryFiles.h"
#include "platform/module/Module.h"

// Declared by hand with C linkage, so the linker cannot notice a changed parameter list: these
// lines must be kept equal to the definitions.
extern "C" uint32_t yobl_ocr_init(const char*, const char*, const char*, const char*, const char*, const char*,
                                  const char*, const char*, const char*, const char*, uint32_t);
extern "C" uint32_t yobl_ocr_end();

namespace {

TEST(EngineStart, ASuccessfulStartClearsTheParametersAndTheBigramAndMqdfTables) {
    // The start-up finds its companions in the folder of the engine library
    // in the process.
    plat::HMODULE engine = plat::LoadLibraryA(plat::test::TreeFile(KORVANE_OCR_DIR "/orientocr.so").c_str());
    ASSERT_NE(engine, nullptr);
    // Leftovers for the start to clear: two parameters away from their defaults, a bigram table
    // and an MQDF table. The tables come from OCR_CALLOC and are never freed here, because the
    // engine is expected to drop them itself.
    ASSERT_EQ(engine_param_set("TblMaxLabel", "640"), 0u);
    ASSERT_EQ(engine_param_set("UseThread", "true"), 0u);
    bigram_forward_table = static_cast<BigramTable*>(OCR_CALLOC(1, sizeof(BigramTable)));
    DictionarySet& set = engine_dictionary_set();
    set.mqdf.categories = static_cast<MqdfCategory*>(OCR_CALLOC(1, sizeof(MqdfCategory)));
    set.mqdf.category_count = 1;

    ocrtest::DictionaryFolder dic;
    const auto& p = dic.paths;
    ASSERT_EQ(yobl_ocr_init(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(), p[5].c_str(),
                            p[6].c_str(), p[7].c_str(), nullptr, nullptr, 0),
              0u);
    EXPECT_EQ(engine_param_TblMaxLabel(), 0);
    EXPECT_EQ(engine_param_UseThread(), 0);
    EXPECT_EQ(bigram_forward_table, nullptr);
    EXPECT_EQ(set.mqdf.categories, nullptr);
    EXPECT_EQ(code_page_bits, kCodePageShiftJis);
    EXPECT_EQ(lang_model_enabled, 0u);
    // The test never sets this count, so 4 shows that the start filled the same set that `set`
    // refers to.
    EXPECT_EQ(set.code_count, 4u);
    // Parameters keep their values across the end.
    ASSERT_EQ(engine_param_set("TblMaxLabel", "7"), 0u);
    EXPECT_EQ(yobl_ocr_end(), 0u);
    EXPECT_EQ(engine_param_TblMaxLabel(), 7);
    EXPECT_EQ(code_page_bits, 0u);
    EXPECT_EQ(set.code_list, nullptr);
    // The end has left TblMaxLabel at 7, so it is reset here for whatever test runs next.
    engine_param_reset_all();
    plat::FreeLibrary(engine);
}

}  // namespace
