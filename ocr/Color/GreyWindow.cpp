/*
 * Computes Otsu thresholds for a grey window, cuts windows out of 1-bit images, and prepares label
 * data for a 1-bit window and its inverse. The two threshold calls share one histogram routine and
 * differ in how many shifted thresholds and which quality figures they hand back. The two
 * preparation entries also share one routine, choosing its sort order and how much of the image is
 * inverted. That routine labels, copies, sorts, filters and groups in a fixed order. It gathers
 * results in a local record and publishes them only once no step can fail any more, so a single
 * cleanup path serves all failures.
 */
#include "ocr/Color/GreyWindow.h"

#include "ocr/Color/TextureComponents.h"
#include "ocr/Color/TextureMemory.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

#include <cstdlib>

#include <cstring>

namespace grey_window_detail {

// The class statistics of one window's histogram.
struct OtsuResult {
    int t = 0;
    double best = 0.0;
    double mean_high = 255.0, mean_low = 0.0;
    double mu_total = 0.0, second_moment = 0.0;
};

// Tries each level with running sums: omega is the share of pixels at or below t, mu their part of
// the mean, and the between-class variance is (mu_total * omega - mu)^2 / (omega * (1 - omega)).
// Both corners belong to the window, which must hold at least one pixel because the counts are
// divided by its area.
OtsuResult Otsu(const uint8_t* image, int stride, int x1, int y1, int x2, int y2) {
    uint32_t count[256] = {};
    for (int y = y1; y <= y2; ++y) {
        const uint8_t* row = image + static_cast<size_t>(y) * stride;
        for (int x = x1; x <= x2; ++x) ++count[row[x]];
    }
    OtsuResult r;
    const float area = static_cast<float>(x2 - x1 + 1) * static_cast<float>(y2 - y1 + 1);
    double p[256];
    for (int v = 0; v < 256; ++v) {
        p[v] = count[v] / static_cast<double>(area);
        r.mu_total += v * p[v];
        r.second_moment += static_cast<double>(v) * v * p[v];
    }
    double omega = 0.0, mu = 0.0;
    for (int t = 0; t < 256; ++t) {
        omega += p[t];
        mu += t * p[t];
        const double denom = omega * (1.0 - omega);
        // With omega near 0 or 1 one class is practically empty, so the variance counts as 0
        // instead of being divided by almost nothing.
        const double var = denom < 0.00001 ? 0.0 : (r.mu_total * omega - mu) * (r.mu_total * omega - mu) / denom;
        // The strict comparison keeps the lowest of equal levels. With half the pixels at 10 and
        // half at 200, levels 10 to 199 all give (105 * 0.5 - 5)^2 / 0.25 = 9025, and t is 10.
        if (var > r.best) {
            r.best = var;
            r.t = t;
        }
    }
    double hs = 0.0, hp = 0.0, ls = 0.0, lp = 0.0;
    for (int v = 0; v < 256; ++v) {
        if (v >= r.t) {
            hs += v * p[v];
            hp += p[v];
        } else {
            ls += v * p[v];
            lp += p[v];
        }
    }
    // An empty class has no mean; it falls back to its end of the scale, which keeps the shifted
    // thresholds defined.
    r.mean_high = hp > 0.0 ? hs / hp : 255.0;
    r.mean_low = lp > 0.0 ? ls / lp : 0.0;
    return r;
}

// Weight 0 gives t and weight 1 the mean, cut to an integer: t 100, w 0.25 and mean 180 give 75 +
// 45 = 120.
inline int Toward(int t, double w, double mean) { return static_cast<int>((1.0 - w) * t + w * mean); }

}  // namespace grey_window_detail

int gray_window_otsu(const uint8_t* image, int stride, int, int x1, int y1, int x2, int y2, double w, int* high,
                     int* low, float* separability) {
    const grey_window_detail::OtsuResult r = grey_window_detail::Otsu(image, stride, x1, y1, x2, y2);
    *separability = static_cast<float>(r.best);
    *high = grey_window_detail::Toward(r.t, w, r.mean_high);
    *low = grey_window_detail::Toward(r.t, w, r.mean_low);
    return r.t;
}

int gray_window_otsu2(const uint8_t* image, int stride, int, int x1, int y1, int x2, int y2, double w1, double w2,
                      int* high1, int* high2, int* low1, int* low2, float* variance, float* ratio) {
    const grey_window_detail::OtsuResult r = grey_window_detail::Otsu(image, stride, x1, y1, x2, y2);
    // The total variance is the mean square less the squared mean. For half 10 and half 200 it is
    // 20050 - 11025 = 9025, equal to the between-class variance, so the ratio is 1: two pure
    // levels separate perfectly.
    const double total = r.second_moment - r.mu_total * r.mu_total;
    *variance = static_cast<float>(r.best);
    *ratio = total != 0.0 ? static_cast<float>(r.best / total) : 0.0f;
    *high1 = grey_window_detail::Toward(r.t, w1, r.mean_high);
    *low1 = grey_window_detail::Toward(r.t, w1, r.mean_low);
    *high2 = grey_window_detail::Toward(r.t, w2, r.mean_high);
    *low2 = grey_window_detail::Toward(r.t, w2, r.mean_low);
    return r.t;
}

