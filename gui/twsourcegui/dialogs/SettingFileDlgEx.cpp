/*
 * Saves the current settings through a profile store handle that the dialog opens once and keeps
 * until it is destroyed. Each Run resets the state, reads the store's list into the combo box,
 * derives from it which modes are possible and which id a new profile would get, and then waits
 * for the user. The radio buttons change m_Mode, and UpdateControlStates turns the mode into
 * enabled and disabled controls. OK checks the input for that mode and calls SaveProfile; m_Saved
 * and m_TargetId carry the outcome back to Run.
 */
#include "gui/twsourcegui/dialogs/SettingFileDlgEx.h"

#include "gui/twsourcegui/GuiLanguage.h"
#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/SourceAccess.h"
#include "gui/twsourcegui/dialogs/ProfileList.h"
#include "gui/twsourcegui/dialogs/Ui_SettingFileDlgEx.h"
#include "gui/twsourcegui/dialogs/WarningBox.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"
#include "gui/twsourcegui/widgets/WidgetHelpers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <algorithm>

namespace {
// The store's answer that SaveProfile reports as having no room, without a detail code.
constexpr uint32_t kErrorNoMoreItems = 259;
}  // namespace

SettingFileDlgEx::SettingFileDlgEx(QT_UI* ui, QWidget* parent)
    : QDialog(parent), QWidgetPatch(parent, this), m_Ui(ui), m_Form(new Ui_SettingFileDlgEx), m_Store(nullptr),
      m_Mode(kSaveAs), m_TargetId(0), m_MaxId(0), m_Saved(false) {
    m_Form->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QCoreApplication::translate("QObject", "Save"));
    if (m_Ui) setWindowIcon(m_Ui->GetWindowIcon());
    const SourceFunctions& s = twsourcegui::Source();
    const uint16_t language = m_Ui ? m_Ui->GetLanguage() : 0;
    // The rights of this moment: with setting 0 the store decides (it lets
    // administrators write), otherwise any user may write.
    GuiSystemSettings settings;
    const QVariant rights = GuiSettingsKey::Value(settings, GuiSettingsKey::kSettingFileSetting);
    const uint32_t flags = rights.toInt() == 0 ? 0 : 1;
    // The store must be open before PrepareForShow, which enumerates it. Without one the combo box
    // stays empty and m_MaxId stays 0.
    if (s.profileOpen && m_Ui) m_Store = s.profileOpen(m_Ui->GetDS(), language, flags);
    PrepareForShow();
    SetToolTips();
}

// The dialog owns the store handle, so it is closed here and nowhere else.
SettingFileDlgEx::~SettingFileDlgEx() {
    const SourceFunctions& s = twsourcegui::Source();
    if (m_Store && s.profileClose) s.profileClose(m_Store);
    delete m_Form;
}

bool SettingFileDlgEx::Run(int32_t* id) {
    // Repeated although the constructor did it: profiles may have changed since, and the mode, the
    // target id and m_Saved of an earlier run must not leak into this one.
    PrepareForShow();
    // The flag spans exactly the modal loop and is cleared whatever the answer was, before the
    // early return below.
    if (m_Ui) m_Ui->SetMessageBoxOpen(true);
    const int answer = exec();
    if (m_Ui) m_Ui->SetMessageBoxOpen(false);
    // A refused save closes the dialog too, but the caller must not take
    // the id for a stored profile.
    if (answer != QDialog::Accepted || !m_Saved) return false;
    if (id) *id = m_TargetId;
    return true;
}

// The members are reset before ResetControls, because that call fills m_MaxId and m_TargetId and
// may narrow m_Mode to one of the "only" modes. Resetting them afterwards would lose these
// results.
void SettingFileDlgEx::PrepareForShow() {
    m_Mode = kSaveAs;
    m_TargetId = 0;
    m_MaxId = 0;
    m_Saved = false;
    ResetControls();
    const auto text = [](auto* widget, const char* source) {
        const QString t = QCoreApplication::translate("SettingFileDlgEx", source);
        widget->setText(t);
        widget->setAccessibleName(t);
    };
    text(m_Form->SaveAsButton, "Save as a new profile.");
    text(m_Form->OverwriteButton, "Overwrite an existing profile.");
    text(m_Form->SettingFileLabel, "Profile:");
    // The texts are set first because the size is fitted to them and then fixed by equal minimum
    // and maximum sizes.
    adjustSize();
    setMinimumSize(size());
    setMaximumSize(size());
}

