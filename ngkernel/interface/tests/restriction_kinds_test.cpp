// The task read by restriction kind on the standard Man: the mode filter
// of the point-bound kinds and the reduced rule of direction and
// force-coupling restrictions, conversion into kind facades, the kind
// accessors, owned force-coupling definitions and the semi-automatic grasp.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/restr_set.h"
#include "ngkernel/common_code/posture_prediction/restrictions/stiff_dof_restriction.h"
#include "ngkernel/common_code/ref_point/body_part_2_body_point_adapter.h"
#include "ngkernel/common_code/ref_point/man_surf_2_body_point_adapter.h"
#include "ngkernel/interface/analyses.h"
#include "ngkernel/interface/korvel_factory.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/interface/restrictions.h"
#include "ngkernel/interface/task.h"
#include "ngkernel/interface/tests/interface_error.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/joint.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/inner_model/tamber_point.h"
#include "ngkernel/model_foundation/manikin/attached_object.h"
#include "ngkernel/model_foundation/manikin/dp_based_surf_descr.h"
#include "ngkernel/model_foundation/manikin/tests/surface_test_support.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using interface_test::ErrorOf;
using NSKorvel::KorvelManikin;
using NSKorvel::NSInterface::IBalanceRestriction;
using NSKorvel::NSInterface::IDirectionRestriction;
using NSKorvel::NSInterface::IExtendedGraspRestriction;
using NSKorvel::NSInterface::IFixedPointRestriction;
using NSKorvel::NSInterface::IForceCouplingDefinition;
using NSKorvel::NSInterface::IForceCouplingRestriction;
using NSKorvel::NSInterface::IGraspRestriction;
using NSKorvel::NSInterface::IHandPosture;
using NSKorvel::NSInterface::ILimitSurfaceRestriction;
using NSKorvel::NSInterface::IRestriction;
using NSKorvel::NSInterface::ISemiAutoGrasp;
using NSKorvel::NSInterface::IStiffJointRestriction;
using NSKorvel::NSInterface::IStiffLumbarSpineRestriction;
using NSKorvel::NSInterface::ITargetRestriction;
using NSKorvel::NSInterface::ITriangleMesh;
using NSKorvel::NSInterface::KorvelFactory;
using NSKorvel::NSInterface::Manikin;
using NSKorvel::NSInterface::Task;
namespace pp = NSCommonCode::NSPosturePrediction;

// Reduces facades to the addresses of the objects behind them, in list order. Comparing two such
// vectors therefore checks identity, order and number in one step, whatever the restriction kind.
template <class F>
std::vector<const void*> Objects(const std::vector<F>& facades) {
  std::vector<const void*> objects;
  for (const F& facade : facades) objects.push_back(facade.getObject());
  return objects;
}

class RestrictionKindsTest : public ::testing::Test {
 protected:
  // Runs before each test. The set is given its manikin before a test adds anything, so that names
  // in the restrictions can be resolved against the Man. If no manikin was made, the assertion
  // ends the setup before its object is used.
  void SetUp() override {
    manikin_ = KorvelFactory::getInstance()->createManikin("Adam", "Man");
    ASSERT_TRUE(manikin_.isValid());
    set_ = std::make_unique<pp::RestrSet>();
    set_->setManikin(manikin_.getObject());
    // The task is a view on the set; the unique_ptr stays the owner, so the set has to live as
    // long as the task is asked for lists.
    task_ = Task(set_.get(), false);
  }
  void TearDown() override {
    // The set refers to the manikin, so it goes first.
    set_.reset();
    manikin_.destroy();
  }

  // Takes `r` into the set and returns it.
  template <class R>
  R* Add(R* r) {
    // The set keeps the very object passed in, which is why tests can compare the returned pointer
    // with what the task lists. The caller must not delete it.
    set_->addRestriction(r);
    return r;
  }

