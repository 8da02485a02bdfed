// The power-control and multifeed dialogs.
#include "panel/panelapp/PowerFeedDialogs.h"

#include "panel/panelapp/AppState.h"
#include "panel/panelapp/DeviceInterfaces.h"
#include "panel/panelapp/MainFrame.h"

#include "panel/devaccess/DevAccess.h"

#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstring>

namespace {

constexpr uint32_t kPfdEepromLength = 255;

ICurrentDeviceInfo* PfdCurrent() {
    IDeviceCollection* c = PanelDeviceCollection();
    ICurrentDeviceInfo* d = c ? c->GetCurrent() : nullptr;
    return d && d->HasDevice() ? d : nullptr;
}

void PfdError(QWidget* owner, const char* text) {
    plat::MessageBoxA(plat::OwnerHandleOfWidget(owner), text, AppName(), plat::MB_OK | plat::MB_ICONERROR);
}

// Reads the 255 bytes: 1 read, 0 no current scanner (zeros), -1 failed with its message.
int PfdRead(QWidget* owner, uint8_t* eeprom) {
    std::memset(eeprom, 0, kPfdEepromLength);
    ICurrentDeviceInfo* d = PfdCurrent();
    if (!d) return 0;
    if (rztwc_IsRunningKvrTwain()) {
        PfdError(owner, "Can not get the data because the driver is in operation.\nTerminate the application which "
                        "uses the driver.");
        return -1;
    }
    const uint16_t h = d->GetScannerHandle();
    const bool ok = rztwc_StartDeviceExclusive(h) && rztwc_GetEEPROM(h, eeprom, kPfdEepromLength);
    rztwc_EndDeviceExclusive(h);
    if (!ok) {
        PfdError(owner, "Can not get the EEPROM data. \nCheck the connection of the scanner and retry again.");
        return -1;
    }
    return 1;
}

// Writes the 255 bytes back and locks them; failures are not reported.
void PfdWrite(const uint8_t* eeprom) {
    ICurrentDeviceInfo* d = PfdCurrent();
    if (!d) return;
    const uint16_t h = d->GetScannerHandle();
    if (rztwc_StartDeviceExclusive(h) && rztwc_WriteEEPROM(h, eeprom, kPfdEepromLength, 0)) rztwc_LockEEPROM(h);
    rztwc_EndDeviceExclusive(h);
}

QDialogButtonBox* PfdButtons(QDialog* d) {
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
    box->button(QDialogButtonBox::Ok)->setObjectName("1");
    box->button(QDialogButtonBox::Cancel)->setObjectName("2");
    QObject::connect(box, &QDialogButtonBox::accepted, d, [d] { QMetaObject::invokeMethod(d, "accept"); });
    QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return box;
}

}  // namespace

CPowerMode::CPowerMode(QWidget* parent) : QDialog(parent) {
    setObjectName("116");
    setWindowTitle("Power Control");
    auto* layout = new QVBoxLayout(this);
    m_radio[0] = new QRadioButton("&Enable power switch\n(Factory default)", this);
    m_radio[0]->setObjectName("1039");
    m_radio[1] = new QRadioButton("&Disable power switch", this);
    m_radio[1]->setObjectName("1040");
    layout->addWidget(m_radio[0]);
    layout->addWidget(m_radio[1]);
    layout->addWidget(PfdButtons(this));
}

bool CPowerMode::OnInitDialog() {
    uint8_t eeprom[kPfdEepromLength];
    if (PfdRead(this, eeprom) < 0) return false;
    m_radio[(eeprom[220] & 0x80) ? 1 : 0]->setChecked(true);
    m_nChoice = m_radio[1]->isChecked() ? 1 : 0;
    return true;
}

void CPowerMode::OnOK() {
    m_nChoice = m_radio[1]->isChecked() ? 1 : m_radio[0]->isChecked() ? 0 : -1;
    uint8_t eeprom[kPfdEepromLength];
    const int read = PfdRead(this, eeprom);
    if (read < 0) return;  // stays open
    if (read > 0) {
        if (m_nChoice == 0)
            eeprom[220] &= 0x7F;
        else
            eeprom[220] |= 0x80;
        PfdWrite(eeprom);
    }
    QDialog::accept();
}

int CPowerMode::DoModal() {
    OnInitDialog();
    return exec() == QDialog::Accepted ? plat::IDOK : plat::IDCANCEL;
}

