// The triangles of a surface, a face or every surface and face of a group,
// in one list and at a chosen quality.
#include <cstring>
#include <vector>

#include "base/memory.h"
#include "geom/geofacet.h"
#include "geom/kgs.h"

namespace {

constexpr const char* kModule = "extendedGeoFacet";

// The group's members of the type at every depth.
std::vector<unsigned long> MembersOfType(unsigned long group, long type) {
  tIDList ids{0, nullptr};
  std::vector<unsigned long> out;
  if (KGS_GetObjListOfGroup(group, KGS_SELECT_TYPE, KGS_MATCH_EQUAL, type, KGS_MATCH_EQUAL, -1,
                            KGS_MEMBERS_ALL_LEVELS, &ids) == 0)
    for (int i = 0; i < ids.count; ++i) out.push_back(ids.ids[i]);
  MemFreeF2(&ids.ids, kModule, __LINE__);
  return out;
}

std::vector<unsigned long> Targets(unsigned long id) {
  long type = 0, layer = 0;
  if (KGS_GetTypeAndLayer(id, &type, &layer) != 0) return {};
  if (type == GT_BSPLINE_SURFACE || type == GT_FACE) return {id};
  if (type != GT_GROUP) return {};
  std::vector<unsigned long> all = MembersOfType(id, GT_BSPLINE_SURFACE);
  for (unsigned long f : MembersOfType(id, GT_FACE)) all.push_back(f);
  return all;
}

}  // namespace

extern "C" long ExtGeoFacet_GetTriangles(unsigned long id, long quality, tGeoTriangleList* list) {
  if (list == nullptr) return 0;
  list->numOfTriangles = 0;
  list->triangles = nullptr;
  long saved = 0;
  GeoFacet_GetTriangulationQuality(&saved);
  if (quality >= 0) GeoFacet_SetTriangulationQuality(quality);
  GeoFacet_Init();
  std::vector<tGeoTriangleList*> kept;
  long total = 0;
  for (unsigned long target : Targets(id)) {
    tGeoTriangleList* one = nullptr;
    if (GeoFacet_GetTriangles(target, &one) == 0 && one != nullptr) {
      kept.push_back(one);
      total += one->numOfTriangles;
    } else {
      GeoFacet_DeleteTriangleList(&one);
    }
  }
  if (quality >= 0) GeoFacet_SetTriangulationQuality(saved);
  GeoFacet_End();
  tGeoTriangle* all =
      total > 0 ? static_cast<tGeoTriangle*>(MemAlloc0F2(
                      static_cast<std::size_t>(total) * sizeof(tGeoTriangle), kModule, __LINE__))
                : nullptr;
  if (all != nullptr) {
    long at = 0;
    for (tGeoTriangleList* one : kept) {
      if (one->numOfTriangles > 0)
        std::memcpy(all + at, one->triangles,
                    static_cast<std::size_t>(one->numOfTriangles) * sizeof(tGeoTriangle));
      at += one->numOfTriangles;
      // The vertices now belong to the caller's list.
      MemFreeF2(&one->triangles, kModule, __LINE__);
      MemFreeF2(&one, kModule, __LINE__);
    }
    list->numOfTriangles = static_cast<int>(total);
    list->triangles = all;
  } else {
    // Nothing to hand over (or no memory for it): the kept lists go whole.
    for (tGeoTriangleList* one : kept) GeoFacet_DeleteTriangleList(&one);
  }
  return 0;
}
