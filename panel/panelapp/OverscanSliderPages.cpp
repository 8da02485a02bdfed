// The overscan control page and the slider pages of the sheet interval and
// the over/undercrop length.
#include "panel/panelapp/OverscanSliderPages.h"

#include "panel/panelapp/DevSetCtrl.h"
#include "panel/panelapp/DeviceIdentity.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

namespace {

// The pages below keep no copy of a setting: each reads and writes through this one object, so
// every change reaches it at once.
CDevSetCtrl& OverscanCtrl() { return TheDevSetCtrl(); }

// "1" to "3" for the frame levels, no text for 0 (or any other value).
std::string OverscanLevelText(int level) { return level >= 1 && level <= 3 ? std::to_string(level) : ""; }

// "1" to "4" for the interval positions, no text for any other.
std::string OverscanPlusText(int position) { return position >= 1 && position <= 4 ? std::to_string(position) : ""; }

// The range is not set here. Until SetOverscanSliderRange runs in a page's OnInitDialog, the
// slider has Qt's default range.
QSlider* MakeOverscanSlider(QWidget* parent) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName("1242");
    s->setTickPosition(QSlider::TicksBelow);
    s->setTickInterval(1);
    s->setSingleStep(1);
    return s;
}

// The slider's positions lo..hi with the page size a trackbar takes by
// default, a fifth of the range (at least one step), so that a click beside
// the thumb moves one step rather than to the end.
void SetOverscanSliderRange(QSlider* s, int lo, int hi) {
    // setRange moves a value lying outside the new range, which would emit valueChanged and could
    // let the page's handler write that value to the settings.
    const QSignalBlocker block(s);
    s->setRange(lo, hi);
    // The integer division gives 0 for 1..3 and 1..4, which max raises to 1. 1..7 gives 1, and
    // 1..11 gives 2.
    s->setPageStep(std::max(1, (hi - lo) / 5));
}

// Read-only because the text is always derived from a position; the slider is the only input.
QLineEdit* MakeOverscanStepBox(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName("1246");
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignCenter);
    e->setMaximumWidth(64);
    return e;
}

QLabel* MakeOverscanLabel(QWidget* parent, int id) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::number(id));
    return l;
}

// The over/undercrop illustrations: the detected paper edge (dashed) and
// the crop frame beyond it (sign > 0), on it (0) or inside it (sign < 0).
QPixmap OverUnderCropPicture(int sign) {
    QPixmap pm(112, 136);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Leaves 24 pixels free on each side of the 112 by 136 picture, enough for a frame drawn 10
    // pixels outside the paper.
    const QRect paper(24, 24, 64, 88);
    p.fillRect(paper, QColor(236, 236, 236));
    p.setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
    p.drawRect(paper);
    // A positive d makes adjusted() grow the rectangle on all four sides and a negative one
    // shrinks it: the 64 by 88 paper gives a frame of 84 by 108 or of 44 by 68.
    const int d = sign > 0 ? 10 : sign < 0 ? -10 : 0;
    p.setPen(QPen(sign == 0 ? Qt::darkGreen : sign > 0 ? Qt::blue : Qt::red, 2));
    p.drawRect(paper.adjusted(-d, -d, d, d));
    // Arrows from the edge to the frame.
    if (d != 0) {
        const int y = paper.center().y();
        // The sign of d also turns the lines: with 10 they run outwards from the paper edge, with
        // -10 inwards.
        p.drawLine(paper.left(), y, paper.left() - d, y);
        p.drawLine(paper.right(), y, paper.right() + d, y);
    }
    return pm;
}

}  // namespace

// ---- Overscan control ----

CDspOverscanControl::CDspOverscanControl() : COnOffLevelPage(227, "Overscan Control", 451, "Overscan Control", true) {}

