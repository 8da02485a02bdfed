// scanprobe's error reporting: the error kinds that every failure ends in,
// the classification of a failed TWAIN call from the standard condition code
// and the source's vendor status records, and the message shown for a kind.
#pragma once

#include <cstdint>
#include <string>

namespace scanprobe {

// Error kinds used by name in the engine.
enum ScanErrorKind : int {
    SEK_NONE = 0,
    SEK_CLASSIFY = 2,  // classify the last TWAIN failure
    SEK_STOPPED = 3,
    SEK_DRIVER_MEMORY = 4,
    SEK_TRANSPORT = 6,
    SEK_SEQUENCE = 7,
    SEK_DSM_LOAD = 8,
    SEK_OPENDSM = 9,
    SEK_CLOSEDSM = 10,
    SEK_OPENDS = 11,
    SEK_CLOSEDS = 12,
    SEK_SELECT = 13,
    SEK_PAPER_JAM = 15,
    SEK_STATUS_QUERY = 44,
    SEK_STATE = 45,
    SEK_NO_BITMAP = 53,
    SEK_RENAME = 54,
    SEK_FOLDER = 55,
    SEK_BITMAP_FILE = 57,
    SEK_SETUPFILEXFER = 58,
};

// The language resource library that serves the program's texts (a module
// handle; null: the program's own English texts). It may export
// "ScanProbeLoadString" (id, buffer, size -> length) for the numbered texts
// and "ScanProbeLoadDialogText" (dialog id, English text, buffer, size ->
// length) for the dialogs' captions, labels, buttons and list items, both
// UTF-8; a text it does not give stays the program's own.
void SetLanguageLibrary(void* module);

// The program's texts by resource id ("" for an unknown id).
std::string ScanProbeText(int id);
// A text of dialog 101 or 102 as the English resource has it, in the
// language library's words when it gives them.
std::string ScanProbeDialogText(int dialogId, const char* text);

// What the source answered to the status queries after a failed triplet.
struct TwainFailureStatus {
    bool statusOk = false;  // DAT_STATUS succeeded
    std::uint16_t conditionCode = 0;
    bool extStatusOk = false;  // DAT_EXT_STATUS2, or DAT_EXT_STATUS in its place
    std::uint16_t errorCode = 0;
    std::uint16_t addInfo = 0;  // as received
    std::uint16_t hwCode = 0;   // 0xFFFF when only DAT_EXT_STATUS answered
    bool internalOk = false;    // DAT_EXT_INTERNALERROR succeeded
    std::uint16_t internalCode = 0;
    bool feederLoaded = false;  // CAP_FEEDERLOADED as last read
};

struct ScanErrorCode {
    int kind = 0;
    int detail = 0;
};

// The kind and detail of a failed TWAIN call from what the source answered.
ScanErrorCode ClassifyTwainFailure(const TwainFailureStatus& status);

// The message a kind shows and its box style; false when the kind shows none.
// text is inserted for kinds 54 and 58; callSite appears in the default code.
bool ScanErrorMessage(int kind, int detail, const char* text, int callSite, std::string& message, unsigned& style);

// Shows the message of a kind in a box captioned "scanprobe". True when the
// user answered Yes to the paper-jam question, and for the kinds that show
// nothing (7 and 13); false otherwise.
bool ShowScanError(int detail, int kind, const char* text, int callSite);

}  // namespace scanprobe
