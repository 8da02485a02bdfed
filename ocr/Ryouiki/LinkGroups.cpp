#include "ocr/Ryouiki/LinkGroups.h"

#include "ocr/base/TrackedAlloc.h"

namespace {

int Root(int* parent, int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
}

}  // namespace

int make_group(uint8_t* const* rows, int n, LinkGroup** groups, int* group_count) {
    *groups = nullptr;
    *group_count = 0;
    if (n <= 0) return 0;
    int* parent = static_cast<int*>(OCR_CALLOC(static_cast<size_t>(n) * 3, sizeof(int)));
    if (!parent) return -1;
    int* slot = parent + n;   // group index of each root
    int* filled = slot + n;   // items placed per group
    for (int i = 0; i < n; ++i) parent[i] = i;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (rows[i][j >> 3] & (0x80 >> (j & 7))) {
                const int a = Root(parent, i), b = Root(parent, j);
                if (a != b) parent[a < b ? b : a] = a < b ? a : b;
            }
    int count = 0;
    for (int i = 0; i < n; ++i) slot[i] = -1;
    for (int i = 0; i < n; ++i) {
        const int r = Root(parent, i);
        if (slot[r] < 0) slot[r] = count++;
        ++filled[slot[r]];
    }
    LinkGroup* out = static_cast<LinkGroup*>(OCR_CALLOC(count, sizeof(LinkGroup)));
    bool ok = out != nullptr;
    for (int g = 0; ok && g < count; ++g) {
        out[g].items = static_cast<int*>(OCR_CALLOC(filled[g], sizeof(int)));
        ok = out[g].items != nullptr;
    }
    if (!ok) {
        for (int g = 0; out && g < count; ++g) OCR_FREE(out[g].items);
        OCR_FREE(out);
        OCR_FREE(parent);
        return -1;
    }
    for (int i = 0; i < n; ++i) {
        LinkGroup& g = out[slot[Root(parent, i)]];
        g.items[g.count++] = i;
    }
    OCR_FREE(parent);
    *groups = out;
    *group_count = count;
    return 0;
}
