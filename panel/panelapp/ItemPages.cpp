// The setting-item pages with controls of their own.
#include "panel/panelapp/ItemPages.h"

#include "panel/panelapp/DevSetCtrl.h"
#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/ModelNames.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstdio>

// Lets the user edit the page-edge filler, dark-background scan, multifeed, dropout colour and
// imprinter counter settings, on pages made by MakeItemPage. BuildControls creates the widgets and
// connects their handlers, so it has to run before OnInitDialog, which fills them from the shared
// settings object. A handler writes the user's change to that object at once and calls UpdateLine,
// while ValueText builds its text from the stored value. Apart from the counter pages,
// WM_DEVSET_RELOAD with wParam 0 restores defaults, and other reloads show the stored values
// again.
class CUpDownEdit : public QSpinBox {
public:
    CUpDownEdit(QWidget* parent, int editId, int upDownId) : QSpinBox(parent) {
        setObjectName(QString::number(upDownId));
        lineEdit()->setObjectName(QString::number(editId));
        // With typing off, the value moves by steps inside the range. The multifeed page relies on
        // this: from 10 in steps of 5 it can reach 10, 15 and 20 and nothing between.
        lineEdit()->setReadOnly(true);
        setWrapping(false);
    }
};

namespace {

CDevSetCtrl& ItemCtrl() { return TheDevSetCtrl(); }

// The page-edge pictures: the outline of a page with its four margin lines,
// one of them marked.
QPixmap ItemEdgePicture(int marked) {
    // Right, at x = 68, stands before left, at x = 28, to match the row order top, bottom, right,
    // left. EdgeMarginPicture marks lines[marked - 1], so 3 marks the right line and 0 none.
    const QLine lines[4] = {QLine(16, 24, 80, 24), QLine(16, 96, 80, 96), QLine(68, 12, 68, 108),
                            QLine(28, 12, 28, 108)};
    return EdgeMarginPicture(lines, marked, Qt::red);
}

// Icons beside the density slider: a page on a dark ground of three shades.
QPixmap ItemDensityIcon(int shade) {
    QPixmap pm(32, 32);
    pm.fill(QColor(shade, shade, shade));
    QPainter p(&pm);
    p.fillRect(8, 6, 16, 20, Qt::white);
    return pm;
}

}  // namespace

// ---- Page-edge filler ----

CDspDelFrame::CDspDelFrame(bool adf)
    : CDevSetPage(adf ? 163 : 164, adf ? "Page Edge Filler (ADF)" : "Page Edge Filler (FB)", adf ? 403 : 404,
                  adf ? "Page Edge Filler (ADF)" : "Page Edge Filler (FB)", true),
      m_adf(adf) {}

void CDspDelFrame::BuildControls() {
    m_picture = BuildEdgeMarginControls(this, m_label, m_updown, m_unit, [this](int e) { OnEditChange(e); });
}

QSpinBox* CDspDelFrame::UpDown(int edge) const { return m_updown[edge]; }

// Both calls take four values in the order top, bottom, right, left. ADF and FB margins are stored
// apart, and m_adf picks which of them this page edits.
void CDspDelFrame::Get(int* v) { m_adf ? ItemCtrl().GetDelFrameADF(v) : ItemCtrl().GetDelFrameFB(v); }
void CDspDelFrame::Set(const int* v) { m_adf ? ItemCtrl().SetDelFrameADF(v) : ItemCtrl().SetDelFrameFB(v); }

// Inverse of SetPositions. The bottom edge of the ADF page may be negative, so its low 16 bits are
// read as signed: -3 gives 65533 and then -3 again. The 0x7FFF mask used for the other edges would
// turn it into 32765.
void CDspDelFrame::ReadPositions(int* v) const {
    for (int e = 0; e < 4; ++e) {
        const int raw = m_updown[e]->value() & 0xFFFF;
        v[e] = e == kBottom && m_adf ? static_cast<int16_t>(raw) : raw & 0x7FFF;
    }
}

// Takes the low 16 bits as signed, so a stored 65533 sets -3. Each setValue that changes a control
// emits valueChanged and so reaches OnEditChange; callers set m_bUpdating when the loaded values
// must not be stored again.
void CDspDelFrame::SetPositions(const int* v) {
    for (int e = 0; e < 4; ++e) m_updown[e]->setValue(static_cast<int16_t>(v[e] & 0xFFFF));
}

