#include "tools/fwlogtool/render/ErrorCodes.h"

#include "tools/fwlogtool/render/ErrorCodeTables.h"
#include "tools/fwlogtool/render/ResultText.h"

namespace fwlogtool {

namespace error_codes_detail {

// The nine groups in their order; a substring also catches the longer names
// that contain it (group 6 the names that extend its entries by a letter).
const ModelNameList kGroups[kErrorCodeGroups] = {
    {{"rasko", "xantu"}},
    {{"vemor"}},
    {{"Tamor", "Quarn", "Ulmar", "Fendi"}},
    {{"jorva", "sotek", "trivo"}},
    {{"Shadra", "Uprel"}},
    {{"Dulva", "Lusad", "Mirun", "Galet", "Torel", "Varek", "Holmi", "Nemba-N"}},
    {{"Sarno", "Pelvo"}},
    {{"Calbo", "Compa"}},
    {{"Arvo-6", "Arvo-5"}},
};
// The group whose English table a terse run uses under a Japanese interface.
constexpr int kTerseEnglishGroup = 2;

std::string g_lastText;

}  // namespace error_codes_detail

std::string& LastErrorCodeText() { return error_codes_detail::g_lastText; }

int ErrorCodeGroup(const char* model) {
    using namespace error_codes_detail;
    for (std::size_t g = 0; g < kErrorCodeGroups; ++g)
        if (NameMatches(model, kGroups[g])) return static_cast<int>(g) + 1;
    return 0;
}

std::uint8_t LookupErrorCode(const char* model, std::int32_t code) {
    using namespace error_codes_detail;
    const int group = ErrorCodeGroup(model);
    if (group == 0) return kNoErrorText;
    const bool japanese = RenderJapanese() && !(group == kTerseEnglishGroup && RenderTerse());
    for (const ErrorCodeRow* row = kErrorCodeTables[group - 1].rows; row->code != 0xFFFF; ++row) {
        if (row->code != code) continue;
        g_lastText = japanese ? row->ja : row->en;
        return row->cls;
    }
    return kNoErrorText;
}

}  // namespace fwlogtool
