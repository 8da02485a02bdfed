// What the plug-ins share: filling the plug-in descriptor, reading the
// parameters of one unit call, and refusing a parameter value the unit has
// no processing for.
//
// A unit never reports work it does not do: asked for a value it has no
// processing for, it logs the parameter and fails the page with
// kNoProcessing, so that the scan stops with an error instead of
// delivering an unprocessed page.
#pragma once

#include "pipeline/include/OnxipRecords.h"

#include <cstddef>
#include <cstdint>

namespace onxip_plugin {

// The unit's answer when it leaves the page as it is.
inline constexpr int32_t kNothingDone = 1;
// The unit's answer for a request it cannot carry out: the parameter holds
// a value the unit has no processing for.
inline constexpr int32_t kNoProcessing = ONXIP_ERR_NO_PARAM;

// Fills a plug-in descriptor. 35 for a null descriptor, 33 for a size word
// other than this build's record size (nothing is written then), else 0.
// The first success of the module logs "<name> initialized" with its version.
int32_t FillDescriptor(OnxipIpunitInfo* info, const char* name, uint32_t version, uint32_t build,
                       OnxipIpunitEntry* units, size_t unitCount, OnxipParamEntry* params, size_t paramCount,
                       OnxipIpunitShutdown shutdown);

// Allocates (OnxipCommonAllocImage) an image of the model's geometry and
// resolution with the given depth (8-bit images with margin 3); 0 or the
// allocation's error, *image then holding no pixels.
int32_t AllocImageLike(const OnxipImageInfo& model, uint8_t bitsPerPixel, OnxipImageInfo* image);

// The parameters of one unit call, read for the call's stream and side.
class UnitCall {
public:
    UnitCall(const char* unitName, uint32_t pl, uint32_t page, const OnxipIpunitExtInfo* ext)
        : name_(unitName), pl_(pl), page_(page), ext_(ext) {}

    // True when the numeric parameter reads and holds a value in low..high.
    bool In(uint32_t id, int32_t low, int32_t high) const;
    bool Is(uint32_t id, int32_t value) const { return In(id, value, value); }
    // The numeric parameter's value; fallback when it cannot be read.
    int32_t Value(uint32_t id, int32_t fallback) const;
    // The count word (offset 4) of a list parameter whose block has the
    // given size; -1 when it cannot be read.
    int32_t ListCount(uint32_t id, uint32_t blockSize) const;

    // Logs that the unit was asked for work it has no processing for and
    // returns kNoProcessing.
    int32_t Refuse(uint32_t id) const;
    int32_t Refuse(const char* what) const;

    uint32_t pl() const { return pl_; }
    uint32_t page() const { return page_; }
    const OnxipIpunitExtInfo* ext() const { return ext_; }

private:
    bool Read(uint32_t id, int32_t* value) const;

    const char* name_;
    uint32_t pl_;
    uint32_t page_;
    const OnxipIpunitExtInfo* ext_;
};

}  // namespace onxip_plugin

// The export every plug-in declares.
#define ONXIP_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
