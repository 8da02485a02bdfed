// Carrying capability values into the scan-parameter records: after the
// support library accepted a value, ApplyCapabilityValue reads it back and
// writes it into the slot records and the module values; the per-field
// setters and special rules (dropout colour, blank pages, orientation,
// carrier sheet, background colour, rotation, frames) live here too.
#pragma once

#include "platform/base/Types.h"
#include "platform/twain/TwainTypes.h"

// The answer of ApplyCapabilityValue for a capability outside the value-kind table.
inline constexpr DWORD kCapabilityNotApplied = 0xFFFF;

// The form in which CAP_GetSettingData answers a capability's value.
enum class CapValueKind : WORD { U16 = 0, U32 = 1, Bool = 2, Real = 3, Text = 4, Frame = 5, Record = 6 };
// The kind of `cap`; false when the capability is not in the value-kind table.
bool FindCapValueKind(WORD cap, CapValueKind* kind);
// The number of rows of the value-kind table.
int CapValueKindCount();

// Carries the library's value of `cap` into the slot records after a
// MSG_SET or MSG_RESET: only for capabilities the application set (capability
// store flag 1). kCapabilityNotApplied for a capability outside the table.
DWORD ApplyCapabilityValue(WORD msg, WORD cap);
// Turns an ICAP_FILTER or ICAP_LIGHTSOURCE value into the dropout colour of
// the records; FALSE when a custom dropout colour is refused.
BOOL ApplyFilterCap(WORD value, WORD cap);
// The ICAP_FILTER / ICAP_LIGHTSOURCE value of the working dropout colour.
WORD GetFilterForDropout(WORD cap);
// The image compositions that a compression cannot carry are changed.
void AdaptCompositionToCompression(WORD compression);
// ICAP_AUTODISCARDBLANKPAGES: TWBP_DISABLE / TWBP_AUTO; FALSE for other values.
BOOL ApplyAutoDiscardBlankPages(LONG value);
// ICAP_ORIENTATION to the paper code of the current size.
void ApplyOrientationToPaperSize(WORD orientation);
// ICAP_EXT_BACKGROUNDCOLOR flags to the background colour of the sides.
WORD ApplyBackgroundColor(WORD flags);
// ICAP_ROTATION to the rotation of the side records and slots.
void ApplyRotationAngle(double angle);
// ICAP_FRAMES to the scan area: 1 set, 0 it does not fit.
int ApplyFrame(const TW_FRAME& frame);
// Resets ICAP_ORIENTATION in the library and clears its store flag; 0xFFFF
// without a bound library.
WORD ResetOrientationCap();
// Re-derives the records that depend on ICAP_EXT_CARRIERSHEET.
void ApplyCapabilityEffects(WORD carrierSheetValue);

// Value setters: each writes the five per-side records (the All forms also
// the multi-image slots).
// An over/under-crop size limited to the model's largest (no limit when
// the model gives none).
WORD LimitOverUnderCropSize(DWORD v);
void SetThreshold(WORD v);
void SetThresholdAll(WORD v);
void SetBrightness(WORD v);
void SetBrightnessAll(WORD v);
void SetContrast(WORD v);
void SetContrastAll(WORD v);
void SetHighlight(WORD v);
void SetShadow(WORD v);
void SetGamma(double v);
void SetPunchHoleRemoval(WORD v);
void SetColorEmphasis(WORD v);
void SetCounterStep(WORD v);
void SetScannerPanel(WORD v);
void SetCacheModeValue(WORD v);
void SetMultiImageSetting(WORD v);
WORD GetMultiImageSetting();

// Module values kept in step with the library's capabilities.
struct CapabilityModuleValues {
    WORD Compression = 0;        // ICAP_COMPRESSION
    WORD PixelFlavor = 0;        // ICAP_PIXELFLAVOR
    WORD DeviceEvent = 0;        // the double-feed event flag of CAP_DEVICEEVENT
    WORD PaperJamEvent = 0;      // the paper-jam event flag of CAP_DEVICEEVENT
    WORD PixelType = 0;          // ICAP_PIXELTYPE
    WORD BitDepthReduction = 0;  // ICAP_BITDEPTHREDUCTION
    WORD FileFormat = 0;         // ICAP_IMAGEFILEFORMAT
    WORD CcittKFactor = 0;       // ICAP_CCITTKFACTOR
    WORD XferMech = 0;           // ICAP_XFERMECH
    WORD Units = 0;              // ICAP_UNITS
    WORD XferCount = 0xFFFF;     // CAP_XFERCOUNT
    DWORD Indicators = 0;        // CAP_INDICATORS
    DWORD IndicatorWord = 0;     // consulted by the page reading
    DWORD AutoFeed = 0;          // CAP_AUTOFEED
    DWORD FeederEnabled = 0;     // CAP_FEEDERENABLED
    DWORD Duplex = 0;            // CAP_DUPLEXENABLED / CAP_EXT_DUALSIDE
    WORD JpegQuality = 0;        // ICAP_JPEGQUALITY
    DWORD EndorserIndex = 0;     // CAP_PRINTERINDEX
    DWORD InitialCount = 0;      // CAP_ENDORSER: "InitialCount"
    LONG CounterStep = 1;        // "CounterStep"
    WORD CounterMode = 0;        // "CounterMode"
    WORD SelectedScanner = 0;    // CAP_EXT_SELSCANNER
    DWORD UndefinedSize = 0;     // ICAP_UNDEFINEDIMAGESIZE
    WORD Overscan = 0;           // ICAP_OVERSCAN
    WORD CustomPattern = 0;      // a custom halftone pattern is named
    WORD LastSupportedSize = 0;  // ICAP_SUPPORTEDSIZES
    WORD ErrorMessageMode = 0;   // the error-message mode word
    WORD CarrierSheet = 0;       // ICAP_EXT_CARRIERSHEET
    WORD DefaultFilter = 3;      // the filter of a model without dropout flags
    WORD AllSidesOverscan = 0;   // all-sides overscan in force
    WORD GlobalOverscan = 0;     // the global overscan switch
};
CapabilityModuleValues& CapabilityValues();
