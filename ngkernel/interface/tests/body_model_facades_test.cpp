// The body-model facades on the standard Man: each getter answers as its
// kernel object does, degree-of-freedom indices outside the object's range
// are refused, and the owning handles copy and write back as their kernel
// objects do.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ngkernel/common_code/mass/body_part_cog.h"
#include "ngkernel/common_code/mass/main_body_cog.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/skin/skin_slice.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/interface/anthropometry.h"
#include "ngkernel/interface/body_points.h"
#include "ngkernel/interface/geometry_values.h"
#include "ngkernel/interface/i_const_line3d.h"
#include "ngkernel/interface/surfaces.h"
#include "ngkernel/interface/tests/interface_error.h"
#include "ngkernel/model_foundation/inner_model/inner_model.h"
#include "ngkernel/model_foundation/inner_model/joint.h"
#include "ngkernel/model_foundation/manikin/posture.h"
#include "ngkernel/model_foundation/manikin/surf_descr.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using NSCommonCode::BodyPartCOG;
using NSCommonCode::MainBodyCOG;
using NSCommonCode::NSSkin::SkinSlice;
using NSCommonCode::NSSkin::SlicedSkin;
using NSKorvel::KorvelManikin;
using namespace NSKorvel::NSInterface;  // NOLINT: the facades under test
using NSModelFoundation::BodyPoint;
using NSModelFoundation::Joint;
using NSModelFoundation::SurfDescr;

using interface_test::ErrorOf;

// With the default tolerance of 0, EXPECT_NEAR passes only when the two doubles are equal, so a
// getter must hand through the kernel's value unrounded. A caller that compares a computed sum
// passes a small tolerance instead.
void ExpectSamePoint(const Point3d& a, const Point3d& b, double tol = 0) {
  EXPECT_NEAR(a.x(), b.x(), tol);
  EXPECT_NEAR(a.y(), b.y(), tol);
  EXPECT_NEAR(a.z(), b.z(), tol);
}
void ExpectSameVector(const Vector3d& a, const Vector3d& b) {
  EXPECT_EQ(a.x(), b.x());
  EXPECT_EQ(a.y(), b.y());
  EXPECT_EQ(a.z(), b.z());
}
// Elements are compared exactly by row and column, so a transposed matrix fails unless it is
// symmetric.
void ExpectSameMatrix(const Matrix3d& a, const Matrix3d& b) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(a.getElem(r, c), b.getElem(r, c));
  }
}

// Every DOF operation of a joint or slice facade against its kernel object,
// and the refusal of the indices -1 and getNumDOFs().
template <class Facade, class Kernel>
void ExpectDOFsAsKernel(Facade& facade, Kernel& kernel) {
  // This must stop the helper on a mismatch, because the loops below index both objects by the
  // kernel's count. ASSERT leaves only this helper; the calling test goes on with its next object.
  ASSERT_EQ(facade.getNumDOFs(), kernel.getNumDOFs());
  for (int i = 0; i < kernel.getNumDOFs(); ++i) {
    // Addresses are compared, not text: the facade must return a reference to the kernel's own
    // string, and a copy with the same characters would fail.
    EXPECT_EQ(&facade.getDOFName(i), &kernel.getDOFName(i));
    double lower = 0, upper = 0, kernel_lower = 0, kernel_upper = 0;
    facade.getLimits(i, lower, upper);
    kernel.getLimits(i, kernel_lower, kernel_upper);
    EXPECT_EQ(lower, kernel_lower);
    EXPECT_EQ(upper, kernel_upper);
    EXPECT_EQ(facade.getCurrentValue(i), kernel.getCurrentValue(i));
  }
  // Taken before the refused calls below, so that the last loop can show that a refused setter
  // changed nothing.
  const std::vector<double> before = [&] {
    std::vector<double> v;
    for (int i = 0; i < kernel.getNumDOFs(); ++i) v.push_back(kernel.getCurrentValue(i));
    return v;
  }();
  // The two indices sit just outside the range on either side. For an object with three degrees of
  // freedom they are -1 and 3; for one with none they are -1 and 0, and the loop above checks
  // nothing.
  for (int bad : {-1, kernel.getNumDOFs()}) {
    // The 7s are markers: if they survive, getLimits refused the index before it wrote to either
    // output.
    double lower = 7, upper = 7;
    EXPECT_EQ(ErrorOf([&] { facade.getDOFName(bad); }), InterfaceException::INVALID_DOF);
    EXPECT_EQ(ErrorOf([&] { facade.getLimits(bad, lower, upper); }),
              InterfaceException::INVALID_DOF);
    EXPECT_EQ(ErrorOf([&] { facade.getCurrentValue(bad); }), InterfaceException::INVALID_DOF);
    EXPECT_EQ(ErrorOf([&] { facade.setCurrentValue(bad, 0.1); }), InterfaceException::INVALID_DOF);
    EXPECT_EQ(lower, 7);
    EXPECT_EQ(upper, 7);
  }
  for (int i = 0; i < kernel.getNumDOFs(); ++i) EXPECT_EQ(kernel.getCurrentValue(i), before[i]);
}

