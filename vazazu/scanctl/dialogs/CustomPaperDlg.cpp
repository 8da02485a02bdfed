// The custom paper size and long-page size dialogs.
#include "vazazu/scanctl/dialogs/CustomPaperDlg.h"

#include "vazazu/scanctl/dialogs/DialogControls.h"
#include "vazazu/scanctl/dialogs/DialogHelp.h"
#include "vazazu/scanctl/dialogs/DialogModel.h"
#include "vazazu/scanctl/dialogs/SourceDlg.h"
#include "vazazu/scanctl/dialogs/SourceDlgEdits.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/PaperSizes.h"
#include "vazazu/scanctl/params/SlotRecordSets.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// The width and length scroll bars: each arrow can be switched off on its
// own (Qt's scroll bar has no such state), and an arrow that is off is drawn
// greyed and takes no mouse press.
class CCustomSizeBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

    // The two properties are set before the early return, so they exist even when the first call
    // brings the initial on/on state. A repaint is asked for just when a flag changes.
    void SetArrows(bool left, bool right) {
        setProperty("leftArrowEnabled", left);
        setProperty("rightArrowEnabled", right);
        if (left == left_ && right == right_) return;
        left_ = left;
        right_ = right;
        update();
    }

protected:
    // The base class draws the whole bar in its normal look first; each arrow that is off is then
    // drawn again over it in the disabled look. With both arrows on there is nothing to add.
    void paintEvent(QPaintEvent* event) override {
        QScrollBar::paintEvent(event);
        if (left_ && right_) return;
        QStyleOptionSlider option;
        initStyleOption(&option);
        // Hover and pressed states are removed together with the enabled one, so the style cannot
        // highlight an arrow that is off while the mouse is over it.
        option.state &= ~(QStyle::State_Enabled | QStyle::State_MouseOver | QStyle::State_Sunken);
        option.activeSubControls = QStyle::SC_None;
        option.palette.setCurrentColorGroup(QPalette::Disabled);
        QPainter painter(this);
        for (const auto& [on, part] : {std::pair{left_, QStyle::SC_ScrollBarSubLine}, std::pair{right_, QStyle::SC_ScrollBarAddLine}}) {
            if (on) continue;
            option.subControls = part;
            painter.save();
            // The clip keeps the second drawing inside the one arrow. Without it a style that
            // paints more than the requested part would grey the groove or the slider too.
            painter.setClipRect(style()->subControlRect(QStyle::CC_ScrollBar, &option, part, this));
            style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
            painter.restore();
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QStyle::SubControl hit =
            style()->hitTestComplexControl(QStyle::CC_ScrollBar, &option, event->position().toPoint(), this);
        // A press on an arrow that is off ends here and is marked as handled, so it neither steps
        // the bar nor travels on to the dialog. Presses on the slider, the groove or an active
        // arrow go to the base class.
        if ((hit == QStyle::SC_ScrollBarSubLine && !left_) || (hit == QStyle::SC_ScrollBarAddLine && !right_)) {
            event->accept();
            return;
        }
        QScrollBar::mousePressEvent(event);
    }

private:
    bool left_ = true;
    bool right_ = true;
};

constexpr DWORD kHelpCustomPaper = 66597;
constexpr DWORD kHelpLongPage = 67646;
// The carrier-sheet maxima of mode 3 (8.5 x 11.693 inches) and the end of
// the length scroll bar, 1/1200 inch.
constexpr DWORD kCarrierMaxWidth = 102000;
constexpr DWORD kCarrierMaxLength = 140316;
// The bar end counts in 1/1200 inch, a tenth as fine as the maxima above it: 140316 / 10 drops the
// last digit and gives 14031.
constexpr DWORD kCarrierBarLength = 14031;
// A paper at least this wide and this long at once needs the model's
// large-size variant (11 x 16.535 inches, 1/12000 inch).
constexpr DWORD kLargeWidth = 132001;
// Both thresholds lie one unit above the size itself: 11 x 12000 = 132000 and 16.535 x 12000 =
// 198420. A paper of exactly 11 x 16.535 inches therefore stays below them.
constexpr DWORD kLargeLength = 198421;

