/* Workstations: the display's drawing surfaces.  A workstation is one OpenGL
 * context on one window of the window-system layer (platform/gl), 3D (depth
 * test, lights, shadows) or 2D (diagrams).  It owns its window size, its
 * view, its background colour, its layer switches, a contour plane, its
 * shadow state and an ordered draw list of groups {group type, object,
 * display list}; KDS_Workst_Update clears, loads the view, draws the list in
 * an opaque and a transparent pass and swaps the buffers.
 *
 * All contexts form one share group: a list compiled in one workstation is
 * callable in every other.  Results are KDS_ codes: 8 before the display and
 * the module are started, 25 for a workstation that is not open.  GUI thread
 * only; a function that draws or maps leaves its workstation's context
 * current. */
#ifndef KORVEL_GRAPHIC_KDSWORKST_H
#define KORVEL_GRAPHIC_KDSWORKST_H

#include <stdint.h>

#include "base/cm_interface.h"
#include "graphic/kdsview.h"

struct KglWindow;

#define KDS_WORKST_2D 0
#define KDS_WORKST_3D 1

typedef struct KDS_WorkstRec* KDS_Workst;

/* Open attributes: the kind and the background (null: the default of the
 * kind at that moment). */
typedef struct KDS_WorkstOpenAttr {
  int32_t kind;
  const ColorMaterial* background;
} KDS_WorkstOpenAttr;

/* A draw-list group: type (KDS_GROUP_ of kdsattr.h), object or null, display
 * list or -1. */
typedef struct KDS_Group {
  int32_t type;
  void* object;
  int32_t list;
} KDS_Group;

/* A set of workstations kept by a display object, with an optional extra
 * block per workstation. */
typedef struct KDS_WorkstSlot {
  int32_t used;
  KDS_Workst workst;
  void* extra;
} KDS_WorkstSlot;
typedef struct KDS_WorkstList {
  int32_t count;
  KDS_WorkstSlot* slots;
} KDS_WorkstList;

/* How the render loop draws one group type: the kind's draw function for an
 * entry in a pass (null: call the entry's list when it names one), and the
 * function that receives the view's coordinate system before each redraw.
 * Each display kind fills its entry while it initialises. */
typedef int32_t (*KDS_KindDrawFn)(KDS_Workst workst, const KDS_Group* group, int32_t pass);
typedef int32_t (*KDS_KindViewFn)(const float* korsys);
/* The manikin display's contour line for a plane (normal, distance), with
 * three pass-through arguments. */
typedef int32_t (*KDS_ContourLineFn)(const float* normal, float distance, void* a, void* b,
                                     void* c);
typedef struct KDS_KindEntry {
  KDS_KindDrawFn draw;
  KDS_KindViewFn view;
} KDS_KindEntry;

