// The skins and body-part volumes of the installation's standard bodies
// (runtime/model_definition/{G}.def, runtime/data/mass/{G}MassDefinition.def),
// checked against figures computed here: the closed ring meshes the volumes
// must fill, the ANSUR II weight regression and de Leva's segment masses.
#include <gtest/gtest.h>
#include "korvel_source_dir.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ngkernel/common_code/anthropometry/body_measure_admin.h"
#include "ngkernel/common_code/anthropometry/korvel_body_measure_admin.h"
#include "ngkernel/common_code/anthropometry/seat_definition.h"
#include "ngkernel/common_code/collision/collision_detect_approximation.h"
#include "ngkernel/common_code/collision/collision_test.h"
#include "ngkernel/common_code/collision/korvel_cd_approx_factory.h"
#include "ngkernel/common_code/mass/center_of_gravity.h"
#include "ngkernel/common_code/mass/cog_container.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/skin/skin_slice.h"
#include "ngkernel/common_code/skin/skin_slice_point.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/common_code/skin/sliced_skin_body_part_volume.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/inner_model/joint.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/ring_skin.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using NSCommonCode::COGContainer;
using NSCommonCode::NSSkin::SkinSlice;
using NSCommonCode::NSSkin::SlicedSkin;
using NSCommonCode::NSSkin::SlicedSkinBodyPartVolume;
using NSKorvel::KorvelManikin;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::Joint;

const std::string kRuntime = std::string(KORVEL_SOURCE_DIR) + "/runtime/";
constexpr double kDeg = 3.14159265358979323846 / 180;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

using korvel_test::RingDef;
using korvel_test::VolumeDef;

std::map<std::string, double> ReadCsvRow(const std::string& path, const std::string& gender,
                                         const std::string& key_column,
                                         const std::string& value_column) {
  std::map<std::string, double> out;
  std::istringstream in(ReadFile(path));
  std::string line;
  std::getline(in, line);
  std::vector<std::string> header;
  {
    std::stringstream h(line);
    std::string cell;
    while (std::getline(h, cell, ',')) header.push_back(cell);
  }
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream row(line);
    std::string cell;
    while (std::getline(row, cell, ',')) cells.push_back(cell);
    std::map<std::string, std::string> named;
    for (std::size_t i = 0; i < header.size() && i < cells.size(); ++i) named[header[i]] = cells[i];
    if (named["gender"] != gender) continue;
    out[key_column.empty() ? value_column : named[key_column]] = std::stod(named[value_column]);
  }
  return out;
}

template <class T>
T* Attached(BasicManikin& manikin) {
  for (auto* object : manikin.getAttachedObjects()) {
    if (auto* found = dynamic_cast<T*>(object)) return found;
  }
  return nullptr;
}

void SetDof(BasicManikin& manikin, const std::string& joint_name, const std::string& dof,
            double degrees) {
  Joint* joint = manikin.getInnerModel().find<Joint>(joint_name);
  ASSERT_NE(joint, nullptr) << joint_name;
  for (int i = 0; i < joint->getNumDOFs(); ++i) {
    if (joint->getDOFName(i) == dof) {
      joint->setCurrentValue(i, degrees * kDeg);
      return;
    }
  }
  FAIL() << "no DOF " << dof;
}

// Hips and knees at 90° of flexion, elbows at 90° of flexion: the sitting
// posture of the check.
void Sit(BasicManikin& manikin) {
  for (const char* s : {"R", "L"}) {
    SetDof(manikin, std::string("GHU") + s, std::string("GHU") + s + "-z", 90);
    SetDof(manikin, std::string("GKN") + s, std::string("GKN") + s + "-y", 90);
    SetDof(manikin, std::string("GEL") + s, std::string("GEL") + s + "-y", -90);
  }
}

class StandardSkinTest : public ::testing::TestWithParam<std::string> {
 protected:
  StandardSkinTest() : manikin_(std::make_unique<KorvelManikin>("M", GetParam())) {
    // The mass needs the body measures; the administration is made on demand.
    skin_ = Attached<SlicedSkin>(*manikin_);
    cog_ = Attached<COGContainer>(*manikin_);
  }

  Point3d World(const std::string& point) const {
    auto* p = skin_->findSkinPoint(point);
    if (!p) throw std::runtime_error("no skin point " + point);
    return p->getWorldCoordinates();
  }

