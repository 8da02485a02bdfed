// The forms a build of the support library takes of the pieces that differ
// between device generations. Compiled once per build; the build chooses its
// forms with KORVANE_SETUP_FORM, KORVANE_DESKEW_FORM and KORVANE_SIZE_FORM.
#include "modelsupport/tamorcap/caps/BuildData.h"
#include "modelsupport/tamorcap/caps/CapGroups.h"
#include "modelsupport/tamorcap/caps/CapState.h"
#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "modelsupport/tamorcap/scanner/ScanFuncForms.h"

// Capability-table setup forms.
#define SETUP_MASTER 1
#define SETUP_RESOLUTION_AND_FILTER 2
#define SETUP_FILTER_LIST 3
// Page forms, oldest first.
#define FORM_FIRST 1
#define FORM_SECOND 2
#define FORM_MIDDLE 3
#define FORM_NEWEST 4

#if !defined(KORVANE_SETUP_FORM) || !defined(KORVANE_DESKEW_FORM) || !defined(KORVANE_SIZE_FORM)
#error "a build names its setup, deskew and size forms"
#endif

namespace tamorcap {

int SetupCapabilityTables() {
    const ScannerTableEntry* m = CurrentModel();
#if KORVANE_SETUP_FORM != SETUP_FILTER_LIST
    SelectResolutionVariants(!ComplianceBit(0x08) && (m->CapabilityWord3 & 0x20) != 0);
#endif
#if KORVANE_SETUP_FORM == SETUP_MASTER
    const bool alternative = (m->CapabilityWord3 & 0x100000) != 0;
    SelectCarrierSheetList(alternative);
    if (alternative) ReloadCarrierSheetList();
#endif
    (void)m;
    BuildFilterList();
    return 1;
}

void BuildAutoDeskewPage(const int a[8], BYTE p[6]) {
    int byte6 = a[0] ? 0x80 : 0;
    int byte9 = (a[3] ? 0xC0 : 0) | (a[4] ? 0x20 : 0);
#if KORVANE_DESKEW_FORM >= FORM_SECOND
    byte6 |= a[5] ? 0x01 : 0;
#endif
#if KORVANE_DESKEW_FORM == FORM_NEWEST
    byte6 |= a[6] ? 0x04 : 0;
    byte9 |= (a[7] == 0 ? 0x08 : 0) | (a[7] == 1 ? 0x0C : 0);
#endif
    p[0] = static_cast<BYTE>(byte6);
    p[1] = static_cast<BYTE>(a[1] ? 0x80 : 0);
    p[2] = static_cast<BYTE>(a[2] ? 0x80 : 0);
    p[3] = static_cast<BYTE>(byte9);
}

void BuildAutoSizePage(const int b[12], const ScannerTableEntry& model, BYTE p[6]) {
    int byte6 = (b[0] ? 0x80 : 0) | (b[4] ? 0x40 : 0);
#if KORVANE_SIZE_FORM >= FORM_SECOND
    byte6 |= (b[7] & 0x01) | ((model.CapabilityWord2 & 0x200000) ? (b[7] & 0x02) : 0);
#else
    (void)model;
#endif
#if KORVANE_SIZE_FORM == FORM_NEWEST
    byte6 |= b[10] ? 0x04 : 0;
#endif
#if KORVANE_SIZE_FORM >= FORM_MIDDLE
    int byte9 = (b[2] == 1 ? 0xC0 : 0x80) | (b[6] ? 0x20 : 0x80) | (b[8] == 1 ? 0x20 : 0) | (b[8] == 2 ? 0x10 : 0);
    p[4] = static_cast<BYTE>(b[9]);
#else
    int byte9 = (b[2] == 1 && b[3] == 0 ? 0xC0 : 0) | (b[6] ? 0x20 : 0);
#endif
#if KORVANE_SIZE_FORM == FORM_NEWEST
    byte9 |= (b[11] == 0 ? 0x08 : 0) | (b[11] == 1 ? 0x0C : 0);
#endif
    p[0] = static_cast<BYTE>(byte6);
    p[1] = static_cast<BYTE>((b[1] ? 0x80 : 0) | (b[5] ? 0x40 : 0));
    p[2] = static_cast<BYTE>(b[3] ? 0x80 : 0);
    p[3] = static_cast<BYTE>(byte9);
}

}  // namespace tamorcap