// Each test gets a new fixture object, and with it its own installation and manikin, so limits,
// values or positions written by one test do not reach the next.
class BodyModelFacadesTest : public ::testing::Test {
 protected:
  // Walks the manikin's iterators for T and collects plain pointers to the objects it meets. The
  // vector owns nothing; the objects stay with the manikin. It is empty when there is no T, so
  // callers check that before they loop or call front().
  template <class T>
  std::vector<T*> All() {
    std::vector<T*> all;
    for (auto it = man_.begin<T>(); it != man_.end<T>(); ++it) all.push_back(&*it);
    return all;
  }
  // The attached objects are of mixed types, so the first one that casts to SlicedSkin is taken.
  // The result is null when there is none, and the callers must test for it.
  SlicedSkin* Skin() {
    for (auto* object : man_.getAttachedObjects()) {
      if (auto* skin = dynamic_cast<SlicedSkin*>(object)) return skin;
    }
    return nullptr;
  }

  // Must stay declared before man_: members are built in declaration order and destroyed in
  // reverse, so the installation is in place before the manikin is built and remains until it is
  // gone.
  korvel_test::StandardBodyInstallation installation_;
  KorvelManikin man_{"Adam", "Man"};
};

TEST_F(BodyModelFacadesTest, JointsAnswerAsTheirKernelJointsAndRefuseBadIndices) {
  const std::vector<Joint*> joints = All<Joint>();
  // Without this check a manikin with no joints would let the loop below pass without testing
  // anything.
  ASSERT_FALSE(joints.empty());
  for (Joint* joint : joints) {
    SCOPED_TRACE(joint->getName());
    IJoint facade(joint, false);
    EXPECT_EQ(&facade.getName(), &joint->getName());
    ExpectSamePoint(facade.getWorldCoordinates(), joint->getWorldCoordinates());
    // A joint's facade is expected to answer the zero vector here, whatever joint lies under it;
    // there is no kernel value to compare with.
    ExpectSameVector(facade.getNormal(), Vector3d(0, 0, 0));
    ExpectDOFsAsKernel(facade, *joint);
    for (int i = 0; i < joint->getNumDOFs(); ++i) {
      ExpectSameVector(facade.getTransformationAxis(i), joint->getTransformationAxis(i));
    }
    // The axis getter is not part of ExpectDOFsAsKernel, which also serves skin slices, so its
    // refusal is checked here with the first index past the end.
    EXPECT_EQ(ErrorOf([&] { facade.getTransformationAxis(joint->getNumDOFs()); }),
              InterfaceException::INVALID_DOF);
    ExpectSameMatrix(facade.getEntryPermutation(), joint->getEntryPermutation());
    ExpectSameMatrix(facade.getExitPermutation(), joint->getExitPermutation());
  }
}

TEST_F(BodyModelFacadesTest, JointLimitsAndValuesAreWrittenThroughTheKernel) {
  Joint* joint = nullptr;
  for (Joint* j : All<Joint>()) {
    // There is no break, so the last joint with a degree of freedom is used. It stays null if no
    // joint has one.
    if (j->getNumDOFs() > 0) joint = j;
  }
  ASSERT_NE(joint, nullptr);
  IJoint facade(joint, false);
  // -0.25 and 0.5 are exact in binary, so the limits can be read back with plain equality.
  facade.setLimits(0, -0.25, 0.5);
  double lower = 0, upper = 0;
  joint->getLimits(0, lower, upper);
  EXPECT_EQ(lower, -0.25);
  EXPECT_EQ(upper, 0.5);
  facade.setCurrentValue(0, 0.75);  // clamped by the kernel as for any caller
  EXPECT_EQ(facade.getCurrentValue(0), joint->getCurrentValue(0));
  // The value asked for, 0.75, lies above the upper limit of 0.5 set earlier, so a kernel value of
  // at most 0.5 shows that the facade did not get past the clamping.
  EXPECT_LE(joint->getCurrentValue(0), 0.5);
  EXPECT_EQ(ErrorOf([&] { facade.setLimits(-1, 0, 1); }), InterfaceException::INVALID_DOF);
  // The refused call carried an upper limit of 1; reading 0.5 again shows that it was not applied
  // to the joint.
  joint->getLimits(0, lower, upper);
  EXPECT_EQ(upper, 0.5);
}

