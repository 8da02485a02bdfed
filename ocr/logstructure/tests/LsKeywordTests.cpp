// Keyword connection and the keyword checks, on text lines drawn by code.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"
#include "ocr/logstructure/tests/LsTestDoc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint16_t kYen = 0x897E;  // the yen sign (two bytes)

// A text line of characters 20 pixels high at y 100..120 whose first
// candidates spell the codes, each 16 wide with the given gaps before it.
struct Line {
    lstest::Doc& doc;
    DocBlock* block;
    DocLine* line;
    std::vector<DocChar*> chars;
    Line(lstest::Doc& d, DocNode* container, uint16_t y = 100)
        : doc(d), block(d.TextBlock(container)), line(d.LineOf({0, y, 1000, static_cast<uint16_t>(y + 20)})) {}
    DocChar* Add(uint16_t x, std::vector<uint16_t> codes, uint16_t dist = 100) {
        const uint16_t y = line->box.y1;
        chars.push_back(doc.Char(block, line, {x, y, static_cast<uint16_t>(x + 16), static_cast<uint16_t>(y + 20)},
                                 std::move(codes), dist));
        return chars.back();
    }
};

// One hit over some of a line's characters, owning its lists as extraction
// leaves them.
struct Extract {
    LsExtract e{};
    explicit Extract(const std::vector<DocChar*>& chars) {
        e.num = static_cast<int32_t>(chars.size());
        e.w_num = e.num;
        e.chars = static_cast<DocChar**>(tracked_calloc(e.num, sizeof(DocChar*), __FILE__, __LINE__));
        e.char_words = static_cast<uint32_t*>(tracked_calloc(e.num, sizeof(uint32_t), __FILE__, __LINE__));
        e.char_kinds = static_cast<uint32_t*>(tracked_calloc(e.num, sizeof(uint32_t), __FILE__, __LINE__));
        e.marks = static_cast<uint32_t*>(tracked_calloc(e.num, sizeof(uint32_t), __FILE__, __LINE__));
        e.mark_count = e.char_kind_count = e.num;
        e.area[0] = e.e_area[0] = 0xFFFF;
        e.area[1] = e.e_area[1] = 0xFFFF;
        for (int32_t i = 0; i < e.num; ++i) {
            DocChar* c = chars[static_cast<size_t>(i)];
            e.chars[i] = c;
            e.char_words[i] = 1;
            e.char_kinds[i] = 1;
            e.marks[i] = 1;
            for (uint16_t* a : {e.area, e.e_area}) {
                a[0] = std::min(a[0], c->box.x1);
                a[1] = std::min(a[1], c->box.y1);
                a[2] = std::max(a[2], c->box.x2);
                a[3] = std::max(a[3], c->box.y2);
            }
        }
    }
    ~Extract() { ls_ext_free_extract(&e); }
};

// A data word with one pattern.
struct Word {
    std::string text;
    std::vector<uint8_t> kinds;
    LsDataPattern pattern{};
    LsDataWord word{};
    LsKeywordSet set{};
    Word(const char* t, std::vector<uint8_t> k, LsExtract* hit) : text(t), kinds(std::move(k)) {
        pattern.text = text.data();
        pattern.kinds = kinds.data();
        pattern.length = static_cast<int32_t>(kinds.size());
        word.patterns = &pattern;
        word.pattern_count = 1;
        word.connect = 1;
        word.extracts = hit;
        word.extract_count = 1;
        set.data = &word;
        set.data_count = 1;
    }
};

struct RunSetup {
    LsParams params{};
    LsBooking stats{};
    RunSetup() {
        ls_make_params(&params);
        stats.char_height = 20;  // gaps below 30 pixels join, line tolerance 26
    }
};

TEST(LsConnectingKwd, DigitsLeftOfACurrencySignJoinOnePerPass) {
    lstest::Doc doc;
    Line line(doc, doc.root());
    line.Add(10, {'9'});             // 24 pixels after '1'... too far from '2'? no: joins
    line.Add(50, {'1'});             // gap 34 to '2': beyond 30, stops here
    line.Add(100, {'2'});
    line.Add(120, {'3'});
    DocChar* yen = line.Add(140, {kYen});
    Extract hit({yen});
    Word w("*\x89\x7E", {8, 7}, &hit.e);
    RunSetup run;
    ASSERT_EQ(ls_connecting_kwd(doc.get(), &run.params, &run.stats, &w.set, 1), 0u);
    ASSERT_EQ(hit.e.num, 3);
    EXPECT_EQ(hit.e.chars[0], line.chars[2]);
    EXPECT_EQ(hit.e.chars[2], yen);
    EXPECT_EQ(hit.e.area[0], 100);
    EXPECT_EQ(hit.e.e_area[0], 100);
    EXPECT_EQ(hit.e.area[2], 156);
    EXPECT_EQ(hit.e.char_words[0], 0u);
    EXPECT_EQ(hit.e.char_words[2], 1u);
    EXPECT_EQ(hit.e.char_kinds[1], kLsCharKindConnected);
    EXPECT_EQ(hit.e.char_kind_count, 3);
    EXPECT_EQ(hit.e.w_num, 3);
    EXPECT_EQ(hit.e.marks[0], 2u);
    EXPECT_EQ(hit.e.mark_count, 1);
}

