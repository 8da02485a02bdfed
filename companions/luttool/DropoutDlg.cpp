/*
 * Lets the user choose the colours to drop out and shows the effect on a sample picture after each
 * accepted change. The fields of CDropoutSheet hold the state: ReadValues fills them from the
 * controls, ShowValues writes them back, and CollectLutParams gathers them for the table. A change
 * in a sheet ends in DrawDropoutPreview, which builds a new table and runs the working picture
 * through it. A click on the original picture travels the other way, from the dialog into the
 * visible sheet. ApplyLutParams and SetPicturePath belong before DoModal, because InitDialog fills
 * the controls and loads the picture once.
 */
#include "companions/luttool/DropoutDlg.h"

#include "companions/luttool/LibraryState.h"
#include "companions/luttool/LutRecords.h"
#include "companions/luttool/LutUtil.h"
#include "companions/luttool/SamplePicture.h"

#include "platform/ui/HtmlHelp.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

// Named and UpDown store this string and CDropoutSheet::Control searches for it, so both sides
// have to build it here.
QString CtlName(int id) { return QStringLiteral("ctl%1").arg(id); }

// Texts of the dialog (1000) and of a colour tab (1021) in the language of
// the resource library.
QString DlgText(const char* text) { return QString::fromStdString(LutDialogText(1000, text)); }
QString TabText(const char* text) { return QString::fromStdString(LutDialogText(1021, text)); }

template <class W>
W* Named(W* w, int id) {
    w->setObjectName(CtlName(id));
    return w;
}

// The controls that follow the dropout switch.
constexpr int kValueControls[] = {1026, 1027, 1003, 1006, 1028, 1004, 1007, 1029, 1005, 1008,
                                  1030, 1031, 1014, 1032, 1011, 1033, 1012, 1034, 1023};

// An up-down control bound to an edit: its arrows step the edit's number
// within the range.
class UpDown : public QWidget {
public:
    UpDown(QWidget* parent, QLineEdit* buddy, int id) : QWidget(parent) {
        setObjectName(CtlName(id));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (int delta : {1, -1}) {
            auto* b = new QToolButton(this);
            b->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
            b->setFixedSize(16, 11);
            b->setAutoRepeat(true);
            b->setObjectName(delta > 0 ? QStringLiteral("up") : QStringLiteral("down"));
            // toInt gives 0 for text that is not a number, so a step up from an empty edit writes
            // 1. The clamp holds the ends: with the range 0 to 255, a step up from 255 stays at
            // 255. setText fires the edit's textChanged, which is how an arrow click reaches the
            // sheet.
            connect(b, &QToolButton::clicked, this, [buddy, delta, this] {
                bool ok = false;
                const int v = std::clamp(buddy->text().toInt(&ok) + delta, low, high);
                buddy->setText(QString::number(v));
            });
            layout->addWidget(b);
        }
    }
    // lo must not be greater than hi, as std::clamp requires. The number already in the edit is
    // left alone until the next arrow click.
    void SetRange(int lo, int hi) {
        low = lo;
        high = hi;
    }

private:
    int low = 0;
    int high = 100;
};

// "Bitmap file|*.bmp|..." as Qt name filters.
QStringList NameFilters(const std::string& mfcFilter) {
    const QStringList parts = QString::fromStdString(mfcFilter).split(QLatin1Char('|'));
    QStringList filters;
    // Takes the parts two by two, label then patterns, and stops at the empty part that the
    // closing "||" leaves. "Bitmap file|*.bmp||" gives the single filter "Bitmap file (*.bmp)".
    // Semicolons become spaces because Qt separates patterns that way.
    for (int i = 0; i + 1 < parts.size() && !parts[i].isEmpty(); i += 2) {
        QString patterns = parts[i + 1];
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.replace(QLatin1Char(';'), QLatin1Char(' ')));
    }
    return filters;
}

}  // namespace

CColorBox::CColorBox(QWidget* parent) : QWidget(parent) {
    // A new swatch shows the system's button-face colour.
    color = palette().color(QPalette::Button);
}

void CColorBox::SetColor(QColor c) {
    color = c;
    update();
}

void CColorBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), color);
}

CDropoutSheet::CDropoutSheet(CDropoutDlg* dlg, int index) : QWidget(dlg), dialog(dlg) {
    setObjectName(QStringLiteral("sheet%1").arg(index));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto* group = new QGroupBox(this);
    outer->addWidget(group);
    auto* grid = new QGridLayout(group);
    dropoutBox = Named(new QCheckBox(TabText("&Dropout"), group), 1022);
    grid->addWidget(dropoutBox, 0, 0, 1, 3);
    QLineEdit** edits[] = {&redEdit, &greenEdit, &blueEdit};
    const char* names[] = {"&Red:", "&Green:", "&Blue:"};
    for (int i = 0; i < 3; ++i) {
        // The index ties three id series together: for green, i is 1, so the label is 1028, the
        // edit 1004 and the arrows 1007. kValueControls and Start name the same ids and have to
        // change with them.
        auto* label = Named(new QLabel(TabText(names[i]), group), 1027 + i);
        *edits[i] = Named(new QLineEdit(group), 1003 + i);
        (*edits[i])->setFixedWidth(40);
        label->setBuddy(*edits[i]);
        auto* spin = new UpDown(group, *edits[i], 1006 + i);
        spin->SetRange(0, 255);
        grid->addWidget(label, 1 + i, 0);
        grid->addWidget(*edits[i], 1 + i, 1);
        grid->addWidget(spin, 1 + i, 2);
        // textChanged fires for setText as well as for typing. Without the test, ShowValues would
        // trigger a read while some controls still hold old contents.
        connect(*edits[i], &QLineEdit::textChanged, this, [this] {
            if (!showing) OnSheetChange();
        });
    }
    auto* sampleRow = new QHBoxLayout;
    sampleRow->addWidget(Named(new QLabel(TabText("Sample"), group), 1030));
    sampleRow->addWidget(Named(new QLabel(TabText(" color:"), group), 1031));
    swatch = Named(new CColorBox(group), 1023);
    swatch->setFixedSize(40, 20);
    sampleRow->addWidget(swatch);
    sampleRow->addStretch();
    grid->addLayout(sampleRow, 1, 3);
    priorityBox = Named(new QCheckBox(TabText("&Priority Black"), group), 1014);
    grid->addWidget(priorityBox, 2, 3);
    auto* sensRow = new QHBoxLayout;
    auto* sensLabel = Named(new QLabel(TabText("&Sensitivity:"), group), 1032);
    sensRow->addWidget(sensLabel);
    sensRow->addWidget(Named(new QLabel(QStringLiteral("15"), group), 1033));
    slider = Named(new QSlider(Qt::Horizontal, group), 1011);
    sensLabel->setBuddy(slider);
    sensRow->addWidget(slider, 1);
    sensRow->addWidget(Named(new QLabel(QStringLiteral("180"), group), 1034));
    sensitivityEdit = Named(new QLineEdit(group), 1012);
    sensitivityEdit->setReadOnly(true);
    sensitivityEdit->setFixedWidth(40);
    sensRow->addWidget(sensitivityEdit);
    sensRow->addWidget(Named(new QLabel(TabText("degrees"), group), 1026));
    grid->addLayout(sensRow, 4, 0, 1, 4);

    // clicked comes from user action and not from setChecked, so the two check boxes need no test
    // of showing.
    connect(dropoutBox, &QCheckBox::clicked, this, [this] { OnSheetChange(); });
    connect(priorityBox, &QCheckBox::clicked, this, [this] { OnSheetChange(); });
    // During a drag valueChanged keeps the number and the preview current; releasing the slider
    // then runs the full pass with swatch and enabling.
    connect(slider, &QSlider::sliderReleased, this, [this] { OnSheetChange(); });
    connect(slider, &QSlider::valueChanged, this, [this] {
        if (!showing) OnSliderMoved();
    });
}

// The search goes through nested children too, which is needed because the controls sit inside the
// group box. The result is null when no child carries the id.
QWidget* CDropoutSheet::Control(int id) const { return findChild<QWidget*>(CtlName(id)); }