TEST_F(BodyModelFacadesTest, RotationCoordSysHandlesAreIndependentCopies) {
  Joint* joint = All<Joint>().front();
  IJoint facade(joint, false);
  // Held by pointer so that this handle can be destroyed in the middle of the test, while the
  // second one is still in use.
  auto first = std::make_unique<ICoordSys>(facade.getRotationCoordSys());
  ICoordSys second = facade.getRotationCoordSys();
  EXPECT_NE(first->getObject(), second.getObject());
  const NSModelFoundation::CoordSys kernel = joint->getRotationCoordSys();
  // If both handles shared one coordinate system, destroying the first would take it from the
  // second. The reads below must still give the kernel's values.
  first.reset();
  ExpectSamePoint(second.getOrigin(), kernel.getOrigin());
  ExpectSameVector(second.getXAxis(), kernel.getXAxis());
  ExpectSameVector(second.getYAxis(), kernel.getYAxis());
  ExpectSameVector(second.getZAxis(), kernel.getZAxis());
}

TEST_F(BodyModelFacadesTest, SkinSlicesAnswerAsTheirKernelSlicesAndRefuseBadIndices) {
  SlicedSkin* skin = Skin();
  ASSERT_NE(skin, nullptr);
  ASSERT_FALSE(skin->getSlices().empty());
  for (SkinSlice* slice : skin->getSlices()) {
    SCOPED_TRACE(slice->getName());
    ISkinSlice facade(slice, false);
    // The addresses must match, as for joints: the name is the kernel slice's own string.
    EXPECT_EQ(&facade.getName(), &slice->getName());
    ExpectDOFsAsKernel(facade, *slice);
  }
}

TEST_F(BodyModelFacadesTest, SurfaceDescriptionsAnswerAsTheKernelDoes) {
  const std::vector<SurfDescr*> surfaces = All<SurfDescr>();
  ASSERT_FALSE(surfaces.empty());
  for (SurfDescr* surface : surfaces) {
    SCOPED_TRACE(surface->getName());
    IManSurf facade(surface, false);
    EXPECT_EQ(&facade.getName(), &surface->getName());
    EXPECT_EQ(facade.getParent().getObject(), surface->getParent());
    // Compares the addresses of the knot vectors, so the facade has to expose the kernel's vectors
    // themselves and not copies of them.
    EXPECT_EQ(&facade.getUKnots(), &surface->getUKnots());
    EXPECT_EQ(&facade.getVKnots(), &surface->getVKnots());
    EXPECT_EQ(facade.getUOrder(), surface->getUOrder());
    EXPECT_EQ(facade.getVOrder(), surface->getVOrder());
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    facade.getLimits(u0, u1, v0, v1);
    // The parameter limits are the ends of the knot vectors: for knots 0, 0, 1, 1 the facade must
    // give 0 and 1. Each knot vector must hold at least one element, since front() and back() are
    // undefined on an empty one.
    EXPECT_EQ(u0, surface->getUKnots().front());
    EXPECT_EQ(u1, surface->getUKnots().back());
    EXPECT_EQ(v0, surface->getVKnots().front());
    EXPECT_EQ(v1, surface->getVKnots().back());
  }
}

TEST_F(BodyModelFacadesTest, CentresOfGravityGiveTheKernelMass) {
  const std::vector<BodyPartCOG*> cogs = All<BodyPartCOG>();
  ASSERT_FALSE(cogs.empty());
  double sum = 0;
  for (BodyPartCOG* cog : cogs) {
    SCOPED_TRACE(cog->getName());
    const IBodyPartCOG facade(cog, false);
    EXPECT_EQ(facade.getMass(), cog->getMass());
    EXPECT_GT(facade.getMass(), 0);
    // The facade can be viewed through two base classes, each with its own getObject(). The casts
    // choose the level to ask, and both must lead to the same kernel object.
    EXPECT_EQ(static_cast<const ICenterOfGravity&>(facade).getObject(), cog);
    EXPECT_EQ(static_cast<const IBodyPoint&>(facade).getObject(), cog);
    sum += cog->getMass();
  }
  const std::vector<MainBodyCOG*> mains = All<MainBodyCOG>();
  ASSERT_FALSE(mains.empty());
  const IMainBodyCOG whole(mains.front(), false);
  EXPECT_EQ(whole.getMass(), mains.front()->getMass());
  // The tolerance is relative, because adding many part masses rounds. For a sum of 75 the whole
  // may differ by 7.5e-8.
  EXPECT_NEAR(whole.getMass(), sum, 1e-9 * sum);
}

