/*
 * Builds a cleaned 1-bit edge image and its component boxes from a grey page. Smoothing (flag
 * 0x10) and edge detection run on the calling thread or split by rows between it and workers, who
 * wait at a mutex until the number of participants is fixed; each stage joins them before the next
 * begins. Both ways meet at the edge image, which one shared function thresholds, labels and
 * cleans. The plain form uses no workers for its edges and can clear border lines and label again.
 * The pair forms process two inputs, add the second's small components to the first and relabel.
 */
#include "ocr/Color/StrokeEdge.h"

#include "ocr/Color/ComponentClean.h"
#include "ocr/Color/EdgeOperators.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/Profiler.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/WorkerThreads.h"
#include "ocr/base/tools/Label.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

int gate_error(int rc) { return rc == 12 ? 1 : 14; }

// Passes the start gate: the caller holds it while it writes the count.
int pass_gate(StrokeEdgeTask* task) {
    // A null gate marks the caller's own part, which has nothing to wait for. A worker only needs
    // to get through once, so it releases the mutex at once and the others can follow.
    if (!task->gate) return 0;
    if (int rc = dyn_pthread_mutex_lock(task->gate)) return gate_error(rc);
    if (int rc = dyn_pthread_mutex_unlock(task->gate)) return gate_error(rc);
    return 0;
}

// The int result travels inside the pointer value, so nothing has to be allocated for it;
// run_stage converts it back after the join.
void* median_body(void* arg) { return reinterpret_cast<void*>(static_cast<intptr_t>(median_cross_rows(static_cast<StrokeEdgeTask*>(arg)))); }
void* sobel_body(void* arg) { return reinterpret_cast<void*>(static_cast<intptr_t>(sobel_rows(static_cast<StrokeEdgeTask*>(arg)))); }

uint32_t running_workers() {
    global_lock_threads();
    const uint32_t n = worker_thread_count;
    global_unlock_threads();
    return n;
}

// One row-split stage over n participants: up to n - 1 workers within the
// engine's budget, then the caller's own part, then the joins.
int run_stage(StrokeEdgeTask* tasks, DynThreadId* handles, int n, int requested, void* (*body)(void*),
              DynMutex* gate) {
    // Taken before the first worker starts: the participant count is known only after the last
    // creation attempt, and workers must not read it earlier.
    if (int rc = dyn_pthread_mutex_lock(gate)) return gate_error(rc);
    int created = 0;
    global_lock_threads();
    for (int attempt = 0; attempt < n - 1; ++attempt) {
        // The counter also includes workers started elsewhere, so it is checked before each
        // creation: with 4 requested and 1 already running, at most 2 are started here. A failed
        // creation uses up an attempt but leaves its slot for the next one.
        if (static_cast<int64_t>(worker_thread_count) >= requested - 1) break;
        tasks[created].index = created;
        if (dyn_pthread_create(&handles[created], nullptr, body, &tasks[created]) == 0) {
            ++worker_thread_count;
            ++created;
        }
    }
    global_unlock_threads();
    // The caller takes the slot after the last worker, which is free even if a creation failed
    // there.
    StrokeEdgeTask& own = tasks[created];
    own.index = created;
    own.gate = nullptr;
    // Rows are divided among the participants that really exist, so a failed creation leaves no
    // rows undone.
    for (int i = 0; i <= created; ++i) tasks[i].count = created + 1;
    int result = 0;
    if (int rc = dyn_pthread_mutex_unlock(gate)) result = gate_error(rc);
    const int own_rc = body == median_body ? median_cross_rows(&own) : sobel_rows(&own);
    if (!result) result = own_rc;
    // Every worker is joined even after an error, because they use the task records and the gate
    // that threaded_edges releases later. The first error found is the one returned.
    for (int i = 0; i < created; ++i) {
        void* value = nullptr;
        int part = dyn_pthread_join(handles[i], &value) == 0 ? static_cast<int>(reinterpret_cast<intptr_t>(value)) : 14;
        global_lock_threads();
        --worker_thread_count;
        global_unlock_threads();
        if (!result) result = part;
    }
    return result;
}

