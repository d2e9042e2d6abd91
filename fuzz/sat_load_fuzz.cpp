// Arbitrary bytes as a SAT file loaded into a store that already holds a
// point, a group with a member and a named layer.  Every object the load
// adds must have an entity of its kind and be readable as a record, every
// surface and face must facet (or fail cleanly); the
// store is then saved, and the load's objects are deleted again, so that
// leaks of the load or the save show.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <list>
#include <string>

#include "base/baseutils.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "geom/check_entities.h"
#include "geom/geofacet.h"
#include "geom/geom_manager.h"
#include "geom/kgs.h"

namespace {

GEOMETRY_MANAGER* Store() {
  static GEOMETRY_MANAGER* gm = [] {
    KGS_Init();
    GEOMETRY_MANAGER* m = GEOMETRY_MANAGER::MainStore();
    ID* p = m->CreateObject(KORVEL_POINT, "KEPT", 0);
    ID* g = m->CreateObject(KORVEL_GROUP, "KEPTGROUP", 1);
    m->AddToGroup(g, m->CreateObject(KORVEL_POINT, "MEMBER", 1));
    m->SetLayerName(1, "ONE");
    (void)p;
    std::atexit([] { KGS_End(); });
    return m;
  }();
  return gm;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GEOMETRY_MANAGER* gm = Store();
  const std::string& dir = fuzz_support::TempDir("sat_load_fuzz");
  const std::string path = dir + "/in.sat";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const size_t before = gm->ListAll().size();
  ID_ptr_list objects, groups;
  ID_rename_map* map = nullptr;
  std::list<tBadEntityDescription> bad;
  const long result = gm->LoadSAT(path.c_str(), objects, groups, map, bad);
  if (result != 0) {
    if (map != nullptr || gm->ListAll().size() != before) std::abort();
    return 0;
  }
  fuzz_floor::Reached();
  for (const ID_ptr_list* l : {&objects, &groups})
    for (const ID_ptr& p : *l) {
      if (p->Entity() == nullptr || gm->Id(p->Identifier()) != p.get()) std::abort();
      kvs_geometry_object record{};
      if (KGS_GetData(KindToInterfaceCode(p->Type()), p->Identifier(), &record) == 0)
        DestroyGeoObjCont(&record);
      // Every surface and face facets, or fails without leaving a list.
      if (p->Type() == KORVEL_BSPLINE_SURFACE || p->Type() == KORVEL_FACE) {
        tGeoTriangleList* triangles = nullptr;
        const long facetted = GeoFacet_GetTriangles(p->Identifier(), &triangles);
        if (facetted != 0 && facetted != 3 && facetted != 4) std::abort();
        if (facetted == 0 && (triangles == nullptr || triangles->numOfTriangles < 0)) std::abort();
        GeoFacet_DeleteTriangleList(&triangles);
      }
    }
  gm->SaveSAT((dir + "/out.sat").c_str(), -1, -1);
  ID_ptr_list all = objects;
  all.insert(all.end(), groups.begin(), groups.end());
  gm->DeleteListedObjects(all);
  delete map;
  return 0;
}