// Creates the controls without captions, range or value. Those depend on the device family and are
// filled in by OnInitDialog.
void CDspOverscanControl::BuildControls() {
    auto* grid = new QGridLayout(this);
    AddOnOffRadios(grid, 3, [this] { OnNormal(); }, [this] { OnOn(); });
    m_caption = MakeOverscanLabel(this, 1200);
    grid->addWidget(m_caption, 2, 0, 1, 3);
    m_thin = MakeOverscanLabel(this, 1243);
    m_slider = MakeOverscanSlider(this);
    m_thick = MakeOverscanLabel(this, 1244);
    grid->addWidget(m_thin, 3, 0);
    grid->addWidget(m_slider, 3, 1);
    grid->addWidget(m_thick, 3, 2);
    m_default = MakeOverscanLabel(this, 1245);
    grid->addWidget(m_default, 4, 1, Qt::AlignLeft);
    m_levelText = MakeOverscanStepBox(this);
    m_levelText->hide();
    grid->addWidget(m_levelText, 5, 1, Qt::AlignCenter);
    grid->setRowStretch(6, 1);
    // The IsCreated test keeps value changes made before the page is created from being written to
    // the settings as if the user had moved the slider.
    connect(m_slider, &QSlider::valueChanged, this, [this] {
        if (IsCreated()) OnSlider();
    });
}

// The order of the tests decides: a device that meets the first condition gets the slider even if
// it also belongs to one of the later groups. The device is asked anew on each call, so nothing
// has to be updated here when it changes.
CDspOverscanControl::Family CDspOverscanControl::CurrentFamily() {
    const RztDeviceGroup g;
    if (g.IsVemor() || g.IsRtosGeneration()) return Family::kLevel;
    if (g.IsXantuGroup()) return Family::kXantu;
    if (g.IsJorvaGroup()) return Family::kJorva;
    return Family::kOther;
}

void CDspOverscanControl::ShowLevelControls(bool on) {
    // The casts are needed because a braced list in a range-for must have a single element type.
    for (QWidget* w : {static_cast<QWidget*>(m_slider), static_cast<QWidget*>(m_levelText),
                       static_cast<QWidget*>(m_caption), static_cast<QWidget*>(m_thin),
                       static_cast<QWidget*>(m_thick), static_cast<QWidget*>(m_default)})
        w->setVisible(on);
}

// For values that come from the settings. Without the blocker OnSlider would run and call
// SetOverscanControl, which also takes the level as its argument and so could change the on/off
// state.
void CDspOverscanControl::SetSliderSilently(int position) {
    const QSignalBlocker block(m_slider);
    m_slider->setValue(position);
}

bool CDspOverscanControl::OnInitDialog() {
    CDevSetCtrl& c = OverscanCtrl();
    // The getter and the setter do not use the same numbers. GetOverscanControl is compared with 1
    // for "on", while SetOverscanControl receives 0 for off, the level 1 to 3, or 4 or 11 by
    // family. The level is read back with GetOverscanMode.
    const bool on = c.GetOverscanControl() == 1;
    switch (CurrentFamily()) {
    case Family::kLevel: {
        SetOverscanSliderRange(m_slider, 1, 3);
        const QSignalBlocker block(m_slider);
        m_slider->setValue(c.GetOverscanMode());
        m_caption->setText("Black frame thickness");
        m_thin->setText("Thin");
        m_thick->setText("Thick");
        m_default->setText("Default");
        m_radio[0]->setText("Normal");
        m_radio[1]->setText("Optimize");
        // Taken from the slider, not from the stored mode, so that text and thumb agree after
        // clamping: a mode of 0 puts the thumb at 1 and shows "1".
        m_levelText->setText(QString::fromStdString(OverscanLevelText(m_slider->value())));
        CheckOn(on);
        ShowLevelControls(on);
        break;
    }
    // These families have only the two states, so the slider and its labels stay hidden and just
    // the second radio's caption differs.
    case Family::kXantu:
    case Family::kJorva:
        m_radio[0]->setText("Normal");
        m_radio[1]->setText(CurrentFamily() == Family::kJorva ? "Expand" : "Optimize");
        CheckOn(on);
        ShowLevelControls(false);
        break;
    case Family::kOther: break;
    }
    return true;
}

// Built from the stored settings, not from the widgets, so a handler must store its value before
// it calls UpdateLine. An "on" level outside 1 to 3 gives an empty text.
std::string CDspOverscanControl::ValueText() {
    CDevSetCtrl& c = OverscanCtrl();
    const bool on = c.GetOverscanControl() == 1;
    switch (CurrentFamily()) {
    case Family::kLevel: return on ? OverscanLevelText(c.GetOverscanMode()) : "Normal";
    case Family::kXantu: return on ? "Optimize" : "Normal";
    case Family::kJorva: return on ? "Expand" : "Normal";
    case Family::kOther: break;
    }
    return "";
}