const MaxSizeRow& MaxSizeRowOf(WORD index) { return MaxSizeOfType(index); }

// A text that is an unsigned decimal number (surrounding blanks allowed).
bool ReadUnsigned(const std::string& text, uint64_t* value) {
    // Signs, decimal points and inner blanks make the text invalid. *value is meaningful only when
    // the result is true.
    const QString t = QString::fromStdString(text).trimmed();
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (!c.isDigit()) return false;
    // The digit check does not bound the length, so the conversion can still fail on a number too
    // big for 64 bits; ok carries that to the caller.
    bool ok = false;
    *value = t.toULongLong(&ok);
    return ok;
}

// Both helpers expect n >= 0 and d > 0. For 25.4, given as 254 / 10, this one yields 25 and
// CeilDiv yields 26.
int64_t RoundHalfUpDiv(int64_t n, int64_t d) { return (n + d / 2) / d; }
int64_t CeilDiv(int64_t n, int64_t d) { return (n + d - 1) / d; }

}  // namespace

// longPage is the switch between the two dialogs: it selects the row of limits, the title, the
// edit lengths and the rounding allowance for a long length.
CCustomSizeDlgBase::CCustomSizeDlgBase(void* parent, int dialogId, DWORD helpTopic, bool longPage)
    : parent_(parent), dialogId_(dialogId), helpTopic_(helpTopic), longPage_(longPage) {}

// Starts from the model's own row, then lets the model index and finally the carrier sheet replace
// single values, so the later steps win. The rows count in 1/1200 inch: the bar limits take them
// as they are, the validation limits take them times 10.
void CCustomSizeDlgBase::PrepareLimits() {
    const ImageSlotParam& w = WorkingParam;
    unit_ = w.Unit <= 2 ? w.Unit : 0;
    // A resolution of 0 becomes 1 because ValidateEdit divides by it for pixels. A missing
    // vertical resolution takes the horizontal one, so this line must come first.
    xResolution_ = w.XResolution ? w.XResolution : 1;
    yResolution_ = w.YResolution ? w.YResolution : xResolution_;
    ResolveModelVariant();
    // A long page takes its row from the low byte of the model code, a custom paper from the
    // effective model id.
    const MaxSizeRow& own = MaxSizeRowOf(longPage_ ? static_cast<WORD>(GetEffectiveModelCode(1) & 0xFF) : GetEffectiveModelId());
    CustomSizeLimits& l = limits_;
    l.minWidth = own.xUnit * 10;
    l.minLength = own.yUnit * 10;
    l.maxWidth = own.width * 10;
    l.maxLength = own.length * 10;
    l.barMaxWidth = own.width;
    l.barMaxLength = own.length;
    // Each of these helpers moves the validation limit and the bar end together, so that typing
    // and sliding stop at the same size. The one place that must separate them writes the bar
    // fields directly.
    auto widthFrom = [&](WORD row) { l.maxWidth = MaxSizeRowOf(row).width * 10, l.barMaxWidth = MaxSizeRowOf(row).width; };
    auto lengthFrom = [&](WORD row) { l.maxLength = MaxSizeRowOf(row).length * 10, l.barMaxLength = MaxSizeRowOf(row).length; };
    const bool flatbed = w.PaperSupply != 0;
    const bool option40 = (dlgmodel::OptionByte() & 0x40) != 0;
    // For a long page these cases replace the width alone; the length stays that of the model's
    // own row. Models not listed keep their own row entirely.
    switch (dlgmodel::ModelIndex()) {
    case 19:
        widthFrom(15);
        if (!longPage_) lengthFrom(15);
        break;
    case 20:
        if (option40 && flatbed) {
            widthFrom(23);
            if (!longPage_) lengthFrom(23);
        } else {
            // Row 26 applies to the flatbed without option 0x40 and row 16 to the feeder; the
            // flatbed with the option was handled above.
            const WORD row = !option40 && flatbed ? 26 : 16;
            if (longPage_) {
                widthFrom(row);
            } else {
                // Validation keeps the model's row; only the bars end there.
                l.barMaxWidth = MaxSizeRowOf(row).width;
                l.barMaxLength = MaxSizeRowOf(row).length;
            }
        }
        break;
    case 22:
        widthFrom(16);
        // The width comes from row 16 for both paper sources, whereas the length of a custom paper
        // depends on whether the flatbed is selected.
        if (!longPage_) lengthFrom(flatbed ? 23 : 16);
        break;
    case 27:
        if (longPage_) {
            widthFrom(16);
        } else {
            widthFrom(15);
            lengthFrom(15);
        }
        break;
    default: break;
    }
    // Mode 3 holds exactly when the model's option word has 0x100000, the
    // carrier-sheet word is 3 and the feeder is selected: the conditions of
    // the carrier-sheet bar end as well.
    if (!longPage_ && GetCarrierSheetMode3State() != 0) {
        // This comes after the switch because the carrier sheet's maxima override whatever row the
        // model picked.
        l.maxWidth = kCarrierMaxWidth;
        l.maxLength = kCarrierMaxLength;
        l.barMaxLength = kCarrierBarLength;
    }
}

