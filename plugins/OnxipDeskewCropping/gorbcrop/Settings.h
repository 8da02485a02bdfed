// The GorbCrop engine's settings files: Gorb.ini beside the plug-in, the
// per-user engine file of learned duplex gaps, and the still-image settings
// file in the Windows folder. A missing file or key yields the default.
#pragma once

#include <cstdint>
#include <string>

namespace gorbcrop {

// Fills the Gorb.ini path (and the module folder) from the engine's module:
// returns 1.
int32_t SetEngineIniPath();
// The same from a given module folder.
int32_t SetEngineIniPathFrom(const std::string& moduleFolder);
// Fills the per-user engine file path: the roaming application-data folder,
// "Korvane/GORB/", the module's base name and ".ini" (the folder is never
// created here). Returns 1.
int32_t SetUserIniPath();
// The paths; empty until set.
const std::string& EngineIniPath();
const std::string& EngineModuleFolder();
const std::string& UserIniPath();
// Sets the Gorb.ini path when it is still empty.
void EnsureEngineIniPath();

// [GorbCrop] keys of Gorb.ini.
int32_t ReadCropErrorMode();       // non-zero: every crop and RQMX check returns -5
bool ReadHWEdgeDetection();        // level-based edge search
int32_t ReadLightBGLevel();        // grey level, default 40
int32_t ReadVerticalNoiseW();      // pixels, default 8
int32_t ReadBoundaryMode();        // 0, 1, 2
int32_t ReadForcedHoleRemove();
// CropBackGroundThreshold of the still-image settings file, or
// BackGroundThreshold of Gorb.ini when that is 0.
int32_t ReadBackgroundThreshold();
// Search width and ignore length (0.1 mm): each replaced by its [FBCROP] key
// only when it holds 0xFFFF; afterwards a value with bit 15 set becomes 0.
void ReadSearchSettings(uint16_t* searchWidth, uint16_t* ignoreLength);

// The learned front-to-back and back-to-front shifts (0.1 mm).
struct DuplexGaps {
    int32_t xAB;
    int32_t yAB;
    int32_t xBA;
    int32_t yBA;
};
// The duplex alignment settings of [DUPCROP].
struct DuplexSliceSettings {
    int32_t gapSliceX;  // 0.1 mm
    int32_t gapSliceY;  // 0.1 mm
    int32_t bigRhGap;   // 0.1 mm
    int32_t bigThGap;   // 0.1 degree
};
void ReadDuplexGaps(DuplexGaps* gaps);
// Writes the four gaps ("%d" each) into the per-user file; a missing folder
// loses them silently.
void WriteDuplexGaps(const DuplexGaps& gaps);
void ReadDuplexSliceSettings(DuplexSliceSettings* settings);

// The folded-corner limit of the RQMX check in mm^2: RQMXDefault of the
// Gorb.ini beside the loaded module "GorbCrop.dll" (else beside the host
// program); 80 when the file is missing or the value is below 1.
int32_t ReadRqmxLimit();

}  // namespace gorbcrop
