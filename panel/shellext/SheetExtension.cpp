// The parts the property-sheet handlers of both generations share.
#include "panel/shellext/SheetExtension.h"

#include "panel/shellext/FeederSettingPage.h"

#include <algorithm>
#include <cstring>

namespace shellext {

std::vector<std::u16string> WiaItemNames(plat::IDataObject* data) {
    std::vector<std::u16string> names;
    const BYTE* bytes = nullptr;
    DWORD size = 0;
    // A failed call or a null block gives an empty list, which TakeDeviceName then turns down
    // because it wants exactly one name.
    if (data->GetData(plat::kWiaItemNamesFormat, &bytes, &size) < 0 || !bytes) return names;
    // The division drops an odd last byte: a block of 7 bytes is read as 3 characters.
    const size_t count = size / sizeof(char16_t);
    std::u16string current;
    for (size_t i = 0; i < count; ++i) {
        char16_t ch;
        // Copied bytewise, so the block needs no two-byte alignment.
        std::memcpy(&ch, bytes + i * 2, 2);
        if (ch != 0) {
            current += ch;
            continue;
        }
        if (current.empty()) break;  // the empty name ends the list
        names.push_back(current);
        current.clear();
    }
    return names;
}

bool TakeDeviceName(plat::IDataObject* data, WCHAR (&deviceName)[64]) {
    const std::vector<std::u16string> names = WiaItemNames(data);
    // At most 63 characters leave the last of the 64 places for the terminating zero. All tests
    // come before the first write, so a refusal leaves the old name whole.
    if (names.size() != 1 || names[0].find(u':') != std::u16string::npos || names[0].size() > 63) return false;
    std::memset(deviceName, 0, sizeof deviceName);
    std::copy(names[0].begin(), names[0].end(), deviceName);
    return true;
}

HRESULT SheetItemTypeResult(LONG type) {
    return (type & (plat::WiaItemTypeRoot | plat::WiaItemTypeImage)) ? plat::S_OK : plat::E_FAIL;
}

void GiveRootItem(CCustomEx& feeder, plat::IWiaItem* item) {
    plat::IWiaItem* root = nullptr;
    if (item && item->GetRootItem(&root) >= 0 && root) {
        feeder.SetRootItem(root);
        // GetRootItem handed over a reference, which is given back here.
        root->Release();
    }
}

int OfferCreatedPage(plat::HPROPSHEETPAGE page, plat::LPFNADDPROPSHEETPAGE addPage, LPARAM data) {
    if (!page) return 0;
    if (addPage && addPage(page, data)) return 1;
    // A refused page still belongs to the caller and would leak if it were not destroyed.
    plat::DestroyPropertySheetPage(page);
    return -1;
}

}  // namespace shellext
