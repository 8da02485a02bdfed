// The popup's page-count page (dialog 138): the pages of the current scan
// job and a running total over jobs, driven by the job-state forms through a
// small counting state.
#pragma once

#include <QFont>
#include <QLabel>
#include <QWidget>

namespace fixguide {

class CfixguideDlg;

class CRztPageCountDlg : public QWidget {
public:
    explicit CRztPageCountDlg(CfixguideDlg* mainWindow, QWidget* parent);
    ~CRztPageCountDlg() override;

    // The labels' texts, the values' bold font and the layout corrections.
    void OnInitDialog();
    // Control 1026 the name, 1046 the job's pages, 1047 the total, "%08d".
    void ShowCounts(int total, int jobPages, const QString& scanner);

    QString ScannerName() const { return scanner_->text(); }
    QString JobPages() const { return pages_->text(); }
    QString TotalPages() const { return total_->text(); }

private:
    CfixguideDlg* main_;
    QLabel* scannerLabel_;
    QLabel* pagesLabel_;
    QLabel* totalLabel_;
    QLabel* scanner_;
    QLabel* pages_;
    QLabel* total_;
    QFont bold_;
};

// What job start, page count, job end and reset do, by whether a job runs.
class RztCountingState {
public:
    explicit RztCountingState(CfixguideDlg* mainWindow) : main_(mainWindow) {}
    virtual ~RztCountingState() = default;
    virtual void OnJobStart() = 0;
    virtual void OnPageCount(int value) = 0;
    virtual void OnJobEnd() = 0;
    virtual void OnReset() = 0;
    virtual bool JobRunning() const = 0;

protected:
    CfixguideDlg* main_;
};

class RztReadyCounting : public RztCountingState {
public:
    using RztCountingState::RztCountingState;
    void OnJobStart() override;
    void OnPageCount(int) override {}
    void OnJobEnd() override {}
    void OnReset() override;
    bool JobRunning() const override { return false; }
};

class RztExecuteCounting : public RztCountingState {
public:
    using RztCountingState::RztCountingState;
    void OnJobStart() override;
    void OnPageCount(int value) override;
    void OnJobEnd() override;
    void OnReset() override;
    bool JobRunning() const override { return true; }
};

}  // namespace fixguide
