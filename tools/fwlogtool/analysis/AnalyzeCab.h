// What the collector uses of its pack analyzer: the CAB analyzer dialog.
#pragma once

namespace fwlogtool {

// The CAB analyzer dialog.
class CAnalyzeCabDlg {
public:
    virtual ~CAnalyzeCabDlg() = default;
    // Runs the dialog modally; returns the dialog's result.
    virtual int DoModal() = 0;
};

// Constructs the analyzer dialog (no parent window); null when it cannot be
// made, which the caller reports as error 5004.
CAnalyzeCabDlg* CreateAnalyzeCabDlg();

}  // namespace fwlogtool
