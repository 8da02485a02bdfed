// Imprinter (endorser) templates: the text a template prints, the command
// string the device receives (counter tokens kept for the device to count,
// date and time filled in) and the largest counter a template shows.
#pragma once

#include <cstddef>

#include "platform/base/Types.h"

namespace plat {
struct SYSTEMTIME;
}

// The size of the output buffer of FormatImprinterString.
inline constexpr size_t kImprinterTextBytes = 87;

// One token of the token table: the token, its display form, the form kept
// in the device string (kinds other than 2) and the device form (kind 2).
struct ImprinterToken {
    char token[11];
    BYTE tokenLength;
    char display[11];
    BYTE displayLength;
    char kept[11];
    BYTE keptLength;
    char device[11];
    BYTE deviceLength;
};
inline constexpr int kImprinterTokenCount = 19;
// The table; a last entry with token length 0 ends it.
extern ImprinterToken ImprinterTokens[kImprinterTokenCount + 1];

// Where the date and time of an expansion come from (the local time; tests
// replace it).
extern void (*ImprinterClock)(plat::SYSTEMTIME* now);

// Fills the token table from the clock and the endorser's InitialCount.
void RefreshImprinterTokens();

// Expands `tmpl` into `out` (kImprinterTextBytes at least): kind 1 the
// printed text, kind 2 the device string with date and time filled in, any
// other kind the device string with every token kept. Returns the length
// written (at most kImprinterTextBytes - 1).
int FormatImprinterString(const char* tmpl, char* out, int kind);

// The largest counter value the first "%0Nud" token (N 3-8) of a template
// shows; 0 without one.
DWORD GetCounterMaxFromFormat(const char* tmpl);
