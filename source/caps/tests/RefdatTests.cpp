// Model reference data: families by model id, page-size limits by family and
// resolution, paper tables and the paper-size check.
#include "source/caps/Refdat.h"

#include "source/core/CTWAINDS_Vondra.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Builds the reference data of a model id (no owner).
CRefdat MakeRefdat(uint16_t modelId) {
    // The id reaches CRefdat through a static member, not a constructor argument, so it has to be
    // stored before the object is built. It stays set afterwards for whatever is constructed next.
    CTWAINDS_Vondra::m_ScannerID = modelId;
    return CRefdat(nullptr);
}

// A model id of each family.
constexpr uint16_t kModelOfFamily[10] = {40, 12, 17, 18, 19, 20, 28, 64, 36, 21};

// Width and length as one value, so one assertion checks both. Paper tables count 12000 to the
// inch (A4: 99216 / 12000 = 8.268 inches, 210 mm), while scan sizes and custom limits count 1200,
// so numbers ten times apart mean the same length.
struct Size {
    uint32_t w, l;
};
bool operator==(Size a, Size b) { return a.w == b.w && a.l == b.l; }
// googletest finds this by argument-dependent lookup, so it must stay in the namespace of Size;
// without it a failed comparison would print raw bytes.
void PrintTo(Size s, std::ostream* os) { *os << s.w << " x " << s.l; }

Size PaperSize(uint32_t code) {
    // Starts at 1 x 1, which no expected size uses, so a lookup that leaves its outputs alone
    // cannot pass for one that answers 0 x 0.
    Size s{1, 1};
    CRefdat::getPaperSize(code, &s.w, &s.l);
    return s;
}

// The ids sit on both sides of the range edges, such as 11 and 12, 23 and 24, 35 and 36, 65 and
// 66. Family 0 also answers for ids outside the other families' ranges, for example 24 and 0xFFFF.
TEST(RefdatTest, FamilyOfModelId) {
    const struct {
        uint16_t id;
        SCANNER_TYPE family;
    } cases[] = {{0, SCANNER_TYPE_0},  {11, SCANNER_TYPE_0}, {12, SCANNER_TYPE_1}, {16, SCANNER_TYPE_1},
                 {17, SCANNER_TYPE_2}, {18, SCANNER_TYPE_3}, {19, SCANNER_TYPE_4}, {20, SCANNER_TYPE_5},
                 {21, SCANNER_TYPE_9}, {23, SCANNER_TYPE_9}, {24, SCANNER_TYPE_0}, {28, SCANNER_TYPE_6},
                 {35, SCANNER_TYPE_0}, {36, SCANNER_TYPE_8}, {39, SCANNER_TYPE_8}, {40, SCANNER_TYPE_0},
                 {64, SCANNER_TYPE_7}, {65, SCANNER_TYPE_7}, {66, SCANNER_TYPE_0}, {0xFFFF, SCANNER_TYPE_0}};
    for (const auto& c : cases) EXPECT_EQ(MakeRefdat(c.id).getScannerType(), c.family) << "model id " << c.id;
}

TEST(RefdatTest, PaperTablesAnswerFirstMatchOrZero) {
    EXPECT_EQ(PaperSize(TWSS_A4), (Size{99216, 140316}));
    EXPECT_EQ(PaperSize(TWSS_A3), (Size{140316, 198432}));  // first row
    EXPECT_EQ(PaperSize(0x8101), (Size{24000, 42000}));     // last row
    EXPECT_EQ(PaperSize(0x8021), (Size{102000, 1275600}));
    EXPECT_EQ(PaperSize(TWSS_USEXECUTIVE), (Size{87000, 126000}));
    EXPECT_EQ(PaperSize(TWSS_ISOB7), (Size{0, 0}));  // a TWSS code the table lacks
    EXPECT_EQ(PaperSize(0), (Size{0, 0}));           // the end row's own code

    Size s{1, 1};
    CRefdat::getCarriersheetPaperSize(0x2005, &s.w, &s.l);
    EXPECT_EQ(s, (Size{59056, 83150}));
    CRefdat::getCarriersheetPaperSize(0x10FF, &s.w, &s.l);
    EXPECT_EQ(s, (Size{103938, 140316}));
    // Each lookup has its own codes: the paper table knows TWSS_A4, this one does not. s still
    // holds 103938 x 140316 from the hit before, so 0 x 0 shows that a miss overwrites the
    // outputs.
    CRefdat::getCarriersheetPaperSize(TWSS_A4, &s.w, &s.l);
    EXPECT_EQ(s, (Size{0, 0}));
    CRefdat::getSpreadsheetPaperSize(255, &s.w, &s.l);
    EXPECT_EQ(s, (Size{140316, 204000}));
    CRefdat::getSpreadsheetPaperSize(16, &s.w, &s.l);
    EXPECT_EQ(s, (Size{118120, 166739}));
    CRefdat::getSpreadsheetPaperSize(4, &s.w, &s.l);
    EXPECT_EQ(s, (Size{0, 0}));

    // These limits use the coarser unit: width 10200 corresponds to 102000 in the paper table, and
    // length 14032 is 140316 / 10 rounded up.
    tagCUSTOMPAPER carrier{};
    CRefdat::getCarriersheetCustumPaperSize(&carrier);
    EXPECT_EQ(carrier.MinWidth, 1200u);
    EXPECT_EQ(carrier.MinLength, 1200u);
    EXPECT_EQ(carrier.MaxWidth, 10200u);
    EXPECT_EQ(carrier.MaxLength, 14032u);
}

