// The tab-crop pages: the position of the Xantu, Rasko and Vemor models,
// its VRS form linked with the dark-background page, and the EX forms of
// the Jorva/Sotek family with a drawing of the chosen sheet shape.
#include "panel/panelapp/DevSetCtrl.h"
#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/DeviceInterfaces.h"
#include "panel/panelapp/ItemPages2.h"
#include "panel/panelapp/ModelNames.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstring>
#include <string>

namespace tab_crop_pages {

// Provides four pages that edit one and the same setting, the tab-crop position, where 0 is
// without tab, 1 with tab and 2 non-rectangular. The pages differ in which radio stands for which
// value, so each maps between radio index and value in its own way. A click stores the value,
// checks the radio and refreshes the list line; the EX pages also switch a drawing. The two VRS
// pages are paired with the dark-background page by LinkRelatedPages, and choosing the tab crop
// there calls ForceOff on the partner.
CDevSetCtrl& Ctrl() { return TheDevSetCtrl(); }

const char* const kWithTab = "Document with tab";
const char* const kWithoutTab = "Document without tab";
const char* const kNonRectangular = "Non-rectangular document";

// The value text of 0, 1, 2; "" for any other value.
std::string ValueName(int v) {
    switch (v) {
    case 0: return kWithoutTab;
    case 1: return kWithTab;
    case 2: return kNonRectangular;
    default: return "";
    }
}

// False also when there is no collection or no current device, so a missing device counts as not
// being behind Kqv.
bool CurrentBehindKqv() {
    IDeviceCollection* c = PanelDeviceCollection();
    ICurrentDeviceInfo* d = c ? c->GetCurrent() : nullptr;
    return d && d->HasDevice() && d->IsBehindKqv();
}

// The preview drawings (bitmaps 62287, 62289, 62288): 118 x 150, a black
// outline on white.
QPixmap PreviewBitmap(int id) {
    QPixmap p(118, 150);
    p.fill(Qt::white);
    QPainter g(&p);
    g.setPen(QPen(Qt::black, 2));
    switch (id) {
    case 62287:  // a notch cut into the lower edge
        // The outlines repeat their first point at the end, because drawPolyline does not close
        // the shape itself.
        g.drawPolyline(QPolygon({{20, 130}, {20, 15}, {98, 15}, {98, 130}, {70, 130}, {70, 110}, {48, 110}, {48, 130},
                                 {20, 130}}));
        break;
    case 62289:  // a narrow tab below the lower edge
        g.drawPolyline(QPolygon({{20, 120}, {20, 15}, {98, 15}, {98, 120}, {66, 120}, {66, 138}, {52, 138}, {52, 120},
                                 {20, 120}}));
        break;
    default:  // 62288: a plain rectangle
        g.drawRect(20, 15, 78, 115);
        break;
    }
    return p;
}

// The radios 1066-1068 and their checking, shared by the four pages.
class TabCropBase : public CDevSetPage {
public:
    // All four pages pass the same item number and line name to the base; the dialog id and the
    // caption are what vary.
    TabCropBase(int dialogId, const char* caption)
        : CDevSetPage(dialogId, caption, 441, "Scan Setting for Document with Tab (Automatic Page Size Detection)",
                      true) {}
    QRadioButton* Radio(int i) const { return m_radios[i]; }

protected:
    // Creates the first count radios and leaves the remaining pointers null, which is how a
    // two-radio page is made. It also installs the page's layout, so it has to come before
    // anything that adds to that layout.
    void BuildRadios(int count) {
        auto* layout = new QVBoxLayout(this);
        for (int i = 0; i < count; ++i) {
            m_radios[i] = new QRadioButton(this);
            m_radios[i]->setObjectName(QString::number(1066 + i));
            // With Qt's exclusivity off, a click can uncheck the radio that was already chosen.
            // The OnClick overrides call Check to put the group right again.
            m_radios[i]->setAutoExclusive(false);
            layout->addWidget(m_radios[i]);
            connect(m_radios[i], &QRadioButton::clicked, this, [this, i] { OnClick(i); });
        }
    }
    // Checks radio i and unchecks the others.
    void Check(int i) {
        // Skips the null third entry of a two-radio page. Radios are compared by pointer, so
        // exactly the one at index i ends up checked.
        for (QRadioButton* r : m_radios)
            if (r) r->setChecked(r == m_radios[i]);
    }
    virtual void OnClick(int i) = 0;
    std::string ValueText() override { return ValueName(Ctrl().GetTabCropPosition()); }

