// GuiBase's resolution, paper-size ranges, length units, frame edits and
// slider values: lengths are shown in millimetres, inches or pixels while
// the source keeps them in its units capability and its limits in 1/1200
// inch.
#include "gui/twsourcegui/GuiBase.h"

#include "gui/twsourcegui/QtUi.h"

#include "gui/twsourcegui/SourceAccess.h"
#include "gui/twsourcegui/dialogs/GuiFrameRef.h"
#include "gui/twsourcegui/guibase/ResolutionPresets.h"
#include "gui/twsourcegui/validlists/GuiCapItems.h"
#include "gui/twsourcegui/validlists/GuiValidLists.h"
#include "gui/twsourcegui/widgets/CustomSlider.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"
#include "platform/twain/TwainCapabilities.h"
#include "platform/twain/TwainConstants.h"
#include "platform/twain/TwainValues.h"
#include "platform/twain/TwainTypes.h"
#include "source/core/CustomVocabulary.h"

#include <cstring>
#include <vector>

using namespace twsource;

namespace {
// The process-wide presets; only the custom entry (8) is ever written.
int32_t g_Presets[9] = {150, 200, 240, 300, 400, 500, 600, 1200, 0};
// What ICAP_XRESOLUTION is set to for each preset: 0 selects the custom one.
constexpr float kPresetValues[9] = {150, 200, 240, 300, 400, 500, 600, 1200, 0};

const SourceFunctions& Src() {
    return twsourcegui::Source();
}

// The fraction counts 1/65536 steps and is added to the signed whole part: Whole 1 with Frac 32768
// is 1.5, and Whole -2 with Frac 32768 is -1.5.
float Fix32ToFloat(TW_FIX32 v) {
    return Src().fix32ToFloat ? Src().fix32ToFloat(v) : static_cast<float>(v.Whole + v.Frac / 65536.0);
}

// Without a conversion function the value comes back in its old unit, unchanged.
float Convert(float value, int32_t from, int32_t to, float resolution) {
    return Src().convertUnits ? Src().convertUnits(value, from, to, resolution) : value;
}

constexpr int32_t kThousandths = 0x8000;  // 1/1200 inch, the unit of the source's limits
}  // namespace

// An index outside 0-8 gives 0, and so does the custom entry until a value has been stored for it.
int32_t GetPresetResolution(int32_t index) {
    return index >= 0 && index < 9 ? g_Presets[index] : 0;
}

// Any index but 8 is ignored, which keeps the fixed presets constant.
void SetCustomResolution(int32_t index, int32_t value) {
    if (index == 8) g_Presets[8] = value;
}

// Index 3 writes 300 and makes 300 the current resolution. Index 8 writes 0 and then takes the
// real number from the custom-resolution capability.
void GuiBase::SetResolutionIndex(int32_t index) {
    if (index < 0 || index > 8) return;
    SetCapFloat(ICAP_XRESOLUTION, kPresetValues[index]);
    if (index == 8) {
        GuiCapValue custom(GetDS(), INTERNAL_ICAP_CUSTOMRESOLUTION);
        // The fraction is cut off, as the presets are whole numbers.
        SetCustomResolution(8, static_cast<int32_t>(Fix32ToFloat(custom.GetRangeCurrentFix32())));
    }
    // Has to be set before the range updates: the custom paper range is asked for at this
    // resolution.
    currentResolution = static_cast<float>(GetPresetResolution(index));
    UpdateCustomPaperRange();
    UpdateCarrierSheetRange();
}

// Takes the resolution from the valid list's current entry instead of writing anything. For the
// custom entry this is whatever the preset table holds at that moment; an index outside the table
// gives 0.
void GuiBase::UpdateCachedState() {
    currentStreamUnused = false;
    currentStreamKind = 1;
    GuiResolution list(GetDS());
    list.BuildValidList();
    currentResolution = static_cast<float>(GetPresetResolution(list.GetCurrentIndex()));
}

// The limits depend on the feeder state and the resolution, so the setters that change either call
// this afterwards. If the source has no such function or it reports failure, the previous range
// stays.
void GuiBase::UpdateCustomPaperRange() {
    uint32_t paper[4] = {0, 0, 0, 0};
    if (!Src().getCustumPaperSize ||
        !Src().getCustumPaperSize(GetDS(), paper, IsFeederEnabled(), currentResolution, true))
        return;
    customPaperRange->Set(paper[0], paper[1], paper[2], paper[3]);
}

