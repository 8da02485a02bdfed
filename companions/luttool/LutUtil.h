// Dropout table building: up to three dropout colours become the 4096-cell
// luminance-chrominance table of a LutBlock, each cell dropped (127) or kept
// (128) by comparing the hue of its centre colour with each colour's hue.
// Also the check of a colour picked from a picture and the colour
// conversions of the dropout preview.
#pragma once

#include <cstdint>

struct LUT_PARAM;

class CLUTUtil {
public:
    CLUTUtil();
    virtual ~CLUTUtil();

    // Builds table from params[0] (always) and every further colour whose
    // dropout flag is set: the union of their dropped cells. Returns count.
    int BuildLut(uint8_t* table, const LUT_PARAM* params, int count) const;
    // The table of one colour.
    void BuildColourLut(uint8_t* table, int red, int green, int blue, int sensitivity, bool priorityBlack) const;
    // 127 when the hue of the colour lies in lower..upper (wrapping through 0
    // when lower >= upper), else 128.
    int ClassifyCellColour(int red, int green, int blue, int lower, int upper) const;
    // 0 when the picked colour is accepted (the channel opposite its hue
    // sector is cleared), 0xFFFE when it is near grey and rejected.
    int CheckPickedColour(int* red, int* green, int* blue) const;

    static void RgbToHsv(int red, int green, int blue, int* hue, int* saturation, int* value);
    static void RgbToYcc(int red, int green, int blue, int* y, int* cb, int* cr);
    static void YccToRgb(int y, int cb, int cr, int* red, int* green, int* blue);
    static bool IsNearGrey(int red, int green, int blue);
    static int MedianIndex(const int* values, int count);

    // The table index of a colour's cell.
    static int CellIndex(int red, int green, int blue);

private:
    uint8_t dropMark;
};

inline constexpr int kPickRejected = 0xFFFE;

// The dropout preview of 24-bit BGR rows (the working picture's layout):
// each pixel becomes 255 when its cell in table is dropped, else its grey
// (306 R + 601 G + 117 B) >> 10. Rows are width pixels; steps in bytes.
void DropoutPreviewRows(const uint8_t* bgr, int bgrStep, int width, int height, const uint8_t* table, uint8_t* grey,
                        int greyStep);
