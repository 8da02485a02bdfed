// The engine's half of the accuracy comparison (ocr/dictbuild/compare.sh):
// draws a page of text in a face at a point size and 300 dpi, writes it as a
// PBM file with its truth text, and reads it with the engine library of the
// tree as the orientation plug-in does: the whole page through
// yobl_ocr_text3, which finds the lines and cuts the characters itself.
// Prints the seconds of the reading alone.
//   kvr_ocrcompare [--gbk] [--draw] DICDIR FACE latin|japanese POINTS SEED OUTBASE
//   kvr_ocrcompare [--gbk] [--draw] DICDIR FACE prose-latin|prose-japanese|prose-vertical POINTS TEXTFILE OUTBASE
//   kvr_ocrcompare [--gbk] --read DICDIR KIND OUTBASE
// --draw only draws the page (OUTBASE.pbm and OUTBASE.truth.txt); --read
// only reads OUTBASE.pbm with the engine, so that a timed run goes from the
// page file to the text as Tesseract's does.
// --gbk starts the engine with the GBK code page (Latin pages only; the
// engine loads no MQDF parameters then) and decodes its codes as GBK.
// The first form draws random words, the second the paragraphs of a text
// file (UTF-8, one paragraph a line) wrapped to the page: by words in Latin,
// by characters in Japanese, in columns from the right for a vertical page
// (brackets, bars and the stop marks and small kana in their vertical forms).
// Writes OUTBASE.pbm, OUTBASE.truth.txt and OUTBASE.engine.txt (UTF-8).
// FACE may name a face of a collection by its family: FILE@FAMILY.
// The kind of a page read alone chooses the reading's direction and category
// word as when it was drawn.
// OCRCOMPARE_TIGHTEN=N (tuning only, default off) draws every Latin
// character's advance on a Latin page N pixels shorter (spaces apart), as
// tightly set or kerned print puts neighbouring letters' boxes over each other.
// OCRCOMPARE_COMMA_QUOTE=N (tuning only, default off) draws each comma of a
// prose page as the face's own straight quote with its foot N pixels below
// the baseline: the short wedge of a comma that hangs little below it.
// OCRCOMPARE_PITCH=F (tuning only, default 1.6) sets the line pitch of a prose
// page to F em; F = 0 takes the face's own line height (ascender to descender
// and its line gap), as print set solid to the face's spacing.
#include "ocr/base/OcrRecords.h"
#include "ocr/base/tests/GlyphLoad.h"
#include "ocr/dictbuild/CharacterSet.h"
#include "platform/module/Module.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <chrono>
#include <climits>
#include <iconv.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kDpi = 300;
constexpr int kPageWidth = 2480, kPageHeight = 3508;  // A4
constexpr int kMargin = 150;

// Pixels taken off each Latin advance on Latin pages (OCRCOMPARE_TIGHTEN).
int g_tighten = 0;
// Pixels the quote drawn for a comma reaches below the baseline
// (OCRCOMPARE_COMMA_QUOTE); -1 draws the comma.
int g_comma_quote = -1;

// The line pitch of prose pages in em (OCRCOMPARE_PITCH); 0 takes the face's own.
double g_pitch = 1.6;

// The advance the pen moves by after c, whose own advance is `own`.
int LatinAdvance(char32_t c, int own) {
    return g_tighten > 0 && c > U' ' && c < 0x0250 ? std::max(1, own - g_tighten) : own;
}

std::string Utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

std::u32string Utf32(const std::string& utf8) {
    std::u32string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t v = n == 1 ? c : c & (0xFF >> (n + 1));
        for (size_t k = 1; k < n && i + k < utf8.size(); ++k) v = v << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out += v;
        i += n;
    }
    return out;
}

