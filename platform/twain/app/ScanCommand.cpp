// The scan command: sets what the command line asks, enables the source
// (without its window, or with it for --ui) and writes every page it
// transfers, each named by what it holds and numbered after the pages
// already in the folder, with what the source tells of each page in
// pages.tsv; ends by saying how many pages were written and, when the scan
// stopped early, which sheet to put back.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/base/Paths.h"
#include "platform/twain/Twain.h"
#include "platform/twain/app/BmpWriter.h"
#include "platform/twain/app/CapNames.h"
#include "platform/twain/app/Commands.h"
#include "platform/twain/app/Containers.h"
#include "platform/twain/app/PageInfo.h"
#include "platform/twain/app/PipelineLog.h"
#include "platform/twain/app/TiffWriter.h"
#include "platform/twain/app/TwainSession.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"

namespace twainapp {
namespace {

struct ScanOptions {
  std::string out = ".";
  int count = -1;
  TW_UINT16 mech = TWSX_NATIVE;
  int timeoutSeconds = 60;
  TW_UINT16 fileFormat = TWFF_BMP;  // of a file transfer
  bool formatGiven = false;
  bool ui = false;                  // the source's window: the user starts each batch
  int compression = -1;             // --compression, -1 when not given
  bool progress = false;            // a progress line on the error stream
  bool quiet = false;               // --quiet: no echo of the settings made, no progress line
  // Capabilities set before the scan, in the order given.
  std::vector<std::pair<TW_UINT16, std::string>> sets;
};

// What the scan learns of its pages before they come.
struct PageFormat {
  TW_UINT16 pixelFlavor = TWPF_CHOCOLATE;
  int sides = 1;  // images per sheet: 2 with duplex
  bool discardsBlank = false;  // the source drops blank pages (ICAP_AUTODISCARDBLANKPAGES)
};

// Where the last page the source delivered lies in the feeder's order: the
// physical sheet it was scanned from (the source's own count,
// TWEI_PAPERCOUNT, which counts the sheets of discarded pages too) and its
// side.
struct LastSheet {
  int sheet = 0;       // 0: not told
  bool front = false;  // TWCS_TOP
};

LastSheet SheetOfPage(const PageInfo& info) {
  LastSheet last;
  for (const auto& [id, text] : info.values) {
    if (id == TWEI_PAPERCOUNT && !text.empty() && text.find_first_not_of("0123456789") == std::string::npos &&
        text.size() < 10)
      last.sheet = std::atoi(text.c_str());
    if (id == TWEI_PAGESIDE) last.front = text == "TWCS_TOP";
  }
  return last;
}

std::string CompressionName(TW_UINT16 c) {
  switch (c) {
    case TWCP_NONE: return "no compression";
    case TWCP_GROUP4: return "Group 4";
    case TWCP_JPEG: return "JPEG";
    default: {
      const std::string name = ValueName(ICAP_COMPRESSION, static_cast<TW_INT16>(c));
      return name.empty() ? "compression " + std::to_string(c) : name;
    }
  }
}

std::string ExtensionOfFormat(TW_UINT16 format) {
  return format == TWFF_TIFF || format == TWFF_TIFFMULTI ? ".tif" : format == TWFF_JFIF ? ".jpg" : ".bmp";
}

// The format a file holds, by its first bytes: ".bmp", ".tif", ".jpg", or
// empty when it is none of them.
std::string ExtensionOfFile(const std::string& path) {
  unsigned char head[4] = {};
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f || std::fread(head, 1, sizeof head, f.get()) < 3) return "";
  if (head[0] == 'B' && head[1] == 'M') return ".bmp";
  if ((head[0] == 'I' && head[1] == 'I' && head[2] == 42) || (head[0] == 'M' && head[1] == 'M' && head[3] == 42))
    return ".tif";
  if (head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return ".jpg";
  return "";
}

std::string FormatName(const std::string& extension) {
  return extension == ".tif" ? "TIFF" : extension == ".jpg" ? "JPEG" : extension == ".bmp" ? "BMP" : "an unknown format";
}

bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error) {
  return WritePageFile(path, {{bytes.data(), bytes.size()}}, error);
}

double Dpi(TW_FIX32 v) { return v.Whole + v.Frac / 65536.0; }

// True when the source says of the page in transfer that it could not
// straighten it (TWEI_DESKEWSTATUS TWDSK_FAIL); a source that does not
// answer the question says nothing.
bool DeskewFailed(TwainSession& session) {
  TW_EXTIMAGEINFO ext{};
  ext.NumInfos = 1;
  ext.Info[0].InfoID = TWEI_DESKEWSTATUS;
  if (session.Call(DG_IMAGE, DAT_EXTIMAGEINFO, MSG_GET, &ext) != TWRC_SUCCESS) return false;
  if (ext.Info[0].ReturnCode != TWRC_SUCCESS) return false;
  TW_UINTPTR item = 0;
  std::memcpy(&item, reinterpret_cast<const char*>(&ext.Info[0]) + offsetof(TW_INFO, Item), sizeof item);
  return item == TWDSK_FAIL;
}

// One page by native transfer: the DIB the source hands over.
bool TransferNative(TwainSession& session, const std::string& path, TW_UINT16& rc, std::string& error) {
  TW_HANDLE dib = nullptr;
  rc = session.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib);
  if (rc != TWRC_XFERDONE) {
    error = "DAT_IMAGENATIVEXFER";
    return false;
  }
  const TW_ENTRYPOINT& mem = session.Memory();
  const void* p = dib != nullptr ? mem.DSM_MemLock(dib) : nullptr;
  bool ok = p != nullptr;
  if (!ok) error = "the source handed over no image";
  // The handle does not tell its size; the header does, and it is trusted
  // as far as it goes.
  if (ok) ok = WriteDibAsBmp(path, p, SIZE_MAX / 2, error);
  if (p != nullptr) mem.DSM_MemUnlock(dib);
  if (dib != nullptr) mem.DSM_MemFree(dib);
  return ok;
}