void CDropoutSheet::Start() {
    for (int id : {1006, 1007, 1008}) static_cast<UpDown*>(Control(id))->SetRange(0, 255);
    // Raising the minimum to 15 moves a new slider off 0 and fires valueChanged. Unguarded, that
    // would run ReadValues on edits that are still empty and bring up its message box.
    showing = true;
    slider->setRange(15, 180);
    slider->setTickInterval(15);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setPageStep(15);
    showing = false;
    // This has to come before EnableControls, which looks at the check box and not at the dropout
    // field.
    ShowValues();
    swatch->SetColor(QColor(red, green, blue));
    EnableControls();
}

// The flag is held over the whole write because setText and setValue signal at once. Callers
// redraw the swatch and the preview themselves, since the handlers stay quiet here.
void CDropoutSheet::ShowValues() {
    showing = true;
    redEdit->setText(QString::number(red));
    greenEdit->setText(QString::number(green));
    blueEdit->setText(QString::number(blue));
    priorityBox->setChecked(priorityBlack != 0);
    slider->setValue(sensitivity);
    sensitivityEdit->setText(QString::number(sensitivityText));
    dropoutBox->setChecked(dropout != 0);
    showing = false;
}

// Parses all four edits into local values first and assigns the fields after the last one has
// passed. With red 10 and green 300, green is reported and red keeps its earlier value as well.
bool CDropoutSheet::ReadValues() {
    struct Field {
        QLineEdit* edit;
        int low, high;
        int value;
    } fields[] = {{redEdit, 0, 255, 0}, {greenEdit, 0, 255, 0}, {blueEdit, 0, 255, 0}, {sensitivityEdit, 15, 180, 0}};
    for (Field& f : fields) {
        bool ok = false;
        f.value = f.edit->text().trimmed().toInt(&ok);
        // Empty text fails through ok. The limits themselves are accepted, so 0 and 255 pass for a
        // colour, 15 and 180 for the sensitivity.
        if (!ok || f.value < f.low || f.value > f.high) {
            const std::string text =
                "Please enter an integer between " + std::to_string(f.low) + " and " + std::to_string(f.high) + ".";
            plat::MessageBoxA(plat::OwnerHandleOfWidget(this), text.c_str(), "",
                              plat::MB_OK | plat::MB_ICONEXCLAMATION);
            // Puts the cursor in the first edit that failed; later ones are not looked at until
            // the next read.
            f.edit->setFocus();
            return false;
        }
    }
    red = fields[0].value;
    green = fields[1].value;
    blue = fields[2].value;
    sensitivityText = fields[3].value;
    priorityBlack = priorityBox->isChecked() ? 1 : 0;
    // sensitivity comes from the slider and sensitivityText from the edit. During a drag the two
    // differ for a moment, and OnSliderMoved uses that difference.
    sensitivity = slider->value();
    dropout = dropoutBox->isChecked() ? 1 : 0;
    return true;
}

void CDropoutSheet::EnableControls() {
    const bool on = dropoutBox->isChecked();
    for (int id : kValueControls) {
        if (QWidget* w = Control(id)) w->setEnabled(on);
    }
    // Must follow the loop, because 1014 is in kValueControls and would be enabled again there.
    if (LutLibraryState().operationPanel) priorityBox->setEnabled(false);
}

// Common handler for edits, check boxes and the released slider. After a rejected entry the fields
// still hold the last accepted colour, so swatch and preview go on showing that one.
void CDropoutSheet::OnSheetChange() {
    // Signals that arrive while the sheet is not on screen, such as during set-up, are ignored.
    if (!isVisible()) return;
    ReadValues();
    swatch->SetColor(QColor(red, green, blue));
    EnableControls();
    // Changes that queued up meanwhile are handled before the redraw.
    QCoreApplication::sendPostedEvents(this);
    dialog->DrawDropoutPreview();
}

void CDropoutSheet::OnSliderMoved() {
    ReadValues();
    // ReadValues has just put the old number from the edit into sensitivityText. Dragging from 15
    // to 40 compares 40 with 15, so the edit is rewritten to 40 and the preview redrawn; equal
    // values need neither.
    if (slider->value() != sensitivityText) {
        sensitivityText = slider->value();
        showing = true;
        sensitivityEdit->setText(QString::number(sensitivityText));
        showing = false;
        dialog->DrawDropoutPreview();
    }
}

