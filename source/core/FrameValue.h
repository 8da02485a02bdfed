// The source's internal frame record: four edges in 1/1200 inch (unit code
// 0x8000 of ConvertUnits).
#pragma once

#include "platform/twain/TwainTypes.h"
#include "source/core/TwsourceApi.h"

struct TWSOURCE_API FrameValue {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    void ClearFrame() { left = top = right = bottom = 0.0f; }

    // A frame from four TW_FIX32 edges in units: left and right converted at
    // xResolution, top and bottom at yResolution.
    static FrameValue FromTwFrame(const TW_FIX32& left, const TW_FIX32& top, const TW_FIX32& right,
                                  const TW_FIX32& bottom, TW_UINT32 units, float xResolution, float yResolution);
    // This frame as a TW_FRAME in units (the reverse of FromTwFrame).
    TW_FRAME ToTwFrame(TW_UINT32 units, float xResolution, float yResolution) const;
};
static_assert(sizeof(FrameValue) == 16);
