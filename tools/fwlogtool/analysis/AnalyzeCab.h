// What the collector uses of its formats-and-analysis side: the CAB analyzer
// dialog and the final message of a user-level run.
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

// The final message of a user-level run for its run result, shown only when
// the run is interactive.
void ShowLogOutputError(int runResult);

}  // namespace fwlogtool
