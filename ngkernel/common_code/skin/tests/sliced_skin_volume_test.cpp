// Body-part volumes from the sliced skin, on a skin whose rings are exact
// polygons: closed forms for prisms, frustums and elliptic cylinders, the
// divergence-theorem volume of the closed ring mesh for random tilted
// rings, rigid motion, interpolated and "Center" corners, and the errors.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ngkernel/common_code/mass/center_of_gravity.h"
#include "ngkernel/common_code/mass/mass_calculation_exception.h"
#include "ngkernel/common_code/mass/simplex3.h"
#include "ngkernel/common_code/mass/tests/mass_fixture.h"
#include "ngkernel/common_code/skin/skin_slice.h"
#include "ngkernel/common_code/skin/skin_slice_point.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/common_code/skin/sliced_skin_body_part_volume.h"
#include "ngkernel/common_code/skin/tests/skin_test_support.h"
#include "testsupport/fixture_skin.h"
#include "testsupport/ring_skin.h"
#include "testsupport/xml_document.h"

namespace NSCommonCode {
namespace NSSkin {
namespace KORVEL_UNITY_ID {

using korvel_test::Ring;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::SimpleBodyPart;

constexpr double kPi = 3.14159265358979323846;

// n points (0, a·cos t, b·sin t) at t = 2πk/n + phase.
std::vector<Point3d> Ellipse(int n, double a, double b, double phase = 0.3) {
  std::vector<Point3d> points;
  for (int k = 0; k < n; ++k) {
    const double t = 2 * kPi * k / n + phase;
    points.emplace_back(0, a * std::cos(t), b * std::sin(t));
  }
  return points;
}

// Two rings along the slice axis, `h` apart, from one centre.
std::vector<Ring> Segment(const Point3d& centre, double h, std::vector<Point3d> a,
                          std::vector<Point3d> b) {
  return {{centre, std::move(a), ""}, {centre + Vector3d(h, 0, 0), std::move(b), ""}};
}

// Star-shaped rings tilted against the slice axis: random radius per
// point, the angles increasing, the ring plane tilted by up to ±0.3.
std::vector<Ring> RandomRings(int stations, int n, std::mt19937& random) {
  std::uniform_real_distribution<double> radius(15, 25), jitter(-0.3, 0.3), tilt(-0.3, 0.3),
      offset(-3, 3);
  std::vector<Ring> rings;
  for (int j = 0; j < stations; ++j) {
    Ring ring{Point3d(40.0 * j + offset(random), offset(random), offset(random)), {}, ""};
    const double ty = tilt(random), tz = tilt(random);
    for (int k = 0; k < n; ++k) {
      const double t = 2 * kPi * (k + 0.5 + jitter(random)) / n;
      const double r = radius(random);
      const double y = r * std::cos(t), z = r * std::sin(t);
      ring.points.emplace_back(ty * y + tz * z, y, z);
    }
    rings.push_back(ring);
  }
  return rings;
}

// The weight of every tetrahedron of a segment of n-corner slices: the
// area of a circle over that of its inscribed regular n-gon.
double CircleOverPolygon(int n) { return kPi / (0.5 * n * std::sin(2 * kPi / n)); }

std::string VolumeXml(const std::string& name, const std::string& part, double density,
                      const std::string& segments) {
  std::ostringstream out;
  out.precision(17);
  out << "<MSlicedSkinBodyPartVolume><BBodyPartVolume Name=\"" << name << "\" BodyPart=\"" << part
      << "\" Density=\"" << density << "\"/>" << segments << "</MSlicedSkinBodyPartVolume>";
  return out.str();
}

std::string KeepSegment(const std::string& a, const std::string& b) {
  return "<MVolumeSegment><MSlice Type=\"keep\" Name=\"" + a + "\"/><MSlice Type=\"keep\" Name=\"" +
         b + "\"/></MVolumeSegment>";
}

// The segments between consecutive slices <part>_1 .. <part>_<stations>.
std::string KeepSegments(const std::string& part, int stations) {
  std::string out;
  for (int j = 1; j < stations; ++j) {
    out += KeepSegment(part + "_" + std::to_string(j), part + "_" + std::to_string(j + 1));
  }
  return out;
}

std::string Corner(const std::string& member, const std::string& attributes) {
  return "<M" + member + " " + attributes + "/>";
}
std::string Keep(const std::string& member, const std::string& vertex) {
  return Corner(member, "Type=\"keep\" Vertex=\"" + vertex + "\"");
}
std::string Interpolate(const std::string& member, const std::string& v1, const std::string& v2,
                        double weight) {
  std::ostringstream w;
  w.precision(17);
  w << weight;
  return Corner(member, "Type=\"interpolate\" Vertex1=\"" + v1 + "\" Vertex2=\"" + v2 +
                            "\" Weight=\"" + w.str() + "\"");
}
std::string Artificial(const std::string& corners) {
  return "<MSlice Type=\"artificial\">" + corners + "</MSlice>";
}

// The skin of the tests, one volume per part, on the mass fixture's
// manikin with a mass correction of factor 1.
class SkinVolumeTest : public mass_testing::MassFixture {
 protected:
  static constexpr double kDensity = 1.05;