// The family-3 narrowing of the wide custom codes lasts for the process, so
// it is looked at in a child process.
[[noreturn]] void CheckFamily3NarrowingAndExit() {
    // Has to be read before the first family 3 construction, because the wide size cannot be seen
    // again in this process afterwards.
    const bool before = PaperSize(0x8004) == Size{144000, 204000};
    MakeRefdat(kModelOfFamily[3]);
    MakeRefdat(kModelOfFamily[0]);  // a later model does not undo it
    // Only the width is narrowed: 0x8004 goes from 144000 to 140316 and keeps its length of
    // 204000. 0x8001 stands for the codes whose width is below the new limit.
    const bool after = PaperSize(0x8004) == Size{140316, 204000} && PaperSize(0x8005) == Size{140316, 408000} &&
                       PaperSize(0x8006) == Size{140316, 1500000} && PaperSize(0x8007) == Size{140316, 204000} &&
                       PaperSize(0x8001) == Size{102000, 204000};
    // A failed EXPECT in the child would not reach the parent test, so both readings are folded
    // into the exit status. _Exit leaves at once, without static destructors or exit handlers.
    std::_Exit(before && after ? 0 : 1);
}

TEST(RefdatDeathTest, Family3NarrowsWideCustomCodesForTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, whatever ran before
    // The fast style just forks, so the child would inherit tables already narrowed by an earlier
    // test that built family 3, and the first reading would fail. The parent never runs the
    // statement, so its own tables are not changed here.
    EXPECT_EXIT(CheckFamily3NarrowingAndExit(), ::testing::ExitedWithCode(0), "");
}

TEST(RefdatTest, ScanSizesAndGuidByFamily) {
    const struct {
        int family;
        // For families 2, 3 and 5 the flatbed size equals the minimum scan size of 1200 x 1200. On
        // family 2 this amounts to having no flatbed: CheckPaperSize below expects even A4 to be
        // refused there.
        Size flatbed, feeder;
        const char* guid;
    } cases[] = {
        {0, {10200, 14032}, {10200, 16800}, "{BB204DD7-EB53-4978-91F5-DEC087AC584D}"},
        {1, {14400, 21600}, {14400, 21600}, "{BB204DD7-EB53-4978-91F5-DEC087AC584D}"},
        {2, {1200, 1200}, {14400, 20400}, "{BB204DD7-EB53-4978-91F5-DEC087AC584D}"},
        {3, {1200, 1200}, {14032, 20400}, "{BB204DD7-EB53-4978-91F5-DEC087AC584D}"},
        {5, {1200, 1200}, {14400, 20400}, "{BB204DD7-EB53-4978-91F5-DEC087AC584D}"},
        {6, {10304, 14032}, {10304, 17056}, "{BB204DD7-EB53-4978-91F5-DEC087AC584D}"},
        {7, {4992, 7008}, {4992, 7008}, "{BB204DD7-EB53-4978-91F5-DEC087AC584D}"},
        {8, {10200, 14032}, {10200, 16800}, "{BB204DD7-EB53-4978-91F5-DEC087AC584D}"},
        {9, {10200, 14032}, {10200, 16800}, "{84F30092-2285-44B8-B4E4-A96C6FF7FD2E}"},
    };
    for (const auto& c : cases) {
        const CRefdat r = MakeRefdat(kModelOfFamily[c.family]);
        Size flatbed{}, feeder{}, minFeeder{}, minFlatbed{};
        r.getScanSize(false, &flatbed.w, &flatbed.l);
        r.getScanSize(true, &feeder.w, &feeder.l);
        r.getMinScanSize(true, &minFeeder.w, &minFeeder.l);
        r.getMinScanSize(false, &minFlatbed.w, &minFlatbed.l);
        EXPECT_EQ(flatbed, c.flatbed) << "family " << c.family;
        EXPECT_EQ(feeder, c.feeder) << "family " << c.family;
        EXPECT_EQ(minFeeder, (Size{1200, 1200})) << "family " << c.family;
        EXPECT_EQ(minFlatbed, (Size{1200, 1200})) << "family " << c.family;
        EXPECT_STREQ(r.getCustumGUID(), c.guid) << "family " << c.family;
    }
    CRefdat r = MakeRefdat(12);
    r.setDefaultCachemode(3);
    EXPECT_EQ(r.getDefaultCachemode(), 3);
    EXPECT_EQ(CRefdat::getPixelScale(), 16u);
    EXPECT_FLOAT_EQ(CRefdat::getMaxTrimSize(), 473.0f);
    EXPECT_FLOAT_EQ(CRefdat::getMaxEdgeCorrectionSize(), 473.0f);
    EXPECT_FLOAT_EQ(CRefdat::getMaxPageEdgeFillerSize(), 473.0f);
}

