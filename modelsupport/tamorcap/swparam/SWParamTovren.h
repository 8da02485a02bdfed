// The Tovren window-parameter family of the builds for the older device
// generation: mono sets without tone tables whose vendor part carries the
// first maker setting in byte 41, and colour sets whose descriptors and
// tables are those of the Ferrul colour sets.
#pragma once

#include "modelsupport/tamorcap/swparam/SWParamFerrul.h"

class CSWParam_Tovren : public CSWParam_KVR_Generic {
public:
    explicit CSWParam_Tovren(uint32_t kind = 64) : CSWParam_KVR_Generic(kind) {}
    CSWParam_Tovren(CSWParam_Generic* parentSet, uint32_t offset) : CSWParam_KVR_Generic(parentSet, offset) {}
    // The maker-generic descriptor with the first setting in byte 41.
    BOOL BuildWindow() override;
};

class CSWParam_Tovren_Duplex : public CSWParam_Tovren {
public:
    CSWParam_Tovren_Duplex();
    void Reset() override;
    // Front, then the back set (identifier 0x80) in the same transfer.
    BOOL BuildWindow() override;
};

class CSWParam_Tovren3C_Color : public CSWParam_Ferrul_Color {
public:
    using CSWParam_Ferrul_Color::CSWParam_Ferrul_Color;
};

class CSWParam_Tovren3C_Color_Duplex : public CSWParam_Ferrul_Color_Duplex {
public:
    using CSWParam_Ferrul_Color_Duplex::CSWParam_Ferrul_Color_Duplex;
};
