// The two- and three-choice pages of the over-skew check, the jam
// detection outside the scannable area, the small-paper mode, the staple
// detection and its range, the vertical-streak detection and sensitivity,
// the vertical-line removal and the thin-paper modes.
#include "panel/panelapp/Arbitrators.h"
#include "panel/panelapp/DevSetCtrl.h"
#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/DeviceInterfaces.h"
#include "panel/panelapp/ItemPages2.h"
#include "panel/panelapp/ModelNames.h"
#include "platform/ui/MessageBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace skew_streak_pages {

// Builds the choice pages for the paper and streak settings, plus a staple page with two radio
// groups. Most pages are one AccessorPage fed with a spec, a getter, a setter and texts, so the
// differences between them are data held in the factory at the end. The getters and setters go to
// the shared TheDevSetCtrl() object, which holds the settings; a page keeps no copy of its value.
// A click or a reset writes through the setter, then the radios and the list line are brought in
// step. The thin-paper and staple-range pages override more, because their texts, choices or click
// handling depend on more than the spec.
CDevSetCtrl& Ctrl() { return TheDevSetCtrl(); }
using R = ChoiceReload;

// A choice page over one accessor pair with fixed texts.
class AccessorPage : public CDspChoicePage {
public:
    // The texts are kept as bare pointers, not copied, so they must outlive the page; the callers
    // here pass string literals. Text i belongs to radio i and so to spec.values[i], which means
    // both lists must be kept in the same order.
    AccessorPage(const Spec& spec, std::function<int()> get, std::function<void(int)> set,
                 std::vector<const char*> texts)
        : CDspChoicePage(spec), m_get(std::move(get)), m_set(std::move(set)), m_texts(std::move(texts)) {}

protected:
    int GetValue() override { return m_get(); }
    void SetValue(int v) override { m_set(v); }
    // An index past the end gives an empty text, so a page may pass fewer texts than there are
    // radio slots, or none at all when it overrides this method.
    std::string RadioText(int i) override { return i < static_cast<int>(m_texts.size()) ? m_texts[i] : ""; }

    std::function<int()> m_get;
    std::function<void(int)> m_set;
    std::vector<const char*> m_texts;
};

// Gives each page a type of its own without adding behaviour. The inherited constructor lets the
// factory pass spec, accessors and texts straight through to AccessorPage.
#define SKEW_STREAK_PAGE(Class)                \
    class Class : public AccessorPage {        \
    public:                                    \
        using AccessorPage::AccessorPage;      \
    };
SKEW_STREAK_PAGE(CDspSkewDetection)
SKEW_STREAK_PAGE(CDspSkewJamDetection)
SKEW_STREAK_PAGE(CDspSmallPaperMode)
SKEW_STREAK_PAGE(CDspStaple)
SKEW_STREAK_PAGE(CDspTatesujiDetection)
SKEW_STREAK_PAGE(CDspTatesujiLevel)
SKEW_STREAK_PAGE(CDspTatesujijokyo)
#undef SKEW_STREAK_PAGE

ICurrentDeviceInfo* CurrentDevice() {
    // Asked anew on each call, as the current device can change while the pages exist. No
    // collection, no current entry and an entry without a device all end up as null, so callers
    // need a single check.
    IDeviceCollection* c = PanelDeviceCollection();
    ICurrentDeviceInfo* d = c ? c->GetCurrent() : nullptr;
    return d && d->HasDevice() ? d : nullptr;
}

// Indexed by radio number, which on the page below equals the stored value because its values are
// {0, 1, 2}.
const char* const kThreeChoiceTexts[] = {"Disable", "Thin paper mode", "Super-thin paper mode"};

