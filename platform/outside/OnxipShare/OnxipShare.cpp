// OnxipShare's JPEG functions (forwarded to the platform JPEG layer), the
// rotate-flags setter and the ordinal table of every export; the image
// primitives are in their own files (ImagePrimitives.h).
#include "platform/outside/OnxipShare/OnxipShare.h"
#include "platform/outside/OnxipShare/ImagePrimitives.h"

#include "platform/module/Module.h"

#include <atomic>

// Callers that resolve by ordinal depend on these pairs, so a number must stay with its function;
// the numbers themselves are the constants of the two headers. ijlWrite and the two
// OnxipShareRotateFillUnwritten functions have no pair here, so they are to be reached by name. A
// new primitive that is to have an ordinal needs its constant in the header and a pair in this
// table.
KORVANE_MODULE_ORDINALS({kOnxipShareOrdinalIjlInit, "ijlInit"}, {kOnxipShareOrdinalIjlFree, "ijlFree"},
                        {kOnxipShareOrdinalIjlRead, "ijlRead"},
                        {kOnxipShareOrdinalSetRotateFlags, "OnxipShareSetRotateFlags"},
                        {kOnxipShareOrdinalInit, "OnxipShareInit"},
                        {kOnxipShareOrdinalAllocBytes, "OnxipShareAllocBytes"},
                        {kOnxipShareOrdinalFreeBytes, "OnxipShareFreeBytes"},
                        {kOnxipShareOrdinalAllocWork, "OnxipShareAllocWork"},
                        {kOnxipShareOrdinalFreeWork, "OnxipShareFreeWork"},
                        {kOnxipShareOrdinalAllocImage16, "OnxipShareAllocImage16"},
                        {kOnxipShareOrdinalFreeImage16, "OnxipShareFreeImage16"},
                        {kOnxipShareOrdinalResizeWorkSize, "OnxipShareResizeWorkSize"},
                        {kOnxipShareOrdinalResize8, "OnxipShareResize8"},
                        {kOnxipShareOrdinalResize24, "OnxipShareResize24"},
                        {kOnxipShareOrdinalRotate8, "OnxipShareRotate8"},
                        {kOnxipShareOrdinalRotate24, "OnxipShareRotate24"},
                        {kOnxipShareOrdinalWiden8To16, "OnxipShareWiden8To16"},
                        {kOnxipShareOrdinalFilter16, "OnxipShareFilter16"},
                        {kOnxipShareOrdinalReplaceBelow8, "OnxipShareReplaceBelow8"},
                        {kOnxipShareOrdinalMakeElement, "OnxipShareMakeElement"},
                        {kOnxipShareOrdinalErode8, "OnxipShareErode8"},
                        {kOnxipShareOrdinalMedian8, "OnxipShareMedian8"},
                        {kOnxipShareOrdinalSmooth24, "OnxipShareSmooth24"},
                        {kOnxipShareOrdinalCrossMedian8, "OnxipShareCrossMedian8"},
                        {kOnxipShareOrdinalSetTurnTile, "OnxipShareSetTurnTile"},
                        {kOnxipShareOrdinalTurnPageImage, "OnxipShareTurnPageImage"});

namespace {
// One value for the whole process, whichever caller sets it. Being atomic, it can be set from
// several threads at once without a data race; the last store stays.
std::atomic<uint32_t> g_rotateFlags{0};
}

// The plat:: qualifier picks the platform layer's function; without it the export would name
// itself. The record and the result pass through unchanged, so argument checks and error codes are
// those of the layer.
int32_t ijlInit(plat::JPEG_CORE_PROPERTIES* props) { return plat::ijlInit(props); }
int32_t ijlFree(plat::JPEG_CORE_PROPERTIES* props) { return plat::ijlFree(props); }
int32_t ijlRead(plat::JPEG_CORE_PROPERTIES* props, plat::IJLIOTYPE iotype) { return plat::ijlRead(props, iotype); }
int32_t ijlWrite(plat::JPEG_CORE_PROPERTIES* props, plat::IJLIOTYPE iotype) { return plat::ijlWrite(props, iotype); }

int32_t OnxipShareSetRotateFlags(uint32_t flags) {
    // The new value replaces the old one whole rather than being combined with it, and no bit is
    // refused.
    g_rotateFlags.store(flags);
    return 0;
}
