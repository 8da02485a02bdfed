#include "ocr/base/tools/ColorPalette.h"

#include "ocr/base/TrackedAlloc.h"

#include <cstring>

namespace {

constexpr const char* kColorPaletteUnit = "palette";

ColorEntry* NewEntry() {
    auto* e = static_cast<ColorEntry*>(tracked_calloc(1, sizeof(ColorEntry), kColorPaletteUnit, __LINE__));
    if (e) e->weight = 1.0f;
    return e;
}

// A member array holds room for the next power of two of its count, so that
// a cluster of thousands of slots is not copied once per slot. A new block
// is due when the count is 0 or a power of two.
ColorSlot** GrowMembers(const ColorCluster& cluster) {
    const uint32_t n = cluster.memberCount;
    if (n && (n & (n - 1))) return cluster.members;
    const size_t room = n ? 2 * static_cast<size_t>(n) : 1;
    auto* block = static_cast<ColorSlot**>(tracked_malloc(room * sizeof(ColorSlot*), kColorPaletteUnit, __LINE__));
    if (block && n) std::memcpy(block, cluster.members, n * sizeof(ColorSlot*));
    return block;
}

void Link(ColorCluster* cluster, ColorSlot** members, ColorSlot* slot, uint32_t clusterIndex) {
    if (members != cluster->members) {
        if (cluster->members) tracked_free(cluster->members, kColorPaletteUnit, __LINE__);
        cluster->members = members;
    }
    cluster->members[cluster->memberCount++] = slot;
    slot->color = cluster->representative;
    slot->index = clusterIndex;
}

void FreeCluster(ColorCluster* cluster) {
    color_cluster_release(cluster);
    tracked_free(cluster, kColorPaletteUnit, __LINE__);
}

// Adds the slot to the first cluster whose representative `matches`, else
// to a new cluster at the end with the representative `make()` gives.
template <class Matches, class Make>
int AddToClusters(ColorPalette* palette, ColorSlot* slot, Matches matches, Make make) {
    for (uint32_t k = 0; k < palette->clusterCount; ++k)
        if (matches(palette->clusters[k]->representative))
            return color_cluster_add_member(palette->clusters[k], slot, k);

    // Everything the new cluster needs is made first, so that a failure
    // leaves the palette and the slot as they were.
    const uint32_t k = palette->clusterCount;
    ColorEntry* representative = make();
    auto* cluster = static_cast<ColorCluster*>(tracked_calloc(1, sizeof(ColorCluster), kColorPaletteUnit, __LINE__));
    ColorSlot** members = nullptr;
    ColorCluster** clusters = static_cast<ColorCluster**>(
        tracked_malloc((static_cast<size_t>(k) + 1) * sizeof(ColorCluster*), kColorPaletteUnit, __LINE__));
    if (representative && cluster) {
        cluster->representative = representative;
        members = GrowMembers(*cluster);
    }
    if (!representative || !cluster || !members || !clusters) {
        if (representative) tracked_free(representative, kColorPaletteUnit, __LINE__);
        if (cluster) tracked_free(cluster, kColorPaletteUnit, __LINE__);
        if (members) tracked_free(members, kColorPaletteUnit, __LINE__);
        if (clusters) tracked_free(clusters, kColorPaletteUnit, __LINE__);
        return 0;
    }
    Link(cluster, members, slot, k);
    if (k) std::memcpy(clusters, palette->clusters, k * sizeof(ColorCluster*));
    clusters[k] = cluster;
    if (palette->clusters) tracked_free(palette->clusters, kColorPaletteUnit, __LINE__);
    palette->clusters = clusters;
    palette->clusterCount = k + 1;
    return 1;
}

bool PointsToSelf(const ColorCluster& cluster) {
    for (uint32_t m = 0; m < cluster.memberCount; ++m)
        if (cluster.members[m] && cluster.members[m]->color == cluster.representative) return true;
    return false;
}

}  // namespace

ColorEntry* color_entry_clone(const ColorEntry* entry) {
    auto* e = static_cast<ColorEntry*>(tracked_malloc(sizeof(ColorEntry), kColorPaletteUnit, __LINE__));
    if (e) *e = *entry;
    return e;
}

ColorEntry* color_entry_new_rgb(uint8_t red, uint8_t green, uint8_t blue) {
    ColorEntry* e = NewEntry();
    if (e) e->red = red, e->green = green, e->blue = blue;
    return e;
}

ColorEntry* color_entry_new_float(float a, float b, float c) {
    ColorEntry* e = NewEntry();
    if (e) e->values[0] = a, e->values[1] = b, e->values[2] = c;
    return e;
}

int color_entry_rgb_equal(const ColorEntry* a, const ColorEntry* b) {
    return a->red == b->red && a->green == b->green && a->blue == b->blue;
}

int color_entry_float_equal(const ColorEntry* a, const ColorEntry* b) {
    return a->values[0] == b->values[0] && a->values[1] == b->values[1] && a->values[2] == b->values[2];
}

int color_entry_equal(const ColorEntry* a, const ColorEntry* b) {
    return a == b || (color_entry_rgb_equal(a, b) && color_entry_float_equal(a, b) && a->weight == b->weight);
}

