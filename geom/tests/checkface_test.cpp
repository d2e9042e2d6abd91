#include "geom/checkface.h"

#include <gtest/gtest.h>

#include <vector>

#include "geom/tests/surface_fixture.h"
#include "platform/modeller/construct.h"
#include "platform/modeller/entity.h"
#include "platform/modeller/kinds.h"

namespace KORVEL_UNITY_ID {

using korvel_test::Line2d;

struct Side {
  double u0, v0, u1, v1;
  double lower = 0.0, upper = 1.0;
  bool hasLower = true;
};

// A face on a spline surface with one loop of coedges that carry only curves
// in parameter space (straight from (u0, v0) at 0 to (u1, v1) at 1) and the
// range attributes of each side.
FACE* FaceOf(const std::vector<Side>& sides) {
  auto surface = korvel_test::WavySurface(0.0);
  COEDGE* first = nullptr;
  COEDGE* last = nullptr;
  for (const Side& s : sides) {
    auto* c = new COEDGE(nullptr, false, last, nullptr);
    c->set_geometry(
        new PCURVE(bs2_curve_of(Line2d(s.u0, s.v0, s.u1, s.v1)), bs3_surface_of(surface)));
    if (s.hasLower) api_add_generic_named_attribute(c, "curveOnSurfaceLower", s.lower);
    api_add_generic_named_attribute(c, "curveOnSurfaceUpper", s.upper);
    last = c;
    if (!first) first = c;
  }
  last->set_next(first);
  first->set_previous(last);
  return new FACE(new LOOP(first, nullptr), nullptr, new SPLINE(bs3_surface_of(surface)));
}

std::vector<std::pair<double, double>> Ranges(const FACE* f) {
  std::vector<std::pair<double, double>> out;
  const COEDGE* c = f->loop()->start();
  do {
    ATTRIB_GEN_NAME* lo = nullptr;
    ATTRIB_GEN_NAME* hi = nullptr;
    api_find_named_attribute(c, "curveOnSurfaceLower", lo);
    api_find_named_attribute(c, "curveOnSurfaceUpper", hi);
    out.emplace_back(lo ? static_cast<ATTRIB_GEN_REAL*>(lo)->value() : -1.0,
                     hi ? static_cast<ATTRIB_GEN_REAL*>(hi)->value() : -1.0);
    c = c->next();
  } while (c != f->loop()->start());
  return out;
}

const Side kA{0, 0, 1, 0}, kB{1, 0, 1, 1}, kC{1, 1, 0, 1}, kD{0, 1, 0, 0};

TEST(CheckKorvelFace, CoedgeOrderAndOrientation) {
  Side reversedC = kC;
  reversedC.lower = 1.0;
  reversedC.upper = 0.0;
  Side closed{0.5, 0.5, 0.5, 0.5005};  // ends 0.0005 apart: they meet
  Side noLower = kB;
  noLower.hasLower = false;
  using R = std::vector<std::pair<double, double>>;
  const R straight{{0, 1}, {0, 1}, {0, 1}, {0, 1}};
  struct Case {
    const char* name;
    std::vector<Side> sides;
    bool plain, repaired;  // the check without and with repair of the loop
    R after;               // ranges after the repair
  };
  const Case cases[] = {
      {"square", {kA, kB, kC, kD}, true, true, straight},
      {"one coedge backwards", {kA, kB, reversedC, kD}, false, true, straight},
      {"the same curve twice",
       {kA, kB, kB, kC, kD},
       false,
       true,
       {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}},
      {"a closed coedge",
       {kA, kB, kC, kD, closed},
       false,
       true,
       {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}},
      {"no lower attribute",
       {kA, noLower, kC, kD},
       false,
       false,
       {{0, 1}, {-1, 1}, {0, 1}, {0, 1}}},
      {"out of order", {kA, kC, kB, kD}, false, true, straight},
      {"first one backwards",
       {{1, 0, 0, 0}, kB, kC, kD},
       false,
       true,
       {{1, 0}, {0, 1}, {0, 1}, {0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FACE* f = FaceOf(c.sides);
    const R before = Ranges(f);
    EXPECT_EQ(checkKorvelFace(f, false), c.plain);
    EXPECT_EQ(Ranges(f), before);  // a plain check changes nothing
    EXPECT_EQ(checkLoopCoedges(f->loop(), true), c.repaired);
    EXPECT_EQ(Ranges(f), c.after);
    // The face check repairs every loop and passes; a repaired loop stays.
    EXPECT_TRUE(checkKorvelFace(f, true));
    EXPECT_EQ(Ranges(f), c.after);
    api_del_entity(f);
  }
  EXPECT_FALSE(checkKorvelFace(nullptr, true));
}

// A face of planar loops at z = 0 given by their corners (x0, y0, x1, y1).
FACE* LoopsFace(const std::vector<std::array<double, 4>>& boxes) {
  LOOP* first = nullptr;
  LOOP* last = nullptr;
  for (const auto& b : boxes) {
    const SPAposition p[4] = {{b[0], b[1], 0}, {b[2], b[1], 0}, {b[2], b[3], 0}, {b[0], b[3], 0}};
    COEDGE* c0 = nullptr;
    COEDGE* cl = nullptr;
    for (int i = 0; i < 4; ++i) {
      EDGE* e = nullptr;
      EXPECT_TRUE(api_mk_ed_line(p[i], p[(i + 1) % 4], e).ok());
      cl = new COEDGE(e, false, cl, nullptr);
      if (!c0) c0 = cl;
    }
    cl->set_next(c0);
    c0->set_previous(cl);
    auto* l = new LOOP(c0, nullptr);
    if (last) last->set_next(l);
    if (!first) first = l;
    last = l;
  }
  return new FACE(first, nullptr, new PLANE(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1)));
}

TEST(CheckKorvelFaceLoops, LargestLoopFirst) {
  struct Case {
    const char* name;
    std::vector<std::array<double, 4>> loops;
    bool plain;
    int firstAfter;  // index of the loop that leads after the repair
  };
  const Case cases[] = {
      {"one loop", {{0, 0, 2, 3}}, true, 0},
      {"outer first", {{0, 0, 10, 10}, {2, 2, 4, 4}}, true, 0},
      {"outer second", {{2, 2, 4, 4}, {0, 0, 10, 10}}, false, 1},
      {"outer last of three", {{2, 2, 4, 4}, {5, 5, 6, 6}, {0, 0, 10, 10}}, false, 2},
      // Thin loops: an extent below 1 counts as nothing, so 0.5 × 40 has the
      // size 40 and beats 6 × 6 = 36.
      {"thin but long", {{0, 0, 6, 6}, {0, 0, 0.5, 40}}, false, 1},
      {"both thin", {{0, 0, 0.5, 0.5}, {0, 0, 0.9, 0.9}}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FACE* f = LoopsFace(c.loops);
    std::vector<LOOP*> order;
    for (LOOP* l = f->loop(); l; l = l->next()) order.push_back(l);
    EXPECT_EQ(checkKorvelFaceLoops(f, false), c.plain);
    EXPECT_EQ(f->loop(), order[0]);
    EXPECT_TRUE(checkKorvelFaceLoops(f, true));
    std::vector<LOOP*> expected{order[c.firstAfter]};
    for (std::size_t i = 0; i < order.size(); ++i)
      if (static_cast<int>(i) != c.firstAfter) expected.push_back(order[i]);
    std::vector<LOOP*> now;
    for (LOOP* l = f->loop(); l; l = l->next()) now.push_back(l);
    EXPECT_EQ(now, expected);
    api_del_entity(f);
  }
  EXPECT_FALSE(checkKorvelFaceLoops(nullptr, true));
  FACE* bare = new FACE(nullptr, nullptr, nullptr);
  EXPECT_FALSE(checkKorvelFaceLoops(bare, true));
  api_del_entity(bare);
}

}  // namespace KORVEL_UNITY_ID
