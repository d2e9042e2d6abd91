// The surface evaluation that closing a hand measures skin against: a
// rational B-spline with interior knots, evaluated within its domain and
// continued beyond it.  The point with both central differences taken
// together must be the same figures, bit for bit, as the point and each
// difference taken on their own (a closing is the same whichever it uses),
// and the point must be the surface's own (BSplineSurface::evalAt).
#include "ngkernel/common_code/posture_prediction/hand_closure.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/bspline_surface.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

class HandClosureSurfaceProbe {
 public:
  struct Figures {
    Point3d point;
    Vector3d su, sv;
  };
  // The surface continued by `extension` of each parameter's domain each way.
  explicit HandClosureSurfaceProbe(const BSplineSurface& surface, double extension) {
    s_.object = &surface;
    s_.spline = &surface;
    HandClosure::flattenNets(s_);
    surface.getParamLimits(0, s_.u0, s_.u1);
    surface.getParamLimits(1, s_.v0, s_.v1);
    const double du = extension * (s_.u1 - s_.u0), dv = extension * (s_.v1 - s_.v0);
    s_.u0 -= du;
    s_.u1 += du;
    s_.v0 -= dv;
    s_.v1 += dv;
  }
  bool flat() const { return !s_.net.empty(); }
  double h(int index) const { return 1e-6 * (index == 0 ? s_.u1 - s_.u0 : s_.v1 - s_.v0); }
  Figures apart(double u, double v) const {
    return {HandClosure::at(s_, u, v), HandClosure::derivative(s_, u, v, 0),
            HandClosure::derivative(s_, u, v, 1)};
  }
  Figures together(double u, double v) const {
    Figures f;
    HandClosure::atWithDerivatives(s_, u, v, f.point, f.su, f.sv);
    return f;
  }

 private:
  HandClosure::Surface s_;
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

namespace KORVEL_UNITY_ID {

using NSCommonCode::NSPosturePrediction::BSplineSurface;
using NSCommonCode::NSPosturePrediction::HandClosureSurfaceProbe;

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string Differences(const HandClosureSurfaceProbe::Figures& a,
                        const HandClosureSurfaceProbe::Figures& b) {
  const double av[9] = {a.point.x(), a.point.y(), a.point.z(), a.su.x(), a.su.y(),
                        a.su.z(),    a.sv.x(),    a.sv.y(),    a.sv.z()};
  const double bv[9] = {b.point.x(), b.point.y(), b.point.z(), b.su.x(), b.su.y(),
                        b.su.z(),    b.sv.x(),    b.sv.y(),    b.sv.z()};
  const char* names[9] = {"x", "y", "z", "Su.x", "Su.y", "Su.z", "Sv.x", "Sv.y", "Sv.z"};
  std::string out;
  for (int k = 0; k < 9; ++k)
    if (!SameBits(av[k], bv[k]))
      out += std::string(names[k]) + " " + std::to_string(av[k]) + " vs " + std::to_string(bv[k]) +
             "; ";
  return out;
}

// A cubic by quadratic rational patch, 6 x 5 control points, with interior
// knots at u 0.3 and 0.5 and at v 0.25 and 0.6, and uneven weights.
BSplineSurface Patch() {
  BSplineSurface::ControlNet net;
  BSplineSurface::WeightNet weights;
  for (int i = 0; i < 6; ++i) {
    net.emplace_back();
    weights.emplace_back();
    for (int j = 0; j < 5; ++j) {
      net.back().emplace_back(100.0 * i + 7.0 * j * j, 80.0 * j - 3.0 * i * j,
                              20.0 * ((i * 3 + j * 5) % 7) - 40.0);
      weights.back().push_back(0.5 + 0.25 * ((i + 2 * j) % 5));
    }
  }
  return BSplineSurface("patch", 4, 3, {0, 0, 0, 0, 0.3, 0.5, 1, 1, 1, 1},
                        {0, 0, 0, 0.25, 0.6, 1, 1, 1}, net, weights);
}

TEST(HandClosureSurface, ThePointWithItsDifferencesIsThePointAndEachDifferenceOnItsOwn) {
  const BSplineSurface patch = Patch();
  const HandClosureSurfaceProbe probe(patch, 0.5);
  ASSERT_TRUE(probe.flat());
  const double hu = probe.h(0), hv = probe.h(1);
  struct Case {
    const char* what;
    double u, v;
  };
  const Case cases[] = {
      {"within a span", 0.41, 0.43},
      {"on the u knot 0.3: u - h in the span before", 0.3, 0.43},
      {"just past the u knot 0.5: u - h before it", 0.5 + hu / 3, 0.43},
      {"just short of the v knot 0.6: v + h past it", 0.41, 0.6 - hv / 3},
      {"on a knot of each parameter", 0.3, 0.25},
      {"on the domain's edges", 0.0, 1.0},
      {"beyond the domain: the end spans continued", -0.4, 1.3},
      {"beyond the other ends", 1.45, -0.2},
  };
  for (const Case& c : cases) {
    const HandClosureSurfaceProbe::Figures apart = probe.apart(c.u, c.v);
    const HandClosureSurfaceProbe::Figures together = probe.together(c.u, c.v);
    EXPECT_EQ(Differences(apart, together), "") << c.what;
  }
  // A grid over the continued surface, each point also off by a little.
  for (int i = 0; i <= 40; ++i)
    for (int j = 0; j <= 40; ++j)
      for (const double off : {0.0, 0.4}) {
        const double u = -0.5 + 2.0 * i / 40 + off * hu, v = -0.5 + 2.0 * j / 40 - off * hv;
        const std::string d = Differences(probe.apart(u, v), probe.together(u, v));
        ASSERT_EQ(d, "") << "u " << u << " v " << v;
      }
}

// Within the domain the closing measures the surface as the surface itself
// gives it: points to rounding, differences to their truncation.
TEST(HandClosureSurface, WithinTheDomainItIsTheSurfacesOwnPointAndDerivatives) {
  const BSplineSurface patch = Patch();
  const HandClosureSurfaceProbe probe(patch, 0.0);
  for (int i = 0; i <= 20; ++i)
    for (int j = 0; j <= 20; ++j) {
      // Off the knots, where the derivatives are continuous.
      const double u = 0.013 + 0.97 * i / 20, v = 0.011 + 0.97 * j / 20;
      const HandClosureSurfaceProbe::Figures f = probe.together(u, v);
      const Point3d own = patch.evalAt({u, v});
      EXPECT_LT(dist(f.point, own), 1e-9) << "u " << u << " v " << v;
      const Vector3d du = patch.evalDerAt({u, v}, 0), dv = patch.evalDerAt({u, v}, 1);
      EXPECT_LT((f.su - du).length(), 1e-5 * du.length()) << "u " << u << " v " << v;
      EXPECT_LT((f.sv - dv).length(), 1e-5 * dv.length()) << "u " << u << " v " << v;
    }
}

}  // namespace KORVEL_UNITY_ID