// A page by memory transfer, as it was written.
struct MemoryPage {
  TW_UINT16 compression = TWCP_NONE;  // what the strips came in
  std::string path;                   // the file written, or to be written by `write`
  bool raw = false;                   // kept as it came: no format this program writes
  // A bitmap is written on a thread of its own while the next page is
  // transferred: the write still to be done, or empty when it is done.
  std::function<bool(std::string&)> write;
};

// Pages whose bitmap files may still be finishing (their last rows written,
// the file closed and named) while the next page is transferred. Naming a
// file waits for its folder, which behind a busy disk can take longer than
// a page's transfer: with a few in flight, one slow name does not hold up
// the pages after it.
constexpr int kPagesFinishingScanCommand = 6;
// The files of as many next pages made ahead.
constexpr int kFilesAheadScanCommand = 4;

// The blocks a memory transfer fills, kept from page to page so that a page
// of a batch costs no new memory: the strip buffer, the bitmap files (one
// filled while the others finish), and the next page's file made ahead.
struct MemoryBlocks {
  std::vector<unsigned char> strips;
  BmpFileWriter files[kPagesFinishingScanCommand + 1];
  int next = 0;
  PageFileAhead ahead;
};

// The pages transferred and not yet told of, in order: each page's write (if
// it has one left) runs on a thread of its own while the next pages are
// transferred, at most kPagesFinishingScanCommand at a time. A page is told
// of only once its file is complete under its name and every page before it
// has been told of.
class PageWrites {
 public:
  PageWrites() = default;
  PageWrites(const PageWrites&) = delete;
  PageWrites& operator=(const PageWrites&) = delete;
  ~PageWrites() {
    for (Entry& e : entries_)
      if (e.result.valid()) e.result.wait();
  }
  // A page with its write still to be done (none: written already), and the
  // line that tells of it.
  void Add(std::function<bool(std::string&)> write, std::string path, std::string line) {
    Entry e;
    e.line = std::move(line);
    if (write) {
      e.path = std::move(path);
      e.result = std::async(std::launch::async, [write = std::move(write)] {
        std::string error;
        const bool ok = write(error);
        return std::make_pair(ok, std::move(error));
      });
    }
    entries_.push_back(std::move(e));
  }
  size_t size() const { return entries_.size(); }
  // The oldest page once its write is done (waited for with `wait`): true
  // with its line in `line`, or false with the write's error in `error`;
  // false with both empty when there is none or it is not done.
  bool TakeOldest(bool wait, std::string& line, std::string& error) {
    line.clear();
    error.clear();
    if (entries_.empty()) return false;
    Entry& e = entries_.front();
    if (e.result.valid()) {
      if (!wait && e.result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
      auto [ok, writeError] = e.result.get();
      if (!ok) {
        error = writeError.empty() ? "cannot write " + e.path : writeError;
        entries_.pop_front();
        return false;
      }
    }
    line = std::move(e.line);
    entries_.pop_front();
    return true;
  }
  // After a failed page: the pages after it are not told of, and the files
  // their writes made are removed, as though they had not been written.
  void DropAll() {
    for (Entry& e : entries_) {
      if (!e.result.valid()) continue;
      if (e.result.get().first) std::remove(e.path.c_str());
    }
    entries_.clear();
  }

 private:
  struct Entry {
    std::string path, line;
    std::future<std::pair<bool, std::string>> result;  // invalid: written already
  };
  std::deque<Entry> entries_;
};

// The strip buffer of a memory transfer: the source's preferred size, but no
// more than 256 KB (within the source's smallest and largest). A strip that
// size stays in the processor's second-level cache while the source copies
// the rows into it and the bitmap writer turns them out of it; strips of
// the Korvane source's preferred 4 MB went through memory on both sides.
TW_UINT32 MemoryStripBytes(const TW_SETUPMEMXFER& setup) {
  constexpr TW_UINT32 kCachedStripBytes = 256 * 1024;
  const TW_UINT32 minimum = setup.MinBufSize, maximum = setup.MaxBufSize, preferred = setup.Preferred;
  if (preferred == 0) return std::max<TW_UINT32>(minimum, 65536);
  TW_UINT32 bytes = std::min(preferred, kCachedStripBytes);
  if (maximum != 0) bytes = std::min(bytes, maximum);
  return std::max(bytes, minimum);
}

// One page by memory transfer into `base` plus the extension of what it
// holds: uncompressed rows straight into a bitmap (.bmp, with the page's
// resolution), JPEG as it came (.jpg), CCITT, PackBits and LZW data in a TIFF
// (.tif).
// `nextBases` are the next pages', whose bitmap files are made ahead once
// this page comes as a bitmap.
bool TransferMemory(TwainSession& session, const std::string& base, const std::vector<std::string>& nextBases,
                    const PageFormat& format, MemoryBlocks& blocks, MemoryPage& page, TW_UINT16& rc,
                    std::string& error, const std::function<void(int)>& progress) {
  TW_IMAGEINFO info{};
  rc = session.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
  if (rc != TWRC_SUCCESS) {
    error = "DAT_IMAGEINFO";
    return false;
  }
  TW_SETUPMEMXFER setup{};
  rc = session.Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup);
  if (rc != TWRC_SUCCESS) {
    error = "DAT_SETUPMEMXFER";
    return false;
  }
  const TW_UINT32 bufSize = MemoryStripBytes(setup);
  std::vector<unsigned char>& buffer = blocks.strips;
  if (buffer.size() < bufSize) buffer.resize(bufSize);
  const double xDpi = Dpi(info.XResolution), yDpi = Dpi(info.YResolution);
  // Rows of a page of known length go straight into its bitmap file as
  // they come. A file that cannot be made is told of once the page is
  // transferred, as a failed write is.
  BmpFileWriter& file = blocks.files[blocks.next];
  const bool knownLength = info.ImageLength > 0;
  bool started = false;
  std::string fileError;
  std::vector<unsigned char> data;  // compressed strips, or rows of a page of unknown length
  size_t bytesPerRow = 0;
  TW_UINT32 rows = 0;
  for (bool first = true;; first = false) {
    TW_IMAGEMEMXFER mx{};
    mx.Compression = TWON_DONTCARE16;
    mx.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    mx.Memory.Length = bufSize;
    mx.Memory.TheMem = buffer.data();
    rc = session.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &mx);
    if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) {
      file.Abandon();
      error = "DAT_IMAGEMEMXFER";
      return false;
    }
    // The record is packed: its fields are read into plain variables.
    const TW_UINT32 written = mx.BytesWritten, stripBytesPerRow = mx.BytesPerRow, yOffset = mx.YOffset;
    const TW_UINT32 reportedRows = mx.Rows;
    const TW_UINT16 compression = mx.Compression;
    if (written > bufSize) {
      file.Abandon();
      error = "the source wrote more than the strip buffer holds";
      return false;
    }
    if (first) page.compression = compression;
    if (compression != TWCP_NONE) {
      // Compressed strips are kept as they come, one after the other.
      data.insert(data.end(), buffer.begin(), buffer.begin() + written);
    } else if (stripBytesPerRow != 0) {
      bytesPerRow = stripBytesPerRow;
      const TW_UINT32 stripRows = std::min(reportedRows, written / stripBytesPerRow);
      if (knownLength) {
        if (!started) {
          if (!file.Start(base + ".bmp", info.ImageWidth, info.ImageLength, info.BitsPerPixel, format.pixelFlavor,
                          xDpi, yDpi, fileError, blocks.ahead.Take(base + ".bmp")) &&
              fileError.empty()) {
            error = "the transferred rows do not form an image this program can write";
            return false;
          }
          started = true;
          for (const std::string& next : nextBases) blocks.ahead.Open(next + ".bmp");
        }
        if (fileError.empty() && !file.PutRowsInPlace(yOffset, stripRows, buffer.data(), bytesPerRow)) {
          file.Abandon();
          error = "the transferred rows are shorter than the image is wide";
          return false;
        }
      } else {
        const size_t at = static_cast<size_t>(yOffset) * bytesPerRow;
        const size_t len = static_cast<size_t>(stripRows) * bytesPerRow;
        if (at + len > data.size()) data.resize(at + len);
        std::memcpy(data.data() + at, buffer.data(), len);
      }
    }
    rows += reportedRows;
    if (progress && info.ImageLength > 0)
      progress(static_cast<int>(std::min<uint64_t>(100, uint64_t{rows} * 100u / static_cast<uint32_t>(info.ImageLength))));
    if (rc == TWRC_XFERDONE) break;
  }
  if (page.compression == TWCP_NONE) {
    page.path = base + ".bmp";
    if (!knownLength) {
      const TW_INT32 height = static_cast<TW_INT32>(bytesPerRow ? data.size() / bytesPerRow : 0);
      const std::vector<unsigned char> whole =
          DibFromRows(info.ImageWidth, height, info.BitsPerPixel, format.pixelFlavor, data, bytesPerRow, xDpi, yDpi);
      if (whole.empty()) {
        error = "the transferred rows do not form an image this program can write";
        return false;
      }
      blocks.ahead.Drop();  // it may be this page's partial file
      return WriteDibAsBmp(page.path, whole.data(), whole.size(), error);
    }
    if (!started) {
      error = "the source transferred no rows";
      return false;
    }
    blocks.next = (blocks.next + 1) % static_cast<int>(std::size(blocks.files));
    if (!fileError.empty()) {
      page.write = [fileError](std::string& e) {
        e = fileError;
        return false;
      };
      return true;
    }
    page.write = [&file](std::string& e) { return file.Finish(e); };
    return true;
  }
  if (page.compression == TWCP_JPEG) {
    page.path = base + ".jpg";
    return WriteBytes(page.path, data, error);
  }
  if (TiffHoldsCompression(page.compression)) {
    page.path = base + ".tif";
    CompressedPage c;
    c.compression = page.compression;
    c.width = info.ImageWidth;
    c.height = info.ImageLength > 0 ? info.ImageLength : static_cast<TW_INT32>(rows);
    c.bitsPerPixel = info.BitsPerPixel;
    c.pixelFlavor = format.pixelFlavor;
    c.xDpi = xDpi;
    c.yDpi = yDpi;
    return WriteCompressedTiff(page.path, c, data, error);
  }
  // A compression no file format of ours holds: the bytes as they came.
  page.path = base + ".raw";
  page.raw = true;
  return WriteBytes(page.path, data, error);
}

