// The carrier-sheet modes: the mode queries over the working record and the
// model, the view word, the switch that rewrites every settings record when
// a mode is entered or left, the exchange of the two settings copies of
// models that detect carrier sheets by themselves, and the geometry helpers
// of the joined image.
#pragma once

#include "platform/base/Types.h"

#include <string>

struct ImageSlotParam;
struct ImageSlotParamEx;

// 7 while the working record shows the carrier-sheet settings, 8 while it
// shows the standard-page settings, 0xFFFF when neither applies.
extern WORD CarrierSheetView;

// Mode 1 on `record`: the model has mode 1, CombineMode 1, a duplex-capable
// feeder and PaperSupply 0.
bool IsCarrierSheetMode1(const ImageSlotParam& record);
// Mode 2 on the working record.
bool IsCarrierSheetMode2();
// The mode-3 state of the working record: 0 off, 1 simplex, 2 duplex.
int GetCarrierSheetMode3State();
int GetCarrierSheetMode3StateOf(const ImageSlotParam& record);
bool IsCarrierSheetMode1Or3();
bool IsNoCarrierSheetMode();

// Switches the records to the mode of scan-type code `newCode` (0-10 as the
// scan-type combo gives them), coming from `previousCode`; returns the new
// mode (0-3).
int SetCarrierSheetModeFromCodes(WORD newCode, WORD previousCode);
// Enter a mode: rewrite the working pair, the side stores, the carrier-sheet
// sets and (where the mode says so) the multi-image slots.
void ApplyCarrierSheetMode1(ImageSlotParam& working, ImageSlotParamEx& workingEx, ImageSlotParamEx& frontSideEx,
                            ImageSlotParamEx& backSideEx);
void ApplyCarrierSheetMode3(ImageSlotParam& working, ImageSlotParamEx& workingEx, ImageSlotParamEx& frontSideEx,
                            ImageSlotParamEx& backSideEx);
void ApplyCarrierSheetMode2();
// The tone defaults written into the working pair and both side stores when
// mode 1 is left.
void RestoreDefaultToneValues(ImageSlotParam& working);

// Exchanges the working pair with the carrier-sheet settings sets for view
// `operation` (7, 8, 0xFFFF or 0xFFFE; any other value does nothing).
// Returns 1 when it acted, else 0.
int ExchangeSlotBackup(WORD operation);
// Copies the source pair into the destination pair, the tone fields taken
// from the source's standard-page twins. 0 (nothing copied) when a pointer
// is null, else 1.
int CopySlotWithExtras(const ImageSlotParamEx* sourceEx, const ImageSlotParam* source,
                       ImageSlotParamEx* destinationEx, ImageSlotParam* destination);
// Turns a carrier-sheet paper code (34-37) of `first` into its standard code
// in the three records, with the region of the whole standard paper, and
// makes that paper entry current. Returns 1; when the first code is not a
// carrier-sheet code nothing changes. Returns 0 and changes nothing when a
// record is missing.
int NormalizeSpecialPaperCode(ImageSlotParam* first, ImageSlotParam* second, ImageSlotParam* third);


// Writes the joined-image size of carrier-sheet paper code 34-37 into the
// carrier-sheet image library's settings file. 1 when both values were
// written, 0 for any other code or a failed write.
int WriteUniteSizeSetting(WORD paperCode);
// The path of that settings file on this system: beside the loaded
// carrier-sheet image library, else in the program's folder.
std::string UniteSettingFilePath();
// The paper size of `paperCode` in millimetres (either output may be null);
// always 1.
int GetPaperAreaInUnits(WORD paperCode, double* outWidth, double* outLength);
// Pixels across (rounded up to a multiple of 8) and lines (twice the
// half-length rounded up to a multiple of 8) of a joined image; always 1.
int ComputeLineBytes(double widthMm, DWORD* outLines, DWORD* outPixels, double lengthMm, WORD yResolution,
                     WORD xResolution);
