// The scanner this installation serves, for when no scanner selector has
// told the source (DAT_EXT_SCANNERINFO): the one model the scanner id file
// lists, else the model of the one device attached.
#pragma once

#include <cstdint>
#include <string>

namespace twsource {

// The model id (as the scanner id file numbers it) of the scanner the
// installation knows: the only model in the file at `idFile`, else the
// model whose name the only attached scanner reports. False when the file
// lists no model, when no or several scanners are attached, or when the
// attached one is no model of the file.
bool FindInstalledScanner(const std::string& idFile, std::uint16_t& scannerId);

}  // namespace twsource
