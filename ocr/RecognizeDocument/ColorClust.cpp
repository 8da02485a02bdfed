/*
 * Gathers the distinct colours that a node tree's references use, merges the close ones and points
 * the references at palette entries for the merged colours. A target code picks a row of kTargets,
 * and walk applies that row both when samples are collected and when references are recoloured.
 * Samples become hue, chroma and luma vectors, merge clusters them, and recolor finds a
 * reference's cluster by its exact RGB value, so collection has to finish before recolouring
 * starts. The cluster arrays belong to the caller until clust_free.
 */
#include "ocr/RecognizeDocument/ColorClust.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "ocr/RecognizeDocument/ColorDistance.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/TrackedAlloc.h"

namespace {

// Hue mean around the first member's hue, the others plain means.
void update_mean(float* mean, const int32_t* members, int count, const float* features, int dim) {
    // Hues lie on a circle, so offsets from the first member are folded to the short way round
    // before averaging. For hues 350 and 10 the raw offset -340 becomes 20 and the mean is 350 +
    // 20 / 2 = 360, the same angle as 0, where a plain mean would give 180.
    const float p = features[static_cast<size_t>(members[0]) * dim];
    float offsets = 0.0f;
    for (int m = 1; m < count; ++m) {
        float d = features[static_cast<size_t>(members[m]) * dim] - p;
        if (d >= 180.0f)
            d -= 360.0f;
        else if (d <= -180.0f)
            d += 360.0f;
        offsets += d;
    }
    mean[0] = p + offsets / count;
    for (int k = 1; k < dim; ++k) {
        float s = 0.0f;
        for (int m = 0; m < count; ++m) s += features[static_cast<size_t>(members[m]) * dim + k];
        mean[k] = s / count;
    }
}

// The shared clusterer: merge the smallest pair (distance, i, j) until the
// rule says stop.
int merge(int n, const float* features, int dim, int threshold, int target, bool by_count, int* count,
          SampleCluster** out) {
    *out = nullptr;
    if (count) *count = 0;
    if (n <= 0 || dim <= 0) return -1;
    std::vector<int32_t> label, alive;
    std::vector<std::vector<float>> means;
    std::vector<std::vector<int32_t>> members;
    std::vector<int32_t> dist;  // upper triangle, row i: pairs (i, j > i)
    try {
        label.resize(static_cast<size_t>(n));
        means.resize(static_cast<size_t>(n));
        members.resize(static_cast<size_t>(n));
        dist.resize(static_cast<size_t>(n) * n);
        for (int i = 0; i < n; ++i) {
            label[i] = i;
            members[i] = {i};
            means[i].assign(features + static_cast<size_t>(i) * dim, features + static_cast<size_t>(i + 1) * dim);
        }
    } catch (const std::bad_alloc&) {
        std::printf("cannot alloc clust");
        return -1;
    }
    // Needs i < j. With n = 4 the pair (1, 3) sits at entry 1 * 4 + 3 = 7.
    auto D = [&](int i, int j) -> int32_t& { return dist[static_cast<size_t>(i) * n + j]; };
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) D(i, j) = clust_distance(means[i].data(), means[j].data(), dim);
    std::vector<char> live(static_cast<size_t>(n), 1);
    int live_count = n;
    for (;;) {
        if (by_count && live_count <= target) break;
        int bi = -1, bj = -1;
        int32_t bd = 0x7FFFFFFF;
        // The strict comparison lets the first pair in (i, j) order win a tie, so the same sample
        // order gives the same result. As j starts above i, the survivor bi is the smaller index,
        // and a cluster's id stays its smallest member.
        for (int i = 0; i < n; ++i) {
            if (!live[i]) continue;
            for (int j = i + 1; j < n; ++j)
                if (live[j] && D(i, j) < bd) bd = D(i, j), bi = i, bj = j;
        }
        if (bi < 0) break;
        // A distance equal to the threshold already stops the merging: at 200 a pair at 199 joins
        // and a pair at 200 does not.
        if (!by_count && threshold <= bd) break;
        // j into i: members stay ascending, the mean follows.
        std::vector<int32_t> joined;
        try {
            joined.reserve(members[bi].size() + members[bj].size());
        } catch (const std::bad_alloc&) {
            std::printf("cannot alloc sum");
            std::printf("calc_m error\n");
            return -1;
        }
        // std::merge needs both runs sorted, which holds because a run starts as one index and
        // grows only here.
        std::merge(members[bi].begin(), members[bi].end(), members[bj].begin(), members[bj].end(),
                   std::back_inserter(joined));
        for (int32_t m : members[bj]) label[m] = bi;
        members[bi].swap(joined);
        members[bj].clear();
        live[bj] = 0;
        --live_count;
        // The mean is rebuilt from the samples' own features rather than from the two old means,
        // so cluster sizes count properly and rounding does not build up over the merges.
        update_mean(means[bi].data(), members[bi].data(), static_cast<int>(members[bi].size()), features, dim);
        // Just the pairs with bi are stale, since no other mean moved. Dead clusters keep old
        // distances, which the search skips through live.
        for (int k = 0; k < n; ++k) {
            if (!live[k] || k == bi) continue;
            const int a = std::min(k, bi), b = std::max(k, bi);
            D(a, b) = clust_distance(means[a].data(), means[b].data(), dim);
        }
    }
    // Hand out the live clusters in ascending id; one member array.
    auto* result = static_cast<SampleCluster*>(OCR_CALLOC(static_cast<size_t>(live_count), sizeof(SampleCluster)));
    // The live clusters partition the samples, so n entries hold the runs back to back. The first
    // run starts at the beginning of the array, which is the pointer clust_free releases.
    auto* shared = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(int32_t)));
    if (!result || !shared) {
        std::printf(!result ? "cannot alloc clust" : "cannot alloc vectno");
        OCR_FREE(result);
        OCR_FREE(shared);
        return -1;
    }
    int k = 0, pos = 0;
    for (int i = 0; i < n; ++i) {
        if (!live[i]) continue;
        SampleCluster& c = result[k++];
        c.id = i;
        c.count = static_cast<int32_t>(members[i].size());
        c.members = shared + pos;
        std::copy(members[i].begin(), members[i].end(), shared + pos);
        pos += c.count;
        c.mean = static_cast<float*>(OCR_CALLOC(static_cast<size_t>(dim), sizeof(float)));
        if (!c.mean) {
            std::printf("cannot alloc mean_vector");
            // k already includes the current cluster, so clust_free reaches the shared array
            // through the first cluster even when the first mean fails.
            clust_free(result, k);
            return -1;
        }
        std::copy(means[i].begin(), means[i].end(), c.mean);
    }
    *out = result;
    if (count) *count = live_count;
    return 0;
}