  // A plain body point, a simple body part with an end point and a skin
  // surface (qualified with its object) of the Man.
  std::string PlainPoint() {
    auto& inner = manikin_.getObject()->getInnerModel();
    // The name of the first joint serves in two roles: findBodyPoint and findJoint both accept it,
    // so the stiff joint tests use it as well. The model must have at least one joint.
    return inner.begin<NSModelFoundation::Joint>()->getName();
  }
  std::string PartWithEndPoint() {
    auto& inner = manikin_.getObject()->getInnerModel();
    for (auto it = inner.begin<NSModelFoundation::SimpleBodyPart>();
         it != inner.end<NSModelFoundation::SimpleBodyPart>(); ++it) {
      // The first part with an end point wins. If there is none, the result is an empty string,
      // which a test has to rule out before relying on the name.
      if (it->getEndPoint()) return it->getName();
    }
    return "";
  }
  // A skin surface: a patch of 3 x 4 points fixed on that body part, in an
  // attached object "Bag" that the manikin then owns.
  std::string SkinSurface() {
    KorvelManikin& man = *manikin_.getObject();
    auto& part = man.getInnerModel().findRef<NSModelFoundation::SimpleBodyPart>(PartWithEndPoint());
    // Both containers receive the same twelve pointers: grid in rows of four, which gives the
    // patch its shape, and owned as a flat list.
    NSModelFoundation::DPBasedSurfDescr::Grid grid;
    NSModelFoundation::DPBasedSurfDescr::Points owned;
    for (int i = 0; i < 3; ++i) {
      grid.emplace_back();
      for (int j = 0; j < 4; ++j) {
        auto* point =
            new NSKorvel::TamberPoint(part, "Patch_" + std::to_string(i) + std::to_string(j));
        // The offsets make the patch slightly uneven: x grows by 0.5 in the middle row and by 0.25
        // in the second column, since j % 3 is 1 just for j = 1. Point (1, 1) thus lies at 6.75,
        // -3, -23, and point (0, 0) at 6, -8, -35.
        point->setLocalCoordinates(
            Point3d(6 + 0.5 * (i == 1) + 0.25 * (j % 3 == 1), -8 + 5.0 * j, -35 + 12.0 * i));
        grid.back().push_back(point);
        owned.push_back(point);
      }
    }
    auto* bag = new NSModelFoundation::manikin_testing::SurfaceBag("Bag", man);
    bag->addSurface(
        new NSModelFoundation::DPBasedSurfDescr("Patch", &part, grid, owned, false, false, "Bag"));
    // Object name, dot, surface name: this must match the names given to the bag and the
    // descriptor above.
    return "Bag.Patch";
  }

  // Declared first, so it is built before the other members and destroyed after them; SetUp can
  // create the manikin from it.
  korvel_test::StandardBodyInstallation installation_;
  Manikin manikin_{nullptr, false};
  std::unique_ptr<pp::RestrSet> set_;
  Task task_{nullptr, false};
};

