// The message, event-log and notification services of scanctl: message
// boxes with their caption, code suffix and automatic close; the
// suppression list; the string table and its cache; the event-log entries
// of the source "Kvrtwain"; and the notifications to the application.
#pragma once

#include "platform/twain/TwainTypes.h"

#include <cstdint>
#include <string>

// The owner handle that means "the window the application handed over".
inline void* const kOwnerWindowOfSource = reinterpret_cast<void*>(intptr_t{-1});

// Shows a protocol fault: the text of `messageId` (at most 255 characters),
// a line break, the text of the condition code (cut to stay within 255
// characters) and the code suffix of the pair, as a top-most warning box
// captioned with string 6200 over the owner window; nothing while the
// error-message switch is 0. Returns 0.
int ShowMessageById(uint32_t messageId, TW_UINT16 conditionCode);

// A top-most warning box with the text of message `messageId` and its code
// suffix over `owner` (kOwnerWindowOfSource: the owner window). Returns the
// button pressed (IDABORT when closed automatically), or 1 (IDOK) while the
// error-message switch is 0.
int ShowErrorMessageBox(uint32_t messageId, void* owner);

// A box of `style` (plus the right-to-left flags) with a text built by the
// caller, captioned with string 6200, closed automatically as the others.
int ShowMessageText(const std::string& text, void* owner, unsigned style);

// " (Code: DS%05d)" with the code of the (detail key, message id) row; ""
// when no row matches or its code is 0.
std::string GetDsCodeSuffix(uint32_t detailKey, uint32_t messageId);

// 1 when a message text may be shown; 0 when its code (the five characters
// after "Code: DS") is in `list` as ";code;" (the list is read with a ";"
// in front; null means NotDisplayErrorNumbers).
int IsMessageCodeShown(const char* list, const char* text);

// MB_RTLREADING | MB_RIGHT when the user's default language is Arabic
// (any sublanguage), else 0.
unsigned GetRtlMessageBoxFlags();

// The body of an automatic-close thread: sleeps ErrMsgShowTime x 10 ms, then
// closes the box captioned with string 6200 with IDABORT. Returns 0.
int AutoCloseMessageBox();

// The TWAIN open's part: loads the caption, sets the error-message switch
// from "DvnipOutErrorMsg" (its decimal value; 1 when unset) and the
// automatic close time to 0 until the settings file is read.
void LoadMessageCaption();
void ResetMessageSettings();

// The string-table text of an id; "" when the table has none.
std::string LoadDsString(uint32_t id);
// The texts of the main dialog's secondary dialogs (part of the same
// table); false when the id is not one of them.
bool LookUpFunctionDialogString(uint32_t id, std::string* text);

// The display name of a model index from the model-name table, kept in one
// process-wide text; an index the table does not list returns that text
// unchanged (the last name loaded).
const std::string& LoadStringForId(uint16_t modelIndex);

// Loads the texts of the string cache (1); frees them (1).
int SwitchResourceLanguage();
int RestoreResourceModule();
// The cached text of an id; "" when it is not in the cache (or not loaded).
std::string GetCachedString(uint32_t id);

// The second resource switch of the TWAIN open and close: the caption and
// status strings come from the module's own table, so they do nothing.
void SwitchResourceLanguage2();
void RestoreResourceModule2();

// Notifications to the application.
void NotifyXferReady();
void NotifyCloseDSRequest();
void NotifyCloseDSOk();
void NotifyDeviceEvent();
void NotifyDsEventCallback();