// The median and edge stages over worker threads; the edge image in *edge.
int threaded_edges(const uint8_t* grey, int width, int height, uint32_t flags, int n, int requested, uint8_t** edge) {
    profile_begin("EdgeImageOutThread");
    const size_t pixels = static_cast<size_t>(width) * height;
    auto* tasks = static_cast<StrokeEdgeTask*>(OCR_CALLOC(n, sizeof(StrokeEdgeTask)));
    auto* handles = static_cast<DynThreadId*>(OCR_CALLOC(n, sizeof(DynThreadId)));
    auto* results = static_cast<int*>(OCR_CALLOC(n, sizeof(int)));
    DynMutex gate{};
    bool gate_made = false;
    uint8_t* median = nullptr;
    int rc = 0;
    if (!tasks || !handles || !results) rc = 1;
    if (!rc) {
        if (int g = dyn_pthread_mutex_init(&gate, nullptr))
            rc = gate_error(g);
        else
            gate_made = true;
    }
    // The records are refilled before each stage, as run_stage changes their index and count and
    // clears one gate pointer.
    auto fill = [&](uint8_t* median_out, uint8_t* edge_out, const uint8_t* source) {
        for (int i = 0; i < n; ++i) tasks[i] = {source, width, height, median_out, edge_out, flags, 0, 0, &gate};
    };
    if (!rc && (flags & 0x10)) {
        median = static_cast<uint8_t*>(OCR_CALLOC(pixels ? pixels : 1, 1));
        if (!median) {
            rc = 1;
        } else {
            profile_begin("SmoothingMedianThread");
            fill(median, nullptr, grey);
            rc = run_stage(tasks, handles, n, requested, median_body, &gate);
            profile_end("SmoothingMedianThread");
        }
    }
    if (!rc) {
        *edge = static_cast<uint8_t*>(OCR_CALLOC(pixels ? pixels : 1, 1));
        if (!*edge) {
            rc = 1;
        } else {
            profile_begin("SobelvThread");
            // The median stage has joined its workers by now, so the smoothed image is complete
            // before any edge row reads it.
            fill(nullptr, *edge, median ? median : grey);
            rc = run_stage(tasks, handles, n, requested, sobel_body, &gate);
            profile_end("SobelvThread");
        }
    }
    OCR_FREE(median);
    if (gate_made) dyn_pthread_mutex_destroy(&gate);
    OCR_FREE(tasks);
    OCR_FREE(handles);
    OCR_FREE(results);
    if (rc) {
        OCR_FREE(*edge);
        *edge = nullptr;
    }
    profile_end("EdgeImageOutThread");
    return rc;
}

int single_edges(const uint8_t* grey, int width, int height, uint32_t flags, uint8_t** edge) {
    profile_begin("EdgeImageOut_Single");
    uint8_t* smooth = nullptr;
    int rc = 0;
    if ((flags & 0x10) && median_cross5(grey, width, height, &smooth)) rc = 1;
    int word = 0;
    if (!rc) rc = edge_operator_for_flags(flags)(smooth ? smooth : grey, width, height, edge, &word);
    OCR_FREE(smooth);
    profile_end("EdgeImageOut_Single");
    return rc;
}

int label_whole(const uint8_t* image, int width, int height, LabelRect** rects, uint16_t* count) {
    *rects = nullptr;
    *count = 0;
    if (width <= 0 || height <= 0) return 0;
    const LabelWindow window{0, 0, static_cast<uint16_t>(width - 1), static_cast<uint16_t>(height - 1)};
    const int rc = clabel_label_window_keep_dots(rects, count, image, width, height, (width + 7) / 8, nullptr,
                                                 nullptr, &window);
    // Code 8 with no components is turned into success, so callers see an empty list rather than
    // an error.
    return rc == 8 && *count == 0 ? 0 : rc;
}

