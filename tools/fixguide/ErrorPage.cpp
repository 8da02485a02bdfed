/*
 * Builds the popup's error page and turns an incoming error form into what the page shows.
 * HandleErrorForm belongs to the main window: it checks the form, folds its bytes into an error
 * code, looks up the message and hands the results to SetData. SetData also keeps the product name
 * and the help context, which OnCommand reads later to choose a help file and topic, so help
 * follows the last data set.
 */
#include "tools/fixguide/ErrorPage.h"

#include "tools/fixguide/ErrorType.h"
#include "tools/fixguide/GuideIcons.h"
#include "tools/fixguide/GuideText.h"
#include "tools/fixguide/GuideWindow.h"
#include "tools/fixguide/PageCounter.h"

#include "tools/errorguide/ErrorGuideRecord.h"

#include "platform/base/Paths.h"
#include "platform/ui/HtmlHelp.h"
#include "platform/ui/MessageBox.h"

#include <cstdio>
#include <cstring>

namespace fixguide {

CRztErrorDlg::CRztErrorDlg(CfixguideDlg* mainWindow, QWidget* parent) : QWidget(parent), main_(mainWindow) {
    setObjectName("137");
    const auto label = [this](int id, const char* text, const QRect& place) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::number(id));
        l->setGeometry(place);
        return l;
    };
    icon_ = label(1023, "", QRect(4, 4, 32, 32));
    scanner_ = label(1014, "ScannerName", QRect(44, 0, 346, 14));
    status_ = label(1002, "No Information on the scanner hardware status", QRect(44, 15, 346, 14));
    message_ = label(1001, "Edit", QRect(44, 30, 346, 30));
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    code_ = label(1009, "Edit", QRect(44, 62, 346, 14));
    moreInfo_ = new QPushButton("More Info...", this);
    moreInfo_->setObjectName("1000");
    moreInfo_->hide();
}

CRztErrorDlg::~CRztErrorDlg() = default;

void CRztErrorDlg::OnInitDialog() {
    status_->setText(main_->Text("InitStatus", "No Information on the scanner hardware status."));
    moreInfo_->setText(main_->Text("ToHelp", "More Info..."));
    icon_->setPixmap(GuideIcon(128).pixmap(32, 32));
    iconId_ = 128;
    main_->ApplyDeltaOffset(status_, "RZTErrorDlg.ErrorMsg");
    main_->ApplyDeltaOffset(scanner_, "RZTErrorDlg.ScannerName");
    main_->ApplyDeltaOffset(code_, "RZTErrorDlg.ErrorCode");
    main_->ApplyDeltaOffset(message_, "RZTErrorDlg.StatusCode");
    update();
}

void CRztErrorDlg::SetData(const QString& message, const QString& code, const QString& scanner, const QString& status,
                           int iconId, int helpContext) {
    message_->setText(message);
    code_->setText(code);
    scanner_->setText(scanner);
    status_->setText(status);
    // An empty name makes OnCommand look for the general help instead of a product's.
    product_ = scanner.toStdString();
    helpContext_ = helpContext;
    iconId_ = iconId;
    if (iconId == 0)
        icon_->clear();
    else
        icon_->setPixmap(GuideIcon(iconId).pixmap(32, 32));
    update();
}

void CRztErrorDlg::OpenHelp(const std::string& path, unsigned command, int context) {
    // The finder can return a fallback path it has not checked, or an empty one for help that is
    // not installed, so both cases are tested here and end in the message box.
    if (!path.empty() && plat::FileExists(path)) {
        // A help viewer that cannot be started shows nothing.
        plat::HtmlHelpA(plat::OwnerHandleOfWidget(this), path.c_str(), command, static_cast<uintptr_t>(context));
        return;
    }
    plat::MessageBoxA(plat::OwnerHandleOfWidget(this), main_->Text("NoHelpFile", "Help file not installed.").toUtf8().constData(),
                      main_->Text("DialogTitle", kAppTitle).toUtf8().constData(),
                      plat::MB_OK | plat::MB_ICONINFORMATION | (main_->RightToLeft() ? plat::MB_RTLREADING : 0));
}

