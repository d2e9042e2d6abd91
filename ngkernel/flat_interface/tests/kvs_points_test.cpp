// Body points and reference points through the flat interface, on the
// standard Man, Woman and Child: coordinates against the facade, the three
// kinds of reference point and how they follow the manikin, the name rules,
// another manikin's points, and the point lists.
#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ngkernel/common_code/skin/skin_slice_point.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_point_lookup.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::NSInterface::BodyPart;
using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::IJoint;
using NSKorvel::NSInterface::IRefPoint;
using NSKorvel::NSInterface::Manikin;

// Calls the flat functions on body points and reference points with numeric identifiers and
// compares the results with the manikin facade behind KvsInterf. Tests create manikins through the
// fixture, take the facade by identifier, change posture or names there, and turn facade objects
// into identifiers with KvsId::getId. The fixture's helpers check the result codes and hand back
// plain values, so a test body mostly compares coordinates and lists. Lists filled by the flat
// functions belong to the caller, who releases them through DestroyListObjectCont. The last test
// has no session fixture, because it needs the state in which calls answer KVSERR_NOT_INITIALIZED.
struct Person {
  const char* name;
  long gender;
  long age;
};
// Tests pick entries by position, 0 for Man and 1 for Woman, so the order matters. The child needs
// AGE_CHILD where the adults take AGE_ALL.
const Person kPeople[] = {{"Man", GENDER_MAN, AGE_ALL},
                          {"Woman", GENDER_WOMAN, AGE_ALL},
                          {"Child", GENDER_CHILD, AGE_CHILD}};

class KvsPointsTest : public kvs_test::KvsSession {
 protected:
  // Looks the manikin up anew by identifier. The Manikin refers to the same manikin as the flat
  // functions, so a posture set through it shows up in Coords.
  static Manikin Facade(long id) { return KvsInterf::getInstance().getKvsManikin(id).getManikin(); }
  // The height is fixed, so the bodies differ only in gender and age. Callers check for a result
  // above 0 before they use the identifier.
  static long Make(const Person& who) {
    return Create(who.name, who.gender, TH_MEDIUM_BODY_HEIGHT, who.age);
  }
  // A failed call is recorded with EXPECT and the helper still returns p, which starts at zero.
  // ASSERT cannot be used here, since it returns without a value and so needs a void function.
  static Point3d Coords(long man, long point) {
    t3DPoint p{};
    EXPECT_EQ(KVS_GetBodyPointCoords(man, point, &p), KVSERR_OK);
    return Point3d(p.x, p.y, p.z);
  }
  // Empties a list the caller owns into a vector. The copy has to come before the release, and ids
  // is reset afterwards so that the same variable can go into the next call without stale
  // pointers.
  static std::vector<long> Take(tIDList& ids) {
    std::vector<long> out(ids.ids, ids.ids + ids.count);
    tListObject object{};
    object.ids = ids;
    // The tag LT_IDS has to match the member filled in the line before, because it tells the
    // release function which list the object holds.
    DestroyListObjectCont(&object, LT_IDS);
    ids = tIDList{};
    return out;
  }
  // Gives the identifiers in the order the points were created, which the tests compare against
  // directly.
  static std::vector<long> RefPoints(long man) {
    tIDList ids{};
    EXPECT_EQ(KVS_GetRefPoints(man, &ids), KVSERR_OK);
    return Take(ids);
  }
  // A new reference point; its identifier, or -code.
  static long Ref(long man, long element, const Point3d& at, const char* name, long rigid,
                  long force = FM_NO_FORCE) {
    t3DPoint p{at.x(), at.y(), at.z()};
    long id = 0, state = 0;
    const long code = KVS_CreateRefPoint(man, force, MPM_ELEMENT, element, &p,
                                         const_cast<char*>(name), rigid, &id, &state);
    // Checked on every creation made through this helper: the state is RPS_OK exactly when the
    // code is KVSERR_OK.
    EXPECT_EQ(state, code == KVSERR_OK ? RPS_OK : RPS_ELEMENT_MISMATCH);
    return code == KVSERR_OK ? id : -code;
  }
  // Passes a local state even when the caller wants none, because KVS_SetRefPointCoords refuses a
  // null state. The caller's state is filled whatever the code is.
  static long Move(long man, long ref, const Point3d& to, long* state = nullptr) {
    t3DPoint p{to.x(), to.y(), to.z()};
    long s = 0;
    const long code = KVS_SetRefPointCoords(man, FM_NO_FORCE, MPM_ELEMENT, ref, &p, &s);
    if (state) *state = s;
    return code;
  }
  // Turns a few joints of the manikin within their limits.
  static void Bend(Manikin man, double by) {
    std::vector<IJoint> joints;
    man.getListOfJoints({}, joints);
    for (std::size_t j = 0; j < joints.size(); ++j) {
      // Every degree of freedom of every listed joint is shifted, so any part that follows a joint
      // can be expected to move.
      for (int d = 0; d < joints[j].getNumDOFs(); ++d) {
        double lower = 0, upper = 0;
        joints[j].getLimits(d, lower, upper);
        const double value = joints[j].getCurrentValue(d);
        // Steps back where stepping forward would pass the upper limit. With value 0.9, by 0.2 and
        // upper 1.0, the sum 1.1 is too large and the joint goes to 0.7.
        joints[j].setCurrentValue(d, value + by <= upper ? value + by : value - by);
      }
    }
  }
};