  SkinVolumeTest() {
    std::mt19937 random(29);
    rings_ = {
        {"Trunk", Segment(Point3d(2, 1, 5), 40, Ellipse(3, 12.5, 12.5), Ellipse(3, 12.5, 12.5))},
        {"BEC", Segment(Point3d(-3, 0, 2), 25, Ellipse(8, 30, 30), Ellipse(8, 30, 30))},
        {"LShank", Segment(Point3d(0, 2, -20), 35, Ellipse(64, 9, 9), Ellipse(64, 9, 9))},
        {"RShank", Segment(Point3d(0, 0, -20), 30, Ellipse(16, 10, 10), Ellipse(16, 6, 6))},
        {"RThigh", Segment(Point3d(1, 0, -20), 45, Ellipse(12, 14, 9), Ellipse(12, 14, 9))},
        {"LThigh", RandomRings(3, 10, random)},
    };
    skin_ = skin_testing::ReadSkin(*manikin_, korvel_test::RingSkinXml(rings_));
    std::string volumes;
    for (const auto& part : rings_) {
      volumes += VolumeXml(part.first, part.first, kDensity,
                           KeepSegments(part.first, static_cast<int>(part.second.size())));
    }
    data_.write("ManMassDefinition.def",
                mass_testing::DefinitionXml(volumes + mass_testing::CorrectionXml(0, 0, 0, 1)));
    container_ = &makeContainer();
  }

  const SlicedSkinBodyPartVolume& volume(const std::string& name) const {
    for (const BodyPartVolume* v : container_->getVolumes()) {
      if (v->getName() == name) return dynamic_cast<const SlicedSkinBodyPartVolume&>(*v);
    }
    throw std::runtime_error("no volume " + name);
  }

  // A volume read from `xml` for `manikin` (the fixture's by default).
  std::unique_ptr<SlicedSkinBodyPartVolume> read(const std::string& xml,
                                                 BasicManikin* manikin = nullptr) {
    korvel_test::XmlDocument doc(xml);
    BodyPartVolume::StartManikinScope start(manikin ? *manikin : *manikin_);
    NSModelFoundation::Storable* object =
        NSModelFoundation::SaveRestoreRegistry::getInstance().create("SlicedSkinBodyPartVolume",
                                                                     doc.root(), "");
    return std::unique_ptr<SlicedSkinBodyPartVolume>(
        dynamic_cast<SlicedSkinBodyPartVolume*>(object));
  }

  Point3d world(const std::string& point) const {
    return skin_->findSkinPoint(point)->getWorldCoordinates();
  }
  std::vector<Point3d> ringWorld(const std::string& slice) const {
    std::vector<Point3d> points;
    for (const SkinSlicePoint* p : skin_->findSlice(slice)->getPoints()) {
      points.push_back(p->getWorldCoordinates());
    }
    return points;
  }
  Point3d centreWorld(const std::string& slice) const {
    return skin_->findSlice(slice)->getCenter().getWorldCoordinates();
  }

