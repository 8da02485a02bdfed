/*
 * Turns word-list text into character codes for pair counting: one word from a Latin line, or
 * several runs from EUC-JP text.
 */
#include "ocr/dictbuild/BigramWords.h"

std::vector<uint16_t> bigram_ascii_word(const std::string& line) {
    std::vector<uint16_t> w;
    for (unsigned char ch : line) {
        // A single byte outside the range, even a space or carriage return, discards the whole
        // line.
        if (ch < 0x21 || ch > 0x7E) return {};
        w.push_back(ch);
    }
    return w;
}

std::vector<std::vector<uint16_t>> bigram_euc_words(const std::string& text) {
    std::vector<std::vector<uint16_t>> words;
    std::vector<uint16_t> w;
    auto end_word = [&] {
        // Empty runs are dropped, so neighbouring separators yield no empty words.
        if (!w.empty()) words.push_back(std::move(w));
        w.clear();
    };
    auto trail = [&](size_t i) {
        return i < text.size() && static_cast<uint8_t>(text[i]) >= 0xA1 && static_cast<uint8_t>(text[i]) <= 0xFE;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<uint8_t>(text[i]);
        if (b >= 0xA1 && b <= 0xFE && trail(i + 1)) {
            // Bytes 0xB0 0xA1 become 0x3021; the extra increment steps over the trail byte.
            w.push_back(static_cast<uint16_t>((b - 0x80) << 8 | (static_cast<uint8_t>(text[i + 1]) - 0x80)));
            ++i;
            continue;
        }
        end_word();
        // Characters outside the table: their trail bytes are skipped with them.
        if (b == 0x8E && trail(i + 1)) {
            i += 1;
        } else if (b == 0x8F && trail(i + 1) && trail(i + 2)) {
            i += 2;
        }
    }
    end_word();
    return words;
}