// The character of a GBK or Shift_JIS code (a byte below 0x80 is ASCII, the
// others lead byte then trail byte); 0 when the code is none.
char32_t DoubleByteChar(iconv_t cd, uint16_t code) {
    if (code < 0x80) return code;
    if (code < 0x8140) return 0;
    char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    unsigned char out[4] = {};
    char* ip = in;
    auto* op = reinterpret_cast<char*>(out);
    size_t in_len = 2, out_len = 4;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &in_len, &op, &out_len) == static_cast<size_t>(-1) || out_len != 0) return 0;
    return static_cast<char32_t>(out[0]) | static_cast<char32_t>(out[1]) << 8 | static_cast<char32_t>(out[2]) << 16 |
           static_cast<char32_t>(out[3]) << 24;
}

// A 1-bit A4 page that glyphs are drawn into.
struct Page {
    int stride = (kPageWidth + 7) / 8;
    std::vector<uint8_t> bits = std::vector<uint8_t>(static_cast<size_t>(stride) * kPageHeight, 0);
    // Draws the glyph loaded in the face's slot with its origin at (x, y).
    void Glyph(const FT_GlyphSlot g, int x, int y) {
        const FT_Bitmap& bm = g->bitmap;
        const int left = x + g->bitmap_left, top = y - g->bitmap_top;
        for (unsigned yy = 0; yy < bm.rows; ++yy) {
            const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(yy) * bm.pitch;
            const int Y = top + static_cast<int>(yy);
            if (Y < 0 || Y >= kPageHeight) continue;
            for (unsigned xx = 0; xx < bm.width; ++xx) {
                if (!(row[xx >> 3] >> (7 - (xx & 7)) & 1)) continue;
                const int X = left + static_cast<int>(xx);
                if (X >= 0 && X < kPageWidth) bits[static_cast<size_t>(Y) * stride + (X >> 3)] |= static_cast<uint8_t>(0x80 >> (X & 7));
            }
        }
    }
    void Set(int X, int Y) {
        if (X >= 0 && X < kPageWidth && Y >= 0 && Y < kPageHeight)
            bits[static_cast<size_t>(Y) * stride + (X >> 3)] |= static_cast<uint8_t>(0x80 >> (X & 7));
    }
    // Draws the glyph loaded in the slot into the em cell whose top left is
    // (cx, cy), its origin at (ox, oy) within the cell, in the vertical form
    // of its character: turned a quarter clockwise about the cell's centre,
    // or its ink moved to the opposite corner of the cell (lower left to
    // upper right), or as it is.
    void VerticalGlyph(const FT_GlyphSlot g, int cx, int cy, int em, int ox, int oy, VerticalForm form) {
        const FT_Bitmap& bm = g->bitmap;
        const int left = ox + g->bitmap_left, top = oy - g->bitmap_top;
        auto ink = [&](unsigned xx, unsigned yy) {
            return (bm.buffer[static_cast<ptrdiff_t>(yy) * bm.pitch + (xx >> 3)] >> (7 - (xx & 7)) & 1) != 0;
        };
        int dx = 0, dy = 0;
        if (form == VerticalForm::kMoved) {
            int x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;
            for (unsigned yy = 0; yy < bm.rows; ++yy)
                for (unsigned xx = 0; xx < bm.width; ++xx)
                    if (ink(xx, yy)) {
                        x1 = std::min(x1, left + static_cast<int>(xx)), x2 = std::max(x2, left + static_cast<int>(xx));
                        y1 = std::min(y1, top + static_cast<int>(yy)), y2 = std::max(y2, top + static_cast<int>(yy));
                    }
            if (x2 < x1) return;
            dx = em - 1 - (x1 + x2), dy = em - 1 - (y1 + y2);
        }
        for (unsigned yy = 0; yy < bm.rows; ++yy)
            for (unsigned xx = 0; xx < bm.width; ++xx) {
                if (!ink(xx, yy)) continue;
                const int X = left + static_cast<int>(xx), Y = top + static_cast<int>(yy);
                if (form == VerticalForm::kTurned)
                    Set(cx + em - 1 - Y, cy + X);
                else
                    Set(cx + X + dx, cy + Y + dy);
            }
    }
};