TEST(LsConnectingKwd, TrailingWildcardJoinsToTheRightWithinItsCellAndLine) {
    lstest::Doc doc;
    DocBlock* table = doc.Table({0, 400}, {0, 400});
    DocNode* cell = doc.Cell(table, 0);
    Line line(doc, cell);
    DocChar* no = line.Add(10, {'N'});
    line.Add(30, {'5'});
    line.Add(50, {'6'});
    Line below(doc, cell, 150);
    below.Add(70, {'7'});  // another line
    Line other(doc, doc.root());
    other.Add(70, {'8'});  // close, but outside the cell
    Extract hit({no});
    Word w("N*", {2, 8}, &hit.e);
    RunSetup run;
    ASSERT_EQ(ls_connecting_kwd(doc.get(), &run.params, &run.stats, &w.set, 1), 0u);
    ASSERT_EQ(hit.e.num, 3);
    EXPECT_EQ(hit.e.chars[2], line.chars[2]);
    EXPECT_EQ(hit.e.area[2], 66);
    EXPECT_EQ(hit.e.marks[0], 2u);
}

TEST(LsConnectingKwd, HitsAreLeftAloneWithoutWildcardKindConnectFlagOrContainer) {
    struct Case {
        const char* what;
        const char* text;
        uint8_t kind;
        uint32_t connect;
        bool contained;
    } cases[] = {
        {"text * without kind 8", "*\x89\x7E", 7, 1, true},
        {"connect flag off", "*\x89\x7E", 8, 0, true},
        {"no container", "*\x89\x7E", 8, 1, false},
    };
    for (const Case& c : cases) {
        lstest::Doc doc;
        Line line(doc, doc.root());
        line.Add(100, {'2'});
        DocChar* yen = line.Add(120, {kYen});
        if (!c.contained) yen->block = nullptr;
        Extract hit({yen});
        Word w(c.text, {c.kind, 7}, &hit.e);
        w.word.connect = c.connect;
        RunSetup run;
        ASSERT_EQ(ls_connecting_kwd(doc.get(), &run.params, &run.stats, &w.set, 1), 0u);
        EXPECT_EQ(hit.e.num, 1) << c.what;
    }
}

TEST(LsConnectingKwd, AGapOfExactlyTheLimitDoesNotJoin) {
    lstest::Doc doc;
    Line line(doc, doc.root());
    line.Add(84, {'2'});  // ends at 100, 30 before the sign
    DocChar* yen = line.Add(130, {kYen});
    Extract hit({yen});
    Word w("*\x89\x7E", {8, 7}, &hit.e);
    RunSetup run;
    ASSERT_EQ(ls_connecting_kwd(doc.get(), &run.params, &run.stats, &w.set, 1), 0u);
    EXPECT_EQ(hit.e.num, 1);
}

// A candidate over a hit of a line's characters.
struct Cand {
    Extract extract;
    LsCandidate cand{};
    explicit Cand(const std::vector<DocChar*>& chars, int32_t percent = 100) : extract(chars) {
        cand.extract = &extract.e;
        cand.percent = percent;
    }
};

TEST(LsKeywordInText, TheTextMustFollowInTheHitAndItsNeighbours) {
    struct Case {
        const char* what;
        std::vector<std::vector<uint16_t>> line;  // codes per character
        const char* text;
        int16_t flags_before, flags_after;
        uint16_t dist;
    } cases[] = {
        {"No over N, o", {{'N'}, {'o'}}, "No", 0, kLsCandChecked, 100},
        {"No over N, x, o", {{'N'}, {'x'}, {'o'}}, "No", 0, 0, 100},
        {"set flags stay", {{'N'}, {'o'}}, "No", 0x40, 0x40, 100},
        {"score at the limit", {{'N'}, {'o'}}, "No", 0, 0, 1500},
        {"empty text", {{'x'}}, "", 0, kLsCandChecked, 100},
        {"second candidate", {{'M', 'N'}, {'o'}}, "No", 0, kLsCandChecked, 100},
        {"half-width text, full-width codes", {{0x826D}, {0x828F}}, "No", 0, kLsCandChecked, 100},
    };
    for (const Case& c : cases) {
        lstest::Doc doc;
        Line line(doc, doc.root());
        uint16_t x = 10;
        for (const auto& codes : c.line) {
            line.Add(x, codes, c.dist);
            x += 20;
        }
        Cand cd({line.chars[0]});
        cd.cand.flags = c.flags_before;
        RunSetup run;
        ASSERT_EQ(ls_keyword_in_data_text(doc.get(), &run.params, &run.stats, nullptr, &cd.cand, c.text), 0u);
        EXPECT_EQ(cd.cand.flags, c.flags_after) << c.what;
    }
}