  // The ring of a segment end in world coordinates: points and centre.
  std::pair<std::vector<Point3d>, Point3d> Ring(const RingDef& ring) const {
    std::vector<Point3d> points;
    if (!ring.slice.empty()) {
      SkinSlice* slice = skin_->findSlice(ring.slice);
      if (!slice) throw std::runtime_error("no slice " + ring.slice);
      for (auto* p : slice->getPoints()) points.push_back(p->getWorldCoordinates());
      return {points, slice->getCenter().getWorldCoordinates()};
    }
    Point3d centre;
    for (std::size_t k = 0; k < ring.corners.size(); ++k) {
      const auto& [a, b, w] = ring.corners[k];
      const Point3d p = World(a) * w + (World(b) * (1 - w));
      if (k == 0) {
        centre = p;
      } else {
        points.push_back(p);
      }
    }
    return {points, centre};
  }

  // Every volume equals the signed volume of the closed ring meshes of its
  // segments, each of which is positive: no tetrahedron is turned inside
  // out (an inverted one would add its absolute volume).
  void ExpectVolumesFillTheirRings(const std::string& posture) {
    const auto defs =
        korvel_test::ReadVolumeDefs(kRuntime + "data/mass/" + GetParam() + "MassDefinition.def");
    ASSERT_EQ(defs.size(), cog_->getVolumes().size());
    for (std::size_t v = 0; v < defs.size(); ++v) {
      double mesh = 0;
      for (const auto& segment : defs[v].segments) {
        const auto a = Ring(segment.first);
        const auto b = Ring(segment.second);
        const double part = korvel_test::RingMeshVolume(a.first, a.second, b.first, b.second);
        EXPECT_GT(part, 0) << posture << " " << defs[v].name << " " << segment.first.slice << "-"
                           << segment.second.slice;
        mesh += part;
      }
      const double kernel = cog_->getVolumes()[v]->getVolume();
      EXPECT_NEAR(kernel, mesh, 1e-9 * mesh) << posture << " " << defs[v].name;
    }
  }

  korvel_test::KernelInstallation installation_;
  std::unique_ptr<KorvelManikin> manikin_;
  SlicedSkin* skin_ = nullptr;
  COGContainer* cog_ = nullptr;
};

TEST_P(StandardSkinTest, VolumesFillTheirRingsStandingAndSitting) {
  ASSERT_NE(skin_, nullptr);
  ASSERT_NE(cog_, nullptr);
  ExpectVolumesFillTheirRings("standing");
  Sit(*manikin_);
  ExpectVolumesFillTheirRings("sitting");
}

// Adjusted to the first and the last row of its typology table (the
// smallest and the largest body; for the Child the youngest and the oldest)
// the body still fills its rings: the adjustment scales no ring so far that
// a volume turns inside out, standing or sitting.
TEST_P(StandardSkinTest, VolumesFillTheirRingsAtTheExtremeRows) {
  const std::map<std::string, std::string> tables = {{"Man", "Man18-70.typology"},
                                                     {"Woman", "Woman18-70.typology"},
                                                     {"Child", "Child0-12.typology"}};
  const std::string table = tables.at(GetParam());
  const auto codes = korvel_test::TypologyCodes(table);
  ASSERT_GE(codes.size(), 2u);
  NSKorvel::SeatDefinition::resetSeatDefinitions();
  for (const std::string& code : {codes.front(), codes.back()}) {
    SCOPED_TRACE(code);
    manikin_ = std::make_unique<KorvelManikin>("M", GetParam());
    skin_ = Attached<SlicedSkin>(*manikin_);
    cog_ = Attached<COGContainer>(*manikin_);
    manikin_->getBMAdmin().adjustManikin(korvel_test::TypologyRow(table, code));
    ExpectVolumesFillTheirRings("standing");
    Sit(*manikin_);
    ExpectVolumesFillTheirRings("sitting");
  }
  NSKorvel::SeatDefinition::resetSeatDefinitions();
}

