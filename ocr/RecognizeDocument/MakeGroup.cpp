/*
 * Grows each group from its lowest unassigned item, merging the rows of joined items into one
 * mask, then turns the per-item group numbers into one index array per group. Two items need not
 * link to each other directly: a common set bit in any column joins them.
 */
#include "ocr/RecognizeDocument/MakeGroup.h"

#include <cstring>

#include "ocr/base/TrackedAlloc.h"

namespace make_group_impl {

bool rows_share_bit(const uint8_t* a, const uint8_t* b, int bytes) {
    for (int k = 0; k < bytes; ++k)
        if (a[k] & b[k]) return true;
    return false;
}

}  // namespace make_group_impl

int make_group(const uint8_t* const* rows, int count, ItemGroup** groups, int* group_count) {
    if (count <= 0) {
        *groups = nullptr;
        *group_count = 0;
        return 0;
    }
    // One bit per item, rounded up: 9 items take 2 bytes.
    const int bytes = (count + 7) / 8;
    auto* group_of = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(count), sizeof(int32_t)));
    auto* mask = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(bytes), 1));
    auto* sizes = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(count), sizeof(int32_t)));
    if (!group_of || !mask || !sizes) {
        OCR_FREE(group_of);
        OCR_FREE(mask);
        OCR_FREE(sizes);
        return -1;
    }
    // Group numbers from 1; 0 is unassigned.
    int number = 0;
    for (int seed = 0; seed < count; ++seed) {
        if (group_of[seed]) continue;
        ++number;
        std::memcpy(mask, rows[seed], static_cast<size_t>(bytes));
        group_of[seed] = number;
        sizes[number - 1] = 1;
        // A joined row widens the mask, so items already passed over may match now. With rows
        // 0:{0,2}, 1:{1}, 2:{1,2}, item 1 joins only on the second pass, after item 2 brought in
        // bit 1.
        for (bool added = true; added;) {
            added = false;
            for (int i = 0; i < count; ++i) {
                if (group_of[i] || !make_group_impl::rows_share_bit(rows[i], mask, bytes)) continue;
                for (int k = 0; k < bytes; ++k) mask[k] |= rows[i][k];
                group_of[i] = number;
                ++sizes[number - 1];
                added = true;
            }
        }
    }
    OCR_FREE(mask);
    auto* out = static_cast<ItemGroup*>(OCR_CALLOC(static_cast<size_t>(number), sizeof(ItemGroup)));
    bool ok = out != nullptr;
    for (int g = 0; ok && g < number; ++g) {
        out[g].items = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(sizes[g]), sizeof(int32_t)));
        if (!out[g].items) ok = false;
    }
    if (!ok) {
        // The zeroed array leaves null items in groups not reached, so a partly filled one can be
        // released.
        if (out) free_groups(out, number);
        OCR_FREE(group_of);
        OCR_FREE(sizes);
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        // count starts at zero and serves as the write position, ending at sizes[g]; walking i
        // upwards keeps the items ascending.
        ItemGroup& g = out[group_of[i] - 1];
        g.items[g.count++] = i;
    }
    OCR_FREE(group_of);
    OCR_FREE(sizes);
    *groups = out;
    *group_count = number;
    return 0;
}

void free_groups(ItemGroup* groups, int group_count) {
    if (!groups) return;
    for (int g = 0; g < group_count; ++g) OCR_FREE(groups[g].items);
    OCR_FREE(groups);
}
