// The stages the page direction decision calls, in the order it calls them,
// and the table through which it calls them (so that a test can run the
// decision's own order and rules over scripted stages).
#pragma once

#include "plugins/OnxipDetectOrientation/decision/LineRecords.h"

#include <cstdint>

namespace orient {

struct TextCascadeModel;
struct LineDirectionModel;
struct OcrEngineBinding;

// Labels the 8-connected ink components of the page into labels (0, or a
// failure status).
int32_t label_components(const PassPages& pages, ComponentLabels* labels);
// Fills each label's box.
int32_t label_boxes(const PassPages& pages, ComponentLabels* labels);
// Judges and erases noise components on the black-and-white page: 0, or a
// failure status.
int32_t filter_noise_components(PassPages& pages, ComponentLabels* labels);
// Finds the horizontal and vertical text lines and the writing direction.
int32_t extract_text_lines(int32_t rh, int32_t count, int32_t rw, const ComponentBox* boxes,
                           const ComponentLabels& labels, PassPages& pages, PageDirectionResult* result,
                           PassLines* lines);
// Resets a box before verification.
void init_line_box(TextLineBox* box);
// Verifies the lines of one kind (0 horizontal, 1 vertical) into boxes.
int32_t verify_text_lines(const PassPages& pages, const std::vector<TextLineBox>& lines, int32_t kind,
                          std::vector<TextLineBox>* verified);
// Chooses up to 25 candidate lines of both kinds.
int32_t select_candidate_lines(const PassPages& pages, const PassLines& verified, int32_t writingDirection,
                               std::vector<TextLineBox>* horizontal, std::vector<TextLineBox>* vertical);
// Scores candidates of one direction (0 horizontal, 1 vertical) with the
// cascade (fields 22 to 25).
int32_t score_candidate_lines(const TextCascadeModel* cascade, std::vector<TextLineBox>* candidates,
                              const uint8_t* page, int32_t width, int32_t height, int32_t factor, int32_t direction);
// Cuts a candidate out of the page: similarity class 1..3, 0 rejected.
int32_t crop_text_line(const PassPages& pages, const TextLineBox& candidate, int32_t listLength, LineCrop* crop);
int32_t crop_text_line_inverted(const PassPages& pages, const TextLineBox& candidate, LineCrop* crop);
// 1 when the crop's image has a gap that splits the line, else 0.
int32_t has_split_gap(const uint8_t* image, int32_t width, int32_t height, int32_t x0, int32_t y0, int32_t x1,
                      int32_t y1);
// The candidate's score after its stroke-band test.
float measure_stroke_band(const LineCrop& crop, float score);
// The class found most often among the candidates, and for a special
// class its direction.
int32_t vote_line_classes(LineDirectionModel* model, const uint8_t* packed, int32_t width, int32_t height,
                          TextLineBox* candidates, LineCrop** crops, int32_t count, int32_t factor, int32_t k,
                          int32_t* lineClass, int32_t* direction);
// Recognises candidates in their turned views: direction, confidence,
// difference rate and number of trials (what it cannot decide it leaves).
int32_t run_direction_trials(TextLineBox* candidates, LineCrop** crops, const uint8_t* page, int32_t width,
                             int32_t factor, int32_t count, int32_t* m, int32_t lineClass,
                             const OcrEngineBinding* engine, int32_t* direction, int32_t* confidence, float* diffRate,
                             int32_t* trials);
// The direction from the page's layout alone: 0, or a failure status.
int32_t vote_layout_direction(const PassLines& first, const PassLines& second, int32_t* direction);

// The stages as the decision calls them.
struct PageDirectionStages {
    decltype(&label_components) label = label_components;
    decltype(&label_boxes) boxes = label_boxes;
    decltype(&filter_noise_components) filter = filter_noise_components;
    decltype(&extract_text_lines) extract = extract_text_lines;
    decltype(&verify_text_lines) verify = verify_text_lines;
    decltype(&select_candidate_lines) select = select_candidate_lines;
    decltype(&score_candidate_lines) score = score_candidate_lines;
    decltype(&crop_text_line) crop = crop_text_line;
    decltype(&crop_text_line_inverted) crop_inverted = crop_text_line_inverted;
    decltype(&has_split_gap) split_gap = has_split_gap;
    decltype(&measure_stroke_band) stroke_band = measure_stroke_band;
    decltype(&vote_line_classes) vote_classes = vote_line_classes;
    decltype(&run_direction_trials) trials = run_direction_trials;
    decltype(&vote_layout_direction) layout = vote_layout_direction;
};

}  // namespace orient