// The cut keeps the bit phase: column x1 lands at bit x1 & 7 of the first byte, counted from the
// high bit. Since an empty range also returns 0, a caller has to look at *out before using it.
int texture_cut_window(const uint8_t* image, uint8_t** out, int x1, int y1, int x2, int y2, int width, int) {
    *out = nullptr;
    if (y2 < y1 || x2 < x1) return 0;
    // Columns 5 to 18 touch bytes 0 to 2, so rb is 3 although only 14 pixels are wanted.
    const int src_row = (width + 7) / 8, rb = x2 / 8 - x1 / 8 + 1, h = y2 - y1 + 1;
    auto* buffer = static_cast<uint8_t*>(texture_alloc(static_cast<uint32_t>(h) * rb, 1));
    if (!buffer) return kTextureNoMemory;
    // For columns 5 to 18 the masks are 0x07 and 0xE0. When the window lies within one byte both
    // apply to it: columns 2 to 5 leave 0x3F & 0xFC = 0x3C.
    const uint8_t first = static_cast<uint8_t>(0xFF >> (x1 & 7));
    const uint8_t last = static_cast<uint8_t>(0xFF << (7 - (x2 & 7)));
    for (int y = 0; y < h; ++y) {
        uint8_t* d = buffer + static_cast<size_t>(y) * rb;
        std::memcpy(d, image + static_cast<size_t>(y + y1) * src_row + x1 / 8, rb);
        d[0] &= first;
        d[rb - 1] &= last;
    }
    *out = buffer;
    return 0;
}