TEST_P(StandardSkinTest, NamedSkinPointsLieWhereTheirUsersLookForThem) {
  ASSERT_NE(skin_, nullptr);
  const auto joint = [&](const std::string& name) {
    return manikin_->getInnerModel().find<Joint>(name)->getWorldCoordinates();
  };
  for (const char* s : {"R", "L"}) {
    const std::string side(s);
    // Heel and ball of the foot on the sole, the heel behind the ankle, the
    // ball under the ball joint.
    for (const std::string& point :
         {"FU" + side + "_3_5", "FU" + side + "_3_6", "FB" + side + "_0_5"}) {
      EXPECT_NEAR(World(point).z(), 0, 2e-3) << point;  // the files' 0.001 mm
    }
    EXPECT_LT(World("FU" + side + "_3_6").x(), joint("GSP" + side).x() - 20);
    EXPECT_NEAR(World("FB" + side + "_0_5").x(), joint("GFB" + side).x(), 15);
    // The grasping point on the palmar side of the ring finger: nearer the
    // body's midline than the finger's axis while the palm faces the thigh.
    const Point3d grasp = World("RG1" + side + "_0_6");
    const Point3d axis = skin_->findSlice("RG1" + side + "_0")->getCenter().getWorldCoordinates();
    EXPECT_LT(std::abs(grasp.y()), std::abs(axis.y()) - 1) << side;
  }
}

// The mass at the base body (typology row "322") against the ANSUR II
// regression weight, and the segment masses against de Leva 1996, Table 4.
TEST_P(StandardSkinTest, MassAndSegmentFractions) {
  if (GetParam() == "Child") GTEST_SKIP() << "the child's mass is checked against CDC 2000";
  const std::string sources = kRuntime + "data/sources/";
  const auto dims =
      ReadCsvRow(sources + "ansur2_base_bodies.csv", GetParam(), "dimension", "value_mm");
  const auto reg =
      ReadCsvRow(sources + "ansur2_weight_regression.csv", GetParam(), "", "constant_kg");
  const auto kph_c =
      ReadCsvRow(sources + "ansur2_weight_regression.csv", GetParam(), "", "kph_kg_per_1000mm");
  const auto tu_c =
      ReadCsvRow(sources + "ansur2_weight_regression.csv", GetParam(), "", "tu_kg_per_1000mm");
  const auto stl_c =
      ReadCsvRow(sources + "ansur2_weight_regression.csv", GetParam(), "", "stl_over_kph_kg");
  const double kph = dims.at("stature"), tu = dims.at("waistcircumference"),
               stl = dims.at("sittingheight");
  const double expected = reg.at("constant_kg") + kph_c.at("kph_kg_per_1000mm") * kph / 1000 +
                          tu_c.at("tu_kg_per_1000mm") * tu / 1000 +
                          stl_c.at("stl_over_kph_kg") * stl / kph;
  // The skin's own mass: the volumes' weighted tetrahedra at their densities
  // (a mass correction of factor 1).
  const auto raw_mass = [](const NSCommonCode::BodyPartVolume& volume) {
    const auto& sliced = dynamic_cast<const SlicedSkinBodyPartVolume&>(volume);
    double sum = 0;
    for (const auto* simplex : sliced.getSimplices()) {
      sum += sliced.getSimplexWeight(simplex) * simplex->getVolume();
    }
    return volume.getDensity() * sum / 1e6;
  };
  double mass = 0;
  for (const auto* volume : cog_->getVolumes()) mass += raw_mass(*volume);
  std::printf("%s: skin mass %.2f kg, regression weight %.2f kg (%+.1f %%)\n", GetParam().c_str(),
              mass, expected, 100 * (mass / expected - 1));
  EXPECT_NEAR(mass, expected, 0.10 * expected);

  // Kernel parts grouped into de Leva's segments (head with the neck, the
  // hand with its fingers, the foot with the toes).  Each thigh's volume
  // holds its half of the pelvis below the iliac spines, where de Leva's
  // thigh (Zatsiorsky's segmentation) begins.
  const auto segment = [](const std::string& part) -> std::string {
    if (part == "KO" || part == "UHW" || part == "OHW") return "head";
    const std::string code = part.substr(0, 2);
    if (part == "BEC" || part == "ULW" || part == "OLW" || part == "UBW" || part == "OBW")
      return "trunk";
    if (code == "OS") return "thigh";
    if (code == "OA") return "upper arm";
    if (code == "UA") return "forearm";
    if (code == "US") return "shank";
    if (code == "FU" || code == "FB") return "foot";
    return "hand";
  };
  // de Leva 1996, Table 4: per cent of body mass (male, female), one side,
  // and the share each segment must keep to (relative, male, female): 10 %
  // but for three that the survey's measures cannot bring there (see the
  // sources README, Stage 5): the Man's head and neck (a head of de Leva's
  // sample's absolute mass on a heavier body), the forearms (the only
  // forearm circumference is the flexed maximum, held from the elbow) and
  // the Woman's feet (no instep measure).
  struct Reference {
    double male, female, tolerance[2];
  };
  const int g = GetParam() == "Man" ? 0 : 1;
  const std::map<std::string, Reference> de_leva = {
      {"head", {6.94, 6.68, {0.16, 0.10}}},      {"trunk", {43.46, 42.57, {0.10, 0.10}}},
      {"upper arm", {2.71, 2.55, {0.10, 0.10}}}, {"forearm", {1.62, 1.38, {0.13, 0.12}}},
      {"hand", {0.61, 0.56, {0.10, 0.10}}},      {"thigh", {14.16, 14.78, {0.10, 0.10}}},
      {"shank", {4.33, 4.81, {0.10, 0.10}}},     {"foot", {1.37, 1.29, {0.10, 0.11}}}};
  std::map<std::string, double> masses;
  double total = 0;
  for (const auto* volume : cog_->getVolumes()) {
    masses[segment(volume->getParent().getName())] += raw_mass(*volume);
    total += raw_mass(*volume);
  }
  for (const auto& [name, ref] : de_leva) {
    const double reference = g == 0 ? ref.male : ref.female;
    const bool single = name == "head" || name == "trunk";
    const double share = 100 * masses[name] / total / (single ? 1 : 2);
    std::printf("%s %-10s %6.2f %% (de Leva %5.2f %%, %+.1f %%)\n", GetParam().c_str(),
                name.c_str(), share, reference, 100 * (share / reference - 1));
    EXPECT_NEAR(share, reference, ref.tolerance[g] * reference) << name;
  }
}

