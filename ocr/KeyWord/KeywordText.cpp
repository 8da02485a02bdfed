/*
 * Reads keyword definition files line by line and converts the codes of their CP932 text. LineFile
 * owns the open file and remembers its size, against which the counts read from it are checked.
 * The free functions work on text already in memory: they cut out tokens, parse numbers, step
 * through one- and two-byte codes, and map a code between its half-width and full-width form
 * through the tables below.
 */
#include "ocr/KeyWord/KeywordText.h"

#include "ocr/KeyWord/ExtractWordFile.h"
#include "platform/base/Text.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace kwtext {

namespace {

// Full-width forms of the single bytes 0x20 to 0x7E.
constexpr uint16_t kAscii[95] = {
    0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, 0x8169, 0x816A, 0x8196, 0x817B, 0x8143, 0x817C,
    0x8144, 0x815E, 0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256, 0x8257, 0x8258, 0x8146, 0x8147,
    0x8183, 0x8181, 0x8184, 0x8148, 0x8197, 0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8266, 0x8267, 0x8268,
    0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E, 0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276,
    0x8277, 0x8278, 0x8279, 0x816D, 0x818F, 0x816E, 0x814F, 0x8151, 0x8165, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285,
    0x8286, 0x8287, 0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F, 0x8290, 0x8291, 0x8292, 0x8293,
    0x8294, 0x8295, 0x8296, 0x8297, 0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8150};
// Full-width forms of the half-width katakana and signs 0xA1 to 0xDF.
constexpr uint16_t kKana[63] = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8383, 0x8385, 0x8387,
    0x8362, 0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E, 0x8350, 0x8352, 0x8354, 0x8356,
    0x8358, 0x835A, 0x835C, 0x835E, 0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B, 0x836C, 0x836D, 0x836E,
    0x8371, 0x8374, 0x8377, 0x837A, 0x837D, 0x837E, 0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389, 0x838A,
    0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B};
// A half-width katakana with its voiced or semi-voiced mark.
constexpr uint16_t kVoiced[26][2] = {
    {0xB3DE, 0x8394}, {0xB6DE, 0x834B}, {0xB7DE, 0x834D}, {0xB8DE, 0x834F}, {0xB9DE, 0x8351}, {0xBADE, 0x8353},
    {0xBBDE, 0x8355}, {0xBCDE, 0x8357}, {0xBDDE, 0x8359}, {0xBEDE, 0x835B}, {0xBFDE, 0x835D}, {0xC0DE, 0x835F},
    {0xC1DE, 0x8361}, {0xC2DE, 0x8364}, {0xC3DE, 0x8366}, {0xC4DE, 0x8368}, {0xCADE, 0x836F}, {0xCADF, 0x8370},
    {0xCBDE, 0x8372}, {0xCBDF, 0x8373}, {0xCCDE, 0x8375}, {0xCCDF, 0x8376}, {0xCDDE, 0x8378}, {0xCDDF, 0x8379},
    {0xCEDE, 0x837B}, {0xCEDF, 0x837C}};

}  // namespace

LineFile::LineFile(const char* path) {
    file_ = path ? std::fopen(path, "rb") : nullptr;
    if (!file_) return;
    // Binary mode makes this a byte count. It is the upper bound Number puts on values; a failed
    // ftell leaves -1, and then every number is refused.
    if (std::fseek(file_, 0, SEEK_END) == 0) size_ = std::ftell(file_);
    std::rewind(file_);
}

LineFile::~LineFile() {
    if (file_) std::fclose(file_);
}

void LineFile::Rewind() {
    if (file_) std::rewind(file_);
}

bool LineFile::Counted(char* line) { return read_counted_line(line, kLineBytes, file_) != nullptr; }

bool LineFile::Plain(char* line) { return std::fgets(line, kLineBytes, file_) != nullptr; }

