/* Start-up and shut-down of the display, the initialised flags and the two
 * identifier sources: object identifiers (the names of OpenGL display lists)
 * and name identifiers (the names of the selection name stack).
 *
 * One display per process, on the GUI thread; no locks. */
#ifndef KORVEL_GRAPHIC_KDSINIT_H
#define KORVEL_GRAPHIC_KDSINIT_H

#include <stdint.h>

#include "graphic/kdsmemlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* KDS_Init flags. */
#define KDS_INIT_NO_OBJECT_IDS 0x10000
#define KDS_INIT_NO_NAME_IDS 0x1000000

/* Set-up data of an identifier source. */
#define KDS_ID_LIST 1
#define KDS_ID_GENERATOR 2
typedef struct KDS_IdListData {
  int32_t count; /* at least 1 */
  const uint32_t* ids;
} KDS_IdListData;
typedef struct KDS_IdGeneratorData {
  int32_t mode; /* 1 ascending, 2 descending, 3 ascending up to `end` */
  uint32_t start;
  uint32_t end;
} KDS_IdGeneratorData;

/* Starts the display: the general pool, the identifier sources (unless the
 * flags say otherwise each is an ascending generator from 1) and every module
 * in its order.  9 when already started; the first module's failure code. */
int32_t KDS_Init(int32_t flags);

/* Ends every module in its order, the object-identifier source, then the
 * general pool.  8 when not started; the first module's failure code (the
 * display then stays started). */
int32_t KDS_End(void);

/* 0 when the display's flag and `moduleFlag` both equal `expected`, else 1. */
int32_t KDS_IntUtil_PruefeInit(int32_t expected, int32_t moduleFlag);

/* 1 while the display is started. */
int32_t KDS_IntUtil_IsStarted(void);

/* The display's general pool (untracked). */
KDS_MemList* KDS_IntUtil_GeneralPool(void);

/* Sets up a source: type 1 with KDS_IdListData (its identifiers are copied),
 * type 2 with KDS_IdGeneratorData (mode 3 swaps a start above the end).
 * 10 for another type, a null datum or a list count below 1; 7 when memory
 * is short. */
int32_t KDS_Init_ObjectId(int32_t type, const void* data);
int32_t KDS_Init_NameId(int32_t type, const void* data);

/* The next identifier: 12 when a list or a bounded generator is exhausted,
 * 13 when the source is not set up (or a generator of mode 0). */
int32_t KDS_IntUtil_Get_ObjectId(uint32_t* id);
int32_t KDS_IntUtil_Get_NameId(uint32_t* id);

/* Reserves n consecutive object identifiers from an ascending generator
 * (mode 1); 13 for any other source. */
int32_t KDS_IntUtil_Get_ContObjectIds(int32_t n, uint32_t* first);

/* Gives identifiers back: every object identifier that names a display list
 * of the current context has that list deleted.  Identifiers are never
 * handed out again.  0. */
int32_t KDS_IntUtil_GetBack_ObjectIds(int32_t n, const uint32_t* ids);
int32_t KDS_IntUtil_GetBack_NameIds(int32_t n, const uint32_t* ids);

/* Advanced options: 1 the polygon mode of the manikin surfaces (int32: 0
 * filled, 1 lines, 2 points; other values mean filled), 3 their shininess
 * (float in [0, 128], else 46 with nothing changed).  Options 0 and 2 belong
 * to the environment display; options above 3 are ignored with 0.  Setting
 * a new value marks the owning records for a rebuild.  1 for a null value
 * pointer; Get writes a polygon mode as int32 and a shininess as float. */
int32_t KDS_SetAdvancedOption(uint32_t option, const void* value);
int32_t KDS_GetAdvancedOption(uint32_t option, void* value);

/* Row-major 4×4 to OpenGL's column-major order: (r, c) lands at 4c + r.  0. */
int32_t KDS_IntUtil_Matrix3D_to_Vector(const double* matrix, double* vector);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSINIT_H */
