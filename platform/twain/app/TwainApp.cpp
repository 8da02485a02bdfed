/*
 * Turns a command line into one TWAIN operation and prints its result as text. RunTwainApp picks
 * the command and hands over a Context, which carries the output streams and the command name that
 * prefixes failures. Each command defined here keeps its TwainSession on the stack, so the source
 * and the manager are closed on whichever path it returns. Capability values travel in containers:
 * GetCap turns one into text, SetFromText turns text into one and reads the outcome back, and
 * SetOneValue takes a number directly. Container memory comes from the manager's functions, so the
 * session must have opened the manager first.
 */
#include "platform/twain/app/TwainApp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <utility>

#include "platform/twain/Twain.h"
#include "platform/twain/app/CapNames.h"
#include "platform/twain/app/Commands.h"
#include "platform/twain/app/Containers.h"
#include "platform/twain/app/TwainSession.h"

namespace twainapp {
namespace {

// The exit codes in the last line repeat kExitOk, kExitFailed and kExitUsage by value, and the
// synopses repeat the argument counts of the table in RunTwainApp, so a change to either has to be
// made here as well.
constexpr char kHelp[] =
    "usage: twainapp <command> [arguments]\n"
    "Drives a TWAIN data source through the data source manager TWAIN_32.\n"
    "\n"
    "commands:\n"
    "  list                          the sources the manager finds, with their identity\n"
    "  identity <source>             the full identity of one source\n"
    "  caps <source>                 every capability of the source: its value, default\n"
    "                                and the values it allows, by name\n"
    "  get <source> <CAP>            one capability (MSG_GET)\n"
    "  set <source> <CAP> <value>    tries a value for one session: the source keeps\n"
    "                                what an application sets only until it is closed,\n"
    "                                so give settings to scan with --set\n"
    "  scan <source> [options]       scans and writes the pages into a folder\n"
    "                                (page_0001.bmp, ...), numbered after the pages\n"
    "                                already there, with what the source tells of each\n"
    "                                page (barcodes, patch codes, side, skew) in pages.tsv\n"
    "\n"
    "scan options (all capabilities are set before the scan starts):\n"
    "  --ui                          opens the source's settings window: each Scan in\n"
    "                                it writes its pages, Close ends the command\n"
    "  --out DIR                     the folder for the pages (default: .)\n"
    "  --count N                     at most N pages (CAP_XFERCOUNT)\n"
    "  --xfer native|memory|file     the transfer mechanism (default: native)\n"
    "  --duplex on|off               both sides of each sheet (CAP_DUPLEXENABLED)\n"
    "  --pixel bw|gray|rgb           the pixel type (ICAP_PIXELTYPE)\n"
    "  --dpi N                       the resolution in both directions\n"
    "  --paper a4|letter|legal|a5|b5|none\n"
    "                                the paper size (ICAP_SUPPORTEDSIZES)\n"
    "  --compression none|group4|jpeg\n"
    "                                ICAP_COMPRESSION of memory and file transfers; a\n"
    "                                compressed memory transfer is written as it\n"
    "                                arrives: .jpg for JPEG, a .tif around Group 3 or 4,\n"
    "                                PackBits and LZW data\n"
    "  --format bmp|tiff|tiff-multi|jpeg\n"
    "                                the file format of a file transfer\n"
    "                                (ICAP_IMAGEFILEFORMAT; .bmp, .tif, .jpg; tiff-multi:\n"
    "                                one scan_0001.tif holding every page of the batch)\n"
    "  --set CAP=value               any other capability as a one-value container;\n"
    "                                repeatable, applied in the order given\n"
    "  --timeout SECONDS             how long to wait for the first page (default 60;\n"
    "                                with --ui the user starts the scan)\n"
    "  --quiet                       no progress line, and no echo of the settings made\n"
    "  --help                        this text\n"
    "Each page is named by what it holds (.bmp, .tif, .jpg), and the terminal is told\n"
    "of a setting the source did not follow. A scan that stops early says how many\n"
    "pages it wrote and which sheet to put back in the feeder.\n"
    "\n"
    "<source> is a product name, a source Id from 'list', or a part of a source's\n"
    "product name, manufacturer or family that no other source has: Korvane names\n"
    "the Korvane source (twainapp scan Korvane --out pages).\n"
    "<CAP> is a capability name (ICAP_XRESOLUTION; the Korvane source's own as\n"
    "CAP_EXT_...) or number (0x1118). A value is a decimal number (010 is ten), TRUE\n"
    "or FALSE, text, a frame as left,top,right,bottom, or a name that caps shows\n"
    "(TWPT_GRAY).\n"
    "Exit codes: 0 success, 1 a TWAIN or file operation failed, 2 bad command line.\n";

// Identity strings are arrays of fixed size. Bounding the length by the field means that a string
// filling it without a terminator ends at its last byte instead of running on into the next
// member.
std::string Str(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// The prefix, eight digits and the terminator take 11 of the 16 bytes.
std::string Hex32(TW_UINT32 v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

// The prefix, four digits and the terminator take 7 of the 8 bytes, so a wider format needs a
// larger buffer.
std::string Hex16(TW_UINT16 v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%04X", v);
  return buf;
}

// A long line (a list of many values) broken after its commas and
// semicolons into lines of at most kWidth columns where it can be, the
// lines after the first indented.
constexpr size_t kWidth = 100;
// Cuts the line into pieces that keep their comma or semicolon but lose the space after it, then
// fills output lines piece by piece. A piece longer than kWidth has no separator to break at and
// stays whole on a line of its own.
std::string Wrapped(const std::string& line) {
  if (line.size() <= kWidth) return line;
  std::string out, current;
  size_t start = 0;
  while (start < line.size()) {
    // npos is the largest size_t, so the minimum is the nearer separator even when the other kind
    // is absent. Only when both are absent does it stay npos, and the rest of the line becomes the
    // last piece.
    const size_t comma = std::min(line.find(", ", start), line.find("; ", start));
    const size_t end = comma == std::string::npos ? line.size() : comma + 1;
    const std::string piece = line.substr(start, end - start);
    // The 1 counts the joining space: with 95 columns filled, a piece of 5 would make 101 and
    // starts a new line, while a piece of 4 makes exactly 100 and stays.
    if (!current.empty() && current.size() + 1 + piece.size() > kWidth) {
      out += current + "\n";
      current = "    " + piece;
    } else {
      current += (current.empty() || start == 0 ? "" : " ") + piece;
    }
    // Both separators are two characters long, so this steps over the space that the piece left
    // out.
    start = comma == std::string::npos ? line.size() : comma + 2;
  }
  return out + current;
}

// Prints one line per source with tabs between the fields. The Id comes first because FindSource
// accepts it as a name. When the manager lists no source, nothing is printed and the command still
// succeeds.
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
  // The order matters, as FindSource asks the open manager for its list. The source itself is
  // never opened, so what is printed is the identity the manager lists for it.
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

// Every capability the source lists, each with what MSG_GET gives (the
// current value with the allowed ones), else its current value.
int CmdCaps(Context& ctx, const std::string& name) {
  TwainSession session;
  int code = kExitOk;
  if (!OpenNamed(session, name, ctx, code)) return code;
  TW_CAPABILITY cap{};
  cap.Cap = CAP_SUPPORTEDCAPS;
  // TWON_DONTCARE16 leaves the container type to the source, which is why ConType is checked again
  // before the list is read.
  cap.ConType = TWON_DONTCARE16;
  TW_UINT16 rc = session.Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap);
  if (rc != TWRC_SUCCESS) return ctx.Fail(session.SourceFailure("CAP_SUPPORTEDCAPS", rc));
  std::vector<TW_UINT16> ids;
  const TW_ENTRYPOINT& mem = session.Memory();
  if (const void* p = cap.hContainer ? mem.DSM_MemLock(cap.hContainer) : nullptr) {
    TW_ARRAY head;
    // Copies only the fixed head, because ItemList marks the start of a list whose real length is
    // in NumItems. Any container other than an array of 16-bit items leaves ids empty, and the
    // command then prints no capabilities.
    std::memcpy(&head, p, offsetof(TW_ARRAY, ItemList));
    if (cap.ConType == TWON_ARRAY && (head.ItemType == TWTY_UINT16 || head.ItemType == TWTY_INT16)) {
      ids.resize(head.NumItems);
      std::memcpy(ids.data(), static_cast<const char*>(p) + offsetof(TW_ARRAY, ItemList),
                  ids.size() * sizeof(TW_UINT16));
    }
    mem.DSM_MemUnlock(cap.hContainer);
  }
  // The application owns the container that a MSG_GET hands back, so it is freed here even if it
  // could not be locked.
  if (cap.hContainer != nullptr) mem.DSM_MemFree(cap.hContainer);
  for (TW_UINT16 id : ids) {
    std::string text;
    TW_UINT16 type = 0;
    rc = GetCap(session, MSG_GET, id, text, type);
    // Some capabilities refuse MSG_GET but still answer MSG_GETCURRENT. If both fail, the
    // condition code of the second call is printed in place of the value, so that one refusal does
    // not end the listing.
    if (rc != TWRC_SUCCESS) rc = GetCap(session, MSG_GETCURRENT, id, text, type);
    if (rc != TWRC_SUCCESS) text = "(" + ConditionCodeName(session.SourceConditionCode()) + ")";
    ctx.out << Wrapped(CapName(id) + " (" + Hex16(id) + "): " + text) << "\n";
  }
  return kExitOk;
}

int CmdGet(Context& ctx, const std::string& name, const std::string& capText) {
  TW_UINT16 id = 0;
  std::string error;
  // The capability is resolved before the session exists, so a mistyped name ends with kExitUsage
  // without the manager or the source being opened.
  if (!ParseCapArgument(capText, id, error)) return ctx.Fail(error, kExitUsage);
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

int CmdSet(Context& ctx, const std::string& name, const std::string& capText, const std::string& value) {
  TW_UINT16 id = 0;
  std::string error;
  if (!ParseCapArgument(capText, id, error)) return ctx.Fail(error, kExitUsage);
  TwainSession session;
  int code = kExitOk;
  if (!OpenNamed(session, name, ctx, code)) return code;
  std::string shown, held;
  // The code is passed on unchanged: text that does not fit the capability's type ends with
  // kExitUsage, a refusal by the source with kExitFailed.
  code = SetFromText(session, id, value, shown, error, &held);
  if (code != kExitOk) return ctx.Fail(error, code);
  // The advice names what the source took, which is not always what was asked.
  ctx.out << CapName(id) << " = " << shown << "\n"
          << "(for this session only: the source forgets it when twainapp closes it; give it to scan as --set "
          << CapName(id) << "=" << (held.empty() || held == "?" ? value : held) << ")\n";
  return kExitOk;
}

}  // namespace

// Hands the code back so that a command can report and leave in one statement, return
// ctx.Fail(...). With command set to "get" the line starts "twainapp: get: "; with an empty
// command the middle part is dropped.
int Context::Fail(const std::string& message, int code) {
  err << "twainapp: " << (command.empty() ? "" : command + ": ") << message << "\n";
  return code;
}

void Context::Warn(const std::string& message) {
  err << "twainapp: " << (command.empty() ? "" : command + ": ") << message << "\n";
}

// Runs the three opening steps in the order they depend on each other and stops at the first that
// fails, whose reason is the one reported. On success code is left as the caller set it; on
// failure the caller returns it without printing again.
bool OpenNamed(TwainSession& session, const std::string& name, Context& ctx, int& code) {
  std::string error;
  TW_IDENTITY id{};
  if (!session.OpenManager(error) || !session.FindSource(name, id, error) || !session.OpenSource(id, error)) {
    code = ctx.Fail(error);
    return false;
  }
  return true;
}

// Asks for a capability with the given message and formats the container that comes back. When the
// call fails, text and itemType keep their former contents and no other triplet has been sent, so
// the caller can still ask for the condition code. A successful call without a container that can
// be locked still returns success, with a placeholder text and item type 0.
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
    if (cap.hContainer != nullptr) mem.DSM_MemFree(cap.hContainer);
    return rc;
  }
  // The manager's handles do not tell their size; a container is at most
  // its header plus its items, so read no more than that.
  size_t size = sizeof(TW_RANGE);
  // The item type is the first member of every TWAIN container, so it can be read before the
  // container type is looked at.
  std::memcpy(&itemType, p, sizeof itemType);
  const size_t item = TwainItemSize(itemType);
  if (cap.ConType == TWON_ENUMERATION || cap.ConType == TWON_ARRAY) {
    TW_UINT32 n = 0;
    // The count follows directly after the two-byte item type in both arrays and enumerations, so
    // one read serves both. It is copied with memcpy because that offset need not be aligned for a
    // 32-bit value.
    std::memcpy(&n, static_cast<const char*>(p) + sizeof(TW_UINT16), sizeof n);
    const size_t head = cap.ConType == TWON_ARRAY ? offsetof(TW_ARRAY, ItemList) : offsetof(TW_ENUMERATION, ItemList);
    // The list starts at a different offset in each container, as an enumeration also holds its
    // current and default index. Five two-byte items, for example, give the head plus 10 bytes.
    size = head + static_cast<size_t>(n) * item;
  } else if (cap.ConType == TWON_ONEVALUE) {
    // Item is declared as a TW_UINT32, so a two-byte value still occupies four bytes, while a
    // string or a frame extends past them.
    size = offsetof(TW_ONEVALUE, Item) + std::max<size_t>(item, sizeof(TW_UINT32));
  }
  text = FormatContainer(cap.ConType, p, size, capId);
  mem.DSM_MemUnlock(cap.hContainer);
  mem.DSM_MemFree(cap.hContainer);
  return rc;
}

// Reads the current value first, only to learn the item type the source uses, since the same text
// is encoded differently for each type. It then sends the parsed value as a TWON_ONEVALUE and
// reads the capability back, so shown and held tell what the source now has and not what was asked
// for.
int SetFromText(TwainSession& session, TW_UINT16 id, const std::string& value, std::string& shown,
                std::string& error, std::string* held) {
  std::string text;
  TW_UINT16 type = 0;
  TW_UINT16 rc = GetCap(session, MSG_GETCURRENT, id, text, type);
  if (rc != TWRC_SUCCESS) {
    error = session.SourceFailure(CapName(id), rc);
    return kExitFailed;
  }
  std::vector<unsigned char> item;
  if (!ParseItem(type, value, item, id)) {
    error = "\"" + value + "\" is not a value of " + CapName(id) + " (" + ItemTypeName(type) + ": " +
            ItemTypeValues(type, id) + ")";
    return kExitUsage;
  }

  const TW_ENTRYPOINT& mem = session.Memory();
  // Room for the longer of the parsed item and the declared 32-bit Item: a two-byte value still
  // gets four bytes, a frame its full 16.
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
  // The application keeps ownership of a container it sends with MSG_SET, so it is freed before
  // the result is looked at, on success and failure alike.
  mem.DSM_MemFree(cap.hContainer);
  // TWRC_CHECKSTATUS means that the source accepted the request but adjusted the value, so it
  // counts as success and is only noted in shown.
  if (rc != TWRC_SUCCESS && rc != TWRC_CHECKSTATUS) {
    error = session.SourceFailure(CapName(id), rc);
    return kExitFailed;
  }
  // assign(1, '?'): GCC 12 at -O3 takes text = "?" here for a copy of an
  // unbounded length (-Wstringop-overflow).
  if (GetCap(session, MSG_GETCURRENT, id, text, type) != TWRC_SUCCESS) text.assign(1, '?');
  // Taken before the note is added below, so that held stays a bare value which CmdSet can print
  // as a --set argument.
  if (held != nullptr) *held = text;
  shown = text;
  if (rc == TWRC_CHECKSTATUS) shown += " (the source chose a nearby value)";
  return kExitOk;
}

// Sets a value that fits the 32 bits of Item, with the item type given by the caller; strings and
// frames have to go through SetFromText. An adjusted value also returns true and is not read back,
// so a caller that depends on the exact value must ask for it with GetCap.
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

// Resolves a name or number to a capability id. The nearest known name is looked up only after
// that fails, and the hint is left out when there is none.
bool ParseCapArgument(const std::string& text, TW_UINT16& id, std::string& error) {
  if (ParseCap(text, id)) return true;
  const std::string nearest = NearestCapName(text);
  error = "unknown capability \"" + text + "\"" + (nearest.empty() ? "" : "; did you mean " + nearest + "?");
  return false;
}

int RunTwainApp(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Context ctx{out, err, ""};
  if (args.empty()) return ctx.Fail("no command; see --help", kExitUsage);
  const std::string& cmd = args[0];
  // --help anywhere asks for the help, never for a source of that name.
  for (const std::string& a : args) {
    // The bare word help counts only as the command itself, found by comparing addresses with the
    // first argument. "identity help" therefore still looks for a source called help.
    if (a == "--help" || a == "-h" || (a == "help" && &a == &args[0])) {
      out << kHelp;
      return kExitOk;
    }
  }
  ctx.command = cmd;
  struct Command {
    size_t args;  // arguments after the command name
    std::function<int()> run;
  };
  // The functions index args without checking, so they may run only after the count has been
  // compared below. They hold references to ctx and args, which is enough because the table does
  // not outlive this call.
  const std::map<std::string, Command> commands = {
      {"list", {0, [&] { return CmdList(ctx); }}},
      {"identity", {1, [&] { return CmdIdentity(ctx, args[1]); }}},
      {"caps", {1, [&] { return CmdCaps(ctx, args[1]); }}},
      {"get", {2, [&] { return CmdGet(ctx, args[1], args[2]); }}},
      {"set", {3, [&] { return CmdSet(ctx, args[1], args[2], args[3]); }}},
  };
  // Handled outside the table because its options vary in number, which a fixed argument count
  // cannot express.
  if (cmd == "scan") return Scan(ctx, args);
  auto it = commands.find(cmd);
  if (it == commands.end()) {
    // The name is already quoted in the message, so it is cleared to keep it from appearing as the
    // prefix too.
    ctx.command.clear();
    return ctx.Fail("unknown command \"" + cmd + "\"; see --help", kExitUsage);
  }
  // The command name itself is the extra 1: set takes three arguments, so args must hold exactly
  // four.
  if (args.size() != it->second.args + 1) return ctx.Fail("wrong number of arguments; see --help", kExitUsage);
  return it->second.run();
}

}  // namespace twainapp
