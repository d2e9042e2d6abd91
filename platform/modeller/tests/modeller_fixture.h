// Test fixtures of the modeller: one entity of every kind, B-splines built
// in Open CASCADE, and a walk over everything an entity list reaches.
#ifndef KORVEL_PLATFORM_MODELLER_TESTS_MODELLER_FIXTURE_H
#define KORVEL_PLATFORM_MODELLER_TESTS_MODELLER_FIXTURE_H

#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <vector>

#include "platform/modeller/kinds.h"
#include "platform/modeller/occt_geometry.h"

namespace modeller_test {

inline Handle(Geom_BSplineCurve) Curve3() {
  TColgp_Array1OfPnt poles(1, 5);
  for (int i = 1; i <= 5; ++i) poles(i) = gp_Pnt(i, 0.3 * i * i, std::sin(0.7 * i));
  TColStd_Array1OfReal knots(1, 3);
  TColStd_Array1OfInteger mults(1, 3);
  knots(1) = 0.0;
  knots(2) = 0.37;
  knots(3) = 1.0;
  mults(1) = 4;
  mults(2) = 1;
  mults(3) = 4;
  return new Geom_BSplineCurve(poles, knots, mults, 3);
}

inline Handle(Geom_BSplineSurface) Surface3(int nu = 4, int nv = 3) {
  TColgp_Array2OfPnt poles(1, nu, 1, nv);
  TColStd_Array2OfReal weights(1, nu, 1, nv);
  for (int i = 1; i <= nu; ++i)
    for (int j = 1; j <= nv; ++j) {
      poles(i, j) = gp_Pnt(i, j, 0.1 * i * j + 1.0 / 3.0);
      weights(i, j) = 1.0 + 0.1 * ((i + j) % 3);
    }
  TColStd_Array1OfReal uk(1, nu - 1), vk(1, 2);
  TColStd_Array1OfInteger um(1, nu - 1), vm(1, 2);
  for (int i = 1; i <= nu - 1; ++i) {
    uk(i) = (i - 1.0) / (nu - 2.0);
    um(i) = (i == 1 || i == nu - 1) ? 3 : 1;
  }
  vk(1) = 0.0;
  vk(2) = 2.0;
  vm(1) = vm(2) = nv;
  return new Geom_BSplineSurface(poles, weights, uk, vk, um, vm, 2, nv - 1);
}

inline Handle(Geom2d_BSplineCurve) Curve2() {
  TColgp_Array1OfPnt2d poles(1, 3);
  poles(1) = gp_Pnt2d(0.1, 0.2);
  poles(2) = gp_Pnt2d(0.5, 1.7);
  poles(3) = gp_Pnt2d(0.9, 0.3);
  TColStd_Array1OfReal knots(1, 2);
  TColStd_Array1OfInteger mults(1, 2);
  knots(1) = 0.0;
  knots(2) = 1.0;
  mults(1) = mults(2) = 3;
  return new Geom2d_BSplineCurve(poles, knots, mults, 2);
}

// Everything the list reaches, in a fixed order (breadth first by fields).
inline std::vector<ENTITY*> Reach(const ENTITY_LIST& list) { return reached_entities(list); }

// A body with a lump, shell, subshell, a face on a B-spline surface bounded
// by three coedges (one a TCOEDGE) on a straight line, an ellipse and a
// B-spline curve, with parameter-space curves; a wire; a transform; a plane
// face; a sphere; a group of a point and the plane; generic attributes of
// every value kind and a colour.  The top-level entities go into `top`.
inline void BuildEveryKind(ENTITY_LIST& top) {
  auto* spline = new SPLINE(bs3_surface_of(Surface3()));
  APOINT* pts[3] = {new APOINT(0, 0, 0), new APOINT(1, 0, 0), new APOINT(0, 1, 0)};
  VERTEX* v[3];
  for (int i = 0; i < 3; ++i) v[i] = new VERTEX(pts[i]);
  auto* line = new STRAIGHT(SPAposition(0, 0, 0), SPAunit_vector(1, 0, 0));
  auto* arc =
      new ELLIPSE(SPAposition(0.5, 0.5, 0), SPAunit_vector(0, 0, 1), SPAvector(0.5, 0, 0), 0.5);
  auto* bsc = new INTCURVE(bs3_curve_of(Curve3()));
  auto* e0 = new EDGE(v[0], v[1], line, false, 0.0, 1.0);
  auto* e1 = new EDGE(v[1], v[2], arc, true, 0.25, 1.5);
  auto* e2 = new EDGE(v[2], v[0], bsc, false, 0.0, 1.0);
  auto* c0 = new COEDGE(e0, false, nullptr, nullptr);
  auto* c1 = new COEDGE(e1, true, c0, nullptr);
  auto* c2 = new TCOEDGE();
  c2->set_edge(e2);
  c2->set_previous(c1);
  c1->set_next(c2);
  c2->set_next(c0);
  c0->set_previous(c2);
  c2->set_range(SPAinterval(0.0, 0.5));
  c2->set_3D_curve(bsc);
  auto* pc = new PCURVE(bs2_curve_of(Curve2()), bs3_surface_of(spline->def()->surface));
  c0->set_geometry(pc);
  c1->set_geometry(new PCURVE(bs2_curve_of(Curve2()), bs3_surface_of(Surface3(5, 3)), true));
  auto* loop = new LOOP(c0, nullptr);
  auto* face = new FACE(loop, nullptr, spline);
  face->set_sides(true, true);
  auto* plane = new PLANE(SPAposition(0, 0, 2), SPAunit_vector(0, 0, 1));
  auto* sub = new SUBSHELL();
  auto* shell = new SHELL();
  shell->set_face(face);
  face->set_shell(shell);
  shell->set_subshell(sub);
  sub->set_parent(shell);
  auto* lump = new LUMP();
  lump->set_shell(shell);
  shell->set_lump(lump);
  auto* body = new BODY();
  body->set_lump(lump);
  lump->set_body(body);
  body->set_transform(
      new TRANSFORM(rotate_transf(0.3, SPAvector(0, 0, 1)) * translate_transf(SPAvector(1, 2, 3))));
  // A wire of one coedge on its own edge.
  APOINT* wp = new APOINT(5, 5, 5);
  auto* wv = new VERTEX(wp);
  auto* we = new EDGE(wv, wv, new STRAIGHT(SPAposition(5, 5, 5), SPAunit_vector(0, 1, 0)), false);
  auto* wc = new COEDGE(we, false, nullptr, nullptr);
  wc->set_next(wc);
  wc->set_previous(wc);
  auto* wire = new WIRE(wc, nullptr);
  wire->set_owner(body);
  body->set_wire(wire);

  api_add_generic_named_attribute(body, "Name", "BODY1");
  api_add_generic_named_attribute(body, "Layer", 3);
  api_add_generic_named_attribute(face, "HighLightSize", 2.5, SplitKeep, MergeKeepKept, TransIgnore,
                                  CopyCopy);
  api_add_generic_named_attribute(face, "LabelPosition", SPAposition(1, 2, 3), SplitCopy,
                                  MergeKeepLost, TransApply, CopyKeep);
  api_add_generic_named_attribute(face, "LabelColor", SPAvector(0.1, 0.2, 0.3), SplitLose,
                                  MergeLose, TransLose, CopyLose);
  new ATTRIB_RGB(plane, rgb_color{1.0, 0.5, 0.25});

  auto* sphere = new SPHERE(SPAposition(1, 1, 1), 2.0);
  auto* point = new APOINT(3.0, 1.0 / 3.0, -7.0);
  auto* group = new SPAGROUP();
  api_ct_add_to_group(point, group);
  api_ct_add_to_group(plane, group);
  api_add_generic_named_attribute(group, "Name", "GRP1");

  top.add(body);
  top.add(plane);
  top.add(sphere);
  top.add(point);
  top.add(group);
}

}  // namespace modeller_test

#endif  // KORVEL_PLATFORM_MODELLER_TESTS_MODELLER_FIXTURE_H
