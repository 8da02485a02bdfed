/*
 * Chooses the detection flags from settings.mode, runs the detection and brings its result into
 * the orientation of the caller's image. The flags go into the process-wide state first, where the
 * row edge scan later reads confirmRowEdges. The image is flipped in place, not copied, so its
 * rows are upside down for the length of the detection call. Skew and corners are mirrored only
 * after the rows are back in order.
 */
#include "imaging/Tz4Crppr/DocPosition.h"

#include "imaging/Tz4Crppr/CropState.h"
#include "imaging/Tz4Crppr/Detection.h"
#include "imaging/Tz4Crppr/WorkImage.h"

namespace tz4 {

namespace {

// Turns the image upside down for its lifetime.
class ScopedFlip {
public:
    // A null image_ stands for no flip, so the destructor undoes exactly what happened here.
    ScopedFlip(Tz4ImageInfo* image, bool flip) : image_(flip ? image : nullptr) {
        if (image_) FlipVertical(image_);
    }
    ~ScopedFlip() {
        if (image_) FlipVertical(image_);
    }
    // A copy would flip the rows back a second time.
    ScopedFlip(const ScopedFlip&) = delete;
    ScopedFlip& operator=(const ScopedFlip&) = delete;

private:
    Tz4ImageInfo* image_;
};

}  // namespace

bool IsUsableImage(const Tz4ImageInfo& image) {
    // The product is formed in 64 bits so that a large width cannot overflow; a 24-bit image 100
    // pixels wide needs a stride of at least 300.
    const int64_t rowBytes = static_cast<int64_t>(image.width) * (image.bitsPerPixel == 24 ? 3 : 1);
    return image.data && image.width >= 1 && image.height >= 1 && image.stride >= rowBytes && image.resX >= 1 &&
           image.resY >= 1;
}

int32_t GetDocumentPosition(Tz4ImageInfo* image, const CropSettings& settings, TZ4CRPINFO* result) {
    CropState& state = State();
    bool strict = false;
    switch (settings.mode) {
        case 1:
            state.confirmRowEdges = true;
            state.replaceTopEdge = true;
            state.flipped = settings.noFlip == 0;
            break;
        case 2:
        case 3:
            state.confirmRowEdges = false;
            state.replaceTopEdge = false;
            state.flipped = true;
            state.edgeBackgroundLevel = -16;  // for every later call of the process
            strict = settings.mode == 3;
            break;
        default:
            state.confirmRowEdges = false;
            state.replaceTopEdge = true;
            state.flipped = false;
            break;
    }
    // The mode's flags are already set by now and stay set when the image is refused.
    if (!IsUsableImage(*image)) return kTz4BadArgument;

    int32_t rc;
    {
        // The inner block ends the flip before the result is converted, and also when the
        // detection throws.
        ScopedFlip flip(image, state.flipped);
        rc = strict ? DetectDocumentStrict(*image, settings, result) : DetectDocument(result, *image, settings);
    }
    // Back to the unflipped image: mode 1 whenever it flipped, modes 2 and 3
    // on success.
    if (state.flipped && (settings.mode == 1 || rc == 0)) {
        result->skew = -result->skew;
        // Mirrors a y that is the negated row: at height 100, -10 (row 10) becomes -89 (row 89).
        for (Tz4Corner& c : result->corner) c.y = -c.y - image->height + 1;
    }
    return rc;
}

}  // namespace tz4