TEST_F(BodyModelFacadesTest, InnerModelTranslatesEveryPointAsTheKernelDoes) {
  std::map<std::string, Point3d> before;
  // Positions are kept by name, so the check relies on each name standing for one position. With
  // two points of the same name, the later one would replace the earlier.
  for (BodyPoint* point : All<BodyPoint>()) before[point->getName()] = point->getWorldCoordinates();
  ASSERT_FALSE(before.empty());
  IInnerModel model(&man_.getInnerModel(), false);
  // The qualified call asks the renderable level of the facade. The kernel pointer is cast to the
  // same base class, because a base part can have another address than the whole object.
  EXPECT_EQ(model.IRenderable::getObject(),
            static_cast<NSModelFoundation::RenderInfoContainer*>(&man_.getInnerModel()));
  // The three components differ in size, so swapped axes would show. A point at (1, 2, 3) has to
  // end at (13.5, -1, 43).
  const Vector3d offset(12.5, -3.0, 40.0);
  model.translate(offset);
  for (BodyPoint* point : All<BodyPoint>()) {
    SCOPED_TRACE(point->getName());
    // Reads the kernel points, not the facade, which shows that the move reached the model. The
    // tolerance covers rounding in the addition.
    ExpectSamePoint(point->getWorldCoordinates(), before[point->getName()] + offset, 1e-9);
  }
}

TEST_F(BodyModelFacadesTest, MoveableChainAsTheKernelAndNullHandlesRefused) {
  IInnerModel model(&man_.getInnerModel(), false);
  const std::vector<Joint*> joints = All<Joint>();
  const std::vector<BodyPoint*> points = All<BodyPoint>();
  int in_chain = 0;
  for (Joint* joint : joints) {
    IJoint j(joint, false);
    // Takes every seventh point, indices 0, 7, 14 and so on, which cuts the joint and point pairs
    // to about a seventh.
    for (std::size_t p = 0; p < points.size(); p += 7) {
      IBodyPoint point(points[p], false);
      const bool kernel = man_.getInnerModel().isPartOfMoveableChain(*joint, *points[p]);
      EXPECT_EQ(model.isPartOfMoveableChain(j, point), kernel);
      // The bool adds 0 or 1, so this counts the pairs that the kernel reports as linked.
      in_chain += kernel;
    }
  }
  // Makes sure that the comparison saw at least one true answer; a facade that returned false for
  // everything could otherwise pass.
  EXPECT_GT(in_chain, 0);
  IJoint null_joint(nullptr, false);
  IBodyPoint point(points.front(), false);
  // The null handle is the joint, yet the error is the one for body points. The point beside it is
  // valid, so the refusal comes from the joint alone.
  EXPECT_EQ(ErrorOf([&] { model.isPartOfMoveableChain(null_joint, point); }),
            InterfaceException::INVALID_BODYPOINT);
}

// A container whose materials the test names.
class Materials : public NSModelFoundation::RenderInfoContainer {
 public:
  // The position in the list becomes the material index, and repeated names are stored as they
  // come.
  explicit Materials(const std::vector<std::string>& names) {
    for (std::size_t i = 0; i < names.size(); ++i) setMaterialName(static_cast<int>(i), names[i]);
  }
};

TEST(RenderableFacadeTest, MaterialNamesAndIndices) {
  Materials materials({"skin", "cloth", "skin"});
  const IRenderable facade(&materials, false);
  // Counts entries, not distinct names: "skin" is stored at 0 and at 2.
  EXPECT_EQ(facade.numMaterials(), 3);
  EXPECT_EQ(facade.getMaterialIndex("skin"), 0);  // the first of two
  EXPECT_EQ(facade.getMaterialIndex("cloth"), 1);
  EXPECT_EQ(facade.getMaterialIndex("leather"), -1);
  EXPECT_EQ(facade.getMaterialName(1), "cloth");
  // Indices outside 0 to 2 give an empty name and no exception, unlike the degree-of-freedom
  // indices of joints and slices.
  EXPECT_EQ(facade.getMaterialName(-1), "");
  EXPECT_EQ(facade.getMaterialName(3), "");
}

