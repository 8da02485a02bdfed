// Colour palettes of the engine's document code: the colour slots of
// recognised elements (characters, lines, cells, backgrounds) are grouped
// into clusters of equal colour, each with one representative entry, and the
// representatives are finally listed as the document's colour table.
// Functions that allocate answer 1 on success and 0 when memory runs out.
#pragma once

#include <cstdint>

struct ColorEntry {
    uint8_t red, green, blue;
    uint8_t spare;
    float values[3];  // a second description of the colour, set by callers that create entries from floats
    float weight;     // 1.0 for entries made here
};
static_assert(sizeof(ColorEntry) == 20);

// A colour slot of the calling code's records.
struct ColorSlot {
    ColorEntry* color;  // the entry that gives the element its colour
    uint32_t index;     // cluster index while clustering, table position once listed
    uint32_t caller[5];
    int32_t listed;
};

struct ColorCluster {
    ColorEntry* representative;  // owned by the cluster until handed out
    ColorSlot** members;         // null where a slot was unlinked
    uint32_t memberCount;
    int32_t handedOut;  // the representative belongs to the listed colour table
};

struct ColorPalette {
    uint32_t owner;  // stored, never interpreted
    uint32_t clusterCount;
    uint32_t baseCount;  // clusters made at initialisation
    ColorCluster** clusters;
};

// New tracked entries (weight 1.0, the other fields 0), or null without
// memory; the clone copies every field.
ColorEntry* color_entry_clone(const ColorEntry* entry);
ColorEntry* color_entry_new_rgb(uint8_t red, uint8_t green, uint8_t blue);
ColorEntry* color_entry_new_float(float a, float b, float c);
// Same pointer, or the same red, green, blue, three values and weight.
int color_entry_equal(const ColorEntry* a, const ColorEntry* b);
int color_entry_rgb_equal(const ColorEntry* a, const ColorEntry* b);
int color_entry_float_equal(const ColorEntry* a, const ColorEntry* b);

// One base cluster per entry of `entries`, in order, each with a copy of it
// as representative (n = 0: no clusters). 0 without memory, nothing kept.
int color_palette_init(ColorPalette* palette, uint32_t owner, uint32_t n, const ColorEntry* entries);
// Frees every cluster (its representative unless handed out, its member
// array) and the cluster array; the palette is left empty.
void color_palette_free(ColorPalette* palette);
// The colour table: every base cluster's representative, then those of the
// later clusters that some linked member still points to. Each listed
// representative passes to the caller (freed with tracked_free, as is the
// array), and its member slots pointing to it get their table position as
// index and the listed flag. *count entries in *table (null for none).
int color_palette_list_entries(ColorPalette* palette, ColorEntry*** table, uint32_t* count);

// Appends the slot to the cluster's members and points it at the cluster's
// representative with `clusterIndex`. 0 without memory (the slot untouched).
int color_cluster_add_member(ColorCluster* cluster, ColorSlot* slot, uint32_t clusterIndex);
// Adds the slot to the first cluster whose representative equals *entry
// (color_entry_equal), else to a new cluster with a copy of it.
int color_clusters_add_entry(ColorPalette* palette, ColorSlot* slot, ColorEntry** entry);
// The same, matching the three bytes (a new entry: values 0, weight 1.0).
int color_clusters_add_rgb(ColorPalette* palette, ColorSlot* slot, uint8_t red, uint8_t green, uint8_t blue);
// The same, matching the three values.
int color_clusters_add_float(ColorPalette* palette, ColorSlot* slot, float a, float b, float c);

// Clears every member pointer of every cluster that points to the slot.
void color_clusters_unlink_color(ColorPalette* palette, const ColorSlot* slot);
// 1 when a member slot's colour is the cluster's representative.
int color_cluster_has_self(const ColorCluster* cluster);
// Clears every member pointer equal to `value`.
void color_cluster_unlink_value(ColorCluster* cluster, const ColorSlot* value);
// Frees the cluster's representative unless handed out, and its member
// array (not the cluster itself).
void color_cluster_release(ColorCluster* cluster);