// The rings laid out at a measured level carry its measured circumference:
// the ball of the foot's (a half-ellipse over the flat sole) and the head's
// at the tragion (a superellipse of head length and breadth).  The 16-point
// rings are inscribed polygons, about 1 % shorter than their curves.
TEST_P(StandardSkinTest, MeasuredRingsHaveTheirCircumference) {
  if (GetParam() == "Child") GTEST_SKIP() << "the child's rings are an adult's scaled down";
  const auto dims = ReadCsvRow(kRuntime + "data/sources/ansur2_base_bodies.csv", GetParam(),
                               "dimension", "value_mm");
  const auto perimeter = [&](const std::string& name) {
    SkinSlice* slice = skin_->findSlice(name);
    if (!slice) throw std::runtime_error("no slice " + name);
    std::vector<Point3d> points;
    for (auto* p : slice->getPoints()) points.push_back(p->getWorldCoordinates());
    double sum = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
      sum += dist(points[i], points[(i + 1) % points.size()]);
    }
    return sum;
  };
  const struct {
    const char* slice;
    const char* dimension;
  } cases[] = {{"FBR_0", "balloffootcircumference"},
               {"FBL_0", "balloffootcircumference"},
               {"FUR_0", "balloffootcircumference"},
               {"KO_0", "headcircumference"}};
  for (const auto& c : cases) {
    const double measured = dims.at(c.dimension);
    const double ring = perimeter(c.slice);
    EXPECT_LT(ring, measured) << c.slice;
    EXPECT_GT(ring, 0.98 * measured) << c.slice;
  }
}

