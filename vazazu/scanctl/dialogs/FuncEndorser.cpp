// The imprinter page of the Option dialog.
#include "vazazu/scanctl/dialogs/FuncEndorser.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/dialogs/DialogModel.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ImprinterStrings.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/PaperSizes.h"
#include "vazazu/scanctl/params/SlotRecordSets.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The page works directly on record 0 of the settings: LoadControls, RefreshControls, Commit and
// SyncDigitalEndorser assign through this reference, and each assignment takes effect at once
// without a separate store.
EndorserSettingRecord& Endorser() { return EndorserSettings()[0]; }

// True when the choices in the font and width lists limit each other, so that RefreshControls has
// to rebuild both after a change.
bool FontLists() { return dlgmodel::ImprinterType() == 16 || (dlgmodel::FontFlags() & 0x10) != 0; }
// True when a bold check box takes the place of the width list. Both controls exist on the page,
// and this decides which one is shown and read.
bool BoldCheckModel() { return (dlgmodel::FlagWord() & 0x1000) != 0; }

// The token commands of the template menu.
struct TokenCommand {
    // Identifies the entry as the menu action's data and in IsTokenGreyed, so the order of the
    // rows is free to differ from the order of the numbers.
    int command;
    const char* text;
    // Appended to the template as it stands; FormatImprinterString gets the template with these
    // tokens in it.
    const char* token;
};
constexpr TokenCommand kTokens[] = {
    {7294, "AD 4 digits( 1998, 1999..)", "%YYYY"}, {7295, "AD 2 digits( 98, 99..)", "%YY"},
    {7297, "Month Number( 1, 2..)", "%M"},         {7298, "Month Number( 01, 02..)", "%MM"},
    {7299, "String( JAN, FEB..)", "%MMM"},         {7300, "Day Number( 1, 2..)", "%D"},
    {7301, "Day Number( 01, 02..)", "%DD"},        {7303, "Hour Number( 1, 2..)", "%H"},
    {7302, "Hour Number( 01, 02..)", "%HH"},       {7304, "Minute Number( 1, 2..)", "%N"},
    {7305, "Minute Number( 01, 02..)", "%NN"},     {7306, "Number(123)", "%03ud"},
    {7311, "Number(1234)", "%04ud"},               {7312, "Number(12345)", "%05ud"},
    {7313, "Number(123456)", "%06ud"},             {7314, "Number(1234567)", "%07ud"},
    {7315, "Number(12345678)", "%08ud"},           {7308, "Char( , )", ","},
    {7309, "Char( / )", "/"},                      {7307, "Char( . )", "."},
    {7310, "Char( : )", ":"},
};

// Gives null for a number outside the table, which OnTokenCommand takes as nothing to do.
const TokenCommand* FindToken(int command) {
    for (const TokenCommand& t : kTokens)
        if (t.command == command) return &t;
    return nullptr;
}

// Without an open device the result is 0. Validate then matches neither counter bit and uses its
// limit of 65535.
DWORD CounterType() { return dlgmodel::DeviceOpen() ? supportlib::SC_SupportEndoCounterType(DeviceHandle) : 0; }

// The digits of the template's first counter token; 8 without one.
int CounterDigits(const std::string& text) {
    // A counter token has five characters, such as %05ud, and i + 5 <= size keeps every index
    // inside the text, even for an empty one. "A%05ud" matches at i = 1 and gives 5; %09ud does
    // not match, because only the digits 3 to 8 count.
    for (size_t i = 0; i + 5 <= text.size(); ++i) {
        if (text[i] != '%' || text[i + 1] != '0') continue;
        const char n = text[i + 2];
        if (n >= '3' && n <= '8' && text.compare(i + 3, 2, "ud") == 0) return n - '0';
    }
    return 8;
}

}  // namespace

// Values are in 1/1200 inch. 600 is 0.5 inch, 12.7 millimeters in unit 1, or 150 pixels in unit 2
// at an XResolution of 300.
double CFuncEndorser::ToDisplayUnit(long value, int unit) {
    const double inches = value / 1200.0;
    if (unit == 1) return inches * 25.4;
    if (unit == 2) return inches * WorkingParam.XResolution;
    return inches;
}