// Draws the paragraphs of a text, wrapped; the truth gets each drawn line
// with its word spaces and a line end.
void DrawProse(FT_Face face, const std::vector<std::u32string>& paragraphs, double points, bool latin, bool vertical,
               Page& page, std::u32string& truth) {
    const int em = static_cast<int>(points * kDpi / 72);
    const int pitch = g_pitch > 0 ? static_cast<int>(em * g_pitch)
                                  : static_cast<int>((face->size->metrics.height + 63) >> 6);
    auto advance = [&](char32_t c) {
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT)) return em;
        const int own = static_cast<int>(face->glyph->advance.x >> 6);
        return latin ? LatinAdvance(c, own) : own;
    };
    auto render = [&](char32_t c) { return ocrtest::LoadGlyph(face, c); };
    if (vertical) {
        // Columns from the right; each character centred in an em cell.
        int x = kPageWidth - kMargin - em;
        for (const std::u32string& para : paragraphs) {
            int y = kMargin;
            std::u32string column;
            for (char32_t c : para) {
                if (y + em > kPageHeight - kMargin) {
                    truth += column + U"\n";
                    column.clear();
                    x -= pitch;
                    y = kMargin;
                }
                if (x < kMargin) return;
                if (render(c)) {
                    const int w = static_cast<int>(face->glyph->advance.x >> 6);
                    page.VerticalGlyph(face->glyph, x, y, em, (em - w) / 2, em * 7 / 8, vertical_form(c));
                }
                column += c;
                y += em;
            }
            truth += column + U"\n";
            x -= pitch;
            if (x < kMargin) return;
        }
        return;
    }
    int baseline = kMargin + em;
    for (const std::u32string& para : paragraphs) {
        // Units that wrap whole: words with their space in Latin, characters in Japanese.
        std::vector<std::u32string> units;
        if (latin) {
            std::u32string word;
            for (char32_t c : para) {
                if (c == U' ') {
                    if (!word.empty()) units.push_back(word);
                    word.clear();
                } else {
                    word += c;
                }
            }
            if (!word.empty()) units.push_back(word);
        } else {
            for (char32_t c : para) units.push_back(std::u32string(1, c));
        }
        const int space = advance(U' ');
        int x = kMargin;
        std::u32string line;
        for (const std::u32string& u : units) {
            int w = 0;
            for (char32_t c : u) w += advance(c);
            if (x > kMargin && x + w > kPageWidth - kMargin) {
                truth += line + U"\n";
                line.clear();
                x = kMargin;
                baseline += pitch;
            }
            if (baseline + em > kPageHeight - kMargin) return;
            if (latin && x > kMargin) {
                line += U' ';
                x += space;
            }
            for (char32_t c : u) {
                if (latin && c == U',' && g_comma_quote >= 0 && render(U'\'')) {
                    const FT_GlyphSlot g = face->glyph;
                    page.Glyph(g, x, baseline + g_comma_quote - static_cast<int>(g->bitmap.rows) + g->bitmap_top);
                    render(c);
                } else if (render(c)) {
                    page.Glyph(face->glyph, x, baseline);
                }
                const int own = static_cast<int>(face->glyph->advance.x >> 6);
                x += latin ? LatinAdvance(c, own) : own;
                line += c;
            }
        }
        truth += line + U"\n";
        baseline += pitch;
    }
}

