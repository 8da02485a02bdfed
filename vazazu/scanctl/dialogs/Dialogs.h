// The message, event-log and notice services of scanctl's image, function
// and option dialogs, in their least form: no window is shown by scanctl
// itself; message boxes go through the platform's message boxes (answered by
// their default button when nobody can see them).
#pragma once

#include "platform/twain/TwainTypes.h"

#include <cstdint>
#include <string>

// Shows a protocol fault: the fault text of `textId`, a line break, the text
// of the condition code and the DS code suffix, as a top-most warning box
// with caption string 6200; nothing when "DvnipOutErrorMsg" is "0". Returns 0.
int ShowMessageById(uint32_t textId, TW_UINT16 conditionCode);

// A top-most warning box with the text of message `messageId` and its code
// suffix; returns the button pressed (IDOK when the box is not shown).
int ShowErrorMessageBox(uint32_t messageId, void* owner);

// " (Code: DS%05d)" with the code the message table gives the id; "" when
// the id has no row.
std::string GetDsCodeSuffix(uint32_t messageId);

// The string-table text of an id; "" when the table has none.
std::string LoadDsString(uint32_t id);

// Event-log entries of the source "Kvrtwain" (registered once per process);
// the entry type follows the id's top bits (0x4 informational, 0x8 warning,
// 0xC error). 0 when the source cannot be opened, else 1.
int ReportDsEvent(uint32_t eventId, const char* const* texts);
int ReportDsEventStrings(uint32_t eventId, const void* rawData, uint32_t rawSize, const char* const* texts);

// Language switches of the resource module. Without a language resource
// library the module's own strings serve, so these only load and free the
// caption and status strings; a language switch unbinds the support library.
void SwitchResourceLanguage();
void SwitchResourceLanguage2();
void RestoreResourceModule();
void RestoreResourceModule2();

// Notices to the application (the channel is SendNoticeToApp).
void NotifyXferReady();
void NotifyCloseDSRequest();
void NotifyCloseDSOk();
void NotifyDeviceEvent();
void NotifyDsEventCallback();


// MB_RTLREADING | MB_RIGHT when the user's default language is Arabic, else 0.
unsigned GetRtlMessageBoxFlags();

// Starts the timer that closes the open message box after `showTime` x 10 ms.
// Least form: the platform's message boxes cannot be closed from another
// thread yet, so no timer is started; the answer is 0 (none started) and the
// box stays until it is answered.
int StartMessageBoxTimer(uint32_t showTime);
