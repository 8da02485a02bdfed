// The settings value check: for each settings key, the value that fits the
// open scanner model and the other settings. An absent key takes its
// default, some values are adjusted silently, and an invalid value that was
// read is replaced and reported with its key id so that the loader can list
// the bad keys.
#pragma once

#include "platform/base/Types.h"

#include <cstdint>

struct SettingsKeyRow;

// Set by the caller immediately before each check: 1 when the key was not
// present (the value passed is then the caller's placeholder), 0 when read.
extern int g_SettingAbsent;

// The not-given marker that some tone rules treat like an absent value.
inline constexpr WORD kSettingNotGiven = 9999;

// Slot section index that checks and writes nothing.
inline constexpr int32_t kNoSettingsSection = 7;

// Checks one value. value: the value as read, interpreted by row.type (some
// rules write their replacement back into it); out: where the result goes,
// in the key's width (an accepted 16-bit value is stored zero-extended, so
// out holds at least 4 bytes, 8 for a double, the row's size for text); section: 0-3 the four slot sections, 7 nothing is
// written, any other index takes the value unchanged; accept: 0 makes the
// custom-width rules replace even a value in range (the loader passes 1).
// Returns 0 when the value was accepted or an absent key got its default,
// else the key id of a read value that had to be replaced.
int32_t CheckSettingValue(void* value, const SettingsKeyRow& row, void* out, int32_t section, int accept);

// The model's gamma-pattern kind, by which the accepted gamma patterns go.
WORD ModelGammaPatternKind();

// The preset tone values of the source (tenths for the gamma) that the tone
// rules use on models with the preset-gamma flag.
extern DWORD PresetGammaValue;
extern WORD PresetShadowValue;
extern WORD PresetHighlightValue;