// Turns 1/12000 inch into the unit of the bar. A letter width of 102000 becomes 10200 in inch
// mode, 216 in millimetres (215.9 rounded) and 2550 in pixels at 300 dpi.
int CCustomSizeDlgBase::SizeToScroll(DWORD size, bool isLength) const {
    switch (unit_) {
    // The product is formed in 64 bits, as size * 254 can exceed 32 bits. Positions under 26 mm
    // are raised to 26.
    case 1: return static_cast<int>(std::max<int64_t>(26, RoundHalfUpDiv(int64_t{size} * 254, 120000)));
    // size / 12 gives thousandths of an inch, cut to whole ones before the resolution is applied.
    // This is the one unit in which the two dimensions can convert differently.
    case 2: return static_cast<int>(int64_t{size / 12} * (isLength ? yResolution_ : xResolution_) / 1000);
    default: return static_cast<int>(size / 10);
    }
}

// Reads the width or length member as the starting size, so the caller must have set it, and
// PrepareLimits must have run. The minimum is brought down to 1/1200 inch first, to match the bar
// maximum.
SizeBarState CCustomSizeDlgBase::BarAtOpening(bool isLength) const {
    const int64_t minimum = (isLength ? limits_.minLength : limits_.minWidth) / 10;
    const int64_t maximum = isLength ? limits_.barMaxLength : limits_.barMaxWidth;
    SizeBarState s;
    switch (unit_) {
    case 1:
        // The upper end rounds to the nearest millimetre and the lower end rounds up. A maximum of
        // 10200 gives 216, a minimum of 1200 (25.4 mm) gives 26. ValidateEdit uses the same
        // rounding, so both ends of the bar are accepted when typed.
        s.maximum = static_cast<int>(RoundHalfUpDiv(maximum * 254, 12000));
        s.minimum = static_cast<int>(CeilDiv(minimum * 254, 12000));
        break;
    case 2: {
        const int64_t res = isLength ? yResolution_ : xResolution_;
        // Dividing 1/1200 inch by 12 leaves hundredths of an inch, hence the final 100: 10200 / 12
        // = 850, and 850 * 300 / 100 = 2550 pixels.
        s.maximum = static_cast<int>(maximum / 12 * res / 100);
        s.minimum = static_cast<int>(minimum / 12 * res / 100);
        break;
    }
    default:
        s.maximum = static_cast<int>(maximum);
        s.minimum = static_cast<int>(minimum);
        // In 1/1200 inch an arrow click moves 12, which is 0.01 inch, and a page moves 600, half
        // an inch. The other units keep the default steps of 1 and 10.
        s.lineStep = 12;
        s.pageStep = 600;
        break;
    }
    // Only the upper end is applied here. A size below the minimum is raised by the scroll bar
    // itself when DoModal sets the value.
    s.position = std::min(SizeToScroll(isLength ? length : width, isLength), s.maximum);
    return s;
}