void GuiBase::UpdateCarrierSheetRange() {
    // In 1/1200 inch these defaults are 1, 1, 8.5 and about 11.69 inches. They stand when the
    // source offers no function of its own.
    uint32_t paper[4] = {1200, 1200, 10200, 14032};
    if (Src().getCarriersheetCustumPaperSize) Src().getCarriersheetCustumPaperSize(paper);
    carrierSheetRange->Set(paper[0], paper[1], paper[2], paper[3]);
}

double GuiBase::GetPaperWidthInUnit() {
    GuiCapValue v(GetDS(), ICAP_EXT_PAPERWIDTH_INDUNIT);
    return Fix32ToFloat(v.GetItemFix32());
}

double GuiBase::GetPaperLengthInUnit() {
    GuiCapValue v(GetDS(), ICAP_EXT_PAPERLENGTH_INDUNIT);
    return Fix32ToFloat(v.GetItemFix32());
}

double GuiBase::GetClippingWidth() {
    GuiCapValue v(GetDS(), ICAP_EXT_CARRIERSHEETCLIPPINGWIDTH);
    return Fix32ToFloat(v.GetItemFix32());
}

double GuiBase::GetClippingLength() {
    GuiCapValue v(GetDS(), ICAP_EXT_CARRIERSHEETCLIPPINGLENGTH);
    return Fix32ToFloat(v.GetItemFix32());
}

// Falls back to 16800, which is 14 inches in 1/1200 inch, when the source cannot tell.
double GuiBase::GetPrinterVerticalOffsetMax() {
    uint32_t maximum = 0;
    if (!Src().getPrinterVerticalOffsetMax || !Src().getPrinterVerticalOffsetMax(GetDS(), &maximum)) return 16800.0;
    return static_cast<double>(maximum);
}

// The source reports both offsets in one call; this method and the next each keep one of them. The
// fallbacks are 8.5 inches across and 14 inches down.
double GuiBase::GetDigitalEndorserXOffsetMax() {
    uint32_t x = 0, y = 0;
    if (!Src().getDigitalEndorserOffsetMax || !Src().getDigitalEndorserOffsetMax(GetDS(), &x, &y)) return 10200.0;
    return static_cast<double>(x);
}

double GuiBase::GetDigitalEndorserYOffsetMax() {
    uint32_t x = 0, y = 0;
    if (!Src().getDigitalEndorserOffsetMax || !Src().getDigitalEndorserOffsetMax(GetDS(), &x, &y)) return 16800.0;
    return static_cast<double>(y);
}

double GuiBase::GetMaxPageEdgeFillerSize() {
    return Src().getMaxPageEdgeFillerSize ? Src().getMaxPageEdgeFillerSize() : 0.0;
}

// Unit 0 is shown in millimetres but kept in centimetres, so 254 becomes 25.4. Unit 1, inches,
// passes unchanged. Unit 2 divides pixels by pixelScale: 300 at a scale of 2 gives 150. A scale of
// 0 leaves the value as it is and avoids the division.
double GuiBase::ToCapLength(double shown, int32_t unit) const {
    switch (unit) {
    case 0: return shown / 10.0;
    case 2: return pixelScale != 0 ? shown / pixelScale : shown;
    default: return shown;
    }
}

void GuiBase::SetCapLength(double shown, uint16_t cap, int32_t unit) {
    SetCapFloat(cap, static_cast<float>(ToCapLength(shown, unit)));
}

// The way back from ToCapLength: 25.4 centimetres are shown as 254 millimetres, and pixels are
// multiplied by pixelScale.
float GuiBase::ToDisplayLength(double value, int32_t unit) const {
    switch (unit) {
    case 0: return static_cast<float>(value * 10.0);
    case 2: return static_cast<float>(value * pixelScale);
    default: return static_cast<float>(value);
    }
}

// Scales pixels alone; for unit 0 the value is not multiplied by 10 as in ToDisplayLength, so it
// must already be in the unit to be shown.
float GuiBase::ToDisplayPixels(double value, int32_t unit) const {
    return static_cast<float>(unit == 2 ? value * pixelScale : value);
}

