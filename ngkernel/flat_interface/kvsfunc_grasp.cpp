// Hand postures, closing the hand, and the semi-automatic grasp.
#include <map>
#include <memory>

#include "ngkernel/flat_interface/kvs_enum.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_grasp.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_perf.h"
#include "ngkernel/interface/analyses.h"

using NSKorvel::NSInterface::IHandPosture;
using NSKorvel::NSInterface::IJoint;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::ISemiAutoGrasp;
using NSKorvel::NSInterface::ITriangleMesh;
using NSKorvel::NSInterface::Manikin;

namespace {

// Hand postures are loaded or queried directly, a hand can be closed round a mesh in a single
// call, and a prepared grasp runs over several calls. For the last, KVS_AutoGraspInit builds the
// grasp and stores it in GraspTable, KVS_AutoGraspCalc may then use it repeatedly, and
// KVS_AutoGraspDeInit drops it. The table holds at most one grasp for a manikin identifier. A
// grasp refers to a kernel mesh made from the caller's triangles without owning it, so the mesh
// has to outlive the grasp throughout.
const char* const kModule = "kvsfunc";
#define RAISE(code) KVS_RAISE(kModule, InterfaceException::code)

// Values 0 to 2 pass unchanged and the rest become 3, so a result of 5 or -1 is reported as 3.
long graspResult(ISemiAutoGrasp::Result result) {
  const long value = static_cast<long>(result);
  return value >= 0 && value <= 2 ? value : 3;
}

// A kernel mesh of the caller's triangles, owned by the pointer.
std::unique_ptr<NSModelFoundation::TriangleMesh> meshOf(const tGeoTriangleList* object) {
  return std::unique_ptr<NSModelFoundation::TriangleMesh>(ITriangleMesh(object).getObject());
}

// The prepared grasps by manikin identifier, each with the mesh it refers
// to.  An entry ends with its manikin (before the manikin goes) and at
// KVS_End, so that no grasp outlives the manikin it moves.
class GraspTable {
 public:
  // The order of the members matters: they are destroyed in reverse, so the grasp goes before its
  // mesh even when an entry is dropped without remove.
  struct Entry {
    std::unique_ptr<NSModelFoundation::TriangleMesh> mesh;
    std::unique_ptr<ISemiAutoGrasp> grasp;
  };

  // The table and its cleanup hook come into being at the first call; before that there are no
  // entries to clean up.
  static GraspTable& instance() {
    static GraspTable table;
    return table;
  }
  // The pointer stays good while other entries come and go, but not after this one is removed.
  Entry* find(long id) {
    const auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : &it->second;
  }
  // An identifier already present would keep its old entry and the new one would be dropped;
  // KVS_AutoGraspInit rules that out beforehand.
  void add(long id, Entry entry) { entries_.emplace(id, std::move(entry)); }
  // The grasp first, then the mesh it refers to.
  void remove(long id) {
    const auto it = entries_.find(id);
    // An unknown identifier is no error, as the hook may name a manikin that has no prepared
    // grasp.
    if (it == entries_.end()) return;
    it->second.grasp.reset();
    entries_.erase(it);
  }
  void clear() {
    while (!entries_.empty()) remove(entries_.begin()->first);
  }

 private:
  GraspTable() {
    KvsInterf::getInstance().addCleanupHook([this](long id) {
      // Identifier 0 stands for all manikins here, any other value for a single one.
      if (id == 0) {
        clear();
      } else {
        remove(id);
      }
    });
  }
  std::map<long, Entry> entries_;
};

// Without a watch for this measurement, both helpers do nothing.
void startWatch(const char* name) {
  if (PerfMeasure* watch = kvsPerfMeasure(KVS_PERF_AUTOGRASP)) watch->start(name);
}
void stopWatch() {
  if (PerfMeasure* watch = kvsPerfMeasure(KVS_PERF_AUTOGRASP)) watch->end();
}

Manikin manikinOf(long id) {
  KvsInterf::getInstance().checkInitFlag(true);
  return KvsInterf::getInstance().getKvsManikin(id).getManikin();
}

}  // namespace

extern "C" long KVS_SetGraspingMode2(long manikinId, long hand, long grip) {
  return kvsFrame("KVS_SetGraspingMode2", [&] {
    Manikin manikin = manikinOf(manikinId);
    // A free grip leaves the hand as it is, and the hand argument is not even mapped.
    if (grip == GRIP_FREE) return;
    const KvsEnum& e = KvsEnum::getInstance();
    IHandPosture posture(e.mapHandType(hand), e.mapGraspType(grip));
    posture.load(manikin);
  });
}

