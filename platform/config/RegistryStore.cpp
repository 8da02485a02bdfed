#include "platform/config/RegistryStore.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/config/FileStore.h"
#include "platform/config/IniText.h"

#include <sys/stat.h>

#include <cstdio>

namespace plat::config {

namespace {

constexpr std::string_view kHeaderV1 = "KORVANE-REGISTRY 1";
constexpr std::string_view kHeader = "KORVANE-REGISTRY 2";

bool IsTextType(DWORD type) { return type == 1 || type == 2 || type == 7; }  // SZ, EXPAND_SZ, MULTI_SZ

bool NeedsEscape(unsigned char c) { return c < 0x21 || c == '%' || c == 0x7F; }

const char kHex[] = "0123456789abcdef";

void AppendEscaped(std::string& out, std::string_view s) {
    for (unsigned char c : s) {
        if (NeedsEscape(c)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Unescape(std::string_view s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        if (i + 2 >= s.size()) return false;
        int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

bool UnHex(std::string_view s, std::string& out) {
    out.clear();
    if (s.size() % 2) return false;
    for (size_t i = 0; i < s.size(); i += 2) {
        int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

// Splits off the next space-separated token.
std::string_view NextToken(std::string_view& rest) {
    size_t sp = rest.find(' ');
    std::string_view tok = rest.substr(0, sp);
    rest = sp == std::string_view::npos ? std::string_view() : rest.substr(sp + 1);
    return tok;
}

void AppendValues(const RegNode& n, std::string& out) {
    for (const auto& v : n.values) {
        out += "V " + std::to_string(v.type) + " n:";
        AppendEscaped(out, v.name);
        if (IsTextType(v.type)) {
            out += " s:";
            AppendEscaped(out, v.data);
        } else {
            out += " x:";
            for (unsigned char c : v.data) {
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
        }
        out += '\n';
    }
}

// A decimal number of at most digits digits; false for anything else.
bool ParseNumber(std::string_view tok, size_t digits, unsigned long long& v) {
    if (tok.empty() || tok.size() > digits) return false;
    v = 0;
    for (char c : tok) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    return true;
}

// "V <type> n:<name> s:<text> | x:<hex>" (without the "V ") onto node.
bool ParseValue(std::string_view rest, RegNode& node) {
    std::string_view typeTok = NextToken(rest);
    std::string_view nameTok = NextToken(rest);
    std::string_view dataTok = NextToken(rest);
    unsigned long long type = 0;
    if (!ParseNumber(typeTok, 10, type) || !rest.empty() || type > 0xFFFFFFFFull) return false;
    std::string name, data;
    if (nameTok.substr(0, 2) != "n:" || !Unescape(nameTok.substr(2), name)) return false;
    if (dataTok.substr(0, 2) == "s:") {
        if (!Unescape(dataTok.substr(2), data)) return false;
    } else if (dataTok.substr(0, 2) == "x:") {
        if (!UnHex(dataTok.substr(2), data)) return false;
    } else {
        return false;
    }
    if (RegValue* v = node.Value(name)) {
        v->type = static_cast<DWORD>(type);
        v->data = std::move(data);
    } else {
        node.values.push_back({std::move(name), static_cast<DWORD>(type), std::move(data)});
    }
    return true;
}

// Reads the lines after the header. keyLine gives the key a "K" line names
// (the text after "K", possibly empty), or null when the line is malformed.
template <class KeyLine>
bool ParseLines(std::string_view bytes, KeyLine keyLine) {
    RegNode* current = nullptr;
    while (!bytes.empty()) {
        size_t nl = bytes.find('\n');
        std::string_view line = bytes.substr(0, nl);
        bytes = nl == std::string_view::npos ? std::string_view() : bytes.substr(nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        if (line == "K" || line.substr(0, 2) == "K ") {
            current = keyLine(line.size() > 2 ? line.substr(2) : std::string_view());
            if (!current) return false;
        } else if (line.substr(0, 2) == "V " && current) {
            if (!ParseValue(line.substr(2), *current)) return false;
        } else {
            return false;
        }
    }
    return true;
}

// The first form: "K <path>" with the whole path on every key line.
bool ParseV1(std::string_view bytes, RegNode& root) {
    std::string name;
    return ParseLines(bytes, [&](std::string_view path) -> RegNode* {
        RegNode* n = &root;
        size_t depth = 0;
        while (!path.empty()) {
            size_t bs = path.find('\\');
            if (++depth > kMaxKeyDepth || !Unescape(path.substr(0, bs), name) || name.empty()) return nullptr;
            bool created;
            n = &n->AddChild(name, created);
            path = bs == std::string_view::npos ? std::string_view() : path.substr(bs + 1);
        }
        return n;
    });
}

// The current form: "K <depth> <name>"; chain[d] is the last key seen at level d.
bool ParseV2(std::string_view bytes, RegNode& root) {
    std::vector<RegNode*> chain{&root};
    std::string name;
    return ParseLines(bytes, [&](std::string_view rest) -> RegNode* {
        unsigned long long depth = 0;
        if (!ParseNumber(NextToken(rest), 3, depth)) return nullptr;
        if (depth == 0) {
            if (!rest.empty()) return nullptr;
            chain.resize(1);
            return &root;
        }
        std::string_view nameTok = NextToken(rest);
        if (depth > kMaxKeyDepth || depth > chain.size() || !rest.empty() || !Unescape(nameTok, name) || name.empty())
            return nullptr;
        chain.resize(depth);
        bool created;
        chain.push_back(&chain.back()->AddChild(name, created));
        return chain.back();
    });
}

}  // namespace

RegNode::RegNode(const RegNode& o) : name(o.name), values(o.values) {
    std::vector<std::pair<const RegNode*, RegNode*>> work{{&o, this}};
    while (!work.empty()) {
        auto [from, to] = work.back();
        work.pop_back();
        for (const auto& [fold, child] : from->subkeys) {
            auto copy = std::make_unique<RegNode>();
            copy->name = child->name;
            copy->values = child->values;
            work.emplace_back(child.get(), copy.get());
            to->subkeys.emplace_hint(to->subkeys.end(), fold, std::move(copy));
        }
    }
}

RegNode::~RegNode() {
    // Subtrees are taken apart level by level; each node dies without children.
    std::vector<std::unique_ptr<RegNode>> pending;
    for (auto& [fold, child] : subkeys) pending.push_back(std::move(child));
    subkeys.clear();
    while (!pending.empty()) {
        std::unique_ptr<RegNode> n = std::move(pending.back());
        pending.pop_back();
        for (auto& [fold, child] : n->subkeys) pending.push_back(std::move(child));
        n->subkeys.clear();
    }
}

const RegNode* RegNode::Child(std::string_view n) const {
    auto it = subkeys.find(FoldName(n));
    return it == subkeys.end() ? nullptr : it->second.get();
}

RegNode* RegNode::Child(std::string_view n) {
    auto it = subkeys.find(FoldName(n));
    return it == subkeys.end() ? nullptr : it->second.get();
}

RegNode& RegNode::AddChild(std::string_view n, bool& created) {
    auto& slot = subkeys[FoldName(n)];
    created = !slot;
    if (!slot) {
        slot = std::make_unique<RegNode>();
        slot->name = n;
    }
    return *slot;
}

const RegValue* RegNode::Value(std::string_view n) const {
    for (const auto& v : values)
        if (NamesEqual(v.name, n)) return &v;
    return nullptr;
}

RegValue* RegNode::Value(std::string_view n) {
    for (auto& v : values)
        if (NamesEqual(v.name, n)) return &v;
    return nullptr;
}

bool ParseHive(std::string_view bytes, RegNode& root) {
    if (bytes.empty()) return true;  // an empty file is an empty hive
    size_t nl = bytes.find('\n');
    std::string_view header = bytes.substr(0, nl);
    if (!header.empty() && header.back() == '\r') header.remove_suffix(1);
    std::string_view rest = nl == std::string_view::npos ? std::string_view() : bytes.substr(nl + 1);
    if (header == kHeader) return ParseV2(rest, root);
    if (header == kHeaderV1) return ParseV1(rest, root);
    return false;
}

std::string SerializeHive(const RegNode& root) {
    std::string out(kHeader);
    out += "\nK 0\n";
    AppendValues(root, out);
    // Depth first without recursion: one subkey iterator per open level.
    using It = std::map<std::string, std::unique_ptr<RegNode>>::const_iterator;
    std::vector<std::pair<It, It>> levels{{root.subkeys.begin(), root.subkeys.end()}};
    while (!levels.empty()) {
        auto& [it, end] = levels.back();
        if (it == end) {
            levels.pop_back();
            continue;
        }
        const RegNode& n = *(it++)->second;
        out += "K " + std::to_string(levels.size()) + ' ';
        AppendEscaped(out, n.name);
        out += '\n';
        AppendValues(n, out);
        levels.emplace_back(n.subkeys.begin(), n.subkeys.end());
    }
    return out;
}

Hive::Hive(std::string folder)
    : folder_(std::move(folder)), file_(JoinPath(folder_, "hive.reg")), lockFile_(JoinPath(folder_, "hive.lock")) {}

Hive& Hive::At(const std::string& folder) {
    static std::mutex lock;
    static auto* hives = new std::map<std::string, std::unique_ptr<Hive>>;  // lives as long as the process
    std::lock_guard<std::mutex> g(lock);
    auto& slot = (*hives)[folder];
    if (!slot) slot.reset(new Hive(folder));
    return *slot;
}

Hive::Stamp Hive::StampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    const auto ns = [](const timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; };
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
            ns(st.st_mtim), ns(st.st_ctim)};
}

DWORD Hive::Load(std::shared_ptr<const RegNode>& root) {
    // Stamped before the read: a change while it reads shows next time.
    const Stamp stamp = StampOf(file_);
    if (cached_ && stamp == cachedStamp_) {
        root = cachedRoot_;
        return ERROR_SUCCESS;
    }
    std::string bytes;
    DWORD e = ReadWholeFile(file_, bytes);
    if (e == ERROR_FILE_NOT_FOUND) {
        bytes.clear();
    } else if (e != ERROR_SUCCESS) {
        return e;
    }
    auto fresh = std::make_shared<RegNode>();
    if (!ParseHive(bytes, *fresh)) return ERROR_BADDB;
    cached_ = true;
    cachedStamp_ = stamp;
    cachedRoot_ = fresh;
    root = std::move(fresh);
    return ERROR_SUCCESS;
}

DWORD Hive::Read(std::shared_ptr<const RegNode>& root) {
    std::lock_guard<std::mutex> g(mutex_);
    return Load(root);
}

DWORD Hive::Modify(const std::function<DWORD(RegNode& root, bool& changed)>& edit) {
    std::lock_guard<std::mutex> g(mutex_);
    if (!DirectoryExists(folder_) && !CreateDirectories(folder_)) return ERROR_CANTOPEN;
    FileLock lock(lockFile_);
    if (lock.error() != ERROR_SUCCESS) return lock.error();
    std::shared_ptr<const RegNode> current;
    DWORD e = Load(current);
    if (e != ERROR_SUCCESS) return e;
    auto copy = std::make_shared<RegNode>(*current);
    bool changed = false;
    e = edit(*copy, changed);
    if (e != ERROR_SUCCESS || !changed) return e;
    std::string bytes = SerializeHive(*copy);
    e = ReplaceFileAtomically(file_, bytes);
    if (e != ERROR_SUCCESS) return e;
    // Still under the writers' lock: the file is the one just written.
    cached_ = true;
    cachedStamp_ = StampOf(file_);
    cachedRoot_ = std::move(copy);
    return ERROR_SUCCESS;
}

}  // namespace plat::config
