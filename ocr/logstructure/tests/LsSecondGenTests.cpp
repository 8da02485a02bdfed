// The second generation's leave-out lines, wildcard trimming and keyword
// connection, on text lines drawn by code.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsSecondGen.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/tests/LsTestDoc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace ls2test {

// The same two bytes, 0x89 and 0x7E, follow the wildcard in the pattern of the joining test.
constexpr uint16_t kYen = 0x897E;

// A line of characters 20 high; a character of text is 16 wide.
struct Line {
    lstest::Doc& doc;
    DocBlock* block;
    DocLine* line;
    std::vector<DocChar*> chars;
    Line(lstest::Doc& d, DocNode* container, uint16_t y = 100)
        : doc(d), block(d.TextBlock(container)), line(d.LineOf({0, y, 2000, static_cast<uint16_t>(y + 20)})) {}
    // A greater height changes only this character's box; the line's box stays 20 high.
    DocChar* Add(uint16_t x, uint16_t code, uint16_t height = 20) {
        const uint16_t y = line->box.y1;
        chars.push_back(doc.Char(block, line, {x, y, static_cast<uint16_t>(x + 16), static_cast<uint16_t>(y + height)},
                                 {code}));
        // push_back may move the buffer, so the line's pointer is refreshed with every character.
        // The Line must stay in place and alive while the document is used.
        line->chars = chars.data();
        line->char_count = static_cast<uint32_t>(chars.size());
        return chars.back();
    }
    void Text(uint16_t x, const std::string& s) {
        // x grows first, so Text(0, ...) puts its first character at 20. The cast through uint8_t
        // keeps bytes above 0x7F from turning into negative codes.
        for (char c : s) Add(x += 20, static_cast<uint8_t>(c));
    }
};

// An extract over copies of characters, as the keyword step makes them.
LsExtract2* MakeExtract(const std::vector<DocChar*>& chars) {
    auto* e = static_cast<LsExtract2*>(tracked_calloc(1, sizeof(LsExtract2), __FILE__, __LINE__));
    // All four counts start equal, one word, kind and mark for each character, so a test can see
    // whether trimming shortens them together.
    e->num = e->w_num = e->char_kind_count = e->mark_count = static_cast<int32_t>(chars.size());
    e->chars = static_cast<DocChar**>(tracked_calloc(e->num, sizeof(DocChar*), __FILE__, __LINE__));
    e->char_words = static_cast<int32_t*>(tracked_calloc(e->num, sizeof(int32_t), __FILE__, __LINE__));
    e->char_kinds = static_cast<int32_t*>(tracked_calloc(e->num, sizeof(int32_t), __FILE__, __LINE__));
    e->marks = static_cast<int32_t*>(tracked_calloc(e->num, sizeof(int32_t), __FILE__, __LINE__));
    uint16_t a[4] = {0xFFFF, 0xFFFF, 0, 0};
    for (int32_t i = 0; i < e->num; ++i) {
        const DocChar* c = chars[static_cast<size_t>(i)];
        e->chars[i] = static_cast<DocChar*>(tracked_malloc(sizeof(DocChar), __FILE__, __LINE__));
        // A full copy lets a test or a routine change the hit's character without touching the one
        // on the page.
        std::memcpy(e->chars[i], c, sizeof(DocChar));
        e->char_words[i] = 1;
        e->char_kinds[i] = 1;
        e->marks[i] = 1;
        a[0] = std::min(a[0], c->box.x1);
        a[1] = std::min(a[1], c->box.y1);
        a[2] = std::max(a[2], c->box.x2);
        a[3] = std::max(a[3], c->box.y2);
    }
    std::memcpy(e->area, a, sizeof a);
    std::memcpy(e->e_area, a, sizeof a);
    return e;
}

void FreeExtract(LsExtract2* e) {
    // Only the num characters still in the hit are freed here; those trimmed away are the trimming
    // routine's to release. chars may be null, as ls_kwd2_remove_region leaves it after the last
    // character.
    for (int32_t i = 0; e->chars && i < e->num; ++i) tracked_free(e->chars[i], __FILE__, __LINE__);
    for (void* p : {static_cast<void*>(e->chars), static_cast<void*>(e->char_words), static_cast<void*>(e->char_kinds),
                    static_cast<void*>(e->marks), static_cast<void*>(e)})
        tracked_free(p, __FILE__, __LINE__);
}

std::string Codes(const LsExtract2* e) {
    std::string s;
    // Keeps the low byte of the first candidate, which suits ASCII text; a two-byte code loses its
    // lead byte, so 0x897E would show as 0x7E.
    for (int32_t i = 0; i < e->num; ++i) s += static_cast<char>(e->chars[i]->result[0] & 0xFF);
    return s;
}