// token must have room for kLineBytes characters, since Token may fill that much. A blank line
// still gives 0, with an empty token.
int LineFile::PlainToken(char* token) {
    char line[kLineBytes];
    if (!Plain(line)) return kKeywordFileBad;
    Token(line, token);
    return 0;
}

int LineFile::Count(int32_t* n) {
    char line[kLineBytes];
    if (!Counted(line)) return kKeywordFileBad;
    return Number(line, n) ? 0 : kKeywordFileBad;
}

// Accepts 0 up to the file size, so a damaged count cannot ask for more entries than the file has
// bytes. Text without digits counts as 0, and whatever follows the digits is ignored; *n is
// written only on success.
bool LineFile::Number(const char* text, int32_t* n) const {
    long long v = 0;
    bool negative = false;
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    // Stopping once v passes INT_MAX keeps the long long from overflowing: of "99999999999" ten
    // digits are taken, giving 9999999999.
    for (; *p >= '0' && *p <= '9' && v <= INT_MAX; ++p) v = v * 10 + (*p - '0');
    if (negative) v = -v;
    if (v < 0 || v > size_) return false;
    *n = static_cast<int32_t>(v);
    return true;
}

// Unlike Number, clamps instead of refusing: "99999999999" gives INT_MAX, and text without digits
// gives 0.
int32_t Decimal(const char* text) {
    const long long v = std::strtoll(text, nullptr, 10);
    return static_cast<int32_t>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
}

void Token(const char* line, char* token) {
    // Comparing bytes directly is enough for two-byte text, because CP932 trail bytes start at
    // 0x40 and never look like white space.
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    int i = 0;
    while (line[i] && space(line[i])) ++i;
    int n = 0;
    while (line[i] && !space(line[i]) && n < kLineBytes - 1) token[n++] = line[i++];
    token[n] = 0;
}

// Returns 0 at the terminator without moving *pos, so a loop can end on it. The bytes 0x83 0x41
// give 0x8341 and advance by two.
uint16_t NextCode(const char* text, int* pos) {
    const auto b0 = static_cast<unsigned char>(text[*pos]);
    if (!b0) return 0;
    const auto b1 = static_cast<unsigned char>(text[*pos + 1]);
    // A lead byte right before the terminator is taken as a single code; otherwise *pos would step
    // past the end.
    if (plat::IsCp932LeadByte(b0) && b1) {
        *pos += 2;
        return static_cast<uint16_t>(b0 << 8 | b1);
    }
    *pos += 1;
    return b0;
}

uint16_t FirstCode(const char* text) {
    int pos = 0;
    return NextCode(text, &pos);
}

// The caller owns the copy, which is null when memory runs out.
char* CopyText(const char* text) {
    const size_t n = std::strlen(text);
    auto* copy = static_cast<char*>(OCR_MALLOC(n + 1));
    if (copy) std::memcpy(copy, text, n + 1);
    return copy;
}

// A kana with its mark must arrive packed in one code, as 0xB6DE for 0x834B; NextCode delivers
// those two bytes separately. Codes without a full-width form come back unchanged.
uint16_t FullWidth(uint16_t code) {
    for (const auto& v : kVoiced)
        if (v[0] == code) return v[1];
    if (code >= 0x20 && code <= 0x7E) return kAscii[code - 0x20];
    if (code >= 0xA1 && code <= 0xDF) return kKana[code - 0xA1];
    return code;
}

// Reverses FullWidth by searching the tables: 0x8341 is entry 16 of kKana and gives 0xB1. A voiced
// kana gives two packed bytes, so the result can still exceed 0xFF.
uint16_t HalfWidth(uint16_t code) {
    if (code <= 0xFF) return code;
    for (const auto& v : kVoiced)
        if (v[1] == code) return v[0];
    for (int i = 0; i < 95; ++i)
        if (kAscii[i] == code) return static_cast<uint16_t>(0x20 + i);
    for (int i = 0; i < 63; ++i)
        if (kKana[i] == code) return static_cast<uint16_t>(0xA1 + i);
    return code;
}

}  // namespace kwtext