void CDspDelFrame::ShowPicture(int picture) {
    m_shown = picture;
    m_picture->setPixmap(ItemEdgePicture(picture));
}

bool CDspDelFrame::OnInitDialog() {
    for (int e = 0; e < 4; ++e) m_updown[e]->setRange(0, 15);
    // The ranges must be set before the positions, because QSpinBox clamps to its range: a stored
    // bottom of -3 would end up as 0 if this came later.
    if (m_adf) m_updown[kBottom]->setRange(-7, 7);
    int v[4] = {};
    Get(v);
    // Otherwise the first changed control would store its new value together with edges that have
    // not been loaded yet.
    m_bUpdating = true;
    SetPositions(v);
    m_bUpdating = false;
    static constexpr const char* kNames[4] = {"Top", "Bottom", "Right", "Left"};
    for (int e = 0; e < 4; ++e) {
        m_label[e]->setText(kNames[e]);
        m_unit[e]->setText("mm");
    }
    ShowPicture(kBase);
    return true;
}

void CDspDelFrame::OnEditChange(int edge) {
    if (!IsCreated() && !m_picture) return;
    ShowPicture(kTopMarked + edge);
    if (m_bUpdating) return;
    int v[4];
    ReadPositions(v);
    Set(v);
    UpdateLine();
}

std::string CDspDelFrame::ValueText() {
    int v[4] = {};
    Get(v);
    char text[64];
    std::snprintf(text, sizeof text, "T:%d  B:%d  R:%d  L:%d mm", v[0], v[1], v[2], v[3]);
    return text;
}

int CDspDelFrame::OnDevSetMessage(unsigned message, int wParam) {
    int v[4] = {};
    if (message == WM_DEVSET_RELOAD && wParam == 0) {
        // Stored explicitly, since controls already at 0 send no signal and would leave the
        // setting untouched.
        Set(v);
        SetPositions(v);
        ShowPicture(kBase);
    } else if (message == WM_DEVSET_RELOAD) {
        Get(v);
        // Not guarded: each changed control stores all four again. The last store still equals v,
        // because v was read before the first change.
        SetPositions(v);
    } else if (message == WM_DEVSET_RELOAD_ALT) {
        Get(v);
        // This reload does not write back, and it ends on the unmarked page, unlike the plain
        // reload, which leaves the last changed edge marked.
        m_bUpdating = true;
        SetPositions(v);
        m_bUpdating = false;
        ShowPicture(kBase);
    } else {
        return 0;
    }
    Refresh();
    return 0;
}

// ---- Dark-background scan ----

namespace {
const char* const kItemLevelTexts[8] = {"", "1", "2", "3", "4", "5", "6", "7"};
// Level 0 and levels outside the table give an empty text, so an unexpected stored level is not
// used as an index past the end.
const char* ItemLevelText(int level) { return level >= 0 && level < 8 ? kItemLevelTexts[level] : ""; }
}  // namespace

CDspDenseBackground::CDspDenseBackground()
    : COnOffLevelPage(211, "Scan Setting for Document in Dark Background Color", 442,
                      "Scan Setting for Document in Dark Background Color", true) {}

void CDspDenseBackground::BuildControls() {
    auto* grid = new QGridLayout(this);
    AddOnOffRadios(grid, 4, [this] { OnDisable(); }, [this] { OnEnable(); });
    m_density = new QLabel(this);
    m_density->setObjectName("1243");
    grid->addWidget(m_density, 2, 0, 1, 4);
    static constexpr int kIcons[3] = {311, 313, 315};
    static constexpr int kShades[3] = {160, 96, 32};
    for (int i = 0; i < 3; ++i) {
        m_icon[i] = new QLabel(this);
        m_icon[i]->setObjectName(QString::number(kIcons[i]));
        m_icon[i]->setPixmap(ItemDensityIcon(kShades[i]));
        grid->addWidget(m_icon[i], 3, i == 0 ? 0 : i == 1 ? 2 : 3, Qt::AlignCenter);
    }
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName("1242");
    m_slider->setTickPosition(QSlider::TicksBelow);
    grid->addWidget(m_slider, 4, 0, 1, 4);
    m_levelText = new QLineEdit(this);
    m_levelText->setObjectName("1246");
    m_levelText->setReadOnly(true);
    m_levelText->setAlignment(Qt::AlignCenter);
    m_levelText->hide();
    grid->addWidget(m_levelText, 5, 1, 1, 2);
    grid->setRowStretch(6, 1);
    connect(m_slider, &QSlider::valueChanged, this, [this] {
        if (IsCreated()) OnSlider();
    });
}

