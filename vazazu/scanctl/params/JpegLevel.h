// The device's JPEG level: the quality percent of a slot turned into the
// level and compression-type code the device reads the page with.
#pragma once

#include "platform/base/Types.h"

// Level 1-7 of a quality percent: up to 40 gives 1, each further 10 adds 1,
// above 90 gives 7.
WORD LevelFromPercent(WORD percent);

// The device's compression code (129, 130 or 131) and level (1-8) of a JPEG
// quality percent under the working extension's DownloadQTable and
// JpegSampleRate and the model's compression capabilities; with `send` the
// code goes to the device with SC_SetEachSide. Either output may be null.
void MapPercentToLevelCode(WORD percent, WORD* code, WORD* level, int send);
