// The "Offset" dialog and the Device Setting page's offset write.
#include "panel/panelapp/OffsetDialog.h"

#include "panel/panelapp/AppState.h"
#include "panel/panelapp/DevSetCtrl.h"
#include "panel/panelapp/DevSetImage.h"
#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/DeviceInterfaces.h"
#include "panel/panelapp/DeviceSettingPage.h"
#include "panel/panelapp/MainFrame.h"
#include "panel/panelapp/ModelNames.h"

#include "panel/devaccess/DevAccess.h"

#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include <cstdio>
#include <cstring>
#include <initializer_list>

// Edits the scanner's image offsets and magnification as small signed numbers and writes them back
// in the byte layout of the current model. OnInitDialog decodes the settings image into m_values,
// the combo, spin and slider handlers edit that array, and OnOK encodes it into the static staging
// bytes returned here. CPelandraInfo::OnOffset drives the sequence: it tests the connection, runs
// the dialog, asks for confirmation, copies the staging bytes into the image and writes that
// stretch to the EEPROM. The staging buffer outlives the dialog object, which is how the result
// reaches OnOffset. Decoding, encoding and the final copy each choose a layout by model, so a
// change to one layout has to be made in all three.
uint8_t* OffsetStagingBytes() {
    static uint8_t bytes[8] = {};
    return bytes;
}

