// The image pipeline's log under the state root, where the pipeline core
// writes why it failed a page: twainapp quotes it when a scan fails with the
// driver's bare error number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace twainapp {

class PipelineLog {
 public:
  // The log of the state root in use (<LocalAppData>/Vondra/Log/OnxipCore.log).
  PipelineLog();
  explicit PipelineLog(std::string path) : path_(std::move(path)) {}

  // Notes how far the log reaches now: later lines are the scan's.
  void Mark();
  // The lines written since Mark that name image processing the pipeline
  // could not do ("no processing for this value"), the message part only, at most `max`.
  std::vector<std::string> NewCauses(size_t max) const { return NewLines("no processing for this value", max); }
  // The lines written since Mark in which a unit says it left the scan's
  // pages as they came ("the pages are left as scanned": a model or
  // dictionary it refused), each text once, at most `max`.
  std::vector<std::string> NewNotes(size_t max) const { return NewLines("the pages are left as scanned", max); }
  // The message part of the lines since Mark that hold `marker`, each text once.
  std::vector<std::string> NewLines(const std::string& marker, size_t max) const;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  uint64_t mark_ = 0;
};

}  // namespace twainapp
