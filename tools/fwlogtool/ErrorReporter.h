// The error reporter: error boxes, the exit code they set and the error
// report appended to the result file.
#pragma once

namespace fwlogtool {

// Shows the error text of id (5001-5020) in an error box when the run is
// interactive, sets the exit code to 5000 - id and, when errors go to the
// result file, writes the error report (1000 lower again when it cannot).
void ShowErrorMessage(int id);

// Asks abort, retry or ignore for id (5014); without a user interface it
// answers retry after a pause up to 17 times in a run, then ignore. Sets the
// exit code and writes the report as ShowErrorMessage.
int AskRetryMessage(int id);

// Appends the error report of a message id or a run result to the result
// file (or, when it cannot be opened, to the file of that name on the
// desktop): 1 written, 0 not.
int WriteErrorReport(int code);

// The pause before an automatic retry (1000 ms; tests shorten it).
void SetAutoRetryWait(unsigned milliseconds);

}  // namespace fwlogtool
