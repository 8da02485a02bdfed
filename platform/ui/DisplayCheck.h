// Whether an X server takes a client: what Qt's xcb platform needs of the
// display before it would abort the process.
#pragma once

#include <string>

namespace plat {

// True when a connection to the X display `display` (as DISPLAY gives it)
// is accepted. Asks through libxcb, as Qt does (loaded when first needed);
// without that library it cannot tell and answers true. The answer for a
// display is kept for the life of the process.
bool X11DisplayAccepts(const char* display);

}  // namespace plat
