#include "geom/silhouette_post.h"

#include "platform/modeller/operations.h"
#include "platform/modeller/queries.h"

namespace {

// The copy of R joined with the copy of O, or null.
bs3_curve Join(bs3_curve r, bs3_curve o, double eps) {
  const SPAinterval rr = bs3_curve_range(r), ro = bs3_curve_range(o);
  const SPAposition sr = bs3_curve_eval(r, rr.start_pt()), er = bs3_curve_eval(r, rr.end_pt());
  const SPAposition so = bs3_curve_eval(o, ro.start_pt()), eo = bs3_curve_eval(o, ro.end_pt());
  const double dss = distance_to_point(sr, so), dse = distance_to_point(sr, eo);
  const double des = distance_to_point(er, so), dee = distance_to_point(er, eo);
  if (dss > eps && dse > eps && des > eps && dee > eps) return nullptr;
  bs3_curve cr = bs3_curve_copy(r);
  bs3_curve co = bs3_curve_copy(o);
  bs3_curve joined = bs3_curve_connect(cr, co, true, false);
  if (joined == nullptr) {
    const SPAposition target = (dss < eps || des < eps) ? so : eo;
    const bool at_start = dss < eps || dse < eps;
    const double t = at_start ? rr.start_pt() : rr.end_pt();
    if (bs3_curve_modify(cr, target, bs3_curve_deriv(cr, t), t))
      joined = bs3_curve_connect(cr, co, true, false);
  }
  bs3_curve_delete(cr);
  bs3_curve_delete(co);
  return joined;
}

}  // namespace

void connectCurves(std::vector<bs3_curve>& curves, double epsDistance) {
  if (curves.size() < 2) return;
  bool again = true;
  while (again) {
    again = false;
    for (std::size_t r = 0; r < curves.size() && !again; ++r)
      for (std::size_t o = r + 1; o < curves.size(); ++o) {
        bs3_curve joined = Join(curves[r], curves[o], epsDistance);
        if (joined == nullptr) continue;
        bs3_curve_delete(curves[o]);
        bs3_curve_delete(curves[r]);
        curves.erase(curves.begin() + static_cast<long>(o));
        curves.erase(curves.begin() + static_cast<long>(r));
        curves.push_back(joined);
        again = true;
        break;
      }
  }
}
