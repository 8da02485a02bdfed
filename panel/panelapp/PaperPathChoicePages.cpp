// The radio-button pages of the paper path, one table row each.
#include "panel/panelapp/PaperPathChoicePages.h"

#include "panel/panelapp/DevSetCtrl.h"
#include "panel/panelapp/DeviceIdentity.h"

#include <QRadioButton>
#include <QVBoxLayout>

CPaperPathChoicePage::CPaperPathChoicePage(const Spec& spec)
    : CDevSetPage(spec.dialogId, spec.caption, spec.itemNumber, spec.lineName, true), m_spec(spec) {}

void CPaperPathChoicePage::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < m_spec.count; ++i) {
        m_radios[i] = new QRadioButton(this);
        m_radios[i]->setObjectName(QString::number(1066 + i));
        layout->addWidget(m_radios[i]);
        connect(m_radios[i], &QRadioButton::clicked, this, [this, i] { OnRadio(i); });
    }
    layout->addStretch();
}

int CPaperPathChoicePage::RadioOf(int value, int fallback) const {
    for (int i = 0; i < m_spec.count; ++i)
        if (m_spec.texts[i] && m_spec.values[i] == value) return i;
    return fallback;
}

void CPaperPathChoicePage::Check(int button) {
    if (button < 0 || !m_radios[0]) return;
    for (int i = 0; i < m_spec.count; ++i) {
        m_radios[i]->setAutoExclusive(false);
        m_radios[i]->setChecked(i == button);
        m_radios[i]->setAutoExclusive(true);
    }
}

bool CPaperPathChoicePage::OnInitDialog() {
    for (int i = 0; i < m_spec.count; ++i) {
        QRadioButton* r = m_radios[i];
        if (m_spec.texts[i]) {
            r->setText(QString::fromUtf8(m_spec.texts[i]));
            r->setEnabled(true);
            r->show();
        } else {
            r->hide();  // a radio of the template that this model's page does not offer
        }
    }
    Check(RadioOf(m_spec.get(), m_spec.initFallback));
    return true;
}

void CPaperPathChoicePage::OnRadio(int i) {
    if (i < 0 || i >= m_spec.count || m_spec.values[i] == kNoValue) return;
    m_spec.set(m_spec.values[i]);
    UpdateLine();
}

std::string CPaperPathChoicePage::ValueText() {
    int i = RadioOf(m_spec.get(), -1);
    if (i < 0) i = m_spec.lineFallback;
    return i >= 0 && m_spec.texts[i] ? m_spec.texts[i] : "";
}

int CPaperPathChoicePage::OnDevSetMessage(unsigned message, int wParam) {
    if (message == WM_DEVSET_RELOAD_ALT) {
        if (!m_spec.handlesAlt) return 0;
        Check(RadioOf(m_spec.get(), m_spec.altFallback));
    } else if (message != WM_DEVSET_RELOAD) {
        return 0;
    } else if (m_spec.keepsRadios) {
        // Only the line follows the image.
    } else if (wParam == 0) {
        if (m_spec.resetValue) {
            const int v = m_spec.resetValue();
            m_spec.set(v);
            Check(m_spec.resetRereads ? RadioOf(m_spec.get(), m_spec.reloadFallback) : RadioOf(v, -1));
        }
    } else {
        Check(RadioOf(m_spec.get(), m_spec.reloadFallback));
    }
    Refresh();
    return 0;
}

