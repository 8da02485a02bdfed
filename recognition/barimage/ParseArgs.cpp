#include "recognition/barimage/ParseArgs.h"

#include "platform/base/Text.h"
#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/MemBuffer.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>

namespace {

constexpr const char* kParseArgsUnit = "imp_cargs";
constexpr LONG kLineRecord = 46;
constexpr LONG kLineSeparator = 139;
constexpr LONG kLineLine = 164;
constexpr LONG kLineNoLine = 178;
constexpr LONG kLineTokenCopy = 192;
constexpr LONG kLineListGrowth = 199;

constexpr const char kDefaultSeparators[] = " ~!@#$%^&*()-+=~{}[]|:;'?/<>,";
static_assert(sizeof kDefaultSeparators - 1 == 29);

constexpr std::size_t kTagTokenMax = 127;
constexpr std::size_t kTagValueMax = 1023;

char g_sharedToken[128];

char* CopyText(const char* text) {
    const std::size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy != nullptr) std::memcpy(copy, text, n);
    return copy;
}

// Length of the white space at p: 1 for a character the run-time library
// calls space, 2 for the full-width space, 0 otherwise.
int SpaceAt(const unsigned char* p) {
    if (p[0] == 0x81 && p[1] == 0x40) return 2;
    if (plat::IsCp932LeadByte(p[0]) && p[1] != 0) return 0;
    return std::isspace(p[0]) ? 1 : 0;
}

// Reads the token at pos into token and moves pos past it; false at the end.
bool NextToken(const char* line, std::size_t& pos, const char* separators, std::string& token) {
    const auto* p = reinterpret_cast<const unsigned char*>(line);
    for (int n; p[pos] != 0 && (n = SpaceAt(p + pos)) > 0;) pos += static_cast<std::size_t>(n);
    if (p[pos] == 0) return false;
    token.clear();
    if (p[pos] == '"') {
        const char* close = std::strchr(line + pos + 1, '"');
        const std::size_t end = close != nullptr ? static_cast<std::size_t>(close - line) : std::strlen(line);
        token.assign(line + pos + 1, end - pos - 1);
        pos = close != nullptr ? end + 1 : end;
        return true;
    }
    const bool twoByte = plat::IsCp932LeadByte(p[pos]) && p[pos + 1] != 0;
    if (!twoByte && std::strchr(separators, p[pos]) != nullptr) {
        token.assign(1, line[pos]);
        ++pos;
        return true;
    }
    const std::size_t start = pos;
    while (p[pos] != 0 && p[pos] != '"' && SpaceAt(p + pos) == 0) {
        if (plat::IsCp932LeadByte(p[pos]) && p[pos + 1] != 0) {
            pos += 2;
            continue;
        }
        if (std::strchr(separators, p[pos]) != nullptr) break;
        ++pos;
    }
    token.assign(line + start, pos - start);
    return true;
}

}  // namespace

struct CParseArgs::Record {
    MEM_BUFFER<char*> tokens;
    char* separators = nullptr;  // owned copy, or null for the default set
    char* line = nullptr;        // owned copy
    std::size_t cursor = 0;
};

CParseArgs::CParseArgs(const char* separators) : rec(new (std::nothrow) Record) {
    if (rec == nullptr) ImpRaise(IMP_E_NOMEMORY, kLineRecord, kParseArgsUnit);
    try {
        SetSeparator(separators);
    } catch (...) {
        delete rec;
        throw;
    }
}

CParseArgs::~CParseArgs() {
    ClearTokens();
    std::free(rec->separators);
    std::free(rec->line);
    delete rec;
}

void CParseArgs::ClearTokens() {
    for (LONG i = 0; i < rec->tokens.size; ++i) std::free(rec->tokens.data[i]);
    rec->tokens.size = 0;
}

void CParseArgs::SetSeparator(const char* separators) {
    if (separators == nullptr || *separators == '\0') return;
    char* copy = CopyText(separators);
    if (copy == nullptr) ImpRaise(IMP_E_NOMEMORY, kLineSeparator, kParseArgsUnit);
    std::free(rec->separators);
    rec->separators = copy;
}

const char* CParseArgs::GetSeparator() const { return rec->separators ? rec->separators : kDefaultSeparators; }

void CParseArgs::SetLine(const char* line) {
    if (line == nullptr) return;
    char* copy = CopyText(line);
    if (copy == nullptr) ImpRaise(IMP_E_NOMEMORY, kLineLine, kParseArgsUnit);
    std::free(rec->line);
    rec->line = copy;
    rec->cursor = 0;
}