// Puts the controls into the state of kSaveAs by hand; FillProfileCombo afterwards calls
// UpdateControlStates only if the store's contents rule out one of the two choices.
void SettingFileDlgEx::ResetControls() {
    Ui_SettingFileDlgEx& f = *m_Form;
    f.SaveAsButton->setEnabled(true);
    f.SaveAsButton->setChecked(true);
    f.DescriptionSaveAsLabel->setEnabled(true);
    f.DescriptionSaveAsEdit->setEnabled(true);
    f.DescriptionSaveAsEdit->clear();
    f.DescriptionSaveAsEdit->setFocus();
    f.OverwriteButton->setEnabled(true);
    f.SettingFileLabel->setEnabled(false);
    f.SettingFileComboBox->setEnabled(false);
    f.DescriptionCheckBox->setEnabled(false);
    f.DescriptionCheckBox->setChecked(false);
    f.DescriptionOverwriteLabel->setEnabled(false);
    f.DescriptionOverwriteEdit->setEnabled(false);
    f.DescriptionOverwriteEdit->clear();
    // The order matters: the search for a free id reads the combo entries and m_MaxId, which
    // FillProfileCombo sets.
    FillProfileCombo();
    FindFreeProfileId();
    // An ISIS application takes printable ASCII only.
    const SourceFunctions& s = twsourcegui::Source();
    const bool isis = m_Ui && s.getDsType && s.getDsType(m_Ui->GetDS()) == 1;
    for (QLineEdit* edit : {f.DescriptionSaveAsEdit, f.DescriptionOverwriteEdit}) {
        // An edit doesn't own the validator it is given, so the old one is deleted here, after it
        // has been replaced. Otherwise each run would leave another one behind on the edit.
        const QValidator* old = edit->validator();
        edit->setValidator(isis ? new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[\\x20-\\x7E]*")),
                                                                  edit)
                                : nullptr);
        delete old;
    }
}

void SettingFileDlgEx::FillProfileCombo() {
    const SourceFunctions& s = twsourcegui::Source();
    void* list = nullptr;
    uint32_t count = 0;
    // A failed enumeration may still have handed out a list, which is freed. m_MaxId then stays 0,
    // the free id becomes 1, and OK refuses to save a new profile because 1 is above 0.
    if (!m_Store || !s.profileEnumA || s.profileEnumA(m_Store, 1, &list, &count) != 0) {
        if (list && s.profileFree) s.profileFree(list);
        return;
    }
    uint32_t maxId = 0;
    if (s.profileGetMaxID) s.profileGetMaxID(m_Store, &maxId);
    m_MaxId = maxId;
    // With m_MaxId 10, a count of 11 leaves only overwriting, 2 to 10 leave both choices, and 0 or
    // 1 leave only saving as new. The count is that of the raw records, including one with id 0,
    // which the loop below skips.
    if (m_MaxId < count) {
        m_Mode = kOverwriteOnly;
        UpdateControlStates();
    } else if (count <= 1) {
        m_Mode = kSaveAsOnly;
        UpdateControlStates();
    }
    const std::vector<GuiProfileEntry> entries = ReadProfileList(list, count, m_Ui ? m_Ui->GetLanguage() : 0);
    // The entries hold copies of the names, so the list can go before the combo box is filled.
    if (s.profileFree) s.profileFree(list);
    QComboBox* combo = m_Form->SettingFileComboBox;
    combo->clear();
    const QString separator = tr(" : ");
    const int32_t current = m_Ui ? m_Ui->GetCurrentProfileIndex() : 0;
    for (const GuiProfileEntry& e : entries) {
        // Id 0 is not offered for overwriting.
        if (e.id == 0) continue;
        const QString text = ProfileItemText(e.id, e.name, separator);
        combo->addItem(text);
        combo->setItemData(combo->count() - 1, text, Qt::ToolTipRole);
        // The profile in use is preselected as the one to overwrite.
        if (static_cast<int32_t>(e.id) == current) combo->setCurrentIndex(combo->count() - 1);
    }
}

