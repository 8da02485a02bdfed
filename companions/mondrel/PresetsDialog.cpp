/*
 * Lets the user choose, rename or replace one of the stored presets and copies the chosen one into
 * the caller's record. MondrelGuiM reads the file into the process-wide table, and PresetsDialog
 * edits that table through a reference, first passing each entry through NormalisePreset.
 * PresetDetailDialog shows one set of words with the text from DescribePreset and also serves as
 * the first confirmation of a new entry. The record and the file are written only after the list
 * dialog is accepted, and the next call reads the file again.
 */
#include "companions/mondrel/PresetsDialog.h"

#include "companions/mondrel/DialogStrings.h"
#include "companions/mondrel/MethodMemory.h"
#include "companions/mondrel/Mondrel.h"

#include "platform/base/Paths.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstring>
#include <string>

namespace mondrel {
namespace presetsdialog {

// The object name is also the key for the findChild calls below, so a control must be created and
// looked up with the same number.
QString PresetCtlName(int id) { return QStringLiteral("ctl%1").arg(id); }

// The prefix is added after the upper-casing and keeps its small x: 0x1880 is shown as 0x00001880.
QString Hex8(uint32_t v) { return QStringLiteral("0x") + QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper(); }

}  // namespace presetsdialog

// Keeps only the bits that belong to the method in thr bits 28-31 and zeroes the rest, gma
// included. An unknown method becomes a fixed threshold of 128, and false tells the caller that
// the words were replaced.
bool NormalisePreset(PresetWords& w) {
    w.gma = 0;
    switch (w.thr & 0xF0000000u) {
    case 0x00000000: w.flt = CanonicalFilter(w.flt), w.thr &= 0xFF, w.nrs = 0; return true;
    // The mask leaves bit 12, bits 8-9 and bits 0-2, which keeps gradation within 0-3 and the
    // threshold table within 0-7, the ranges the OCR worker accepts. 0x1000FFFF becomes
    // 0x10001307.
    case 0x10000000: w.flt = 0, w.thr = 0x10000000 + (w.thr & 0x1307), w.nrs = NoiseWord(w.nrs); return true;
    case 0x20000000: w.flt = CanonicalFilter(w.flt), w.thr = 0x20000000 + (w.thr & 0xFFFF), w.nrs = 0; return true;
    case 0x80000000: w.flt = CanonicalFilter(w.flt), w.thr = 0x80000000 + (w.thr & 0xFFFF), w.nrs = 0; return true;
    case 0x90000000: w.flt = CanonicalFilter(w.flt), w.thr = 0x90000000 + (w.thr & 0xFFFF), w.nrs = 0; return true;
    case 0xA0000000: w.flt = CanonicalFilter(w.flt), w.thr = 0xA0000000 + (w.thr & 0xFFFFFF), w.nrs = 0; return true;
    default: w.flt = 0, w.thr = 0x00000080, w.nrs = 0; return false;
    }
}

QString DescribePreset(const PresetWords& w, int L) {
    // L is added to every string number, so the same code serves both string sets, which lie 100
    // apart.
    auto s = [L](int id) { return DialogString(id + L); };
    QString text;
    auto line = [&](int label, const QString& value) { text += QStringLiteral("\r\n + ") + s(label) + QStringLiteral(" = ") + value; };
    auto number = [&](int label, uint32_t v, bool defaultNote) {
        line(label, QString::number(v));
        // A stored 0 is printed as 0, and the note tells the reader which default applies.
        if (defaultNote && v == 0) text += QStringLiteral(" (DEFAULT:128)");
    };
    auto hiSpeed = [&] {
        if ((w.thr & 0xFFFF) == 0) text += QStringLiteral("\r\n") + s(2051);
    };
    // Cleared for the OCR method, whose filter word is always 0 after normalising, and for unknown
    // methods.
    bool filterPart = true;
    switch (w.thr & 0xF0000000u) {
    case 0x00000000:
        text = s(2011);
        number(2012, w.thr & 0xFF, true);
        break;
    case 0x10000000: {
        filterPart = false;
        text = s(2013);
        line(2014, s((w.thr & 0x1000) ? 2016 : 2015));
        // Choices are stored as consecutive strings, so the field value is added to the first
        // number. For thr = 0x10001203 these lines pick strings 2016, 2020 and 2026.
        line(2017, s(2018 + int((w.thr >> 8) & 3)));
        line(2022, s(2023 + int(w.thr & 7)));
        const uint32_t smoothing = w.nrs >> 16;
        line(2036, s(smoothing == 1 ? 2038 : smoothing == 2 ? 2039 : 2037));
        QString sizes;
        // Runs from the highest bit down: an nrs low half of 0x12 lists strings 2035 and 2032, for
        // the bits the worker takes as sizes 5 and 2. No bit set shows the same text as no
        // smoothing.
        for (int bit = 4; bit >= 1; --bit)
            if (w.nrs & (1u << bit)) sizes += s(2031 + bit) + QStringLiteral(" ");
        line(2031, sizes.isEmpty() ? s(2037) : sizes);
        break;
    }
    case 0x20000000:
        text = s(2040);
        line(2041, QString::number((w.thr >> 8) & 0xFF) + QStringLiteral(" "));
        number(2042, w.thr & 0xFF, true);
        break;
    case 0x80000000:
        text = s(2043);
        line(2044, s(2045 + int((w.thr >> 24) & 3)));
        number(2050, (w.thr >> 8) & 0xFF, true);
        number(2049, w.thr & 0xFF, true);
        hiSpeed();
        break;
    case 0x90000000:
        text = s(2052);
        number(2049, w.thr & 0xFF, true);
        number(2050, (w.thr >> 8) & 0xFF, true);
        hiSpeed();
        break;
    case 0xA0000000:
        text = s(2056);
        // Bit 23 is a choice of its own, which is why the number on the next line is masked to
        // seven bits.
        line(2084, s(2085 + int((w.thr >> 23) & 1)));
        number(2057, (w.thr >> 16) & 0x7F, false);
        number(2049, w.thr & 0xFF, true);
        number(2050, (w.thr >> 8) & 0xFF, true);
        hiSpeed();
        break;
    default: filterPart = false; break;
    }
    text += QStringLiteral("\r\n");
    const int position = FilterPosition(w.flt);
    // Position 0 means no filter and prints nothing; positions 1-4 use strings 2063 to 2066.
    if (filterPart && position != 0) text += s(2061) + QStringLiteral("\r\n + ") + s(2062 + position) + QStringLiteral("\r\n");
    return text;
}

// Shows the words without changing them. Its result still matters, because OnEntry goes on only
// when the dialog was closed through OK.
PresetDetailDialog::PresetDetailDialog(QWidget* parent, const PresetWords& w, int offset) : QDialog(parent) {
    using namespace presetsdialog;
    setObjectName(QStringLiteral("MondrelPresetDetail121"));
    setWindowTitle(QStringLiteral("PRESET DETAIL"));
    setModal(true);
    auto* page = new QVBoxLayout(this);
    auto* words = new QHBoxLayout;
    const struct {
        const char* title;
        int id;
        uint32_t value;
    } boxes[] = {{"GMA", 1220, w.gma}, {"FLT", 1222, w.flt}, {"THR", 1223, w.thr}, {"NRS", 1225, w.nrs}};
    for (const auto& b : boxes) {
        auto* box = new QGroupBox(QString::fromLatin1(b.title), this);
        auto* label = new QLabel(Hex8(b.value), box);
        label->setObjectName(PresetCtlName(b.id));
        (new QVBoxLayout(box))->addWidget(label);
        words->addWidget(box);
    }
    page->addLayout(words);
    auto* description = new QPlainTextEdit(this);
    description->setObjectName(PresetCtlName(1211));
    description->setReadOnly(true);
    description->setPlainText(DescribePreset(w, offset));
    page->addWidget(description);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(PresetCtlName(1));
    ok->setDefault(true);
    page->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

PresetsDialog::PresetsDialog(QWidget* parent, PresetTable& table, int current, const PresetWords* entry, int offset)
    : QDialog(parent), table_(table), current_(current), entryOffered_(entry != nullptr), offset_(offset) {
    using namespace presetsdialog;
    setObjectName(QStringLiteral("MondrelPresets120"));
    setWindowTitle(QStringLiteral("   MONDREL PRESETS"));
    setModal(true);
    QFont font(QStringLiteral("MS UI Gothic"));
    font.setPointSize(10);
    setFont(font);
    auto* page = new QVBoxLayout(this);
    for (int i = 0; i < kPresetCount; ++i) {
        Preset& p = table_.preset[i];
        PresetWords words{p.gma, p.flt, p.thr, p.nrs};
        // The words are normalised in the table itself before any control is built, so the detail
        // view and the record later get the same values. An entry with an unknown method also
        // loses its name to a standard text, cut to the buffer.
        if (!NormalisePreset(words)) {
            const std::string name = DialogString(2087 + offset_).toStdString();
            std::snprintf(p.name, sizeof p.name, "%s", name.c_str());
        }
        p.gma = words.gma, p.flt = words.flt, p.thr = words.thr, p.nrs = words.nrs;
        auto* row = new QHBoxLayout;
        auto* radio = new QRadioButton(QStringLiteral("P%1").arg(i + 1), this);
        radio->setObjectName(PresetCtlName(1186 + i));
        auto* name = new QLineEdit(QString::fromUtf8(p.name), this);
        name->setObjectName(PresetCtlName(1204 + i));
        // This limit counts UTF-16 units while the table counts UTF-8 bytes, so OnOk still has to
        // shorten the text.
        name->setMaxLength(128);
        row->addWidget(radio);
        row->addWidget(name, 1);
        page->addLayout(row);
        // Qt emits clicked on user action but not for setChecked, so the initial selection further
        // down does not pass through here.
        connect(radio, &QRadioButton::clicked, this, [this, i] { current_ = i; });
    }
    if (entry) {
        // Copied, so the caller's words need not outlive the constructor and stay as they were.
        entry_ = *entry;
        NormalisePreset(entry_);
    }
    auto* buttons = new QHBoxLayout;
    auto button = [&](int id, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(PresetCtlName(id));
        buttons->addWidget(b);
        return b;
    };
    QPushButton* ok = button(1, QStringLiteral("OK"));
    ok->setDefault(true);
    QPushButton* cancel = button(2, QStringLiteral("CANCEL"));
    QPushButton* entryButton = button(1222, DialogString(2090 + offset_));
    QPushButton* detail = button(1203, DialogString(2089 + offset_));
    page->addLayout(buttons);
    // Needs current_ within 0-7, since the lookup would otherwise return null; MondrelGuiM checks
    // the number from the file before it builds the dialog.
    findChild<QRadioButton*>(PresetCtlName(1186 + current_))->setChecked(true);
    entryButton->setEnabled(entryOffered_);
    connect(ok, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Reads the table at the time of the click, so a preset just replaced by OnEntry shows its new
    // words.
    connect(detail, &QPushButton::clicked, this, [this] {
        const Preset& p = table_.preset[current_];
        PresetDetailDialog(this, PresetWords{p.gma, p.flt, p.thr, p.nrs}, offset_).exec();
    });
    connect(entryButton, &QPushButton::clicked, this, [this] { OnEntry(); });
}

// Asks twice, first with the detail view and then with the numbered question, before it overwrites
// the selected preset. The number is shown one-based: index 2 asks for No.3.
void PresetsDialog::OnEntry() {
    using namespace presetsdialog;
    if (PresetDetailDialog(this, entry_, offset_).exec() != QDialog::Accepted) return;
    const std::string question = "ENTRY No." + std::to_string(current_ + 1) + " ?";
    if (plat::MessageBoxA(plat::OwnerHandleOfWidget(this), question.c_str(), "PRESET NEW ENTRY",
                          plat::MB_OKCANCEL | plat::MB_ICONQUESTION) != plat::IDOK)
        return;
    Preset& p = table_.preset[current_];
    p.gma = entry_.gma, p.flt = entry_.flt, p.thr = entry_.thr, p.nrs = entry_.nrs;
    // Only the edit field changes here; the name reaches the table in OnOk, so the user can still
    // alter it.
    findChild<QLineEdit*>(PresetCtlName(1204 + current_))->setText(DialogString(2090 + offset_));
}

void PresetsDialog::OnOk() {
    using namespace presetsdialog;
    for (int i = 0; i < kPresetCount; ++i) {
        const std::string name = findChild<QLineEdit*>(PresetCtlName(1204 + i))->text().toStdString();
        // At most kPresetNameMax bytes, never the first bytes of a character
        // that does not fit whole.
        size_t kept = name.size() < size_t(kPresetNameMax) ? name.size() : size_t(kPresetNameMax);
        // name[kept] is the first byte dropped. While it is a UTF-8 continuation byte the cut
        // moves left: after 126 ASCII bytes, a three-byte character moves it from 127 to 126 and
        // is dropped whole.
        if (kept < name.size())
            while (kept > 0 && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80) --kept;
        // Clearing the whole field supplies the terminator, as at most 127 of its 128 bytes are
        // then filled.
        std::memset(table_.preset[i].name, 0, sizeof table_.preset[i].name);
        std::memcpy(table_.preset[i].name, name.data(), kept);
        if (findChild<QRadioButton*>(PresetCtlName(1186 + i))->isChecked()) current_ = i;
    }
    accept();
}

}  // namespace mondrel

// Returns 1 only after OK. On every other path it returns 0 and the record keeps its values.
MONDREL_API int MondrelGuiM(MondrelParam* m) {
    using namespace mondrel;
    if (!m) return 0;
    PresetTable& table = Tables().presets;
    const std::string file = plat::JoinPath(plat::ThisModuleFolder(), "preset.txt");
    const int selected = ReadPresets(file, table);
    // This also catches the 0 that ReadPresets returns for a file it cannot open or parse.
    if (selected < 1 || selected > kPresetCount) return 0;
    const int offset = (m->aux & 0x100) ? 100 : 0;
    const PresetWords entry{m->gma, m->flt, m->thr, m->nrs};
    const bool offered = (m->aux & 0x80000000u) != 0;
    if (!plat::PrepareWidgetThread()) return 0;
    // The file counts presets from 1 and the dialog from 0, so a stored 3 opens with index 2; the
    // way back adds 1 again.
    PresetsDialog dialog(nullptr, table, selected - 1, offered ? &entry : nullptr, offset);
    if (dialog.exec() != QDialog::Accepted) return 0;
    const Preset& p = table.preset[dialog.Current()];
    m->gma = p.gma, m->flt = p.flt, m->thr = p.thr, m->nrs = p.nrs;
    // A zero clip makes CheckPageGeometry take the whole page.
    m->cpx = 0, m->cpy = 0;
    // Assigned rather than combined, so no earlier command or status bit survives.
    m->ctl = kMondrelRestart;
    m->aux = 0;
    table.selected = dialog.Current() + 1;
    WritePresets(file, table);
    return 1;
}
