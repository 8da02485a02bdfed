/*
 * Runs a modal dialog that picks an image processing method and edits its settings, over a record
 * handed in by the caller. MondrelGui loads the record into the method memory, and the dialog
 * unpacks that memory into the working values w_. Choosing a method blanks and disables the
 * setting controls with BaseLayout, then MethodLayout fills and enables those the method uses. The
 * handlers write straight into w_, so the settings of the other methods survive a switch. OK packs
 * w_ back into the memory, after which MondrelGui writes the record; a cancelled dialog stores
 * nothing.
 */
#include "companions/mondrel/SettingsDialog.h"

#include "companions/mondrel/DialogStrings.h"
#include "companions/mondrel/Mondrel.h"

#include "platform/ui/Widgets.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QVBoxLayout>

#include <cstdint>
#include <initializer_list>

namespace mondrel {
namespace settingsdialog {

// The controls of a slider group: group box, scale texts (left, middle,
// right), direction texts (left, right), trackbar, edit.
struct SliderGroup {
    int group, scale[3], direction[2], slider, edit;
};
// The rows are indexed by kSliderA to kSliderD, and the constructor's texts, sliders_ and edits_
// follow the same order.
constexpr SliderGroup kSliderGroups[4] = {
    {1300, {1301, 1303, 1305}, {1302, 1304}, 1323, 1274},
    {1324, {1325, 1327, 1329}, {1326, 1328}, 1330, 1277},
    {1306, {1307, 1309, 1311}, {1308, 1310}, 1331, 1275},
    {1312, {1313, 1315, 1317}, {1314, 1316}, 1332, 1278},
};
enum { kSliderA = 0, kSliderB = 1, kSliderC = 2, kSliderD = 3 };

QString SettingsCtlName(int id) { return QStringLiteral("ctl%1").arg(id); }

template <class T>
T* Make(QWidget* parent, int id, const QString& text = {}) {
    auto* w = new T(parent);
    // The name ties the control to its id: Control looks it up, and OnList reads the id back from
    // it.
    w->setObjectName(SettingsCtlName(id));
    if constexpr (std::is_base_of_v<QAbstractButton, T> || std::is_same_v<T, QLabel>) w->setText(text);
    if constexpr (std::is_same_v<T, QGroupBox>) w->setTitle(text);
    return w;
}

// An unsigned decimal number as an edit holds it: blanks first, then digits
// only; false for anything else or a number beyond 32 bits.
bool ReadUnsigned(const QString& text, uint32_t& value) {
    int i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' ')) ++i;
    // A blank edit is no number; BaseLayout relies on this when it sets the edits to a single
    // blank.
    if (i == text.size()) return false;
    uint64_t v = 0;
    for (; i < text.size(); ++i) {
        if (!text[i].isDigit()) return false;
        v = v * 10 + static_cast<uint64_t>(text[i].digitValue());
        // Checked after each digit, so v fits 32 bits before the next multiplication and cannot
        // wrap. 4294967295 passes and 4294967296 fails.
        if (v > 0xFFFFFFFFull) return false;
    }
    value = static_cast<uint32_t>(v);
    return true;
}

// Indexed by the button's distance from 1401, as kSmoothing is by the distance from 1407; the bits
// must match those TakeFromMemory tests.
constexpr int kNoiseBits[5] = {0, 2, 4, 8, 16};
constexpr uint32_t kSmoothing[3] = {0, 0x10000, 0x20000};

// Reports focus on a list as a notification of it.
class ListWatch : public QObject {
public:
    ListWatch(QObject* parent, std::function<void(QComboBox*)> notify) : QObject(parent), notify_(std::move(notify)) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::FocusIn) notify_(static_cast<QComboBox*>(o));
        return false;
    }

private:
    std::function<void(QComboBox*)> notify_;
};

}  // namespace settingsdialog

// Finds a control by type and name, so an id that belongs to another type gives null. BaseLayout
// and MethodLayout use that to walk mixed ranges of ids.
template <class T>
T* SettingsDialog::Control(int id) const {
    return findChild<T*>(settingsdialog::SettingsCtlName(id));
}

QString SettingsDialog::Text(int id) const { return DialogString(id + offset_); }

