// The read-path forms of a build (see ReadPathForms.h): chosen with
// KORVANE_SCAN_PATH, as in VariantForms.cpp. Also the build's scan-interface
// object: the master's, or the Orbix builds' own class.
#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "modelsupport/tamorcap/command/Scanner.h"
#include "modelsupport/tamorcap/frame/LibrarySettings.h"
#include "modelsupport/tamorcap/scanif/ReadPathForms.h"
#include "modelsupport/tamorcap/scanif/ScanIFAPI.h"
#include "modelsupport/tamorcap/scanif/ScanState.h"
#include "modelsupport/tamorcap/swparam/ModelFields.h"
#include "modelsupport/tamorcap/transport/Aspi32.h"

#define SCAN_MASTER 1
#define SCAN_ORBIX 2
#define SCAN_PIRNO 3
#define SCAN_GALET 4
#define SCAN_HESKO 5
#define SCAN_JORVA 6

#if !defined(KORVANE_SCAN_PATH)
#error "a build names its scan path"
#endif

#if KORVANE_SCAN_PATH == SCAN_ORBIX
#include "modelsupport/builds/raskocap/ScanIFAPI_Orbix.h"
#endif

namespace tamorcap {
namespace {

constexpr bool kOrbix = KORVANE_SCAN_PATH == SCAN_ORBIX;
constexpr bool kJorva = KORVANE_SCAN_PATH == SCAN_JORVA;
// The builds without a scan interface (Ferrul without multi-image reading,
// and jorvacap).
constexpr bool kPlainFerrul = KORVANE_SCAN_PATH == SCAN_PIRNO || KORVANE_SCAN_PATH == SCAN_GALET ||
                              KORVANE_SCAN_PATH == SCAN_HESKO || KORVANE_SCAN_PATH == SCAN_JORVA;

// jorvacap's image reader and drains read in blocks of this many bytes.
constexpr DWORD kJorvaReadLength = 524288;

bool IsJpeg(uint32_t kind) { return kind >= 128 && kind <= 132; }

}  // namespace

CScanIFAPI_Ferrul3& ScanInterface() {
#if KORVANE_SCAN_PATH == SCAN_ORBIX
    static CScanIFAPI_Orbix instance;
#else
    static CScanIFAPI_Ferrul3 instance;
#endif
    return instance;
}

void NoteInterlaceRead(BYTE modeByte, bool ok) {
    if constexpr (kOrbix || kJorva) {
        // On only while the last interlace page that reached the device
        // asked for it.
        ReadPath().interlace = ok && modeByte != 0 ? 1 : 0;
    } else {
        (void)modeByte;
        (void)ok;
        ReadPath().interlace = 1;
    }
}

BeginKind BeginScanKind(int code) {
    if constexpr (kOrbix) {
        if (code == 0 || code == 2) return BeginKind::Simplex;
        if (code == 1) return BeginKind::Duplex;
        return BeginKind::ScanInterface;
    } else if constexpr (kPlainFerrul) {
        if (code == 0) return BeginKind::Simplex;
        if (code == 1) return BeginKind::Duplex;
        return BeginKind::TwoSideOnly;
    } else {
        if (code == 0) return BeginKind::Simplex;
        if (code == 1) return BeginKind::Duplex;
        if ((code >= 19 && code <= 21) || (code >= 26 && code <= 44)) return BeginKind::ScanInterface;
        return BeginKind::Nothing;
    }
}

DuplexRoute ChooseDuplexRoute(bool readerRunning, uint32_t kind, bool masterJpegReader, bool* jfifHeader) {
    *jfifHeader = true;
    if constexpr (kOrbix) {
        const WORD family = model::FamilyCode();
        if ((family == 15 || family == 17) && ReadPath().interlace != 0 && (!readerRunning || kind != 0)) {
            return DuplexRoute::Buffered;
        }
        if (readerRunning && kind == 0) return DuplexRoute::Reader;
        *jfifHeader = family == 15;
        return DuplexRoute::Direct;
    } else if constexpr (kJorva) {
        if (readerRunning && kind == 0) return DuplexRoute::Reader;
        return ReadPath().interlace != 0 ? DuplexRoute::Buffered : DuplexRoute::Direct;
    } else {
        if (readerRunning && kind == 0) return DuplexRoute::Reader;
        return masterJpegReader && IsJpeg(kind) ? DuplexRoute::JpegReader : DuplexRoute::Buffered;
    }
}

WORD ImageReadQualifier(int type, int* slot) {
    *slot = kDataSlotImage1;
    if (type == 0) {
        *slot = kDataSlotImage2;
        return 0x80;
    }
    if constexpr (!kPlainFerrul) {
        // The second images of the multi-image codes.
        if (type == 2) {
            *slot = kDataSlotImage2;
            return 0x81;
        }
        if (type == 3) return 1;
    }
    return 0;
}

bool ContinueAfterShortBlock(DWORD missing) {
    if constexpr (kOrbix) {
        // A line-art or grey page may end a few bytes short of a block on
        // devices without page buffering: the rest follows in the next read.
        const WORD type = Settings().readPixelType;
        return (type == 0 || type == 1) && CurrentScan().transferKind == 0 && missing >= 1 && missing <= 16 &&
               Settings().cacheCapable == 0;
    } else {
        (void)missing;
        return false;
    }
}

bool DuplexSizesFromLargerSide() { return kOrbix; }

bool FailedReadKeepsBytes() { return kOrbix; }

DWORD ScanReadLength(DWORD deviceLength) { return kJorva ? kJorvaReadLength : deviceLength; }

bool DrainEndsOnShortRead() {
    if constexpr (kOrbix || kJorva) {
        return model::FamilyCode() == 17;
    } else {
        return true;
    }
}

bool BufferedReturnsWhenFilledOnBusy() { return kJorva; }

bool PageInfoReadInFull() { return kOrbix; }

bool ColourBlocksAlwaysInterleaved() { return !kOrbix && !kJorva; }

bool ReaderAlternatesSides() { return !kOrbix || ReadPath().interlace != 0; }

DWORD WiaImageSlotBytes() { return kOrbix ? 524288 : 1441792; }

}  // namespace tamorcap
