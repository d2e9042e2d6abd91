// Seat belts routed over a manikin.
#include <vector>

#include "base/memory.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_belt.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_seat_belt.h"

using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::ISeatBelt;

namespace {

const char* const kModule = "KvsSeatBelt";

Point3d toPoint(const t3DPoint& p) { return Point3d(p.x, p.y, p.z); }
t3DPoint toRecord(const Point3d& p) { return t3DPoint{p.x(), p.y(), p.z()}; }

// Frees the kernel calculator on every path.
struct BeltGuard {
  ISeatBelt& belt;
  ~BeltGuard() { belt.destroy(); }
};

}  // namespace

KvsSeatBelt& KvsSeatBelt::getInstance() {
  static KvsSeatBelt instance;
  return instance;
}

void KvsSeatBelt::initSeatBelt(tSeatbelt& belt) const {
  belt.state = ST_NONE;
  belt.count = 0;
  belt.points = nullptr;
  belt.firstContact = t3DPoint{0, 0, 0};
  belt.lastContact = t3DPoint{0, 0, 0};
  belt.length = 0.0;
}

void KvsSeatBelt::calcSeatBelt(ISeatBelt& calculator, tSeatbelt& belt) const {
  std::vector<Point3d> points;
  std::vector<Point3d> contacts;
  double length = 0.0;
  calculator.calcSeatBelt(points, length, contacts);
  if (points.empty()) return;
  auto* array =
      static_cast<t3DPoint*>(MemAllocF2(points.size() * sizeof(t3DPoint), __FILE__, __LINE__));
  if (array == nullptr) KVS_RAISE(kModule, InterfaceException::OUT_OF_MEM);
  for (std::size_t i = 0; i < points.size(); ++i) array[i] = toRecord(points[i]);
  belt.count = static_cast<long>(points.size());
  belt.points = array;
  belt.length = length;
  if (contacts.size() == 2) {
    belt.firstContact = toRecord(contacts[0]);
    belt.lastContact = toRecord(contacts[1]);
    belt.state = contacts[0] == contacts[1] ? ST_IDENTICAL : ST_DIFFERENT;
  }
}

extern "C" long KVS_CalcBeltRoutingForMan(long manikinId, const t3DPoint* first,
                                          const t3DPoint* second, tSeatbelt* belt) {
  return kvsFrame("KVS_CalcBeltRoutingForMan", [&] {
    kvsCheckPointers(first, second, belt);
    const KvsSeatBelt& seat_belt = KvsSeatBelt::getInstance();
    seat_belt.initSeatBelt(*belt);
    KvsInterf& registry = KvsInterf::getInstance();
    registry.checkInitFlag(true);
    const auto manikin = registry.getKvsManikin(manikinId).getManikin();
    ISeatBelt calculator = ISeatBelt::createSeatBelt(toPoint(*first), toPoint(*second), manikin);
    const BeltGuard guard{calculator};
    // Filled into a record of our own, so that a failure leaves the
    // caller's record empty.
    tSeatbelt result;
    seat_belt.initSeatBelt(result);
    seat_belt.calcSeatBelt(calculator, result);
    *belt = result;
  });
}
