// The intelligent multifeed function page: how overlapping documents are
// let through (by the front-panel button or one of two automatic modes),
// a one-shot request to clear the stored overlap patterns, the scan button
// through the VRS option, automatic memorising of multifeed patterns, and
// whether the patterns survive power-off. Which options show follows the
// model family and its firmware.
#include "panel/panelapp/Arbitrators.h"
#include "panel/panelapp/DevSetCtrl.h"
#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/DeviceInterfaces.h"
#include "panel/panelapp/ItemPages2.h"
#include "panel/panelapp/ModelNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <initializer_list>
#include <string>

namespace mf_ignore_page {

CDevSetCtrl& Ctrl() { return TheDevSetCtrl(); }

ICurrentDeviceInfo* Device() {
    IDeviceCollection* c = PanelDeviceCollection();
    ICurrentDeviceInfo* d = c ? c->GetCurrent() : nullptr;
    return d && d->HasDevice() ? d : nullptr;
}

bool IsModelAny(const RztDeviceID& id, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (id.IsModel(n)) return true;
    return false;
}

// The models whose remember choice needs a firmware revision, and that
// revision (null: no firmware rule).
const char* RememberThreshold(const RztDeviceID& id) {
    if (IsModelAny(id, {model::DulvaDj, model::CorvinDj, model::DranelT, model::ElvikT})) return "0C30";
    if (IsModelAny(id, {model::DranelDj, model::ElvikDj})) return "0A30";
    return nullptr;
}

bool ShortRevisionBelow(const char* threshold) {
    return RevisionBelow(FirmwareRevisionShort().c_str(), threshold);
}

bool FullRevisionBelow0D10() { return RevisionBelow(FirmwareRevisionFull().c_str(), "0D10"); }

const char* ModeText(int mode) {
    switch (mode) {
    case 0: return "Manual mode";
    case 1: return "Auto mode 1";
    case 2: return "Auto mode 2";
    default: return "";
    }
}

const char* RememberText(int choice) {
    switch (choice) {
    case 0: return "Remember";
    case 1: return "Do not remember";
    default: return "";
    }
}

class CDspMFIgnore : public CDevSetPage {
public:
    CDspMFIgnore()
        : CDevSetPage(187, "Intelligent Multifeed Function", 416, "Intelligent Multifeed Function", true) {}

    bool OnInitDialog() override {
        // Opening the page drops a pending clear request without marking
        // the image modified.
        if (Ctrl().GetMFPatternClear() == 1) Ctrl().SetMFPatternClear(0, 1);
        const int mode = Ctrl().GetMFIgnoreMode();
        CheckMode(mode == 1 ? 1 : mode == 2 ? 2 : 0);
        if (mode != 1 && mode != 2) {
            m_clear->setEnabled(false);
            EnableMemorise(false);
        }
        CheckRemember(Ctrl().GetMFIgnoreRemember() == 0 ? 0 : 1);
        static const char* const kModeNotes[3] = {"(Bypass by front panel button)",
                                                  "(Bypass by combination of length and position)",
                                                  "(Bypass by length)"};
        for (int i = 0; i < 3; ++i) {
            m_mode[i]->setText(ModeText(i));
            m_modeNote[i]->setText(kModeNotes[i]);
        }
        m_vrsLabel->setText("Enable Scan button (VRS) ");
        m_rememberTitle->setText("Remember multifeed pattern at power-off");
        m_remember[0]->setText("Remember");
        m_remember[1]->setText("Do not remember");
        ModelDependentControls();
        m_clear->setText("Clear overlap pattern");
        m_clear->setChecked(Ctrl().GetMFPatternClear() == 1);
        return true;
    }

    int ShowValue(QTreeWidget* list, int index) override {
        QTreeWidgetItem* item = list ? list->topLevelItem(index) : nullptr;
        if (!item) return 0;
        const std::string mode = ModeText(Ctrl().GetMFIgnoreMode());
        const std::string combined = mode + "  " + RememberText(Ctrl().GetMFIgnoreRemember());
        const RztDeviceGroup g;
        const RztDeviceID& id = g.Id();
        std::string text;
        if (g.IsDulvaDjGroup() || g.IsGalet() || g.IsTamorGroup()) {
            if (const char* threshold = RememberThreshold(id)) {
                text = ShortRevisionBelow(threshold) ? mode : combined;
            } else if (IsModelAny(id, {model::Lusad, model::Mirun, model::Galet, model::DulvaZ, model::CorvinZ,
                                       model::DranelZ, model::ElvikZ}) ||
                       g.IsTamorGroup()) {
                text = combined;
            } else {
                return 0;  // another model of these families keeps its columns
            }
        } else if (g.IsVemor()) {
            text = combined;
        } else if (g.IsJorvaGroup()) {
            text = FullRevisionBelow0D10() ? mode : combined;
        } else {
            text = mode;
        }
        item->setText(1, QString::fromStdString(text));
        item->setText(2, QString());
        return 0;
    }

