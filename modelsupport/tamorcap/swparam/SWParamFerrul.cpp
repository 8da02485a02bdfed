/*
 * Fills parameter sets from window records and writes them out as SET WINDOW descriptors and tone
 * tables. Init copies the vendor bytes of a record into fields, BuildWindow puts them into the
 * descriptor after the base class has built its part, and BuildTables followed by SendTables
 * prepares and downloads the tones. Larger sets are made of smaller ones: linkedSet holds the
 * second descriptor of a pair, backPair the third and fourth. BothSidesFlag and ColorModeStore are
 * shared between sets, so initialising another set can change which tables this one builds and
 * sends.
 */
#include "modelsupport/tamorcap/swparam/SWParamFerrul.h"

#include <cstring>
#include <new>

#include "modelsupport/tamorcap/frame/LibrarySettings.h"
#include "modelsupport/tamorcap/scanner/ScanFuncForms.h"

using tamorcap::bytes::Le16;
using tamorcap::bytes::Le32;
using tamorcap::bytes::PutBe16;
using tamorcap::bytes::PutBe32;

namespace tamorcap {
// One store serves the whole process. ColorInit overwrites it for each colour window, so after a
// colour duplex Init it holds the back window's bytes.
ColorModeBytes& ColorModeStore() {
    static ColorModeBytes store;
    return store;
}
}  // namespace tamorcap

namespace {

constexpr BYTE kColourPage = 0xC1;

// The window that follows another by 64 bytes inside one 130-byte window
// descriptor: only its 64 descriptor bytes lie inside the record, so they
// are taken alone and its tone settings read as zero.
struct FollowingWindow {
    BYTE b[130] = {};
    // The source must have 128 readable bytes: byte 25 of this copy, for instance, is byte 89 of
    // the record.
    explicit FollowingWindow(const BYTE* window) { std::memcpy(b, window + 64, 64); }
};

// Asked by the multi-image sets alone; the single and duplex sets start their table build without
// looking at the composition.
bool HasTone(uint16_t composition) { return composition == 2 || composition == 5; }

// The vendor page code of a descriptor by its composition.
BYTE PageCodeOf(uint16_t composition) { return composition == 5 ? kColourPage : 0x00; }

}  // namespace

// ---- One side, line art or grey

CSWParam_Ferrul::CSWParam_Ferrul(uint32_t kind) : CSWParam_KVR_Generic(kind) { CSWParam_Ferrul::Reset(); }

CSWParam_Ferrul::CSWParam_Ferrul(CSWParam_Generic* parentSet, uint32_t offset)
    : CSWParam_KVR_Generic(parentSet, offset) {
    // Virtual dispatch in a constructor stops at the class being built, so each derived
    // constructor calls its own Reset again for the fields it adds.
    CSWParam_Ferrul::Reset();
}

void CSWParam_Ferrul::Reset() {
    CSWParam_KVR_Generic::Reset();
    monoByte41 = 0;
}

BOOL CSWParam_Ferrul::BuildTables() {
    BuildOwnTables();
    if (tamorcap::BothSidesFlag() != 0 && !tamorcap::ToneTablesFrontOnly() && linkedSet != nullptr &&
        linkedSet->Tone() != nullptr) {
        // The qualified call runs the plain table build on the linked set alone, passing over its
        // overriding BuildTables, which would look for a further linked set.
        linkedSet->Tone()->CSWParam_LUT::BuildTables();
    }
    return 1;
}

BOOL CSWParam_Ferrul::SendTables() {
    BOOL ok = SendOwnTables(0);
    if (ok && tamorcap::BothSidesFlag() != 0 && !tamorcap::ToneTablesFrontOnly() && linkedSet != nullptr &&
        linkedSet->Tone() != nullptr) {
        // Reached once this set's own tables went out without error. The linked set's tables
        // travel through this set's scanner pointer, not through their own.
        ok = linkedSet->Tone()->CSWParam_LUT::SendTables(scanner, 1);
    }
    return ok;
}

BOOL CSWParam_Ferrul::BuildWindow() { return MonoBuildWindow(); }
BOOL CSWParam_Ferrul::Init(const BYTE* w) { return MonoInit(w); }