// The slider has to be among these widgets, because LevelControlsShown judges by it alone.
void CDspDenseBackground::ShowLevelControls(bool on) {
    for (QWidget* w : {static_cast<QWidget*>(m_slider), static_cast<QWidget*>(m_density),
                       static_cast<QWidget*>(m_levelText), static_cast<QWidget*>(m_icon[0]),
                       static_cast<QWidget*>(m_icon[1]), static_cast<QWidget*>(m_icon[2])})
        w->setVisible(on);
}

bool CDspDenseBackground::OnInitDialog() {
    // A new slider stands at 0, so setRange(1, 5) moves it to 1. With signals on, OnSlider could
    // store that 1 over the saved level before the next line reads it. As OnSlider does not run,
    // the level text is set by hand below.
    const QSignalBlocker block(m_slider);
    m_slider->setRange(1, 5);
    m_slider->setValue(ItemCtrl().GetDenseBackgroundLevel());
    m_density->setText("Density of background color");
    m_levelText->setText(ItemLevelText(ItemCtrl().GetDenseBackgroundLevel()));
    m_radio[0]->setText("Disable");
    m_radio[1]->setText("Enable");
    const bool on = ItemCtrl().GetDenseBackgroundEnabled() == 1;
    CheckOn(on);
    ShowLevelControls(on);
    return true;
}

// The stored level is kept, and the slider keeps its position while hidden, so enabling again
// brings back the same level.
void CDspDenseBackground::OnDisable() {
    ItemCtrl().SetDenseBackgroundEnabled(0);
    ShowLevelControls(false);
    UpdateLine();
}

void CDspDenseBackground::OnEnable() {
    // The level goes first, so the setting is not switched on with a level other than the one on
    // the slider.
    ItemCtrl().SetDenseBackgroundLevel(m_slider->value() & 0xFFFF);
    ItemCtrl().SetDenseBackgroundEnabled(1);
    for (QWidget* w : {static_cast<QWidget*>(m_slider), static_cast<QWidget*>(m_density),
                       static_cast<QWidget*>(m_levelText)})
        w->setEnabled(true);
    ShowLevelControls(true);
    UpdateLine();
    // On the Vemor both settings may be on together.
    if (!RztDeviceGroup().IsVemor() && m_pRelatedPage) m_pRelatedPage->ForceOff();
}

void CDspDenseBackground::OnSlider() {
    const int position = m_slider->value() & 0xFFFF;
    m_levelText->setText(ItemLevelText(position));
    ItemCtrl().SetDenseBackgroundLevel(position);
    UpdateLine();
}

// Switches this setting off on behalf of the related page. CheckOn does not emit clicked, so
// OnDisable does not run, and the storing and hiding are done here. m_pRelatedPage is not called,
// so two such pages cannot keep switching each other.
int CDspDenseBackground::ForceOff() {
    ItemCtrl().SetDenseBackgroundEnabled(0);
    CheckOn(false);
    ShowLevelControls(false);
    Refresh();
    return 0;
}

std::string CDspDenseBackground::ValueText() {
    if (ItemCtrl().GetDenseBackgroundEnabled() == 1) return ItemLevelText(ItemCtrl().GetDenseBackgroundLevel());
    return "Disable";
}

