// The generic page of the Option dialog.
#include "vazazu/scanctl/dialogs/FuncGeneric.h"

#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/MultiImageSlotSetters.h"
#include "vazazu/scanctl/params/SlotRecordSets.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

// Offers the display unit as three radio buttons with the values 0 to 2. BuildControls creates the
// radio group that OnInitDialog and Commit use, so it must run first. A click only sends the
// radio's id through onUnitNotice; the records change in Commit.
void CFuncGeneric::BuildControls(QWidget& page) {
    auto* layout = new QVBoxLayout(&page);
    auto* group = new QGroupBox(QStringLiteral("Unit"), &page);
    auto* radios = new QVBoxLayout(group);
    unit_ = std::make_unique<CIRadButton>(&page);
    const struct {
        int id;
        const char* text;
        int value;
    } rows[] = {{kCtlUnitInches, "&Inches", 0}, {kCtlUnitMillimeters, "&Millimeters", 1}, {kCtlUnitPixels, "&Pixels", 2}};
    for (const auto& r : rows) {
        auto* radio = MakeRadio(group, r.id, r.text);
        radios->addWidget(radio);
        unit_->Add(radio, r.value);
        // The id is captured by value, because the local table is gone when a click arrives.
        const int id = r.id;
        QObject::connect(radio, &QRadioButton::clicked, &page, [this, id] {
            if (onUnitNotice) onUnitNotice(id);
        });
    }
    layout->addWidget(group);
    layout->addStretch();
}

BOOL CFuncGeneric::OnInitDialog() {
    unit_->SetRadioGroupValue(WorkingParam.Unit);
    return plat::TRUE;
}

void CFuncGeneric::Commit() {
    const int value = unit_->GetRadioGroupValue();
    // With no radio selected the records keep their unit.
    if (value < 0) return;
    const WORD unit = static_cast<WORD>(value);
    ForThree([&](ImageSlotParam& r) { r.Unit = unit; });
    SetMultiImageSlotsUnit(unit);
}