    QRadioButton* m_radios[3] = {};
};

// Position page whose radios stand for the values 1, 0 and 2 from top to bottom, so index and
// value must not be mixed up.
class CDspTabCropPosition : public TabCropBase {
public:
    CDspTabCropPosition() : TabCropBase(209, "Scan Setting for Document with Tab (Automatic Page Size Detection)") {}
    bool OnInitDialog() override {
        // The third choice is offered to the Vemor group when the current device is not behind
        // Kqv. It is worked out when the dialog opens and kept in m_three.
        m_three = RztDeviceGroup().IsVemor() && !CurrentBehindKqv();
        const int v = Ctrl().GetTabCropPosition();
        // Value 1 checks radio 0 and value 0 checks radio 1. A stored 2 checks radio 2 if that is
        // offered, otherwise radio 1, without changing the setting.
        Check(m_three && v == 2 ? 2 : v == 1 ? 0 : 1);
        m_radios[0]->setText(kWithTab);
        m_radios[1]->setText(kWithoutTab);
        m_radios[2]->setText(kNonRectangular);
        m_radios[2]->setVisible(m_three);
        return true;
    }
    int OnDevSetMessage(unsigned message, int wParam) override {
        const int v = Ctrl().GetTabCropPosition();
        // Radio 1 is "Document without tab", which is stored as 0, so the check and the write
        // below agree.
        if (message == WM_DEVSET_RELOAD && wParam == 0) {
            Check(1);
            Ctrl().SetTabCropPosition(0);
        } else if (message == WM_DEVSET_RELOAD) {
            Check(v == 1 ? 0 : v == 2 ? 2 : 1);
        } else if (v == 0 || v == 1) {
            // The radios other than the value's keep their state here.
            m_radios[v == 1 ? 0 : 1]->setChecked(true);
            m_radios[v == 1 ? 1 : 0]->setChecked(false);
        }
        Refresh();
        return 0;
    }

protected:
    void BuildControls() override { BuildRadios(3); }
    void OnClick(int i) override {
        // Radio index to stored value: a click on radio 0 stores 1, on radio 1 stores 0.
        static const int values[3] = {1, 0, 2};
        Ctrl().SetTabCropPosition(values[i]);
        Check(i);
        Refresh();
    }

private:
    bool m_three = false;
};

// The EX form: radios for 2, 1, 0 top to bottom, notes and the drawing.
class CDspTabCropPositionEX : public TabCropBase {
public:
    // The default arguments describe the plain EX page; the VRS form passes its own dialog id and
    // caption and shares the rest.
    CDspTabCropPositionEX(int dialogId = 214,
                          const char* caption = "Scan Setting for Document with Tab (Automatic Page Size Detection)")
        : TabCropBase(dialogId, caption) {}

    // The lookup tables, in the order value 2, 1, 0; a value of no pair
    // takes the last pair's result.
    struct Pair {
        int value;
        int result;
    };
    // Taking the array by reference fixes its size at three, so the fallback to entry 2 is within
    // bounds. With kRadioTable a stored 7 matches nothing and gives radio 2, "Document without
    // tab".
    static int Lookup(const Pair (&table)[3], int value) {
        for (const Pair& p : table)
            if (p.value == value) return p.result;
        return table[2].result;
    }
    static constexpr Pair kRadioTable[3] = {{2, 0}, {1, 1}, {0, 2}};
    // Gives the index into m_previews, one higher than the radio index for the same value: value 1
    // is radio 1 and drawing 2. OnClick relies on this when it shows drawing i + 1.
    static constexpr Pair kPreviewTable[3] = {{2, 1}, {1, 2}, {0, 3}};
    int PreviewShown() const { return m_previewShown; }

