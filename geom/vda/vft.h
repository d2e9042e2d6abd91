// The VDA-FS translator: its work areas and routines.
//
// The translator reads a VDA-FS 2.0 file in two phases.  Phase 1 (`vftread`)
// reads statement after statement into the element store (vfs_store.h) and
// writes the bulk data of the elements into temporary files; between the
// phases `vftprep` rewinds the files and numbers the elements; phase 2
// converts them into modeller entities.  Everything the user should know goes
// into the report file, message by message.
//
// All state is one module-wide record (`vft`): one translation runs at a time
// in a process.  Routines report through an ok flag (-1 true, 0 false) and a
// status that is non-zero only for input/output and memory failures.  Arrays
// of the record are indexed from 1, as the statements' columns and tokens are
// counted.
#ifndef KORVEL_GEOM_VDA_VFT_H
#define KORVEL_GEOM_VDA_VFT_H

#include <string>

#include <vector>

#include "base/ftnunits.h"
#include "geom/vda/vftio.h"

// The translator's files, by their place in the handle table.
enum VftFile {
  VFT_IN = 0,  // the VDA-FS input
  VFT_FREE,    // kept free
  VFT_MSG,     // the message file
  VFT_REP,     // the report
  VFT_TMP,     // general scratch file
  VFT_PSE,     // point sets: one record of 3 doubles per point
  VFT_MDI,     // point-vector sets: one record of 6 doubles per entry
  VFT_CUR,     // curves
  VFT_SUR,     // surfaces
  VFT_CON,     // curves on surfaces
  VFT_FAC,     // faces
  VFT_GRO,     // groups
  VFT_FILES
};

// Token types of the record reader.
enum VftToken {
  TOK_INVALID = 0,
  TOK_NAME = 1,
  TOK_INT = 2,
  TOK_REAL = 3,
  TOK_COMMA = 4,
  TOK_SLASH = 5,
  TOK_EQUALS = 6
};

// Statement types: the places in the keyword table.
enum VftStatement {
  ST_POINT = 1,
  ST_PSET,
  ST_MDI,
  ST_CURVE,
  ST_CIRCLE,
  ST_SURF,
  ST_ENDSET,
  ST_BEGINSET,
  ST_END,
  ST_HEADER,
  ST_CONS,
  ST_GROUP,
  ST_FACE,
  ST_TOP,
  ST_TMAT,
  ST_TLIST
};

constexpr int kVftTrue = -1;
constexpr int kVftFalse = 0;
constexpr int kVftMaxTokens = 80;

struct VftWork {
  // The record reader.
  char LINE[81];   // the current record, 80 columns and a NUL
  char LINEID[9];  // columns 73 to 80 and a NUL
  int NTOK;        // tokens of the current record
  int TTYP[kVftMaxTokens + 2];
  int TBEG[kVftMaxTokens + 2];  // TBEG(NTOK+1): the column after the last token
  int TLEN[kVftMaxTokens + 2];
  int TFLG[kVftMaxTokens + 2];  // number tokens: digits before the point
  int TDEC[kVftMaxTokens + 2];  // digits after the point
  int TEXP[kVftMaxTokens + 2];  // digits of the exponent
  int ITOK;                     // the token a reader is at
  int records;                  // records read (a back-step subtracts one)
  int prevNumber, prevPrevNumber;
  bool firstRecord;
  bool leadingBlankFlag;
  int backSteps;      // back-steps so far
  int lastHead;       // the record of the last statement head returned
  int headBackSteps;  // back-steps when it was returned
  // The current element's name: 8 characters, blank-padded, and a NUL.
  char ENAMEZ[9];

  // The message file.
  char MSGTXT[100][81];  // 1..99: 1..9 the headings of the message kinds
  char HDRTPL[16][81];   // 1..15: the report heading
  char STATPL[22][81];   // 1..21: the statistics block

  // Statistics by element slot 1..12 (POINT, PSET, MDI, CURVE, CIRCLE, SURF,
  // CONS, GROUP, FACE, none, TMAT, TLIST).
  int RDCNT[13], CVCNT[13], ERCNT[13];
  int recordsRead;  // kept by vftprep for the statistics

