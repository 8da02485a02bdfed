// Setting documents: the XML form of every user-settable capability value of
// the source, slot by slot (side, colour, capture-set level, feed medium).
// GetCustomDSDataFromFile writes the source's settings as a document;
// SetCustomDSDataFromFile applies one. Results are Win32 error codes (0
// success); the int warning flag reports that something was left out.
#pragma once

#include "platform/twain/Twain.h"
#include "source/core/TwsourceApi.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CTWAINDS_Vondra;
class CTWAINContainer;

// Writes the source's current settings to path (the old file is replaced
// only when the whole document was written). warning: 1 when a capability
// could not be written.
extern "C" TWSOURCE_API uint32_t GetCustomDSDataFromFile(CTWAINDS_Vondra* source, const char* path, int* warning);
// Applies the document at path; a document of another version is applied
// over the default document. warning: 1 when the last pass left something out.
extern "C" TWSOURCE_API uint32_t SetCustomDSDataFromFile(CTWAINDS_Vondra* source, const char* path, int* warning);

namespace twsource::settings {

// The body of the writer: a new document at path.
uint32_t WriteSettingDocument(CTWAINDS_Vondra* source, const char* path, int* warning);
// The version text of the source module; non-zero on success.
int GetModuleFileVersion(char* buffer, size_t size);

// Passes of ApplySettingFile.
enum ApplyPass : int {
    PASS_DEFAULT = 0,  // the default document; the version is not checked
    PASS_USER = 1,     // the user's document; a version mismatch is ERROR_PRODUCT_VERSION
    PASS_USER_AGAIN = 2,  // the user's document after the default one
};
uint32_t ApplySettingFile(CTWAINDS_Vondra* source, const char* path, int pass, int* warning);
// The default document of the source's language in the installation folder.
std::string DefaultDocumentPath(CTWAINDS_Vondra* source);

// Text rules of the reader.
uint32_t ParseDecimal(const char* text, int32_t* value);
uint32_t ParseDecimalList(const char* text, size_t expected, std::vector<int32_t>* values);
std::vector<std::string> SplitDirName(const char* text);

// The colour set of the side the source addresses now (section-table bits
// 0x1/0x2/0x4 with 0x1000, 0x2000, 0x4000); 0 when none can be derived.
uint32_t GetColourSet(CTWAINDS_Vondra* source);

// The capability lists the writer walks.
struct CapabilityList {
    const TW_UINT16* ids;
    size_t count;
};
extern const CapabilityList kCommonCapabilities;
extern const CapabilityList kSideCapabilities;
extern const CapabilityList kCameraCapabilities[3];  // bitonal, gray, color
extern const CapabilityList kCarrierCapabilities;

// One parsed `capability` element.
struct SettingEntry {
    uint32_t capId = 0;
    uint32_t conType = 0;
    uint32_t itemType = 0;
    int32_t value = 0;                 // one integer value
    int16_t whole = 0;                 // one FIX32 value
    uint16_t frac = 0;
    std::string text;                  // a string value
    int16_t frame[8] = {};             // left, top, right, bottom as whole/frac pairs
    std::vector<int32_t> items;        // array items (FIX32: whole, frac, ...)
};

// One element of a document as the reader sees it.
enum class DocItemKind { Capability, Directory, Version, Scanner, Skipped, EntryError };
struct DocItem {
    DocItemKind kind = DocItemKind::Skipped;
    SettingEntry entry;   // Capability
    std::string text;     // Directory, Version, Scanner
};

// Reads the whole document at path before anything is applied: 0 with the
// items in document order, ERROR_CANT_ACCESS_FILE when the file cannot be
// read or has no element under the root, ERROR_INVALID_PARAMETER for an
// item list that does not parse or an over-long text, ERROR_NOT_ENOUGH_MEMORY.
uint32_t ReadSettingDocument(const char* path, std::vector<DocItem>* items);

// Integer reads of a capability's current value for the section walk:
// unsupported (condition 13) reads as 0 with *supported false.
bool ReadCapInt(CTWAINDS_Vondra* source, TW_UINT16 capId, uint32_t* value, bool* supported = nullptr);

}  // namespace twsource::settings