// Builds the matrix that takes local coordinates to world directions. Eigen's comma initialiser
// fills row by row, so listing x.x, y.x, z.x first makes the axes the columns.
Eigen::Matrix3d Axes(const NSModelFoundation::CoordSys& frame) {
  Eigen::Matrix3d a;
  const Vector3d x = frame.getXAxis(), y = frame.getYAxis(), z = frame.getZAxis();
  a << x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z();
  return a;
}
Eigen::Vector3d Vec(const Point3d& p) { return Eigen::Vector3d(p.x(), p.y(), p.z()); }

TEST_F(KvsPointsTest, CoordinatesAreTheFacadesForEveryKindOfPoint) {
  const long id = Make(kPeople[0]);
  ASSERT_GT(id, 0);
  Manikin man = Facade(id);
  std::vector<IBodyPoint> points;
  man.getListOfSkeletonPoints({}, points);
  man.getActiveBodyPoints(points);
  points.push_back(man.findBodyPoint("PHPT"));
  // Keeps the loop below from passing on an empty or very short list.
  ASSERT_GT(points.size(), 20u);
  for (IBodyPoint& point : points) {
    const Point3d p = Coords(id, KvsId::getId(point));
    // The difference must be exactly zero: the flat function hands on the facade's numbers without
    // any conversion that rounds.
    EXPECT_EQ((p - point.getWorldCoordinates()).length(), 0.0) << point.getName();
  }
  const long other = Make(kPeople[1]);
  ASSERT_GT(other, 0);
  // Starts with recognisable values, so the checks of p.x and p.z below show that refused calls
  // leave the output alone.
  t3DPoint p{1, 2, 3};
  const long foreign = KvsId::getId(Facade(other).findBodyPoint("PHPT"));
  // A point that exists on another manikin and an identifier that names nothing get different
  // codes.
  EXPECT_EQ(KVS_GetBodyPointCoords(id, foreign, &p), KVSERR_NOT_THAT_MANIKIN);
  EXPECT_EQ(KVS_GetBodyPointCoords(id, 12345, &p), KVSERR_INVALID_BODYPOINT);
  EXPECT_EQ(p.x, 1);
  EXPECT_EQ(p.z, 3);
  // The manikin is judged before the point: foreign is a real point, yet the answer concerns the
  // unknown manikin.
  EXPECT_EQ(KVS_GetBodyPointCoords(4711, foreign, &p), KVSERR_NO_ACTIVE_MANIKIN);
}

