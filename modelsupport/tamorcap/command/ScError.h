// ScError: the 16-bit result code of the SC_* exports, and the mapping of
// the last command's result kind and sense data to it.
#pragma once

#include "platform/base/Types.h"

using ScError = WORD;

namespace sc {

inline constexpr ScError kOk = 0;
inline constexpr ScError kSeparatorSheet = 4;
inline constexpr ScError kEndOfMedium = 8;
inline constexpr ScError kMultifeed = 10;
inline constexpr ScError kNotReady = 14;
inline constexpr ScError kNoMemory = 265;
inline constexpr ScError kCommunication = 267;
inline constexpr ScError kInUse = 268;
inline constexpr ScError kIoError = 269;
inline constexpr ScError kPaperJam = 271;
inline constexpr ScError kAdfOpen = 272;
inline constexpr ScError kNoPaper = 273;
inline constexpr ScError kIllegalValue = 293;
inline constexpr ScError kMemoryTooSmall = 294;
inline constexpr ScError kFieldRejected = 295;
inline constexpr ScError kHardwareError = 296;
inline constexpr ScError kPageEndedEarly = 297;
inline constexpr ScError kNoCartridge = 300;
inline constexpr ScError kScannerTimeout = 304;
inline constexpr ScError kImprintOutside = 305;
inline constexpr ScError kNotReadyAnomaly = 309;
inline constexpr ScError kNoDeviceLog = 315;
inline constexpr ScError kCancelButton = 317;
inline constexpr ScError kExchangeAnomaly = 341;
inline constexpr ScError kCountModeConflict = 360;
inline constexpr ScError kMediumCondition32 = 369;
inline constexpr ScError kDataNotReady = 0x8003;
// Not a device code: the export exists only as a frame in this build and
// has no behaviour yet.
inline constexpr ScError kNotSupported = 0xFFF0;
inline constexpr ScError kUnknownEscape = 0xFFFF;

}  // namespace sc

namespace tamorcap {

// The ScError of a sense: `senseByte` is sense byte 2 (key in the low four
// bits, 0x40 end of medium), `ascWord` bytes 12-13 read as one little-endian
// word (ASC low, ASCQ high), `familyCode` that of the current model.
ScError MapSenseToScError(BYTE senseByte, WORD ascWord, WORD familyCode);

// The ScError of a transport result kind; kind 3 maps the sense.
ScError ScErrorOfResult(DWORD resultKind, BYTE senseByte, WORD ascWord, WORD familyCode);

}  // namespace tamorcap
