// The consumable-replacement warning, a Qt dialog.
#include "vazazu/scanctl/dialogs/MaintenanceDialog.h"

#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/EnableDisable.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/dialogs/SourceDlg.h"

#include "platform/base/Locale.h"
#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/ui/HtmlHelp.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>

namespace {

// Builds and runs a modal warning whose fields are filled in beforehand, and hands back the
// pressed button together with the state of two check boxes. ShowMaintenanceDialog loads the
// fields, calls DoModal and packs the outcome into one DWORD. DoModal either shows a Qt dialog or,
// without a usable display, a platform message box. The doNotShow and remind members carry the box
// states both in and out, so they must be set before the run and read after it. The Help button
// goes through OnHelp and leaves the dialog open.
constexpr char kCaption[] = "Drevin IP";
constexpr char kDoNotShowText[] = "&Do not show this message again";
constexpr char kRemindText[] = "&Remind again after scanning %u sheets";
// Only the label's starting text; DoModal overwrites it with messageText before the dialog is
// shown.
constexpr char kTemplateText[] =
    "It is about time to replace the consumable.\nIf the feeding performance has dropped, replace the pad assy "
    "inside the ADF.";
constexpr WORD kNextDayReminderString = 395;

using ProgramFolderFn = int (*)(char* buffer, int kind);

// Decodes in the local 8-bit encoding, not as UTF-8, and stops at the first NUL because it goes
// through c_str().
QString Text(const std::string& s) { return QString::fromLocal8Bit(s.c_str()); }

}  // namespace

CMtncDlg::CMtncDlg(void* parent) : inkReminder(0), doNotShow(0), remind(0), parent_(parent) {}

// The result begins with "::" because OnHelp appends it directly to a .chm path to form the topic
// address.
const char* MaintenanceHelpTopic(WORD messageId) {
    switch (messageId) {
    case 4416: case 4418: case 4427: case 4428: return "::/contents/30200000_Message.htm#ERR1-14";
    case 4426: return "::/contents/30200000_Message.htm#ERR1-6";
    default: return "::/contents/30200000_Message.htm";
    }
}

void CMtncDlg::OnHelp(const std::string& scanctlFolder) const {
    const std::string library = plat::JoinPath(plat::DirName(scanctlFolder), "onxDCmn.dll");
    plat::HMODULE common = plat::LoadLibraryExA(library.c_str(), nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!common) return;
    const auto folderOf =
        reinterpret_cast<ProgramFolderFn>(plat::GetProcAddress(common, "onxCmnGetVondraProgramFilesFolderA"));
    char folder[260] = {};
    // Compares 11 characters, the full length of the literal, so a longer family name that begins
    // with it also gives kind 1.
    const int kind = std::strncmp(AppIdentity.ProductFamily, "ISIS-Linker", 11) == 0 ? 1 : 0;
    // A library without the export names no folder: the help stays shut
    // rather than looking for the file at the root.
    const int found = folderOf ? folderOf(folder, kind) : 0;
    // The folder name is already in the local buffer here; folderOf must not be called after this
    // release.
    plat::FreeLibrary(common);
    if (!found || !folder[0]) return;
    const char* topic = MaintenanceHelpTopic(messageId);
    // The main dialog owns the help while it is shown, else the window the
    // application handed over.
    auto* mainDialog = static_cast<QWidget*>(CSourceDlg::Instance().Window());
    // A main dialog that exists but is hidden is passed over, so the help is not owned by an
    // invisible window.
    const plat::HWND owner = mainDialog != nullptr && mainDialog->isVisible()
                                 ? plat::OwnerHandleOfWidget(mainDialog)
                                 : static_cast<plat::HWND>(OwnerWindow());
    // Four hex digits with leading zeros, so language 0x0411 leads to DVNIP0411.chm; the digits
    // and the terminator fit the 8 bytes.
    char language[8];
    std::snprintf(language, sizeof language, "%04X", static_cast<unsigned>(plat::GetUserDefaultLangID()));
    const std::string own = std::string(folder) + "/DVNIP" + language + ".chm" + topic;
    // A null result means this language's file did not open, and the English file is tried next.
    if (plat::HtmlHelpA(owner, own.c_str(), plat::HH_DISPLAY_TOPIC, 0)) return;
    const std::string english = std::string(folder) + "/DVNIP0409.chm" + topic;
    plat::HtmlHelpA(owner, english.c_str(), plat::HH_DISPLAY_TOPIC, 0);
}

