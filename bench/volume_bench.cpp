// Masses and centres of all sliced-skin body-part volumes after one joint
// change: what the balance restriction asks of the mass model when a
// posture changes.  The skin: six body parts of the fixture skeleton with
// 20 rings of 16 points each (the thigh rings turn with the hip's y angle,
// so the change deforms them); one volume per part of 19 segments, 5472
// tetrahedra in all.
//
//   VolumeMassesAndCentres: the hip angle changes, then every volume's mass
//   and centre of gravity (each tetrahedron reads its corners' world
//   positions, which the slices recompute after the change).
//   WholeBodyCentre: the hip angle changes, then "STE-COG" and its mass
//   (the part masses are cached; the centres follow their parts).
//
// Peers in the same run, over the same closed ring meshes:
//   DivergenceBare: the divergence-theorem volumes of every segment's mesh
//   from world positions stored in arrays (nothing recomputed: the lower
//   bound of the arithmetic).
//   DivergencePulled: the hip angle changes, then the positions are read
//   through the skin and the same volumes computed.
// Before timing, every volume's tetrahedra are checked to fill its meshes
// (relative 1e-9) in the benchmark posture.
//
//   StandardManMassesAndCentres: the standard Man of the shipped
//   installation; the right knee angle changes, then the mass and the
//   centre of gravity of every one of its body-part volumes; beside it
//   StandardManDivergenceBare, the divergence-theorem volumes of the same
//   closed meshes (its segments' rings) from stored positions.
//   StandardManConstructAndAdjust: KorvelManikin("M", "Man") and the
//   adjustment to typology row "322" (StandardManConstruct: the first
//   alone).
#include "korvel_source_dir.h"
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "ngkernel/common_code/anthropometry/body_measure_admin.h"
#include "ngkernel/common_code/anthropometry/korvel_body_measure_admin.h"
#include "ngkernel/common_code/mass/center_of_gravity.h"
#include "ngkernel/common_code/mass/cog_container.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/skin/skin_slice.h"
#include "ngkernel/common_code/skin/skin_slice_point.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/common_code/skin/sliced_skin_body_part_volume.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/manikin/posture.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/mass_test_doubles.h"
#include "testsupport/ring_skin.h"
#include "testsupport/standard_body_installation.h"
#include "testsupport/xml_document.h"

