// The per-component measurements of the figure texture analysis: the
// erosion of a cut image, the pixel lists with their boundary counts, the
// rings around components, and their release.
#include "ocr/Color/TextureComponents.h"

#include "ocr/Color/TextureMemory.h"
#include "ocr/base/tools/Label.h"

#include <algorithm>

namespace texture_sets_detail {

// One row of the cross erosion over whole bytes: a pixel stays only when it
// and its four neighbours are set (rows already flipped so that the value
// to erode is 1). Off the image the neighbours count as set.
void ErodeRow(const uint8_t* up, const uint8_t* row, const uint8_t* down, int bytes, uint8_t flip, uint8_t* out) {
    // Works on eight pixels at once, most significant bit leftmost. Shifting right brings the left
    // neighbour under each pixel, with the gap filled from the previous byte. With flip 0, byte
    // 0xFF after a byte 0x00 gets left = 0x7F, so its leftmost pixel is eroded. The final XOR
    // turns the result back to the polarity of the input.
    for (int i = 0; i < bytes; ++i) {
        const uint8_t c = row[i] ^ flip;
        const uint8_t prev = i > 0 ? static_cast<uint8_t>(row[i - 1] ^ flip) : 0xFF;
        const uint8_t next = i + 1 < bytes ? static_cast<uint8_t>(row[i + 1] ^ flip) : 0xFF;
        const uint8_t left = static_cast<uint8_t>((c >> 1) | (prev << 7));
        const uint8_t right = static_cast<uint8_t>((c << 1) | (next >> 7));
        const uint8_t u = up ? static_cast<uint8_t>(up[i] ^ flip) : 0xFF;
        const uint8_t d = down ? static_cast<uint8_t>(down[i] ^ flip) : 0xFF;
        out[i] = static_cast<uint8_t>((c & left & right & u & d) ^ flip);
    }
}

// The pixels of the component's box window that carry its label, and how
// many of them lie on the box border or beside a pixel of another value.
int32_t label_pixel_list(int map_width, const uint16_t* map, const LabelRect& r, TexturePoint* points,
                            int32_t capacity, int32_t* boundary) {
    // Map and box must share one coordinate system, since the map is indexed directly with the
    // box's coordinates; boxes in image coordinates need texture_shift_rects first. A solid 4 x 4
    // component gives 16 pixels and 12 boundary pixels.
    int32_t n = 0, edge = 0;
    for (int y = r.y1; y <= r.y2; ++y) {
        const uint16_t* row = map + static_cast<size_t>(y) * map_width;
        for (int x = r.x1; x <= r.x2; ++x) {
            if (row[x] != r.id) continue;
            // The list stops at capacity while the boundary count goes on, so the two agree just
            // when capacity covers the whole component.
            if (n < capacity) points[n++] = {x, y};
            const bool on_border = x == r.x1 || x == r.x2 || y == r.y1 || y == r.y2;
            // Testing the box border first short-circuits the neighbour reads, which could
            // otherwise leave the map when the box touches its rim.
            if (on_border || row[x - 1] != r.id || row[x + 1] != r.id || row[x - map_width] != r.id ||
                row[x + map_width] != r.id)
                ++edge;
        }
    }
    *boundary = edge;
    return n;
}

// True when the pixel at (x, y), not of the label, has an 8-neighbour
// inside the box that carries it.
bool TouchesLabel(int map_width, const uint16_t* map, const LabelRect& r, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy) {
        const int ny = y + dy;
        // Neighbours outside the box are skipped, which also keeps the reads within the map.
        if (ny < r.y1 || ny > r.y2) continue;
        const uint16_t* row = map + static_cast<size_t>(ny) * map_width;
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx;
            if ((dx || dy) && nx >= r.x1 && nx <= r.x2 && row[nx] == r.id) return true;
        }
    }
    return false;
}

// The ring pixels of the component, row by row; with points null only
// counted.
int32_t label_take_ring(int map_width, const uint16_t* map, const LabelRect& r, TexturePoint* points) {
    // The ring is confined to the component's box. A plus shape in a 3 x 3 box has the four
    // corners as its ring, while a component that fills its box has none.
    int32_t n = 0;
    for (int y = r.y1; y <= r.y2; ++y) {
        const uint16_t* row = map + static_cast<size_t>(y) * map_width;
        for (int x = r.x1; x <= r.x2; ++x)
            if (row[x] != r.id && TouchesLabel(map_width, map, r, x, y)) {
                if (points) points[n] = {x, y};
                ++n;
            }
    }
    return n;
}

}  // namespace texture_sets_detail

int bits_erode_cross(const uint8_t* cut, int x1, int y1, int x2, int y2, int value, uint8_t** out) {
    *out = nullptr;
    // The cut is addressed in whole bytes starting at the one that holds x1: x1 = 10 and x2 = 30
    // cover bytes 1 to 3, so a row takes 3 bytes. Bits of the end bytes outside x1..x2 are eroded
    // along with the rest.
    const int bytes = x2 / 8 - x1 / 8 + 1, rows = y2 - y1 + 1;
    // An inverted window is success with a null result, so callers must test *out as well as the
    // code.
    if (bytes <= 0 || rows <= 0) return 0;
    auto* dst = static_cast<uint8_t*>(texture_alloc(static_cast<uint32_t>(bytes) * rows, 1));
    if (!dst) return kTextureToolsNoMemory;
    // Erosion works on ones. A value of 1 is used directly; otherwise the bits are inverted, so
    // the zeros shrink instead.
    const uint8_t flip = value == 1 ? 0 : 0xFF;
    for (int y = 0; y < rows; ++y) {
        const uint8_t* row = cut + static_cast<size_t>(y) * bytes;
        texture_sets_detail::ErodeRow(y > 0 ? row - bytes : nullptr, row, y + 1 < rows ? row + bytes : nullptr, bytes,
                                      flip, dst + static_cast<size_t>(y) * bytes);
    }
    *out = dst;
    return 0;
}

