// The line rules of the .onxs settings files, shared by the core settings
// file and the pipeline settings files: whole-file reading, splitting at "|"
// with trimming, and the number checks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace onxip::core {

// Reads a regular file whole. False (and nothing read) when it is missing,
// not a regular file or cannot be read to its end.
bool ReadSettingsFile(const std::string& path, std::string* text);

// Calls fn(lineNumber, rawLine) for every line (ended by LF) that is not
// empty and does not begin with '#' or ';'. Stops when fn returns false.
// Returns true when every line was offered.
template <class Fn>
bool ForEachSettingsLine(std::string_view text, Fn&& fn) {
    int lineNo = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = next;
        ++lineNo;
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (!fn(lineNo, line)) return false;
    }
    return true;
}

// Splits a line at every '|' and trims " \t\r\n" from both ends of each piece.
std::vector<std::string> SplitSettingsLine(std::string_view line);
// True when text is non-empty and made of hexadecimal digits only.
bool IsHexNumber(std::string_view text);
// The C library's conversions: parsing stops at the first non-digit; no
// digits give 0.
uint32_t ParseHex(const std::string& text);
int32_t ParseDec(const std::string& text);

// Applies a "LogMask|hex" or "LogSize|megabytes" line of a settings file to
// the pipeline log; false for any other line.
bool ApplyLogSetting(const std::vector<std::string>& pieces);

}  // namespace onxip::core
