#include "ocr/base/MqdfParams.h"

#include "ocr/base/DictionarySet.h"
#include "ocr/base/TrackedAlloc.h"
#include "platform/base/FileSums.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kMqdfParamsNoMemory = 0x20001, kMqdfParamsCannotOpen = 0x20004, kMqdfParamsReadError = 0x20005, kShort = 0x20006;

struct MqdfParamsFile {
    std::FILE* f;
    ~MqdfParamsFile() {
        if (f) std::fclose(f);
    }
};

// Reads n bytes; 0, or the short-file or read-error status.
uint32_t ReadExact(std::FILE* f, void* out, size_t n) {
    if (n == 0 || std::fread(out, 1, n, f) == n) return 0;
    return std::ferror(f) ? kMqdfParamsReadError : kShort;
}

uint32_t ReadU16(std::FILE* f, uint16_t* v) {
    uint8_t b[2];
    const uint32_t r = ReadExact(f, b, 2);
    *v = static_cast<uint16_t>(b[0] | b[1] << 8);
    return r;
}

uint32_t ReadU32(std::FILE* f, uint32_t* v) {
    uint8_t b[4];
    const uint32_t r = ReadExact(f, b, 4);
    *v = static_cast<uint32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
    return r;
}

// The file's length, measured once (a seek drops the stream's buffer).
long FileEnd(std::FILE* f) {
    const long at = std::ftell(f);
    if (at < 0 || std::fseek(f, 0, SEEK_END) != 0) return 0;
    const long end = std::ftell(f);
    std::fseek(f, at, SEEK_SET);
    return end;
}

// Bytes left in the file from the current position.
long Remaining(std::FILE* f, long end) {
    const long at = std::ftell(f);
    return at >= 0 && end > at ? end - at : 0;
}

// n little-endian 16-bit values in one read.
uint32_t ReadU16s(std::FILE* f, uint16_t* out, size_t n) {
    const uint32_t r = ReadExact(f, out, n * 2);
    if (r) return r;
    const auto* b = reinterpret_cast<const uint8_t*>(out);
    for (size_t j = 0; j < n; ++j) out[j] = static_cast<uint16_t>(b[2 * j] | b[2 * j + 1] << 8);
    return 0;
}

uint32_t ReadCategory(std::FILE* f, long end, MqdfCategory* c) {
    uint32_t r = ReadU16(f, &c->code);
    if (!r) r = ReadU16(f, &c->dimension);
    if (r) return r;
    // The distance functions work on 288 dimensions for every category: a
    // file with another dimension cannot be used.
    if (c->dimension != kMqdfDimension) return kShort;
    if (!(c->mean = static_cast<uint8_t*>(OCR_MALLOC(c->dimension)))) return kMqdfParamsNoMemory;
    if ((r = ReadExact(f, c->mean, c->dimension)) || (r = ReadU16(f, &c->axis_count))) return r;
    const size_t k = c->axis_count;
    // Arrays are sized from the file's own counts only when the file holds them.
    if (static_cast<unsigned long>(Remaining(f, end)) < k * 2 * (1 + static_cast<size_t>(c->dimension))) return kShort;
    if (k) {
        if (!(c->eigenvalues = static_cast<uint16_t*>(OCR_MALLOC(k * 2)))) return kMqdfParamsNoMemory;
        if ((r = ReadU16s(f, c->eigenvalues, k))) return r;
        if (!(c->eigenvectors = static_cast<int16_t*>(OCR_MALLOC(k * c->dimension * 2)))) return kMqdfParamsNoMemory;
        if ((r = ReadU16s(f, reinterpret_cast<uint16_t*>(c->eigenvectors), k * c->dimension))) return r;
    }
    return 0;
}

}  // namespace

void mqdf_free_params(MqdfParams* set) {
    if (!set) return;
    for (int32_t i = 0; set->categories && i < set->category_count; ++i) {
        OCR_FREE(set->categories[i].mean);
        OCR_FREE(set->categories[i].eigenvalues);
        OCR_FREE(set->categories[i].eigenvectors);
    }
    OCR_FREE(set->categories);
    std::memset(set, 0, sizeof(*set));
}

int mqdf_category_compare(const void* a, const void* b) {
    const uint16_t ca = static_cast<const MqdfCategory*>(a)->code, cb = static_cast<const MqdfCategory*>(b)->code;
    return ca < cb ? -1 : ca > cb ? 1 : 0;
}

uint32_t mqdf_load_params(const char* path, MqdfParams* set) {
    std::memset(set, 0, sizeof(*set));
    MqdfParamsFile file{path ? std::fopen(path, "rb") : nullptr};
    if (!file.f) return kMqdfParamsCannotOpen;
    // A file the dictionary's checksum list names must match it.
    if (plat::CheckFileSum(path, kDictionarySumsList) == plat::FileSumCheck::Mismatch) return kShort;
    uint32_t words[4];
    uint32_t r = 0;
    for (uint32_t& w : words)
        if (!r) r = ReadU32(file.f, &w);
    if (r) return r;
    float variance = 0;
    std::memcpy(&variance, &words[0], 4);
    const int32_t count = static_cast<int32_t>(words[1]);
    const auto valueScale = static_cast<int32_t>(words[2]), vectorScale = static_cast<int32_t>(words[3]);
    // The distance divides by both scales and takes the logarithm of terms
    // made from the base variance: a header that is not a finite positive
    // variance and two positive scales is damaged, and is refused like a
    // short file (the set stays empty).
    if (!std::isfinite(variance) || !(variance > 0.0f) || valueScale <= 0 || vectorScale <= 0) return kShort;
    set->base_variance = variance;
    set->eigenvalue_scale = valueScale;
    set->eigenvector_scale = vectorScale;
    constexpr long kMinCategoryBytes = 4 + kMqdfDimension + 2;
    const long end = FileEnd(file.f);
    if (count < 0 || count > Remaining(file.f, end) / kMinCategoryBytes) {
        std::memset(set, 0, sizeof(*set));
        return kShort;
    }
    // A set of no categories is still a loaded set (its array is not null).
    set->categories = static_cast<MqdfCategory*>(OCR_CALLOC(count > 0 ? static_cast<size_t>(count) : 1, sizeof(MqdfCategory)));
    if (!set->categories) return kMqdfParamsNoMemory;
    set->category_count = count;
    for (int32_t i = 0; i < count; ++i) {
        if ((r = ReadCategory(file.f, end, &set->categories[i]))) {
            mqdf_free_params(set);
            return r;
        }
    }
    // Bytes after the last category: the counts do not describe the file.
    if (Remaining(file.f, end) != 0) {
        mqdf_free_params(set);
        return kShort;
    }
    if (count > 1) {
        const int32_t sorted = set->categories[count - 1].code == 0 ? count - 1 : count;
        std::qsort(set->categories, static_cast<size_t>(sorted), sizeof(MqdfCategory), mqdf_category_compare);
    }
    return 0;
}
