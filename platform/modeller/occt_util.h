// Small helpers of the modeller's Open CASCADE code: conversions between the
// layer's points and Open CASCADE's, and the guard every API call runs its
// body in.  Include this only where Open CASCADE is linked.
#ifndef KORVEL_PLATFORM_MODELLER_OCCT_UTIL_H
#define KORVEL_PLATFORM_MODELLER_OCCT_UTIL_H

#include <BRepBuilderAPI_MakeFace.hxx>
#include <Geom_Surface.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include "platform/modeller/entity.h"
#include "platform/modeller/spa_math.h"

namespace occt_util {

inline gp_Pnt ToPnt(const SPAposition& p) { return gp_Pnt(p.x(), p.y(), p.z()); }
inline gp_Dir ToDir(const SPAvector& v) { return gp_Dir(v.x(), v.y(), v.z()); }
inline SPAposition ToPos(const gp_Pnt& p) { return SPAposition(p.X(), p.Y(), p.Z()); }

// Runs an Open CASCADE-using body: its failures become BAD_GEOMETRY, the
// layer's own errors their number.
template <class F>
outcome Run(F body) {
  try {
    body();
    return outcome();
  } catch (const modeller_error& e) {
    return outcome(e.number);
  } catch (const Standard_Failure&) {
    return outcome(BAD_GEOMETRY);
  }
}

// A face over the surface's whole parameter range; raises BAD_GEOMETRY for
// an unbounded surface or one no face can be made of.
inline TopoDS_Face FaceOverBounds(const Handle(Geom_Surface) & g) {
  double u0, u1, v0, v1;
  g->Bounds(u0, u1, v0, v1);
  if (Precision::IsInfinite(u0) || Precision::IsInfinite(u1) || Precision::IsInfinite(v0) ||
      Precision::IsInfinite(v1))
    sys_error(BAD_GEOMETRY);
  BRepBuilderAPI_MakeFace face(g, Precision::Confusion());
  if (!face.IsDone()) sys_error(BAD_GEOMETRY);
  return face.Face();
}

}  // namespace occt_util

#endif  // KORVEL_PLATFORM_MODELLER_OCCT_UTIL_H
