// The version of the installed data source and how an archive's version
// compares with it. The driver version is the FileVersion of twsource
// without its last part (1.4.0.2511 gives 1.4.0), taken from the highest of
// the libraries that "ModuleString" of onxpfimex.ini lists.
#pragma once

#include <cstdint>
#include <string>

namespace profiletools {

// How an archive's driver version stands to the installed one.
enum ArchiveVersionState : int {
    kArchiveSameVersion = 0,
    kArchiveNewer = 1,
    kArchiveOlder = 2,
};

// The installed driver version; a result code (5 without module list or
// without any listed library that has a version, 255 for a malformed entry
// or a version without a dot).
int GetInstalledDriverVersion(std::u16string& version);

// The same from a module list ("folder;folder;..."; empty parts dropped).
int DriverVersionOfModules(const std::u16string& moduleList, std::u16string& version);

// The library path of one module-list entry: an absolute folder as it is,
// any other below the system Windows folder; a last folder "X86" (any case)
// is dropped; then "/twsource.dll". 255 for an entry shorter than 4 or
// longer than 260 characters or a path that would not fit.
int BuildDataSourcePath(const std::u16string& entry, std::u16string& path);

// 1 when there is no best version yet or the candidate is higher, -1 when
// it is lower, 0 when equal; parts compare as numbers (no number counts as
// 0), a part the candidate lacks counts as 0.
int CompareDriverVersions(const std::u16string* currentBest, const std::u16string& candidate);

// The state of an archive's driver version against the installed one, by
// the first two parts; 255 when either has fewer than two.
int CompareArchiveVersion(const std::u16string& archiveVersion, int& state);

// The archive's header, then CompareArchiveVersion.
int ReadArchiveVersionState(const std::u16string& archivePath, int& state);

}  // namespace profiletools
