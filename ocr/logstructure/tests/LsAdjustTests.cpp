// Candidate area adjustment: separators taken into item areas and wildcard
// data cut behind its item label.
#include "ocr/logstructure/tests/LsTestDoc.h"
#include "ocr/logstructure/tests/LsTestForest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The item hit covers x 100-180, so the gap is measured from 180. With a character height of 20,
// five heights are 100 pixels: a colon starting at 279 (gap 99) is taken in and one at 280 is not.
// One other character before the colon is tolerated, three are not, and a failed search leaves the
// right edge at 180.
TEST(LsAbsorbSeparators, ASeparatorCloseBehindTheLabelIsTakenIn) {
    // The hit "Name" ends at x 180; characters follow at the given x1 (20 wide).
    const struct {
        const char* name;
        std::string codes;
        std::vector<uint16_t> xs;
        uint16_t x2;
    } cases[] = {
        {"colon after a blank", ":", {210}, 230},
        {"full-width colon", "\x81\x46", {190}, 210},
        {"blank and colon", "x:", {185, 230}, 250},
        {"colon fourth", "xyz:", {185, 210, 235, 260}, 180},
        {"no separator", "abc", {185, 210, 235}, 180},
        {"gap of five heights", ":", {280}, 180},
        {"just under five heights", ":", {279}, 299},
    };
    for (const auto& c : cases) {
        lstest::Doc doc;
        DocBlock* block = doc.TextBlock(doc.root());
        DocLine* line = doc.LineOf({0, 100, 1000, 120});
        for (size_t i = 0, k = 0; i < c.codes.size(); ++k) {
            const auto b = static_cast<uint8_t>(c.codes[i]);
            // A byte of 0x80 or above leads a two-byte code and is joined with the next one, so
            // \x81\x46 becomes 0x8146. The index i counts bytes while k counts characters, which
            // keeps xs aligned with the characters drawn.
            const uint16_t code = b >= 0x80 ? static_cast<uint16_t>(b << 8 | static_cast<uint8_t>(c.codes[i + 1])) : b;
            i += b >= 0x80 ? 2 : 1;
            doc.Char(block, line, {c.xs[k], 102, static_cast<uint16_t>(c.xs[k] + 20), 118}, {code});
        }
        // This colon stands at y 200-220, below the item's 100-120. No case expects a right edge
        // of 320, so taking it in would fail the test.
        doc.Char(block, line, {300, 200, 320, 220}, {':'});  // another line
        LsParams params{};
        ls_make_params(&params);
        LsBooking stats{20, 0, nullptr};
        lstest::Forest f({-1, 0}, 1);
        ASSERT_TRUE(f.ok());
        LsCandidate* item = f.Cands(0, 1, {0.5f}, false, {{100, 100, 180, 120}})[0];
        // Both areas start out equal, because the step has to widen the extended area together
        // with the plain one; the checks below compare both right edges with the same value.
        std::copy(item->extract->area, item->extract->area + 4, item->extract->e_area);
        ASSERT_EQ(ls_absorb_separators(&f.table(0), doc.get(), &params, &stats), 0u) << c.name;
        EXPECT_EQ(item->extract->area[2], c.x2) << c.name;
        EXPECT_EQ(item->extract->e_area[2], c.x2) << c.name;
        EXPECT_EQ(item->extract->area[1], 100) << c.name;
    }
}

TEST(LsAbsorbSeparators, TooManyCharactersRightOfAnItemIsOverTheLimit) {
    lstest::Doc doc;
    DocBlock* block = doc.TextBlock(doc.root());
    DocLine* line = doc.LineOf({0, 100, 60000, 120});
    // The bound is inclusive, so one character more than kLsCollectMax stands to the right of the
    // item, all on its line.
    for (int i = 0; i <= kLsCollectMax; ++i)
        doc.Char(block, line, {static_cast<uint16_t>(200 + 20 * i), 102, static_cast<uint16_t>(215 + 20 * i), 118}, {'a'});
    LsParams params{};
    ls_make_params(&params);
    LsBooking stats{20, 0, nullptr};
    lstest::Forest f({-1, 0}, 1);
    ASSERT_TRUE(f.ok());
    LsCandidate* item = f.Cands(0, 1, {0.5f}, false, {{100, 100, 180, 120}})[0];
    std::copy(item->extract->area, item->extract->area + 4, item->extract->e_area);
    EXPECT_EQ(ls_absorb_separators(&f.table(0), doc.get(), &params, &stats), kLsOverLimit);
}

