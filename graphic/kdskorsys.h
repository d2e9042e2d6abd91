/* Coordinate systems: a marker at the origin, three axes in red, green and
 * blue, an arrow head at each tip lying in the screen plane, and optional
 * labels beside the tips.
 *
 * Each record has its own display list and workstation set; its draw-list
 * entry (group type 2) names the record.  The list is compiled lazily for
 * the workstation about to draw it, from that workstation's view
 * orientation, and again whenever the length, the labels or the view
 * orientation change.  Picking hits the axes under the kind's selection
 * name; the origin marker is never picked.
 *
 * Results are display codes (kdserror.h): 8 before the display runs, 25 for
 * a handle that is no live record.  GUI thread only, with a workstation's
 * context current while lists are compiled and called. */
#ifndef KORVEL_GRAPHIC_KDSKORSYS_H
#define KORVEL_GRAPHIC_KDSKORSYS_H

#include <stdint.h>

#include "graphic/kdsattr.h"
#include "graphic/kdsinput.h"
#include "graphic/kdsworkst.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A view's orientation: screen right, screen up, towards the viewer (a float
 * triple each), then three floats not used here. */
typedef struct KDS_ViewKorsys {
  float s[3];
  float t[3];
  float n[3];
  float rest[3];
} KDS_ViewKorsys;

/* Flag of a pick candidate under which the axes are picked. */
#define KDS_KORSYS_PICK_AXES 0x4000000

typedef struct KDS_KorSysRec {
  uint32_t list;
  uint32_t names[4]; /* origin, x, y, z axis */
  float length;
  float origin[3];
  float dir[3][3]; /* x, y, z direction as given */
  char* labels[3];
  int32_t font;
  KDS_PolymarkerAttr marker;
  KDS_PolylineAttr axes[3];
  KDS_WorkstList workst; /* slots carry a KDS_ViewKorsys */
  KDS_Workst computedFor;
  int32_t manikin;
} KDS_KorSysRec;
typedef KDS_KorSysRec* KDS_KorSys;

int32_t KDS_KorSys_Create_OrthoKS(const float* origin, const float* x, const float* y,
                                  const float* z, KDS_KorSys* handle);
/* The world axes of length 200, labelled "x", "y", "z" in font 2. */
int32_t KDS_KorSys_Create_WorldKS(KDS_KorSys* handle);
int32_t KDS_KorSys_Delete(KDS_KorSys* handle);
/* A second display on one workstation keeps the one entry. */
int32_t KDS_KorSys_Display(KDS_KorSys handle, KDS_Workst workst);
int32_t KDS_KorSys_UnDisplay(KDS_KorSys handle, KDS_Workst workst);
int32_t KDS_KorSys_Exist(KDS_KorSys handle);
int32_t KDS_KorSys_IsDisplayed(KDS_KorSys handle, KDS_Workst workst);
/* 46 for a length below 1 (the old length stays). */
int32_t KDS_KorSys_SetAxisLength(KDS_KorSys handle, double length);
/* Copies of the labels (null: no label for that axis) and their font. */
int32_t KDS_KorSys_SetAxisLabels(KDS_KorSys handle, const char* x, const char* y, const char* z,
                                 int32_t font);
int32_t KDS_KorSys_AttachManikin(KDS_KorSys handle, int32_t manikin);
int32_t KDS_KorSys_GetAttachedManikin(KDS_KorSys handle, int32_t* manikin);

/* Creation from origin and three directions (twelve floats). */
int32_t KDS_IntUtil_KorSys_Create(const float* block, KDS_KorSys* handle);
/* Compiles the list for the workstation unless it was compiled for it last;
 * 25 when the workstation is not in the set, 1 when its slot has no view. */
int32_t KDS_IntUtil_KorSys_Compute(KDS_KorSys handle, KDS_Workst workst);
/* Hands a workstation's view orientation to every system shown there; a
 * changed one makes the next draw on that workstation recompile. */
int32_t KDS_IntUtil_KorSys_SetViewKorsys(KDS_Workst workst, const KDS_ViewKorsys* view);
/* Picking: with KDS_KORSYS_PICK_AXES in the flags, loads the kind's
 * selection name and calls the record's list. */
int32_t KDS_IntUtil_KorSys_DrawInput(KDS_KorSys handle, int32_t flags);
/* 1 with the payload {system, axis 1..3} when the hit is an axis of a
 * candidate picked by its flags; else 0; 25 for a candidate that is no
 * record. */
int32_t KDS_IntUtil_KorSys_InterpPick(int32_t n, const KDS_KorSys* handles, const int32_t* flags,
                                      int32_t m, const uint32_t* names,
                                      KDS_HandleSelection* payload);
/* The screen angle in [0, 2π) of a projected direction (px, py); 0 when
 * its length is below 0.001. */
float KDS_IntUtil_KorSys_ScreenAngle(float px, float py);
/* The kind's selection name. */
uint32_t KDS_IntUtil_KorSys_SelectionName(void);

int32_t KDS_IntUtil_KorSys_Init(void);
int32_t KDS_IntUtil_KorSys_End(void);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSKORSYS_H */