// The height of the whole-body centre of gravity of the volumes in the
// standing posture against de Leva's (1996, Table 4: mass fractions and centre positions
// between the segment end points) on the same joint centres and landmarks.
TEST_P(StandardSkinTest, WholeBodyCentreMatchesDeLeva) {
  if (GetParam() == "Child") GTEST_SKIP() << "de Leva's tables are of adults";
  const int g = GetParam() == "Man" ? 0 : 1;
  const auto at = [&](const std::string& name) { return manikin_->getWorldCoordinates(name); };
  const auto mid = [](const Point3d& a, const Point3d& b) { return a * 0.5 + (b * 0.5); };
  struct Segment {
    Point3d proximal, distal;
    double fraction[2], centre[2];
  };
  std::vector<Segment> segments = {
      {at("Vertex"), at("Cervicale"), {6.94, 6.68}, {0.5002, 0.4841}},
      {at("Cervicale"), mid(at("GHUR"), at("GHUL")), {43.46, 42.57}, {0.5138, 0.4964}}};
  for (const std::string s : {"R", "L"}) {
    segments.push_back({at("GS" + s), at("GEL" + s), {2.71, 2.55}, {0.5772, 0.5754}});
    segments.push_back({at("GEL" + s), at("GHA" + s), {1.62, 1.38}, {0.4574, 0.4559}});
    segments.push_back({at("GHA" + s), at("GM1" + s), {0.61, 0.56}, {0.7900, 0.7474}});
    segments.push_back({at("GHU" + s), at("GKN" + s), {14.16, 14.78}, {0.4095, 0.3612}});
    segments.push_back({at("GKN" + s), at("LateralMalleolus" + s), {4.33, 4.81}, {0.4395, 0.4352}});
    segments.push_back({at("Pternion" + s), at("Acropodion" + s), {1.37, 1.29}, {0.4415, 0.4014}});
  }
  Point3d reference;
  double fractions = 0;
  for (const Segment& seg : segments) {
    const Point3d c = seg.proximal + (seg.distal - seg.proximal) * seg.centre[g];
    reference = reference + (c - Point3d()) * seg.fraction[g];
    fractions += seg.fraction[g];
  }
  reference = Point3d() + (reference - Point3d()) * (1 / fractions);
  Point3d centre;
  double mass = 0;
  for (const auto* volume : cog_->getVolumes()) {
    // Every tetrahedron of a volume carries the same weight.
    const auto& sliced = dynamic_cast<const SlicedSkinBodyPartVolume&>(*volume);
    const double m = volume->getDensity() * volume->getVolume() *
                     sliced.getSimplexWeight(sliced.getSimplices().front());
    centre = centre + (volume->getCenterOfGravity() - Point3d()) * m;
    mass += m;
  }
  centre = Point3d() + (centre - Point3d()) * (1 / mass);
  const double stature = at("Vertex").z();
  std::printf("%s: centre of gravity (%.1f, %.1f, %.1f), de Leva (%.1f, %.1f, %.1f) mm\n",
              GetParam().c_str(), centre.x(), centre.y(), centre.z(), reference.x(), reference.y(),
              reference.z());
  // The height: de Leva's trunk axis runs from the cervicale landmark behind
  // the neck, which sets his centre back by the neck's radius times the
  // trunk's share; the skin's trunk is centred on the spine.
  EXPECT_NEAR(centre.z(), reference.z(), 0.015 * stature);
  EXPECT_NEAR(centre.y(), reference.y(), 1e-6 * stature);
}

// The definition's collision approximations: hands, fingers and head have
// their one written approximation from the first slice's centre to the
// last's, as wide as the rings along the part's local y and z; the other
// skinned parts keep the automatic ones (the feet and toes, which lie along
// local y, get none).
TEST_P(StandardSkinTest, CollisionApproximationsOfHandsFingersAndHead) {
  NSKorvel::KorvelCDApproxFactory factory;
  std::vector<std::unique_ptr<NSCommonCode::CollisionDetectApproximation>> owned;
  for (auto* a : factory.createApproximations(*manikin_, true)) owned.emplace_back(a);
  std::map<std::string, std::vector<const NSCommonCode::CollisionDetectApproximation*>> by_part;
  for (const auto& a : owned) by_part[a->getParent()->getName()].push_back(a.get());
  for (const SkinSlice* slice : skin_->getSlices()) {
    const std::string part = slice->getBodyPart()->getName();
    const bool written = part == "KO" || part.substr(0, 2) == "HA" || part[1] == 'G';
    const bool foot = part.substr(0, 2) == "FU" || part.substr(0, 2) == "FB";
    if (written) {
      ASSERT_EQ(by_part[part].size(), 1u) << part;
      EXPECT_EQ(by_part[part].front()->getName(), part);
    } else if (!foot) {
      EXPECT_FALSE(by_part[part].empty()) << part;
    }
    if (!written || slice->getName() != part + "_0") continue;
    // Half the extent of the first ring along the part's local y and z.
    const Matrix3x4 frame = slice->getBodyPart()->getCoordSys();
    for (int axis : {1, 2}) {
      double lo = 1e300, hi = -1e300;
      for (const auto* p : slice->getPoints()) {
        const double c = (p->getWorldCoordinates() -
                          Point3d(frame.getCol(3).x(), frame.getCol(3).y(), frame.getCol(3).z())) *
                         frame.getCol(axis);
        lo = std::min(lo, c);
        hi = std::max(hi, c);
      }
      EXPECT_NEAR(by_part[part].front()->getStartRadius(axis), (hi - lo) / 2, 1e-6) << part;
    }
  }
}

