// What one collection run wrote: every file its helpers made or appended to
// (with whether the run made it), and whether any write failed. The
// after-run sequence gathers, packs and deletes only these files, so that
// nothing the user put beside them is packed or removed, and a write that
// failed (a full disk) fails the run.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace fwlogtool {

// Starts the record of a run.
void BeginRunOutputs();
// Notes a file the run wrote; created: the run made it.
void NoteRunOutput(const std::string& path, bool created);
// Notes a write of the run that failed, and whether one did.
void NoteRunWriteFailure();
bool RunWriteFailed();
// The files of the run below folder (created ones only, or all).
std::vector<std::string> RunOutputsBelow(const std::string& folder, bool createdOnly);
// Whether the run made the file at path, and whether it wrote it at all.
bool RunCreated(const std::string& path);
bool RunWrote(const std::string& path);

// Opens a file of the run for writing (appended to, or emptied), only when
// it is a regular file or a new path (never through a link or into a pipe),
// and notes it; null after noting the failure.
std::FILE* OpenRunOutput(const std::string& path, bool append);
// Closes it: false (noted) when a write or the close failed.
bool CloseRunOutput(std::FILE* f, bool writesOk);

// Copies a regular file (not through a link) to a regular file or a new
// path of the run (`exclusive`: only a new path); noted as the run's. False
// when there is nothing to copy, or (noted as a failed write) when it
// cannot be written whole.
bool CopyRunOutput(const std::string& from, const std::string& to, bool exclusive);

}  // namespace fwlogtool
