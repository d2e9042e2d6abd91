// The hull-surface window W_KV_HullSurface: body elements of the active
// manikin whose skin points and skin triangles constrain a hull surface,
// a reference plane and a smoothness; the surface ("HUSUR<n>") and its
// point sets ("HS_CP", "HS_PCP" groups) are stored as environment
// geometry, each change one undo step.  The calculator is reached through
// a table (the small geometry services' one by default, which computes
// nothing).  Results are message numbers.  GUI thread only.
//
// The hull-surface window "W_KV_HullSurface" (main window: Geometry), the used
// elements highlighted on the manikin; the calculator through a table
// (`KV_HullSurfaceSetCalculator`).
//
// The boxes of a create window are found by the module's table of modes (the
// dialog manager has no model instances to tell their roles); the result of a
// box is kept by the module while its mode is active.  Scroll bars are edit
// texts holding the position (the quality of the surface meshes, the
// smoothness of the hull surface).  The hull-surface calculator of the small
// geometry services computes nothing, so Apply ends at warning 34, and the
// kernel's force and support point functions return 3050, so the force editor
// ends at message 204; both modules are tested against doubles of their
// tables. The force editor writes a file through a temporary file beside it
// renamed into place, so a failing save keeps the previous file; replacing an
// edited force removes the old force's arrow.
#ifndef KORVEL_APP_GEOMETRY_HULLSURF_H
#define KORVEL_APP_GEOMETRY_HULLSURF_H

#include "base/baseutils.h"
#include "graphic/kdsinput.h"

extern "C" {

struct tHullConstraints {
  int count;
  t3DPoint* points;
  void* second;  // not used: null
};
struct tHullResult {
  kvs_geometry_object* surface;  // a GT_BSPLINE_SURFACE record, or null
  int cpCount;
  t3DPoint* cp;
  int pcpCount;
  t3DPoint* pcp;
};
struct tHullCalculator {
  void (*setSmoothness)(double smoothness);
  void (*clear)(void);
  void (*add)(const tHullConstraints* constraints);
  int (*count)(void);
  void (*compute)(tHullResult* result);
  void (*destroy)(tHullResult* result);
};
// Null restores the default calculator.
void KV_HullSurfaceSetCalculator(const tHullCalculator* calculator);

int KV_HullSurfaceInit(void);
int KV_HullSurfaceAddElements(void);
int KV_HullSurfaceRemoveElements(void);
int KV_HullSurfaceAddAllElements(void);
int KV_HullSurfaceRemoveAllElements(void);
int KV_HullSurfaceToggleAllElements(void);
int KV_HullSurfacePlaneModified(void);
int KV_HullSurfaceFlipOrientation(void);
// The scroll bar's position 0..100.
int KV_HullSurfaceSmoothScroll(int position);
int KV_HullSurfaceSmoothModified(void);
int KV_HullSurfaceApply(void);
int KV_HullSurfaceClearConstraints(void);
// Draws the used elements of the active manikin in the highlight colour
// and the others normally; 23 when the manikin has no display.
int KV_HullSurfaceUpdateHighlight(void);
// Ends picking and every element highlight.
int KV_HullSurfaceClose(void);
// Picking: 0 elements to leave out, 1 elements to use, 2 the plane; 2 for
// another type.
int KV_HullSurfaceInitSelection(int type);
int KV_HullSurfaceCancelESelection(void);
int KV_HullSurfaceCancelPSelection(void);
// The picks (for tests and macros).
int KV_HullSurfaceElementsPicked(KDS_InputList* selection);
int KV_HullSurfacePlanePicked(KDS_InputList* selection);

int KV_HullSurfaceParametersAreValid(void);
int KV_HullSurfaceAddConstraints(void);
int KV_HullSurfaceCompute(void);
void KV_HullSurfaceUpdateElementList(int reason);
void KV_HullSurfaceUpdatePosture(int reason);
// The number of points the last KV_HullSurfaceAddConstraints passed.
int KV_HullSurfaceLastConstraintCount(void);

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_HULLSURF_H
