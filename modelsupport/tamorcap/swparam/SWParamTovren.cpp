// The Tovren window-parameter family.
#include "modelsupport/tamorcap/swparam/SWParamTovren.h"

#include <new>

BOOL CSWParam_Tovren::BuildWindow() {
    if (!CSWParam_KVR_Generic::BuildWindow()) {
        return 0;
    }
    // The base step puts a fixed 0x80 in byte 41, so this value has to be written after it.
    descriptor[41] = static_cast<BYTE>(vendorByte41);
    return 1;
}

CSWParam_Tovren_Duplex::CSWParam_Tovren_Duplex() : CSWParam_Tovren(128) {
    // A failed allocation leaves null here, and BuildWindow then returns 0.
    linkedSet = new (std::nothrow) CSWParam_Tovren(this, 64);
    CSWParam_Tovren_Duplex::Reset();
}

void CSWParam_Tovren_Duplex::Reset() {
    CSWParam_Tovren::Reset();
    if (linkedSet != nullptr) {
        linkedSet->Reset();
    }
}

BOOL CSWParam_Tovren_Duplex::BuildWindow() {
    if (linkedSet == nullptr || !CSWParam_Tovren::BuildWindow() || !linkedSet->BuildWindow()) {
        return 0;
    }
    // The linked build clears its descriptor, so the identifier must go in afterwards.
    linkedSet->descriptor[0] = 0x80;
    return 1;
}