namespace {

// Unit ids kept as item data in the two combo boxes. The lists differ by model, so handlers
// compare these ids and not list positions.
constexpr int kOfsFlatbed = 60003, kOfsFront = 60001, kOfsBack = 60002, kOfsAdf = 60000;

// True as soon as one name passes IsModel for the current product. OfsEqual below has the same
// shape but asks IsSameName, so the two are not interchangeable.
bool OfsNamed(std::initializer_list<const char*> names) {
    const RztDeviceID id(CurrentProductName().c_str());
    for (const char* n : names)
        if (id.IsModel(n)) return true;
    return false;
}
bool OfsEqual(std::initializer_list<const char*> names) {
    const RztDeviceID id(CurrentProductName().c_str());
    for (const char* n : names)
        if (id.IsSameName(n)) return true;
    return false;
}

// Without a main frame this answers false, so the dialog is then editable.
bool OfsViewOnly() { return ThePanelFrame() && ThePanelFrame()->IsViewOnly(); }

// Each pointer is tested before the next is used, so a missing collection or device simply counts
// as not being behind one.
bool OfsBehindKqv() {
    IDeviceCollection* c = PanelDeviceCollection();
    ICurrentDeviceInfo* d = c ? c->GetCurrent() : nullptr;
    return d && d->HasDevice() && d->IsBehindKqv();
}

// This row and the six-bit row share image bytes 218 to 222. They differ in the width of the
// magnification field, which is why OnInitDialog needs both tests.
bool OfsJorvaRow() { return OfsNamed({model::IlvanLower, model::Ilvan, model::Sotek, model::JorvaLower, model::Jorva}); }
bool OfsSixBitRow() {
    return OfsNamed({model::Bexon, model::Trivo, model::Vemor, model::VemorLower, model::Rasko, model::Xantu});
}
// Models and groups whose values sit in image bytes 53 to 57, one byte per pair of offsets and one
// per magnification.
bool OfsBaseRow() {
    const RztDeviceGroup g;
    return g.IsEntryGroup() || g.IsTamorGroup() || g.IsZimraGroup() ||
           OfsNamed({model::YorbelStem, model::NobraStem, model::OstivStem, model::UlmarStem, model::OlderInkModel1,
                     model::OlderInkModel2, model::Dulva, model::Corvin, model::Dranel, model::Elvik, model::Lusad,
                     model::Mirun, model::DulvaZ, model::CorvinZ, model::DranelZ, model::ElvikZ});
}
bool OfsGalet() { return OfsNamed({model::Galet}); }
bool OfsKemlo() { return OfsNamed({model::Kemlo}); }

// Sign-and-magnitude nibbles: low nibble main (sign bit 3), high nibble sub (sign bit 7).
int OfsLow(uint8_t b) { return (b & 0x08) ? -(b & 0x07) : (b & 0x07); }
// For 0xA3 bit 7 is set and bits 4 to 6 hold 2, giving -2, while OfsLow reads the same byte as 3.
// A set sign bit with magnitude 0 decodes to plain 0.
int OfsHigh(uint8_t b) { return (b & 0x80) ? -((b >> 4) & 0x07) : ((b >> 4) & 0x07); }
// Inverse of OfsLow and OfsHigh: low 3 and high -2 give 0x03 | 0xA0 = 0xA3. Only three magnitude
// bits are kept, so callers must stay within -7 to 7; the widest spin range set in OnInitDialog
// ends at 6.
uint8_t OfsEncode(int low, int high) {
    const uint8_t l = static_cast<uint8_t>(low < 0 ? ((-low) & 0x07) | 0x08 : low & 0x07);
    const uint8_t h = static_cast<uint8_t>(high < 0 ? (((-high) & 0x07) << 4) | 0x80 : (high & 0x07) << 4);
    return static_cast<uint8_t>(l | h);
}
// Bit 7 is the sign and the low five or six bits are the magnitude. 0x85 gives -5 in both widths,
// but 0xBF gives -63 with six bits and -31 with five, so the flag must suit the model.
int OfsMagnification(uint8_t b, bool sixBits) {
    const int m = b & (sixBits ? 0x3F : 0x1F);
    return (b & 0x80) ? -m : m;
}
// Always encodes with six magnitude bits. Values from -31 to 31 leave bit 5 clear, so the result
// also reads back correctly as a five-bit field.
uint8_t OfsEncodeMagnification(int v) {
    return static_cast<uint8_t>(v < 0 ? ((-v) & 0x3F) | 0x80 : v & 0x3F);
}
// Big-endian signed word: the bytes 0xFF 0xF4 give -12. It reads at and at + 1.
int16_t OfsWord(const uint8_t* image, int at) { return static_cast<int16_t>((image[at] << 8) | image[at + 1]); }
// One step in the dialog equals 12 units between the current word and its reference word: 1036
// against 1000 gives 3. The division truncates toward zero, so a difference of 30 shows as 2.
int OfsKemloValue(const uint8_t* image, int current, int reference) {
    return (OfsWord(image, current) - OfsWord(image, reference)) / 12;
}

// Takes the flat bed out of both unit lists in OnInitDialog, even for a model that one of the
// magnification tests would otherwise give one.
bool OfsNoFlatbed() {
    return OfsEqual({model::Jostra, model::Kelvar}) ||
           OfsNamed({model::Tamor, model::Gastel, model::OlderInkModel1, model::OlderInkModel2, model::UlmarStem,
                     model::OstivStem, model::Trivo, model::Xantu, model::Rasko, model::Vemor, model::VemorLower,
                     model::Galet, model::DulvaZ, model::DranelZ, model::Dranel, model::Dulva, model::Lusad,
                     model::JorvaLower, model::Jorva});
}
bool OfsNoBack() { return RztDeviceGroup().IsZimraGroup() || OfsNamed({model::Kemlo, model::Sotek}); }
// Models that get the ADF entry but no flat bed entry in the magnification list. The test also
// helps decide whether "ADF(front)" is offered as an offset unit.
bool OfsAdfMagnification() {
    return OfsEqual({model::Jostra, model::Kelvar}) ||
           OfsNamed({model::Tamor, model::Gastel, model::Trivo, model::Xantu, model::Rasko, model::Vemor,
                     model::VemorLower, model::YorbelStem, model::OstivStem, model::UlmarStem, model::OlderInkModel1,
                     model::OlderInkModel2, model::JorvaLower, model::Jorva, model::Galet, model::Dulva, model::Dranel,
                     model::Lusad, model::DulvaZ, model::DranelZ});
}
bool OfsBothMagnifications() {
    return OfsEqual({model::KelvarF}) ||
           OfsNamed({model::Fendor, model::Harvo, model::Bexon, model::NobraStem, model::IlvanLower, model::Ilvan,
                     model::Sotek, model::Kemlo, model::Corvin, model::Mirun, model::Elvik, model::CorvinZ,
                     model::ElvikZ});
}
// Catches the Zimra group only after the two explicit lists have said no, so a model named in
// either list is never treated as flat bed only.
bool OfsFlatbedMagnification() {
    return !OfsAdfMagnification() && !OfsBothMagnifications() && RztDeviceGroup().IsZimraGroup();
}
// Selects the slider span of -63 to 63 in place of -31 to 31, and the percentage labels that go
// with it.
bool OfsWideMagnification() { return OfsNamed({model::Bexon, model::Trivo, model::Rasko, model::Xantu}); }

}  // namespace