int CDspDenseBackground::OnDevSetMessage(unsigned message, int wParam) {
    if (message != WM_DEVSET_RELOAD && message != WM_DEVSET_RELOAD_ALT) return 0;
    // Moving the slider below would otherwise run OnSlider and store again; with its signals
    // blocked the text has to be set beside each setValue.
    const QSignalBlocker block(m_slider);
    if (message == WM_DEVSET_RELOAD && wParam == 0) {
        ItemCtrl().SetDenseBackgroundEnabled(0);
        ItemCtrl().SetDenseBackgroundLevel(kDefaultLevel);
        CheckOn(false);
        ShowLevelControls(false);
        m_slider->setValue(kDefaultLevel);
        m_levelText->setText(ItemLevelText(kDefaultLevel));
    } else {
        const int level = ItemCtrl().GetDenseBackgroundLevel();
        m_slider->setValue(level);
        m_levelText->setText(ItemLevelText(level));
        const bool on = ItemCtrl().GetDenseBackgroundEnabled() == 1;
        CheckOn(on);
        ShowLevelControls(on);
    }
    Refresh();
    return 0;
}

// ---- Multifeed ----

CDspDoubleFeed::CDspDoubleFeed() : CDevSetPage(162, "Multifeed", 401, "Multifeed", true) {}

namespace {
// The radio number is the stored method: 0 none, 1 overlap, 2 length, 3 both, so the buttons and
// these texts must keep the same order.
const char* const kItemMethodTexts[4] = {"None", "Check Overlapping(Ultrasonic)", "Check Length",
                                         "Check Overlapping and Length"};
const char* const kItemLengthTexts[3] = {"10mm (0.4inch)", "15mm (0.6inch)", "20mm (0.8inch)"};
}  // namespace

void CDspDoubleFeed::BuildControls() {
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < 4; ++i) {
        m_radio[i] = new QRadioButton(this);
        m_radio[i]->setObjectName(QString::number(1066 + i));
        grid->addWidget(m_radio[i], i, 0, 1, 3);
        connect(m_radio[i], &QRadioButton::clicked, this, [this, i] { OnRadio(i); });
    }
    m_lengthLabel = new QLabel(this);
    m_lengthLabel->setObjectName("1103");
    m_updown = new CUpDownEdit(this, 1076, 1094);
    m_updown->setSingleStep(5);  // one click moves the length by 5 mm
    m_mm = new QLabel("mm", this);
    m_mm->setObjectName("1082");
    grid->addWidget(m_lengthLabel, 4, 0);
    grid->addWidget(m_updown, 4, 1);
    grid->addWidget(m_mm, 4, 2);
    grid->setRowStretch(5, 1);
    connect(m_updown, &QSpinBox::valueChanged, this, [this] { OnLengthChange(); });
}

QSpinBox* CDspDoubleFeed::Length() const { return m_updown; }

void CDspDoubleFeed::CheckMethod(int method) {
    if (method >= 0 && method <= 3) CheckItemRadio(m_radio, 4, method);
}

// Mode 0 is 10 mm, 1 is 15 mm and 2 is 20 mm: mode 1 gives 10 + 5 * 1 = 15. Another mode leaves
// the control alone. OnLengthChange is the inverse.
void CDspDoubleFeed::SetLengthPosition(int length) {
    if (length >= 0 && length <= 2) m_updown->setValue(10 + 5 * length);
}

bool CDspDoubleFeed::OnInitDialog() {
    // setRange(10, 20) lifts a new control from 0 to 10 and emits valueChanged. With m_ready true,
    // OnLengthChange would store mode 0 before the saved mode is read.
    m_ready = false;
    m_updown->setRange(10, 20);
    CheckMethod(ItemCtrl().GetDoubleFeed());
    SetLengthPosition(ItemCtrl().GetDoubleFeedMode());
    for (int i = 0; i < 4; ++i) m_radio[i]->setText(kItemMethodTexts[i]);
    m_lengthLabel->setText("Length");
    m_ready = true;
    return true;
}

void CDspDoubleFeed::OnRadio(int i) {
    ItemCtrl().SetDoubleFeed(i);
    UpdateLine();
}

void CDspDoubleFeed::OnLengthChange() {
    if (!m_ready) return;
    switch (m_updown->value() & 0x7FFF) {
    case 10: ItemCtrl().SetDoubleFeedMode(0); break;
    case 15: ItemCtrl().SetDoubleFeedMode(1); break;
    case 20: ItemCtrl().SetDoubleFeedMode(2); break;
    default: break;
    }
    UpdateLine();
}