// Puts restrictions on a plain point, a body part, a skin surface and an unknown name into one
// set, then reads the set in each mode. The lists must hold the expected objects in the order in
// which they were added.
TEST_F(RestrictionKindsTest, ModeFilterOfThePointBoundKinds) {
  // SkinSurface also attaches the bag, so it has to run before restrictions that name the surface
  // are added.
  const std::string point = PlainPoint(), part = PartWithEndPoint(), surface = SkinSurface();
  ASSERT_FALSE(part.empty());
  ASSERT_FALSE(surface.empty());

  // Targets: the target object does not exist, so none is consistent.
  auto* t_point = Add(new pp::TargetRestriction(point, "NoTarget", false));
  auto* t_part = Add(new pp::TargetRestriction(part, "NoTarget", false));
  auto* t_surface = Add(new pp::TargetRestriction(surface, "NoTarget", false));
  // A name that resolves to nothing is still listed, and in mode 1 it counts among the plain
  // points.
  auto* t_unresolved = Add(new pp::TargetRestriction("NoSuchPoint", "NoTarget", false));
  // Fixed points need no geometry: consistent once resolved, unless
  // inactive.
  auto* f_point = Add(new pp::FixedPointRestriction(point, Point3d(0, 0, 0)));
  auto* f_part = Add(new pp::FixedPointRestriction(part, Point3d(0, 0, 0)));
  auto* f_surface = Add(new pp::FixedPointRestriction(surface, Point3d(0, 0, 0)));
  auto* f_unresolved = Add(new pp::FixedPointRestriction("NoSuchPoint", Point3d(0, 0, 0)));
  // Same point and position as f_point, so any difference between the two in the lists comes from
  // the active flag.
  auto* f_inactive = Add(new pp::FixedPointRestriction(point, Point3d(0, 0, 0)));
  f_inactive->setActive(false);

  // What each was resolved to, seen through the facade.
  EXPECT_EQ(IFixedPointRestriction(f_point, false).getBodyPoint().getObject(),
            manikin_.findBodyPoint(point).getObject());
  // Parts and surfaces are no body points themselves. They are reached through an adapter, whereas
  // the plain point above is the manikin's own object.
  EXPECT_NE(dynamic_cast<pp::BodyPart2BodyPointAdapter*>(
                IFixedPointRestriction(f_part, false).getBodyPoint().getObject()),
            nullptr);
  EXPECT_NE(dynamic_cast<pp::ManSurf2BodyPointAdapter*>(
                IFixedPointRestriction(f_surface, false).getBodyPoint().getObject()),
            nullptr);
  EXPECT_FALSE(IFixedPointRestriction(f_unresolved, false).getBodyPoint().isValid());

  using V = std::vector<const void*>;
  // Modes 1 to 3 select by what the restriction is bound to: point, part or surface. Modes 5 to 7
  // select the same way but keep the consistent ones alone. So f_inactive is in row 1 and missing
  // from row 5, and the targets, lacking their object, are missing from 5 to 7. Modes 4, 8 and -1
  // give nothing here.
  const struct {
    int mode;
    V targets;
    V fixed;
  } rows[] = {
      {0,
       {t_point, t_part, t_surface, t_unresolved},
       {f_point, f_part, f_surface, f_unresolved, f_inactive}},
      {1, {t_point, t_unresolved}, {f_point, f_unresolved, f_inactive}},
      {2, {t_part}, {f_part}},
      {3, {t_surface}, {f_surface}},
      {4, {}, {}},
      {5, {}, {f_point}},
      {6, {}, {f_part}},
      {7, {}, {f_surface}},
      {8, {}, {}},
      {-1, {}, {}},
  };
  for (const auto& row : rows) {
    const auto mode = static_cast<Task::RestrictionMode>(row.mode);
    EXPECT_EQ(Objects(task_.getListOfTargetRestriction(mode)), row.targets) << row.mode;
    EXPECT_EQ(Objects(task_.getListOfFixedPointRestriction(mode)), row.fixed) << row.mode;
    // The single-restriction form agrees with the lists.
    EXPECT_EQ(Task::isRestrFromRestrictionMode(&manikin_, ITargetRestriction(t_part, false), mode),
              row.mode == 0 || row.mode == 2)
        << row.mode;
  }
  // A facade without an object is an error even in the mode that accepts everything, not a plain
  // false.
  EXPECT_EQ(ErrorOf([&] {
              Task::isRestrFromRestrictionMode(&manikin_, ITargetRestriction(nullptr, false),
                                               Task::ALL);
            }),
            90029);
  EXPECT_EQ(IRestriction(f_inactive, false).getStatus(&manikin_), IRestriction::INACTIVE);
  EXPECT_EQ(IRestriction(f_point, false).getStatus(&manikin_), IRestriction::ACTIVE);
  EXPECT_TRUE(task_.getListOfLimitSurfaceRestriction(Task::ALL).empty());
}