  korvel_test::RingParts rings_;
  SlicedSkin* skin_ = nullptr;
  COGContainer* container_ = nullptr;
};

void ExpectNear(const Point3d& a, const Point3d& b, double tol) {
  EXPECT_NEAR(a.x(), b.x(), tol);
  EXPECT_NEAR(a.y(), b.y(), tol);
  EXPECT_NEAR(a.z(), b.z(), tol);
}

// Unweighted: the polygonal solid the rings span.  Weighted mass: the round
// solid of the circles (ellipses) the polygons are inscribed in, since
// mass = ρ · w(n) · V / 10^6 with w(n) = (2π/n) / sin(2π/n).
TEST_F(SkinVolumeTest, PrismsFrustumAndEllipticCylinderMatchTheClosedForms) {
  struct Case {
    const char* part;
    int n;
    double polygon_volume;  // (n/2)·sin(2π/n)·h · (r² | (r1² + r1·r2 + r2²)/3 | a·b)
    double round_volume;    // π·h · (r² | (r1² + r1·r2 + r2²)/3 | a·b)
    bool centroid_midway;
  };
  auto polygon = [](int n) { return 0.5 * n * std::sin(2 * kPi / n); };
  const std::vector<Case> cases = {
      {"Trunk", 3, polygon(3) * 12.5 * 12.5 * 40, kPi * 12.5 * 12.5 * 40, true},
      {"BEC", 8, polygon(8) * 30 * 30 * 25, kPi * 30 * 30 * 25, true},
      {"LShank", 64, polygon(64) * 9 * 9 * 35, kPi * 9 * 9 * 35, true},
      {"RShank", 16, polygon(16) * 30 * (100 + 60 + 36) / 3.0, kPi * 30 * (100 + 60 + 36) / 3.0,
       false},
      {"RThigh", 12, polygon(12) * 14 * 9 * 45, kPi * 14 * 9 * 45, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    const SlicedSkinBodyPartVolume& v = volume(c.part);
    ASSERT_EQ(v.getSimplices().size(), 3u * c.n);
    for (const ISimplex3* simplex : v.getSimplices()) {
      EXPECT_NEAR(v.getSimplexWeight(simplex), CircleOverPolygon(c.n), 1e-14);
      EXPECT_NE(dynamic_cast<const Simplex3*>(simplex), nullptr);
    }
    EXPECT_NEAR(v.getVolume(), c.polygon_volume, 1e-12 * c.polygon_volume);
    EXPECT_NEAR(v.getMass(), kDensity * c.round_volume / 1e6,
                1e-12 * kDensity * c.round_volume / 1e6);
    // The centre of gravity's mass is the volume's (rigid rings: the
    // measure posture changes nothing).
    const double cog_mass =
        manikin_->findRef<CenterOfGravity>(std::string(c.part) + "-COG").getMass();
    EXPECT_NEAR(cog_mass, v.getMass(), 1e-12 * v.getMass());
    if (c.centroid_midway) {
      const std::string slice = std::string(c.part) + "_";
      ExpectNear(v.getCenterOfGravity(),
                 (centreWorld(slice + "1") + centreWorld(slice + "2")) * 0.5, 1e-9);
    }
  }
}

TEST_F(SkinVolumeTest, RandomTiltedRingsFillTheirClosedMeshExactly) {
  std::mt19937 random(7);
  for (int posture = 0; posture < 3; ++posture) {
    SCOPED_TRACE(posture);
    if (posture > 0) skin_testing::RandomPosture(*manikin_, random);
    double mesh = 0;
    for (int j = 1; j < 3; ++j) {
      const std::string a = "LThigh_" + std::to_string(j), b = "LThigh_" + std::to_string(j + 1);
      const double segment =
          korvel_test::RingMeshVolume(ringWorld(a), centreWorld(a), ringWorld(b), centreWorld(b));
      EXPECT_GT(segment, 0);  // outward orientation, as the rings run
      mesh += segment;
    }
    const SlicedSkinBodyPartVolume& v = volume("LThigh");
    EXPECT_NEAR(v.getVolume(), mesh, 1e-12 * mesh);
    EXPECT_NEAR(v.getMass(), kDensity * CircleOverPolygon(10) * mesh / 1e6,
                1e-12 * kDensity * CircleOverPolygon(10) * mesh / 1e6);
  }
}

TEST_F(SkinVolumeTest, RigidSegmentKeepsItsVolumeAndItsCentreMovesWithThePart) {
  const SlicedSkinBodyPartVolume& v = volume("Trunk");
  const SimpleBodyPart& trunk = manikin_->findRef<SimpleBodyPart>("Trunk");
  const double volume_before = v.getVolume();
  const Point3d world_before = v.getCenterOfGravity();
  const Point3d local_before = trunk.getCoordSys().inverse() * world_before;
  manikin_->findRef<DegreeOfFreedom>("LWS-y").setCurrentValue(0.8);
  manikin_->findRef<DegreeOfFreedom>("LWS-x").setCurrentValue(-0.5);
  manikin_->findRef<DegreeOfFreedom>("GHZ-z").setCurrentValue(1.3);
  EXPECT_NEAR(v.getVolume(), volume_before, 1e-12 * volume_before);
  const Point3d world_after = v.getCenterOfGravity();
  EXPECT_GT(dist(world_after, world_before), 10);
  ExpectNear(trunk.getCoordSys().inverse() * world_after, local_before, 1e-9);
}

TEST_F(SkinVolumeTest, InterpolatedCornersAndTheCenterRule) {
  const double prism = 0.5 * 8 * std::sin(2 * kPi / 8) * 30 * 30 * 25;  // BEC_1 to BEC_2
  // Corner k of an artificial ring at weight w between BEC_1 and BEC_2,
  // and its centre between opposite points (BEC_1_1, BEC_2_5), which lies
  // in that ring's plane, on the axis for w = 0.5 and off it otherwise.
  auto between = [](double w) {
    std::string corners = Interpolate("SliceCenter", "BEC_1_1", "BEC_2_5", w);
    for (int k = 1; k <= 8; ++k) {
      corners +=
          Interpolate("SliceVertex", "BEC_1_" + std::to_string(k), "BEC_2_" + std::to_string(k), w);
    }
    return Artificial(corners);
  };
  const std::string keep1 = "<MSlice Type=\"keep\" Name=\"BEC_1\"/>";
  const std::string keep2 = "<MSlice Type=\"keep\" Name=\"BEC_2\"/>";
  // The weight is the share of the first point: the ring at w lies
  // (1 − w)·h from BEC_1.
  for (double w : {0.5, 0.25}) {
    SCOPED_TRACE(w);
    auto first = read(VolumeXml("Near", "BEC", kDensity,
                                "<MVolumeSegment>" + keep1 + between(w) + "</MVolumeSegment>"));
    auto second = read(VolumeXml("Far", "BEC", kDensity,
                                 "<MVolumeSegment>" + between(w) + keep2 + "</MVolumeSegment>"));
    EXPECT_NEAR(first->getVolume(), (1 - w) * prism, 1e-12 * prism);
    EXPECT_NEAR(second->getVolume(), w * prism, 1e-12 * prism);
    EXPECT_NEAR(first->getMass(), kDensity * CircleOverPolygon(8) * (1 - w) * prism / 1e6,
                1e-12 * kDensity * prism / 1e6);
    for (const ISimplex3* simplex : first->getSimplices()) {
      EXPECT_NE(dynamic_cast<const InterpolatedSimplex3*>(simplex), nullptr);
    }
  }
  // An artificial copy of BEC_2 whose centre is named with or without
  // "Center": the text after its first occurrence names the slice.
  for (const char* centre : {"BEC_2", "CenterBEC_2", "SliceCenterBEC_2"}) {
    SCOPED_TRACE(centre);
    std::string corners = Keep("SliceCenter", centre);
    for (int k = 1; k <= 8; ++k) corners += Keep("SliceVertex", "BEC_2_" + std::to_string(k));
    auto copy =
        read(VolumeXml("Copy", "BEC", kDensity,
                       "<MVolumeSegment>" + keep1 + Artificial(corners) + "</MVolumeSegment>"));
    EXPECT_EQ(copy->getVolume(), volume("BEC").getVolume());
    EXPECT_EQ(copy->getMass(), volume("BEC").getMass());
  }
}

// A volume that adds a tetrahedron of its own, without a weight.
class UnweightedVolume : public SlicedSkinBodyPartVolume {
 public:
  UnweightedVolume(SimpleBodyPart& part, NSModelFoundation::BodyPoint* p)
      : SlicedSkinBodyPartVolume(part, "Unweighted") {
    addSimplex(new Simplex3(p, p, p, p));
  }
};

TEST_F(SkinVolumeTest, Errors) {
  using Error = std::pair<long, std::string>;
  auto error = [](const std::function<void()>& f) -> Error {
    try {
      f();
    } catch (const MassCalculationException& e) {
      return {e.getErrorNum() - 140000, e.getAddInfo()};
    }
    return {0, ""};
  };
  const std::string keep1 = "<MSlice Type=\"keep\" Name=\"BEC_1\"/>";
  auto ring = [](const std::string& centre, int n) {
    std::string corners = centre;
    for (int k = 1; k <= n; ++k) corners += Keep("SliceVertex", "BEC_2_" + std::to_string(k));
    return Artificial(corners);
  };
  auto segment = [](const std::string& slices) {
    return "<MVolumeSegment>" + slices + "</MVolumeSegment>";
  };
  struct Row {
    const char* what;
    std::string segments;
    Error expected;
  };
  const std::string info = "BodyPartVolume: V";
  const std::vector<Row> rows = {
      {"one slice", segment(keep1), {21, info}},
      {"three slices", segment(keep1 + keep1 + keep1), {21, info}},
      {"second segment bad", KeepSegment("BEC_1", "BEC_2") + segment(""), {21, info}},
      {"3 against 8 corners", KeepSegment("BEC_1", "Trunk_1"), {20, info}},
      {"2 corners each",
       segment(ring(Keep("SliceCenter", "BEC_2"), 2) + ring(Keep("SliceCenter", "BEC_1"), 2)),
       {20, info}},
      {"no corners",
       segment(ring(Keep("SliceCenter", "BEC_2"), 0) + ring(Keep("SliceCenter", "BEC_1"), 0)),
       {20, info}},
      {"no such slice", KeepSegment("BEC_1", "BEC_9"), {12, "BEC_9"}},
      {"no such centre slice",
       segment(keep1 + ring(Keep("SliceCenter", "CenterNoSlice"), 8)),
       {12, "NoSlice"}},
      {"only the first Center goes",
       segment(keep1 + ring(Keep("SliceCenter", "CenterCenterBEC_2"), 8)),
       {12, "CenterBEC_2"}},
      {"no such vertex",
       segment(keep1 + Artificial(Keep("SliceCenter", "BEC_2") + Keep("SliceVertex", "BEC_2_9"))),
       {16, "BEC_2_9"}},
      {"centre from no such point",
       segment(keep1 + ring(Interpolate("SliceCenter", "BEC_2_1", "Nowhere", 0.5), 8)),
       {16, "Nowhere"}},
      {"a centre is no skin point",
       segment(keep1 + ring(Interpolate("SliceCenter", "BEC_2_Centre", "BEC_2_5", 0.5), 8)),
       {16, "BEC_2_Centre"}},
      {"slice type", segment(keep1 + "<MSlice Type=\"Keep\" Name=\"BEC_2\"/>"), {22, "Keep"}},
      {"centre type",
       segment(keep1 + ring(Corner("SliceCenter", "Type=\"kept\" Vertex=\"BEC_2\""), 8)),
       {23, "kept"}},
      {"vertex type",
       segment(keep1 +
               Artificial(Keep("SliceCenter", "BEC_2") + Corner("SliceVertex", "Type=\"\""))),
       {23, ""}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(error([&] { read(VolumeXml("V", "BEC", 1, row.segments)); }), row.expected);
  }

  // A manikin without a sliced skin.
  std::unique_ptr<BasicManikin> bare = skin_testing::MakeManikin("Bare");
  EXPECT_EQ(
      error([&] { read(VolumeXml("V", "BEC", 1, KeepSegment("BEC_1", "BEC_2")), bare.get()); }),
      Error(28, ""));
  // Restoring in place; a tetrahedron without weight.
  auto v = read(VolumeXml("V", "BEC", 1, KeepSegment("BEC_1", "BEC_2")));
  korvel_test::XmlDocument doc("<MSlicedSkinBodyPartVolume/>");
  EXPECT_EQ(error([&] { v->restore(doc.root()); }), Error(2, ""));
  UnweightedVolume unweighted(manikin_->findRef<SimpleBodyPart>("BEC"),
                              skin_->findSkinPoint("BEC_1_1"));
  EXPECT_EQ(error([&] { unweighted.getMass(); }), Error(26, ""));
  // The empty volume of a body part has no tetrahedra.
  SlicedSkinBodyPartVolume empty(manikin_->findRef<SimpleBodyPart>("BEC"), "Empty");
  EXPECT_TRUE(empty.getSimplices().empty());
  EXPECT_EQ(empty.getParent().getName(), "BEC");
}

TEST_F(SkinVolumeTest, SavingWritesNothing) {
  korvel_test::XmlDocument doc("<root/>");
  NSModelFoundation::OModelNode out(doc.element());
  for (const BodyPartVolume* v : container_->getVolumes()) {
    EXPECT_EQ(v->getClassNameForObject(), "SlicedSkinBodyPartVolume");
    v->save(out, NSModelFoundation::OModelNode::Plain, true);
    v->save(out, NSModelFoundation::OModelNode::Member, false);
  }
  EXPECT_EQ(skin_testing::Dump(doc.element()), "<root></root>");
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSSkin
}  // namespace NSCommonCode
