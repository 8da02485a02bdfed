// The string table of the option's dialogs: English texts by id, Japanese
// ones at id + 100.
#pragma once

#include <QString>

namespace mondrel {

// The text of a string id; empty for an id the table does not hold.
QString DialogString(int id);

}  // namespace mondrel