BOOL CSWParam_Ferrul::MonoBuildWindow() {
    if (!CSWParam_KVR_Generic::BuildWindow()) {
        return 0;
    }
    // Header bytes 6 and 7 give the length of one descriptor, not of all together, so they read 00
    // 40 for two or four descriptors too.
    PutBe16(windowBuffer + 6, 64);
    BYTE* d = descriptor;
    // Has to stand between the base build and the vendor bytes: it wipes bytes 40 to 63, so those
    // not set below (42, 44, 47 to 49, 51, 52 and 63) go out as zero.
    std::memset(d + 40, 0, 24);
    // Byte 23 is the threshold of the SCSI window descriptor, which has a meaning for bi-level
    // images (composition 0) and is cleared for others.
    if (composition != 0) {
        d[23] = 0;
    }
    d[40] = 0x00;
    d[41] = monoByte41;
    d[43] = static_cast<BYTE>(vendorByte43);
    d[45] = static_cast<BYTE>(vendorByte45);
    d[46] = static_cast<BYTE>(vendorByte46);
    d[50] = static_cast<BYTE>(vendorByte50);
    d[53] = static_cast<BYTE>(vendorByte53);
    PutBe32(d + 54, vendorLong54);
    PutBe32(d + 58, vendorLong58);
    d[62] = static_cast<BYTE>(vendorByte62);
    return 1;
}

BOOL CSWParam_Ferrul::MonoInit(const BYTE* w) {
    // A null or refused window leaves here before the vendor fields are touched, so they keep
    // their earlier values.
    if (w == nullptr || !CSWParam_Generic::Init(w)) {
        return 0;
    }
    SetParams(w);
    monoByte41 = w[41];
    vendorByte43 = w[43];
    vendorByte45 = w[45];
    vendorByte46 = w[46];
    vendorByte50 = w[50];
    vendorByte53 = w[53];
    // The record is little-endian and the descriptor big-endian: bytes 10 00 00 00 are read as 16
    // here and written by MonoBuildWindow as 00 00 00 10.
    vendorLong54 = Le32(w + 54);
    vendorLong58 = Le32(w + 58);
    vendorByte62 = w[62];
    return 1;
}

// ---- One side, colour

CSWParam_Ferrul_Color::CSWParam_Ferrul_Color(uint32_t kind) : CSWParam_Ferrul(kind) {
    CSWParam_Ferrul_Color::Reset();
}

CSWParam_Ferrul_Color::CSWParam_Ferrul_Color(CSWParam_Generic* parentSet, uint32_t offset)
    : CSWParam_Ferrul(parentSet, offset) {
    CSWParam_Ferrul_Color::Reset();
}

void CSWParam_Ferrul_Color::Reset() {
    CSWParam_Ferrul::Reset();
    colourByte41 = colourByte42 = colourByte43 = 0;
}

BOOL CSWParam_Ferrul_Color::BuildWindow() { return ColorBuildWindow(); }
BOOL CSWParam_Ferrul_Color::Init(const BYTE* w) { return ColorInit(w); }

BOOL CSWParam_Ferrul_Color::ColorBuildWindow() {
    // Colour descriptors never carry the waste-read bytes.
    if (!CSWParam_Generic::BuildWindow()) {
        return 0;
    }
    PutBe16(windowBuffer + 6, 64);
    BYTE* d = descriptor;
    std::memset(d + 40, 0, 24);
    if (composition != 0) {
        d[23] = 0;
    }
    d[40] = kColourPage;
    d[41] = colourByte41;
    d[42] = colourByte42;
    d[43] = colourByte43;
    d[46] = static_cast<BYTE>(vendorByte46);
    // ColorInit fills this field from the single byte w[47], so the cast loses nothing and byte 48
    // stays zero.
    d[47] = static_cast<BYTE>(vendorWord47);
    d[50] = static_cast<BYTE>(vendorByte50);
    d[53] = static_cast<BYTE>(vendorByte53);
    PutBe32(d + 54, vendorLong54);
    PutBe32(d + 58, vendorLong58);
    return 1;
}

BOOL CSWParam_Ferrul_Color::ColorInit(const BYTE* w) {
    if (w == nullptr || !CSWParam_Generic::Init(w)) {
        return 0;
    }
    SetParams(w);
    colourByte41 = w[41];
    colourByte42 = w[42];
    colourByte43 = w[43];
    tamorcap::ColorModeStore() = {w[42], w[43]};
    vendorByte46 = w[46];
    vendorWord47 = w[47];
    vendorByte50 = w[50];
    vendorByte53 = w[53];
    vendorLong54 = Le32(w + 54);
    vendorLong58 = Le32(w + 58);
    return 1;
}