// Binarises the edge image at t (freeing it), labels and cleans: the cleaned
// image and kept components.
int finish(const uint8_t* grey, int width, int height, uint8_t* edge, int t, uint8_t** image, LabelRect** rects,
           uint16_t* count) {
    uint8_t* mask = nullptr;
    const int rc_mask = binarize_at_least(edge, width, height, t, &mask);
    OCR_FREE(edge);
    if (rc_mask) return rc_mask;
    LabelRect* labels = nullptr;
    uint16_t n = 0;
    if (int rc = label_whole(mask, width, height, &labels, &n)) {
        OCR_FREE(mask);
        return rc;
    }
    const int rc = remove_small_labels(grey, mask, width, height, labels, n, 20, 50, image, rects, count, 1);
    OCR_FREE(labels);
    OCR_FREE(mask);
    return rc;
}

}  // namespace

// Without flag 0x20 anything below 100 becomes 100. With it, 55 gives 55 + 4 = 59, the fraction of
// 4.5 being cut.
int stroke_edge_threshold(int t, uint32_t flags) {
    if (t >= 100) return t;
    return (flags & 0x20) ? t + static_cast<int>((100 - t) * 0.1) : 100;
}

// The result does not rise steadily with t: 59 gives 60, 79 gives 89, 80 gives 50, 119 gives 89
// and 120 gives 100.
int stroke_edge_plain_threshold(int t) { return t < 60 ? 60 : (t < 80 ? t + 10 : (t < 120 ? t - 30 : t - 20)); }

int median_cross_rows(StrokeEdgeTask* task) {
    // The count is written after the thread has started, so it may be read only past the gate.
    if (int rc = pass_gate(task)) return rc;
    char name[48];
    std::snprintf(name, sizeof name, "SmoothingMedianThread_Th%d", task->index);
    profile_begin(name);
    profile_begin("SmoothingMedian_Sub");
    median_cross5_rows(task->source, task->width, task->height, task->median, task->index, task->count);
    profile_end("SmoothingMedian_Sub");
    profile_end(name);
    return 0;
}

int sobel_rows(StrokeEdgeTask* task) {
    if (int rc = pass_gate(task)) return rc;
    char name[48];
    std::snprintf(name, sizeof name, "SobelvThread_Th%d", task->index);
    profile_begin(name);
    profile_begin("SobelvThread_Sub");
    const int rc = edge_rows_operator_for_flags(task->flags)(task->source, task->width, task->height, task->edge,
                                                             task->index, task->count);
    profile_end("SobelvThread_Sub");
    profile_end(name);
    return rc;
}

int stroke_edge_image(const uint8_t* grey, int width, int height, uint8_t** image, LabelRect** rects,
                      uint16_t* count, uint32_t flags, int threads) {
    *image = nullptr;
    *rects = nullptr;
    *count = 0;
    // With 4 threads requested and 3 workers running, n is 1 and the single path is taken. The
    // number is only a snapshot, since other callers may start workers meanwhile; run_stage checks
    // the budget again under the lock.
    int n = threads - static_cast<int>(running_workers());
    if (n < 1) n = 1;
    uint8_t* edge = nullptr;
    int rc = n > 1 && dyn_pthread_available() ? threaded_edges(grey, width, height, flags, n, threads, &edge)
                                              : single_edges(grey, width, height, flags, &edge);
    if (rc) return rc;
    const int t = stroke_edge_threshold(otsu_threshold_image(edge, width, height, nullptr, nullptr), flags);
    return finish(grey, width, height, edge, t, image, rects, count);
}

