/*
 * Finds which parts of the edges of a set of bodies are visible and which are hidden in a
 * perspective view, using Open CASCADE's hidden line algorithm. The bodies become shapes, loopless
 * faces get a border, everything is shifted so that the target is the origin, and the algorithm's
 * edge table is then walked shape by shape. An edge with at least one long enough piece gives one
 * result, which refers to its model edge or else carries its own curve or points. Results reach
 * the caller's list only when the whole run succeeds, and the caller frees them with
 * api_del_phlv5_edges.
 */
#include "platform/modeller/hidden_line.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_QuasiUniformDeflection.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <HLRAlgo_EdgeIterator.hxx>
#include <HLRAlgo_Projector.hxx>
#include <HLRBRep_Algo.hxx>
#include <HLRBRep_Data.hxx>
#include <HLRBRep_EdgeData.hxx>
#include <HLRBRep_ShapeBounds.hxx>
#include <HLRTopoBRep_OutLiner.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>

#include <cmath>

#include "platform/modeller/bridge.h"
#include "platform/modeller/occt_geometry.h"
#include "platform/modeller/occt_util.h"
#include "platform/modeller/queries.h"

using occt_util::Run;

phlv5_edge::~phlv5_edge() { bs3_curve_delete(curve_); }

// Takes ownership of the curve; the one held before is deleted first.
void phlv5_edge::set_curve(bs3_curve c) {
  bs3_curve_delete(curve_);
  curve_ = c;
}

outcome api_initialize_hidden_line_removal() { return outcome(); }
outcome api_terminate_hidden_line_removal() { return outcome(); }

// Clearing the list leaves no dangling pointers, so a second call on it does nothing.
void api_del_phlv5_edges(std::vector<phlv5_edge*>& edges) {
  for (phlv5_edge* e : edges) delete e;
  edges.clear();
}

namespace {

// The B-spline form of an edge's 3D curve over [first, last]; null when it
// has none that converts.
Handle(Geom_BSplineCurve) BSplineOf(const TopoDS_Edge& e, double sag) {
  double first = 0.0, last = 0.0;
  Handle(Geom_Curve) c = BRep_Tool::Curve(e, first, last);
  if (c.IsNull()) return nullptr;
  // Keep the edge's own location.
  TopLoc_Location loc;
  Handle(Geom_Curve) raw = BRep_Tool::Curve(e, loc, first, last);
  if (!loc.IsIdentity()) c = Handle(Geom_Curve)::DownCast(raw->Transformed(loc.Transformation()));
  Handle(Geom_BSplineCurve) b = Handle(Geom_BSplineCurve)::DownCast(c);
  // Copied because the caller transforms the result in place, which would otherwise move geometry
  // still shared with the shape.
  if (!b.IsNull()) return Handle(Geom_BSplineCurve)::DownCast(b->Copy());
  try {
    Handle(Geom_TrimmedCurve) t = new Geom_TrimmedCurve(c, first, last);
    return GeomConvert::CurveToBSplineCurve(t);
  } catch (const Standard_Failure&) {
  }
  // Reached only when the exact conversion threw: approximates within the sag, C1, with at most 50
  // spans of degree up to 8.
  try {
    GeomConvert_ApproxCurve approx(new Geom_TrimmedCurve(c, first, last), sag, GeomAbs_C1, 50, 8);
    if (approx.HasResult()) return approx.Curve();
  } catch (const Standard_Failure&) {
  }
  return nullptr;
}

// Sums eight chords at equal parameter steps, so the result never exceeds the true length: a half
// circle of radius 1 gives about 3.121 instead of 3.142. A closed curve still gets a length
// although its ends coincide.
double PieceLength(const BRepAdaptor_Curve& c, double a, double b) {
  double len = 0.0;
  gp_Pnt prev = c.Value(a);
  for (int i = 1; i <= 8; ++i) {
    const gp_Pnt p = c.Value(a + (b - a) * i / 8.0);
    len += prev.Distance(p);
    prev = p;
  }
  return len;
}

// The shape with every face that has no loops bounded by its surface's
// parameter range (a sheet made from a bare surface has no edges).
TopoDS_Shape Bounded(const TopoDS_Shape& shape) {
  Handle(BRepTools_ReShape) reshape = new BRepTools_ReShape();
  bool changed = false;
  for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) {
    const TopoDS_Face& face = TopoDS::Face(f.Current());
    if (TopExp_Explorer(face, TopAbs_WIRE).More()) continue;
    TopLoc_Location loc;
    Handle(Geom_Surface) s = BRep_Tool::Surface(face, loc);
    if (s.IsNull()) continue;
    // The new face is built from the surface alone, so the face's location has to be put into the
    // surface first.
    if (!loc.IsIdentity()) s = Handle(Geom_Surface)::DownCast(s->Transformed(loc.Transformation()));
    TopoDS_Face bounded = occt_util::FaceOverBounds(s);
    bounded.Orientation(face.Orientation());
    reshape->Replace(face, bounded);
    changed = true;
  }
  // Replacements are only recorded during the walk and applied together here, so the explorer runs
  // over an unchanged shape.
  return changed ? reshape->Apply(shape) : shape;
}

}  // namespace