// ---- Front and back

namespace {

// The back descriptor of a duplex set: identifier 0x80, its page code, and
// none of the front's vendor values of bytes 53-61.
void FinishBackDescriptor(BYTE* back, bool colour) {
    back[0] = 0x80;
    back[40] = colour ? kColourPage : 0x00;
    back[53] = 0;
    // Clears bytes 54 to 61 and leaves byte 62 as the back set built it. Both builds must be
    // finished first, as a later one would write the vendor values again.
    std::memset(back + 54, 0, 8);
}

}  // namespace

CSWParam_Ferrul_Duplex::CSWParam_Ferrul_Duplex() : CSWParam_Ferrul(128) {
    // The kind 128 is two descriptors of 64 bytes, the back one at offset 64. If the allocation
    // fails the pointer is null and BuildWindow answers 0.
    linkedSet = new (std::nothrow) CSWParam_Ferrul(this, 64);
    CSWParam_Ferrul_Duplex::Reset();
}

void CSWParam_Ferrul_Duplex::Reset() {
    CSWParam_Ferrul::Reset();
    if (linkedSet != nullptr) {
        linkedSet->Reset();
    }
}

BOOL CSWParam_Ferrul_Duplex::BuildWindow() {
    if (linkedSet == nullptr || !CSWParam_Ferrul::BuildWindow() || !linkedSet->BuildWindow()) {
        return 0;
    }
    PutBe16(windowBuffer + 6, 64);
    FinishBackDescriptor(linkedSet->descriptor, false);
    return 1;
}

BOOL CSWParam_Ferrul_Duplex::Init(const BYTE* w) {
    BOOL ok = CSWParam_Ferrul::Init(w);
    if (linkedSet != nullptr && w != nullptr) {
        // The copy is a temporary that ends with this statement, so Init must take its values out
        // of it and not keep the pointer.
        ok = linkedSet->Init(FollowingWindow(w).b);
    }
    return ok;
}

CSWParam_Ferrul_Color_Duplex::CSWParam_Ferrul_Color_Duplex(uint32_t kind) : CSWParam_Ferrul_Color(kind) {
    linkedSet = new (std::nothrow) CSWParam_Ferrul_Color(this, 64);
    CSWParam_Ferrul_Color_Duplex::Reset();
}

CSWParam_Ferrul_Color_Duplex::CSWParam_Ferrul_Color_Duplex(CSWParam_Generic* parentSet, uint32_t offset)
    : CSWParam_Ferrul_Color(parentSet, offset) {
    // A set placed inside a parent still gets a second set of its own, which is how the back pair
    // comes to hold the fourth descriptor.
    linkedSet = new (std::nothrow) CSWParam_Ferrul_Color(this, 64);
    CSWParam_Ferrul_Color_Duplex::Reset();
}

void CSWParam_Ferrul_Color_Duplex::Reset() {
    CSWParam_Ferrul_Color::Reset();
    if (linkedSet != nullptr) {
        linkedSet->Reset();
    }
}

BOOL CSWParam_Ferrul_Color_Duplex::BuildWindow() {
    if (linkedSet == nullptr || !CSWParam_Ferrul_Color::BuildWindow() || !linkedSet->BuildWindow()) {
        return 0;
    }
    PutBe16(windowBuffer + 6, 64);
    FinishBackDescriptor(linkedSet->descriptor, true);
    return 1;
}

BOOL CSWParam_Ferrul_Color_Duplex::Init(const BYTE* w) {
    BOOL ok = CSWParam_Ferrul_Color::Init(w);
    if (linkedSet != nullptr && w != nullptr) {
        ok = linkedSet->Init(FollowingWindow(w).b);
    }
    return ok;
}

// ---- Two images of one side

CSWParam_Ferrul3_Multi::CSWParam_Ferrul3_Multi(uint32_t kind) : CSWParam_Ferrul_Color_Duplex(kind) {
    CSWParam_Ferrul3_Multi::Reset();
}