namespace {

using namespace NSModelFoundation;
using NSCommonCode::BodyPartVolume;
using NSCommonCode::CenterOfGravity;
using NSCommonCode::NSSkin::SlicedSkin;

constexpr int kStations = 20;
constexpr int kPoints = 16;
constexpr double kPi = 3.14159265358979323846;
const char* const kParts[] = {"BEC", "Trunk", "LThigh", "RThigh", "LShank", "RShank"};

// Rings along each part's x axis, tapering, slightly elliptic.
korvel_test::RingParts BenchRings() {
  korvel_test::RingParts parts;
  for (int p = 0; p < 6; ++p) {
    const std::string part = kParts[p];
    const double length = p < 2 ? 300 : 400, radius = p < 2 ? 140 : 60;
    std::vector<korvel_test::Ring> rings;
    for (int j = 0; j < kStations; ++j) {
      const double s = static_cast<double>(j) / (kStations - 1);
      korvel_test::Ring ring{Point3d(length * s, 0, 0), {}, ""};
      const double a = radius * (1 - 0.3 * s), b = 0.8 * a;
      for (int k = 0; k < kPoints; ++k) {
        const double t = 2 * kPi * k / kPoints;
        ring.points.emplace_back(0, a * std::cos(t), b * std::sin(t));
      }
      if (part == "LThigh" || part == "RThigh") {
        const std::string hip = part == "LThigh" ? "HipL" : "HipR";
        std::ostringstream weight;
        weight << 0.25 * s;
        ring.effects = korvel_test::fixture_skin_detail::record("Y", hip, hip + "-y",
                                                                "Weight=\"" + weight.str() + "\"");
      }
      rings.push_back(ring);
    }
    parts.emplace_back(part, rings);
  }
  return parts;
}

using bench_support::Measure;
using bench_support::ModelXml;

// One segment's rings as the divergence theorem reads them.
struct SegmentMesh {
  std::vector<const BodyPoint*> a, b;
  const BodyPoint* ca;
  const BodyPoint* cb;
  std::vector<Point3d> wa, wb;
  Point3d wca, wcb;
  void pull() {
    for (std::size_t k = 0; k < a.size(); ++k) {
      wa[k] = a[k]->getWorldCoordinates();
      wb[k] = b[k]->getWorldCoordinates();
    }
    wca = ca->getWorldCoordinates();
    wcb = cb->getWorldCoordinates();
  }
  double volume() const { return korvel_test::RingMeshVolume(wa, wca, wb, wcb); }
};

struct Bench {
  Bench() {
    manikin = manikin_testing::MakeManikin("Bench");
    {
      korvel_test::XmlDocument doc(korvel_test::RingSkinXml(BenchRings()));
      SaveRestoreRegistry::CreationGuard scope(manikin.get(), true);
      skin = dynamic_cast<SlicedSkin*>(
          SaveRestoreRegistry::getInstance().create("SlicedSkin", doc.root(), ""));
    }
    ModelFile(installation.file("MeasurePosture.pos"))
        .save(Posture(*manikin, false), ModelFile::Plain);
    ModelFile(installation.file("standing")).save(Posture(*manikin, false), ModelFile::Plain);
    installation.write("postures.master", "standing\n");
    const std::string measures = installation.write(
        "measures.def", ModelXml("<BBodyMeasureAdmin>" + Measure("KPH", "LAnkle", "Head") +
                                 Measure("STL", "LWS", "Head") + Measure("TU", "HipL", "HipR") +
                                 "</BBodyMeasureAdmin>"));
    manikin->getAttrList().addAttribute(
        new NSCommonCode::BMAdminAttr(
            kAttrBMAdmin, new NSCommonCode::BodyMeasureAdmin(*manikin, measures), false),
        true);
    std::string volumes;
    for (const char* part : kParts) {
      volumes += "<MSlicedSkinBodyPartVolume><BBodyPartVolume Name='" + std::string(part) +
                 "' BodyPart='" + part + "' Density='1.05'/>";
      for (int j = 1; j < kStations; ++j) {
        const std::string a = std::string(part) + "_" + std::to_string(j);
        const std::string b = std::string(part) + "_" + std::to_string(j + 1);
        volumes += "<MVolumeSegment><MSlice Type='keep' Name='" + a +
                   "'/><MSlice Type='keep' Name='" + b + "'/></MVolumeSegment>";
        SegmentMesh mesh;
        for (const auto* p : skin->findSlice(a)->getPoints()) mesh.a.push_back(p);
        for (const auto* p : skin->findSlice(b)->getPoints()) mesh.b.push_back(p);
        mesh.ca = &skin->findSlice(a)->getCenter();
        mesh.cb = &skin->findSlice(b)->getCenter();
        mesh.wa.resize(mesh.a.size());
        mesh.wb.resize(mesh.b.size());
        meshes[part].push_back(mesh);
      }
      volumes += "</MSlicedSkinBodyPartVolume>";
    }
    installation.write(
        "MassDefinition.def",
        ModelXml("<BCOGContainer::VolumeDefinition Name='Bench'>" + volumes +
                 "<MMassCorrection BodyHeightCoeff='0' WaistCircumferenceCoeff='0' "
                 "SH2BHRatioCoeff='0' ConstantCoeff='1'/></BCOGContainer::VolumeDefinition>"));
    container =
        new NSCommonCode::COGContainer(*manikin, {"MassDefinition.def"}, "MeasurePosture.pos");
    cog = &manikin->findRef<CenterOfGravity>("STE-COG");
    hip = &manikin->findRef<DegreeOfFreedom>("HipL-y");
    manikin->findRef<DegreeOfFreedom>("HipR-y").setCurrentValue(-0.4);
    manikin->findRef<DegreeOfFreedom>("KneeL-y").setCurrentValue(0.6);
    change();
    check();
  }

  void change() { hip->setCurrentValue((flip ^= 1) ? 0.3 : 0.31); }

  // Every volume's tetrahedra fill its meshes.
  void check() {
    std::size_t tetrahedra = 0;
    for (const BodyPartVolume* volume : container->getVolumes()) {
      const auto* v = dynamic_cast<const NSCommonCode::NSSkin::SlicedSkinBodyPartVolume*>(volume);
      tetrahedra += v->getSimplices().size();
      double mesh = 0;
      for (SegmentMesh& m : meshes.at(volume->getName())) {
        m.pull();
        mesh += m.volume();
      }
      const double error = std::fabs(volume->getVolume() - mesh) / mesh;
      if (!(error < 1e-9)) {
        std::fprintf(stderr, "%s: tetrahedra %.17g, mesh %.17g\n", volume->getName().c_str(),
                     volume->getVolume(), mesh);
        std::abort();
      }
    }
    if (tetrahedra != 6u * (kStations - 1) * 3 * kPoints) std::abort();
  }

