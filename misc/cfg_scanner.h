// The token scanner of configuration files, also the general tokenizer with
// which modules read their own text files.  One input at a time per process.
//
// Tokens (CFG_GetToken's result): 0 end of file, 1 word ([A-Za-z][A-Za-z0-9_]*),
// 2 number ([+-]?[0-9]+(.[0-9]*)?([eE][+-]?[0-9]+)?), 3 string (between
// double quotes, line ends included, no escape), 4 ",", 5 "=", 6 line end
// (a run of CR and LF, in line mode only).  Blanks and tabs are skipped, in
// free mode also line ends; "#" up to and including the next line feed is a
// comment.  Any other character is echoed to standard output and skipped.
// Matching is longest-match.
//
// The token value buffer (1024 bytes) holds a word's or string's text (cut
// to 1023 characters; CFG_TokenLength tells a cut one) or a number's value
// as a double in its first 8 bytes; the other tokens leave it as it was.
//
// A failed read prints a message on standard error, ends the input (the
// scanner answers end of file) and sets the flag of CFG_ScanFailed; the
// process goes on.
#ifndef KORVEL_MISC_CFG_SCANNER_H
#define KORVEL_MISC_CFG_SCANNER_H

#include <cstddef>

enum CfgTokenKind {
  CFG_TOKEN_EOF = 0,
  CFG_TOKEN_WORD = 1,
  CFG_TOKEN_NUMBER = 2,
  CFG_TOKEN_STRING = 3,
  CFG_TOKEN_COMMA = 4,
  CFG_TOKEN_EQUALS = 5,
  CFG_TOKEN_LINE_END = 6,
};

// Size of the token value buffer that CFG_GetToken fills.
constexpr std::size_t CFG_TOKEN_BUFFER_SIZE = 1024;

extern "C" {

// Opens path for reading in free mode (a file still open is closed first).
// 0, or 1 when the file cannot be opened or is neither a file nor a
// directory (a directory opens, and reading it fails).
int CFG_OpenFile(const char* path);
// The same in line mode: line ends are tokens of kind 6.
int CFG_OpenFileWithLFs(const char* path);
// Closes the input; the result of closing (0 when nothing was open).
int CFG_CloseFile();
// Reads the next token, copies the whole token value buffer into buffer
// (which must hold CFG_TOKEN_BUFFER_SIZE bytes) and returns its kind.
int CFG_GetToken(void* buffer);
// Switches to line mode and collects the raw text of every token, each
// followed by one blank, into text (size bytes with the terminator) until a
// token of `kind` that matches `value` (kinds 1 and 3: the text `value`,
// compared case-sensitively; kind 2: the double at `value`; other kinds:
// any token of the kind).  The match is not collected; free mode is set
// again.  0 on the match; 2 at the end of the input (also when kind 0 was
// asked for); 3 when the next token would not fit into text.
int CFG_ScanUntil(int kind, const void* value, char* text, int size);
// 1 when reading the current input failed (the scanner then answered end
// of file), else 0.
int CFG_ScanFailed();
// The line (from 1) on which the last token began; 0 before the first.
int CFG_TokenLine();
// The length of the last token's whole text when it was a word or a string
// (the value buffer keeps at most CFG_TOKEN_BUFFER_SIZE - 1 characters of
// it), else 0.
std::size_t CFG_TokenLength();

}  // extern "C"

#endif  // KORVEL_MISC_CFG_SCANNER_H