int CMtncDlg::DoModal() {
    if (plat::IsMessageBoxHeadless() || !plat::PrepareWidgetThread()) {
        // Nobody can see the dialog: it is answered as the platform answers
        // a box (logged, the queued or default answer "&Ignore"), with the
        // check boxes as they start.
        if (checkBoxMode == 1) doNotShow = remind = 0;
        const int answer =
            plat::MessageBoxA(plat::OwnerHandleOfWidget(static_cast<QWidget*>(parent_)), messageText.c_str(),
                              captionText.empty() ? kCaption : captionText.c_str(),
                              plat::MB_OKCANCEL | plat::MB_ICONWARNING);
        // Here any answer other than cancel counts as "&Ignore", the reverse of the mapping at the
        // end of the Qt path.
        return answer == plat::IDCANCEL ? plat::IDCANCEL : plat::IDOK;
    }
    QDialog dialog(static_cast<QWidget*>(parent_));
    dialog.setObjectName("dlg2132");
    dialog.setWindowTitle(kCaption);
    auto* icon = new QLabel(&dialog);
    icon->setObjectName("ctl2137");
    auto* text = new QLabel(kTemplateText, &dialog);
    text->setObjectName("ctl2134");
    text->setWordWrap(true);
    auto* doNotShowBox = new QCheckBox(kDoNotShowText, &dialog);
    doNotShowBox->setObjectName("ctl2135");
    auto* remindBox = new QCheckBox(kRemindText, &dialog);
    remindBox->setObjectName("ctl2136");
    auto* ignore = new QPushButton("&Ignore", &dialog);
    ignore->setObjectName("ctl1");
    ignore->setDefault(true);
    auto* cancel = new QPushButton("&Cancel", &dialog);
    cancel->setObjectName("ctl2");
    auto* help = new QPushButton("&Help", &dialog);
    help->setObjectName("ctl506");

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ignore);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(top);
    layout->addWidget(doNotShowBox);
    layout->addWidget(remindBox);
    layout->addLayout(buttons);

    // setChecked does not emit clicked, so filling the boxes from the members never runs the click
    // handler connected below.
    const auto writeControls = [&] {
        doNotShowBox->setChecked(doNotShow != 0);
        remindBox->setChecked(remind != 0);
    };
    const auto readControls = [&] {
        doNotShow = doNotShowBox->isChecked() ? 1 : 0;
        remind = remindBox->isChecked() ? 1 : 0;
    };
    // Disabling the reminder box leaves its check mark in place, so both flags can end up as 1;
    // ShowMaintenanceDialog settles that by testing doNotShow first.
    const auto enableReminder = [&] { remindBox->setEnabled(!doNotShowBox->isChecked()); };

    // The initialisation, in the dialog's order.
    icon->setPixmap(dialog.style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    text->setText(Text(messageText));
    if (!captionText.empty()) dialog.setWindowTitle(Text(captionText));
    if (inkReminder) {
        remindBox->setText(QString::fromStdString(LoadDsString(kNextDayReminderString)));
    } else {
        // The number is put in by text replacement, not printf formatting: 500 sheets gives
        // "&Remind again after scanning 500 sheets".
        remindBox->setText(remindBox->text().replace(QStringLiteral("%u"), QString::number(reminderSheets)));
    }
    // Declared after the dialog, so it is destroyed first and cannot fire into a dialog that is
    // gone.
    QTimer timer;
    if (autoCloseMs != 0) {
        // An unattended warning ends as "&Ignore".
        QObject::connect(&timer, &QTimer::timeout, &dialog, [&] {
            // QTimer repeats by default; stopping it here makes the close a single event.
            timer.stop();
            // Queued, so done() runs on a later pass of the event loop instead of inside the
            // timeout handler.
            QMetaObject::invokeMethod(&dialog, [&dialog] { dialog.done(plat::IDOK); }, Qt::QueuedConnection);
        });
        timer.start(autoCloseMs);
    }
    // Hidden boxes must not report a choice: this clears even the remind mark that
    // ShowMaintenanceDialog sets, so the high word of its result is 0.
    if (checkBoxMode == 1) {
        doNotShowBox->hide();
        remindBox->hide();
        doNotShow = 0;
        remind = 0;
        writeControls();
        readControls();
    } else {
        writeControls();
        readControls();
        // Needed once by hand, since a doNotShow that starts as 1 produces no click to disable the
        // reminder box.
        enableReminder();
    }

    QObject::connect(doNotShowBox, &QCheckBox::clicked, &dialog, [&] {
        readControls();
        enableReminder();
    });
    QObject::connect(ignore, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(plat::IDOK); });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(plat::IDCANCEL); });
    QObject::connect(help, &QPushButton::clicked, &dialog, [this] { OnHelp(plat::ThisModuleFolder()); });
    // The dialog lives on this stack frame, so the pointer is valid only during exec() and is
    // cleared straight afterwards.
    window_ = &dialog;
    const int result = dialog.exec();
    window_ = nullptr;
    // The boxes as the window left them, however it ended.
    readControls();
    // Escape and closing the window end exec() with QDialog's rejected code 0, which is not IDOK
    // and therefore becomes IDCANCEL.
    return result == plat::IDOK ? plat::IDOK : plat::IDCANCEL;
}

DWORD ShowMaintenanceDialog(const std::string& text, CMtncDlg& dialog, DWORD reminderSheets, int autoCloseMs,
                            const std::string& caption, int checkBoxMode, WORD messageId) {
    dialog.messageText = text;
    dialog.reminderSheets = reminderSheets;
    dialog.autoCloseMs = autoCloseMs;
    dialog.captionText = caption;
    dialog.checkBoxMode = checkBoxMode;
    dialog.messageId = messageId;
    // Set on each call, so a reused dialog starts with the reminder marked again; doNotShow and
    // inkReminder are not touched here and keep the caller's values.
    dialog.remind = 1;
    const DWORD button = static_cast<DWORD>(dialog.DoModal());
    const DWORD choice = dialog.doNotShow ? 2 : dialog.remind ? 1 : 0;
    // "&Ignore" with doNotShow marked gives (2 << 16) | 1 = 0x20001; "&Cancel" with only the
    // reminder marked gives 0x10002. The choice is reported on cancel too, so callers must split
    // the two words before comparing.
    return (choice << 16) | (button & 0xFFFF);
}
