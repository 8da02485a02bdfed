// The advanced engine's process-wide sine/cosine table: 1801 {sin, cos}
// pairs for the angles i x pi / 1800 (0.1-degree steps), built once under
// SinCosTableLock and read without a lock afterwards.
#pragma once

#include <cstdint>

namespace advanced {

inline constexpr int32_t kSinCosEntries = 1801;

// Builds the table when it does not exist: 0, or 34 when its block cannot be
// had. The caller holds SinCosTableLock.
int32_t BuildSinCosTable();
// The table; null until built.
const double* SinCosTable();
// Frees the table when it was made (the plug-in's stop).
void FreeSinCosTable();

}  // namespace advanced
