// Colour clustering of a colour document: a centroid agglomerative
// clusterer over small feature vectors (hue, chroma, luma) with a distance
// and a count stopping rule, and the passes that gather a document's colours
// by target, cluster them and move each colour reference to the palette
// cluster of its new colour.
#pragma once

#include <cstdint>

struct ColorPalette;
struct ColorRef;
struct DocNode;

// One cluster: its id (the smallest member index), its members (ascending
// sample indices, a run of the shared member array) and its mean.
struct SampleCluster {
    int32_t id;
    int32_t count;
    int32_t* members;
    float* mean;
};

// One distinct RGB value of a pass with its uses.
struct ColorSample {
    int32_t index;
    int32_t red, green, blue;
    float hue, chroma, luma;
    uint32_t total;
    uint32_t char_uses;
    uint32_t line_uses;
    uint32_t background_uses;
    int32_t link;
    uint32_t weight;  // sum of the box areas of the uses
};
static_assert(sizeof(ColorSample) == 13 * 4);

// Which colour references a pass takes from a node tree.
enum ColorTarget : int {
    kTargetBackgrounds = 1,
    kTargetLinesAndBlocks = 2,
    kTargetChars = 3,
    kTargetLineId = 4,
    kTargetCharsLinesBlocks = 5,
    kTargetBorderLines = 8,
    kTargetInnerLines = 9,
    kTargetCharsFine = 10,
    kTargetBackgroundsFine = 14,
    kTargetAll = 255,
};

inline constexpr int kUseChar = 1, kUseLine = 2, kUseBackground = 3;

// The clusterer distance of two means: the hue difference on the circle
// over 180, the others plain, each times 1000, summed and truncated.
int clust_distance(const float* a, const float* b, int dim);
// Merges the n samples (n x dim features) while the smallest distance is
// below the threshold. 0 with a new array of the live clusters, or -1 out
// of memory (a message on standard output).
int clust_merge_until_distance(int n, const float* features, int dim, int* count, SampleCluster** clusters,
                               int threshold);
// The same, until at most `target` clusters remain.
int clust_merge_until_count(int n, const float* features, int dim, int target, SampleCluster** clusters);
// Frees what the clusterer handed out.
void clust_free(SampleCluster* clusters, int count);

// 1 characters, 2 lines and figures, 3 backgrounds: the largest count,
// background winning ties before lines, lines before characters.
int dominant_use_kind(uint32_t char_uses, uint32_t line_uses, uint32_t background_uses);
// Counts a use of the reference's colour (skipped unless valid) with the
// area of its owner's box.
void add_color_sample(const ColorRef* ref, int x1, int y1, int x2, int y2, int capacity, ColorSample* samples,
                      int use_kind);
// Gathers the target's colours of the node (start block -1: the whole
// node), the stop flag keeping the walk out of inner nodes.
void collect_color_samples(const DocNode* node, int capacity, ColorSample* samples, int target, int pass_value,
                           bool stop, int start_block);

// Clusters the target's colours of the node (or of one block) and recolours
// them. 0, or 1 out of memory (the references keep their colours).
int cluster_target_colors(DocNode* node, int capacity, int target, int pass_value, int start_block,
                          ColorPalette* palette);
// Reduces the used palette colours (after the reserved ones) to `target`
// and recolours every reference of the tree. 0, or 1 out of memory.
int reduce_palette_to_count(DocNode* root, int used_count, int target, ColorPalette* palette);

struct OcrBox;
// Calls visit(ref, box of its owner, use kind, context) for every colour
// reference the target takes from the node (start block -1: the whole
// node), in the order the passes walk them (also inside the cells' nodes).
using ColorRefVisitor = void (*)(ColorRef& ref, const OcrBox& box, int use_kind, void* context);
void visit_target_refs(DocNode* node, int target, int pass_value, int start_block, ColorRefVisitor visit,
                       void* context);
