// The stages of the decision whose processing is not in this build yet:
// each does nothing and answers kStageNotBuilt, which its caller takes as
// the stage's failure (the decision then ends with that failure or, where
// the decision does not look at a stage's status, finds nothing there).
#include "plugins/OnxipDetectOrientation/decision/Stages.h"

namespace orient {

void init_line_box(TextLineBox* box) {
    *box = TextLineBox{};
    box->field[TextLineBox::kLeft] = box->field[TextLineBox::kTop] = 100001;
    box->field[TextLineBox::kRight] = box->field[TextLineBox::kBottom] = -1;
    box->field[TextLineBox::kIndex] = -1;
}

int32_t run_direction_trials(TextLineBox*, LineCrop**, const uint8_t*, int32_t, int32_t, int32_t, int32_t*, int32_t,
                             const OcrEngineBinding*, int32_t*, int32_t*, float*, int32_t*) {
    return kStageNotBuilt;
}
}  // namespace orient
