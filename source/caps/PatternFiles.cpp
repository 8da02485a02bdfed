// Gamma tables and halftone patterns from text files: unsigned decimal
// numbers separated by anything that is not a digit. The TWAIN form starts
// with a digit and holds two header numbers; the ISIS form has a title line
// and one header number (two for a halftone). Then come the data bytes.
#include "source/core/CTWAINDS_Vondra.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace {

// A pattern file holds at most a few thousand numbers; anything much larger
// is not a pattern file and is refused before it is read.
constexpr std::uintmax_t kMaxPatternFileBytes = 1u << 20;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The whole file; false when it is missing, not a regular file (a FIFO would
// block the read), too large or unreadable.
bool ReadWholeFile(const char* path, std::vector<char>& bytes) {
    std::error_code ec;
    const std::filesystem::path p(path);
    if (!std::filesystem::is_regular_file(p, ec) || ec) return false;
    const std::uintmax_t size = std::filesystem::file_size(p, ec);
    if (ec || size > kMaxPatternFileBytes) return false;
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    bytes.assign(static_cast<size_t>(size), '\0');
    if (size && !in.read(bytes.data(), static_cast<std::streamsize>(size))) return false;
    return true;
}

// Reads data numbers (each 0-255) while they last, at most limit; false at a
// value above 255.
bool ReadData(const char*& cursor, const char* end, uint8_t* data, TW_UINT16 limit) {
    uint32_t value = 0;
    for (TW_UINT16 n = 0; n < limit && CTWAINDS_Vondra::nextNumber(cursor, end, value); ++n) {
        if (value > 255) return false;
        data[n] = static_cast<uint8_t>(value);
    }
    return true;
}

}  // namespace

int CTWAINDS_Vondra::nextNumber(const char*& cursor, const char* end, uint32_t& value) {
    while (cursor < end && !IsDigit(*cursor)) ++cursor;
    if (cursor >= end) return 0;
    value = 0;
    // Wraps like the 32-bit arithmetic it stands for; a data value that large
    // is refused by its caller anyway.
    while (cursor < end && IsDigit(*cursor)) {
        value = value * 10u + static_cast<uint32_t>(*cursor - '0');
        ++cursor;
    }
    return 1;
}

int CTWAINDS_Vondra::loadPatternFile(const char* path, TW_UINT16* first, TW_UINT16* second, uint8_t* data,
                                     TW_UINT16 limit) {
    if (!path || !first || !second || !data) return 0;
    std::vector<char> bytes;
    if (!ReadWholeFile(path, bytes)) return 0;
    const char* cursor = bytes.data();
    const char* end = cursor + bytes.size();
    if (bytes.empty() || !IsDigit(bytes[0])) return 0;
    uint32_t n1 = 0, n2 = 0;
    if (!nextNumber(cursor, end, n1) || !nextNumber(cursor, end, n2)) return 0;
    if (!ReadData(cursor, end, data, limit)) return 0;
    *first = static_cast<TW_UINT16>(n1);
    *second = static_cast<TW_UINT16>(n2);
    return 1;
}

int CTWAINDS_Vondra::loadPatternFileForISIS(const char* path, TW_UINT16* first, TW_UINT16* second, uint8_t* data,
                                            TW_UINT16 limit) {
    if (!path || !first || !second || !data) return 0;
    std::vector<char> bytes;
    if (!ReadWholeFile(path, bytes)) return 0;
    const char* cursor = bytes.data();
    const char* end = cursor + bytes.size();
    // The title line is skipped; a file without a line feed has no numbers.
    while (cursor < end && *cursor != '\n') ++cursor;
    uint32_t n1 = 0, n2 = 0;
    if (!nextNumber(cursor, end, n1)) return 0;
    if (limit == 256)
        n2 = n1;  // a gamma table is square
    else if (!nextNumber(cursor, end, n2))
        return 0;
    if (!ReadData(cursor, end, data, limit)) return 0;
    *first = static_cast<TW_UINT16>(n1);
    *second = static_cast<TW_UINT16>(n2);
    return 1;
}