// Takes a pixel colour from the dialog's mouse handler. The check gets the addresses of r, g and
// b, so what is stored is whatever it leaves in them. A rejected colour changes no field.
void CDropoutSheet::TakePickedColour(int r, int g, int b) {
    CLUTUtil util;
    if (util.CheckPickedColour(&r, &g, &b) == kPickRejected) {
        plat::MessageBoxA(plat::OwnerHandleOfWidget(this), LutText(3).c_str(), "Error", LutMessageBoxStyle());
        return;
    }
    red = r;
    green = g;
    blue = b;
    // ShowValues suppresses the change handlers, so the swatch and the preview have to be
    // refreshed explicitly afterwards.
    ShowValues();
    swatch->SetColor(QColor(red, green, blue));
    update();
    dialog->DrawDropoutPreview();
}

CDropoutDlg::CDropoutDlg(int colourCount) : QDialog(nullptr) {
    setObjectName(QStringLiteral("CDropoutDlg"));
    setWindowTitle(DlgText("Select Dropout color"));
    setMouseTracking(true);
    // The language's dialogs read right to left where its texts do; the
    // pictures keep their left-to-right order.
    if (LutLibraryState().rightToLeft) setLayoutDirection(Qt::RightToLeft);
    auto* layout = new QVBoxLayout(this);
    auto* previews = new QHBoxLayout;
    for (int side = 0; side < 2; ++side) {
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(side == 0 ? DlgText("Original image") : DlgText("Dropout Image"), this));
        auto* label = Named(new QLabel(this), side == 0 ? 1017 : 1018);
        label->setFixedSize(kPreviewWidth, kPreviewHeight);
        label->setContentsMargins(0, 0, 0, 0);
        label->setLayoutDirection(Qt::LeftToRight);
        // Clicks and moves over the previews reach the dialog.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(label);
        previews->addLayout(column);
        (side == 0 ? pictureLabel : dropoutLabel) = label;
    }
    layout->addLayout(previews);
    tabs = Named(new QTabBar(this), 1024);
    layout->addWidget(tabs);
    sheetArea = new QWidget(this);
    auto* sheetLayout = new QVBoxLayout(sheetArea);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sheetArea);
    // At least one sheet must exist because ShowSheet(0) indexes the list directly, and the upper
    // limit keeps ApplyLutParams within its array of kLutColours entries.
    const int count = std::clamp(colourCount, 1, kLutColours);
    for (int i = 0; i < count; ++i) {
        auto* sheet = new CDropoutSheet(this, i);
        sheet->setParent(sheetArea);
        sheetLayout->addWidget(sheet);
        // Hidden explicitly because VisibleSheet returns the first sheet that is not marked
        // hidden; ShowSheet reveals one at a time.
        sheet->hide();
        sheets.push_back(sheet);
    }
    auto* buttons = new QHBoxLayout;
    auto* file = Named(new QPushButton(DlgText("&File..."), this), 1013);
    auto* apply = Named(new QPushButton(DlgText("&Apply"), this), 1);
    auto* cancel = Named(new QPushButton(DlgText("&Cancel"), this), 2);
    apply->setDefault(true);
    buttons->addWidget(file);
    buttons->addStretch();
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(file, &QPushButton::clicked, this, [this] { OnFile(); });
    connect(apply, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    // Adding the first tab already makes it current and signals. The initialised test drops that
    // signal, since the later sheets have not been started yet.
    connect(tabs, &QTabBar::currentChanged, this, [this](int i) {
        if (initialised && i >= 0) ShowSheet(i);
    });
}

CDropoutDlg::~CDropoutDlg() = default;

