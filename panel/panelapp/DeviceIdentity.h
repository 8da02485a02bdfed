// Device identity of the operation panel: the product-name holder with its
// prefix test, the model-family tests, the two per-model value tables and
// the per-model options file XqpSettings.ini.
#pragma once

#include <cstdint>
#include <string>

// A product name and its tests. A null name is an empty one.
class RztDeviceID {
public:
    explicit RztDeviceID(const char* name = nullptr) : m_name(name ? name : "") {}
    virtual ~RztDeviceID() = default;
    void SetName(const char* name) { m_name = name ? name : ""; }
    const char* GetName() const { return m_name.c_str(); }
    // True when the stored name begins with `name` (case-sensitive).
    bool IsModel(const char* name) const;
    bool IsNotModel(const char* name) const { return !IsModel(name); }
    bool IsSameName(const char* name) const { return name && m_name == name; }

private:
    std::string m_name;
};

// The family tests of the current scanner, taken from the main frame's
// current device when the object is made (empty without a current scanner).
class RztDeviceGroup {
public:
    RztDeviceGroup();
    virtual ~RztDeviceGroup() = default;
    const RztDeviceID& Id() const { return m_id; }

    int IsTrivoGroup() const;
    int IsJorvaGroup() const;
    int IsXantuGroup() const;
    int IsVemor() const;
    int IsGalet() const;
    int IsZimraGroup() const;
    int IsZimra() const;
    int IsPersonalScannerA() const;
    int IsPersonalScannerB() const;
    int IsPersonalScannerC() const;
    int IsPersonalScannerD() const;
    int IsPersonalScannerE() const;
    int IsPersonalScannerF() const;
    int IsPersonalScannerCtoF() const;
    int IsPersonalScannerSeries() const;
    int IsDulvaZGroup() const;
    int IsTamorGroup() const;
    int IsHesko() const;
    int IsKemlo() const;
    int IsEntryGroup() const;
    int IsRtosGeneration() const;
    int IsDulvaDjGroup() const;

private:
    RztDeviceID m_id;
};

// The current scanner's product name (empty without one).
std::string CurrentProductName();

// A column of the first model table for the current scanner: -1 when no row
// matches or the column is above 8.
int32_t GetModelTableValue(int column);
// A flag column of the second table: 0 when no row matches or above 10.
int GetModelTableValue2(int column);
// The same lookups for a given product name.
int32_t ModelTableValueOf(const char* productName, int column);
int ModelTableValue2Of(const char* productName, int column);

// True when the product name begins with one of the supported prefixes.
bool IsSupportedProduct(const char* productName);

// The per-model options of XqpSettings.ini beside the program.
class CIniInfo {
public:
    // Reads the current scanner's section; a set "SaveRestore" stays only
    // when the scanner confirms it can back up its settings.
    void Load();

    std::string m_path;
    int m_totalCounter = 0;
    int m_powerSaving = 0;
    int m_pause = 0;
    int m_saveRestore = 0;
    int m_powerOffTimer = 1;
    int m_vendorId = 0;
};

// The program-wide options object.
CIniInfo& TheIniInfo();