  bench_support::PrivateInstallation installation;
  std::unique_ptr<BasicManikin> manikin;
  SlicedSkin* skin = nullptr;
  NSCommonCode::COGContainer* container = nullptr;
  CenterOfGravity* cog = nullptr;
  const DegreeOfFreedom* hip = nullptr;
  std::map<std::string, std::vector<SegmentMesh>> meshes;
  int flip = 0;
};

Bench& TheBench() {
  static Bench* bench = new Bench;  // lives for the whole run
  return *bench;
}

void BM_VolumeMassesAndCentres(benchmark::State& state) {
  Bench& b = TheBench();
  for (auto _ : state) {
    b.change();
    double sum = 0;
    for (const BodyPartVolume* volume : b.container->getVolumes()) {
      sum += volume->getMass() + volume->getCenterOfGravity().x();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["tetrahedra"] = 6 * (kStations - 1) * 3 * kPoints;
}
BENCHMARK(BM_VolumeMassesAndCentres)->Unit(benchmark::kMicrosecond);

void BM_VolumeMassesOnly(benchmark::State& state) {
  Bench& b = TheBench();
  for (auto _ : state) {
    b.change();
    double sum = 0;
    for (const BodyPartVolume* volume : b.container->getVolumes()) sum += volume->getMass();
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_VolumeMassesOnly)->Unit(benchmark::kMicrosecond);

void BM_JointChangeOnly(benchmark::State& state) {
  Bench& b = TheBench();
  for (auto _ : state) b.change();
}
BENCHMARK(BM_JointChangeOnly)->Unit(benchmark::kMicrosecond);

void BM_WholeBodyCentre(benchmark::State& state) {
  Bench& b = TheBench();
  for (auto _ : state) {
    b.change();
    const Point3d p = b.cog->getWorldCoordinates();
    benchmark::DoNotOptimize(p.x() + b.cog->getMass());
  }
}
BENCHMARK(BM_WholeBodyCentre)->Unit(benchmark::kMicrosecond);

void BM_DivergenceBare(benchmark::State& state) {
  Bench& b = TheBench();
  for (auto& part : b.meshes) {
    for (SegmentMesh& m : part.second) m.pull();
  }
  for (auto _ : state) {
    double sum = 0;
    for (const auto& part : b.meshes) {
      for (const SegmentMesh& m : part.second) sum += m.volume();
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_DivergenceBare)->Unit(benchmark::kMicrosecond);

void BM_DivergencePulled(benchmark::State& state) {
  Bench& b = TheBench();
  for (auto _ : state) {
    b.change();
    double sum = 0;
    for (auto& part : b.meshes) {
      for (SegmentMesh& m : part.second) {
        m.pull();
        sum += m.volume();
      }
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_DivergencePulled)->Unit(benchmark::kMicrosecond);

// The standard Man, built by gender from the repository's installation,
// with the rings of its mass definition's segments for the bare peer.
struct StandardMan {
  StandardMan() {
    UseRepository();
    manikin = std::make_unique<NSKorvel::KorvelManikin>("B", "Man");
    for (auto* object : manikin->getAttachedObjects()) {
      if (auto* c = dynamic_cast<NSCommonCode::COGContainer*>(object)) container = c;
      if (auto* s = dynamic_cast<SlicedSkin*>(object)) skin = s;
    }
    if (!container || !skin) std::abort();
    knee = &manikin->findRef<DegreeOfFreedom>("GKNR-y");
    change();
    // The peer's meshes: every segment's two rings, each corner a skin point
    // or an interpolation between two, pulled once.
    for (const auto& volume : korvel_test::ReadVolumeDefs(
             KORVEL_SOURCE_DIR "/runtime/data/mass/ManMassDefinition.def")) {
      for (const auto& segment : volume.segments) {
        const auto a = ring(segment.first), b = ring(segment.second);
        meshes.push_back({a.first, a.second, b.first, b.second});
      }
    }
    // Every volume's tetrahedra fill its meshes.
    double tetrahedra = 0, mesh = 0;
    for (const BodyPartVolume* volume : container->getVolumes()) tetrahedra += volume->getVolume();
    for (const Mesh& m : meshes) mesh += m.volume();
    if (!(std::fabs(tetrahedra - mesh) < 1e-9 * mesh)) std::abort();
  }
  static void UseRepository() {
    setenv("KORVEL_ROOT", KORVEL_SOURCE_DIR, 1);
    setenv("KORVELNG_INI_FILE", KORVEL_SOURCE_DIR "/runtime/korvelng.ini", 1);
    NSModelFoundation::PathMap::reset();
    // The fixture benchmark's measuring postures and seats are not the
    // installation's.
    korvel_test::StandardBodyInstallation::reset();
  }
  void change() { knee->setCurrentValue((flip ^= 1) ? 0.5 : 0.51); }

  Point3d world(const std::string& point) const {
    return manikin->findRef<BodyPoint>(point).getWorldCoordinates();
  }
  // A segment end's corners and centre in world coordinates.
  std::pair<std::vector<Point3d>, Point3d> ring(const korvel_test::RingDef& def) const {
    std::vector<Point3d> points;
    if (!def.slice.empty()) {
      const auto* slice = skin->findSlice(def.slice);
      for (const auto* p : slice->getPoints()) points.push_back(p->getWorldCoordinates());
      return {points, slice->getCenter().getWorldCoordinates()};
    }
    for (const auto& [a, b, w] : def.corners) {
      points.push_back(world(a) * w + (world(b) * (1 - w)));
    }
    const Point3d centre = points.front();
    points.erase(points.begin());
    return {points, centre};
  }

  struct Mesh {
    std::vector<Point3d> a;
    Point3d ca;
    std::vector<Point3d> b;
    Point3d cb;
    double volume() const { return korvel_test::RingMeshVolume(a, ca, b, cb); }
  };

  std::unique_ptr<NSKorvel::KorvelManikin> manikin;
  NSCommonCode::COGContainer* container = nullptr;
  SlicedSkin* skin = nullptr;
  const DegreeOfFreedom* knee = nullptr;
  std::vector<Mesh> meshes;
  int flip = 0;
};

StandardMan& TheMan() {
  static StandardMan* man = new StandardMan;  // lives for the whole run
  return *man;
}

// The right knee angle changes, then the mass and the centre of gravity of
// every one of the standard Man's body-part volumes (the balance
// restriction's path; the mass correction's factor stays cached, since the
// anthropometry does not change).
void BM_StandardManMassesAndCentres(benchmark::State& state) {
  StandardMan& man = TheMan();
  std::size_t tetrahedra = 0;
  for (const BodyPartVolume* volume : man.container->getVolumes()) {
    tetrahedra += dynamic_cast<const NSCommonCode::NSSkin::SlicedSkinBodyPartVolume*>(volume)
                      ->getSimplices()
                      .size();
  }
  for (auto _ : state) {
    man.change();
    double sum = 0;
    for (const BodyPartVolume* volume : man.container->getVolumes()) {
      sum += volume->getMass() + volume->getCenterOfGravity().x();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["volumes"] = static_cast<double>(man.container->getVolumes().size());
  state.counters["tetrahedra"] = static_cast<double>(tetrahedra);
}
BENCHMARK(BM_StandardManMassesAndCentres)->Unit(benchmark::kMicrosecond);

// Peer: the divergence-theorem volumes of the same closed ring meshes from
// world positions stored in arrays.
void BM_StandardManDivergenceBare(benchmark::State& state) {
  StandardMan& man = TheMan();
  for (auto _ : state) {
    double sum = 0;
    for (const StandardMan::Mesh& m : man.meshes) sum += m.volume();
    benchmark::DoNotOptimize(sum);
  }
  state.counters["segments"] = static_cast<double>(man.meshes.size());
}
BENCHMARK(BM_StandardManDivergenceBare)->Unit(benchmark::kMicrosecond);

// The standard Man built by gender and adjusted to the typology row "322"
// of USA 18-70 (the batch job's first steps), and the construction alone.
void BM_StandardManConstructAndAdjust(benchmark::State& state) {
  StandardMan::UseRepository();
  const auto row = korvel_test::TypologyRow("Man18-70.typology", "322");
  if (row.size() < 21) std::abort();
  for (auto _ : state) {
    NSKorvel::KorvelManikin manikin("M", "Man");
    manikin.getBMAdmin().adjustManikin(row);
    benchmark::DoNotOptimize(manikin.getInnerModel());
  }
}
BENCHMARK(BM_StandardManConstructAndAdjust)->Unit(benchmark::kMillisecond);

void BM_StandardManConstruct(benchmark::State& state) {
  StandardMan::UseRepository();
  for (auto _ : state) {
    NSKorvel::KorvelManikin manikin("M", "Man");
    benchmark::DoNotOptimize(manikin.getInnerModel());
  }
}
BENCHMARK(BM_StandardManConstruct)->Unit(benchmark::kMillisecond);

}  // namespace