// The slider is hidden but keeps its position, so choosing the other radio again restores the
// level: from 2, Normal stores 0 and OnOn then stores 2.
void CDspOverscanControl::OnNormal() {
    OverscanCtrl().SetOverscanControl(0);
    if (CurrentFamily() == Family::kLevel) ShowLevelControls(false);
    UpdateLine();
}

void CDspOverscanControl::OnOn() {
    switch (CurrentFamily()) {
    case Family::kLevel: {
        // The slider's position, also when it was hidden until now.
        const int position = m_slider->value() & 0xFFFF;
        OverscanCtrl().SetOverscanControl(position);
        m_levelText->setText(QString::fromStdString(OverscanLevelText(position)));
        for (QWidget* w : {static_cast<QWidget*>(m_slider), static_cast<QWidget*>(m_caption),
                           static_cast<QWidget*>(m_levelText)})
            w->setEnabled(true);
        ShowLevelControls(true);
        break;
    }
    // Here the argument is a fixed code for the family's "on" state, not a slider level.
    case Family::kXantu: OverscanCtrl().SetOverscanControl(4); break;
    case Family::kJorva: OverscanCtrl().SetOverscanControl(11); break;
    case Family::kOther: break;
    }
    UpdateLine();
}

// Stores the level at every step of the slider; there is no separate apply step in this handler.
void CDspOverscanControl::OnSlider() {
    const int position = m_slider->value() & 0xFFFF;
    m_levelText->setText(QString::fromStdString(OverscanLevelText(position)));
    OverscanCtrl().SetOverscanControl(position);
    UpdateLine();
}

// Switches the function off from code. Since no radio was clicked, the radios must be set here
// too, which OnNormal can leave to the click.
int CDspOverscanControl::ForceOff() {
    OverscanCtrl().SetOverscanControl(0);
    CheckOn(false);
    for (QWidget* w : {static_cast<QWidget*>(m_slider), static_cast<QWidget*>(m_caption),
                       static_cast<QWidget*>(m_levelText)})
        w->setVisible(false);
    Refresh();
    return 0;
}

int CDspOverscanControl::OnDevSetMessage(unsigned message, int wParam) {
    CDevSetCtrl& c = OverscanCtrl();
    // This message only brings the radios in line with the stored state; the slider, its text and
    // its visibility are left alone.
    if (message == WM_DEVSET_RELOAD_ALT) {
        CheckOn(c.GetOverscanControl() == 1);
        Refresh();
        return 0;
    }
    if (message != WM_DEVSET_RELOAD) return 0;
    const Family family = CurrentFamily();
    // A wParam of 0 resets the setting to off, whatever the family; any other value leaves the
    // settings untouched and shows them again.
    if (wParam == 0) {
        c.SetOverscanControl(0);
        CheckOn(false);
        if (family == Family::kLevel) {
            ShowLevelControls(false);
            // The hidden slider is reset as well, because OnOn takes the level from it: the next
            // switch to "on" then starts from the default.
            SetSliderSilently(kDefaultLevel);
            m_levelText->setText(QString::fromStdString(OverscanLevelText(kDefaultLevel)));
        }
    } else if (family == Family::kLevel) {
        const int mode = c.GetOverscanMode();
        const bool on = c.GetOverscanControl() == 1;
        SetSliderSilently(mode);
        m_levelText->setText(QString::fromStdString(OverscanLevelText(mode)));
        CheckOn(on);
        ShowLevelControls(on);
    } else if (family == Family::kXantu || family == Family::kJorva) {
        CheckOn(c.GetOverscanControl() == 1);
    }
    Refresh();
    return 0;
}

// ---- Sheet interval ----

CDspOverscanPlus::CDspOverscanPlus()
    : CDevSetPage(196, "Set the interval for feeding sheets", 420, "Set the interval for feeding sheets", true) {}