TEST_F(BodyModelFacadesTest, OwningPostureCopiesWriteBackOncePerHandle) {
  Joint* joint = nullptr;
  for (Joint* j : All<Joint>()) {
    // Both start at 0 and stay so for a joint without degrees of freedom, which gives it a range
    // of 0.
    double lower = 0, upper = 0;
    if (j->getNumDOFs() > 0) j->getLimits(0, lower, upper);
    // Keeps the first joint whose range exceeds 0.2. That width guarantees that a step of 0.1 from
    // any value within the limits fits in at least one direction.
    if (!joint && j->getNumDOFs() > 0 && upper - lower > 0.2) joint = j;
  }
  ASSERT_NE(joint, nullptr);
  double lower = 0, upper = 0;
  joint->getLimits(0, lower, upper);
  const double stored = joint->getCurrentValue(0);
  // Steps up if there is room and down otherwise, so the kernel has no reason to clamp the value.
  // With limits 0 and 0.3 and a stored value of 0.25, 0.35 is too high and 0.15 is used.
  const double moved = stored + 0.1 <= upper ? stored + 0.1 : stored - 0.1;

  auto original = std::make_unique<IPosture>(new NSModelFoundation::Posture(man_, false), true);
  // Switched on before the copy is made: the copy gets no call of its own, and it must still write
  // back when it goes.
  original->resetOnDestroy(true);
  auto copy = std::make_unique<IPosture>(*original);
  EXPECT_NE(copy->getObject(), original->getObject());

  // The postures were taken while the joint stood at `stored`, so the joint has to be moved before
  // a write-back can be seen.
  joint->setCurrentValue(0, moved);
  copy.reset();
  EXPECT_EQ(joint->getCurrentValue(0), stored);
  // Moved once more, since the copy has already restored the value and the original's own
  // write-back would not show otherwise.
  joint->setCurrentValue(0, moved);
  original.reset();
  EXPECT_EQ(joint->getCurrentValue(0), stored);

  // Reset-on-destroy off: nothing is written back.
  auto quiet = std::make_unique<IPosture>(new NSModelFoundation::Posture(man_, false), true);
  // This posture also holds `stored`, so a write-back would show as that value instead of `moved`.
  joint->setCurrentValue(0, moved);
  quiet.reset();
  EXPECT_EQ(joint->getCurrentValue(0), moved);
}

// These backups are built without a manikin. Switching the option on is refused at once, not when
// the handle is destroyed, while switching it off is accepted and ErrorOf gives 0.
TEST(BackupFacadeTest, ResetOnDestroyOfAnUnboundBackupFails) {
  IPosture posture(new NSModelFoundation::Posture(), true);
  IBodyDimensions dimensions(new NSModelFoundation::BodyDimensions(), true);
  EXPECT_EQ(ErrorOf([&] { posture.resetOnDestroy(true); }), 20004);
  EXPECT_EQ(ErrorOf([&] { dimensions.resetOnDestroy(true); }), 20004);
  EXPECT_EQ(ErrorOf([&] { posture.resetOnDestroy(false); }), 0);
  EXPECT_EQ(ErrorOf([&] { dimensions.resetOnDestroy(false); }), 0);
}

