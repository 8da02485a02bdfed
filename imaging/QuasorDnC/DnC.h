// The measurement and the output image of the deskew-and-crop filter, step
// by step. Images are 8-bit rows of exactly width bytes unless said
// otherwise, in global memory.
//
// Line coordinates: x is the column, Y is minus the row.
#pragma once

#include "imaging/QuasorDnC/QuasorDnC.h"
#include "plugins/OnxipDeskewCropping/corners/CornerPoints.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dnc {

// A document edge: Y = a x + b, or x = c when vertical.
using DnCLine = onxdc::EdgeLine;

struct EdgePoint {
    int32_t x;
    int32_t y;  // row
};

inline constexpr int32_t kSinCosEntries = 1800;
inline constexpr size_t kSinCosBytes = 28800;

// The module's state: one measurement at a time per process.
struct DnCState {
    const double* sinCos = nullptr;  // {sin, cos} of i x 0.1 degree
    std::vector<EdgePoint> rowEdgePoints;
    std::vector<EdgePoint> columnEdgePoints;
    int32_t resolution = 0;  // horizontal resolution of the measured image
};
DnCState& State();

// The library's folder + name; empty when the folder cannot be had.
std::string MakeModulePath(const char* name);
// Reads SinCos.bin whole; the table stays null when it is missing or short.
void LoadSinCosTable();
void FreeSinCosTable();

// Frees global memory on scope exit.
struct GlobalImage {
    uint8_t* px = nullptr;
    GlobalImage() = default;
    explicit GlobalImage(uint8_t* p) : px(p) {}
    GlobalImage(const GlobalImage&) = delete;
    GlobalImage& operator=(const GlobalImage&) = delete;
    ~GlobalImage();
    uint8_t* Release() {
        uint8_t* p = px;
        px = nullptr;
        return p;
    }
};
uint8_t* AllocImage(size_t bytes);

size_t RowBytes(const DnCImageInfo& info);

// ---- Detection image.
uint8_t* ColorToGray(const uint8_t* image, const DnCImageInfo& info, const DnCZebraInfo& zebra,
                     DnCImageInfo* greyInfo);
void BuildGammaRamp(uint8_t table[256], int32_t high, int32_t low, double gamma);
void CleanDetectionImage(uint8_t* image, uint8_t* scratch, int32_t width, int32_t rows);
uint8_t* BuildDetectionImage(const uint8_t* grey, const DnCImageInfo& info, const DnCZebraInfo& zebra,
                             DnCImageInfo* outInfo);

// ---- Edge points.
void CollectRowEdgePoints(const uint8_t* detection, const DnCImageInfo& info);
void CollectColumnEdgePoints(const uint8_t* detection, const DnCImageInfo& info);
// The edge indices found on one scan line's profiles, in the order found.
void FindEdgePair(const int32_t* gradient, const uint8_t* mean, const int32_t* flags, int32_t n, int32_t window,
                  std::vector<int32_t>& found);

// ---- Edge lines.
int32_t DetectLines(int32_t largerDimension, DnCLine lines[4], double* angle);
int32_t ClusterPeaks(const int32_t* rho, const int32_t* theta, const int32_t* count, int32_t length, double* rhoOut,
                     double* thetaOut, double* countOut);
int32_t FirstOffAxisPeak(const int32_t* theta, int32_t length);
void SnapAngles(double* theta, int32_t number);
bool AnglesConsistent(const double* theta, int32_t number);

// ---- Corners and completion.
DnCPoint IntersectLines(const DnCLine& p, const DnCLine& q);
void CornersFromLines(const DnCLine lines[4], DnCPoint corners[4]);
struct Block {
    int32_t x, y, width, height;  // y is a row
};
uint8_t BlockMean(const uint8_t* detection, const DnCImageInfo& info, const Block& block);
void CompleteFromOneLine(const uint8_t* detection, const DnCImageInfo& info, DnCLine lines[4], DnCPoint corners[4]);
void CompleteFromTwoLines(const uint8_t* detection, const DnCImageInfo& info, DnCLine lines[4],
                          DnCPoint corners[4]);
void CompleteFromThreeLines(const uint8_t* detection, const DnCImageInfo& info, DnCLine lines[4],
                            DnCPoint corners[4]);

// ---- Refinement: settings read from QuasorDnC.ini on every call.
struct RefineSettings {
    uint32_t searchLevel = 21;
    uint32_t searchLength = 100;  // hundredths of a millimetre
};
RefineSettings ReadRefineSettings();
void RefineEdges(const uint8_t* detection, const DnCImageInfo& info, DnCLine lines[4],
                 const RefineSettings& settings);

// ---- The measurement and the output image.
int32_t MeasureDocument(const uint8_t* image, const DnCImageInfo& info, const DnCZebraInfo& zebra,
                        DnCPoint corners[4], double* angle);
uint8_t* RotateAndCrop(const uint8_t* image, const DnCImageInfo& info, DnCPoint corners[4], double angle,
                       DnCImageInfo* outInfo);
// The corrected page of a measurement; the corners are rewritten.
uint8_t* ProduceCorrectedImage(const uint8_t* image, const DnCImageInfo& info, DnCPoint corners[4], double angle,
                               DnCImageInfo* outInfo);

}  // namespace dnc