// Which references walk takes for a target code, and the distance at which cluster_target_colors
// stops merging. The unit is that of clust_distance, where 1000 is a difference of 1.0 in chroma
// or luma, or of 180 degrees in hue.
struct TargetRow {
    int code;
    bool backgrounds, chars, blocks45;
    int lines;  // 0 none, 1 all, 2 id equal to the pass value, 3 id of a border, 4 id of no border
    int threshold;
};
// Row 255 has to stay, because reduce_palette_to_count relies on finding it.
constexpr TargetRow kTargets[] = {
    {1, true, false, false, 0, 200},  {2, false, false, true, 1, 325},  {3, false, true, false, 0, 400},
    {4, false, false, false, 2, 350}, {5, false, true, true, 1, 350},   {8, false, false, false, 3, 800},
    {9, false, false, false, 4, 800}, {10, false, true, false, 0, 350}, {14, true, false, false, 0, 350},
    {255, true, true, true, 1, 200},
};
const TargetRow* target_row(int code) {
    for (const TargetRow& r : kTargets)
        if (r.code == code) return &r;
    return nullptr;
}

// Four zeros count as an unset box, and characters with such a box are left out. count_color_refs
// applies the same test, so the two must change together.
bool box_set(const OcrBox& b) { return b.x1 || b.y1 || b.x2 || b.y2; }

// Borders are recognised by number and not by pointer, and the answer holds for this cell alone:
// the same number can be a border in one cell and an inner line in another.
bool line_taken(const TargetRow& t, const DocRuledLine* rl, const DocCell* cell, int pass_value) {
    if (t.lines == 1) return true;
    if (t.lines == 2) return rl->number == pass_value;
    if (t.lines == 3 || t.lines == 4) {
        bool border = false;
        for (const DocRuledLine* b : {cell->border_top, cell->border_bottom, cell->border_left, cell->border_right})
            if (b && b->number == rl->number) border = true;
        return t.lines == 3 ? border : !border;
    }
    return false;
}

