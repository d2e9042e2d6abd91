/* Picking: a mouse position or a rubber-band rectangle in a workstation
 * becomes a selection list of the display elements under it, and the 3D
 * point under the cursor is found for re-centring a view.
 *
 * The candidates' kinds draw their pickable geometry under selection names
 * in OpenGL selection mode (below the root name 0xFFFFFFFF); every hit record
 * is then offered to the kinds' interpretations in the fixed order manikin,
 * environment, 2D diagram, animated arc, coordinate system, 3D vector.  Hits
 * on one element merge their depth ranges; shaded manikins and environments
 * hide what lies behind them in a point pick; a point pick keeps one element
 * (the smallest kind, then the smallest selection type or rank, then the
 * nearest; of two equal ones the later).
 *
 * The selection buffer starts at 24,576 words and is doubled whenever a pass
 * overflows it (the pass is then repeated).  State is module-wide; GUI
 * thread only. */
#ifndef KORVEL_GRAPHIC_KDSPICK_H
#define KORVEL_GRAPHIC_KDSPICK_H

#include <stdint.h>

#include "graphic/kdsinput.h"
#include "graphic/kdsworkst.h"

/* Candidate flags the picking itself interprets. */
#define KDS_PICK_MANIKIN_EXPAND 0x1000 /* pick every class, widen the rest */
#define KDS_PICK_MANIKIN_ALL 0x2FFF
#define KDS_PICK_ENVIRON_GROUP 0x400000 /* pick every class, group the rest */
#define KDS_PICK_ENVIRON_ALL 0x3FFF00

#define KDS_PICK_POINT 0
#define KDS_PICK_RECT 1

#define KDS_PICK_INITIAL_BUFFER 24576

/* A pick candidate: element kind (KDS_INPUT_), display handle, the kind's
 * pickable element classes. */
typedef struct KDS_InputObject {
  int32_t kind;
  void* object;
  int32_t flags;
} KDS_InputObject;

typedef struct KDS_InputObjectList {
  int32_t count;
  KDS_InputObject* objects;
} KDS_InputObjectList;

/* Mode 0 point, 1 rectangle with the corners (x0, y0), (x1, y1) in window
 * pixels; any other mode keeps the pick size of the previous pick. */
typedef struct KDS_PickArea {
  int32_t mode;
  uint32_t x0, y0, x1, y1;
} KDS_PickArea;

/* Window pixels, y counted downwards from the top. */
typedef struct KDS_PickPoint {
  uint32_t x, y;
} KDS_PickPoint;

/* What picking needs of a candidate kind.  Null entries are skipped (a kind
 * without `exist` has no candidates). */
typedef struct KDS_PickKindOps {
  int32_t (*exist)(void* object);
  int32_t (*isDisplayed)(void* object, KDS_Workst workst);
  /* Brings the object's lists up to date for the workstation before the
   * pass. */
  int32_t (*prepare)(void* object, KDS_Workst workst);
  int32_t (*drawInput)(void* object, KDS_Workst workst, int32_t flags);
  /* 1 with the payload filled when the hit belongs to one of the n
   * candidates. */
  int32_t (*interpPick)(int32_t n, void* const* objects, const int32_t* flags, int32_t m,
                        const uint32_t* names, KDS_InputPayload* payload);
  /* 1 when the element's object is shown shaded in the workstation and hides
   * what lies behind it. */
  int32_t (*occludes)(const KDS_InputElem* elem, KDS_Workst workst);
  /* The widening of the expansion bit: `valid` 1 when the payload's class is
   * among the flags; `widen` 0 converted, 1 the element is to be dropped,
   * anything else leaves it as it was. */
  int32_t expandBit;
  int32_t expandFlags;
  int32_t (*valid)(int32_t flags, const KDS_InputPayload* payload);
  int32_t (*widen)(KDS_InputPayload* payload);
  /* Rectangle picks: 0 when the element is to be removed. */
  int32_t (*keepInRect)(const KDS_InputElem* elem, KDS_Workst workst, const KDS_PickArea* area);
  /* Fills a missing name. */
  int32_t (*name)(KDS_InputPayload* payload);
  /* A payload's object, to match it with its candidates. */
  void* (*objectOf)(const KDS_InputPayload* payload);
} KDS_PickKindOps;

#ifdef __cplusplus
extern "C" {
#endif

/* The picked elements into `result` (emptied first without freeing what it
 * held).  8 before the start, 1 for a null result list; an empty candidate
 * list gives 0 and an empty result; the workstation's activation code; 7
 * when the selection buffer cannot be enlarged. */
int32_t KDS_Input_Pick(KDS_Workst workst, const KDS_PickArea* area,
                       const KDS_InputObjectList* candidates, const KDS_PickPoint* point,
                       KDS_InputList* result);
/* The world point on the nearest candidate surface under the window point;
 * 52 when nothing was hit. */
int32_t KDS_Input_Immed_Pick(KDS_Workst workst, uint32_t x, uint32_t y,
                             const KDS_InputObjectList* candidates, float* world);

/* Replaces a kind's operations (the environment display fills its row). */
int32_t KDS_IntUtil_Input_SetPickKind(int32_t kind, const KDS_PickKindOps* ops);
/* The selection buffer's capacity in words; a new capacity (7 when it
 * cannot be allocated, the old buffer kept). */
int32_t KDS_IntUtil_Input_SelectBufferSize(void);
int32_t KDS_IntUtil_Input_SetSelectBufferSize(int32_t words);
/* The pick size of the last pick and its invalid-area flag. */
int32_t KDS_IntUtil_Input_PickSize(double* width, double* height, int32_t* invalid);
/* Candidate blocks held in the static areas (0 between picks). */
int32_t KDS_IntUtil_Input_StaticBlocks(void);

/* Fills the rows of the 2D diagrams and the animated arcs. */
int32_t KDS_IntUtil_Pick_DiagramKinds(KDS_PickKindOps* diagram, KDS_PickKindOps* arc);

int32_t KDS_IntUtil_Pick_Init(void);
int32_t KDS_IntUtil_Pick_End(void);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSPICK_H */