// Finds the lowest unused id by comparing each entry's id with its position, which relies on the
// entries being in ascending order. Entries 1, 2, 4 with m_MaxId 10: positions 1 and 2 match,
// position 3 holds 4, so the result is 3.
void SettingFileDlgEx::FindFreeProfileId() {
    const QComboBox* combo = m_Form->SettingFileComboBox;
    const QString separator = tr(" : ");
    // The id of entry i; 0 beyond the end.
    const auto idOf = [&](int i) {
        int32_t id = 0;
        QString name;
        if (i < combo->count()) ParseProfileItem(combo->itemText(i), separator, &id, &name);
        return id;
    };
    uint32_t k = 1;
    // Beyond the last entry idOf gives 0, which no k equals, so entries 1 and 2 give 3. The search
    // stops at m_MaxId without comparing that id; a maximum of 0 or 1 skips the loop and gives 1.
    while (m_MaxId >= 2) {
        if (idOf(static_cast<int>(k) - 1) != static_cast<int32_t>(k)) break;
        ++k;
        if (k >= m_MaxId) break;
    }
    m_TargetId = static_cast<int32_t>(k);
}

// Derives the controls from m_Mode, so call it after each change of the mode or of the check box.
// The "only" modes also disable the other radio button, which keeps the user from leaving them.
void SettingFileDlgEx::UpdateControlStates() {
    Ui_SettingFileDlgEx& f = *m_Form;
    const bool saveAs = m_Mode == kSaveAs || m_Mode == kSaveAsOnly;
    const bool overwrite = m_Mode == kOverwrite || m_Mode == kOverwriteOnly;
    if (!saveAs && !overwrite) return;
    if (saveAs) {
        f.SaveAsButton->setEnabled(true);
        f.SaveAsButton->setChecked(true);
        if (m_Mode == kSaveAsOnly) f.OverwriteButton->setEnabled(false);
    } else {
        f.OverwriteButton->setEnabled(true);
        f.OverwriteButton->setChecked(true);
        if (m_Mode == kOverwriteOnly) f.SaveAsButton->setEnabled(false);
    }
    f.DescriptionSaveAsLabel->setEnabled(saveAs);
    f.DescriptionSaveAsEdit->setEnabled(saveAs);
    f.SettingFileLabel->setEnabled(overwrite);
    f.SettingFileComboBox->setEnabled(overwrite);
    f.DescriptionCheckBox->setEnabled(overwrite);
    // The new description needs both the overwrite mode and the ticked box; a box left ticked has
    // no effect while saving as new.
    const bool newDescription = overwrite && f.DescriptionCheckBox->isChecked();
    f.DescriptionOverwriteLabel->setEnabled(newDescription);
    f.DescriptionOverwriteEdit->setEnabled(newDescription);
}

void SettingFileDlgEx::SetToolTips() {
    Ui_SettingFileDlgEx& f = *m_Form;
    for (QWidget* w : std::initializer_list<QWidget*>{f.SaveAsButton, f.DescriptionSaveAsEdit, f.OverwriteButton,
                                                      f.SettingFileComboBox, f.DescriptionCheckBox,
                                                      f.DescriptionOverwriteEdit, f.OKButton, f.CancelButton}) {
        // The object name of each widget is the key of its tooltip text, so renaming a widget in
        // the form also changes which translation is looked up.
        const QByteArray name = w->objectName().toLatin1();
        SetWidgetToolTip(w, QCoreApplication::translate("ToolTipText", name.constData()));
    }
}

void SettingFileDlgEx::on_SaveAsButton_clicked() {
    // An "only" mode must survive the click; replacing it with the plain mode would lose the
    // restriction found by FillProfileCombo.
    if (m_Mode != kSaveAs && m_Mode != kSaveAsOnly) m_Mode = kSaveAs;
    UpdateControlStates();
}

void SettingFileDlgEx::on_OverwriteButton_clicked() {
    if (m_Mode != kOverwrite && m_Mode != kOverwriteOnly) m_Mode = kOverwrite;
    UpdateControlStates();
}

void SettingFileDlgEx::on_DescriptionCheckBox_clicked() { UpdateControlStates(); }

