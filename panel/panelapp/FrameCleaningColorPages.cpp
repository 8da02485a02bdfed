// The numeric pages of the automatic crop: the page-edge filler margins
// used with automatic page-size detection (with a picture of the edge being
// edited), the cleaning cycle with its instructions switch, and the slice
// level of automatic colour detection.
#include "panel/panelapp/DevSetCtrl.h"
#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/DeviceInterfaces.h"
#include "panel/panelapp/ItemPageParts.h"
#include "panel/panelapp/ItemPages2.h"
#include "panel/panelapp/ModelNames.h"
#include "panel/panelapp/UpDownBuddy.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <cstdio>
#include <string>

namespace frame_cleaning_color_pages {

// The pages below keep no copy of a setting: they read it from this one object and write each
// change straight back, so there is no separate apply step here.
CDevSetCtrl& Ctrl() { return TheDevSetCtrl(); }

// ---- Page-edge filler of the automatic crop ----

// The bitmaps of the picture control: the page with its four margin lines,
// the edited one marked. Indexes: default, top, bottom, left, right.
constexpr int kFrameBitmapIds[5] = {1251, 1261, 1257, 1255, 1259};

// Index 0 marks no line, and index n marks lines[n - 1]; index 4, for example, marks the right
// line at x = 70.
QPixmap FrameEdgeBitmap(int index) {
    // Top, bottom, left, right in the bitmaps' order.
    const QLine lines[4] = {QLine(16, 22, 80, 22), QLine(16, 98, 80, 98), QLine(26, 12, 26, 108),
                            QLine(70, 12, 70, 108)};
    return EdgeMarginPicture(lines, index, Qt::blue);
}

// Four up-down controls from 0 to 15 in half-millimetre steps, so 15 stands for 7.5 mm. The
// settings call takes all four edges at once, so a change of one edge stores the positions of all
// four.
class CDspAutoCropFrame : public CDevSetPage {
public:
    // Edges in the order of the controls: top, bottom, right, left.
    enum Edge { kTop, kBottom, kRight, kLeft };

    CDspAutoCropFrame()
        : CDevSetPage(174, "Page Edge Filler (Automatic Page Size Detection)", 414,
                      "Page Edge Filler (Automatic Page Size Detection)", true) {}

    bool OnInitDialog() override {
        for (CUpDownBuddy* u : m_updown) u->SetRangeSilently(0, 15);
        for (QLabel* unit : m_unit) unit->setText("x0.5mm");
        int v[4];
        Get(v);
        // Position runs OnEditChange, which stores all four controls. Without the guard the first
        // pass would write the loaded top edge together with three edges not yet loaded.
        m_guard = 1;
        for (int e = 0; e < 4; ++e) Position(e, v[e]);
        m_guard = 0;
        static const char* const kNames[4] = {"Top", "Bottom", "Right", "Left"};
        for (int e = 0; e < 4; ++e) m_label[e]->setText(kNames[e]);
        // Drawn after the positions are set: until here the pixmaps are null, so the loop above
        // changes just the picture's property, and ShowBitmap(0) then puts up the unmarked page.
        for (int b = 0; b < 5; ++b) m_bitmaps[b] = FrameEdgeBitmap(b);
        ShowBitmap(0);
        return true;
    }

    int OnDevSetMessage(unsigned message, int wParam) override {
        if (!IsCreated()) return 0;
        if (message != WM_DEVSET_RELOAD) return 0;
        int v[4] = {};
        if (wParam == 0) {
            Ctrl().SetAutoCropFrame(0, 0, 0, 0);
            for (int e = 0; e < 4; ++e) Position(e, 0);
            // Each Position call marks its edge in the picture, so the unmarked page has to be
            // shown again after the loop.
            ShowBitmap(0);
        } else {
            // All four values are read before the loop because Position is not guarded here and
            // stores all controls each time. Early passes store new edges mixed with old ones; the
            // last pass, with the fourth control set, stores the full set.
            Get(v);
            for (int e = 0; e < 4; ++e) Position(e, v[e]);
        }
        Refresh();
        return 0;
    }

    // Non-zero while the page fills its own controls. OnEditChange then still switches the picture
    // but neither stores nor updates the line.
    int m_guard = 0;

protected:
    void BuildControls() override {
        m_picture = BuildEdgeMarginControls(this, m_label, m_updown, m_unit, [this](int e) { OnEditChange(e); });
    }