// Through the kernel's mirror rules: every skin point but those on the
// sagittal plane has a partner at its mirror image, and every scale degree
// of freedom has a partner.
TEST_P(StandardSkinTest, MirrorPartnersAreMirrorImages) {
  using NSModelFoundation::BodyPoint;
  using NSModelFoundation::DegreeOfFreedom;
  const auto* points = manikin_->findSymmetryInfo<BodyPoint>("Skin.BEC_0_1");
  const auto* dofs = manikin_->findSymmetryInfo<DegreeOfFreedom>("Skin.BEC_0-posX");
  ASSERT_NE(points, nullptr);
  ASSERT_NE(dofs, nullptr);
  for (const SkinSlice* slice : skin_->getSlices()) {
    const std::string part = slice->getBodyPart()->getName();
    const bool midline = part.back() != 'R' && part.back() != 'L';
    const int n = slice->getNumOfSkinPoints();
    for (const auto* p : slice->getPoints()) {
      const std::string name = p->getName();
      const int index = std::stoi(name.substr(name.rfind('_') + 1));
      const BodyPoint* mirror = points->findSymmetricItem(static_cast<const BodyPoint&>(*p));
      if (midline && (index == 1 || index == n / 2 + 1)) {
        EXPECT_EQ(mirror, nullptr) << name;
        continue;
      }
      ASSERT_NE(mirror, nullptr) << name;
      const Point3d a = p->getWorldCoordinates(), b = mirror->getWorldCoordinates();
      EXPECT_NEAR(a.x(), b.x(), 2e-3) << name;
      EXPECT_NEAR(a.y(), -b.y(), 2e-3) << name;
      EXPECT_NEAR(a.z(), b.z(), 2e-3) << name;
    }
    for (int i = 0; i < 6; ++i) {
      EXPECT_NE(dofs->findSymmetricItem(slice->getDOF(i)), nullptr) << slice->getDOFName(i);
    }
  }
}

// The approximations the posture prediction makes (the manikin's own
// factory, unmerged), standing.
std::vector<std::unique_ptr<NSCommonCode::CollisionDetectApproximation>> MakeApproximations(
    const BasicManikin& manikin) {
  const auto* attr = dynamic_cast<const NSCommonCode::CDApproxFactoryAttr*>(
      manikin.getAttrList().findAttribute(NSModelFoundation::kAttrCDApproxFactory));
  std::vector<std::unique_ptr<NSCommonCode::CollisionDetectApproximation>> owned;
  if (!attr) return owned;
  for (auto* a : attr->get()->createApproximations(manikin, true)) owned.emplace_back(a);
  return owned;
}

// Every approximation made between two slices ("<start>-<end>") joins
// neighbouring rings: consecutive rings of one part, or the last ring of a
// part and the first of its successor where the skin continues across the
// joint.  The limbs' local x points up the standing body; an approximation
// "from the predecessor's last slice to the part's first" by local x would
// run from the top of the pelvis to the knee, or from the hip to the ankle.
TEST_P(StandardSkinTest, CollisionApproximationsJoinNeighbouringRings) {
  const auto owned = MakeApproximations(*manikin_);
  ASSERT_FALSE(owned.empty());
  std::map<std::string, int> rings;  // part -> number of slices
  for (const SkinSlice* slice : skin_->getSlices()) ++rings[slice->getBodyPart()->getName()];
  const auto index = [](const std::string& slice) {
    return std::stoi(slice.substr(slice.rfind('_') + 1));
  };
  int between_slices = 0;
  for (const auto& a : owned) {
    const std::string name = a->getName();
    const auto dash = name.find('-');
    if (dash == std::string::npos) continue;  // a written one (hands, fingers, head)
    const SkinSlice* start = skin_->findSlice(name.substr(0, dash));
    const SkinSlice* end = skin_->findSlice(name.substr(dash + 1));
    ASSERT_TRUE(start && end) << name;
    ++between_slices;
    const auto* from = start->getBodyPart();
    const auto* to = end->getBodyPart();
    EXPECT_EQ(a->getParent(), from) << name;
    if (from == to) {
      EXPECT_EQ(std::abs(index(start->getName()) - index(end->getName())), 1) << name;
    } else {
      EXPECT_EQ(to->getPredecessor(), from) << name;
      EXPECT_EQ(index(start->getName()), rings[from->getName()] - 1) << name;
      EXPECT_EQ(index(end->getName()), 0) << name;
    }
  }
  EXPECT_GT(between_slices, 40);
}

