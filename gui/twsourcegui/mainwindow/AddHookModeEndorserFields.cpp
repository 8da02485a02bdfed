// The detailed settings window's imprinter and digital-endorser fields:
// the counter with its step, the printing position and the sample line of
// the template expanded for the counter shown. The template decides the
// counter's maximum (its digit count) and, for the ISIS connector, may fix
// the counter step. Each routine shows a capability it cannot read in the
// error box and ends; what it showed before stays.
#include "gui/twsourcegui/mainwindow/AddHookMode.h"

#include "gui/twsourcegui/GuiCapAccess.h"
#include "gui/twsourcegui/mainform/Ui_AddHookModeClass.h"
#include "gui/twsourcegui/validlists/GuiCapItems.h"
#include "gui/twsourcegui/validlists/GuiValidLists.h"
#include "gui/twsourcegui/widgets/CustomLabel.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"
#include "gui/twsourcegui/widgets/WidgetHelpers.h"

#include "companions/twqtwrap/EndorserString.h"
#include "source/core/CustomVocabulary.h"

#include "platform/twain/TwainCapabilities.h"

#include <QFrame>
#include <QLabel>
#include <QString>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>

using namespace twsource;

namespace {

// The counter, step, template and sample of one section of the Endorser page.
struct Section {
    uint16_t counterCap;  // the source keeps it equal to the endorser counter
    uint16_t stepCap;
    uint16_t templateCap;
    CustomSpinBox* counter;
    CustomSpinBox* step;
    QFrame* stepFrame;
    CustomSpinBox* templateEdit;  // shows the applied template; null for the imprinter
    QLabel* sample;
};

Section Imprinter(const Ui_AddHookModeClass* ui) {
    return {INTERNAL_CAP_ENDORSER,  ICAP_EXT_ENDORSERCOUNTERSTEP, CAP_PRINTERSTRING, ui->ImprinterCounterWidget,
            ui->ImprinterCounterStep, ui->ImprinterStepFrame,     nullptr,           ui->label_ImprinterStringSample};
}

Section Endorser(const Ui_AddHookModeClass* ui) {
    return {INTERNAL_CAP_DIGITALENDORSER, ICAP_EXT_DIGITALENDORSERCOUNTERSTEP, ICAP_EXT_DIGITALENDORSERSTRING,
            ui->EndorserCounterWidget,    ui->EndorserCounterStep,             ui->EndorserStepFrame,
            ui->EndorserStringEdit,       ui->label_EndorserStringSample};
}

// Runs work; a capability it cannot read or set is shown and ends it.
template <class Work>
void Guarded(GuiBase& base, Work work) {
    try {
        work();
    } catch (const CapException& error) {
        base.ShowCapErrorMessage(error);
    }
}

// The section's template as the 8-bit text of its string capability.
std::string ReadTemplate(GuiBase& base, const Section& s) { return ReadCapItems(base.GetDS(), s.templateCap).currentName; }

// A parser of the application kind's template grammar, loaded with text.
std::unique_ptr<EndorserString> ParseTemplate(GuiBase& base, const std::string& text) {
    std::unique_ptr<EndorserString> parser;
    if (base.GetDsType() == 1) parser = std::make_unique<IsisEndorserString>();
    else parser = std::make_unique<EndorserString>();
    parser->Parse(text);
    return parser;
}

void ShowCounter(GuiBase& base, const Section& s) {
    s.counter->SetValue(static_cast<double>(GuiCapValue(base.GetDS(), s.counterCap).GetItem()));
}

void ShowStep(GuiBase& base, const Section& s) {
    s.step->SetValue(static_cast<int16_t>(GuiCapValue(base.GetDS(), s.stepCap).GetCurrentItem16()));
}

// The template expanded for the counter shown (its whole part) and the
// current date and time, as the sample line and its tip.
void ShowSample(EndorserString& parser, const Section& s) {
    const auto counter = static_cast<unsigned>(std::trunc(s.counter->Value()));
    SetLabelTextAndToolTip(s.sample, QString::fromLocal8Bit(parser.GetResultString(counter).c_str()));
}

// The counter is read by the section's counter routine, which shows its
// own failure: the sample then expands the counter as it stands.
void RefreshSample(GuiBase& base, const Section& s) {
    Guarded(base, [&] {
        std::unique_ptr<EndorserString> parser = ParseTemplate(base, ReadTemplate(base, s));
        Guarded(base, [&] { ShowCounter(base, s); });
        ShowSample(*parser, s);
    });
}

// After the template changed: the counter's maximum from its digit count
// (a counter above it is lowered, and the lowered value reaches the source
// through the field's value signal), the ISIS template's own step, the
// counter, the template field and the sample.
void ApplyTemplate(GuiBase& base, const Section& s) {
    Guarded(base, [&] {
        const std::string text = ReadTemplate(base, s);
        std::unique_ptr<EndorserString> parser = ParseTemplate(base, text);
        double maximum = 1;
        for (int i = parser->GetNumberOfDigit(); i > 0; --i) maximum *= 10;
        s.counter->SetMaximum(maximum - 1);
        if (auto* isis = dynamic_cast<IsisEndorserString*>(parser.get())) {
            const bool fixed = isis->IsChangeIncrementValue();
            if (fixed) {
                base.SetCapInt(s.stepCap, isis->GetIncrementValue());
                Guarded(base, [&] { ShowStep(base, s); });
            }
            s.stepFrame->setEnabled(!fixed);
        }
        Guarded(base, [&] { ShowCounter(base, s); });
        if (s.templateEdit) s.templateEdit->SetText(QString::fromLocal8Bit(text.c_str()));
        ShowSample(*parser, s);
    });
}

// One position field: its capability and its maximum in 1/1200 inch.
struct Position {
    CustomSpinBox* field;
    uint16_t cap;
    double maximum;
};

// The position fields with the unit of unitCap, their values and limits
// (0 to the maximum). The unit is read before the error scope: a failure
// there goes to the caller. The length fields report nothing meanwhile; a
// failure inside leaves them silent until the next length routine ends.
void ShowPositions(AddHookMode& window, uint16_t unitCap, std::initializer_list<Position> fields) {
    GuiUnitsList units(window.GetDS(), unitCap);
    units.BuildValidList();
    const int32_t unit = units.GetCurrentIndex();
    for (const Position& p : fields) p.field->SetComboIndex(unit);
    window.lengthSignalsEnabled = false;
    Guarded(window, [&] {
        for (const Position& p : fields) {
            window.lengthSignalsEnabled = false;
            const double value = ReadCapItems(window.GetDS(), p.cap).current;
            window.SetupLengthSpinBox(p.field, value, p.maximum, 0, unit);
        }
        window.lengthSignalsEnabled = true;
    });
}

}  // namespace

