// The source's internal frame record: four edges in 1/1200 inch.
#pragma once

struct FrameValue {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    void ClearFrame() { left = top = right = bottom = 0.0f; }
};
static_assert(sizeof(FrameValue) == 16);
