// twainapp's bitmap file writer on A4 300 dpi pages as a memory transfer
// brings them: top-down strips of rows into a BMP file per page (through
// the writer's blocks, or turned and written in place), in a
// folder of TMPDIR (/tmp by default). The CPU of a page counts every thread
// of the process (the writer's own thread too), split into user and system
// time: the system share is the kernel taking the file's bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/uio.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/twain/app/BmpWriter.h"

namespace {

constexpr int32_t kWidthBench = 2480, kHeightBench = 3508;  // A4 at 300 dpi
constexpr size_t kStripBytesBench = 4 << 20;                 // the Korvane source's preferred strip
constexpr size_t kCachedStripBytesBench = 256 << 10;          // twainapp's strip
constexpr size_t kPagesKeptBench = 8;                        // files left on disk at once
constexpr int kDropBehindBench = 0x00000080;                 // RWF_DONTCACHE, which older C headers lack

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

// The kernel's side of a page's file alone, written as BmpFileWriter writes
// a colour A4 page: the file sized at once (fallocate), its rows from its
// end down in writes of one 256 KB strip kept in the caches, then named
// (rename), with 12 ms between files for the rest of a scan's page (a
// sleep, outside the figures). The time is the wall time of a file's
// writes and rename.
// range(0): 1 each write asks for the file's pages to leave the page cache
// once on disk (RWF_DONTCACHE, Linux 6.14 on), 0 plain writes;
// range(1): the files kept, 8 (older ones removed outside the count, which
// frees their pages for the next files) or 0 (all, as a batch leaves them).
void BM_PageFileWrites(benchmark::State& state) {
  const bool dropBehind = state.range(0) != 0;
  const size_t keep = static_cast<size_t>(state.range(1));
  constexpr size_t kStrideBench = 3 * kWidthBench, kHeaderBench = 54;
  const uint32_t stripRows = static_cast<uint32_t>(kCachedStripBytesBench / kStrideBench);
  const size_t size = kHeaderBench + kStrideBench * kHeightBench;
  std::vector<unsigned char> strip(kStrideBench * stripRows);
  for (size_t i = 0; i < strip.size(); ++i) strip[i] = static_cast<unsigned char>(i * 7 + i / 251);
  const std::filesystem::path dir = BenchFolder();
  std::deque<std::filesystem::path> kept;
  double user = 0, system = 0, renameMax = 0;
  int page = 0;
  for (auto _ : state) {
    const std::filesystem::path path = dir / ("page_" + std::to_string(++page) + ".bmp");
    const std::string partial = path.string() + ".part";
    const double u0 = CpuMsBench(false), s0 = CpuMsBench(true);
    const auto start = std::chrono::steady_clock::now();
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 || ::fallocate(fd, 0, 0, static_cast<off_t>(size)) != 0 ||
        ::pwrite(fd, strip.data(), kHeaderBench, 0) != static_cast<ssize_t>(kHeaderBench)) {
      state.SkipWithError("cannot make the file");
      break;
    }
    bool ok = true;
    for (uint32_t y = 0; ok && y < static_cast<uint32_t>(kHeightBench); y += stripRows) {
      const uint32_t rows = std::min<uint32_t>(stripRows, static_cast<uint32_t>(kHeightBench) - y);
      iovec piece{strip.data(), rows * kStrideBench};
      const off_t at = static_cast<off_t>(kHeaderBench + (kHeightBench - y - rows) * kStrideBench);
      ok = ::pwritev2(fd, &piece, 1, at, dropBehind ? kDropBehindBench : 0) == static_cast<ssize_t>(piece.iov_len);
    }
    ::close(fd);
    const auto named = std::chrono::steady_clock::now();
    ok = ok && std::rename(partial.c_str(), path.c_str()) == 0;
    const auto end = std::chrono::steady_clock::now();
    if (!ok) {
      state.SkipWithError("a write failed (RWF_DONTCACHE not taken here?)");
      break;
    }
    user += CpuMsBench(false) - u0;
    system += CpuMsBench(true) - s0;
    renameMax = std::max(renameMax, std::chrono::duration<double, std::milli>(end - named).count());
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    kept.push_back(path);
    if (keep != 0 && kept.size() > keep) {
      std::filesystem::remove(kept.front());
      kept.pop_front();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(12));
  }
  const double pages = static_cast<double>(state.iterations());
  state.counters["user_ms"] = pages > 0 ? user / pages : 0;
  state.counters["sys_ms"] = pages > 0 ? system / pages : 0;
  state.counters["rename_max_ms"] = renameMax;
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PageFileWrites)
    ->ArgsProduct({{0, 1}, {8, 0}})
    ->ArgNames({"drop_behind", "kept"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(60);

}  // namespace

BENCHMARK_MAIN();
