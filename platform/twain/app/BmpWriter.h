// BMP files from device-independent bitmaps (what a native transfer hands
// over) and from the rows of a memory transfer.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct iovec;

namespace twainapp {

// Writes a page's file whole or not at all: `parts` go one after the other
// into `path` + ".part", which takes the page's name only once it is
// complete. A write that fails, or a process that dies while writing, leaves
// no cut-short file under a page's name. False with a reason in `error`.
// "cannot write PATH: CAUSE", the cause the system gave (errnoValue) in
// words, so that a full disk or a missing folder says so.
std::string CannotWriteMessage(const std::string& path, int errnoValue);

bool WritePageFile(const std::string& path, std::initializer_list<std::pair<const void*, size_t>> parts,
                   std::string& error);

// The byte count of a packed DIB (header, colour table, pixels) read from its
// header; 0 when the header is not one this writer understands.
size_t PackedDibSize(const void* dib, size_t available);

// Writes a packed DIB as a BMP file. False with a reason in `error` when the
// DIB is malformed or the file cannot be written.
bool WriteDibAsBmp(const std::string& path, const void* dib, size_t available, std::string& error);

// A packed DIB built from the top-down rows of a memory transfer as they
// arrive: each row goes straight to its place in the bottom-up bitmap (colour
// rows turned from red-green-blue into blue-green-red on the way), so a page
// is copied once. 1-bit (pixelFlavor 0: 0 is black), 8-bit grey or 24-bit
// colour; the resolution goes into the header. One DibPage serves page after
// page: its block is kept and only grown, and is not cleared beforehand
// (Finish clears the rows that did not come).
class DibPage {
 public:
  // False when the image is not one of those depths or has no size.
  bool Start(int32_t width, int32_t height, int bitsPerPixel, int pixelFlavor, double xDpi, double yDpi);
  // `rows` rows of `bytesPerRow` bytes from `src`, the first being row `y`
  // (top row 0); rows below the bitmap's last are left out. False when a row
  // is shorter than the bitmap's.
  bool PutRows(uint32_t y, uint32_t rows, const unsigned char* src, size_t bytesPerRow);
  // Clears the rows no strip brought; the DIB is then whole.
  void Finish();
  const unsigned char* data() const { return block_.data(); }
  size_t size() const { return size_; }

 private:
  std::vector<unsigned char> block_;  // at least size_ bytes
  std::vector<bool> written_;         // by top-down row
  size_t size_ = 0;
  int32_t width_ = 0, height_ = 0;
  int bits_ = 0;
  size_t stride_ = 0, pixels_ = 0;
};

// A BMP file written from the top-down rows of a memory transfer as they
// arrive, without a bitmap of the whole page in memory: each row goes, turned
// as DibPage turns it, into one of a few blocks of rows, and a thread of the
// writer's own writes each full block at its place in the bottom-up file
// while the next rows come. The file is `path` + ".part" until Finish gives
// it the page's name (as WritePageFile does); rows that never came read as
// zeros. The bytes are those WriteDibAsBmp writes for the same rows.
// Where the kernel and the file system take it, the rows' pages leave the
// page cache once they are on disk (the file reads the same), so that a
// batch's files do not fill memory and each page's file takes the pages
// the files before it gave back.
class BmpFileWriter {
 public:
  BmpFileWriter() = default;
  BmpFileWriter(const BmpFileWriter&) = delete;
  BmpFileWriter& operator=(const BmpFileWriter&) = delete;
  ~BmpFileWriter() { Abandon(); }
  // False when the image is not one DibPage takes (error empty) or the file
  // cannot be made (error says why). `made`, where not -1, is the partial
  // file already made (PageFileAhead), which the writer then owns.
  bool Start(const std::string& path, int32_t width, int32_t height, int bitsPerPixel, int pixelFlavor, double xDpi,
             double yDpi, std::string& error, int made = -1);
  // As DibPage::PutRows.
  bool PutRows(uint32_t y, uint32_t rows, const unsigned char* src, size_t bytesPerRow);
  // As PutRows, for rows the caller no longer needs: where they are laid
  // out as the file's rows are (no padding of their own to clear), they are
  // turned where they are and written from there before it returns, so they
  // stay in the processor's caches between the source's copy, the turn and
  // the kernel's copy (a failed write is told of by Finish); else as PutRows.
  bool PutRowsInPlace(uint32_t y, uint32_t rows, unsigned char* src, size_t bytesPerRow);
  // Writes what is left and names the file; false with the reason when a
  // write failed (nothing is then left under either name).
  bool Finish(std::string& error);
  // Ends an unfinished file: its partial file is removed.
  void Abandon();

