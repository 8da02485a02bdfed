// Messages, event-log entries and notices of scanctl's dialogs, least form:
// the module's string table holds the texts that opening, closing and the
// protocol faults show; boxes go through the platform's message boxes.
#include "vazazu/scanctl/dialogs/Dialogs.h"

#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/ErrorGuideNotices.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/scan/DeviceScanStart.h"
#include "vazazu/scanctl/transfer/TransferSession.h"

#include "platform/base/Locale.h"
#include "platform/log/EventLog.h"
#include "platform/twain/Twain.h"
#include "platform/ui/MessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct StringRow {
    uint32_t id;
    const char* text;
};

// The string table: fault texts, condition texts, messages and the caption.
constexpr StringRow kStrings[] = {
    {4, "Korvane"},
    {5, "Korvane Scanner"},
    {6, "Drevin IP"},
    {16, "A general fault of the DAT_IDENTITY response. (Internally)"},
    {17, "A general fault of the DAT_USERINTERFACE response. (Internally)"},
    {19, "A general fault of the MSG_ENABLEDS response. (Internally)"},
    {20, "A general fault of the MSG_DISABLEDS response. (Internally)"},
    {21, "A general fault of the MSG_OPENDS response. (Internally)"},
    {22, "A general fault of the MSG_CLOSEDS response. (Internally)"},
    {33, "A general fault of the DAT_STATUS response. (Internally)"},
    {39, "A general fault of the DAT_XFERGROUP response. (Internally)"},
    {94, "A general fault of the DAT_DEVICEEVENT response. (Internally)"},
    {4003, "The initial value contains an invalid value. \nThe standard value is set."},
    // No text is given for this message; this build's own wording.
    {4009, "Cannot specify Grayscale with Custom resolution."},
    {4010, "Dither pattern file not found."},
    {4012, "The support library of the selected scanner could not be loaded."},
    {4022, "Scanner DLL version is incorrect.\nAn unexpected error may occur."},
    {4039, "Cannot specify Color with Custom resolution."},
    {4057, "Request to stop the scanning from Application called. Some paper remain in ADF. \nPlease remove the "
           "paper in the ADF and set again."},
    {4059, "Communication failed.\nMake sure that the power is on, the cable is firmly connected, and the scanner "
           "is not used by another application.\nNote that some scanners may turn off automatically.\nIn case the "
           "scanner is turned off, turn the power back on and then try again.\n"},
    {4060, "You should not power off the scanner or remove the scanner interfacecable, during operating or "
           "scanning.\nRemoving scanners during scanning can cause unexpected problems.\nPlease re-start your PC, "
           "before other operation."},
    {4419, "Please install mini port driver of this scanner."},
    {4420, "Selected scanner is used by other application. \nPlease close other application and/or 'Scanner and "
           "Camera' in Control Panel."},
    {4511, "[Double-page spread] or [Clipping] may not be supported by the application you are using."},
    {6200, "Drevin IP"},
};

// The message table {message id, code}: the code is the message's own id in
// this build (no language resource library gives other codes).
constexpr uint32_t kMessageCodes[] = {265, 267, 269, 272, 4003, 4012, 4022, 4057, 4059, 4060, 4419, 4420, 4500};

const char* ConditionText(TW_UINT16 cc) {
    switch (cc) {
    case 1: return "An undefined error occurred.";
    case 2: return "Not enough memory to continue.";
    case 3: return "The data source cannot be found.";
    case 4: return "There has been a sharing violation. Twain source may be in use. ";
    case 5: return "An operation error occurred.";
    case 6: case 13: case 14: case 15: return "An Invalid function is specified.";
    case 9: return "Unpermitted combination of MSG DG DAT.";
    case 10: return "An invalid value is specified.";
    case 11: return "An invalid procedure of DG DAT MSG is specified.";
    default: return "";
    }
}

// Error messages are on unless "DvnipOutErrorMsg" is "0".
bool ErrorMessagesOn() {
    const char* env = std::getenv("DvnipOutErrorMsg");
    return env == nullptr || std::atoi(env) != 0;
}

