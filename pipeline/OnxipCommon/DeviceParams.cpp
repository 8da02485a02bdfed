// Device parameters per scanner model family: six values per family, found
// by model-name prefix, with a default row for models not listed.
#include "pipeline/OnxipCommon/Internal.h"
#include "pipeline/include/OnxipCommon.h"

#include <algorithm>
#include <cstring>

using namespace onxip::common;

namespace {

constexpr int kMaxPrefixes = 16;
constexpr int kValues = 6;

struct DevParamRow {
    const char* prefixes[kMaxPrefixes];  // null-terminated list; none for the default row
    int32_t values[kValues];             // front/back offset, front/back second offset, two cropping settings
};

// Offsets in hundredths of a millimetre; one row per scanner model family,
// named by the prefixes of its model names. The last row is the default.
constexpr DevParamRow kDevParams[] = {
    {{"KRV-11", "KRV-12"}, {1500, 1500, -800, 800, 3, 2}},
    {{"KRV-21"}, {1650, 1650, -900, 900, 3, 2}},
    {{"KRV-31", "KRV-32"}, {1600, 1700, -850, 850, 1, 2}},
    {{"KRV-41"}, {1400, 1400, -700, 700, 3, 1}},
    {{"KRV-51", "KRV-52"}, {1750, 1750, -950, 950, 2, 2}},
    {{"KRV-61"}, {1600, 1600, -850, 850, 0, 2}},
    {{}, {1600, 1600, -850, 850, 3, 2}},
};

// A prefix matches when it and the name agree over the shorter length.
bool PrefixMatches(const char* prefix, const char* name) {
    const size_t n = std::min(std::strlen(prefix), std::strlen(name));
    return std::strncmp(prefix, name, n) == 0;
}

const DevParamRow& FindRow(const char* name) {
    constexpr size_t kRows = std::size(kDevParams);
    for (size_t r = 0; r + 1 < kRows; ++r)
        for (const char* p : kDevParams[r].prefixes) {
            if (!p) break;
            if (PrefixMatches(p, name)) return kDevParams[r];
        }
    return kDevParams[kRows - 1];
}

}  // namespace

int32_t OnxipCommonGetDevParam(const char* modelName, int32_t index, int32_t* value) {
    EnsureInUse();
    if (value) *value = 0;
    if (!value || !modelName || index < 1 || index > kValues) return ONXIP_ERR_INVALID_ARG;
    *value = FindRow(modelName).values[index - 1];
    return ONXIP_OK;
}