// The three kinds on each standard body: a rigid point keeps its local
// coordinates in its element's frame through posture changes and after a
// move; a skin point stands on the skin; a body-point point stands on its
// point and does not move away from it.
TEST_F(KvsPointsTest, ReferencePointsFollowTheirKind) {
  for (const Person& who : kPeople) {
    SCOPED_TRACE(who.name);
    const long id = Make(who);
    ASSERT_GT(id, 0);
    Manikin man = Facade(id);
    KvsMan& kvs_man = KvsInterf::getInstance().getKvsManikin(id);
    BodyPart part = man.findBodyPart("BEC");
    ASSERT_TRUE(part.isValid());
    std::vector<IJoint> joints;
    man.getListOfJoints({}, joints);
    // Takes the part behind the joint in the middle of the list. The test needs a valid part that
    // Bend moves, and the same joint supplies the starting place below.
    BodyPart forearm = joints[joints.size() / 2].getSuccessorBodyPart();
    ASSERT_TRUE(forearm.isValid());
    const long element = KvsId::getId(forearm);
    // The offset from the joint gives the point local coordinates that are not zero, so a rotation
    // of the frame moves it and not just a shift of the origin.
    const Point3d start = joints[joints.size() / 2].getWorldCoordinates() + Vector3d(20, 10, -5);

    const long rigid = Ref(id, element, start, "Rigid", 1, FM_FORCE);
    ASSERT_GT(rigid, 0);
    EXPECT_LT((Coords(id, rigid) - start).length(), 1e-9);
    // Reads the element's frame at the moment of the call, so the result belongs to the current
    // posture. The scaled frame's axes need not have unit length, which is why the matrix is
    // inverted and not transposed.
    auto local_in = [&](const Point3d& world) {
      const auto frame = forearm.getObject()->getScaledCoordSys();
      return Eigen::Vector3d(Axes(frame).inverse() * (Vec(world) - Vec(frame.getOrigin())));
    };
    // The way back from local_in, again with the frame of the moment. Called after Bend, it tells
    // where a point fixed to the element should now be.
    auto world_of = [&](const Eigen::Vector3d& local) {
      const auto frame = forearm.getObject()->getScaledCoordSys();
      const Eigen::Vector3d w = Axes(frame) * local + Vec(frame.getOrigin());
      return Point3d(w.x(), w.y(), w.z());
    };
    // Has to be taken before Bend, while start and the frame belong to the same posture.
    const Eigen::Vector3d local = local_in(start);
    Bend(man, 0.2);
    // The tolerance is wider than the 1e-9 used at creation, because the expected place has gone
    // through a matrix inverse and a product.
    EXPECT_LT((Coords(id, rigid) - world_of(local)).length(), 1e-6);
    // Without this check, a Bend that left the element in place would let the comparison above
    // pass for a point that follows nothing.
    EXPECT_GT((Coords(id, rigid) - start).length(), 1.0);  // it went along

    // Moved: at the new place, then following from there.
    const Point3d there = Coords(id, rigid) + Vector3d(-15, 30, 8);
    long state = 0;
    EXPECT_EQ(Move(id, rigid, there, &state), KVSERR_OK);
    EXPECT_EQ(state, RPS_OK);
    EXPECT_LT((Coords(id, rigid) - there).length(), 1e-9);
    // Replaces the first local coordinates, which no longer hold after the move. It too must be
    // taken before the next Bend.
    const Eigen::Vector3d moved_local = local_in(there);
    // A different amount from the first time, so the posture does not simply return. A joint that
    // went up by 0.2 ends 0.05 above its first value.
    Bend(man, -0.15);
    EXPECT_LT((Coords(id, rigid) - world_of(moved_local)).length(), 1e-6);

    // On a skin point's place.
    NSCommonCode::NSSkin::SlicedSkin* skin = nullptr;
    // Keeps the first attached object that is a SlicedSkin. The cast gives null for other types,
    // so skin stays null when there is none and the assertion below ends the test.
    for (auto* object : man.getObject()->getAttachedObjects()) {
      if (!skin) skin = dynamic_cast<NSCommonCode::NSSkin::SlicedSkin*>(object);
    }
    ASSERT_NE(skin, nullptr);
    const auto* slice_point = skin->getSkinPoints()[skin->getSkinPoints().size() / 3];
    // The element must be the skin point's own parent, so that the place asked for lies on the
    // skin of that element.
    const long skin_part = KvsId::getId(BodyPart(slice_point->getParentPtr(), false));
    // Passing 0 for rigid at a place on the skin asks for the skin kind, where the call for Rigid
    // passed 1.
    const long soft = Ref(id, skin_part, slice_point->getWorldCoordinates(), "Soft", 0);
    ASSERT_GT(soft, 0);
    // The point only has to lie on the skin at that place, so the tolerance is 1e-3 and not the
    // 1e-9 of the rigid point.
    EXPECT_LT((Coords(id, soft) - slice_point->getWorldCoordinates()).length(), 1e-3);

    // On a body point.
    long on_point = 0;
    state = 0;
    ASSERT_EQ(KVS_CreateBPRefPoint(id, "PHPT", const_cast<char*>("OnH"), &on_point, &state),
              KVSERR_OK);
    EXPECT_EQ(state, RPS_OK);
    const long h_point = KvsId::getId(man.findBodyPoint("PHPT"));
    EXPECT_EQ((Coords(id, on_point) - Coords(id, h_point)).length(), 0.0);
    // The call reports success and RPS_OK although the point stays where it is. A caller cannot
    // conclude from the code alone that a point of this kind has moved.
    EXPECT_EQ(Move(id, on_point, Point3d(1, 2, 3), &state), KVSERR_OK);
    EXPECT_EQ(state, RPS_OK);
    EXPECT_EQ((Coords(id, on_point) - Coords(id, h_point)).length(), 0.0);

    // Moving and bending must neither reorder the list nor add to it: the three identifiers stand
    // in creation order.
    EXPECT_EQ(RefPoints(id), (std::vector<long>{rigid, soft, on_point}));
    // Names and identifiers map both ways; a picked name gives the element.
    const std::pair<const char*, long> refs[] = {
        {"Rigid", rigid}, {"Soft", soft}, {"OnH", on_point}};
    // Goes from the given name to the identifier, from there to the generic name, and from that
    // back to the same identifier.
    for (const auto& [ref_name, ref_id] : refs) {
      long mapped = 0;
      EXPECT_EQ(KVS_MapName2Id(id, MPM_SKINPOINT, ref_name, &mapped), KVSERR_OK);
      EXPECT_EQ(mapped, ref_id) << ref_name;
      char* generic = nullptr;
      ASSERT_EQ(KVS_MapId2Name(id, MPM_SKINPOINT, ref_id, OF_GENERIC, &generic), KVSERR_OK);
      EXPECT_EQ(KVS_MapName2Id(id, MPM_SKINPOINT, generic, &mapped), KVSERR_OK);
      EXPECT_EQ(mapped, ref_id) << generic;
      // The string was allocated by KVS_MapId2Name and belongs to the caller, so it is released in
      // each round before the pointer goes out of scope.
      kvsFreeString(&generic);
    }
    char* picked = nullptr;
    long kind = 0;
    // Given a reference point's name, the call answers with the name of the element that carries
    // the point, not with the point's own.
    ASSERT_EQ(KVS_MapElement2Type(id, "Rigid", &picked, &kind), KVSERR_OK);
    EXPECT_EQ(std::string(picked), forearm.getName());
    kvsFreeString(&picked);
    long count = 0;
    EXPECT_EQ(KVS_GetNumRefPoints(id, &count), KVSERR_OK);
    EXPECT_EQ(count, 3);
    // The reference points are listed among the manikin's own.
    EXPECT_EQ(KvsId::getRefPoint(kvs_man, soft).getName(), "Soft");
    long flag = 0;
    EXPECT_EQ(KVS_IsReferencePoint(id, "Soft", &flag), KVSERR_OK);
    EXPECT_EQ(flag, 1);
    // Deletion has to succeed while three reference points still exist on the manikin.
    EXPECT_EQ(KVS_DeleteManikin(id), KVSERR_OK);
  }
}

TEST_F(KvsPointsTest, NamesAndRefusals) {
  const long id = Make(kPeople[0]);
  ASSERT_GT(id, 0);
  Manikin man = Facade(id);
  const long element = KvsId::getId(man.findBodyPart("BEC"));
  const Point3d at = man.findBodyPoint("PHPT").getWorldCoordinates();
  // These two points are the only ones that may exist at the end; the refused calls that follow
  // are measured against them.
  ASSERT_GT(Ref(id, element, at, "Mark", 1), 0);
  ASSERT_GT(Ref(id, element, at, "mark", 1), 0);  // names differ by case
  struct Case {
    const char* label;
    long object_type, element;
    const char* name;
    long code;
  };
  // A name already taken, by a skeleton point or by a reference point, gives the unspecified
  // error. A wrong object type and an unknown element both count as an invalid part.
  for (const Case& c : {
           Case{"skeleton point's name", MPM_ELEMENT, element, "GHZ", KVSERR_UNSPECIFIED_ERROR},
           Case{"reference point's name", MPM_ELEMENT, element, "Mark", KVSERR_UNSPECIFIED_ERROR},
           Case{"object type", MPM_BODYPOINT, element, "New", KVSERR_INVALID_MAN_PART},
           Case{"no element", MPM_ELEMENT, 12345, "New", KVSERR_INVALID_MAN_PART},
       }) {
    t3DPoint p{at.x(), at.y(), at.z()};
    // The value 99 is a marker: a refused call must not write an identifier, while the state is
    // expected to report the mismatch.
    long ref = 99, state = 0;
    EXPECT_EQ(KVS_CreateRefPoint(id, FM_NO_FORCE, c.object_type, c.element, &p,
                                 const_cast<char*>(c.name), 1, &ref, &state),
              c.code)
        << c.label;
    EXPECT_EQ(state, RPS_ELEMENT_MISMATCH) << c.label;
    EXPECT_EQ(ref, 99) << c.label;
  }
  long ref = 0, state = 0;
  EXPECT_EQ(KVS_CreateBPRefPoint(id, "NoSuchPoint", const_cast<char*>("New"), &ref, &state),
            KVSERR_INVALID_BODYPOINT);
  EXPECT_EQ(state, RPS_ELEMENT_MISMATCH);
  EXPECT_EQ(KVS_CreateBPRefPoint(id, "PHPT", const_cast<char*>("GHZ"), &ref, &state),
            KVSERR_UNSPECIFIED_ERROR);
  // Creation on a body point obeys the same name rule, and the clash is with the lower-case mark
  // made above.
  EXPECT_EQ(KVS_CreateBPRefPoint(id, "PHPT", const_cast<char*>("mark"), &ref, &state),
            KVSERR_UNSPECIFIED_ERROR);
  // Still Mark and mark only, so none of the refused calls left a half-made point behind.
  EXPECT_EQ(RefPoints(id).size(), 2u);

  // Null pointers, in argument order.
  t3DPoint p{};
  EXPECT_EQ(KVS_CreateRefPoint(id, FM_NO_FORCE, MPM_ELEMENT, element, nullptr,
                               const_cast<char*>("x"), 1, &ref, &state),
            KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_CreateRefPoint(id, FM_NO_FORCE, MPM_ELEMENT, element, &p, nullptr, 1, &ref, &state),
            KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_CreateBPRefPoint(id, "PHPT", const_cast<char*>("x"), &ref, nullptr),
            KVSERR_NULL_POINTER);
  // No successful call has filled ref, yet the answer is the null pointer code: pointers are
  // checked before the identifier is looked up.
  EXPECT_EQ(KVS_SetRefPointCoords(id, FM_NO_FORCE, MPM_ELEMENT, ref, &p, nullptr),
            KVSERR_NULL_POINTER);
  // Cleared because earlier refusals have written to it; the value checked below must come from
  // the next call.
  state = 0;
  EXPECT_EQ(KVS_SetRefPointCoords(id, FM_NO_FORCE, MPM_ELEMENT, ref, nullptr, &state),
            KVSERR_NULL_POINTER);
  EXPECT_EQ(state, RPS_ELEMENT_MISMATCH);
  // Uses an existing reference point, so the object type is the only thing wrong with the call.
  EXPECT_EQ(KVS_SetRefPointCoords(id, FM_NO_FORCE, MPM_BODYPOINT, RefPoints(id)[0], &p, &state),
            KVSERR_INVALID_MAN_PART);
}

// Another manikin's reference point is neither moved nor deleted; an
// identifier that names no reference point is refused.
TEST_F(KvsPointsTest, AnotherManikinsReferencePointStaysPut) {
  // Both manikins have the same body, so ownership can only be told from the identifiers.
  const long a = Make(kPeople[0]);
  const long b = Make(kPeople[0]);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  const Point3d at = Facade(b).findBodyPoint("PHPT").getWorldCoordinates();
  const long theirs = Ref(b, KvsId::getId(Facade(b).findBodyPart("BEC")), at, "Theirs", 1);
  ASSERT_GT(theirs, 0);
  long state = 0;
  EXPECT_EQ(Move(a, theirs, at + Vector3d(100, 0, 0), &state), KVSERR_NOT_THAT_MANIKIN);
  EXPECT_EQ(state, RPS_ELEMENT_MISMATCH);
  // The refused move aimed 100 units away, so a point that had followed it would be far outside
  // this tolerance.
  EXPECT_LT((Coords(b, theirs) - at).length(), 1e-9);
  EXPECT_EQ(KVS_DelRefPoint(a, theirs), KVSERR_NOT_THAT_MANIKIN);
  EXPECT_EQ(RefPoints(b), std::vector<long>{theirs});

  // GHZ is a genuine body point of this very manikin but no reference point, which gives the same
  // code as an identifier that names nothing.
  const long joint = KvsId::getId(Facade(a).findBodyPoint("GHZ"));
  EXPECT_EQ(Move(a, joint, at), KVSERR_INVALID_SKINPOINT);
  EXPECT_EQ(KVS_DelRefPoint(a, joint), KVSERR_INVALID_SKINPOINT);
  EXPECT_EQ(KVS_DelRefPoint(b, 12345), KVSERR_INVALID_SKINPOINT);

  // Deleting all: nothing to delete, then every point.
  EXPECT_EQ(KVS_DelAllRefPoints(a), KVSERR_OK);
  // Gives the manikin a second point beside Theirs, so that deleting all has more than one to
  // remove.
  ASSERT_GT(Ref(b, KvsId::getId(Facade(b).findBodyPart("BEC")), at, "Second", 1), 0);
  EXPECT_EQ(KVS_DelAllRefPoints(b), KVSERR_OK);
  long count = 9;
  EXPECT_EQ(KVS_GetNumRefPoints(b, &count), KVSERR_OK);
  EXPECT_EQ(count, 0);
  t3DPoint p{};
  // The identifier of a deleted point no longer resolves; it is treated like one that never
  // existed.
  EXPECT_EQ(KVS_GetBodyPointCoords(b, theirs, &p), KVSERR_INVALID_BODYPOINT);
  EXPECT_EQ(KVS_DelAllRefPoints(4711), KVSERR_NO_ACTIVE_MANIKIN);

  // The manikin of a body part.
  EXPECT_EQ(kvs_manikin_of_body_part(Facade(b).findBodyPart("BEC")), b);
  EXPECT_EQ(kvs_manikin_of_body_part(Facade(a).findBodyPart("BEC")), a);
  // A part without an object belongs to no manikin and gives 0, a value the tests do not accept as
  // a manikin identifier.
  EXPECT_EQ(kvs_manikin_of_body_part(BodyPart(nullptr, false)), 0);
}