// An item node with a data child whose one string is the pattern given.
struct Form {
    MetaNode item{}, data{};
    // nodes and sets run in parallel: index 0 is the item, index 1 the data.
    MetaNode* nodes[2] = {&item, &data};
    MetaString group{};
    std::string pattern;
    std::vector<uint8_t> kinds;
    DataCharInfo info{};
    MetaDataPatterns patterns{};
    MetaLogicalData string{};
    MetaLogicalStructure defs{};
    LsStringHits2 hits{};
    LsStringHits2* groups[1] = {&hits};
    std::vector<LsExtract2*> item_extracts, data_extracts;
    LsNodeSet2 item_set{}, data_set{};
    LsNodeSet2* sets[2] = {&item_set, &data_set};
    // The constructor ties the members together by address, from the data set through its group
    // and string to the pattern. A Form must therefore not be copied or moved.
    Form(const char* text, std::vector<uint8_t> k) : pattern(text), kinds(std::move(k)) {
        data.parent = &item;
        data.kind = 1;
        group.owner = &data;
        group.flags = 1;  // connect
        info.pattern = pattern.data();
        info.kinds = kinds.data();
        info.kind_count = static_cast<int32_t>(kinds.size());
        patterns.patterns = &info;
        patterns.pattern_count = 1;
        string.owner = &group;
        string.patterns = &patterns;
        defs.nodes = nodes;
        defs.node_count = 2;
        hits.string = &string;
        data_set.data_groups = groups;
        data_set.data_group_count = 1;
    }
    ~Form() {
        for (LsExtract2* e : item_extracts) FreeExtract(e);
        for (LsExtract2* e : data_extracts) FreeExtract(e);
    }
    LsExtract2* Item(const std::vector<DocChar*>& chars) {
        item_extracts.push_back(MakeExtract(chars));
        // The vector may have moved its buffer, so the set's pointer is renewed after each hit.
        // Hits returned earlier stay valid, since the vector holds only pointers to them.
        item_set.extracts = item_extracts.data();
        item_set.extract_count = static_cast<int32_t>(item_extracts.size());
        return item_extracts.back();
    }
    LsExtract2* Data(const std::vector<DocChar*>& chars) {
        data_extracts.push_back(MakeExtract(chars));
        // The way back from a hit to its pattern: data_group leads to hits, then to the string and
        // its patterns. Item hits get no such link.
        data_extracts.back()->data_group = &hits;
        // The group and the set share one vector, so both views must be renewed together.
        hits.extracts = data_extracts.data();
        hits.count = static_cast<int32_t>(data_extracts.size());
        data_set.extracts = data_extracts.data();
        data_set.extract_count = hits.count;
        return data_extracts.back();
    }
};

struct Params {
    LsParams2Chars chars;
    LsParams2 params{};
    // Starts from the default character parameters and replaces only the floor. params points at
    // the member chars, so the object must stay where it is.
    explicit Params(int32_t floor) : chars(ls_params2_chars(nullptr)) {
        chars.stroke_floor = floor;
        params.chars = &chars;
    }
};

TEST(LsLeaveOut, BarLinesNeedMoreThanTheMinimumOfBarCharacters) {
    struct Case {
        int32_t floor;
        int bars;
        // At floor 5 eleven bars make a line to leave out and ten do not. At floor 0 even eleven
        // are not enough.
        uint32_t found;
    } cases[] = {{0, 11, 0}, {5, 11, 1}, {5, 10, 0}};
    for (const Case& c : cases) {
        lstest::Doc doc;
        Line line(doc, doc.root());
        for (int i = 0; i < c.bars; ++i) line.Add(static_cast<uint16_t>(10 + 20 * i), '|');
        DocLine* lines[1] = {line.line};
        DocStructure* d = doc.get();
        d->lines = lines;
        d->line_count = 1;
        Params p(c.floor);
        LsBooking stats{};
        ASSERT_EQ(ls_collect_bar_lines(d, &p.params, &stats), 0u);
        EXPECT_EQ(stats.bar_count, c.found) << c.floor << " " << c.bars;
        if (c.found) {
            // Each box is two packed corners, left top and then right bottom. A bar line gives the
            // box of the whole line, 0 to 2000, not just the stretch its bars cover.
            EXPECT_EQ(stats.bar_boxes[0], ls_pack(0, 100));
            EXPECT_EQ(stats.bar_boxes[1], ls_pack(2000, 120));
        }
        // The routine allocates the boxes and the caller releases them with tracked_free.
        tracked_free(stats.bar_boxes, __FILE__, __LINE__);
    }
}