    // Reads the stored setting and not the controls, so the text does not need the page's controls
    // to exist. A top margin of 4 shows as T:4, which is 2 mm.
    std::string ValueText() override {
        int v[4];
        Get(v);
        char text[64];
        std::snprintf(text, sizeof text, "T:%d  B:%d  R:%d  L:%d x0.5mm", v[0], v[1], v[2], v[3]);
        return text;
    }

private:
    static void Get(int* v) { Ctrl().GetAutoCropFrame(&v[0], &v[1], &v[2], &v[3]); }
    // The bitmap index of an edge (the bitmaps keep left before right).
    static int BitmapOf(int edge) { return edge == kRight ? 4 : edge == kLeft ? 3 : edge + 1; }
    void ShowBitmap(int index) {
        // m_picture is null until BuildEdgeMarginControls has returned, while the change signals
        // are connected inside that call.
        if (!m_picture) return;
        if (!m_bitmaps[index].isNull()) m_picture->setPixmap(m_bitmaps[index]);
        m_picture->setProperty("bitmap", kFrameBitmapIds[index]);
    }
    void Position(int e, int v) {
        m_updown[e]->SetPosSilently(v);
        OnEditChange(e);
    }
    void OnEditChange(int e) {
        if (!m_updown[e]) return;
        ShowBitmap(BitmapOf(e));
        if (m_guard) return;
        Ctrl().SetAutoCropFrame(m_updown[kTop]->Pos(), m_updown[kBottom]->Pos(), m_updown[kRight]->Pos(),
                                m_updown[kLeft]->Pos());
        UpdateLine();
    }

    CUpDownBuddy* m_updown[4] = {};
    QLabel* m_label[4] = {};
    QLabel* m_unit[4] = {};
    QLabel* m_picture = nullptr;
    QPixmap m_bitmaps[5];
};

// ---- Cleaning cycle ----

ICurrentDeviceInfo* CleaningDevice() {
    IDeviceCollection* c = PanelDeviceCollection();
    ICurrentDeviceInfo* d = c ? c->GetCurrent() : nullptr;
    // One null result covers a missing collection, no current entry and an entry without a device,
    // so callers need a single test.
    return d && d->HasDevice() ? d : nullptr;
}

// The capital-prefix forms of Xantu, Rasko and two Jorva-group models
// reached through the KQV pass-through show no cleaning instructions.
bool CleaningInstructionsFixed() {
    const RztDeviceID id(CurrentProductName().c_str());
    if (!(id.IsModel(model::Xantu) || id.IsModel(model::Rasko) || id.IsModel(model::Ilvan) ||
          id.IsModel(model::Jorva)))
        return false;
    // Without a device the answer is false, so the check box stays usable even when the product
    // name matches.
    ICurrentDeviceInfo* d = CleaningDevice();
    return d && d->IsBehindKqv();
}

// The stored term counts thousands of sheets, from 1 to 255. The check box is stored separately
// from the term, and both are written as soon as the user changes them.
class CDspCleaningTerm : public CDevSetPage {
public:
    CDspCleaningTerm() : CDevSetPage(208, "Cleaning Cycle", 440, "Cleaning Cycle", true) {}

    bool OnInitDialog() override {
        const int term = Ctrl().GetCleaningTerm();
        m_updown->SetRangeSilently(1, 255);
        m_guard = 1;
        Position(term);
        m_guard = 0;
        m_check->setChecked(Ctrl().GetCleaningTermEnabled() != 0);
        m_label->setText("Cleaning Cycle");
        m_check->setText("Show cleaning instructions.");
        if (CleaningInstructionsFixed()) {
            // Clears and locks the check box alone; the stored flag is left as it is, because
            // setChecked does not emit clicked.
            m_check->setChecked(false);
            m_check->setEnabled(false);
        }
        return true;
    }

    int OnDevSetMessage(unsigned message, int wParam) override {
        if (!IsCreated()) return 0;
        if (message == WM_DEVSET_RELOAD && wParam == 0) {
            const int term = RztDeviceGroup().IsTamorGroup() ? 5 : 10;
            Ctrl().SetCleaningTerm(term);
            Ctrl().SetCleaningTermEnabled(0);
            Position(term);
            m_check->setChecked(false);
        } else if (message == WM_DEVSET_RELOAD) {
            Position(Ctrl().GetCleaningTerm());
            m_check->setChecked(Ctrl().GetCleaningTermEnabled() != 0);
        } else if (message == WM_DEVSET_RELOAD_ALT) {
            // Under the guard the control takes the stored term without writing it back; the plain
            // reload above does write it back through OnEditChange.
            m_guard = 1;
            Position(Ctrl().GetCleaningTerm());
            m_guard = 0;
            m_check->setChecked(Ctrl().GetCleaningTermEnabled() != 0);
        } else {
            return 0;
        }
        Refresh();
        return 0;
    }