CMFeed::CMFeed(QWidget* parent) : QDialog(parent) {
    setObjectName("117");
    setWindowTitle("Multi feed");
    auto* layout = new QVBoxLayout(this);
    m_enable = new QCheckBox("Enable", this);
    m_enable->setObjectName("1040");
    m_enable->hide();
    layout->addWidget(m_enable);
    auto* group = new QGroupBox(this);
    group->setObjectName("1051");
    auto* grid = new QGridLayout(group);
    m_radio[0] = new QRadioButton("Select area for &applying Multi feed Detection", group);
    m_radio[0]->setObjectName("1041");
    m_radio[1] = new QRadioButton("Select area for &not applying Multi feed Detection", group);
    m_radio[1]->setObjectName("1042");
    grid->addWidget(m_radio[0], 0, 0, 1, 4);
    grid->addWidget(m_radio[1], 1, 0, 1, 4);
    auto label = [group](const char* text, int id) {
        auto* l = new QLabel(text, group);
        l->setObjectName(QString::number(id));
        return l;
    };
    QLabel* start = label("Start", 1045);
    QLabel* from1 = label("From the top of document:", 1046);
    QLabel* mm1 = label("mm", 1049);
    QLabel* end = label("End", 1047);
    QLabel* from2 = label("From the top of document:", 1048);
    QLabel* mm2 = label("mm", 1050);
    m_start = new QSpinBox(group);
    m_start->setObjectName("1044");
    m_end = new QSpinBox(group);
    m_end->setObjectName("1053");
    for (QSpinBox* s : {m_start, m_end}) {
        s->setRange(0, 510);
        s->setSingleStep(2);  // the area moves in steps of 2 mm
        s->setWrapping(false);
        // Typed digits are taken when the edit is confirmed: keeping start <= end at each
        // keystroke would turn a typed "60" into "200" once the first digit fell below the start.
        s->setKeyboardTracking(false);
    }
    grid->addWidget(start, 2, 0);
    grid->addWidget(from1, 2, 1);
    grid->addWidget(m_start, 2, 2);
    grid->addWidget(mm1, 2, 3);
    grid->addWidget(end, 3, 0);
    grid->addWidget(from2, 3, 1);
    grid->addWidget(m_end, 3, 2);
    grid->addWidget(mm2, 3, 3);
    layout->addWidget(group);
    layout->addWidget(PfdButtons(this));
    QWidget* area[12] = {m_radio[0], m_radio[1], start, from1, m_start, m_start, mm1, end, from2, m_end, m_end, mm2};
    std::copy(std::begin(area), std::end(area), m_area);
    connect(m_enable, &QCheckBox::clicked, this, [this] { OnEnable(); });
    // The start stops at the end and the end at the start.
    connect(m_start, &QSpinBox::valueChanged, this, [this](int v) {
        if (v > m_end->value()) m_start->setValue(m_end->value());
    });
    connect(m_end, &QSpinBox::valueChanged, this, [this](int v) {
        if (v < m_start->value()) m_end->setValue(m_start->value());
    });
}

void CMFeed::ReadControls() {
    m_start->interpretText();  // take a value still being typed
    m_end->interpretText();
    m_bEnable = m_enable->isChecked() ? 1 : 0;
    m_nAreaMode = m_radio[0]->isChecked() ? 0 : m_radio[1]->isChecked() ? 1 : -1;
    m_nStart = static_cast<unsigned>(m_start->value());
    m_nEnd = static_cast<unsigned>(m_end->value());
}

void CMFeed::ShowMembers() {
    m_enable->setChecked(m_bEnable != 0);
    if (m_nAreaMode >= 0) m_radio[m_nAreaMode]->setChecked(true);
    const QSignalBlocker b1(m_start), b2(m_end);
    m_start->setValue(static_cast<int>(m_nStart));
    m_end->setValue(static_cast<int>(m_nEnd));
}

void CMFeed::EnableArea(bool on) {
    for (QWidget* w : m_area) w->setEnabled(on);
}

bool CMFeed::AreaEnabled() const { return m_start->isEnabled(); }

bool CMFeed::OnInitDialog() {
    m_enable->show();
    uint8_t eeprom[kPfdEepromLength];
    if (PfdRead(this, eeprom) < 0) return false;
    m_radio[(eeprom[224] & 0x80) ? 0 : 1]->setChecked(true);
    m_enable->setChecked(eeprom[225] != 0 || eeprom[227] != 0);
    EnableArea(m_enable->isChecked());
    ReadControls();
    m_nStart = 2u * eeprom[225];
    m_nEnd = 2u * eeprom[227];
    ShowMembers();
    return true;
}

void CMFeed::OnEnable() {
    ReadControls();
    EnableArea(m_bEnable != 0);
    ShowMembers();
}

void CMFeed::OnOK() {
    ReadControls();
    uint8_t eeprom[kPfdEepromLength];
    const int read = PfdRead(this, eeprom);
    if (read < 0) return;
    if (read > 0) {
        if (m_nAreaMode == 0)
            eeprom[224] |= 0x80;
        else
            eeprom[224] &= 0x7F;
        eeprom[225] = m_bEnable ? static_cast<uint8_t>(m_nStart / 2) : 0;
        eeprom[227] = m_bEnable ? static_cast<uint8_t>(m_nEnd / 2) : 0;
        PfdWrite(eeprom);
    }
    ShowMembers();
    QDialog::accept();
}

int CMFeed::DoModal() {
    OnInitDialog();
    return exec() == QDialog::Accepted ? plat::IDOK : plat::IDCANCEL;
}
