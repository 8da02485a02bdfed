// Menus as a shell extension fills them: a list of items with their ids
// and texts, inserted by position or by id. A host shows them with its own
// toolkit; the extension only builds the list.
#pragma once

#include "platform/base/Types.h"
#include "platform/com/ShellExtension.h"

#include <cstring>
#include <string>
#include <vector>

namespace plat {

struct HMENU__ {
    struct Item {
        UINT id;
        std::string text;
    };
    std::vector<Item> items;
};

inline constexpr UINT MIIM_ID = 0x00000002;
inline constexpr UINT MIIM_STRING = 0x00000040;

struct MENUITEMINFOA {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    void* hbmpChecked;
    void* hbmpUnchecked;
    ULONG_PTR dwItemData;
    char* dwTypeData;
    UINT cch;
    void* hbmpItem;
};

inline HMENU CreatePopupMenu() { return new HMENU__(); }
inline BOOL DestroyMenu(HMENU menu) {
    if (!menu) return FALSE;
    delete menu;
    return TRUE;
}
inline int GetMenuItemCount(HMENU menu) { return menu ? static_cast<int>(menu->items.size()) : -1; }

// Inserts before the item at `item` (a position when byPosition, else the
// item with that id; past the end appends). FALSE without a menu or info.
inline BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info) {
    if (!menu || !info || info->cbSize != sizeof(MENUITEMINFOA)) return FALSE;
    HMENU__::Item entry{(info->fMask & MIIM_ID) ? info->wID : 0u,
                        (info->fMask & MIIM_STRING) && info->dwTypeData ? info->dwTypeData : ""};
    size_t at = menu->items.size();
    if (byPosition) {
        at = item < at ? item : at;
    } else {
        for (size_t i = 0; i < menu->items.size(); ++i)
            if (menu->items[i].id == item) at = i;
    }
    menu->items.insert(menu->items.begin() + static_cast<long>(at), entry);
    return TRUE;
}

}  // namespace plat