// The reverse of ToDisplayUnit, cut toward zero: 13 millimeters are 614.17 and become 614.
// Negative input stays negative, so Validate can still notice it.
long CFuncEndorser::FromDisplayUnit(double value, int unit) {
    double v = value * 1200;
    if (unit == 1) v /= 25.4;
    // A resolution of 0 is replaced by 1 to avoid dividing by zero.
    if (unit == 2) v /= WorkingParam.XResolution ? WorkingParam.XResolution : 1;
    return static_cast<long>(std::trunc(v));
}

// Inches keep three decimals. Other units become whole numbers by adding 0.555 and cutting, so
// 12.4 shows as 12 and 12.7 as 13.
std::string CFuncEndorser::DisplayText(double value, int unit) {
    char text[32];
    if (unit == 0) std::snprintf(text, sizeof text, "%.3f", value);
    else std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(static_cast<long>(value + 0.555)));
    return text;
}

// Creates the controls and their connections but fills in no settings; LoadControls does that. The
// helpers place a control in the current row and do not advance it, so each block ends by moving
// row on.
void CFuncEndorser::BuildControls(QWidget& page) {
    auto* grid = new QGridLayout(&page);
    int row = 0;
    auto label = [&](int id, const char* text, int column = 0) {
        auto* l = MakeLabel(&page, id, text);
        grid->addWidget(l, row, column);
        return l;
    };
    auto combo = [&](int id, int column = 1) {
        auto* c = MakeCombo(&page, id);
        grid->addWidget(c, row, column);
        return c;
    };
    auto edit = [&](int id, int column = 1) {
        auto* e = new QLineEdit(&page);
        e->setObjectName(CtlName(id));
        grid->addWidget(e, row, column);
        return e;
    };
    label(0, "&Imprinter:");
    auto* enable = combo(kCtlImpEnable);
    // This check box and the next are hidden and not put into the grid. RefreshControls still
    // looks up the pre-imprinter box by its id for position kind 3, so it has to exist.
    auto* enableCheck = MakeCheck(&page, kCtlImpEnableCheck, "&Enable Imprinter/Endorser");
    enableCheck->setVisible(false);
    auto* pre = MakeCheck(&page, kCtlImpPreImprinter, "Pre-Imprinter");
    pre->setVisible(false);
    grid->addWidget(MakeWarningIcon(&page, kCtlImpTypeIcon), row++, 2);
    auto* surface = new QGroupBox(QStringLiteral("Surface"), &page);
    surface->setObjectName(CtlName(kCtlImpSurface));
    auto* surfaceRow = new QHBoxLayout(surface);
    // Two separate groups. The side group uses 0 for front and 1 for back, the reverse of
    // EndorseSurface, where 1 is front. The direction group uses the same 0 and 1 as CounterMode.
    side_ = std::make_unique<CIRadButton>(&page);
    counterDirection_ = std::make_unique<CIRadButton>(&page);
    auto radio = [&](CIRadButton* group, QWidget* parent, QBoxLayout* layout, int id, const char* text, int value) {
        auto* r = MakeRadio(parent, id, text);
        layout->addWidget(r);
        group->Add(r, value);
    };
    radio(side_.get(), surface, surfaceRow, kCtlImpFront, "Front side", 0);
    radio(side_.get(), surface, surfaceRow, kCtlImpBack, "Back side", 1);
    grid->addWidget(surface, row++, 0, 1, 3);
    label(kCtlImpOffsetLabel, "&Y Offset:");
    auto* offset = edit(kCtlImpOffset);
    SetNumEditOptions(offset, true, true);
    label(kCtlImpOffsetUnit, "inch", 2);
    ++row;
    label(kCtlImpDirectionLabel, "&Direction:");
    combo(kCtlImpDirection);
    ++row;
    label(kCtlImpFontLabel, "&Font:");
    combo(kCtlImpFont);
    combo(kCtlImpWidth, 2);
    auto* bold = MakeCheck(&page, kCtlImpBold, "&Bold");
    grid->addWidget(bold, row, 3);
    grid->addWidget(MakeWarningIcon(&page, kCtlImpBoldIcon), row++, 4);
    label(kCtlImpCounterLabel, "&Counter:");
    auto* counter = edit(kCtlImpCounter);
    SetNumEditOptions(counter, false, false);
    ++row;
    label(kCtlImpStepLabel, "&Step:");
    combo(kCtlImpStep);
    ++row;
    auto* direction = new QGroupBox(QStringLiteral("Counter"), &page);
    direction->setObjectName(CtlName(kCtlImpCounterDirection));
    auto* directionRow = new QHBoxLayout(direction);
    radio(counterDirection_.get(), direction, directionRow, kCtlImpIncrement, "Increment", 0);
    radio(counterDirection_.get(), direction, directionRow, kCtlImpDecrement, "Decrement", 1);
    grid->addWidget(direction, row++, 0, 1, 3);
    label(kCtlImpTemplateLabel, "&Template:");
    auto* templ = edit(kCtlImpTemplate);
    auto* menu = MakePushButton(&page, kCtlImpTokenMenu, ">");
    menu->setIcon(QApplication::style()->standardIcon(QStyle::SP_ArrowRight));  // icon 147
    grid->addWidget(menu, row++, 2);
    label(0, "Sample:");
    auto* sample = edit(kCtlImpSample);
    sample->setReadOnly(true);
    ++row;
    auto* digital = MakeCheck(&page, kCtlImpDigital, "Synchronize with Digital Endorser");
    grid->addWidget(digital, row++, 0, 1, 3);
    grid->setRowStretch(row, 1);

    // activated and clicked come from the user only, not from selections or checks set in code.
    // RefreshControls can therefore rebuild the lists without calling itself again.
    QObject::connect(enable, &QComboBox::activated, &page, [this] { RefreshControls(); });
    QObject::connect(Ctl<QComboBox>(kCtlImpFont), &QComboBox::activated, &page, [this] { RefreshControls(); });
    QObject::connect(Ctl<QComboBox>(kCtlImpWidth), &QComboBox::activated, &page, [this] { RefreshControls(); });
    QObject::connect(enableCheck, &QCheckBox::clicked, &page, [this] { RefreshControls(); });
    QObject::connect(pre, &QCheckBox::clicked, &page, [this] { RefreshControls(); });
    for (int id : {kCtlImpDirection, kCtlImpStep}) {
        QObject::connect(Ctl<QComboBox>(id), &QComboBox::activated, &page, [this, id] {
            auto* c = Ctl<QComboBox>(id);
            if (c->currentIndex() < 0) c->setCurrentIndex(0);
            RefreshControls();
        });
    }
    QObject::connect(menu, &QPushButton::clicked, &page, [this] { ShowTokenMenu(); });
    // textChanged also fires for setText, so the sample follows when LoadControls or
    // OnTokenCommand changes the template.
    QObject::connect(templ, &QLineEdit::textChanged, &page, [this] { UpdateSample(); });
}