// The limits are static members written during construction, so the order of the MakeRefdat calls
// is part of the test: each group of checks reads what the models built so far have left, although
// the temporary objects are gone.
TEST(RefdatTest, ClassWideResolutionLimits) {
    MakeRefdat(kModelOfFamily[2]);
    EXPECT_EQ(CRefdat::MaxLLPResolution, 300u);
    EXPECT_EQ(CRefdat::MaxLPResolution, 400u);
    MakeRefdat(kModelOfFamily[3]);
    EXPECT_EQ(CRefdat::MaxLLPResolution, 600u);
    EXPECT_EQ(CRefdat::MaxLPResolution, 600u);
    // Family 8 sets only its own steps and leaves the long-page limits of the last model.
    MakeRefdat(kModelOfFamily[8]);
    EXPECT_EQ(CRefdat::MaxLLPResolution, 600u);
    EXPECT_EQ(CRefdat::MaxLPResolution, 600u);
    EXPECT_EQ(CRefdat::MaxELPResolution1, 200u);
    EXPECT_EQ(CRefdat::MaxELPResolution2, 300u);
    EXPECT_EQ(CRefdat::MaxELPResolution3, 400u);
    EXPECT_EQ(CRefdat::MaxELPResolution4, 600u);
    MakeRefdat(kModelOfFamily[0]);
    EXPECT_EQ(CRefdat::MaxLLPResolution, 200u);
    EXPECT_EQ(CRefdat::MaxLPResolution, 400u);
}

TEST(RefdatTest, CustomSizeLimitsByFamilyAndResolution) {
    // The length follows from the first resolution limit that is not exceeded, and the limit
    // itself still counts as within. Family 8 on the feeder: 200 gives 264000, 250 falls under 300
    // and gives 258000, 400 gives 192000, 401 falls under 600 and gives 127560, and 601 drops to
    // 40800. Family 2 has the limits 300 and 400, so 401 leaves the plain feeder length of 20400.
    // The flatbed rows get no extra length.
    const struct {
        int family;
        bool feeder;
        float dpi;
        Size max;
    } cases[] = {
        {0, true, 300, {10200, 40800}},   {0, true, 200, {10200, 150000}},  {0, false, 200, {10200, 14032}},
        {8, true, 600, {10200, 127560}},  {8, true, 601, {10200, 40800}},   {8, true, 401, {10200, 127560}},
        {8, true, 400, {10200, 192000}},  {8, true, 250, {10200, 258000}},  {8, true, 200, {10200, 264000}},
        {8, false, 100, {10200, 14032}},  {2, true, 350, {14400, 40800}},   {2, true, 250, {14400, 150000}},
        {2, true, 401, {14400, 20400}},   {1, true, 400, {14400, 40800}},   {1, true, 200, {14400, 150000}},
        {3, true, 100, {14032, 40800}},   {6, true, 300, {10304, 17056}},   {6, false, 300, {10304, 14032}},
        {7, true, 100, {4992, 7008}},     {9, true, 201, {10200, 40800}},
    };
    for (const auto& c : cases) {
        const CRefdat r = MakeRefdat(kModelOfFamily[c.family]);
        tagCUSTOMPAPER p{};
        r.getCustumPaperSize(&p, c.feeder, c.dpi, false);
        EXPECT_EQ((Size{p.MaxWidth, p.MaxLength}), c.max)
            << "family " << c.family << " feeder " << c.feeder << " at " << c.dpi;
        EXPECT_EQ((Size{p.MinWidth, p.MinLength}), (Size{1200, 1200}));
    }
    // Without a readable largest resolution the given one is used.
    const CRefdat r = MakeRefdat(kModelOfFamily[0]);
    tagCUSTOMPAPER p{};
    // The last argument asks for the largest resolution, but this object has no owner to read it
    // from, so the passed 300 counts. It is above family 0's limit of 200 and within 400, which
    // gives 40800.
    r.getCustumPaperSize(&p, true, 300, true);
    EXPECT_EQ(p.MaxLength, 40800u);
}

