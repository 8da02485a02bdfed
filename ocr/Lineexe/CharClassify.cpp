#include "ocr/Lineexe/CharClassify.h"

#include "ocr/GrayText/GrayClassify.h"
#include "ocr/Lineexe/CharFeatures.h"
#include "ocr/Lineexe/ClassifierCascade.h"
#include "ocr/base/LineRecords.h"
#include "ocr/base/DictionarySet.h"
#include "ocr/base/GlobalData.h"

namespace {

uint16_t TooSmall(CandidatePair* slots, int32_t* status) {
    slots[0] = CandidatePair{CODE_REJECT, 0xFFFF};
    *status = 0;
    return static_cast<uint16_t>(kTooSmallScore);
}

}  // namespace

uint16_t classify_char_box(const int16_t box[4], CandidatePair* slots, int, const uint8_t* pixels, uint16_t width,
                           int wanted, int, int reference_size, int32_t* status, const CodeFilter* filter, int mode,
                           int32_t* method, MatchingInfo* info, RecognitionWork* work, bool latin_line) {
    if (gray_text_mode == 1)
        return gray_text_classify_box(box[0], box[1], box[2], box[3], slots, wanted, status, work);
    const int w = box[2] - box[0] + 1, h = box[3] - box[1] + 1;
    // A speck is no wider and no taller than a tenth of the reference size,
    // in a Latin line a twelfth: a light rounded face's full stop is 3 by 4
    // pixels where the line's brackets and dollar signs make the size 41
    // (Quicksand at 10 pt), and the stop read as a speck left "1,31875" and
    // a reject in "7,245?80".
    const double speck = (latin_line ? 1.0 / 12 : 0.1) * reference_size;
    if (reference_size < 5 || (w <= speck && h <= speck)) return TooSmall(slots, status);

    // A box reaching outside the image cannot be read either.
    if (box[0] < 0 || box[1] < 0 || box[2] >= width) return TooSmall(slots, status);
    const CharBox cb{static_cast<uint16_t>(box[0]), static_cast<uint16_t>(box[1]), static_cast<uint16_t>(box[2]),
                     static_cast<uint16_t>(box[3])};
    const CharImageRef ref{pixels, width, &cb};
    NormalizedCharImage image;
    const int normalized = char_image_normalize(ref, &image, reference_size, mode, method);
    *status = normalized;
    if (normalized < 0) return TooSmall(slots, status);
    FeatureHolder features{0, work->features};
    if (char_features_extract(&image, &features) != 0) return TooSmall(slots, status);

    ReducedHolder reduced{0, work->reduced};
    const DictionarySet* set = work->dictionaries;
    if (work->global->stages_off == 0 && set && set->reduction_data[0]) feature_reduce(work->features, &reduced, set);
    CandidateList list{0, slots};
    const int r = classify_character(work->features, work->reduced, &list, filter, wanted, info, work);
    if (r != 0) {
        *status = r;
        return 0;
    }
    *status = 0;
    return slots[0].dist;
}