// Builds all controls first and fills them last, because BaseLayout and MethodLayout look them up
// by name and use sliders_ and edits_. Qt parents own the widgets, so nothing is deleted here.
SettingsDialog::SettingsDialog(QWidget* parent, bool japanese, MethodMemory& memory)
    : QDialog(parent), memory_(memory), offset_(japanese ? 100 : 0) {
    setObjectName(japanese ? QStringLiteral("MondrelSettings123") : QStringLiteral("MondrelSettings122"));
    setModal(true);
    QFont font(japanese ? QStringLiteral("ＭＳ ゴシック") : QStringLiteral("MS Sans Serif"));
    font.setPointSize(japanese ? 9 : 8);
    setFont(font);
    auto* page = new QVBoxLayout(this);
    auto* watch = new settingsdialog::ListWatch(this, [this](QComboBox* list) { OnList(list); });
    auto group = [&](int id, const char* text, QHBoxLayout* row) {
        auto* box = settingsdialog::Make<QGroupBox>(this, id, QString::fromLatin1(text));
        row->addWidget(box);
        return box;
    };
    auto list = [&](QGroupBox* box, int id) {
        auto* l = settingsdialog::Make<QComboBox>(box, id);
        (new QVBoxLayout(box))->addWidget(l);
        l->installEventFilter(watch);
        // activated comes from the user's choice and not from setCurrentIndex, so filling a list
        // does not write to w_.
        connect(l, &QComboBox::activated, this, [this, l](int) { OnList(l); });
        return l;
    };
    auto* row1 = new QHBoxLayout;
    auto* methods = list(group(1297, "IMAGE PROCESSING", row1), 1276);
    // The method list was made by the same helper, so its general wiring is taken off; otherwise
    // OnList would be called as well as OnMethodChosen.
    disconnect(methods, &QComboBox::activated, nullptr, nullptr);
    methods->removeEventFilter(watch);
    connect(methods, &QComboBox::activated, this, [this](int index) { OnMethodChosen(index); });
    list(group(1299, "PRE FILTER", row1), 1293);
    page->addLayout(row1);
    auto* row2 = new QHBoxLayout;
    list(group(1321, "GRADATION", row2), 1283);
    list(group(1320, "THRESHOLD TABLE", row2), 1282);
    list(group(1298, "DITHER", row2), 1279);
    page->addLayout(row2);
    auto* row3 = new QHBoxLayout;
    auto radios = [&](QGroupBox* box, int first, std::initializer_list<const char*> texts) {
        auto* l = new QHBoxLayout(box);
        int id = first;
        for (const char* t : texts) {
            auto* r = settingsdialog::Make<QRadioButton>(box, id, QString::fromLatin1(t));
            // Qt does not let the checked button of an exclusive group be unchecked, which
            // BaseLayout has to do. The click handler therefore keeps each group exclusive by
            // hand.
            r->setAutoExclusive(false);
            l->addWidget(r);
            connect(r, &QRadioButton::clicked, this, [this, id, first, n = int(texts.size())] {
                (first == 1401 ? w_.noiseButton : w_.smoothButton) = id;
                // Also checks the clicked button again, since a click on a checked button has just
                // toggled it off.
                for (int k = first; k < first + n; ++k) Control<QRadioButton>(k)->setChecked(k == id);
            });
            ++id;
        }
    };
    radios(group(1400, "NOISE REMOVAL", row3), 1401, {"OFF", "2x2", "3x3", "4x4", "5x5"});
    radios(group(1406, "SMOOTHING", row3), 1407, {"OFF", "OCR", "IMAGE"});
    page->addLayout(row3);
    const char* groupTexts[4] = {"SENSITIVITY", "THRESHOLD", "BRIGHTNESS", "CONTRAST"};
    const char* scaleTexts[4][3] = {{"0", "128", "255"}, {"1", "128", "255"}, {"1", "128", "255"}, {"1", "128", "255"}};
    for (int k = 0; k < 4; ++k) {
        const settingsdialog::SliderGroup& g = settingsdialog::kSliderGroups[k];
        auto* row = new QHBoxLayout;
        auto* box = group(g.group, groupTexts[k], row);
        auto* grid = new QVBoxLayout(box);
        auto* scale = new QHBoxLayout;
        for (int s = 0; s < 3; ++s) {
            if (s == 1) scale->addWidget(settingsdialog::Make<QLabel>(box, g.direction[0], QStringLiteral("<=")));
            scale->addWidget(settingsdialog::Make<QLabel>(box, g.scale[s], QString::fromLatin1(scaleTexts[k][s])));
            if (s == 1) scale->addWidget(settingsdialog::Make<QLabel>(box, g.direction[1], QStringLiteral("=>")));
        }
        grid->addLayout(scale);
        auto* line = new QHBoxLayout;
        sliders_[k] = settingsdialog::Make<QSlider>(box, g.slider);
        sliders_[k]->setOrientation(Qt::Horizontal);
        edits_[k] = settingsdialog::Make<QLineEdit>(box, g.edit);
        edits_[k]->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]*")), edits_[k]));
        edits_[k]->setMaximumWidth(60);
        line->addWidget(sliders_[k]);
        line->addWidget(edits_[k]);
        grid->addLayout(line);
        page->addLayout(row);
        // actionTriggered comes from user actions and not from setValue, whereas textChanged also
        // follows setText. ShowValue depends on the latter.
        connect(sliders_[k], &QSlider::actionTriggered, this, [this, k](int action) { OnSlider(k, action); });
        connect(edits_[k], &QLineEdit::textChanged, this, [this, k] { OnEditChanged(k); });
        connect(edits_[k], &QLineEdit::editingFinished, this, [this, k] { OnEditFinished(k); });
    }
    auto* buttons = new QHBoxLayout;
    auto* ok = settingsdialog::Make<QPushButton>(this, 1, QStringLiteral("OK"));
    ok->setDefault(true);
    auto* cancel = settingsdialog::Make<QPushButton>(this, 2, QStringLiteral("CANCEL"));
    auto* reset = settingsdialog::Make<QPushButton>(this, 3, QStringLiteral("RESET"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(reset);
    page->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] {
        StoreToMemory();
        DumpMethodMemory(memory_);
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(reset, &QPushButton::clicked, this, [this] { Reset(); });

    // Initialisation.
    setWindowTitle(Text(2000));
    Control<QGroupBox>(1297)->setTitle(Text(2000));
    method_ = MethodIndexOf(memory_.current);
    for (int i = 0; i < kMethodCount; ++i) methods->addItem(Text(2001 + i));
    methods->setCurrentIndex(method_);
    ok->setText(Text(2091));
    cancel->setText(Text(2092));
    reset->setText(Text(2083));
    // TakeFromMemory must run before MethodLayout, which shows w_, and BaseLayout comes between
    // them to clear and disable what MethodLayout does not turn on.
    TakeFromMemory();
    BaseLayout();
    MethodLayout();
}

void SettingsDialog::done(int result) { QDialog::done(result); }

void SettingsDialog::TakeFromMemory() {
    const MethodMemory& m = memory_;
    w_.threshold = int(m.threshold & 0xFF);
    w_.fixedFilter = FilterPosition(m.filter[kFilterFixed]);
    // For example 0x10001205 gives ocrPre 1, ocrGradation 2 and ocrTable 5.
    w_.ocrPre = (m.ocrtvq >> 12) & 1;
    w_.ocrGradation = (m.ocrtvq >> 8) & 3;
    w_.ocrTable = m.ocrtvq & 7;
    w_.noiseButton = 1401;
    // The highest of bits 1 to 4 wins: a low half of 6 has bits 1 and 2 set and selects 1403, the
    // 3x3 button.
    for (int bit = 1; bit <= 4; ++bit)
        if (m.noise & (1u << bit)) w_.noiseButton = 1401 + bit;
    const uint32_t smoothing = m.noise >> 16;
    w_.smoothButton = smoothing == 1 ? 1408 : smoothing == 2 ? 1409 : 1407;
    w_.formSensitivity = int((m.formtvq >> 8) & 0xFF);
    w_.formThreshold = int(m.formtvq & 0xFF);
    w_.formFilter = FilterPosition(m.filter[kFilterForms]);
    const uint32_t words[3] = {m.dither, m.minave, m.random};
    const FilterOwner owners[3] = {kFilterDither, kFilterMinAve, kFilterRandom};
    for (int h = 0; h < 3; ++h) {
        Working::Halftone& v = w_.halftone[h];
        // The pattern sits in bits 24 and 25 for dither and in bit 23 for random; the minave word
        // has none.
        v.pattern = h == 2 ? int((words[h] >> 23) & 1) : h == 0 ? int((words[h] >> 24) & 3) : 0;
        v.outline = int((words[h] >> 16) & 0x7F);
        v.contrast = int((words[h] >> 8) & 0xFF);
        v.brightness = int(words[h] & 0xFF);
        // A stored zero stands for 128; StoreToMemory writes zero again when both are 128.
        if (v.contrast == 0) v.contrast = 128;
        if (v.brightness == 0) v.brightness = 128;
        v.filter = FilterPosition(memory_.filter[owners[h]]);
    }
}

// Puts the setting controls back to a blank, disabled state and undoes the relabelling
// MethodLayout did for the previous method.
void SettingsDialog::BaseLayout() {
    for (int id : {1293, 1283, 1282, 1279}) {
        QSignalBlocker quiet(Control<QComboBox>(id));
        Control<QComboBox>(id)->clear();
    }
    for (int k = 0; k < 4; ++k) {
        QSignalBlocker quiet(sliders_[k]);
        sliders_[k]->setRange(k == settingsdialog::kSliderA ? 0 : 1, 255);
        sliders_[k]->setValue(128);
    }
    // This can fire textChanged, but a blank is not a number, so OnEditChanged returns before it
    // touches w_.
    for (QLineEdit* e : edits_) e->setText(QStringLiteral(" "));
    const struct {
        int id, string;
    } texts[] = {{1321, 2017}, {1320, 2022}, {1324, 2012}, {1326, 2097}, {1308, 2097}, {1328, 2098}, {1310, 2098},
                 {1306, 2049}, {1312, 2050}, {1314, 2094}, {1316, 2093}, {1299, 2061}, {1300, 2041}, {1302, 2095},
                 {1304, 2096}, {1298, 2044}, {1400, 2031}, {1406, 2036}, {1407, 2037}, {1408, 2038}, {1409, 2039}};
    // Each id exists as one of the three types, so two of the lookups give null and are skipped.
    // The titles of 1298, 1299 and 1300 must be restored here, as MethodLayout changes them.
    for (const auto& t : texts) {
        if (auto* box = Control<QGroupBox>(t.id)) box->setTitle(Text(t.string));
        if (auto* label = Control<QLabel>(t.id)) label->setText(Text(t.string));
        if (auto* radio = Control<QRadioButton>(t.id)) radio->setText(Text(t.string));
    }
    {
        QSignalBlocker quiet(Control<QComboBox>(1293));
        for (int i = 0; i < 4; ++i) Control<QComboBox>(1293)->addItem(Text(2062 + i));
        Control<QComboBox>(1293)->setCurrentIndex(-1);
    }
    Control<QLabel>(1301)->setText(QStringLiteral("0"));
    Control<QLabel>(1303)->setText(QStringLiteral("128"));
    Control<QLabel>(1305)->setText(QStringLiteral("255"));
    for (int id = 1401; id <= 1409; ++id)
        if (auto* r = Control<QRadioButton>(id)) r->setChecked(false);
    for (int id : {1298, 1299, 1300, 1306, 1312, 1320, 1321, 1324, 1400, 1406, 1279, 1282, 1283, 1293})
        findChild<QWidget*>(settingsdialog::SettingsCtlName(id))->setEnabled(false);
    for (const settingsdialog::SliderGroup& g : settingsdialog::kSliderGroups) {
        for (int id : {g.scale[0], g.scale[1], g.scale[2], g.direction[0], g.direction[1], g.slider, g.edit})
            findChild<QWidget*>(settingsdialog::SettingsCtlName(id))->setEnabled(false);
    }
    for (int id = 1401; id <= 1409; ++id)
        if (auto* r = Control<QRadioButton>(id)) r->setEnabled(false);
}

void SettingsDialog::MethodLayout() {
    auto fill = [&](int id, int first, int count, int selection) {
        auto* l = Control<QComboBox>(id);
        QSignalBlocker quiet(l);
        l->clear();
        for (int i = 0; i < count; ++i) l->addItem(Text(first + i));
        l->setCurrentIndex(selection >= 0 && selection < count ? selection : -1);
        l->setEnabled(true);
    };
    auto enableGroup = [&](int box) { findChild<QWidget*>(settingsdialog::SettingsCtlName(box))->setEnabled(true); };
    auto slider = [&](int k, int low, int high, int value) {
        const settingsdialog::SliderGroup& g = settingsdialog::kSliderGroups[k];
        // The group has to be enabled along with its children, because a child of a disabled group
        // stays disabled.
        for (int id : {g.group, g.scale[0], g.scale[1], g.scale[2], g.direction[0], g.direction[1], g.slider, g.edit})
            findChild<QWidget*>(settingsdialog::SettingsCtlName(id))->setEnabled(true);
        {
            QSignalBlocker quiet(sliders_[k]);
            sliders_[k]->setRange(low, high);
        }
        sliders_[k]->setPageStep(8);
        sliders_[k]->setTickInterval(8);
        sliders_[k]->setTickPosition(QSlider::TicksBelow);
        // The slider is positioned through the edit: the new text fires textChanged, and
        // OnEditChanged clamps the number, stores it in w_ and moves the slider. The range must
        // therefore be set before this call.
        ShowValue(k, value);
    };
    auto filterList = [&](int position) {
        enableGroup(1299);
        fill(1293, 2062, 4, position);
    };
    auto halftoneA = [&](int outline) {
        Control<QGroupBox>(1300)->setTitle(Text(2057));
        Control<QLabel>(1302)->setText(Text(2200));
        Control<QLabel>(1304)->setText(Text(2201));
        Control<QLabel>(1301)->setText(QStringLiteral("0"));
        Control<QLabel>(1303)->setText(QStringLiteral("64"));
        Control<QLabel>(1305)->setText(QStringLiteral("127"));
        slider(settingsdialog::kSliderA, 0, 127, outline);
    };
    switch (method_) {
    case kFixed:
        filterList(w_.fixedFilter);
        slider(settingsdialog::kSliderB, 1, 255, w_.threshold);
        break;
    case kOcr:
        enableGroup(1299);
        Control<QGroupBox>(1299)->setTitle(Text(2014));
        fill(1293, 2015, 2, w_.ocrPre);
        enableGroup(1321);
        fill(1283, 2018, 4, w_.ocrGradation);
        enableGroup(1320);
        fill(1282, 2023, 8, w_.ocrTable);
        enableGroup(1400);
        enableGroup(1406);
        for (int id = 1401; id <= 1409; ++id) {
            auto* r = Control<QRadioButton>(id);
            if (!r) continue;
            r->setEnabled(true);
            r->setChecked(id == w_.noiseButton || id == w_.smoothButton);
        }
        break;
    case kForms:
        filterList(w_.formFilter);
        slider(settingsdialog::kSliderA, 0, 255, w_.formSensitivity);
        slider(settingsdialog::kSliderB, 1, 255, w_.formThreshold);
        break;
    default: {
        // The index needs the halftone methods to be consecutive and in the order dither, minave,
        // random used by TakeFromMemory. The middle one has no pattern list, so 1298 stays
        // disabled for it.
        Working::Halftone& h = w_.halftone[method_ - kDither];
        filterList(h.filter);
        if (method_ == kDither) {
            enableGroup(1298);
            Control<QGroupBox>(1298)->setTitle(Text(2044));
            fill(1279, 2045, 4, h.pattern);
        } else if (method_ == kRandom) {
            enableGroup(1298);
            Control<QGroupBox>(1298)->setTitle(Text(2084));
            fill(1279, 2085, 2, h.pattern);
        }
        halftoneA(h.outline);
        slider(settingsdialog::kSliderC, 1, 255, h.brightness);
        slider(settingsdialog::kSliderD, 1, 255, h.contrast);
        break;
    }
    }
}

// Changes the working values of the chosen method alone, and nothing in the memory until OK is
// pressed.
void SettingsDialog::Reset() {
    switch (method_) {
    case kFixed: w_.threshold = 128, w_.fixedFilter = 0; break;
    case kOcr: w_.ocrPre = w_.ocrGradation = w_.ocrTable = 0, w_.noiseButton = 1401, w_.smoothButton = 1407; break;
    case kForms: w_.formThreshold = 128, w_.formSensitivity = 24, w_.formFilter = 0; break;
    default: w_.halftone[method_ - kDither] = {0, 64, 128, 128, 0}; break;
    }
    // BaseLayout is not needed, as the method and so the set of enabled controls stay the same.
    MethodLayout();
}

// Packs the values of all methods, not just the chosen one, in the layout TakeFromMemory reads.
// Each word is rebuilt from scratch, so bits without a working value are not carried over.
void SettingsDialog::StoreToMemory() {
    MethodMemory& m = memory_;
    m.threshold = uint32_t(w_.threshold) & 0xFF;
    m.ocrtvq = 0x10000000u | (uint32_t(w_.ocrGradation & 3) << 8) | uint32_t(w_.ocrTable & 7) |
               (w_.ocrPre == 1 ? 0x1000u : 0u);
    const int smoothing = w_.smoothButton - 1407, noise = w_.noiseButton - 1401;
    // The distance from the group's first button picks the table entry: buttons 1408 and 1403 give
    // 0x10000 | 4 = 0x10004.
    m.noise = (smoothing >= 0 && smoothing < 3 ? settingsdialog::kSmoothing[smoothing] : 0) |
              uint32_t(noise >= 0 && noise < 5 ? settingsdialog::kNoiseBits[noise] : 0);
    m.formtvq = 0x20000000u | (uint32_t(w_.formSensitivity & 0xFF) << 8) | uint32_t(w_.formThreshold & 0xFF);
    auto halftone = [](uint32_t base, const Working::Halftone& h, uint32_t pattern) {
        uint32_t word = base | pattern | (uint32_t(h.outline << 16) & 0x7F0000u) | (uint32_t(h.contrast & 0xFF) << 8) |
                        uint32_t(h.brightness & 0xFF);
        // Both at 128 are stored as zero, which TakeFromMemory reads back as 128. For dither,
        // pattern 1, outline 64 and 128 for both make 0x81408080, stored as 0x81400000; with
        // contrast 128 and brightness 100 the low half stays 0x8064.
        if ((word & 0xFFFF) == 0x8080) word &= ~0xFFFFu;
        return word;
    };
    m.dither = halftone(0x80000000u, w_.halftone[0], uint32_t(w_.halftone[0].pattern & 3) << 24);
    m.minave = halftone(0x90000000u, w_.halftone[1], 0);
    m.random = halftone(0xA0000000u, w_.halftone[2], uint32_t(w_.halftone[2].pattern & 1) << 23);
    m.filter[kFilterFixed] = FilterCode(w_.fixedFilter);
    m.filter[kFilterForms] = FilterCode(w_.formFilter);
    m.filter[kFilterDither] = FilterCode(w_.halftone[0].filter);
    m.filter[kFilterMinAve] = FilterCode(w_.halftone[1].filter);
    m.filter[kFilterRandom] = FilterCode(w_.halftone[2].filter);
    m.current = kMethodCodes[method_];
}

void SettingsDialog::OnMethodChosen(int index) {
    if (index < 0 || index >= kMethodCount) return;
    method_ = index;
    BaseLayout();
    MethodLayout();
}

void SettingsDialog::OnList(QComboBox* list) {
    const int selection = list->currentIndex();
    const int id = list->objectName().mid(3).toInt();
    switch (id) {
    case 1293:
        // List 1293 is shared: it offers the pre option for kOcr and the filter for the other
        // methods, so the method decides where the choice goes.
        if (method_ == kOcr) w_.ocrPre = selection;
        else if (method_ == kFixed) w_.fixedFilter = selection;
        else if (method_ == kForms) w_.formFilter = selection;
        else w_.halftone[method_ - kDither].filter = selection;
        break;
    case 1283: w_.ocrGradation = selection; break;
    case 1282: w_.ocrTable = selection; break;
    case 1279:
        if (method_ == kDither || method_ == kRandom) w_.halftone[method_ - kDither].pattern = selection;
        break;
    default: break;
    }
}

// Returns the working value the slider edits under the current method, with its range, or null if
// the method does not use that slider. The pointer leads into w_, so callers write through it.
int* SettingsDialog::SliderValue(int slider, int& low, int& high) {
    low = 1, high = 255;
    const bool halftone = method_ >= kDither;
    switch (slider) {
    case settingsdialog::kSliderA:
        // The comma expression sets the range before the pointer is returned; high keeps its 255
        // here.
        if (method_ == kForms) return low = 0, &w_.formSensitivity;
        if (halftone) return low = 0, high = 127, &w_.halftone[method_ - kDither].outline;
        return nullptr;
    case settingsdialog::kSliderB:
        if (method_ == kFixed) return &w_.threshold;
        if (method_ == kForms) return &w_.formThreshold;
        return nullptr;
    case settingsdialog::kSliderC: return halftone ? &w_.halftone[method_ - kDither].brightness : nullptr;
    case settingsdialog::kSliderD: return halftone ? &w_.halftone[method_ - kDither].contrast : nullptr;
    default: return nullptr;
    }
}

void SettingsDialog::ShowValue(int slider, int value) { edits_[slider]->setText(QString::number(uint32_t(value))); }

// Qt has already moved the slider position when this is called, but not its value. The step is
// therefore counted from the working value, and the result is set as the position, which Qt then
// takes as the value. From 250 a page step up gives 258, limited to 255.
void SettingsDialog::OnSlider(int slider, int action) {
    int low = 0, high = 0;
    int* value = SliderValue(slider, low, high);
    if (!value) return;
    int v = *value;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: v -= 1; break;
    case QAbstractSlider::SliderSingleStepAdd: v += 1; break;
    case QAbstractSlider::SliderPageStepSub: v -= 8; break;
    case QAbstractSlider::SliderPageStepAdd: v += 8; break;
    case QAbstractSlider::SliderMove: v = sliders_[slider]->sliderPosition(); break;
    default: break;  // to the top or bottom: the value stays
    }
    v = v < low ? low : v > high ? high : v;
    *value = v;
    sliders_[slider]->setSliderPosition(v);
    ShowValue(slider, v);
}

