// Small services of the scan engine used by the source core.
#pragma once

#include <cstddef>

// Writes the module's file version text into buffer (at most size bytes,
// terminated). 1 when it wrote the version, 0 when the buffer is too small
// (the buffer is then unchanged).
int GetModuleFileVersionText(char* buffer, size_t size);
