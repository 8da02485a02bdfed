#include "platform/twain/app/PipelineLog.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <filesystem>

#include "platform/base/Paths.h"

namespace twainapp {

PipelineLog::PipelineLog()
    : path_(plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::LocalAppData), "Vondra/Log/OnxipCore.log")) {}

void PipelineLog::Mark() {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path_, ec);
  mark_ = ec ? 0 : size;
}

std::vector<std::string> PipelineLog::NewLines(const std::string& marker, size_t max) const {
  std::vector<std::string> causes;
  std::ifstream in(path_, std::ios::binary);
  if (!in) return causes;
  in.seekg(0, std::ios::end);
  const auto end = static_cast<uint64_t>(in.tellg());
  // A log that was started anew since the mark is read from its start.
  in.seekg(static_cast<std::streamoff>(end >= mark_ ? mark_ : 0));
  std::string line;
  while (causes.size() < max && std::getline(in, line)) {
    if (line.find(marker) == std::string::npos) continue;
    // "date time, thread, level, message": the message is after the third comma.
    size_t at = 0;
    for (int i = 0; i < 3 && at != std::string::npos; ++i) at = line.find(',', at == 0 ? 0 : at + 1);
    std::string message = at == std::string::npos ? line : line.substr(at + 1);
    message.erase(0, message.find_first_not_of(' '));
    if (!message.empty() && message.back() == '\r') message.pop_back();
    if (std::find(causes.begin(), causes.end(), message) == causes.end()) causes.push_back(message);
  }
  return causes;
}

}  // namespace twainapp