std::string CCustomSizeDlgBase::ScrollToText(int position) const {
    char text[32];
    // Inches are padded to six characters, so position 10200 gives \" 8.500\" with a leading
    // blank. ValidateEdit trims the text, and the edit's length limit has to leave room for the
    // padding.
    if (unit_ == 0) std::snprintf(text, sizeof text, "%6.3f", position / 1200.0);
    else std::snprintf(text, sizeof text, "%d", position);
    return text;
}

// *size is written only on success; with 4001 or 4002 it keeps its earlier value. Millimetres
// return from their own branch, while pixels and inches share the range check at the end.
int CCustomSizeDlgBase::ValidateEdit(const std::string& text, bool isLength, DWORD* size) const {
    const int64_t minimum = isLength ? limits_.minLength : limits_.minWidth;
    const int64_t maximum = isLength ? limits_.maxLength : limits_.maxWidth;
    int64_t value = 0;
    if (unit_ == 1) {
        uint64_t mm = 0;
        if (!ReadUnsigned(text, &mm)) return 4001;
        const int64_t maxMm = RoundHalfUpDiv(maximum / 10 * 254, 12000);
        const int64_t minMm = CeilDiv(minimum / 10 * 254, 12000);
        // Capping the huge values keeps the multiplication below from overflowing; a capped number
        // is then judged by the range check like others.
        const int64_t v = static_cast<int64_t>(std::min<uint64_t>(mm, INT32_MAX));
        if (v > maxMm || v < minMm) return 4002;
        // The rounded ends stand for the exact limits. With a maximum of 102000 the upper end is
        // 216 mm, which the general formula would turn into 102036, beyond the limit; here it
        // becomes 102000.
        if (v == maxMm) value = maximum;
        else if (v == minMm) value = minimum;
        else value = v * 10000 / 254 * 12;
        *size = static_cast<DWORD>(value);
        return 0;
    }
    if (unit_ == 2) {
        // Pixels go back through thousandths of an inch: 2550 * 1000 / 300 = 8500, times 12 =
        // 102000. PrepareLimits keeps the divisor above 0.
        uint64_t pixels = 0;
        if (!ReadUnsigned(text, &pixels)) return 4001;
        // The horizontal resolution serves both edits here.
        value = static_cast<int64_t>(std::min<uint64_t>(pixels, INT32_MAX)) * 1000 / xResolution_ * 12;
    } else {
        // Text that is not a number converts to 0 and is then judged by the range, so this unit
        // does not report 4001.
        const double number = QString::fromStdString(text).trimmed().toDouble();
        // Decimals after the third are cut off: 8.5 becomes 8500 thousandths and then 102000.
        // Values here are multiples of 12 while the limits are multiples of 10, so a long length
        // can land up to 8 above the maximum.
        value = static_cast<int64_t>(std::trunc(number * 1000)) * 12;
        // A long page's length may overshoot the maximum by rounding alone.
        if (longPage_ && isLength && value > maximum && value - maximum <= 8) value = maximum;
    }
    if (value < minimum || value > maximum) return 4002;
    *size = static_cast<DWORD>(value);
    return 0;
}

// The open dialog owns the message, so window_ has to be set.
void CCustomSizeDlgBase::ShowMessage(uint32_t id) const { ShowMessageWithLimits(id, window_); }

void CCustomSizeDlgBase::SelectLengthEdit() const { SelectEditText(FindCtl<QLineEdit>(window_, kCtlLengthEdit)); }

