// Cuts of joined letters in Latin lines: two letters whose strokes meet (a
// tail at the baseline reaching the next letter's foot, a handwriting
// connector) form one component that is narrower than the touching split's
// bound and reads as one poor character ("al" as J). Such a box is cut at
// the thin columns of its ink projection; the pieces become ordinary boxes,
// so the hypothesis stage can read them alone and merged, and the path
// search keeps whichever reads better (the whole box is one of the merges).
#pragma once

#include <cstdint>

struct CharBoxNode;
struct TextLineNode;
struct OverhangPieces;
struct CutHypothesis;

// Distance of a single box's first candidate from which the box counts as
// poorly read; well-read boxes are not cut (but see the dot of an i below).
inline constexpr int kJoinedLettersPoorScore = 2000;

// Cuts the poorly read boxes of the sorted horizontal line: `singles` are
// the line's classified single-box hypotheses (by index of line->chars), u
// is the line's character width along the line. A box is cut when it is
// taller than u/3, scores at least kJoinedLettersPoorScore and has a joint:
// a run of columns of one stroke across (at most a quarter of the box's
// fullest column) that touches neither side of the box; the cut lies at the
// run's column of least ink at least max(3, u/10) from either side (at most
// four cuts a box). The pieces are read from the page, also those of an
// overhang piece (the column cut parts its letters). The line's array and
// count are replaced (sorted and linked) and the overhang pieces' box
// indexes follow; the line's boxes before are handed to `before` (the caller
// gives them back with joined_letters_restore or frees them). The line has
// at most `capacity` boxes afterwards: boxes are cut from the line's start
// while their pieces fit, the rest stay whole. `cut` is set to the number of
// boxes cut; when it is not 0, `origin` is a tracked block (the caller frees
// it) holding per box of the new array the index of the same box before, or
// -1 for a piece. REC_OK or REC_NO_MEMORY (the line then keeps its boxes).
// In Latin lines a box read better than kJoinedLettersPoorScore is cut too
// when it holds the dot of an i or a j (its topmost ink, a run at most u/5
// across and high in its upper third, over another run in its columns) and
// its first candidate has no dot: Breip's r joined to an i reads as n at a
// letter's distance. So is a box read a, e, m, n or r more than 1.3 times as
// tall as the line's boxes read so, and an h, H, n or m read at half the
// threshold or worse that holds an i's dot below its topmost ink, or an H so
// read after a small letter (serif letters joined at their feet; the letter
// before read in either width, or as a capital whose top lies a quarter of
// the H's height or more below the H's, a small letter sharing its capital's
// shape). There a
// box is also cut before the dot of an i whose stem is one run with the
// letter before it, and a box read h, H, n or m without a joint is cut above
// its feet. A box read f that reaches over the next box is not cut. A box
// read m (either width) on three stems whose ink over its upper half, between
// the first two stems, holds a drop (a column two pixels fuller than a
// column on either side of it) is cut once, at the thinnest column after the
// drop: an r's arm touching the top serif of the n or u after it. A box
// read otherwise is also cut under an f's hook where the f's bar, crossing
// its stem, runs into the next letter below white (the "fy" of a book serif
// face). A box that reaches below the line (the median bottom of its boxes
// read a, e, m, n or r) is cut over its rows down to that line instead when
// a joint of ink in the upper half of the x-height lies there more than
// max(3, u/10) left of every cut of its whole height, with half the x-height
// on either side and no taller ink after it (a t's bar run into a y whose
// tail lies under the t).
// Outside `letters_only`, a cut box's last piece that begins within
// max(3, u/10) columns of the next box's left edge, ends over that box and
// lies above its top (an f's hook end over the next letter) is no piece of
// its own: over a box read as a bare stem (1, l, I or |, either width) it
// is the stem's dot, and the next box takes the piece's ink into its box
// and is read afresh from the page; over any other box it is left out. A
// next box that is cut itself is left as it is, and so is the piece. The
// pieces of a box that is an overhang piece, after a box read f (either
// width) whose box reaches into them, are read from the overhang piece's
// image cropped to their columns (new pieces of `pieces`, appended), not
// from the page: the page holds the f's hook end there. An f's hook end
// that a cut gives to the piece after it (in the box's top quarter) goes
// back to the piece before, on the forms' pages (`letters_only`) as well,
// and those pieces are read from images of their own ink (new pieces of
// `pieces`; a line without overhang pieces gets its box-to-piece table).
// With `letters_only` (a line read with Japanese scripts beside Latin
// letters) only boxes whose first candidate is a Latin letter, half-width or
// full-width (the Japanese categories read a Latin capital as either), and
// whose box before or after also reads first as one are cut: a run of Latin
// letters, so a kanji read poorly as a lone letter keeps its box. A box
// beside such a letter that reads first as something else is cut when it is
// wider than one and a half times its height (two joined capitals read as
// one kanji); a kanji's box is about square. In a line that reads as Latin
// text (at least four boxes read first as a Latin letter, at most a quarter
// as many as a kana or a kanji), a box beside a letter read first as a kana
// or a kanji is cut whatever its distance: serif letters joined at their
// feet read as one kanji at a distance a character read right has. There,
// and in a line of at least three Latin letters with no kana or kanji (a
// three-letter label beside its number or alone in a cell), a letter read
// well right after a poorly read letter whose box ends in the column before
// its own, their ink one across that boundary (one component parted by the
// touching split), is cut too: at a joint, or where it has
// none at the end of a bar at cap height, over the rows above its feet in
// columns whose ink there is one run ending in the box's top fifth (a bold
// serif T's bar run into the E after it, parted inside the T's arm).
struct JoinedLettersBefore {
    CharBoxNode* chars = nullptr;
    int16_t count = 0;
    int16_t* piece_of = nullptr;
    int box_count = 0;
    JoinedLettersBefore() = default;
    JoinedLettersBefore(const JoinedLettersBefore&) = delete;
    JoinedLettersBefore& operator=(const JoinedLettersBefore&) = delete;
    ~JoinedLettersBefore();
};
int32_t joined_letters_cut_line(TextLineNode* line, const CutHypothesis* singles, int u, const uint8_t* image,
                                int image_width, int image_height, int capacity, OverhangPieces* pieces, int* cut,
                                int16_t** origin, JoinedLettersBefore* before, bool letters_only);

