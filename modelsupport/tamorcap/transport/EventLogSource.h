// The event-log writers of the source "Kvrtwain", shared by the support
// library and scanctl: the source is registered once per process (its
// message file, the supported types and the category count) before the
// first entry is written. The entry type follows the id's two top bits:
// 01 information, 10 warning, 11 error, 00 success; the category is 0.
#pragma once

#include "platform/base/Types.h"

#include <string>

// The event source's registry key below HKEY_LOCAL_MACHINE.
inline constexpr char kEventLogSourceKey[] = "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Kvrtwain\\Kvrtwain";

// The folder that holds the data source's folders: the folder above the
// scanctl module's (above this module's when scanctl is not loaded).
std::string GetDriverFolderNames();
// The message file: "kvrtwevtmsg.dll" in that folder.
std::string BuildEventMessageFilePath();
// Writes the source's values (EventMessageFile, CategoryMessageFile and
// ParameterMessageFile set to the message file, TypesSupported 7,
// CategoryCount 3). FALSE when the key cannot be created.
BOOL InstallEventLogSource();
// Registers the source once per process (later calls do nothing).
void PrepareEventLogSource();

// One entry with one insertion string; FALSE when nothing was written.
BOOL ReportTraceEvent(DWORD id, const char* text);
// One entry with `count` insertion strings and optional raw data.
BOOL ReportEventRaw(DWORD id, const char* const* strings, WORD count, const void* raw, DWORD rawSize);
// One entry with a null-ended list of at most 16 strings (a longer list is
// cut) and optional raw data.
BOOL ReportEventStrings(DWORD id, const void* raw, DWORD rawSize, const char* const* strings);
