// The INI document: parsing, lookups, edits that keep untouched lines, and
// the locked read-modify-replace cycle that every profile write goes through.
#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/config/FileStore.h"
#include "platform/config/Ini.h"
#include "platform/config/IniText.h"

#include <unistd.h>

#include <cerrno>

namespace plat {

using config::NamesEqual;
using config::TrimBlanks;

// The lines of a file as IniFile::Doc holds them: the type of a field of a
// class with linkage, so outside the anonymous namespace.
namespace ini_lines {

// Other covers both blank lines and lines without '='. Only a Section line starts or ends a
// section's range.
enum class Kind { Other, Comment, Section, Key };

// text is what Serialize writes; name and value are derived from it by Classify, so a changed line
// must be built anew rather than have its name or value assigned.
struct Line {
    Kind kind = Kind::Other;
    std::string text;   // the line as it stands in the file, without its line end
    std::string name;   // section or key name, trimmed
    std::string value;  // key value, trimmed, quotes kept
};

}  // namespace ini_lines

namespace {

using ini_lines::Kind;
using ini_lines::Line;

// Gives one line its kind and its name and value. "  Size = 10 " becomes a Key with name "Size"
// and value "10", while text keeps the blanks, so an unedited line goes back as it was read.
Line Classify(std::string text) {
    Line l;
    // Bytes after a NUL are junk for every reader; they stay in the file.
    std::string_view body(text.data(), std::min(text.size(), text.find('\0')));
    // Trimmed before the first character is tested, so an indented header or comment is still
    // recognised.
    body = TrimBlanks(body);
    if (body.empty()) {
        l.kind = Kind::Other;
    } else if (body.front() == ';') {
        l.kind = Kind::Comment;
    } else if (body.front() == '[') {
        // A header without ']' names the rest of the line.
        std::string_view name = body.substr(1);
        // Text after the ']' is ignored: "[A] x" names "A". Without a ']' find gives npos, and
        // substr then takes all that is left.
        name = name.substr(0, name.find(']'));
        l.kind = Kind::Section;
        l.name = TrimBlanks(name);
    } else if (size_t eq = body.find('='); eq != std::string_view::npos) {
        // The first '=' splits the line, so "a=b=c" has the name "a" and the value "b=c". A line
        // that begins with '=' is a key with an empty name.
        l.kind = Kind::Key;
        l.name = TrimBlanks(body.substr(0, eq));
        l.value = TrimBlanks(body.substr(eq + 1));
    } else {
        l.kind = Kind::Other;
        l.name = body;  // a line without '=' as GetPrivateProfileSection lists it
    }
    // Moved last because body is a view into text; name and value have been copied out of it by
    // now.
    l.text = std::move(text);
    return l;
}

// Takes off one pair of equal quotes. The size test keeps a lone quote from counting as both ends,
// and "a' with unlike quotes stays as it is.
std::string StripQuotes(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

// Built through Classify, so the line in memory has the same kind, name and trimmed value it would
// have after being written and read back.
Line MakeKeyLine(std::string_view key, std::string_view value) {
    std::string text(key);
    text += '=';
    text += value;
    return Classify(std::move(text));
}

Line MakeSectionLine(std::string_view section) {
    std::string text = "[";
    text += section;
    text += ']';
    return Classify(std::move(text));
}

// The length 3 is given because the literal contains a NUL, at which a view made from the bare
// pointer would end. NUL counts as a break since Classify ignores what follows it.
bool HasLineBreak(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

}  // namespace

// Tests by a round trip: the name must come back from its header unchanged. "a]b" would return as
// "a" and " a" as "a", so both are refused; an empty name passes as "[]".
bool IniFile::CanHoldSection(std::string_view section) {
    if (HasLineBreak(section)) return false;
    Line l = MakeSectionLine(section);
    return l.kind == Kind::Section && l.name == section;
}

// The key must survive the round trip: ";x" would turn into a comment, and "a=b" would come back
// as the key "a". The value is not compared, so blanks at its ends are accepted though a later
// read trims them.
bool IniFile::CanHoldKey(std::string_view key, std::string_view value) {
    if (HasLineBreak(key) || HasLineBreak(value)) return false;
    Line l = MakeKeyLine(key, value);
    return l.kind == Kind::Key && l.name == key;
}

// Comments, blank lines and lines without '=' may stand in a body; a header may not, since it
// would end the section there.
bool IniFile::CanHoldSectionLine(std::string_view line) {
    return !HasLineBreak(line) && Classify(std::string(line)).kind != Kind::Section;
}

// Sections are not stored as objects but found as index ranges over one flat list, so an insert or
// erase invalidates ranges and Line pointers taken before. The defaults apply to a document that
// starts out empty.
struct IniFile::Doc {
    bool bom = false;
    std::string eol = "\r\n";
    std::vector<Line> lines;

    // [begin, end) of the body of the first section with that name; begin is
    // the line after the header. False when there is none.
    bool FindSection(std::string_view section, size_t& begin, size_t& end) const {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].kind == Kind::Section && NamesEqual(lines[i].name, section)) {
                begin = i + 1;
                // The body runs to the next header or the end of the list; an empty body gives
                // begin == end.
                end = begin;
                while (end < lines.size() && lines[end].kind != Kind::Section) ++end;
                return true;
            }
        }
        return false;
    }

