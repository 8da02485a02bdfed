// The imprinter routines of the scan start: the imprinter pattern (the
// printed string and its layout) and the imprinter setting (which
// imprinter, its flags and counter), with the refresh rule that decides
// when they are sent.
#pragma once

#include "vazazu/scanctl/params/ImprinterStrings.h"
#include "platform/base/Types.h"

#include <vector>

// The imprinter words of the transfer side.
struct ImprinterWords {
    WORD PerSheetSwitch = 0;
    DWORD RefreshCount = 2;     // the template countdown, 2 after open
    DWORD Counter = 0;          // CAP_PRINTERINDEX
    // The endorser record.
    WORD Enabled = 0;
    DWORD OffsetTenths = 0;
    BYTE OptionByte = 0;
    char Template[87] = {};
    WORD Layout = 0;
    BYTE SecondLayout = 0;
    // The selection words.
    WORD Selected = 0;          // 1 pre imprinter, 2 post imprinter, 0 none
    WORD Selection2 = 0;
    WORD SecondFlag = 0;
    DWORD CounterWord = 0;
    DWORD CurrentCounter = 0;
    BYTE CounterSet = 0;
    BYTE Style[4] = {};
    WORD ModeWord = 0;          // bits 0x202 and 0x404 select the long counter
    WORD CorrectedFlag = 0;
    LONG CorrectedValue = 0;
    WORD OffsetAdded = 0;       // 100000 was added to the counter
};
ImprinterWords& Imprinter();

// The blocks as they are sent.
std::vector<BYTE> BuildImprinterPatternBlock();
void BuildImprinterSettingBlock(BYTE (&block)[6], DWORD counter);

WORD SendImprinterPattern();
WORD SetImprinterFromSettings();
WORD SetImprinterPerSheet();

// The imprinter counter that the error box with the counter and the
// double-feed window offer: enabled when the model lists the extended
// capability 0x80000035 and has an imprinter, no carrier-sheet mode is on,
// the endorser is enabled and its template shows a counter (maximum not 0),
// and the device answers its counter (operation 0x130D; less the 100000 that
// was added for a "%05ud" template). A failed query offers none.
struct ImprinterCounterState {
    bool enabled = false;
    DWORD maximum = 0;
    DWORD value = 0;
};
ImprinterCounterState ReadImprinterCounterState();
// Makes `value` the counter of the next scan: the counter sent with the
// imprinter setting at the next scan start.
void SetNextScanCounter(DWORD value);