TEST_F(KvsPointsTest, PointLists) {
  const long id = Make(kPeople[0]);
  ASSERT_GT(id, 0);
  Manikin man = Facade(id);
  const std::string hip_name = man.getGenName(man.findBodyPoint("GHZ"));
  man.setUserdefName(hip_name, "HipCentre");
  // A second name for the same point. Both names are kept, which makes the point appear twice
  // among the named points below.
  man.setUserdefName(hip_name, "Hip");
  man.setUserdefName(man.getGenName(man.findBodyPoint("PHPT")), "Seat");

  tPointNameList names{};
  ASSERT_EQ(KVS_GetBodyPoints(id, &names), KVSERR_OK);
  std::vector<IBodyPoint> skeleton;
  man.getListOfSkeletonPoints(
      KvsInterf::getInstance().getKvsManikin(id).getElementNames(KvsMan::EC_INNER_MODEL), skeleton);
  ASSERT_EQ(names.count, static_cast<int>(skeleton.size()));
  int individual = 0;
  for (int i = 0; i < names.count; ++i) {
    // The name arrays run parallel to the facade's skeleton list, so index i means the same point
    // in all three.
    EXPECT_EQ(names.genericNames[i], skeleton[i].getName());
    const std::string own = names.individualNames[i];
    if (skeleton[i].getName() == "GHZ") {
      // There is one slot for the individual name but this point has two, so either is accepted.
      EXPECT_TRUE(own == "Hip" || own == "HipCentre") << own;
      ++individual;
    } else if (!own.empty()) {
      // A point without a name of its own has an empty string here, not a null pointer; otherwise
      // the first of the facade's names is expected.
      EXPECT_EQ(own, man.getAllNames(skeleton[i].getName()).front());
    }
  }
  // Makes sure the GHZ branch ran, and for one entry only.
  EXPECT_EQ(individual, 1);
  tListObject object{};
  object.pointNames = names;
  DestroyListObjectCont(&object, LT_POINT_NAMES);

  // Named points: one entry per user-defined name, in name order.
  tIDList ids{};
  ASSERT_EQ(KVS_GetNamedBodyPoints(id, &ids), KVSERR_OK);
  const long hip = KvsId::getId(man.findBodyPoint("GHZ"));
  const long seat = KvsId::getId(man.findBodyPoint("PHPT"));
  // Ordered by name and not by identifier: Hip, then HipCentre, then Seat, which gives hip, hip,
  // seat.
  EXPECT_EQ(Take(ids), (std::vector<long>{hip, hip, seat}));

  // Active points: the list and the count of the skin elements; an active
  // reference point counts there.
  std::vector<IBodyPoint> active;
  man.getActiveBodyPoints(active);
  ASSERT_EQ(KVS_GetActiveBodyPoints(id, &ids), KVSERR_OK);
  std::vector<long> expected;
  for (const IBodyPoint& p : active) expected.push_back(KvsId::getId(p));
  EXPECT_EQ(Take(ids), expected);
  long num_active = -1, num_named = -1;
  // The counts before the reference point exists; they have to be read first to serve as the
  // baseline.
  ASSERT_EQ(KVS_GetNumBodyPoints(id, &num_active, &num_named), KVSERR_OK);
  const long ref = Ref(id, KvsId::getId(man.findBodyPart("BEC")), Point3d(0, 0, 900), "Act", 1);
  ASSERT_GT(ref, 0);
  IBodyPoint ref_point = KvsId::getBodyPoint(KvsInterf::getInstance().getKvsManikin(id), ref);
  // Activity is set through the body point interface, which accepts the reference point's
  // identifier as well.
  ref_point.setActivity(IBodyPoint::ACTIVE);
  long more_active = -1, more_named = -1;
  ASSERT_EQ(KVS_GetNumBodyPoints(id, &more_active, &more_named), KVSERR_OK);
  EXPECT_EQ(more_active, num_active + 1);
  // The name Act given at creation does not make the point a named one, so only the active count
  // rises.
  EXPECT_EQ(more_named, num_named);
  ASSERT_EQ(KVS_GetActiveBodyPoints(id, &ids), KVSERR_OK);
  const std::vector<long> now_active = Take(ids);
  EXPECT_EQ(std::count(now_active.begin(), now_active.end(), ref), 1);

  // Tamber points: the set's points with element, name and place.
  tTamberRefPointList tamber{};
  // Called outside the try block, so its code can be compared with either outcome of the facade
  // call: a thrown exception there corresponds to the unspecified error here.
  const long code = KVS_CalcTamberReferencePoints(id, &tamber);
  std::vector<NSKorvel::NSInterface::ITamberPoint> expected_tamber;
  try {
    man.getListOfTamberPoints(expected_tamber);
    ASSERT_EQ(code, KVSERR_OK);
  } catch (const NSKorvel::NSInterface::InterfaceException&) {
    EXPECT_EQ(code, KVSERR_UNSPECIFIED_ERROR);
  }
  ASSERT_EQ(tamber.count, static_cast<int>(expected_tamber.size()));
  if (tamber.count == 0) {
    // An empty result carries no array at all.
    EXPECT_EQ(tamber.points, nullptr);
  }
  for (int i = 0; i < tamber.count; ++i) {
    EXPECT_EQ(tamber.points[i].name, expected_tamber[i].getName());
    EXPECT_EQ(tamber.points[i].elementId, KvsId::getId(expected_tamber[i].getParent()));
    const Point3d p = expected_tamber[i].getWorldCoordinates();
    EXPECT_EQ(tamber.points[i].coords.x, p.x());
    EXPECT_EQ(tamber.points[i].coords.z, p.z());
  }
  object.tamberRefPoints = tamber;
  DestroyListObjectCont(&object, LT_TAMBER_REFPOINTS);
}

