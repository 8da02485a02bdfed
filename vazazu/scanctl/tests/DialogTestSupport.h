// Support of the tests that drive scanctl's dialogs offscreen: the settings
// records and the model record kept and put back around a test, and small
// drivers that type into an edit, choose a combo item, press a button and
// act on a modal dialog once it is up.
#pragma once

#include "ModuleRecords.h"

#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/PaperSizes.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/SettingsFiles.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dlgtest {

inline QString Ctl(int id) { return QStringLiteral("ctl%1").arg(id); }

// Offscreen windows (unless a screenshot run chose a display) on this
// thread and message boxes recorded, none yet; false without a toolkit.
inline bool PrepareDialogTest() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    plat::SetMessageBoxHeadless(true);
    plat::ClearShownMessageBoxes();
    return plat::PrepareWidgetThread();
}

// Keeps every record and setting the dialogs read or write while it lives
// and puts them back when it goes.
class DialogRecordKeeper {
public:
    DialogRecordKeeper() { records_.Take(); }
    ~DialogRecordKeeper() { records_.Restore(); }
    DialogRecordKeeper(const DialogRecordKeeper&) = delete;
    DialogRecordKeeper& operator=(const DialogRecordKeeper&) = delete;

private:
    scanctltest::ModuleRecords records_;
};

// The texts of the boxes shown so far.
inline std::vector<std::string> ShownBoxTexts() {
    std::vector<std::string> texts;
    for (const auto& box : plat::ShownMessageBoxes()) texts.push_back(box.text);
    return texts;
}

// The texts of a window's labels that hold a "&" but have no buddy: they
// show the "&" itself instead of an underlined mnemonic.
inline std::vector<std::string> LabelsShowingAmpersands(const QWidget* window) {
    std::vector<std::string> texts;
    for (const QLabel* label : window->findChildren<QLabel*>())
        if (label->text().contains(QLatin1Char('&')) && !label->buddy()) texts.push_back(label->text().toStdString());
    return texts;
}

// Chooses the `nth` item whose data is `data` as a user does (the choice
// notification follows); false when the combo has no such item.
inline bool ChooseItem(QComboBox* combo, unsigned data, int nth = 0) {
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i).toUInt() != data || nth-- != 0) continue;
        combo->setCurrentIndex(i);
        emit combo->activated(i);
        return true;
    }
    return false;
}

// The item data of a combo, in list order.
inline std::vector<unsigned> ItemData(const QComboBox* combo) {
    std::vector<unsigned> out;
    for (int i = 0; i < combo->count(); ++i) out.push_back(combo->itemData(i).toUInt());
    return out;
}

// The records kept around each test; they start cleared with messages on
// and a plain feeder model.
class DialogState : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PrepareDialogTest());
        records_.emplace();
        CurrentModelRecord = ScannerTableEntry{};
        CurrentModelRecord.SourceFlags = 0x3;
        CurrentModelRecord.MinResolution = 50;
        CurrentModelRecord.MaxResolution = 600;
        WorkingParam = {};
        WorkingParamEx = {};
        FrontSideStore = BackSideStore = CarrierSheetSetA = CarrierSheetSetB = {};
        for (int i = 0; i < 4; ++i) MultiImageParam.Slot[i] = {}, MultiImageParam.SlotEx[i] = {};
        MultiImageParam.OutputMode = 0;
        WorkingParam.OutErrorMsg = FrontSideStore.param.OutErrorMsg = BackSideStore.param.OutErrorMsg = 1;
        WorkingParam.XResolution = WorkingParam.YResolution = 300;
    }
    void TearDown() override {
        records_.reset();
        plat::ClearShownMessageBoxes();
    }
    // The texts of the boxes shown so far.
    static std::vector<std::string> Boxes() { return ShownBoxTexts(); }
    static bool Shown(const std::string& text) {
        for (const auto& box : plat::ShownMessageBoxes())
            if (box.text.find(text) != std::string::npos) return true;
        return false;
    }

private:
    std::optional<DialogRecordKeeper> records_;
};

// Types a text into an edit and leaves it, as a user does.
inline void Type(QLineEdit* edit, const QString& text) {
    ASSERT_NE(edit, nullptr);
    edit->setText(text);
    emit edit->editingFinished();
}

template <typename T>
T* Find(const QWidget* window, int id) {
    return window ? window->findChild<T*>(Ctl(id)) : nullptr;
}

inline void Press(const QWidget* window, int id) {
    auto* button = Find<QAbstractButton>(window, id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

// Runs `run` (which shows a modal dialog) and calls `drive` with the
// dialog's window once it is up; `window` gives the window of the object.
// Returns what `run` returns.
inline int WhileShown(const std::function<QDialog*()>& window, const std::function<void(QDialog&)>& drive,
                      const std::function<int()>& run) {
    QTimer::singleShot(0, [=] {
        QDialog* d = window();
        if (!d) {
            ADD_FAILURE() << "the dialog is not up";
            return;
        }
        drive(*d);
        // A dialog the drive left open ends as cancelled.
        if (window() == d && d->isVisible()) d->reject();
    });
    return run();
}

// The top-level dialog named `name` ("dlg<id>") while it is shown; null
// otherwise.
inline QDialog* ShownDialog(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible()) return qobject_cast<QDialog*>(w);
    return nullptr;
}

// Presses a button of a window that opens a modal dialog named `name`, and
// drives that dialog once it is up.
inline void ClickIntoDialog(QAbstractButton* button, const QString& name, const std::function<void(QDialog&)>& drive) {
    WhileShown([name] { return ShownDialog(name); }, drive, [button] {
        button->click();
        return 0;
    });
}

// The same for a dialog object with Window() and DoModal().
template <typename D>
int RunDialog(D& dialog, const std::function<void(QDialog&)>& drive) {
    return WhileShown([&dialog] { return dialog.Window(); }, drive, [&dialog] { return dialog.DoModal(); });
}

}  // namespace dlgtest

namespace dlgtest {

// A page of the Option dialog made on its own, in a parent widget, over
// the records of DialogState.
template <typename Page>
class PageTest : public DialogState {
protected:
    void SetUp() override {
        DialogState::SetUp();
        parent_ = std::make_unique<QWidget>();
    }
    void TearDown() override {
        page_.reset();
        parent_.reset();
        DialogState::TearDown();
    }
    Page& Open() {
        page_ = std::make_unique<Page>();
        page_->Create(parent_.get());
        page_->OnInitDialog();
        return *page_;
    }
    template <typename T>
    T* Ctl(int id) {
        return page_->template Ctl<T>(id);
    }
    // Chooses the `nth` item whose data is `data` as a user does.
    void Choose(int comboId, unsigned data, int nth = 0) {
        ASSERT_TRUE(ChooseItem(Ctl<QComboBox>(comboId), data, nth)) << comboId << " " << data;
    }
    // The item data of a combo, in order.
    std::vector<unsigned> Items(int comboId) { return ItemData(Ctl<QComboBox>(comboId)); }
    std::unique_ptr<QWidget> parent_;
    std::unique_ptr<Page> page_;
};

}  // namespace dlgtest
