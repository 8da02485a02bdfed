// The text-line profile measurement this build carries: images too small to
// measure give angle 0; every other image is refused as the measurement's
// failure (-1), so that the caller fails the page rather than pass it on
// unstraightened as if it had been measured.
#include "plugins/OnxipDeskewCropping/bitmap/TextSkew.h"

#include "pipeline/include/OnxLog.h"

namespace onxdc {

namespace {

constexpr int32_t kLeastSide = 25;

}  // namespace

int32_t DetectContentSkew(const BinaryImage& image, int32_t, double* angle) {
    if (image.width < kLeastSide || image.height < kLeastSide) {
        *angle = 0;
        return 0;
    }
    OnxLog(ONXLOG_ERROR, "DetectContentSkew is not available in this build width=%d height=%d", image.width,
           image.height);
    return -1;
}

}  // namespace onxdc
