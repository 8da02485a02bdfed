// The page and line stages as the decision calls them: each hands the
// decision's records to the stage's own form in lines/.
#include "plugins/OnxipDetectOrientation/decision/Stages.h"
#include "plugins/OnxipDetectOrientation/lines/LineStages.h"

#include <new>

namespace orient {

// Turns a reduced black-and-white page into text lines and scored line crops, step by step, for
// one pass of the decision. Labels, boxes and noise verdicts build up in one ComponentLabels
// record, so labelling must come first, then the boxes, then the filter; line extraction,
// verification and selection follow, and the crop functions work on the selected lines. The layout
// vote stands apart and reads the lines of both passes. Where a function catches std::bad_alloc,
// it turns it into a return value, so its caller sees a code and not an exception.
int32_t label_components(const PassPages& pages, ComponentLabels* labels) {
    labels->count = 0;
    try {
        // The labelling writes every label: a buffer of the page's size is
        // used as it is.
        labels->labels.resize(static_cast<size_t>(pages.rw) * static_cast<size_t>(pages.rh));
    } catch (const std::bad_alloc&) {
        labels->labels.clear();
        return lines::kNoMemory;
    }
    // A count of 0 is also what a page without ink gives, so running out of memory is reported
    // through its own flag.
    bool outOfMemory = false;
    labels->count = lines::label_components(pages.rw, pages.rh, pages.bw, labels->labels.data(), &labels->pixels,
                                            &outOfMemory, &labels->table);
    return outOfMemory ? lines::kNoMemory : 0;
}

// Needs the count left by label_components. Label n has its four values from index (n - 1) * 4, so
// label 3 occupies 8 to 11.
int32_t label_boxes(const PassPages& pages, ComponentLabels* labels) {
    try {
        labels->boxes.assign(static_cast<size_t>(labels->count) * 4, 0);
    } catch (const std::bad_alloc&) {
        labels->boxes.clear();
        // Count goes to 0 with the boxes, so it never promises boxes that are not there.
        labels->count = 0;
        return lines::kNoMemory;
    }
    lines::label_boxes(labels->count, pages.rh, pages.rw, labels->labels.data(), labels->boxes.data());
    return 0;
}

int32_t filter_noise_components(PassPages& pages, ComponentLabels* labels) {
    return lines::filter_noise_components(pages.bw, pages.rw, pages.rh, labels);
}

int32_t extract_text_lines(int32_t rh, int32_t count, int32_t rw, const ComponentBox* boxes,
                           const ComponentLabels& labels, PassPages&, PageDirectionResult* result, PassLines* out) {
    int32_t direction = -1;
    int32_t rc;
    try {
        // The stage gets a copy it may mark, and the caller's array stays unchanged.
        std::vector<ComponentBox> components(boxes, boxes + count);
        rc = lines::extract_text_lines(components.data(), count, labels.labels.data(), rw, rh, &out->horizontal,
                                       &out->vertical, &direction);
    } catch (const std::bad_alloc&) {
        rc = lines::kNoMemory;
    }
    // Written on failure too; it is -1 when the copy above could not be made.
    result->writing_direction = direction;
    return rc;
}

int32_t verify_text_lines(const PassPages& pages, const std::vector<TextLineBox>& lines, int32_t kind,
                          std::vector<TextLineBox>* verified) {
    int32_t written = 0;
    // The stage writes through a bare pointer and is not told the capacity, so the caller must
    // size the list to at least the number of input lines.
    if (verified->size() < lines.size()) return lines::kNoMemory;
    const int32_t rc = lines::verify_text_lines(pages.bw, pages.rw, pages.rh, lines.data(),
                                                static_cast<int32_t>(lines.size()), verified->data(), &written, kind);
    // Cuts off the unused tail: with 10 lines in and 7 written, 7 remain.
    verified->resize(static_cast<size_t>(written));
    return rc;
}

int32_t select_candidate_lines(const PassPages& pages, const PassLines& verified, int32_t writingDirection,
                               std::vector<TextLineBox>* horizontal, std::vector<TextLineBox>* vertical) {
    horizontal->clear();
    vertical->clear();
    try {
        PassLines boxes = verified;  // sorted and marked by the selection
        std::vector<int32_t> hi, vi;
        const int32_t rc = lines::select_candidate_lines(
            boxes.horizontal.data(), static_cast<int32_t>(boxes.horizontal.size()), boxes.vertical.data(),
            static_cast<int32_t>(boxes.vertical.size()), pages.bw_rows.data(), pages.grey_rows.data(), pages.rw,
            pages.rh, pages.factor, writingDirection, &hi, &vi);
        // The indices refer to the copy as the selection reordered it, so they must not be applied
        // to verified. The lists are filled whatever rc is.
        for (int32_t i : hi) horizontal->push_back(boxes.horizontal[static_cast<size_t>(i)]);
        for (int32_t i : vi) vertical->push_back(boxes.vertical[static_cast<size_t>(i)]);
        return rc;
    } catch (const std::bad_alloc&) {
        horizontal->clear();
        vertical->clear();
        return lines::kNoMemory;
    }
}

int32_t crop_text_line(const PassPages& pages, const TextLineBox& candidate, int32_t listLength, LineCrop* crop) {
    return lines::crop_text_line(pages, candidate, crop, listLength);
}

int32_t crop_text_line_inverted(const PassPages& pages, const TextLineBox& candidate, LineCrop* crop) {
    return lines::crop_text_line_inverted(pages, candidate, crop);
}

int32_t has_split_gap(const uint8_t* image, int32_t width, int32_t, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    try {
        // Rows are looked up by absolute y and y1 is inclusive: for y1 = 39 the table has 40
        // entries.
        std::vector<const uint8_t*> rows(static_cast<size_t>(y1) + 1);
        for (int32_t y = 0; y <= y1; ++y) rows[static_cast<size_t>(y)] = image + static_cast<size_t>(y) * static_cast<size_t>(width);
        return lines::has_split_gap(rows.data(), x0, y0, x1, y1);
    } catch (const std::bad_alloc&) {
        return 0;  // no memory for the profile: no gap found
    }
}

float measure_stroke_band(const LineCrop& crop, float score) {
    // An empty crop skips the measurement and keeps the score it came with.
    float value = score;
    if (crop.binary && crop.width > 0 && crop.height > 0)
        lines::measure_stroke_band(crop.width, crop.binary, crop.height, crop.scale, &value);
    return value;
}

int32_t vote_layout_direction(const PassLines& first, const PassLines& second, int32_t* direction) {
    try {
        PassLines a = first, b = second;
        return lines::vote_layout_direction(a.horizontal, a.vertical, b.horizontal, b.vertical, direction);
    } catch (const std::bad_alloc&) {
        return lines::kNoMemory;
    }
}

}  // namespace orient