CScannerCtrlDlg::CScannerCtrlDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("154");
    setWindowTitle("Offset");
    auto* grid = new QGridLayout(this);
    m_offsetUnits = new QComboBox(this);
    m_offsetUnits->setObjectName("3002");
    m_magUnits = new QComboBox(this);
    m_magUnits->setObjectName("3003");
    m_main = new QSpinBox(this);
    m_main->setObjectName("2003");
    m_sub = new QSpinBox(this);
    m_sub->setObjectName("1001");
    m_pageEnd = new QSpinBox(this);
    m_pageEnd->setObjectName("1277");
    auto* endLabel = new QLabel("&End of page:", this);
    endLabel->setObjectName("1275");
    auto* endUnit = new QLabel("x0.5mm", this);
    endUnit->setObjectName("1278");
    auto* endNote = new QLabel("(Front/Back)", this);
    endNote->setObjectName("1279");
    // The array has five slots for four distinct widgets. Repeating the spin box in the last slot
    // leaves no null pointer for the loop in OnInitDialog that shows or hides the row.
    m_pageEndRow[0] = endLabel, m_pageEndRow[1] = m_pageEnd, m_pageEndRow[2] = endUnit, m_pageEndRow[3] = endNote;
    m_pageEndRow[4] = m_pageEnd;
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName("1063");
    m_magText = new QLineEdit(this);
    m_magText->setObjectName("1064");
    m_magText->setReadOnly(true);
    static constexpr int kMagLabelIds[3] = {2522, 3026, 3027};
    for (int i = 0; i < 3; ++i) {
        m_magLabels[i] = new QLabel(this);
        m_magLabels[i]->setObjectName(QString::number(kMagLabelIds[i]));
    }
    grid->addWidget(new QLabel("Offset:", this), 0, 0);
    grid->addWidget(m_offsetUnits, 0, 1, 1, 2);
    grid->addWidget(new QLabel("Main:", this), 1, 0);
    grid->addWidget(m_main, 1, 1);
    grid->addWidget(new QLabel("x0.5mm", this), 1, 2);
    grid->addWidget(new QLabel("Sub:", this), 2, 0);
    grid->addWidget(m_sub, 2, 1);
    grid->addWidget(new QLabel("x0.5mm", this), 2, 2);
    grid->addWidget(endLabel, 3, 0);
    grid->addWidget(m_pageEnd, 3, 1);
    grid->addWidget(endUnit, 3, 2);
    grid->addWidget(endNote, 3, 3);
    grid->addWidget(new QLabel("Magnification:", this), 4, 0);
    grid->addWidget(m_magUnits, 4, 1, 1, 2);
    grid->addWidget(m_magLabels[0], 5, 0);
    grid->addWidget(m_slider, 5, 1, 1, 2);
    grid->addWidget(m_magLabels[1], 5, 3);
    grid->addWidget(m_magText, 6, 1);
    grid->addWidget(m_magLabels[2], 6, 2, 1, 2);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setObjectName("1");
    box->button(QDialogButtonBox::Cancel)->setObjectName("2");
    grid->addWidget(box, 7, 0, 1, 4);
    connect(box, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_offsetUnits, &QComboBox::currentIndexChanged, this, [this] { OnOffsetUnit(); });
    connect(m_magUnits, &QComboBox::currentIndexChanged, this, [this] { OnMagnificationUnit(); });
    // A changed spin is stored at once, so a value confirmed with Enter is kept.
    for (QSpinBox* s : {m_main, m_sub, m_pageEnd}) connect(s, &QSpinBox::valueChanged, this, [this] { StoreSpins(); });
    // Slider positions start at 0, so the signed value is the position minus m_zero: position 20
    // with a zero of 31 stores -11. While m_magUnit is -1 nothing is stored and only the text is
    // refreshed.
    connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
        if (m_magUnit == kOfsFlatbed) m_values[kFbMag] = position - m_zero;
        if (m_magUnit == kOfsAdf) m_values[kAdfMag] = position - m_zero;
        ShowMagnification();
    });
}

