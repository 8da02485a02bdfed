// The cropping library's module-wide state (one copy per process): the two
// settings of Tz4Crppr.ini, the sine and cosine table, the flags each
// Tz4GetDocPos sets by mode, the thresholds of the line search and the
// times of the last standard detection.
#pragma once

#include "imaging/Tz4Crppr/Tz4Crppr.h"

#include <cstdint>
#include <string>

namespace tz4 {

inline constexpr int32_t kSinCosEntries = 1800;
inline constexpr size_t kSinCosBytes = kSinCosEntries * 2 * sizeof(double);  // 28800

struct CropState {
    // Profile step that marks the bright backing beyond the bottom edge.
    int32_t edgeBackgroundLevel = -32;
    // Millimetres a bottom edge may run on past a corner (shadow).
    double shadowRangeMm = 1.0;
    // {sin, cos} of i x 0.1 degree, i = 0..1799; null until the first
    // Tz4GetDocPos loads it.
    double* sinCos = nullptr;
    // Folder of the library file, where its settings and table lie.
    std::string moduleFolder;

    bool confirmRowEdges = false;
    bool replaceTopEdge = false;
    bool flipped = false;

    // Line search: T (pixels of an inch), Q (T / 4), D (2 mm in pixels).
    int32_t lineT = 0;
    int32_t lineQ = 0;
    int32_t lineD = 0;
    // Set by the fine line selection: two horizontal edges of comparable
    // strength were found.
    bool twoHorizontalEdges = false;
    // Fallback offset of the bottom-edge refinement (1.5 mm in pixels).
    int32_t bottomFallback = 0;

    CropTimes times{};
};

// The one state of the process.
CropState& State();

// Reads the section Common of Tz4Crppr.ini in folder into the state:
// EdgeBckLevel (low byte, signed; -32 when absent) and ShadowCheckEdgeRange
// (tenths of a millimetre, read as unsigned; 10 when absent).
void ReadSettings(const std::string& folder);

// Loads SinCos.bin from the state's folder when the table is not loaded; a
// missing, empty or short file gives the computed table. false when the
// table's block cannot be allocated (the table stays unloaded).
bool EnsureSinCosTable();
// Frees the table.
void FreeSinCosTable();

// The computed table: {sin, cos} of i x 3.141592654 / 1800.
void ComputeSinCosTable(double* table);

}  // namespace tz4
