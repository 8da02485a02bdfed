/*
 * Turns status forms into job start, page count and job end events and shows the pages of the
 * current job and the total over jobs. HandleStatusForm passes the event to the current counting
 * state, which calls StartJob, UpdateCount or EndJob on the dialog and replaces itself when a job
 * begins or ends. Outside a job, page counts and job ends are dropped. StartJob records the base
 * that UpdateCount adds to, so it has to come first.
 */
#include "tools/fixguide/PageCounter.h"

#include "tools/fixguide/ErrorType.h"
#include "tools/fixguide/GuideText.h"
#include "tools/fixguide/GuideWindow.h"

#include "tools/errorguide/ErrorGuideRecord.h"

#include <cstring>

namespace fixguide {

CRztPageCountDlg::CRztPageCountDlg(CfixguideDlg* mainWindow, QWidget* parent) : QWidget(parent), main_(mainWindow) {
    setObjectName("138");
    const auto label = [this](int id, const char* text, const QRect& place) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::number(id));
        l->setGeometry(place);
        return l;
    };
    scannerLabel_ = label(1025, "ScannerName", QRect(4, 2, 150, 20));
    pagesLabel_ = label(1013, "PageCounter", QRect(4, 28, 150, 22));
    totalLabel_ = label(1027, "AllPageCounter", QRect(4, 54, 150, 22));
    scanner_ = label(1026, "ScannerName", QRect(160, 2, 230, 20));
    pages_ = label(1046, "00000000", QRect(160, 26, 230, 24));
    total_ = label(1047, "00000000", QRect(160, 52, 230, 24));
}

CRztPageCountDlg::~CRztPageCountDlg() = default;

void CRztPageCountDlg::OnInitDialog() {
    scannerLabel_->setText(main_->Text("ScannerName", "Scanner name"));
    pagesLabel_->setText(main_->Text("PageCounter", "Page count"));
    totalLabel_->setText(main_->Text("AllPageCounter", "Total page count"));
    bold_ = QFont("Arial");
    bold_.setPixelSize(17);
    bold_.setBold(true);
    bold_.setFixedPitch(true);
    pages_->setFont(bold_);
    total_->setFont(bold_);
    main_->ApplyDeltaOffset(scannerLabel_, "RZTCountDlg.LScannerName");
    main_->ApplyDeltaOffset(scanner_, "RZTCountDlg.ScannerName");
    main_->ApplyDeltaOffset(pagesLabel_, "RZTCountDlg.LPageCount");
    main_->ApplyDeltaOffset(totalLabel_, "RZTCountDlg.LTotalCount");
    main_->ApplyDeltaOffset(pages_, "RZTCountDlg.PageCount");
    main_->ApplyDeltaOffset(total_, "RZTCountDlg.TotalCount");
}

void CRztPageCountDlg::ShowCounts(int total, int jobPages, const QString& scanner) {
    scanner_->setText(scanner);
    // Pads to at least eight digits, so 42 shows as 00000042; a longer number is shown in full.
    pages_->setText(QString::asprintf("%08d", jobPages));
    total_->setText(QString::asprintf("%08d", total));
    update();
}

void RztReadyCounting::OnJobStart() {
    main_->StartJob();
    // main_ is read for the new state before SetCountingState destroys this object, so this must
    // stay the last statement: no member may be touched after it.
    main_->SetCountingState(std::make_unique<RztExecuteCounting>(main_));  // this state goes here
}

void RztReadyCounting::OnReset() { main_->ResetCounts(); }

// A second start without an end keeps the state and takes the total so far as the new job's base.
void RztExecuteCounting::OnJobStart() { main_->StartJob(); }

void RztExecuteCounting::OnPageCount(int value) { main_->UpdateCount(value); }

void RztExecuteCounting::OnJobEnd() {
    main_->EndJob();
    main_->SetCountingState(std::make_unique<RztReadyCounting>(main_));  // this state goes here
}

void RztExecuteCounting::OnReset() { main_->ResetCounts(); }

void CfixguideDlg::SetCountingState(std::unique_ptr<RztCountingState> state) { counting_ = std::move(state); }

int CfixguideDlg::HandleStatusForm(const QByteArray& bytes) {
    // Only the exact size is copied, so memcpy neither reads past the bytes nor leaves part of the
    // form unset.
    if (bytes.size() != static_cast<qsizetype>(errorguide::kStatusFormSize)) return 0;
    errorguide::RztNotification form;
    std::memcpy(&form, bytes.constData(), sizeof form);
    const std::string product = errorguide::RecordProductName(&form, sizeof form);
    if (!IsSupportedModel(product)) return 0;
    // Set before the dispatch, because StartJob and UpdateCount pass the name on to the page.
    scannerName = FileText(product);
    switch (form.statusKind) {
    case errorguide::kStatusJobStart: counting_->OnJobStart(); break;
    case errorguide::kStatusPageCount: counting_->OnPageCount(form.statusValue); break;
    case errorguide::kStatusJobEnd: counting_->OnJobEnd(); break;
    default: break;
    }
    return 1;
}

void CfixguideDlg::StartJob() {
    totalAtJobStart = runningTotal;
    jobOffset = 0;
    jobPages = 0;
    counterPage_->ShowCounts(runningTotal, 0, scannerName);
    if (ErrorInFront()) return;  // the count waits behind an error not yet seen to
    if (noticePage_) {
        SelectTab(0);
        ShowPage(0);
    }
    tray_->StopBlinking();
    // Set before OnNewData, because the stand-by state reads it there: in silent mode the popup
    // then stays down while the job is counted.
    SetCounterPending(true);
    if (noticePage_) CurrentStatus()->OnNewData();
}

void CfixguideDlg::UpdateCount(int value) {
    jobPages = value - jobOffset;
    // value counts from the start of the job, not from the last form. With 120 at job start, a
    // value of 3 gives 123 and a following 4 gives 124, not 127.
    runningTotal = value + totalAtJobStart - jobOffset;
    counterPage_->ShowCounts(runningTotal, jobPages, scannerName);
    if (ErrorInFront()) return;  // the count waits behind an error not yet seen to
    if (noticePage_) {
        SelectTab(0);
        ShowPage(0);
    }
    tray_->StopBlinking();
    SetCounterPending(true);
    if (noticePage_) CurrentStatus()->OnNewData();
}

void CfixguideDlg::EndJob() {
    if (CounterPending() && noticePage_) {
        SelectTab(0);
        ShowPage(0);
    }
    // Cleared after the test above has used it and before OnNewData, so that a popup held down by
    // silent mode can now rise.
    SetCounterPending(false);
    if (noticePage_) CurrentStatus()->OnNewData();
}

void CfixguideDlg::ResetCounts() {
    totalAtJobStart = jobPages = runningTotal = 0;
    counterPage_->ShowCounts(0, 0, scannerName);
}

}  // namespace fixguide
