#include "tools/fwlogtool/render/ResultText.h"

#include "tools/fwlogtool/MessageTables.h"
#include "tools/fwlogtool/RunSettings.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace fwlogtool {

bool NameContains(const char* model, const char* text) {
    return model && text && std::strstr(model, text) != nullptr;
}

bool NameMatches(const char* model, const ModelNameList& list) {
    for (const char* name : list.names)
        if (NameContains(model, name)) return true;
    return false;
}

bool RenderTextMode() { return Settings().developer; }
bool RenderTerse() { return Settings().toolMode; }
bool RenderJapanese() { return JapaneseMessages(); }

void SectionHeader(std::string& out, const char* model, const char* title, const char* tag) {
    out.clear();
    if (tag) {
        out += "\r\n";
        out += tag;
        out += "=\r\n";
        out += kSectionRule;
        out += "\r\n Data Name : ";
    } else {
        out += "\r\n";
        out += kSectionRule;
        out += "\r\n Data Name : ";
    }
    out += model ? model : "";
    out += ' ';
    out += title;
    out += "\r\n";
    out += kSectionRule;
    out += "\r\n";
}

void AppendSectionHeader(std::string& out, const char* model, const char* title) {
    std::string header;
    SectionHeader(header, model, title);
    out += header;
}

namespace result_text_detail {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void PutHex4(std::string& out, std::size_t v) {
    char cell[24];
    const int n = std::snprintf(cell, sizeof cell, "%04zX", v);
    out.append(cell, static_cast<std::size_t>(n));
}

void PutByte(std::string& out, std::uint8_t b) {
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 15];
}

// The C locale's printable characters, whatever locale the program runs in.
char Shown(std::uint8_t b) { return b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '.'; }

}  // namespace result_text_detail

void AppendPartialRow(std::string& out, const std::uint8_t* data, std::size_t offset, std::size_t count) {
    using namespace result_text_detail;
    PutHex4(out, offset);
    for (std::size_t k = 0; k < count; ++k) {
        out += ',';
        PutByte(out, data[offset + k]);
    }
    out.append(3 * (16 - count), ' ');
    out += "    ";
    for (std::size_t k = 0; k < count; ++k) out += Shown(data[offset + k]);
    out += "\r\n";
}

void AppendHexRows(std::string& out, const std::uint8_t* data, std::size_t size, std::size_t rows, bool terse) {
    using namespace result_text_detail;
    const std::size_t need = rows * 16;
    const std::size_t whole = (size < need ? size : need) / 16;
    out.reserve(out.size() + whole * 74 + 8);
    // Each row is built in a buffer of its own and appended once.
    char row[96];
    for (std::size_t r = 0; r < whole; ++r) {
        const std::uint8_t* b = data + r * 16;
        const std::size_t offset = r * 16;
        std::size_t at = 0;
        if (offset > 0xFFFF) {
            at = static_cast<std::size_t>(std::snprintf(row, sizeof row, "%04zX", offset));
        } else {
            for (int d = 0; d < 4; ++d) row[at++] = kHexDigits[(offset >> (12 - 4 * d)) & 15];
        }
        for (int k = 0; k < 16; ++k) {
            row[at++] = ',';
            row[at++] = kHexDigits[b[k] >> 4];
            row[at++] = kHexDigits[b[k] & 15];
        }
        if (!terse) {
            for (int k = 0; k < 4; ++k) row[at++] = ' ';
            for (int k = 0; k < 16; ++k) row[at++] = Shown(b[k]);
        }
        row[at++] = '\r';
        row[at++] = '\n';
        out.append(row, at);
    }
    if (size >= need) return;
    if (size % 16) AppendPartialRow(out, data, whole * 16, size % 16);
    AppendDamaged(out, size, need);
}

std::string DamagedLine(std::size_t have, std::size_t need) {
    using namespace result_text_detail;
    char line[128];
    std::snprintf(line, sizeof line, "*** The data is damaged: %zu of %zu bytes were received. ***\r\n", have, need);
    return line;
}

void AppendDamaged(std::string& out, std::size_t have, std::size_t need) { out += DamagedLine(have, need); }

namespace result_text_detail {

void AppendV(std::string& out, const char* format, va_list args) {
    char line[1024];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    if (n < 0) {
        va_end(copy);
        return;
    }
    if (static_cast<std::size_t>(n) < sizeof line) {
        out.append(line, static_cast<std::size_t>(n));
    } else {
        std::string big(static_cast<std::size_t>(n) + 1, '\0');
        std::vsnprintf(big.data(), big.size(), format, copy);
        big.resize(static_cast<std::size_t>(n));
        out += big;
    }
    va_end(copy);
}

}  // namespace result_text_detail

void AppendFormat(std::string& out, const char* format, ...) {
    using namespace result_text_detail;
    va_list args;
    va_start(args, format);
    AppendV(out, format, args);
    va_end(args);
}

void AppendChosen(std::string& out, const char* format, ...) {
    using namespace result_text_detail;
    va_list args;
    va_start(args, format);
    AppendV(out, format, args);
    va_end(args);
}

}  // namespace fwlogtool
