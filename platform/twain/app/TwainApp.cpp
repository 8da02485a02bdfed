#include "platform/twain/app/TwainApp.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <utility>

#include <unistd.h>

#include "platform/twain/Twain.h"
#include "platform/twain/app/BmpWriter.h"
#include "platform/twain/app/CapNames.h"
#include "platform/twain/app/Containers.h"
#include "platform/twain/app/TwainSession.h"

namespace twainapp {
namespace {

constexpr char kHelp[] =
    "usage: twainapp <command> [arguments]\n"
    "Drives a TWAIN data source through the data source manager TWAIN_32.\n"
    "\n"
    "commands:\n"
    "  list                          the sources the manager finds, with their identity\n"
    "  identity <source>             the full identity of one source\n"
    "  caps <source>                 the source's capabilities and their current values\n"
    "  get <source> <CAP>            one capability (MSG_GET)\n"
    "  set <source> <CAP> <value>    sets a capability as a one-value container\n"
    "  scan <source> [options]       scans without the source's window and writes the\n"
    "                                pages into a folder (page_0001.bmp, ...)\n"
    "\n"
    "scan options (all capabilities are set before the scan starts):\n"
    "  --out DIR                     the folder for the pages (default: .)\n"
    "  --count N                     at most N pages (CAP_XFERCOUNT)\n"
    "  --xfer native|memory|file     the transfer mechanism (default: native)\n"
    "  --duplex on|off               both sides of each sheet (CAP_DUPLEXENABLED)\n"
    "  --pixel bw|gray|rgb           the pixel type (ICAP_PIXELTYPE)\n"
    "  --dpi N                       the resolution in both directions\n"
    "  --paper a4|letter|legal|a5|b5|none\n"
    "                                the paper size (ICAP_SUPPORTEDSIZES)\n"
    "  --compression none|group4|jpeg\n"
    "                                ICAP_COMPRESSION; a compressed memory transfer is\n"
    "                                written as it arrives (.jpg for JPEG, .g4 for raw\n"
    "                                Group 4 rows)\n"
    "  --format bmp|tiff|jpeg        the file format of a file transfer\n"
    "                                (ICAP_IMAGEFILEFORMAT; .bmp, .tif, .jpg)\n"
    "  --set CAP=value               any other capability as a one-value container;\n"
    "                                repeatable, applied in the order given\n"
    "  --timeout SECONDS             how long to wait for the first page (default 60)\n"
    "  --quiet                       no progress line on the terminal\n"
    "  --help                        this text\n"
    "\n"
    "<source> is a product name, a source Id from 'list', or a unique part of a name.\n"
    "<CAP> is a capability name (ICAP_XRESOLUTION) or number (0x1118).\n"
    "Exit codes: 0 success, 1 a TWAIN or file operation failed, 2 bad command line.\n";

// One command's context: the streams and the error line.
struct Context {
  std::ostream& out;
  std::ostream& err;
  std::string command;

