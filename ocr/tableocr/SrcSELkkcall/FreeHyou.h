// Releasing the work tables of the first-generation frame extraction.
#pragma once

struct HyouWork;

// Releases, for each of the count tables, the piece lists of its segments,
// its cells' rectangle lists, its segment, cell and corner arrays; then the
// table array itself (null accepted).
void S_FreeHYOU(HyouWork* tables, int count);
