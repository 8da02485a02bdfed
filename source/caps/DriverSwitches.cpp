// Small services of the data-source object that the capability table and the
// negotiation rules lean on: the switches of vdwReadThreadParam.ini beside the
// module, section "Config" of the settings GUI's twsourceGui.ini, the initial
// values pushed to scanctl, the default cache mode, and the US-variant and
// language queries to onxDCmn.
#include "source/caps/CapabilityContainer.h"
#include "source/caps/CapabilityContainerInternal.h"
#include "source/caps/Refdat.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/ConditionCode.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/SourceModule.h"
#include "source/engine/ScanctlBridge.h"

#include "platform/base/Paths.h"
#include "platform/config/Ini.h"
#include "platform/module/Module.h"
#include "platform/outside/onxDCmn/onxDCmn.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr char kCommon[] = "Common";
constexpr char kPhysicalSection[] = "ICAP_PHYSICAL_WIDHT_HEIGHT";
constexpr char kConfig[] = "Config";

// The application that always gets the physical size by feed type.
constexpr char kPhysicalSizeManufacturer[] = "ABBYY (BIT Software)";
constexpr char kPhysicalSizeProduct[] = "ScanManager";

// The settings GUI's configuration file of the personality.
std::string GuiIniPath(DS_Type type) {
    const std::string common = plat::GetSpecialFolder(plat::SpecialFolder::CommonAppData);
    return plat::JoinPath(common, type == DS_TYPE_ISIS ? "Korvane/VondraISIS/twsourceGui.ini"
                                                       : "Korvane/Vondra/twsourceGui.ini");
}

// Unloads a library when it goes out of scope.
struct LibraryHolder {
    void* module = nullptr;
    ~LibraryHolder() {
        if (module) plat::FreeLibrary(static_cast<plat::HMODULE>(module));
    }
};

// The integer container of a capability for the GUI; null when it has none.
CTWAINContainerInt* IntContainer(CTWAINDS_Vondra& ds, TW_UINT16 capId) {
    CTWAINContainer* c = ds.findCapability(capId, false, CALLMODE_GUI);
    return c && c->GetContainerKind() == CONTAINER_KIND_INT ? static_cast<CTWAINContainerInt*>(c) : nullptr;
}

}  // namespace

// ---- vdwReadThreadParam.ini ----

int CTWAINDS_Vondra::getIntValueFromProfile(const char* section, const char* key, int defaultValue) {
    return static_cast<int>(
        plat::GetPrivateProfileIntA(section, key, defaultValue, twsource::ReadThreadParamIni().c_str()));
}

uint32_t CTWAINDS_Vondra::getStringValueFromProfile(const char* section, const char* key, const char* defaultText,
                                                    char* buffer, uint32_t size) {
    return plat::GetPrivateProfileStringA(section, key, defaultText, buffer, size,
                                          twsource::ReadThreadParamIni().c_str());
}

bool CTWAINDS_Vondra::isUseCapDefaultValueOfOldDriver() {
    return getIntValueFromProfile(kCommon, "IsUseCapDefaultValueOfOldDriver", 0) != 0;
}
bool CTWAINDS_Vondra::isSetInchToAllUnitCapabilities() {
    return getIntValueFromProfile(kCommon, "IsSetInchToAllUnitCapabilities", 1) != 0;
}
bool CTWAINDS_Vondra::isUseUnitAtOpenDS_AtShowUI() {
    return getIntValueFromProfile(kCommon, "IsUseUnitAtOpenDS_AtShowUI", 1) != 0;
}
bool CTWAINDS_Vondra::IsUseConventionalSupportedsizes() {
    return getIntValueFromProfile(kCommon, "IsUseConventionalSupportedsizes", 0) != 0;
}
bool CTWAINDS_Vondra::IsResetFrameAtFeederChanged() {
    return getIntValueFromProfile(kCommon, "IsResetFrameAtFeederChanged", 0) != 0;
}
// The zone-crop mode is on unless the key turns it off.
bool CTWAINDS_Vondra::IsChangeZoneCropMode() { return getIntValueFromProfile(kCommon, "IsChangeZoneCropMode", 0) == 0; }
int CTWAINDS_Vondra::getImagelayoutMode() { return getIntValueFromProfile(kCommon, "ImagelayoutMode", 0); }

int CTWAINDS_Vondra::getMoveToSingleimageMode() {
    const int mode = getIntValueFromProfile(kCommon, "MoveToSingleimageMode", 0);
    return mode >= 0 && mode <= 2 ? mode : 0;
}