  int Fail(const std::string& message, int code = kExitFailed) {
    err << "twainapp: " << (command.empty() ? "" : command + ": ") << message << "\n";
    return code;
  }
};

std::string Str(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

std::string Hex32(TW_UINT32 v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

// Opens the manager and the named source.
bool OpenNamed(TwainSession& session, const std::string& name, Context& ctx, int& code) {
  std::string error;
  TW_IDENTITY id{};
  if (!session.OpenManager(error) || !session.FindSource(name, id, error) || !session.OpenSource(id, error)) {
    code = ctx.Fail(error);
    return false;
  }
  return true;
}

// MSG_GET-style capability call. On success `text` holds the container as
// text and `itemType` its item type; the container is freed.
TW_UINT16 GetCap(TwainSession& session, TW_UINT16 msg, TW_UINT16 capId, std::string& text, TW_UINT16& itemType) {
  TW_CAPABILITY cap{};
  cap.Cap = capId;
  cap.ConType = TWON_DONTCARE16;
  const TW_UINT16 rc = session.Call(DG_CONTROL, DAT_CAPABILITY, msg, &cap);
  if (rc != TWRC_SUCCESS) return rc;
  const TW_ENTRYPOINT& mem = session.Memory();
  const void* p = cap.hContainer != nullptr ? mem.DSM_MemLock(cap.hContainer) : nullptr;
  if (p == nullptr) {
    text = "(no container)";
    itemType = 0;
    return rc;
  }
  // The manager's handles do not tell their size; a container is at most
  // its header plus its items, so read no more than that.
  size_t size = sizeof(TW_RANGE);
  std::memcpy(&itemType, p, sizeof itemType);
  const size_t item = TwainItemSize(itemType);
  if (cap.ConType == TWON_ENUMERATION || cap.ConType == TWON_ARRAY) {
    TW_UINT32 n = 0;
    std::memcpy(&n, static_cast<const char*>(p) + sizeof(TW_UINT16), sizeof n);
    const size_t head = cap.ConType == TWON_ARRAY ? offsetof(TW_ARRAY, ItemList) : offsetof(TW_ENUMERATION, ItemList);
    size = head + static_cast<size_t>(n) * item;
  } else if (cap.ConType == TWON_ONEVALUE) {
    size = offsetof(TW_ONEVALUE, Item) + std::max<size_t>(item, sizeof(TW_UINT32));
  }
  text = FormatContainer(cap.ConType, p, size);
  mem.DSM_MemUnlock(cap.hContainer);
  mem.DSM_MemFree(cap.hContainer);
  return rc;
}

int CmdList(Context& ctx) {
  TwainSession session;
  std::string error;
  if (!session.OpenManager(error)) return ctx.Fail(error);
  for (const TW_IDENTITY& s : session.Sources()) {
    ctx.out << s.Id << "\t" << Str(s.ProductName, sizeof s.ProductName) << "\t"
            << Str(s.Manufacturer, sizeof s.Manufacturer) << "\t" << Str(s.ProductFamily, sizeof s.ProductFamily)
            << "\t" << s.Version.MajorNum << "." << s.Version.MinorNum << "\tTWAIN " << s.ProtocolMajor << "."
            << s.ProtocolMinor << "\n";
  }
  return kExitOk;
}

int CmdIdentity(Context& ctx, const std::string& name) {
  TwainSession session;
  std::string error;
  TW_IDENTITY s{};
  if (!session.OpenManager(error) || !session.FindSource(name, s, error)) return ctx.Fail(error);
  ctx.out << "Id: " << s.Id << "\n"
          << "ProductName: " << Str(s.ProductName, sizeof s.ProductName) << "\n"
          << "ProductFamily: " << Str(s.ProductFamily, sizeof s.ProductFamily) << "\n"
          << "Manufacturer: " << Str(s.Manufacturer, sizeof s.Manufacturer) << "\n"
          << "Version: " << s.Version.MajorNum << "." << s.Version.MinorNum << " "
          << Str(s.Version.Info, sizeof s.Version.Info) << "\n"
          << "Language: " << s.Version.Language << "\n"
          << "Country: " << s.Version.Country << "\n"
          << "Protocol: " << s.ProtocolMajor << "." << s.ProtocolMinor << "\n"
          << "SupportedGroups: " << Hex32(s.SupportedGroups) << "\n";
  return kExitOk;
}

int CmdCaps(Context& ctx, const std::string& name) {
  TwainSession session;
  int code = kExitOk;
  if (!OpenNamed(session, name, ctx, code)) return code;
  TW_CAPABILITY cap{};
  cap.Cap = CAP_SUPPORTEDCAPS;
  cap.ConType = TWON_DONTCARE16;
  TW_UINT16 rc = session.Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap);
  if (rc != TWRC_SUCCESS) return ctx.Fail(session.SourceFailure("CAP_SUPPORTEDCAPS", rc));
  std::vector<TW_UINT16> ids;
  const TW_ENTRYPOINT& mem = session.Memory();
  if (const void* p = cap.hContainer ? mem.DSM_MemLock(cap.hContainer) : nullptr) {
    TW_ARRAY head;
    std::memcpy(&head, p, offsetof(TW_ARRAY, ItemList));
    if (cap.ConType == TWON_ARRAY && (head.ItemType == TWTY_UINT16 || head.ItemType == TWTY_INT16)) {
      ids.resize(head.NumItems);
      std::memcpy(ids.data(), static_cast<const char*>(p) + offsetof(TW_ARRAY, ItemList),
                  ids.size() * sizeof(TW_UINT16));
    }
    mem.DSM_MemUnlock(cap.hContainer);
  }
  if (cap.hContainer != nullptr) mem.DSM_MemFree(cap.hContainer);
  for (TW_UINT16 id : ids) {
    std::string text;
    TW_UINT16 type = 0;
    rc = GetCap(session, MSG_GETCURRENT, id, text, type);
    if (rc != TWRC_SUCCESS) text = "(" + ConditionCodeName(session.SourceConditionCode()) + ")";
    char num[8];
    std::snprintf(num, sizeof num, "0x%04X", id);
    ctx.out << CapName(id) << " (" << num << "): " << text << "\n";
  }
  return kExitOk;
}

int CmdGet(Context& ctx, const std::string& name, const std::string& capText) {
  TW_UINT16 id = 0;
  if (!ParseCap(capText, id)) return ctx.Fail("unknown capability \"" + capText + "\"", kExitUsage);
  TwainSession session;
  int code = kExitOk;
  if (!OpenNamed(session, name, ctx, code)) return code;
  std::string text;
  TW_UINT16 type = 0;
  const TW_UINT16 rc = GetCap(session, MSG_GET, id, text, type);
  if (rc != TWRC_SUCCESS) return ctx.Fail(session.SourceFailure(CapName(id), rc));
  ctx.out << CapName(id) << ": " << text << "\n";
  return kExitOk;
}

// Sets capability `id` from text as a one-value container; the item type
// comes from the source's current value. On success `shown` is the value the
// source then holds. Returns kExitOk, or an exit code with `error` set.
int SetFromText(TwainSession& session, TW_UINT16 id, const std::string& value, std::string& shown,
                std::string& error) {
  std::string text;
  TW_UINT16 type = 0;
  TW_UINT16 rc = GetCap(session, MSG_GETCURRENT, id, text, type);
  if (rc != TWRC_SUCCESS) {
    error = session.SourceFailure(CapName(id), rc);
    return kExitFailed;
  }
  std::vector<unsigned char> item;
  if (!ParseItem(type, value, item)) {
    error = "\"" + value + "\" is not a value of type " + ItemTypeName(type) + " for " + CapName(id);
    return kExitUsage;
  }

  const TW_ENTRYPOINT& mem = session.Memory();
  const size_t size = offsetof(TW_ONEVALUE, Item) + std::max(item.size(), sizeof(TW_UINT32));
  TW_CAPABILITY cap{};
  cap.Cap = id;
  cap.ConType = TWON_ONEVALUE;
  cap.hContainer = mem.DSM_MemAllocate(static_cast<TW_UINT32>(size));
  auto* p = cap.hContainer != nullptr ? static_cast<unsigned char*>(mem.DSM_MemLock(cap.hContainer)) : nullptr;
  if (p == nullptr) {
    if (cap.hContainer != nullptr) mem.DSM_MemFree(cap.hContainer);
    error = "out of memory";
    return kExitFailed;
  }
  std::memcpy(p, &type, sizeof type);
  std::memcpy(p + offsetof(TW_ONEVALUE, Item), item.data(), item.size());
  mem.DSM_MemUnlock(cap.hContainer);
  rc = session.Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
  mem.DSM_MemFree(cap.hContainer);
  if (rc != TWRC_SUCCESS && rc != TWRC_CHECKSTATUS) {
    error = session.SourceFailure(CapName(id), rc);
    return kExitFailed;
  }
  if (GetCap(session, MSG_GETCURRENT, id, text, type) != TWRC_SUCCESS) text = "?";
  shown = text + (rc == TWRC_CHECKSTATUS ? " (the source chose a nearby value)" : "");
  return kExitOk;
}

int CmdSet(Context& ctx, const std::string& name, const std::string& capText, const std::string& value) {
  TW_UINT16 id = 0;
  if (!ParseCap(capText, id)) return ctx.Fail("unknown capability \"" + capText + "\"", kExitUsage);
  TwainSession session;
  int code = kExitOk;
  if (!OpenNamed(session, name, ctx, code)) return code;
  std::string shown, error;
  code = SetFromText(session, id, value, shown, error);
  if (code != kExitOk) return ctx.Fail(error, code);
  ctx.out << CapName(id) << " = " << shown << "\n";
  return kExitOk;
}

// Sets a one-value capability whose item fits 32 bits. The source's own
// failure text on error.
bool SetOneValue(TwainSession& session, TW_UINT16 id, TW_UINT16 type, TW_UINT32 value, std::string& error) {
  const TW_ENTRYPOINT& mem = session.Memory();
  TW_CAPABILITY cap{};
  cap.Cap = id;
  cap.ConType = TWON_ONEVALUE;
  cap.hContainer = mem.DSM_MemAllocate(sizeof(TW_ONEVALUE));
  auto* one = cap.hContainer != nullptr ? static_cast<TW_ONEVALUE*>(mem.DSM_MemLock(cap.hContainer)) : nullptr;
  if (one == nullptr) {
    if (cap.hContainer != nullptr) mem.DSM_MemFree(cap.hContainer);
    error = "out of memory";
    return false;
  }
  one->ItemType = type;
  one->Item = value;
  mem.DSM_MemUnlock(cap.hContainer);
  const TW_UINT16 rc = session.Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
  mem.DSM_MemFree(cap.hContainer);
  if (rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS) return true;
  error = session.SourceFailure("setting " + CapName(id), rc);
  return false;
}

struct ScanOptions {
  std::string out = ".";
  int count = -1;
  TW_UINT16 mech = TWSX_NATIVE;
  int timeoutSeconds = 60;
  TW_UINT16 fileFormat = TWFF_BMP;  // of a file transfer
  bool progress = false;            // a progress line on the error stream
  // Capabilities set before the scan, in the order given.
  std::vector<std::pair<TW_UINT16, std::string>> sets;
};

// The file name extension of a page.
std::string PageExtension(const ScanOptions& opt, TW_UINT16 compression) {
  if (opt.mech == TWSX_FILE) return opt.fileFormat == TWFF_TIFF ? ".tif" : opt.fileFormat == TWFF_JFIF ? ".jpg" : ".bmp";
  if (opt.mech == TWSX_MEMORY && compression == TWCP_JPEG) return ".jpg";
  if (opt.mech == TWSX_MEMORY && compression == TWCP_GROUP4) return ".g4";
  return ".bmp";
}

// One page by native transfer: the DIB the source hands over.
bool TransferNative(TwainSession& session, const std::string& path, TW_UINT16& rc, std::string& error) {
  TW_HANDLE dib = nullptr;
  rc = session.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib);
  if (rc != TWRC_XFERDONE) {
    if (rc != TWRC_CANCEL) error = session.SourceFailure("DAT_IMAGENATIVEXFER", rc);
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

// One page by memory transfer: strips into a buffer of ours, then a DIB.
bool TransferMemory(TwainSession& session, const std::string& path, TW_UINT16& rc, std::string& error,
                    const std::function<void(int)>& progress) {
  TW_IMAGEINFO info{};
  rc = session.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
  if (rc != TWRC_SUCCESS) {
    error = session.SourceFailure("DAT_IMAGEINFO", rc);
    return false;
  }
  TW_SETUPMEMXFER setup{};
  rc = session.Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup);
  if (rc != TWRC_SUCCESS) {
    error = session.SourceFailure("DAT_SETUPMEMXFER", rc);
    return false;
  }
  const TW_UINT32 bufSize = setup.Preferred != 0 ? setup.Preferred : std::max<TW_UINT32>(setup.MinBufSize, 65536);
  std::vector<unsigned char> buffer(bufSize);
  std::vector<unsigned char> image;
  size_t bytesPerRow = 0;
  TW_UINT32 rows = 0;
  bool compressed = false;
  for (;;) {
    TW_IMAGEMEMXFER mx{};
    mx.Compression = TWON_DONTCARE16;
    mx.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    mx.Memory.Length = bufSize;
    mx.Memory.TheMem = buffer.data();
    rc = session.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &mx);
    if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) {
      if (rc != TWRC_CANCEL) error = session.SourceFailure("DAT_IMAGEMEMXFER", rc);
      return false;
    }
    if (mx.Compression != TWCP_NONE && mx.BytesWritten <= bufSize) {
      // Compressed strips are kept as they come, one after the other.
      compressed = true;
      image.insert(image.end(), buffer.begin(), buffer.begin() + mx.BytesWritten);
    } else if (mx.BytesPerRow != 0 && mx.BytesWritten <= bufSize) {
      bytesPerRow = mx.BytesPerRow;
      const size_t at = static_cast<size_t>(mx.YOffset) * bytesPerRow;
      const size_t len = std::min<size_t>(mx.BytesWritten, static_cast<size_t>(mx.Rows) * bytesPerRow);
      if (at + len > image.size()) image.resize(at + len);
      std::memcpy(image.data() + at, buffer.data(), len);
    }
    rows += mx.Rows;
    if (progress && info.ImageLength > 0) progress(static_cast<int>(std::min<TW_UINT32>(100, rows * 100u / info.ImageLength)));
    if (rc == TWRC_XFERDONE) break;
  }
  if (compressed) {
    FILE* f = std::fopen(path.c_str(), "wb");
    const bool ok = f != nullptr && std::fwrite(image.data(), 1, image.size(), f) == image.size();
    if (f != nullptr && std::fclose(f) != 0) error = "cannot write " + path;
    if (!ok) error = "cannot write " + path;
    return ok && error.empty();
  }
  const TW_INT32 height = info.ImageLength > 0 ? info.ImageLength
                                               : static_cast<TW_INT32>(bytesPerRow ? image.size() / bytesPerRow : 0);
  const std::vector<unsigned char> dib =
      DibFromRows(info.ImageWidth, height, info.BitsPerPixel, TWPF_CHOCOLATE, image, bytesPerRow);
  if (dib.empty()) {
    error = "the transferred rows do not form an image this program can write";
    return false;
  }
  return WriteDibAsBmp(path, dib.data(), dib.size(), error);
}

// One page by file transfer: the source writes the BMP file itself.
bool TransferFile(TwainSession& session, const std::string& path, TW_UINT16 format, TW_UINT16& rc,
                  std::string& error) {
  TW_SETUPFILEXFER setup{};
  if (path.size() >= sizeof setup.FileName) {
    error = "the output path is too long for a file transfer";
    return false;
  }
  std::memcpy(setup.FileName, path.c_str(), path.size() + 1);
  setup.Format = format;
  rc = session.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup);
  if (rc != TWRC_SUCCESS) {
    error = session.SourceFailure("DAT_SETUPFILEXFER", rc);
    return false;
  }
  rc = session.Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
  if (rc != TWRC_XFERDONE) {
    if (rc != TWRC_CANCEL) error = session.SourceFailure("DAT_IMAGEFILEXFER", rc);
    return false;
  }
  return true;
}