// The walk both passes share: visit(ref, box, use kind) for every colour
// reference the target takes.
template <typename Visit>
void walk(DocNode* node, const TargetRow& t, int pass_value, bool stop, bool line_id_stop, int start_block,
          Visit&& visit) {
    if (!node) return;
    // A negative start block means the whole node. Otherwise one block is walked and the node's
    // own background is left out, yet nodes nested in that block's cells are walked whole, since
    // the recursion passes -1.
    const bool whole = start_block < 0;
    if (whole && t.backgrounds) visit(node->background_color, node->box, kUseBackground);
    for (uint32_t b = 0; b < node->block_count; ++b) {
        if (!whole && static_cast<int>(b) != start_block) continue;
        DocBlock* block = node->blocks[b];
        if (!block) continue;
        if (block->kind == kDocBlockText) {
            if (!t.chars) continue;
            for (uint32_t l = 0; l < block->line_count; ++l) {
                DocLine* line = block->lines[l];
                for (uint32_t c = 0; line && c < line->char_count; ++c) {
                    DocChar* ch = line->chars[c];
                    if (ch && box_set(ch->box)) visit(ch->text_color, ch->box, kUseChar);
                }
            }
        } else if (block->kind == kDocBlockTable) {
            // Set outside the cell loop on purpose: once a line with the wanted number and a valid
            // colour turns up, neither this cell nor the later ones of the block are descended
            // into, though their own lines are still taken.
            bool descend = !stop;
            for (uint32_t i = 0; i < block->cell_count; ++i) {
                DocCell* cell = block->cells[i];
                if (!cell) continue;
                for (uint32_t r = 0; t.lines && r < cell->cell_line_count; ++r) {
                    DocRuledLine* rl = cell->cell_lines[r];
                    if (!rl || !line_taken(t, rl, cell, pass_value)) continue;
                    if (t.lines == 2 && line_id_stop && rl->color.valid) descend = false;
                    visit(rl->color, rl->box, kUseLine);
                }
                if (!whole && t.backgrounds)
                    for (uint32_t n = 0; n < cell->node_count; ++n)
                        if (cell->nodes[n])
                            visit(cell->nodes[n]->background_color, cell->nodes[n]->box, kUseBackground);
                if (descend)
                    for (uint32_t n = 0; n < cell->node_count; ++n)
                        walk(cell->nodes[n], t, pass_value, stop, line_id_stop, -1, visit);
            }
        } else if (block->kind == 4 || block->kind == 5) {
            if (t.blocks45) visit(block->text_color, block->box, kUseLine);
        }
    }
}

int used_samples(const ColorSample* samples, int capacity) {
    int n = 0;
    while (n < capacity && samples[n].total) ++n;
    return n;
}

// The new colours of the clusters and the recolouring of the references.
int recolor(DocNode* node, const TargetRow& t, int pass_value, int start_block, const SampleCluster* clusters,
            int count, const ColorSample* samples, int n, bool weighted, ColorPalette* palette) {
    std::vector<int> cluster_of(static_cast<size_t>(n), -1);
    std::vector<float> rgb(static_cast<size_t>(count) * 3, 0.0f);
    for (int c = 0; c < count; ++c) {
        const SampleCluster& cl = clusters[c];
        for (int m = 0; m < cl.count; ++m) cluster_of[cl.members[m]] = c;
        float* out = &rgb[static_cast<size_t>(c) * 3];
        // A lone sample keeps its exact colour, even when its weight is 0 and no weighted mean
        // could be formed.
        if (cl.count == 1) {
            const ColorSample& s = samples[cl.members[0]];
            out[0] = static_cast<float>(s.red), out[1] = static_cast<float>(s.green),
            out[2] = static_cast<float>(s.blue);
            continue;
        }
        double r = 0, g = 0, b = 0, w = 0;
        for (int m = 0; m < cl.count; ++m) {
            const ColorSample& s = samples[cl.members[m]];
            // Weighting by area lets large uses dominate: red 200 with weight 300 and red 100 with
            // weight 100 give 175, where the unweighted mean is 150.
            const double k = weighted ? s.weight : 1.0;
            r += k * s.red, g += k * s.green, b += k * s.blue, w += k;
        }
        if (w > 0)
            out[0] = static_cast<float>(r / w), out[1] = static_cast<float>(g / w), out[2] = static_cast<float>(b / w);
    }
    int rc = 0;
    // Walks without either stop, so it also reaches nested nodes that collection may have passed
    // over; a reference there changes if its RGB equals a sample's.
    walk(node, t, pass_value, false, false, start_block, [&](ColorRef& ref, const OcrBox&, int) {
        // walk cannot be ended early, so after a failure the remaining visits do nothing. Changes
        // made before it are not rolled back.
        if (rc || !ref.color) return;
        for (int s = 0; s < n; ++s) {
            const ColorSample& x = samples[s];
            if (x.red != ref.color->red || x.green != ref.color->green || x.blue != ref.color->blue) continue;
            const int c = cluster_of[s];
            if (c < 0) return;
            const float* v = &rgb[static_cast<size_t>(c) * 3];
            // Adding 0.5 before the truncation rounds to nearest: 127.6 becomes 128, and 255 stays
            // 255. The cast relies on ColorRef being laid out like ColorSlot.
            if (!color_clusters_add_rgb(palette, reinterpret_cast<ColorSlot*>(&ref), static_cast<uint8_t>(v[0] + 0.5f),
                                        static_cast<uint8_t>(v[1] + 0.5f), static_cast<uint8_t>(v[2] + 0.5f)))
                rc = 1;
            return;
        }
    });
    return rc;
}