bool CTWAINDS_Vondra::IsChangePhysicalsizeByFeedtype(const char* productFamily, const char* productName) {
    const char* family = productFamily ? productFamily : "";
    const char* name = productName ? productName : "";
    switch (getIntValueFromProfile(kPhysicalSection, "IsChangePhysicalsizeByFeedtype", 0)) {
    case 0: {
        // The identity fields are fixed arrays; compare within them.
        const std::string manufacturer(m_AppIdentity.Manufacturer,
                                       strnlen(m_AppIdentity.Manufacturer, sizeof m_AppIdentity.Manufacturer));
        const std::string product(m_AppIdentity.ProductName,
                                  strnlen(m_AppIdentity.ProductName, sizeof m_AppIdentity.ProductName));
        return manufacturer == kPhysicalSizeManufacturer && product == kPhysicalSizeProduct;
    }
    case 1: return true;
    case 2:
        for (int i = 1; i <= 999; ++i) {
            char familyKey[32], nameKey[32];
            std::snprintf(familyKey, sizeof familyKey, "%s%03d", "productFamily", i);
            std::snprintf(nameKey, sizeof nameKey, "%s%03d", "productName", i);
            char listedFamily[34] = {}, listedName[34] = {};
            getStringValueFromProfile(kPhysicalSection, familyKey, "", listedFamily, sizeof listedFamily);
            getStringValueFromProfile(kPhysicalSection, nameKey, "", listedName, sizeof listedName);
            if (!listedFamily[0] && !listedName[0]) return false;
            if (std::strcmp(family, listedFamily) == 0 && std::strcmp(name, listedName) == 0) return true;
        }
        return false;
    default: return false;
    }
}

// ---- values pushed to scanctl ----

void CTWAINDS_Vondra::InitialSetKvrtwain() {
    const bool oldDefaults = isUseCapDefaultValueOfOldDriver();
    if (!m_Bridge) return;
    const TW_UINT32 cacheMode = oldDefaults || !m_Refdat ? 0 : m_Refdat->getDefaultCachemode();
    const struct {
        TW_UINT16 cap;
        TW_UINT16 itemType;
        TW_UINT32 value;
    } pushes[] = {
        {ICAP_EXT_CACHEMODE, TWTY_UINT16, cacheMode},
        {CAP_EXT_PAPERPROTECTION, TWTY_UINT16, 1},
        {CAP_EXT_PREPICK, TWTY_UINT16, 1},
        {CAP_AUTOMATICSENSEMEDIUM, TWTY_BOOL, 0},
        {ICAP_UNDEFINEDIMAGESIZE, TWTY_BOOL, 0},
        {ICAP_AUTOMATICDESKEW, TWTY_BOOL, 0},
        {ICAP_AUTOMATICBORDERDETECTION, TWTY_BOOL, oldDefaults ? 0u : 1u},
        {ICAP_OVERSCAN, TWTY_UINT16, 0},
    };
    for (const auto& p : pushes) m_Bridge->SetOneValueCap(p.cap, p.itemType, p.value);
}

TW_UINT16 CTWAINDS_Vondra::getDefaultCachemode(TW_UINT16& mode) {
    mode = 2;
    TW_CAPABILITY cap{};
    cap.Cap = ICAP_EXT_CACHEMODE;
    cap.ConType = 0;
    cap.hContainer = nullptr;
    TW_UINT16 rc = TWRC_FAILURE;
    if (m_Bridge) {
        rc = m_Bridge->Entry(&m_VdIdentity, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap);
        TW_UINT16 unused = 0;
        m_Bridge->GetLastConditionCode(&unused);
    }
    if (rc != TWRC_SUCCESS || !cap.hContainer) {
        mode = 0;
        return TWRC_SUCCESS;
    }
    {
        twsource::caps::AppContainer answer(cap);
        if (!answer.data) {
            _DSM_Free(cap.hContainer);
            twsource::setConditionCode(TWCC_BUMMER);
            return TWRC_FAILURE;
        }
        // Only an enumeration is read, and only as far as its memory reaches.
        const size_t header = offsetof(TW_ENUMERATION, ItemList);
        if (cap.ConType == TWON_ENUMERATION && answer.Holds(0, 1, header)) {
            const auto* en = reinterpret_cast<const TW_ENUMERATION*>(answer.data);
            const TW_UINT32 itemBytes = CTWAINContainer::GetItemSize(en->ItemType);
            if (itemBytes && answer.Holds(header, en->NumItems, itemBytes)) {
                for (TW_UINT32 i = 0; i < en->NumItems; ++i)
                    if (ArrayItemToInt(en->ItemType, en->ItemList, i) == 4) mode = 4;
            }
        }
    }
    _DSM_Free(cap.hContainer);
    return TWRC_SUCCESS;
}

