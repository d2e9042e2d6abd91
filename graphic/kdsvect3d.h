/* 3D vectors: arrows from a start point with a flat head in the screen
 * plane and an optional label beside the tip, each of one of eight types.
 * The type gives the default colour and the display class; a workstation
 * shows whole classes, and all live vectors of a shown class appear on it.
 *
 * Classes: type 1 0x100, 2 0x200, 3..5 0x400, 6 0x800, 7 0x1000, 8 0x2000;
 * all classes 0x3F00.  The kind keeps one workstation set; each workstation
 * in it has a combined list (its draw-list entry, group type 7) calling one
 * list per type, compiled lazily for that workstation's view orientation.
 *
 * Results are display codes (kdserror.h): 8 before the display runs, 25 for
 * a handle that is no live vector.  GUI thread only, with a workstation's
 * context current while lists are compiled and called. */
#ifndef KORVEL_GRAPHIC_KDSVECT3D_H
#define KORVEL_GRAPHIC_KDSVECT3D_H

#include <stdint.h>

#include "base/cm_interface.h"
#include "graphic/kdsinput.h"
#include "graphic/kdskorsys.h"
#include "graphic/kdsworkst.h"

#ifdef __cplusplus
extern "C" {
#endif

#define KDS_VECT3D_ALL_CLASSES 0x3F00

typedef struct KDS_Vect3DRec {
  int32_t number;
  ColorMaterial* colour;
  int32_t type;
  float start[3];
  float vector[3];
  int32_t highlight;
  int32_t arrows;
  char* label;
  int32_t font;
} KDS_Vect3DRec;
typedef KDS_Vect3DRec* KDS_Vect3D;

/* The workstation block of the kind's set. */
typedef struct KDS_Vect3DWorkst {
  KDS_ViewKorsys view;
  int32_t compiled;
  int32_t requested;
  uint32_t combined;
  int32_t changed[8];
  uint32_t lists[8];
} KDS_Vect3DWorkst;

/* The vector is the direction normalised times the length (a negative
 * length reverses it).  46 for length 0, 29 for a direction shorter than
 * 1e-6, 55 when the colour cannot be made. */
int32_t KDS_Vect3D_Create(int32_t type, const float* start, const float* direction, double length,
                          int32_t arrows, const char* label, int32_t font, KDS_Vect3D* handle);
/* New start and vector; 46 for length 0 (before the handle is looked at),
 * 29 for a direction shorter than 1e-6 (nothing changed then). */
int32_t KDS_Vect3D_Update(KDS_Vect3D handle, const float* start, const float* direction,
                          double length);
int32_t KDS_Vect3D_Delete(KDS_Vect3D* handle);
int32_t KDS_Vect3D_Colour(KDS_Vect3D handle, const ColorMaterial* colour);
/* The vector's own colour (not a copy). */
int32_t KDS_Vect3D_GetColour(KDS_Vect3D handle, ColorMaterial** colour);
/* Flag 0 highlights, 1 restores the colour; other combinations change
 * nothing. */
int32_t KDS_Vect3D_HighLight(KDS_Vect3D handle, int32_t flag);
/* Shows the classes of the mask on the workstation, or without any class bit
 * removes the vectors from it (25 when it shows none). */
int32_t KDS_Vect3D_Display(KDS_Workst workst, int32_t mask);
/* 1 when one of the mask's classes was compiled into the workstation's
 * combined list at its last draw. */
int32_t KDS_Vect3D_IsDisplayed(KDS_Workst workst, int32_t mask);
int32_t KDS_Vect3D_Exist(KDS_Vect3D handle);

int32_t KDS_IntUtil_Vect3D_SetViewKorsys(KDS_Workst workst, const KDS_ViewKorsys* view);
/* Brings the workstation's type lists of the mask's classes and its combined
 * list up to date. */
int32_t KDS_IntUtil_Vect3D_ComputeTypes(KDS_Workst workst, int32_t mask);
/* Picking: the type lists of the shown classes of the workstation computed
 * last, under the kind's selection name. */
int32_t KDS_IntUtil_Vect3D_DrawInput(int32_t mask);
/* 1 with the payload {vector, type} ({null, 0} for a number that no live
 * vector has) when the hit is a vector of a class of the mask; else 0. */
int32_t KDS_IntUtil_Vect3D_InterpPick(int32_t mask, int32_t m, const uint32_t* names,
                                      KDS_HandleSelection* payload);
int32_t KDS_IntUtil_Vect3D_DrawVector(const KDS_Vect3DWorkst* block, const KDS_Vect3DRec* vector);
/* The display list of a workstation's type (1..8), 0 when none. */
uint32_t KDS_IntUtil_Vect3D_TypeList(KDS_Workst workst, int32_t type);

int32_t KDS_IntUtil_Vect3D_Init(void);
int32_t KDS_IntUtil_Vect3D_End(void);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSVECT3D_H */