// Runs on each change of the text, typed or set by ShowValue. A typed 300 stores 255 but the text
// stays as typed until OnEditFinished; an empty or blank text leaves the last value in place.
void SettingsDialog::OnEditChanged(int slider) {
    int low = 0, high = 0;
    int* value = SliderValue(slider, low, high);
    uint32_t number = 0;
    if (!value || !settingsdialog::ReadUnsigned(edits_[slider]->text(), number)) return;
    // Compared as signed: a number above 2^31 - 1 counts as below the range.
    const int32_t v = static_cast<int32_t>(number);
    *value = v < low ? low : v > high ? high : v;
    QSignalBlocker quiet(sliders_[slider]);
    sliders_[slider]->setValue(*value);
}

// Shows the value really in use once editing ends: 300 becomes 255, and an emptied edit gets its
// last number back.
void SettingsDialog::OnEditFinished(int slider) {
    int low = 0, high = 0;
    if (int* value = SliderValue(slider, low, high)) {
        QSignalBlocker quiet(edits_[slider]);
        edits_[slider]->setText(QString::number(uint32_t(*value)));
    }
}

}  // namespace mondrel

// Returns 1 after OK and 0 for a null record, a size out of range, a failed widget setup or a
// cancelled dialog. The adjusted cpx and cpy are kept in locals until OK.
MONDREL_API int MondrelGui(MondrelParam* m) {
    using namespace mondrel;
    if (!m) return 0;
    const uint32_t width = m->zmx & 0xFFFF, height = m->zmy & 0xFFFF;
    if (width < 64 || width > 12000 || height < 64) return 0;
    uint32_t cpx = m->cpx, cpy = m->cpy;
    // Halves that add up to more than the width are replaced by the full width with a zero high
    // half: 600 and 500 against 1000 give 1000.
    if ((cpx >> 16) + (cpx & 0xFFFF) > width) cpx = width;
    if ((cpy >> 16) + (cpy & 0xFFFF) > height) cpy = height;
    const bool japanese = (m->aux & 0x100) != 0;
    MethodMemory& memory = TheMethodMemory();
    // The dialog reads the memory in its constructor, so the record has to be loaded first.
    LoadRecordMethod(*m, memory);
    if (!plat::PrepareWidgetThread()) return 0;
    // The caller's window is a handle of its own process's window layer,
    // which this library has no widget for: the dialog is unowned.
    SettingsDialog dialog(nullptr, japanese, memory);
    if (dialog.exec() != QDialog::Accepted) return 0;
    WriteRecordMethod(memory, *m);
    m->cpx = cpx;
    m->cpy = cpy;
    m->ctl = kMondrelRestart;
    // This also clears the language bit 0x100, so the caller has to set it again for another
    // Japanese dialog.
    m->aux = 0;
    return 1;
}