BOOL CFuncEndorser::OnInitDialog() {
    // Set before LoadControls, which already needs the unit for the offset text. A stored unit
    // above 2 counts as inches.
    unit_ = WorkingParam.Unit <= 2 ? WorkingParam.Unit : 0;
    LoadControls();
    RefreshControls();
    return plat::TRUE;
}

// Moves the stored settings into the controls. Its mappings have to mirror those in Commit,
// because Commit writes back what the controls hold.
void CFuncEndorser::LoadControls() {
    EndorserSettingRecord& e = Endorser();
    const ImprinterSettingsBlock& b = ImprinterSettings();
    const WORD kind = dlgmodel::ImprinterPositionKind();
    auto* enable = Ctl<QComboBox>(kCtlImpEnable);
    enable->clear();
    AddComboExItemRes(enable, 7325, 0);
    // Position kinds 1 and 2 offer only off and on, so any stored nonzero value is selected as 1.
    // Commit turns that choice back into the kind number.
    if (kind == 1 || kind == 2) {
        AddComboExItemRes(enable, 7326, 1);
        if (e.EnableEndorse != 0) e.EnableEndorse = 1;
    } else {
        AddComboExItemRes(enable, 7328, 1);
        AddComboExItemRes(enable, 7327, 2);
    }
    int choice = e.EnableEndorse;
    // With side selection the single list stands for two settings: choice 1 is enabled on the
    // front, choice 2 is enabled on the back. A stored EnableEndorse of 2 is rewritten as 1 with
    // surface 0, which is the same back side choice.
    if (SideSelectedImprinterOption != 0 && kind == 3) {
        if (e.EnableEndorse == 1) {
            choice = e.EndorseSurface != 0 ? 1 : 2;
        } else if (e.EnableEndorse == 2) {
            e.EnableEndorse = 1;
            e.EndorseSurface = 0;
            choice = 2;
        } else {
            choice = 0;
        }
    }
    SelectComboExItemByData(static_cast<DWORD>(choice), enable);

    // EndorseYOffset counts tenths of 1/1200 inch. A stored 6000 becomes 600 and shows as 0.500 in
    // inches; Commit multiplies by 10 again.
    Ctl<QLineEdit>(kCtlImpOffset)->setText(
        QString::fromStdString(DisplayText(ToDisplayUnit(static_cast<long>(b.EndorseYOffset / 10), unit_), unit_)));
    side_->SetRadioGroupValue(e.EndorseSurface == 1 ? 0 : 1);
    Ctl<QLineEdit>(kCtlImpCounter)->setText(QString::number(b.InitialCount));
    counterDirection_->SetRadioGroupValue(b.CounterMode != 0 ? 1 : 0);
    // strnlen limits the length to the array, so a string that fills it without a terminator is
    // still read within bounds.
    Ctl<QLineEdit>(kCtlImpTemplate)
        ->setText(QString::fromLatin1(e.EndorseString, static_cast<int>(strnlen(e.EndorseString, sizeof e.EndorseString))));

    auto* direction = Ctl<QComboBox>(kCtlImpDirection);
    direction->clear();
    // The data value of this entry depends on the imprinter type, 0 for type 1 and 1 for the
    // others. The second entry, with data 3, needs direction flag 0x2.
    AddComboExItemRes(direction, 7290, dlgmodel::ImprinterType() == 1 ? 0 : 1);
    if ((dlgmodel::DirectionFlags() & 0x2) != 0) AddComboExItemRes(direction, 7294, 3);
    SelectComboExItemByData(b.EndorseDirect, direction);
    auto* step = Ctl<QComboBox>(kCtlImpStep);
    step->clear();
    // The three step entries use the strings 7291 to 7293, and their data 0 to 2 is what
    // CounterStep stores.
    for (DWORD i = 0; i < 3; ++i) AddComboExItemRes(step, 7291 + i, i);
    SelectComboExItemByData(b.CounterStep, step);

    // EndorseBoldFont 0, 4 and anything else become list entries 0, 1 and 2. Commit stores 4 for
    // entry 1 and 8 for entry 2.
    const int widthSelection = b.EndorseBoldFont == 0 ? 0 : b.EndorseBoldFont == 4 ? 1 : 2;
    if (FontLists()) {
        BuildFontLists(b.EndorseFont == 1 ? 1 : 0, widthSelection);
    } else {
        auto* font = Ctl<QComboBox>(kCtlImpFont);
        font->clear();
        const WORD flags = dlgmodel::FontFlags();
        AddComboExItemRes(font, 7330, 0);
        if ((flags & 0x2) != 0) AddComboExItemRes(font, 7329, 1);
        if (BoldCheckModel() && (flags & 0x8) != 0) AddComboExItemRes(font, 7334, 2);
        SelectComboExItemByData(b.EndorseFont, font);
        auto* width = Ctl<QComboBox>(kCtlImpWidth);
        auto* bold = Ctl<QCheckBox>(kCtlImpBold);
        if (BoldCheckModel()) {
            bold->setVisible(true);
            bold->setChecked(b.EndorseBoldFont != 0);
            width->setVisible(false);
        } else {
            width->clear();
            AddComboExItemRes(width, 7333, 0);
            if ((flags & 0x4) != 0) AddComboExItemRes(width, 7331, 1);
            if ((flags & 0x8) != 0) AddComboExItemRes(width, 7332, 2);
            SelectComboExItemByData(static_cast<DWORD>(widthSelection), width);
            width->setVisible(true);
            bold->setVisible(false);
        }
    }
    auto* digital = Ctl<QCheckBox>(kCtlImpDigital);
    digital->setChecked(ModuleSettings().EndorseSync != 0);
    digital->setVisible(true);
}

