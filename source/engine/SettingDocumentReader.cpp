// The reader of setting documents: every element of a document is parsed and
// checked before the source is touched, so that a document that cannot be
// applied whole is refused whole.
#include "source/engine/SettingDocument.h"

#include "source/engine/XMLUtil.h"

#include "platform/base/Errors.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace twsource::settings {

namespace {

constexpr size_t kValueBuffer = 4096;    // longest value text
constexpr size_t kNameBuffer = 255;      // longest chgdir, version and scanner text
constexpr uint32_t kMaxFix32Items = 16;

// Outcome of parsing one element.
enum class Parsed { Ok, EntryError, Fatal };

struct Parser {
    XMLUtil& xml;
    uint32_t fatal = 0;  // the error that ends reading

    Parsed Fail(uint32_t error) {
        fatal = error;
        return Parsed::Fatal;
    }
    // The text of the element at path: false when it has none (or no such element).
    bool Text(const char* path, std::string& out) {
        const char* text = nullptr;
        if (!xml.GetText(path, &text)) return false;
        out = text;
        return true;
    }
    bool Exists(const char* path) { return xml.FindElement(path, nullptr); }
    bool Decimal(const char* path, int32_t& value) {
        std::string text;
        return Text(path, text) && text.size() <= kValueBuffer && ParseDecimal(text.c_str(), &value) == 0;
    }
    Parsed Capability(SettingEntry& e);
};

bool IsSmallInt(uint32_t t) { return t == TWTY_INT8 || t == TWTY_INT16 || t == TWTY_UINT8 || t == TWTY_UINT16; }

// Longest string of a string item type (the terminator not counted).
size_t MaxString(uint32_t t) {
    switch (t) {
    case TWTY_STR32: return 33;
    case TWTY_STR64: return 65;
    case TWTY_STR128: return 129;
    default: return 255;
    }
}

Parsed Parser::Capability(SettingEntry& e) {
    int32_t name = 0, conType = 0, itemType = 0;
    if (!Decimal("name", name) || !Decimal("containerType", conType) || !Decimal("valueType", itemType))
        return Parsed::EntryError;
    e.capId = static_cast<uint32_t>(name);
    e.conType = static_cast<uint32_t>(conType);
    e.itemType = static_cast<uint32_t>(itemType);
    if (e.capId > 0xFFFF) return Parsed::EntryError;

    if (e.conType == TWON_ARRAY) {
        int32_t count = 0;
        if (!Decimal("numItem", count)) return Parsed::EntryError;
        std::string items;
        if (IsSmallInt(e.itemType)) {
            if (!Exists("item")) return Parsed::EntryError;
            Text("item", items);  // an item element without text is an empty list
        } else if (e.itemType == TWTY_FIX32) {
            if (!Text("item", items)) return Parsed::EntryError;
            if (count < 0 || static_cast<uint32_t>(count) > kMaxFix32Items) return Parsed::EntryError;
        } else {
            return Parsed::EntryError;
        }
        if (count < 0 || items.size() > kValueBuffer) return Fail(plat::ERROR_INVALID_PARAMETER);
        const size_t expected = static_cast<size_t>(count) * (e.itemType == TWTY_FIX32 ? 2 : 1);
        try {
            if (ParseDecimalList(items.c_str(), expected, &e.items) != 0) return Fail(plat::ERROR_INVALID_PARAMETER);
        } catch (const std::bad_alloc&) {
            return Fail(plat::ERROR_NOT_ENOUGH_MEMORY);
        }
        return Parsed::Ok;
    }
    if (e.conType != TWON_ONEVALUE) return Parsed::EntryError;

    if (e.itemType <= TWTY_BOOL) {
        return Decimal("value", e.value) ? Parsed::Ok : Parsed::EntryError;
    }
    if (e.itemType == TWTY_FIX32) {
        int32_t whole = 0, frac = 0;
        if (!Decimal("whole", whole) || !Decimal("frac", frac)) return Parsed::EntryError;
        e.whole = static_cast<int16_t>(whole);
        e.frac = static_cast<uint16_t>(frac);
        return Parsed::Ok;
    }
    if (e.itemType == TWTY_FRAME) {
        // Read in the document's order; kept in TW_FRAME order (left, top, right, bottom).
        static const char* const kPaths[8] = {"top\\whole", "top\\frac", "bottom\\whole", "bottom\\frac",
                                              "left\\whole", "left\\frac", "right\\whole", "right\\frac"};
        static const int kSlot[8] = {2, 3, 6, 7, 0, 1, 4, 5};
        for (int i = 0; i < 8; ++i) {
            int32_t v = 0;
            if (!Decimal(kPaths[i], v)) return Parsed::EntryError;
            e.frame[kSlot[i]] = static_cast<int16_t>(v);
        }
        return Parsed::Ok;
    }
    if (e.itemType >= TWTY_STR32 && e.itemType <= TWTY_STR255) {
        if (!Exists("value")) return Parsed::EntryError;
        std::string text;
        Text("value", text);  // a value element without text is the empty string
        if (text.size() > MaxString(e.itemType)) return Fail(plat::ERROR_INVALID_PARAMETER);
        e.text = text;
        return Parsed::Ok;
    }
    return Parsed::EntryError;
}

}  // namespace

