#include "ocr/Color/FigureContours.h"

int remove_figure_contours(const uint8_t*, int, int, const uint8_t*, LabelRect*, uint16_t, int, double, double,
                           double, uint8_t** out_mask, LabelRect** out_rects, uint16_t* out_count) {
    *out_mask = nullptr;
    *out_rects = nullptr;
    *out_count = 0;
    return 14;
}
