/* Shared utilities of the anthropometric data modules: file names inside the
 * anthropometry configuration directory, the next meaningful line of a file,
 * error blocks appended to the error log, the token readers of free-format
 * parameter files (also used by the autonomous-manikin modules) and the
 * keyed two-language message texts of "msgtxt.asc".  One thread. */
#ifndef KORVEL_MISC_ANTHRO_KAEUTILS_H
#define KORVEL_MISC_ANTHRO_KAEUTILS_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Frees a previous *out and hands out a new text (MemAlloc0F2, 256
 * characters; the caller frees it with MemFreeF2) holding directory and name
 * joined with "/" and every %NAME% reference expanded.  0; 3 for a null
 * argument; 8 when memory runs out, the name is longer than 255 characters
 * or a reference cannot be expanded (*out is then null). */
int KAEutils_BuildFileName(const char* directory, const char* name, char** out);

/* Frees a previous *line and hands out the next line of the file that does
 * not begin with a TAB, a blank or "!" and is not empty (MemAlloc0F2, 256
 * characters, line end removed; freed with MemFreeF2).  0 when a line was
 * read; 1 when the file ends first; 2 for a line longer than 255 characters
 * (a format error of the file: the line is consumed, *line stays null); 3
 * for a null argument; 8 when memory runs out. */
int KAEutils_GetFileString(FILE* file, char** line);

/* Appends an error block (function, called function, code, comment; each
 * text may be null) to the error log named by FEHLER (directory) and
 * PROGFEHL (file name).  0 when appended; 1 when either variable is unset or
 * longer than 254 characters, or the file cannot be opened. */
int KAEutils_LogFileErrorMessage(const char* function, const char* called, long code,
                                 const char* comment);

/* The text of the key in the current language (German when
 * KV_IsLanguageGerman), or null for an unknown key.  The texts live for the
 * rest of the process.  The first call loads "%CADINFO%/msgtxt.asc"; when it
 * cannot be opened the next call tries again; a file with a line that does
 * not parse gives null for every key. */
const char* GetStringFromFile(const char* key);

/* Forgets the loaded message texts, so that the next lookup loads the file
 * again (for a changed CADINFO). */
void KAEutils_FreeMessageTexts(void);

#ifdef __cplusplus
}

// Token readers on a file read byte by byte.  A token is a run of
// characters up to a zero byte, TAB, line feed or blank; "//" and "/" "*"
// start comments (a comment right after token characters ends the token).
// Token buffers hold KAE_TOKEN_MAX characters and the terminating zero: a
// longer token is a format error, its rest is skipped and the reader gives
// 0.  These are C++ functions (gReadINT is overloaded).
// The readers report the autonomous manikin's internal step results.
#include "misc/autonom/ErrorData.h"
constexpr ErrorData ED_NOTHING_READ = ED_FALSE;
constexpr ErrorData ED_READ = ED_TRUE;
enum { KAE_TOKEN_MAX = 511 };

/* Exactly one byte; 1 when one was read. */
ErrorData gReadCHAR(FILE* file, char& c);
/* One token into buffer (at least KAE_TOKEN_MAX + 1 characters).  1 when a
 * token ended at a separator or comment; 0 at the end of the file (the
 * characters gathered so far stay in the buffer, terminated) and for an
 * over-long token (buffer then empty). */
ErrorData gReadSTRING(FILE* file, char* buffer);
/* One token; 1 when it equals name exactly. */
ErrorData gReadParameter(FILE* file, const char* name);
/* One token; when it equals name, the next token into value (at least
 * KAE_TOKEN_MAX + 1 characters) and 1; otherwise 0 and nothing more read. */
ErrorData gReadParameterSTRING(FILE* file, const char* name, char* value);
ErrorData gReadParameterDOUBLE(FILE* file, const char* name, double* value);
ErrorData gReadParameterINT(FILE* file, const char* name, int* value);
ErrorData gReadParameterBOOL(FILE* file, const char* name, bool* value);
/* The next token converted; 0 when there is none. */
double gReadDOUBLE(FILE* file);
float gReadFLOAT(FILE* file);
int gReadINT(FILE* file);
/* 0 when no token was read; else 1 and the converted value. */
ErrorData gReadINT(FILE* file, int& value);
bool gReadBOOL(FILE* file);

#include <string>

namespace kae {
/* Reads one line (line feed removed, a carriage return before it too) of at
 * most `limit` characters.  0 read, 1 end of file (nothing read), 2 longer
 * than the limit (the rest of the line is consumed).  With `need_end` a last
 * line without a line end counts as end of file. */
int ReadLine(FILE* file, std::string& line, size_t limit, bool need_end = false);
/* KAEutils_GetFileString into a string (codes as there, without 3 and 8). */
int NextLine(FILE* file, std::string& line);
/* Directory joined with name and expanded (at most 255 characters); false
 * when it does not fit or a reference is not set. */
bool BuildName(const char* directory, const char* name, std::string& out);
/* strtod/strtol over the whole text (leading blanks allowed); false else. */
bool ToDouble(const std::string& text, double& value);
bool ToInt(const std::string& text, int& value);
/* A cursor over a whole file's text for the free-format readers: comment
 * lines ("!" at a line start) and empty lines are skipped where a format
 * allows them; numbers are white-space separated tokens of at most
 * KAE_TOKEN_MAX characters. */
class TextCursor {
 public:
  /* False when the file cannot be opened. */
  bool Open(const char* path);
  /* Skips comment lines and lines holding only white space. */
  void SkipComments();
  /* The next token (false at the end or for an over-long one). */
  bool Token(std::string& token);
  bool Int(int& value);
  bool Double(double& value);
  /* Skips the rest of the current line. */
  void SkipLine();
  bool AtEnd() const { return pos_ >= text_.size(); }

 private:
  void SkipBlanks();
  std::string text_;
  size_t pos_ = 0;
};
}  // namespace kae
#endif

#endif /* KORVEL_MISC_ANTHRO_KAEUTILS_H */
