// The data sources as the public TWAIN data source manager finds them.
//
// That manager reads only regular files with ".ds" in their names below its
// folder (/usr/local/lib/twain on Linux) and skips symbolic links. A driver
// folder below that folder (a tree installed there) is found as it is.
// Otherwise every data-source file the registration makes in the driver
// folder is published in the publication folder: a hard link to it (a copy
// where the two folders lie on different file systems), with a small file
// beside it ("<name>.target") that names the driver folder, so that the
// publication loads the data source that lies there. Publications are made
// and removed with the files they stand for; the package ships none.
#pragma once

#include <string>
#include <vector>

namespace kvrsetup {

// The manager's folder: $KORVANE_TWAIN_DSM_FOLDER when set, else
// /usr/local/lib/twain.
std::string DsmFolder();

// The folder of the publications: "korvane-scanner-driver" in DsmFolder().
std::string PublicationFolder();

// Whether the manager finds the files of a folder where they are (the
// folder lies below its folder).
bool VisibleToDsm(const std::string& folder);

// Makes the data-source file fileName of driverFolder visible to the
// manager: nothing to do when the folder is visible already; otherwise the
// publication is made (only when it differs: first the target file, then
// the link or copy under a name without ".ds" renamed into place). A file that does
// not exist in the driver folder has its publication removed. True when the
// publication is as it should be afterwards.
bool Publish(const std::string& driverFolder, const std::string& fileName);

// Removes the publication of fileName and its target file (and the
// publication folder when it is empty). True when none is left.
bool Unpublish(const std::string& fileName);

// The data-source files published now (their names).
std::vector<std::string> Published();

// Removes every publication and the folder. True when nothing is left.
bool UnpublishAll();

}  // namespace kvrsetup