TEST(LsLeaveOut, DottedRunsLongerThanTheMinimumAreLeftOut) {
    struct Case {
        int32_t floor;
        int dots;
        // The limit lies between ten and eleven dots at floor 5, as it does for bars; at floor 0
        // fourteen dots are not enough.
        uint32_t found;
    } cases[] = {{0, 14, 0}, {5, 10, 0}, {5, 11, 1}};
    for (const Case& c : cases) {
        lstest::Doc doc;
        Line line(doc, doc.root());
        // Total ends at x 116 and the dots begin at 120. With eleven dots Yen starts at 340, so a
        // box that ends at 336 covers the dots alone and not the text on either side.
        line.Text(0, "Total" + std::string(static_cast<size_t>(c.dots), '.') + "Yen");
        DocLine* lines[1] = {line.line};
        DocStructure* d = doc.get();
        d->lines = lines;
        d->line_count = 1;
        Params p(c.floor);
        LsBooking stats{};
        // The result lands in the same bar_count and bar_boxes that ls_collect_bar_lines fills.
        ASSERT_EQ(ls_collect_dotted_runs(d, &p.params, &stats), 0u);
        EXPECT_EQ(stats.bar_count, c.found) << c.dots;
        if (c.found) {
            // The first dot at x 120, the last at 20 * (5 + 11) + 16.
            EXPECT_EQ(stats.bar_boxes[0], ls_pack(120, 100));
            EXPECT_EQ(stats.bar_boxes[1], ls_pack(336, 120));
        }
        tracked_free(stats.bar_boxes, __FILE__, __LINE__);
    }
}

TEST(LsTrimWildcard, DataThatBeginsInsideItsItemLosesThoseCharacters) {
    lstest::Doc doc;
    Line line(doc, doc.root());
    line.Text(0, "Date12");  // D at 20 .. "2" at 120
    Form form("*", {8});
    form.Item({line.chars[0], line.chars[1], line.chars[2], line.chars[3]});
    // The item reads Date and the data te12. They share t and e at 60 and 80, so the cut should
    // leave 1 and 2, from 100 to 136.
    LsExtract2* d = form.Data({line.chars[2], line.chars[3], line.chars[4], line.chars[5]});
    // The item lies left of the data, outside the position window.
    form.item_extracts[0]->e_area[0] = 20;
    MetaLogicalData& s = form.string;
    LsParams2Match rule = ls_params2_match(nullptr);
    rule.dx_min = 1000;  // no item stands in place
    rule.dy_min = 1000;
    // The string only points at the local rule, which therefore has to live until the trim has
    // run.
    s.params.match = &rule;
    ASSERT_EQ(ls_trim_wildcard_data2(doc.get(), &form.defs, nullptr, form.sets), 0u);
    EXPECT_EQ(Codes(d), "12");
    EXPECT_EQ(d->area[0], 100);
    EXPECT_EQ(d->e_area[0], 100);
    EXPECT_EQ(d->area[2], 136);
    // The counts must shrink together with the characters, or later readers of the parallel arrays
    // would run past the hit.
    EXPECT_EQ(d->num, 2);
    EXPECT_EQ(d->w_num, 2);
    EXPECT_EQ(d->char_kind_count, 2);
    // Something is left, so the hit is not marked as emptied; the next test has the case where
    // nothing remains.
    EXPECT_EQ(d->flags, 0);
}

TEST(LsTrimWildcard, ItemInPlaceOrAllOverlapDecideTheTrim) {
    for (bool in_place : {true, false}) {
        lstest::Doc doc;
        Line line(doc, doc.root());
        line.Text(0, "Date");
        Form form("*", {8});
        form.Item({line.chars[0], line.chars[1], line.chars[2], line.chars[3]});
        // All of the data, te from 60 to 96, lies inside the item Date, so a trim would leave
        // nothing.
        LsExtract2* d = form.Data({line.chars[2], line.chars[3]});
        LsParams2Match rule = ls_params2_match(nullptr);
        // With both minimums at 1000 neither item hit is in place, and the overlap is cut.
        if (!in_place) rule.dx_min = rule.dy_min = 1000;
        form.string.params.match = &rule;
        // A second item hit beside the data, in the window of the default rule.
        Line other(doc, doc.root(), 300);
        other.Text(40, "Date");
        // This hit spans the same x range as the data, 60 to 96, but stands 200 pixels lower.
        // Under the default rule it counts as an item in place, and the data is then kept whole.
        form.Item({other.chars[0], other.chars[1]});
        ASSERT_EQ(ls_trim_wildcard_data2(doc.get(), &form.defs, nullptr, form.sets), 0u);
        if (in_place) {
            EXPECT_EQ(d->num, 2);
            EXPECT_EQ(d->flags, 0);
        } else {
            EXPECT_EQ(d->num, 0);
            // An emptied hit stays in the list with no characters, a cleared area and this flag,
            // so readers of the set must expect hits whose num is 0.
            EXPECT_EQ(d->flags, kLsExtractEmptied);
            EXPECT_EQ(d->area[2], 0);
        }
    }
}