// Builds the window on the stack, runs it and translates its result. The bars, edits and labels
// are children of the dialog and go away with it.
int CCustomSizeDlgBase::DoModal() {
    if (!plat::PrepareWidgetThread()) return plat::IDCANCEL;
    // The unit, resolutions and limits are needed for each control made below, so they are
    // computed before the window.
    PrepareLimits();
    QDialog dialog(static_cast<QWidget*>(parent_));
    dialog.setObjectName(QStringLiteral("dlg%1").arg(dialogId_));
    dialog.setWindowTitle(longPage_ ? QStringLiteral("Long Page Size") : QStringLiteral("Custom Paper Size"));
    // Set before the controls are made, because OnBarMoved, called while they are built, looks
    // them up through it and does nothing when it is null.
    window_ = &dialog;
    auto* grid = new QGridLayout(&dialog);
    // Edit limits (width, length) by unit; a long page's length is longer.
    const int inchLimits[2] = {6, longPage_ ? 7 : 6};
    // Three digits hold up to 999 mm; a long page's length gets a fourth. For inches the extra
    // character makes room for lengths such as 100.000.
    const int mmLimits[2] = {3, longPage_ ? 4 : 3};
    for (int i = 0; i < 2; ++i) {
        const bool isLength = i == 1;
        grid->addWidget(new QLabel(isLength ? QStringLiteral("&Length:") : QStringLiteral("&Width:"), &dialog), i, 0);
        // The decimal point can be typed in inch mode only, and a sign in none of the units.
        auto* edit = new CNumEdit(&dialog, unit_ == 0, false);
        edit->setObjectName(CtlName(isLength ? kCtlLengthEdit : kCtlWidthEdit));
        edit->setMaxLength(unit_ == 0 ? inchLimits[i] : unit_ == 1 ? mmLimits[i] : 5);
        grid->addWidget(edit, i, 1);
        auto* bar = new CCustomSizeBar(Qt::Horizontal, &dialog);
        bar->setObjectName(CtlName(isLength ? kCtlLengthBar : kCtlWidthBar));
        const SizeBarState s = BarAtOpening(isLength);
        // The range has to precede the value, because the bar forces a value into the range it has
        // at that moment, 0 to 99 when new.
        bar->setRange(s.minimum, s.maximum);
        bar->setSingleStep(s.lineStep);
        bar->setPageStep(s.pageStep);
        bar->setValue(s.position);
        bar->setMinimumWidth(160);
        grid->addWidget(bar, i, 2);
        auto* unitLabel = new QLabel(DsText(7050 + unit_), &dialog);
        unitLabel->setObjectName(CtlName(isLength ? kCtlLengthUnit : kCtlWidthUnit));
        grid->addWidget(unitLabel, i, 3);
        // The text is taken from the bar and not from the stored size, so a size outside the range
        // shows as the value the bar was moved to.
        edit->setText(QString::fromStdString(ScrollToText(bar->value())));
        // The signal is not connected yet, so this direct call gives the arrows their first state.
        OnBarMoved(isLength, bar->value());
        QObject::connect(bar, &QScrollBar::valueChanged, &dialog,
                         [this, isLength](int position) { OnBarMoved(isLength, position); });
        // Qt sends this on Enter and when the edit loses the focus, so a half-typed number does
        // not move the bar.
        QObject::connect(edit, &QLineEdit::editingFinished, &dialog, [this, isLength] { OnEditDone(isLength); });
    }
    // Own controls go into grid row 2, which lies between the two size rows and the buttons in row
    // 3.
    AddOwnControls(dialog);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* ok = AddPushButton(&dialog, buttons, kCtlSizeOk, "OK");
    ok->setDefault(true);
    QPushButton* cancel = AddPushButton(&dialog, buttons, kCtlSizeCancel, "Cancel");
    QPushButton* help = AddPushButton(&dialog, buttons, kCtlSizeHelp, "Help");
    grid->addLayout(buttons, 3, 0, 1, 4);
    // Runs after the grid is filled, including the own controls, since it pairs a label with what
    // it finds beside it. Without it the Alt keys of the labels would not reach the edits.
    SetLabelBuddies(&dialog);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [this] { OnOK(); });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(plat::IDCANCEL); });
    const auto showHelp = [this, &dialog] {
        ShowScanctlHelp(helpTopic_, kHelpContext, plat::OwnerHandleOfWidget(&dialog));
    };
    QObject::connect(help, &QPushButton::clicked, &dialog, showHelp);
    // F1 anywhere in the dialog asks for the same topic.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), &dialog);
    QObject::connect(f1, &QShortcut::activated, &dialog, showHelp);
    const int result = dialog.exec();
    // The dialog is destroyed on return, so the pointer must not outlive this function.
    window_ = nullptr;
    // Other ways of closing, such as Escape, count as cancel.
    return result == plat::IDOK ? plat::IDOK : plat::IDCANCEL;
}

// Shows the position in the edit and refreshes the arrows. It runs on the bar's signal and is also
// called directly where the value may not have changed.
void CCustomSizeDlgBase::OnBarMoved(bool isLength, int position) {
    if (!window_) return;
    auto* bar = FindCtl<QScrollBar>(window_, isLength ? kCtlLengthBar : kCtlWidthBar);
    auto* edit = FindCtl<QLineEdit>(window_, isLength ? kCtlLengthEdit : kCtlWidthEdit);
    if (edit && !edit->property("typing").toBool()) edit->setText(QString::fromStdString(ScrollToText(position)));
    // The left arrow is off at the minimum, the right one at the maximum.
    if (bar) static_cast<CCustomSizeBar*>(bar)->SetArrows(position > bar->minimum(), position < bar->maximum());
}

// Text that does not validate is left alone without a message; OnOK checks it again and reports
// it.
void CCustomSizeDlgBase::OnEditDone(bool isLength) {
    auto* edit = FindCtl<QLineEdit>(window_, isLength ? kCtlLengthEdit : kCtlWidthEdit);
    auto* bar = FindCtl<QScrollBar>(window_, isLength ? kCtlLengthBar : kCtlWidthBar);
    if (!edit || !bar) return;
    DWORD size = 0;
    if (ValidateEdit(edit->text().toStdString(), isLength, &size) != 0) return;
    // The bar follows the typed value; the edit keeps the text as typed.
    edit->setProperty("typing", true);
    // Moving the bar calls OnBarMoved at once through the signal. With the mark set, a typed 8.5
    // stays 8.5 and is not rewritten as 8.500.
    bar->setValue(SizeToScroll(size, isLength));
    // The bar sends no signal when its value stays the same, so the arrows are refreshed here in
    // either case.
    OnBarMoved(isLength, bar->value());
    edit->setProperty("typing", false);
}

// The size comes from the texts, not from the bars. The width is checked before the length, and
// the first failure shows its message, selects that edit and leaves the dialog open.
void CCustomSizeDlgBase::OnOK() {
    QDialog& dialog = *window_;
    DWORD w = 0, l = 0;
    auto* widthEdit = FindCtl<QLineEdit>(&dialog, kCtlWidthEdit);
    auto* lengthEdit = FindCtl<QLineEdit>(&dialog, kCtlLengthEdit);
    if (const int id = ValidateEdit(widthEdit->text().toStdString(), false, &w)) {
        ShowMessage(id);
        SelectEditText(widthEdit);
        return;
    }
    if (const int id = ValidateEdit(lengthEdit->text().toStdString(), true, &l)) {
        ShowMessage(id);
        SelectEditText(lengthEdit);
        return;
    }
    // Runs on two valid sizes and may still shorten l. The members are written after it, so a
    // refused size leaves the caller's width and length as they were.
    if (!AcceptSize(w, l)) return;
    width = w;
    length = l;
    StoreOwnControls(dialog);
    dialog.done(plat::IDOK);
}

