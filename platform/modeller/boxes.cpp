/*
 * Computes axis-aligned boxes for loops and faces by uniting the boxes of their edges. Each level
 * starts from an empty box, which the union treats as neutral, so a null argument or a loop
 * without edges gives an empty box. A face's box comes from its boundary edges alone.
 */
#include "platform/modeller/boxes.h"

#include <BndLib_Add3dCurve.hxx>
#include <Bnd_Box.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Standard_Failure.hxx>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "platform/modeller/entity.h"
#include "platform/modeller/occt_geometry.h"

namespace {

SPAinterval Hull(const SPAinterval& a, const SPAinterval& b) {
  return SPAinterval(std::min(a.start_pt(), b.start_pt()), std::max(a.end_pt(), b.end_pt()));
}

SPAbox PointBox(const SPAposition& p) {
  return SPAbox(SPAinterval(p.x(), p.x()), SPAinterval(p.y(), p.y()), SPAinterval(p.z(), p.z()));
}

SPAbox EdgeBox(const EDGE* e) {
  SPAbox box;
  // The vertices go in first, so they still count when the curve adds nothing.
  if (e->start() && e->start()->geometry()) box |= PointBox(e->start()->geometry()->coords());
  if (e->end() && e->end()->geometry()) box |= PointBox(e->end()->geometry()->coords());
  if (e->geometry() == nullptr) return box;
  // The parameters may be stored in descending order: 3 and 1 give the range 1 to 3.
  const double lo = std::min(e->start_param(), e->end_param());
  const double hi = std::max(e->start_param(), e->end_param());
  try {
    Handle(Geom_Curve) c = occt_curve_of(e->geometry());
    if (!(hi > lo) || !std::isfinite(lo) || !std::isfinite(hi)) return box;
    Bnd_Box b;
    BndLib_Add3dCurve::Add(GeomAdaptor_Curve(c, lo, hi), 0.0, b);
    if (b.IsVoid()) return box;
    double x0, y0, z0, x1, y1, z1;
    b.Get(x0, y0, z0, x1, y1, z1);
    // The box grows here only after every curve call has succeeded, so an exception leaves just
    // the vertices in it.
    box |= SPAbox(SPAinterval(x0, x1), SPAinterval(y0, y1), SPAinterval(z0, z1));
  } catch (const modeller_error&) {
  } catch (const Standard_Failure&) {
  }
  return box;
}

}  // namespace

SPAbox& SPAbox::operator|=(const SPAbox& other) {
  // Empty boxes are settled before Hull, which would otherwise mix their unset intervals into the
  // result.
  if (other.empty_) return *this;
  if (empty_) return *this = other;
  x_ = Hull(x_, other.x_);
  y_ = Hull(y_, other.y_);
  z_ = Hull(z_, other.z_);
  return *this;
}

SPAbox get_loop_box(const LOOP* loop) {
  SPAbox box;
  if (loop == nullptr) return box;
  std::unordered_set<const COEDGE*> seen;
  for (const COEDGE* c = loop->start(); c != nullptr && seen.insert(c).second; c = c->next())
    if (c->edge() != nullptr) box |= EdgeBox(c->edge());
  return box;
}

SPAbox get_face_box(const FACE* face) {
  SPAbox box;
  if (face == nullptr) return box;
  std::unordered_set<const LOOP*> seen;
  for (const LOOP* l = face->loop(); l != nullptr && seen.insert(l).second; l = l->next())
    box |= get_loop_box(l);
  return box;
}
