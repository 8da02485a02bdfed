/*
 * Turns a text into a grey coverage mask and darkens a page image through it. The three public
 * functions share no data but what the caller passes on: the counter is filled in first, the
 * resulting text is rendered to a mask, and the mask is stamped. Only rendering keeps state, a
 * single font face for the process, looked up through fontconfig on the first call and used under
 * a lock from then on.
 */
#include "plugins/OnxipOutsideUnits/EndorserStamp.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace outside_units {

namespace {

// The font, opened once per process; FreeType calls are serialised by the
// lock (a page renders one short text).
struct Font {
    // Covers the lookup and the whole rendering, because size and glyph slot belong to the shared
    // face and each load overwrites the slot.
    std::mutex lock;
    bool tried = false;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // Released when the module is unloaded.
    ~Font() {
        // The face goes first: closing the library also frees its faces, so the reverse order
        // would release this one twice.
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

Font& TheFont() {
    static Font font;
    return font;
}

// The file of the face the font configuration matches for the name, or ""
// when there is none. With exactFamily the match counts only when it is of
// that family: the configuration otherwise answers with any face it has.
std::string MatchFontFile(FcConfig* config, const char* name, bool exactFamily) {
    std::string file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
    if (!pattern) return file;
    // Both substitutions must come before the match, which expects a pattern completed by the
    // configuration's rules and defaults.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
        FcChar8* family = nullptr;
        const bool familyOk =
            !exactFamily || (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family &&
                             FcStrCmpIgnoreCase(family, reinterpret_cast<const FcChar8*>(name)) == 0);
        FcChar8* path = nullptr;
        // The path points into the match, so it is copied into the string before the match is
        // destroyed.
        if (familyOk && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

// The file of the endorser's font: its own family where installed, else the
// configuration's fixed-pitch face.
std::string FontFile() {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return {};
    std::string file = MatchFontFile(config, kEndorserFont, true);
    if (file.empty()) file = MatchFontFile(config, kEndorserFallbackFont, false);
    FcConfigDestroy(config);
    return file;
}

}  // namespace

bool RenderText(const std::string& text, uint32_t pixelHeight, TextMask* mask) {
    *mask = TextMask{};
    Font& font = TheFont();
    std::lock_guard<std::mutex> hold(font.lock);
    if (!font.tried) {
        // Set before the attempt, so a failed lookup is not repeated: later calls with text return
        // false until the process ends.
        font.tried = true;
        const std::string file = FontFile();
        if (!file.empty() && FT_Init_FreeType(&font.library) == 0 &&
            FT_New_Face(font.library, file.c_str(), 0, &font.face) != 0)
            font.face = nullptr;
    }
    // An empty text succeeds with an empty mask, even without a font.
    if (text.empty()) return true;
    if (!font.face || pixelHeight == 0) return false;
    FT_Face face = font.face;
    if (FT_Set_Pixel_Sizes(face, 0, pixelHeight) != 0) return false;
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    // FreeType's descender is negative below the baseline and in 1/64 pixel: -320 becomes 5 rows.
    const int descender = static_cast<int>(-(face->size->metrics.descender >> 6));
    // First the width: the sum of the advances.
    int64_t advance = 0;
    // The cast keeps characters from 128 up positive where char is signed: 0xE9 loads as 233. One
    // that fails to load adds no width.
    for (const char c : text) {
        if (FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_DEFAULT) != 0) continue;
        advance += face->glyph->advance.x >> 6;
    }
    if (advance <= 0 || advance > 1 << 16) return false;
    mask->width = static_cast<uint32_t>(advance);
    mask->height = static_cast<uint32_t>(std::max(ascender + descender, 1));
    mask->coverage.assign(static_cast<size_t>(mask->width) * mask->height, 0);
    int pen = 0;
    for (const char c : text) {
        if (FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& b = g->bitmap;
        for (unsigned row = 0; row < b.rows; ++row) {
            // The baseline lies ascender rows down: with ascender 15 and bitmap_top 11 the glyph
            // starts at row 4. Pixels outside the mask are dropped.
            const int y = ascender - g->bitmap_top + static_cast<int>(row);
            if (y < 0 || y >= static_cast<int>(mask->height)) continue;
            const uint8_t* src = b.buffer + static_cast<ptrdiff_t>(row) * b.pitch;
            for (unsigned col = 0; col < b.width; ++col) {
                const int x = pen + g->bitmap_left + static_cast<int>(col);
                if (x < 0 || x >= static_cast<int>(mask->width)) continue;
                uint8_t& dst = mask->coverage[static_cast<size_t>(y) * mask->width + x];
                // Where neighbouring glyphs overlap the darker value stays, so a later glyph's
                // empty pixels erase nothing.
                dst = std::max(dst, src[col]);
            }
        }
        pen += static_cast<int>(g->advance.x >> 6);
    }
    return true;
}

std::string ExpandCounter(const std::string& text, int64_t counter) {
    for (int digits = 3; digits <= 8; ++digits) {
        char spec[16];  // "%0Nud"; room for any int, as the compiler counts
        std::snprintf(spec, sizeof spec, "%%0%dud", digits);
        const size_t at = text.find(spec);
        if (at == std::string::npos) continue;
        int64_t modulus = 1;
        for (int i = 0; i < digits; ++i) modulus *= 10;
        // With three digits 1234 becomes 234; -1 leaves remainder -1, which the next line lifts to
        // 999.
        int64_t value = counter % modulus;
        if (value < 0) value += modulus;
        char number[24];  // room for any long long, as the compiler counts
        std::snprintf(number, sizeof number, "%0*lld", digits, static_cast<long long>(value));
        return text.substr(0, at) + number + text.substr(at + std::char_traits<char>::length(spec));
    }
    return text;
}

void StampText(const TextMask& mask, uint8_t* data, size_t stride, uint32_t width, uint32_t height,
               int bitsPerPixel, int32_t x, int32_t y) {
    // The 64-bit sums cannot overflow near the int32 limits; a mask wholly off the page gives an
    // empty range.
    const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(x) + mask.width, width);
    const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(y) + mask.height, height);
    const int channels = bitsPerPixel / 8;
    for (int64_t py = y0; py < y1; ++py) {
        // Shifted by x so that the page column is the index: with x = 10, px 12 reads mask column
        // 2.
        const uint8_t* cov = mask.coverage.data() + static_cast<size_t>(py - y) * mask.width - x;
        uint8_t* row = data + static_cast<size_t>(py) * stride;
        for (int64_t px = x0; px < x1; ++px) {
            const int c = cov[px];
            if (c == 0) continue;
            if (bitsPerPixel == 1) {
                // Pixel 10 is mask 0x20 of byte 1. Bits are only cleared, so black already on the
                // page stays.
                if (c >= 128) row[px >> 3] &= static_cast<uint8_t>(~(0x80 >> (px & 7)));
                continue;
            }
            uint8_t* p = row + px * channels;
            // Scales towards black: 200 under coverage 128 gives 200 * 127 / 255 = 99, and full
            // coverage gives 0.
            for (int k = 0; k < channels; ++k) p[k] = static_cast<uint8_t>(p[k] * (255 - c) / 255);
        }
    }
}

}  // namespace outside_units