// Before KVS_Init: the lists that are emptied first are empty, the name
// list is untouched, and a null output is reported before anything else.
TEST(KvsPointsBeforeInit, OutputsAsTheyWereSet) {
  // The array lives on the stack, so the calls may only reset the list and must not free what it
  // points to.
  long dummy[2] = {1, 2};
  tIDList ids{2, dummy};
  EXPECT_EQ(KVS_GetActiveBodyPoints(1, &ids), KVSERR_NOT_INITIALIZED);
  EXPECT_EQ(ids.count, 0);
  // Filled again because the call before has emptied it.
  ids = tIDList{2, dummy};
  EXPECT_EQ(KVS_GetNamedBodyPoints(1, &ids), KVSERR_NOT_INITIALIZED);
  EXPECT_EQ(ids.count, 0);
  char* text[1] = {nullptr};
  tPointNameList names{1, text, text};
  EXPECT_EQ(KVS_GetBodyPoints(1, &names), KVSERR_NOT_INITIALIZED);
  EXPECT_EQ(names.count, 1);
  EXPECT_EQ(KVS_GetBodyPointCoords(1, 1, nullptr), KVSERR_NULL_POINTER);
  // Starting at 5 shows that both counts are set to 0 even though the call fails.
  long active = 5, named = 5;
  EXPECT_EQ(KVS_GetNumBodyPoints(1, &active, &named), KVSERR_NOT_INITIALIZED);
  EXPECT_EQ(active, 0);
  EXPECT_EQ(named, 0);
}

}  // namespace KORVEL_UNITY_ID