// A wildcard data hit of node 2 under the item node 1 whose label "No"
// covers 100-140.
struct Wild {
    lstest::Doc doc;
    LsParams params{};
    lstest::Forest forest{{-1, 0, 1}, 1};
    // A writable array rather than a literal, so that a test can turn the wildcard into plain text
    // in place.
    char star[2] = "*";
    LsDataPattern pattern{star, nullptr, 1, nullptr, 0, nullptr, 0, 0, 0};
    LsDataWord word{};
    LsExtract hit{};
    LsCandidate data{};
    LsCandidate* item = nullptr;
    LsCandidate* items[1]{};
    LsCandidate* datas[1]{};
    // Builds a hit with one character of width 18 at each given x and hangs it, with the item,
    // into table 0. The list xs must not be empty, as the hit's area is taken from its first and
    // last entries.
    explicit Wild(const std::vector<uint16_t>& xs) {
        ls_make_params(&params);
        word.patterns = &pattern;
        word.pattern_count = 1;
        DocBlock* block = doc.TextBlock(doc.root());
        DocLine* line = doc.LineOf({0, 100, 1000, 120});
        const auto n = static_cast<int32_t>(xs.size());
        // These three arrays come from the tracked allocator because the destructor hands the hit
        // to ls_ext_free_extract.
        hit.chars = static_cast<DocChar**>(OCR_CALLOC(n, sizeof(DocChar*)));
        hit.char_words = static_cast<uint32_t*>(OCR_CALLOC(n, sizeof(uint32_t)));
        hit.char_kinds = static_cast<uint32_t*>(OCR_CALLOC(n, sizeof(uint32_t)));
        for (int32_t k = 0; k < n; ++k) {
            hit.chars[k] = doc.Char(block, line, {xs[k], 102, static_cast<uint16_t>(xs[k] + 18), 118}, {'0'});
            // Word numbers start at 10 so that a shifted array shows: once two characters are cut,
            // the first entry must be 12.
            hit.char_words[k] = 10 + k;
            hit.char_kinds[k] = kLsCharKindConnected;
        }
        hit.num = hit.w_num = hit.char_kind_count = n;
        hit.area[0] = xs.front();
        hit.area[1] = 102;
        hit.area[2] = static_cast<uint16_t>(xs.back() + 18);
        hit.area[3] = 118;
        std::copy(hit.area, hit.area + 4, hit.e_area);
        data.extract = &hit;
        data.entry = &word;
        data.node = forest.w(0, 2);
        item = forest.Cands(0, 1, {0.5f}, false, {{100, 100, 140, 120}})[0];
        std::copy(item->extract->area, item->extract->area + 4, item->extract->e_area);
        items[0] = item;
        datas[0] = &data;
        LsWork& t = forest.table(0);
        t.items = items;
        t.item_count = 1;
        t.data = datas;
        t.data_count = 1;
    }
    ~Wild() {
        // The table's lists point at member arrays of this struct, so they are detached before the
        // forest is destroyed.
        LsWork& t = forest.table(0);
        t.items = t.data = nullptr;
        t.item_count = t.data_count = 0;
        ls_ext_free_extract(&hit);
    }
    uint32_t Run() { return ls_trim_wildcard_data(&forest.table(0), doc.get(), &params, nullptr); }
};

// The characters span 100-118, 120-138, 160-178 and 180-198, and the label ends at 140. The first
// two go, the parallel arrays move up by two, and the area shrinks to 160-198.
TEST(LsTrimWildcardData, TheLabelsCharactersAreCutOffTheFront) {
    Wild w({100, 120, 160, 180});
    ASSERT_TRUE(w.forest.ok());
    ASSERT_EQ(w.Run(), 0u);
    EXPECT_EQ(w.hit.num, 2);
    EXPECT_EQ(w.hit.w_num, 2);
    EXPECT_EQ(w.hit.char_kind_count, 2);
    EXPECT_EQ(w.hit.char_words[0], 12u);
    EXPECT_EQ(w.hit.chars[0]->box.x1, 160);
    EXPECT_EQ(w.hit.area[0], 160);
    EXPECT_EQ(w.hit.area[2], 198);
    EXPECT_EQ(w.hit.e_area[0], 160);
    EXPECT_EQ(w.data.flags, 0);
}

// Both characters lie under the label, so the hit is emptied, its two areas are zeroed and the
// candidate is marked rejected instead of staying as an empty hit.
TEST(LsTrimWildcardData, OnlyTheLabelLeavesNothing) {
    Wild w({100, 120});
    ASSERT_TRUE(w.forest.ok());
    ASSERT_EQ(w.Run(), 0u);
    EXPECT_EQ(w.hit.num, 0);
    EXPECT_EQ(w.data.flags, kLsCandRejected);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(w.hit.area[k], 0);
        EXPECT_EQ(w.hit.e_area[k], 0);
    }
}

// Each case breaks one condition for the cut: the pattern has no wildcard, the item belongs to a
// node that is not the data's parent, or the item is itself flagged. The hit then keeps its three
// characters and its left edge at 100.
TEST(LsTrimWildcardData, OtherStringsAndOtherNodesAreLeftAlone) {
    const struct {
        const char* name;
        bool plain_text;
        bool foreign_item;
        bool item_rejected;
    } cases[] = {{"no wildcard", true, false, false}, {"item of another node", false, true, false},
                 {"rejected item", false, false, true}};
    for (const auto& c : cases) {
        Wild w({100, 120, 160});
        ASSERT_TRUE(w.forest.ok());
        if (c.plain_text) w.star[0] = 'N';
        if (c.foreign_item) w.item->node = w.forest.w(0, 0);
        if (c.item_rejected) w.item->flags = kLsCandConflict;
        ASSERT_EQ(w.Run(), 0u);
        EXPECT_EQ(w.hit.num, 3) << c.name;
        EXPECT_EQ(w.hit.area[0], 100) << c.name;
    }
}

}  // namespace