void DialogTabColours(const LutBlock* block, int count, LUT_PARAM* params) {
    for (int i = 0; i < count; ++i) {
        if (block) {
            const LUT_PARAM& p = block->params[i];
            params[i] = p;
            params[i].priorityBlack = p.priorityBlack ? 1 : 0;
            // Out-of-range values move to the nearer limit: 0 becomes 15 and 200 becomes 180,
            // which the slider and ReadValues both accept.
            params[i].sensitivity = static_cast<uint8_t>(std::clamp<int>(p.sensitivity, 15, 180));
            params[i].dropout = i == 0 || p.dropout != 0 ? 1 : 0;
        } else {
            params[i] = LUT_PARAM{0, 0, 0, 1, 15, i == 0 ? 1u : 0u};
        }
    }
}

// Writes the fields and leaves the controls alone; CDropoutSheet::Start displays them later. After
// InitDialog a caller also needs ShowValues, or the next read of the controls overwrites what was
// set here.
void CDropoutDlg::ApplyLutParams(const LutBlock* block) {
    LUT_PARAM params[kLutColours];
    DialogTabColours(block, ColourCount(), params);
    for (int i = 0; i < ColourCount(); ++i) {
        CDropoutSheet* s = sheets[i];
        s->red = params[i].red;
        s->green = params[i].green;
        s->blue = params[i].blue;
        s->priorityBlack = params[i].priorityBlack;
        s->sensitivity = s->sensitivityText = params[i].sensitivity;
        s->dropout = static_cast<int>(params[i].dropout);
    }
}

// Works from the fields, not the controls, so text that failed ReadValues does not get in. params
// needs room for ColourCount() entries. The first colour is reported as dropped whatever its field
// says.
void CDropoutDlg::CollectLutParams(LUT_PARAM* params) const {
    for (int i = 0; i < ColourCount(); ++i) {
        const CDropoutSheet* s = sheets[i];
        params[i].red = static_cast<uint8_t>(s->red);
        params[i].blue = static_cast<uint8_t>(s->blue);
        params[i].green = static_cast<uint8_t>(s->green);
        params[i].priorityBlack = s->priorityBlack ? 1 : 0;
        params[i].sensitivity = static_cast<uint8_t>(s->sensitivity);
        params[i].dropout = i == 0 ? 1 : (s->dropout ? 1 : 0);
    }
}

// The entries must be collected first because the table is built from them. Entries of
// block->params beyond ColourCount() are left as the caller had them.
void CDropoutDlg::BuildLutFromDialog(LutBlock* block) const {
    CollectLutParams(block->params);
    CLUTUtil().BuildLut(block->table, block->params, ColourCount());
}

// Runs once; a second call returns at the top and keeps the tabs, the picture and the entered
// values.
void CDropoutDlg::InitDialog() {
    if (initialised) return;
    for (int i = 0; i < ColourCount(); ++i) {
        CDropoutSheet* s = sheets[i];
        if (i == 0) s->dropout = 1;
        s->Start();
        // Locks the first colour's switch on. It stays locked because 1022 is not in
        // kValueControls, so EnableControls does not touch it.
        if (i == 0) s->Control(1022)->setEnabled(false);
        tabs->addTab(TabText("Color %d").replace(QStringLiteral("%d"), QString::number(i + 1)));
    }
    // Set before ShowSheet so that tab changes are followed from here on.
    initialised = true;
    ShowSheet(0);
    // The built-in picture goes in first, so a file that cannot be loaded still leaves something
    // to preview.
    working = BuiltInSamplePicture();
    DrawPicturePreview();
    if (!picturePath.empty()) LoadSamplePicture(picturePath);
    DrawDropoutPreview();
}

int CDropoutDlg::DoModal() {
    InitDialog();
    return exec() == QDialog::Accepted ? plat::IDOK : plat::IDCANCEL;
}

void CDropoutDlg::ShowSheet(int index) {
    for (int i = 0; i < ColourCount(); ++i) {
        if (i != index) sheets[i]->hide();
    }
    sheets[index]->show();
    sheets[index]->raise();
    // setCurrentIndex signals and enters ShowSheet a second time with the same index. The
    // comparison is then false, which ends the recursion.
    if (tabs->currentIndex() != index) tabs->setCurrentIndex(index);
    tabs->setFocus();
}

