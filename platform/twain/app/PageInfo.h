// What the source tells of each page beyond its image (DAT_EXTIMAGEINFO):
// the barcodes and patch codes read, the side, the skew, the source's own
// entries; and the table of them that a scan writes beside its pages.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/twain/TwainTypes.h"

namespace twainapp {

class TwainSession;

// The extended image information the open source lists in
// ICAP_SUPPORTEDEXTIMAGEINFO; empty when it lists none.
std::vector<TW_UINT16> SupportedExtImageInfo(TwainSession& session);

// One page's entries, as text.
struct PageInfo {
  std::vector<std::pair<TW_UINT16, std::string>> values;  // id, value ("" when the page has none)
  std::vector<std::string> barcodes;                       // "TEXT (TWBT_3OF9)"
  std::vector<std::string> patchCodes;                     // "TWPCH_PATCH2"
};

// Asks the source, in state 7, for the entries `ids` of the page just
// transferred; the blocks it hands over are freed. False with the source's
// failure in `error`.
bool ReadPageInfo(TwainSession& session, const std::vector<TW_UINT16>& ids, PageInfo& info, std::string& error);

// "barcodes: A1 (TWBT_3OF9); patch code: TWPCH_PATCH2", empty without any.
std::string CodesOnPage(const PageInfo& info);

// Appends one row per page to <folder>/pages.tsv: the page number, its
// file and each entry of `ids`, with a header line naming the columns when
// the file is new or its columns differ. False with the reason in `error`.
bool AppendPagesTable(const std::string& folder, const std::vector<TW_UINT16>& ids,
                      const std::vector<std::pair<int, std::string>>& pages, const std::vector<PageInfo>& infos,
                      std::string& error);

}  // namespace twainapp