bool CScannerCtrlDlg::OnInitDialog() {
    const uint8_t* im = DevSetImage::Data();
    int* v = m_values;
    const bool sixBits = OfsSixBitRow();
    // The first matching layout wins. In this one each offset byte carries main in the low nibble
    // and sub in the high nibble, and the two magnifications come before the offsets. A model that
    // fits no layout keeps the zeros m_values started with.
    if (OfsJorvaRow() || sixBits) {
        v[kFrontMain] = OfsLow(im[220]), v[kFrontSub] = OfsHigh(im[220]);
        v[kBackMain] = OfsLow(im[221]), v[kBackSub] = OfsHigh(im[221]);
        v[kFbMain] = OfsLow(im[222]), v[kFbSub] = OfsHigh(im[222]);
        v[kAdfMag] = OfsMagnification(im[218], sixBits), v[kFbMag] = OfsMagnification(im[219], sixBits);
    } else if (OfsBaseRow() || OfsGalet()) {
        v[kFrontMain] = OfsLow(im[53]), v[kFrontSub] = OfsHigh(im[53]);
        v[kBackMain] = OfsLow(im[54]), v[kBackSub] = OfsHigh(im[54]);
        // Byte 55 has two meanings: on this model it holds the front and back page ends, on the
        // others the flat bed offsets. OnOK makes the same distinction for staging byte 2.
        if (OfsGalet())
            v[kFrontEnd] = OfsLow(im[55]), v[kBackEnd] = OfsHigh(im[55]);
        else
            v[kFbMain] = OfsLow(im[55]), v[kFbSub] = OfsHigh(im[55]);
        v[kAdfMag] = OfsMagnification(im[56], false), v[kFbMag] = OfsMagnification(im[57], false);
    } else if (OfsKemlo()) {
        // Here the offsets are words measured against reference words 60 bytes further on. Front
        // main runs the opposite way, hence the minus sign, which OnOK mirrors by subtracting.
        v[kFrontMain] = -OfsKemloValue(im, 22, 82), v[kFrontSub] = OfsKemloValue(im, 20, 80);
        v[kFbMain] = OfsKemloValue(im, 18, 78), v[kFbSub] = OfsKemloValue(im, 16, 76);
    }

    // These blockers last until the function returns, so filling the lists and selecting the first
    // entry trigger no handler. That is why both handlers are called explicitly at the end.
    const QSignalBlocker b1(m_offsetUnits), b2(m_magUnits);
    m_offsetUnits->clear();
    if (!OfsNoFlatbed()) m_offsetUnits->addItem("Flat bed", kOfsFlatbed);
    // In this arrangement the back side is the only ADF unit offered, whatever the model lists say
    // about the front.
    if (OfsBehindKqv()) {
        m_offsetUnits->addItem("ADF(back)", kOfsBack);
    } else {
        if (OfsAdfMagnification() || OfsBothMagnifications()) m_offsetUnits->addItem("ADF(front)", kOfsFront);
        if (!OfsNoBack()) m_offsetUnits->addItem("ADF(back)", kOfsBack);
    }
    m_magUnits->clear();
    if ((OfsBothMagnifications() || OfsFlatbedMagnification()) && !OfsNoFlatbed())
        m_magUnits->addItem("Flat bed", kOfsFlatbed);
    if (OfsAdfMagnification() || OfsBothMagnifications()) m_magUnits->addItem("ADF", kOfsAdf);

    // The defaults hold unless a model test below replaces them. The order matters because the
    // first match ends the chain. Each range fits the three-bit magnitude of OfsEncode.
    int mainLow = -4, mainHigh = 4, subLow = -4, subHigh = 4;
    if (OfsJorvaRow() || OfsNamed({model::Xantu, model::Rasko, model::Vemor, model::VemorLower}))
        mainHigh = subHigh = 6;
    else if (OfsNamed({model::Bexon, model::Trivo}))
        mainLow = -2, mainHigh = 3, subLow = -5, subHigh = 5;
    else if (RztDeviceGroup().IsZimraGroup())
        mainLow = -3, mainHigh = 3, subLow = 0, subHigh = 2;
    const bool viewOnly = OfsViewOnly();
    {
        const QSignalBlocker s1(m_main), s2(m_sub), s3(m_pageEnd);
        m_main->setRange(mainLow, mainHigh);
        m_sub->setRange(subLow, subHigh);
        m_pageEnd->setRange(-4, 4);
    }
    m_main->setEnabled(!viewOnly);
    m_sub->setEnabled(!viewOnly);
    for (QWidget* w : m_pageEndRow) w->setVisible(OfsGalet());
    m_pageEnd->setEnabled(OfsGalet() && !viewOnly);

    const bool wide = OfsWideMagnification();
    // The zero is the middle of the slider range, 63 of 126 or 31 of 62. It has to be set before
    // OnMagnificationUnit, which adds it to the stored value to place the slider.
    m_zero = wide ? 63 : 31;
    {
        const QSignalBlocker s(m_slider);
        m_slider->setRange(0, wide ? 126 : 62);
    }
    m_magLabels[0]->setText(wide ? "-6.3%" : "-3.1%");
    m_magLabels[1]->setText(wide ? "6.3%" : "3.1%");
    m_magLabels[2]->setText(wide ? "(-6.3% -- 6.3%)" : "(-3.1% -- 3.1%)");
    m_slider->setEnabled(!viewOnly && !RztDeviceGroup().IsZimraGroup() && !OfsKemlo());

    // On an empty list the index stays -1 and the item data converts to 0. That matches no unit
    // id, so the handlers then load and store nothing.
    m_offsetUnits->setCurrentIndex(0);
    m_magUnits->setCurrentIndex(0);
    OnOffsetUnit();
    OnMagnificationUnit();
    return true;
}

