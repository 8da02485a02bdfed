#include "ocr/Color/FigureTextImage.h"

// The figure text extraction (FigureText.h) comes with the figure analysis;
// the build defines KORVANE_FIGURE_TEXT_EXTRACTION when it is in the tree,
// until then both entries answer "not supported".
#ifdef KORVANE_FIGURE_TEXT_EXTRACTION
#include "ocr/Color/FigureText.h"
#endif

namespace figure_text_image_detail {

constexpr int kFigureTextNotBuilt = 14;

[[maybe_unused]] int NoFigureText(uint8_t** text, int32_t* measure) {
    if (text) *text = nullptr;
    if (measure) *measure = 0;
    return kFigureTextNotBuilt;
}

}  // namespace figure_text_image_detail

int figure_text_image(const uint8_t* pixels, int width, int rows, int x1, int y1, int x2, int y2, uint8_t** text,
                      int resolution, int32_t* measure) {
#ifdef KORVANE_FIGURE_TEXT_EXTRACTION
    const FigureTextArgs args{pixels, width, rows, x1, y1, x2, y2, text, resolution, measure};
    return figure_text_lowres(&args);
#else
    (void)pixels, (void)width, (void)rows, (void)x1, (void)y1, (void)x2, (void)y2, (void)resolution;
    return figure_text_image_detail::NoFigureText(text, measure);
#endif
}

int figure_text_image_hires(const uint8_t* pixels, int width, int rows, int x1, int y1, int x2, int y2,
                            uint8_t** text, int resolution, int32_t* measure) {
#ifdef KORVANE_FIGURE_TEXT_EXTRACTION
    return figure_text_highres(pixels, width, rows, x1, y1, x2, y2, text, resolution, measure);
#else
    (void)pixels, (void)width, (void)rows, (void)x1, (void)y1, (void)x2, (void)y2, (void)resolution;
    return figure_text_image_detail::NoFigureText(text, measure);
#endif
}