void AddHookMode::RefreshImprinterCounter() {
    Guarded(*this, [this] { ShowCounter(*this, Imprinter(ui)); });
}

void AddHookMode::RefreshEndorserCounter() {
    Guarded(*this, [this] { ShowCounter(*this, Endorser(ui)); });
}

void AddHookMode::RefreshImprinterCounterStep() {
    Guarded(*this, [this] { ShowStep(*this, Imprinter(ui)); });
}

void AddHookMode::RefreshEndorserCounterStep() {
    Guarded(*this, [this] { ShowStep(*this, Endorser(ui)); });
}

void AddHookMode::RefreshImprinterSample() { RefreshSample(*this, Imprinter(ui)); }
void AddHookMode::RefreshEndorserSample() { RefreshSample(*this, Endorser(ui)); }
void AddHookMode::ApplyImprinterString() { ApplyTemplate(*this, Imprinter(ui)); }
void AddHookMode::ApplyEndorserString() { ApplyTemplate(*this, Endorser(ui)); }

void AddHookMode::RefreshImprinterPosition() {
    ShowPositions(*this, ICAP_EXT_PRINTPOSITIONUNIT,
                  {{ui->StartPositionWidget, CAP_PRINTERVERTICALOFFSET, GetPrinterVerticalOffsetMax()}});
}

void AddHookMode::RefreshEndorserOffsets() {
    ShowPositions(*this, ICAP_EXT_DIGITALENDORSERPOSITIONUNIT,
                  {{ui->EndorserXOffsetWidget, ICAP_EXT_DIGITALENDORSERXOFFSET, GetDigitalEndorserXOffsetMax()},
                   {ui->EndorserYOffsetWidget, ICAP_EXT_DIGITALENDORSERYOFFSET, GetDigitalEndorserYOffsetMax()}});
}
