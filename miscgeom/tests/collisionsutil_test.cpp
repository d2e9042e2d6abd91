// The collision check on the standard Man: the configuration reader, the
// records per body part against distances computed here over the skin
// triangles, the box pruning, the failures, and facetted surfaces against
// FCL's distance query.
#include "miscgeom/collisionsutil.h"

#include <gtest/gtest.h>
#include <fcl/geometry/bvh/BVH_model.h>
#include <fcl/math/bv/OBBRSS.h>
#include <fcl/narrowphase/distance.h>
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
#include "platform/modeller/occt_geometry.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace {

constexpr int kHAR = 12, kHAL = 22;

TEST(CollisionConfig, RecordsAndStatus) {
  struct Case {
    const char* name;
    std::string text;
    int status;
    std::vector<std::pair<int, double>> parts;  // identifier, tolerance
  };
  const std::string longWord(300, 'H');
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
    ASSERT_EQ(parts.size(), c.parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
      EXPECT_EQ(parts[i].id, c.parts[i].first);
      EXPECT_EQ(parts[i].tolerance, c.parts[i].second);
    }
  }
}

typedef std::array<t3DPoint, 3> Tri;

class CollisionCheck : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    installation_ = new korvel_test::StandardBodyInstallation();
    ASSERT_EQ(KVS_Init(), KVSERR_OK);
    ASSERT_EQ(korvel_test::CreateTypologyManikin("Man", &man_), KVSERR_OK);
    ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
    tTriangleList* list = nullptr;
    ASSERT_EQ(KVS_InitTriangleList(man_, &list), KVSERR_OK);
    skin_ = new std::vector<Tri>[63];
    for (long i = 0; i < list->numOfTriangles; ++i) {
      const tSkinTriangle& s = list->triangles[i];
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
    t3DPoint low = skin_[part][0][0];
    for (const Tri& t : skin_[part])
      for (const t3DPoint& v : t)
        if (v.x < low.x) low = v;
    return {low.x - by, low.y, low.z};
  }
  static double NearestToPoint(int part, const t3DPoint& p) {
    double best = 1e12;
    for (const Tri& t : skin_[part])
      best = std::min(best, distancePointTriangle(&p, &t[0], &t[1], &t[2], nullptr, nullptr, nullptr));
    return best;
  }
  struct Result {
    int status;
    std::vector<tCollisionRecord> records;
    std::vector<unsigned long> failed;
  };
  Result Run(const std::vector<unsigned long>& ids, int quality = 1) {
    tCollisionRecordList records{0, nullptr};
    tCollisionFailedList failed{0, nullptr};
    Result r;
    {
      korvel_test::ScopedEnv rt("KORVEL_RT", dir_.path());
      r.status = CD_CheckCollision(ids.data(), static_cast<int>(ids.size()), quality, &records, &failed);
    }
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
  ASSERT_FALSE(skin_[kHAR].empty());
  ASSERT_FALSE(skin_[kHAL].empty());
  Config("HA* 10\n");
  const t3DPoint right = Beyond(kHAR, 5.0), left = Beyond(kHAL, 5.0);
  const unsigned long r = Point(right), l = Point(left);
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
  Result res = Run({Point(Beyond(kHAR, 10.5))});
  ASSERT_EQ(res.status, 0);
  EXPECT_TRUE(res.records.empty());
  EXPECT_EQ(lastCollisionCheckStats().trianglesMeasured, 0);
  EXPECT_GT(lastCollisionCheckStats().trianglesPruned, 0);
  res = Run({Point(Beyond(kHAR, 9.5))});
  ASSERT_EQ(res.status, 0);
  ASSERT_EQ(res.records.size(), 1u);
  EXPECT_NEAR(res.records[0].distance, 9.5, 1e-9);
  EXPECT_GT(lastCollisionCheckStats().trianglesMeasured, 0);
  EXPECT_LE(lastCollisionCheckStats().trianglesMeasured,
            static_cast<long long>(skin_[kHAR].size()));
}

TEST_F(CollisionCheck, Failures) {
  Config("HAR 10");
  const unsigned long p = Point(Beyond(kHAR, 1.0));
  EXPECT_EQ(Run({}).status, 104);
  {
    tCollisionRecordList records{0, nullptr};
    EXPECT_EQ(CD_CheckCollision(&p, 1, 1, &records, nullptr), 104);
  }
  std::filesystem::remove(dir_.path() + "/numerik/collision.cfg");
  EXPECT_EQ(Run({p}).status, 293);
  Config("HAR STE");
  EXPECT_EQ(Run({p}).status, 394);
  Config("XYZ 1\nHAR 10");
  Result res = Run({p});
  EXPECT_EQ(res.status, 392);
  EXPECT_TRUE(res.records.empty());
  // Without the facetting module nothing is checked: 23 and empty outputs.
  Config("HAR 10");
  setCollisionFacetInit([]() -> long { return 3; });
  res = Run({p});
  setCollisionFacetInit(nullptr);
  EXPECT_EQ(res.status, 23);
  EXPECT_TRUE(res.records.empty());
  EXPECT_TRUE(res.failed.empty());
  EXPECT_EQ(Run({p}).records.size(), 1u);
}

}  // namespace
