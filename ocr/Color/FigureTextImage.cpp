#include "ocr/Color/FigureTextImage.h"

namespace figure_text_image_detail {

constexpr int kFigureTextNotBuilt = 14;

int NoFigureText(uint8_t** text, int32_t* measure) {
    if (text) *text = nullptr;
    if (measure) *measure = 0;
    return kFigureTextNotBuilt;
}

}  // namespace figure_text_image_detail

int figure_text_image(const uint8_t*, int, int, int, int, int, int, uint8_t** text, int, int32_t* measure) {
    return figure_text_image_detail::NoFigureText(text, measure);
}

int figure_text_image_hires(const uint8_t*, int, int, int, int, int, int, uint8_t** text, int, int32_t* measure) {
    return figure_text_image_detail::NoFigureText(text, measure);
}