CDropoutSheet* CDropoutDlg::VisibleSheet() const {
    for (CDropoutSheet* s : sheets) {
        // isHidden tells whether the sheet itself was hidden, so the answer is right even before
        // the dialog is on screen, when isVisible would be false for every sheet.
        if (!s->isHidden()) return s;
    }
    return nullptr;
}

// Reads into a local buffer and swaps it in after success. It redraws the original picture but not
// the dropout preview, so callers follow it with DrawDropoutPreview.
int CDropoutDlg::LoadSamplePicture(const std::string& path) {
    std::vector<uint8_t> picture;
    switch (ReadSamplePicture(path, &picture)) {
    case SamplePictureResult::Loaded:
        working.swap(picture);
        DrawPicturePreview();
        return 1;
    case SamplePictureResult::Unsupported:
        plat::MessageBoxA(plat::OwnerHandleOfWidget(this), LutText(4).c_str(), "Error", LutMessageBoxStyle());
        return 0;
    default:
        return 0;
    }
}

QImage WorkingPictureImage(const std::vector<uint8_t>& working) {
    int w, h, step;
    if (!WorkingPictureSize(working, &w, &h, &step)) return {};
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) {
        // Pixel rows start 40 bytes in and are stored bottom row first. With h = 258, image row 0
        // comes from stored row 257. step is the stored row length including padding, so it can
        // exceed 3 * w.
        const uint8_t* s = working.data() + 40 + static_cast<size_t>(step) * (h - 1 - y);
        uint8_t* d = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // The stored order is blue, green, red; QImage's RGB888 wants red first.
            d[3 * x] = s[3 * x + 2];
            d[3 * x + 1] = s[3 * x + 1];
            d[3 * x + 2] = s[3 * x];
        }
    }
    return image;
}

void CDropoutDlg::DrawPicturePreview() {
    const QImage image = WorkingPictureImage(working);
    if (image.isNull()) return;
    // The preview gets exactly the label's size, so a mouse position inside the label is also a
    // pixel position here. Fast scaling picks existing pixels instead of blending neighbours, so a
    // picked colour is one that occurs in the picture.
    picturePreview = image.scaled(kPreviewWidth, kPreviewHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                         .convertToFormat(QImage::Format_RGB32);
    pictureLabel->setPixmap(QPixmap::fromImage(picturePreview));
    pictureLabel->update();
}

void CDropoutDlg::DrawDropoutPreview() {
    LutBlock block{};
    BuildLutFromDialog(&block);
    int w, h, step;
    // Without a usable working picture the label keeps what it last showed.
    if (!WorkingPictureSize(working, &w, &h, &step)) return;
    QImage grey(w, h, QImage::Format_Grayscale8);
    // The working picture is bottom-up: start at its last row and step back
    // so that the grey picture comes out top row first.
    const uint8_t* lastRow = working.data() + 40 + static_cast<size_t>(step) * (h - 1);
    // The negative step walks up through the stored rows, which is why the start address is the
    // last one.
    DropoutPreviewRows(lastRow, -step, w, h, block.table, grey.bits(), static_cast<int>(grey.bytesPerLine()));
    dropoutPreview = grey.scaled(kPreviewWidth, kPreviewHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    dropoutLabel->setPixmap(QPixmap::fromImage(dropoutPreview));
    dropoutLabel->repaint();
}

// point is in dialog coordinates, hence the mapping of the label's corner. Picking needs the
// visible sheet's switch to be on, matching the enabling of its other controls.
bool CDropoutDlg::PickEnabled(QPoint point) const {
    const QRect area(pictureLabel->mapTo(this, QPoint(0, 0)), pictureLabel->size());
    const CDropoutSheet* sheet = VisibleSheet();
    return area.contains(point) && sheet && sheet->Control(1022) &&
           static_cast<QCheckBox*>(sheet->Control(1022))->isChecked();
}

void CDropoutDlg::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton && PickEnabled(point) && !picturePreview.isNull()) {
        const QPoint at = point - pictureLabel->mapTo(this, QPoint(0, 0));
        if (picturePreview.valid(at)) {
            const QRgb c = picturePreview.pixel(at);
            // VisibleSheet cannot be null here, because PickEnabled has already required a sheet.
            VisibleSheet()->TakePickedColour(qRed(c), qGreen(c), qBlue(c));
        }
    }
    QDialog::mousePressEvent(event);
}

