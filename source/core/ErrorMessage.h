// Error messages meant for the user: every report is logged to the cyclic log
// (event 0xC00005F7) and, under the object's conditions, shown as a topmost
// box whose texts come from the outside message library onxDCmnRsc beside
// the module. Box texts end in "( %02X-%08X-%06X )" with the error class,
// code and location.
//
// CTWAINDS_Vondra::displayErrMsg and displayPaperSizeErr fill the conditions
// from the object and call these.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace twsource {

// Message ids with a meaning of their own here.
inline constexpr std::uint32_t MSGID_CAPTION = 0xC0000001;        // caption of every box
inline constexpr std::uint32_t MSGID_DOUBLEFEED_RETRY = 0x40002AF8;  // Retry/Cancel warning
inline constexpr std::uint32_t MSGID_RELOADPAPER_RETRY = 0x40002AF9; // Retry/Cancel warning
inline constexpr std::uint32_t MSGID_PAPERSIZE_INCH = 0xC00007D2;
inline constexpr std::uint32_t MSGID_PAPERSIZE_CM = 0xC00007D3;
inline constexpr std::uint32_t MSGID_PAPERSIZE_PIXEL = 0xC00007D4;

// English, the language id used when none can be had.
inline constexpr std::uint32_t LANGID_ENGLISH_PRIMARY = 9;

// What decides whether a box is shown, taken from the data-source object.
struct ErrorMsgConditions {
    bool scanctlOpen = false;        // the object's scanctl connection is open
    int errorMsgMode = 0;            // m_ErrorMsgMode: boxes only in mode 1
    std::uint32_t outErrorMsg2 = 0;  // current CAP_EXT_OUTERRORMSG2 (0 when missing); bit 0 suppresses boxes
    // The Windows language id of the current CAP_LANGUAGE (getLanguageID);
    // asked only when a box is due. Empty: English (9).
    std::function<std::uint32_t()> languageId;
    // Folder of onxDCmnRsc; empty: the folder of this module.
    std::string moduleFolder;
};

// Reports an error: logs event 0xC00005F7 (class, code, location), then
// shows the message box when the scanctl connection is open, the mode is 1
// and bit 0 of CAP_EXT_OUTERRORMSG2 is clear. Returns 1, or for the two
// Retry/Cancel messages the button pressed (IDRETRY 4, IDCANCEL 2). A missing
// library or text shows nothing and returns 1.
int displayErrMsg(const ErrorMsgConditions& conditions, int errorClass, int code, int location,
                  std::uint32_t messageId);

// The box text of an error report: message, CR LF, "( %02X-%08X-%06X )".
std::string formatErrMsgText(const std::string& message, int errorClass, int code, int location);

// What the paper-size error needs of the object beyond the conditions.
struct PaperSizeErrActions {
    std::uint32_t paperSizeUnit = 0;          // current ICAP_EXT_PAPERSIZEUNIT (0 when missing)
    std::function<int()> maxResolution;       // getMaxResolution, asked for pixel units only
    std::function<void()> restoreAutomaticSenseMedium;  // restoreAutomaticsensemediumInfo
    // Closes the assisted-scan window when it is active (and clears the flag),
    // otherwise cancels the scan in the GUI when CAP_INDICATORS is true.
    std::function<void()> closeAssistOrCancelScan;
};

// The paper-size error: when the mode is 1 and bit 0 of CAP_EXT_OUTERRORMSG2
// is clear, shows the message for the unit (1 cm, 5 pixels with "%1" and
// "%2" replaced by 4.5 and 5.5 times the highest resolution, else inches; a
// unit other than 0, 1 and 5 shows nothing); then always runs the actions.
// Returns 1.
int displayPaperSizeErr(const ErrorMsgConditions& conditions, const PaperSizeErrActions& actions);

}  // namespace twsource