TEST(LsKeywordInText, ItemNeighboursStayInTheHitsCells) {
    lstest::Doc doc;
    DocBlock* table = doc.Table({0, 100, 200}, {0, 200});
    Line left(doc, doc.Cell(table, 0));
    Line right(doc, doc.Cell(table, 1));
    DocChar* n = left.Add(80, {'N'});
    right.Add(100, {'o'});  // close, but in the next cell
    Cand cd({n});
    RunSetup run;
    ASSERT_EQ(ls_keyword_in_item_text(doc.get(), &run.params, &run.stats, nullptr, &cd.cand, "No"), 0u);
    EXPECT_EQ(cd.cand.flags, 0);
    ASSERT_EQ(ls_keyword_in_data_text(doc.get(), &run.params, &run.stats, nullptr, &cd.cand, "No"), 0u);
    EXPECT_EQ(cd.cand.flags, kLsCandChecked);
}

TEST(LsCheckStrings, ItemTestStepsBackAndDataTestDoesNot) {
    lstest::Doc doc;
    Line line(doc, doc.root());
    for (uint16_t code : {'A', 'A', 'B'}) line.Add(static_cast<uint16_t>(10 + 20 * line.chars.size()), {code});
    char ab[] = "AB";
    char* strings[1] = {ab};
    RunSetup run;
    Cand item(line.chars), data(line.chars), set(line.chars), none(line.chars);
    ASSERT_EQ(ls_check_item_strings(&run.params, &run.stats, nullptr, &item.cand, 1, strings), 0u);
    EXPECT_EQ(item.cand.flags, 0);
    ASSERT_EQ(ls_check_data_strings(&run.params, &run.stats, nullptr, &data.cand, 1, strings), 0u);
    EXPECT_EQ(data.cand.flags, kLsCandNoCheck);
    set.cand.flags = 0x40;
    char zz[] = "ZZ";
    strings[0] = zz;
    ASSERT_EQ(ls_check_data_strings(&run.params, &run.stats, nullptr, &set.cand, 1, strings), 0u);
    EXPECT_EQ(set.cand.flags, 0x40);
    ASSERT_EQ(ls_check_item_strings(&run.params, &run.stats, nullptr, &none.cand, 0, strings), 0u);
    EXPECT_EQ(none.cand.flags, 0);
}

TEST(LsCheckStrings, HalfWidthStringsMatchFullWidthCharacters) {
    lstest::Doc doc;
    Line line(doc, doc.root());
    line.Add(10, {0x8260});  // full-width A
    line.Add(30, {0x8261});  // full-width B
    char ab[] = "AB";
    char* strings[1] = {ab};
    RunSetup run;
    Cand c(line.chars);
    ASSERT_EQ(ls_check_item_strings(&run.params, &run.stats, nullptr, &c.cand, 1, strings), 0u);
    EXPECT_EQ(c.cand.flags, 0);
}

