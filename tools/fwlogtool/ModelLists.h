// The model lists of the collector: fixed model-name texts that the readers,
// the collection steps and the user-level run test on a scanner's product
// name (case-sensitive substring tests, first match decides).
#pragma once

namespace fwlogtool {

enum class Models {
    RaskoPair,        // rasko, xantu
    JorvaTrio,        // jorva, sotek, trivo
    Vemor,            // vemor
    TamorFamily,      // 4 names
    NetworkPersonal,  // 4 personal models with a network unit
    UprightPersonal,  // the shading model and one further model
    DulvaFamily,      // 7 names, Galet among them
    ZVariants,        // 4 Dulva-family names with a suffix
    SecondSeries,     // 2 names
    CapitalRaskoVemor,  // Rasko, Xantu, Vemor
    CapitalJorva,       // Jorva, Sotek, Trivo
    PersonalSingles,  // calibration, compact, compact i, duplex, older
    ProductionSingles,  // Kemlo, Resma, Nobra, Zimra, Pirno, Pirno variant, Nobra's sibling
    SocModels,        // the Tamor family and the network personal models
};

// Single model names used by the steps.
inline constexpr const char* kRasko = "rasko";
inline constexpr const char* kXantu = "xantu";
inline constexpr const char* kVemorName = "vemor";
inline constexpr const char* kGalet = "Galet";
inline constexpr const char* kKemlo = "Kemlo";
inline constexpr const char* kResma = "Resma";
inline constexpr const char* kNobra = "Nobra";
inline constexpr const char* kNobraSibling = "Nobrel";
inline constexpr const char* kZimra = "Zimra";
inline constexpr const char* kPirno = "Pirno";
inline constexpr const char* kPirnoVariant = "Pirno-V";
inline constexpr const char* kCalibrationModel = "Calbo";
inline constexpr const char* kCompactModel = "Compa";  // also matches its i-variant
inline constexpr const char* kCompactIVariant = "Compa-i";
inline constexpr const char* kDuplexModel = "Duplo";
inline constexpr const char* kOlderModel = "Eldro";
inline constexpr const char* kShadingModel = "Shadra";
inline constexpr const char* kOstivHesko = "KH ";  // common to "KH Ostiv" and "KH Hesko"

// True when one of the list's names occurs in name.
bool InList(const char* name, Models list);
// True when text occurs in name.
bool Has(const char* name, const char* text);
// The list in both forms: the list and its capital variants (for the Rasko
// pair, the Jorva trio and Vemor; other lists test only themselves).
bool InBothForms(const char* name, Models list);
// The names of a list, for tests: count and the i-th name.
int ListSize(Models list);
const char* ListName(Models list, int i);

// A configured system-on-chip name ([SOC_SCANNER] of the INI file, up to
// eight entries) contains the product name.
bool ConfiguredSocName(const char* product);
// The real model name of the current scanner contains a Tamor-family name.
bool RealModelInTamor();
// The header name of the lifetime log, error log and last error: the real
// model name when the scanner reports one, else the product name.
const char* HeaderName(const char* product);

}  // namespace fwlogtool
