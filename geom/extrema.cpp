// Extreme points of store geometry: the faces of the members gathered in
// one body, searched by the modeller in the direction and against it.
#include "geom/extrema.h"

#include <vector>

#include "geom/kgs_frame.h"
#include "geom/mask_members.h"
#include "geom/modeller_util.h"
#include "platform/modeller/bodies.h"
#include "platform/modeller/fitting.h"
#include "platform/modeller/operations.h"

using kgs_frame::Guarded;
using kgs_frame::Store;

namespace {

// Points, polylines, polynomial curves, circles, polynomial surfaces,
// B-spline curves and surfaces, curves on surfaces, faces, line segments
// and triangle lists.
constexpr long kExtremaMask = 0x37dd;

long Extrema(unsigned long id, const double direction[3], double lowest[3], double highest[3]) {
  std::vector<unsigned long> members;
  if (kgs_members::OfMask(id, kExtremaMask, members) != 0 || members.empty()) return -1;
  BODY* collected = nullptr;
  {
    Store gm;
    for (unsigned long m : members) {
      BODY* body = makeBodyFromEntity(gm->GetEntity(m));
      if (body == nullptr) continue;
      FACE* face = firstFaceOfBody(body);
      if (face != nullptr) {
        ENTITY* copy = nullptr;
        if (api_copy_entity_contents(face, copy).ok()) {
          FACE* f = static_cast<FACE*>(copy);
          BODY* result = nullptr;
          if (api_mk_by_faces(collected, 1, &f, result).ok())
            collected = result;
          else
            api_del_entity(copy);
        }
      }
      api_del_entity(body);
    }
  }
  if (collected == nullptr) return -1;
  const SPAvector d(direction[0], direction[1], direction[2]);
  SPAposition high, low;
  long rc = 0;
  if (!api_entity_extrema(collected, d, high).ok()) {
    rc = -2;
  } else {
    highest[0] = high.x();
    highest[1] = high.y();
    highest[2] = high.z();
    if (!api_entity_extrema(collected, -d, low).ok()) rc = -2;
  }
  // The collecting body is the function's own.
  api_del_entity(collected);
  if (rc != 0) return rc;
  lowest[0] = low.x();
  lowest[1] = low.y();
  lowest[2] = low.z();
  return 0;
}

}  // namespace

extern "C" int KGSU_FindExtremaInDir(unsigned long id, const double direction[3], double lowest[3],
                                     double highest[3]) {
  if (direction == nullptr || lowest == nullptr || highest == nullptr) return -1;
  return static_cast<int>(
      Guarded(-2L, [&]() -> long { return Extrema(id, direction, lowest, highest); }));
}