CCustomPaperDlg::CCustomPaperDlg(void* parent) : CCustomSizeDlgBase(parent, 104, kHelpCustomPaper, false) {}

// Both dimensions have to pass their threshold: 144000 x 120000, which is 12 x 10 inches, is
// accepted because its length is below. The length is left unchanged.
bool CCustomPaperDlg::AcceptSize(DWORD w, DWORD& l) {
    // Larger than 11 x 16.535 inches at once only on the large-size variant.
    if ((ModelVariant().Bits & 0x2) == 0 && w >= kLargeWidth && l >= kLargeLength) {
        // The message follows the unit. For pixels, 4007 gets its numbers filled in by
        // ShowMessageWithLimits.
        ShowMessage(unit_ == 1 ? 4005 : unit_ == 2 ? 4007 : 4006);
        SelectLengthEdit();
        return false;
    }
    return true;
}

void CCustomPaperDlg::AddOwnControls(QDialog& dialog) {
    // Relies on DoModal having given the dialog a grid layout before this call.
    auto* grid = static_cast<QGridLayout*>(dialog.layout());
    grid->addWidget(new QLabel(QStringLiteral("&Name:"), &dialog), 2, 0);
    auto* edit = new QLineEdit(QString::fromStdString(name).left(16), &dialog);
    edit->setObjectName(CtlName(kCtlPaperName));
    edit->setMaxLength(16);
    grid->addWidget(edit, 2, 1, 1, 3);
}

void CCustomPaperDlg::StoreOwnControls(QDialog& dialog) {
    // The limit counts UTF-16 units, while the stored name is UTF-8: 16 accented letters can take
    // 32 bytes.
    if (auto* edit = FindCtl<QLineEdit>(&dialog, kCtlPaperName)) name = edit->text().left(16).toStdString();
}

CCustomLongPageDlg::CCustomLongPageDlg(void* parent) : CCustomSizeDlgBase(parent, 151, kHelpLongPage, true) {}

// Adds a length limit that depends on the vertical resolution; the width is not looked at. A limit
// of 0 means that no further check applies.
bool CCustomLongPageDlg::AcceptSize(DWORD, DWORD& l) {
    const ScannerTableEntry& m = dlgmodel::Row();
    // The long-page length limit above the model's threshold resolution.
    if (m.MemoryTable[2] == 0 || yResolution_ <= m.MemoryTable[3]) return true;
    const DWORD limit = VariantLongPageLimit();
    if (limit == 0) return true;
    const DWORD maximum = limit * 10;
    // Whole millimetres can overshoot a limit set in inches, so an excess of up to about 0.9 mm is
    // cut back. With a limit of 14400 (12 inches) the maximum is 144000; a typed 305 mm arrives as
    // 144084, lies under the bound of 144425 and becomes 144000.
    if (unit_ == 1 && l > maximum && l <= (limit * 254 / 1200 + 9) * 12000 / 254) l = maximum;
    if (l > maximum) {
        ShowMessage((dlgmodel::FeatureFlags() & 0x4000) != 0 ? 4069 : 4067);
        SelectLengthEdit();
        return false;
    }
    return true;
}

int RunLongPageSizeDialog(QWidget* owner) {
    CCustomLongPageDlg dialog(owner);
    const ImageSlotParam& w = WorkingParam;
    // Width and length fall back to the custom size independently of each other.
    dialog.width = w.LongPageWidth != 0 ? w.LongPageWidth : w.CustomWidth;
    dialog.length = w.LongPageLength != 0 ? w.LongPageLength : w.CustomLength;
    const int result = dialog.DoModal();
    // Cancel returns before anything is stored, so the records keep their sizes.
    if (result != plat::IDOK) return result;
    ForThree([&](ImageSlotParam& r) {
        r.LongPageWidth = dialog.width;
        r.LongPageLength = dialog.length;
    });
    ShowImageSizeEstimate(CSourceDlg::Instance());
    return result;
}