// Font 1 is not offered together with width 2, nor width 2 with font 1. Both tests use the
// arguments, not the lists just built: if font 1 and width 2 are asked for at once, neither is
// listed, and on a model with a width list both fall back to their first entry.
void CFuncEndorser::BuildFontLists(int fontSelection, int widthSelection) {
    const WORD flags = dlgmodel::FontFlags();
    auto* font = Ctl<QComboBox>(kCtlImpFont);
    font->clear();
    AddComboExItemRes(font, 7330, 0);
    if ((flags & 0x2) != 0 && widthSelection != 2) AddComboExItemRes(font, 7329, 1);
    if (BoldCheckModel() && (flags & 0x8) != 0) AddComboExItemRes(font, 7334, 2);
    if (!SelectComboExItemByData(static_cast<DWORD>(fontSelection), font)) font->setCurrentIndex(0);
    auto* width = Ctl<QComboBox>(kCtlImpWidth);
    auto* bold = Ctl<QCheckBox>(kCtlImpBold);
    if (BoldCheckModel()) {
        bold->setVisible(true);
        bold->setChecked(widthSelection != 0);
        width->setVisible(false);
        // With a bold check box the width list is neither filled nor shown, so there is nothing
        // left to build.
        return;
    }
    width->clear();
    AddComboExItemRes(width, 7333, 0);
    if ((flags & 0x4) != 0) AddComboExItemRes(width, 7331, 1);
    if ((flags & 0x8) != 0 && fontSelection != 1) AddComboExItemRes(width, 7332, 2);
    if (!SelectComboExItemByData(static_cast<DWORD>(widthSelection), width)) width->setCurrentIndex(0);
    width->setVisible(true);
    bold->setVisible(false);
}

