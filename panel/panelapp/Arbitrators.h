// Per-model arbitrators: which setting items the current scanner offers,
// from its model, firmware revision, attachment, VPD data and the per-model
// options file "panelapp.ini" beside the program.
#pragma once

#include "panel/panelapp/DevSetItems.h"

#include <memory>
#include <string>

class CDevSet2Builder;

// The firmware revisions the panel compares against (set at program start).
extern const char* const kFirmware0G01;
extern const char* const kFirmware0H01;
extern const char* const kFirmware0J01;
extern const char* const kFirmware0Q30;
extern const char* const kFirmware0R30;

// A revision or version text compared byte-wise: true when a sorts below b.
bool RevisionBelow(const char* a, const char* b);

// The version text of the KQV pass-through ("KQV 2.85.010").
class KQVVerInfo {
public:
    // Takes at most 16 bytes of text (stops at a terminator) and parses it.
    explicit KQVVerInfo(const char* text16);
    virtual ~KQVVerInfo() = default;
    // True when this version is below the other.
    bool IsBelow(const KQVVerInfo& other) const;

    char m_szText[17] = {};
    int m_nMajor = 0;
    int m_nMinor = 0;
    int m_nBuild = 0;
};

// Fills the item flags of a builder's record for one model.
class FunctionArbitrator {
public:
    // modulePath: the program's module path; the options file is
    // "panelapp.ini" in its folder.
    FunctionArbitrator(CDevSet2Builder* builder, const std::string& modulePath);
    virtual ~FunctionArbitrator() = default;
    virtual void Arbitrate() = 0;

    CDevSet2Builder* m_pBuilder;
    std::string m_strIniPath;

protected:
    int& Flag(int item);
    // Reads every key of `keys` (names without "DEVSET_") from `section`.
    void ReadKeys(const char* section, const char* const* keys, int count);
};

// The arbitrator of a product name (GenericArbitrate, given no builder,
// for a model without one of its own).
std::unique_ptr<FunctionArbitrator> CreateArbitrator(const char* productName, CDevSet2Builder* builder);
// The class name of the arbitrator CreateArbitrator picks ("TamorArbitrate").
const char* ArbitratorNameOf(const char* productName);
