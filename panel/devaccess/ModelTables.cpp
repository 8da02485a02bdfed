// The model tables of the scanner access library. The rows are prefixes of
// the product names of this system's scanners, each with its compare length.
#include "panel/devaccess/DeviceCommand.h"

#include <cctype>

namespace devaccess {
namespace modeltables {

struct Row {
    const char* prefix;
    uint8_t compareLength;
};

// The simulated device family ("SIMSCAN ...") reaches its 1024-byte setting
// memory with the 16-bit commands.
constexpr Row kH3tRows[] = {{"KR-H30", 6}, {"KR-H31", 6}, {"KR-H35", 6}};
constexpr Row kWideRows[] = {{"SIMSCAN", 7}, {"KR-W", 4}};
constexpr Row kBlockRows[] = {{"KR-B10", 6}, {"KR-B20", 6}};
constexpr Row kSenseRows[] = {{"KR-S10", 6}, {"KR-S20", 6}, {"KR-S30", 6}, {"KR-B1", 5}};
// The second row is longer than the status read's cut and never matches there.
constexpr Row kLegacyRows[] = {{"KL", 2}, {"KR-L1000 V2", 11}};
constexpr Row kReadCountRows[] = {{"KR-R10", 6}};
// The flash read cuts the name to 7 characters, so the simulated family
// ("SIMSCAN ...") is one row: its callers (the device information page)
// decide by their own model tables which of its models keep a flash copy.
constexpr Row kFlash1Rows[] = {{"KR-F1", 5}, {"SIMSCAN", 7}};
constexpr Row kFlash2Rows[] = {{"KR-F2", 5}};
constexpr Row kRetryRows[] = {{"KR-W2", 5}, {"KR-H31", 6}};

bool SamePrefix(const std::string& name, const char* prefix, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

template <size_t N>
bool Matches(const Row (&rows)[N], const std::string& name, size_t cut) {
    const std::string cutName = name.substr(0, cut);
    for (const Row& row : rows) {
        if (row.compareLength > cut || cutName.size() < row.compareLength) continue;
        if (SamePrefix(cutName, row.prefix, row.compareLength)) return true;
    }
    return false;
}

constexpr RegionRow kRegionRows[] = {
    {"KR-T2", 5, 96, 92, -1, true, true},     {"KR-A1", 5, 128, 126, 118, false, true},
    {"KR-A2", 5, 128, 126, 118, false, false}, {"SIMSCAN", 7, 128, 126, 77, false, true},
    {"KR-W", 4, 128, 126, 77, false, true},   {"KR-D1", 5, 64, 50, -1, false, true},
    {"KR-E1", 5, 64, 37, -1, false, true},    {"KR-H3", 5, 128, 4, 22, false, true},
    {"KR-B", 4, 128, 74, 75, false, true},
};

}  // namespace modeltables

bool InModelGroup(ModelGroup group, const std::string& name, size_t cut) {
    using namespace modeltables;
    switch (group) {
    case ModelGroup::kH3t: return Matches(kH3tRows, name, cut);
    case ModelGroup::kWide: return Matches(kWideRows, name, cut);
    case ModelGroup::kBlock: return Matches(kBlockRows, name, cut);
    case ModelGroup::kSense: return Matches(kSenseRows, name, cut);
    case ModelGroup::kLegacy: return Matches(kLegacyRows, name, cut);
    case ModelGroup::kReadCount: return Matches(kReadCountRows, name, cut);
    case ModelGroup::kFlash1: return Matches(kFlash1Rows, name, cut);
    case ModelGroup::kFlash2: return Matches(kFlash2Rows, name, cut);
    case ModelGroup::kRetry: return Matches(kRetryRows, name, cut);
    }
    return false;
}

const RegionRow* FindRegionRow(const std::string& name, size_t cut, bool second) {
    const std::string cutName = name.substr(0, cut);
    for (const RegionRow& row : modeltables::kRegionRows) {
        if (second && !row.inSecondTable) continue;
        if (row.compareLength > cut || cutName.size() < row.compareLength) continue;
        if (modeltables::SamePrefix(cutName, row.prefix, row.compareLength)) return &row;
    }
    return nullptr;
}

}  // namespace devaccess
