// The answers of the data-area matchers and the pattern positions they are
// matched against: mark scoring, density, nesting, overlap, leftmost and
// trimming on small hand-made answer matrices, the table round trip, the
// character sets of data patterns and item texts, and the half-width forms.
#include "ocr/KeyWord/CorrespondTable.h"
#include "ocr/KeyWord/DataCategory.h"
#include "ocr/KeyWord/ReRecognition.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Characters with boxes, owned by the fixture.
class Answers : public ::testing::Test {
protected:
    // Every character comes from OCR_CALLOC and goes back through OCR_FREE. The matrix needs its
    // row count to be freed, and a test that never sets one passes null with 0 rows.
    ~Answers() override {
        for (DocChar* c : chars_) OCR_FREE(c);
        free_answer_matrix(matrix_, rows_);
    }
    // Builds one recognised character whose first candidate is the code. The order of the calls
    // matters, because a matrix entry is the index of a character in the order it was added.
    void AddChar(uint16_t code, OcrBox box, OcrBox outer = {}) {
        auto* c = static_cast<DocChar*>(OCR_CALLOC(1, sizeof(DocChar)));
        c->result[0] = code;
        c->result[1] = 100;
        c->result_word = 900;
        c->box = box;
        // An outer box counts as given when its x2 is non-zero; otherwise the extent is the
        // character's own box.
        c->extent_box = outer.x2 ? outer : box;
        chars_.push_back(c);
    }
    // One string per answer: per position the character index ('.' none).
    void SetMatrix(const std::vector<std::vector<int>>& columns) {
        // The old matrix has to go before rows_ changes, because it is freed with the row count it
        // was made with. On the first call that is null with 0 rows.
        free_answer_matrix(matrix_, rows_);
        rows_ = static_cast<int32_t>(columns[0].size());
        answers_ = static_cast<int32_t>(columns.size());
        matrix_ = make_answer_matrix(rows_, answers_);
        // Tests write one row per answer, while the matrix is indexed by position first and answer
        // second, so the copy transposes. An entry of -1 marks a position without a character.
        for (int32_t a = 0; a < answers_; ++a)
            for (int32_t k = 0; k < rows_; ++k) matrix_[k][a] = columns[a][k];
    }
    // Undoes the transposition of SetMatrix and copies the entries, so a result can be compared as
    // a list of positions per answer.
    static std::vector<std::vector<int>> Columns(const AnswerMatrix m, int32_t rows, int32_t answers) {
        std::vector<std::vector<int>> out(answers, std::vector<int>(rows));
        for (int32_t a = 0; a < answers; ++a)
            for (int32_t k = 0; k < rows; ++k) out[a][k] = m[k][a];
        return out;
    }

    std::vector<DocChar*> chars_;
    AnswerMatrix matrix_ = nullptr;
    int32_t rows_ = 0, answers_ = 0;
};

// A literal followed by a wildcard of minimum 1 and maximum 3.
struct LiteralWildcard {
    // Stored as a member because sets points at it; the struct therefore has to stay in place
    // while its positions are in use.
    uint16_t literal = 'A';
    // Position 0 accepts one code. A null set with count 0 leaves the three wildcard positions
    // open to any character.
    uint16_t* sets[4] = {&literal, nullptr, nullptr, nullptr};
    int32_t counts[4] = {1, 0, 0, 0};
    // Of the wildcard's three positions the minimum of 1 makes one an 'O': the last one in tail,
    // the first one in head. The literal is 'O' in both.
    uint8_t tail[4] = {'O', 'A', 'A', 'O'};
    uint8_t head[4] = {'O', 'O', 'A', 'A'};
    // The result points into this struct and copies nothing, so the struct must outlive it.
    PatternPositions Positions() { return {sets, counts, tail, head, 4}; }
};

