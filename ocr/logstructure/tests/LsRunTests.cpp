// The booking height and the line runs of set building, on characters drawn
// by code.
#include "ocr/logstructure/LsBookingArea.h"
#include "ocr/logstructure/LsLineRun.h"
#include "ocr/logstructure/tests/LsTestDoc.h"

#include <gtest/gtest.h>

#include <vector>

namespace lsrun {

// Characters of the given heights on one line, confidence conf each.
DocChar* Glyph(lstest::Doc& doc, DocBlock* b, uint16_t x, uint16_t y, uint16_t h, uint32_t conf) {
    // The character gets no DocLine, so in these tests only the y position tells one line from
    // another.
    DocChar* c = doc.Char(b, nullptr, {x, y, static_cast<uint16_t>(x + 16), static_cast<uint16_t>(y + h)}, {'A'});
    c->result_word = conf;
    return c;
}

TEST(LsBookingHeightTest, MostFrequentHeightFromTheResolutionsSmallestOn) {
    // In the first case 30 wins by three votes to two. At 300 dpi four characters of height 6 lose
    // to a single 9, because 6 lies below the smallest height searched.
    struct Case {
        int32_t dpi;
        std::vector<uint16_t> heights;
        uint32_t conf;
        uint32_t want_code;
        uint32_t want_height;
    } cases[] = {
        {400, {30, 30, 30, 22, 22}, 900, 0, 30},
        // Characters taller than the last bin all count in it.
        {400, {200, 180, 160, 30}, 900, 0, 149},
        // Below the smallest height: at 600 dpi the search starts at 15, so
        // 14-pixel characters never win and the tie of 20 and 25 goes to 20.
        {600, {14, 14, 14, 20, 25}, 900, 0, 20},
        {300, {6, 6, 6, 6, 9}, 900, 0, 9},
        // Nothing above the confidence limit: the height stays.
        {400, {30, 30}, 700, 0x10000, 77},
    };
    for (const Case& k : cases) {
        lstest::Doc doc;
        DocBlock* b = doc.TextBlock(doc.root());
        uint16_t x = 10;
        // x grows before it is used, so the first character stands at 30 and neighbours have 4
        // pixels between them.
        for (uint16_t h : k.heights) Glyph(doc, b, x += 20, 100, h, k.conf);
        LsParams params;
        ls_make_params(&params);
        DocPageImage page{};
        page.resolution = k.dpi;
        LsBooking stats{};
        // No case has characters of height 77, so finding it afterwards shows that the routine
        // left the field alone.
        stats.char_height = 77;
        EXPECT_EQ(ls_calculate_bookingarea(&page, doc.get(), &params, &stats), k.want_code) << k.dpi;
        EXPECT_EQ(stats.char_height, k.want_height) << k.dpi;
    }
}

TEST(LsBookingHeightTest, SecondGenerationModesChooseWhatCounts) {
    lstest::Doc doc;
    DocBlock* b = doc.TextBlock(doc.root());
    // The three unsure characters outnumber the two sure ones, so the winner shows what a mode
    // counted: 40 when the unsure ones take part, 24 when they do not.
    for (int i = 0; i < 3; ++i) Glyph(doc, b, static_cast<uint16_t>(20 + 20 * i), 100, 40, 500);  // unsure
    for (int i = 0; i < 2; ++i) Glyph(doc, b, static_cast<uint16_t>(200 + 20 * i), 100, 24, 950);
    Glyph(doc, b, 400, 0, 0, 950);  // no box: never counted
    DocPageImage page{};
    page.resolution = 400;
    LsParams2 params{};
    // Modes 0 and 1 leave the unsure characters out, 2 and 3 let them in. The values on either
    // side, -1 and 4, return 0x10000 and keep the preset height of 5.
    for (auto [mode, code, height] : {std::tuple{0, 0u, 24u}, {1, 0u, 24u}, {2, 0u, 40u}, {3, 0u, 40u},
                                      {4, 0x10000u, 5u}, {-1, 0x10000u, 5u}}) {
        LsBooking stats{};
        stats.char_height = 5;
        EXPECT_EQ(ls_calculate_bookingarea2(&page, doc.get(), &params, &stats, mode), code) << mode;
        EXPECT_EQ(stats.char_height, height) << mode;
    }
}

// An object over some characters of a line, its box around them.
struct Object {
    LsExtract2 e{};
    std::vector<DocChar*> own;
    explicit Object(std::vector<DocChar*> chars) : own(std::move(chars)) {
        // e points into own, so a copy of an Object would still refer to the first one's vector;
        // pass it by address.
        e.chars = own.data();
        e.num = static_cast<int32_t>(own.size());
        // The box comes from the first and last characters alone. The list must therefore be
        // non-empty, run left to right and share one top and height: characters at 200 and 220
        // give 200, 100, 236, 120.
        e.area[0] = own.front()->box.x1;
        e.area[1] = own.front()->box.y1;
        e.area[2] = own.back()->box.x2;
        e.area[3] = own.back()->box.y2;
    }
};

// The vectors are declared before run because its initialiser takes their buffers. A copy would
// keep pointing at the first object's buffers.
struct RunArrays {
    std::vector<DocChar*> chars = std::vector<DocChar*>(kLsRunMax);
    std::vector<uint16_t> marks = std::vector<uint16_t>(kLsRunMax);
    LsRun run{chars.data(), marks.data(), 0, kLsRunMax};
    // count can pass the capacity when a run is full, so call this only for a run that fitted.
    std::vector<uint16_t> Lefts() const {
        std::vector<uint16_t> v;
        for (int32_t i = 0; i < run.count; ++i) v.push_back(chars[i]->box.x1);
        return v;
    }
};

TEST(LsLineRun, NeighboursJoinUpToTheFirstWideGap) {
    lstest::Doc doc;
    DocBlock* b = doc.TextBlock(doc.root());
    auto at = [&](uint16_t x, uint16_t y = 100) { return Glyph(doc, b, x, y, 20, 900); };
    // Left word 150 px away, the object, a word 50 px to the right and then
    // one more 150 px further; a character on another line.
    at(10);
    // Characters are 16 wide, and a gap counts from a right edge to the next left edge: 236 to 286
    // is 50, 322 to 472 is 150.
    DocChar* o1 = at(200);
    DocChar* o2 = at(220);
    at(286);
    at(306);
    at(472);
    at(250, 300);
    Object obj({o1, o2});
    RunArrays r;
    // Collecting takes the whole line whatever the gaps, sorted by x, and leaves out only the
    // character at y 300.
    ASSERT_EQ(ls_collect_run(doc.get(), &obj.e, &r.run), 0u);
    EXPECT_EQ(r.Lefts(), (std::vector<uint16_t>{10, 200, 220, 286, 306, 472}));
    // Places 1 and 2 are the object's own characters, 200 and 220; only the sum of their marks is
    // tested.
    EXPECT_EQ(r.marks[1] + r.marks[2], 2);
    // The run is reused without being cleared, so the gathering must replace the six entries left
    // by the collection. The 50-pixel gap is crossed and the wider ones end the run on both sides.
    ASSERT_EQ(ls_gather_run2(doc.get(), &obj.e, &r.run), 0u);
    EXPECT_EQ(r.Lefts(), (std::vector<uint16_t>{200, 220, 286, 306}));
    ASSERT_EQ(ls_gather_run2_region(doc.get(), &obj.e, &r.run), 0u);
    EXPECT_EQ(r.Lefts(), (std::vector<uint16_t>{200, 220, 286, 306}));
}

TEST(LsLineRun, AloneOnItsLineAndOverlappingCharactersLeftOut) {
    lstest::Doc doc;
    DocBlock* b = doc.TextBlock(doc.root());
    DocChar* o1 = Glyph(doc, b, 100, 100, 20, 900);
    DocChar* o2 = Glyph(doc, b, 120, 100, 20, 900);
    Glyph(doc, b, 101, 101, 19, 900);  // a second reading of o1
    Glyph(doc, b, 110, 100, 20, 900);  // straddles both: no place
    // The last character spans 110 to 126, over the final 6 pixels of o1 and the first 6 of o2, so
    // it fits neither before, between nor after them.
    Object obj({o1, o2});
    RunArrays r;
    ASSERT_EQ(ls_gather_run2(doc.get(), &obj.e, &r.run), 0u);
    EXPECT_EQ(r.Lefts(), (std::vector<uint16_t>{100, 120}));
}

TEST(LsLineRun, RegionVariantStopsAtAnotherRegion) {
    lstest::Doc doc;
    DocNode* cell_a = doc.root();
    DocNode other{};
    DocBlock* a = doc.TextBlock(cell_a);
    DocBlock* c = doc.TextBlock(&other);
    // The gap to the object is only 24 pixels, less than the 50 crossed in the first run test, so
    // it is the region and not the distance that keeps this character out.
    Glyph(doc, c, 160, 100, 20, 900);  // next to the object, in another region
    DocChar* o1 = Glyph(doc, a, 200, 100, 20, 900);
    DocChar* o2 = Glyph(doc, a, 220, 100, 20, 900);
    Glyph(doc, a, 250, 100, 20, 900);
    Glyph(doc, c, 280, 100, 20, 900);
    // Back in the object's region but beyond the foreign character at 280: the run ends at the
    // first break and does not pick up again behind it.
    Glyph(doc, a, 310, 100, 20, 900);
    Object obj({o1, o2});
    RunArrays r;
    ASSERT_EQ(ls_gather_run2_region(doc.get(), &obj.e, &r.run), 0u);
    EXPECT_EQ(r.Lefts(), (std::vector<uint16_t>{200, 220, 250}));
}

TEST(LsLineRun, AFullRunSaysSoInsteadOfOverrunning) {
    lstest::Doc doc;
    DocBlock* b = doc.TextBlock(doc.root());
    DocChar* o = Glyph(doc, b, 0, 100, 20, 900);
    for (int i = 1; i <= 5; ++i) Glyph(doc, b, static_cast<uint16_t>(20 * i), 100, 20, 900);
    Object obj({o});
    std::vector<DocChar*> chars(3);
    std::vector<uint16_t> marks(3);
    // Six characters lie on the line, but there is room for three.
    LsRun run{chars.data(), marks.data(), 0, 3};
    ASSERT_EQ(ls_collect_run(doc.get(), &obj.e, &run), 0u);
    // A full run is reported through the count, one above the capacity, while the return code
    // stays 0. Callers must compare count with the capacity before they read the arrays.
    EXPECT_EQ(run.count, 4);
}

TEST(LsLineRun, CommonRegionIsTheWidestHolderLessItsSubAreas) {
    lstest::Doc doc;
    DocBlock* outer = doc.TextBlock(doc.root());
    outer->box = {0, 0, 1000, 1000};
    DocBlock* inner = doc.TextBlock(doc.root());
    inner->box = {90, 90, 300, 200};
    DocBlock* far = doc.TextBlock(doc.root());
    far->box = {600, 600, 900, 900};
    DocChar* a = Glyph(doc, inner, 100, 100, 20, 900);
    DocChar* z = Glyph(doc, inner, 140, 100, 20, 900);
    DocStructure* d = doc.get();
    // The characters cover 100 to 156 by 100 to 120, so outer and inner both hold them and far
    // does not.
    std::vector<DocBlock*> blocks = {outer, far, inner};
    d->blocks = blocks.data();
    d->block_count = 3;
    DocChar* list[] = {a, z};
    DocRegion* region = nullptr;
    int32_t count = 0;
    ASSERT_EQ(ls_common_region(d, &region, &count, list, 2), 0u);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(region, outer);  // it covers all of the inner region
    blocks = {far, inner};
    // Assigning to the vector invalidates pointers into it, so the document's pointer and count
    // are set again after each change.
    d->blocks = blocks.data();
    d->block_count = 2;
    ASSERT_EQ(ls_common_region(d, &region, &count, list, 2), 0u);
    EXPECT_EQ(region, inner);
    // With the characters' area a sub-area of the outer region, nothing holds them.
    DocNode hole{};
    hole.box = {0, 0, 1000, 1000};
    DocNode* holes[] = {&hole};
    blocks = {outer};
    d->blocks = blocks.data();
    d->block_count = 1;
    outer->sub_nodes = holes;
    outer->sub_node_count = 1;
    // region and count still hold the previous answer here, so this also checks that they are
    // reset. Finding no region is not an error: the return code stays 0.
    ASSERT_EQ(ls_common_region(d, &region, &count, list, 2), 0u);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(region, nullptr);
}

TEST(LsTextRoutines, CodesAndCandidateTest) {
    uint16_t codes[8];
    uint16_t n = 0;
    // 0x82 is a Shift-JIS lead byte and takes 0xA0 with it, while 0xB1 is a single-byte character,
    // so four bytes give three codes.
    ls_sjis_codes("\x41\x82\xA0\xB1", codes, 4, &n);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(codes[0], 0x0041);
    EXPECT_EQ(codes[1], 0x82A0);
    EXPECT_EQ(codes[2], 0x00B1);
    // A lead byte with nothing after it is dropped, which leaves only the 0x41.
    ls_sjis_codes("\x41\x82", codes, 2, &n);
    EXPECT_EQ(n, 1);

    lstest::Doc doc;
    DocChar* c = doc.Char(doc.TextBlock(doc.root()), nullptr, {0, 0, 10, 10}, {'X', 0x8250, 'Y', 'Z', 'W'}, 100);
    // Candidates lie as pairs of code and score, so the fourth one, at index 3, has its code in
    // result[6] and its score in result[7].
    c->result[7] = 1700;  // 'Z' at the score limit
    LsParams2 params{};
    // X, the two-byte code and Y match as the first three candidates. Z fails on its score, W
    // stands fifth and is not found, and XY is two characters where one is compared.
    for (auto [text, want] : {std::pair{"X", 1}, {"\x82\x50", 1}, {"Y", 1}, {"Z", 0}, {"W", 0}, {"XY", 0}}) {
        int16_t found = 0;
        ls_char_in_cell_text2(&params, c, text, &found);
        EXPECT_EQ(found, want) << text;
    }
    // The routine only ever sets the flag: a null character or text without a match leaves it as
    // it was, so callers clear it first.
    int16_t kept = 1;
    ls_char_in_cell_text2(&params, nullptr, "X", &kept);
    ls_char_in_cell_text2(&params, c, "Q", &kept);
    EXPECT_EQ(kept, 1);
}

}  // namespace lsrun
