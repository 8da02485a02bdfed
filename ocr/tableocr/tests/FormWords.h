// Words drawn in a face put in a form page's cells, one a cell, Latin and
// Japanese in turn: the cell text of the tests that read the cells and of
// the comparison's pages drawn with faces.
#pragma once

#include "ocr/base/tests/DrawnPage.h"
#include "ocr/tableocr/tests/FormSet.h"
#include "platform/base/Text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tabletest {

// The truth cells of the page's own table; a nested form's sub-table cells
// follow them.
inline size_t OuterCellCount(const FormSetPage& form) {
    size_t inner = 0;
    for (const FormLayout& l : form.inner) inner += l.cells.size();
    return form.truth.size() - inner;
}

// Whether a truth cell of a nested form is an outer cell holding the
// sub-table (a word there would stand on the sub-table's rules).
inline bool HostCell(const FormSetPage& form, size_t i) {
    const size_t outer = OuterCellCount(form);
    if (i >= outer) return false;
    const FormCell& c = form.truth[i];
    for (size_t k = outer; k < form.truth.size(); ++k) {
        const FormCell& n = form.truth[k];
        const double mx = (n.x0 + n.x1) / 2, my = (n.y0 + n.y1) / 2;
        if (mx > c.x0 && mx < c.x1 && my > c.y0 && my < c.y1) return true;
    }
    return false;
}

// A word of the basic plane as UTF-8, through the platform's conversion.
inline std::string Utf8(const std::u32string& s) { return plat::Utf16ToUtf8(std::u16string(s.begin(), s.end())); }

// The Shift_JIS code of a character of the basic plane (its one or two
// code page 932 bytes).
inline uint16_t SjisOf(char32_t u) {
    const std::string b = plat::Utf8ToCp932(Utf8(std::u32string(1, u)));
    return b.size() == 2 ? static_cast<uint16_t>(static_cast<uint8_t>(b[0]) << 8 | static_cast<uint8_t>(b[1]))
                         : b.empty() ? 0 : static_cast<uint8_t>(b[0]);
}

// The codes of a word as the engine gives them: ASCII, else Shift_JIS.
inline std::vector<uint16_t> WordCodes(const std::u32string& word) {
    std::vector<uint16_t> codes;
    for (const char32_t u : word) codes.push_back(u < 0x80 ? static_cast<uint16_t>(u) : SjisOf(u));
    return codes;
}

// Draws `word` in `face` at `points` and the page's resolution and puts its
// ink in truth cell `cell` (PutCellWord, the text recorded as UTF-8); false
// when nothing was drawn or the word does not fit the cell.
inline bool PutDrawnWord(FormSetPage& form, size_t cell, const std::u32string& word, const ocrtest::PageDrawer& face,
                         double points) {
    const ocrtest::DrawnPage w = face.Draw({word}, points, form.page.style.dpi, false);
    if (w.lines.empty()) return false;
    const ocrtest::InkBox& b = w.lines[0];
    const int ww = b.x2 - b.x1 + 1, wh = b.y2 - b.y1 + 1, rb = (ww + 7) / 8;
    if (ww <= 0 || wh <= 0) return false;
    std::vector<uint8_t> bits(static_cast<size_t>(rb) * static_cast<size_t>(wh), 0);
    for (int y = 0; y < wh; ++y) {
        const uint8_t* src = w.bits.data() + static_cast<size_t>(b.y1 + y) * static_cast<size_t>(w.row_bytes);
        uint8_t* dst = bits.data() + static_cast<size_t>(y) * static_cast<size_t>(rb);
        for (int x = 0; x < ww; ++x) {
            const int px = b.x1 + x;
            if ((src[px / 8] >> (7 - px % 8)) & 1) dst[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
    return PutCellWord(form, cell, Utf8(word), bits.data(), ww, wh, rb);
}

// One word in each cell of the form but a nested form's host cells, Latin
// and Japanese in turn (11 points; on a page of two tables Latin alone); per
// truth cell the word put, empty where none fit.
inline std::vector<std::u32string> PutFormWords(FormSetPage& form, const ocrtest::PageDrawer& latin,
                                                const ocrtest::PageDrawer& japanese) {
    static const std::u32string latinWords[] = {U"NAME", U"CODE", U"TOTAL", U"DATE", U"PRICE", U"ITEM",
                                                U"42",   U"2026", U"UNIT",  U"TAX",  U"NOTE",  U"FORM"};
    static const std::u32string japaneseWords[] = {U"氏名", U"住所", U"合計", U"日付", U"金額", U"品名", U"数量", U"備考"};
    std::vector<std::u32string> put(form.truth.size());
    for (size_t i = 0; i < form.truth.size(); ++i) {
        if (HostCell(form, i)) continue;
        const size_t pick = i * 5 + static_cast<size_t>(form.kind);
        const bool kana = i % 2 && form.kind != FormKind::Two;
        const std::u32string& word = kana ? japaneseWords[pick % 8] : latinWords[pick % 12];
        if (PutDrawnWord(form, i, word, kana ? japanese : latin, 11)) put[i] = word;
    }
    return put;
}

}  // namespace tabletest