void CDspOverscanPlus::BuildControls() {
    auto* grid = new QGridLayout(this);
    m_short = MakeOverscanLabel(this, 1243);
    m_slider = MakeOverscanSlider(this);
    m_long = MakeOverscanLabel(this, 1244);
    m_stepText = MakeOverscanStepBox(this);
    grid->addWidget(m_short, 0, 0);
    grid->addWidget(m_slider, 0, 1);
    grid->addWidget(m_long, 0, 2);
    grid->addWidget(m_stepText, 0, 3);
    m_default = MakeOverscanLabel(this, 1245);
    grid->addWidget(m_default, 1, 1, Qt::AlignLeft);
    grid->setRowStretch(2, 1);
    connect(m_slider, &QSlider::valueChanged, this, [this] {
        if (IsCreated()) OnSlider();
    });
}

// Shows a position without storing it; the blocker keeps OnSlider from writing the value back.
void CDspOverscanPlus::ShowPosition(int position) {
    const QSignalBlocker block(m_slider);
    m_slider->setValue(position);
    m_stepText->setText(QString::fromStdString(OverscanPlusText(position)));
}

bool CDspOverscanPlus::OnInitDialog() {
    SetOverscanSliderRange(m_slider, 1, 4);
    const int v = OverscanCtrl().GetOverscanPlus();
    // The setting counts from 0 and the slider from 1: a stored 2 shows as position 3. A value
    // outside 0 to 3 is shown as position 1 but not corrected in the settings.
    ShowPosition(v >= 1 && v <= 3 ? v + 1 : 1);
    m_short->setText("Short");
    m_long->setText("Long");
    m_default->setText("Default");
    return true;
}

void CDspOverscanPlus::OnSlider() {
    const int position = m_slider->value() & 0xFFFF;
    // The reverse of the mapping in OnInitDialog: positions 2 to 4 store 1 to 3, and position 1
    // stores 0. Both must be changed together.
    OverscanCtrl().SetOverscanPlus(position >= 2 && position <= 4 ? position - 1 : 0);
    m_stepText->setText(QString::fromStdString(OverscanPlusText(position)));
    UpdateLine();
}

std::string CDspOverscanPlus::ValueText() {
    const int v = OverscanCtrl().GetOverscanPlus();
    // Unlike the slider, which falls back to position 1, a stored value out of range gives no text
    // here.
    return v >= 0 && v <= 3 ? OverscanPlusText(v + 1) : "";
}

// Reacts to the plain reload message only. With wParam 0 it stores 0 and shows position 1,
// otherwise it shows the stored value.
int CDspOverscanPlus::OnDevSetMessage(unsigned message, int wParam) {
    if (message != WM_DEVSET_RELOAD) return 0;
    if (wParam == 0) {
        OverscanCtrl().SetOverscanPlus(0);
        ShowPosition(1);
    } else {
        const int v = OverscanCtrl().GetOverscanPlus();
        ShowPosition(v >= 1 && v <= 3 ? v + 1 : 1);
    }
    Refresh();
    return 0;
}

// ---- Over/undercrop ----

CDspOverUnderCropBase::CDspOverUnderCropBase(bool wide)
    : CDevSetPage(wide ? 224 : 212, "Overcrop/Undercrop", 443, "Overcrop/Undercrop", true),
      m_wide(wide),
      m_top(wide ? 11 : 7) {}

void CDspOverUnderCropBase::BuildControls() {
    auto* grid = new QGridLayout(this);
    m_picture = MakeOverscanLabel(this, 1250);
    m_picture->setAlignment(Qt::AlignCenter);
    // The size of the drawn pictures, so the layout keeps their place when the label is cleared.
    m_picture->setMinimumSize(112, 136);
    grid->addWidget(m_picture, 0, 0, 1, 3, Qt::AlignCenter);
    m_under = MakeOverscanLabel(this, 1243);
    m_slider = MakeOverscanSlider(this);
    m_over = MakeOverscanLabel(this, 1244);
    grid->addWidget(m_under, 1, 0);
    grid->addWidget(m_slider, 1, 1);
    grid->addWidget(m_over, 1, 2);
    m_stepText = MakeOverscanStepBox(this);
    grid->addWidget(m_stepText, 2, 1, Qt::AlignCenter);
    grid->setRowStretch(3, 1);
    connect(m_slider, &QSlider::valueChanged, this, [this] {
        if (IsCreated()) OnSlider();
    });
}