// True when the line's characters read as Latin text by their first
// candidates (the test of the cut's letters_only lines above): at least four
// Latin letters, half-width or full-width, and at most a quarter as many
// kana or kanji. The case pass takes its Latin rules to such lines of pages
// read with Japanese scripts beside Latin letters.
bool line_reads_as_latin_text(const TextLineNode& line);

// Gives the line and the overhang pieces back their boxes of before the cut
// (the pieces' boxes are freed); `before` is left empty.
void joined_letters_restore(TextLineNode* line, OverhangPieces* pieces, JoinedLettersBefore* before);

// Latin lines: a single box read as a stroke (l, I, 1, a bar or a quote,
// half-width or full-width) whose ink is a dot over an upright stem, apart by
// a blank row, is read i. A light face's i, 2 pixels wide, reads as a bar
// with or without its dot; the dot tells it from l. So is a stem read so
// under the box before it read f (either width), reaching over its columns,
// that holds blank rows and then ink (the hook's end run into the i's dot),
// each at most half the stem's height, over the stem's columns.
void dotted_stems_read_i(CutHypothesis* singles, int count, const uint8_t* image, int image_width,
                         int image_height);

// Latin lines: a single box read as a ring (o, O, Q, half-width or
// full-width, or the half-width katakana full stop) no taller than three
// quarters of the line's greatest height, closed at the top, whose right side
// in its lower half is an upright stem down to the foot while its left side
// rounds off, is read a: the single-storey a of the rounded and geometric
// faces, which the classifier puts nowhere among its candidates. A single box
// read as g or 9 whose middle column is open from the top over two fifths of
// its height is read y (the round-bowled y of the same faces; a g's bowl and
// a 9's are closed at the top).
void bowls_read_by_their_sides(CutHypothesis* singles, int count, int max_height, const uint8_t* image,
                               int image_width, int image_height);