    bool OnInitDialog() override {
        Check(Lookup(kRadioTable, Ctrl().GetTabCropPosition()));
        SetTexts();
        ShowPreview(Lookup(kPreviewTable, Ctrl().GetTabCropPosition()));
        return true;
    }
    int OnDevSetMessage(unsigned message, int wParam) override {
        if (message == WM_DEVSET_RELOAD && wParam == 0) {
            Check(2);
            Ctrl().SetTabCropPosition(0);
        } else {
            Reload();
        }
        Refresh();
        return 0;
    }

protected:
    void BuildControls() override {
        BuildRadios(3);
        // The cast holds because BuildRadios has just installed a QVBoxLayout on this page.
        auto* layout = static_cast<QVBoxLayout*>(this->layout());
        m_note0 = new QLabel(this);
        m_note0->setObjectName("1200");
        m_note1 = new QLabel(this);
        m_note1->setObjectName("1201");
        // The order of the two inserts matters. The first puts its note after radio 0 and moves
        // the others down, so index 3 is then the place right after radio 1, giving radio, note,
        // radio, note, radio.
        layout->insertWidget(1, m_note0);
        layout->insertWidget(3, m_note1);
        m_picture = new QLabel(this);
        m_picture->setObjectName("1250");
        m_picture->setFixedSize(118, 150);
        layout->addWidget(m_picture);
        // The drawings of preview entries 1 to 3 (entry 0 clears the picture).
        m_previews[1] = PreviewBitmap(62287);
        m_previews[2] = PreviewBitmap(62289);
        m_previews[3] = PreviewBitmap(62288);
    }
    void SetTexts() {
        m_radios[0]->setText(kNonRectangular);
        m_radios[1]->setText(kWithTab);
        m_radios[2]->setText(kWithoutTab);
        m_note0->setText("(e.g. clipping of maganize)");
        m_note1->setText("(e.g. document with tab attached at its bottom)");
    }
    // Index 0 and anything outside 1 to 3 clears the picture, so m_previews is read within its
    // bounds. The index is remembered even then, for PreviewShown.
    void ShowPreview(int index) {
        m_previewShown = index;
        if (index <= 0 || index > 3) m_picture->clear();
        else m_picture->setPixmap(m_previews[index]);
    }
    void Reload() {
        const int v = Ctrl().GetTabCropPosition();
        Check(Lookup(kRadioTable, v));
        ShowPreview(Lookup(kPreviewTable, v));
    }
    void OnClick(int i) override {
        static const int values[3] = {2, 1, 0};
        Ctrl().SetTabCropPosition(values[i]);
        Check(i);
        ShowPreview(i + 1);
        Refresh();
    }
    std::string ValueText() override {
        // Turns a value outside 0 to 2 into 0, so the line reads "Document without tab" and agrees
        // with the radio that Lookup picks.
        static const Pair texts[3] = {{2, 2}, {1, 1}, {0, 0}};
        return ValueName(Lookup(texts, Ctrl().GetTabCropPosition()));
    }

    QLabel* m_note0 = nullptr;
    QLabel* m_note1 = nullptr;
    QLabel* m_picture = nullptr;
    QPixmap m_previews[4];
    int m_previewShown = 0;
};

// Two-radio form linked with another page. The partner pointer is not owned and stays null until
// SetRelatedPage is called; clicks work without it.
class CDspTabCropVRS : public TabCropBase, public IRelatedPage {
public:
    CDspTabCropVRS() : TabCropBase(210, "Scan Setting for Document with Tab") {}
    void SetRelatedPage(IRelatedPage* other) override { m_related = other; }
    // Switches the tab crop off (the dark background was chosen).
    int ForceOff() override {
        Ctrl().SetTabCropPosition(0);
        // The partner may call this before the controls are built; the setting is written either
        // way and the radios follow only if they exist. It does not call back to the partner, so
        // it cannot start a loop between the two.
        if (m_radios[0]) Check(1);
        return Refresh();
    }
    bool OnInitDialog() override {
        // Any value but 1 is shown as "Document without tab", a stored 2 included, since this page
        // has no radio for it.
        Check(Ctrl().GetTabCropPosition() == 1 ? 0 : 1);
        m_radios[0]->setText(kWithTab);
        m_radios[1]->setText(kWithoutTab);
        return true;
    }
    int OnDevSetMessage(unsigned message, int wParam) override {
        const int v = Ctrl().GetTabCropPosition();
        if (message == WM_DEVSET_RELOAD && wParam == 0) {
            Check(1);
            Ctrl().SetTabCropPosition(0);
        } else if (v == 0 || v == 1) {
            // Values other than 0 and 1 leave the radios as they are.
            Check(v == 1 ? 0 : 1);
        }
        Refresh();
        return 0;
    }

protected:
    void BuildControls() override { BuildRadios(2); }
    void OnClick(int i) override {
        Ctrl().SetTabCropPosition(i == 0 ? 1 : 0);
        Check(i);
        Refresh();
        // Done last, when this page's own value is stored and its line refreshed. Choosing
        // "Document without tab" leaves the partner alone.
        if (i == 0 && m_related) m_related->ForceOff();
    }
    std::string ValueText() override {
        const int v = Ctrl().GetTabCropPosition();
        // A stored 2 gives an empty text, although ValueName has a name for it, because this page
        // does not offer that choice.
        return v == 0 || v == 1 ? ValueName(v) : "";
    }

private:
    IRelatedPage* m_related = nullptr;
};

// EX page with the partner link added. It takes over the layout, the drawings and the click
// handling of the EX form and replaces its start-up, message handling and value text.
class CDspTabCropVRSEX : public CDspTabCropPositionEX, public IRelatedPage {
public:
    CDspTabCropVRSEX() : CDspTabCropPositionEX(215, "Scan Setting for Document with Tab") {}
    void SetRelatedPage(IRelatedPage* other) override { m_related = other; }
    int ForceOff() override {
        Ctrl().SetTabCropPosition(0);
        if (m_radios[0]) {
            Check(2);
            ShowPreview(3);
        }
        return Refresh();
    }
    bool OnInitDialog() override {
        // The non-rectangular choice stays visible but cannot be picked here, and its note is
        // greyed along with it.
        m_radios[0]->setEnabled(false);
        m_note0->setEnabled(false);
        const int v = Ctrl().GetTabCropPosition();
        if (v == 1) {
            Check(1);
            ShowPreview(2);
        } else {
            Check(2);
            // A stored 2 is shown like 0, as its radio is disabled. A value outside 0 to 2 also
            // checks radio 2 but clears the picture.
            ShowPreview(v == 0 || v == 2 ? 3 : 0);
        }
        SetTexts();
        return true;
    }
    int OnDevSetMessage(unsigned message, int wParam) override {
        if (message == WM_DEVSET_RELOAD && wParam == 0) {
            Check(2);
            Ctrl().SetTabCropPosition(0);
        } else {
            const int v = Ctrl().GetTabCropPosition();
            // The arithmetic stands in for the two tables: value 1 gives radio 1 and drawing 2,
            // value 0 gives radio 2 and drawing 3. Outside this range the page is left unchanged,
            // as 2 - v would not be a valid radio index.
            if (v >= 0 && v <= 2) {
                Check(2 - v);
                ShowPreview(3 - v);
            }
        }
        Refresh();
        return 0;
    }

protected:
    void OnClick(int i) override {
        // The base click handler stores the value and updates the page first; the partner is then
        // switched off for any choice except radio 2, "Document without tab".
        CDspTabCropPositionEX::OnClick(i);
        if (i < 2 && m_related) m_related->ForceOff();
    }
    // Skips the fallback of the EX form, so a value outside 0 to 2 gives an empty text.
    std::string ValueText() override { return ValueName(Ctrl().GetTabCropPosition()); }

private:
    IRelatedPage* m_related = nullptr;
};

}  // namespace tab_crop_pages

