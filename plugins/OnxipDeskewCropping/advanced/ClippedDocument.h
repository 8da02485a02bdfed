// A document that runs past the scanned window (a sheet longer or wider
// than the window, or turned so far that its corners leave it): its sides
// are partly or wholly outside the image, so line voting finds no four
// sides. The sides that lie inside the image are fitted to the edge points
// found from the image's borders inward; the skew comes from them; a side
// outside the image is bounded by the last part of the document the image
// holds. The crop then keeps everything of the document that was scanned.
#pragma once

#include "plugins/OnxipDeskewCropping/advanced/AdvancedTypes.h"

namespace advanced {

// Finds a document (brighter than the dark backing) that touches the
// image's border. True with the crop rectangle (side order left, bottom,
// right, top, line coordinates of the image) and the skew (radians, as
// GetDocumentPosition gives it) when the document touches the border and at
// least one of its sides lies inside the image long enough to be measured;
// false otherwise (the image is left to the ordinary search).
bool FindClippedDocument(const OnxipImageInfo& image, DocLine rectangle[4], double* angle);

// Whites the pixels of a crop output that show no part of the input (the
// wedges outside the scanned window), for the shifts and skew CropAndRotate
// used.
void WhiteOutsideInput(OnxipImageInfo* output, const OnxipImageInfo& input, double xShift, double yShift,
                       double angle);

}  // namespace advanced
