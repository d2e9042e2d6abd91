/* The objects of wanted types that a store object stands for, and whether
 * an object of a name and type exists.  A plain C header (C11 or C++). */
#ifndef KORVEL_GEOM_GROUPOBJECTS_H
#define KORVEL_GEOM_GROUPOBJECTS_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Type masks: bit k stands for the type code 20301 + k (k = 0 to 14); higher
 * bits are ignored. */
enum { KGSU_MASK_ALL_TYPES = 0x7fff };

/* Appends to the list the identifiers the object stands for: itself when it
 * is no group and its type is wanted (nothing when not), otherwise every
 * object of a wanted type in the group and all its sub-groups, each once,
 * in ascending order, behind the entries already there.  The list's array
 * is a tracked allocation, released with DestroyListObjectCont (list kind
 * 30009); start with count 0 and no array.  0, the code of the failed type
 * look-up, 3000 for a null list, 3002 for a list whose count does not fit
 * its array (a negative count, or entries without an array) or 3001 when
 * the list cannot grow (then unchanged).  An identifier that names no object is no group of no
 * wanted type: nothing is appended. */
int KGSU_GetObjectsOfGroup(unsigned long id, long typeMask, tIDList* list);

/* 1 when an object of the name exists and has the type code, else 0.
 * *id receives the object's identifier whenever an object of the name
 * exists.  0 for a null or empty name or a null output. */
int GeoOfTypeExists(const char* name, long type, unsigned long* id);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GEOM_GROUPOBJECTS_H */
