// Gamma pattern files (GammaPatternFile, ".gma"): 256 output levels, one per
// input level, as the header "256,256," and the values in decimal separated
// by ", ", with a line feed whenever a line has reached 60 characters. The
// data sources read them as custom gamma patterns.
#pragma once

#include <array>
#include <string>

namespace gammaedit {

using GammaPattern = std::array<int, 256>;

// The identity pattern (value = index).
GammaPattern IdentityPattern();

// The file's text for a pattern (values 0-255).
std::string GammaPatternText(const GammaPattern& pattern);

// Writes the pattern to path (an existing file is replaced); false when the
// file cannot be created, written whole or closed.
bool WriteGammaPatternFile(const std::string& path, const GammaPattern& pattern);

// Results of ReadGammaPatternFile.
inline constexpr int kGammaReadOk = 0;
inline constexpr int kGammaReadFile = 1;    // cannot be opened, ends inside the header, cannot be closed
inline constexpr int kGammaReadFormat = 2;  // a byte or token the format does not allow
inline constexpr int kGammaReadRange = 6;   // a value above 255 (stored before reading ends)

// Reads a pattern file into `pattern` value by value: values before an error
// stay; a file that ends early gives 0 for the rest and succeeds.
int ReadGammaPatternFile(const std::string& path, GammaPattern& pattern);

}  // namespace gammaedit