// Reads the list, not the stored record, so CFuncDlg sees a choice that is not committed yet. No
// selection counts as 0, which is off.
int CFuncEndorser::EnableChoice() const {
    const DWORD choice = GetComboExSelData(Ctl<QComboBox>(kCtlImpEnable));
    return choice == kComboNoSelection ? 0 : static_cast<int>(choice);
}

// Brings every dependent control in line with the current choices and is run again after each user
// change. The lists are rebuilt first, because the later steps look at the font that is selected
// then.
void CFuncEndorser::RefreshControls() {
    if (FontLists()) {
        const DWORD font = GetComboExSelData(Ctl<QComboBox>(kCtlImpFont));
        const int width = BoldCheckModel() ? (Ctl<QCheckBox>(kCtlImpBold)->isChecked() ? 1 : 0)
                                           : static_cast<int>(GetComboExSelData(Ctl<QComboBox>(kCtlImpWidth)));
        BuildFontLists(font == kComboNoSelection ? 0 : static_cast<int>(font), width < 0 ? 0 : width);
    }
    auto* offset = Ctl<QLineEdit>(kCtlImpOffset);
    // Room for texts such as 12.345 in inches, three digits in millimeters and five in pixels.
    offset->setMaxLength(unit_ == 0 ? 6 : unit_ == 1 ? 3 : 5);
    SetNumEditOptions(offset, unit_ == 0, true);
    Ctl<QLineEdit>(kCtlImpCounter)->setMaxLength(8);
    Ctl<QLineEdit>(kCtlImpTemplate)->setMaxLength(dlgmodel::ImprinterMaxChars() + 1);
    Ctl<QLabel>(kCtlImpOffsetUnit)->setText(DsText(7050 + unit_));
    // The enable list is not among the controls switched by this value, so the user can turn the
    // imprinter on again after choosing off.
    const bool available = dlgmodel::ImprinterType() >= 2 && EnableChoice() != 0;
    EnableControls({kCtlImpOffsetLabel, kCtlImpOffset, kCtlImpOffsetUnit, kCtlImpDirectionLabel}, available);
    EndorserSettingRecord& e = Endorser();
    // The device, not the user, decides the surface. The radio of the other side stays disabled,
    // and record and radio group are set together so that they agree: front is surface 1 and radio
    // 0.
    if (dlgmodel::ImprinterSide() == 1) {
        Ctl<QWidget>(kCtlImpFront)->setEnabled(available);
        Ctl<QWidget>(kCtlImpBack)->setEnabled(false);
        e.EndorseSurface = 1;
        side_->SetRadioGroupValue(0);
    } else {
        Ctl<QWidget>(kCtlImpFront)->setEnabled(false);
        Ctl<QWidget>(kCtlImpBack)->setEnabled(available);
        e.EndorseSurface = 0;
        side_->SetRadioGroupValue(1);
    }
    // (The surface group box holds the two radios: their own rule above
    // decides them, so the box itself stays enabled.)
    EnableControls({kCtlImpCounterLabel, kCtlImpCounter, kCtlImpStepLabel, kCtlImpStep,
                    kCtlImpIncrement, kCtlImpDecrement, kCtlImpCounterDirection, kCtlImpTemplateLabel, kCtlImpTemplate,
                    kCtlImpTokenMenu, kCtlImpSample, kCtlImpDirection, kCtlImpFontLabel, kCtlImpFont},
                   available);
    const bool boldFont = (dlgmodel::FontFlags() & 0x4) != 0;
    QWidget* boldControl = BoldCheckModel() ? static_cast<QWidget*>(Ctl<QCheckBox>(kCtlImpBold))
                                            : static_cast<QWidget*>(Ctl<QComboBox>(kCtlImpWidth));
    if (boldFont) {
        boldControl->setEnabled(available);
        Ctl<QWidget>(kCtlImpBoldIcon)->setVisible(false);
    } else {
        Ctl<QWidget>(kCtlImpBold)->setEnabled(false);
        Ctl<QWidget>(kCtlImpBoldIcon)->setVisible(true);
    }
    if (dlgmodel::ImprinterPositionKind() == 3) Ctl<QWidget>(kCtlImpPreImprinter)->setEnabled(available);
    // The icon appears for exactly the types that available above rules out, 0 and 1.
    Ctl<QWidget>(kCtlImpTypeIcon)->setVisible(dlgmodel::ImprinterType() <= 1);
    auto* font = Ctl<QComboBox>(kCtlImpFont);
    // Makes sure an entry is selected before the font is tested below; an empty list is left
    // alone.
    if (font->currentIndex() < 0 && font->count() > 0) font->setCurrentIndex(0);
    auto* bold = Ctl<QCheckBox>(kCtlImpBold);
    if (font->currentIndex() == 2) {
        bold->setChecked(false);
        bold->setEnabled(false);
    } else if (boldFont) {
        bold->setEnabled(available);
    }
    auto* digital = Ctl<QCheckBox>(kCtlImpDigital);
    // Synchronizing is not offered for split images or a nonzero image output mode. The box is
    // also unchecked, so that no disabled check mark is read as a choice later.
    if (split_ || GetImageOutputMode() != 0) {
        digital->setEnabled(false);
        digital->setChecked(false);
    } else {
        digital->setEnabled(available);
    }
    UpdateSample();
}