CSWParam_Ferrul3_Multi::CSWParam_Ferrul3_Multi(CSWParam_Generic* parentSet, uint32_t offset)
    : CSWParam_Ferrul_Color_Duplex(parentSet, offset) {
    CSWParam_Ferrul3_Multi::Reset();
}

void CSWParam_Ferrul3_Multi::Reset() {
    CSWParam_Ferrul_Color_Duplex::Reset();
    spareByte1 = spareByte2 = spareByte3 = 0;
}

// The code is stored with its flag bits; readers mask them off, so 0x8016 still counts as 22
// (0x16).
int32_t CSWParam_Ferrul3_Multi::SetScanModeCode(int32_t code) { return scanModeCode = code; }

namespace {
BOOL InitByComposition(CSWParam_Ferrul_Color* set, const BYTE* w) {
    if (set == nullptr || w == nullptr) {
        return 0;
    }
    // Byte 25 of the window is its composition. The qualified Init fills this one image; the
    // virtual one would, for a duplex set, go on to fill the second image from the bytes that
    // follow.
    return w[25] == 5 ? set->CSWParam_Ferrul_Color::Init(w) : set->InitMono(w);
}
BOOL BuildByComposition(CSWParam_Ferrul_Color* set) {
    // Qualified for a stronger reason than in InitByComposition:
    // CSWParam_Ferrul3_Multi::BuildWindow passes itself in, and a virtual call would enter it
    // again without end.
    return set->composition == 5 ? set->CSWParam_Ferrul_Color::BuildWindow() : set->BuildWindowMono();
}
}  // namespace

BOOL CSWParam_Ferrul3_Multi::InitFrontBack(const BYTE* first, const BYTE* second) {
    // The flag is 0 while the first window is read and becomes 1 before the second if eachSide is
    // set. SecondHasTables reads it later.
    tamorcap::BothSidesFlag() = 0;
    BOOL ok = InitByComposition(this, first);
    if (tamorcap::Settings().eachSide != 0) {
        tamorcap::BothSidesFlag() = 1;
    }
    if (Second() != nullptr && second != nullptr) {
        ok = InitByComposition(Second(), second);
    }
    return ok;
}

BOOL CSWParam_Ferrul3_Multi::BuildWindow() {
    CSWParam_Ferrul_Color* second = Second();
    if (second == nullptr || !BuildByComposition(this) || !BuildByComposition(second)) {
        return 0;
    }
    PutBe16(windowBuffer + 6, 64);
    if (composition != 0) {
        descriptor[23] = 0;
    }
    descriptor[40] = PageCodeOf(composition);
    // The two images need different window identifiers, so a first of 0x00 gives a second of 0x01.
    second->descriptor[0] = static_cast<BYTE>(descriptor[0] + 1);
    second->descriptor[40] = PageCodeOf(second->composition);
    return 1;
}

bool CSWParam_Ferrul3_Multi::FirstHasTables() const { return HasTone(composition); }

// Without a second set the answer is false, so callers may use Second() unchecked after a true.
// For codes other than 22 the second's composition plays no part: a first image of composition 5
// with BothSidesFlag 0 gives false, one of composition 0 gives true.
bool CSWParam_Ferrul3_Multi::SecondHasTables() const {
    const CSWParam_KVR_Generic* second = linkedSet;
    if (second == nullptr) {
        return false;
    }
    if ((scanModeCode & 0x3FFF) == 22) {
        return HasTone(second->composition);
    }
    // Other codes: the second image's tables stand in for a first image
    // without any, and follow it when the sides are set separately.
    return !FirstHasTables() || tamorcap::BothSidesFlag() != 0;
}

// Uses the same two tests as SendPairTables, so the tables sent are those built here as long as
// the code, the compositions and BothSidesFlag do not change in between.
BOOL CSWParam_Ferrul3_Multi::BuildTables() {
    if (FirstHasTables()) {
        BuildOwnTables();
    }
    if (SecondHasTables()) {
        Second()->BuildOwnTables();
    }
    return 1;
}