plat::HANDLE g_eventSource = nullptr;

}  // namespace

std::string LoadDsString(uint32_t id) {
    for (const StringRow& row : kStrings)
        if (row.id == id) return row.text;
    return {};
}

std::string GetDsCodeSuffix(uint32_t messageId) {
    for (uint32_t code : kMessageCodes) {
        if (code != messageId) continue;
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, " (Code: DS%05u)", code);
        return suffix;
    }
    return {};
}

int ShowMessageById(uint32_t textId, TW_UINT16 conditionCode) {
    if (!ErrorMessagesOn()) return 0;
    const std::string text = LoadDsString(textId) + "\n" + ConditionText(conditionCode) + GetDsCodeSuffix(textId);
    plat::MessageBoxA(nullptr, text.c_str(), LoadDsString(6200).c_str(),
                      plat::MB_OK | plat::MB_ICONWARNING | plat::MB_TOPMOST);
    return 0;
}

int ShowErrorMessageBox(uint32_t messageId, void* owner) {
    const std::string text = LoadDsString(messageId) + GetDsCodeSuffix(messageId);
    return plat::MessageBoxA(static_cast<plat::HWND>(owner), text.c_str(), LoadDsString(6200).c_str(),
                             plat::MB_OK | plat::MB_ICONWARNING | plat::MB_TOPMOST);
}

int ReportDsEventStrings(uint32_t eventId, const void* rawData, uint32_t rawSize, const char* const* texts) {
    if (!g_eventSource) g_eventSource = plat::RegisterEventSourceA(nullptr, "Kvrtwain");
    if (!g_eventSource) return 0;
    WORD count = 0;
    while (texts && texts[count] && count < 16) ++count;
    const uint32_t kind = eventId >> 28;
    const WORD type = kind >= 0xC ? plat::EVENTLOG_ERROR_TYPE
                      : kind >= 0x8 ? plat::EVENTLOG_WARNING_TYPE
                                    : plat::EVENTLOG_INFORMATION_TYPE;
    plat::ReportEventA(g_eventSource, type, 0, eventId, nullptr, count, rawData ? rawSize : 0, texts, rawData);
    return 1;
}

int ReportDsEvent(uint32_t eventId, const char* const* texts) {
    return ReportDsEventStrings(eventId, nullptr, 0, texts);
}

// The caption and status strings come from the module's own table; there is
// nothing to load or free.
void SwitchResourceLanguage() {}
void SwitchResourceLanguage2() {}
void RestoreResourceModule() {}
void RestoreResourceModule2() {}

void NotifyXferReady() {
    DsState = 6;
    // The batch's output mode, and no image of an earlier sheet pending.
    NormalizeOutputModeForDuplex();
    PendingSecondaryImage = 0;
    ScanStartCount = 0;
    // A new batch: its device settings are sent again.
    if (ScanStart().BatchState == 2) ScanStart().BatchState = 1;
    if (IsModelCapabilityBit(0x80000002)) NotifyErrorGuideJobState(1, 0);  // the guide's job starts
    if (DsCaller().PackageCaller && DsCaller().PackageLevel == 2) return;
    SendNoticeToApp(MSG_XFERREADY, true);
}

void NotifyCloseDSRequest() { SendNoticeToApp(MSG_CLOSEDSREQ, true); }
void NotifyCloseDSOk() { SendNoticeToApp(MSG_CLOSEDSOK, true); }
void NotifyDeviceEvent() { SendNoticeToApp(MSG_DEVICEEVENT, true); }
void NotifyDsEventCallback() { SendNoticeToApp(0x8001, false); }

unsigned GetRtlMessageBoxFlags() {
    constexpr WORD kLangArabic = 0x01;
    return plat::PRIMARYLANGID(plat::GetUserDefaultLangID()) == kLangArabic ? plat::MB_RTLREADING | plat::MB_RIGHT : 0;
}

int StartMessageBoxTimer(uint32_t) { return 0; }
