// Linking fragments (groups of few members) across their direction: a
// group of dir 1 gets the mutual nearest group below it in link, one of
// dir 2 the nearest to its right; link2 holds the neighbour on the other
// side during a pass and is null on return. No memory is used.
#pragma once

struct PtrList;

// Each returns the number of records in the list.
int lines_link_fragments(PtrList* list);
// Shorter reaches, a size rule and the small-pair condition.
int lines_link_fragments2(PtrList* list);
// lines_link_fragments2 with lines_compatible on every candidate taken.
int lines_link_fragments_v(PtrList* list);
// link and link2 of every record become null.
int lines_clear_links(PtrList* list);