BOOL CSWParam_Ferrul3_Multi::SendPairTables(BOOL identifierForm) {
    BOOL ok = 1;
    const bool first = FirstHasTables();
    if (first) {
        ok = SendOwnTables(identifierForm);
    }
    if (ok && SecondHasTables()) {
        // Code 22 always sends the second image's tables with the identifier;
        // other codes only when they follow the first image's.
        const bool code22 = (scanModeCode & 0x3FFF) == 22;
        // With form 0 and a code other than 22, a second image standing in for a first without
        // tables goes out in form 0; after a first image's tables it goes out in form 1. It is
        // sent through the second set's own scanner pointer, which must be set by then.
        ok = Second()->SendOwnTables(first || code22 ? 1 : identifierForm);
    }
    return ok;
}

// ---- Two images of each side

CSWParam_Ferrul3_Duplex_Multi::CSWParam_Ferrul3_Duplex_Multi() : CSWParam_Ferrul3_Multi(256) {
    // The kind 256 is four descriptors of 64 bytes, and the back pair begins at 128. This object
    // owns the pair and deletes it in its destructor.
    backPair = new (std::nothrow) CSWParam_Ferrul3_Multi(this, 128);
    CSWParam_Ferrul3_Duplex_Multi::Reset();
}

CSWParam_Ferrul3_Duplex_Multi::~CSWParam_Ferrul3_Duplex_Multi() { delete backPair; }

void CSWParam_Ferrul3_Duplex_Multi::Reset() {
    CSWParam_Ferrul3_Multi::Reset();
    if (backPair != nullptr) {
        backPair->Reset();
    }
}

BOOL CSWParam_Ferrul3_Duplex_Multi::Init(const BYTE* w) {
    BOOL ok = CSWParam_Ferrul3_Multi::Init(w);
    if (backPair != nullptr && w != nullptr) {
        ok = backPair->Init(FollowingWindow(w).b);
    }
    return ok;
}

BOOL CSWParam_Ferrul3_Duplex_Multi::InitAll(const BYTE* w1, const BYTE* w2, const BYTE* w3, const BYTE* w4) {
    if (backPair == nullptr) {
        return 0;
    }
    BOOL ok = InitFrontBack(w1, w3);
    // The call stands left of the && so that the back pair is filled even when the front pair
    // failed.
    ok = backPair->InitFrontBack(w2, w4) && ok;
    // Has to come last, because each InitFrontBack sets the flag anew from the eachSide setting.
    tamorcap::BothSidesFlag() = 1;
    return ok;
}

BOOL CSWParam_Ferrul3_Duplex_Multi::BuildWindow() {
    if (backPair == nullptr || !CSWParam_Ferrul3_Multi::BuildWindow() || !backPair->BuildWindow()) {
        return 0;
    }
    PutBe16(windowBuffer + 6, 64);
    CSWParam_KVR_Generic* sets[4] = {this, Second(), backPair, backPair->Second()};
    const BYTE ids[4] = {0x00, 0x01, 0x80, 0x81};
    // Replaces the identifiers the two pairs gave themselves with the fixed four. Second() cannot
    // be null here, since either pair's BuildWindow would already have returned 0.
    for (int i = 0; i < 4; ++i) {
        sets[i]->descriptor[0] = ids[i];
        sets[i]->descriptor[40] = PageCodeOf(sets[i]->composition);
    }
    return 1;
}

BOOL CSWParam_Ferrul3_Duplex_Multi::BuildTables() {
    CSWParam_Ferrul3_Multi::BuildTables();
    if (backPair != nullptr) {
        backPair->BuildTables();
    }
    return 1;
}

BOOL CSWParam_Ferrul3_Duplex_Multi::SendTables() {
    BOOL ok = SendPairTables(0);
    if (ok && backPair != nullptr) {
        // The back pair goes out in the identifier form from its first image on, and not at all if
        // the front pair failed.
        ok = backPair->SendPairTables(1);
    }
    return ok;
}

void CSWParam_Ferrul3_Duplex_Multi::SetScanner(CScanFunc* s) {
    CSWParam_Ferrul3_Multi::SetScanner(s);
    if (backPair != nullptr) {
        // The back pair sends through its own scanner pointer, so it needs the same one.
        backPair->SetScanner(s);
    }
}

int32_t CSWParam_Ferrul3_Duplex_Multi::SetScanModeCode(int32_t code) {
    if (backPair != nullptr) {
        // The back pair tests its own copy of the code for 22; without this it would choose its
        // tables by the rule for other codes.
        backPair->SetScanModeCode(code);
    }
    return CSWParam_Ferrul3_Multi::SetScanModeCode(code);
}
