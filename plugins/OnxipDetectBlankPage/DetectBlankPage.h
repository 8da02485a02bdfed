// The blank-page units: judge every page blank or not (front and back of a
// duplex sheet together when the show-through check is on) and leave the
// answer in the page for later units and the data source.
#pragma once

#include "pipeline/include/OnxipRecords.h"

#include <cstdint>

namespace blank {

inline constexpr uint32_t kFirstOrder = 0x19000;
inline constexpr uint32_t kSecondOrder = 0x168CC;

// The process function of both units (told apart by their order).
int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext);

// The 8-bit copy a judge looks at above 200 dpi: reduced by ceil(dpi / 200),
// each pixel the mean of the 2 x 2 pixels at the block's corner. false (no
// copy) at 200 dpi or below or when memory runs out.
bool ReduceForJudge(const OnxipImageInfo& source, OnxipImageInfo* copy);
// A 3 x 3 median-filtered copy (the outermost rows and columns copied as
// they are); false when memory runs out or the filter fails.
bool FilterCopy3x3(const OnxipImageInfo& source, OnxipImageInfo* copy);

}  // namespace blank