TEST(GeometryValueFacadeTest, TrianglesMeshesAndLinesCopyTheirValues) {
  ITriangle3d triangle(
      new NSModelFoundation::Triangle3d(Point3d(1, 2, 3), Point3d(4, 5, 6), Point3d(7, 8, 9)),
      true);
  const ITriangle3d triangle_copy(triangle);
  EXPECT_NE(triangle_copy.getObject(), triangle.getObject());
  ExpectSamePoint(triangle_copy.getPoint1(), Point3d(1, 2, 3));
  ExpectSamePoint(triangle_copy.getPoint2(), Point3d(4, 5, 6));
  ExpectSamePoint(triangle_copy.getPoint3(), Point3d(7, 8, 9));

  // Filled through the raw pointer first; from the moment mesh_handle is built with true, the
  // handle owns the mesh and it must not be deleted here.
  auto* mesh = new NSModelFoundation::TriangleMesh;
  mesh->points = {Point3d(0, 0, 0), Point3d(1, 0, 0), Point3d(0, 1, 0)};
  mesh->normals = {Vector3d(0, 0, 1), Vector3d(0, 0, 1), Vector3d(0, 0, 1)};
  // One texture coordinate against three points and three normals, so the sizes checked on the
  // copy tell this list from the other two.
  mesh->textureCoordinates = {Point2d(0, 0)};
  mesh->triangles.resize(1);
  mesh->triangles[0].vertex2 = 1;
  mesh->triangles[0].vertex3 = 2;
  mesh->triangles[0].texture1 = 0;
  ITriangleMesh mesh_handle(mesh, true);
  const ITriangleMesh mesh_copy(mesh_handle);
  ASSERT_NE(mesh_copy.getObject(), mesh);
  EXPECT_EQ(mesh_copy.getObject()->points.size(), 3u);
  EXPECT_EQ(mesh_copy.getObject()->normals.size(), 3u);
  EXPECT_EQ(mesh_copy.getObject()->textureCoordinates.size(), 1u);
  ASSERT_EQ(mesh_copy.getObject()->triangles.size(), 1u);
  EXPECT_EQ(mesh_copy.getObject()->triangles[0].vertex3, 2);
  EXPECT_EQ(mesh_copy.getObject()->triangles[0].texture1, 0);

  // The Line3d is a temporary that ends with this statement, so the facade must hold its own end
  // points for the reads that follow.
  const IConstLine3d line(NSModelFoundation::Line3d(Point3d(1, 1, 1), Point3d(2, 3, 4)));
  ExpectSamePoint(line.start, Point3d(1, 1, 1));
  ExpectSamePoint(line.end, Point3d(2, 3, 4));
}

TEST(BodyModelFacadeNullTest, EveryClassIsInvalidOverNull) {
  // Each entry is a function, so its handle is built, asked and destroyed inside the call. This
  // also runs each destructor over a null object, for the entries built with true as well as those
  // with false.
  const std::vector<std::pair<const char*, std::function<bool()>>> cases = {
      {"IBodyPoint", [] { return IBodyPoint(nullptr, false).isValid(); }},
      {"IJoint", [] { return IJoint(nullptr, false).isValid(); }},
      {"ITamberPoint", [] { return ITamberPoint(nullptr, false).isValid(); }},
      {"IRefPoint", [] { return IRefPoint(nullptr, false).isValid(); }},
      {"ISkinPoint", [] { return ISkinPoint(nullptr, false).isValid(); }},
      {"ICenterOfGravity", [] { return ICenterOfGravity(nullptr, false).isValid(); }},
      {"IBodyPartCOG", [] { return IBodyPartCOG(nullptr, false).isValid(); }},
      {"IMainBodyCOG", [] { return IMainBodyCOG(nullptr, false).isValid(); }},
      {"ISkinSlice", [] { return ISkinSlice(nullptr, false).isValid(); }},
      {"IBSplineSurface", [] { return IBSplineSurface(nullptr, false).isValid(); }},
      {"IManSurf", [] { return IManSurf(nullptr, false).isValid(); }},
      {"IRenderable", [] { return IRenderable(nullptr, false).isValid(); }},
      {"IInnerModel", [] { return IInnerModel(nullptr, false).isValid(); }},
      {"IInnerModel's renderable level",
       [] { return IInnerModel(nullptr, false).IRenderable::isValid(); }},
      {"IBodyMeasureAdmin", [] { return IBodyMeasureAdmin(nullptr, false).isValid(); }},
      {"IPostureLimits", [] { return IPostureLimits(nullptr, false).isValid(); }},
      {"ICoordSys", [] { return ICoordSys(nullptr, true).isValid(); }},
      {"ITriangle3d", [] { return ITriangle3d(nullptr, true).isValid(); }},
      {"ITriangleMesh", [] { return ITriangleMesh(nullptr, true).isValid(); }},
      {"IBodyDimensions", [] { return IBodyDimensions(nullptr, true).isValid(); }},
      {"IPosture", [] { return IPosture(nullptr, true).isValid(); }},
      {"ITypology", [] { return ITypology(nullptr, true).isValid(); }},
  };
  // The class name is printed on failure, because the loop would otherwise not tell which entry
  // was still valid.
  for (const auto& c : cases) EXPECT_FALSE(c.second()) << c.first;
}

}  // namespace KORVEL_UNITY_ID
