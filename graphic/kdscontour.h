/* Contour lines of manikins: the outline of the union of the manikins' skin
 * triangles projected onto a plane, traced by the GLU tessellator in
 * boundary-only mode (nonzero winding, every triangle entered with the same
 * orientation with respect to the plane).  For one manikin, for several at
 * once, or incrementally over a contour-line context: one of 1000 slots,
 * its slot number being its handle.
 *
 * The manikins are display records; the contour module reaches their skin
 * through a source that the manikin display registers
 * (KDS_IntUtil_Contour_SetSkinSource).  Without a source every manikin
 * handle is unknown (25).
 *
 * The contour plot (the skin flattened onto a workstation's contour plane)
 * is shown per workstation; its state lives in the record, reached through
 * KDS_IntUtil_Contour_SetPlotSource.
 *
 * Results are KDS_ codes: 8 before the display is started.  The contours
 * handed out belong to the caller (tracked memory, base/memory.h;
 * KDS_Manikin_FreeContourLines frees them).  One thread. */
#ifndef KORVEL_GRAPHIC_KDSCONTOUR_H
#define KORVEL_GRAPHIC_KDSCONTOUR_H

#include <GL/gl.h>
#include <stdint.h>

#include "base/cm_interface.h"
#include "graphic/kdsworkst.h"
#include "ngkernel/flat_interface/kvs_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Number of contour-line contexts that can be open at once. */
#define KDS_CONTOUR_CONTEXTS 1000

/* A contour plane: the points p with normal · p = distance.  The normal is
 * used as stored (projections are orthogonal for a unit normal). */
typedef struct KDS_ContourPlane {
  int32_t enabled;
  float normal[3];
  float distance;
} KDS_ContourPlane;

/* One closed contour: count points, the last equal to the first. */
typedef struct KDS_ContourLine {
  int32_t count;
  double (*points)[3];
} KDS_ContourLine;

/* The skin of a manikin display record: 0 with *list the triangle list of
 * the record's current skin set (owned by the record; null when it has none
 * and `rebuild` is 0); with `rebuild` non-zero a missing list is built
 * first.  25 for a handle that is no record; a rebuild's error. */
typedef int32_t (*KDS_ContourSkinFn)(void* manikin, int32_t rebuild, const tTriangleList** list);
/* Registers the skin source (null: none). */
void KDS_IntUtil_Contour_SetSkinSource(KDS_ContourSkinFn source);

/* What the contour plot needs of a manikin display record: its contourIn
 * list (one int32_t per workstation, 1 shown, 0 not), the colour of its
 * part 10 and its skin and attached-objects lists. */
typedef struct KDS_ContourPlotInfo {
  KDS_WorkstList* contourIn;
  const ColorMaterial* colour;
  GLuint skinList;
  GLuint attachedList;
} KDS_ContourPlotInfo;
/* 0 with the record's information, after rebuilding a stale skin when
 * `rebuild` is non-zero (its error otherwise); 25 for a handle that is no
 * record. */
typedef int32_t (*KDS_ContourPlotFn)(void* manikin, int32_t rebuild, KDS_ContourPlotInfo* info);
/* Registers the plot source (null: none). */
void KDS_IntUtil_Contour_SetPlotSource(KDS_ContourPlotFn source);

/* Shows (hide 0) or hides the contour plot of a manikin in a workstation:
 * the record's contour group (kind 8, no list) becomes visible or not.
 * 8; 25 (also for hiding where it was never shown); 1 for an entry
 * without its state. */
int32_t KDS_Manikin_SetContourVisibility(void* manikin, KDS_Workst workst, int32_t hide);
/* *hidden 0 when shown, else 1 (also when never set).  8; 25, also for a
 * workstation that does not exist; 1 for a null out. */
int32_t KDS_Manikin_GetContourVisibility(void* manikin, KDS_Workst workst, int32_t* hidden);
/* Draws the contour plot: the skin and attached objects flattened onto the
 * plane in the colour of part 10, when shown in the workstation and the
 * plane is enabled (else nothing, 0).  8; 25; 1; a skin rebuild's error.
 * The workstations' render loop calls it for contour groups. */
int32_t KDS_IntUtil_Manikin_DrawContour(const KDS_ContourPlane* plane, void* manikin,
                                        KDS_Workst workst);

/* Contour lines of one manikin.  8; 25; 8 for a disabled plane; 1 when the
 * record's skin set has no triangle list (or a null argument); 7; 19 when
 * the tessellation fails.  The workstation is not used. */
int32_t KDS_IntUtil_Manikin_GetContourLine(const KDS_ContourPlane* plane, void* manikin,
                                           void* workst, int32_t* count,
                                           KDS_ContourLine*** contours);

/* Contour lines of the union of `n` manikins (a missing skin is built).
 * 8; 8 for a disabled plane; 25 for a handle that is no record; 7; 19;
 * a rebuild's error.  Nothing is handed out on failure. */
int32_t KDS_Manikins_GetContourLine(const KDS_ContourPlane* plane, void* const* manikins, int32_t n,
                                    int32_t* count, KDS_ContourLine*** contours);

/* Opens a context on a copy of the plane (its enabled flag is not looked
 * at) and stores its slot number.  8; 7 when all slots are in use. */
int32_t KDS_Manikin_ContourLineBegin(const KDS_ContourPlane* plane, int32_t* handle);
/* Adds a manikin's skin triangles to an open context (a missing skin is
 * built).  8; 46 for a handle outside 0..999 or an empty slot; 25; 7. */
int32_t KDS_Manikin_ContourLineAdd(int32_t handle, void* manikin);
/* Closes the context and hands out its contours; the slot is empty
 * afterwards in every case but 46 and 1.  46 for a handle outside 0..999
 * or an empty slot; 1 for a null out argument; the tessellation's error
 * (7, 19), then nothing is handed out. */
int32_t KDS_Manikin_ContourLineEnd(int32_t handle, int32_t* count, KDS_ContourLine*** contours);

/* Frees `count` contours of an array handed out above, and the array; sets
 * *contours to null. */
void KDS_Manikin_FreeContourLines(int32_t count, KDS_ContourLine*** contours);

/* Module start (every slot empty; the workstations' contour-line call is
 * bound to KDS_IntUtil_Manikin_GetContourLine and their contour groups to
 * KDS_IntUtil_Manikin_DrawContour) and end (open contexts are
 * discarded). */
int32_t KDS_IntUtil_Contour_Init(void);
int32_t KDS_IntUtil_Contour_End(void);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSCONTOUR_H */
