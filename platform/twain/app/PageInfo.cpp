/*
 * Asks a TWAIN source which extended image entries it offers, reads them for each page as text,
 * and keeps them in a tab-separated table. The ids from SupportedExtImageInfo drive both later
 * steps: ReadPageInfo returns its values in the order of those ids, and AppendPagesTable makes one
 * column per id. ReadPageInfo also picks the barcodes and patch codes out of the entries, which
 * CodesOnPage turns into one line for the user. Blocks the source hands over are locked, read,
 * unlocked and freed through the session's memory functions before each function returns.
 */
#include "platform/twain/app/PageInfo.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/twain/Twain.h"
#include "platform/twain/TwainNames.h"
#include "platform/twain/app/CapNames.h"
#include "platform/twain/app/Containers.h"
#include "platform/twain/app/TwainSession.h"

namespace twainapp {
namespace {

// The skew angles are signed (negative counter-clockwise, in tenths of a
// degree from this source), whatever item type a source gives them.
bool SignedItem(TW_UINT16 id) { return id == TWEI_SKEWORIGINALANGLE || id == TWEI_SKEWFINALANGLE; }

// An entry's value as one piece of text: items by name where they have
// one, several items joined by ",", text as it is.
std::string ItemText(TW_UINT16 id, TW_UINT16 type, const unsigned char* p) {
  // Types that don't fit a 32-bit integer, and those without a known size, go to FormatItem; the
  // switch below then only meets integers.
  if (type == TWTY_FIX32 || type == TWTY_FRAME || type == TWTY_BOOL || TwainItemSize(type) == 0)
    return FormatItem(type, p, 0);
  // A value that fills its whole field may have no terminating zero, so the search for one stops
  // at the field's size.
  if (type >= TWTY_STR32 && type <= TWTY_STR255) return std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), TwainItemSize(type)));
  // Every integer type is widened into one signed value for the name lookup: the bytes FF FF
  // become -1 as TWTY_INT16 but 65535 as TWTY_UINT16. The copies by memcpy put no demand on the
  // alignment of `p`.
  TW_INT32 v = 0;
  switch (type) {
    case TWTY_INT8: v = *reinterpret_cast<const TW_INT8*>(p); break;
    case TWTY_UINT8: v = *p; break;
    case TWTY_INT16: { TW_INT16 x; std::memcpy(&x, p, 2); v = x; break; }
    case TWTY_UINT16: { TW_UINT16 x; std::memcpy(&x, p, 2); v = x; break; }
    default: std::memcpy(&v, p, 4); break;
  }
  if (const char* name = plat::twain::ExtImageInfoValueName(id, v)) return name;
  // A skew angle sent as TWTY_UINT32 keeps its sign: 0xFFFFFFF6 is written as -10, where another
  // entry would give 4294967286.
  return type == TWTY_UINT32 && !SignedItem(id) ? std::to_string(static_cast<TW_UINT32>(v)) : std::to_string(v);
}

// Tabs and line breaks would break the table's rows.
std::string Cell(std::string s) {
  for (char& c : s)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return s;
}

}  // namespace

std::vector<TW_UINT16> SupportedExtImageInfo(TwainSession& session) {
  std::vector<TW_UINT16> ids;
  TW_CAPABILITY cap{};
  cap.Cap = ICAP_SUPPORTEDEXTIMAGEINFO;
  // The source picks the container, so its answer is checked for TWON_ARRAY before any item is
  // read.
  cap.ConType = TWON_DONTCARE16;
  if (session.Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap) != TWRC_SUCCESS) return ids;
  const TW_ENTRYPOINT& mem = session.Memory();
  if (const void* p = cap.hContainer ? mem.DSM_MemLock(cap.hContainer) : nullptr) {
    TW_ARRAY head;
    // Only the fixed part in front of ItemList is copied; the items themselves are read in place,
    // as many as NumItems says.
    std::memcpy(&head, p, offsetof(TW_ARRAY, ItemList));
    const auto* items = static_cast<const unsigned char*>(p) + offsetof(TW_ARRAY, ItemList);
    if (cap.ConType == TWON_ARRAY && head.NumItems < 4096) {
      const size_t size = TwainItemSize(head.ItemType);
      // Ids are taken from two-byte or four-byte items; an array of any other item size gives an
      // empty list.
      for (TW_UINT32 i = 0; i < head.NumItems && (size == 2 || size == 4); ++i) {
        TW_UINT16 id = 0;
        std::memcpy(&id, items + i * size, 2);
        ids.push_back(id);
      }
    }
    mem.DSM_MemUnlock(cap.hContainer);
  }
  // Runs even when the lock gave null, and after the unlock when it did not.
  if (cap.hContainer != nullptr) mem.DSM_MemFree(cap.hContainer);
  return ids;
}

