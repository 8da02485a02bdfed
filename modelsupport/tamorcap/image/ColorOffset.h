// Colour offsets: the line at which each colour plane of an assembled
// colour image starts to be read, so that samples taken on different sensor
// lines meet on one output line. CColorOffset keeps the offsets and the
// colour order; CColorOffs_Tovren3C scales the sensor line gap to the scan
// resolution, its two variants differing only in their base resolution.
#pragma once

#include <cstdint>

class CColorOffset {
public:
    CColorOffset() = default;
    virtual ~CColorOffset() = default;

    // 0: stores the order code and points the first, second and third
    // references at the offsets of the planes in that order (codes 2-6 as
    // listed in the source; any other code is A, B, C).
    virtual void SetColorOrder(uint32_t type);
    // 1: SetColorOrder, then keeps the resolution and the two gap values.
    virtual void Setup(uint32_t type, int32_t resolution, int32_t lineGap, int32_t extraGap);
    // 2: the base offset (lines the page loses) and the three plane offsets;
    // extra may be null.
    virtual void GetReadOffsets(int32_t* base, int32_t* a, int32_t* b, int32_t* c, int32_t* extra);
    // 3: the lines at which each plane holds output line `line`.
    virtual void GetOffsetsAt(int32_t line, int32_t* a, int32_t* b, int32_t* c, int32_t* extra);

    int32_t offsetA = 0;
    int32_t offsetB = 0;
    int32_t offsetC = 0;
    int32_t extraGap = 0;
    uint32_t orderType = 1;
    int32_t* firstRef = nullptr;
    int32_t* secondRef = nullptr;
    int32_t* thirdRef = nullptr;
    int32_t lineGap = 0;
    int32_t resolution = 1;
};

class CColorOffs_Tovren3C : public CColorOffset {
public:
    CColorOffs_Tovren3C() = default;

    // Base Setup, then scaledGap = lineGap * resolution / baseResolutionX and
    // scaledExtra = extraGap * resolution / baseResolutionY (truncating; 0
    // when a base resolution is 0).
    void Setup(uint32_t type, int32_t resolution, int32_t lineGap, int32_t extraGap) override;
    // First plane in colour order 0, second scaledGap, third 2 * scaledGap;
    // base 2 * scaledGap.
    void GetReadOffsets(int32_t* base, int32_t* a, int32_t* b, int32_t* c, int32_t* extra) override;
    void GetOffsetsAt(int32_t line, int32_t* a, int32_t* b, int32_t* c, int32_t* extra) override;

    int32_t baseResolutionX = 0;
    int32_t baseResolutionY = 0;
    int32_t scaledGap = 0;
    int32_t scaledExtra = 0;
};

// Document feeder: base resolution 300.
class CColorOffs_Tovren3C_ADF : public CColorOffs_Tovren3C {
public:
    CColorOffs_Tovren3C_ADF() { baseResolutionX = baseResolutionY = 300; }
};

// Flatbed: base resolution 600.
class CColorOffs_Tovren3C_FB : public CColorOffs_Tovren3C {
public:
    CColorOffs_Tovren3C_FB() { baseResolutionX = baseResolutionY = 600; }
};
