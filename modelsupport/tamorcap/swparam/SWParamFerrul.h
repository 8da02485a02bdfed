// The parameter sets of the scanner family this library serves: one side
// (line art or grey, or colour), front and back, two images of one side
// and two images of each side. Each turns its window records into SET
// WINDOW data (an 8-byte header and one to four 64-byte descriptors) and
// into tone tables.
#pragma once

#include <memory>

#include "modelsupport/tamorcap/swparam/SWParamGeneric.h"
#include "modelsupport/tamorcap/swparam/ToneTable.h"

class CSWParam_Ferrul : public CSWParam_KVR_Generic, public CSWParam_LUT {
public:
    explicit CSWParam_Ferrul(uint32_t kind = 64);
    CSWParam_Ferrul(CSWParam_Generic* parentSet, uint32_t offset);

    void Reset() override;
    // Own tables; the linked set's too when the sides are set separately.
    BOOL BuildTables() override;
    // Mono descriptor.
    BOOL BuildWindow() override;
    // Mono Init.
    BOOL Init(const BYTE* window) override;
    // Own tables (first form); on success, with separate sides, the linked
    // set's (identifier form).
    BOOL SendTables() override;
    CSWParam_LUT* Tone() override { return this; }

    // The plain table build and download of this set alone.
    BOOL BuildOwnTables() { return CSWParam_LUT::BuildTables(); }
    BOOL SendOwnTables(BOOL identifierForm) { return CSWParam_LUT::SendTables(scanner, identifierForm); }

    uint8_t monoByte41 = 0;

protected:
    BOOL MonoBuildWindow();
    BOOL MonoInit(const BYTE* window);
};

class CSWParam_Ferrul_Color : public CSWParam_Ferrul {
public:
    explicit CSWParam_Ferrul_Color(uint32_t kind = 64);
    CSWParam_Ferrul_Color(CSWParam_Generic* parentSet, uint32_t offset);

    void Reset() override;
    // Colour descriptor.
    BOOL BuildWindow() override;
    // Colour Init.
    BOOL Init(const BYTE* window) override;
    // 140, 141: the mono forms, for a second image that is not colour.
    virtual BOOL BuildWindowMono() { return MonoBuildWindow(); }
    virtual BOOL InitMono(const BYTE* window) { return MonoInit(window); }

    uint8_t colourByte41 = 0, colourByte42 = 0, colourByte43 = 0;

protected:
    BOOL ColorBuildWindow();
    BOOL ColorInit(const BYTE* window);
};

class CSWParam_Ferrul_Duplex : public CSWParam_Ferrul {
public:
    CSWParam_Ferrul_Duplex();
    void Reset() override;
    // Front, then back (identifier 0x80, no bytes 53-61).
    BOOL BuildWindow() override;
    // Front, then the back set with the window 64 bytes further on.
    BOOL Init(const BYTE* window) override;
};

class CSWParam_Ferrul_Color_Duplex : public CSWParam_Ferrul_Color {
public:
    explicit CSWParam_Ferrul_Color_Duplex(uint32_t kind = 128);
    CSWParam_Ferrul_Color_Duplex(CSWParam_Generic* parentSet, uint32_t offset);
    void Reset() override;
    BOOL BuildWindow() override;
    BOOL Init(const BYTE* window) override;
    // 142: the colour Init of this set alone.
    virtual BOOL InitColorOnly(const BYTE* window) { return ColorInit(window); }

    CSWParam_Ferrul_Color* Second() { return static_cast<CSWParam_Ferrul_Color*>(linkedSet); }
};

class CSWParam_Ferrul3_Multi : public CSWParam_Ferrul_Color_Duplex {
public:
    // Kind 128 or 256.
    explicit CSWParam_Ferrul3_Multi(uint32_t kind = 128);
    // The back pair inside a duplex-multi buffer.
    CSWParam_Ferrul3_Multi(CSWParam_Generic* parentSet, uint32_t offset);

    void Reset() override;
    // Each image by its own composition (colour or mono).
    BOOL InitFrontBack(const BYTE* first, const BYTE* second) override;
    BOOL BuildWindow() override;
    BOOL BuildTables() override;
    BOOL SendTables() override { return SendPairTables(0); }
    // 143, 144
    virtual int32_t SetScanModeCode(int32_t code);
    virtual int32_t GetScanModeCode() const { return scanModeCode; }

    // The pair's tables: the first image's in the given form, the second
    // image's after it in the identifier form.
    BOOL SendPairTables(BOOL identifierForm);

    uint8_t spareByte1 = 0, spareByte2 = 0, spareByte3 = 0;
    int32_t scanModeCode = 0;

protected:
    // Which images of the pair carry tone tables.
    bool FirstHasTables() const;
    bool SecondHasTables() const;
};

class CSWParam_Ferrul3_Duplex_Multi : public CSWParam_Ferrul3_Multi {
public:
    CSWParam_Ferrul3_Duplex_Multi();
    ~CSWParam_Ferrul3_Duplex_Multi() override;

    void Reset() override;
    BOOL Init(const BYTE* window) override;
    BOOL BuildWindow() override;
    BOOL BuildTables() override;
    BOOL SendTables() override;
    int32_t SetScanModeCode(int32_t code) override;
    void SetScanner(CScanFunc* s) override;
    // 145: descriptors 0-3 from w1, w3 (this pair) and w2, w4 (back pair).
    virtual BOOL InitAll(const BYTE* w1, const BYTE* w2, const BYTE* w3, const BYTE* w4);

    CSWParam_Ferrul3_Multi* backPair = nullptr;
};

namespace tamorcap {

// The parameter set for a window code (flag bits 0xC000 ignored), filled
// from the front record's windows 1 and 2 and the back record's windows 1
// and 2 (null where the code does not use them), with its duplex flag and,
// for the multi sets, the code. Null when the set cannot be allocated.
std::unique_ptr<CSWParam_KVR_Generic> CreateSWParam(WORD modeCode, const BYTE* front1, const BYTE* front2,
                                                    const BYTE* back1, const BYTE* back2);

// Colour-mode bytes 42 and 43 of the last colour window.
struct ColorModeBytes {
    BYTE byte42 = 0;
    BYTE byte43 = 0;
};
ColorModeBytes& ColorModeStore();

}  // namespace tamorcap