int CmdScan(Context& ctx, const std::string& name, const ScanOptions& opt) {
  std::error_code ec;
  std::filesystem::create_directories(opt.out, ec);
  if (!std::filesystem::is_directory(opt.out)) return ctx.Fail("cannot create the folder " + opt.out);

  TwainSession session;
  int code = kExitOk;
  if (!OpenNamed(session, name, ctx, code)) return code;
  std::string error;
  if (opt.count > 0 && !SetOneValue(session, CAP_XFERCOUNT, TWTY_INT16, static_cast<TW_UINT32>(opt.count), error))
    return ctx.Fail(error);
  if (!SetOneValue(session, ICAP_XFERMECH, TWTY_UINT16, opt.mech, error)) return ctx.Fail(error);
  if (opt.mech == TWSX_FILE && !SetOneValue(session, ICAP_IMAGEFILEFORMAT, TWTY_UINT16, opt.fileFormat, error))
    return ctx.Fail(error);
  for (const auto& [id, value] : opt.sets) {
    std::string shown;
    code = SetFromText(session, id, value, shown, error);
    if (code != kExitOk) return ctx.Fail(error, code);
    ctx.out << CapName(id) << " = " << shown << "\n";
  }
  // The compression in force decides how a memory transfer is written.
  TW_UINT16 compression = TWCP_NONE;
  {
    std::string text;
    TW_UINT16 type = 0;
    if (GetCap(session, MSG_GETCURRENT, ICAP_COMPRESSION, text, type) == TWRC_SUCCESS)
      compression = static_cast<TW_UINT16>(std::strtoul(text.c_str(), nullptr, 10));
  }
  const std::string extension = PageExtension(opt, compression);

  TW_USERINTERFACE ui{};
  ui.ShowUI = 0;
  ui.ModalUI = 0;
  TW_UINT16 rc = session.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
  if (rc != TWRC_SUCCESS && rc != TWRC_CHECKSTATUS) return ctx.Fail(session.SourceFailure("MSG_ENABLEDS", rc));
  session.SetEnabled(true);

  TW_UINT16 msg = MSG_NULL;
  if (!session.WaitMessage(msg, opt.timeoutSeconds * 1000))
    return ctx.Fail("the source sent no MSG_XFERREADY within " + std::to_string(opt.timeoutSeconds) + " s");
  if (msg != MSG_XFERREADY) return ctx.Fail("the source asked to be closed before any page");

  int pages = 0;
  std::string cancelled;
  for (;;) {
    char file[32];
    std::snprintf(file, sizeof file, "page_%04d", pages + 1);
    const std::string path = (std::filesystem::path(opt.out) / (file + extension)).string();
    bool ok = false;
    const int page = pages + 1;
    std::function<void(int)> progress;
    if (opt.progress) progress = [&ctx, page](int percent) { ctx.err << "\rpage " << page << ": " << percent << "%" << std::flush; };
    if (opt.mech == TWSX_MEMORY) {
      ok = TransferMemory(session, path, rc, error, progress);
      if (opt.progress) ctx.err << "\r" << std::flush;
    } else if (opt.mech == TWSX_FILE) {
      ok = TransferFile(session, path, opt.fileFormat, rc, error);
    } else {
      ok = TransferNative(session, path, rc, error);
    }
    if (!ok && rc != TWRC_CANCEL) {
      TW_PENDINGXFERS pending{};
      session.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
      return ctx.Fail(error);
    }
    // A page the source cancelled (no paper, a stop) ends the scan short:
    // the pages before it stand, and the run reports why it ended.
    if (!ok && cancelled.empty()) cancelled = session.SourceFailure("page " + std::to_string(page), rc);
    TW_PENDINGXFERS pending{};
    rc = session.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    if (rc != TWRC_SUCCESS) return ctx.Fail(session.SourceFailure("MSG_ENDXFER", rc));
    if (ok) {
      ++pages;
      ctx.out << "page " << pages << ": " << path << "\n";
    }
    if (pending.Count == 0) break;
    if (opt.count > 0 && pages >= opt.count) {
      session.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
      break;
    }
  }
  rc = session.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
  if (rc != TWRC_SUCCESS) return ctx.Fail(session.SourceFailure("MSG_DISABLEDS", rc));
  session.SetEnabled(false);
  ctx.out << "scanned " << pages << " page(s) into " << opt.out << "\n";
  if (!cancelled.empty()) return ctx.Fail(cancelled);
  return kExitOk;
}