extern "C" long KVS_GetGraspCenter(long manikinId, long hand, long grip, t3DPoint* center) {
  return kvsFrame("KVS_GetGraspCenter", [&] {
    kvsCheckPointers(center);
    Manikin manikin = manikinOf(manikinId);
    const KvsEnum& e = KvsEnum::getInstance();
    IHandPosture posture(e.mapHandType(hand), e.mapGraspType(grip));
    // The posture is only asked for its centre; it is not loaded into the manikin as in
    // KVS_SetGraspingMode2.
    const Point3d p = posture.getLocalGraspingCenter(manikin);
    center->x = p.x();
    center->y = p.y();
    center->z = p.z();
  });
}

// Grasp and mesh live only for this call and GraspTable is not involved, so a grasp prepared for
// the same manikin stays in place.
extern "C" long KVS_CloseHand(long manikinId, long hand, long grip, const tGeoTriangleList* object,
                              long* result) {
  return kvsFrame("KVS_CloseHand", [&] {
    kvsCheckPointers(object, result);
    Manikin manikin = manikinOf(manikinId);
    const KvsEnum& e = KvsEnum::getInstance();
    std::unique_ptr<NSModelFoundation::TriangleMesh> mesh = meshOf(object);
    const IHandPosture::HandType hand_type = e.mapHandType(hand);
    // The grasp goes before the mesh it refers to.
    ISemiAutoGrasp grasp(manikin, hand_type, ITriangleMesh(mesh.get(), false));
    *result = graspResult(grasp.closeHand(e.mapGraspType(grip)));
  });
}

extern "C" long KVS_AutoGraspInit(long manikinId, long hand, long jointId,
                                  const tGeoTriangleList* object) {
  return kvsFrame("KVS_AutoGraspInit", [&] {
    startWatch("KVS_AutoGraspInit");
    GraspTable& table = GraspTable::instance();
    // A second preparation is refused until the first is removed. This test precedes the others,
    // so its error wins when several apply.
    if (table.find(manikinId)) RAISE(GRASP_FAILED);
    kvsCheckPointers(object);
    KvsInterf::getInstance().checkInitFlag(true);
    KvsMan& record = KvsInterf::getInstance().getKvsManikin(manikinId);
    Manikin manikin = record.getManikin();
    const IJoint joint = KvsId::getJoint(record, jointId);
    // Filled completely before it enters the table, so a failure on the way leaves no half-made
    // entry behind.
    GraspTable::Entry entry;
    entry.mesh = meshOf(object);
    const IHandPosture::HandType hand_type = KvsEnum::getInstance().mapHandType(hand);
    entry.grasp = std::make_unique<ISemiAutoGrasp>(manikin, hand_type, joint,
                                                   ITriangleMesh(entry.mesh.get(), false));
    // Moving the entry moves only the pointers; the mesh stays at its address, so the grasp's
    // reference to it remains good.
    table.add(manikinId, std::move(entry));
    stopWatch();
  });
}

extern "C" long KVS_AutoGraspCalc(long manikinId, long grip, const t3DPoint* graspPoint,
                                  const t3DVector* axis1, const t3DVector* axis2,
                                  const t3DVector* axis3, long* result) {
  return kvsFrame("KVS_AutoGraspCalc", [&] {
    startWatch("KVS_AutoGraspCalc");
    GraspTable::Entry* entry = GraspTable::instance().find(manikinId);
    if (!entry) RAISE(GRASP_CLOSE_FAILED);
    kvsCheckPointers(graspPoint, result);
    KvsInterf::getInstance().checkInitFlag(true);
    Vector3d axes[3];
    // An axis left out stays null in its own place: with axis1 and axis3 given, wanted holds the
    // address of axes[0], null and the address of axes[2]. The pointers lead into the local array,
    // which lasts until grasp has returned.
    const Vector3d* wanted[3] = {nullptr, nullptr, nullptr};
    const t3DVector* given[3] = {axis1, axis2, axis3};
    for (int i = 0; i < 3; ++i) {
      if (!given[i]) continue;
      axes[i] = KvsEnum::mapVector(*given[i]);
      wanted[i] = &axes[i];
    }
    const IHandPosture::GraspType type = KvsEnum::getInstance().mapGraspType(grip);
    const Point3d point(graspPoint->x, graspPoint->y, graspPoint->z);
    *result = graspResult(entry->grasp->grasp(type, point, wanted[0], wanted[1], wanted[2]));
    stopWatch();
  });
}

extern "C" long KVS_AutoGraspDeInit(long manikinId) {
  return kvsFrame("KVS_AutoGraspDeInit", [&] {
    startWatch("KVS_AutoGraspDeInit");
    KvsInterf::getInstance().checkInitFlag(true);
    GraspTable& table = GraspTable::instance();
    // Removing a grasp that was never prepared, or removing it twice, is an error here, although
    // GraspTable::remove itself would accept it.
    if (!table.find(manikinId)) RAISE(GRASP_CLOSE_FAILED);
    table.remove(manikinId);
    stopWatch();
  });
}