// Draws the page of a kind into page and writes OUTBASE.pbm and
// OUTBASE.truth.txt; false (with a message) when the face or text cannot be read.
bool DrawPage(const char* face_path, const std::string& kind, double points, const char* seed_or_text,
              const std::string& out, Page& sheet) {
    const bool prose = kind.rfind("prose-", 0) == 0;
    const bool vertical = kind == "prose-vertical";
    const bool latin = kind == "latin" || kind == "prose-latin";
    // FACE@FAMILY picks a face of a collection by its family name, as the
    // builder's training faces do.
    std::string path = face_path, family;
    const size_t at = path.rfind('@'), slash = path.rfind('/');
    if (at != std::string::npos && (slash == std::string::npos || at > slash)) {
        family = path.substr(at + 1);
        path.resize(at);
    }
    FT_Library library;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, path.c_str(), 0, &face)) {
        std::fprintf(stderr, "kvr_ocrcompare: cannot open %s\n", face_path);
        return false;
    }
    for (FT_Long next = 1; !family.empty() && !(face->family_name && family == face->family_name); ++next) {
        const FT_Long count = face->num_faces;
        FT_Done_Face(face);
        if (next >= count || FT_New_Face(library, path.c_str(), next, &face)) {
            std::fprintf(stderr, "kvr_ocrcompare: no face %s in %s\n", family.c_str(), path.c_str());
            FT_Done_FreeType(library);
            return false;
        }
    }
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(points * 64), kDpi, kDpi);
    std::u32string truth_text;
    if (prose) {
        std::ifstream in(seed_or_text, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "kvr_ocrcompare: cannot read %s\n", seed_or_text);
            FT_Done_Face(face);
            FT_Done_FreeType(library);
            return false;
        }
        std::vector<std::u32string> paragraphs;
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) paragraphs.push_back(Utf32(line));
        // A face may list a character in its map and draw nothing for it (an
        // empty outline): its page would score the face, not the reading.
        std::string blank;
        std::u32string seen;
        for (const std::u32string& para : paragraphs)
            for (char32_t c : para) {
                if (c == U' ' || c == U'\u3000' || seen.find(c) != std::u32string::npos) continue;
                seen += c;
                const FT_UInt index = FT_Get_Char_Index(face, c);
                const bool drawn = index != 0 && !FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) &&
                                   (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE ||
                                    face->glyph->outline.n_points > 0);
                if (!drawn) blank += Utf8(c);
            }
        if (!blank.empty()) {
            std::fprintf(stderr, "kvr_ocrcompare: %s draws nothing for these characters of the text: %s\n",
                         face_path, blank.c_str());
            FT_Done_Face(face);
            FT_Done_FreeType(library);
            return false;
        }
        DrawProse(face, paragraphs, points, latin, vertical, sheet, truth_text);
    } else {
        std::mt19937 rng(static_cast<uint32_t>(std::atoi(seed_or_text)));
        // The characters a page draws from.
        std::vector<CharEntry> pool, digits;
        for (const CharEntry& c : engine_character_set()) {
            if (latin && (c.category == kCatUpperH || c.category == kCatLowerH)) pool.push_back(c);
            if (latin && c.category == kCatNumH) digits.push_back(c);
            if (!latin && (c.category == kCatHiraganaF || c.category == kCatKatakanaF || c.category == kCatKanji))
                pool.push_back(c);
        }
        const int line_height = static_cast<int>(points * kDpi / 72 * 1.5);
        // Lines of words with a space between: Latin words of 2-9 random letters
        // of either case, and one word in four a number of 1-6 digits, as text
        // keeps digits and letters apart (the engine's context checks read a
        // zero after a letter as O); Japanese runs of 4-12 characters.
        for (int baseline = kMargin + line_height; baseline + line_height < kPageHeight - kMargin;
             baseline += line_height) {
            int x = kMargin;
            for (;;) {
                const bool number = latin && rng() % 4 == 0;
                const int len = number ? 1 + static_cast<int>(rng() % 6)
                                : latin ? 2 + static_cast<int>(rng() % 8)
                                        : 4 + static_cast<int>(rng() % 9);
                const std::vector<CharEntry>& from = number ? digits : pool;
                std::vector<CharEntry> word;
                for (int i = 0; i < len; ++i) word.push_back(from[rng() % from.size()]);
                int width = 0;
                for (const CharEntry& c : word) {
                    FT_Load_Char(face, c.unicode, FT_LOAD_DEFAULT);
                    const int own = static_cast<int>(face->glyph->advance.x >> 6);
                    width += latin ? LatinAdvance(c.unicode, own) : own;
                }
                if (x + width > kPageWidth - kMargin) break;
                for (const CharEntry& c : word) {
                    if (!ocrtest::LoadGlyph(face, c.unicode)) continue;
                    sheet.Glyph(face->glyph, x, baseline);
                    const int own = static_cast<int>(face->glyph->advance.x >> 6);
                    x += latin ? LatinAdvance(c.unicode, own) : own;
                    truth_text += c.unicode;
                }
                truth_text += U' ';
                x += static_cast<int>(points * kDpi / 72 * 0.5);
            }
            truth_text += U'\n';
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    std::ofstream pbm(out + ".pbm", std::ios::binary);
    pbm << "P4\n" << kPageWidth << " " << kPageHeight << "\n";
    pbm.write(reinterpret_cast<const char*>(sheet.bits.data()), static_cast<std::streamsize>(sheet.bits.size()));
    std::ofstream truth(out + ".truth.txt", std::ios::binary);
    for (char32_t c : truth_text) truth << Utf8(c);
    if (!pbm || !truth) {
        std::fprintf(stderr, "kvr_ocrcompare: cannot write %s.pbm\n", out.c_str());
        return false;
    }
    return true;
}

// Reads OUTBASE.pbm as this tool writes it (an A4 page at 300 dpi) into
// page; false (with a message) when it is missing or another size.
bool LoadPage(const std::string& out, Page& sheet) {
    std::ifstream pbm(out + ".pbm", std::ios::binary);
    std::string magic;
    int width = 0, height = 0;
    if (!(pbm >> magic >> width >> height) || magic != "P4" || width != kPageWidth || height != kPageHeight ||
        pbm.get() != '\n' ||
        !pbm.read(reinterpret_cast<char*>(sheet.bits.data()), static_cast<std::streamsize>(sheet.bits.size()))) {
        std::fprintf(stderr, "kvr_ocrcompare: %s.pbm is not a page of this tool\n", out.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool gbk = argc > 1 && std::strcmp(argv[1], "--gbk") == 0;
    if (gbk) {
        --argc;
        ++argv;
    }
    const bool draw_only = argc > 1 && std::strcmp(argv[1], "--draw") == 0;
    const bool read_only = argc > 1 && std::strcmp(argv[1], "--read") == 0;
    if (draw_only || read_only) {
        --argc;
        ++argv;
    }
    if (argc != (read_only ? 4 : 7)) {
        std::fprintf(stderr, "usage: kvr_ocrcompare [--gbk] [--draw] DICDIR FACE latin|japanese POINTS SEED OUTBASE\n"
                             "       kvr_ocrcompare [--gbk] [--draw] DICDIR FACE prose-latin|prose-japanese|prose-vertical POINTS TEXTFILE OUTBASE\n"
                             "       kvr_ocrcompare [--gbk] --read DICDIR KIND OUTBASE\n"
                             "OCRCOMPARE_TIGHTEN=N (tuning) draws each Latin advance of a Latin page N pixels shorter\n"
                             "OCRCOMPARE_COMMA_QUOTE=N (tuning) draws each comma of a prose page as the quote, N pixels below the baseline\n");
        return 2;
    }
    const std::string dic = argv[1], kind = read_only ? argv[2] : argv[3], out = read_only ? argv[3] : argv[6];
    const bool prose = kind.rfind("prose-", 0) == 0;
    const bool vertical = kind == "prose-vertical";
    const bool latin = kind == "latin" || kind == "prose-latin";
    if (!latin && !vertical && kind != "japanese" && kind != "prose-japanese") {
        std::fprintf(stderr, "kvr_ocrcompare: unknown kind %s\n", kind.c_str());
        return 2;
    }
    if (gbk && !latin) {
        std::fprintf(stderr, "kvr_ocrcompare: --gbk reads Latin pages only\n");
        return 2;
    }

    if (const char* t = std::getenv("OCRCOMPARE_TIGHTEN")) g_tighten = std::max(0, std::atoi(t));
    if (const char* t = std::getenv("OCRCOMPARE_COMMA_QUOTE")) g_comma_quote = std::max(0, std::atoi(t));

    if (const char* p = std::getenv("OCRCOMPARE_PITCH")) g_pitch = std::max(0.0, std::atof(p));

    Page sheet;
    const int stride = sheet.stride;
    std::vector<uint8_t>& page = sheet.bits;
    if (read_only ? !LoadPage(out, sheet) : !DrawPage(argv[2], kind, std::atof(argv[4]), argv[5], out, sheet)) return 1;
    if (draw_only) return 0;

    // The engine library and the dictionaries of the tree, as the plug-in
    // starts them.
    using InitFn = uint32_t (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                                const char*, const char*, const char*, const char*, uint32_t);
    using InitCodePageFn = uint32_t (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                                        const char*, const char*, const char*, const char*, const char*, const void*);
    using PathFn = uint32_t (*)(const char*);
    using EndFn = uint32_t (*)();
    using ProgressFn = int (*)(int, void*);
    using Text3Fn = uint32_t (*)(OcrBitImage, uint32_t, uint32_t, uint32_t, ProgressFn, OcrTextCounts*,
                                 const uint16_t*, uint32_t);
    using ResultFn = uint32_t (*)(OcrResultSet*);
    plat::HMODULE module =
        plat::LoadLibraryExA((dic + "/orientocr.dll").c_str(), nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) {
        std::fprintf(stderr, "kvr_ocrcompare: cannot load the engine of %s\n", dic.c_str());
        return 1;
    }
    auto entry = [&](const char* name) { return plat::GetProcAddress(module, name); };
    auto init = reinterpret_cast<InitFn>(entry("yobl_ocr_init"));
    auto init_code_page = reinterpret_cast<InitCodePageFn>(entry("yobl_ocr_init_globalization"));
    auto init_mqdf = reinterpret_cast<PathFn>(entry("yobl_ocr_init_mqdf"));
    auto end = reinterpret_cast<EndFn>(entry("yobl_ocr_end"));
    auto text3 = reinterpret_cast<Text3Fn>(entry("yobl_ocr_text3"));
    auto result = reinterpret_cast<ResultFn>(entry("yobl_ocr_result"));
    if (!init || !init_code_page || !init_mqdf || !end || !text3 || !result) {
        std::fprintf(stderr, "kvr_ocrcompare: the engine lacks its text exports\n");
        return 1;
    }
    std::vector<std::string> paths;
    for (const char* n : {"3all_reduceM.evc", "3all_reduceM.cix", "3all_reduceM.dic", "3all_reduceM.mag", "USER1.dic",
                          "USER1.mag", "USER2.dic", "USER2.mag"})
        paths.push_back(dic + "/" + n);
    const uint32_t started =
        gbk ? init_code_page(paths[0].c_str(), paths[1].c_str(), paths[2].c_str(), paths[3].c_str(), paths[4].c_str(),
                             paths[5].c_str(), paths[6].c_str(), paths[7].c_str(), nullptr, nullptr, "GBK", nullptr)
            : init(paths[0].c_str(), paths[1].c_str(), paths[2].c_str(), paths[3].c_str(), paths[4].c_str(),
                   paths[5].c_str(), paths[6].c_str(), paths[7].c_str(), nullptr, nullptr, 0);
    if (started != 0 || (!gbk && init_mqdf((dic + "/3all_reduceM.mqdf").c_str()) != 0)) {
        std::fprintf(stderr, "kvr_ocrcompare: cannot load the dictionaries of %s\n", dic.c_str());
        return 1;
    }

    // Unicode of each code, for the output: the character set's own, and
    // the codes beyond it (the post-check's overline ￣ of a bar high in its
    // cell) or every GBK code decoded by iconv when printed, not the whole
    // code space at start.
    std::vector<char32_t> unicode(65536, 0);
    const iconv_t cd = iconv_open("UTF-32LE", gbk ? "GBK" : "CP932");
    const bool decodes = cd != reinterpret_cast<iconv_t>(-1);
    if (gbk && !decodes) {
        std::fprintf(stderr, "kvr_ocrcompare: iconv lacks GBK\n");
        end();
        return 1;
    }
    if (!gbk)
        for (const CharEntry& c : engine_character_set()) unicode[c.sjis] = c.unicode;
    // The engine's code 0x5C is the half-width twin of ￥ 0x818F, which its
    // width step gives a yen sign set at the half width of the figures
    // (¥12,000); CP932 decodes the byte as the backslash, which Japanese
    // pages never hold, so there it is the yen sign. Latin pages keep the
    // ASCII reading.
    if (!gbk && !latin) unicode[0x5C] = U'\u00A5';
    const auto decode = [&](uint16_t code) -> char32_t {
        if (!gbk && (unicode[code] || code < 0x8140)) return unicode[code];
        return decodes ? DoubleByteChar(cd, code) : 0;
    };
    // Latin: half-width digits and letters, underlines removed; Japanese:
    // the orientation plug-in's category word.
    // Prose: letters, digits and half-width symbols for Latin.
    const uint32_t category = !latin ? 0x0201FFFFu : prose ? 0x00011380u : 0x00010380u;
    const OcrBitImage image{static_cast<uint32_t>(kDpi) | static_cast<uint32_t>(stride) << 16,
                            static_cast<uint32_t>(kPageHeight),
                            page.data(),
                            0,
                            static_cast<uint32_t>(kPageWidth - 1) | static_cast<uint32_t>(kPageHeight - 1) << 16,
                            nullptr,
                            0};
    // Room for the results as a host gives it: the engine writes the
    // entries it reports, so the buffer is not cleared first (3.6 MB of
    // pages a run would otherwise fill for nothing).
    constexpr uint32_t kResultRoom = 60000;
    const std::unique_ptr<OcrCharResult[]> chars(new OcrCharResult[kResultRoom]);
    std::string text;
    const auto start = std::chrono::steady_clock::now();
    OcrTextCounts counts{};
    uint32_t status = text3(image, vertical ? 1 : 0, category, 0, nullptr, &counts, nullptr, 0);
    OcrResultSet set{nullptr, 0, chars.get(), kResultRoom, nullptr, 0, nullptr, 0};
    if (status == 0) status = result(&set);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0) {
        std::fprintf(stderr, "kvr_ocrcompare: the engine answered %#x\n", status);
        if (decodes) iconv_close(cd);
        end();
        return 1;
    }
    for (uint32_t i = 0; i < set.char_count; ++i) {
        const uint16_t code = chars[i].candidates[0].code;
        if (code == kOcrCodeEnd) break;
        if (code == kOcrCodeLineEnd || code == kOcrCodeCellEnd || code == kOcrCodeBlockEnd) {
            text += '\n';
            continue;
        }
        if (code == kOcrCodeSpaceHalf || code == kOcrCodeSpaceFull) {
            text += ' ';
            continue;
        }
        const char32_t u = decode(code);
        text += u ? Utf8(u) : "?";
    }
    if (decodes) iconv_close(cd);
    std::ofstream(out + ".engine.txt", std::ios::binary) << text;
    std::printf("%.4f\n", seconds);
    end();
    plat::FreeLibrary(module);
    return 0;
}
