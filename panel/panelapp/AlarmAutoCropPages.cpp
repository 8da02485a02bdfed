// The alarm page (with the Vemor model's volume), the image mode of
// automatic page-size detection, and the two pages of how the automatic
// crop rounds the detected page edge, whose texts follow the model.
#include "panel/panelapp/DevSetCtrl.h"
#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/ItemPages2.h"

#include <QRadioButton>
#include <QVBoxLayout>

#include <string>

namespace alarm_auto_crop_pages {

CDevSetCtrl& Ctrl() { return TheDevSetCtrl(); }
using R = ChoiceReload;
using Spec = CDspChoicePage::Spec;

// ---- Alarm ----

class CDspAlarm : public CDevSetPage {
public:
    CDspAlarm() : CDevSetPage(198, "Alarm setting", 432, "Alarm setting", true) {}

    bool OnInitDialog() override {
        if (RztDeviceGroup().IsVemor()) {
            if (Ctrl().GetAlarmB() == 1) {
                const int volume = Ctrl().GetAlarm();
                if (volume == 0 || volume == 1) Check(1 + volume);
            } else {
                Check(0);
            }
            m_radio[0]->setText("Disable alarm");
            m_radio[1]->setText("Low volume alarm");
            m_radio[2]->setText("High volume alarm");
        } else {
            Check(Ctrl().GetAlarmB() == 1 ? 1 : 0);
            m_radio[0]->setText("Disable alarm");
            m_radio[1]->setText("Enable alarm");
            m_radio[2]->hide();
        }
        return true;
    }

    int OnDevSetMessage(unsigned message, int wParam) override {
        if (!IsCreated()) return 0;
        if (message != WM_DEVSET_RELOAD) return 0;
        if (wParam == 0) {
            Ctrl().SetAlarmB(0);  // the volume stays
            Check(0);
        } else if (Ctrl().GetAlarmB() == 1) {
            Check(RztDeviceGroup().IsVemor() && Ctrl().GetAlarm() == 1 ? 2 : 1);
        } else {
            Check(0);
        }
        Refresh();
        return 0;
    }

protected:
    void BuildControls() override {
        auto* layout = new QVBoxLayout(this);
        for (int i = 0; i < 3; ++i) {
            m_radio[i] = new QRadioButton(this);
            m_radio[i]->setObjectName(QString::number(1066 + i));
            layout->addWidget(m_radio[i]);
            connect(m_radio[i], &QRadioButton::clicked, this, [this, i] { OnRadio(i); });
        }
        layout->addStretch();
    }

    std::string ValueText() override {
        const int on = Ctrl().GetAlarmB();
        if (on == 0) return "Disable alarm";
        if (on != 1) return "";
        if (!RztDeviceGroup().IsVemor()) return "Enable alarm";
        switch (Ctrl().GetAlarm()) {
        case 0: return "Low volume alarm";
        case 1: return "High volume alarm";
        default: return "";
        }
    }

private:
    // 1066 off; 1067 on with volume 0; 1068 on with volume 1.
    void OnRadio(int i) {
        if (i == 0) {
            Ctrl().SetAlarmB(0);
        } else {
            Ctrl().SetAlarmB(1);
            Ctrl().SetAlarm(i - 1);
        }
        UpdateLine();
    }
    void Check(int on) {
        for (int i = 0; i < 3; ++i) {
            m_radio[i]->setAutoExclusive(false);
            m_radio[i]->setChecked(i == on);
            m_radio[i]->setAutoExclusive(true);
        }
    }

    QRadioButton* m_radio[3] = {};
};

// ---- Image mode of automatic page-size detection ----

class CDspAutoCrop : public CDspChoicePage {
public:
    CDspAutoCrop()
        : CDspChoicePage(Spec{173, "Automatic Page Size Detection", 401, "Automatic Page Size Detection", true, 2,
                              {1, 2}, -1, false, 0, R::kNothing}) {}

    bool OnInitDialog() override {
        for (int i = 0; i < 2; ++i) {
            m_radios[i]->setEnabled(true);
            m_radios[i]->show();
        }
        return CDspChoicePage::OnInitDialog();
    }

protected:
    int GetValue() override { return Ctrl().GetAutoCrop(); }
    void SetValue(int v) override { Ctrl().SetAutoCrop(v); }
    std::string RadioText(int i) override { return i == 0 ? "High Quality Mode" : "Normal Mode"; }
};

// ---- Rounding of the detected page edge ----

class CDspAutoCropBoundary : public CDspChoicePage {
public:
    CDspAutoCropBoundary()
        : CDspChoicePage(Spec{180, "AutoCrop Boundary", 426, "AutoCrop Boundary", true, 2, {1, 0}, -1, true, 0,
                              R::kByGetter, true, false}) {}

    int OnDevSetMessage(unsigned message, int wParam) override {
        if (!IsCreated()) return 0;
        if (message != WM_DEVSET_RELOAD && message != WM_DEVSET_RELOAD_ALT) return 0;
        if (message == WM_DEVSET_RELOAD && wParam == 0) {
            const RztDeviceGroup g;
            const int value = g.IsDulvaZGroup() || g.IsTamorGroup() || g.IsVemor() || g.IsDulvaDjGroup() ? 1 : 0;
            SetValue(value);
            Check(ButtonOf(value));
        } else {
            Check(ButtonOf(GetValue()));  // a value of no radio leaves them
        }
        Refresh();
        return 0;
    }

protected:
    int GetValue() override { return Ctrl().GetAutoCropBoundary(); }
    void SetValue(int v) override { Ctrl().SetAutoCropBoundary(v); }
    // The family rows in their order of test; radio 1066 is 1, 1067 is 0.
    std::string RadioText(int i) override {
        const RztDeviceGroup g;
        if (g.IsDulvaZGroup() || g.IsTamorGroup()) return i == 0 ? "Optimize" : "Round Down";
        if (g.IsVemor() || g.IsDulvaDjGroup()) return i == 0 ? "Normal" : "Optimize";
        return i == 0 ? "Round Up" : "Round Down";
    }
};

class CDspAutoCropBoundary2 : public CDspChoicePage {
public:
    CDspAutoCropBoundary2()
        : CDspChoicePage(Spec{225, "AutoCrop Boundary", 426, "AutoCrop Boundary", true, 3, {1, 0, 3}, -1, true, 0,
                              R::kByGetter}) {}

protected:
    int GetValue() override { return Ctrl().GetAutoCropBoundary(); }
    void SetValue(int v) override { Ctrl().SetAutoCropBoundary(v); }
    std::string RadioText(int i) override {
        static const char* const kTexts[3] = {"Round Up", "Round Down", "Optimize"};
        return kTexts[i];
    }
    // On opening, a value of no radio reads as "Round Up".
    void CheckFromImage() override {
        const int v = GetValue();
        Check(v == 0 ? 1 : v == 3 ? 2 : 0);
    }
    std::string ValueText() override {
        const int v = GetValue();
        return v == 0 ? "Round Down" : v == 3 ? "Optimize" : "Round Up";
    }
};

}  // namespace alarm_auto_crop_pages

std::unique_ptr<CDevSetPage> MakeAlarmAutoCropPage(int item) {
    using namespace alarm_auto_crop_pages;
    switch (item) {
    case kItemAlarm: return std::make_unique<CDspAlarm>();
    case kItemAutoCrop: return std::make_unique<CDspAutoCrop>();
    case kItemAutoCropBoundary: return std::make_unique<CDspAutoCropBoundary>();
    case kItemAutoCropBoundary2: return std::make_unique<CDspAutoCropBoundary2>();
    default: return nullptr;
    }
}
