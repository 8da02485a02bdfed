// The sense-data mapping of the support library.
#include "modelsupport/tamorcap/command/ScError.h"

namespace tamorcap {

namespace {

// ASC/ASCQ words: ASC in the low byte, ASCQ in the high byte.
constexpr WORD Asc(BYTE asc, BYTE ascq) { return static_cast<WORD>(asc | (ascq << 8)); }

// Asc is constexpr, so its results can serve as case labels and two equal ones would not compile.
// Sense bytes 80 07 arrive here as the word 0x0780. A word not listed becomes kIoError.
ScError MapMediumError(WORD word, WORD familyCode) {
    switch (word) {
    case Asc(0x80, 0x01):
    case Asc(0x80, 0x30):
        return sc::kPaperJam;
    case Asc(0x80, 0x02):
        return sc::kAdfOpen;
    case Asc(0x80, 0x03):
        return sc::kNoPaper;
    case Asc(0x80, 0x04):
        return sc::kSeparatorSheet;
    // One word with two meanings: families 0 and 5 get an open feeder, the others a multifeed.
    case Asc(0x80, 0x07):
        return (familyCode == 0 || familyCode == 5) ? sc::kAdfOpen : sc::kMultifeed;
    case Asc(0x80, 0x10):
        return sc::kNoCartridge;
    case Asc(0x80, 0x13):
        return sc::kDataNotReady;
    case Asc(0x80, 0x14):
        return sc::kImprintOutside;
    case Asc(0x80, 0x20):
    case Asc(0x80, 0x80):
        return sc::kCancelButton;
    case Asc(0x80, 0x31):
        return sc::kCountModeConflict;
    case Asc(0x80, 0x32):
        return sc::kMediumCondition32;
    default:
        return sc::kIoError;
    }
}

}  // namespace

// The low four bits select the case and the word refines it. A sense byte of 0x43 with word 0x0280
// takes case 3 and ends as kAdfOpen; bit 0x40 counts only in case 0.
ScError MapSenseToScError(BYTE senseByte, WORD word, WORD familyCode) {
    switch (senseByte & 0x0F) {
    case 0x0:
        return (senseByte & 0x40) ? sc::kEndOfMedium : sc::kOk;
    case 0x1:
        return sc::kIoError;
    case 0x2:
        return (word == Asc(0x00, 0x00) || word == Asc(0x80, 0x00)) ? sc::kNotReadyAnomaly : sc::kOk;
    case 0x3:
        return MapMediumError(word, familyCode);
    case 0x4:
        if (word == Asc(0x44, 0x00)) {
            return sc::kHardwareError;
        }
        if (word == Asc(0x47, 0x00)) {
            return sc::kIoError;
        }
        if (word == Asc(0x80, 0x80)) {
            return sc::kScannerTimeout;
        }
        // The fallback equals the result for 44/00, so within this key only 47/00 and 80/80 lead
        // to something different.
        return sc::kHardwareError;
    case 0x5:
        return word == Asc(0x00, 0x00) ? sc::kPageEndedEarly : sc::kFieldRejected;
    case 0x6:
        return sc::kInUse;
    case 0xB:
        // Words are read together with their key: 80/01 is a paper jam under key 3 but an exchange
        // anomaly here, and 80/03 below means too little memory, not missing paper.
        if (word == Asc(0x43, 0) || word == Asc(0x47, 0) || word == Asc(0x48, 0) || word == Asc(0x4E, 0) ||
            word == Asc(0x80, 0x01)) {
            return sc::kExchangeAnomaly;
        }
        if (word == Asc(0x80, 0x03)) {
            return sc::kMemoryTooSmall;
        }
        return sc::kIoError;
    default:
        return sc::kIoError;
    }
}

// The sense arguments matter for kind 3 alone. Kinds without a case, such as 0 and 7, come out as
// kOk.
ScError ScErrorOfResult(DWORD kind, BYTE senseByte, WORD word, WORD familyCode) {
    switch (kind) {
    case 1:
    case 6:
    case 8:
    case 9:
    case 10:
        return sc::kCommunication;
    case 2:
        return sc::kNoMemory;
    case 3:
        return MapSenseToScError(senseByte, word, familyCode);
    case 4:
    case 5:
        return sc::kInUse;
    default:
        return sc::kOk;
    }
}

}  // namespace tamorcap