// The caller owns the returned page; an item that is not one of the four gives null. The VRS pages
// come back unlinked and need LinkRelatedPages.
std::unique_ptr<CDevSetPage> MakeTabCropPage(int item) {
    namespace t = tab_crop_pages;
    switch (item) {
    case kItemTabCropPosition: return std::make_unique<t::CDspTabCropPosition>();
    case kItemTabCropPositionEX: return std::make_unique<t::CDspTabCropPositionEX>();
    case kItemTabCropVRS: return std::make_unique<t::CDspTabCropVRS>();
    case kItemTabCropVRSEX: return std::make_unique<t::CDspTabCropVRSEX>();
    default: return nullptr;
    }
}

// Connects the dark-background page with the VRS page that suits the model and returns 1, or
// returns 0 with nothing linked. The links are plain pointers in both directions, so neither page
// may be used after the other is gone.
int LinkRelatedPages(CDevSetPage* tabCropVrs, CDevSetPage* tabCropVrsEx, CDevSetPage* denseBackground,
                     const char* productName) {
    // The cast gives null for a null page as well as for one that does not implement IRelatedPage,
    // so both cases leave by the same return.
    auto* dense = dynamic_cast<IRelatedPage*>(denseBackground);
    if (!dense || !productName) return 0;
    const std::string p = productName;
    // Compares just the beginning, so a longer name with a model suffix still matches; a name
    // shorter than the prefix does not.
    auto begins = [&p](const char* prefix) { return p.compare(0, std::strlen(prefix), prefix) == 0; };
    IRelatedPage* tab = nullptr;
    // The name decides first: if it matches but tabCropVrs is null, the result is 0 and the EX
    // page is not tried instead.
    if (begins(model::Xantu) || begins(model::Rasko) || begins(model::Vemor)) tab = dynamic_cast<IRelatedPage*>(tabCropVrs);
    else if (IsJorvaGroupDevice()) tab = dynamic_cast<IRelatedPage*>(tabCropVrsEx);
    if (!tab) return 0;
    // Reached when both ends are known, so a link is never set on one side alone.
    tab->SetRelatedPage(dense);
    dense->SetRelatedPage(tab);
    return 1;
}
