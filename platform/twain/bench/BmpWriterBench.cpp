// twainapp's bitmap file writer on A4 300 dpi pages as a memory transfer
// brings them: top-down strips of rows into a BMP file per page (through
// the writer's blocks, or turned and written in place), in a
// folder of TMPDIR (/tmp by default). The CPU of a page counts every thread
// of the process (the writer's own thread too), split into user and system
// time: the system share is the kernel taking the file's bytes.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/twain/app/BmpWriter.h"

namespace {

constexpr int32_t kWidthBench = 2480, kHeightBench = 3508;  // A4 at 300 dpi
constexpr size_t kStripBytesBench = 4 << 20;                 // the Korvane source's preferred strip
constexpr size_t kCachedStripBytesBench = 256 << 10;          // twainapp's strip
constexpr size_t kPagesKeptBench = 8;                        // files left on disk at once

double CpuMsBench(bool system) {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  const timeval& t = system ? r.ru_stime : r.ru_utime;
  return t.tv_sec * 1e3 + t.tv_usec / 1e3;
}

std::filesystem::path BenchFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::filesystem::path dir = std::filesystem::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") /
                              ("twainapp_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

// range(0): bits per pixel (24 colour, 8 grey, 1 black and white);
// range(1): 0 the rows through PutRows from strips of 4 MB, 1 through
// PutRowsInPlace from strips of 256 KB, as twainapp now writes them.
void BM_BmpFileWriterPage(benchmark::State& state) {
  const int bits = static_cast<int>(state.range(0));
  const bool inPlace = state.range(1) != 0;
  const size_t bytesPerRow = (static_cast<size_t>(kWidthBench) * bits + 7) / 8;
  const uint32_t stripRows = static_cast<uint32_t>((inPlace ? kCachedStripBytesBench : kStripBytesBench) / bytesPerRow);
  std::vector<unsigned char> strip(bytesPerRow * stripRows);
  for (size_t i = 0; i < strip.size(); ++i) strip[i] = static_cast<unsigned char>(i * 7 + i / 251);
  const std::filesystem::path dir = BenchFolder();
  std::deque<std::filesystem::path> kept;
  twainapp::BmpFileWriter writer;
  double user = 0, system = 0;
  int page = 0;
  for (auto _ : state) {
    const std::filesystem::path path = dir / ("page_" + std::to_string(++page) + ".bmp");
    const double u0 = CpuMsBench(false), s0 = CpuMsBench(true);
    std::string error;
    if (!writer.Start(path.string(), kWidthBench, kHeightBench, bits, 0, 300, 300, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    for (uint32_t y = 0; y < static_cast<uint32_t>(kHeightBench); y += stripRows) {
      if (inPlace)
        writer.PutRowsInPlace(y, stripRows, strip.data(), bytesPerRow);
      else
        writer.PutRows(y, stripRows, strip.data(), bytesPerRow);
    }
    if (!writer.Finish(error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    user += CpuMsBench(false) - u0;
    system += CpuMsBench(true) - s0;
    // As a batch does, the files stay; only the oldest go, outside the count.
    kept.push_back(path);
    if (kept.size() > kPagesKeptBench) {
      std::filesystem::remove(kept.front());
      kept.pop_front();
    }
  }
  const double pages = static_cast<double>(state.iterations());
  state.counters["user_ms"] = pages > 0 ? user / pages : 0;
  state.counters["sys_ms"] = pages > 0 ? system / pages : 0;
  state.counters["MB"] = static_cast<double>(((static_cast<size_t>(kWidthBench) * bits + 31) / 32) * 4 * kHeightBench) / 1e6;
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BmpFileWriterPage)
    ->ArgsProduct({{24, 8, 1}, {0, 1}})
    ->ArgNames({"bits", "in_place"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
