// The detailed settings window's paper-size and area fields: the custom
// paper sizes of the feeder and of the carrier sheet, the scanning area and
// the barcode region, each shown in the unit of its unit capability and
// bounded by the limits the source gives in 1/1200 inch. The routines only
// show values; an edit reaches the source through the value flow.
#include "gui/twsourcegui/mainwindow/AddHookMode.h"

#include "gui/twsourcegui/SourceAccess.h"
#include "gui/twsourcegui/dialogs/GuiFrameValue.h"
#include "gui/twsourcegui/mainform/Ui_AddHookModeClass.h"
#include "gui/twsourcegui/validlists/GuiCapItems.h"
#include "gui/twsourcegui/validlists/GuiValidLists.h"
#include "gui/twsourcegui/widgets/CustomMessageLabel.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"

#include "source/core/CustomVocabulary.h"

#include <QFrame>

#include <algorithm>

namespace {

using Form = Ui_AddHookModeClass;
using namespace twsource;

// The capabilities and fields of one custom paper size.
struct CustomPaper {
    uint16_t unitCap;
    double (GuiBase::*width)();
    double (GuiBase::*length)();
    GuiPaperSizeRange* GuiBase::*range;
    CustomSpinBox* Form::*widthField;
    CustomSpinBox* Form::*lengthField;
    CustomMessageLabel* Form::*label;
};

constexpr CustomPaper kFeederPaper{ICAP_EXT_PAPERSIZEUNIT,          &GuiBase::GetPaperWidthInUnit,
                                   &GuiBase::GetPaperLengthInUnit,  &GuiBase::customPaperRange,
                                   &Form::PaperSizeCustomWidthWidget, &Form::PaperSizeCustomHeightWidget,
                                   &Form::CustomPaperSizeMessageLabel};
constexpr CustomPaper kCarrierPaper{ICAP_EXT_CARRIERSHEETCLIPPINGUNIT,    &GuiBase::GetClippingWidth,
                                    &GuiBase::GetClippingLength,          &GuiBase::carrierSheetRange,
                                    &Form::CS_PaperSizeCustomWidthWidget, &Form::CS_PaperSizeCustomHeightWidget,
                                    &Form::CS_CustomPaperSizeMessageLabel};

// The maximum of an area field, from the settable size W x H (1/1200 inch).
enum class Limit : uint8_t {
    HeightLessInch,  // H - 1 inch
    WidthLessInch,   // W - 1 inch
    WidthFromLeft,   // W minus the left edge
    HeightFromTop,   // H minus the top edge
    LargerFromLeft,  // the larger of W and H, minus the left edge
    LargerFromTop,   // the larger of W and H, minus the top edge
    Width,           // W
    Height,          // H
};

struct AreaField {
    CustomSpinBox* Form::*field;
    int32_t selector;  // the GuiFrameValue selector of the field's value
    Limit maximum;
    double minimum;    // 1/1200 inch
    int32_t setAfter;  // the field code whose change sets this field again
};

struct Area {
    uint16_t unitCap;
    uint16_t areaCap;  // the first frame of an enumeration or a one-value frame
    bool barcode;      // the settable size of the barcode region, else of the frame
    AreaField fields[4];  // in the order they are set
};

// The scanning area stays at least one inch wide and long, its left and top
// edges one inch inside the settable size.
constexpr Area kScanningArea{ICAP_EXT_FRAMESUNIT,
                             ICAP_EXT_FRAMES_INDUNIT,
                             false,
                             {{&Form::ScanningAreaTop, 1, Limit::HeightLessInch, 0, 7},
                              {&Form::ScanningAreaLeft, 0, Limit::WidthLessInch, 0, 6},
                              {&Form::ScanningAreaWidth, 6, Limit::WidthFromLeft, 1200, 4},
                              {&Form::ScanningAreaLength, 7, Limit::HeightFromTop, 1200, 5}}};
constexpr Area kBarcodeRegion{ICAP_EXT_BARCODEAREAUNIT,
                              ICAP_EXT_BARCODEAREA,
                              true,
                              {{&Form::BarcodeRegionLengthSpinBox, 7, Limit::LargerFromTop, 0, 5},
                               {&Form::BarcodeRegionWidthSpinBox, 6, Limit::LargerFromLeft, 0, 4},
                               {&Form::BarcodeRegionLeftSpinBox, 0, Limit::Width, 0, 6},
                               {&Form::BarcodeRegionTopSpinBox, 1, Limit::Height, 0, 7}}};

constexpr int32_t kWholeArea = 8;  // the area came from the preview: every field

double Maximum(Limit limit, const GuiFrameValue& area, double w, double h, int32_t unit, const GuiBase& base) {
    const double larger = std::max(w, h);
    const float dpi = base.GetCurrentResolution();
    switch (limit) {
    case Limit::HeightLessInch: return h - 1200;
    case Limit::WidthLessInch: return w - 1200;
    case Limit::WidthFromLeft: return area.WidthLimitFromLeft(w, unit, dpi, base.pixelScale);
    case Limit::HeightFromTop: return area.HeightLimitFromTop(h, unit, dpi, base.pixelScale);
    case Limit::LargerFromLeft: return area.WidthLimitFromLeft(larger, unit, dpi, base.pixelScale);
    case Limit::LargerFromTop: return area.HeightLimitFromTop(larger, unit, dpi, base.pixelScale);
    case Limit::Width: return w;
    case Limit::Height: return h;
    }
    return 0;
}

QString RangeNumber(double value, int32_t unit) {
    switch (unit) {
    case 0: return QString::asprintf("%.1f", value);
    case 1: return QString::asprintf("%.3f", value);
    default: return QString::asprintf("%d", static_cast<int>(value));
    }
}

}  // namespace