std::string CDspDoubleFeed::ValueText() {
    const int method = ItemCtrl().GetDoubleFeed();
    const int length = ItemCtrl().GetDoubleFeedMode();
    std::string text = method >= 0 && method <= 3 ? kItemMethodTexts[method] : "";
    text += ' ';
    // The length is added for the two methods that check it: method 2 with mode 1 gives Check
    // Length 15mm (0.6inch). The other methods end in the space added above.
    if ((method == 2 || method == 3) && length >= 0 && length <= 2) text += kItemLengthTexts[length];
    return text;
}

int CDspDoubleFeed::OnDevSetMessage(unsigned message, int wParam) {
    if (message == WM_DEVSET_RELOAD && wParam == 0) {
        const RztDeviceGroup g;
        const int method = g.IsGalet() || g.IsDulvaZGroup() || g.IsTamorGroup() || g.IsEntryGroup() ? 0 : 1;
        ItemCtrl().SetDoubleFeed(method);
        ItemCtrl().SetDoubleFeedMode(0);
        CheckMethod(method);
        // Mode 0 has already been stored, so the control goes to its matching 10 mm without a
        // second store through OnLengthChange.
        const QSignalBlocker block(m_updown);
        m_updown->setValue(10);
    } else if (message == WM_DEVSET_RELOAD || message == WM_DEVSET_RELOAD_ALT) {
        CheckMethod(ItemCtrl().GetDoubleFeed());
        SetLengthPosition(ItemCtrl().GetDoubleFeedMode());
    } else {
        return 0;
    }
    Refresh();
    return 0;
}

// ---- Dropout colour ----

CDspDropoutColor::CDspDropoutColor() : CDevSetPage(171, "Dropout color", 406, "Dropout color", true) {}

namespace {
// Radio 1066 red, 1067 green, 1068 blue, 1069 white or none.
constexpr int kItemDropoutValues[3] = {2, 0, 1};
// Kind 0 stores 3, shown as White; other kinds store 4, shown as None. OnInitDialog labels the
// fourth radio by the same test.
int ItemFourthDropout() { return ItemCtrl().GetDropoutColorKind() == 0 ? 3 : 4; }
}  // namespace

void CDspDropoutColor::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < 4; ++i) {
        m_radio[i] = new QRadioButton(this);
        m_radio[i]->setObjectName(QString::number(1066 + i));
        layout->addWidget(m_radio[i]);
        connect(m_radio[i], &QRadioButton::clicked, this, [this, i] { OnRadio(i); });
    }
    layout->addStretch();
}

// The radio of a stored value: 0 green, 1 blue, 2 red, 3 and 4 the fourth.
void CDspDropoutColor::CheckValue(int v, int fallback) {
    int button = fallback;
    switch (v) {
    case 0: button = 1; break;
    case 1: button = 2; break;
    case 2: button = 0; break;
    case 3:
    case 4: button = 3; break;
    default: break;
    }
    // A fallback of -1 leaves the radios untouched for an unknown value; OnInitDialog passes 1,
    // which checks green.
    if (button >= 0) CheckItemRadio(m_radio, 4, button);
}

bool CDspDropoutColor::OnInitDialog() {
    CheckValue(ItemCtrl().GetDropoutColor(), 1);
    m_radio[0]->setText("Red");
    m_radio[1]->setText("Green");
    m_radio[2]->setText("Blue");
    m_radio[3]->setText(ItemCtrl().GetDropoutColorKind() == 0 ? "White" : "None");
    return true;
}

void CDspDropoutColor::OnRadio(int i) {
    ItemCtrl().SetDropoutColor(i < 3 ? kItemDropoutValues[i] : ItemFourthDropout());
    UpdateLine();
}

std::string CDspDropoutColor::ValueText() {
    static constexpr const char* kTexts[5] = {"Green", "Blue", "Red", "White", "None"};
    const int v = ItemCtrl().GetDropoutColor();
    return v >= 0 && v <= 4 ? kTexts[v] : "";
}

int CDspDropoutColor::OnDevSetMessage(unsigned message, int wParam) {
    if (message == WM_DEVSET_RELOAD && wParam == 0) {
        ItemCtrl().SetDropoutColor(0);
        CheckItemRadio(m_radio, 4, 1);
    } else if (message == WM_DEVSET_RELOAD) {
        CheckValue(ItemCtrl().GetDropoutColor(), -1);
    } else if (message == WM_DEVSET_RELOAD_ALT) {
        CheckValue(ItemCtrl().GetDropoutColor(), 1);
    } else {
        return 0;
    }
    Refresh();
    return 0;
}

