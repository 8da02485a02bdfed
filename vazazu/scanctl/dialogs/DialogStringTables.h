// The rows of scanctl's string tables. LoadDsString searches the module's
// main table, then the texts of the image and download-pattern dialogs, then
// those of the main dialog's other secondary dialogs (units, sizes, paper-size
// list, resolution presets, the Option dialog and its pages).
#pragma once

#include <cstddef>
#include <cstdint>

struct DsStringRow {
    uint32_t id;
    const char* text;
};

struct DsStringTable {
    const DsStringRow* rows;
    size_t count;

    // The text of an id; null when the table has none.
    const char* Find(uint32_t id) const {
        for (size_t i = 0; i < count; ++i)
            if (rows[i].id == id) return rows[i].text;
        return nullptr;
    }
};

template <size_t N>
constexpr DsStringTable MakeDsStringTable(const DsStringRow (&rows)[N]) {
    return {rows, N};
}

// The image and download-pattern dialogs' texts.
extern const DsStringTable kImageDialogStringTable;
// The texts of the main dialog's other secondary dialogs.
extern const DsStringTable kFunctionDialogStringTable;
