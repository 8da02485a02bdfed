// Business forms drawn by code with their fields' truth: invoices, order
// forms, delivery notes, list tables and cards, in Japanese and in English,
// their values to the right of their labels, in ruled cells, on the line
// below or among the rows of a list. A seed varies the positions, widths,
// item order, values and which fields are left out; the keyword definitions
// that find the fields are written with them.
#pragma once

#include "ocr/base/DocumentRecords.h"
#include "ocr/base/tests/DrawnPage.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace fieldtest {

enum class Layout {
    InvoiceJa,
    InvoiceEn,
    OrderCellsJa,
    OrderCellsEn,
    DeliveryJa,
    ListEn,
    ListJa,
    CardJa,
    DeliveryEn,
    CardEn
};
inline constexpr int kLayoutCount = 10;
const char* LayoutName(Layout layout);
bool IsJapanese(Layout layout);

// The keys of the definitions, in the file's order. COMPANY is a company
// name found by the names the definitions list (the keyword export's company
// patterns).
enum class Key { Total, Tax, Order, Date, Dated, Tel, Company };
inline constexpr int kKeyCount = 7;
const char* KeyName(Key key);
// Whether the layout prints the key on some seed (a seed may leave it out).
bool Draws(Layout layout, Key key);

struct Field {
    Key key;
    bool drawable = true;   // the layout prints this key on some seed (a form made by hand: every key)
    bool present = false;   // drawn on the page (label and value)
    std::u32string value;   // as printed
    ocrtest::InkBox box;    // the ink of the value's characters but its commas (a region whose sum lost them)
    ocrtest::InkBox ink;    // the ink of the value as drawn, commas included
    ocrtest::InkBox cell;   // the ruled cell holding the value (empty when not in a cell)
    ocrtest::InkBox label;  // the ink of the label (empty for a value printed bare)
};

struct FieldForm {
    Layout layout = Layout::InvoiceJa;
    uint32_t seed = 0;
    ocrtest::DrawnPage page;
    std::vector<Field> fields;  // one per key, in the file's order
};

// The form of the layout and seed drawn in the face at the size.
FieldForm MakeFieldForm(Layout layout, uint32_t seed, const ocrtest::PageDrawer& drawer, double points, int dpi);

// "mitsumori_keyword.txt" for every key, in Shift_JIS.
std::string KeywordDefinitions();

// The extraction words of the forms' fields for the extended keyword export,
// one keyword per key in the order of Key: the labels of a key as its item
// words (none for the date, found by its pattern alone), and one data word
// of digits with the signs its values hold. The company name has no label
// and no data word of digits: it is no extraction word.
struct WordKey {
    std::vector<const char*> items;  // UTF-8
    const char* pattern;             // UTF-8
    std::vector<const char*> kinds;
};
inline constexpr int kWordKeyCount = static_cast<int>(Key::Company);
extern const WordKey kWordKeys[kWordKeyCount];

// "tokutei_keyword.txt" in Shift_JIS. The first format: head, items, data
// words, attributes, kinds, characters. The second: head, items,
// attributes, then the data words, flat for the keys with labels and in
// the hierarchical form (one alternative) for the date; comment and blank
// lines stand before counted lines.
std::string ExtractionWords(bool second);

// The engine's codes of a value (Shift_JIS, as read) against the printed
// value: both folded to half-width letters, digits and signs.
std::string FoldedCodes(const uint16_t* codes, size_t count);
std::string Folded(const std::u32string& text);

// What the keyword export gave for a form, against its truth: a drawn field
// is right when its key's first value region with characters reads as the
// value (commas aside: the regions hold the digits of a sum) and lies on the
// value's ink (within `tolerance` pixels), or inside its cell; a field the
// layout could print but the seed left off is right when every value region
// of its key is empty. A key the layout never prints is counted apart
// (undrawn, and how many of those came back empty).
struct FieldScore {
    int fields = 0, right = 0, read = 0, placed = 0;
    int leftOut = 0, leftEmpty = 0;
    int undrawn = 0, undrawnEmpty = 0;
    int misplacedRight = 0;  // read as the value but off its place
    bool ordered = true;     // every region stood where its key's order puts it
    void Add(const FieldScore& s) {
        fields += s.fields, right += s.right, read += s.read, placed += s.placed;
        leftOut += s.leftOut, leftEmpty += s.leftEmpty, misplacedRight += s.misplacedRight;
        undrawn += s.undrawn, undrawnEmpty += s.undrawnEmpty;
        ordered = ordered && s.ordered;
    }
};
FieldScore ScoreForm(const FieldForm& form, const DocumentStructure* doc, int tolerance, std::string* log);

// A label or value region of the extended keyword export: its kind (8
// label, 9 value), its box and its characters' codes, folded.
struct Region {
    uint32_t kind = 0;
    OcrBox box{};
    std::string read;
    bool operator==(const Region& o) const {
        return kind == o.kind && box.x1 == o.box.x1 && box.y1 == o.box.y1 && box.x2 == o.box.x2 &&
               box.y2 == o.box.y2 && read == o.read;
    }
};
std::ostream& operator<<(std::ostream& out, const Region& r);

// The label and value regions of a document, in its root page's order.
std::vector<Region> Regions(const DocumentStructure* doc);

// What the extended export gave for a form against its truth. A pair
// belongs to the drawn field whose label its label region lies on, read
// whole; a lone value (the date's keyword has no items) to the date it lies
// on. A field is found when a pair of its own gives its value as printed on
// its place; a pair of a field whose value region lies off the field's
// value is wrong, and so is a lone value on no drawn date (one left out
// included).
struct WordScore {
    int fields = 0, found = 0;
    int misread = 0;       // its own value's place, read otherwise
    int wrong = 0;         // paired with what is not its value
    int stray = 0;         // pairs whose label region is no drawn label
    bool ordered = true;   // the fields' pairs in the keys' order
    std::vector<int> state;  // per key: 2 found, 1 misread, 0 not found
    void Add(const WordScore& s) {
        fields += s.fields, found += s.found, misread += s.misread, wrong += s.wrong, stray += s.stray;
        ordered = ordered && s.ordered;
    }
};
WordScore ScoreWords(const FieldForm& form, const std::vector<Region>& regions, std::string* log);

// "meishi_db.txt" for the document matching, in Shift_JIS: one entry per
// layout (its id EntryId's), weighted words of its own print, entries
// between blank lines, each with a header of its id and the form's name.
std::string MatchDatabase();
int32_t EntryId(Layout layout);

}  // namespace fieldtest