// One page by file transfer: the source writes the file itself, in the
// format asked; a file that holds another format is renamed after it.
// A multi-page TIFF (`multi` names it) takes every page of the batch, each
// added by the source at its end.
bool TransferFile(TwainSession& session, const std::string& base, TW_UINT16 format, const std::string& multi,
                  std::string& path, TW_UINT16& rc, std::string& error) {
  path = multi.empty() ? base + ExtensionOfFormat(format) : multi;
  TW_SETUPFILEXFER setup{};
  if (path.size() >= sizeof setup.FileName) {
    error = "the output path is too long for a file transfer";
    return false;
  }
  std::memcpy(setup.FileName, path.c_str(), path.size() + 1);
  setup.Format = format;
  rc = session.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup);
  if (rc != TWRC_SUCCESS) {
    error = "DAT_SETUPFILEXFER";
    return false;
  }
  rc = session.Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
  if (rc != TWRC_XFERDONE) {
    error = "DAT_IMAGEFILEXFER";
    return false;
  }
  const std::string held = ExtensionOfFile(path);
  if (multi.empty() && !held.empty() && held != ExtensionOfFormat(format)) {
    const std::string renamed = base + held;
    std::error_code ec;
    std::filesystem::rename(path, renamed, ec);
    if (!ec) path = renamed;
  }
  return true;
}

