#include "panel/panelapp/DeviceIdentity.h"

#include "panel/panelapp/AppState.h"
#include "panel/panelapp/DeviceInterfaces.h"
#include "panel/panelapp/ModelNames.h"

#include "platform/config/Ini.h"

#include <cstring>
#include <initializer_list>

namespace {

// One row of the per-model tables: the name, the nine values of the first
// table and the eleven flags of the second.
struct ModelRow {
    const char* name;
    int32_t value[9];
    uint8_t flag[11];
};

// Value sets shared by the rows of one family. Columns of the first table:
// consumable cycles 2 and 1, power-off timer offset, serial prefix offset,
// check-letter offset, EEPROM length, counter offset, cleaning cycle, JPEG
// byte. Flags: power-off timer, WIA driver line, diagnosis page, setup
// diagnostics, interface details, serial with prefix, flash serial, flash
// length asked, counter column, save and restore, unused.
#define ENTRY {20, 20, 221, 384, 387, 512, -1, -1, -1}, {1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0}
#define RTOS {25, 25, -1, 384, 387, 512, 296, 10, 202}, {1, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0}
#define BASE {-1, -1, -1, -1, -1, 512, -1, -1, -1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}
#define JORVA {-1, -1, 218, -1, -1, 512, -1, -1, -1}, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}
#define GALET {5, 10, 221, 384, 387, 512, -1, -1, -1}, {1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0}
#define ZIMRA {-1, -1, -1, -1, -1, 256, -1, -1, -1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}
#define DULVA {20, 20, 221, 384, 387, 512, -1, -1, -1}, {1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0}
#define HESKO {-1, -1, -1, -1, -1, 256, -1, -1, -1}, {0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}
#define KEMLO {-1, -1, 72, -1, -1, 256, -1, -1, -1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}
#define PERSONAL {-1, -1, -1, -1, -1, 256, -1, -1, -1}, {0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0}
#define PERSONAL_RTOS {25, 25, -1, -1, -1, 512, -1, 10, -1}, {0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0}

// The rows in lookup order: a name that begins with another's stands first.
constexpr ModelRow kModelRows[] = {
    {model::Jostra, ENTRY},       {model::KelvarF, ENTRY},   {model::Kelvar, ENTRY},
    {model::Tamor, RTOS},         {model::Fendor, RTOS},     {model::Gastel, RTOS},
    {model::Harvo, RTOS},         {model::Xantu, BASE},      {model::Rasko, BASE},
    {model::Vemor, BASE},         {model::VemorLower, BASE}, {model::Bexon, BASE},
    {model::Trivo, BASE},         {model::IlvanLower, JORVA}, {model::Ilvan, JORVA},
    {model::Sotek, JORVA},        {model::JorvaLower, JORVA}, {model::Jorva, JORVA},
    {model::Galet, GALET},        {model::PirnoA, ZIMRA},    {model::Zimra, ZIMRA},
    {model::DulvaZ, DULVA},       {model::CorvinZ, DULVA},   {model::DranelZ, DULVA},
    {model::ElvikZ, DULVA},       {model::Dulva, DULVA},     {model::Corvin, DULVA},
    {model::Dranel, DULVA},       {model::Elvik, DULVA},     {model::Lusad, DULVA},
    {model::Mirun, DULVA},        {model::Hesko, HESKO},     {model::Kemlo, KEMLO},
    {model::PersonalC, PERSONAL}, {model::PersonalD, PERSONAL}, {model::PersonalE, PERSONAL},
    {model::PersonalF, PERSONAL}, {model::PersonalA, PERSONAL_RTOS}, {model::PersonalB, PERSONAL_RTOS},
};
static_assert(std::size(kModelRows) == 39);

#undef ENTRY
#undef RTOS
#undef BASE
#undef JORVA
#undef GALET
#undef ZIMRA
#undef DULVA
#undef HESKO
#undef KEMLO
#undef PERSONAL
#undef PERSONAL_RTOS

// The product-name prefixes the scanner search lists: every row, and the
// forms of a family the rows do not carry.
constexpr const char* kExtraSupported[] = {model::XantuLower,    model::XantuA,      model::LegacySeries1,
                                           model::LegacySeries2, model::LegacyMain1, model::LegacyMain2,
                                           model::Brakvel};

const ModelRow* RowOf(const char* productName) {
    const RztDeviceID id(productName);
    for (const ModelRow& row : kModelRows)
        if (id.IsModel(row.name)) return &row;
    return nullptr;
}

int AnyOf(const RztDeviceID& id, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (id.IsModel(n)) return 1;
    return 0;
}

}  // namespace

bool RztDeviceID::IsModel(const char* name) const {
    if (!name) return false;
    const size_t n = std::strlen(name);
    return m_name.size() >= n && std::memcmp(m_name.data(), name, n) == 0;
}

std::string CurrentProductName() {
    IDeviceCollection* devices = PanelDeviceCollection();
    if (!devices) return {};
    ICurrentDeviceInfo* current = devices->GetCurrent();
    if (!current || !current->HasDevice()) return {};
    return current->GetProductName();
}

RztDeviceGroup::RztDeviceGroup() : m_id(CurrentProductName().c_str()) {}

