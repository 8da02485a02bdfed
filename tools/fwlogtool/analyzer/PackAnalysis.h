// The analysis of a collected pack: it is extracted beside itself, its
// object files are rendered with the collector's renderers (each rendering
// also written beside its object as ".txt"), and the texts no object gave
// are cut from the collector's text log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fwlogtool {

inline constexpr std::size_t kPackObjectCapacity = 32;
inline constexpr std::size_t kFirmwareFolderCapacity = 100;

// One analysis: the pack, its extraction folder and the analysis texts.
struct PackAnalysis {
    std::string packPath;
    std::string extractionFolder;
    std::string inquiry;
    std::string hardwareStatus;
    std::string firmware;
    std::string eeprom;
    std::string exEeprom;
    std::string lifetime;
    std::string errorLog;
    std::string log;
    std::string counter;
    std::string imprinterLine;
    std::string emulationLine;
    std::string lastError;
    std::uint8_t derivedLastError = 0;
    std::vector<std::string> objects;          // the latest listing's object files
    std::vector<std::string> firmwareFolders;  // the "Firmware" folders found
    std::string summary;                       // the "Basic information" text

    // Empties every text and list (the pack path stays).
    void Reset();
};

// Extracts analysis.packPath into its extraction folder (the pack's path
// without its extension) and fills the analysis texts from its objects, then
// from its text log. A damaged pack gives the texts of the objects it held
// whole; one that gives no object leaves every text empty.
void ExtractAndConvertPack(PackAnalysis& analysis);

// Appends to list the folders named name (case-sensitive) anywhere below
// folder, at most kFirmwareFolderCapacity in all.
void FindNamedFolders(const std::string& folder, const std::string& name, std::vector<std::string>& list);

// Fills the texts still empty from the sections of the pack's text log (the
// first ".log" of the extraction folder that is not the result log).
void ReadScannerLogSections(PackAnalysis& analysis);

// Appends the summary of the log's header lines, the EEPROM rendering and
// the firmware rendering to analysis.summary.
void BuildSummaryText(PackAnalysis& analysis);

// The section of title in a log text: from the rule before its heading line
// (" Data Name : ", model and title) to the rule that opens the next section
// (or the end); empty when not found.
std::string CutLogSection(const std::string& log, const std::string& title);

}  // namespace fwlogtool
