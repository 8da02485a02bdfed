// The process-wide tables of the option, filled when the library is loaded,
// and the readers and writers of its settings files.
#pragma once

#include <cstdint>
#include <string>

struct MondrelParam;

namespace mondrel {

inline constexpr int kMaxGammaTables = 64;
inline constexpr int kPresetCount = 8;
inline constexpr int kPresetNameMax = 127;
inline constexpr int kBlankRowBytes = 12288;

struct GammaTableSet {
    uint8_t table[kMaxGammaTables][256];
    int count;
};

struct Preset {
    char name[kPresetNameMax + 1];
    uint32_t gma, flt, thr, nrs;
};

struct PresetTable {
    Preset preset[kPresetCount];
    int selected;
};

// The library's tables: written only at load, read by every worker.
struct LibraryTables {
    uint8_t blankRow[kBlankRowBytes];
    GammaTableSet gamma;
    PresetTable presets;
};
LibraryTables& Tables();

// Reads "gmatbl.txt" (the file at path) into tables; returns the number of
// complete tables (0 when the file cannot be opened).
int ReadGammaTables(const std::string& path, GammaTableSet& tables);

// Reads "preset.txt" into presets; returns the selected number, or 0 when
// the file cannot be opened or a words line does not give four numbers.
int ReadPresets(const std::string& path, PresetTable& presets);

// Writes all presets with the selected number; returns it, 0 when the file
// cannot be created.
int WritePresets(const std::string& path, const PresetTable& presets);

// Appends the argument dump to "dmparg.txt" in the current directory when
// that file exists.
void DumpArguments(const MondrelParam& param);

// The processor facts the load check reads.
struct CpuFacts {
    uint32_t signature;  // leaf 1 EAX
    uint32_t features;   // leaf 1 EDX
    char vendor[13];
};
CpuFacts ReadCpuFacts();

// The status text number for a processor: 0 when it may run the option,
// 2 without MMX, 3 without conditional moves.
int ProcessorStatusText(const CpuFacts& cpu);

// The text of the processor information box (status, vendor, family, model,
// stepping as four binary digits each).
std::string ProcessorReport(const CpuFacts& cpu, int statusText);

// The load-time check: 1 when the library may load; otherwise it shows the
// processor information and returns 0.
int CheckProcessor(const CpuFacts& cpu);

// The worker thread entry of the general methods.
uint32_t GeneralWorker(void* param);

// The worker thread entry of the OCR threshold method.
uint32_t OcrWorker(void* param);

}  // namespace mondrel
