// The model table of this build, the library-wide current-model record that
// the command layer and the capability classes read, scanctl's maximum-size
// table, and the per-model checks built on them.
#pragma once

#include "modelsupport/tamorcap/caps/ScannerTableEntry.h"

namespace tamorcap {

// The current-model record: a library-wide copy of the selected model's
// entry, all zero until a model is selected. Never null.
ScannerTableEntry* CurrentModel();

// Copies `entry` into the current-model record (nothing for null).
void SetCurrentModel(const ScannerTableEntry* entry);

// True when the current model's extended-function list holds `id`.
bool CurrentModelHasFunction(DWORD id);

// The model table of this build, ended by its generic row (model id 0xFFFF).
const ScannerTableEntry* ModelTable();

// Selects the model: the first row with the id, or the ending row; copies it
// into the current-model record and keeps a non-null size table. Returns
// the row in the table.
const ScannerTableEntry* SelectModel(WORD modelId, const void* sizeTable);

// One row of scanctl's maximum-size table: {1200, 1200, maximum width,
// maximum length} in 1/1200 inch.
struct MaxSizeRow {
    DWORD xBase;
    DWORD yBase;
    DWORD maxWidth;
    DWORD maxLength;
};
// The row of the current model's maximum-document class; null while scanctl
// has given no table.
const MaxSizeRow* CurrentMaxSizeRow();

// Points the resolution lists and ranges at the current model's variants and
// rebuilds the filter list; returns 1.
int SetupCapabilityTables();

// Length and width checks of the custom paper sizes (1/12000 inch): 1
// accepted, 0 corrected (the corrected value in *corrected when not null).
int CheckDocumentLength(DWORD length, DWORD* corrected);
int CheckDocumentWidth(DWORD* corrected, DWORD width);

}  // namespace tamorcap
