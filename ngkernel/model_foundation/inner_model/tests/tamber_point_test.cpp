// Tamber points on the fixture chain: position in the scaled part system,
// influencing degrees of freedom, derivatives and persistence.
#include "ngkernel/model_foundation/inner_model/tamber_point.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/tests/body_test_support.h"
#include "testsupport/finite_diff.h"
#include "testsupport/xml_document.h"

namespace NSModelFoundation {
namespace KORVEL_UNITY_ID {

using NSKorvel::TamberPoint;
using testing_support::Chain;

std::set<std::string> Names(const DOFSet& dofs) {
  std::set<std::string> result;
  for (const DegreeOfFreedom& dof : dofs) result.insert(dof.getName());
  return result;
}

TEST(TamberPointTest, InfluencingDegreesOfFreedom) {
  Chain c;
  TamberPoint origin(*c.p1, "Origin");
  TamberPoint off(*c.p1, "Off");
  off.setLocalCoordinates(Point3d(0.1, 0, 0.2));
  TamberPoint below(*c.p2, "Below");
  using Set = std::set<std::string>;
  // At the origin only the parts before the holder scale the point.
  EXPECT_EQ(Names(origin.getInfluencingDOFs(DegreeOfFreedom::kAnthropometry)), Set{});
  // (P2 hangs on J2 at (0, 0, 40) of P1, which only P1's z scaling moves.)
  EXPECT_EQ(Names(below.getInfluencingDOFs(DegreeOfFreedom::kAnthropometry)), Set{"P1-sz"});
  // Off the origin along x and z: the scalings of those axes.
  EXPECT_EQ(Names(off.getInfluencingDOFs(DegreeOfFreedom::kAnthropometry)),
            (Set{"P1-sx", "P1-sz"}));
  // Posture: everything that moves the holder.
  EXPECT_EQ(off.getInfluencingDOFs(DegreeOfFreedom::kPosture),
            c.p1->getInfluencingDOFs(DegreeOfFreedom::kPosture));
  EXPECT_EQ(Names(origin.getInfluencingDOFs(DegreeOfFreedom::kPosture)),
            (Set{"Translation-x", "Translation-y", "Translation-z", "J1-x", "J1-y", "J1-z"}));
  // The point is not one of the part's own points.
  const std::vector<BodyPoint*>& own = c.p1->getBodyPoints();
  EXPECT_EQ(std::find(own.begin(), own.end(), &off), own.end());
}

TEST(TamberPointTest, FollowsScalingAndMotionWithoutInvalidation) {
  Chain c;
  TamberPoint point(*c.p1, "T");
  point.setLocalCoordinates(Point3d(0.1, 0, 0));
  auto along_x = [&] {
    const CoordSys cs = c.p1->getCoordSys();
    Vector3d axis = cs.getXAxis();
    axis.normalize();
    return (point.getWorldCoordinates() - cs.getOrigin()) * axis;
  };
  c.p1->setCurrentValue(0, 0.8);
  const double before = along_x();
  c.p1->setCurrentValue(0, 1.6);  // double the x scaling
  EXPECT_NEAR(along_x(), 2 * before, 1e-12);
  // A joint above moves it; the next request gives the new position.
  const Point3d was = point.getWorldCoordinates();
  c.j1->setCurrentValue(2, -0.9);
  const Point3d now = point.getWorldCoordinates();
  EXPECT_GT((now - was).length(), 1e-3);
  const Point3d expected = c.p1->getScaledCoordSys() * point.getLocalCoordinates();
  EXPECT_NEAR((now - expected).length(), 0.0, 1e-12);
}

TEST(TamberPointTest, DerivativesMatchCentralDifferences) {
  Chain c;
  TamberPoint point(*c.p2, "T");
  point.setLocalCoordinates(Point3d(3, -7, 11));
  const std::vector<DegreeOfFreedom> dofs = c.allDOFs();
  const DOFPointMap derivatives = point.getDerivatives(DOFSet(dofs.begin(), dofs.end()));
  for (const DegreeOfFreedom& dof : dofs) {
    auto found = derivatives.find(dof);
    const Point3d d = found == derivatives.end() ? Point3d() : found->second;
    EXPECT_TRUE(korvel_test::MatchesCentralDifference(
        {d.x(), d.y(), d.z()},
        [&](double v) {
          dof.setCurrentValue(v);
          const Point3d p = point.getWorldCoordinates();
          return std::vector<double>{p.x(), p.y(), p.z()};
        },
        dof.getCurrentValue(), dof.getName()));
  }
}

TEST(TamberPointTest, SavesAndRestoresItsBodyPointPart) {
  Chain c;
  TamberPoint point(*c.p2, "Tamber");
  point.setLocalCoordinates(Point3d(1.5, -2, 4));
  point.setActivity(BodyPoint::kActive);
  korvel_test::XmlDocument doc("<root/>");
  OModelNode out(doc.element());
  point.save(out, OModelNode::Member, false);
  const IModelNode node = doc.root().getMemberNode("TamberPoint");
  EXPECT_EQ(node.getBaseClassNode("BodyPoint").getStringAttribute("Parent"), "P2");
  EXPECT_EQ(node.getMemberNodes().size(), 0u);

  std::unique_ptr<Storable> created(
      SaveRestoreRegistry::getInstance().create(node.getNodeName(), node, "ignored"));
  auto* read = dynamic_cast<TamberPoint*>(created.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->getName(), "Tamber");
  EXPECT_EQ(read->getParentPtr(), c.p2.get());
  EXPECT_EQ(read->getActivity(), BodyPoint::kActive);
  EXPECT_NEAR((read->getWorldCoordinates() - point.getWorldCoordinates()).length(), 0.0, 1e-12);

  read->setLocalCoordinates(Point3d());
  read->setActivity(BodyPoint::kInactive);
  read->restore(node);
  EXPECT_NEAR((read->getLocalCoordinates() - Point3d(1.5, -2, 4)).length(), 0.0, 1e-12);
  EXPECT_EQ(read->getActivity(), BodyPoint::kActive);
  std::unique_ptr<BodyPoint> copy(point.clone());
  EXPECT_EQ(copy->getClassNameForObject(), "TamberPoint");
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSModelFoundation
