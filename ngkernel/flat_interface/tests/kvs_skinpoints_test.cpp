// Skin points through the flat interface, on the standard Man and Woman:
// lists and counts against the facade, states, individual names, cross
// sections both ways, and the nearest skin point against a brute-force
// search over KVS_GetSkinPoints.
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/str.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_list.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::ISkinPoint;
using NSKorvel::NSInterface::Manikin;

// Every test runs once on a man and once on a woman. The helpers read the same skin points by two
// routes, the facade and the KVS_ calls, so that a test can hold one against the other. Points are
// addressed mostly by their generic names, which stay valid while individual names come and go.
class KvsSkinPointsTest : public kvs_test::KvsSession, public ::testing::WithParamInterface<long> {
 protected:
  void SetUp() override {
    id_ = Create(GetParam() == GENDER_MAN ? "Adam" : "Eve", GetParam());
    ASSERT_GT(id_, 0);
  }
  // Looked up anew at each call and not kept in a member.
  Manikin Facade() { return KvsInterf::getInstance().getKvsManikin(id_).getManikin(); }
  // These elements set the scope of SkinPoints(), which is the reference for the interface's lists
  // and counts.
  std::vector<std::string> SkinElements() {
    return KvsInterf::getInstance().getKvsManikin(id_).getElementNames(KvsMan::EC_SLICED_SKIN);
  }
  std::vector<ISkinPoint> SkinPoints(Manikin::SkinPointMode mode = Manikin::ALL_POINTS) {
    std::vector<ISkinPoint> points;
    Facade().getListOfSkinPoints(SkinElements(), points, mode);
    return points;
  }
  // The call refuses null outputs, so the count not wanted here still needs a variable. The -1 is
  // no valid count and shows up if nothing was written.
  long Active() {
    long active = -1, named = -1;
    EXPECT_EQ(KVS_GetNumSkinPoints(id_, &active, &named), KVSERR_OK);
    return active;
  }
  long Named() {
    long active = -1, named = -1;
    EXPECT_EQ(KVS_GetNumSkinPoints(id_, &active, &named), KVSERR_OK);
    return named;
  }
  // State and individual name of a point, "<code>" on failure.
  std::string State(const std::string& name) {
    long state = 0, name_state = 0;
    char* individual = nullptr;
    const long code = KVS_GetSkinPointState(id_, name.c_str(), &state, &name_state, &individual);
    if (code != KVSERR_OK) return "<" + std::to_string(code) + ">";
    // The text must be present even for a point without an individual name, since it is appended
    // below.
    EXPECT_NE(individual, nullptr);
    // The parts are joined as state, name state and name: an inactive point named Chin gives
    // "inactive:named:Chin", an active one without a name "active:-:". A "?:" marks a value
    // outside the known ones.
    std::string text = (state == SPS_ACTIVE     ? "active:"
                        : state == SPS_INACTIVE ? "inactive:"
                                                : "?:");
    text += name_state == SP_IND_NAME_EXISTS ? "named:"
            : name_state == SP_NO_IND_NAME   ? "-:"
                                             : "?:";
    text += individual;
    // The caller owns the returned text and frees it once it is copied.
    StrFreeF2(&individual, __FILE__, __LINE__);
    return text;
  }
  std::string Generic(const ISkinPoint& point) { return Facade().getGenName(point); }

  long id_ = -1;
};

INSTANTIATE_TEST_SUITE_P(StandardBodies, KvsSkinPointsTest,
                         ::testing::Values(long{GENDER_MAN}, long{GENDER_WOMAN}));

TEST_P(KvsSkinPointsTest, ListsAndCountsAgreeWithTheFacade) {
  const std::vector<ISkinPoint> expected = SkinPoints();
  // More than 100 points make the loop below, in steps of 37, look at three at least (0, 37 and
  // 74).
  ASSERT_GT(expected.size(), 100u);
  tIDPointList list{};
  ASSERT_EQ(KVS_GetSkinPoints(id_, &list), KVSERR_OK);
  // The comparison goes index by index, so both routes must deliver the points in the same order,
  // not just the same set.
  ASSERT_EQ(list.count, static_cast<int>(expected.size()));
  for (std::size_t i = 0; i < expected.size(); i += 37) {
    EXPECT_EQ(list.ids[i], KvsId::getId(expected[i]));
    ISkinPoint point = expected[i];
    const Point3d at = point.getWorldCoordinates();
    EXPECT_DOUBLE_EQ(list.points[i].x, at.x());
    EXPECT_DOUBLE_EQ(list.points[i].z, at.z());
  }
  // The list's arrays belong to the caller. The tag must name the kind of list being released:
  // points with identifiers here, LT_IDS for plain identifiers.
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_POINTS_AND_IDS);
  // Counted against the facade and not a fixed number, which would depend on the body data.
  EXPECT_EQ(Active(), static_cast<long>(SkinPoints(Manikin::ACTIVE_POINTS).size()));
  EXPECT_EQ(Named(), static_cast<long>(SkinPoints(Manikin::NAMED_POINTS).size()));

  // Errors keep the neutral outputs.
  long active = 9, named = 9;
  // The 9s must be overwritten with 0 although the call fails.
  EXPECT_EQ(KVS_GetNumSkinPoints(987654, &active, &named), KVSERR_NO_ACTIVE_MANIKIN);
  EXPECT_EQ(active, 0);
  EXPECT_EQ(named, 0);
  EXPECT_EQ(KVS_GetNumSkinPoints(id_, nullptr, &named), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetSkinPoints(id_, nullptr), KVSERR_NULL_POINTER);
}

TEST_P(KvsSkinPointsTest, StatesOfOneAndOfAllPoints) {
  const std::vector<ISkinPoint> points = SkinPoints();
  // Taken by generic name, as the state calls address a point by name and not by identifier.
  const std::string a = Generic(points[3]), b = Generic(points[points.size() / 2]);
  // A reference point counts among the skin elements' points for switching.
  long ref = 0, ref_state = 0;
  ASSERT_EQ(KVS_CreateBPRefPoint(id_, "PHPT", const_cast<char*>("Mark"), &ref, &ref_state),
            KVSERR_OK);

  struct Case {
    long mode;
    const char* name;
    long state;
    long code;
  } cases[] = {
      {SPAM_SPECIFIED, a.c_str(), SPS_ACTIVE, KVSERR_OK},
      {SPAM_SPECIFIED, b.c_str(), SPS_ACTIVE, KVSERR_OK},
      {SPAM_SPECIFIED, "Mark", SPS_ACTIVE, KVSERR_OK},
      {SPAM_SPECIFIED, nullptr, SPS_ACTIVE, KVSERR_NULL_POINTER},
      {SPAM_SPECIFIED, "NoSuchPoint", SPS_ACTIVE, KVSERR_NO_SUCH_SKINPOINT},
      {SPAM_SPECIFIED, a.c_str(), 12345, KVSERR_INVALID_PARAMETER},
      {12345, a.c_str(), SPS_ACTIVE, KVSERR_INVALID_PARAMETER},
      {SPAM_ALL, nullptr, 12345, KVSERR_INVALID_PARAMETER},
      {SPAM_ALL, nullptr, SPS_ACTIVE, KVSERR_NOT_YET_IMPLEMENTED},
  };
  // The cases run in order on one manikin and their effects add up: the first three switch a, b
  // and Mark on, and the refused ones after them must not undo that.
  for (const Case& c : cases) {
    EXPECT_EQ(KVS_SetSkinPointState(id_, c.mode, c.name, c.state), c.code)
        << (c.name ? c.name : "null") << " " << c.mode << " " << c.state;
  }
  EXPECT_EQ(State(a), "active:-:");
  EXPECT_EQ(Active(), static_cast<long>(SkinPoints(Manikin::ACTIVE_POINTS).size()));
  EXPECT_EQ(State("Mark"), "active:-:");
  // Switching one point off by name must work before the switch for all is tried, which would hide
  // a failure here.
  EXPECT_EQ(KVS_SetSkinPointState(id_, SPAM_SPECIFIED, a.c_str(), SPS_INACTIVE), KVSERR_OK);
  EXPECT_EQ(State(a), "inactive:-:");

  // All inactive, with a null name; the reference point too.
  EXPECT_EQ(KVS_SetSkinPointState(id_, SPAM_ALL, nullptr, SPS_INACTIVE), KVSERR_OK);
  // Zero holds only if the points that were active from the start are switched off too, not just
  // those set above.
  EXPECT_EQ(Active(), 0);
  EXPECT_EQ(State(b), "inactive:-:");
  EXPECT_EQ(State("Mark"), "inactive:-:");
  EXPECT_EQ(State("NoSuchPoint"), "<" + std::to_string(KVSERR_NO_SUCH_SKINPOINT) + ">");
}

TEST_P(KvsSkinPointsTest, IndividualNamesSetAndDeleted) {
  const std::vector<ISkinPoint> points = SkinPoints();
  const std::string a = Generic(points[5]), b = Generic(points[6]), c = Generic(points[7]);
  // Shortens the calls below. The name comes as a pointer so that null can be passed on, and the
  // casts are there because the interface takes char* for both texts.
  auto change = [&](long mode, long operation, const std::string* name, const char* new_name) {
    return KVS_ChgSkinPointNames(id_, mode, operation,
                                 name ? const_cast<char*>(name->c_str()) : nullptr,
                                 const_cast<char*>(new_name));
  };
  // Gives all points a known state, so the texts below begin with "inactive:" and would show a
  // name change that also touched the state.
  ASSERT_EQ(KVS_SetSkinPointState(id_, SPAM_ALL, nullptr, SPS_INACTIVE), KVSERR_OK);
  EXPECT_EQ(State(a), "inactive:-:");  // no name: an empty text, not null

  EXPECT_EQ(change(SPAM_SPECIFIED, SPO_SET, &a, "Chin"), KVSERR_OK);
  EXPECT_EQ(State(a), "inactive:named:Chin");
  EXPECT_EQ(State("Chin"), "inactive:named:Chin");  // found by its individual name
  // By the individual name, a new one replaces it.
  const std::string chin = "Chin";
  EXPECT_EQ(change(SPAM_SPECIFIED, SPO_SET, &chin, "Jaw"), KVSERR_OK);
  EXPECT_EQ(State(a), "inactive:named:Jaw");
  // Still one: the second name took the place of the first instead of being added.
  EXPECT_EQ(Named(), 1);
  // A name that already answers to a point: refused, the old name stays.
  EXPECT_EQ(change(SPAM_SPECIFIED, SPO_SET, &a, b.c_str()), KVSERR_UNSPECIFIED_ERROR);
  // The name asked for was the generic name of b, so generic and individual names share one space
  // in which a name leads to a single point.
  EXPECT_EQ(State(a), "inactive:named:Jaw");
  // An empty new name deletes, as SPO_DELETE does.
  EXPECT_EQ(change(SPAM_SPECIFIED, SPO_SET, &a, ""), KVSERR_OK);
  EXPECT_EQ(State(a), "inactive:-:");
  EXPECT_EQ(change(SPAM_SPECIFIED, SPO_SET, &b, "Nose"), KVSERR_OK);
  EXPECT_EQ(change(SPAM_SPECIFIED, SPO_DELETE, &b, nullptr), KVSERR_OK);
  EXPECT_EQ(State(b), "inactive:-:");

  // All at once: delete, and set refused.
  EXPECT_EQ(change(SPAM_SPECIFIED, SPO_SET, &b, "B"), KVSERR_OK);
  EXPECT_EQ(change(SPAM_SPECIFIED, SPO_SET, &c, "C"), KVSERR_OK);
  EXPECT_EQ(Named(), 2);
  // SPAM_ALL serves only to delete names. The refused set must leave both names in place.
  EXPECT_EQ(change(SPAM_ALL, SPO_SET, nullptr, "X"), KVSERR_NOT_YET_IMPLEMENTED);
  EXPECT_EQ(Named(), 2);
  EXPECT_EQ(change(SPAM_ALL, SPO_DELETE, nullptr, nullptr), KVSERR_OK);
  EXPECT_EQ(Named(), 0);

  // Errors, none of which changes anything.
  const std::string unknown = "NoSuchPoint";
  // An unknown point gives KVSERR_UNKNOWN_NAME here, but KVSERR_NO_SUCH_SKINPOINT from the state
  // calls.
  EXPECT_EQ(change(SPAM_SPECIFIED, SPO_SET, &unknown, "Y"), KVSERR_UNKNOWN_NAME);
  EXPECT_EQ(change(SPAM_SPECIFIED, SPO_SET, &a, nullptr), KVSERR_NULL_POINTER);
  // Deleting needs no new name, as shown above for b, but it does need the name of the point.
  EXPECT_EQ(change(SPAM_SPECIFIED, SPO_DELETE, nullptr, nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(change(SPAM_SPECIFIED, 12345, &a, "Y"), KVSERR_INVALID_PARAMETER);
  EXPECT_EQ(change(12345, SPO_SET, &a, "Y"), KVSERR_INVALID_PARAMETER);
  EXPECT_EQ(Named(), 0);
  long state = 0, name_state = 0;
  EXPECT_EQ(KVS_GetSkinPointState(id_, a.c_str(), &state, &name_state, nullptr),
            KVSERR_NULL_POINTER);
}

TEST_P(KvsSkinPointsTest, CrossSectionsAndTheirPointsBothWays) {
  // The skin's slices are the oracle.
  std::vector<std::string> slices;
  for (auto* object : Facade().getObject()->getAttachedObjects()) {
    if (auto* skin = dynamic_cast<NSCommonCode::NSSkin::SlicedSkin*>(object)) {
      // The names are copied as strings because they are used again after KVS_End, when the
      // manikin and its skin are gone.
      for (const auto* slice : skin->getSlices()) slices.push_back(slice->getName());
      break;
    }
  }
  ASSERT_FALSE(slices.empty());
  std::size_t with_points = 0;
  // Every seventh slice is enough of a sample and keeps the test short.
  for (std::size_t s = 0; s < slices.size(); s += 7) {
    const std::string& slice = slices[s];
    tIDList ids{};
    ASSERT_EQ(KVS_GetSkinPointsOnCrossSection(id_, slice.c_str(), &ids), KVSERR_OK) << slice;
    tIDPointList points{};
    ASSERT_EQ(KVS_MapCrossSection2SkinPoints(id_, slice.c_str(), &points), KVSERR_OK);
    // Both calls must give the same points in the same order; they differ in that the second adds
    // the coordinates.
    ASSERT_EQ(ids.count, points.count);
    // Adds 1 for a slice that has points. A slice without any passes the loop unchecked, so the
    // check after the loop makes sure that some had points.
    with_points += ids.count > 0;
    for (int i = 0; i < ids.count; ++i) {
      EXPECT_EQ(ids.ids[i], points.ids[i]);
      // Each point leads back to its cross section, cut at the last "_"
      // (slice names hold an underscore of their own).
      char* back = nullptr;
      // A point named A_1_5 belongs to the slice A_1; a cut at the first underscore would give A.
      ASSERT_EQ(KVS_MapSkinPoint2CrossSection(id_, ids.ids[i], &back), KVSERR_OK);
      EXPECT_EQ(std::string(back), slice);
      StrFreeF2(&back, __FILE__, __LINE__);
      ISkinPoint point =
          KvsId::getSkinPoint(KvsInterf::getInstance().getKvsManikin(id_), ids.ids[i]);
      const Point3d at = point.getWorldCoordinates();
      EXPECT_DOUBLE_EQ(points.points[i].y, at.y());
    }
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&ids), LT_IDS);
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&points), LT_POINTS_AND_IDS);
  }
  EXPECT_GT(with_points, 0u);

  tIDList ids{};
  EXPECT_EQ(KVS_GetSkinPointsOnCrossSection(id_, "", &ids), KVSERR_INVALID_PARAMETER);
  EXPECT_TRUE(KvsList::isEmptyList(&ids));
  // A well-formed name that matches no slice has an error code of its own.
  EXPECT_EQ(KVS_GetSkinPointsOnCrossSection(id_, "NoSlice_1", &ids), KVSERR_INVALID_SKIN_SLICE);
  tIDPointList points{};
  EXPECT_EQ(KVS_MapCrossSection2SkinPoints(id_, "NoSlice_1", &points), KVSERR_INVALID_SKIN_SLICE);
  EXPECT_EQ(KVS_MapCrossSection2SkinPoints(id_, nullptr, &points), KVSERR_NULL_POINTER);

  // Identifiers of no skin point, and of another manikin's.
  char* back = nullptr;
  // A genuine identifier, but of a body point: it must be told from a skin point and not merely be
  // found.
  const long hip = KvsId::getId(Facade().getInnerModel().findBodyPoint("GHZ"));
  EXPECT_EQ(KVS_MapSkinPoint2CrossSection(id_, hip, &back), KVSERR_INVALID_SKINPOINT);
  EXPECT_EQ(KVS_MapSkinPoint2CrossSection(id_, 12345, &back), KVSERR_INVALID_SKINPOINT);
  // The null output is reported first, although this identifier would be refused as well.
  EXPECT_EQ(KVS_MapSkinPoint2CrossSection(id_, hip, nullptr), KVSERR_NULL_POINTER);
  // The second manikin's points have valid identifiers, which must still be refused under the
  // first one's identifier, with a separate code.
  const long other = Create("Other", GetParam());
  tIDPointList theirs{};
  ASSERT_EQ(KVS_GetSkinPoints(other, &theirs), KVSERR_OK);
  EXPECT_EQ(KVS_MapSkinPoint2CrossSection(id_, theirs.ids[0], &back), KVSERR_NOT_THAT_MANIKIN);
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&theirs), LT_POINTS_AND_IDS);
  // None of the failed calls may leave a text behind, so there is nothing to free.
  EXPECT_EQ(back, nullptr);

  // Before KVS_Init: one list emptied, the other untouched.
  ASSERT_EQ(KVS_End(), KVSERR_OK);
  // The 3 is only a marker with no array behind it; it shows whether the call clears the list.
  ids.count = 3;
  EXPECT_EQ(KVS_GetSkinPointsOnCrossSection(1, slices[0].c_str(), &ids), KVSERR_NOT_INITIALIZED);
  EXPECT_EQ(ids.count, 0);
  points.count = 3;
  EXPECT_EQ(KVS_MapCrossSection2SkinPoints(1, slices[0].c_str(), &points), KVSERR_NOT_INITIALIZED);
  EXPECT_EQ(points.count, 3);
  // Takes the marker away again, as the call left it in place.
  points.count = 0;
  // The base destructor expects KVS_End to succeed, which needs an open session.
  ASSERT_EQ(KVS_Init(), KVSERR_OK);
}

double Distance(const t3DPoint& a, const t3DPoint& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

TEST_P(KvsSkinPointsTest, BestMatchingSkinPointIsTheNearest) {
  tIDPointList all{};
  ASSERT_EQ(KVS_GetSkinPoints(id_, &all), KVSERR_OK);
  ASSERT_GT(all.count, 0);
  KvsMan& man = KvsInterf::getInstance().getKvsManikin(id_);
  std::vector<std::string> names(all.count), parts(all.count);
  // The bounding box grows from the first point. Starting from zero would wrongly take in the
  // origin.
  t3DPoint low = all.points[0], high = all.points[0];
  for (int i = 0; i < all.count; ++i) {
    ISkinPoint point = KvsId::getSkinPoint(man, all.ids[i]);
    names[i] = point.getName();
    parts[i] = point.getParent().getName();
    low = {std::min(low.x, all.points[i].x), std::min(low.y, all.points[i].y),
           std::min(low.z, all.points[i].z)};
    high = {std::max(high.x, all.points[i].x), std::max(high.y, all.points[i].y),
            std::max(high.z, all.points[i].z)};
  }
  // The element of an actual point, so the restricted search has at least one candidate and
  // expected is never left empty.
  const std::string element = parts[all.count / 2];
  // A fixed seed repeats the same queries from run to run, so a failure can be found again by its
  // q.
  std::mt19937 random(58);
  // Reaches a tenth of the box's size beyond each side: an extent from 0 to 200 is sampled from
  // -20 to 220, so queries outside the body occur too.
  std::uniform_real_distribution<double> unit(-0.1, 1.1);
  for (int q = 0; q < 100; ++q) {
    t3DPoint at{low.x + unit(random) * (high.x - low.x), low.y + unit(random) * (high.y - low.y),
                low.z + unit(random) * (high.z - low.z)};
    // Each query runs twice, over all points and over those of one element; null as the element
    // means no restriction.
    for (const bool restricted : {false, true}) {
      double best = std::numeric_limits<double>::infinity();
      std::string expected;
      for (int i = 0; i < all.count; ++i) {
        if (restricted && parts[i] != element) continue;
        const double d = Distance(at, all.points[i]);
        // The strict comparison keeps the earlier point in list order when two are equally far.
        if (d < best) {
          best = d;
          expected = names[i];
        }
      }
      char* name = nullptr;
      ASSERT_EQ(
          KVS_FindBestMatchingSkinPoint(id_, &at, restricted ? element.c_str() : nullptr, &name),
          KVSERR_OK);
      EXPECT_EQ(std::string(name), expected) << q << (restricted ? " in " + element : "");
      StrFreeF2(&name, __FILE__, __LINE__);
    }
  }
  // An element name that names nothing searches all points.
  t3DPoint at = all.points[all.count - 1];
  char* name = nullptr;
  ASSERT_EQ(KVS_FindBestMatchingSkinPoint(id_, &at, "NoSuchElement", &name), KVSERR_OK);
  EXPECT_EQ(std::string(name), names[all.count - 1]);
  StrFreeF2(&name, __FILE__, __LINE__);
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&all), LT_POINTS_AND_IDS);
  EXPECT_EQ(KVS_FindBestMatchingSkinPoint(id_, nullptr, nullptr, &name), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_FindBestMatchingSkinPoint(id_, &at, nullptr, nullptr), KVSERR_NULL_POINTER);

  // Without sliced skin: a failure, and no text.
  Manikin facade = Facade();
  for (auto* object : facade.getObject()->getAttachedObjects()) {
    if (dynamic_cast<NSCommonCode::NSSkin::SlicedSkin*>(object)) {
      facade.removeAttachedObject(object->getName());
      // Leaves at once: after the removal neither the object nor the list being walked may be
      // relied on.
      break;
    }
  }
  EXPECT_EQ(KVS_FindBestMatchingSkinPoint(id_, &at, nullptr, &name), KVSERR_UNSPECIFIED_ERROR);
  EXPECT_EQ(name, nullptr);
}

}  // namespace KORVEL_UNITY_ID