bool ParseInt(const std::string& text, int lo, int hi, int& out) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (end == nullptr || *end != '\0' || v < lo || v > hi) return false;
  out = static_cast<int>(v);
  return true;
}

// The scan's last words when it stopped before the source's batch ended:
// how many pages were written and which sheet to put back. The sheet is the
// one after the last page's own sheet, by the source's count; a duplex
// sheet whose front came last is that sheet itself, its back missing, unless
// blank backs are discarded (then its back may have been blank: the sheet
// after it is named, and that sheet's back told of). Without the source's
// count the pages written are counted.
std::string StoppedAt(int pages, const PageFormat& format, const LastSheet& last, const std::string& out) {
  const int sides = format.sides;
  const bool known = last.sheet > 0 && pages > 0;
  const bool frontLast = known ? sides == 2 && last.front : pages % sides != 0;
  const bool backMissing = frontLast && (!format.discardsBlank || !known);
  const int sheet = known ? last.sheet + (backMissing ? 0 : 1) : pages / sides + 1;
  std::string text = std::to_string(pages) + " page(s) written into " + out + "; the scan stopped at sheet " +
                     std::to_string(sheet);
  if (backMissing) text += " (its front is page " + std::to_string(pages) + ", its back is missing)";
  text += ": put sheet " + std::to_string(sheet) + " and the sheets after it back in the feeder and scan them again";
  if (frontLast && !backMissing)
    text += " (the back of sheet " + std::to_string(sheet - 1) + " was not written: discarded as blank, or lost " +
            "with the fault; if it is not blank, scan sheet " + std::to_string(sheet - 1) + " again too)";
  return text;
}

// What to do when the feeder ran out of paper. The simulated scanner (its
// models are named SIMSCAN ...) keeps a feeder that a control command
// loaded as that command left it, over later scans, until it is reset.
std::string FeederEmptyAdvice(const TW_IDENTITY& source) {
  const std::string product(source.ProductName, strnlen(source.ProductName, sizeof source.ProductName));
  if (product.find("SIMSCAN") == std::string::npos)
    return "the feeder is empty: put the sheets in the feeder and scan again";
  const std::string control = plat::JoinPath(plat::StateFolder("simscanner"), "control.ini");
  return "the simulated scanner's feeder is empty; it stays so until it is filled again: write "
         "\"[Device0]\" and \"Commands=reset\" (or \"Commands=pages generated N\") as two lines into " +
         control + " (see the README's simulated scanner)";
}

// The pages already in the output folder: the number after the highest
// "page_NNNN.*" (and after the highest page of pages.tsv) and after the
// highest "scan_NNNN.tif", so that a scan never writes over an earlier batch
// nor numbers its pages as one did. A "page_NNNN.*.part" left by a run that
// died while writing is removed.
struct FolderNumbers {
  int nextPage = 1;
  int nextScan = 1;
};

// The number of a "<prefix>NNNN..." name, or 0.
int NumberOf(const std::string& file, const std::string& prefix) {
  if (file.rfind(prefix, 0) != 0) return 0;
  size_t end = prefix.size();
  while (end < file.size() && std::isdigit(static_cast<unsigned char>(file[end]))) ++end;
  if (end == prefix.size() || end - prefix.size() > 9 || end >= file.size() || file[end] != '.') return 0;
  return std::atoi(file.substr(prefix.size(), end - prefix.size()).c_str());
}

FolderNumbers ReadFolder(const std::string& folder, Context& ctx) {
  FolderNumbers n;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string file = entry.path().filename().string();
    const bool part = file.size() > 5 && file.compare(file.size() - 5, 5, ".part") == 0;
    if (part && NumberOf(file, "page_") > 0) {
      std::error_code removed;
      std::filesystem::remove(entry.path(), removed);
      if (!removed) ctx.Warn("removed " + entry.path().string() + ", a page cut short by an earlier run");
      continue;
    }
    if (part) continue;
    n.nextPage = std::max(n.nextPage, NumberOf(file, "page_") + 1);
    n.nextScan = std::max(n.nextScan, NumberOf(file, "scan_") + 1);
  }
  // The pages of a multi-page file have no file of their own: the table
  // beside the pages holds their numbers.
  std::ifstream table(std::filesystem::path(folder) / "pages.tsv");
  for (std::string line; std::getline(table, line);) {
    if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
    const long page = std::strtol(line.c_str(), nullptr, 10);
    if (page > 0 && page < 1000000000) n.nextPage = std::max(n.nextPage, static_cast<int>(page) + 1);
  }
  return n;
}

// What a batch of pages left behind.
struct Batch {
  std::string stopped;    // why it ended before the source's batch did
  bool failed = false;    // the source failed a page (not a cancel), or a page could not be written
  bool local = false;     // a file of this program could not be written
  TW_UINT16 condition = TWCC_SUCCESS;
  LastSheet lastSheet;    // of the last page the source delivered and this program kept
};

// True when the source drops blank pages (ICAP_AUTODISCARDBLANKPAGES other
// than TWBP_DISABLE).
bool BlankPagesDropped(TwainSession& session) {
  std::string text;
  TW_UINT16 type = 0;
  return GetCap(session, MSG_GETCURRENT, ICAP_AUTODISCARDBLANKPAGES, text, type) == TWRC_SUCCESS &&
         text != "TWBP_DISABLE" && text != "-2";
}

// Boxes of the source that nobody could see are held back and written to
// the terminal where the scan tells why it stopped, after the lines of the
// pages that were read before the fault.
std::mutex g_boxLock;
std::vector<std::string> g_boxes;

void HoldBox(const std::string& text) {
  std::lock_guard<std::mutex> lock(g_boxLock);
  g_boxes.push_back(text);
}

