// What the automatic paper-source sensing saves before it switches the
// feeder and restores afterwards.
#pragma once

#include "source/core/FrameValue.h"

#include <cstdint>

struct AutoSenseMediumSnapshot {
    bool valid = false;
    bool feederEnabled = false;
    bool verticalLineReduction = false;  // restored only when true
    int32_t individualMode = 0;
    int32_t backMultiImageMode = 0;
    int32_t backCapsetMode = 0;
    int32_t backColorMode = 0;
    int32_t backCameraCount = 0;
    int32_t backCameras[3] = {};
    int32_t supportedSizes = 0;
    float paperWidth = 0.0f;
    float paperLength = 0.0f;
    float customA061 = 0.0f;
    float customA05D = 0.0f;
    float digitalEndorserYOffset = 0.0f;
    FrameValue frames[18];  // streams 3 to 20
};