// ---- Imprinter counter ----

namespace {
struct ItemCounterPage {
    int dialog;
    const char* caption;
    int item;
    const char* line;
    bool registered;
};
// Indexed by Kind, so the rows must follow its values: digits, initial value, empty reset.
constexpr ItemCounterPage kItemCounterPages[3] = {
    {166, "Digit number of the counter", 411, " -Digit number of the counter", false},
    {167, "Inital value of the counter", 412, " -Inital value of the counter", true},
    {168, "Reset the counter when ADF Empty", 413, " -Reset the counter when ADF Empty", true},
};

// At most the first 9 characters as a decimal number; no digits read as 0.
long ItemLeadingNumber(const std::string& text) {
    // Nine characters hold at most 999999999, which fits a 32-bit long, so the loop cannot
    // overflow. A sign uses up one of them: 12ab gives 12 and -5 gives -5.
    const std::string head = text.substr(0, 9);
    size_t i = 0;
    bool negative = false;
    if (i < head.size() && (head[i] == '-' || head[i] == '+')) negative = head[i++] == '-';
    long v = 0;
    for (; i < head.size() && head[i] >= '0' && head[i] <= '9'; ++i) v = v * 10 + (head[i] - '0');
    return negative ? -v : v;
}
}  // namespace

CDspEndorserCounter::CDspEndorserCounter(Kind kind)
    : CDevSetPage(kItemCounterPages[kind].dialog, kItemCounterPages[kind].caption, kItemCounterPages[kind].item,
                  kItemCounterPages[kind].line, kItemCounterPages[kind].registered),
      m_kind(kind) {}

void CDspEndorserCounter::BuildControls() {
    auto* grid = new QGridLayout(this);
    static constexpr int kLabels[3] = {1083, 1085, 1086};
    for (int i = 0; i < 3; ++i) {
        m_label[i] = new QLabel(this);
        m_label[i]->setObjectName(QString::number(kLabels[i]));
        grid->addWidget(m_label[i], i, 0);
    }
    m_counter = new QLineEdit(this);
    m_counter->setObjectName("1072");
    m_counter->setReadOnly(true);
    m_reset = new QPushButton(this);
    m_reset->setObjectName("1056");
    m_digits = new QComboBox(this);
    m_digits->setObjectName("1100");
    m_emptyReset = new QComboBox(this);
    m_emptyReset->setObjectName("1101");
    grid->addWidget(m_counter, 0, 1);
    grid->addWidget(m_reset, 0, 2);
    grid->addWidget(m_digits, 1, 1);
    grid->addWidget(m_emptyReset, 2, 1);
    grid->setRowStretch(3, 1);
    connect(m_counter, &QLineEdit::textChanged, this, [this] { OnCounterEdited(); });
    connect(m_reset, &QPushButton::clicked, this, [this] { OnReset(); });
    // The activated signal is sent when the user picks an entry, not by setCurrentIndex, so
    // filling the lists in OnInitDialog stores nothing.
    connect(m_digits, &QComboBox::activated, this, [this](int i) { OnDigitSelected(i); });
    connect(m_emptyReset, &QComboBox::activated, this, [this](int i) { OnEmptyResetSelected(i); });
}

