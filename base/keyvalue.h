// Key-value text files: a standard header and value lines "key = value".
//
// Each function works on an open stream of the caller and writes or reads
// one header or one line, so the caller fixes the order of keys.  Write
// functions return what fprintf returns for their last write; read
// functions return 1 on success and 0 on failure.
//
// Reading a value line takes the next line (at most 499 characters; a
// longer line fails) that is not empty and does not begin with "#" after
// trimming.  "key = []" means no value (count 0).  Otherwise the line must
// match the key and the value's format, key with case; a blank of the
// pattern matches any amount of white space.
#ifndef KORVEL_BASE_KEYVALUE_H
#define KORVEL_BASE_KEYVALUE_H

#include <cstdio>

// Program version written into every header.
constexpr int kKorvelVersionMajor = 3;
constexpr int kKorvelVersionMinor = 9;
constexpr int kKorvelVersionPatch = 17;

// With flag set: "Korvel V3.9.17", the title (ending in its own version) and
// an empty line, author, creation date, system and an empty line.  Without
// it one empty line.
int writeHeader(FILE* stream, const char* title, int flag);

// "key = value"; with flag 0 "key = []" (strings: two quotes).
int writeInteger(FILE* stream, const char* key, int value, int flag);
int writeBoolean(FILE* stream, const char* key, int value, int flag);
int writeDouble(FILE* stream, const char* key, double value, int decimals, int flag);
int writePoint(FILE* stream, const char* key, double x, double y, double z, int decimals, int flag);
int writeVector(FILE* stream, const char* key, double x, double y, double z, int decimals,
                int flag);
int writeString(FILE* stream, const char* key, const char* text, int flag);

// Reads a header written with `title` (without its version).  Each output
// may be null; text outputs hold at least 100 characters and are "[unknown]"
// when the header has no value for them.
int readHeader(FILE* stream, const char* title, int* program_major, int* program_minor,
               int* program_patch, int* file_major, int* file_minor, char* author, char* date,
               char* time, char* system);

// count (may be null): 1 when a value was read, 0 for no value or failure.
int readInteger(FILE* stream, const char* key, int* value, int* count);
int readBoolean(FILE* stream, const char* key, int* value, int* count);
int readDouble(FILE* stream, const char* key, double* value, int* count);
// The point is left unchanged when no value was read.
int readPoint(FILE* stream, const char* key, double* x, double* y, double* z, int* count);
int readVector(FILE* stream, const char* key, double* x, double* y, double* z, int* count);
// text: at least 500 characters; the value between the quotes (at most 498).
int readString(FILE* stream, const char* key, char* text);

#endif  // KORVEL_BASE_KEYVALUE_H
