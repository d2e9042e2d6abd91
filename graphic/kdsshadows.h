/* Shadows in 3D workstations: cones of the two shadow lights (spot mode 1)
 * or stencil shadow volumes of the shadowing objects (volume modes 0 and
 * 2..8), and the per-workstation shadow record.
 *
 * Shadow light i (0 or 1) is GL_LIGHT3 + i.  Results are KDS_ codes: 8
 * before KDS_IntUtil_Shadows_Init, 25 for a record the pool does not hold, 1
 * for a null pointer, 46 for bad arguments.  GUI thread only, with the
 * workstation's context current. */
#ifndef KORVEL_GRAPHIC_KDSSHADOWS_H
#define KORVEL_GRAPHIC_KDSSHADOWS_H

#include <stdint.h>

typedef struct KDS_WorkstRec* KDS_Workst;

#define KDS_SHADOW_OFF (-1)
#define KDS_SHADOW_SPOTS 1
#define KDS_SHADOW_DEFAULT_CUTOFF 15.0f

typedef struct KDS_ShadowRec {
  float cutOffAngle;
  int32_t updateFlag;
  int32_t availableFlag;
  int32_t mode;
  uint32_t lists[2][4];
} KDS_ShadowRec;

#ifdef __cplusplus
extern "C" {
#endif

int32_t KDS_IntUtil_Shadows_Init(void);
int32_t KDS_IntUtil_Shadows_End(void);
int32_t KDS_IntUtil_Shadows_Workst_Open(KDS_ShadowRec** record);
int32_t KDS_IntUtil_Shadows_Workst_Close(KDS_ShadowRec** record);
int32_t KDS_IntUtil_Shadows_Set_Shadow_Mode(KDS_ShadowRec* record, int32_t mode);
int32_t KDS_IntUtil_Shadows_Get_Shadow_Mode(const KDS_ShadowRec* record, int32_t* mode);
int32_t KDS_IntUtil_Shadows_Set_Shadow_CutOff_Angle(KDS_ShadowRec* record, float angle);
int32_t KDS_IntUtil_Shadows_Get_Shadow_CutOff_Angle(const KDS_ShadowRec* record, float* angle);
int32_t KDS_IntUtil_Shadows_Set_Shadow_Update_Flag(KDS_ShadowRec* record, int32_t flag);
int32_t KDS_IntUtil_Shadows_Get_Shadow_Update_Flag(const KDS_ShadowRec* record, int32_t* flag);
int32_t KDS_IntUtil_Shadows_Get_Shadow_Available_Flag(const KDS_ShadowRec* record, int32_t* flag);

/* Takes over shadow lights whose update counter changed. */
int32_t KDS_IntUtil_Shadows_Update_Shadow_Lights(KDS_Workst workst);
/* Renders the workstation's scene with shadow volumes / with the cones. */
int32_t KDS_IntUtil_Shadows_Update_Shadows(KDS_Workst workst);
int32_t KDS_IntUtil_Shadows_Update_Spots(KDS_Workst workst);
/* Volume calculation for light 0 or 1 between Init and DeInit: the object's
 * list drawn in feedback mode, its outline as seen from the light extruded
 * to 5000 into the volume list. */
int32_t KDS_IntUtil_Shadows_Init_Shadow_Calculation(KDS_Workst workst, uint32_t light);
int32_t KDS_IntUtil_Shadows_Calc_Shadow_Volume(uint32_t light, int32_t objectList,
                                               int32_t volumeList);
int32_t KDS_IntUtil_Shadows_DeInit_Shadow_Calculation(uint32_t light);
/* The projection centre of the workstation's view in world coordinates. */
int32_t KDS_IntUtil_Shadows_Get_Eye_Pos(KDS_Workst workst, double* point);
/* The feedback size the next calculation starts from (8192 at start). */
int32_t KDS_IntUtil_Shadows_FeedbackSize(void);
int32_t KDS_IntUtil_Shadows_SetFeedbackSize(int32_t size);
/* Steps 3 to 6 of a volume calculation on a feedback buffer of `count`
 * floats already read (GL_3D tokens): the outline of its polygons compiled
 * into the volume list.  19 for a polygon of fewer than 3 vertices or an
 * unknown token. */
int32_t KDS_IntUtil_Shadows_Volume_From_Feedback(uint32_t light, const float* feedback,
                                                 int32_t count, int32_t volumeList);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSSHADOWS_H */