bool ReadPageInfo(TwainSession& session, const std::vector<TW_UINT16>& ids, PageInfo& info, std::string& error) {
  // Clears the last page's entries first, so a failed call leaves `info` empty.
  info = PageInfo{};
  if (ids.empty()) return true;
  // The structure ends in an array that is allocated to fit: the part before Info plus one TW_INFO
  // per id, zeroed by the trailing parentheses.
  const size_t bytes = offsetof(TW_EXTIMAGEINFO, Info) + ids.size() * sizeof(TW_INFO);
  std::unique_ptr<unsigned char[]> block(new unsigned char[bytes]());
  auto* ext = reinterpret_cast<TW_EXTIMAGEINFO*>(block.get());
  ext->NumInfos = static_cast<TW_UINT32>(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    ext->Info[i].InfoID = ids[i];
    ext->Info[i].ItemType = TWTY_UINT32;
  }
  const TW_UINT16 rc = session.Call(DG_IMAGE, DAT_EXTIMAGEINFO, MSG_GET, ext);
  if (rc != TWRC_SUCCESS) {
    error = session.SourceFailure("DAT_EXTIMAGEINFO", rc);
    return false;
  }
  const TW_ENTRYPOINT& mem = session.Memory();
  std::vector<std::string> barcodeTypes;
  std::vector<TW_UINT32> textLengths;
  std::string barcodeText;
  // The barcode texts' lengths come first: they say how much of the text
  // block to read.
  size_t textBytes = 0;
  bool lengthsKnown = false;
  // With the ids text, type, length at indexes 0, 1, 2 the order becomes 2, 0, 1. Values are still
  // stored at their own index, so the table's columns keep the order of `ids`.
  std::vector<size_t> order;
  for (size_t i = 0; i < ids.size(); ++i)
    if (ext->Info[i].InfoID == TWEI_BARCODETEXTLENGTH) order.insert(order.begin(), i); else order.push_back(i);
  std::vector<std::pair<TW_UINT16, std::string>> values(ids.size());
  for (size_t i : order) {
    const TW_INFO& e = ext->Info[i];
    const TW_UINT16 type = e.ItemType, count = e.NumItems;
    // One TWTY_UINT32 takes 4 bytes and lies in Item itself; three TWTY_UINT16 take 6 and come by
    // handle.
    const size_t item = TwainItemSize(type);
    // A value too big for Item, or any handle, comes in a block the
    // application owns: it is read and freed here.
    const bool byHandle = e.ReturnCode == TWRC_SUCCESS && (type == TWTY_HANDLE || item * count > 4);
    std::string text;
    std::vector<std::string> items;
    // An entry the source refused, or one without items, stays an empty text but keeps its place
    // in `values`.
    if (e.ReturnCode == TWRC_SUCCESS && count > 0) {
      if (!byHandle) {
        TW_UINTPTR inlineValue = e.Item;
        unsigned char raw[8] = {};
        std::memcpy(raw, &inlineValue, sizeof inlineValue < 8 ? sizeof inlineValue : 8);
        items.push_back(ItemText(e.InfoID, type, raw));
      } else if (auto* h = reinterpret_cast<TW_HANDLE>(e.Item)) {
        const auto* p = static_cast<const unsigned char*>(mem.DSM_MemLock(h));
        if (p != nullptr && type == TWTY_HANDLE) {
          // Text: the barcode texts one after the other (their lengths in
          // TWEI_BARCODETEXTLENGTH), else one string.
          const auto* c = reinterpret_cast<const char*>(p);
          items.push_back(lengthsKnown ? std::string(c, textBytes) : std::string(c, strnlen(c, 4096)));
        } else if (p != nullptr) {
          for (TW_UINT16 k = 0; k < count; ++k) items.push_back(ItemText(e.InfoID, type, p + k * item));
        }
        if (p != nullptr) mem.DSM_MemUnlock(h);
        // Freed whether or not the lock succeeded, since the block belongs to the application
        // either way.
        mem.DSM_MemFree(h);
      }
    }
    for (size_t k = 0; k < items.size(); ++k) text += (k ? "," : "") + items[k];
    if (e.InfoID == TWEI_BARCODETYPE) barcodeTypes = items;
    if (e.InfoID == TWEI_BARCODETEXTLENGTH) {
      for (const std::string& s : items) textLengths.push_back(static_cast<TW_UINT32>(std::strtoul(s.c_str(), nullptr, 10)));
      for (TW_UINT32 len : textLengths) textBytes += len;
      lengthsKnown = !textLengths.empty();
    }
    if (e.InfoID == TWEI_BARCODETEXT && !items.empty()) barcodeText = items.front();
    if (e.InfoID == TWEI_PATCHCODE) info.patchCodes = items;
    // Tabs and line breaks are replaced only in the table's text; the barcode text is kept as
    // read, so its lengths still fit.
    values[i] = {e.InfoID, Cell(text)};
  }
  info.values = std::move(values);
  // The texts split by their lengths; one text without lengths is whole.
  std::vector<std::string> texts;
  size_t at = 0;
  // Lengths 3 and 4 split "ABC1234" into "ABC" and "1234". A length past the end takes what is
  // left, and lengths after that are passed over.
  for (TW_UINT32 len : textLengths) {
    if (at >= barcodeText.size()) break;
    texts.push_back(barcodeText.substr(at, len));
    at += len;
  }
  if (texts.empty() && !barcodeText.empty()) texts.push_back(barcodeText);
  for (size_t k = 0; k < texts.size(); ++k)
    info.barcodes.push_back(texts[k] + (k < barcodeTypes.size() ? " (" + barcodeTypes[k] + ")" : ""));
  // The texts, split, go into the table too.
  for (auto& [id, value] : info.values) {
    // The entry was stored as one run, "ABC1234"; it becomes "ABC,1234".
    if (id != TWEI_BARCODETEXT || texts.empty()) continue;
    value.clear();
    for (size_t k = 0; k < texts.size(); ++k) {
      if (k) value += ',';
      value += Cell(texts[k]);
    }
  }
  return true;
}

