// Texts of the version-check libraries: fields split the way the C
// library's tokeniser splits them (runs of separators count as one, leading
// ones are skipped, so no field is ever empty) and dotted version numbers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kvrsetup {

// The non-empty fields of text between any of the separator characters.
std::vector<std::string> SplitFields(std::string_view text, std::string_view separators);

// A tokeniser over one text, as successive strtok calls walk it: each call
// may give other separators.
class FieldReader {
public:
    explicit FieldReader(std::string_view text) : text_(text) {}
    // The next non-empty field, false when none is left.
    bool Next(std::string_view separators, std::string& field);
    // The text after the last field's terminator (what strtok would go on with).
    std::string_view Rest() const { return text_.substr(at_); }

private:
    std::string_view text_;
    size_t at_ = 0;
};

// A dotted version of `parts` (3 or 4) numbers: the first parts end at a
// full stop, the last at a full stop, a colon or the end of the text, and
// anything after it is ignored; each part is read as strtoul reads an
// unsigned number in base 10 and must be used up whole. False for a text
// that does not read so.
using Version = std::array<uint32_t, 4>;
bool ParseVersion(std::string_view text, int parts, Version& out);

// Compares the first `parts` numbers: <0, 0 or >0.
int CompareVersions(const Version& a, const Version& b, int parts);

// A whole-part unsigned conversion (strtoul, base 10); false when the text
// is empty or not used up.
bool ParseUnsigned(const std::string& text, uint32_t& out);

}  // namespace kvrsetup