    // The first match in the first section of that name wins; repeats further down are not seen.
    // The pointer holds only until lines is changed.
    const Line* FindKey(std::string_view section, std::string_view key) const {
        size_t b, e;
        if (!FindSection(section, b, e)) return nullptr;
        for (size_t i = b; i < e; ++i)
            if (lines[i].kind == Kind::Key && NamesEqual(lines[i].name, key)) return &lines[i];
        return nullptr;
    }

    // Where a new line of the section goes: after its last non-blank line.
    size_t InsertPoint(size_t begin, size_t end) const {
        // Starting at begin puts the first key of an all-blank section right under its header.
        // With the header at 0, a key at 1 and a blank at 2, the result is 2, so the blank still
        // separates the next section.
        size_t at = begin;
        for (size_t i = begin; i < end; ++i)
            if (!TrimBlanks(lines[i].text).empty()) at = i + 1;
        return at;
    }
};

IniFile::IniFile() : doc_(std::make_unique<Doc>()) {}
// The destructor and the moves are defaulted here because Doc is a complete type only from this
// point on. A moved-from IniFile has no Doc and may only be destroyed or assigned to.
IniFile::~IniFile() = default;
IniFile::IniFile(IniFile&&) noexcept = default;
IniFile& IniFile::operator=(IniFile&&) noexcept = default;
// Copies the whole Doc, so edits to one document do not show in the other.
IniFile::IniFile(const IniFile& o) : doc_(std::make_unique<Doc>(*o.doc_)) {}
IniFile& IniFile::operator=(const IniFile& o) {
    if (this != &o) doc_ = std::make_unique<Doc>(*o.doc_);
    return *this;
}

IniFile IniFile::Parse(std::string_view bytes) {
    IniFile f;
    Doc& d = *f.doc_;
    // substr shortens itself on inputs under three bytes, so an empty or tiny file needs no length
    // test.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        d.bom = true;
        bytes.remove_prefix(3);
    }
    size_t nl = bytes.find('\n');
    // The first LF decides the line end for the whole document: "a\r\nb\n" is later written with
    // CR LF throughout. A file without any LF keeps the CR LF default.
    if (nl != std::string_view::npos) d.eol = nl > 0 && bytes[nl - 1] == '\r' ? "\r\n" : "\n";
    // Lines end at LF, CR LF or a lone CR.
    size_t start = 0;
    // A final line end adds no empty line: for "a\n" start goes from 0 to 2 and the loop stops.
    // Empty lines in between are kept.
    while (start < bytes.size()) {
        size_t stop = bytes.find_first_of("\r\n", start);
        if (stop == std::string_view::npos) stop = bytes.size();
        d.lines.push_back(Classify(std::string(bytes.substr(start, stop - start))));
        // Steps over the LF of a CR LF pair, which would otherwise be read as an extra empty line.
        if (stop < bytes.size() && bytes[stop] == '\r' && stop + 1 < bytes.size() && bytes[stop + 1] == '\n') ++stop;
        start = stop + 1;
    }
    return f;
}

