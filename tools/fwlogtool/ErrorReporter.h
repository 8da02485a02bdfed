// The error reporter: error boxes and the exit code they set.
#pragma once

namespace fwlogtool {

// Shows the error text of id (5001-5020) in an error box when the run is
// interactive and sets the exit code to 5000 - id.
void ShowErrorMessage(int id);

// Shows the error text of id with Abort, Retry and Ignore and returns the
// answer; IDIGNORE (go on) without a user interface.
int AskRetryMessage(int id);

}  // namespace fwlogtool
