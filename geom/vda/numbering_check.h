// The checks of a file's line identification before an import: VDA-FS files
// number their lines in columns 73 to 80, IGES files carry a section letter
// in column 73 and a number within the section after it.
//
// Both read the first ten records (96 columns each) and set *result:
//   0 ten good records; 1 no free unit or the file cannot be opened; 2 read
//   error; 3 close error; 4 no record; 5 fewer than ten records; 10 the
//   identification is misplaced, empty, too long or not numeric (IGES: or
//   the section letter is not one of "BCSGDPT"); 20 the number cannot be
//   read; 30 the number does not increase.
// *reserved is set to 0.  Called through CallFortran with the path and its
// length.
#ifndef KORVEL_GEOM_VDA_NUMBERING_CHECK_H
#define KORVEL_GEOM_VDA_NUMBERING_CHECK_H

#include "base/ftnunits.h"

extern "C" {
void checkVdaFsNumbering(const char* path, ftnlen pathLength, int* result, int* reserved);
void checkIgesNumbering(const char* path, ftnlen pathLength, int* result, int* reserved);
}

#endif  // KORVEL_GEOM_VDA_NUMBERING_CHECK_H