// The ratio is hits per thousand of hits and misses together: answer 0 has 2 of 2, which is 1000,
// and answer 1 has 1 of 2, which is 500, so answer 0 alone is kept.
TEST_F(Answers, MarkScoringKeepsTheAnswerWithTheBestRatio) {
    for (int i = 0; i < 4; ++i) AddChar('A' + i, {uint16_t(10 * i), 0, uint16_t(10 * i + 8), 20});
    LiteralWildcard p;
    const PatternPositions pos = p.Positions();
    // Answer 0 fills the literal and the first wildcard position (O 2, X 0);
    // answer 1 only the literal (O 1, X 1).
    SetMatrix({{0, 1, -1, -1}, {0, -1, -1, -1}});
    AnswerMatrix out = nullptr;
    int32_t kept = 0, rate = 0;
    ASSERT_EQ(vda_ans4_2(chars_.data(), &pos, matrix_, answers_, &out, &kept, &rate), 0);
    ASSERT_EQ(kept, 1);
    EXPECT_EQ(Columns(out, 4, kept)[0], (std::vector<int>{0, 1, -1, -1}));
    EXPECT_EQ(rate, 1000);
    // The caller owns the returned matrix and frees it with the number of positions. This happens
    // before the next call because that call overwrites the pointer.
    free_answer_matrix(out, 4);
    // Equal ratios: the lattice form keeps both with their scores.
    const uint32_t scores[2] = {7, 9};
    // Both answers fill the literal and one wildcard position, just with different characters, so
    // both reach 2 of 2.
    SetMatrix({{0, 1, -1, -1}, {0, 2, -1, -1}});
    uint32_t* kept_scores = nullptr;
    // The kept scores come back in an array of their own, parallel to the kept answers, and are
    // freed separately from the matrix.
    ASSERT_EQ(ltc_ans4_2(chars_.data(), &pos, matrix_, answers_, scores, &out, &kept, &rate, &kept_scores), 0);
    ASSERT_EQ(kept, 2);
    EXPECT_EQ(kept_scores[0], 7u);
    EXPECT_EQ(kept_scores[1], 9u);
    OCR_FREE(kept_scores);
    free_answer_matrix(out, 4);
}

// With three literals each empty position is a miss. The answers score 2 of 3, 2 of 3 and 1 of 3,
// so the last one drops out.
TEST_F(Answers, MarkScoringOfLiteralsCountsHitsAndMisses) {
    for (int i = 0; i < 3; ++i) AddChar('A' + i, {uint16_t(10 * i), 0, uint16_t(10 * i + 8), 20});
    uint16_t codes[3] = {'A', 'B', 'C'};
    uint16_t* sets[3] = {&codes[0], &codes[1], &codes[2]};
    int32_t counts[3] = {1, 1, 1};
    uint8_t flags[3] = {'O', 'O', 'O'};
    const PatternPositions pos{sets, counts, flags, flags, 3};
    SetMatrix({{0, -1, 2}, {0, 1, -1}, {-1, -1, 2}});
    AnswerMatrix out = nullptr;
    int32_t kept = 0, rate = 0;
    ASSERT_EQ(vda_ans4_2(chars_.data(), &pos, matrix_, answers_, &out, &kept, &rate), 0);
    EXPECT_EQ(kept, 2);  // the two answers with 2 hits and 1 miss
    // 2 x 1000 / 3 is cut to 666, not rounded to 667.
    EXPECT_EQ(rate, 666);
    free_answer_matrix(out, 3);
}