namespace grey_window_detail {

using GreyWindowOrder = int (*)(const void*, const void*);

// The texture preparation of both callers: the component order of the
// sorted copies is the caller's; with `band_only` the inverted copy holds
// only the window's rows (the labelling never looks past them), else the
// whole image.
int PrepareTextures(const uint8_t* image, int width, int height, int row_bytes, const TextureWindow* window,
                    int short_side, int vertical, int x1, int x2, GreyWindowOrder order, bool band_only,
                    TexturePrepared* out, void* group_record, void* inverse_group_record) {
    *out = TexturePrepared{};
    // Zeroed so that the cleanup sees null pointers and zero counts for steps not yet reached.
    TexturePrepared t{};
    uint8_t* inverted = nullptr;
    // The filtered copies start as tracked blocks and become texture blocks
    // when filtered; texture_free releases either kind (a block not on the
    // thread's texture list is just freed).
    RingSet* rings = nullptr;
    RingSet* inverse_rings = nullptr;
    // Captures by reference, so it works with the pointers and counts as they stand at the failing
    // step. The lists go before the arrays, while their counts are still at hand.
    const auto fail = [&](int rc) {
        texture_free(inverted);
        free_pixel_lists(static_cast<ComponentPixels*>(t.groups), t.filtered_count);
        free_pixel_lists(static_cast<ComponentPixels*>(t.inverse_groups), t.inverse_filtered_count);
        free_ring_sets(rings, t.filtered_count);
        free_ring_sets(inverse_rings, t.inverse_filtered_count);
        for (void* p : {static_cast<void*>(t.map), static_cast<void*>(t.components), static_cast<void*>(t.inverse_map),
                        static_cast<void*>(t.inverse_components), static_cast<void*>(t.filtered),
                        static_cast<void*>(t.inverse_filtered)})
            texture_free(p);
        return rc;
    };
    int rc = texture_label_window(image, width, height, 0, window, &t.map, &t.components, &t.count);
    if (rc) return fail(rc);
    texture_shift_rects(t.components, window, t.count);
    // The inverted copy: the window's rows only, or the whole image; its
    // window record names the same columns and rows of the copy.
    const int first_row = band_only ? window->y1 : 0;
    // With band_only and a window of rows 40 to 59, the copy has 20 rows and its window becomes
    // rows 0 to 19; the columns stay as they are.
    const int copy_rows = band_only ? window->y2 - window->y1 + 1 : height;
    const TextureWindow inverse_window{window->word, window->x1, static_cast<uint16_t>(window->y1 - first_row),
                                       window->x2, static_cast<uint16_t>(window->y2 - first_row)};
    const size_t bytes = static_cast<size_t>(copy_rows) * row_bytes;
    inverted = static_cast<uint8_t*>(texture_alloc(static_cast<uint32_t>(bytes), 1));
    if (!inverted) return fail(kTextureNoMemory);
    const uint8_t* source = image + static_cast<size_t>(first_row) * row_bytes;
    for (size_t i = 0; i < bytes; ++i) inverted[i] = static_cast<uint8_t>(~source[i]);
    rc = texture_label_window(inverted, width, copy_rows, 0, &inverse_window, &t.inverse_map, &t.inverse_components,
                              &t.inverse_count);
    texture_free(inverted);
    // Cleared at once, because a failure reported just below would otherwise release the block a
    // second time.
    inverted = nullptr;
    if (rc) return fail(rc);
    texture_shift_rects(t.inverse_components, &inverse_window, t.inverse_count);
    // The copies the filters work on come from the tracked allocator.
    t.filtered = static_cast<LabelRect*>(OCR_MALLOC((t.count + 1u) * sizeof(LabelRect)));
    // Components are numbered from 1, so each array holds count + 1 entries, and the sorts below
    // start at entry 1.
    t.inverse_filtered = static_cast<LabelRect*>(OCR_MALLOC((t.inverse_count + 1u) * sizeof(LabelRect)));
    if (!t.filtered || !t.inverse_filtered) return fail(kTextureNoMemory);
    std::memcpy(t.filtered, t.components, (t.count + 1u) * sizeof(LabelRect));
    std::memcpy(t.inverse_filtered, t.inverse_components, (t.inverse_count + 1u) * sizeof(LabelRect));
    t.filtered_count = t.count;
    t.inverse_filtered_count = t.inverse_count;
    if (vertical == 0) {
        std::qsort(t.filtered + 1, t.filtered_count, sizeof(LabelRect), order);
        std::qsort(t.inverse_filtered + 1, t.inverse_filtered_count, sizeof(LabelRect), order);
    }
    int bx1, by1, bx2, by2;
    // These bounds come from the full list of normal components, before filtering, and later steer
    // the filter of the inverse ones.
    texture_bounds(t.components, t.count, &bx1, &by1, &bx2, &by2);
    // The filter gets the addresses of list and count because it may replace both; the group steps
    // must therefore come after it and use the new count.
    if ((rc = texture_filter_components(&t.filtered, &t.filtered_count, short_side, vertical))) return fail(rc);
    // The groups: the empty ring sets into the caller's group record, the
    // pixel lists into the output.
    if ((rc = texture_groups_init(t.filtered_count, &rings))) return fail(rc);
    if ((rc = texture_groups_fill(x2 - x1 + 1, t.map, t.filtered, t.filtered_count, &t.groups))) return fail(rc);
    if ((rc = texture_filter_inverse_components(&t.inverse_filtered, &t.inverse_filtered_count, short_side, vertical,
                                                bx1, by1, bx2, by2)))
        return fail(rc);
    if ((rc = texture_groups_init(t.inverse_filtered_count, &inverse_rings))) return fail(rc);
    if ((rc = texture_groups_fill(x2 - x1 + 1, t.inverse_map, t.inverse_filtered, t.inverse_filtered_count,
                                  &t.inverse_groups)))
        return fail(rc);
    // A caller that asks for no ring sets gets none.
    if (group_record)
        *static_cast<RingSet**>(group_record) = rings;
    else
        free_ring_sets(rings, t.filtered_count);
    // The ring sets are handed over only after the last step that can fail, so on failure neither
    // group record is written.
    if (inverse_group_record)
        *static_cast<RingSet**>(inverse_group_record) = inverse_rings;
    else
        free_ring_sets(inverse_rings, t.inverse_filtered_count);
    *out = t;
    return 0;
}

}  // namespace grey_window_detail

// Here x1 and x2 serve only to give the window width for grouping; labelling takes its limits from
// the window record.
int maesyori_prepare_textures(const uint8_t* image, int width, int height, int row_bytes, const TextureWindow* window,
                              int short_side, int vertical, int x1, int, int x2, int, TexturePrepared* out,
                              void* group_record, void* inverse_group_record) {
    return grey_window_detail::PrepareTextures(image, width, height, row_bytes, window, short_side, vertical, x1, x2,
                                               texture_component_order, false, out, group_record,
                                               inverse_group_record);
}

// Taking x1 and x2 from the window itself keeps the grouping width in step with the labelled
// columns.
int figure_preprocess(const uint8_t* image, int width, int height, int row_bytes, const TextureWindow* window,
                      int short_side, int vertical, TexturePrepared* out, void* group_record,
                      void* inverse_group_record) {
    return grey_window_detail::PrepareTextures(image, width, height, row_bytes, window, short_side, vertical,
                                               window->x1, window->x2, component_rect_compare, true, out,
                                               group_record, inverse_group_record);
}