    // The check of the clear request goes with every apply; the image keeps
    // the request until manual mode, the defaults or a new page.
    void OnOK() override {
        if (m_clear) m_clear->setChecked(false);
        CDevSetPage::OnOK();
    }

    int OnDevSetMessage(unsigned message, int wParam) override {
        if (!IsCreated()) return 0;
        if (message == WM_DEVSET_RELOAD && wParam == 0) {
            Ctrl().SetMFIgnoreMode(0);
            Ctrl().SetMFPatternClear(0, 0);
            Ctrl().SetMFIgnoreRemember(1);
            CheckMode(0);
            CheckRemember(1);
            m_clear->setEnabled(false);
            m_clear->setChecked(false);
            m_memorise->setEnabled(false);
            m_memorise->setChecked(false);
            m_memoriseNote->setEnabled(false);
            Ctrl().SetMFIgnore(0);
        } else if (message == WM_DEVSET_RELOAD) {
            ShowFromImage();
        } else if (message == WM_DEVSET_RELOAD_ALT) {
            if (RztDeviceGroup().IsJorvaGroup()) {
                if (wParam != 0 || !FullRevisionBelow0D10()) {
                    ShowFromImage();
                } else {
                    const int mode = Ctrl().GetMFIgnoreMode();
                    if (mode != 1 && mode != 2) m_clear->setEnabled(false);
                    SelectScanButton();
                }
            }
        } else {
            return 0;
        }
        Refresh();
        return 0;
    }

protected:
    void BuildControls() override {
        auto* grid = new QGridLayout(this);
        static constexpr int kNoteIds[3] = {1200, 1201, 1202};
        for (int i = 0; i < 3; ++i) {
            m_mode[i] = new QRadioButton(this);
            m_mode[i]->setObjectName(QString::number(1066 + i));
            m_modeNote[i] = new QLabel(this);
            m_modeNote[i]->setObjectName(QString::number(kNoteIds[i]));
            grid->addWidget(m_mode[i], 2 * i, 0, 1, 3);
            grid->addWidget(m_modeNote[i], 2 * i + 1, 1, 1, 2);
            connect(m_mode[i], &QRadioButton::clicked, this, [this, i] { OnMode(i); });
        }
        m_clear = new QCheckBox(this);
        m_clear->setObjectName("1057");
        grid->addWidget(m_clear, 6, 1, 1, 2);
        m_memorise = new QCheckBox(this);
        m_memorise->setObjectName("1104");
        m_memoriseNote = new QLabel(this);
        m_memoriseNote->setObjectName("1204");
        grid->addWidget(m_memorise, 7, 1, 1, 2);
        grid->addWidget(m_memoriseNote, 8, 2);
        m_vrsLabel = new QLabel(this);
        m_vrsLabel->setObjectName("1103");
        m_vrsList = new QComboBox(this);
        m_vrsList->setObjectName("1102");
        grid->addWidget(m_vrsLabel, 9, 0, 1, 2);
        grid->addWidget(m_vrsList, 9, 2);
        m_rememberGroup = new QGroupBox(this);
        m_rememberGroup->setObjectName("1268");
        auto* box = new QVBoxLayout(m_rememberGroup);
        m_rememberTitle = new QLabel(m_rememberGroup);
        m_rememberTitle->setObjectName("1203");
        box->addWidget(m_rememberTitle);
        for (int i = 0; i < 2; ++i) {
            m_remember[i] = new QRadioButton(m_rememberGroup);
            m_remember[i]->setObjectName(QString::number(1069 + i));
            box->addWidget(m_remember[i]);
            connect(m_remember[i], &QRadioButton::clicked, this, [this, i] {
                Ctrl().SetMFIgnoreRemember(i);
                UpdateLine();
            });
        }
        grid->addWidget(m_rememberGroup, 10, 0, 1, 3);
        grid->setColumnMinimumWidth(0, 20);
        grid->setColumnStretch(2, 1);
        grid->setRowStretch(11, 1);
        connect(m_clear, &QCheckBox::clicked, this, [this] {
            Ctrl().SetMFPatternClear(m_clear->isChecked() ? 1 : 0, 0);
            UpdateLine();
        });
        connect(m_memorise, &QCheckBox::clicked, this, [this] {
            Ctrl().SetMFIgnore(m_memorise->isChecked() ? 1 : 0);
            UpdateLine();
        });
        connect(m_vrsList, &QComboBox::activated, this, [this](int i) {
            if (i < 0) return;
            Ctrl().SetScanButtonVRS(i);
            UpdateLine();
        });
    }

    std::string ValueText() override { return ""; }

private:
    void OnMode(int mode) {
        Ctrl().SetMFIgnoreMode(mode);
        if (mode == 0) {
            Ctrl().SetMFPatternClear(0, 0);
            m_clear->setEnabled(false);
            m_clear->setChecked(false);
            EnableMemorise(false);
        } else {
            m_clear->setEnabled(true);
            EnableMemorise(true);
        }
        UpdateLine();
    }

