/*
 * Tables drive everything here: an entry's id is its index in kEntries, and each sub-menu names a
 * range of those ids. Filling a menu walks the ranges and adds the translated labels under their
 * ids; the id of a chosen entry later leads back through the same table to the token put into the
 * field. The tables have to stay in step, so inserting an entry shifts the ids after it and the
 * ranges that hold them.
 */
#include "gui/twsourcegui/endorser/EndorserInputAssistance.h"

#include "gui/twsourcegui/widgets/CustomSpinBox.h"

#include <QCoreApplication>
#include <QString>

#include <array>

namespace {

struct Entry {
    // The text inserted into the endorser string; plain ASCII, never translated.
    const char* token;
    const char* text;
    // Tells equal source texts apart for the translator: "Number ( 1,2 ... )" stands for both %M
    // and %D. Null where no distinction is made.
    const char* disambiguation;
};

// Indexed by id; entry 0 is never offered.
constexpr Entry kEntries[kLastInputAssistanceId + 1] = {
    {"", "", nullptr},
    {"%YYYY", "AD 4 digits ( 2012,2013 ...)", "YYYY"},
    {"%YY", "AD 2 digits ( 12,13 ...)", "YY"},
    {"%YYY", "JC ( H24,H25 ...)", "YYY"},
    {"%M", "Number ( 1,2 ... )", "M"},
    {"%MM", "Number ( 01,02 ... )", "MM"},
    {"%MMM", "String ( JAN,FEB ... )", "MMM"},
    {"%D", "Number ( 1,2 ... )", "D"},
    {"%DD", "Number ( 01,02 ... )", "DD"},
    {"%H", "Number ( 0,1,2 ... )", "H"},
    {"%HH", "Number ( 00,01,02 ... )", "HH"},
    {"%N", "Number ( 0,1,2 ... )", "N"},
    {"%NN", "Number ( 00,01,02 ... )", "NN"},
    {"%J", "JulianDate", nullptr},
    {",", "Char ( , )", nullptr},
    {"/", "Char ( / )", nullptr},
    {".", "Char ( . )", nullptr},
    {":", "Char ( : )", nullptr},
    {"%03ud", "Number ( 123 )", nullptr},
    {"%04ud", "Number ( 1234 )", nullptr},
    {"%05ud", "Number ( 12345 )", nullptr},
    {"%06ud", "Number ( 123456 )", nullptr},
    {"%07ud", "Number ( 1234567 )", nullptr},
    {"%08ud", "Number ( 12345678 )", nullptr},
    {"%3S", "Number ( 123 )", nullptr},
    {"%4S", "Number ( 1234 )", nullptr},
    {"%5S", "Number ( 12345 )", nullptr},
    {"%6S", "Number ( 123456 )", nullptr},
    {"%7S", "Number ( 1234567 )", nullptr},
    {"%8S", "Number ( 12345678 )", nullptr},
    {"%0/Y", "12/31/2012", "MM/DD/YYYY"},
    {"%1/Y", "31/12/2012", "DD/MM/YYYY"},
    {"%2/Y", "2012/12/31", "YYYY/MM/DD"},
    {"%3/Y", "12/31/12", "MM/DD/YY"},
    {"%4/Y", "12/12/31", "YY/MM/DD"},
    {"%5/Y", "31/Dec/12", "DD/MMM/YY"},
    {"%6/Y", "31/Dec/2012", "DD/MMM/YYYY"},
    {"%7Y", "Dec 31 12", "MMM/DD/YY"},
    {"%8Y", "Dec 31 2012", "MMM/DD/YYYY"},
    {"%9Y", "JulianDate", nullptr},
};

// One titled sub-menu and the ids of its entries, in menu order.
struct SubMenu {
    const char* title;
    // Both ends are included: Month is 4 to 6, which gives %M, %MM and %MMM.
    ToolButtonID first, last;
};

constexpr SubMenu kTwainMenus[] = {
    {"Year", 1, 3},    {"Month", 4, 6},  {"Date", 7, 8},        {"Hour", 9, 10},
    {"Minute", 11, 12}, {"JulianDate", 13, 13}, {"Separator", 14, 17}, {"Counter", 18, 23},
};
constexpr SubMenu kIsisMenus[] = {{"Counter", 24, 29}, {"Date", 30, 39}};

// The index of %YYY in kEntries; it has to move with that entry.
constexpr ToolButtonID kJapaneseEraYear = 3;
constexpr uint32_t kJapanese = 17;

bool Valid(ToolButtonID id) { return id >= kFirstInputAssistanceId && id <= kLastInputAssistanceId; }

// Translated once, at the first call, and kept for the life of the process. The translator
// therefore has to be installed before, and a later change of language does not reach these
// labels. Slot 0 stays an empty string.
const std::array<QString, kLastInputAssistanceId + 1>& Labels() {
    static const std::array<QString, kLastInputAssistanceId + 1> labels = [] {
        std::array<QString, kLastInputAssistanceId + 1> l;
        for (ToolButtonID id = kFirstInputAssistanceId; id <= kLastInputAssistanceId; ++id)
            l[id] = QCoreApplication::translate("QObject", kEntries[id].text, kEntries[id].disambiguation);
        return l;
    }();
    return labels;
}

template <size_t N>
void AddMenus(CustomToolButton* button, const SubMenu (&menus)[N], uint32_t languageId) {
    for (const SubMenu& menu : menus) {
        // Titles, unlike the entry labels, are translated anew on each call.
        button->AddSubMenu(QCoreApplication::translate("QObject", menu.title));
        for (ToolButtonID id = menu.first; id <= menu.last; ++id) {
            // The entry is left out without renumbering the rest: in other languages Year offers
            // ids 1 and 2, and Month still starts at 4.
            if (id == kJapaneseEraYear && languageId != kJapanese) continue;
            button->AddAction(id, Labels()[id], false);
        }
    }
    // Called once after the last sub-menu, not once per sub-menu.
    button->EndSubMenu();
}

}  // namespace

// Returns a string literal, never null, so the caller has nothing to free. Id 20, for example,
// gives "%05ud".
const char* InputAssistanceToken(ToolButtonID id) { return Valid(id) ? kEntries[id].token : ""; }

QString InputAssistanceLabel(ToolButtonID id) { return Valid(id) ? Labels()[id] : QString(); }

void SetupInputAssistanceMenu(CustomToolButton* button, int32_t dsType, uint32_t languageId) {
    if (!button) return;
    if (dsType == 0) AddMenus(button, kTwainMenus, languageId);
    else if (dsType == 1) AddMenus(button, kIsisMenus, languageId);
}

void InsertInputAssistanceToken(CustomSpinBox* field, ToolButtonID id) {
    if (field && Valid(id)) field->InsertText(QString::fromLatin1(InputAssistanceToken(id)));
}
