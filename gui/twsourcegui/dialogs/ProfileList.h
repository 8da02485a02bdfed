// The profile list of the store as the settings windows and the save
// dialog show it: the records of an enumeration (id, flags, name) and the
// text of a list entry, "%03d", a separator and the name, read back into
// id and name.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include <QString>

#include <cstdint>
#include <vector>

class QT_UI;
class QWidget;

struct GuiProfileEntry {
    uint32_t id;
    uint32_t flags;  // bit 0: the profile to select at start
    QString name;
};

// The records of a list the store's EnumA gave (count records, the names in
// the 8-bit code page of the TWAIN language); empty for a null list.
TWSOURCEGUI_API std::vector<GuiProfileEntry> ReadProfileList(const void* list, uint32_t count, uint16_t language);
// The id as three digits or more, the separator, the name.
TWSOURCEGUI_API QString ProfileItemText(uint32_t id, const QString& name, const QString& separator);
// Splits an entry at the first separator: the decimal id before it, the
// name after it. False (id and name untouched) without a separator.
TWSOURCEGUI_API bool ParseProfileItem(const QString& text, const QString& separator, int32_t* id, QString* name);
// A failed profile operation's message: the text (translated in context
// QObject), "\nDetail code: " and the store's error as "0x%08x".
TWSOURCEGUI_API QString ProfileFailureText(const char* text, uint32_t error);
// A settings window's choice of a stored profile by its list entry: the
// profile of the number before the separator is loaded into the source and
// becomes the GUI object's current one; a failed load is shown over parent
// with the store's error ("Failed to load the profile.") and answers false.
TWSOURCEGUI_API bool LoadChosenProfile(QT_UI* ui, QWidget* parent, const QString& entryText, const QString& separator);
// A settings window's reset: the profile the windows opened with is loaded
// again and becomes the current one, the working settings are stored and
// both lists refilled; a failed load is shown over parent ("Failed to
// reset.") and answers false.
TWSOURCEGUI_API bool ReloadInitialProfile(QT_UI* ui, QWidget* parent);
