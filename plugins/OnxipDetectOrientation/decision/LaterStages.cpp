// The reset of a line box before verification.
#include "plugins/OnxipDetectOrientation/decision/Stages.h"

namespace orient {

void init_line_box(TextLineBox* box) {
    *box = TextLineBox{};
    box->field[TextLineBox::kLeft] = box->field[TextLineBox::kTop] = 100001;
    box->field[TextLineBox::kRight] = box->field[TextLineBox::kBottom] = -1;
    box->field[TextLineBox::kIndex] = -1;
}

}  // namespace orient
