// The libraries the plug-in imports, loaded from the build tree so that a
// copy of the plug-in in a test folder finds them in the process, as the
// installed plug-in finds them beside itself and in the platform folder.
#pragma once

namespace onxdc_test {

// Loads OnxipShare (by its path) and the platform libraries of the plug-in
// from platformDir, once per process. False when one cannot be loaded.
bool LoadImportedLibraries(const char* shareLibrary, const char* platformDir);

}  // namespace onxdc_test