// Hue has to come first, because clust_distance and update_mean treat component 0 as an angle.
std::vector<float> features_of(const ColorSample* samples, int n) {
    std::vector<float> f(static_cast<size_t>(n) * 3);
    for (int i = 0; i < n; ++i) {
        f[static_cast<size_t>(i) * 3] = samples[i].hue;
        f[static_cast<size_t>(i) * 3 + 1] = samples[i].chroma;
        f[static_cast<size_t>(i) * 3 + 2] = samples[i].luma;
    }
    return f;
}

}  // namespace

// For hues 350 and 10 the gap is min(340, 20) = 20, which gives 111; a chroma gap of 0.1 adds 100
// and a luma gap of 0.05 adds 50, so the result is 261. That pair merges under a threshold of 325
// but not under 200.
int clust_distance(const float* a, const float* b, int dim) {
    float sum = 0.0f;
    for (int k = 0; k < dim; ++k) {
        float d = std::fabs(a[k] - b[k]);
        if (k == 0) d = std::fmin(d, 360.0f - d) / 180.0f;
        sum += 1000.0f * d;
    }
    return static_cast<int>(sum);
}

int clust_merge_until_distance(int n, const float* features, int dim, int* count, SampleCluster** clusters,
                               int threshold) {
    return merge(n, features, dim, threshold, 0, false, count, clusters);
}

int clust_merge_until_count(int n, const float* features, int dim, int target, SampleCluster** clusters) {
    return merge(n, features, dim, 0, target, true, nullptr, clusters);
}

// The count has to be the number of clusters handed out: a smaller one would leak means, and 0
// would leave the member array behind too.
void clust_free(SampleCluster* clusters, int count) {
    if (!clusters) return;
    for (int i = 0; i < count; ++i) OCR_FREE(clusters[i].mean);
    if (count > 0) OCR_FREE(clusters[0].members);  // the start of the shared member array
    OCR_FREE(clusters);
}

// With all three counts at 0 the answer is background; 5 characters, 5 lines and 2 backgrounds
// give line.
int dominant_use_kind(uint32_t c, uint32_t l, uint32_t b) {
    if (b >= l && b >= c) return kUseBackground;
    if (l >= c) return kUseLine;
    return kUseChar;
}

void add_color_sample(const ColorRef* ref, int x1, int y1, int x2, int y2, int capacity, ColorSample* samples,
                      int use_kind) {
    if (!ref->valid || !ref->color) return;
    const ColorEntry& e = *ref->color;
    int slot = -1;
    for (int i = 0; i < capacity && slot < 0; ++i) {
        ColorSample& s = samples[i];
        // Slots fill from the front, so reaching a zero total proves the colour is new, and it
        // takes that slot. The array must come in zeroed for this to work.
        if (s.total == 0) {
            s = ColorSample{};
            s.index = i, s.link = i;
            s.red = e.red, s.green = e.green, s.blue = e.blue;
            rgb_to_luma_chroma(e.red / 255.0f, e.green / 255.0f, e.blue / 255.0f, &s.hue, &s.chroma, &s.luma);
            slot = i;
        } else if (s.red == e.red && s.green == e.green && s.blue == e.blue) {
            slot = i;
        }
    }
    // A full table drops a new colour, and recolor then leaves its references as they are.
    if (slot < 0) return;
    ColorSample& s = samples[slot];
    ++s.total;
    if (use_kind == kUseChar)
        ++s.char_uses;
    else if (use_kind == kUseLine)
        ++s.line_uses;
    else
        ++s.background_uses;
    // Box corners are inclusive: x 10 to 19 and y 5 to 8 add 10 * 4 = 40.
    s.weight += static_cast<uint32_t>(std::abs(x2 - x1 + 1)) * static_cast<uint32_t>(std::abs(y2 - y1 + 1));
}