// Formats the template as typed, with 1 as the last argument; Commit and SyncDigitalEndorser pass
// 0 for the text they store. The tokens are refreshed before formatting so that the sample uses
// current values.
void CFuncEndorser::UpdateSample() {
    const std::string text = Ctl<QLineEdit>(kCtlImpTemplate)->text().toStdString();
    char sample[kImprinterTextBytes] = {};
    RefreshImprinterTokens();  // today's date and time, the current counter
    FormatImprinterString(text.c_str(), sample, 1);
    Ctl<QLineEdit>(kCtlImpSample)->setText(QString::fromLatin1(sample));
}

// Gives the offset in 1/1200 inch. Text that is not a number reads as 0.
long CFuncEndorser::OffsetFromText() const {
    return FromDisplayUnit(Ctl<QLineEdit>(kCtlImpOffset)->text().toDouble(), unit_);
}

// Returns null when both values fit. Otherwise it puts the nearest allowed value into the first
// control that fails and returns that control, which CFuncDlg::ValidatePages focuses and reports.
QWidget* CFuncEndorser::Validate() {
    auto* counterEdit = Ctl<QLineEdit>(kCtlImpCounter);
    const int digits = CounterDigits(Ctl<QLineEdit>(kCtlImpTemplate)->text().toStdString());
    const DWORD type = CounterType();
    DWORD maximum = 65535;
    // With a 0x404 bit the digits of the template set the limit: %03ud allows 999, so a counter of
    // 1000 is changed to 999. Without a token the 8 digits of CounterDigits allow 99999999, which
    // still fits a DWORD.
    if ((type & 0x404) != 0) maximum = static_cast<DWORD>(std::pow(10.0, digits)) - 1;
    else if ((type & 0x202) != 0) maximum = digits == 5 ? 99999 : 16777215;
    const unsigned long long counter = counterEdit->text().toULongLong();
    if (counter > maximum) {
        counterEdit->setText(QString::number(maximum));
        return counterEdit;
    }
    const long offset = OffsetFromText();
    const long longest = static_cast<long>(MaxSizeOfType(static_cast<WORD>(GetEffectiveModelCode(0) & 0xFF)).length);
    // A length of -1 switches off the upper test; a negative offset is corrected to 0 in any case.
    if (offset < 0 || (longest != -1 && offset > longest)) {
        const long corrected = offset < 0 ? 0 : longest;
        auto* edit = Ctl<QLineEdit>(kCtlImpOffset);
        edit->setText(QString::fromStdString(DisplayText(ToDisplayUnit(corrected, unit_), unit_)));
        return edit;
    }
    return nullptr;
}