void CScannerCtrlDlg::OnOffsetUnit() {
    m_offsetUnit = -1;  // nothing stored while the spins follow the unit
    const int unit = m_offsetUnits->currentData().toInt();
    // Without the blockers, setting the main spin would call StoreSpins while the sub spin still
    // shows the previous unit. A value outside the spin range is clamped on screen only: -7 in a
    // range of -4 to 4 shows as -4, and m_values keeps -7 until a spin is edited.
    const QSignalBlocker s1(m_main), s2(m_sub), s3(m_pageEnd);
    if (unit == kOfsFront) {
        m_main->setValue(m_values[kFrontMain]), m_sub->setValue(m_values[kFrontSub]);
        if (OfsGalet()) m_pageEnd->setValue(m_values[kFrontEnd]);
    } else if (unit == kOfsBack) {
        m_main->setValue(m_values[kBackMain]), m_sub->setValue(m_values[kBackSub]);
        if (OfsGalet()) m_pageEnd->setValue(m_values[kBackEnd]);
    } else if (unit == kOfsFlatbed) {
        m_main->setValue(m_values[kFbMain]), m_sub->setValue(m_values[kFbSub]);
    }
    m_offsetUnit = unit;
}

// Stores all the spins of the unit at once, whichever one changed, so they must all belong to
// m_offsetUnit when this runs. The page end is stored for every model but encoded only for the one
// whose OnOK branch reads it.
void CScannerCtrlDlg::StoreSpins() {
    switch (m_offsetUnit) {
    case kOfsFront:
        m_values[kFrontMain] = m_main->value(), m_values[kFrontSub] = m_sub->value();
        m_values[kFrontEnd] = m_pageEnd->value();
        break;
    case kOfsBack:
        m_values[kBackMain] = m_main->value(), m_values[kBackSub] = m_sub->value();
        m_values[kBackEnd] = m_pageEnd->value();
        break;
    case kOfsFlatbed: m_values[kFbMain] = m_main->value(), m_values[kFbSub] = m_sub->value(); break;
    default: break;
    }
}