void collect_color_samples(const DocNode* node, int capacity, ColorSample* samples, int target, int pass_value,
                           bool stop, int start_block) {
    const TargetRow* t = target_row(target);
    if (!t) return;
    walk(const_cast<DocNode*>(node), *t, pass_value, stop, true, start_block,
         [&](ColorRef& ref, const OcrBox& b, int k) {
             add_color_sample(&ref, b.x1, b.y1, b.x2, b.y2, capacity, samples, k);
         });
}

int cluster_target_colors(DocNode* node, int capacity, int target, int pass_value, int start_block,
                          ColorPalette* palette) {
    const TargetRow* t = target_row(target);
    if (capacity < 2 || !t) return 0;
    auto* samples = static_cast<ColorSample*>(OCR_CALLOC(static_cast<size_t>(capacity), sizeof(ColorSample)));
    if (!samples) return 1;
    // For targets 8 and 9 the samples come from the block's own cells, because
    // cluster_table_line_colors runs nested tables separately.
    collect_color_samples(node, capacity, samples, target, pass_value, target == 8 || target == 9, start_block);
    const int n = used_samples(samples, capacity);
    if (n < 2) {
        OCR_FREE(samples);
        return 0;
    }
    int rc = 0;
    try {
        std::vector<float> f = features_of(samples, n);
        for (int i = 0; i < n; ++i) {
            const ColorSample& s = samples[i];
            const bool background = dominant_use_kind(s.char_uses, s.line_uses, s.background_uses) == kUseBackground;
            // Backgrounds are compared by a weighted chroma. The change is made in the feature
            // copy alone, so recolor still mixes the samples' real RGB values.
            if (target == 1 || (target == 255 && background))
                f[static_cast<size_t>(i) * 3 + 1] = chroma_weight(s.hue, s.chroma, s.luma);
        }
        SampleCluster* clusters = nullptr;
        int count = 0;
        if (clust_merge_until_distance(n, f.data(), 3, &count, &clusters, t->threshold)) {
            rc = 1;
        } else {
            rc = recolor(node, *t, pass_value, start_block, clusters, count, samples, n, true, palette);
            clust_free(clusters, count);
        }
    } catch (const std::bad_alloc&) {
        rc = 1;
    }
    OCR_FREE(samples);
    return rc;
}

int reduce_palette_to_count(DocNode* root, int used_count, int target, ColorPalette* palette) {
    if (used_count < 2 || !palette) return 0;
    std::vector<ColorSample> samples;
    try {
        // Starts behind the reserved clusters, so these are neither merged nor counted towards
        // target.
        for (uint32_t c = palette->baseCount; c < palette->clusterCount; ++c) {
            const ColorCluster* cl = palette->clusters[c];
            if (!cl || !cl->representative || !color_cluster_has_self(cl)) continue;
            ColorSample s{};
            const ColorEntry& e = *cl->representative;
            s.index = s.link = static_cast<int32_t>(samples.size());
            s.red = e.red, s.green = e.green, s.blue = e.blue;
            rgb_to_luma_chroma(e.red / 255.0f, e.green / 255.0f, e.blue / 255.0f, &s.hue, &s.chroma, &s.luma);
            // The weight stays 0 here, which is why recolor is called unweighted below: a palette
            // colour counts once, however much it is used.
            s.total = 1;
            samples.push_back(s);
        }
        const int n = static_cast<int>(samples.size());
        if (n < 2 || n <= target) return 0;
        std::vector<float> f = features_of(samples.data(), n);
        SampleCluster* clusters = nullptr;
        if (clust_merge_until_count(n, f.data(), 3, target, &clusters)) return 1;
        int count = 0;
        // The live count: ids ascend and the member runs cover every sample.
        for (int covered = 0; covered < n; covered += clusters[count++].count) {
        }
        const int rc = recolor(root, *target_row(255), 0, -1, clusters, count, samples.data(), n, false, palette);
        clust_free(clusters, count);
        return rc;
    } catch (const std::bad_alloc&) {
        return 1;
    }
}

// An unknown target or a null visitor means no calls. No stop is set, so the walk matches the one
// recolor makes.
void visit_target_refs(DocNode* node, int target, int pass_value, int start_block, ColorRefVisitor visit,
                       void* context) {
    const TargetRow* t = target_row(target);
    if (!t || !visit) return;
    walk(node, *t, pass_value, false, false, start_block,
         [&](ColorRef& ref, const OcrBox& b, int k) { visit(ref, b, k, context); });
}