int color_palette_init(ColorPalette* palette, uint32_t owner, uint32_t n, const ColorEntry* entries) {
    palette->owner = owner;
    palette->clusterCount = palette->baseCount = 0;
    palette->clusters = nullptr;
    if (!n) return 1;
    auto* clusters = static_cast<ColorCluster**>(tracked_calloc(n, sizeof(ColorCluster*), kColorPaletteUnit, __LINE__));
    if (!clusters) return 0;
    for (uint32_t k = 0; k < n; ++k) {
        auto* cluster = static_cast<ColorCluster*>(tracked_calloc(1, sizeof(ColorCluster), kColorPaletteUnit, __LINE__));
        ColorEntry* representative = cluster ? color_entry_clone(&entries[k]) : nullptr;
        if (!representative) {
            if (cluster) tracked_free(cluster, kColorPaletteUnit, __LINE__);
            for (uint32_t f = 0; f < k; ++f) FreeCluster(clusters[f]);
            tracked_free(clusters, kColorPaletteUnit, __LINE__);
            return 0;
        }
        cluster->representative = representative;
        clusters[k] = cluster;
    }
    palette->clusters = clusters;
    palette->clusterCount = palette->baseCount = n;
    return 1;
}

void color_palette_free(ColorPalette* palette) {
    for (uint32_t k = 0; k < palette->clusterCount; ++k)
        if (palette->clusters[k]) FreeCluster(palette->clusters[k]);
    if (palette->clusters) tracked_free(palette->clusters, kColorPaletteUnit, __LINE__);
    palette->clusters = nullptr;
    palette->clusterCount = palette->baseCount = 0;
}

int color_palette_list_entries(ColorPalette* palette, ColorEntry*** table, uint32_t* count) {
    *table = nullptr;
    *count = 0;
    if (!palette->clusterCount) return 1;
    auto* listed = static_cast<ColorEntry**>(
        tracked_malloc(palette->clusterCount * sizeof(ColorEntry*), kColorPaletteUnit, __LINE__));
    if (!listed) return 0;
    uint32_t n = 0;
    for (uint32_t k = 0; k < palette->clusterCount; ++k) {
        ColorCluster& cluster = *palette->clusters[k];
        // Base colours always stand in the table; later ones only while a
        // slot still uses them.
        if (k >= palette->baseCount && !PointsToSelf(cluster)) continue;
        for (uint32_t m = 0; m < cluster.memberCount; ++m) {
            ColorSlot* slot = cluster.members[m];
            if (slot && slot->color == cluster.representative) {
                slot->index = n;
                slot->listed = 1;
            }
        }
        cluster.handedOut = 1;
        listed[n++] = cluster.representative;
    }
    *table = listed;
    *count = n;
    return 1;
}

int color_cluster_add_member(ColorCluster* cluster, ColorSlot* slot, uint32_t clusterIndex) {
    ColorSlot** members = GrowMembers(*cluster);
    if (!members) return 0;
    Link(cluster, members, slot, clusterIndex);
    return 1;
}

int color_clusters_add_entry(ColorPalette* palette, ColorSlot* slot, ColorEntry** entry) {
    const ColorEntry* wanted = *entry;
    return AddToClusters(
        palette, slot, [wanted](const ColorEntry* r) { return color_entry_equal(r, wanted) != 0; },
        [wanted] { return color_entry_clone(wanted); });
}

int color_clusters_add_rgb(ColorPalette* palette, ColorSlot* slot, uint8_t red, uint8_t green, uint8_t blue) {
    const ColorEntry wanted{red, green, blue, 0, {0, 0, 0}, 1.0f};
    return AddToClusters(
        palette, slot, [&wanted](const ColorEntry* r) { return color_entry_rgb_equal(r, &wanted) != 0; },
        [&] { return color_entry_new_rgb(red, green, blue); });
}

int color_clusters_add_float(ColorPalette* palette, ColorSlot* slot, float a, float b, float c) {
    const ColorEntry wanted{0, 0, 0, 0, {a, b, c}, 1.0f};
    return AddToClusters(
        palette, slot, [&wanted](const ColorEntry* r) { return color_entry_float_equal(r, &wanted) != 0; },
        [&] { return color_entry_new_float(a, b, c); });
}

void color_clusters_unlink_color(ColorPalette* palette, const ColorSlot* slot) {
    for (uint32_t k = 0; k < palette->clusterCount; ++k) color_cluster_unlink_value(palette->clusters[k], slot);
}

int color_cluster_has_self(const ColorCluster* cluster) { return PointsToSelf(*cluster) ? 1 : 0; }

void color_cluster_unlink_value(ColorCluster* cluster, const ColorSlot* value) {
    for (uint32_t m = 0; m < cluster->memberCount; ++m)
        if (cluster->members[m] == value) cluster->members[m] = nullptr;
}

void color_cluster_release(ColorCluster* cluster) {
    if (cluster->representative && !cluster->handedOut) tracked_free(cluster->representative, kColorPaletteUnit, __LINE__);
    cluster->representative = nullptr;
    if (cluster->members) tracked_free(cluster->members, kColorPaletteUnit, __LINE__);
    cluster->members = nullptr;
    cluster->memberCount = 0;
}
