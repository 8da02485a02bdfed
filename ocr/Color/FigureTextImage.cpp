/*
 * Adapts two flat-argument entries to the figure text extraction, passing its return code and
 * outputs through untouched.
 */
#include "ocr/Color/FigureTextImage.h"

#include "ocr/Color/FigureText.h"

int figure_text_image(const uint8_t* pixels, int width, int rows, int x1, int y1, int x2, int y2, uint8_t** text,
                      int resolution, int32_t* measure) {
    // The record lives on this frame, so it is valid only during the call.
    const FigureTextArgs args{pixels, width, rows, x1, y1, x2, y2, text, resolution, measure};
    return figure_text_lowres(&args);
}

int figure_text_image_hires(const uint8_t* pixels, int width, int rows, int x1, int y1, int x2, int y2,
                            uint8_t** text, int resolution, int32_t* measure) {
    return figure_text_highres(pixels, width, rows, x1, y1, x2, y2, text, resolution, measure);
}
