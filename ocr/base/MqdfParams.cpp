#include "ocr/base/MqdfParams.h"

#include "ocr/base/DictionarySet.h"
#include "ocr/base/TrackedAlloc.h"
#include "platform/base/FileSums.h"
#include "platform/base/FileView.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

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

// The file's 16-bit values are little-endian: on such a host the categories'
// arrays are read in place from the mapped file, elsewhere they are copied.
constexpr bool kInPlace = std::endian::native == std::endian::little;

uint32_t ReadCategory(Cursor& f, MqdfCategory* c) {
    uint32_t r = f.ReadU16(&c->code);
    if (!r) r = f.ReadU16(&c->dimension);
    if (r) return r;
    // The distance functions work on 288 dimensions for every category: a
    // file with another dimension cannot be used.
    if (c->dimension != kMqdfDimension) return kShort;
    if (f.Remaining() < c->dimension) return kShort;
    if constexpr (kInPlace) {
        c->mean = f.at;
        f.at += c->dimension;
    } else {
        auto* mean = static_cast<uint8_t*>(OCR_MALLOC(c->dimension));
        if (!(c->mean = mean)) return kMqdfParamsNoMemory;
        if ((r = f.Read(mean, c->dimension))) return r;
    }
    if ((r = f.ReadU16(&c->axis_count))) return r;
    const size_t k = c->axis_count;
    // Arrays are sized from the file's own counts only when the file holds them.
    if (f.Remaining() < k * 2 * (1 + static_cast<size_t>(c->dimension))) return kShort;
    if (k) {
        if constexpr (kInPlace) {
            // Every field before is of an even size: the 16-bit arrays are
            // aligned in the page-aligned mapping.
            c->eigenvalues = reinterpret_cast<const uint16_t*>(f.at);
            c->eigenvectors = reinterpret_cast<const int16_t*>(f.at + k * 2);
            f.at += k * 2 * (1 + static_cast<size_t>(c->dimension));
        } else {
            auto* values = static_cast<uint16_t*>(OCR_MALLOC(k * 2));
            if (!(c->eigenvalues = values)) return kMqdfParamsNoMemory;
            if ((r = f.ReadU16s(values, k))) return r;
            auto* vectors = static_cast<int16_t*>(OCR_MALLOC(k * c->dimension * 2));
            if (!(c->eigenvectors = vectors)) return kMqdfParamsNoMemory;
            if ((r = f.ReadU16s(reinterpret_cast<uint16_t*>(vectors), k * c->dimension))) return r;
        }
    }
    return 0;
}

}  // namespace

void mqdf_free_params(MqdfParams* set) {
    if (!set) return;
    for (int32_t i = 0; !set->mapping && set->categories && i < set->category_count; ++i) {
        OCR_FREE(const_cast<uint8_t*>(set->categories[i].mean));
        OCR_FREE(const_cast<uint16_t*>(set->categories[i].eigenvalues));
        OCR_FREE(const_cast<int16_t*>(set->categories[i].eigenvectors));
    }
    OCR_FREE(set->categories);
    delete static_cast<plat::FileView*>(set->mapping);
    std::memset(set, 0, sizeof(*set));
}

double mqdf_log_sum(const MqdfCategory* category, const MqdfParams* set) {
    const double sigma = set->base_variance;
    const double a = 0.030000000000000027 / set->eigenvalue_scale;
    const double delta = 0.97 * sigma;
    double logs = 0;
    for (int j = 0; j < category->axis_count; ++j) logs += std::log(a * category->eigenvalues[j] + delta);
    return logs;
}

int mqdf_category_compare(const void* a, const void* b) {
    const uint16_t ca = static_cast<const MqdfCategory*>(a)->code, cb = static_cast<const MqdfCategory*>(b)->code;
    return ca < cb ? -1 : ca > cb ? 1 : 0;
}

uint32_t mqdf_load_params(const char* path, MqdfParams* set) {
    std::memset(set, 0, sizeof(*set));
    if (!path) return kMqdfParamsCannotOpen;
    // The file is checked and parsed from one copy of its content.
    std::unique_ptr<plat::FileView> mapped(new (std::nothrow) plat::FileView(path));
    if (!mapped) return kMqdfParamsNoMemory;
    const plat::FileView& view = *mapped;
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
    // From here the set owns the mapping its categories point into; every
    // failure below releases both through mqdf_free_params.
    if constexpr (kInPlace) set->mapping = mapped.release();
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
    // Each distance to a category takes its log-sum; a page's reading takes
    // many more distances than there are categories.
    for (int32_t i = 0; i < count; ++i) {
        MqdfCategory& c = set->categories[i];
        c.log_sum = mqdf_log_sum(&c, set);
        c.log_sum_known = true;
    }
    if (count > 1) {
        const int32_t sorted = set->categories[count - 1].code == 0 ? count - 1 : count;
        std::qsort(set->categories, static_cast<size_t>(sorted), sizeof(MqdfCategory), mqdf_category_compare);
    }
    return 0;
}
