// Skin surfaces through the flat interface: the records evaluated by Open
// CASCADE against the kernel's own evaluation, and the walk over the
// region sequence with and without shoes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs_list.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "ngkernel/interface/surfaces.h"
#include "testsupport/occt_bspline.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::NSInterface::IManSurf;
using NSKorvel::NSInterface::Manikin;

class KvsSkinSurfTest : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    id_ = Create("a");
    ASSERT_GT(id_, 0);
    long more = 0;
    ASSERT_EQ(KVS_CalcSurfaces(id_, -1, nullptr, &more), KVSERR_OK);  // no walk of before
  }
  Manikin Facade() { return KvsInterf::getInstance().getKvsManikin(id_).getManikin(); }
  static std::vector<std::string> Names(tNameList& list) {
    std::vector<std::string> names(list.names, list.names + list.count);
    tListObject object{};
    object.names = list;
    DestroyListObjectCont(&object, LT_NAMES);
    list = tNameList{};
    return names;
  }
  // The walk from index 0 to one past its end: the code and `more` of
  // every step, and the names of the surfaces it gave.
  struct Step {
    long code;
    long more;
  };
  std::vector<Step> Walk(std::vector<std::string>& given) {
    std::vector<Step> steps;
    for (long i = 0; i < 40; ++i) {
      kvs_geometry_object o{};
      long more = -1;
      const long code = KVS_CalcSurfaces(id_, i, &o, &more);
      steps.push_back({code, more});
      if (code == KVSERR_OK) {
        EXPECT_EQ(o.type, GT_BSPLINE_SURFACE);
        given.push_back(o.name ? o.name : "(null)");
      }
      DestroyGeoObjCont(&o);
      if (code == KVSERR_INQUIRE_LIST) break;
    }
    return steps;
  }
  long id_ = -1;
};

// Each body part lists the surfaces made of its own slices only: the
// standard bodies' per-part surfaces and the regions of one part (head,
// palms).  Regions over several parts (trunk, limbs, feet, fingers) belong
// to none of them.
TEST_F(KvsSkinSurfTest, EveryBodyPartListsTheSurfacesOfItsOwnSlices) {
  const std::map<std::string, std::vector<std::string>> expected = {
      {"BEC", {"BECSurface"}},       {"UBW", {"UBWSurface"}}, {"OBW", {"OBWSurface"}},
      {"KO", {"KOSurface", "KOPF"}}, {"OSR", {"OSRSurface"}}, {"USR", {"USRSurface"}},
      {"FUR", {"FURSurface"}},       {"OSL", {"OSLSurface"}}, {"USL", {"USLSurface"}},
      {"FUL", {"FULSurface"}},       {"HAL", {"HAND5L"}},     {"HAR", {"HAND5R"}}};
  tNameList parts{};
  ASSERT_EQ(KVS_GetElementNames(id_, &parts), KVSERR_OK);
  const std::vector<std::string> all = Names(parts);
  ASSERT_GT(all.size(), 40u);
  std::size_t listed = 0;
  for (const std::string& part : all) {
    tNameList list{};
    ASSERT_EQ(KVS_GetSkinSurfaces(id_, part.c_str(), &list), KVSERR_OK) << part;
    std::vector<std::string> local;
    for (const std::string& name : Names(list)) {
      local.push_back(name.substr(name.rfind('.') + 1));
      // Each listed surface is one the record function knows.
      kvs_geometry_object o{};
      EXPECT_EQ(KVS_CalcSkinSurf(id_, name.c_str(), &o), KVSERR_OK) << name;
      DestroyGeoObjCont(&o);
    }
    const auto it = expected.find(part);
    EXPECT_EQ(local, it != expected.end() ? it->second : std::vector<std::string>{}) << part;
    listed += it != expected.end() ? 1 : 0;
  }
  EXPECT_EQ(listed, expected.size());
}