std::string CodesOnPage(const PageInfo& info) {
  std::string out;
  if (!info.barcodes.empty()) {
    out += info.barcodes.size() == 1 ? "barcode: " : "barcodes: ";
    for (size_t k = 0; k < info.barcodes.size(); ++k) out += (k ? ", " : "") + info.barcodes[k];
  }
  if (!info.patchCodes.empty()) {
    out += std::string(out.empty() ? "" : "; ") + "patch code: ";
    for (size_t k = 0; k < info.patchCodes.size(); ++k) out += (k ? ", " : "") + info.patchCodes[k];
  }
  return out;
}

bool AppendPagesTable(const std::string& folder, const std::vector<TW_UINT16>& ids,
                      const std::vector<std::pair<int, std::string>>& pages, const std::vector<PageInfo>& infos,
                      std::string& error) {
  // Without pages the file is left untouched, with no header written either.
  if (pages.empty()) return true;
  const std::filesystem::path path = std::filesystem::path(folder) / "pages.tsv";
  std::string header = "page\tfile";
  for (TW_UINT16 id : ids) header.append("\t").append(ExtImageInfoIdName(id));
  // The last header in the file names the columns of the rows after it.
  std::string last;
  {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("page\t", 0) == 0) last = line;
  }
  // Opened only after the reading stream has closed at the end of its block. A file that did not
  // exist gave an empty `last`, so it gets a header.
  std::ofstream out(path, std::ios::app);
  if (!out) {
    error = "cannot write " + path.string();
    return false;
  }
  if (last != header) out << header << "\n";
  for (size_t i = 0; i < pages.size(); ++i) {
    out << pages[i].first << "\t" << Cell(std::filesystem::path(pages[i].second).filename().string());
    // An id without a value still writes its tab, which keeps later cells under their own headers.
    for (TW_UINT16 id : ids) {
      std::string value;
      if (i < infos.size())
        for (const auto& [have, text] : infos[i].values)
          if (have == id) value = text;
      out << "\t" << value;
    }
    out << "\n";
  }
  // Buffered rows reach the file here, so a write that fails late is seen by the check that
  // follows.
  out.flush();
  if (!out) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace twainapp
