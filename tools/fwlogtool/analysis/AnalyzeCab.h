// What the collector uses of its pack analyzer: the CAB analyzer dialog.
#pragma once

#include <string>

class QWidget;

namespace fwlogtool {

// The CAB analyzer dialog.
class CAnalyzeCabDlg {
public:
    virtual ~CAnalyzeCabDlg() = default;
    // Runs the dialog modally; returns the dialog's result.
    virtual int DoModal() = 0;
    // The dialog's window (controls named by their ids; each page is a child
    // named by its dialog id, its controls named by theirs).
    virtual QWidget* Window() = 0;
    // The analysis run of a pack path, as a browse, a drop or a collection
    // ends in.
    virtual void AnalysePack(const std::string& path) = 0;
};

// Constructs the analyzer dialog (no parent window); null when it cannot be
// made, which the caller reports as error 5004.
CAnalyzeCabDlg* CreateAnalyzeCabDlg();

}  // namespace fwlogtool