bool CDspEndorserCounter::OnInitDialog() {
    // setText below emits textChanged; while this is false OnCounterEdited ignores it and the
    // stored counter is not rewritten.
    m_ready = false;
    for (QWidget* w : {static_cast<QWidget*>(m_label[0]), static_cast<QWidget*>(m_counter),
                       static_cast<QWidget*>(m_reset), static_cast<QWidget*>(m_label[1]),
                       static_cast<QWidget*>(m_digits), static_cast<QWidget*>(m_label[2]),
                       static_cast<QWidget*>(m_emptyReset)})
        w->show();
    m_counter->setEnabled(true);
    m_digits->setEnabled(true);
    m_emptyReset->setEnabled(true);
    m_reset->setEnabled(ItemCtrl().IsEndorserCounterEdited() == 0);
    m_counter->setReadOnly(false);
    m_digits->clear();
    m_digits->addItems({"8 digits", "5 digits"});
    m_emptyReset->clear();
    m_emptyReset->addItems({"Yes", "No"});
    m_digits->setCurrentIndex(ItemCtrl().GetEndorserDigitMode() == 1 ? 0 : 1);
    m_emptyReset->setCurrentIndex(ItemCtrl().GetEndorserEmptyReset() == 1 ? 0 : 1);
    m_counter->setText(QString::number(ItemCtrl().GetEndorserInitialCounter()));
    m_label[0]->setText(" -Inital value of the counter");
    m_reset->setText("Res&et");
    m_label[1]->setText(" -Digit number of the counter");
    m_label[2]->setText(" -Reset the counter when ADF Empty");
    m_ready = true;
    return true;
}

// The limit follows the digit mode, 16777215 for 8 digits and 99999 for 5. Empty text or a lone
// sign counts as 0 and is stored without changing the text.
void CDspEndorserCounter::OnCounterEdited() {
    if (!m_ready) return;
    const long typed = ItemLeadingNumber(m_counter->text().toStdString());
    const long top = ItemCtrl().GetEndorserDigitMode() == 1 ? 16777215 : 99999;
    const long capped = typed < 0 ? 0 : typed > top ? top : typed;
    // In 5-digit mode 123456 is replaced by 99999; the nested call stores it, so this one returns.
    if (capped != typed) {
        m_counter->setText(QString::number(capped));  // runs this handler again with the capped number
        return;
    }
    ItemCtrl().SetEndorserInitialCounter(static_cast<int>(capped));
    UpdateLine();
}

void CDspEndorserCounter::OnReset() {
    ItemCtrl().MarkEndorserCounterEdited();
    m_reset->setEnabled(false);
    UpdateLine();
}

void CDspEndorserCounter::OnDigitSelected(int index) {
    // Entry 0, 8 digits, is mode 1 and entry 1, 5 digits, is mode 0, the mapping OnInitDialog
    // reads back.
    ItemCtrl().SetEndorserDigitMode(index == 0 ? 1 : 0);
    UpdateLine();
}

void CDspEndorserCounter::OnEmptyResetSelected(int index) {
    // No is stored as 2, not 0; ValueText shows an empty text for values other than 1 and 2.
    ItemCtrl().SetEndorserEmptyReset(index == 0 ? 1 : 2);
    UpdateLine();
}

std::string CDspEndorserCounter::ValueText() {
    switch (m_kind) {
    case kDigit: return ItemCtrl().GetEndorserDigitMode() == 1 ? "8 digits" : "5 digits";
    case kInitial: return std::to_string(ItemCtrl().GetEndorserInitialCounter());
    default: {
        const int v = ItemCtrl().GetEndorserEmptyReset();
        return v == 1 ? "Yes" : v == 2 ? "No" : "";
    }
    }
}

int CDspEndorserCounter::OnDevSetMessage(unsigned message, int) {
    if (message != WM_DEVSET_RELOAD) return 0;
    Refresh();
    return 0;
}

// One class serves both filler items, told apart by the adf flag, and one class serves the three
// counter items, told apart by Kind. Items without a case here give null.
std::unique_ptr<CDevSetPage> MakeItemPage(int item) {
    switch (item) {
    case kItemDelFrameADF: return std::make_unique<CDspDelFrame>(true);
    case kItemDelFrameFB: return std::make_unique<CDspDelFrame>(false);
    case kItemDenseBackground: return std::make_unique<CDspDenseBackground>();
    case kItemDoubleFeed: return std::make_unique<CDspDoubleFeed>();
    case kItemDropoutColor: return std::make_unique<CDspDropoutColor>();
    case kItemEndorserDigit: return std::make_unique<CDspEndorserCounter>(CDspEndorserCounter::kDigit);
    case kItemEndorserInitial: return std::make_unique<CDspEndorserCounter>(CDspEndorserCounter::kInitial);
    case kItemEndorserEmptyReset: return std::make_unique<CDspEndorserCounter>(CDspEndorserCounter::kEmptyReset);
    default: return nullptr;
    }
}
