// The steps of the tree line extraction: wrapping boxes into characters,
// building line candidates from link chains and settling them, merging
// overlapping records and overlapping members of lines, splitting at
// separators, merging link chains, single-character lines, blocks, and the
// reading order of blocks. Lists: C boxes, W characters, L lines, B blocks,
// S separators; in W, L and B every record's members are of the level
// below. Each step returns 0, or 1 when memory runs out (what it changed so
// far stays changed), unless said otherwise.
#pragma once

#include <cstdint>

struct LineGroup;
struct PtrList;

// One character record (kind 2, state 1) per box of C, in order; the box
// gets state 2 and the character as parent.
int groups_wrap(PtrList* boxes, PtrList* chars);
// groups_wrap, then mutually nearest characters merge pass after pass. s:
// the driver's scale value (below 1: the fixed sizes).
int groups_wrap_merge(PtrList* boxes, PtrList* chars, int16_t s);
// One line candidate (kind 3, state 3) per chain of link (dir 1) and of
// link2 (dir 2) among the free characters; selector 0 only link, 1 only
// link2, any other value both.
int groups_build_chains(PtrList* chars, PtrList* lines);
int groups_build_chains_dir(PtrList* chars, PtrList* lines, int selector);
// Settles the characters claimed by two candidates, drops weak candidates,
// sets the free characters' dir and turns kept candidates into lines.
int chains_resolve_shared(PtrList* chars, PtrList* lines, int16_t s);
// Keeps a candidate only beside a line of its direction, then settles.
int chains_keep_supported(PtrList* chars, PtrList* lines, int16_t s);
// 1 when records of equal dir overlap (their clusters in touching), else 0
// (touching freed); *error 1 and 0 returned when memory runs out.
int groups_find_overlaps(PtrList* list, int* error);
// The same, a pair counting only inside the later record's limit rectangle.
int groups_find_overlaps_within(PtrList* list, int* error);
// Merges each cluster into its first record (the others freed).
int groups_merge_overlaps(PtrList* list);
// The same, each record joining at most one cluster.
int groups_merge_overlaps_once(PtrList* list);
// Merges the members of each group that overlap along its dir; the taken
// members leave `members_list` and are freed; then fits its boxes.
int lines_merge_overlapping_members(PtrList* members_list, PtrList* groups);
// Cuts groups where a separator crosses the run of their members; the new
// groups (kind 4) are appended to the list.
int lines_split_at_separators(PtrList* groups, const PtrList* separators);
// Merges each chain of link into its head (the followers freed); the
// number of merges, 0 with *error 1 when memory runs out.
int groups_merge_link_chains(PtrList* list, int* error);
// Every free character becomes a one-member line of the nearest line's dir
// (1, or the default, when there is none; a default of 0 then ends the
// step). 14 for a default other than 0, 1 or 2.
int groups_make_single_lines(PtrList* chars, PtrList* lines);
int groups_make_single_lines_dir(PtrList* chars, PtrList* lines, int default_dir);
// One block per line; blocks under 10 pixels wide or high are dropped.
int lines_make_blocks(PtrList* lines, PtrList* blocks);
// 0 when two records of the list have members with identical boxes, else 1.
int groups_share_no_box(const PtrList* list);
// Numbers the blocks in reading order (order) and sorts the list by it.
void blocks_set_reading_order(PtrList* blocks);
