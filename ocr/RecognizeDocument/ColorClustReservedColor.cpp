/*
 * Moves colours onto reserved palette entries in two phases: a sample table gets one row per
 * palette cluster in use, with each row's link naming a target cluster, and then a walk over the
 * tree replaces the references. The walk matches references to rows by RGB value, so the rows have
 * to hold the colours as they were before it starts. The same walk also serves a second layout, in
 * which a link names a row of a merged sample table instead of a palette cluster.
 */
#include "ocr/RecognizeDocument/ColorClustReservedColor.h"

#include "ocr/RecognizeDocument/ColorClust.h"
#include "ocr/RecognizeDocument/ColorDistance.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/ColorPalette.h"

const uint8_t RESERVED_COLORS[16][3] = {
    {255, 0, 0},     {255, 255, 0}, {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {0, 0, 0},
    {255, 255, 255}, {0, 255, 0},   {192, 192, 192}, {128, 0, 0}, {128, 128, 0}, {0, 0, 128},
    {128, 0, 128},   {0, 128, 128}, {0, 128, 0},   {128, 128, 128},
};

namespace reserved_color_impl {

struct HueBand {
    float upper;  // hue below this (degrees)
    float luma_limit;
    int light, dark;
};
// Rows stay in ascending order of upper, since the first row whose limit lies above the hue wins.
// light and dark are positions in RESERVED_COLORS: pure red has hue 156.9 and luma 0.299, so it
// falls in the third row, lies above 0.2245 and gets entry 0.
constexpr HueBand kBands[] = {
    {71.166f, 0.441f, 7, 14},   {127.116f, 0.6655f, 1, 10}, {190.95f, 0.2245f, 0, 9},
    {251.166f, 0.31f, 3, 12},   {307.116f, 0.0855f, 2, 11}, {360.0f, 0.5265f, 4, 13},
};
struct GreyName {
    uint8_t level;
    int index;
};
constexpr GreyName kGreys[] = {{255, 6}, {0, 5}, {128, 15}, {192, 8}};

ColorHcl hcl_of(const ColorSample& s) {
    return ColorHcl{static_cast<uint8_t>(s.red), static_cast<uint8_t>(s.green), static_cast<uint8_t>(s.blue), s.hue,
                    s.chroma, s.luma};
}

bool rgb_is(const ColorEntry* e, int r, int g, int b) { return e && e->red == r && e->green == g && e->blue == b; }

struct RecolorContext {
    const ColorSample* merged;
    int n;
    const ColorSample* collected;
    ColorPalette* palette;
    int rc;
};

// One reference: its sample gives the palette colour it moves to.
void recolor_ref_by_sample(ColorRef& ref, const OcrBox&, int, void* context) {
    auto& c = *static_cast<RecolorContext*>(context);
    // After a failed palette call rc stays 1 and the remaining references are passed over, so the
    // tree can be left partly recoloured.
    if (c.rc || !ref.color) return;
    const ColorSample* table = c.collected ? c.collected : c.merged;
    for (int s = 0; s < c.n; ++s) {
        const ColorSample& x = table[s];
        if (!rgb_is(ref.color, x.red, x.green, x.blue)) continue;
        uint8_t r, g, b;
        if (c.collected) {
            // A link outside the merged table leaves the reference as it is and reports no error.
            if (x.link < 0 || x.link >= c.n) return;
            const ColorSample& m = c.merged[x.link];
            r = static_cast<uint8_t>(m.red), g = static_cast<uint8_t>(m.green), b = static_cast<uint8_t>(m.blue);
        } else {
            if (x.link < 0 || static_cast<uint32_t>(x.link) >= c.palette->clusterCount) return;
            const ColorCluster* cl = c.palette->clusters[x.link];
            if (!cl || !cl->representative) return;
            r = cl->representative->red, g = cl->representative->green, b = cl->representative->blue;
        }
        if (!color_clusters_add_rgb(c.palette, reinterpret_cast<ColorSlot*>(&ref), r, g, b)) c.rc = 1;
        return;
    }
}

}  // namespace reserved_color_impl

bool palette_reserves_standard_colors(const ColorPalette* palette) {
    if (!palette || palette->baseCount != 16 || palette->clusterCount < 16) return false;
    for (int k = 0; k < 16; ++k) {
        const ColorCluster* cl = palette->clusters[k];
        if (!cl || !reserved_color_impl::rgb_is(cl->representative, RESERVED_COLORS[k][0], RESERVED_COLORS[k][1],
                                                RESERVED_COLORS[k][2]))
            return false;
    }
    return true;
}

void reserved_color_index(ColorSample* sample) {
    using namespace reserved_color_impl;
    const ColorHcl c = hcl_of(*sample);
    sample->total = 0;
    // Greys go before the hue bands because their hue means nothing: black has hue 0 and luma 0
    // and would otherwise become entry 14. Class 131 accepts distances below 0.025, so level 130
    // matches 128 (0.008 away) but level 135 (0.027 away) does not.
    for (const GreyName& g : kGreys) {
        const ColorHcl grey = color_hcl_from_rgb(g.level, g.level, g.level);
        if (color_distance(c, 131, grey, 131, 131, nullptr)) {
            sample->link = g.index;
            return;
        }
    }
    for (const HueBand& band : kBands) {
        if (c.hue < band.upper) {
            sample->link = c.luma > band.luma_limit ? band.light : band.dark;
            return;
        }
    }
    sample->link = 5;
}

int recolor_area_by_samples(DocNode* node, int target, int pass_value, int start_block, const ColorSample* merged,
                            int n, const ColorSample* collected, ColorPalette* palette) {
    reserved_color_impl::RecolorContext c{merged, n, collected, palette, 0};
    visit_target_refs(node, target == 14 ? 1 : target, pass_value, start_block,
                      reserved_color_impl::recolor_ref_by_sample, &c);
    return c.rc;
}

int map_to_reserved_colors(DocNode* root, int used_count, int mode, uint32_t flags, ColorPalette* palette) {
    using namespace reserved_color_impl;
    if (!palette || used_count <= 0) return 0;
    auto* samples = static_cast<ColorSample*>(OCR_CALLOC(static_cast<size_t>(used_count), sizeof(ColorSample)));
    if (!samples) return 1;
    int n = 0;
    // Clusters beyond used_count rows are left out; references to their colours then match no row
    // and stay unchanged.
    for (uint32_t p = 0; p < palette->clusterCount && n < used_count; ++p) {
        const ColorCluster* cl = palette->clusters[p];
        if (!cl || !cl->representative || !color_cluster_has_self(cl)) continue;
        ColorSample& s = samples[n++];
        const ColorEntry& e = *cl->representative;
        s.index = n - 1;
        s.red = e.red, s.green = e.green, s.blue = e.blue;
        rgb_to_luma_chroma(e.red / 255.0f, e.green / 255.0f, e.blue / 255.0f, &s.hue, &s.chroma, &s.luma);
        // The huge starting distance lets a measured one win in mode 2, and the link to the
        // colour's own cluster makes a sample that finds no target keep its colour.
        s.total = 0x7FFFFFFF;
        s.link = static_cast<int32_t>(p);
    }
    const bool standard = palette_reserves_standard_colors(palette);
    const uint32_t reserved = palette->baseCount < palette->clusterCount ? palette->baseCount : palette->clusterCount;
    const ColorEntry* page = root ? root->background_color.color : nullptr;
    // Only mode 3 uses the limit. A colour 0.1 away from its nearest entry moves under 0.15 but
    // stays under 0.05.
    const float limit = flags == 4 && !standard ? 0.15f : 0.05f;
    for (int i = 0; i < n; ++i) {
        ColorSample& s = samples[i];
        if (mode == 1) {
            reserved_color_index(&s);
            continue;
        }
        const ColorHcl a = hcl_of(s);
        const bool page_colour = flags == 4 && page && rgb_is(page, s.red, s.green, s.blue);
        float best = 3.4e38f;
        int best_k = -1;
        for (uint32_t k = 0; k < reserved; ++k) {
            const ColorEntry* r = palette->clusters[k] ? palette->clusters[k]->representative : nullptr;
            if (!r) continue;
            const ColorHcl b = color_hcl_from_rgb(r->red, r->green, r->blue);
            float d = 0.0f;
            if (mode == 2) {
                // Class 128 only measures, so the return value is ignored. Distances are cut to
                // thousandths: 0.0421 and 0.0428 both give 42, and the strict comparison then
                // keeps the lower entry.
                color_distance(a, 0x7FFFFFFF, b, 0x7FFFFFFF, 128, &d);
                const uint32_t scaled = static_cast<uint32_t>(d * 1000.0f);
                if (scaled < s.total) s.total = scaled, s.link = static_cast<int32_t>(k);
            } else if (mode == 3) {
                // The page background is measured as kind 1, which may re-weight the chroma of
                // both colours; other colours are compared with their raw chroma.
                if (page_colour)
                    color_distance(a, 1, b, 1, 1, &d);
                else
                    color_distance(a, 0x7FFFFFFF, b, 0x7FFFFFFF, 128, &d);
                if (d < best) best = d, best_k = static_cast<int>(k);
            }
        }
        if (mode == 3 && best_k >= 0 && best < limit) {
            s.link = best_k;
            s.total = static_cast<uint32_t>(best * 1000.0f);
        }
    }
    const int rc = recolor_area_by_samples(root, 255, 0, -1, samples, n, nullptr, palette);
    OCR_FREE(samples);
    return rc;
}
