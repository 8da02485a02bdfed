// Upkeep of the geometry of segmentation records after a change of
// membership: character size and mean gap, bounding boxes, limit and
// free-extent rectangles, and the clipping of a record's rectangles at a
// separator or obstacle. Nothing here allocates or fails.
#pragma once

#include <cstdint>

struct LineGroup;
struct PtrList;

// size and gap of every record of kind 1 to 4 (other kinds untouched).
void groups_set_size_and_gap(PtrList* list);
// The box of every record with members becomes the union of theirs.
void groups_fit_boxes(PtrList* list);
// The limit rectangle and lim_ok of every group from its members, then the
// free-extent rectangle and free_ok against the other groups of the list.
// `members` is not read.
void groups_set_limits(const PtrList* members, PtrList* groups);
// The group's limit and free-extent rectangles stop one pixel short of the
// other record (a separator of kind 64 or 96 counts as its middle row, one
// of kind 80 as its middle column). Returns the group.
LineGroup* group_clip_by_separator(LineGroup* group, const LineGroup* other);
// 1 for at most one member, or two whose member counts add up to at most 100.
int group_is_small_pair(const LineGroup* group);
