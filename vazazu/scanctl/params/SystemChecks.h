// Device status escapes, the support library's version, the system checks
// and small model and slot queries of the transfer and dialog code.
#pragma once

#include "platform/base/Types.h"

struct ImageSlotParam;

// The settings switch that turns the source's ready check off.
extern WORD ReadyCheckOff;

// 0 without an open device; 1 with the ready check off (the device is not
// asked); else 1 when the device reports ready.
int IsDeviceReady();
// The status byte of escape 0x800; 0 when the escape fails.
BYTE GetDeviceEscape800();
// Repeats escape 0x28A0 while the device reports 2 (busy), pausing
// `intervalMs` between tries, at most `maxTries` tries; returns the last
// byte, or 255 when an escape fails.
inline constexpr DWORD kDeviceStatusIntervalMs = 2000;
inline constexpr int kDeviceStatusMaxTries = 90;  // three minutes
BYTE WaitDeviceStatusEscape(DWORD intervalMs = kDeviceStatusIntervalMs, int maxTries = kDeviceStatusMaxTries);
// Clears the per-sheet image counters and resets the library's per-sheet
// state (escape 1, with a device open).
void ResetPageCountersAndNotify();
// The per-sheet image counters the transfer handlers count.
extern WORD SheetFrontImages;
extern WORD SheetImageCount2;
extern WORD SheetImageCount3;

// Writes the bound support library's file version into buffer; 0 when the
// file has no version resource (always so for the shared libraries of this
// platform), else 1.
int GetSupportLibraryVersion(char* buffer, DWORD size);
// The system is Windows XP (5.1) or later; the form with a version is the rule.
bool IsOsVersionAtLeast();
bool IsOsVersionAtLeast(DWORD major, DWORD minor);
// Administrator rights of the process (on Linux: the effective user is root).
int IsUserAdmin();
int IsUserAdminByAccessCheck();

// Small queries.
bool IsOptionOff();
extern WORD CacheErrorMode;
bool HasExtCap80000008(const ImageSlotParam& slot);
bool IsCarrierSheetLabelModel();

// Whether the double-feed window is in use for a slot: 0 with PaperSupply
// set; else, for a DoubleFeed of 1-4 (0 takes the device-side setting when
// that is in use): 1 when bit 1 of the multifeed option word is set, else the
// slot's FeedAlert when OutErrorMsg is set and the model has flag 0x80000 at
// byte 330; 0 otherwise.
WORD GetFeedAlertMode(const ImageSlotParam& slot);