TEST(RefdatTest, ScannerMaximumSizeByBorderMode) {
    const struct {
        int family;
        // A plain int, so a row can pass 5 as well as the named modes. The mode affects the length
        // and not the width: for family 2 at 250 dpi, off gives 40800, on gives the plain feeder
        // length of 20400, and on with long pages gives 150000, as the custom limits do.
        int mode;
        bool feeder;
        float dpi;
        Size max;
    } cases[] = {
        {2, REFDAT_BORDER_OFF, true, 350, {14400, 40800}},
        {2, REFDAT_BORDER_OFF, true, 250, {14400, 40800}},  // the custom limits would give 150000
        {2, REFDAT_BORDER_OFF, true, 401, {14400, 20400}},
        {2, REFDAT_BORDER_ON, true, 250, {14400, 20400}},
        {2, REFDAT_BORDER_ON_LONGPAGE, true, 250, {14400, 150000}},
        {2, REFDAT_BORDER_OFF, false, 250, {14400, 20400}},
        {0, REFDAT_BORDER_OFF, true, 200, {10200, 150000}},
        {0, REFDAT_BORDER_OFF, true, 300, {10200, 40800}},
        {0, REFDAT_BORDER_ON, true, 300, {10200, 16800}},
        {3, REFDAT_BORDER_OFF, true, 100, {14032, 40800}},
        {6, REFDAT_BORDER_OFF, true, 100, {10304, 17056}},
        {7, 5, true, 600, {4992, 7008}},
        {8, REFDAT_BORDER_OFF, true, 200, {10200, 264000}},
        {8, REFDAT_BORDER_ON_LONGPAGE, true, 601, {10200, 40800}},
    };
    for (const auto& c : cases) {
        const CRefdat r = MakeRefdat(kModelOfFamily[c.family]);
        Size s{};
        r.getScannerMaximumSize(c.mode, c.feeder, c.dpi, &s.w, &s.l);
        EXPECT_EQ(s, c.max) << "family " << c.family << " mode " << c.mode << " at " << c.dpi;
    }
}

TEST(RefdatTest, CheckPaperSize) {
    // A paper passes when its table size is at most ten times the scan size of the chosen source;
    // equality is enough. Landscape swaps the sides first, so turned A4 is 140316 wide. On the
    // flatbed of family 2 the limit is 1200 * 10 = 12000, far below A4's width of 99216.
    const struct {
        int family;
        uint32_t code;
        bool feeder, portrait, allowed;
    } cases[] = {
        {0, TWSS_USLEGAL, false, true, false},  // 168000 > 140320
        {0, TWSS_USLEGAL, true, true, true},    // 168000 = 16800 * 10
        {0, TWSS_A4, false, false, false},      // turned: 140316 > 102000
        {0, TWSS_A4, false, true, true},
        {0, TWSS_A6, false, false, true},
        {0, 0x8003, true, false, false},  // portrait-only codes, whatever the size
        {0, 0x8003, false, true, true},
        {7, 0x800A, false, true, true},
        {0, 0x8023, true, false, false},
        {0, 0x8100, true, false, false},
        {0, 0x8100, true, true, true},
        {0, TWSS_ISOB6, false, false, true},  // ISOB6 is portrait-only on family 6 only
        {6, TWSS_ISOB6, false, false, false},
        {6, TWSS_ISOB6, false, true, true},
        {7, TWSS_A3, true, true, false},
        {7, TWSS_ISOB7, true, false, true},  // not in the table: always allowed
        {2, TWSS_A4, false, true, false},    // no flatbed
    };
    for (const auto& c : cases) {
        const CRefdat r = MakeRefdat(kModelOfFamily[c.family]);
        EXPECT_EQ(r.checkPaperSize(c.code, c.feeder, c.portrait), c.allowed)
            << "family " << c.family << " code " << c.code << " feeder " << c.feeder << " portrait " << c.portrait;
    }
}

TEST(RefdatTest, BackgroundColorByFamily) {
    // For families 4, 6, 9 and 7 the answer follows from the model alone, so it does not matter
    // that the reference data has no owner to ask.
    EXPECT_EQ(MakeRefdat(kModelOfFamily[4]).getBackgroundColor(), BACKGROUNDCOLOR_FIRST);
    EXPECT_EQ(MakeRefdat(kModelOfFamily[6]).getBackgroundColor(), BACKGROUNDCOLOR_FIRST);
    EXPECT_EQ(MakeRefdat(kModelOfFamily[9]).getBackgroundColor(), BACKGROUNDCOLOR_FIRST);
    EXPECT_EQ(MakeRefdat(kModelOfFamily[7]).getBackgroundColor(), BACKGROUNDCOLOR_SECOND);
    // Other families ask CAP_FEEDERENABLED; without a container both are offered.
    EXPECT_EQ(MakeRefdat(kModelOfFamily[0]).getBackgroundColor(), BACKGROUNDCOLOR_BOTH);
}

}  // namespace