    int m_guard = 0;

protected:
    void BuildControls() override {
        auto* grid = new QGridLayout(this);
        m_label = new QLabel(this);
        m_label->setObjectName("1083");
        m_updown = new CUpDownBuddy(this, 1072, 1090);
        m_unit = new QLabel("x1000", this);
        m_unit->setObjectName("1078");
        m_check = new QCheckBox(this);
        m_check->setObjectName("1057");
        grid->addWidget(m_label, 0, 0);
        grid->addWidget(m_updown, 0, 1);
        grid->addWidget(m_unit, 0, 2);
        grid->addWidget(m_check, 1, 0, 1, 3);
        grid->setColumnStretch(3, 1);
        grid->setRowStretch(2, 1);
        connect(m_updown, &QSpinBox::valueChanged, this, [this] { OnEditChange(); });
        // The clicked signal comes from a click and not from setChecked, so loading or resetting
        // the box does not run this store.
        connect(m_check, &QCheckBox::clicked, this, [this] {
            Ctrl().SetCleaningTermEnabled(m_check->isChecked() ? 1 : 0);
            UpdateLine();
        });
    }

    std::string ValueText() override {
        char text[32];
        // The thousands are literal zeros in the format: a term of 10 gives 10000 Sheets.
        std::snprintf(text, sizeof text, "%d000 Sheets", Ctrl().GetCleaningTerm());
        return text;
    }

private:
    void Position(int term) {
        m_updown->SetPosSilently(term);
        OnEditChange();
    }
    void OnEditChange() {
        if (!m_updown || m_guard) return;
        Ctrl().SetCleaningTerm(m_updown->Pos());
        UpdateLine();
    }

    CUpDownBuddy* m_updown = nullptr;
    QCheckBox* m_check = nullptr;
    QLabel* m_label = nullptr;
    QLabel* m_unit = nullptr;
};

// ---- Slice level of automatic colour detection ----

class CDspColorDetection : public CDevSetPage {
public:
    CDspColorDetection() : CDevSetPage(183, "Auto color Detection", 429, "Auto color Detection", true) {}

    bool OnInitDialog() override {
        m_updown->SetRangeSilently(1, 255);
        m_guard = 1;
        Position(Ctrl().GetColorDetection());
        m_guard = 0;
        m_label->setText("Slice");
        return true;
    }

    int OnDevSetMessage(unsigned message, int wParam) override {
        if (!IsCreated()) return 0;
        if (message != WM_DEVSET_RELOAD) return 0;
        if (wParam == 0) {
            Ctrl().SetColorDetection(5);
            Position(5);
        } else {
            Position(Ctrl().GetColorDetection());
        }
        Refresh();
        return 0;
    }

    int m_guard = 0;

protected:
    void BuildControls() override {
        auto* grid = new QGridLayout(this);
        m_label = new QLabel(this);
        m_label->setObjectName("1083");
        m_updown = new CUpDownBuddy(this, 1072, 1090);
        grid->addWidget(m_label, 0, 0);
        grid->addWidget(m_updown, 0, 1);
        grid->setColumnStretch(2, 1);
        grid->setRowStretch(1, 1);
        connect(m_updown, &QSpinBox::valueChanged, this, [this] { OnEditChange(); });
    }

    std::string ValueText() override {
        char text[32];
        std::snprintf(text, sizeof text, "%d ", Ctrl().GetColorDetection());
        return text;
    }

private:
    void Position(int level) {
        m_updown->SetPosSilently(level);
        OnEditChange();
    }
    void OnEditChange() {
        if (!m_updown || m_guard) return;
        // Keeps the low 15 bits, which leaves every position from 1 to 255 unchanged.
        Ctrl().SetColorDetection(m_updown->Pos() & 0x7FFF);
        UpdateLine();
    }

    CUpDownBuddy* m_updown = nullptr;
    QLabel* m_label = nullptr;
};

}  // namespace frame_cleaning_color_pages

// Items without a case give null, so a new page in this namespace also needs its own case here
// before it can be made.
std::unique_ptr<CDevSetPage> MakeFrameCleaningColorPage(int item) {
    switch (item) {
    case kItemAutoCropFrame: return std::make_unique<frame_cleaning_color_pages::CDspAutoCropFrame>();
    case kItemCleaningTerm: return std::make_unique<frame_cleaning_color_pages::CDspCleaningTerm>();
    case kItemColorDetection: return std::make_unique<frame_cleaning_color_pages::CDspColorDetection>();
    default: return nullptr;
    }
}
