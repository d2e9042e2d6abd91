// Body-point coordinates through the flat interface beside the object
// interface.  The standard Man (made by KVS_CreateManikin: the shipped
// typology, medium classes, USA, 2012) with its skin points and joints
// active and six reference points (two rigid, two on the skin, two on body
// points); the posture is the neutral one.
//
//   kvs     KVS_GetBodyPointCoords once per identifier of the active body
//           points and reference points, as the display does when it
//           rebuilds the point markers: frame, registry lookup, identifier
//           check, coordinate evaluation;
//   direct  IBodyPoint::getWorldCoordinates on the same points.
// Reported: points per second (items_per_second); a point's time in
// microseconds is 1e6 over that rate.
// After a posture change the first evaluation of a point recomputes its
// coordinates: the "_moved" runs change one joint before each sweep.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_shared.h"
#include "ngkernel/interface/manikin.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

namespace {

using NSKorvel::NSInterface::BodyPart;
using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::IJoint;
using NSKorvel::NSInterface::Manikin;

struct Subject {
  korvel_test::StandardBodyInstallation installation{true};
  long id = 0;
  std::vector<long> ids;
  std::vector<IBodyPoint> points;
  IJoint joint{nullptr, false};

  Subject() {
    KVS_Init();
    korvel_test::CreateTypologyManikin("Bench", &id);
    KvsMan& kvs_man = KvsInterf::getInstance().getKvsManikin(id);
    Manikin man = kvs_man.getManikin();
    std::vector<IJoint> joints;
    man.getListOfJoints({}, joints);
    joint = joints[joints.size() / 2];
    const long element = KvsId::getId(joint.getSuccessorBodyPart());
    // Reference points of the three kinds.
    const Point3d at = joint.getWorldCoordinates();
    const char* names[] = {"R1", "R2", "S1", "S2"};
    for (int i = 0; i < 4; ++i) {
      t3DPoint p{at.x() + 10 * i, at.y(), at.z()};
      long ref = 0, state = 0;
      KVS_CreateRefPoint(id, FM_NO_FORCE, MPM_ELEMENT, element, &p, const_cast<char*>(names[i]),
                         i < 2, &ref, &state);
    }
    for (const char* on : {"PHPT", "GHZ"}) {
      long ref = 0, state = 0;
      KVS_CreateBPRefPoint(id, on, const_cast<char*>(on == std::string("PHPT") ? "B1" : "B2"), &ref,
                           &state);
    }
    // The skin points shown as markers, and the joints.
    kvs_activate_skin_points(kvs_man);
    for (IJoint& j : joints) j.setActivity(IBodyPoint::ACTIVE);
    tIDList list{};
    KVS_GetActiveBodyPoints(id, &list);
    ids.assign(list.ids, list.ids + list.count);
    tListObject object{};
    object.ids = list;
    DestroyListObjectCont(&object, LT_IDS);
    KVS_GetRefPoints(id, &list);
    ids.insert(ids.end(), list.ids, list.ids + list.count);
    object.ids = list;
    DestroyListObjectCont(&object, LT_IDS);
    for (long point : ids) points.push_back(KvsId::getBodyPoint(kvs_man, point));
  }
  ~Subject() { KVS_End(); }
  void Move(int round) { joint.setCurrentValue(0, round % 2 ? 0.01 : -0.01); }
};

Subject& The() {
  static Subject subject;
  return subject;
}

void Report(benchmark::State& state, std::size_t points) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points));
  state.counters["points"] = static_cast<double>(points);
}

void BM_Kvs(benchmark::State& state, bool moved) {
  Subject& s = The();
  int round = 0;
  for (auto _ : state) {
    if (moved) s.Move(++round);
    for (long point : s.ids) {
      t3DPoint p{};
      benchmark::DoNotOptimize(KVS_GetBodyPointCoords(s.id, point, &p));
      benchmark::DoNotOptimize(p);
    }
  }
  Report(state, s.ids.size());
}

void BM_Direct(benchmark::State& state, bool moved) {
  Subject& s = The();
  int round = 0;
  for (auto _ : state) {
    if (moved) s.Move(++round);
    for (IBodyPoint& point : s.points) benchmark::DoNotOptimize(point.getWorldCoordinates());
  }
  Report(state, s.points.size());
}

BENCHMARK_CAPTURE(BM_Kvs, still, false);
BENCHMARK_CAPTURE(BM_Direct, still, false);
BENCHMARK_CAPTURE(BM_Kvs, moved, true);
BENCHMARK_CAPTURE(BM_Direct, moved, true);

}  // namespace