    // Steps of the model: which of the VRS pair, the memorise pair and the
    // remember group the device has.
    void ModelDependentControls() {
        const RztDeviceGroup g;
        const RztDeviceID& id = g.Id();
        if (g.IsDulvaDjGroup() || g.IsTamorGroup() || g.IsGalet()) {
            ShowVrs(false);
            const char* threshold = RememberThreshold(id);
            if (threshold && ShortRevisionBelow(threshold)) ShowRemember(false);
            if (g.IsTamorGroup()) {
                MemoriseTexts();
                if (Ctrl().GetMFIgnore() == 1) m_memorise->setChecked(true);
            } else {
                ShowMemorise(false);
            }
            return;
        }
        m_vrsList->clear();
        m_vrsList->addItems({"Enable", "Disable"});
        MemoriseTexts();
        ICurrentDeviceInfo* d = Device();
        if (!(d && d->IsBehindKqv())) {
            m_vrsLabel->setEnabled(false);
            m_vrsList->setEnabled(false);
        }
        if (Ctrl().GetMFIgnore() == 1) m_memorise->setChecked(true);
        SelectScanButton();
        if (g.IsVemor()) return;  // the Vemor keeps every control
        if (g.IsXantuGroup()) {
            const char* fw = d ? d->GetFirmwareVersion() : "";
            if (id.IsModel(model::Xantu) && RevisionBelow(fw, kFirmware0Q30)) ShowRemember(false);
        } else if (g.IsJorvaGroup()) {
            if (FullRevisionBelow0D10()) ShowRemember(false);
        } else {
            ShowRemember(false);
        }
        ShowMemorise(false);
    }

    // The controls from the image (reload after a restore); values outside
    // their codings leave their controls.
    void ShowFromImage() {
        const int mode = Ctrl().GetMFIgnoreMode();
        const int remember = Ctrl().GetMFIgnoreRemember();
        if (mode == 1 || mode == 2) {
            CheckMode(mode);
            if (remember == 0 || remember == 1) CheckRemember(remember);
            m_clear->setEnabled(true);
            const int request = Ctrl().GetMFPatternClear();
            if (request == 0 || request == 1) m_clear->setChecked(request == 1);
            EnableMemorise(true);
        } else if (mode == 0) {
            CheckMode(0);
            if (remember == 0 || remember == 1) CheckRemember(remember);
            m_clear->setEnabled(false);
            m_clear->setChecked(false);
            EnableMemorise(false);
        }
        const int memorise = Ctrl().GetMFIgnore();
        if (memorise == 0 || memorise == 1) m_memorise->setChecked(memorise == 1);
    }

    void SelectScanButton() {
        const int v = Ctrl().GetScanButtonVRS();
        m_vrsList->setCurrentIndex(v == 0 || v == 1 ? v : -1);
    }
    void MemoriseTexts() {
        m_memorise->setText("Auto-Memorize MF Pattern");
        m_memoriseNote->setText("(only when MF images are displayed)");
    }
    void CheckMode(int on) { CheckGroup(m_mode, 3, on); }
    void CheckRemember(int on) { CheckGroup(m_remember, 2, on); }
    static void CheckGroup(QRadioButton* const* radios, int count, int on) {
        for (int i = 0; i < count; ++i) {
            radios[i]->setAutoExclusive(false);
            radios[i]->setChecked(i == on);
            radios[i]->setAutoExclusive(true);
        }
    }
    void EnableMemorise(bool on) {
        m_memorise->setEnabled(on);
        m_memoriseNote->setEnabled(on);
    }
    void ShowMemorise(bool on) {
        m_memorise->setVisible(on);
        m_memoriseNote->setVisible(on);
    }
    void ShowVrs(bool on) {
        m_vrsLabel->setVisible(on);
        m_vrsList->setVisible(on);
    }
    void ShowRemember(bool on) {
        for (QWidget* w : {static_cast<QWidget*>(m_rememberGroup), static_cast<QWidget*>(m_rememberTitle),
                           static_cast<QWidget*>(m_remember[0]), static_cast<QWidget*>(m_remember[1])})
            w->setVisible(on);
    }

    QRadioButton* m_mode[3] = {};
    QLabel* m_modeNote[3] = {};
    QCheckBox* m_clear = nullptr;
    QLabel* m_vrsLabel = nullptr;
    QComboBox* m_vrsList = nullptr;
    QCheckBox* m_memorise = nullptr;
    QLabel* m_memoriseNote = nullptr;
    QGroupBox* m_rememberGroup = nullptr;
    QLabel* m_rememberTitle = nullptr;
    QRadioButton* m_remember[2] = {};
};

}  // namespace mf_ignore_page

std::unique_ptr<CDevSetPage> MakeMFIgnorePage(int item) {
    if (item == kItemMFIgnore) return std::make_unique<mf_ignore_page::CDspMFIgnore>();
    return nullptr;
}