// Direction restrictions follow a shorter rule than the point-bound kinds, and the remaining kinds
// are listed without a mode. The set holds one restriction of most of those kinds, so that each
// list can be checked for picking out its own.
TEST_F(RestrictionKindsTest, ReducedRuleAndCountsOfEveryKind) {
  const std::string part = PartWithEndPoint();
  auto* d1 = Add(new pp::DirectionRestriction(part, 1, Vector3d(0, 0, 1), 0));
  auto* d2 = Add(new pp::DirectionRestriction(part, 2, Vector3d(1, 0, 0), 1));
  auto* d_off = Add(new pp::DirectionRestriction(part, 0, Vector3d(0, 1, 0), 0));
  // Switched off, this one stays in modes 0 and 2 but drops out of mode 6.
  d_off->setActive(false);
  auto* balance = Add(new pp::BalanceRestriction(IBalanceRestriction::BOTH_FEET));
  auto* torso = Add(new pp::TorsoAngleRestriction(0.25));
  auto* stiff = Add(new pp::StiffJointRestriction(PlainPoint(), {}));
  auto* grasp = Add(new pp::GraspRestriction(1, NSCommonCode::HandPosture::GripWithHand));
  // A kind without a list of its own.
  Add(new pp::StiffDOFRestriction(
      manikin_.getObject()->begin<NSModelFoundation::DegreeOfFreedom>()->getName(), 0.0));

  using V = std::vector<const void*>;
  // Modes 0 and 2 give the same full list and mode 6 the two active ones. The other modes stay
  // empty, whatever the state of the restrictions.
  const std::map<int, V> directions = {
      {0, {d1, d2, d_off}}, {1, {}}, {2, {d1, d2, d_off}}, {3, {}}, {4, {}}, {5, {}},
      {6, {d1, d2}},        {7, {}},
  };
  for (const auto& [mode, expected] : directions) {
    const auto m = static_cast<Task::RestrictionMode>(mode);
    EXPECT_EQ(Objects(task_.getListOfDirectionRestriction(m)), expected) << mode;
    EXPECT_TRUE(task_.getListOfForceCouplingRestriction(m).empty()) << mode;
  }

  // Three directions, balance, torso angle, stiff joint, grasp and the stiff degree of freedom
  // make 8. Inactive restrictions and kinds without a list count too.
  EXPECT_EQ(task_.getNumOfRestrictions(), 8);
  EXPECT_EQ(Objects(task_.getListOfBalanceRestriction()), V{balance});
  EXPECT_EQ(Objects(task_.getListOfTorsoAngleRestriction()), V{torso});
  EXPECT_EQ(Objects(task_.getListOfStiffJointRestriction()), V{stiff});
  EXPECT_EQ(Objects(task_.getListOfGraspRestriction()), V{grasp});
  // Kinds that were not added must give empty lists even where a related one is present: the plain
  // grasp is no extended grasp, and the stiff degree of freedom is no stiff lumbar spine.
  for (std::size_t n : {task_.getListOfPelvisRotationRestriction().size(),
                        task_.getListOfPelvisTranslationRestriction().size(),
                        task_.getListOfExtendedGraspRestriction().size(),
                        task_.getListOfLumbarCurvatureRestriction().size(),
                        task_.getListOfStiffLumbarSpineRestriction().size()}) {
    EXPECT_EQ(n, 0u);
  }
}