// Writes the page's controls into the imprinter settings. The split state comes from the caller
// because it belongs to the rotation page.
void CFuncEndorser::Commit(bool splitImage) {
    split_ = splitImage;
    EndorserSettingRecord& e = Endorser();
    ImprinterSettingsBlock& b = ImprinterSettings();
    const WORD kind = dlgmodel::ImprinterPositionKind();
    const int choice = EnableChoice();
    // Undoes the mapping of LoadControls. With side selection, choice 2 stores EnableEndorse 1 and
    // moves the radio to the back. Kind 3 without it stores the choice as it is, and other kinds
    // store their own number, so choice 1 on kind 2 becomes 2.
    if (kind == 3 && SideSelectedImprinterOption != 0) {
        e.EnableEndorse = choice == 1 || choice == 2 ? 1 : 0;
        side_->SetRadioGroupValue(choice == 2 ? 1 : 0);
    } else if (kind == 3) {
        e.EnableEndorse = static_cast<WORD>(choice);
    } else {
        e.EnableEndorse = choice != 0 ? kind : 0;
    }
    b.EndorseYOffset = static_cast<DWORD>(std::max(0L, OffsetFromText()) * 10);
    // Has to follow the choice handling above, which may have just moved the radio group.
    e.EndorseSurface = side_->GetRadioGroupValue() == 1 ? 0 : 1;
    b.InitialCount = static_cast<DWORD>(Ctl<QLineEdit>(kCtlImpCounter)->text().toULongLong());
    b.CounterMode = counterDirection_->GetRadioGroupValue() == 1 ? 1 : 0;
    const std::string text = Ctl<QLineEdit>(kCtlImpTemplate)->text().toStdString();
    char stored[kImprinterTextBytes] = {};
    FormatImprinterString(text.c_str(), stored, 0);
    // Clearing first and copying at most size - 1 bytes keeps the stored string terminated when
    // the formatted text is too long.
    std::memset(e.EndorseString, 0, sizeof e.EndorseString);
    std::memcpy(e.EndorseString, stored, std::min(sizeof e.EndorseString - 1, std::strlen(stored)));
    // When a list has no selection the stored value is kept, so a setting the model does not list
    // survives OK.
    auto data = [this](int id, WORD keep) {
        const DWORD v = GetComboExSelData(Ctl<QComboBox>(id));
        return v == kComboNoSelection ? keep : static_cast<WORD>(v);
    };
    b.EndorseDirect = data(kCtlImpDirection, b.EndorseDirect);
    b.CounterStep = data(kCtlImpStep, b.CounterStep);
    b.EndorseFont = data(kCtlImpFont, b.EndorseFont);
    if (BoldCheckModel()) {
        // Font 2 stores no bold, whatever the check box shows.
        b.EndorseBoldFont = b.EndorseFont == 2 ? 0 : Ctl<QCheckBox>(kCtlImpBold)->isChecked() ? 4 : 0;
    } else {
        const WORD width = data(kCtlImpWidth, 0);
        b.EndorseBoldFont = width == 1 ? 4 : width == 2 ? 8 : 0;
    }
    auto* digital = Ctl<QCheckBox>(kCtlImpDigital);
    if (splitImage || GetImageOutputMode() != 0) digital->setChecked(false);
    ModuleSettings().EndorseSync = digital->isChecked() ? 1 : 0;
    // EnableEndorse was set above, so an imprinter that is off keeps its synchronize flag but
    // copies nothing to the extensions.
    if (digital->isChecked() && e.EnableEndorse != 0) SyncDigitalEndorser(splitImage);
}

