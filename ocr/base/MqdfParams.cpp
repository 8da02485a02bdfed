#include "ocr/base/MqdfParams.h"

#include "ocr/base/DictionarySet.h"
#include "ocr/base/TrackedAlloc.h"
#include "platform/base/FileSums.h"
#include "platform/base/FileView.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kMqdfParamsNoMemory = 0x20001, kMqdfParamsCannotOpen = 0x20004, kMqdfParamsReadError = 0x20005, kShort = 0x20006;

// The file's content read front to back; a read past its end is a short file.
struct Cursor {
    const uint8_t* at;
    const uint8_t* end;
    size_t Remaining() const { return static_cast<size_t>(end - at); }
    uint32_t Read(void* out, size_t n) {
        if (n > Remaining()) return kShort;
        if (n) std::memcpy(out, at, n);
        at += n;
        return 0;
    }
    uint32_t ReadU16(uint16_t* v) {
        if (Remaining() < 2) return kShort;
        *v = static_cast<uint16_t>(at[0] | at[1] << 8);
        at += 2;
        return 0;
    }
    uint32_t ReadU32(uint32_t* v) {
        if (Remaining() < 4) return kShort;
        *v = static_cast<uint32_t>(at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24);
        at += 4;
        return 0;
    }
    // n little-endian 16-bit values (a plain copy on a little-endian host).
    uint32_t ReadU16s(uint16_t* out, size_t n) {
        if (n > Remaining() / 2) return kShort;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(out, at, 2 * n);
        } else {
            for (size_t j = 0; j < n; ++j) out[j] = static_cast<uint16_t>(at[2 * j] | at[2 * j + 1] << 8);
        }
        at += 2 * n;
        return 0;
    }
};

uint32_t ReadCategory(Cursor& f, MqdfCategory* c) {
    uint32_t r = f.ReadU16(&c->code);
    if (!r) r = f.ReadU16(&c->dimension);
    if (r) return r;
    // The distance functions work on 288 dimensions for every category: a
    // file with another dimension cannot be used.
    if (c->dimension != kMqdfDimension) return kShort;
    if (!(c->mean = static_cast<uint8_t*>(OCR_MALLOC(c->dimension)))) return kMqdfParamsNoMemory;
    if ((r = f.Read(c->mean, c->dimension)) || (r = f.ReadU16(&c->axis_count))) return r;
    const size_t k = c->axis_count;
    // Arrays are sized from the file's own counts only when the file holds them.
    if (f.Remaining() < k * 2 * (1 + static_cast<size_t>(c->dimension))) return kShort;
    if (k) {
        if (!(c->eigenvalues = static_cast<uint16_t*>(OCR_MALLOC(k * 2)))) return kMqdfParamsNoMemory;
        if ((r = f.ReadU16s(c->eigenvalues, k))) return r;
        if (!(c->eigenvectors = static_cast<int16_t*>(OCR_MALLOC(k * c->dimension * 2)))) return kMqdfParamsNoMemory;
        if ((r = f.ReadU16s(reinterpret_cast<uint16_t*>(c->eigenvectors), k * c->dimension))) return r;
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
    if (!path) return kMqdfParamsCannotOpen;
    // The file is checked and parsed from one copy of its content.
    const plat::FileView view(path);
    if (view.state() == plat::FileView::State::CannotOpen) return kMqdfParamsCannotOpen;
    // A file the dictionary's checksum list names must match it (one that
    // cannot be read fails that check when listed).
    if (view.state() == plat::FileView::State::ReadError)
        return plat::CheckFileSum(path, kDictionarySumsList) == plat::FileSumCheck::Mismatch ? kShort : kMqdfParamsReadError;
    if (plat::CheckFileSum(path, kDictionarySumsList, view.data(), view.size()) == plat::FileSumCheck::Mismatch) return kShort;
    Cursor file{view.data(), view.data() + view.size()};
    uint32_t words[4];
    uint32_t r = 0;
    for (uint32_t& w : words)
        if (!r) r = file.ReadU32(&w);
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
    constexpr size_t kMinCategoryBytes = 4 + kMqdfDimension + 2;
    if (count < 0 || static_cast<size_t>(count) > file.Remaining() / kMinCategoryBytes) {
        std::memset(set, 0, sizeof(*set));
        return kShort;
    }
    // A set of no categories is still a loaded set (its array is not null).
    set->categories = static_cast<MqdfCategory*>(OCR_CALLOC(count > 0 ? static_cast<size_t>(count) : 1, sizeof(MqdfCategory)));
    if (!set->categories) return kMqdfParamsNoMemory;
    set->category_count = count;
    for (int32_t i = 0; i < count; ++i) {
        if ((r = ReadCategory(file, &set->categories[i]))) {
            mqdf_free_params(set);
            return r;
        }
    }
    // Bytes after the last category: the counts do not describe the file.
    if (file.Remaining() != 0) {
        mqdf_free_params(set);
        return kShort;
    }
    if (count > 1) {
        const int32_t sorted = set->categories[count - 1].code == 0 ? count - 1 : count;
        std::qsort(set->categories, static_cast<size_t>(sorted), sizeof(MqdfCategory), mqdf_category_compare);
    }
    return 0;
}