// Replaces the document on failure too, leaving it empty, so a caller must look at the result
// before writing the document back.
DWORD IniFile::Load(const std::string& path) {
    std::string bytes;
    DWORD e = config::ReadWholeFile(path, bytes);
    *this = e == ERROR_SUCCESS ? Parse(bytes) : IniFile();
    return e;
}

// Adds the line end after each line including the last, so a file that lacked a final one gains
// it, and mixed line ends become uniform.
std::string IniFile::Serialize() const {
    std::string out;
    if (doc_->bom) out = "\xEF\xBB\xBF";
    for (const auto& l : doc_->lines) {
        out += l.text;
        out += doc_->eol;
    }
    return out;
}

bool IniFile::HasSection(std::string_view section) const {
    size_t b, e;
    return doc_->FindSection(section, b, e);
}

// nullopt means that the section or key is missing; a key with nothing after '=' gives an empty
// string instead.
std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
    const Line* l = doc_->FindKey(section, key);
    if (!l) return std::nullopt;
    return StripQuotes(l->value);
}

std::string IniFile::GetString(std::string_view section, std::string_view key, std::string_view defaultValue) const {
    auto v = Get(section, key);
    return v ? *v : std::string(defaultValue);
}

// A missing or empty value gives the default, but one without digits such as "abc" is parsed and
// gives 0. The quotes are already gone, so "" in the file counts as empty.
UINT IniFile::GetInt(std::string_view section, std::string_view key, INT defaultValue) const {
    auto v = Get(section, key);
    if (!v || v->empty()) return static_cast<UINT>(defaultValue);
    return config::ParseProfileInt(*v);
}

// Lists headers in file order, a repeated section once for each header.
std::vector<std::string> IniFile::SectionNames() const {
    std::vector<std::string> names;
    for (const auto& l : doc_->lines)
        if (l.kind == Kind::Section) names.push_back(l.name);
    return names;
}

std::vector<std::string> IniFile::KeyNames(std::string_view section) const {
    std::vector<std::string> names;
    size_t b, e;
    if (!doc_->FindSection(section, b, e)) return names;
    for (size_t i = b; i < e; ++i)
        if (doc_->lines[i].kind == Kind::Key) names.push_back(doc_->lines[i].name);
    return names;
}

std::vector<std::pair<std::string, std::string>> IniFile::Entries(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> entries;
    size_t b, e;
    if (!doc_->FindSection(section, b, e)) return entries;
    for (size_t i = b; i < e; ++i) {
        const Line& l = doc_->lines[i];
        if (l.kind == Kind::Key) entries.emplace_back(l.name, StripQuotes(l.value));
    }
    return entries;
}

// Unlike Entries this keeps the quotes of a value. Comments and blank lines are left out, and " A
// = 1 " is listed as "A=1".
std::vector<std::string> IniFile::SectionLines(std::string_view section) const {
    std::vector<std::string> out;
    size_t b, e;
    if (!doc_->FindSection(section, b, e)) return out;
    for (size_t i = b; i < e; ++i) {
        const Line& l = doc_->lines[i];
        if (l.kind == Kind::Key)
            out.push_back(l.name + "=" + l.value);
        else if (l.kind == Kind::Other && !l.name.empty())
            out.push_back(l.name);
    }
    return out;
}

// Returns whether the document changed, which Update takes as the signal to write. Refused input
// and an unchanged line both give false, so a caller that must tell them apart checks with the
// CanHold functions first.
bool IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    if (!CanHoldSection(section) || !CanHoldKey(key, value)) return false;
    Doc& d = *doc_;
    size_t b, e;
    if (!d.FindSection(section, b, e)) {
        d.lines.push_back(MakeSectionLine(section));
        d.lines.push_back(MakeKeyLine(key, value));
        return true;
    }
    for (size_t i = b; i < e; ++i) {
        Line& l = d.lines[i];
        if (l.kind == Kind::Key && NamesEqual(l.name, key)) {
            // Keeps the key as the file spells it: setting "SIZE" to 2 over "Size = 1" gives
            // "Size=2". The whole texts are compared, so a line that differs just in blanks around
            // '=' still counts as changed.
            Line updated = MakeKeyLine(l.name, value);
            if (updated.text == l.text) return false;
            l = std::move(updated);
            return true;
        }
    }
    d.lines.insert(d.lines.begin() + static_cast<std::ptrdiff_t>(d.InsertPoint(b, e)), MakeKeyLine(key, value));
    return true;
}

