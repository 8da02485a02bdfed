// Space insertion and line layout of recognised text: the recognised lines
// of a region become one flat sequence of character records with line ends,
// empty lines, inserted spaces and indentation, per the engine's code page.
#pragma once

#include "ocr/base/OcrRecords.h"

#include <cstdint>
#include <vector>

struct TextLineNode;

// The working record (64 bytes): the character record and the character's
// two attribute words.
struct SpaceRecord {
    OcrCharResult r;
    uint16_t attr[2];
};
static_assert(sizeof(SpaceRecord) == 64);

struct SpaceRecordSet {
    uint16_t line_count;
    uint16_t record_count;
    SpaceRecord* records;  // tracked; the caller releases it
};

// Turns the region's lines (reading order) into the record set. region_start
// is x | y << 16 and region_end the region's end or extent (x | y << 16);
// direction 1 horizontal, other values vertical; char_height and char_width
// are the dominant sizes (at least 1); half_width makes inserted spaces
// half-width. 0; 1 out of memory; 3 no character in the result; 8 more than
// 65 535 records or lines. category_word holds the page's character
// categories: where it holds no half-width katakana (no full-width symbols),
// a box read first as a half-width katakana mark (a full-width symbol) is
// spaced as the letter behind it among its candidates (the result drops the
// mark there).
int spaceins_insert_spaces(const TextLineNode* lines, SpaceRecordSet* out, uint32_t region_start, uint32_t region_end,
                           int direction, int char_height, int char_width, int ignored, int half_width,
                           uint32_t category_word = 0xFFFFFFFFu);

// The page the lines were read from (1 bit a pixel, rows of (width + 7) / 8
// bytes, the high bit first, in the lines' coordinates).
struct SpaceInk {
    const uint8_t* image;
    int width;
    int height;
};
// The same, with the page's ink: the gap beside an f is measured from the
// ink the f covers at the other letter's height (see ColumnSpaces). A null
// or empty page measures box to box as above.
int spaceins_insert_spaces_ink(const TextLineNode* lines, SpaceRecordSet* out, uint32_t region_start,
                               uint32_t region_end, int direction, int char_height, int char_width, int ignored,
                               int half_width, uint32_t category_word, const SpaceInk* ink);

// True for the Latin letters, half- and full-width.
bool is_latin_letter(uint16_t code);

// The grid of a line set in a monospaced face, from the centre distances of
// its neighbouring letters, twice over (`d`): the median distance as the
// pitch (twice the cell width), or 0 with fewer than eight distances; and
// how many distances lie within an eighth of a cell of a whole number of
// cells of a pitch. A line lies on its grid when four in five do.
int monospaced_pitch2(const std::vector<int>& d);
// True for a letter whose box stands off its cell's centre in a monospaced
// face: a j's hook reaches left under the letter before it while its stem
// stands right of the centre, so its box's centre lies 0.07-0.13 of a cell
// left of the cell's (Cousine, DejaVu Sans Mono, Liberation Mono, Go Mono,
// M+ Code at 10 and 12 pt), against at most 0.09 for any other letter.
inline bool off_centre_in_cell(uint16_t code) {
    return code == 0x006A || code == 0x8291 || code == 0x004A || code == 0x8269;
}
// The distances of pairs with such a letter (`off`, one flag a distance)
// that lie within a quarter of a cell of a whole number of cells of pitch2
// are put on it, so a line of a few words with j ("Benjamin" alone, "major
// jobs in Fiji") does not fall off its grid and take its spaces box to box,
// where the j's wide right margin reads as a word gap ("Benj amin").
inline void snap_off_centre(std::vector<int>& d, const std::vector<uint8_t>& off, int pitch2) {
    if (pitch2 <= 0) return;
    for (size_t i = 0; i < d.size() && i < off.size(); ++i) {
        if (!off[i]) continue;
        const int cells = (2 * d[i] + pitch2) / (2 * pitch2) > 1 ? (2 * d[i] + pitch2) / (2 * pitch2) : 1;
        const int r = d[i] - cells * pitch2;
        if (4 * (r < 0 ? -r : r) <= pitch2) d[i] = cells * pitch2;
    }
}
size_t centres_on_grid(const std::vector<int>& d, int pitch2);
inline bool centres_fit_grid(const std::vector<int>& d, int pitch2) {
    return !d.empty() && 5 * centres_on_grid(d, pitch2) >= 4 * d.size();
}