int32_t AddHookMode::ShowUnitIndex(uint16_t unitCap, std::initializer_list<CustomSpinBox*> fields) {
    GuiUnitsList units(GetDS(), unitCap);
    units.BuildValidList();
    const int32_t unit = units.GetCurrentIndex();
    for (CustomSpinBox* field : fields)
        if (field) field->SetComboIndex(unit);
    return unit;
}

void AddHookMode::SetupLengthFromRange(CustomSpinBox* field, uint16_t valueCap,
                                       bool (*range)(CTWAINDS_Vondra*, uint32_t*, uint32_t*), uint32_t fallback,
                                       int32_t unit) {
    const TW_FIX32 raw = GuiCapValue(GetDS(), valueCap).GetItemFix32();
    uint32_t minimum = fallback, maximum = fallback;
    if (range) range(GetDS(), &minimum, &maximum);
    SetupLengthSpinBox(field, raw.Whole + raw.Frac / 65536.0, maximum, minimum, unit);
}

void AddHookMode::ShowPaperSizeRange(CustomMessageLabel* label, double maxWidth, double minWidth, double maxLength,
                                     double minLength, int32_t unit) {
    if (!label) return;
    static const char* const kUnitWords[3] = {QT_TR_NOOP("mm"), QT_TR_NOOP("inch"), QT_TR_NOOP("pixel")};
    QString text = tr("Valid range of Paper Size") + QStringLiteral("\n");
    if (unit >= 0 && unit <= 2) {
        const QString word = tr(kUnitWords[unit]);
        text += tr("Width") + QStringLiteral(": ") + RangeNumber(minWidth, unit) + QStringLiteral(" - ") +
                RangeNumber(maxWidth, unit) + QStringLiteral(" ") + word + QStringLiteral("\n");
        text += tr("Height") + QStringLiteral(": ") + RangeNumber(minLength, unit) + QStringLiteral(" - ") +
                RangeNumber(maxLength, unit) + QStringLiteral(" ") + word;
    }
    label->SetText(text);
}

// ---- custom paper sizes ----