// The value and the limits arrive in different units: value is in the capability's unit and needs
// scaling at most, while maximum and minimum are in 1/1200 inch and go through the conversion. A
// maximum of 10200 is 8.5 inches or 21.59 centimetres, shown as 215.9 millimetres. Note that
// maximum comes before minimum, here and in SetRange.
void GuiBase::SetupLengthSpinBox(CustomSpinBox* spinBox, double value, double maximum, double minimum,
                                 int32_t unit) {
    if (!spinBox) return;
    // Pixel limits depend on currentResolution, so it has to be up to date: 8.5 inches are 2550
    // pixels at 300 dpi.
    const auto limit = [this](double v, int32_t to) {
        return static_cast<double>(Convert(static_cast<float>(v), kThousandths, to, currentResolution));
    };
    // Decimals and step follow the unit: 0.1 millimetre, 0.001 inch or one whole pixel. Another
    // unit leaves the box untouched.
    switch (unit) {
    case 0:
        spinBox->SetRange(1, 0.1, value * 10.0, limit(maximum, TWUN_CENTIMETERS) * 10.0,
                          limit(minimum, TWUN_CENTIMETERS) * 10.0);
        break;
    case 1: spinBox->SetRange(3, 0.001, value, limit(maximum, TWUN_INCHES), limit(minimum, TWUN_INCHES)); break;
    case 2:
        spinBox->SetRange(0, 1, value * pixelScale, limit(maximum, TWUN_PIXELS), limit(minimum, TWUN_PIXELS));
        break;
    default: break;
    }
}

// Reads the whole array, changes the edge chosen by kind and writes all four values back, as the
// capability is set as one array.
void GuiBase::SetFix32ArrayEdge(uint16_t cap, int32_t kind, double shown, int32_t unit) {
    const GuiCapItems array = ReadCapItems(GetDS(), cap);
    // The edit needs the four values top, bottom, left, right; an array of
    // another length or type is left as it is.
    if (array.itemType != TWTY_FIX32 || array.raw.size() != 4 * sizeof(TW_FIX32)) return;
    GuiFrameRef frame;  // its block holds the array's items, top, bottom, left, right
    // The size check above makes this copy fit: exactly four items are taken.
    std::memcpy(frame.GetValues(), array.raw.data(), 4 * sizeof(TW_FIX32));
    frame.SetFromFloat(kind, ToCapLength(shown, unit));
    // This write goes to the owner directly, so its failure is turned into an exception here.
    if (!m_Owner->SetCapValueArray(cap, frame.GetValues(), frame.GetValueCount()))
        throw CapException(CapException::kRefused, cap);
}

void GuiBase::SetFrameEdge(uint16_t cap, int32_t kind, double shown, int32_t unit) {
    TW_FRAME f = ReadCapFrame(GetDS(), cap);
    // The edges are passed as top, bottom, left, right, which is not the member order of TW_FRAME.
    // The frame gets pointers into f, so f has to outlive it.
    GuiFrameRef frame(&f.Top, &f.Bottom, &f.Left, &f.Right);
    frame.SetFromFloat(kind, ToCapLength(shown, unit));
    SetCapFrame(cap, frame.ToTwFrame());
}

// Unlike SetFrameEdge, this passes the currently settable frame size, the resolution and the unit
// along with the edge. Width and height stay 0 when the source has no function to report them.
void GuiBase::SetFrameEdgeLimited(uint16_t cap, int32_t kind, double shown, int32_t unit) {
    TW_FRAME f = ReadCapFrame(GetDS(), cap);
    float width = 0.0f, height = 0.0f;
    if (Src().getCurrentSettableFrameSize) Src().getCurrentSettableFrameSize(GetDS(), &width, &height, false, true, true);
    GuiFrameRef frame(&f.Top, &f.Bottom, &f.Left, &f.Right);
    frame.SetFromGuiValue(kind, ToCapLength(shown, unit), unit, currentResolution, width, height, pixelScale);
    SetCapFrame(cap, frame.ToTwFrame());
}

void GuiBase::ShowRangeCurrent(GuiCapValue& reader, CustomSlider* slider) {
    if (slider) slider->SetIntValue(static_cast<int32_t>(reader.GetRangeCurrent()));
}

void GuiBase::ShowRangeCurrentFix32(GuiCapValue& reader, CustomSlider* slider, int32_t offset) {
    // The fraction is cut before the offset is added: 12.9 with an offset of 128 shows 140.
    if (slider) slider->SetIntValue(static_cast<int32_t>(Fix32ToFloat(reader.GetRangeCurrentFix32())) + offset);
}

void GuiBase::ShowInt(int32_t value, CustomSlider* slider) {
    if (slider) slider->SetIntValue(value);
}

void GuiBase::ShowItemFix32(GuiCapValue& reader, CustomSlider* slider) {
    // Keeps the fraction, unlike the integer variants around it.
    if (slider) slider->SetDoubleValue(Fix32ToFloat(reader.GetItemFix32()));
}

void GuiBase::ShowItem(GuiCapValue& reader, CustomSlider* slider) {
    if (slider) slider->SetIntValue(static_cast<int32_t>(reader.GetItem()));
}

float GuiBase::GetCurrentResolution() const {
    return currentResolution;
}
