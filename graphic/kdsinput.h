/* Selection lists: the display's record of picked display elements.
 *
 * The GUI walks the lists and reads element fields directly, so the element
 * and list layouts below are part of the library's interface.  A list built
 * only through these functions never holds two equal elements.
 *
 * Element memory: 256 static elements handed out from a rover, beyond them
 * the tracked pool "KDS_INPUT_TREFFER"; KDS_IntUtil_Input_End frees every
 * chain that still holds a tracked element.  Single thread; no locks. */
#ifndef KORVEL_GRAPHIC_KDSINPUT_H
#define KORVEL_GRAPHIC_KDSINPUT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct KDS_EnvironRec;
struct KDS_EnvironObjRec;

/* Element kinds. */
#define KDS_INPUT_MANIKIN 0
#define KDS_INPUT_ENVIRON 1
#define KDS_INPUT_DIAGR2D 2
#define KDS_INPUT_ANIMARC 3
#define KDS_INPUT_KORSYS 4
#define KDS_INPUT_VECT3D 5

/* Order keys of KDS_IntUtil_Input_SortList. */
#define KDS_INPUT_KEY_KIND 0
#define KDS_INPUT_KEY_ZMAX_LARGE 1
#define KDS_INPUT_KEY_ZMIN_SMALL 2

/* Manikin payload: display handle, kernel manikin identifier, selection type
 * (0..14, 15 none), name (owned by the element, null until named), pick index
 * (render-object number in bits 24-31, element index in bits 0-23). */
typedef struct KDS_ManikinSelection {
  void* manikin;
  int32_t manId;
  int32_t selType;
  char* name;
  int32_t pickIndex;
} KDS_ManikinSelection;

/* Environment payload: payload kind (0 store object, 1 the display's own
 * data), environment display handle, environment number, object handle,
 * store type code and identifier (kind 0), data kind 1..5 (kind 1), name. */
typedef struct KDS_EnvironSelection {
  int32_t payloadKind;
  void* environ;
  int32_t environNumber;
  void* object;
  int32_t storeType;
  int32_t storeId;
  int32_t dataKind;
  char* name;
} KDS_EnvironSelection;

/* 2D diagram payload: diagram, element class (0 arrow, 1 marker, 2 line,
 * 3 axis, 4 area, 5 none), element key (-1 none). */
typedef struct KDS_Diagr2DSelection {
  void* diagram;
  int32_t elemClass;
  int32_t elemKey;
} KDS_Diagr2DSelection;

/* Animated arcs (handle), coordinate systems (handle, axis 1..3) and 3D
 * vectors (handle, the vector's type). */
typedef struct KDS_HandleSelection {
  void* handle;
  int32_t second;
} KDS_HandleSelection;

typedef union KDS_InputPayload {
  KDS_ManikinSelection manikin;
  KDS_EnvironSelection environ;
  KDS_Diagr2DSelection diagr2d;
  KDS_HandleSelection animArc;
  KDS_HandleSelection korSys;
  KDS_HandleSelection vect3d;
  uint64_t words[8];
} KDS_InputPayload;

typedef struct KDS_InputElem {
  int32_t kind;
  double zmin;
  double zmax;
  KDS_InputPayload payload;
  struct KDS_InputElem* next;
  struct KDS_InputElem* prev;
} KDS_InputElem;

typedef struct KDS_InputList {
  int32_t count;
  KDS_InputElem* first;
} KDS_InputList;

/* Count 0, no first element; 1 for a null list. */
int32_t KDS_Input_InitList(KDS_InputList* list);

/* 1 when the list holds an element equal to `elem`, else 0 (also for null). */
int32_t KDS_Input_IsInList(const KDS_InputElem* elem, const KDS_InputList* list);

/* Prepends a copy of `elem` unless an equal element is present (then 0 with
 * nothing changed).  1 for null arguments, 7 when memory is short. */
int32_t KDS_Input_AddToList(KDS_InputList* list, const KDS_InputElem* elem);

/* Unlinks and frees the list element equal to `elem` (which may be that very
 * member).  1 for null arguments. */
