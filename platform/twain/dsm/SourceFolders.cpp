#include "platform/twain/dsm/SourceFolders.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/base/Paths.h"
#include "platform/twain/dsm/ElfExports.h"

namespace fs = std::filesystem;

namespace plat::twain {
namespace {

// A bound on the folder depth keeps a link loop from running forever.
constexpr int kMaxDepth = 8;

bool HasSourceExtension(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".ds" || ext == ".so";
}

void Search(const fs::path& folder, int depth, bool isRoot, std::vector<std::string>& out) {
  std::error_code ec;
  std::vector<fs::path> files, folders;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ec2;
    if (it->is_directory(ec2)) {
      folders.push_back(it->path());
    } else if (it->is_regular_file(ec2) && HasSourceExtension(it->path())) {
      files.push_back(it->path());
    }
  }
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  bool found = false;
  for (const fs::path& f : files) {
    if (ElfExportsFunction(f.string(), "DS_Entry")) {
      out.push_back(f.string());
      found = true;
    }
  }
  if ((found && !isRoot) || depth >= kMaxDepth) return;
  for (const fs::path& d : folders) Search(d, depth + 1, false, out);
}

}  // namespace

std::vector<std::string> SourceSearchFolders(const std::string& managerFolder) {
  std::vector<std::string> folders;
  const char* env = std::getenv("KORVANE_TWAIN_SOURCES");
  if (env != nullptr && *env != '\0') {
    std::string list(env);
    size_t start = 0;
    while (start <= list.size()) {
      size_t end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      if (end > start) folders.push_back(list.substr(start, end - start));
      start = end + 1;
    }
    return folders;
  }
  folders.push_back(JoinPath(managerFolder, "twain_32"));
  return folders;
}

std::vector<std::string> FindSourceFiles(const std::vector<std::string>& folders) {
  std::vector<std::string> out;
  for (const std::string& f : folders) Search(fs::path(f), 0, true, out);
  // The same file reached through two folders of the list counts once.
  std::vector<std::string> unique;
  for (const std::string& p : out) {
    std::error_code ec;
    const std::string canon = fs::weakly_canonical(p, ec).string();
    const std::string key = ec ? p : canon;
    if (std::find(unique.begin(), unique.end(), key) == unique.end()) unique.push_back(key);
  }
  return unique;
}

}  // namespace plat::twain
