#include "ocr/dictbuild/CharacterSet.h"

#include "ocr/Lineexe/SymbolCodes.h"

#include <iconv.h>

#include <cstring>

namespace {

constexpr const char* kKeys[kCatCount] = {"SYMBOL_F",    "SYMBOL_COM_F", "HIRAGANA_F", "KATAKANA_F",  "HIRAGANA_COMF",
                                          "NUM_F",       "ALPH_UPPERF",  "ALPH_LOWERF", "KANJI",       "SYMBOL_H",
                                          "NUMH",        "ALPH_UPPERH",  "ALPH_LOWERH", "KATAKANA_H",  "SYMBOL_T"};

// The voiced and semi-voiced sound marks ゛ ゜ (JIS 0x212B, 0x212C).
bool KanaMark(uint16_t jis) { return jis == 0x212B || jis == 0x212C; }

// The horizontal bar ― and the overline ￣ (JIS 0x213D, 0x2131). Every bar
// normalises to the same features, so the classifier ranks the bar classes
// alike for any bar, and these two came first for ー, 一 and − as well. The
// post-check tells the bars apart by context and position, but only from
// the bar codes it takes (ー 一 − ‐ ＿ and their half-width forms); it makes
// ￣ itself from a bar high in its cell and never takes ― or ￣ back. So they
// get no templates: a bar reads as one of the codes the post-check decides.
bool UntrainedBar(uint16_t jis) { return jis == 0x213D || jis == 0x2131; }

// Column forms without templates: the turned low line and minus sign are
// upright bars like the turned ー and ‐, which the classifier cannot tell
// from them, and the post-check's vertical bar row decides only between
// 0x2E27 ー and 0x2E29 ‐ (and 一 for a flat bar); a turned − or ＿ coming first
// would pass it unchanged.
bool UntrainedColumnBar(uint16_t internal) { return internal == 0x2E26 || internal == 0x2E28; }

// The symbols a vertical line does not read: those a column draws turned,
// whose column forms it reads in their place, and the not sign ￢, which has
// the shape of the turned 「 (a bar with its end bent down) and which the
// classifier cannot tell from it; in a column the bracket is the one met.
bool HorizontalOnly(char32_t u) { return vertical_form(u) == VerticalForm::kTurned || u == U'￢'; }

// A code's character, or 0 when the code page has none.
char32_t Decode(iconv_t cd, uint16_t sjis) {
    char in[2];
    size_t in_len = 0;
    if (sjis > 0xFF) in[in_len++] = static_cast<char>(sjis >> 8);
    in[in_len++] = static_cast<char>(sjis & 0xFF);
    char out[8];
    char* ip = in;
    char* op = out;
    size_t out_len = sizeof(out);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &in_len, &op, &out_len) == static_cast<size_t>(-1) || out_len != 4) return 0;
    uint32_t u;
    std::memcpy(&u, out, 4);
    return static_cast<char32_t>(u);
}

}  // namespace

const char* category_key(int category) { return category >= 0 && category < kCatCount ? kKeys[category] : ""; }

uint16_t jis_code_to_sjis(uint16_t jis) {
    const int j1 = jis >> 8, j2 = jis & 0xFF;
    const int s1 = ((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0);
    const int s2 = j2 + ((j1 & 1) ? (j2 >= 0x60 ? 0x20 : 0x1F) : 0x7E);
    return static_cast<uint16_t>(s1 << 8 | s2);
}

std::vector<CharEntry> engine_character_set() {
    std::vector<CharEntry> set;
    for (const CharEntry& c : drawn_character_set())
        if (c.templates) set.push_back(c);
    return set;
}

std::vector<CharEntry> drawn_character_set() {
    std::vector<CharEntry> set;
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return set;
    auto add = [&](uint16_t sjis, int category, bool templates = true) {
        const char32_t u = Decode(cd, sjis);
        if (u && u != 0x3000) set.push_back(CharEntry{sjis, u, category, templates});
    };
    auto jis_range = [&](uint16_t first, uint16_t last, int category) {
        for (int j = first; j <= last; ++j)
            if ((j & 0xFF) >= 0x21 && (j & 0xFF) <= 0x7E)
                add(jis_code_to_sjis(static_cast<uint16_t>(j)), KanaMark(static_cast<uint16_t>(j)) ? kCatKanaComF : category,
                    !UntrainedBar(static_cast<uint16_t>(j)));
    };
    jis_range(0x2121, 0x227E, kCatSymbolComF);
    for (CharEntry& c : set)
        if (HorizontalOnly(c.unicode)) c.category = kCatSymbolF;
    jis_range(0x2421, 0x2473, kCatHiraganaF);
    jis_range(0x2521, 0x2576, kCatKatakanaF);
    jis_range(0x2330, 0x2339, kCatNumF);
    jis_range(0x2341, 0x235A, kCatUpperF);
    jis_range(0x2361, 0x237A, kCatLowerF);
    jis_range(0x3021, 0x4F53, kCatKanji);  // level 1
    for (int c = 0x21; c <= 0x7E; ++c) {
        const int cat = c >= '0' && c <= '9' ? kCatNumH : c >= 'A' && c <= 'Z' ? kCatUpperH : c >= 'a' && c <= 'z' ? kCatLowerH : kCatSymbolH;
        add(static_cast<uint16_t>(c), cat);
    }
    for (int c = 0xA1; c <= 0xDF; ++c) add(static_cast<uint16_t>(c), kCatKatakanaH);
    // The column forms of the turned symbols under their internal codes: a
    // vertical line reads them in place of the horizontal forms.
    for (const SymbolCodePair& p : kVerticalSymbolPairs) {
        const char32_t u = Decode(cd, p.sjis);
        if (u && vertical_form(u) == VerticalForm::kTurned && !UntrainedColumnBar(p.internal))
            set.push_back(CharEntry{p.internal, u, kCatSymbolT, true, true});
    }
    iconv_close(cd);
    return set;
}
