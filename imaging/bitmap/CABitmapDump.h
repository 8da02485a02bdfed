// The text dump of the carrier-sheet engine's debug output.
#pragma once

#include <cstdint>

// Writes count doubles, one "%f" per line, to the text file at path
// (created or emptied). When the file cannot be opened a notice goes to
// standard output and nothing is written.
void SaveDoubles(const double* values, int32_t count, const char* path);