TEST_F(RestrictionKindsTest, ConversionIntoKindsAndTheirAccessors) {
  auto* balance = Add(new pp::BalanceRestriction(IBalanceRestriction::RIGHT_FOOT));
  const IRestriction generic(balance, false);
  // Converting to a kind the object does not have gives an invalid facade and no error, so callers
  // test isValid after a conversion.
  EXPECT_FALSE(ITargetRestriction(generic).isValid());
  const IBalanceRestriction as_balance(generic);
  ASSERT_TRUE(as_balance.isValid());
  EXPECT_EQ(as_balance.getFootType(), IBalanceRestriction::RIGHT_FOOT);
  {
    // The same object wrapped with true instead of false cannot be converted and raises 20003.
    // Capturing keeps what is printed meanwhile out of the test log, and it must be ended before
    // another capture can start.
    testing::internal::CaptureStderr();
    const IRestriction flagged(balance, true);
    EXPECT_EQ(ErrorOf([&] { IBalanceRestriction narrowed(flagged); }), 20003);
    testing::internal::GetCapturedStderr();
  }

  const std::string part = PartWithEndPoint(), joint = PlainPoint();
  // The kernel takes plain numbers where the facade has names: axis 2 reads back as BINORMAL,
  // application 1 as PERPENDICULAR.
  auto* direction = Add(new pp::DirectionRestriction(part, 2, Vector3d(0, 0, 1), 1));
  const IDirectionRestriction d(IRestriction(direction, false));
  EXPECT_EQ(d.getAxisType(), IDirectionRestriction::BINORMAL);
  EXPECT_EQ(d.getApplicationType(), IDirectionRestriction::PERPENDICULAR);

  // The orientation type follows from the constructor used: a vector means a fixed direction,
  // false the surface normal and true its opposite. No object called Wall is created in this test,
  // so the type does not depend on finding the surface.
  const struct {
    pp::LimitSurfaceRestriction* restriction;
    ILimitSurfaceRestriction::OrientationType type;
  } limits[] = {
      {Add(new pp::LimitSurfaceRestriction(joint, "Wall", Vector3d(1, 0, 0), 5)),
       ILimitSurfaceRestriction::FIXED_DIRECTION},
      {Add(new pp::LimitSurfaceRestriction(joint, "Wall", false, 5)),
       ILimitSurfaceRestriction::SURFACE_NORMAL},
      {Add(new pp::LimitSurfaceRestriction(joint, "Wall", true, 5)),
       ILimitSurfaceRestriction::SURFACE_NORMAL_OPPOSITE},
  };
  for (const auto& limit : limits) {
    EXPECT_EQ(ILimitSurfaceRestriction(limit.restriction, false).getOrientationType(), limit.type);
  }

  // The two sides name grasps differently: the kernel's Press is MITTEN_LIKE_PUSH on the facade,
  // and hand 0 is the left one.
  auto* grasp = Add(new pp::GraspRestriction(0, NSCommonCode::HandPosture::Press));
  IGraspRestriction g(grasp, false);
  EXPECT_EQ(g.getHandType(), IHandPosture::LEFT_HAND);
  EXPECT_EQ(g.getGraspType(), IHandPosture::MITTEN_LIKE_PUSH);
  // The update goes through to the kernel object, which is why grasp itself is asked next.
  g.updateGraspType(IHandPosture::SURROUND_W_HAND);
  EXPECT_EQ(grasp->getGraspType(), NSCommonCode::HandPosture::SurroundWithHand);
  // An unknown value is refused before anything changes, so the type set just before must still be
  // there.
  EXPECT_NE(ErrorOf([&] { g.updateGraspType(static_cast<IHandPosture::GraspType>(29)); }), 0);
  EXPECT_EQ(g.getGraspType(), IHandPosture::SURROUND_W_HAND);

  // A stiff joint resolved against the Man gives its joint; unresolved,
  // nothing.
  auto* stiff = Add(new pp::StiffJointRestriction(joint, {}));
  EXPECT_EQ(IStiffJointRestriction(stiff, false).getJoint().getObject(),
            manikin_.findJoint(joint).getObject());
  // Same joint name as above, but this restriction was not added to the set and so has no manikin
  // to resolve the name against.
  pp::StiffJointRestriction loose(joint, {});
  EXPECT_FALSE(IStiffJointRestriction(&loose, false).getJoint().isValid());

  const std::set<std::string> lumbar = IStiffLumbarSpineRestriction::getRelevantDOFNames(manikin_);
  // Without this check, two empty sets would pass the comparison that follows.
  EXPECT_FALSE(lumbar.empty());
  EXPECT_EQ(lumbar,
            NSKorvel::StiffLumbarSpineRestriction::getRelevantDOFNames(*manikin_.getObject()));
}