int stroke_edge_image_plain(const uint8_t* grey, int width, int height, uint8_t** image, LabelRect** rects,
                            uint16_t* count, uint32_t flags, int border_cleanup) {
    *image = nullptr;
    *rects = nullptr;
    *count = 0;
    uint8_t* smooth = nullptr;
    if ((flags & 0x10) && median_cross5(grey, width, height, &smooth)) return 1;
    uint8_t* edge = nullptr;
    int word = 0;
    const int rc = edge_operator_for_flags(flags)(smooth ? smooth : grey, width, height, &edge, &word);
    OCR_FREE(smooth);
    if (rc) return rc;
    const int t = stroke_edge_plain_threshold(otsu_threshold_image(edge, width, height, nullptr, nullptr));
    if (int rc2 = finish(grey, width, height, edge, t, image, rects, count)) return rc2;
    if (!border_cleanup || *count == 0) return 0;
    bool cleared = false;
    for (int i = 0; i < *count; ++i) {
        const LabelRect& r = (*rects)[i];
        // The limit is strict: at a width of 1000, a box 751 wide triggers the cleanup and one of
        // 750 does not. Several large components repeat the call without further effect, since
        // cleared lines count 0 and the others can only have lost pixels.
        if (r.x2 - r.x1 + 1 > 0.75 * width || r.y2 - r.y1 + 1 > 0.75 * height) {
            clear_border_lines(*image, width, height);
            cleared = true;
        }
    }
    if (!cleared) return 0;
    // The list describes the components before the lines were cleared, so it is rebuilt from the
    // changed image.
    OCR_FREE(*rects);
    *rects = nullptr;
    *count = 0;
    LabelRect* labels = nullptr;
    uint16_t n = 0;
    if (int rc3 = label_whole(*image, width, height, &labels, &n)) {
        OCR_FREE(*image);
        *image = nullptr;
        return rc3;
    }
    uint8_t* cleaned = nullptr;
    const int rc4 = remove_small_labels(grey, *image, width, height, labels, n, 20, 50, &cleaned, rects, count, 1);
    OCR_FREE(labels);
    // The old image is the input of the removal above, so it can be freed only now.
    OCR_FREE(*image);
    *image = cleaned;
    return rc4;
}

int stroke_edge_merge(uint16_t second_count, const LabelRect* second_rects, int width, int height, uint8_t* first,
                      const uint8_t* second, LabelRect** rects, uint16_t* count) {
    const int row_bytes = (width + 7) / 8;
    for (int i = 0; i < second_count; ++i) {
        const LabelRect& r = second_rects[i];
        // These are differences of inclusive corners, so a component of exactly 100 x 100 pixels
        // still passes and one 101 wide is skipped.
        if (!(r.x2 - r.x1 < 100 && r.y2 - r.y1 < 100 && r.y2 >= r.y1)) continue;
        for (int y = r.y1; y <= r.y2; ++y)
            for (int x = r.x1; x <= r.x2; ++x) {
                const int64_t at = static_cast<int64_t>(y) * row_bytes + (x >> 3);
                // This copies whatever the second image has set inside the box, including parts of
                // other components that reach into it. One byte offset serves both images, so they
                // must have the same width and row layout.
                first[at] |= static_cast<uint8_t>(second[at] & (0x80 >> (x & 7)));
            }
    }
    // The added pixels can join or extend components of the first image, so its earlier boxes no
    // longer hold and it is labelled afresh.
    return label_whole(first, width, height, rects, count);
}