namespace {

void RefreshCustomPaper(AddHookMode& window, const CustomPaper& paper) {
    Form& form = *window.GetForm();
    CustomSpinBox* width = form.*paper.widthField;
    CustomSpinBox* length = form.*paper.lengthField;
    const int32_t unit = window.ShowUnitIndex(paper.unitCap, {width, length});
    try {
        const GuiPaperSizeRange& range = *(window.*paper.range);
        window.SetupLengthSpinBox(width, (window.*paper.width)(), range.GetMaxWidth(), range.GetMinWidth(), unit);
        window.SetupLengthSpinBox(length, (window.*paper.length)(), range.GetMaxLength(), range.GetMinLength(), unit);
        // The limits as the fields show them (millimetres for unit 0).
        window.ShowPaperSizeRange(form.*paper.label, width->Maximum(), width->Minimum(), length->Maximum(),
                                  length->Minimum(), unit);
    } catch (const CapException& e) {
        window.ShowCapErrorMessage(e);
    }
}

}  // namespace

void AddHookMode::RefreshCustomPaperSize() { RefreshCustomPaper(*this, kFeederPaper); }

void AddHookMode::RefreshCarrierCustomPaperSize() {
    if (carrierSheetSupported) RefreshCustomPaper(*this, kCarrierPaper);
}

// ---- the scanning area and the barcode region ----

void AddHookMode::ShowScanningAreaFrame() {
    try {
        ui->ScanningAreaFrame->setVisible(GuiCapValue(GetDS(), INTERNAL_ICAP_FRAMESENABLED).GetCurrentItem16() == 1);
    } catch (const CapException& e) {
        ShowCapErrorMessage(e);
    }
}

namespace {

// Sets the fields of the area that follow a change of the field code
// (kWholeArea: all of them), with the unit selectors too when withUnits.
void RefreshArea(AddHookMode& window, const Area& spec, int32_t changed, bool withUnits) {
    Form& form = *window.GetForm();
    CustomSpinBox* fields[4];
    for (int i = 0; i < 4; ++i) fields[i] = form.*spec.fields[i].field;
    const int32_t unit = withUnits ? window.ShowUnitIndex(spec.unitCap, {fields[0], fields[1], fields[2], fields[3]})
                                   : window.ShowUnitIndex(spec.unitCap, {});
    try {
        const SourceFunctions& s = twsourcegui::Source();
        float w = 0.0f, h = 0.0f;
        const bool sized = spec.barcode ? s.getCurrentSettableBarcodeAreaSize &&
                                              s.getCurrentSettableBarcodeAreaSize(window.GetDS(), &w, &h)
                                        : s.getCurrentSettableFrameSize &&
                                              s.getCurrentSettableFrameSize(window.GetDS(), &w, &h, false, true, true);
        const TW_FRAME frame = ReadCapFrame(window.GetDS(), spec.areaCap);
        const GuiFrameValue area(frame);
        window.lengthSignalsEnabled = false;
        for (int i = 0; i < 4; ++i) {
            const AreaField& rule = spec.fields[i];
            if (changed != kWholeArea && changed != rule.setAfter) continue;
            const double value = area.GetAsFloat(rule.selector);
            // Without the settable size the field keeps the limits it has.
            if (!sized) fields[i]->SetValue(window.ToDisplayLength(value, unit));
            else
                window.SetupLengthSpinBox(fields[i], value, Maximum(rule.maximum, area, w, h, unit, window),
                                          rule.minimum, unit);
        }
        window.lengthSignalsEnabled = true;
    } catch (const CapException& e) {
        // The length fields stay ignored until the next refresh completes.
        window.ShowCapErrorMessage(e);
    }
}

}  // namespace

void AddHookMode::RefreshScanningArea() { RefreshArea(*this, kScanningArea, kWholeArea, true); }

void AddHookMode::RefreshScanningAreaField() { RefreshArea(*this, kScanningArea, detectionAreaSource, false); }

void AddHookMode::RefreshBarcodeArea() { RefreshArea(*this, kBarcodeRegion, kWholeArea, true); }

void AddHookMode::RefreshBarcodeAreaField() { RefreshArea(*this, kBarcodeRegion, detectionAreaSource, false); }