// Thin-paper page that offers two or three choices depending on the device. The text list is left
// empty because RadioText and LineText are overridden. Value 0 is both the fallback and what a
// reset writes.
class CDspThinPaper2 : public AccessorPage {
public:
    CDspThinPaper2()
        : AccessorPage({177, "Thin Paper Mode", 423, "Thin Paper Mode", true, 3, {0, 1, 2}, 0, true, 0, R::kByGetter},
                       [] { return Ctrl().GetThinPaper2(); }, [](int v) { Ctrl().SetThinPaper2(v); }, {}) {}

protected:
    // Without a current device both strings are empty, and the decision is still left to
    // ThinPaper2ThreeChoice.
    static bool ThreeChoice() {
        ICurrentDeviceInfo* d = CurrentDevice();
        const std::string product = d ? d->GetProductName() : "";
        return ThinPaper2ThreeChoice(product.c_str(), d ? d->GetFirmwareVersion() : "");
    }
    void BuildControls() override {
        // Has to run first: the radios used below don't exist before it.
        AccessorPage::BuildControls();
        // "Super-thin" asks again whether the device offers it.
        QObject::disconnect(m_radios[2], &QRadioButton::clicked, this, nullptr);
        // The device may have changed since the page was opened. If it no longer offers the third
        // mode, this handler writes nothing and just refreshes, so the stored value stays as it
        // was.
        connect(m_radios[2], &QRadioButton::clicked, this, [this] {
            if (ThreeChoice()) OnRadio(2);
            else Refresh();
        });
    }
    bool OnInitDialog() override {
        // Must be set before the texts are filled in below, since RadioText chooses its wording by
        // it.
        m_three = ThreeChoice();
        m_radios[2]->setEnabled(m_three);
        m_radios[2]->setVisible(m_three);
        // With two choices a stored 2 has no visible radio of its own, so 1 and 2 both check
        // "Enable" and anything else checks "Disable". The stored value is not changed by this.
        if (m_three) Check(ButtonOf(GetValue()));
        else Check(GetValue() == 1 || GetValue() == 2 ? 1 : 0);
        for (int i = 0; i < 3; ++i) m_radios[i]->setText(QString::fromUtf8(RadioText(i).c_str()));
        return true;
    }
    std::string RadioText(int i) override {
        if (m_three) return kThreeChoiceTexts[i];
        return i == 0 ? "Disable" : i == 1 ? "Enable" : "";
    }
    // Doesn't look at m_three, so the line names the exact mode even where the page says less:
    // value 1 is "Enable" on a two-choice page but "Thin paper mode" in the list.
    std::string LineText(int i) override { return kThreeChoiceTexts[i]; }

private:
    bool m_three = false;
};

// Range and sensitivity of the staple detection: two radio groups.
class CDspStaplePos : public CDevSetPage {
public:
    CDspStaplePos()
        : CDevSetPage(218, "Staple Detection Range/Sensitivity Setting", 447,
                      "Staple Detection Range/Sensitivity Setting", true) {}

    bool OnInitDialog() override {
        CheckBoth();
        const char* const texts[6] = {"Both top and bottom edges", "Top edge", "Bottom edge", "Normal", "Low", "High"};
        for (int i = 0; i < 6; ++i) m_radios[i]->setText(texts[i]);
        m_range->setText("Range");
        m_sensitivity->setText("Sensitivity");
        return true;
    }
    // Only a reload message with wParam 0 writes, setting both values to 0 ("Both top and bottom
    // edges", "Normal"). Whatever the message, the radios and the line are then read back from the
    // settings.
    int OnDevSetMessage(unsigned message, int wParam) override {
        if (message == WM_DEVSET_RELOAD && wParam == 0) {
            Ctrl().SetStaplePosition(0);
            Ctrl().SetStaplePosition2(0);
        }
        CheckBoth();
        Refresh();
        return 0;
    }

protected:
    // Ids 1066-1070 and 1265; values: range 0, 1, 2, sensitivity 0, 1, 2.
    static constexpr int kIds[6] = {1066, 1067, 1068, 1069, 1070, 1265};
    void BuildControls() override {
        auto* layout = new QVBoxLayout(this);
        auto* rangeGroup = new QGroupBox(this);
        rangeGroup->setObjectName("1266");
        auto* sensGroup = new QGroupBox(this);
        sensGroup->setObjectName("1267");
        auto* rg = new QVBoxLayout(rangeGroup);
        auto* sg = new QVBoxLayout(sensGroup);
        m_range = new QLabel(rangeGroup);
        m_range->setObjectName("1200");
        rg->addWidget(m_range);
        m_sensitivity = new QLabel(sensGroup);
        m_sensitivity->setObjectName("1201");
        sg->addWidget(m_sensitivity);
        // Radios 0 to 2 belong to the range and 3 to 5 to the sensitivity. The array order follows
        // the stored values, not the screen order, and OnClick and CheckGroup count on that.
        for (int i = 0; i < 6; ++i) {
            m_radios[i] = new QRadioButton(i < 3 ? rangeGroup : sensGroup);
            m_radios[i]->setObjectName(QString::number(kIds[i]));
            // Qt's own exclusivity is off, so a click on a checked radio would uncheck it. OnClick
            // therefore sets all the radios again from the stored values.
            m_radios[i]->setAutoExclusive(false);
            connect(m_radios[i], &QRadioButton::clicked, this, [this, i] { OnClick(i); });
        }
        for (int i : {0, 1, 2}) rg->addWidget(m_radios[i]);
        for (int i : {4, 3, 5}) sg->addWidget(m_radios[i]);  // Low, Normal, High on screen
        layout->addWidget(rangeGroup);
        layout->addWidget(sensGroup);
        layout->addStretch();
    }
    std::string ValueText() override {
        static const char* const range[] = {"Both top and bottom edges", "Top edge", "Bottom edge"};
        static const char* const sens[] = {"Normal", "Low", "High"};
        // A value outside 0 to 2 is shown as entry 0, matching what CheckGroup does with the
        // radios. Range 1 with sensitivity 2 gives "Top edge High".
        const int r = Ctrl().GetStaplePosition(), s = Ctrl().GetStaplePosition2();
        return std::string(range[r >= 0 && r <= 2 ? r : 0]) + " " + sens[s >= 0 && s <= 2 ? s : 0];
    }

private:
    void OnClick(int i) {
        // The sensitivity value is the index less 3: a click on "Low", radio 4, stores 1.
        if (i < 3) Ctrl().SetStaplePosition(i);
        else Ctrl().SetStaplePosition2(i - 3);
        CheckBoth();
        Refresh();
    }
    // Checks one radio of the three starting at first. For first 3 and value 2 that is radio 5,
    // "High"; a value other than 1 or 2 falls back to the group's first radio.
    void CheckGroup(int first, int value) {
        const int on = first + (value == 1 || value == 2 ? value : 0);
        for (int i = first; i < first + 3; ++i) m_radios[i]->setChecked(i == on);
    }
    void CheckBoth() {
        // A message can be handled before BuildControls has run; the settings are then still
        // written, and there are just no radios to update.
        if (!m_radios[0]) return;
        CheckGroup(0, Ctrl().GetStaplePosition());
        CheckGroup(3, Ctrl().GetStaplePosition2());
    }
    QRadioButton* m_radios[6] = {};
    QLabel* m_range = nullptr;
    QLabel* m_sensitivity = nullptr;
};

