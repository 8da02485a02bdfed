// The remembered method values of the settings dialog (one store per
// process, from library load to unload), the filter codes and their list
// positions, the method codes of the dialog, and the record exchange of
// MondrelGui: loading a record's method, writing the chosen one back and
// the "dmpdlg.txt" dump.
#pragma once

#include <cstdint>

struct MondrelParam;

namespace mondrel {

// The six methods the dialog offers, by list position.
enum MethodIndex { kFixed = 0, kOcr = 1, kForms = 2, kDither = 3, kMinAve = 4, kRandom = 5, kMethodCount = 6 };
inline constexpr uint32_t kMethodCodes[kMethodCount] = {0x00000000, 0x10000000, 0x20000000,
                                                         0x80000000, 0x90000000, 0xA0000000};

// Filter owners: the five methods that carry a filter code.
enum FilterOwner { kFilterFixed = 0, kFilterForms = 1, kFilterDither = 2, kFilterMinAve = 3, kFilterRandom = 4 };

struct MethodMemory {
    uint32_t current = 0;
    uint32_t threshold = 0x00000080;
    uint32_t ocrtvq = 0x10000000;
    uint32_t formtvq = 0x20001880;
    uint32_t dither = 0x80408080;
    uint32_t minave = 0x90408080;
    uint32_t random = 0xA0408080;
    uint32_t noise = 0;
    uint32_t filter[5] = {0, 0, 0, 0, 0};
};
MethodMemory& TheMethodMemory();

// The canonical filter code of a flt value (bits 16-31 when one of the four
// codes, else 0).
uint32_t CanonicalFilter(uint32_t flt);
// List position (0 none, 1-4) and code, both ways; other positions give 0.
int FilterPosition(uint32_t code);
uint32_t FilterCode(int position);
// The noise word of an nrs value (size bits and the smoothing choice).
uint32_t NoiseWord(uint32_t nrs);
// The list position of a method code; fixed threshold for every other code.
int MethodIndexOf(uint32_t code);

// Loads the record's method into the store (MondrelGui step 4).
void LoadRecordMethod(const MondrelParam& m, MethodMemory& memory);
// Writes the current method's words into the record (step 8, without the
// zoom, clip, ctl and aux fields).
void WriteRecordMethod(const MethodMemory& memory, MondrelParam& m);
// Appends the seven-line block to "dmpdlg.txt" in the current directory
// when that file exists.
void DumpMethodMemory(const MethodMemory& memory);

}  // namespace mondrel