TEST_F(KvsSkinSurfTest, RecordsEvaluateAsTheKernelsSurfaces) {
  Manikin m = Facade();
  // The body part's surfaces are the kernel's, by name.
  tNameList list{};
  ASSERT_EQ(KVS_GetSkinSurfaces(id_, "BEC", &list), KVSERR_OK);
  std::vector<std::string> expected;
  for (const IManSurf& s : m.getManSurfs(m.findBodyPart("BEC"))) expected.push_back(s.getName());
  EXPECT_EQ(Names(list), expected);

  // Every skin surface of the pelvis, by its qualified name.
  std::vector<std::string> names;
  for (const std::string& name : m.getManikinSkinSurfNames(Manikin::ALL_SURFACES)) {
    if (name.find("BEC") != std::string::npos) names.push_back(name);
  }
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    kvs_geometry_object o{};
    ASSERT_EQ(KVS_CalcSkinSurf(id_, name.c_str(), &o), KVSERR_OK) << name;
    ASSERT_EQ(o.type, GT_BSPLINE_SURFACE);
    EXPECT_EQ(o.name, nullptr);
    const tBSplineSurface& s = o.data.bsplineSurface;
    EXPECT_EQ(s.bspType, BT_RATIONAL);
    EXPECT_EQ(s.umin, s.knotsU[0]);
    EXPECT_EQ(s.umax, s.knotsU[s.numOfKnotsU - 1]);
    EXPECT_EQ(s.vmin, s.knotsV[0]);
    EXPECT_EQ(s.vmax, s.knotsV[s.numOfKnotsV - 1]);
    std::vector<std::vector<Point3d>> net(s.numOfControlPtsU);
    for (int i = 0; i < s.numOfControlPtsU; ++i) {
      for (int j = 0; j < s.numOfControlPtsV; ++j) {
        EXPECT_EQ(s.weights[i][j], 1.0);
        const t3DPoint& p = s.controlPts[i][j];
        net[i].emplace_back(p.x, p.y, p.z);
      }
    }
    ASSERT_EQ(s.numOfKnotsU, s.numOfControlPtsU + s.ordU);
    ASSERT_EQ(s.numOfKnotsV, s.numOfControlPtsV + s.ordV);
    const auto occt = korvel_test::MakeOcctSurface(
        net, {}, std::vector<double>(s.knotsU, s.knotsU + s.numOfKnotsU),
        std::vector<double>(s.knotsV, s.knotsV + s.numOfKnotsV), s.ordU, s.ordV);
    const IManSurf kernel = m.findManSurf(name);
    ASSERT_TRUE(kernel.isValid());
    for (int a = 0; a <= 6; ++a) {
      for (int b = 0; b <= 6; ++b) {
        const double u = s.umin + (s.umax - s.umin) * a / 6.0;
        const double v = s.vmin + (s.vmax - s.vmin) * b / 6.0;
        const gp_Pnt q = occt->Value(u, v);
        const Point3d k = kernel.getObject()->eval(u, v);
        EXPECT_NEAR(q.X(), k.x(), 1e-9) << name << " " << u << " " << v;
        EXPECT_NEAR(q.Y(), k.y(), 1e-9);
        EXPECT_NEAR(q.Z(), k.z(), 1e-9);
      }
    }
    DestroyGeoObjCont(&o);
  }

  // Refusals.
  kvs_geometry_object o{};
  struct Case {
    const char* part;
    long code;
  };
  for (const Case& c :
       {Case{"NoSuchPart", KVSERR_UNKNOWN_ELEMENT_NAME}, Case{nullptr, KVSERR_NULL_POINTER}}) {
    EXPECT_EQ(KVS_GetSkinSurfaces(id_, c.part, &list), c.code);
    EXPECT_EQ(list.count, 0);
  }
  EXPECT_EQ(KVS_GetSkinSurfaces(id_, "BEC", nullptr), KVSERR_NULL_POINTER);
  for (const char* name : {"RUMPF_NOT", "NoSuchOwner.Surface", "InnerModel.BECSurface"}) {
    EXPECT_EQ(KVS_CalcSkinSurf(id_, name, &o), KVSERR_INVALID_SKIN_SURF_NAME) << name;
    DestroyGeoObjCont(&o);
  }
  EXPECT_EQ(KVS_CalcSkinSurf(id_, nullptr, &o), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_CalcSkinSurf(id_, names[0].c_str(), nullptr), KVSERR_NULL_POINTER);
  EXPECT_NE(KVS_CalcSkinSurf(9999, names[0].c_str(), &o), KVSERR_OK);
  EXPECT_EQ(KVS_DelAllSkinSurf(), KVSERR_OK);
}

