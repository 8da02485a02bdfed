// The filter page of the Option dialog (CFuncFilterDlg, dialog 2134, tab
// "Filter"): the image-filter plug-ins of the source with the property
// dialog of the selected one. Two kinds of plug-in exchange a parameter
// block with the source: kind 1 four short texts and two numbers, kind 2
// the software ("digital") endorser, whose offsets, counter and template
// it shares with the imprinter page. What a plug-in returns is written at
// once, when its property dialog closes.
#pragma once

#include "vazazu/scanctl/dialogs/FuncPage.h"

#include <cstddef>
#include <cstdint>

struct ImageSlotParamEx;

enum FuncFilterControl : int {
    kCtlFilterList = 1240,
    kCtlFilterUp = 1241,
    kCtlFilterDown = 1242,
    kCtlFilterProperty = 1243,
    kCtlFilterInstall = 489,
    kCtlFilterUninstall = 490,
};

#pragma pack(push, 1)
// The parameter block of kind 1 (64 bytes).
struct FilterParamBlock1 {
    char text[4][15];
    uint16_t value1;
    uint16_t value2;
};
// The parameter block of kind 2, the digital endorser (129 bytes).
struct FilterParamBlock2 {
    char offsetX[16];  // in the block's unit
    char offsetY[16];
    uint32_t counter;
    uint16_t step;
    uint16_t countDown;  // 1 counts down
    char templ[83];
    uint16_t unit;       // 0 millimetres, 1 inches, other pixels
    uint16_t imprinter;  // the imprinter page's enable choice
    uint16_t sync;       // 1 when the imprinter synchronises the endorser
};
#pragma pack(pop)
static_assert(sizeof(FilterParamBlock1) == 64);
static_assert(sizeof(FilterParamBlock2) == 129);
static_assert(offsetof(FilterParamBlock2, counter) == 32);
static_assert(offsetof(FilterParamBlock2, unit) == 123);

// The kind-1 block of an extension record and back: its four texts and two
// values are the record's page-edge fields (top, bottom, right and left
// widths as text, colour and unit), the parameters of the page-edge filler
// plug-in, kept with the settings. Texts carry at most 15 characters.
FilterParamBlock1 KindOneBlockOf(const ImageSlotParamEx& record);
void StoreKindOneBlock(const FilterParamBlock1& block, ImageSlotParamEx& record);

class CFuncFilterDlg : public CFuncPage {
public:
    CFuncFilterDlg() : CFuncPage(2134) {}

    // Lists the loaded plug-ins (loading those of the Filters folder).
    BOOL OnInitDialog() override;
    // The Property button.
    void OnProperty();
    // The imprinter page's enable choice, given on every tab change.
    void SetImprinterChoice(int choice) { imprinterChoice_ = choice; }

protected:
    void BuildControls(QWidget& page) override;

private:
    int imprinterChoice_ = 0;
};

// The offset text of a kind-2 block and 1/1200 inch, in the block's unit
// (0 millimetres, 1 inches, other pixels at `resolution`).
long FilterTextToUnits(const char* text, int unit, WORD resolution);
void FilterUnitsToText(long value, int unit, WORD resolution, char* out, size_t size);