// Same pattern as OnOffsetUnit: detach the unit, move the slider silently, then attach the new
// unit. As the slider's signal is blocked, the text has to be refreshed by hand.
void CScannerCtrlDlg::OnMagnificationUnit() {
    m_magUnit = -1;
    const int unit = m_magUnits->currentData().toInt();
    const int value = unit == kOfsFlatbed ? m_values[kFbMag] : unit == kOfsAdf ? m_values[kAdfMag] : 0;
    {
        const QSignalBlocker s(m_slider);
        m_slider->setValue(value + m_zero);
    }
    m_magUnit = unit;
    ShowMagnification();
    if (RztDeviceGroup().IsZimraGroup() || OfsKemlo()) m_magUnits->setEnabled(false);
}

void CScannerCtrlDlg::ShowMagnification() {
    char text[16];
    // One slider step is 0.1 percent: position 126 with a zero of 63 prints 6.3.
    std::snprintf(text, sizeof text, "%2.1f", (m_slider->value() - m_zero) / 10.0);
    m_magText->setText(text);
}

void CScannerCtrlDlg::OnOK() {
    // In view-only mode OK just closes the dialog and the staging bytes keep their earlier
    // content. OnOffset makes the same check before it uses them.
    if (!OfsViewOnly()) {
        uint8_t* s = OffsetStagingBytes();
        const int* v = m_values;
        if (OfsGalet()) {
            s[0] = OfsEncode(v[kFrontMain], v[kFrontSub]);
            s[1] = OfsEncode(v[kBackMain], v[kBackSub]);
            s[2] = OfsEncode(v[kFrontEnd], v[kBackEnd]);
            s[3] = OfsEncodeMagnification(v[kAdfMag]);
            s[4] = OfsEncodeMagnification(v[kFbMag]);
        } else if (OfsKemlo()) {
            const uint8_t* im = DevSetImage::Data();
            auto put = [s](int at, int word) {
                s[at] = static_cast<uint8_t>((word >> 8) & 0xFF);
                s[at + 1] = static_cast<uint8_t>(word & 0xFF);
            };
            // Builds each word from its reference word, the reverse of OfsKemloValue. With a
            // reference of 1000, front main 2 becomes 976, which reads back as -(976 - 1000) / 12
            // = 2. The order follows image bytes 16 to 23, so OnOffset can copy all eight in one
            // block.
            put(0, OfsWord(im, 76) + 12 * v[kFbSub]);
            put(2, OfsWord(im, 78) + 12 * v[kFbMain]);
            put(4, OfsWord(im, 80) + 12 * v[kFrontSub]);
            put(6, OfsWord(im, 82) - 12 * v[kFrontMain]);
        } else {
            // Five bytes in the order front, back, flat bed, ADF magnification, flat bed
            // magnification. The remaining three staging bytes are left untouched.
            s[0] = OfsEncode(v[kFrontMain], v[kFrontSub]);
            s[1] = OfsEncode(v[kBackMain], v[kBackSub]);
            s[2] = OfsEncode(v[kFbMain], v[kFbSub]);
            s[3] = OfsEncodeMagnification(v[kAdfMag]);
            s[4] = OfsEncodeMagnification(v[kFbMag]);
        }
    }
    // The base class version is named explicitly because this class's accept() calls OnOK, and an
    // unqualified call would recurse without end.
    QDialog::accept();
}

int CScannerCtrlDlg::DoModal() {
    // The controls have to be filled before exec() shows the dialog, since the constructor only
    // creates them.
    OnInitDialog();
    return exec() == QDialog::Accepted ? plat::IDOK : plat::IDCANCEL;
}

// ---- the Device Setting page's offset write ----

namespace {

constexpr char kOfsNotConnected[] = "The scanner is not connected, or may be in use by another application.";

// Returns handle 0 when no device is selected; OnOffset passes it on and lets the device calls
// decide.
uint16_t OfsHandle() {
    IDeviceCollection* c = PanelDeviceCollection();
    ICurrentDeviceInfo* d = c ? c->GetCurrent() : nullptr;
    return d && d->HasDevice() ? d->GetScannerHandle() : 0;
}

void OfsError(QWidget* owner, const char* text) {
    plat::MessageBoxA(plat::OwnerHandleOfWidget(owner), text, AppName(), plat::MB_OK | plat::MB_ICONERROR);
}

}  // namespace