// Latin lines: a single box read as a dagger, an upward arrow, f, T, l, I
// (either width) or a bar, at least half the line's greatest height, whose
// ink is one upright stem crossed by one bar below its top, the stem rising
// alone above the bar and running on below it at least half as far again
// with nothing left of it there, is read t. The t of informal faces, whose
// stem rises nearly as high as an f's, reads as a dagger or f with no t among
// the classifier's candidates; an f's top hooks over to the right of its
// stem, a T's bar is its top. A box read as a stroke (l, I, 1 of either
// width, a bar) with such a stem and bar (the stem running on below it at
// least as far as it rises above) whose top hooks over to the right, nothing
// left of the stem but the bar and the stem alone below it (the bottom rows,
// a serif face's foot, aside), is read f: a narrow sans's f, its arm and bar
// a few pixels past the stem, and a serif f parted from the letter that took
// its hook's end. The bar is looked for above those bottom rows. A box read
// as a stroke whose stem is inked in every row, with nothing right of it and
// nothing left of it in its upper two thirds, and whose foot hooks to the
// left by the stem's width (two pixels at least) is read J: a condensed
// sans's J, a stem reaching below the baseline with a small hook, reads as a
// bar with no J among the candidates ("luly", "lanuary"). On the forms'
// pages (`forms_page`, Latin beside Japanese) only the f of a box read as a
// stroke is weighed: Liberation Sans Narrow's f at 12 points reads l there
// too, with no f among the candidates ("Eastield" for "Eastfield").
void crossed_stems_read_t(CutHypothesis* singles, int count, int max_height, const uint8_t* image,
                          int image_width, int image_height, bool forms_page = false);

// Latin lines: a single box read as a stroke (l, I, 1, i, of either width, a
// bar, an opening bracket or single or double corner bracket) standing at the x-height of the
// line's letters read well as a, e, m, n or r (no taller than 1.1 times their
// median height, its top and foot within a tenth of it of theirs), no ink
// over it in its columns (an i's dot), whose ink in its last column joins the
// box after it (read as no n, u, m or h, nor as a stroke of the x-height:
// the rest of a letter cut at its first stem), which begins in the next column, in rows starting within its
// top quarter (the arm's shoulder) and nowhere in its lower half, is read r: the stem of an r whose
// arm runs into the next letter (the bar of a t, the arm of a y or w) in a
// face set tight, the cut of the touching split leaving the arm's end with
// that letter. At least three such letters are asked for.
void joined_arms_read_r(CutHypothesis* singles, int count, const uint8_t* image, int image_width,
                        int image_height);

// Latin lines: a single box read as a mark other than a full stop or comma
// (no letter or digit: a serif cut off its letter) that is a solid dot (no
// wider and no taller than a sixth of the line's greatest height, about as
// wide as high, three fifths of it inked) lying at the foot of the box
// before or after it (one at least three times as tall, the dot's top below
// its middle), a white column apart from both, is read as a full stop. A
// rounded face's stop, 4 pixels across with its corners cut off, reads as a
// corner bracket, a sign or a hyphen with no full stop among the
// classifier's first candidates.
void base_dots_read_as_stops(CutHypothesis* singles, int count, int max_height, const uint8_t* image,
                             int image_width, int image_height);

// Latin lines, after a cut: the pieces of a cut box are parts of letters, so
// a hypothesis lying within one cut box (a piece or a merge of its pieces,
// not the whole box) whose first candidate is no letter or digit, and has no
// letter or digit among its candidates within 1.3 times its distance, takes
// three times its distance. A handwriting connector cut off a letter, or an
// open o cut at its opening, reads closer as a quote, a comma, a colon, a
// bracket or a slash than the letter does as itself, and those readings beat
// the whole box ("o" read "<j", "of" read "o:f", "v" read "\/"). A mark near
// a letter (an o read first as a degree sign) keeps its distance, as does a
// single piece that holds a run of ink reaching neither of its cut sides: a
// mark of its own (the full stop under an f's arm, in one box with it).
// `origin` is the cut's (-1 for a piece); the pieces of one box lie side by
// side along the line, each beginning at the column after the one before.
// `count` covers the single and the merged hypotheses.
void joined_letters_weigh_pieces(CutHypothesis* hyps, int count, const CharBoxNode* boxes, int box_count,
                                 const int16_t* origin, const uint8_t* image, int image_width, int image_height);