// Called from Commit and, while the imprinter is on, from each accepted tab change. It therefore
// reads counter, step, direction and template from the controls itself instead of relying on an
// earlier Commit.
void CFuncEndorser::SyncDigitalEndorser(bool splitImage) {
    split_ = splitImage;
    auto* digital = Ctl<QCheckBox>(kCtlImpDigital);
    if (splitImage || GetImageOutputMode() != 0) {
        digital->setEnabled(false);
        digital->setChecked(false);
    } else {
        digital->setEnabled(true);
    }
    // Without synchronizing only the flag is cleared; this function leaves the extensions as they
    // are.
    if (!digital->isChecked()) {
        ModuleSettings().EndorseSync = 0;
        return;
    }
    ModuleSettings().EndorseSync = 1;
    ImprinterSettingsBlock& b = ImprinterSettings();
    b.InitialCount = static_cast<DWORD>(Ctl<QLineEdit>(kCtlImpCounter)->text().toULongLong());
    const DWORD step = GetComboExSelData(Ctl<QComboBox>(kCtlImpStep));
    if (step != kComboNoSelection) b.CounterStep = static_cast<WORD>(step);
    b.CounterMode = counterDirection_->GetRadioGroupValue() == 1 ? 1 : 0;
    const std::string text = Ctl<QLineEdit>(kCtlImpTemplate)->text().toStdString();
    char stored[kImprinterTextBytes] = {};
    FormatImprinterString(text.c_str(), stored, 0);
    EndorserSettingRecord& e = Endorser();
    std::memset(e.EndorseString, 0, sizeof e.EndorseString);
    std::memcpy(e.EndorseString, stored, std::min(sizeof e.EndorseString - 1, std::strlen(stored)));
    // The settings were brought up to date first, so all extensions get the same values.
    // EndorseString ends with a terminator after the copy above, which makes strlen valid here.
    ForThreeExtensions([&](ImageSlotParamEx& x) {
        x.DEndoCount = b.InitialCount;
        x.DEndoStep = b.CounterStep;
        x.DEndoMode = b.CounterMode;
        x.DigitalEndorser = 1;
        std::memset(x.DEndoString, 0, sizeof x.DEndoString);
        std::memcpy(x.DEndoString, e.EndorseString, std::min(sizeof x.DEndoString - 1, std::strlen(e.EndorseString)));
    });
}

// The offset is read while unit_ still names the old unit; the other way round, 0.500 inch would
// be taken as half a millimeter. The text is the only place that holds the edited offset, so after
// 0.500 inch turns into 13 millimeters it reads back as 614, not 600.
void CFuncEndorser::SetUnit(int unit) {
    const long offset = OffsetFromText();
    unit_ = unit;
    Ctl<QLineEdit>(kCtlImpOffset)->setText(QString::fromStdString(DisplayText(ToDisplayUnit(offset, unit_), unit_)));
    RefreshControls();
}

// Nothing is greyed without an open device. For counter type 0x202 the counters with 3, 4, 6 and 7
// digits are greyed, while 8 digits pass through the wider mask 0x606. The 5-digit counter is not
// tested at all.
bool CFuncEndorser::IsTokenGreyed(int command) const {
    if (!dlgmodel::DeviceOpen()) return false;
    const DWORD type = CounterType();
    if (command == 7315) return (type & 0x606) == 0;
    if (command == 7306 || command == 7311 || command == 7313 || command == 7314) return (type & 0x404) == 0;
    return false;
}

// Tests the greyed state again, so a command that does not come from the menu follows the same
// rule. The token goes to the end of the template, not to the cursor.
void CFuncEndorser::OnTokenCommand(int command) {
    const TokenCommand* token = FindToken(command);
    if (!token || IsTokenGreyed(command)) return;
    auto* templ = Ctl<QLineEdit>(kCtlImpTemplate);
    templ->setText(templ->text() + QString::fromLatin1(token->token));
    UpdateSample();
}

void CFuncEndorser::ShowTokenMenu() {
    QMenu menu(window_);
    menu.setObjectName(QStringLiteral("menu117"));
    for (const TokenCommand& t : kTokens) {
        QAction* action = menu.addAction(QString::fromUtf8(t.text));
        action->setData(t.command);
        action->setEnabled(!IsTokenGreyed(t.command));
    }
    auto* button = Ctl<QPushButton>(kCtlImpTokenMenu);
    // exec returns null when the menu is dismissed, and the template then stays as it was. The
    // chosen action belongs to the menu on this stack frame, so its command is read before the
    // function ends.
    if (QAction* chosen = menu.exec(button->mapToGlobal(button->rect().topRight()))) OnTokenCommand(chosen->data().toInt());
}