bool ParseInt(const std::string& text, int lo, int hi, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || end == nullptr || *end != '\0' || v < lo || v > hi) return false;
  out = static_cast<int>(v);
  return true;
}

int Scan(Context& ctx, const std::vector<std::string>& args) {
  if (args.size() < 2) return ctx.Fail("missing <source>; see --help", kExitUsage);
  ScanOptions opt;
  bool quiet = false;
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--out" && hasValue) {
      opt.out = args[++i];
    } else if (a == "--count" && hasValue) {
      if (!ParseInt(args[++i], 1, 32767, opt.count)) return ctx.Fail("bad --count " + args[i], kExitUsage);
    } else if (a == "--timeout" && hasValue) {
      if (!ParseInt(args[++i], 1, 86400, opt.timeoutSeconds)) return ctx.Fail("bad --timeout " + args[i], kExitUsage);
    } else if (a == "--set" && hasValue) {
      const std::string& pair = args[++i];
      const size_t eq = pair.find('=');
      TW_UINT16 id = 0;
      if (eq == std::string::npos || !ParseCap(pair.substr(0, eq), id))
        return ctx.Fail("bad --set " + pair + " (CAP=value)", kExitUsage);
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
          {"--format", {{"bmp", TWFF_BMP}, {"tiff", TWFF_TIFF}, {"jpeg", TWFF_JFIF}}},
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
      } else {
        const TW_UINT16 cap = a == "--pixel" ? ICAP_PIXELTYPE : a == "--paper" ? ICAP_SUPPORTEDSIZES : ICAP_COMPRESSION;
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
  opt.progress = !quiet && &ctx.err == &std::cerr && isatty(STDERR_FILENO) != 0;
  return CmdScan(ctx, args[1], opt);
}

}  // namespace

