/*
 * Splits and compares version texts. FieldReader remembers where it stopped, so SplitFields can
 * run it to the end with one set of separators while ParseVersion changes the set for the last
 * number.
 */
#include "setup/common/VersionText.h"

#include <cstdlib>

namespace kvrsetup {

std::vector<std::string> SplitFields(std::string_view text, std::string_view separators) {
    std::vector<std::string> fields;
    FieldReader reader(text);
    std::string field;
    while (reader.Next(separators, field)) fields.push_back(field);
    return fields;
}

bool FieldReader::Next(std::string_view separators, std::string& field) {
    const size_t begin = text_.find_first_not_of(separators, at_);
    if (begin == std::string_view::npos) {
        at_ = text_.size();
        return false;
    }
    size_t end = text_.find_first_of(separators, begin);
    if (end == std::string_view::npos) end = text_.size();
    field.assign(text_.substr(begin, end - begin));
    // Steps over one separator only; the next call skips the others. After "9" is read from
    // "9..21", Rest() gives ".21".
    at_ = end < text_.size() ? end + 1 : end;
    return true;
}

bool ParseUnsigned(const std::string& text, uint32_t& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0') return false;
    out = static_cast<uint32_t>(v);
    return true;
}

bool ParseVersion(std::string_view text, int parts, Version& out) {
    out = {0, 0, 0, 0};
    FieldReader reader(text);
    std::string field;
    for (int i = 0; i < parts; ++i) {
        // Only the last part may end at a colon: "1.2.3:4" reads as 1.2.3 with three parts, but
        // fails with four because the third field is "3:4".
        if (!reader.Next(i + 1 == parts ? ".:" : ".", field) || !ParseUnsigned(field, out[static_cast<size_t>(i)]))
            return false;
    }
    return true;
}

int CompareVersions(const Version& a, const Version& b, int parts) {
    for (size_t i = 0; i < static_cast<size_t>(parts); ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

}  // namespace kvrsetup