TEST_F(KvsSkinSurfTest, TheWalkGoesOverTheRegionsThenTheShoes) {
  kvs_geometry_object o{};
  long more = -1;
  // No sequence yet.
  EXPECT_EQ(KVS_CalcSurfaces(id_, 1, &o, &more), KVSERR_INQUIRE_LIST);
  EXPECT_EQ(more, 0);
  EXPECT_EQ(KVS_CalcSurfaces(id_, -2, &o, &more), KVSERR_INQUIRE_LIST);
  EXPECT_EQ(KVS_CalcSurfaces(id_, 0, nullptr, &more), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_CalcSurfaces(id_, 0, &o, nullptr), KVSERR_NULL_POINTER);

  // The regions the standard bodies do not cover: the transitions between
  // parts, which have no rings of their own.
  const std::set<long> missing = {19, 21, 22, 23, 24, 25, 26, 27};
  std::vector<std::string> given;
  std::vector<Step> steps = Walk(given);
  ASSERT_EQ(steps.size(), 29u);
  for (long i = 0; i < 28; ++i) {
    EXPECT_EQ(steps[i].code, missing.count(i) ? KVSERR_INVALID_SKIN_SURF_NAME : KVSERR_OK) << i;
    EXPECT_EQ(steps[i].more, i < 27 ? 1 : 0) << i;
  }
  EXPECT_EQ(given.size(), 20u);
  EXPECT_EQ(given.front(), "FUSSL");
  EXPECT_EQ(given.back(), "RUMPF");
  EXPECT_EQ(steps[28].code, KVSERR_INQUIRE_LIST);
  EXPECT_EQ(steps[28].more, 0);
  for (const std::string& name : given) {
    kvs_geometry_object single{};
    EXPECT_EQ(KVS_CalcSkinSurf(id_, name.c_str(), &single), KVSERR_OK) << name;
    DestroyGeoObjCont(&single);
  }

  if (KVS_AttachShoes(id_, "Standard") != KVSERR_OK) GTEST_SKIP() << "no shoe model";
  const std::size_t regions = given.size();
  given.clear();
  steps = Walk(given);
  ASSERT_EQ(steps.size(), 35u);
  EXPECT_EQ(steps[33].more, 0);
  EXPECT_EQ(steps[32].more, 1);
  EXPECT_EQ(steps[34].code, KVSERR_INQUIRE_LIST);
  // The shoe entries the walk found are shoe surfaces of the kernel.
  const std::vector<std::string> shoe_names = Facade().getShoeSurfDescrNames(Manikin::ALL_SURFACES);
  for (std::size_t i = regions; i < given.size(); ++i) {
    EXPECT_NE(std::find(shoe_names.begin(), shoe_names.end(), given[i]), shoe_names.end())
        << given[i];
  }
  std::vector<long> shoe_codes;
  for (std::size_t i = 28; i < 34; ++i) shoe_codes.push_back(steps[i].code);
  RecordProperty("shoe_codes", testing::PrintToString(shoe_codes));

  // Released: the walk has no sequence until index 0 again.
  EXPECT_EQ(KVS_CalcSurfaces(id_, -1, nullptr, nullptr), KVSERR_OK);
  EXPECT_EQ(KVS_CalcSurfaces(id_, 1, &o, &more), KVSERR_INQUIRE_LIST);
}

// Where a region's surface goes from one part's rings to the next, the two
// rings face each other point by point: no turn puts the points nearer.
TEST_F(KvsSkinSurfTest, RegionSurfacesJoinTheRingsOfTheirPartsInStep) {
  Manikin m = Facade();
  auto ring = [&](const std::string& slice) {
    std::vector<NSKorvel::NSInterface::ISkinPoint> points;
    m.findSkinSlice(slice).getListOfSkinPoints(points);
    std::vector<Point3d> coords;
    for (auto& p : points) coords.push_back(p.getWorldCoordinates());
    return coords;
  };
  const std::pair<const char*, const char*> joins[] = {
      {"FUL_0", "FBL_0"},   {"OSL_3", "USL_0"},   {"OAR_2", "UAR_0"},
      {"DG1L_1", "DG2L_0"}, {"KG2R_1", "KG3R_0"}, {"BEC_4", "ULW_0"},
      {"ULW_1", "OLW_0"},   {"OLW_1", "UBW_0"},   {"UBW_4", "OBW_0"}};
  for (const auto& [first, second] : joins) {
    const std::vector<Point3d> a = ring(first), b = ring(second);
    ASSERT_EQ(a.size(), b.size()) << first;
    ASSERT_FALSE(a.empty()) << first;
    std::size_t best = 0;
    double best_sum = 1e300;
    for (std::size_t shift = 0; shift < a.size(); ++shift) {
      for (int direction : {1, -1}) {
        double sum = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
          const std::size_t j = (a.size() + shift + direction * static_cast<long>(i)) % a.size();
          sum += (a[i] - b[j]).length();
        }
        if (sum < best_sum - 1e-9) {
          best_sum = sum;
          best = direction == 1 ? shift : a.size() + shift;
        }
      }
    }
    EXPECT_EQ(best, 0u) << first << " " << second;
  }
}

}  // namespace KORVEL_UNITY_ID