int RunTwainApp(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Context ctx{out, err, ""};
  if (args.empty()) return ctx.Fail("no command; see --help", kExitUsage);
  const std::string& cmd = args[0];
  if (cmd == "--help" || cmd == "-h" || cmd == "help") {
    out << kHelp;
    return kExitOk;
  }
  ctx.command = cmd;
  struct Command {
    size_t args;  // arguments after the command name
    std::function<int()> run;
  };
  const std::map<std::string, Command> commands = {
      {"list", {0, [&] { return CmdList(ctx); }}},
      {"identity", {1, [&] { return CmdIdentity(ctx, args[1]); }}},
      {"caps", {1, [&] { return CmdCaps(ctx, args[1]); }}},
      {"get", {2, [&] { return CmdGet(ctx, args[1], args[2]); }}},
      {"set", {3, [&] { return CmdSet(ctx, args[1], args[2], args[3]); }}},
  };
  if (cmd == "scan") return Scan(ctx, args);
  auto it = commands.find(cmd);
  if (it == commands.end()) {
    ctx.command.clear();
    return ctx.Fail("unknown command \"" + cmd + "\"; see --help", kExitUsage);
  }
  if (args.size() != it->second.args + 1) return ctx.Fail("wrong number of arguments; see --help", kExitUsage);
  return it->second.run();
}

}  // namespace twainapp
