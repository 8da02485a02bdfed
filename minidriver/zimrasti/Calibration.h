// Calibration of the firmware engine: the shared calibration area, the AGC
// and shading passes at each page start, and the measuring routines they
// use. Results: 0, 1 (the device refused; code in the last device error) or
// a failure HRESULT.
#pragma once

#include "platform/base/Types.h"

#include <cstdint>

namespace zimrasti {

class CScsiConverter;
class CZorqQuasorFirmCommand;

// Measuring ranges [start, end) of triples, per sensor segment and colour plane.
struct CalibrationRegions {
    uint32_t start[3][3] = {};
    uint32_t end[3][3] = {};
};

// Opens (or creates, zero-filled) the area named by the driver object and
// counts this user; the view stays mapped while the device is open.
HRESULT OpenCalibrationArea(CScsiConverter& conv);
// The last user switches the LED off; the count drops and the view closes.
void ReleaseDevice(CScsiConverter& conv);
// True once when some user asked for a re-initialisation (the request is cleared).
bool TakeReinitRequest(CZorqQuasorFirmCommand& f);
void RequestReinit(CZorqQuasorFirmCommand& f);
// The page counter of the area, advanced; the tuning page number without an area.
int32_t NextPageNumber(CZorqQuasorFirmCommand& f);

// At SCAN, in this order: stale results cleared by the extended status,
// AGC for the window's mode, shading for the mode.
HRESULT CheckCalibrationStatus(CScsiConverter& conv);
HRESULT SendAgcForMode(CScsiConverter& conv, const uint8_t* window);
HRESULT ShadingForMode(CScsiConverter& conv, const uint8_t* window);

// Measuring routines.
int ModeFromWindow(const uint8_t* window, bool busPower);
void SetRegionsForMode(CZorqQuasorFirmCommand& f, int mode);
void NarrowRegions(CZorqQuasorFirmCommand& f, int mode);
HRESULT SearchFrontEndValues(CZorqQuasorFirmCommand& f, int mode, const uint8_t* window, uint8_t* record,
                             uint32_t target, int* retry, const uint8_t* previous);
void ScaleToWhiteLevel(const CZorqQuasorFirmCommand& f, int mode, uint16_t* samples);
void AverageColumns(const uint16_t* samples, uint32_t triples, uint32_t lines, uint16_t* out);
void ApplyDarkMargin(const uint16_t* white, uint16_t* dark, uint32_t triples);
HRESULT SetLightValues(CZorqQuasorFirmCommand& f, const uint8_t values[6]);

}  // namespace zimrasti