// A pair of body parts whose approximations penetrate standing, with the
// depth of its deepest pair of approximations (mm).
struct Penetration {
  const NSModelFoundation::AbstractBodyPart* a;
  const NSModelFoundation::AbstractBodyPart* b;
  double depth;
  std::string deepest;  // "<approximation> / <approximation>"
};

// The pairs the collision test finds standing (it ignores a part's
// neighbours in the chain and in its compound).  Parts that only touch (side
// by side fingers, each a quarter of the hand breadth) may overlap by the
// rounding of the definition files, which store millimetres to three
// decimals: such pairs are left out.
std::vector<Penetration> StandingPenetrations(const BasicManikin& manikin) {
  constexpr double kStoredRounding = 0.01;  // mm
  using NSCommonCode::CollisionTest;
  const auto owned = MakeApproximations(manikin);
  CollisionTest::ApproxList all;
  for (const auto& a : owned) all.push_back(a.get());
  CollisionTest test;
  test.addCollisionObjects(all, true, true);
  CollisionTest::BodyPairs pairs;
  CollisionTest::ObjectPairs objects;
  test.collides(pairs, objects);
  std::vector<Penetration> found;
  for (const auto& [a, b] : pairs) {
    Penetration p{a, b, 0.0, ""};
    for (const auto* x : all) {
      if (x->getParent() != a) continue;
      for (const auto* y : all) {
        if (y->getParent() != b) continue;
        CollisionTest two;
        two.addCollisionObjects({x, y}, true, true);
        const double d = two.getPenetration();
        if (d > p.depth) {
          p.depth = d;
          p.deepest = x->getName() + " / " + y->getName();
        }
      }
    }
    if (p.depth > kStoredRounding) found.push_back(p);
  }
  return found;
}

// The part lies in one of the hand compounds (palm, fingers, thumb).
bool InHand(const NSModelFoundation::AbstractBodyPart* part) {
  for (const auto* p = part; p; p = p->getParent()) {
    if (p->getName() == "C_LHAND" || p->getName() == "C_RHAND") return true;
  }
  return false;
}

// In the standing measuring posture no two approximations penetrate where
// the collision test does not ignore the pair: the arms hang clear of trunk
// and thighs, the thighs keep off each other, the fingers hang side by side
// on their rays across the hand breadth and the thumbs are turned out of
// the palm.  Each penetrating pair is reported with its depth.
TEST_P(StandardSkinTest, NoSelfCollisionStanding) {
  NSCommonCode::BodyMeasureAdmin::applyMeasurePosture("standing", *manikin_);
  for (const Penetration& p : StandingPenetrations(*manikin_)) {
    ADD_FAILURE() << GetParam() << ": " << p.a->getName() << " - " << p.b->getName() << " by "
                  << p.depth << " mm (" << p.deepest << ")";
  }
  // The thumbs at the zero of their joints lie in the palm, against the
  // index finger: the check sees them.
  for (const char* side : {"R", "L"}) {
    SetDof(*manikin_, std::string("GD1") + side, std::string("GD1") + side + "-z", 0);
  }
  int thumb_pairs = 0;
  for (const Penetration& p : StandingPenetrations(*manikin_)) {
    if (InHand(p.a) && InHand(p.b)) ++thumb_pairs;
  }
  EXPECT_GE(thumb_pairs, 2);
}

INSTANTIATE_TEST_SUITE_P(Bodies, StandardSkinTest, ::testing::Values("Man", "Woman", "Child"));

}  // namespace KORVEL_UNITY_ID
