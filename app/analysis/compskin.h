// The skin surfaces of the active manikin as CAD geometry: every surface
// the kernel computes becomes a B-spline surface object of the geometry
// store (polynomial ones converted), shown in the workspaces and collected
// in a new group "SKINnn"; the computation is one geometry undo step
// ("TX_KV_ComputeSkin").  Also the macro command ComputeSkin.  0, 10 (no
// active manikin), 54 (the store or the environment refused an object),
// 63 (a surface cannot be computed) or the code of the group step.  A
// failure keeps the objects made so far in one closed undo step (none
// made: no step and no group).  GUI thread only.
//
// The skin surfaces as geometry (Manikin, "Skin surfaces as geometry", the
// macro command `ComputeSkin`, and each frame of the motion silhouette with
// "Skin geometry of every frame"): one B-spline surface per kernel surface in
// a new group "SKINnn", one undo step; a kernel entry the manikin has no
// surface for is passed over; a failure closes the step with the objects made.
#ifndef KORVEL_APP_ANALYSIS_COMPSKIN_H
#define KORVEL_APP_ANALYSIS_COMPSKIN_H

#include "base/baseutils.h"

extern "C" {

int KV_ComputeSkin();

// The kernel's surface computation (KVS_CalcSurfaces); tests put a failing
// one in its place.  Null restores the kernel's.
using tSkinSurfaceSource = long (*)(long manikin, long index, kvs_geometry_object* surface,
                                    long* more);
void KV_ComputeSkinSetSource(tSkinSurfaceSource source);

}  // extern "C"

#endif  // KORVEL_APP_ANALYSIS_COMPSKIN_H