void WriteHeldBoxes(Context& ctx) {
  std::vector<std::string> boxes;
  {
    std::lock_guard<std::mutex> lock(g_boxLock);
    boxes.swap(g_boxes);
  }
  ctx.out << std::flush;
  for (const std::string& text : boxes) ctx.err << text;
  ctx.err << std::flush;
}

class HeldBoxes {
 public:
  HeldBoxes() { plat::SetMessageBoxTerminalSink(&HoldBox); }
  ~HeldBoxes() { plat::SetMessageBoxTerminalSink(nullptr); }
  HeldBoxes(const HeldBoxes&) = delete;
  HeldBoxes& operator=(const HeldBoxes&) = delete;
};

int CmdScan(Context& ctx, const std::string& name, ScanOptions opt) {
  std::error_code ec;
  std::filesystem::create_directories(opt.out, ec);
  if (!std::filesystem::is_directory(opt.out)) return ctx.Fail("cannot create the folder " + opt.out);
  FolderNumbers numbers = ReadFolder(opt.out, ctx);
  // The source's window needs someone to see it: a display, unless this
  // process already has windows of its own (a program that drives them).
  if (opt.ui && !plat::HasWidgetApplication()) {
    const char* qpa = std::getenv("QT_QPA_PLATFORM");
    const std::string platform = qpa != nullptr ? qpa : "";
    const bool invisible = platform.rfind("offscreen", 0) == 0 || platform.rfind("minimal", 0) == 0;
    if (invisible)
      return ctx.Fail("--ui needs a display (DISPLAY or WAYLAND_DISPLAY) to show the source's window, not "
                      "QT_QPA_PLATFORM=" + platform, kExitUsage);
    const std::string problem = plat::DisplayProblem();
    if (!problem.empty())
      return ctx.Fail("--ui needs a display (DISPLAY or WAYLAND_DISPLAY) to show the source's window: " + problem,
                      kExitUsage);
  }
  if (opt.ui && !plat::PrepareWidgetThread())
    return ctx.Fail("--ui needs a display (DISPLAY or WAYLAND_DISPLAY) to show the source's window", kExitUsage);

  TwainSession session;
  int code = kExitOk;
  if (!OpenNamed(session, name, ctx, code)) return code;
  HeldBoxes held;
  std::string error;
  if (opt.count > 0 && !SetOneValue(session, CAP_XFERCOUNT, TWTY_INT16, static_cast<TW_UINT32>(opt.count), error))
    return ctx.Fail(error);
  if (!SetOneValue(session, ICAP_XFERMECH, TWTY_UINT16, opt.mech, error)) return ctx.Fail(error);
  if (opt.mech == TWSX_FILE && opt.formatGiven &&
      !SetOneValue(session, ICAP_IMAGEFILEFORMAT, TWTY_UINT16, opt.fileFormat, error))
    return ctx.Fail(error);
  // The program shows its own progress: the source is asked for none (a
  // source without progress indicators keeps its way; --set may ask again).
  // With its window the source shows its own.
  if (!opt.ui) {
    std::string ignored;
    SetOneValue(session, CAP_INDICATORS, TWTY_BOOL, 0, ignored);
  }
  for (const auto& [id, value] : opt.sets) {
    std::string shown;
    code = SetFromText(session, id, value, shown, error);
    if (code != kExitOk) return ctx.Fail(error, code);
    if (!opt.quiet) ctx.out << CapName(id) << " = " << shown << "\n";
  }
  // A file transfer writes what DAT_SETUPFILEXFER names: --format, else the
  // format the source holds (a --set of ICAP_IMAGEFILEFORMAT); where the two
  // disagree the user is told which one the pages are written in.
  if (opt.mech == TWSX_FILE) {
    std::string text;
    TW_UINT16 type = 0;
    TW_INT32 held = -1;
    if (GetCap(session, MSG_GETCURRENT, ICAP_IMAGEFILEFORMAT, text, type) == TWRC_SUCCESS)
      ParseValueName(ICAP_IMAGEFILEFORMAT, text, held);
    if (!opt.formatGiven && held >= 0) {
      opt.fileFormat = static_cast<TW_UINT16>(held);
    } else if (held >= 0 && held != opt.fileFormat) {
      ctx.Warn("--format asks for " + ValueName(ICAP_IMAGEFILEFORMAT, opt.fileFormat) + " but ICAP_IMAGEFILEFORMAT is " +
               text + " (--set): the pages are written as --format says");
    }
    if (opt.fileFormat != TWFF_BMP && opt.fileFormat != TWFF_TIFF && opt.fileFormat != TWFF_JFIF &&
        opt.fileFormat != TWFF_TIFFMULTI)
      return ctx.Fail("the file format " + ValueName(ICAP_IMAGEFILEFORMAT, opt.fileFormat) +
                      " is none that this program names its pages after (bmp, tiff, tiff-multi, jpeg)");
  }
  // What the pages will be: both sides of each sheet, the flavour of 1-bit rows.
  PageFormat format;
  {
    std::string text;
    TW_UINT16 type = 0;
    if (GetCap(session, MSG_GETCURRENT, CAP_DUPLEXENABLED, text, type) == TWRC_SUCCESS && text == "TRUE")
      format.sides = 2;
    if (GetCap(session, MSG_GETCURRENT, ICAP_PIXELFLAVOR, text, type) == TWRC_SUCCESS && text == "TWPF_VANILLA")
      format.pixelFlavor = TWPF_VANILLA;
    TW_INT32 discard = TWBP_DISABLE;
    if (GetCap(session, MSG_GETCURRENT, ICAP_AUTODISCARDBLANKPAGES, text, type) == TWRC_SUCCESS &&
        ParseValueName(ICAP_AUTODISCARDBLANKPAGES, text, discard))
      format.discardsBlank = discard != TWBP_DISABLE;
  }
  // The source passes over the blank pages it drops, and the batch then
  // ends without them.
  const bool dropsBlank = BlankPagesDropped(session);
  const std::vector<TW_UINT16> infoIds = SupportedExtImageInfo(session);
  PipelineLog pipelineLog;
  pipelineLog.Mark();

  TW_USERINTERFACE ui{};
  ui.ShowUI = opt.ui ? 1 : 0;
  ui.ModalUI = 0;
  session.SetDispatchWindowEvents(opt.ui);
  TW_UINT16 rc = session.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
  if (rc != TWRC_SUCCESS && rc != TWRC_CHECKSTATUS) {
    WriteHeldBoxes(ctx);
    return ctx.Fail(session.SourceFailure("MSG_ENABLEDS", rc));
  }
  session.SetEnabled(true);

  int pages = 0;          // pages written
  bool anyFailed = false; // a batch failed (with the window, later batches may follow)
  Batch last;             // the last batch
  int batchStart = 0;     // pages written before the last batch
  bool stopTold = false;  // why the last batch stopped was told already (with the window)
  MemoryBlocks blocks;

  // One batch: every page the source has ready, from MSG_XFERREADY to its
  // last MSG_ENDXFER.
  auto runBatch = [&]() {
    Batch batch;
    int transferred = 0;  // pages of this batch the source handed over
    bool compressionTold = false, formatTold = false;
    PageWrites writing;  // the pages transferred and not yet told of
    std::vector<std::pair<int, std::string>> tablePages;
    std::vector<PageInfo> tableInfos;
    std::string multiPath;  // the batch's multi-page file
    if (opt.mech == TWSX_FILE && opt.fileFormat == TWFF_TIFFMULTI) {
      char file[32];
      std::snprintf(file, sizeof file, "scan_%04d.tif", numbers.nextScan++);
      multiPath = (std::filesystem::path(opt.out) / file).string();
    }
    // Tells of the pages whose files are on disk, in order: every one with
    // `all`, else those done and as many more as keep the pages finishing
    // within kPagesFinishingScanCommand. False when a page could not be
    // written: the pages after it are then dropped.
    auto written = [&](bool all) {
      while (writing.size() != 0) {
        const bool wait = all || writing.size() >= static_cast<size_t>(kPagesFinishingScanCommand);
        std::string line, writeError;
        if (writing.TakeOldest(wait, line, writeError)) {
          ++pages;
          ctx.out << line << std::flush;
          continue;
        }
        if (writeError.empty()) break;  // not done yet
        // The table keeps the pages up to the failed one, as it did when
        // one page was written at a time.
        const size_t kept = tablePages.size() - writing.size();
        tablePages.resize(kept);
        tableInfos.resize(kept);
        if (!batch.stopped.empty()) ctx.Warn(batch.stopped);
        batch.stopped = writeError;
        batch.failed = batch.local = true;
        writing.DropAll();
        return false;
      }
      return true;
    };
    for (;;) {
      const int number = numbers.nextPage;
      char file[32];
      std::snprintf(file, sizeof file, "page_%04d", number);
      const std::string base = (std::filesystem::path(opt.out) / file).string();
      // The next pages', up to the last one asked for.
      std::vector<std::string> nextBases;
      for (int k = 1; k <= kFilesAheadScanCommand && (opt.count <= 0 || transferred + k < opt.count); ++k) {
        std::snprintf(file, sizeof file, "page_%04d", number + k);
        nextBases.push_back((std::filesystem::path(opt.out) / file).string());
      }
      std::string path;
      bool ok = false;
      const int page = transferred + 1;
      std::function<void(int)> progress;
      if (opt.progress)
        progress = [&ctx, page](int percent) { ctx.err << "\rpage " << page << ": " << percent << "%" << std::flush; };
      std::function<bool(std::string&)> write;  // the page's write still to be done
      if (opt.mech == TWSX_MEMORY) {
        MemoryPage memoryPage;
        ok = TransferMemory(session, base, nextBases, format, blocks, memoryPage, rc, error, progress);
        if (opt.progress) ctx.err << "\r" << std::flush;
        path = memoryPage.path;
        write = std::move(memoryPage.write);
        if (ok && memoryPage.raw)
          ctx.Warn("page " + std::to_string(page) + " came in " + CompressionName(memoryPage.compression) +
                   ", which no file format of this program holds: written as it came");
        if (ok && opt.compression >= 0 && memoryPage.compression != opt.compression && !compressionTold) {
          ctx.Warn("--compression asked for " + CompressionName(static_cast<TW_UINT16>(opt.compression)) +
                   ", but the source sent page " + std::to_string(page) + " in " +
                   CompressionName(memoryPage.compression) + ": written as " + path);
          compressionTold = true;
        }
      } else if (opt.mech == TWSX_FILE) {
        ok = TransferFile(session, base, opt.fileFormat, multiPath, path, rc, error);
        if (ok && multiPath.empty() && path != base + ExtensionOfFormat(opt.fileFormat) && !formatTold) {
          ctx.Warn("--format asked for " + FormatName(ExtensionOfFormat(opt.fileFormat)) +
                   ", but the source wrote page " + std::to_string(page) + " as " +
                   FormatName(std::filesystem::path(path).extension().string()) + ": named " + path);
          formatTold = true;
        }
      } else {
        path = base + ".bmp";
        ok = TransferNative(session, path, rc, error);
      }
      const bool refused = !ok && (rc == TWRC_CANCEL || rc == TWRC_FAILURE);
      if (!ok && !refused) {
        // Not the source's answer to a page but a local failure (a file).
        TW_PENDINGXFERS pending{};
        session.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
        batch.stopped = error;
        batch.failed = batch.local = true;
        break;
      }
      std::string refusal;
      if (refused) {
        // The source cancelled or failed the page (`error` names the call):
        // the pages before it stand, and the run reports why it ended.
        batch.condition = session.SourceConditionCode();
        refusal = "page " + std::to_string(page) + " failed (" + error + "): " + ReturnCodeName(rc) + ", " +
                  ConditionCodeName(batch.condition) + " (" + std::to_string(batch.condition) + ")";
        batch.failed = rc == TWRC_FAILURE;
      }
      // What the source tells of the page, asked while it is still the
      // page in transfer.
      PageInfo info;
      if (ok && !infoIds.empty()) {
        std::string infoError;
        if (!ReadPageInfo(session, infoIds, info, infoError)) ctx.Warn("page " + std::to_string(page) + ": " + infoError);
      }
      if (ok && DeskewFailed(session))
        ctx.Warn("page " + std::to_string(number) +
                 ": the source found no document edges on it to straighten and crop it by (TWEI_DESKEWSTATUS "
                 "TWDSK_FAIL): it is the page as scanned, uncropped");
      TW_PENDINGXFERS pending{};
      const TW_UINT16 end = session.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
      // A cancel without an error after which nothing is pending is the
      // source ending its batch (every page left was discarded, as blank
      // pages are): the batch ends as it does after the last page.
      if (refused && rc == TWRC_CANCEL && batch.condition == TWCC_SUCCESS && end == TWRC_SUCCESS &&
          pending.Count == 0)
        break;
      if (refused) batch.stopped = refusal;
      if (ok) {
        ++transferred;
        ++numbers.nextPage;
        const std::string codes = CodesOnPage(info);
        std::string line = "page " + std::to_string(number) + ": " + path;
        if (!multiPath.empty()) line += " (page " + std::to_string(transferred) + " of it)";
        if (!codes.empty()) line += "  " + codes;
        // The pages before are told of as they reach the disk, in order; a
        // page that could not be written ends the batch.
        if (!written(false)) {
          if (pending.Count != 0) session.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
          break;
        }
        tablePages.emplace_back(number, path);
        tableInfos.push_back(std::move(info));
        const bool writtenAlready = !write;
        writing.Add(std::move(write), path, line + "\n");
        if (writtenAlready && !written(false)) {
          if (pending.Count != 0) session.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
          break;
        }
      }
      if (end != TWRC_SUCCESS) {
        if (batch.stopped.empty()) batch.stopped = session.SourceFailure("MSG_ENDXFER", end);
        batch.failed = true;
        break;
      }
      if (pending.Count == 0) break;
      if (batch.failed || (opt.count > 0 && transferred >= opt.count)) {
        session.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
        break;
      }
    }
    blocks.ahead.Drop();
    written(true);
    if (!tableInfos.empty()) batch.lastSheet = SheetOfPage(tableInfos.back());
    if (!infoIds.empty()) {
      std::string tableError;
      if (!AppendPagesTable(opt.out, infoIds, tablePages, tableInfos, tableError)) ctx.Warn(tableError);
    }
    return batch;
  };

  // Without the window the source starts at once; with it the user starts
  // each batch and ends with Close (or OK when the window only sets).
  for (bool first = true;; first = false) {
    TW_UINT16 msg = MSG_NULL;
    if (!session.WaitMessage(msg, opt.ui ? -1 : opt.timeoutSeconds * 1000)) {
      WriteHeldBoxes(ctx);
      return ctx.Fail("the source sent no MSG_XFERREADY within " + std::to_string(opt.timeoutSeconds) + " s");
    }
    if (msg != MSG_XFERREADY) {
      if (!opt.ui && first) {
        WriteHeldBoxes(ctx);
        return ctx.Fail("the source asked to be closed before any page");
      }
      break;
    }
    batchStart = pages;
    last = runBatch();
    stopTold = false;
    anyFailed = anyFailed || last.failed;
    if (!opt.ui) break;
    if (!last.stopped.empty()) {
      WriteHeldBoxes(ctx);
      ctx.Warn(last.stopped);
      stopTold = true;
      if (last.local) break;
      // The window stays for the next batch, or the source asks to be
      // closed after the fault: the run then ends with this batch's advice,
      // as a scan without the window does.
    }
  }
  session.SetDispatchWindowEvents(false);
  rc = session.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
  if (rc == TWRC_SUCCESS) session.SetEnabled(false);
  WriteHeldBoxes(ctx);
  // What the pipeline could not do and left the pages without (a model or
  // dictionary it refused), once each, whether the scan ended well or not.
  {
    const std::vector<std::string> notes = pipelineLog.NewNotes(3);
    for (const std::string& note : notes) ctx.Warn("the image pipeline: " + note);
    if (!notes.empty()) ctx.Warn("(the image pipeline's log: " + pipelineLog.Path() + ")");
  }
  if (last.stopped.empty()) {
    ctx.out << "scanned " << pages << " page(s) into " << opt.out;
    // With the discard on, a batch that delivered nothing and reported
    // nothing had only blank pages.
    if (pages == 0 && dropsBlank)
      ctx.out << ": every page the source read was blank and dropped (ICAP_AUTODISCARDBLANKPAGES)";
    ctx.out << "\n";
    return anyFailed ? kExitFailed : kExitOk;
  }
  ctx.out << std::flush;
  if (!stopTold) ctx.Warn(last.stopped);
  // The driver's bare error number: the pipeline's log says what it could not do.
  if (last.condition == TWCC_BUMMER) {
    const std::vector<std::string> causes = pipelineLog.NewCauses(3);
    for (const std::string& cause : causes) ctx.Warn("the image pipeline could not do what the settings ask: " + cause);
    if (!causes.empty()) ctx.Warn("(the image pipeline's log: " + pipelineLog.Path() + ")");
  }
  if (last.condition == TWCC_NOMEDIA) ctx.Warn(FeederEmptyAdvice(session.Source()));
  if (last.failed) return ctx.Fail(StoppedAt(pages - batchStart, format, last.lastSheet, opt.out));
  return ctx.Fail(std::to_string(pages) + " page(s) written into " + opt.out);
}

}  // namespace

