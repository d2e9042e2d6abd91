// The temporary geometry archive: manikin objects cached by manikin and
// name, store objects held by handle and withdrawn when the store deletes
// them, surfaces built from B-spline payloads.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/geom_manager.h"
#include "geom/gtmp_arch.h"
#include "platform/modeller/occt_geometry.h"

namespace KORVEL_UNITY_ID {

class Archive : public ::testing::Test {
 protected:
  void SetUp() override { gm = GEOMETRY_MANAGER::Exemplar("korvel.jou"); }
  void TearDown() override {
    deleteGeometryTmpArchiv();
    GEOMETRY_MANAGER::Shutdown();
  }
  static SPAposition Where(const ID_ptr& p) { return dynamic_cast<APOINT*>(p->Entity())->coords(); }
  GEOMETRY_MANAGER* gm = nullptr;
};

TEST_F(Archive, ManikinObjectsAreCachedByManikinAndName) {
  geometry_tmp_archiv* a = getGeometryTmpArchiv();
  EXPECT_EQ(a, getGeometryTmpArchiv());
  const ID_ptr p1 = a->add_manikin_point(1, 2, 3, 1, "Eye");
  const ID_ptr p2 = a->add_manikin_point(4, 5, 6, 1, "Eye");
  EXPECT_EQ(p1.get(), p2.get());
  EXPECT_EQ(Where(p2).x(), 4.0);
  EXPECT_EQ(Where(p2).z(), 6.0);
  EXPECT_EQ(p2->Name(), "Eye");
  EXPECT_EQ(p2->Layer(), 0);
  // Another manikin or name is another record; none enters the store.
  const ID_ptr other = a->add_manikin_point(0, 0, 0, 2, "Eye");
  const ID_ptr hand = a->add_manikin_point(0, 0, 0, 1, "Hand");
  EXPECT_NE(other.get(), p1.get());
  EXPECT_NE(hand.get(), p1.get());
  EXPECT_EQ(gm->Id(p1->Identifier()), nullptr);
  EXPECT_EQ(gm->SizeOfType(KORVEL_POINT), 0);

  // One of two names goes; the other stays and is still updated in place.
  const std::uint32_t eye = p1->Identifier();
  a->delete_object_by_id(eye);
  EXPECT_FALSE(a->hasObject(eye));
  EXPECT_EQ(a->get_object(hand->Identifier()).get(), hand.get());
  EXPECT_EQ(a->add_manikin_point(7, 7, 7, 1, "Hand").get(), hand.get());
  // The last name of manikin 1 goes: a new call starts a new record.
  a->delete_object(hand);
  const ID_ptr again = a->add_manikin_point(0, 0, 0, 1, "Hand");
  EXPECT_NE(again->Identifier(), hand->Identifier());
  // The caller's handle keeps a deleted record alive.
  EXPECT_EQ(Where(p1).x(), 4.0);

  a->delete_object_by_id(123456);  // unknown: nothing
  EXPECT_FALSE(a->get_object(123456));
  EXPECT_EQ(a->get_IDlist().size(), 2u);
}

TEST_F(Archive, StoreObjectsAndEntitiesByHandle) {
  geometry_tmp_archiv* a = getGeometryTmpArchiv();
  ID* line = gm->CreateObject(KORVEL_POINT, "Lever", 0);
  const ID_ptr mp = a->add_manikin_point(0, 0, 0, 1, "Knee");
  const ID_ptr ent = a->add_entity(new APOINT(SPAposition(1, 1, 1)), KORVEL_POINT);
  EXPECT_FALSE(ent->Name().empty());
  EXPECT_EQ(gm->Id(ent->Identifier()), nullptr);
  a->add_geom_object(ID_ptr(line));
  a->add_geom_object(ID_ptr(line));  // present: unchanged
  std::vector<std::uint32_t> ids;
  for (const ID_ptr& p : a->get_IDlist()) ids.push_back(p->Identifier());
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_TRUE(ids[0] < ids[1] && ids[1] < ids[2]);
  EXPECT_EQ(a->get_object(line->Identifier()).get(), line);

  // Deleting from the store withdraws it from the archive.
  const std::uint32_t lever = line->Identifier();
  gm->DeleteObject(lever);
  EXPECT_FALSE(a->hasObject(lever));
  EXPECT_EQ(a->get_IDlist().size(), 2u);

  a->clear();
  EXPECT_TRUE(a->get_IDlist().empty());
  EXPECT_FALSE(a->hasObject(mp->Identifier()));
  EXPECT_FALSE(a->hasObject(ent->Identifier()));
  // A cleared manikin starts afresh.
  EXPECT_NE(a->add_manikin_point(0, 0, 0, 1, "Knee")->Identifier(), mp->Identifier());
}

// A quarter cylinder of radius 2 and height 3: rational quadratic in u,
// linear in v, in the store's row layout.
struct QuarterCylinder {
  QuarterCylinder(bool with_weights = true) {
    const double w = std::sqrt(0.5);
    const t3DPoint pts[3] = {{2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    for (int i = 0; i < 3; ++i) {
      rows[i][0] = pts[i];
      rows[i][1] = pts[i];
      rows[i][1].z = 3;
      wrows[i][0] = wrows[i][1] = i == 1 ? w : 1.0;
      rowp[i] = rows[i];
      wrowp[i] = wrows[i];
    }
    g.data.bsplineSurface = tBSplineSurface{};
    tBSplineSurface& s = g.data.bsplineSurface;
    s.bspType = BT_RATIONAL;
    s.ordU = 3;
    s.ordV = 2;
    s.numOfKnotsU = 6;
    s.knotsU = ku;
    s.numOfKnotsV = 4;
    s.knotsV = kv;
    s.numOfControlPtsU = 3;
    s.numOfControlPtsV = 2;
    s.controlPts = rowp;
    s.weights = with_weights ? wrowp : nullptr;
  }
  double ku[6] = {0, 0, 0, 1, 1, 1};
  double kv[4] = {0, 0, 1, 1};
  t3DPoint rows[3][2];
  double wrows[3][2];
  t3DPoint* rowp[3];
  double* wrowp[3];
  kvs_geometry_object g{};
};

TEST_F(Archive, ManikinSurfacesFromBSplinePayloads) {
  geometry_tmp_archiv* a = getGeometryTmpArchiv();
  QuarterCylinder cyl;
  const ID_ptr s = a->add_manikin_surface(&cyl.g, 1, "Skin");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Type(), KORVEL_BSPLINE_SURFACE);
  auto* spline = dynamic_cast<SPLINE*>(s->Entity());
  ASSERT_NE(spline, nullptr);
  const Handle(Geom_BSplineSurface)& bs = spline->def()->surface;
  EXPECT_NEAR(bs->Weight(2, 1), std::sqrt(0.5), 1e-15);
  for (double u = 0; u <= 1.0; u += 0.125) {
    const gp_Pnt p = bs->Value(u, 0.5);
    EXPECT_NEAR(std::hypot(p.X(), p.Y()), 2.0, 1e-12);  // on the circle
    EXPECT_NEAR(p.Z(), 1.5, 1e-12);
  }
  // The same name again replaces the surface of the same record.
  QuarterCylinder plain(false);
  plain.g.data.bsplineSurface.bspType = BT_POLYNOMIAL;
  EXPECT_EQ(a->add_manikin_surface(&plain.g, 1, "Skin").get(), s.get());
  const Handle(Geom_BSplineSurface)& flat = dynamic_cast<SPLINE*>(s->Entity())->def()->surface;
  EXPECT_FALSE(flat->IsURational() || flat->IsVRational());
  const gp_Pnt mid = flat->Value(0.5, 0);
  EXPECT_NEAR(mid.X(), 1.5, 1e-12);  // the control polygon's quadratic average
  EXPECT_NEAR(mid.Y(), 1.5, 1e-12);

  // Payloads whose arrays are shorter than their knots call for are refused.
  struct Bad {
    const char* what;
    void (*spoil)(tBSplineSurface&);
  };
  const Bad bad[] = {
      {"more u knots than rows", [](tBSplineSurface& b) { b.numOfKnotsU = 7; }},
      {"more v knots than columns", [](tBSplineSurface& b) { b.numOfKnotsV = 5; }},
      {"no rows", [](tBSplineSurface& b) { b.controlPts = nullptr; }},
      {"rational without weights", [](tBSplineSurface& b) { b.weights = nullptr; }},
      {"decreasing knots", [](tBSplineSurface& b) { b.knotsU[3] = -1; }},
      {"order below 2",
       [](tBSplineSurface& b) {
         b.ordV = 1;
         b.numOfKnotsV = 3;
       }},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    QuarterCylinder c;
    b.spoil(c.g.data.bsplineSurface);
    EXPECT_FALSE(a->add_manikin_surface(&c.g, 3, "Skin"));
  }
  EXPECT_FALSE(a->add_manikin_surface(nullptr, 3, "Skin"));
  EXPECT_EQ(a->get_IDlist().size(), 1u);  // nothing made for manikin 3
}

}  // namespace KORVEL_UNITY_ID
