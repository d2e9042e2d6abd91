/* Optimal angle files: the optimal joint angles of the active manikin,
 * written to a file of their own and read back into the kernel.
 *
 * Layout: "OPTIMAL_ANGLES", "VERSION = 3", "REVISION = 9",
 * "HAND_MODEL = 20582", "NUM_JOINTS = n", then one line per joint: its
 * generic name = a quoted string of the letters of its degrees of freedom
 * ("xz") and, for each, a comma and the angle in degrees. */
#ifndef KORVEL_MISC_TOOLS_OPTIMAL_ANGLES_IO_H
#define KORVEL_MISC_TOOLS_OPTIMAL_ANGLES_IO_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 0; 1 no active manikin; 5 the file cannot be written; 6 a joint's
 * angles or limits cannot be read.  The file is written beside and renamed:
 * a failure leaves the previous file. */
long OAIO_SaveAngles(const char* path);
/* 0; 1 no active manikin; 2 a syntax error or a joint unknown to the
 * manikin; 3 the file cannot be opened; 6 a joint's limits cannot be read.
 * Reading stops at the first error; angles set before it stay set.  Files
 * of version 3 below revision 9 hold the feet's ("GSPL", "GSPR") third
 * angle 90 degrees larger. */
long OAIO_LoadAngles(const char* path);

/* The section "OPTIMAL_ANGLES" of a configuration file: the writer writes
 * "HAND_MODEL", "NUM_JOINTS" and the joint lines into the open file (0; 1
 * no active manikin; 6 a joint's angles or limits cannot be read or the
 * write failed; nothing is written on failure).  The reader reads the
 * section being loaded up to and including "ENDSECTION", with the file's
 * version and revision as the starting ones; results as OAIO_LoadAngles
 * (the end of the file before "ENDSECTION" is 2). */
int OAIO_SaveToCfg(FILE* file);
int OAIO_LoadFromCfg(void);

/* The active manikin's individual name of a body element given by its
 * generic name or its identifier: a new string (StrFreeF2), or null. */
char* getIndividualPartNameByGenericPartName(const char* generic);
char* getIndividualPartNameByGenericPartID(long element);
/* Prints the generic part names with their numbers, and the active
 * manikin's individual names where known, on standard output. */
void printBodyPartNameList(void);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_MISC_TOOLS_OPTIMAL_ANGLES_IO_H */