void SettingFileDlgEx::on_SettingFileComboBox_activated(int) {}

// Cancel takes the same way as the close box: the posted event reaches closeEvent once this slot
// has returned, and that rejects the dialog.
void SettingFileDlgEx::on_CancelButton_clicked() { QCoreApplication::postEvent(this, new QCloseEvent); }

void SettingFileDlgEx::closeEvent(QCloseEvent*) { reject(); }

void SettingFileDlgEx::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterOverParentWindow();
}

void SettingFileDlgEx::Warn(const QString& text) {
    ExecWarningBox(this, QCoreApplication::translate("QObject", "Save"), text, QMessageBox::Ok, QMessageBox::Ok);
}

void SettingFileDlgEx::on_OKButton_clicked() {
    Ui_SettingFileDlgEx& f = *m_Form;
    if (m_Mode == kSaveAs || m_Mode == kSaveAsOnly) {
        if (f.DescriptionSaveAsEdit->text().trimmed().isEmpty()) {
            Warn(QCoreApplication::translate("QObject", "Description not specified."));
            f.DescriptionSaveAsEdit->setFocus();
            return;
        }
        // Widened to 64 bits so that the signed id and the unsigned maximum are compared by value.
        if (m_TargetId > static_cast<int64_t>(m_MaxId)) {
            Warn(QCoreApplication::translate("QObject", "Unable to save any further profile."));
            f.DescriptionSaveAsEdit->setFocus();
            return;
        }
        // The dialog closes whether or not the store took the profile; m_Saved is what tells Run
        // the difference.
        m_Saved = SaveProfile(m_TargetId, f.DescriptionSaveAsEdit->text());
        accept();
        return;
    }
    if (m_Mode == kOverwrite || m_Mode == kOverwriteOnly) {
        const bool newDescription = f.DescriptionCheckBox->isChecked();
        if (newDescription && f.DescriptionOverwriteEdit->text().trimmed().isEmpty()) {
            Warn(QCoreApplication::translate("QObject", "Description not specified."));
            f.DescriptionOverwriteEdit->setFocus();
            return;
        }
        int32_t id = 0;
        QString name;
        // The separator must be the one FillProfileCombo built the entry with. Unless a new
        // description was asked for, the name read here is saved again, which keeps the old one.
        ParseProfileItem(f.SettingFileComboBox->currentText(), tr(" : "), &id, &name);
        if (newDescription) name = f.DescriptionOverwriteEdit->text().trimmed();
        const QMessageBox::StandardButton answer = ExecWarningBox(
            this, QCoreApplication::translate("QObject", "Save"),
            QCoreApplication::translate("QObject", "The existing profile will be overwritten.\nContinue?"),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
        // Declining returns to the open dialog with the input intact.
        if (answer != QMessageBox::Ok) return;
        m_Saved = SaveProfile(id, name);
        // Until now this held the free id for a new profile; Run must hand out the overwritten
        // one.
        m_TargetId = id;
        accept();
        return;
    }
    m_Saved = true;
    accept();
}

bool SettingFileDlgEx::SaveProfile(int32_t id, const QString& text) {
    char16_t buffer[260] = {};
    // At most 259 units are copied into the zeroed buffer, so a terminating zero remains: a text
    // of 300 units is cut to its first 259.
    const qsizetype n = std::min<qsizetype>(text.size(), 259);
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), n, buffer);
    const SourceFunctions& s = twsourcegui::Source();
    // Without a store or a save function the result is 120, so the user sees the general failure
    // message with detail code 0x00000078.
    const uint32_t result = m_Store && s.profileSaveW ? s.profileSaveW(m_Store, static_cast<uint32_t>(id), buffer, 0)
                                                     : 120;  // ERROR_CALL_NOT_IMPLEMENTED
    if (result == 0) return true;
    if (result == kErrorNoMoreItems) {
        Warn(QCoreApplication::translate("QObject", "Unable to save any further profile."));
        return false;
    }
    Warn(QCoreApplication::translate("QObject", "Failed to save the profile.") +
         QCoreApplication::translate("QObject", "\nDetail code: ") + QString::asprintf("0x%08x", result));
    return false;
}