// The item test takes a label's letter as the item words' labelling does:
// its other case in either width, a capital O also as a ring, within the
// tried candidates. The data test, other letters and a sixth candidate stay
// as compared before.
TEST(LsCheckStrings, ItemTestTakesALabelLetterInItsOtherCaseOrAnOAsARing) {
    struct Case {
        const char* what;
        std::vector<uint16_t> o;  // the candidates of TOTAL's O
        bool item, data;          // found by the item test, by the data test
    };
    const Case cases[] = {
        {"the capital", {'O'}, true, true},
        {"a full-width small o second", {0x819D /* ◎ */, 0x8290 /* ｏ */}, true, false},
        {"a small o", {'o'}, true, false},
        {"a double ring first", {0x819D, 0x8142 /* 。 */}, true, false},
        {"a kanji zero", {0x815A /* 〇 */}, true, false},
        {"a zero", {'0'}, false, false},
        {"the small o sixth", {0x8142, 0x818B, 0x8145, 0x8146, 0x8147, 'o'}, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        lstest::Doc doc;
        Line line(doc, doc.root());
        for (const std::vector<uint16_t>& codes : std::vector<std::vector<uint16_t>>{{'T'}, k.o, {'T'}, {'A'}, {'L'}})
            line.Add(static_cast<uint16_t>(10 + 20 * line.chars.size()), codes);
        char total[] = "TOTAL";
        char* strings[1] = {total};
        RunSetup run;
        Cand item(line.chars), data(line.chars);
        ASSERT_EQ(ls_check_item_strings(&run.params, &run.stats, nullptr, &item.cand, 1, strings), 0u);
        EXPECT_EQ(item.cand.flags == 0, k.item);
        ASSERT_EQ(ls_check_data_strings(&run.params, &run.stats, nullptr, &data.cand, 1, strings), 0u);
        EXPECT_EQ(data.cand.flags == 0, k.data);
    }
    // A small letter of the label is matched by its capital, and a ring
    // stands for the capital O alone.
    lstest::Doc doc;
    Line line(doc, doc.root());
    line.Add(10, {'N'});
    line.Add(30, {0x819D});
    char capital_o[] = "nO", small_o[] = "no";
    char* strings[1] = {capital_o};
    RunSetup run;
    Cand c(line.chars), d(line.chars);
    ASSERT_EQ(ls_check_item_strings(&run.params, &run.stats, nullptr, &c.cand, 1, strings), 0u);
    EXPECT_EQ(c.cand.flags, 0);
    strings[0] = small_o;
    ASSERT_EQ(ls_check_item_strings(&run.params, &run.stats, nullptr, &d.cand, 1, strings), 0u);
    EXPECT_EQ(d.cand.flags, kLsCandNoCheck);
}

TEST(LsCheckKeywords, CheckListsOfTheNodeRunOverItsCandidates) {
    lstest::Doc doc;
    Line line(doc, doc.root());
    line.Add(10, {'T'});
    line.Add(30, {'e'});
    line.Add(50, {'l'});
    char tel[] = "Tel", fax[] = "Fax";
    char* context[1] = {tel};
    char* own[1] = {fax};
    LsStringGroup context_group{context, 1}, own_group{own, 1};
    LsCheckList list{&context_group, 1, &own_group, 1};
    LsNodeDef def{};
    def.check_lists = &list;
    def.check_list_count = 1;
    LsNodeInfo info{};
    info.def = &def;
    Cand item(line.chars), data(line.chars);
    LsCandidate* items[1] = {&item.cand};
    LsCandidate* datas[1] = {&data.cand};
    LsNodeWork work{};
    work.info = &info;
    work.item_cands = items;
    work.item_cand_count = 1;
    work.data_cands = datas;
    work.data_cand_count = 1;
    LsNodeWork* nodes[1] = {&work};
    LsWork table{};
    table.nodes = nodes;
    table.node_count = 1;
    RunSetup run;
    ASSERT_EQ(ls_check_keywords(doc.get(), &run.params, &run.stats, &table), 0u);
    // "Fax" is missing from the own text; the context test then sees set flags.
    EXPECT_EQ(item.cand.flags, kLsCandNoCheck);
    EXPECT_EQ(data.cand.flags, kLsCandNoCheck);
    own[0] = tel;
    item.cand.flags = data.cand.flags = 0;
    ASSERT_EQ(ls_check_keywords(doc.get(), &run.params, &run.stats, &table), 0u);
    EXPECT_EQ(item.cand.flags, kLsCandChecked);
    EXPECT_EQ(data.cand.flags, kLsCandChecked);
    own_group.string_count = 0;
    context[0] = fax;
    item.cand.flags = data.cand.flags = 0;
    ASSERT_EQ(ls_check_keywords(doc.get(), &run.params, &run.stats, &table), 0u);
    EXPECT_EQ(item.cand.flags, 0);
    EXPECT_EQ(data.cand.flags, 0);
}

TEST(LsBarLineTest, ALineNeedsEnoughBarLikeCharactersInShareAndNumber) {
    struct Case {
        int total, bars;
        uint16_t result;
    } cases[] = {{12, 9, 1}, {15, 12, 0}, {15, 10, 1}, {0, 0, 1}};
    for (const Case& c : cases) {
        lstest::Doc doc;
        Line line(doc, doc.root());
        for (int i = 0; i < c.total; ++i)
            line.Add(static_cast<uint16_t>(10 + 20 * i), {i < c.bars ? (i % 2 ? uint16_t{'|'} : uint16_t{0x8250})
                                                                     : uint16_t{'a'}});
        RunSetup run;
        uint16_t result = 9;
        ASSERT_EQ(ls_bar_line_test(line.chars.data(), c.total, &run.params, &run.stats, &result), 0u);
        EXPECT_EQ(result, c.result) << c.total << " " << c.bars;
    }
}

}  // namespace