bool IniFile::DeleteKey(std::string_view section, std::string_view key) {
    Doc& d = *doc_;
    size_t b, e;
    if (!d.FindSection(section, b, e)) return false;
    bool changed = false;
    // Runs backwards so that an erase does not shift the lines still to be checked. All repeats of
    // the key in this section go, or the next one would become visible to Get.
    for (size_t i = e; i-- > b;) {
        if (d.lines[i].kind == Kind::Key && NamesEqual(d.lines[i].name, key)) {
            d.lines.erase(d.lines.begin() + static_cast<std::ptrdiff_t>(i));
            changed = true;
        }
    }
    return changed;
}

bool IniFile::DeleteSection(std::string_view section) {
    Doc& d = *doc_;
    bool changed = false;
    size_t b, e;
    // Every section of that name goes, so that a repeated one does not reappear.
    while (d.FindSection(section, b, e)) {
        // b - 1 is the header, which FindSection guarantees to exist. Comments and blank lines up
        // to the next header go with it.
        d.lines.erase(d.lines.begin() + static_cast<std::ptrdiff_t>(b - 1), d.lines.begin() + static_cast<std::ptrdiff_t>(e));
        changed = true;
    }
    return changed;
}

bool IniFile::ReplaceSection(std::string_view section, const std::vector<std::string>& newLines) {
    if (!CanHoldSection(section)) return false;
    // All lines are checked before the first edit, so a refusal leaves the document as it was.
    for (const auto& t : newLines)
        if (!CanHoldSectionLine(t)) return false;
    Doc& d = *doc_;
    std::vector<Line> body;
    for (const auto& t : newLines) body.push_back(Classify(t));
    size_t b, e;
    if (!d.FindSection(section, b, e)) {
        d.lines.push_back(MakeSectionLine(section));
        d.lines.insert(d.lines.end(), body.begin(), body.end());
        return true;
    }
    // The header stays in place, and b remains the right place to insert after the erase. Old
    // comments and blank lines of the body are dropped; true is returned even if the new lines
    // equal the old.
    d.lines.erase(d.lines.begin() + static_cast<std::ptrdiff_t>(b), d.lines.begin() + static_cast<std::ptrdiff_t>(e));
    d.lines.insert(d.lines.begin() + static_cast<std::ptrdiff_t>(b), body.begin(), body.end());
    return true;
}

// The lock is held from before the load until after the replace; otherwise two writers could load
// the same state and the later one would undo the earlier one's edit. The edit callback returns
// true to have the document written.
DWORD IniFile::Update(const std::string& path, const std::function<bool(IniFile&)>& edit) {
    std::string dir = DirName(path);
    // A bare file name has no folder part and skips this test.
    if (!dir.empty() && !DirectoryExists(dir)) return ERROR_PATH_NOT_FOUND;
    std::string lockPath = config::ProfileLockPath(path);
    if (lockPath.empty()) return ERROR_PATH_NOT_FOUND;
    config::FileLock lock(lockPath);
    if (lock.error() != ERROR_SUCCESS) return lock.error();
    IniFile doc;
    DWORD e = doc.Load(path);
    // A missing file starts as an empty document and is created below. Other read errors must stop
    // here: Load has left the document empty, and writing it would wipe out the file's content.
    if (e != ERROR_SUCCESS && e != ERROR_FILE_NOT_FOUND) return e;
    // Nothing to change counts as success, and the file is not rewritten, so its line ends stay as
    // they were.
    if (!edit(doc)) return ERROR_SUCCESS;
    // The file is replaced by a rename, which a read-only file would not stop.
    if (e == ERROR_SUCCESS && ::access(path.c_str(), W_OK) != 0) return ErrorFromErrno(errno);
    return config::ReplaceFileAtomically(path, doc.Serialize());
}

}  // namespace plat