namespace {

CDevSetCtrl& PaperPathCtrl() { return TheDevSetCtrl(); }

int PaperPathZero() { return 0; }
int PaperPathOne() { return 1; }
// "Enable" on the Dulva Z and Tamor families, "Disable" elsewhere.
int PaperProtectionDefault() {
    const RztDeviceGroup g;
    return g.IsDulvaZGroup() || g.IsTamorGroup() ? 0 : 1;
}
// Soft pick is on by default on the Vemor model only.
int PickSolenoidDefault() { return RztDeviceGroup().IsVemor() ? 1 : 0; }

constexpr int kNoValuePaperPath = CPaperPathChoicePage::kNoValue;

const CPaperPathChoicePage::Spec kPaperPathPages[] = {
    {kItemMFMemory, 216, "Remember multifeed pattern at power-off", 445, "Remember multifeed pattern at power-off", 4,
     {0, 1, kNoValuePaperPath, kNoValuePaperPath}, {"Do not remember", "Remember", nullptr, nullptr}, 0, -1, -1,
     PaperPathZero, false, false, true, -1, [] { return PaperPathCtrl().GetMFMemory(); },
     [](int v) { PaperPathCtrl().SetMFMemory(v); }},
    {kItemMFRetries, 219, "Multifeed Detection Retries", 448, "Multifeed Detection Retries", 4, {8, 1, 2, 3},
     {"None", "Once", "Twice", "Three times"}, 1, 0, -1, PaperPathOne, false, false, true, 1,
     [] { return PaperPathCtrl().GetMFRetries(); }, [](int v) { PaperPathCtrl().SetMFRetries(v); }},
    {kItemMultiFeedStop, 226, "Paper stop position at multifeed error", 450, "Paper stop position at multifeed error",
     2, {0, 1}, {"Normal", "Paper output slot"}, -1, -1, -1, PaperPathZero, false, false, false, -1,
     [] { return PaperPathCtrl().GetMultiFeedStop(); }, [](int v) { PaperPathCtrl().SetMultiFeedStop(v); }},
    {kItemPanelSetting, 189, "Retain current paper thickness", 418, "Retain current paper thickness", 2, {1, 0},
     {"Remember", "Do not remember"}, 1, 1, -1, PaperPathZero, false, false, false, -1,
     [] { return PaperPathCtrl().GetPanelSetting(); }, [](int v) { PaperPathCtrl().SetPanelSetting(v); }},
    {kItemPaperProtection, 204, "Paper Protection", 437, "Paper Protection", 2, {0, 1}, {"Enable", "Disable"}, 0, -1,
     0, PaperProtectionDefault, false, false, false, -1, [] { return PaperPathCtrl().GetPaperProtection(); },
     [](int v) { PaperPathCtrl().SetPaperProtection(v); }},
    {kItemPaperProtectionEx, 237, "Paper Protection", 460, "Paper Protection", 4, {0, 1, 2, 3},
     {"Disable", "Feeding Accuracy", "Feeding Noise", "Feeding Accuracy && Noise"}, -1, -1, -1, PaperPathOne, false,
     false, false, -1, [] { return PaperPathCtrl().GetPaperProtection(); },
     [](int v) { PaperPathCtrl().SetPaperProtection(v); }},
    {kItemPause, 228, "Pause scanning", 452, "Pause scanning", 2, {1, 0}, {"Enable", "Disable"}, 0, 0, -1,
     PaperPathZero, false, false, false, -1, [] { return PaperPathCtrl().GetPause(); },
     [](int v) { PaperPathCtrl().SetPause(v); }},
    {kItemPickPressure, 213, "Pick Pressure", 444, "Paper Pick Force", 3, {1, 0, 2}, {"Low", "Default", "High"}, -1,
     -1, -1, PaperPathOne, true, false, true, -1, [] { return PaperPathCtrl().GetPickPressure(); },
     [](int v) { PaperPathCtrl().SetPickPressure(v); }},
    {kItemPickSolenoid, 207, "Soft Pick Setting", 439, "Soft Pick Setting", 2, {1, 0}, {"Enable", "Disable"}, 1, -1,
     -1, PickSolenoidDefault, false, false, false, -1, [] { return PaperPathCtrl().GetPickSolenoid(); },
     [](int v) { PaperPathCtrl().SetPickSolenoid(v); }},
    {kItemPickSpeed, 176, "Pick Speed", 422, "Pick Speed", 3, {0, 1, 2}, {"Fast", "Normal", "Slow"}, 0, -1, -1,
     nullptr, false, true, false, -1, [] { return PaperPathCtrl().GetPickSpeed(); },
     [](int v) { PaperPathCtrl().SetPickSpeed(v); }},
    {kItemPickSpeed2, 222, "Pick Speed", 423, "Pick Speed", 3, {0, 1, 2}, {"Normal", "Slower", nullptr}, 0, 0, -1,
     PaperPathZero, false, false, false, -1, [] { return PaperPathCtrl().GetPickSpeed2(); },
     [](int v) { PaperPathCtrl().SetPickSpeed2(v); }},
};

#define PAPER_PATH_PAGE(Class)                                                   \
    class Class : public CPaperPathChoicePage {                                  \
    public:                                                                      \
        using CPaperPathChoicePage::CPaperPathChoicePage;                        \
    };
PAPER_PATH_PAGE(CDspMFMemory)
PAPER_PATH_PAGE(CDspMFRetries)
PAPER_PATH_PAGE(CDspMultiFeedStop)
PAPER_PATH_PAGE(CDspPanelSetting)
PAPER_PATH_PAGE(CDspPaperProtection)
PAPER_PATH_PAGE(CDspPaperProtectionEx)
PAPER_PATH_PAGE(CDspPause)
PAPER_PATH_PAGE(CDspPickPressure)
PAPER_PATH_PAGE(CDspPickSolenoid)
PAPER_PATH_PAGE(CDspPickSpeed)
PAPER_PATH_PAGE(CDspPickSpeed2)
#undef PAPER_PATH_PAGE

template <class Page>
std::unique_ptr<CDevSetPage> MakePaperPathPageOf(const CPaperPathChoicePage::Spec& spec) {
    return std::make_unique<Page>(spec);
}

}  // namespace

std::unique_ptr<CDevSetPage> MakePaperPathChoicePage(int item) {
    using Make = std::unique_ptr<CDevSetPage> (*)(const CPaperPathChoicePage::Spec&);
    static constexpr struct {
        int item;
        Make make;
    } kClasses[] = {
        {kItemMFMemory, MakePaperPathPageOf<CDspMFMemory>},
        {kItemMFRetries, MakePaperPathPageOf<CDspMFRetries>},
        {kItemMultiFeedStop, MakePaperPathPageOf<CDspMultiFeedStop>},
        {kItemPanelSetting, MakePaperPathPageOf<CDspPanelSetting>},
        {kItemPaperProtection, MakePaperPathPageOf<CDspPaperProtection>},
        {kItemPaperProtectionEx, MakePaperPathPageOf<CDspPaperProtectionEx>},
        {kItemPause, MakePaperPathPageOf<CDspPause>},
        {kItemPickPressure, MakePaperPathPageOf<CDspPickPressure>},
        {kItemPickSolenoid, MakePaperPathPageOf<CDspPickSolenoid>},
        {kItemPickSpeed, MakePaperPathPageOf<CDspPickSpeed>},
        {kItemPickSpeed2, MakePaperPathPageOf<CDspPickSpeed2>},
    };
    for (const auto& c : kClasses) {
        if (c.item != item) continue;
        for (const auto& spec : kPaperPathPages)
            if (spec.item == item) return c.make(spec);
    }
    return nullptr;
}