outcome api_phlv5_compute(const ENTITY_LIST& bodies, int, const SPAposition& eye,
                          const SPAposition& target, int, std::vector<phlv5_edge*>& edges,
                          const phlv5_options* options, void*) {
  const phlv5_options defaults;
  const phlv5_options& opt = options != nullptr ? *options : defaults;
  const SPAvector towards_eye = eye - target;
  const double focus = towards_eye.len();
  // Written as a negation so that a NaN distance is refused too; focus is a divisor further down.
  if (!(focus > SPAresabs)) return outcome(BAD_GEOMETRY);
  std::vector<phlv5_edge*> made;
  const outcome r = Run([&] {
    // The view looks from the eye at the origin: the shapes are moved by
    // -target for the computation (the perspective outlines of Open
    // CASCADE's outliner are only right for a view centred on the origin)
    // and what comes out is moved back.
    gp_Trsf to_view, from_view;
    to_view.SetTranslation(gp_Vec(-target.x(), -target.y(), -target.z()));
    from_view.SetTranslation(gp_Vec(target.x(), target.y(), target.z()));
    const TopLoc_Location shift(to_view), back(from_view);
    Handle(HLRBRep_Algo) algo = new HLRBRep_Algo();
    occt_entity_map map;
    TopTools_MapOfShape originals, seams;
    for (int i = 0; i < bodies.count(); ++i) {
      const ENTITY* b = bodies[i];
      // Empty or deleted entries, and bodies that give no shape, are skipped without failing the
      // call.
      if (b == nullptr || b == LIST_ENTRY_DELETED) continue;
      TopoDS_Shape shape;
      occt_entity_map one;
      if (!occt_shape_of(b, shape, &one).ok() || shape.IsNull()) continue;
      map.merge(one);
      // Has to come before the edges are collected, so that the borders it adds count as model
      // edges.
      shape = Bounded(shape);
      shape.Move(shift);
      // Collected after the move because the map compares locations as well; orientation is
      // ignored, so an edge shared by two faces is held once.
      for (TopExp_Explorer x(shape, TopAbs_EDGE); x.More(); x.Next()) originals.Add(x.Current());
      for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) {
        const TopoDS_Face& face = TopoDS::Face(f.Current());
        // An edge closed on a face bounds it on both sides, like the line along a full cylinder;
        // such seams are left out of the result.
        for (TopExp_Explorer x(face, TopAbs_EDGE); x.More(); x.Next())
          if (BRep_Tool::IsClosed(TopoDS::Edge(x.Current()), face)) seams.Add(x.Current());
      }
      algo->Add(shape);
    }
    if (algo->NbShapes() == 0) return;
    const gp_Dir z(towards_eye.x() / focus, towards_eye.y() / focus, towards_eye.z() / focus);
    const gp_Ax2 view(gp::Origin(), z);
    algo->Projector(HLRAlgo_Projector(view, focus));
    // Update builds the data for the projector set above, and Hide works on that data, so the
    // order is fixed.
    algo->Update();
    algo->Hide();
    Handle(HLRBRep_Data) ds = algo->DataStructure();
    if (ds.IsNull()) return;
    for (int s = 1; s <= algo->NbShapes(); ++s) {
      HLRBRep_ShapeBounds& sb = algo->ShapeBounds(s);
      int v1, v2, e1, e2, f1, f2;
      // The edge table is shared by all shapes; e1 to e2 is this shape's inclusive range in it.
      sb.Bounds(v1, v2, e1, e2, f1, f2);
      HLRTopoBRep_Data& topo = sb.Shape()->DataStructure();
      for (int ie = e1; ie <= e2; ++ie) {
        HLRBRep_EdgeData& ed = ds->EDataArray().ChangeValue(ie);
        const TopoDS_Edge& te = TopoDS::Edge(ds->EdgeMap()(ie));
        // Degenerated edges have no 3D curve, and vertical ones run along the line of sight and
        // project to a point.
        if (BRep_Tool::Degenerated(te) || ed.Vertical()) continue;
        // The outliner may have replaced an edge; this leads back to its source, and a null answer
        // means the edge stands for itself.
        TopoDS_Shape old = topo.NewSOldS(te);
        if (old.IsNull()) old = te;
        if (seams.Contains(old) || seams.Contains(te)) continue;
        const bool model = originals.Contains(old) || originals.Contains(te);
        HLRBRep_Curve& hc = ed.ChangeGeometry();
        BRepAdaptor_Curve ac(te);
        auto* out = new phlv5_edge();
        // Listed before it is filled, so that a failure thrown later still gets it freed.
        made.push_back(out);
        auto piece = [&](double a2, double b2, int hidden) {
          // The algorithm's parameters belong to the projected curve and are converted to those of
          // the 3D edge, where their order may be reversed.
          double a = hc.Parameter3d(a2), b = hc.Parameter3d(b2);
          if (a > b) std::swap(a, b);
          // With a resolution of 0.01, a piece whose chords add up to 0.008 is dropped.
          if (!(b - a > 1e-12) || PieceLength(ac, a, b) <= opt.resolution()) return;
          phlv5_segment seg;
          seg.first_class = model ? 1 : 0;
          seg.second_class = hidden;
          seg.start = a;
          seg.end = b;
          out->add_segment(seg);
        };
        HLRAlgo_EdgeIterator it;
        for (it.InitVisible(ed.Status()); it.MoreVisible(); it.NextVisible()) {
          double a, b;
          float ta, tb;
          it.Visible(a, ta, b, tb);
          piece(a, b, 0);
        }
        for (it.InitHidden(ed.Status()); it.MoreHidden(); it.NextHidden()) {
          double a, b;
          float ta, tb;
          it.Hidden(a, ta, b, tb);
          piece(a, b, 1);
        }
        if (out->segments().empty()) {
          // The last entry of the list is this very edge, so popping removes the right one.
          made.pop_back();
          delete out;
          continue;
        }
        ENTITY* ent = model ? map.find(old.Moved(back)) : nullptr;
        if (ent == nullptr && model) ent = map.find(te.Moved(back));
        if (auto* me = dynamic_cast<EDGE*>(ent); me != nullptr && me->geometry() != nullptr) {
          out->set_model_edge(me);
          out->set_sense(me->sense() ? 1 : 0);
          continue;
        }
        Handle(Geom_BSplineCurve) bc = BSplineOf(te, opt.sag_resolution());
        if (!bc.IsNull()) {
          // Undoes the shift to the origin, since this curve is handed out in model coordinates.
          bc->Transform(from_view);
          out->set_curve(bs3_curve_of(bc));
          continue;
        }
        // Last resort when no B-spline could be made; the floor keeps the deflection positive, so
        // a sag of 0 becomes 1e-6.
        GCPnts_QuasiUniformDeflection pts(ac, std::max(opt.sag_resolution(), 1e-6));
        if (pts.IsDone())
          for (int k = 1; k <= pts.NbPoints(); ++k) {
            const gp_Pnt p = pts.Value(k).Transformed(from_view);
            out->add_point(static_cast<float>(p.X()), static_cast<float>(p.Y()),
                           static_cast<float>(p.Z()));
          }
      }
    }
  });
  if (!r.ok()) {
    api_del_phlv5_edges(made);
    return r;
  }
  // Appends, so results from earlier calls stay in the list.
  edges.insert(edges.end(), made.begin(), made.end());
  return r;
}