void CRztErrorDlg::OnCommand(int id) {
    const RztFileFinder& finder = main_->Finder();
    if (id == kMoreInfoCommand) {
        const std::string path =
            product_.empty() ? finder.FindHelpFile() : finder.FindProductHelpFile(product_, main_->Settings());
        // Context 0 means no error is held, so the help opens at its default topic; otherwise the
        // error code itself is the topic number.
        OpenHelp(path, helpContext_ != 0 ? plat::HH_HELP_CONTEXT : plat::HH_DISPLAY_TOPIC, helpContext_);
    } else if (id == kPowerHelpCommand) {
        OpenHelp(finder.FindPowerHelpFile(), plat::HH_DISPLAY_TOPIC, 0);
    }
}

// Returns 0 for a form of the wrong size or an unsupported product, before the page or any member
// has changed, and 1 for a form it has taken.
int CfixguideDlg::HandleErrorForm(uint32_t dwData, const QByteArray& bytes) {
    if (bytes.size() != static_cast<qsizetype>(errorguide::kErrorFormSize)) return 0;
    // ComputeErrorType clears bytes of the record in place, so it works on a copy; the test of
    // byte 20 further down relies on seeing those cleared bytes.
    uint8_t copy[errorguide::kErrorFormSize];
    std::memcpy(copy, bytes.constData(), sizeof copy);
    const std::string product = errorguide::RecordProductName(copy, sizeof copy);
    if (!IsSupportedModel(product)) return 0;
    scannerName = FileText(product);
    const QString init = Text("InitStatus", "No Information on the scanner hardware status.");
    // A form with another tag still names the scanner, but any earlier error is dropped and the
    // icon is cleared.
    if (dwData != errorguide::kErrorFormTag) {
        errorType = 0;
        SetErrorInFront(false);
        errorPage_->SetData(QString(), QString(), scannerName, init, 0, 0);
        return 1;
    }
    const uint32_t code = ComputeErrorType(product, copy);
    errorType = static_cast<int>(code);
    const std::string key = ErrorTypeKey(code);
    // The message is sought first in a section named by the product's first word, "SIMSCAN" for
    // "SIMSCAN DX100", then in the common section "ErType".
    std::string section = product.substr(0, product.find(' '));
    if (section.size() > 15) section.resize(15);
    std::string message = texts_.GetString(key.c_str(), "", section.c_str());
    if (message.empty()) message = texts_.GetString(key.c_str(), "", "ErType");
    char codeText[32];
    // Bit 7 of the first byte is left out of the display: bytes 84 44 00 92 are shown as "[044400
    // , 92]".
    std::snprintf(codeText, sizeof codeText, "[%02x%02x%02x , %x]", copy[20] & 0x7F, copy[21], copy[22], copy[23]);
    // The class is 0 either because ComputeErrorType cleared it or because it arrived that way.
    // Both count as no error, whatever code was computed, so errorType is reset and the normal
    // icon is shown.
    if ((copy[20] & 0x7F) == 0) {
        errorType = 0;
        SetErrorInFront(false);
        errorPage_->SetData(QString(), QString(), scannerName, init, 128, 0);
        return 1;
    }
    errorPage_->SetData(FileText(message), codeText, scannerName,
                        Text("MidErrMsg", "The following information was transmitted by the scanner."), 129,
                        static_cast<int>(code));
    if (noticeError_) {
        SelectTab(1);
        ShowPage(1);
        SetErrorInFront(true);
    }
    // The tray icon blinks only while the current status window is hidden and notices are on; with
    // notices off, a new error ends earlier blinking.
    if (!CurrentStatus()->IsShown()) {
        if (noticeError_)
            tray_->StartBlinking();
        else
            tray_->StopBlinking();
    }
    SetCounterPending(false);
    if (noticeError_) CurrentStatus()->OnNewData();
    return 1;
}

}  // namespace fixguide