namespace {

int pair_of(int (*one)(const uint8_t*, int, int, uint8_t**, LabelRect**, uint16_t*, uint32_t, int),
            const uint8_t* first, const uint8_t* second, int width, int height, uint8_t** image, LabelRect** rects,
            uint16_t* count, uint32_t first_flags, uint32_t second_flags, int extra) {
    *image = nullptr;
    *rects = nullptr;
    *count = 0;
    uint8_t *img1 = nullptr, *img2 = nullptr;
    LabelRect *r1 = nullptr, *r2 = nullptr;
    uint16_t n1 = 0, n2 = 0;
    int rc = one(first, width, height, &img1, &r1, &n1, first_flags, extra);
    if (!rc) rc = one(second, width, height, &img2, &r2, &n2, second_flags, extra);
    if (!rc) rc = stroke_edge_merge(n2, r2, width, height, img1, img2, rects, count);
    OCR_FREE(r1);
    OCR_FREE(r2);
    OCR_FREE(img2);
    // On failure nothing is handed out: the first image, already partly merged perhaps, is freed
    // with any list.
    if (rc) {
        OCR_FREE(img1);
        OCR_FREE(*rects);
        *rects = nullptr;
        *count = 0;
        return rc;
    }
    *image = img1;
    return 0;
}

}  // namespace

// The second image is processed with bit 0x04 removed and 0x08 added: flags 0x14 become 0x18.
int stroke_edge_pair(const uint8_t* first, const uint8_t* second, int width, int height, uint8_t** image,
                     LabelRect** rects, uint16_t* count, uint32_t flags, int threads) {
    return pair_of(stroke_edge_image, first, second, width, height, image, rects, count, flags,
                   (flags & ~0x04u) | 0x08u, threads);
}

// Unlike the threaded pair, bit 0x04 stays for the second image: flags 0x14 become 0x1C.
int stroke_edge_pair_plain(const uint8_t* first, const uint8_t* second, int width, int height, uint8_t** image,
                           LabelRect** rects, uint16_t* count, uint32_t flags, int border_cleanup) {
    return pair_of(stroke_edge_image_plain, first, second, width, height, image, rects, count, flags, flags | 0x08u,
                   border_cleanup);
}

void clear_border_lines(uint8_t* image, int width, int height) {
    const int row_bytes = (width + 7) / 8;
    auto bit = [&](int x, int y) { return (image[static_cast<int64_t>(y) * row_bytes + (x >> 3)] >> (7 - (x & 7))) & 1; };
    auto row_count = [&](int y) {
        int n = 0;
        for (int x = 0; x < width; ++x) n += bit(x, y);
        return n;
    };
    auto col_count = [&](int x) {
        int n = 0;
        for (int y = 0; y < height; ++y) n += bit(x, y);
        return n;
    };
    // All counts are taken before anything is cleared. Otherwise clearing a row would lower the
    // column counts, and the outcome would depend on the order of the sides.
    int top[5] = {}, bottom[5] = {}, left[5] = {}, right[5] = {};
    bool has_top[5] = {}, has_bottom[5] = {}, has_left[5] = {}, has_right[5] = {};
    for (int l = 0; l < 5; ++l) {
        // The top band stops before the last row and the bottom band before row 0. At height 3
        // they cover rows 0 and 1, and rows 2 and 1; an image of one row has neither.
        if (l < height - 1) top[l] = row_count(l), has_top[l] = true;
        if (height - 1 - l >= 1) bottom[l] = row_count(height - 1 - l), has_bottom[l] = true;
        if (l < width - 1) left[l] = col_count(l), has_left[l] = true;
        if (width - 1 - l >= 1) right[l] = col_count(width - 1 - l), has_right[l] = true;
    }
    auto clear_row = [&](int y) { std::memset(image + static_cast<int64_t>(y) * row_bytes, 0, row_bytes); };
    auto clear_col = [&](int x) {
        for (int y = 0; y < height; ++y)
            image[static_cast<int64_t>(y) * row_bytes + (x >> 3)] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
    };
    for (int l = 0; l < 5; ++l) {
        // Exactly half is not enough: at width 200 a row with 100 set pixels stays and one with
        // 101 is cleared.
        if (has_top[l] && top[l] > 0.5 * width) clear_row(l);
        if (has_bottom[l] && bottom[l] > 0.5 * width) clear_row(height - 1 - l);
        if (has_left[l] && left[l] > 0.5 * height) clear_col(l);
        if (has_right[l] && right[l] > 0.5 * height) clear_col(width - 1 - l);
    }
}