void CDropoutDlg::mouseMoveEvent(QMouseEvent* event) {
    // Relies on the mouse tracking set in the constructor; without it, moves would arrive just
    // while a button is held down.
    setCursor(PickEnabled(event->position().toPoint()) ? Qt::CrossCursor : Qt::ArrowCursor);
    QDialog::mouseMoveEvent(event);
}

void CDropoutDlg::keyPressEvent(QKeyEvent* event) {
    // F1 is consumed even when there is no help file. Other keys go on to QDialog, which handles
    // Enter and Escape.
    if (event->key() == Qt::Key_F1) {
        const LibraryState& state = LutLibraryState();
        if (state.helpFilePresent)
            plat::HtmlHelpA(plat::OwnerHandleOfWidget(this), state.helpPath.c_str(), plat::HH_HELP_CONTEXT, 66769);
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDropoutDlg::accept() { QDialog::accept(); }

void CDropoutDlg::OnFile() {
    QFileDialog chooser(this, QString::fromStdString(LutText(2)));
    chooser.setObjectName(QStringLiteral("fileDialog"));
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setOption(QFileDialog::ReadOnly, false);
    chooser.setNameFilters(NameFilters(LutText(1)));
    chooser.setDefaultSuffix(QStringLiteral("bmp"));
    if (chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty()) {
        std::string path = chooser.selectedFiles().first().toStdString();
        if (path.size() > 259) path.resize(259);
        // The path is remembered after a successful load, so PicturePath keeps naming the last
        // picture file that worked.
        if (LoadSamplePicture(path) == 1) picturePath = path;
    }
    DrawDropoutPreview();
}

std::vector<uint8_t> BuiltInSamplePicture() {
    // A form printed in red with black writing, a blue stamp and a green
    // marker stroke on white paper: every kind of colour a user drops out.
    constexpr int w = 184, h = 258;
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(QColor(250, 250, 245));
    QPainter p(&image);
    p.setPen(QPen(QColor(220, 40, 40), 2));
    for (int y = 30; y < 240; y += 30) p.drawLine(12, y, 172, y);
    p.drawRect(12, 12, 160, 234);
    p.setPen(QPen(QColor(20, 20, 20), 2));
    for (int y = 22; y < 240; y += 30) {
        for (int x = 20; x < 160; x += 14) p.drawLine(x, y, x + 8, y + 3);
    }
    p.setBrush(QColor(40, 70, 200));
    p.setPen(Qt::NoPen);
    p.drawEllipse(120, 190, 40, 40);
    p.setBrush(QColor(60, 200, 90));
    p.drawRect(20, 100, 120, 10);
    // The painter has to finish before the pixels are read below.
    p.end();
    std::vector<uint8_t> working;
    // Rounds a row up to a multiple of four bytes: 184 * 3 = 552 already is one, while a width of
    // 183 would give 549 and be padded to 552.
    const int step = (w * 3 + 3) & ~3;
    std::vector<uint8_t> rows(static_cast<size_t>(step) * h, 0);
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = image.constScanLine(y);
        // Mirror image of WorkingPictureImage: the top row goes to the end of the buffer, and red
        // and blue change places.
        uint8_t* d = rows.data() + static_cast<size_t>(step) * (h - 1 - y);
        for (int x = 0; x < w; ++x) {
            d[3 * x] = s[3 * x + 2];
            d[3 * x + 1] = s[3 * x + 1];
            d[3 * x + 2] = s[3 * x];
        }
    }
    uint8_t info[40] = {};
    // Fills a BITMAPINFOHEADER by hand: size, width and height, then one plane at byte 12 and 24
    // bits per pixel at byte 14. The zeros left elsewhere mean uncompressed. A positive height
    // means bottom-up, which matches the row order written above.
    const int32_t header[] = {40, w, h};
    std::memcpy(info, header, sizeof header);
    info[12] = 1;
    info[14] = 24;
    BuildWorkingPicture(info, rows.data(), rows.size(), &working);
    return working;
}
