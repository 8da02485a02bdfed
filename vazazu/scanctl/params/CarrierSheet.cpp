// Carrier-sheet mode queries; the record exchange and the paper-code
// normalisation are in their least form.
#include "vazazu/scanctl/params/CarrierSheet.h"

#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"

WORD CarrierSheetView = 0xFFFF;

namespace {
bool HasDuplexAdf() { return (model::SourceFlags() & 0xE) != 0 && model::DuplexUnit() != 0; }
}  // namespace

bool IsCarrierSheetMode1(const ImageSlotParam& r) {
    return (model::ModelFlags334() & 0x8000) != 0 && r.CombineMode == 1 && HasDuplexAdf() && r.PaperSupply == 0;
}

bool IsCarrierSheetMode2() {
    return (model::ModelFlags334() & 0x10000) != 0 && WorkingParam.CombineMode == 2 && HasDuplexAdf() &&
           WorkingParam.PaperSupply == 0;
}

int GetCarrierSheetMode3StateOf(const ImageSlotParam& r) {
    if ((model::ModelFlags334() & 0x100000) == 0 || r.CombineMode != 3 || r.PaperSupply != 0) return 0;
    return r.DoubleSide != 0 ? 2 : 1;
}

int GetCarrierSheetMode3State() { return GetCarrierSheetMode3StateOf(WorkingParam); }

bool IsCarrierSheetMode1Or3() { return IsCarrierSheetMode1(WorkingParam) || GetCarrierSheetMode3State() != 0; }

bool IsNoCarrierSheetMode() {
    return !IsCarrierSheetMode1(WorkingParam) && !IsCarrierSheetMode2() && GetCarrierSheetMode3State() == 0;
}

int ExchangeSlotBackup(WORD) { return 0; }
int NormalizeSpecialPaperCode(ImageSlotParam*, ImageSlotParam*, ImageSlotParam*) { return 0; }
