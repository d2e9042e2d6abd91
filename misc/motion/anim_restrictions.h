/* The animation simulator's task and results: animation restrictions (a
 * body point, the trajectory it follows and how position and orientation
 * are taken from it) and a chain of result records, one per computed frame.
 * Both travel in animation restriction files: "ANIMRES_V1.2" is written,
 * "ANIMRES_V1.0" to "ANIMRES_V1.2" are read (V1.0 and V1.1 hold their
 * results in binary, little-endian whatever the host). */
#ifndef KORVEL_MISC_MOTION_ANIM_RESTRICTIONS_H
#define KORVEL_MISC_MOTION_ANIM_RESTRICTIONS_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Position mode -1, 0 or 1, orientation mode -1 to 4; -2 is "not set". */
typedef struct tAnimRestriction {
  char* pointName;      /* body point or skin point moved (owned) */
  char* trajectoryName; /* trajectory followed (owned) */
  long state;           /* RESTR_ACTIVE (20441) or RESTR_INACTIVE (20442) */
  long positionMode;
  double value;
  long orientationMode;
} tAnimRestriction;

typedef struct tAnimRestrictList {
  long count;
  tAnimRestriction* restrictions;
} tAnimRestrictList;

/* One computed frame; the chain ends with a null link. */
typedef struct tAnimResSet {
  struct tAnimResSet* next;
  double time;
  tDataRecord data; /* longs, floats, doubles, 8-byte blocks and a tag */
} tAnimResSet;

/* The record functions give 0, or 3 for a null argument. */
long Init_tAnimRestriction_Cont(tAnimRestriction* r);
long Destroy_tAnimRestriction_Cont(tAnimRestriction* r);
/* Frees the destination's names, copies names and values; 8 when memory
 * fails (the destination then holds no names). */
long Copy_tAnimRestriction_Cont(tAnimRestriction* dst, const tAnimRestriction* src);
/* A new empty list, null when memory fails. */
tAnimRestrictList* Create_tAnimRestrictList(void);
long Init_tAnimRestrictList_Cont(tAnimRestrictList* list);
long Destroy_tAnimRestrictList_Cont(tAnimRestrictList* list);
long Destroy_tAnimRestrictList(tAnimRestrictList* list);
/* Appends copies of other's restrictions; 8 when memory fails (the list is
 * left as it was). */
long Append_tAnimRestrictList_Cont(tAnimRestrictList* list, const tAnimRestrictList* other);
/* Replaces the list's contents by copies of other's; 8 when memory fails
 * (the list is then empty). */
long Copy_tAnimRestrictList_Cont(tAnimRestrictList* list, const tAnimRestrictList* other);
/* A new zeroed result record, null when memory fails. */
tAnimResSet* Create_tAnimResSet(void);
long Init_tAnimResSet_Cont(tAnimResSet* set);
/* Frees every record of the chain; *chain becomes null. */
long DestroyComplete_tAnimResSet(tAnimResSet** chain);
/* Links *other behind the last record of *chain; *other becomes null. */
long Append_tAnimResSet(tAnimResSet** chain, tAnimResSet** other);

/* Writes an "ANIMRES_V1.2" file with the restrictions and every record of
 * the chain (the header counts the chain's records).  0, or 34 for a
 * missing path or list, results announced without a chain, a point or
 * trajectory name that is missing, empty or holds a blank (it could not be
 * read again), or a failed write.  The file is written beside and renamed:
 * a failure leaves the previous file. */
long AnimSim_WriteFile(const char* path, const tAnimRestrictList* list, const tAnimResSet* first,
                       long numResults);
/* Reads a file: the restrictions replace the list's, the result records are
 * appended to *chain, which must be empty.  0; 5 a missing argument; 2 the
 * chain already holds records; 35 a file that cannot be opened or read; 36
 * an unknown version; 6 memory failed; 38 a count above 20000.
 * *oldFormat is 1 for a V1.0 file.  A failed read leaves the list and the
 * chain as they were. */
long AnimSim_ReadFile(const char* path, tAnimRestrictList* list, tAnimResSet** chain,
                      long* numResults, long* oldFormat);
/* Brings the point names into the naming of the active manikin: a skin
 * point to its individual name when it has one, else to the generic name.
 * 0; 5 without a list; 9 without an active manikin. */
long AnimSim_AdoptAnimRestrictions(tAnimRestrictList* list);
/* Both names of a body point as new strings (StrFreeF2): 0; 5 a missing or
 * empty name or out pointer; 37 an unknown name (both outs null); 1 a name
 * that is neither generic nor individual. */
long AnimSim_GenBothNames(long manikin, const char* name, char** genericName,
                          char** individualName);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_MISC_MOTION_ANIM_RESTRICTIONS_H */
