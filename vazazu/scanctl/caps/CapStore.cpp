// The DS-side capability store.
#include "vazazu/scanctl/caps/CapStore.h"

#include "platform/twain/Twain.h"

#include <array>

// Keeps one DWORD value per known capability id in a fixed table that is built on first use and
// never grows. SetCapValue and FindCapValue both go through Store::Find, so they share its hashing
// and its treatment of aliases, while ClearCapStore walks the chains directly. An id outside the
// table is not added: a write to it changes nothing and a read gives 0.
WORD CapStoreSideSelection = 0;

namespace {

// Every capability id the store knows.
constexpr WORD kKnownCaps[] = {
    CAP_XFERCOUNT, ICAP_COMPRESSION, ICAP_PIXELTYPE, ICAP_UNITS, ICAP_XFERMECH, CAP_AUTHOR, CAP_CAPTION,
    CAP_FEEDERENABLED, CAP_FEEDERLOADED, CAP_TIMEDATE, CAP_SUPPORTEDCAPS, CAP_EXTENDEDCAPS, CAP_AUTOFEED,
    CAP_CLEARPAGE, CAP_FEEDPAGE, CAP_REWINDPAGE, CAP_INDICATORS, CAP_SUPPORTEDCAPSEXT, CAP_PAPERDETECTABLE,
    CAP_UICONTROLLABLE, CAP_DEVICEONLINE, CAP_AUTOSCAN, CAP_DUPLEX, CAP_DUPLEXENABLED, CAP_ENABLEDSUIONLY,
    CAP_CUSTOMDSDATA, CAP_ENDORSER, CAP_JOBCONTROL, CAP_CLEARBUFFERS, CAP_MAXBATCHBUFFERS, CAP_DEVICEEVENT,
    CAP_SERIALNUMBER, CAP_PRINTER, CAP_PRINTERENABLED, CAP_PRINTERINDEX, CAP_PRINTERSTRING, CAP_PRINTERSUFFIX,
    CAP_FEEDERALIGNMENT, CAP_FEEDERORDER, CAP_REACQUIREALLOWED, CAP_AUTOMATICSENSEMEDIUM, ICAP_AUTOBRIGHT,
    ICAP_BRIGHTNESS, ICAP_CONTRAST, ICAP_CUSTHALFTONE, ICAP_EXPOSURETIME, ICAP_FILTER, ICAP_FLASHUSED, ICAP_GAMMA,
    ICAP_HALFTONES, ICAP_HIGHLIGHT, ICAP_IMAGEFILEFORMAT, ICAP_LAMPSTATE, ICAP_LIGHTSOURCE, ICAP_ORIENTATION,
    ICAP_PHYSICALWIDTH, ICAP_PHYSICALHEIGHT, ICAP_SHADOW, ICAP_FRAMES, ICAP_XNATIVERESOLUTION,
    ICAP_YNATIVERESOLUTION, ICAP_XRESOLUTION, ICAP_YRESOLUTION, ICAP_MAXFRAMES, ICAP_TILES, ICAP_BITORDER,
    ICAP_CCITTKFACTOR, ICAP_LIGHTPATH, ICAP_PIXELFLAVOR, ICAP_PLANARCHUNKY, ICAP_ROTATION, ICAP_SUPPORTEDSIZES,
    ICAP_THRESHOLD, ICAP_XSCALING, ICAP_YSCALING, ICAP_BITORDERCODES, ICAP_PIXELFLAVORCODES, ICAP_JPEGPIXELTYPE,
    ICAP_TIMEFILL, ICAP_BITDEPTH, ICAP_BITDEPTHREDUCTION, ICAP_UNDEFINEDIMAGESIZE, ICAP_EXTIMAGEINFO,
    ICAP_MINIMUMHEIGHT, ICAP_MINIMUMWIDTH, ICAP_AUTODISCARDBLANKPAGES, ICAP_FLIPROTATION, ICAP_NOISEFILTER,
    ICAP_OVERSCAN, ICAP_AUTOMATICBORDERDETECTION, ICAP_AUTOMATICDESKEW, ICAP_AUTOMATICROTATE, ICAP_JPEGQUALITY,
    ICAP_SUPPORTEDEXTIMAGEINFO,
    // The custom capabilities of the source.
    0x8001, 0x8002, 0x8003, 0x8005, 0x8006, 0x8007, 0x8008, 0x8009, 0x800A, 0x8031, 0x8032, 0x8033, 0x8034,
    0x80D0, 0x80D1, 0x80D2, 0x80D4, 0x80D5, 0x80D6, 0x80D7, 0x80D8, 0x80D9, 0x80DA, 0x80DB, 0x80DC, 0x80F1,
    0x80F2, 0x80F3, 0x80F4, 0x80F5, 0x80F6, 0x80F7, 0x80F8, 0x80FA, 0x80FB, 0x80FC, 0x80FD, 0x80FE, 0x80FF,
    0x8100, 0x8102, 0x8103, 0x8104, 0x8105, 0x8106, 0x8107, 0x8108, 0x8109, 0x8112, 0x8113, 0x8114, 0x8115,
    0x8116, 0x8117, 0x8118, 0x9001,
};
constexpr size_t kCapCount = std::size(kKnownCaps);
// Adding or removing an id above means changing this number too. A repeated id would pass this
// check, but only its later entry could be found.
static_assert(kCapCount == 150);

constexpr int kBuckets = 64;

// The bucket heads and Next links point into the object's own entries array, so a copied Store
// would still refer to the original's entries.
struct Store {
    std::array<CapStoreEntry, kCapCount> entries{};
    std::array<CapStoreEntry*, kBuckets> heads{};

    Store() {
        for (size_t i = 0; i < kCapCount; ++i) {
            CapStoreEntry& e = entries[i];
            e.Cap = kKnownCaps[i];
            e.Value = 0;
            // The bucket is the low six bits of the id: 0x8001 and 0x9001 both fall in bucket 1.
            // New entries go in at the front, so 0x9001, listed last, is met first.
            CapStoreEntry*& head = heads[e.Cap % kBuckets];
            e.Next = head;
            head = &e;
        }
    }

    CapStoreEntry* Find(WORD cap) {
        // Both ids share the ICAP_PIXELTYPE entry, so setting either changes what the other reads,
        // and the returned entry carries ICAP_PIXELTYPE as its Cap.
        if (cap == ICAP_JPEGPIXELTYPE) cap = ICAP_PIXELTYPE;
        for (CapStoreEntry* e = heads[cap % kBuckets]; e; e = e->Next)
            if (e->Cap == cap) return e;
        return nullptr;
    }
};

Store& TheStore() {
    static Store store;
    return store;
}

}  // namespace

// Returns the store's own entry, not a copy, or null for an unknown id.
CapStoreEntry* SetCapValue(WORD cap, DWORD value) {
    CapStoreEntry* e = TheStore().Find(cap);
    if (e) e->Value = value;
    return e;
}

// A result of 0 can mean a stored 0 or an unknown id.
DWORD FindCapValue(WORD cap) {
    const CapStoreEntry* e = TheStore().Find(cap);
    return e ? e->Value : 0;
}

// Resets values only; the chains stay linked and CapStoreSideSelection keeps its value.
void ClearCapStore() {
    for (CapStoreEntry* head : TheStore().heads)
        for (CapStoreEntry* e = head; e; e = e->Next) e->Value = 0;
}

int CapStoreSize() { return static_cast<int>(kCapCount); }
