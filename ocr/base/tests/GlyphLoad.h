// Loads and renders one character of a face as a 1-bit glyph for the drawn
// test pages. A face whose hinting instructions fail for a glyph (FreeType
// answers an error) is rendered unhinted rather than left out, so the page
// never silently lacks characters its truth holds.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

namespace ocrtest {

inline bool LoadGlyph(FT_Face face, char32_t ch) {
    return FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0 ||
           FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING) == 0;
}

}  // namespace ocrtest