 private:
  struct Block {
    std::vector<unsigned char> bytes;
    size_t offset = 0, length = 0;  // where the filled rows go in the file
  };
  void Flush();
  void WriteBlocks();
  // Writes the pieces, one stretch of the file from `at`, which ends where
  // the stretch written before began (the file fills from its end down), or
  // anywhere; 0, or the errno of the write that failed. The bytes below the
  // stretch's first page boundary wait for the next stretch (or Finish), so
  // that every write but the file's first and last pages covers whole pages:
  // the kernel writes such pages out and drops them without reading any back.
  int WriteDown(iovec* pieces, int count, int64_t at);
  int WriteCarry();
  // Waits until the thread has written every block handed to it.
  void WaitForBlocks();
  bool Stop();

  std::string path_, partial_;
  int fd_ = -1;
  int32_t width_ = 0, height_ = 0;
  int bits_ = 0;
  size_t stride_ = 0, pixels_ = 0, rowBytes_ = 0, blockRows_ = 0;
  // The block being filled: its first top-down row and how many it holds.
  int current_ = -1;
  uint32_t firstRow_ = 0, rowsIn_ = 0;
  // Blocks go round: free, being filled, queued for the thread.
  Block blocks_[4];
  std::vector<int> free_, queued_;
  bool ending_ = false;
  int cause_ = 0;  // the first failed write's errno
  // Whether the file's rows go out of the page cache once on disk: a page's
  // file is not read again by this program, and fresh page-cache pages cost
  // far more than pages given back and taken again. Cleared where the kernel
  // or the file system does not take it.
  bool dropBehind_ = true;
  // The bytes of the last stretch below its first page boundary, and where
  // they go (two buffers: the next carry may take from the one before).
  std::vector<unsigned char> carry_[2];
  int carryIndex_ = 0;
  size_t carryLength_ = 0;
  int64_t carryAt_ = 0;
  std::mutex lock_;
  std::condition_variable changed_;
  std::thread thread_;
};

// The partial files of the next pages made ahead, each on a thread of its
// own, while the pages before are transferred: making a file waits for its
// folder, which behind a busy disk can take longer than several pages. Files
// that no page takes are removed.
class PageFileAhead {
 public:
  PageFileAhead() = default;
  PageFileAhead(const PageFileAhead&) = delete;
  PageFileAhead& operator=(const PageFileAhead&) = delete;
  ~PageFileAhead() { Drop(); }
  // Starts making `path` + ".part", unless it is made or being made.
  void Open(const std::string& path);
  // The descriptor of `path` + ".part" where it was made ahead, which the
  // caller then owns (the files made ahead of it, for pages that did not
  // come, are removed); else -1.
  int Take(const std::string& path);
  // Removes every file made ahead.
  void Drop();

 private:
  struct Made {
    std::string partial;
    int fd = -1;
    std::thread thread;
  };
  static void Remove(Made& made);
  std::deque<std::unique_ptr<Made>> made_;
};

// A packed DIB from a whole page of top-down rows (DibPage in one call); empty
// when the depth is not one it takes or the rows are too short.
std::vector<unsigned char> DibFromRows(int32_t width, int32_t height, int bitsPerPixel, int pixelFlavor,
                                       const std::vector<unsigned char>& rows, size_t bytesPerRow, double xDpi = 0,
                                       double yDpi = 0);

}  // namespace twainapp
