// The collision check on the standard Man: the configuration reader, the
// records per body part against distances computed here over the skin
// triangles, the box pruning, the failures, and facetted surfaces against
// FCL's distance query.
#include "miscgeom/collisionsutil.h"

#include <fcl/geometry/bvh/BVH_model.h>
#include <fcl/math/bv/OBBRSS.h>
#include <fcl/narrowphase/distance.h>
#include <gtest/gtest.h>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/distance.h"
#include "base/memory.h"
#include "geom/geofacet.h"
#include "geom/geom_manager.h"
#include "geom/kgs.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/modeller/kinds.h"
#include "platform/modeller/occt_geometry.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

// Body part identifiers of the two hands. They are compared with the records' partId and used as
// indexes into skin_.
constexpr int kHAR = 12, kHAL = 22;

// Runs the reader over small texts and compares its status and part list. In these cases 0 means a
// usable configuration, 392 that a record was refused while others remained, and 394 that no part
// was left. Parts are expected in ascending order of identifier, whatever their order in the text.
TEST(CollisionConfig, RecordsAndStatus) {
  struct Case {
    const char* name;
    std::string text;
    int status;
    std::vector<std::pair<int, double>> parts;  // identifier, tolerance
  };
  // 300 characters exceed the reader's limit of 255, so this word's record has to be dropped while
  // the HAR record after it is still read.
  const std::string longWord(300, 'H');
  // The last case needs the explicit length 12, because a string built from the literal alone
  // would end at the NUL after "HA". In "HAR 3\nHA* 7" the pattern covers both hands, but part 12
  // keeps its 3 and only part 22 gets the 7. In "HAR 10STE 4" the number ends at the S, and STE
  // becomes the next word.
  const std::vector<Case> cases = {
      {"one pattern, both hands", "HA* 10", 0, {{kHAR, 10}, {kHAL, 10}}},
      {"sorted by identifier", "HAR 2\nSTE 1\r\nBEC 3", 0, {{0, 1}, {1, 3}, {kHAR, 2}}},
      {"a word without number is skipped", "HAR abc\nSTE 5", 0, {{0, 5}}},
      {"only word-word records", "HAR STE BEC", 394, {}},
      {"empty file", "", 394, {}},
      {"a pattern matching nothing", "XYZ 5\nHAR 3", 392, {{kHAR, 3}}},
      {"a pattern matching nothing alone", "XYZ 5", 394, {}},
      {"the first record for a part wins", "HAR 3\nHA* 7", 0, {{kHAR, 3}, {kHAL, 7}}},
      {"a word longer than 255 characters", longWord + " 5\nHAR 1", 392, {{kHAR, 1}}},
      {"the number's rest starts the next word", "HAR 10STE 4", 0, {{0, 4}, {kHAR, 10}}},
      {"a word with NUL", std::string("HA\0R 1 STE 2", 12), 392, {{0, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CollisionPart> parts;
    EXPECT_EQ(readCollisionConfig(c.text.data(), c.text.size(), parts), c.status);
    // This has to be an ASSERT: with a different size the loop below would read past the end of
    // one of the vectors.
    ASSERT_EQ(parts.size(), c.parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
      EXPECT_EQ(parts[i].id, c.parts[i].first);
      EXPECT_EQ(parts[i].tolerance, c.parts[i].second);
    }
  }
}

// The shipped configuration: every body part once, clearance 0.
TEST(CollisionConfig, ShippedFileHasEveryPartAtZero) {
  const std::string text =
      korvel_test::TempDir::read(korvel_test::SourceDir() + "/runtime/numerik/collision.cfg");
  std::vector<CollisionPart> parts;
  ASSERT_EQ(readCollisionConfig(text.data(), text.size(), parts), 0);
  ASSERT_EQ(parts.size(), 63u);
  // Identifier equal to index over 63 entries proves that the parts 0 to 62 are each there once
  // and in order.
  for (std::size_t i = 0; i < parts.size(); ++i) {
    EXPECT_EQ(parts[i].id, static_cast<int>(i));
    EXPECT_EQ(parts[i].tolerance, 0.0);
  }
}

// The corners are held by value, so a triangle stays usable after the list it was read from has
// been deleted.
typedef std::array<t3DPoint, 3> Tri;

// The manikin and its skin triangles are made once for the suite and only read by the tests, while
// the geometry store and the directory with the configuration are new for each test. A test writes
// its configuration, adds objects to the store and calls Run. It then compares the records with
// distances worked out from skin_, which is independent of the checked code.
class CollisionCheck : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The installation has to exist before KVS_Init and is deleted only after KVS_End.
    installation_ = new korvel_test::StandardBodyInstallation();
    ASSERT_EQ(KVS_Init(), KVSERR_OK);
    ASSERT_EQ(korvel_test::CreateTypologyManikin("Man", &man_), KVSERR_OK);
    ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
    tTriangleList* list = nullptr;
    ASSERT_EQ(KVS_InitTriangleList(man_, &list), KVSERR_OK);
    // One list of triangles per body part, indexed by the part identifier 0 to 62.
    skin_ = new std::vector<Tri>[63];
    for (long i = 0; i < list->numOfTriangles; ++i) {
      const tSkinTriangle& s = list->triangles[i];
      // A triangle with a part number outside 0 to 62 would index past the array.
      if (s.partId < 0 || s.partId >= 63) continue;
      Tri t;
      for (int k = 0; k < 3; ++k) t[k] = {s.vertices[k]->x, s.vertices[k]->y, s.vertices[k]->z};
      skin_[s.partId].push_back(t);
    }
    KVS_DeleteTriangleList(&list);
  }
  static void TearDownTestSuite() {
    delete[] skin_;
    EXPECT_EQ(KVS_End(), KVSERR_OK);
    delete installation_;
  }
  void SetUp() override {
    ASSERT_EQ(KGS_Init(), 0);
    gm_ = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  }
  void TearDown() override {
    gm_->DeleteAll();
    gm_->Lose();
    EXPECT_EQ(KGS_End(), 0);
  }
  // Writes the file at the place where the check finds it once Run has pointed KORVEL_RT at dir_.
  // A second call in the same test replaces the text, as the Failures test does several times.
  void Config(const std::string& text) {
    std::filesystem::create_directories(dir_.path() + "/numerik");
    dir_.write("numerik/collision.cfg", text);
  }
  unsigned long Adopt(ENTITY* e, KORVELTypes kind) {
    ID* r = gm_->CreateObject(e, kind, true);
    EXPECT_NE(r, nullptr);
    return r->Identifier();
  }
  unsigned long Point(const t3DPoint& p) { return Adopt(new APOINT(p.x, p.y, p.z), KORVEL_POINT); }
  // The part's vertex of smallest x, and the point `by` beyond it along -x
  // (no skin point of the part is nearer to it than `by`).
  static t3DPoint Beyond(int part, double by) {
    // The part needs at least one triangle, since the first corner is read without a check.
    t3DPoint low = skin_[part][0][0];
    for (const Tri& t : skin_[part])
      for (const t3DPoint& v : t)
        if (v.x < low.x) low = v;
    return {low.x - by, low.y, low.z};
  }
  // Measures every triangle of the part without any pruning and so serves as the reference for the
  // check's result. A part without triangles would give 1e12.
  static double NearestToPoint(int part, const t3DPoint& p) {
    double best = 1e12;
    for (const Tri& t : skin_[part])
      best =
          std::min(best, distancePointTriangle(&p, &t[0], &t[1], &t[2], nullptr, nullptr, nullptr));
    return best;
  }
  // Plain copies of what one check returned, so that tests need not release anything.
  struct Result {
    int status;
    std::vector<tCollisionRecord> records;
    std::vector<unsigned long> failed;
  };
  Result Run(const std::vector<unsigned long>& ids, int quality = 1) {
    // Both lists start empty, so the copying below also works when the check fails without filling
    // them.
    tCollisionRecordList records{0, nullptr};
    tCollisionFailedList failed{0, nullptr};
    Result r;
    {
      // The variable is set just around the call, so that the check reads this test's
      // configuration.
      korvel_test::ScopedEnv rt("KORVEL_RT", dir_.path());
      r.status =
          CD_CheckCollision(ids.data(), static_cast<int>(ids.size()), quality, &records, &failed);
    }
    // The copies are taken before the arrays are released; the caller of CD_CheckCollision has to
    // free both.
    r.records.assign(records.records, records.records + records.count);
    r.failed.assign(failed.ids, failed.ids + failed.count);
    MemFreeF2(&records.records, __FILE__, __LINE__);
    MemFreeF2(&failed.ids, __FILE__, __LINE__);
    return r;
  }
  static korvel_test::StandardBodyInstallation* installation_;
  static long man_;
  static std::vector<Tri>* skin_;
  korvel_test::TempDir dir_;
  GEOMETRY_MANAGER* gm_ = nullptr;
};
korvel_test::StandardBodyInstallation* CollisionCheck::installation_ = nullptr;
long CollisionCheck::man_ = 0;
std::vector<Tri>* CollisionCheck::skin_ = nullptr;

// "HA* 10": the two hands are separate records with tolerance 10, sorted by
// part although the left hand's object comes first; each distance is the
// smallest point-triangle distance over that hand's triangles.
TEST_F(CollisionCheck, PointsNearBothHands) {
  // Beyond reads the first triangle of each hand, so an empty part must end the test here.
  ASSERT_FALSE(skin_[kHAR].empty());
  ASSERT_FALSE(skin_[kHAL].empty());
  Config("HA* 10\n");
  // Both points lie 5 from their hand and so within the tolerance of 10. Exactly two records also
  // means that neither point is reported for the other hand.
  const t3DPoint right = Beyond(kHAR, 5.0), left = Beyond(kHAL, 5.0);
  const unsigned long r = Point(right), l = Point(left);
  // The left object is passed first on purpose: records in the order of the input would fail the
  // checks below.
  const Result res = Run({l, r});
  ASSERT_EQ(res.status, 0);
  EXPECT_TRUE(res.failed.empty());
  ASSERT_EQ(res.records.size(), 2u);
  EXPECT_EQ(res.records[0].partId, kHAR);
  EXPECT_EQ(res.records[0].objectId, static_cast<int>(r));
  EXPECT_NEAR(res.records[0].distance, NearestToPoint(kHAR, right), 1e-9);
  EXPECT_NEAR(res.records[0].distance, 5.0, 1e-9);
  EXPECT_EQ(res.records[0].tolerance, 10.0);
  EXPECT_EQ(res.records[1].partId, kHAL);
  EXPECT_EQ(res.records[1].objectId, static_cast<int>(l));
  EXPECT_NEAR(res.records[1].distance, NearestToPoint(kHAL, left), 1e-9);
  EXPECT_EQ(res.records[1].tolerance, 10.0);
}

// A point beyond the grown box is never measured; inside it, every
// triangle of the part is.
TEST_F(CollisionCheck, BoxPruningOfPoints) {
  Config("HAR 10");
  // The box begins at the part's smallest x and grows by the tolerance of 10. A point 10.5 beyond
  // is therefore 0.5 outside it, and the one 9.5 beyond is 0.5 inside.
  Result res = Run({Point(Beyond(kHAR, 10.5))});
  ASSERT_EQ(res.status, 0);
  EXPECT_TRUE(res.records.empty());
  // An empty record list alone would not show whether the triangles were skipped or measured and
  // found too far; the counters tell the two apart.
  EXPECT_EQ(lastCollisionCheckStats().trianglesMeasured, 0);
  EXPECT_GT(lastCollisionCheckStats().trianglesPruned, 0);
  res = Run({Point(Beyond(kHAR, 9.5))});
  ASSERT_EQ(res.status, 0);
  ASSERT_EQ(res.records.size(), 1u);
  EXPECT_NEAR(res.records[0].distance, 9.5, 1e-9);
  EXPECT_GT(lastCollisionCheckStats().trianglesMeasured, 0);
  // With one object, each triangle of the hand may be measured at most once.
  EXPECT_LE(lastCollisionCheckStats().trianglesMeasured,
            static_cast<long long>(skin_[kHAR].size()));
}

TEST_F(CollisionCheck, Failures) {
  Config("HAR 10");
  // The point is 1 from the hand and would give a record under "HAR 10", so an empty result below
  // comes from the failure and not from the distance.
  const unsigned long p = Point(Beyond(kHAR, 1.0));
  // No objects and a missing output list both count as bad arguments, with status 104.
  EXPECT_EQ(Run({}).status, 104);
  {
    tCollisionRecordList records{0, nullptr};
    EXPECT_EQ(CD_CheckCollision(&p, 1, 1, &records, nullptr), 104);
  }
  std::filesystem::remove(dir_.path() + "/numerik/collision.cfg");
  EXPECT_EQ(Run({p}).status, 293);
  Config("HAR STE");
  EXPECT_EQ(Run({p}).status, 394);
  // The HAR record is usable and the point is within its tolerance, yet status 392 has to end the
  // check without records.
  Config("XYZ 1\nHAR 10");
  Result res = Run({p});
  EXPECT_EQ(res.status, 392);
  EXPECT_TRUE(res.records.empty());
  // Without the facetting module nothing is checked: 23 and empty outputs.
  Config("HAR 10");
  // Replaces the facetting start-up by one that fails. The replacement outlives the call, so it
  // must be taken back before the next Run.
  setCollisionFacetInit([]() -> long { return 3; });
  res = Run({p});
  setCollisionFacetInit(nullptr);
  EXPECT_EQ(res.status, 23);
  EXPECT_TRUE(res.records.empty());
  EXPECT_TRUE(res.failed.empty());
  // The same point and configuration give their record again, which shows that the replacement is
  // gone.
  EXPECT_EQ(Run({p}).records.size(), 1u);
}

// A line without direction fails with 393 and lands in the failed list;
// the other objects are still checked.
TEST_F(CollisionCheck, LineWithoutDirectionFailsAlone) {
  Config("HAR 10");
  const t3DPoint near = Beyond(kHAR, 2.0);
  // The zero vector leaves the line without a direction, although it passes through a point near
  // the hand.
  const unsigned long line = Adopt(
      new STRAIGHT(SPAposition(near.x, near.y, near.z), SPAunit_vector(0, 0, 0)), KORVEL_LINE);
  const unsigned long p = Point(near);
  // A proper line through the point along z passes the hand within 2.
  const unsigned long good = Adopt(
      new STRAIGHT(SPAposition(near.x, near.y, near.z), SPAunit_vector(0, 0, 1)), KORVEL_LINE);
  const Result res = Run({line, p, good});
  EXPECT_EQ(res.status, 393);
  ASSERT_EQ(res.failed.size(), 1u);
  EXPECT_EQ(res.failed[0], line);
  // The failed line leaves no record, and the other two follow in the order in which they were
  // passed.
  ASSERT_EQ(res.records.size(), 2u);
  EXPECT_EQ(res.records[0].objectId, static_cast<int>(p));
  EXPECT_NEAR(res.records[0].distance, 2.0, 1e-9);
  EXPECT_EQ(res.records[1].objectId, static_cast<int>(good));
  EXPECT_LE(res.records[1].distance, 2.0 + 1e-9);
}

// A B-spline curve becomes the polyline of its samples: both ends, and the
// midpoints of spans longer than 10 until none is.  The curve bows away from
// the hand, so each polyline gives a distance of its own.
TEST_F(CollisionCheck, CurvesBecomeSampledPolylines) {
  // The tolerance is large enough that the curve gives a record wherever it bows, so its distance
  // can be compared in each case.
  Config("HAR 1e6");
  const t3DPoint at = Beyond(kHAR, 3.0);
  struct Case {
    // The curve's parameter runs from 0 to this value, and samples lists the parameters at which
    // the polyline's corners are expected.
    double range;
    std::vector<double> samples;
  };
  // The shape is the same each time; only the parameter range changes the sampling. 0 to 10 is not
  // longer than 10 and stays one segment. 25 is halved to 12.5, still too long, and then to 6.25,
  // which gives four segments. 40 is halved to 20 and to 10, where it stops.
  for (const Case& c :
       {Case{10, {0, 10}}, Case{25, {0, 6.25, 12.5, 18.75, 25}}, Case{40, {0, 10, 20, 30, 40}}}) {
    SCOPED_TRACE(c.range);
    // A parabola in the plane x = at.x, bowing 40 away in -x at its middle.
    TColgp_Array1OfPnt poles(1, 3);
    poles(1) = gp_Pnt(at.x, at.y - 60, at.z);
    // The middle pole has weight one half at the middle of the curve, so moving it by 80 moves the
    // curve there by 40.
    poles(2) = gp_Pnt(at.x - 80, at.y, at.z);
    poles(3) = gp_Pnt(at.x, at.y + 60, at.z);
    TColStd_Array1OfReal knots(1, 2);
    TColStd_Array1OfInteger mults(1, 2);
    knots(1) = 0;
    knots(2) = c.range;
    // Multiplicity 3 at degree 2 makes the curve start and end exactly in its outer poles.
    mults(1) = mults(2) = 3;
    Handle(Geom_BSplineCurve) g = new Geom_BSplineCurve(poles, knots, mults, 2);
    // The store receives a copy, so g remains the test's own curve for the evaluation below.
    const unsigned long curve =
        Adopt(new INTCURVE(bs3_curve_of(Handle(Geom_BSplineCurve)::DownCast(g->Copy()))),
              KORVEL_BSPLINE_CURVE);
    double want = 1e12;
    for (std::size_t i = 0; i + 1 < c.samples.size(); ++i) {
      const gp_Pnt a = g->Value(c.samples[i]), b = g->Value(c.samples[i + 1]);
      // d is the whole vector from a to b and not a unit vector, so the segment runs from o to o +
      // d.
      const t3DPoint o{a.X(), a.Y(), a.Z()}, d{b.X() - a.X(), b.Y() - a.Y(), b.Z() - a.Z()};
      for (const Tri& t : skin_[kHAR]) {
        double r, s, u;
        want = std::min(want, DistanceSegmentTriangle(
                                  o, d, tTriangleRef{&t[0], &t[1], &t[2], {0, 0, 0}}, &r, &s, &u));
      }
    }
    const Result res = Run({curve});
    ASSERT_EQ(res.status, 0);
    ASSERT_EQ(res.records.size(), 1u);
    EXPECT_NEAR(res.records[0].distance, want, 1e-9);
  }
}

// A facetted surface before the hand: the distance agrees with FCL's
// distance query between the same facets and the hand's triangles, at the
// quality the index sets; the caller's quality comes back afterwards.
TEST_F(CollisionCheck, FacettedSurfaceAgreesWithFclAndQualityIsRestored) {
  Config("HAR 100");
  const t3DPoint at = Beyond(kHAR, 4.0);
  // The middle pole lies at the point 4 beyond the hand, and the corner poles are moved by 3 in x,
  // two towards the hand and two away from it. The surface is a saddle whose middle is that point.
  TColgp_Array2OfPnt poles(1, 3, 1, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      poles(i, j) = gp_Pnt(at.x - 3.0 * (i - 2) * (j - 2), at.y - 40 + 40 * (i - 1),
                           at.z - 40 + 40 * (j - 1));
  TColStd_Array1OfReal knots(1, 2);
  TColStd_Array1OfInteger mults(1, 2);
  knots(1) = 0;
  knots(2) = 1;
  mults(1) = mults(2) = 3;
  const unsigned long surface = Adopt(
      new SPLINE(bs3_surface_of(new Geom_BSplineSurface(poles, knots, knots, mults, mults, 2, 2))),
      KORVEL_BSPLINE_SURFACE);
  // Each triangle brings its own three points, with no sharing between neighbours: the second one
  // uses the indexes 3, 4 and 5. The coordinates are already in the common frame, hence the
  // identity transform.
  auto model = [](const std::vector<Tri>& tris) {
    auto m = std::make_shared<fcl::BVHModel<fcl::OBBRSSd>>();
    std::vector<Eigen::Vector3d> pts;
    std::vector<fcl::Triangle> idx;
    for (const Tri& t : tris) {
      const int base = static_cast<int>(pts.size());
      for (const t3DPoint& v : t) pts.emplace_back(v.x, v.y, v.z);
      idx.emplace_back(base, base + 1, base + 2);
    }
    m->beginModel();
    m->addSubModel(pts, idx);
    m->endModel();
    return fcl::CollisionObjectd(m, fcl::Transform3d::Identity());
  };
  auto coincide = [](const t3DPoint& a, const t3DPoint& b) {
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) < 1e-6;
  };
  // Triangles with two coinciding corners are left out of both FCL models.
  auto proper = [&](const Tri& t) {
    return !coincide(t[0], t[1]) && !coincide(t[1], t[2]) && !coincide(t[0], t[2]);
  };
  std::vector<Tri> hand;
  for (const Tri& t : skin_[kHAR])
    if (proper(t)) hand.push_back(t);
  const fcl::CollisionObjectd handObject = model(hand);
  // 7 stands for the caller's setting. None of the three indexes produces it, so finding it again
  // after the check proves that it was put back.
  GeoFacet_SetTriangulationQuality(7);
  std::size_t lastFacets = 0;
  for (int index : {1, 2, 3}) {
    SCOPED_TRACE(index);
    const Result res = Run({surface}, index);
    // Index 1 gives quality 0, index 2 gives 5 and index 3 gives 10.
    EXPECT_EQ(lastCollisionCheckStats().qualityUsed, 5 * index - 5);
    long quality = -1;
    GeoFacet_GetTriangulationQuality(&quality);
    EXPECT_EQ(quality, 7);
    ASSERT_EQ(res.status, 0);
    ASSERT_EQ(res.records.size(), 1u);
    // The same facets, made here at the index's quality.
    GeoFacet_SetTriangulationQuality(5 * index - 5);
    ASSERT_EQ(GeoFacet_Init(), 0);
    tGeoTriangleList* list = nullptr;
    ASSERT_EQ(GeoFacet_GetTriangles(surface, &list), 0);
    std::vector<Tri> facets;
    for (int i = 0; i < list->numOfTriangles; ++i) {
      Tri t;
      for (int k = 0; k < 3; ++k)
        t[k] = {list->triangles[i].vertices[k]->x, list->triangles[i].vertices[k]->y,
                list->triangles[i].vertices[k]->z};
      if (proper(t)) facets.push_back(t);
    }
    GeoFacet_DeleteTriangleList(&list);
    GeoFacet_End();
    // Back to the caller's value, since the next pass again expects to find 7 after its check.
    GeoFacet_SetTriangulationQuality(7);
    // A higher quality must not give fewer facets than the index before it.
    EXPECT_GE(facets.size(), lastFacets);
    lastFacets = facets.size();
    const fcl::CollisionObjectd surfaceObject = model(facets);
    // The argument asks FCL for the nearest points as well; the comparison uses only the distance.
    fcl::DistanceRequestd request(true);
    fcl::DistanceResultd result;
    fcl::distance(&surfaceObject, &handObject, request, result);
    EXPECT_NEAR(res.records[0].distance, result.min_distance, 1e-6);
    EXPECT_LT(res.records[0].distance, 4.0 + 1e-9);
  }
}

}  // namespace KORVEL_UNITY_ID
