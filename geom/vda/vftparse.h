// What every statement reader of the translator does with the tokens: the
// slash after the keyword, values separated by commas (a comma at the end of
// a record continues the list on the next record), numbers read from their
// own text, names as parameters, and the messages for each fault.
//
// `vft.ITOK` always indexes the next token not yet used.  The functions
// return a VftGot; a non-zero *status means that a message, a record read or
// a back-step failed and the reader must end with that status.
#ifndef KORVEL_GEOM_VDA_VFTPARSE_H
#define KORVEL_GEOM_VDA_VFTPARSE_H

#include <string>

#include "geom/vda/vft.h"

enum VftGot {
  GOT_VALUE = 0,  // read; ITOK moved past it
  GOT_ERROR = 1,  // a fault, reported: the element is invalid
  GOT_END = 2,    // the input ended inside the statement (no message)
};

// The text of token t of the current record.
std::string VftTokenText(int t);
// True when the name is one of the 16 keywords; *type receives its place.
bool VftKeyword(const std::string& name, int* type);

// The slash after the keyword: message 31 when further tokens follow the
// wrong one, 35 when it is the last or the record ends after the keyword.
int VftSlash(int* status);
// The comma before the next value: message 40 when the record ends, 41 for
// another token; a comma that ends the record reads the continuation.
int VftComma(int* status);
// A real at ITOK.  A name is the next statement's head: message `nameMessage`
// and, when `stepBack`, the record is stepped back for the statement reader;
// any other token gives message 39.
int VftReal(double* value, int nameMessage, bool stepBack, int* status);
// An integer at ITOK (message 32 otherwise).
int VftInt(int* value, int* status);
// A name at ITOK (message 74 otherwise) as a 9-byte field: 8 characters,
// blank-padded, and a NUL.  A longer name gives message 10 with its first 8
// characters, which are used; *tooLong tells it.
int VftName(char field[9], bool* tooLong, int* status);
// Message 42 when tokens are left on the record.
void VftTrailing(int* status);
// Writes a message of kind 9 (or `kind`) with ITOK at token t, for the
// column; non-zero *status when it failed.
void VftReport(int number, int kind, int* status, const std::vector<VftValue>& values = {});

#endif  // KORVEL_GEOM_VDA_VFTPARSE_H