int Scan(Context& ctx, const std::vector<std::string>& args) {
  if (args.size() < 2) return ctx.Fail("missing <source>; see --help", kExitUsage);
  if (!args[1].empty() && args[1][0] == '-')
    return ctx.Fail("missing <source>: the source comes before the options (scan <source> [options]); see --help",
                    kExitUsage);
  ScanOptions opt;
  bool quiet = false;
  int compressionSet = -1;  // the entry of opt.sets that --compression made
  static const char* const kTakeValue[] = {"--out",   "--count",       "--timeout", "--set",   "--duplex", "--dpi",
                                           "--pixel", "--paper", "--compression", "--format", "--xfer"};
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (!hasValue && std::find(std::begin(kTakeValue), std::end(kTakeValue), a) != std::end(kTakeValue))
      return ctx.Fail(a + " needs a value; see --help", kExitUsage);
    if (a == "--ui") {
      opt.ui = true;
    } else if (a == "--out" && hasValue) {
      opt.out = args[++i];
    } else if (a == "--count" && hasValue) {
      if (!ParseInt(args[++i], 1, 32767, opt.count)) return ctx.Fail("bad --count " + args[i], kExitUsage);
    } else if (a == "--timeout" && hasValue) {
      if (!ParseInt(args[++i], 1, 86400, opt.timeoutSeconds)) return ctx.Fail("bad --timeout " + args[i], kExitUsage);
    } else if (a == "--set" && hasValue) {
      const std::string& pair = args[++i];
      const size_t eq = pair.find('=');
      if (eq == std::string::npos) return ctx.Fail("bad --set " + pair + " (CAP=value)", kExitUsage);
      TW_UINT16 id = 0;
      std::string error;
      if (!ParseCapArgument(pair.substr(0, eq), id, error)) return ctx.Fail("--set " + pair + ": " + error, kExitUsage);
      opt.sets.emplace_back(id, pair.substr(eq + 1));
    } else if (a == "--duplex" && hasValue) {
      const std::string& v = args[++i];
      if (v != "on" && v != "off") return ctx.Fail("bad --duplex " + v + " (on or off)", kExitUsage);
      opt.sets.emplace_back(CAP_DUPLEXENABLED, v == "on" ? "TRUE" : "FALSE");
    } else if (a == "--dpi" && hasValue) {
      int dpi = 0;
      if (!ParseInt(args[++i], 50, 1200, dpi)) return ctx.Fail("bad --dpi " + args[i] + " (50 to 1200)", kExitUsage);
      opt.sets.emplace_back(ICAP_XRESOLUTION, std::to_string(dpi));
      opt.sets.emplace_back(ICAP_YRESOLUTION, std::to_string(dpi));
    } else if (a == "--quiet") {
      quiet = true;
    } else if ((a == "--pixel" || a == "--paper" || a == "--compression" || a == "--format") && hasValue) {
      static const std::map<std::string, std::map<std::string, TW_UINT16>> kChoices = {
          {"--pixel", {{"bw", TWPT_BW}, {"gray", TWPT_GRAY}, {"rgb", TWPT_RGB}}},
          {"--paper", {{"none", TWSS_NONE}, {"a4", TWSS_A4}, {"letter", TWSS_USLETTER}, {"legal", TWSS_USLEGAL},
                       {"a5", TWSS_A5}, {"b5", TWSS_B5LETTER}}},
          {"--compression", {{"none", TWCP_NONE}, {"group4", TWCP_GROUP4}, {"jpeg", TWCP_JPEG}}},
          {"--format", {{"bmp", TWFF_BMP}, {"tiff", TWFF_TIFF}, {"tiff-multi", TWFF_TIFFMULTI}, {"jpeg", TWFF_JFIF}}},
      };
      const auto& choices = kChoices.at(a);
      const std::string& v = args[++i];
      const auto found = choices.find(v);
      if (found == choices.end()) {
        std::string names;
        for (const auto& c : choices) names += (names.empty() ? "" : ", ") + c.first;
        return ctx.Fail("bad " + a + " " + v + " (" + names + ")", kExitUsage);
      }
      if (a == "--format") {
        opt.fileFormat = found->second;
        opt.formatGiven = true;
      } else {
        const TW_UINT16 cap = a == "--pixel" ? ICAP_PIXELTYPE : a == "--paper" ? ICAP_SUPPORTEDSIZES : ICAP_COMPRESSION;
        if (a == "--compression") {
          opt.compression = found->second;
          compressionSet = static_cast<int>(opt.sets.size());
        }
        opt.sets.emplace_back(cap, std::to_string(found->second));
      }
    } else if (a == "--xfer" && hasValue) {
      const std::string& m = args[++i];
      if (m == "native") {
        opt.mech = TWSX_NATIVE;
      } else if (m == "memory") {
        opt.mech = TWSX_MEMORY;
      } else if (m == "file") {
        opt.mech = TWSX_FILE;
      } else {
        return ctx.Fail("bad --xfer " + m + " (native, memory or file)", kExitUsage);
      }
    } else {
      return ctx.Fail("unknown option " + a, kExitUsage);
    }
  }
  // Options the chosen transfer has no use for are named, not silently dropped.
  if (opt.formatGiven && opt.mech != TWSX_FILE) {
    ctx.Warn("--format is the file format of a file transfer (--xfer file): ignored");
    opt.formatGiven = false;
  }
  if (opt.compression > 0 && opt.mech == TWSX_NATIVE) {
    ctx.Warn("--compression is for memory and file transfers: a native transfer hands each page over as a bitmap; "
             "ICAP_COMPRESSION is left as it is");
    opt.sets.erase(opt.sets.begin() + compressionSet);
    opt.compression = -1;
  }
  opt.quiet = quiet;
  opt.progress = !quiet && &ctx.err == &std::cerr && isatty(STDERR_FILENO) != 0;
  return CmdScan(ctx, args[1], opt);
}

}  // namespace twainapp
