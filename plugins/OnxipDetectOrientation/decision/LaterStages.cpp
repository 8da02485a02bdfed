// The stages of the decision whose processing is not in this build yet:
// each does nothing and answers kStageNotBuilt, which its caller takes as
// the stage's failure (the decision then ends with that failure or, where
// the decision does not look at a stage's status, finds nothing there).
#include "plugins/OnxipDetectOrientation/decision/Stages.h"

namespace orient {

int32_t label_components(const PassPages&, ComponentLabels*) { return kStageNotBuilt; }
int32_t label_boxes(const PassPages&, ComponentLabels*) { return kStageNotBuilt; }
int32_t filter_noise_components(PassPages&, ComponentLabels*) { return kStageNotBuilt; }
int32_t extract_text_lines(int32_t, int32_t, int32_t, const ComponentBox*, const ComponentLabels&, PassPages&,
                           PageDirectionResult*, PassLines*) {
    return kStageNotBuilt;
}

void init_line_box(TextLineBox* box) {
    *box = TextLineBox{};
    box->field[TextLineBox::kLeft] = box->field[TextLineBox::kTop] = 100001;
    box->field[TextLineBox::kRight] = box->field[TextLineBox::kBottom] = -1;
    box->field[TextLineBox::kIndex] = -1;
}

int32_t verify_text_lines(const PassPages&, const std::vector<TextLineBox>&, int32_t, std::vector<TextLineBox>*) {
    return kStageNotBuilt;
}
int32_t select_candidate_lines(const PassPages&, const PassLines&, int32_t, std::vector<TextLineBox>*,
                               std::vector<TextLineBox>*) {
    return kStageNotBuilt;
}
int32_t score_candidate_lines(const TextCascadeModel*, std::vector<TextLineBox>*, const uint8_t*, int32_t, int32_t,
                              int32_t) {
    return kStageNotBuilt;
}
int32_t crop_text_line(const PassPages&, const TextLineBox&, int32_t, LineCrop* crop) {
    crop->score = 0;
    return 0;  // rejected
}
int32_t crop_text_line_inverted(const PassPages&, const TextLineBox&, LineCrop* crop) {
    crop->score = 0;
    return 0;
}
int32_t has_split_gap(const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 1; }
float measure_stroke_band(const LineCrop&, float) { return 0; }
int32_t vote_line_classes(LineDirectionModel*, const uint8_t*, int32_t, int32_t, TextLineBox*, LineCrop**, int32_t,
                          int32_t, int32_t, int32_t* lineClass, int32_t*) {
    *lineClass = -1;
    return kStageNotBuilt;
}
int32_t run_direction_trials(TextLineBox*, LineCrop**, const uint8_t*, int32_t, int32_t, int32_t, int32_t*, int32_t,
                             const OcrEngineBinding*, int32_t*, int32_t*, float*, int32_t*) {
    return kStageNotBuilt;
}
int32_t vote_layout_direction(const PassLines&, const PassLines&, int32_t*) { return kStageNotBuilt; }

}  // namespace orient
