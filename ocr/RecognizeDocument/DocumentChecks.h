// The checks of the document flows' input records, shared by every flow
// that takes a DocumentImage and DocumentOptions, and the reduction of a
// rectangle to a smaller copy of the image.
#pragma once

#include <cstdint>

struct DocumentImage;
struct DocumentOptions;
struct OcrBox;

// 0; 8 for a bitmap that is not valid or a resolution not above 0 (also a
// null record); 9 for a region or exclusion outside the bitmap or the region
// (a right or bottom edge equal to the width or height passes).
uint32_t check_document_image(const DocumentImage* image);
// 0; 11 no dictionary bit (0x70000) in the categories; 12 no category bit
// (0x8FFFF); 10 a direction other than 0, 1, 2, 4, 5; 14 a colour limit
// below the palette count, a negative limit, or no step flag 0x1, 0x2, 0x4
// (also a null record).
uint32_t check_document_options(const DocumentOptions* options);
// Brings the region of a checked image (whose right and bottom edges may
// lie on the bitmap's width and height) onto the bitmap's last column and
// row, and the count exclusions into that region (those wholly past the
// bitmap are dropped, the rest move up). The exclusions kept, or -1 when
// nothing of the region lies inside the bitmap.
int clamp_document_region(DocumentImage* image, OcrBox* exclusions, int count);
// The rectangle of a width x height image on the copy reduced by factor:
// corners rounded outwards, clamped into the reduced image.
void scale_rect_down(int width, int factor, OcrBox* rect, int height);