TEST(LsTrimWildcard, PairFormCutsOnlyWildcardLedData) {
    for (const char* text : {"*", "9*"}) {
        lstest::Doc doc;
        Line line(doc, doc.root());
        line.Text(0, "No123");
        Form form(text, {8});
        LsExtract2* i = form.Item({line.chars[0], line.chars[1]});
        // The data shares the o at 40 with its item No. Only a pattern that begins with the
        // wildcard gives it up; under 9* the o stays.
        LsExtract2* d = form.Data({line.chars[1], line.chars[2], line.chars[3], line.chars[4]});
        // The pair call receives no definitions; the pattern can be reached from the data hit
        // through its data_group.
        LsExtractHolder hi{nullptr, i}, hd{nullptr, d};
        ASSERT_EQ(ls_trim_wildcard_data_pair(&hi, &hd), 0u);
        EXPECT_EQ(Codes(d), text[0] == '*' ? "123" : "o123");
    }
}

TEST(LsConnectingKwd2, WildcardDataJoinsCloseCharactersOfRootTextButNotTallOnes) {
    lstest::Doc doc;
    Line line(doc, doc.root());
    line.Add(40, '1');       // too far from '3'
    line.Add(80, '2', 120);  // far taller than five character heights
    line.Add(100, '3');
    DocChar* yen = line.Add(120, kYen);
    // Three pattern bytes but two kinds, since the two-byte character takes one entry.
    Form form("*\x89\x7E", {8, 7});
    LsExtract2* d = form.Data({yen});
    // This changes the hit's copy only; the character on the page keeps its block.
    d->chars[0]->block = nullptr;  // a copy without a container takes root text
    LsBooking stats{};
    // Five heights make 100, so the 120-high character is passed over and the 3 beyond it can
    // still join. From the 1, which ends at 56, to the 3 there are 44 pixels, which is too far.
    stats.char_height = 20;
    ASSERT_EQ(ls_connecting_kwd2(doc.get(), &form.defs, &stats, form.sets), 0u);
    ASSERT_EQ(d->num, 2);
    // The hit frees its characters one by one, so a joined character must be a copy; otherwise the
    // page's own would be released with the hit.
    EXPECT_NE(d->chars[0], line.chars[2]);  // a copy
    EXPECT_EQ(d->chars[0]->box.x1, 100);
    // Joined characters get kind 2, where MakeExtract gave 1, so they can be told from those the
    // hit began with.
    EXPECT_EQ(d->char_kinds[0], 2);
    EXPECT_EQ(d->area[0], 100);
    // Without the connect flag a new hit on the same character keeps its length of 1, though the 3
    // is still close by.
    form.group.flags = 0;
    LsExtract2* other = form.Data({yen});
    ASSERT_EQ(ls_connecting_kwd2(doc.get(), &form.defs, &stats, form.sets), 0u);
    EXPECT_EQ(other->num, 1);
}

TEST(LsConnectingKwd2, TallCharactersOfWildcardHitsAreDropped) {
    lstest::Doc doc;
    Line line(doc, doc.root());
    line.Add(20, '1', 150);
    line.Add(40, '2', 150);
    line.Add(60, '3');
    line.Add(80, '4', 150);
    Form form("x", {8});  // a wildcard kind is enough
    LsExtract2* d = form.Data(line.chars);
    LsBooking stats{};
    // The limit is again 100, so the three 150-high characters go, at both ends and next to each
    // other, and only the 3 remains.
    stats.char_height = 20;
    ASSERT_EQ(ls_drop_tall_chars2(doc.get(), &form.defs, &stats, form.sets), 0u);
    EXPECT_EQ(Codes(d), "3");
    EXPECT_EQ(d->area[0], 60);
    // The bottom edge was 250 with the tall characters and shrinks to that of the one left.
    EXPECT_EQ(d->area[3], 120);
    EXPECT_EQ(d->w_num, 1);
    // Taking out the last character also releases the arrays and sets them to null, which keeps
    // FreeExtract from freeing them again when the Form ends.
    EXPECT_EQ(ls_kwd2_remove_region(d, 0), 0u);
    EXPECT_EQ(d->num, 0);
    EXPECT_EQ(d->chars, nullptr);
    EXPECT_EQ(d->char_words, nullptr);
    // On a hit that is already empty the call changes nothing that is needed and still returns 0.
    EXPECT_EQ(ls_kwd2_remove_region(d, 0), 0u);
}

}  // namespace ls2test