void CParseArgs::Parse(const char* line) {
    if (line != nullptr) SetLine(line);
    if (rec->line == nullptr) ImpRaise(IMP_E_PARAM, kLineNoLine, kParseArgsUnit);
    ClearTokens();
    std::size_t pos = 0;
    std::string token;
    while (NextToken(rec->line, pos, GetSeparator(), token)) {
        char* copy = CopyText(token.c_str());
        if (copy == nullptr) ImpRaise(IMP_E_NOMEMORY, kLineTokenCopy, kParseArgsUnit);
        try {
            rec->tokens.append(copy);
        } catch (LONG status) {
            std::free(copy);
            ImpRaise(static_cast<DWORD>(status), kLineListGrowth, kParseArgsUnit);
        }
    }
    rec->cursor = pos;
}

int CParseArgs::size() const { return rec->tokens.size; }

const char* CParseArgs::GetAt(int i) const {
    return (i < 0 || i >= rec->tokens.size) ? nullptr : rec->tokens.data[i];
}

const char* const* CParseArgs::begin() const { return rec->tokens.data; }
const char* const* CParseArgs::end() const { return rec->tokens.data + rec->tokens.size; }

const char* CParseArgs::get_token(char* out, UINT size, const char* separators) {
    if (out == nullptr) {
        out = g_sharedToken;
        size = sizeof g_sharedToken;
    } else if (size == 0) {
        return nullptr;
    }
    if (rec->line == nullptr) return nullptr;
    std::string token;
    if (!NextToken(rec->line, rec->cursor, separators ? separators : GetSeparator(), token)) return nullptr;
    const std::size_t n = std::min<std::size_t>(token.size(), size - 1);
    std::memcpy(out, token.data(), n);
    out[n] = '\0';
    return out;
}

void CParseArgs::set_token(TOKEN* t, const char* tag, char* buf, UINT size) {
    if (t == nullptr) return;
    t->tag = tag;
    t->buf = buf;
    t->size = size;
}

int CParseArgs::get_tag_string(int count, TOKEN* tokens, int all) {
    const int tracked = count < 0 ? 0 : std::min(count, 32);
    for (int i = 0; i < tracked; ++i)
        if (tokens[i].buf != nullptr && tokens[i].size > 0) tokens[i].buf[0] = '\0';
    const uint32_t every = tracked >= 32 ? ~0u : ((1u << tracked) - 1);
    uint32_t found = 0;
    rec->cursor = 0;
    if (rec->line != nullptr) {
        const char* line = rec->line;
        const char* seps = GetSeparator();
        std::string tok;
        auto next = [&](std::string& t) {
            if (!NextToken(line, rec->cursor, seps, t)) return false;
            if (t.size() > kTagTokenMax) t.resize(kTagTokenMax);
            return true;
        };
        bool stop = false;
        while (!stop && next(tok) && tok != ">") {
            if (tok == "=") continue;
            int i = 0;
            while (i < tracked && (tokens[i].tag == nullptr || strcasecmp(tok.c_str(), tokens[i].tag) != 0)) ++i;
            if (i == tracked) continue;
            const std::size_t beforeEquals = rec->cursor;
            std::string t;
            if (!next(t) || t != "=") {
                rec->cursor = beforeEquals;
                continue;
            }
            std::string value;
            if (!next(value) || value == ">") break;
            std::size_t beforeEnd = rec->cursor;
            while (true) {
                if (!next(t) || t != ";") break;
                std::string further;
                if (!next(further) || further == ">") break;
                value += ':';
                value += further;
                if (value.size() > kTagValueMax) value.resize(kTagValueMax);
                beforeEnd = rec->cursor;
            }
            rec->cursor = beforeEnd;
            if (tokens[i].buf != nullptr && tokens[i].size > 0) {
                const std::size_t n = std::min<std::size_t>(value.size(), tokens[i].size - 1);
                std::memcpy(tokens[i].buf, value.data(), n);
                tokens[i].buf[n] = '\0';
            }
            found |= 1u << i;
            if (found == every) stop = true;
        }
    }
    if (all == 0) return 1;
    return found == every ? 1 : 0;
}

const char* CParseArgs::skip_space(const char* text) {
    if (text == nullptr) return nullptr;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    for (int n; *p != 0 && (n = SpaceAt(p)) > 0;) p += n;
    return *p == 0 ? nullptr : reinterpret_cast<const char*>(p);
}