  // The files.
  int unit[VFT_FILES];
  bool open[VFT_FILES];
  std::string tmpDir;      // the run's private directory, empty when none
  std::string reportName;  // where the report goes
  std::string reportPart;  // the report while it is written
  int errorFlag;           // a message of the element store could not be written
  int errorMessages;       // error messages (kinds 7 to 9) of the run
  // Those messages in words, in the order written: the element and line
  // of each statement skipped in error (kinds 8, 9), the element store's
  // and the conversion's texts, which name their elements (kind 7).
  std::vector<std::string> errorNotes;
  bool cutShort = false;  // the reading ended before the input's END
  int mainCode = 0;       // the last run's code of vftmain (0: read and converted)
  int readCount = 0;      // the statements the last run read
};

extern VftWork vft;

// Sets the environment of a translation (see the import entry).  0, or the
// code of the first variable that could not be set: 1 a null path, 2 an
// empty or blank path, 3 DATNAM, 4 VFTREP, 5 PID_FATHER default, 6 KORVEL_PID
// default, 7 PID_FATHER, 8 KORVEL_PID unreadable, 11 HEADER, 13 VFTMLD, 14 to
// 21 VFTTMP, VFTPSE, VFTMDI, VFTCUR, VFTSUR, VFTCON, VFTFAC, VFTGRO.
int SetVdaEnvironment(const char* inputPath, const char* reportPath);

extern "C" {
// The translator's entry, without arguments: runs `vftmain` on the file named
// by DATNAM.
void vda2sat();
// Writes message `*number` of the message table for the element store, with
// the second name first and then the first (8 characters each), kind 7.
void vftcmsg(const char* name1, ftnlen len1, const char* name2, ftnlen len2, int* number);
}

// Runs a translation.  *code: 0, 5 files not opened or loaded, 1 phase 1
// failed, 3 the preparation of phase 2 failed, 6 closing failed.
void vftmain(const char* name, int nameLength, int* readCount, int* convertedCount, int* code);
// Opens the files and loads the message file; status 0, 10 a file could not
// be opened, 11 VFTREP unset, 12 a file name could not be built, 20 the
// message file could not be read, 21 the heading could not be written.
void vftopen(const char* name, int nameLength, int* status);
// Writes the statistics, closes the files and removes the temporary ones.
void vftclose(int* status);
// Writes a message: the heading of its kind (1..9) and the text, 80
// characters each.  Status 1 for a bad kind, 2 for a write error.
void vftmsg(const char* text, int textLength, int kind, int* status);
// Message `number` of the table with the values filled into it, through
// vftmsg.  Returns vftmsg's status.
int VftMessage(int number, int kind, const std::vector<VftValue>& values = {});

// Phase 1.
void vftrec(int* more, int* status);
void vftback(int* status);
void vftread(int* count, int* status);
void vftprep(int* status);
// Phase 2: converts the elements and their copies into modeller entities
// (geom/vda/vfs_modeller.h), kind by kind.  *total: the sum of the
// conversion counters; *status 0, or the failed stage: 1 POINT, 2 PSET,
// 3 MDI, 4 CURVE, 5 CIRCLE, 6 SURF, CONS, FACE or GROUP.
void vftconv(int* total, int* status);
// Resets the record reader (blank record, flags, counts, tokens).
void VftResetReader();

// The reader of an element statement: (ok, status) as in the statement
// readers below.
typedef void (*VftReader)(int* ok, int* status);
// The reader of a statement type (null: the statement is skipped with the
// "not supported" warning).
VftReader VftReaderOf(int type);
// Installs the reader of a statement type (for the kinds that come with the
// conversion); returns the reader it replaces.
VftReader VftSetReader(int type, VftReader reader);

// Statement heads and the readers.
void rdstmt(int* ok, int* type, int* recno, int* status);
void vfsexi(const char* name, int* exists);
void rdhead(int* ok, int* status);
void rdpoin(int* ok, int* status);
void rdpset(int* ok, int* status);
void rdmdi(int* ok, int* status);
void rdgrou(int* ok, int* status);
void rdtmat(int* ok, int* status);
void rdtlis(int* ok, int* status);
void rdcirc(int* ok, int* status);
void rdcurv(int* ok, int* status);
void rdcons(int* ok, int* status);
void rdsurf(int* ok, int* status);
void rdface(int* ok, int* status);

// Restarts the generated names (DUMMY, PELE, MELE) from 0: for tests only;
// the translator keeps counting for the life of the library.
void VftResetNameCounters();

#endif  // KORVEL_GEOM_VDA_VFT_H
