#include "ocr/RecognizeDocument/ColorFrame.h"

bool color_frame_line_pieces(const ColorBoundaryGroups*, const DocRuledLine*, const BoundaryPiece** pieces,
                             uint32_t* count) {
    *pieces = nullptr;
    *count = 0;
    return false;
}