// The older thin-paper page: a warning about the brake roller after each click.
class CDspThinPaper : public AccessorPage {
public:
    // Stores 1 for "Thin" and 2 for "Normal". The fallback of -1 means a value that is neither
    // checks no radio, and the page does not register a line.
    CDspThinPaper()
        : AccessorPage({172, "Thin Paper Mode", 0, "Thin Paper Mode", false, 2, {1, 2}, -1, false, 2, R::kNothing},
                       [] { return Ctrl().GetThinPaper(); }, [](int v) { Ctrl().SetThinPaper(v); },
                       {"Thin", "Normal"}) {}

protected:
    void BuildControls() override {
        AccessorPage::BuildControls();
        for (int i = 0; i < 2; ++i) {
            QObject::disconnect(m_radios[i], &QRadioButton::clicked, this, nullptr);
            // The value is stored and the radio checked before the message box opens, so the box
            // informs and offers no way back. The line is refreshed once the box has returned.
            connect(m_radios[i], &QRadioButton::clicked, this, [this, i] {
                SetValue(m_spec.values[i]);
                Check(i);
                plat::MessageBoxA(nullptr,
                                  i == 0 ? "Change the axis of the brake roller (the torque limiter) to the thin paper "
                                           "use.\nIf it isn't changed, the paper feed jam will occur."
                                         : "Change the axis of the brake roller (the torque limiter) to the ordinary "
                                           "paper use.\nIf it isn't changed, the paper feed jam will occur.",
                                  "Attention", plat::MB_OK);
                Refresh();
            });
        }
    }
    // Hides the base handling, so a reset (wParam 0) does not write a default here; it refreshes
    // the line just as a reload does.
    int OnDevSetMessage(unsigned message, int) override {
        if (message == WM_DEVSET_RELOAD) Refresh();
        return 0;
    }
};

}  // namespace skew_streak_pages

// A product name beginning with model::Rasko gets three choices whatever its firmware; for other
// names the firmware version decides. A null product name is treated as empty.
bool ThinPaper2ThreeChoice(const char* productName, const char* firmwareVersion) {
    const std::string product = productName ? productName : "";
    if (product.compare(0, std::strlen(model::Rasko), model::Rasko) == 0) return true;
    // The threshold on the left: "0H01" <= version.
    return !RevisionBelow(firmwareVersion, kFirmware0H01);
}

std::unique_ptr<CDevSetPage> MakeThinPaperPage() { return std::make_unique<skew_streak_pages::CDspThinPaper>(); }