int32_t KDS_Input_DeleteFromList(KDS_InputList* list, const KDS_InputElem* elem);

/* Frees every element, first to last; count 0.  1 for a null list. */
int32_t KDS_Input_DeleteList(KDS_InputList* list);

/* Union into `dest` (new elements in front, in reverse source order); the
 * source ends empty.  1 for null lists, 7 when memory is short (both lists
 * then consistent, partly processed). */
int32_t KDS_Input_JoinList(KDS_InputList* dest, KDS_InputList* source);

/* `a` becomes the symmetric difference (the rest of `b` in front, last moved
 * first), `b` the intersection.  1 for null lists, 7 when memory is short. */
int32_t KDS_Input_SplittList(KDS_InputList* a, KDS_InputList* b);

/* 1 when equal as sets (same count, every element matched), else 0; 0 for a
 * null list. */
int32_t KDS_Input_CompareList(const KDS_InputList* a, const KDS_InputList* b);

/* Deletes the destination's elements and prepends a copy of every source
 * element in source order (the copy holds them reversed).  Copying a list
 * onto itself changes nothing.  1 for null lists, 7 when memory is short. */
int32_t KDS_Input_CopyList(const KDS_InputList* source, KDS_InputList* dest);

/* A free-standing environment element for the object in the environment
 * (kind 1, zmin 0, zmax 1, no links, the payload as a pick gives it, and its
 * name).  8 before the start; the environment display's code (25 for a
 * handle that is not live) on failure; 1 for a null element. */
int32_t KDS_Input_GenEnvObjSelection(struct KDS_EnvironRec* environ,
                                     struct KDS_EnvironObjRec* object, KDS_InputElem* elem);
/* Frees the name of an element that still has the form made by
 * KDS_Input_GenEnvObjSelection (kind 1, zmin 0, zmax 1, no links); any other
 * element is left alone.  8 before the start. */
int32_t KDS_Input_ClearEnvObjSelection(KDS_InputElem* elem);

/* Start and end of the list and picking module (called by KDS_Init and
 * KDS_End).  The end frees every chain still holding a tracked element;
 * lists that callers still hold are invalid afterwards. */
int32_t KDS_IntUtil_Input_Init(void);
int32_t KDS_IntUtil_Input_End(void);

/* ---- Element memory and order, for the picking and the display kinds ---- */

/* 1 when the two elements are equal (kind and the kind's payload words,
 * names included: null equals only null). */
int32_t KDS_IntUtil_Input_ElemEqual(const KDS_InputElem* a, const KDS_InputElem* b);

/* The first element of `list` equal to `elem`, or null. */
KDS_InputElem* KDS_IntUtil_Input_FindInList(const KDS_InputList* list, const KDS_InputElem* elem);

/* Order of `x` against its predecessor `p` under `key`: -1 x before p, 0
 * equal, 1 not before. */
int32_t KDS_IntUtil_Input_CompareOrder(const KDS_InputElem* x, const KDS_InputElem* p, int32_t key);

/* Stable insertion sort of the list under `key`.  1 for a null list. */
int32_t KDS_IntUtil_Input_SortList(KDS_InputList* list, int32_t key);

/* A new element (contents undefined, name null): static pool first, then the
 * tracked pool.  7 with *elem null when neither delivers. */
int32_t KDS_IntUtil_Input_AllocElem(KDS_InputElem** elem);

/* A new element holding a copy of `src` (links included, own name). */
int32_t KDS_IntUtil_Input_CopyElem(const KDS_InputElem* src, KDS_InputElem** elem);

/* Frees the element's name and the element; *elem becomes null. */
int32_t KDS_IntUtil_Input_FreeElem(KDS_InputElem** elem);

/* Number of tracked-pool elements alive (elements beyond the static 256). */
int32_t KDS_IntUtil_Input_TrackedCount(void);

/* Puts the element at the head of the list / takes it out of the list (its
 * links cleared); the count follows.  Nothing is freed. */
void KDS_IntUtil_Input_Prepend(KDS_InputList* list, KDS_InputElem* elem);
void KDS_IntUtil_Input_Unlink(KDS_InputList* list, KDS_InputElem* elem);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSINPUT_H */
