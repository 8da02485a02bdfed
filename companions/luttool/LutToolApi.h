// The exports of luttool as its callers bind them by name after loading the
// library by full path, with the records they pass (LutRecords.h).
#pragma once

#include "companions/luttool/LutRecords.h"

#include <cstdint>

// Results of the qelet_Execute* exports.
inline constexpr int kLutResultDone = 0;        // the table was built (and the file written)
inline constexpr int kLutResultChanged = 1;     // qelet_Execute2: colours changed, block rewritten
inline constexpr int kLutResultCancelled = -2;  // cancelled, wrong kind (or a LUT file error)

using QeletGetIdFn = int (*)();
using QeletGetVersionFn = const char* (*)();
using QeletExecuteFn = int (*)(const LutCallHeader* header, uint32_t unused);
using QeletExecute2Fn = int (*)(const LutCallHeader* header, uint32_t unused, LutBlock* block);
using QeletExecuteExFn = int (*)(const LutCallHeader* header, uint32_t unused, LutBlock* block);

inline constexpr char kQeletGetId[] = "qelet_GetID";
inline constexpr char kQeletGetVersion[] = "qelet_GetVersion";
inline constexpr char kQeletExecute[] = "qelet_Execute";
inline constexpr char kQeletExecute2[] = "qelet_Execute2";
inline constexpr char kQeletExecuteEx[] = "qelet_ExecuteEx";