TEST_F(Answers, DensityAndLatticeScoreKeepTheirBestAndTies) {
    for (int i = 0; i < 8; ++i) AddChar('0' + i, {uint16_t(10 * i), 0, uint16_t(10 * i + 8), 20});
    // Density is the number of characters over the span of their indices. Here 3, 4, 6 gives 3 of
    // 4 (750), 1, 2, 3 gives 3 of 3 (1000), and 5, 7 gives 2 of 3 (666). The empty answer has no
    // characters and is not kept.
    SetMatrix({{3, 4, 6}, {1, 2, 3}, {5, -1, 7}, {-1, -1, -1}});
    AnswerMatrix out = nullptr;
    int32_t kept = 0, rate = 0;
    ASSERT_EQ(vda_ans4_3_1(chars_.data(), rows_, matrix_, answers_, &out, &kept, &rate), 0);
    ASSERT_EQ(kept, 1);
    EXPECT_EQ(Columns(out, rows_, kept)[0], (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(rate, 1000);
    free_answer_matrix(out, rows_);
    // Without the dense answer: 3 of span 4 (750) is below 2 of span 3.
    SetMatrix({{3, 4, 6}, {5, -1, 6}});
    ASSERT_EQ(vda_ans4_3_1(chars_.data(), rows_, matrix_, answers_, &out, &kept, &rate), 0);
    EXPECT_EQ(rate, 1000);  // 5 and 6: two characters, span 2
    free_answer_matrix(out, rows_);
    // A single answer is its own best, so it is kept although its density is below 1000.
    SetMatrix({{3, 4, 6}});
    ASSERT_EQ(vda_ans4_3_1(chars_.data(), rows_, matrix_, answers_, &out, &kept, &rate), 0);
    EXPECT_EQ(rate, 750);
    free_answer_matrix(out, rows_);
    const uint32_t scores[3] = {5, 9, 9};
    SetMatrix({{0, 1, 2}, {1, 2, 3}, {2, 3, 4}});
    // The lattice form ranks by the given scores instead of density. All three answers are equally
    // dense, but the first has score 5 and the other two tie at 9; the returned rate is that best
    // score itself.
    ASSERT_EQ(ltc_ans4_3_1(chars_.data(), rows_, matrix_, answers_, scores, &out, &kept, &rate), 0);
    EXPECT_EQ(kept, 2);
    EXPECT_EQ(rate, 9);
    EXPECT_EQ(Columns(out, rows_, kept)[0], (std::vector<int>{1, 2, 3}));
    free_answer_matrix(out, rows_);
}

// Runs the nesting, overlap and leftmost filters over the same answers. Each works on the box
// around an answer's characters: answer 0 covers 10, 10 to 50, 30, and so does answer 2 without b.
TEST_F(Answers, GeometricFilters) {
    AddChar('a', {10, 10, 20, 30});
    AddChar('b', {22, 10, 32, 30});
    AddChar('c', {40, 12, 50, 28});
    AddChar('d', {24, 12, 30, 28});
    // 0: a..c; 1: b alone (inside 0); 2: the same as 0; 3: nothing.
    SetMatrix({{0, 1, 2}, {-1, 1, -1}, {0, -1, 2}, {-1, -1, -1}});
    AnswerMatrix out = nullptr;
    int32_t kept = 0;
    ASSERT_EQ(vda_ans4_3_3(chars_.data(), rows_, matrix_, answers_, &out, &kept), 0);
    // b lies in 0's box and 2 equals it; the empty box (0, 0, 0, 0) lies in none.
    ASSERT_EQ(kept, 2);
    // Of two equal boxes the earlier answer survives: this is answer 0, with b still in its middle
    // position, and not answer 2.
    EXPECT_EQ(Columns(out, rows_, kept)[0], (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Columns(out, rows_, kept)[1], (std::vector<int>{-1, -1, -1}));
    free_answer_matrix(out, rows_);

    // The empty answer's box (0, 0, 0, 0) overlaps only an area at x1 = y1 = 0.
    const OcrBox far{21, 0, 60, 40}, origin{0, 0, 5, 5};
    // The area starts at x 21. Answers 0 and 2 reach from 10 to 50 and answer 1 from 22 to 32, so
    // all three overlap it.
    ASSERT_EQ(vda_ans4_3_4(chars_.data(), rows_, matrix_, answers_, 1, &far, &out, &kept), 0);
    EXPECT_EQ(kept, 3);
    free_answer_matrix(out, rows_);
    // The characters start at 10 and the area ends at 5, which leaves the empty answer as the one
    // match.
    ASSERT_EQ(vda_ans4_3_4(chars_.data(), rows_, matrix_, answers_, 1, &origin, &out, &kept), 0);
    ASSERT_EQ(kept, 1);
    EXPECT_EQ(Columns(out, rows_, kept)[0], (std::vector<int>{-1, -1, -1}));
    free_answer_matrix(out, rows_);
    // The empty answer starts leftmost.
    ASSERT_EQ(vda_ans4_4(chars_.data(), rows_, matrix_, answers_, 1, &out, &kept), 0);
    EXPECT_EQ(kept, 1);
    free_answer_matrix(out, rows_);
    // Without the empty answer, 0 and 2 share the left edge 10 and are both kept, while answer 1
    // starts at 22 and drops out.
    SetMatrix({{0, 1, 2}, {-1, 1, -1}, {0, -1, 2}});
    ASSERT_EQ(vda_ans4_4(chars_.data(), rows_, matrix_, answers_, 1, &out, &kept), 0);
    EXPECT_EQ(kept, 2);
    free_answer_matrix(out, rows_);
    // No answers: success, nothing.
    ASSERT_EQ(vda_ans4_3_3(chars_.data(), rows_, matrix_, 0, &out, &kept), 0);
    // The pointer still held the matrix freed above, so null here shows that the call writes its
    // output even when there are no answers.
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(kept, 0);
}

// The division drops the remainder on each edge: 41 / 2 gives 20 and 61 / 2 gives 30.
TEST_F(Answers, BoxDividesByTheScale) {
    AddChar('a', {20, 41, 31, 61});
    SetMatrix({{0}});
    OcrBox box{};
    answer_box(chars_.data(), 1, matrix_, 0, 2, &box);
    EXPECT_EQ(box.x1, 10);
    EXPECT_EQ(box.y1, 20);
    EXPECT_EQ(box.x2, 15);  // 2 x 15 + 1
    EXPECT_EQ(box.y2, 30);
    SetMatrix({{-1}});
    // An answer without characters leaves the box as it was passed in, so a caller that reads it
    // afterwards must have set it first.
    OcrBox given{1, 2, 3, 4};
    answer_box(chars_.data(), 1, matrix_, 0, 2, &given);
    EXPECT_EQ(given.x2, 3);
}

TEST_F(Answers, TrimmingDropsOnlyUnrestrictedEndsOutsideTheArea) {
    // Scale 2: the area 10..30 is 20..60 in scaled pixels.
    AddChar('x', {2, 0, 10, 10});    // centre 6: left of the area
    AddChar('1', {24, 0, 30, 10});   // inside
    AddChar('2', {40, 0, 46, 10});   // inside
    AddChar('y', {70, 0, 80, 10});   // centre 75: right of it
    AddChar('z', {90, 0, 100, 10});  // right of it
    const OcrBox area{10, 0, 30, 20};
    // A count of 0 means that the position accepts any character; only such positions may be
    // trimmed.
    const int32_t counts[5] = {0, 0, 0, 0, 0};
    SetMatrix({{0, 1, 2, 3, 4}, {0, -1, 2, -1, 4}});
    // Trimming edits the matrix in place, so the second half of the test has to set it again.
    ASSERT_EQ(answer_trim(chars_.data(), rows_, 2, &area, counts, matrix_, answers_), 0);
    const auto cols = Columns(matrix_, rows_, answers_);
    EXPECT_EQ(cols[0], (std::vector<int>{-1, 1, 2, -1, -1}));
    // Empty positions do not stop the walk from either end: it passes the gap at 3 after removing
    // character 4, and the gap at 1 after removing character 0.
    EXPECT_EQ(cols[1], (std::vector<int>{-1, -1, 2, -1, -1}));
    // A restricted last position stops the walk: its character stays.
    const int32_t restricted[5] = {0, 0, 0, 0, 1};
    SetMatrix({{0, 1, 2, 3, 4}});
    ASSERT_EQ(answer_trim(chars_.data(), rows_, 2, &area, restricted, matrix_, answers_), 0);
    // The walk from the right ends at once on position 4, so 'y' at position 3 also stays although
    // it lies outside. The walk from the left is independent and still removes 'x'.
    EXPECT_EQ(Columns(matrix_, rows_, 1)[0], (std::vector<int>{-1, 1, 2, 3, 4}));
}

// Turns answers into table entries and back again, then checks that nothing is lost and that each
// side owns its own memory.
TEST_F(Answers, TableRoundTrip) {
    for (int i = 0; i < 3; ++i) AddChar('A' + i, {uint16_t(20 * i), 4, uint16_t(20 * i + 16), 40});
    LiteralWildcard p;
    SetMatrix({{0, 1, 2, -1}, {0, -1, -1, -1}});
    CorrespondTable* table = nullptr;
    int32_t n = 0;
    ASSERT_EQ(vda_MakeCorrespondTable(chars_.data(), 3, p.sets, p.counts, p.tail, p.head, 4, matrix_, answers_, 900,
                                      750, 2, &table, &n),
              0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(table[0].codes[0], 'A');
    // A position without a set is written as '*' in the entry's codes.
    EXPECT_EQ(table[0].codes[1], '*');
    EXPECT_EQ(table[0].box.x1, 0);
    EXPECT_EQ(table[0].box.x2, 28);  // 56 / 2
    // Answer 1 holds just the first character, whose right edge 16 is halved by the scale of 2.
    EXPECT_EQ(table[1].box.x2, 8);
    EXPECT_EQ(table[1].match_rate, 900);
    EXPECT_EQ(table[1].second_rate, 750);
    EXPECT_NE(table[0].chars[1], chars_[1]);  // own copies
    EXPECT_EQ(table[0].chars[1]->result[0], 'B');
    EXPECT_EQ(table[0].chars[1]->block, nullptr);

    DocChar** chars = nullptr;
    int32_t char_count = 0, positions = 0, answers = 0;
    uint8_t *tail = nullptr, *head = nullptr;
    AnswerMatrix back = nullptr;
    ASSERT_EQ(vda_MakeAns(table, n, &chars, &char_count, &tail, &head, &positions, &back, &answers), 0);
    // The two answers fill four positions but share character 0, so three characters come back.
    EXPECT_EQ(char_count, 3);
    EXPECT_EQ(positions, 4);
    EXPECT_EQ(answers, 2);
    // The flags are read by the position count and not up to a terminator.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(tail), 4), "OAAO");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head), 4), "OOAA");
    // The entries are indices, so equality also shows that the rebuilt character list keeps the
    // original numbering.
    EXPECT_EQ(Columns(back, 4, 2), Columns(matrix_, 4, 2));
    // The characters, both flag arrays and the matrix are separate allocations of vda_MakeAns. The
    // table is freed on its own, and the fixture still frees the characters it started from.
    vda_FreeChars(chars, char_count);
    OCR_FREE(tail);
    OCR_FREE(head);
    free_answer_matrix(back, positions);
    EXPECT_EQ(vda_FreeCorrespondTable(table, n), 0);
    EXPECT_EQ(vda_FreeCorrespondTable(nullptr, 0), 0);

    ASSERT_EQ(vda_MakeCorrespondTable(chars_.data(), 3, p.sets, p.counts, p.tail, p.head, 4, matrix_, 0, 0, 0, 1,
                                      &table, &n),
              0);
    // As with the filters, no answers is a success that replaces the old pointer with null.
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(n, 0);
    ASSERT_EQ(vda_MakeAns(nullptr, 0, &chars, &char_count, &tail, &head, &positions, &back, &answers), 0);
    EXPECT_EQ(back, nullptr);
}

// Pattern positions of data patterns.
struct Part {
    uint16_t** sets = nullptr;
    int32_t* counts = nullptr;
    uint8_t *tail = nullptr, *head = nullptr;
    int32_t n = 0;
    // Releases the arrays of one call, with n telling how many sets there are. A second call into
    // the same object would lose the first arrays, which is why SetsOfWildcards uses both p and q.
    ~Part() { vda_FreeCategoryPart(sets, counts, tail, head, n); }
    std::string Tail() const { return std::string(reinterpret_cast<char*>(tail), n); }
    std::string Head() const { return std::string(reinterpret_cast<char*>(head), n); }
};

// The segment borrows the text and both vectors, so they must outlive it and must not be resized
// while it is in use.
DataCharInfo Segment(const char* text, std::vector<uint8_t>& kinds, std::vector<uint16_t>& codes, int min, int max) {
    return DataCharInfo{const_cast<char*>(text), kinds.data(), static_cast<int32_t>(kinds.size()), codes.data(),
                        static_cast<int32_t>(codes.size()), min, max};
}

// Each literal takes one position and the wildcard takes max positions, or char_count when max is
// 0: "ab*" with 0, 0 and 5 characters gives 2 + 5 = 7. Head marks the first min wildcard positions
// 'O'. Tail marks the last min ones, and with min 2 and no maximum also the first.
TEST(DataCategory, PositionsAndFlagsOfWildcards) {
    std::vector<uint8_t> kinds{1};
    std::vector<uint16_t> codes;
    struct Case {
        int min, max, char_count;
        int32_t n;
        const char *tail, *head;
    } cases[] = {
        {0, 0, 5, 7, "OOAAAAA", "OOAAAAA"},
        {2, 0, 5, 7, "OOOAAOO", "OOOOAAA"},
        {2, 4, 9, 6, "OOAAOO", "OOOOAA"},
        {1, 1, 9, 3, "OOO", "OOO"},
        {0, 0, 1, 3, "OOA", "OOA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        DataCharInfo seg = Segment("ab*", kinds, codes, c.min, c.max);
        Part p;
        ASSERT_EQ(vda_MakeCategoryPart(&seg, 1, &p.sets, &p.counts, &p.tail, &p.head, &p.n, c.char_count), 0);
        ASSERT_EQ(p.n, c.n);
        EXPECT_EQ(p.Tail(), c.tail);
        EXPECT_EQ(p.Head(), c.head);
        EXPECT_EQ(p.counts[0], 1);
        EXPECT_EQ(p.sets[1][0], 'b');
        for (int32_t i = 2; i < p.n; ++i) {
            // Kind 1 stands for the ten digits in both widths, from the full-width zero 0x824F to
            // the half-width '9'.
            ASSERT_EQ(p.counts[i], 20);
            EXPECT_EQ(p.sets[i][0], 0x824F);
            EXPECT_EQ(p.sets[i][19], '9');
        }
    }
}

TEST(DataCategory, SetsOfWildcards) {
    std::vector<uint8_t> none, any{1, 7}, digits{1, 4};
    std::vector<uint16_t> no_codes, explicit_codes{0x41, 0x93FA, 0x41};
    // Kind 7: no union set (count untouched) and positions without a set.
    DataCharInfo seg = Segment("x*", any, explicit_codes, 1, 2);
    uint16_t* set = nullptr;
    int32_t count = 0;
    ASSERT_EQ(vda_MakeCategory(&seg, 1, &set, &count), 0);
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(count, 0);
    Part p;
    ASSERT_EQ(vda_MakeCategoryPart(&seg, 1, &p.sets, &p.counts, &p.tail, &p.head, &p.n, 4), 0);
    ASSERT_EQ(p.n, 3);
    // Kind 7 overrides both the digits of kind 1 and the explicit codes: a null set with count 0
    // is an open position.
    EXPECT_EQ(p.sets[1], nullptr);
    EXPECT_EQ(p.counts[2], 0);
    // Neither kinds nor codes: an empty union set.
    seg = Segment("*", none, no_codes, 1, 1);
    ASSERT_EQ(vda_MakeCategory(&seg, 1, &set, &count), 0);
    EXPECT_EQ(count, 0);
    OCR_FREE(set);
    // An explicit letter adds both widths, a kanji only itself; the union
    // set takes the explicit codes as given.
    seg = Segment("-*", digits, explicit_codes, 1, 1);
    Part q;
    ASSERT_EQ(vda_MakeCategoryPart(&seg, 1, &q.sets, &q.counts, &q.tail, &q.head, &q.n, 4), 0);
    ASSERT_EQ(q.n, 2);
    const std::vector<uint16_t> wild(q.sets[1], q.sets[1] + q.counts[1]);
    // The 25 codes are 20 digits, two minus signs, 'A' in both widths and the kanji. The second
    // 0x41 of the explicit codes adds nothing.
    ASSERT_EQ(wild.size(), 25u);
    EXPECT_EQ(wild[20], 0x817C);
    EXPECT_EQ(wild[21], '-');
    EXPECT_EQ(wild[22], 0x41);
    EXPECT_EQ(wild[23], 0x8260);
    EXPECT_EQ(wild[24], 0x93FA);
    count = 0;
    ASSERT_EQ(vda_MakeCategory(&seg, 1, &set, &count), 0);
    const std::vector<uint16_t> all(set, set + count);
    EXPECT_EQ(all.size(), 24u);  // 20 digits, 2 minus signs ('-' only once), 'A', the kanji
    // The full-width 0x8260 is absent here, unlike in the position's set, so the kanji follows 'A'
    // directly.
    EXPECT_EQ(all[22], 0x41);
    EXPECT_EQ(all[23], 0x93FA);
    OCR_FREE(set);
}

TEST(DataCategory, ItemTexts) {
    const char text[] = "No*\x93\xfa\x93\xfa";  // "No*" and the same kanji twice
    uint16_t* set = nullptr;
    int32_t count = 0;
    ASSERT_EQ(vda_MakeCategoryItem(text, &set, &count), 0);
    // Two bytes form one kanji code, and the union set lists the repeated kanji once.
    EXPECT_EQ(std::vector<uint16_t>(set, set + count), (std::vector<uint16_t>{'N', 'o', '*', 0x93FA}));
    OCR_FREE(set);
    Part p;
    ASSERT_EQ(vda_MakeCategoryPartItem(text, &p.sets, &p.counts, &p.tail, &p.head, &p.n), 0);
    // Positions keep repeats: three single-byte characters and the kanji twice make 5. Each is 'O'
    // in both flag strings, since an item text has no optional part.
    ASSERT_EQ(p.n, 5);
    EXPECT_EQ(p.sets[2][0], '*');  // a literal here
    EXPECT_EQ(p.sets[4][0], 0x93FA);
    EXPECT_EQ(p.Tail(), "OOOOO");
    EXPECT_EQ(p.Head(), "OOOOO");
}

TEST(DataCategory, HalfWidthForms) {
    // A voiced kana needs two half-width codes, which are packed into one value: 0x834B becomes
    // 0xB6DE, with the base 0xB6 in the high byte and the mark 0xDE in the low byte. Codes without
    // a half-width form, and those already half-width, come back unchanged.
    const uint16_t cases[][2] = {{0x834B, 0xB6DE}, {0x8394, 0xB3DE}, {0x8370, 0xCADF}, {0x837C, 0xCEDF},
                                 {0x8260, 'A'},    {0x824F, '0'},    {0x8341, 0xB1},   {0x93FA, 0x93FA},
                                 {'A', 'A'}};
    for (const auto& c : cases) EXPECT_EQ(to_halfwidth_char(c[0]), c[1]) << std::hex << c[0];
}

TEST_F(Answers, SelectionByCentreSortedByLeftEdge) {
    const OcrBox rect{0, 0, 100, 50};
    AddChar('c', {60, 10, 70, 30});
    // 'a' and 'b' share the left edge 10, so their order in the result depends on how the sort
    // treats ties.
    AddChar('a', {10, 10, 20, 30});
    AddChar('b', {10, 12, 18, 28});
    AddChar('o', {30, 10, 40, 30}, {30, 40, 40, 90});  // its outer box's centre is below the rectangle
    // Its centre at x 125 is right of the rectangle, which ends at 100.
    AddChar('r', {120, 10, 130, 30});
    DocChar** out = nullptr;
    int32_t n = 0;
    ASSERT_EQ(vda_MakeChars2(&rect, chars_.data(), 5, &out, &n), 0);
    ASSERT_EQ(n, 3);
    std::string order;
    for (int32_t i = 0; i < n; ++i) order += static_cast<char>(out[i]->result[0]);
    // The exchange sort moves 'a' first, then 'c' is exchanged with 'b'.
    EXPECT_EQ(order, "abc");
    // The selection returns copies, so freeing them leaves the fixture's characters for its
    // destructor.
    EXPECT_NE(out[0], chars_[1]);
    vda_FreeChars(out, n);
}

}  // namespace
