// The WIA service side of a device's root-item properties: the 32-bit
// properties the document-handling settings use, as the device's mini
// driver keeps them. They live in the registry store below
// HKLM\SYSTEM\CurrentControlSet\Control\StillImage\WiaProperties\<device>,
// one REG_DWORD per property id; a property never written has the mini
// driver's default. Callers link plat_config.
#pragma once

#include "platform/config/Registry.h"

#include <algorithm>
#include <string>
#include <vector>

namespace plat::wia {

inline constexpr DWORD WIA_DPS_DOCUMENT_HANDLING_CAPABILITIES = 3086;
inline constexpr DWORD WIA_DPS_DOCUMENT_HANDLING_SELECT = 3088;
// The first private device property: the mini driver's "Document Handling
// Option" (1 = duplex).
inline constexpr DWORD WIA_PRIVATE_DOCUMENT_HANDLING_OPTION = 38914;

// Capability and selection bits.
inline constexpr LONG FEED = 0x01;
inline constexpr LONG FLAT = 0x02;
inline constexpr LONG DUP = 0x04;
inline constexpr LONG FEEDER = 0x01;
inline constexpr LONG FLATBED = 0x02;
inline constexpr LONG DUPLEX = 0x04;
inline constexpr LONG FRONT_ONLY = 0x20;

inline std::string RootItemPropertyKey(const std::string& device) {
    return "SYSTEM\\CurrentControlSet\\Control\\StillImage\\WiaProperties\\" + device;
}

// True with the value for a property of the root item; false for one the
// root item does not have. The simulated family feeds both sides.
inline bool ReadRootItemProperty(const std::string& device, DWORD id, LONG* value) {
    LONG def = 0;
    switch (id) {
    case WIA_DPS_DOCUMENT_HANDLING_CAPABILITIES: def = FEED | DUP; break;
    case WIA_DPS_DOCUMENT_HANDLING_SELECT: def = FEEDER; break;
    case WIA_PRIVATE_DOCUMENT_HANDLING_OPTION: def = 0; break;
    default: return false;
    }
    if (device.empty() || !value) return false;
    *value = static_cast<LONG>(
        RegReadDword(HKEY_LOCAL_MACHINE, RootItemPropertyKey(device), std::to_string(id), static_cast<DWORD>(def)));
    return true;
}

// False for a property that cannot be written (the capabilities are the
// device's own) or a failed store.
inline bool WriteRootItemProperty(const std::string& device, DWORD id, LONG value) {
    if (device.empty() ||
        (id != WIA_DPS_DOCUMENT_HANDLING_SELECT && id != WIA_PRIVATE_DOCUMENT_HANDLING_OPTION))
        return false;
    return RegWriteDword(HKEY_LOCAL_MACHINE, RootItemPropertyKey(device), std::to_string(id),
                         static_cast<DWORD>(value)) == static_cast<LONG>(ERROR_SUCCESS);
}

// The child items of a device's root in the WIA 2.0 item tree, in order:
// the "ChildItems" value of the device's key (names separated by ';'),
// "Flatbed" and "Feeder" when none is kept.
inline std::vector<std::string> ChildItemNames(const std::string& device) {
    const std::string list = RegReadString(HKEY_LOCAL_MACHINE, RootItemPropertyKey(device), "ChildItems", "Flatbed;Feeder");
    std::vector<std::string> names;
    size_t from = 0;
    while (from <= list.size()) {
        const size_t end = std::min(list.find(';', from), list.size());
        if (end > from) names.push_back(list.substr(from, end - from));
        from = end + 1;
    }
    return names;
}

inline std::string ChildItemPropertyKey(const std::string& device, const std::string& child) {
    return RootItemPropertyKey(device) + "\\" + child;
}

// The document-handling selection and the mini driver's option of a child
// item, kept under the child's own key (a feeder that feeds the front
// side by default).
inline bool ReadChildItemProperty(const std::string& device, const std::string& child, DWORD id, LONG* value) {
    LONG def = 0;
    switch (id) {
    case WIA_DPS_DOCUMENT_HANDLING_SELECT: def = FEEDER | FRONT_ONLY; break;
    case WIA_PRIVATE_DOCUMENT_HANDLING_OPTION: def = 0; break;
    default: return false;
    }
    if (device.empty() || child.empty() || !value) return false;
    *value = static_cast<LONG>(RegReadDword(HKEY_LOCAL_MACHINE, ChildItemPropertyKey(device, child), std::to_string(id),
                                            static_cast<DWORD>(def)));
    return true;
}

inline bool WriteChildItemProperty(const std::string& device, const std::string& child, DWORD id, LONG value) {
    if (device.empty() || child.empty() ||
        (id != WIA_DPS_DOCUMENT_HANDLING_SELECT && id != WIA_PRIVATE_DOCUMENT_HANDLING_OPTION))
        return false;
    return RegWriteDword(HKEY_LOCAL_MACHINE, ChildItemPropertyKey(device, child), std::to_string(id),
                         static_cast<DWORD>(value)) == static_cast<LONG>(ERROR_SUCCESS);
}

}  // namespace plat::wia
