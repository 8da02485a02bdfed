// The Assist-Scan unit: works out each page's values of five tone-curve or
// threshold parameters of the pipeline's tone and threshold units, writes
// them into the page record as per-page overrides, and in an assisted scan
// makes the variant pages, each with the step counts of one entry of the
// variant list.
#pragma once

#include "pipeline/include/OnxipRecords.h"

#include <cstdint>

namespace AssistScan {

// One row of an adjustment table.
struct AssistAdjustEntry {
    int32_t ipCode;      // 0: empty row
    uint32_t paramId;
    int32_t base;        // the parameter's value x scale / divisor
    int32_t min;         // minimum x scale
    int32_t max;         // maximum x scale
    uint32_t stepParam;  // this unit's step parameter for the row
    int32_t step;        // 0: not stepped
    int32_t origin;      // accumulated shift, kept from page to page
    int32_t adjusted;    // value of the last page
    int32_t scale;
    uint8_t limitCode;   // 1 inside, 2/4 at the minimum, 3/5 at the maximum
};

inline constexpr int kRows = 5;
enum class Kind { Tone, Threshold };

// Row adjustment for n steps: the row's adjusted value and limit code.
void AdjustRow(AssistAdjustEntry& row, int32_t n);
// Origin move for k steps.
void MoveOrigin(AssistAdjustEntry& row, int32_t k);

// Zeroes the origins and limit codes of both tables of the kind.
void ResetAdjustOrigins(Kind kind);

// The unit's process function: 0 done, 51 no pixels, or the failing call's
// code.
int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext);

}  // namespace AssistScan