// ---- onxDCmn ----

int CTWAINDS_Vondra::IsUSA() {
    LibraryHolder lib;
    if (!loadCommonDll(&lib.module)) return 0;
    auto fn = reinterpret_cast<PFN_onxCmnIsUSA>(plat::GetProcAddress(static_cast<plat::HMODULE>(lib.module), "onxCmnIsUSA"));
    return fn ? fn(0xFFFF) : 0;
}

TW_UINT16 CTWAINDS_Vondra::createLanguageContainer(CTWAINContainerInt* container) {
    constexpr int kCapacity = 256;
    uint16_t codes[kCapacity] = {};
    int count = 0;
    {
        LibraryHolder lib;
        PFN_onxCmnEnumSupportedLanguageCode fn = nullptr;
        if (loadCommonDll(&lib.module))
            fn = reinterpret_cast<PFN_onxCmnEnumSupportedLanguageCode>(
                plat::GetProcAddress(static_cast<plat::HMODULE>(lib.module), "onxCmnEnumSupportedLanguageCode"));
        if (!fn || fn(codes, kCapacity, &count) == 0) {
            twsource::setConditionCode(TWCC_BUMMER);
            return TWRC_FAILURE;
        }
    }
    if (!container) {
        twsource::setConditionCode(TWCC_BUMMER);
        return TWRC_FAILURE;
    }
    if (count < 0) count = 0;
    if (count > kCapacity) count = kCapacity;  // never trust the count beyond the buffer
    for (int i = 0; i < count; ++i) {
        const bool userLocale = codes[i] == TWLG_USERLOCALE;
        if (!container->AddItem(codes[i], userLocale)) {
            twsource::setConditionCode(TWCC_LOWMEMORY);
            return TWRC_FAILURE;
        }
    }
    return TWRC_SUCCESS;
}

TW_UINT16 CTWAINDS_Vondra::getCapErrMsgNo() { return 1; }

// ---- twsourceGui.ini section "Config" ----

int CTWAINDS_Vondra::setConfigSetting() {
    const std::string ini = GuiIniPath(getDsType());
    auto readInt = [&](const char* key, int defaultValue) {
        return static_cast<int>(plat::GetPrivateProfileIntA(kConfig, key, defaultValue, ini.c_str()));
    };
    auto setCurrent = [&](TW_UINT16 capId, TW_UINT32 value) {
        if (CTWAINContainerInt* c = IntContainer(*this, capId)) c->SetCurrent(value);
    };

    const struct {
        const char* key;
        int defaultValue;
        TW_UINT16 capId;
    } plain[] = {
        {"TabCropEnabled", 1, ICAP_EXT_TABCROPENABLED},
        {"DeskewMode", 0, ICAP_EXT_DESKEWMODE},
        {"CropRotationOrder", 0, ICAP_EXT_CROPROTATIONORDER},
    };
    for (const auto& row : plain) setCurrent(row.capId, static_cast<TW_UINT32>(readInt(row.key, row.defaultValue)));

    // The model's panel mask limits which buttons can be enabled.
    TW_UINT32 mask = 0;
    TW_CAPABILITY maskCap{};
    maskCap.Cap = INTERNAL_CAP_OPERATIONPANELMASK;
    if (GetCapContainer(&maskCap) == TWRC_SUCCESS && maskCap.hContainer) {
        if (!GetCapabilityCurrentValue(&maskCap, &mask)) mask = 0;
    }
    if (maskCap.hContainer) _DSM_Free(maskCap.hContainer);

    const auto scan = static_cast<TW_UINT32>(readInt("HWScanBtnEnabled", 1));
    const auto sendTo = static_cast<TW_UINT32>(readInt("HWSendToBtnEnabled", 1));
    const auto cover = static_cast<TW_UINT32>(readInt("HWFBCoverEnabled", 0));
    setCurrent(CAP_EXT_OPERATIONPANELENABLED, (scan | sendTo << 1 | cover << 2) & mask);

    if (getDsType() == DS_TYPE_TWAIN)
        setCurrent(ICAP_EXT_JPEGCOMPRESSIONFORMAT, static_cast<TW_UINT32>(readInt("JpegCompressionFormat", 1)));
    return 0;
}
