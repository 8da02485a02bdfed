// Two readings of one text line, in a view and in the same view turned a
// half turn, aligned character by character (a character at position p of
// one sits at f - 1 - p in the other) and turned into one average distance
// per view; the view read the right way up has the smaller one.
#pragma once

#include "ocr/base/OcrRecords.h"

#include <cstdint>

namespace orient {

struct GlyphClass {
    uint16_t canonical;
    int32_t partner;  // 1 when canonical is what the glyph looks like turned
};

// The canonical code of a glyph under a half turn.
GlyphClass glyph_rotation_class(uint16_t code);
// 1 when code a (reading 1) and code b (reading 2) are one glyph under a
// half turn: the wide table and the narrow (alphanumeric) one.
int32_t same_glyph_under_rotation(uint16_t a, uint16_t b);
int32_t same_glyph_under_rotation_ascii(uint16_t a, uint16_t b);

// Writes scores[g] (reading 1) and scores[g + 2] (reading 2) and the script
// flags; d x e is the view, f the line's length along its reading direction,
// script the line class. 0, or 1 on more than 999 characters in a reading
// (all four scores 10000) or when the totals and the character-by-character
// wins disagree.
int32_t avg_conf_combine_DP_v2(OcrResultSet reading1, OcrResultSet reading2, int32_t d, int32_t e, int32_t script,
                               int32_t f, int32_t g, float scores[4], int32_t flags[4]);

}  // namespace orient
