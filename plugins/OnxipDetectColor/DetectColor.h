// The units of the colour-detection plug-in: "Detect-Color-1" and
// "Detect-Color-2" narrow each stream's output kinds to the kind its
// content needs (colour, grey or black-and-white); "Switch-Stream" sends
// each page to one of two output streams by its length.
#pragma once

#include "pipeline/include/OnxipRecords.h"

#include <cstdint>

namespace detect_color {

// Orders of the two detection units: the second sits before zone cropping
// and works only on pages whose streams may differ.
inline constexpr uint32_t kFirstOrder = 0x1B000;
inline constexpr uint32_t kSecondOrder = 0x16A66;

// The detection units' process function: 1 nothing to do, 0 done, or the
// error of a core call or of the judgement (the stream then gets colour).
int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext);

// Judges the stream's images with Tz4GetBestDepthEx2 and gives the image
// kind found (2 colour, 3 grey, 4 black-and-white): 0, 34 when memory runs
// out, 51 for an image without pixels, 52 for a grey image that is not 8
// bits, or the core's error.
int32_t JudgeImageKind(bool hueMode, uint32_t stream, uint32_t page, bool useGrey, int32_t sensitivity,
                       int32_t* kind);

// The stream switch's process function: 1 nothing to do, 0 done, or the
// error of reading the page record.
int32_t SwitchStream(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext);

}  // namespace detect_color