uint32_t ParseDecimal(const char* text, int32_t* value) {
    if (!text || !*text || std::isspace(static_cast<unsigned char>(*text)) || std::strlen(text) > kValueBuffer)
        return plat::ERROR_INVALID_PARAMETER;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || end == text) return plat::ERROR_INVALID_PARAMETER;
    // Taken as a 32-bit integer: signed values and unsigned 32-bit ones.
    if (v < INT32_MIN || v > static_cast<long long>(UINT32_MAX)) return plat::ERROR_INVALID_PARAMETER;
    if (value) *value = static_cast<int32_t>(static_cast<uint32_t>(v));
    return 0;
}

uint32_t ParseDecimalList(const char* text, size_t expected, std::vector<int32_t>* values) {
    if (!text || std::strlen(text) > kValueBuffer) return plat::ERROR_INVALID_PARAMETER;
    std::vector<int32_t> out;
    const char* p = text;
    std::string piece;
    while (*p) {
        const char* comma = std::strchr(p, ',');
        piece.assign(p, comma ? static_cast<size_t>(comma - p) : std::strlen(p));
        p += piece.size() + (comma ? 1 : 0);
        if (piece.empty()) continue;
        if (out.size() == expected) return plat::ERROR_INVALID_PARAMETER;
        int32_t v = 0;
        if (ParseDecimal(piece.c_str(), &v) != 0) return plat::ERROR_INVALID_PARAMETER;
        out.push_back(v);
    }
    if (out.size() != expected) return plat::ERROR_INVALID_PARAMETER;
    if (values) *values = std::move(out);
    return 0;
}

std::vector<std::string> SplitDirName(const char* text) {
    std::vector<std::string> words;
    if (!text) return words;
    std::string copy(text, ::strnlen(text, kValueBuffer));
    size_t at = 0;
    while (at <= copy.size()) {
        size_t end = copy.find('_', at);
        if (end == std::string::npos) end = copy.size();
        if (end > at) words.push_back(copy.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

uint32_t ReadSettingDocument(const char* path, std::vector<DocItem>* items) {
    items->clear();
    XMLUtil xml;
    if (!path || !*path || xml.Open(path) != 0 || !xml.SelectChildren("\\")) return plat::ERROR_CANT_ACCESS_FILE;
    Parser parser{xml};
    try {
        while (xml.NextElement()) {
            DocItem item;
            char name[64] = {};
            if (!xml.GetElementName(name, sizeof name)) {
                item.kind = DocItemKind::Skipped;
            } else if (!std::strcmp(name, "version") || !std::strcmp(name, "scanner") || !std::strcmp(name, "chgdir")) {
                item.kind = !std::strcmp(name, "version")   ? DocItemKind::Version
                            : !std::strcmp(name, "scanner") ? DocItemKind::Scanner
                                                            : DocItemKind::Directory;
                if (!parser.Text("", item.text) || item.text.size() > kNameBuffer) item.kind = DocItemKind::EntryError;
            } else if (!std::strcmp(name, "capability")) {
                switch (parser.Capability(item.entry)) {
                case Parsed::Ok: item.kind = DocItemKind::Capability; break;
                case Parsed::EntryError: item.kind = DocItemKind::EntryError; break;
                case Parsed::Fatal: items->clear(); return parser.fatal;
                }
            } else {
                item.kind = DocItemKind::Skipped;
            }
            items->push_back(std::move(item));
        }
    } catch (const std::bad_alloc&) {
        items->clear();
        return plat::ERROR_NOT_ENOUGH_MEMORY;
    }
    return 0;
}

}  // namespace twsource::settings