// The facade must report the same grasp types and parameters as the kernel, in the same order,
// since the comparison goes index by index.
TEST_F(RestrictionKindsTest, ExtendedGraspTypesAndParameters) {
  const std::vector<std::string> types = IExtendedGraspRestriction::getAvailableGraspTypes();
  ASSERT_FALSE(types.empty());
  EXPECT_EQ(types, pp::ExtendedGraspRestriction::getAvailableGraspTypes());
  for (const std::string& type : types) {
    const auto info = IExtendedGraspRestriction::getParameterInfo(type);
    const auto kernel = pp::ExtendedGraspRestriction::getParameterInfo(type);
    ASSERT_EQ(info.size(), kernel.size()) << type;
    for (std::size_t i = 0; i < info.size(); ++i) {
      // The parameter kinds are different enums on the two sides, so they are compared by their
      // numeric values.
      EXPECT_EQ(static_cast<int>(info[i].first), static_cast<int>(kernel[i].first));
      EXPECT_EQ(info[i].second, kernel[i].second);
    }
  }
  auto* extended = Add(new pp::ExtendedGraspRestriction(1, types[0]));
  const IExtendedGraspRestriction e(extended, false);
  EXPECT_EQ(e.getHandType(), IExtendedGraspRestriction::RIGHT_HAND);
  EXPECT_EQ(e.getGraspType(), types[0]);
  // Just the fact of an error is tested here, not its code.
  EXPECT_NE(ErrorOf([] { IExtendedGraspRestriction::getParameterInfo("NoSuchGrasp"); }), 0);
}

