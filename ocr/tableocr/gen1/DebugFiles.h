// Debug images and dumps of the table extraction (no extraction step calls
// them): binary PGM and PBM files and CSV lines of line and run records.
// A failure prints its message and returns -1; nothing ends the process.
#pragma once

#include <cstdint>
#include <cstdio>

struct YokoLine;
struct TateLine;
struct YokoRun;
struct TateRun;

// Reads a binary 255-level PGM file into a new tracked block. 0, or -1.
int tbl_read_pgm(const char* path, uint8_t** pixels, int* width, int* height);
// Reads a binary PBM file into a new tracked block; the byte count, or -1.
int tbl_read_pbm(const char* path, uint8_t** pixels, int* width, int* height);
// Writes height rows of (width + 7) / 8 bytes as a PBM file. 0, or -1.
int tbl_write_pbm(const char* path, const uint8_t* rows, int width, int height);
// Writes height rows of width bytes as a 255-level PGM file. 0, or -1.
int tbl_write_pgm(const char* path, const uint8_t* rows, int width, int height);

// One "%d,%d,%d,%d\n" line per record (deleted lines left out).
void tbl_dump_yoko_lines(FILE* out, const YokoLine* lines, int count);
void tbl_dump_tate_lines(FILE* out, const TateLine* lines, int count);
// The kept lines at full scale (times the stretch factor f).
void tbl_dump_yoko_lines_scaled(FILE* out, const YokoLine* lines, int count, int f);
void tbl_dump_tate_lines_scaled(FILE* out, const TateLine* lines, int count, int f);
void tbl_dump_yoko_runs(FILE* out, const YokoRun* runs, int count);
// The runs not yet absorbed.
void tbl_dump_tate_runs(FILE* out, const TateRun* runs, int count);