int RztDeviceGroup::IsTrivoGroup() const { return AnyOf(m_id, {model::Trivo, model::Bexon}); }
int RztDeviceGroup::IsJorvaGroup() const {
    return AnyOf(m_id, {model::IlvanLower, model::Ilvan, model::Sotek, model::JorvaLower, model::Jorva});
}
int RztDeviceGroup::IsXantuGroup() const {
    return AnyOf(m_id, {model::Xantu, model::XantuA, model::XantuLower, model::Rasko});
}
int RztDeviceGroup::IsVemor() const { return AnyOf(m_id, {model::Vemor, model::VemorLower}); }
int RztDeviceGroup::IsGalet() const { return AnyOf(m_id, {model::Galet}); }
int RztDeviceGroup::IsZimraGroup() const { return AnyOf(m_id, {model::Zimra, model::PirnoA}); }
int RztDeviceGroup::IsZimra() const { return AnyOf(m_id, {model::Zimra}); }
int RztDeviceGroup::IsPersonalScannerA() const { return AnyOf(m_id, {model::PersonalA}); }
int RztDeviceGroup::IsPersonalScannerB() const { return AnyOf(m_id, {model::PersonalB}); }
int RztDeviceGroup::IsPersonalScannerC() const { return AnyOf(m_id, {model::PersonalC}); }
int RztDeviceGroup::IsPersonalScannerD() const { return AnyOf(m_id, {model::PersonalD}); }
int RztDeviceGroup::IsPersonalScannerE() const { return AnyOf(m_id, {model::PersonalE}); }
int RztDeviceGroup::IsPersonalScannerF() const { return AnyOf(m_id, {model::PersonalF}); }
int RztDeviceGroup::IsPersonalScannerCtoF() const {
    return AnyOf(m_id, {model::PersonalC, model::PersonalE, model::PersonalD, model::PersonalF});
}
int RztDeviceGroup::IsPersonalScannerSeries() const {
    return AnyOf(m_id, {model::PersonalC, model::PersonalE, model::PersonalD, model::PersonalF, model::PersonalA,
                        model::PersonalB});
}
int RztDeviceGroup::IsDulvaZGroup() const {
    return AnyOf(m_id, {model::DulvaZ, model::CorvinZ, model::DranelZ, model::ElvikZ});
}
int RztDeviceGroup::IsTamorGroup() const {
    return AnyOf(m_id, {model::Tamor, model::Fendor, model::Gastel, model::Harvo});
}
int RztDeviceGroup::IsHesko() const { return AnyOf(m_id, {model::Hesko}); }
int RztDeviceGroup::IsKemlo() const { return AnyOf(m_id, {model::Kemlo}); }
int RztDeviceGroup::IsEntryGroup() const { return AnyOf(m_id, {model::Jostra, model::KelvarF, model::Kelvar}); }
int RztDeviceGroup::IsRtosGeneration() const {
    return IsTamorGroup() || IsPersonalScannerA() || IsPersonalScannerB() ? 1 : 0;
}
int RztDeviceGroup::IsDulvaDjGroup() const {
    if (AnyOf(m_id, {model::DulvaDj, model::CorvinDj, model::DranelDj, model::ElvikDj, model::LusadDj, model::MirunDj}))
        return 1;
    return IsDulvaZGroup();
}

int32_t ModelTableValueOf(const char* productName, int column) {
    const ModelRow* row = RowOf(productName);
    if (!row || column < 0 || column > 8) return -1;
    return row->value[column];
}

int ModelTableValue2Of(const char* productName, int column) {
    const ModelRow* row = RowOf(productName);
    if (!row || column < 0 || column > 10) return 0;
    return row->flag[column];
}

int32_t GetModelTableValue(int column) { return ModelTableValueOf(CurrentProductName().c_str(), column); }
int GetModelTableValue2(int column) { return ModelTableValue2Of(CurrentProductName().c_str(), column); }

bool IsSupportedProduct(const char* productName) {
    if (RowOf(productName)) return true;
    const RztDeviceID id(productName);
    for (const char* n : kExtraSupported)
        if (id.IsModel(n)) return true;
    return false;
}

void CIniInfo::Load() {
    const std::string product = CurrentProductName();
    m_path = ProgramFolderWithSlash() + "XqpSettings.ini";
    const char* s = product.c_str();
    const char* f = m_path.c_str();
    m_totalCounter = static_cast<int>(plat::GetPrivateProfileInt(s, "TotalCounter", 0, f));
    m_powerSaving = static_cast<int>(plat::GetPrivateProfileInt(s, "PowerSaving", 0, f));
    m_pause = static_cast<int>(plat::GetPrivateProfileInt(s, "Pause", 0, f));
    m_saveRestore = static_cast<int>(plat::GetPrivateProfileInt(s, "SaveRestore", 0, f));
    m_powerOffTimer = static_cast<int>(plat::GetPrivateProfileInt(s, "PowerOffTimer", 1, f));
    m_vendorId = static_cast<int>(plat::GetPrivateProfileInt(s, "VendorId", 0, f));
    if (m_saveRestore == 0) return;
    IDeviceCollection* devices = PanelDeviceCollection();
    if (!devices || !devices->GetCurrent()->HasDevice()) return;  // no scanner to ask
    uint8_t vpd[144] = {};
    const uint16_t handle = devices->GetCurrent()->GetScannerHandle();
    if (rztwc_StartDeviceExclusive(handle)) {
        if (!rztwc_InquiryVPD(handle, vpd, sizeof vpd) || (vpd[115] & 0x08) == 0) m_saveRestore = 0;
    }
    rztwc_EndDeviceExclusive(handle);
}

CIniInfo& TheIniInfo() {
    static CIniInfo info;
    return info;
}