// Returns a new page owned by the caller, or null for an item that has no case here. In the specs
// below, the number after the values is a radio index (the fallback), while the one after the
// reset flag is a stored value.
std::unique_ptr<CDevSetPage> MakeSkewStreakPage(int item) {
    using skew_streak_pages::CDspSkewDetection;
    using skew_streak_pages::CDspSkewJamDetection;
    using skew_streak_pages::CDspSmallPaperMode;
    using skew_streak_pages::CDspStaple;
    using skew_streak_pages::CDspStaplePos;
    using skew_streak_pages::CDspTatesujiDetection;
    using skew_streak_pages::CDspTatesujiLevel;
    using skew_streak_pages::CDspTatesujijokyo;
    using skew_streak_pages::CDspThinPaper2;
    // The lambdas below outlive this call. That works because c refers to the object returned by
    // TheDevSetCtrl(), not to a local, so that object has to outlive the pages.
    CDevSetCtrl& c = skew_streak_pages::Ctrl();
    using Spec = CDspChoicePage::Spec;
    constexpr ChoiceReload kByGetter = ChoiceReload::kByGetter;
    switch (item) {
    // 0 means "Enable" here, so the reset value 1 turns the check off, while an unknown value is
    // shown as "Enable".
    case kItemSkewDetection:
        return std::make_unique<CDspSkewDetection>(
            Spec{197, "Check Over-skew", 431, "Check Over-skew", true, 2, {0, 1}, 0, true, 1, kByGetter},
            [&c] { return c.GetSkewDetection(); }, [&c](int v) { c.SetSkewDetection(v); },
            std::vector<const char*>{"Enable", "Disable"});
    case kItemSkewJamDetection:
        return std::make_unique<CDspSkewJamDetection>(
            Spec{199, "Jam detection outside of scannable area when transporting paper", 433,
                 "Jam detection outside of scannable area when transporting paper", true, 2, {0, 1}, 0, true, 0,
                 kByGetter},
            [&c] { return c.GetSkewJamDetection(); }, [&c](int v) { c.SetSkewJamDetection(v); },
            std::vector<const char*>{"Enable", "Disable"});
    // Stores 1 for "Yes" and 2 for "No". Fallback 1 is the second radio, so an unknown value such
    // as 0 shows as "No", the same choice a reset writes.
    case kItemSmallPaperMode:
        return std::make_unique<CDspSmallPaperMode>(
            Spec{179, "Small Paper Mode", 425, "Small Paper Mode", true, 2, {1, 2}, 1, true, 2, kByGetter},
            [&c] { return c.GetSmallPaperMode(); }, [&c](int v) { c.SetSmallPaperMode(v); },
            std::vector<const char*>{"Yes", "No"});
    // The last two flags make the page answer WM_DEVSET_RELOAD_ALT too, by reading the getter and
    // not by writing the default.
    case kItemStaple:
        return std::make_unique<CDspStaple>(
            Spec{217, "Staple Detection", 446, "Staple Detection", true, 2, {0, 1}, 0, true, 0, kByGetter, true,
                 false},
            [&c] { return c.GetStaple(); }, [&c](int v) { c.SetStaple(v); },
            std::vector<const char*>{"Enable", "Disable"});
    case kItemStaplePos: return std::make_unique<CDspStaplePos>();
    case kItemTatesujiDetection:
        return std::make_unique<CDspTatesujiDetection>(
            Spec{233, "Vertical Streak Detection", 456, "Vertical Streak Detection", false, 2, {0, 1}, -1, true, 1,
                 kByGetter},
            [&c] { return c.GetTatesujiDetection(); }, [&c](int v) { c.SetTatesujiDetection(v); },
            std::vector<const char*>{"Enable", "Disable"});
    // The values do not rise with the radios: "Low" is 64, "Normal" 0 and "High" 192. The match is
    // exact, so a stored 100 falls back to radio 1, "Normal".
    case kItemTatesujiLevel:
        return std::make_unique<CDspTatesujiLevel>(
            Spec{236, "Vertical Streak Sensitivity", 459, "Vertical Streak Sensitivity", true, 3, {64, 0, 192}, 1, true,
                 0, kByGetter},
            [&c] { return c.GetTatesujiLevel(); }, [&c](int v) { c.SetTatesujiLevel(v); },
            std::vector<const char*>{"Low", "Normal", "High"});
    // A reset writes 2, "No". With fallback -1, a value other than 1 or 2 leaves both radios
    // unchecked.
    case kItemTatesujijokyo:
        return std::make_unique<CDspTatesujijokyo>(
            Spec{175, "Remove Vertical Line", 421, "Remove Vertical Line", false, 2, {1, 2}, -1, true, 2, kByGetter},
            [&c] { return c.GetTatesujijokyo(); }, [&c](int v) { c.SetTatesujijokyo(v); },
            std::vector<const char*>{"Yes", "No"});
    case kItemThinPaper2: return std::make_unique<CDspThinPaper2>();
    default: return nullptr;
    }
}
