// The four sides of a page in the order the line and edge steps number them.
#pragma once

namespace advanced {

enum Side { kLeft = 0, kBottom = 1, kRight = 2, kTop = 3 };

}  // namespace advanced
