// The orientation unit's page step: the reading direction of a page's grey
// image becomes the stream's rotation code (1 upright, 2-4 one to three
// quarter turns); the rotation unit turns the pixels later.
#pragma once

#include "pipeline/include/OnxipRecords.h"

#include <cstdint>

namespace DetectOrientation {

inline constexpr uint32_t kFirstOrder = 0x1A000;   // "Detect-Orientation-1"
inline constexpr uint32_t kSecondOrder = 0x16999;  // "Detect-Orientation-2"

// 0 direction recorded; 1 nothing done for this page (also when the
// decision ended unfinished); 34 out of memory in the decision; 53 no OCR context (or one without its engine or models);
// 55, 60 OnxHelper missing or incomplete; other values from the core's
// page-data calls.
int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext);

// Process between the unit's start and end trace events.
int32_t ProcessEntry(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext);

// The rotation code of a direction (0..3, -1).
int32_t RotationCodeOf(int32_t direction);

// The direction the unit records: d, or -1 when the confidence is above the
// maximum or the difference rate below the minimum (a rate that is not a
// number passes).
int32_t AcceptedDirection(int32_t direction, int32_t confidence, float diffRate, int32_t maxConfidence,
                          float minDiffRate);

// The image dump's tag, cut to 59 characters.
void format_dump_name(char* buffer, size_t size, int32_t direction, int32_t confidence, float diffRate);

}  // namespace DetectOrientation