void CPelandraInfo::OnOffset() {
    const uint16_t h = OfsHandle();
    uint8_t scratch[255] = {};
    // A trial read to see that the scanner answers; its bytes are discarded, as the dialog shows
    // the settings image. Exclusive access ends before the dialog opens, so it is not held while
    // the user is editing.
    bool ok = rztwc_StartDeviceExclusive(h) && rztwc_GetEEPROM(h, scratch, sizeof scratch);
    rztwc_EndDeviceExclusive(h);
    if (!ok) {
        OfsError(this, kOfsNotConnected);
        return;
    }
    // The dialog is a temporary and is gone after this line; its result stays in the staging
    // bytes.
    if (CScannerCtrlDlg(this).DoModal() != plat::IDOK || OfsViewOnly()) return;
    if (plat::MessageBoxA(plat::OwnerHandleOfWidget(this), "Save the changed setting?", AppName(),
                          plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_DEFBUTTON2) != plat::IDYES)
        return;
    const uint8_t* s = OffsetStagingBytes();
    uint8_t* im = DevSetImage::Data();
    const RztDeviceGroup g;
    // The default stretch is bytes 53 to 57. The branches below change it where their layout lies
    // elsewhere, and it must cover what they put into the image because only this stretch is
    // written.
    int from = 53, count = 5;
    if (OfsNamed({model::Bexon, model::Trivo})) {
        // The staging order differs from the image order here: the offsets go to 220 to 222 and
        // the magnifications to 218 and 219, so a plain block copy would misplace them.
        im[220] = s[0], im[221] = s[1], im[222] = s[2], im[218] = s[3], im[219] = s[4];
        from = 218;
    } else if (OfsNamed({model::Xantu, model::Rasko, model::Vemor, model::VemorLower})) {
        // These models have no flat bed, so bytes 219 and 222 keep their image values. They are
        // still part of the five bytes sent.
        im[220] = s[0], im[221] = s[1], im[218] = s[3];
        from = 218;
    } else if (OfsNamed({model::OlderInkModel1, model::OlderInkModel2, model::YorbelStem, model::NobraStem,
                         model::OstivStem, model::UlmarStem})) {
        std::memcpy(im + 53, s, 5);
    } else if (OfsKemlo()) {
        std::memcpy(im + 16, s, 8);
        from = 16, count = 8;
    } else if (g.IsEntryGroup() || g.IsTamorGroup() || g.IsZimraGroup() || OfsGalet() ||
               OfsNamed({model::Dulva, model::Corvin, model::Dranel, model::Elvik, model::Lusad, model::Mirun,
                         model::DulvaZ, model::CorvinZ, model::DranelZ, model::ElvikZ})) {
        std::memcpy(im + 53, s, 5);
        // The bytes land exactly as in the 53 to 57 branch above; what sets this branch apart is
        // the counterWord flag in the layout A mask.
        LayoutAMask().counterWord = 1;
    } else if (g.IsJorvaGroup()) {
        im[220] = s[0], im[221] = s[1], im[222] = s[2], im[218] = s[3], im[219] = s[4];
        for (int row = 218; row <= 222; ++row) DevSetImage::MarkField(DevSetPath::kLayoutB, row, 0xFF);
        from = 218;
    }
    if (!rztwc_StartDeviceExclusive(h)) {
        rztwc_EndDeviceExclusive(h);
        OfsError(this, kOfsNotConnected);
        return;
    }
    if (!rztwc_WriteEEPROM(h, im + from, static_cast<uint32_t>(count), static_cast<uint32_t>(from)))
        OfsError(this, "Failed EEPROM rewriting.\nCheck the connection of the scanner and try again.");
    rztwc_LockEEPROM(h);
    rztwc_EndDeviceExclusive(h);
    DevSetImage::NoteDeviceCopy(from, from + count);
}
