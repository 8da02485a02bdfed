// What the renderer fuzz targets share: the input's first two bytes choose
// the model and the modes, the rest is the object, copied to a buffer of its
// own size so that any read past its end is caught.
#pragma once

#include "tools/fwlogtool/MessageTables.h"
#include "tools/fwlogtool/RunSettings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace fwlogtool::fuzz {

// A model of every list and class the renderers know, and one of none.
inline const char* const kModels[] = {
    "Arvo-6800", "Arvo-6870Z", "Arvo-6750", "Arvo-5950", "Arvo-5750", "Arvo-4990", "Arvo-4860", "Arvo-4530",
    "Arvo-4340", "Arvo-3800", "Arvo-3600", "Arvo-3400", "Arvo-3200", "rasko", "Rasko", "xantu", "vemor", "Vemor",
    "jorva", "Jorva", "sotek", "trivo", "Trivo", "Resma", "Calbo", "Compa", "Compa-i", "Holmi", "Dulva", "Galet",
    "Sarno", "Tamor", "Fendi", "KH Ostiv", "Kemlo", "Pirno", "Pirno-V", "Zimra", "Nemba-N1", "Shadra", "MirunZ",
    "DulvaZ", "SIMSCAN DX100",
};

struct Input {
    const char* model;
    unsigned variant;
    std::vector<std::uint8_t> object;  // exactly the object's bytes
};

// Splits the input and sets the modes from the second byte: bit 0 terse,
// bit 1 a Japanese user interface; the rest of it is the variant.
inline Input Take(const std::uint8_t* data, std::size_t size) {
    Input in{kModels[0], 0, {}};
    if (size > 0) in.model = kModels[data[0] % std::size(kModels)];
    const unsigned modes = size > 1 ? data[1] : 0;
    in.variant = modes >> 2;
    if (size > 2) in.object.assign(data + 2, data + size);
    Settings().developer = true;
    Settings().toolMode = (modes & 1) != 0;
    SetJapaneseMessages((modes & 2) != 0);
    return in;
}

inline void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "renderer fuzz: %s\n", what);
    std::abort();
}

inline bool SaysDamaged(const std::string& text) { return text.find("*** The data is damaged: ") != std::string::npos; }

}  // namespace fwlogtool::fuzz
