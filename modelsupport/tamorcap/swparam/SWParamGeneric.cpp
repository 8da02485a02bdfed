/*
 * Turns the values of one scan window into the big-endian bytes of a SET WINDOW transfer. Init
 * takes the values from a host-order record, and BuildWindow writes them behind an 8-byte header
 * in a buffer that a top-level set owns and a linked set borrows. The vendor class runs the
 * generic step first and then fills the bytes from 40 on, so its Init and BuildWindow both stop
 * when the generic part fails.
 */
#include "modelsupport/tamorcap/swparam/SWParamGeneric.h"

#include <cstdlib>
#include <cstring>

#include "modelsupport/tamorcap/frame/LibrarySettings.h"
#include "modelsupport/tamorcap/scanner/ScanFuncForms.h"
#include "modelsupport/tamorcap/swparam/ModelFields.h"

namespace tamorcap {
// Callers assign through the returned reference; the value is shared by the whole process and
// starts at 0.
int32_t& BothSidesFlag() {
    static int32_t flag = 0;
    return flag;
}
}  // namespace tamorcap

namespace tamorcap::bytes {
// Record words at offsets such as 27, 47 and 51 are unaligned, so they are copied out instead of
// read through a cast pointer. No bytes are swapped: 2C 01 gives 300 on a little-endian host.
uint16_t Le16(const BYTE* p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
uint32_t Le32(const BYTE* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
}  // namespace tamorcap::bytes

using tamorcap::bytes::Le16;
using tamorcap::bytes::Le32;
using tamorcap::bytes::PutBe16;
using tamorcap::bytes::PutBe32;

// A kind of 128 allocates 136 zeroed bytes: the header, one descriptor at byte 8 and room for a
// second at byte 72. If the allocation fails, `descriptor` stays null as well, and that is what
// BuildWindow tests.
CSWParam_Generic::CSWParam_Generic(uint32_t kind) {
    windowBuffer = static_cast<BYTE*>(std::calloc(kind + 8, 1));
    if (windowBuffer != nullptr) {
        areaLength = kind;
        ownsBuffer = 1;
        descriptor = windowBuffer + 8;
    }
}

// The offset counts from the parent's descriptor, so 64 lands on byte 72 of a top-level parent's
// buffer. The parent must outlive this set, and its area must have room for the descriptor at that
// offset. Without a parent buffer `descriptor` stays null.
CSWParam_Generic::CSWParam_Generic(CSWParam_Generic* parentSet, uint32_t offset) : parent(parentSet) {
    areaLength = 64;
    if (parentSet != nullptr && parentSet->windowBuffer != nullptr) {
        windowBuffer = parentSet->windowBuffer;
        descriptor = parentSet->descriptor + offset;
    }
}

CSWParam_Generic::~CSWParam_Generic() {
    // A linked set only points into its parent's buffer, so freeing it here as well would free it
    // twice.
    if (parent == nullptr) {
        std::free(windowBuffer);
    }
}

void CSWParam_Generic::Reset() {
    xResolution = 0;
    yResolution = 0;
    upperLeftX = upperLeftY = width = length = 0;
    brightness = threshold = contrast = 0;
    composition = bitsPerPixel = halftone = 0;
    paddingType = 0;
    bitOrdering = 0;
    compressionType = compressionArgument = 0;
}

BYTE* CSWParam_Generic::GetWindowBuffer(uint32_t* len) {
    if (len != nullptr) {
        *len = areaLength + 8;
    }
    return windowBuffer;
}

BOOL CSWParam_Generic::BuildWindow() {
    if (descriptor == nullptr) {
        return 0;
    }
    // The header is common to the whole transfer, so a linked set leaves it to the top-level set.
    // Bytes 6-7 hold the length of one descriptor, not of all of them.
    if (parent == nullptr) {
        std::memset(windowBuffer, 0, 6);
        PutBe16(windowBuffer + 6, 40);
    }
    BYTE* d = descriptor;
    // Bytes 0, 1 and 34-39 get no value below and stay zero; clearing also removes what an earlier
    // build left.
    std::memset(d, 0, 40);
    PutBe16(d + 2, xResolution);
    PutBe16(d + 4, static_cast<uint16_t>(yResolution));
    PutBe32(d + 6, static_cast<uint32_t>(upperLeftX));
    PutBe32(d + 10, static_cast<uint32_t>(upperLeftY));
    PutBe32(d + 14, static_cast<uint32_t>(width));
    PutBe32(d + 18, static_cast<uint32_t>(length));
    // Brightness and contrast act through the tone tables, not the window,
    // unless the build's device generation takes them in the window.
    const bool direct = tamorcap::WindowSendsBrightnessContrast();
    d[22] = direct ? static_cast<BYTE>(brightness) : 0;
    d[23] = static_cast<BYTE>(threshold);
    d[24] = direct ? static_cast<BYTE>(contrast) : 0;
    d[25] = static_cast<BYTE>(composition);
    d[26] = static_cast<BYTE>(bitsPerPixel);
    PutBe16(d + 27, halftone);
    d[29] = paddingType;
    PutBe16(d + 30, bitOrdering);
    d[32] = static_cast<BYTE>(compressionType);
    d[33] = static_cast<BYTE>(compressionArgument);
    return 1;
}

// Uses the offsets that BuildWindow writes, but in host order. The record must reach at least byte
// 33.
BOOL CSWParam_Generic::Init(const BYTE* w) {
    if (w == nullptr) {
        return 0;
    }
    xResolution = Le16(w + 2);
    yResolution = Le16(w + 4);
    upperLeftX = static_cast<int32_t>(Le32(w + 6));
    upperLeftY = static_cast<int32_t>(Le32(w + 10));
    width = static_cast<int32_t>(Le32(w + 14));
    length = static_cast<int32_t>(Le32(w + 18));
    brightness = w[22];
    threshold = w[23];
    contrast = w[24];
    composition = w[25];
    bitsPerPixel = w[26];
    halftone = Le16(w + 27);
    paddingType = w[29];
    bitOrdering = Le16(w + 30);
    compressionType = w[32];
    compressionArgument = w[33];
    return 1;
}

// The linked set goes while the buffer it points into still exists; the base destructor frees that
// buffer afterwards.
CSWParam_KVR_Generic::~CSWParam_KVR_Generic() { delete linkedSet; }

bool CSWParam_KVR_Generic::ModelCarriesByte63() {
    return tamorcap::model::DescriptorFormat() == 0x200 && (tamorcap::model::DropoutFlags() & 0x2000) != 0;
}

void CSWParam_KVR_Generic::SetScanner(CScanFunc* s) {
    scanner = s;
    if (linkedSet != nullptr) {
        linkedSet->SetScanner(s);
    }
}

void CSWParam_KVR_Generic::Reset() {
    CSWParam_Generic::Reset();
    vendorByte41 = vendorByte42 = vendorByte43 = vendorByte44 = vendorByte45 = vendorByte46 = 0;
    vendorWord47 = vendorByte50 = vendorWord51 = vendorByte53 = 0;
    vendorLong54 = vendorLong58 = 0;
    vendorByte62 = 0;
}

BOOL CSWParam_KVR_Generic::BuildWindow() {
    if (!CSWParam_Generic::BuildWindow()) {
        return 0;
    }
    // Replaces the 40 from the generic step, since the descriptor now runs to byte 63. A linked
    // set writes the same number into the shared header.
    PutBe16(windowBuffer + 6, 64);
    BYTE* d = descriptor;
    std::memset(d + 40, 0, 24);
    d[40] = 0x00;
    d[41] = 0x80;
    d[42] = static_cast<BYTE>(vendorByte42);
    d[43] = static_cast<BYTE>(vendorByte43);
    d[44] = static_cast<BYTE>(vendorByte44);
    d[45] = static_cast<BYTE>(vendorByte45);
    d[46] = static_cast<BYTE>(vendorByte46);
    PutBe16(d + 47, vendorWord47);
    d[50] = static_cast<BYTE>(vendorByte50);
    PutBe16(d + 51, vendorWord51);
    d[53] = static_cast<BYTE>(vendorByte53);
    PutBe32(d + 54, vendorLong54);
    PutBe32(d + 58, vendorLong58);
    d[62] = static_cast<BYTE>(vendorByte62);
    // Overwrites the brightness and threshold bytes of the generic step, so it has to follow it.
    // Mode 1 applies to both kinds of set, mode 2 just to a linked one.
    const WORD waste = tamorcap::Settings().wasteReadMode;
    if (waste == 1 || (waste == 2 && parent != nullptr)) {
        d[22] = 1;
        d[23] = 1;
    }
    if (ModelCarriesByte63()) {
        d[63] = vendorByte63;
    }
    return 1;
}

BOOL CSWParam_KVR_Generic::Init(const BYTE* w) {
    if (!CSWParam_Generic::Init(w)) {
        return 0;
    }
    vendorByte41 = w[41];
    vendorByte42 = w[42];
    vendorByte43 = w[43];
    vendorByte44 = w[44];
    vendorByte45 = w[45];
    vendorByte46 = w[46];
    vendorWord47 = Le16(w + 47);
    vendorByte50 = w[50];
    vendorWord51 = Le16(w + 51);
    vendorByte53 = w[53];
    vendorLong54 = Le32(w + 54);
    vendorLong58 = Le32(w + 58);
    vendorByte62 = w[62];
    vendorByte63 = ModelCarriesByte63() ? w[63] : 0;
    return 1;
}

BOOL CSWParam_KVR_Generic::InitFrontBack(const BYTE* first, const BYTE* second) {
    tamorcap::BothSidesFlag() = 0;
    BOOL result = Init(first);
    if (tamorcap::Settings().eachSide != 0) {
        tamorcap::BothSidesFlag() = 1;
    }
    // Without a second record the linked set keeps the values it had.
    if (linkedSet != nullptr && second != nullptr) {
        result = linkedSet->Init(second);
    }
    return result;
}