int components_pixel_lists(int map_width, const uint16_t* map, const LabelRect* components, int count,
                           ComponentPixels** out) {
    *out = nullptr;
    if (count <= 0) return 0;
    auto* lists = static_cast<ComponentPixels*>(texture_alloc(static_cast<uint32_t>(count), sizeof(ComponentPixels)));
    if (!lists) return kTextureToolsNoMemory;
    // Components are numbered from 1 but the lists from 0, so component c lands in lists[c - 1].
    for (int c = 1; c <= count; ++c) {
        const LabelRect& r = components[c];
        ComponentPixels& p = lists[c - 1];
        p.label = r.id;
        // spare32 must already hold the pixel count, as texture_count_label_pixels leaves it. The
        // clamp keeps the value within the signed 32-bit count.
        const auto capacity = static_cast<int32_t>(std::min<uint32_t>(r.spare32, 0x7FFFFFFF));
        if (capacity > 0) {
            p.points = static_cast<TexturePoint*>(texture_alloc(static_cast<uint32_t>(capacity), sizeof(TexturePoint)));
            if (!p.points) return kTextureToolsNoMemory;
        }
        p.pixel_count = texture_sets_detail::label_pixel_list(map_width, map, r, p.points, capacity,
                                                                 &p.boundary_count);
    }
    *out = lists;
    return 0;
}

int components_ring_sets(int map_width, const uint16_t* map, const LabelRect* components, int count, RingSet** out) {
    *out = nullptr;
    if (count <= 0) return 0;
    auto* sets = static_cast<RingSet*>(texture_alloc(static_cast<uint32_t>(count), sizeof(RingSet)));
    if (!sets) return kTextureToolsNoMemory;
    for (int c = 1; c <= count; ++c) {
        const LabelRect& r = components[c];
        // The first pass with a null array counts, the second fills. Both run the same test over
        // the same box, so the array fits exactly.
        const int32_t n = texture_sets_detail::label_take_ring(map_width, map, r, nullptr);
        // A component without a ring leaves its set as texture_alloc delivered it. free_ring_sets
        // tests rings for null, so it depends on that memory being zeroed.
        if (n == 0) continue;
        auto* ring = static_cast<PointList*>(texture_alloc(1, sizeof(PointList)));
        if (!ring) return kTextureToolsNoMemory;
        sets[c - 1] = {1, ring};
        ring->points = static_cast<TexturePoint*>(texture_alloc(static_cast<uint32_t>(n), sizeof(TexturePoint)));
        if (!ring->points) return kTextureToolsNoMemory;
        ring->count = texture_sets_detail::label_take_ring(map_width, map, r, ring->points);
    }
    *out = sets;
    return 0;
}

// Gives each component one ring record with no points assigned, so later code can add to it
// without testing for a missing ring. As above, the empty state rests on zeroed memory.
int components_empty_ring_sets(int count, RingSet** out) {
    *out = nullptr;
    if (count <= 0) return 0;
    auto* sets = static_cast<RingSet*>(texture_alloc(static_cast<uint32_t>(count), sizeof(RingSet)));
    if (!sets) return kTextureToolsNoMemory;
    for (int c = 0; c < count; ++c) {
        auto* ring = static_cast<PointList*>(texture_alloc(1, sizeof(PointList)));
        if (!ring) return kTextureToolsNoMemory;
        sets[c] = {1, ring};
    }
    *out = sets;
    return 0;
}

// count must be the one the lists were made with, because the array does not store its own length.
void free_pixel_lists(ComponentPixels* lists, int count) {
    if (!lists) return;
    for (int c = 0; c < count; ++c) texture_free(lists[c].points);
    texture_free(lists);
}

void free_ring_sets(RingSet* sets, int count) {
    if (!sets) return;
    for (int c = 0; c < count; ++c) {
        if (!sets[c].rings) continue;
        // The points go before the ring records that hold their addresses, and those before the
        // sets.
        for (int k = 0; k < sets[c].ring_count; ++k) texture_free(sets[c].rings[k].points);
        texture_free(sets[c].rings);
    }
    texture_free(sets);
}

// record is untyped and must be the address of a RingSet pointer. Null means the caller wants no
// groups and is success.
int texture_groups_init(int count, void* record) {
    return record ? components_empty_ring_sets(count, static_cast<RingSet**>(record)) : 0;
}

// Here the untyped argument must be the address of a ComponentPixels pointer, not of a RingSet
// pointer as in texture_groups_init. The boxes have to be relative to the window the map covers.
int texture_groups_fill(int window_width, const uint16_t* map, const LabelRect* components, int count, void* groups) {
    return groups ? components_pixel_lists(window_width, map, components, count, static_cast<ComponentPixels**>(groups))
                  : 0;
}