TEST_F(RestrictionKindsTest, ForceCouplingDefinitionsAreOwnedByTheirMaker) {
  const Vector3d down(0, 0, -1);
  const struct {
    const char* what;
    // Each lambda returns a temporary, which initializes the definition in the loop directly.
    // Returning a named local would need a copy or move, and copying is refused with 20003.
    std::function<IForceCouplingDefinition()> make;
    // Both numbers follow from the constructor: the second and last rows share
    // VARIABLE_NORMAL_FORCE and thus type 1, but passing a direction turns direction type 1 into
    // 3.
    int type;
    int direction_type;
  } rows[] = {
      {"constant", [&] { return IForceCouplingDefinition(down, 100); }, 0, 0},
      {"variable",
       [] { return IForceCouplingDefinition(IForceCouplingDefinition::VARIABLE_NORMAL_FORCE); }, 1,
       1},
      {"from geometry",
       [] {
         return IForceCouplingDefinition(IForceCouplingDefinition::VARIABLE_ADHESION_FORCE, true);
       },
       2, 2},
      {"given direction",
       [&] {
         return IForceCouplingDefinition(IForceCouplingDefinition::VARIABLE_NORMAL_FORCE, down);
       },
       1, 3},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // The capture has to span the destructors. The inner block therefore ends the life of
    // definition and target before the captured text is read.
    testing::internal::CaptureStderr();
    {
      IForceCouplingDefinition definition = row.make();
      EXPECT_EQ(definition.getForceCouplingType(), row.type);
      EXPECT_EQ(definition.getForceDirectionType(), row.direction_type);
      // Not to be copied or assigned from; the target keeps its own.
      EXPECT_EQ(ErrorOf([&] { IForceCouplingDefinition copy(definition); }), 20003);
      IForceCouplingDefinition target(down, 1);
      // The address is noted before the refused assignment, which must fail before it releases or
      // replaces what the target holds.
      auto* own = target.getObject();
      EXPECT_EQ(ErrorOf([&] { target = definition; }), 20003);
      EXPECT_EQ(target.getObject(), own);
    }
    // Freed without the undestroyable warning.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  // A constant force needs its magnitude, as in the first row with 100. Asking for that type
  // through a constructor that takes none gives 50065, with or without a direction.
  EXPECT_EQ(ErrorOf([] { IForceCouplingDefinition bad(IForceCouplingDefinition::CONSTANT_FORCE); }),
            50065);
  EXPECT_EQ(ErrorOf([&] {
              IForceCouplingDefinition bad(IForceCouplingDefinition::CONSTANT_FORCE, down);
            }),
            50065);

  // The restriction's definition comes as an owned copy.
  const pp::ForceCouplingDefinition given(IForceCouplingDefinition::VARIABLE_NORMAL_FORCE, down);
  auto* coupling = Add(new pp::ForceCouplingRestriction(PlainPoint(), "", given));
  IForceCouplingRestriction c(coupling, false);
  const IForceCouplingDefinition copy = c.getDefinition();
  // A different address from the restriction's own definition shows that the caller got a copy,
  // which it can free without touching the restriction. The checks below make sure that the values
  // came along.
  EXPECT_NE(copy.getObject(), &coupling->getDefinition());
  EXPECT_EQ(copy.getForceCouplingType(), IForceCouplingDefinition::VARIABLE_NORMAL_FORCE);
  EXPECT_EQ(copy.getForceDirectionType(), IForceCouplingDefinition::GIVEN_DIRECTION);
  EXPECT_EQ(copy.getObject()->getVarForceDirection(), given.getVarForceDirection());
  // The restriction is bound to a joint, yet it is listed under body parts and not under body
  // points: as with directions, this kind is not sorted by what its name refers to.
  EXPECT_EQ(Objects(task_.getListOfForceCouplingRestriction(Task::BODY_PARTS)),
            std::vector<const void*>{coupling});
  EXPECT_TRUE(task_.getListOfForceCouplingRestriction(Task::BODY_POINTS).empty());
}

TEST_F(RestrictionKindsTest, SemiAutomaticGraspOfATriangle) {
  // A right triangle with two sides of length 10, lying flat at z = 1000 with its normals pointing
  // up.
  tShadingPointWithNormale v[3] = {
      {400, -200, 1000, 0, 0, 1}, {410, -200, 1000, 0, 0, 1}, {400, -190, 1000, 0, 0, 1}};
  tGeoTriangle triangle = {&v[0], &v[1], &v[2]};
  const tGeoTriangleList list = {1, &triangle};
  const ITriangleMesh object(&list);
  // The facade built from a list does not free its mesh, so the keeper does, at the end of the
  // test.
  std::unique_ptr<NSModelFoundation::TriangleMesh> keeper(object.getObject());
  {
    ISemiAutoGrasp grasp(manikin_, IHandPosture::RIGHT_HAND, object);
    ASSERT_TRUE(grasp.isValid());
    const ISemiAutoGrasp::Result closed = grasp.closeHand(IHandPosture::GRASP_W_HAND);
    // Whether the hand can close on so small an object is left open: both results pass, and a
    // different one fails.
    EXPECT_TRUE(closed == ISemiAutoGrasp::GRASPED || closed == ISemiAutoGrasp::HAND_STEPS_FAILED);
    // The second constructor starts from a given joint. It is used while the first grasp still
    // exists, so two grasps of the same hand and mesh can stand side by side.
    ISemiAutoGrasp from_joint(manikin_, IHandPosture::RIGHT_HAND, manikin_.findJoint(PlainPoint()),
                              object);
    EXPECT_TRUE(from_joint.isValid());
  }  // the grasps go before the mesh
  // No object to grasp: 90029, nothing made.
  EXPECT_EQ(ErrorOf([&] {
              // The mesh facade can be built around null; the error comes from the grasp, which
              // checks its object before using it.
              ISemiAutoGrasp g(manikin_, IHandPosture::LEFT_HAND, ITriangleMesh(nullptr, false));
            }),
            90029);
}

}  // namespace KORVEL_UNITY_ID