// The length is the distance from the default position, which reads "0mm"; the position below it
// reads "-1mm" and the one above "1mm", without a plus sign.
std::string CDspOverUnderCropBase::PositionText(int position) const {
    if (position < 1 || position > m_top) return "";
    return std::to_string(position - DefaultPosition()) + "mm";
}

void CDspOverUnderCropBase::ShowTextAndPicture(int position) {
    m_stepText->setText(QString::fromStdString(PositionText(position)));
    // A value beyond the slider's positions has no picture.
    const bool known = position >= 0 && position < static_cast<int>(m_apPositionPicture.size());
    // The table is empty until OnInitDialog fills it and its slot 0 stays null, so both cases end
    // in a cleared label.
    m_shown = known ? m_apPositionPicture[position] : nullptr;
    if (m_shown)
        m_picture->setPixmap(*m_shown);
    else
        m_picture->clear();
}

// The slider clamps a position outside 1..m_top, but text and picture use the value as given, so
// both are then blank while the thumb stands at an end.
void CDspOverUnderCropBase::ShowPosition(int position) {
    {
        const QSignalBlocker block(m_slider);
        m_slider->setValue(position);
    }
    ShowTextAndPicture(position);
}

bool CDspOverUnderCropBase::OnInitDialog() {
    const int value = OverscanCtrl().GetOverUnderCropLength();
    {
        SetOverscanSliderRange(m_slider, 1, m_top);
        const QSignalBlocker block(m_slider);
        // The wide range 1..11 would get a page step of 2 from the helper; this keeps a click
        // beside the thumb at one position.
        if (m_wide) m_slider->setPageStep(1);
    }
    m_under->setText("Undercrop");
    m_over->setText("Overcrop");
    m_bmpOver = OverUnderCropPicture(1);
    m_bmpZero = OverUnderCropPicture(0);
    m_bmpUnder = OverUnderCropPicture(-1);
    // Indexed directly by position, hence the extra slot 0. The entries point to the page's own
    // three pixmaps, so positions share pictures and the table owns nothing. It must be filled
    // before ShowPosition, or no picture appears.
    m_apPositionPicture.assign(m_top + 1, nullptr);
    for (int p = 1; p <= m_top; ++p)
        m_apPositionPicture[p] = p < DefaultPosition() ? &m_bmpUnder : p == DefaultPosition() ? &m_bmpZero : &m_bmpOver;
    ShowPosition(value);
    return true;
}

void CDspOverUnderCropBase::OnSlider() {
    const int position = m_slider->value() & 0xFFFF;
    ShowTextAndPicture(position);
    // What is stored is the slider position, counted from 1, not the length in millimetres;
    // PositionText does the conversion for display.
    OverscanCtrl().SetOverUnderCropLength(position);
    UpdateLine();
}

std::string CDspOverUnderCropBase::ValueText() { return PositionText(OverscanCtrl().GetOverUnderCropLength()); }

int CDspOverUnderCropBase::OnDevSetMessage(unsigned message, int wParam) {
    if (message == WM_DEVSET_RELOAD_ALT) {
        ShowPosition(OverscanCtrl().GetOverUnderCropLength());
    } else if (message != WM_DEVSET_RELOAD) {
        return 0;
    } else if (wParam == 0) {
        // The neutral value is the default position and not 0, since 0 lies outside the slider's
        // range and has neither text nor picture.
        OverscanCtrl().SetOverUnderCropLength(DefaultPosition());
        ShowPosition(DefaultPosition());
    } else {
        ShowPosition(OverscanCtrl().GetOverUnderCropLength());
    }
    Refresh();
    return 0;
}

// Returns a new page owned by the caller, or null for an item that has no page here, so the result
// must be tested before use.
std::unique_ptr<CDevSetPage> MakeOverscanSliderPage(int item) {
    switch (item) {
    case kItemOverscanControl: return std::make_unique<CDspOverscanControl>();
    case kItemOverscanPlus: return std::make_unique<CDspOverscanPlus>();
    case kItemOverUnderCrop: return std::make_unique<CDspOverUnderCrop>();
    case kItemOverUnderCrop2: return std::make_unique<CDspOverUnderCrop2>();
    default: return nullptr;
    }
}