#ifdef __cplusplus
extern "C" {
#endif

/* Life cycle.  Open: 31 for a window the layer does not know, 30 when no
 * context can be made, 55 when the background cannot be copied; the handle
 * is set only on success. */
int32_t KDS_Workst_Open(struct KglWindow* window, const KDS_WorkstOpenAttr* attr,
                        KDS_Workst* workst);
int32_t KDS_Workst_Open_X(struct KglWindow* window, const KDS_WorkstOpenAttr* attr,
                          KDS_Workst* workst);
int32_t KDS_Workst_Close(KDS_Workst* workst);
int32_t KDS_Workst_Exist(KDS_Workst workst);
int32_t KDS_Workst_View(KDS_Workst workst, KDS_View view);
int32_t KDS_Workst_Update(KDS_Workst workst);
int32_t KDS_Workst_UpdateAll(void);
int32_t KDS_SyncDoubleBuffer(KDS_Workst workst);
int32_t KDS_Workst_Get_DisplaySize(KDS_Workst workst, int32_t* width, int32_t* height);
int32_t KDS_Workst_BackgroundColour(KDS_Workst workst, const ColorMaterial* colour);
int32_t KDS_Workst_Get_BackgroundColour(KDS_Workst workst, const ColorMaterial** colour);
int32_t KDS_Workst_DefaultBackground(int32_t kind, const ColorMaterial* colour);
int32_t KDS_Workst_Get_DefaultBackgr(int32_t kind, const ColorMaterial** colour);
/* A new array (free with KDS_Workst_Free_AllWorkstIds) of the open
 * workstations, newest first; none open: count 0 and no array. */
int32_t KDS_Workst_Get_AllWorkstIds(int32_t* count, KDS_Workst** workst);
int32_t KDS_Workst_Free_AllWorkstIds(KDS_Workst** workst);
int32_t KDS_Workst_Get_AllVisualIds(KDS_Workst workst, int32_t* count, int32_t** ids);
int32_t KDS_Workst_Check_VisualId(KDS_Workst workst, int32_t id, int32_t* valid);
int32_t KDS_Workst_Free_AllVisualIds(int32_t** ids);
int32_t KDS_NoHardwareDithering(void);
int32_t KDS_Workst_Set_ContourPlane(KDS_Workst workst, const float* normal, float distance);
int32_t KDS_Workst_Get_ContourPlane(KDS_Workst workst, float* normal, float* distance);
int32_t KDS_Workst_Get_ContourLine(KDS_Workst workst, void* a, void* b, void* c);

/* Shadows (3D workstations). */
int32_t KDS_Workst_Set_Shadow_Mode(KDS_Workst workst, int32_t mode);
int32_t KDS_Workst_Get_Shadow_Mode(KDS_Workst workst, int32_t* mode);
int32_t KDS_Workst_Set_Shadow_CutOff_Angle(KDS_Workst workst, float angle);
int32_t KDS_Workst_Get_Shadow_CutOff_Angle(KDS_Workst workst, float* angle);
int32_t KDS_Workst_Set_Shadow_Update_Flag(KDS_Workst workst, int32_t flag);
int32_t KDS_Workst_Get_Shadow_Update_Flag(KDS_Workst workst, int32_t* flag);
int32_t KDS_Workst_Get_Shadow_Available_Flag(KDS_Workst workst, int32_t* flag);

/* Internal inquiries and steps. */
int32_t KDS_IntUtil_Workst_Inq_ViewID(KDS_Workst workst, KDS_View* view);
int32_t KDS_IntUtil_Workst_Inq_ShadowID(KDS_Workst workst, void** shadow);
int32_t KDS_IntUtil_Workst_Inq_Window_Size(KDS_Workst workst, int32_t* width, int32_t* height);
int32_t KDS_IntUtil_Workst_Inq_ViewDirection(KDS_Workst workst, float* direction);
int32_t KDS_IntUtil_Workst_IsMirrored(KDS_Workst workst);
int32_t KDS_IntUtil_Workst_SetViewProj(KDS_Workst workst);
int32_t KDS_IntUtil_Workst_Activeate(KDS_Workst workst);
int32_t KDS_IntUtil_Workst_CallView(KDS_Workst workst);
int32_t KDS_IntUtil_Workst_Exist_3D(void);
int32_t KDS_IntUtil_Workst_Exist_2D(void);
int32_t KDS_IntUtil_Workst_GetLayerVisState(KDS_Workst workst, int32_t* count,
                                            const int32_t** switches);
int32_t KDS_IntUtil_Workst_SetLayerVisibility(KDS_Workst workst, int32_t layer, int32_t value);

/* Draw lists. */
int32_t KDS_IntUtil_Workst_VisGroup(KDS_Workst workst, const KDS_Group* group);
int32_t KDS_IntUtil_Workst_InvisGroup(KDS_Workst workst, const KDS_Group* group);
int32_t KDS_IntUtil_Workst_InvisTotal(const KDS_Group* group);
/* Number of draw-list entries (for inspection). */
int32_t KDS_IntUtil_Workst_NumGroups(KDS_Workst workst);

/* Workstation sets. */
int32_t KDS_IntUtil_Workst_ListInit(KDS_WorkstList* list);
KDS_WorkstSlot* KDS_IntUtil_Workst_ListSearch(KDS_WorkstList* list, KDS_Workst workst);
int32_t KDS_IntUtil_Workst_ListAdd(KDS_WorkstList* list, KDS_Workst workst, int32_t extraSize,
                                   int32_t* already);
int32_t KDS_IntUtil_Workst_ListDel(KDS_WorkstList* list, KDS_Workst workst, int32_t* absent);
int32_t KDS_IntUtil_Workst_ListCheckEx(KDS_WorkstList* list);
KDS_WorkstSlot* KDS_IntUtil_Workst_ListNext(KDS_WorkstList* list, int32_t* cursor);
int32_t KDS_IntUtil_Workst_ListEnd(KDS_WorkstList* list);

/* Shadow steps (the shadow module calls back the render loops). */
int32_t KDS_IntUtil_Workst_Switch_Shadow_Lights(KDS_Workst workst, int32_t lightSet,
                                                int32_t shadowPass);
int32_t KDS_IntUtil_Workst_Generate_Shadow_Volumes(KDS_Workst workst, int32_t light);
int32_t KDS_IntUtil_Workst_Draw_Shadow_Volumes(KDS_Workst workst, int32_t light);
int32_t KDS_IntUtil_Workst_Reset_Valid_Flag_Shadow_Volumes(KDS_Workst workst);
/* 1 when an environment of the draw list lacks an up-to-date shadow volume
 * for the light (0 or 1); the shadow render then generates again. */
int32_t KDS_IntUtil_Workst_Shadow_Volumes_Missing(KDS_Workst workst, int32_t light);
int32_t KDS_IntUtil_Workst_Shadow_Render_Loop(KDS_Workst workst, int32_t pass, int32_t selection);
int32_t KDS_IntUtil_Workst_Shadow_Render_All_Loop(KDS_Workst workst, int32_t twoPass);

/* The kinds' table (group types 0..10): each kind fills its entry. */
int32_t KDS_IntUtil_Workst_SetKind(int32_t groupType, const KDS_KindEntry* entry);
/* The environment display's shadow-volume functions (per environment
 * entry), filled by the environment display. */
typedef int32_t (*KDS_EnvironShadowFn)(KDS_Workst workst, void* environ, int32_t light);
int32_t KDS_IntUtil_Workst_SetEnvironShadowFns(KDS_EnvironShadowFn generate,
                                               KDS_EnvironShadowFn draw, KDS_EnvironShadowFn reset);
int32_t KDS_IntUtil_Workst_SetContourLineFn(KDS_ContourLineFn fn);

int32_t KDS_IntUtil_Workst_Init(void);
int32_t KDS_IntUtil_Workst_End(void);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSWORKST_H */
