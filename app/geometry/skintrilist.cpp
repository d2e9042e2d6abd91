// Skin triangle lists as environment geometry; data-set loading support.
#include "app/geometry/skintrilist.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/geometry/deletegeo.h"
#include "app/geometry/geoundo.h"
#include "app/geometry/kvlayer.h"

#include "app/toolkit/kvgeoutil.h"
#include "base/korvelpartnames.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsmanikin.h"
#include "miscgeom/proptools.h"
#include "ngkernel/flat_interface/kvs_func_manikin.h"

namespace {

int (*g_deleteActiveManikin)() = nullptr;

long gKdfLoaded = 0;

constexpr int kCancelled = 118;

// The triangles of one body part and material index, in input order.
using Pieces = std::map<long, std::map<long, std::vector<const tSkinTriangle*>>>;

// One piece as a triangle mesh record: vertices numbered as first met
// (by identity of the reference), normals reversed.
bool BuildRecord(const std::vector<const tSkinTriangle*>& triangles, kvs_geometry_object* out) {
  std::map<const tShadingPointWithNormale*, int> index;
  std::vector<const tShadingPointWithNormale*> order;
  for (const tSkinTriangle* t : triangles)
    for (const tShadingPointWithNormale* v : t->vertices)
      if (index.emplace(v, static_cast<int>(order.size())).second) order.push_back(v);
  out->type = GT_TRIANGLE_LIST;
  tTriangleListData& d = out->data.triangleList;
  d = tTriangleListData{};
  const std::size_t nt = triangles.size(), nv = order.size();
  if (nt == 0 || nv == 0) return false;
  d.listOfTriangles =
      static_cast<t3DTriangle*>(MemAlloc0F2(nt * sizeof(t3DTriangle), __FILE__, __LINE__));
  d.listOfPoints = static_cast<t3DPoint*>(MemAlloc0F2(nv * sizeof(t3DPoint), __FILE__, __LINE__));
  d.listOfNormals =
      static_cast<t3DVector*>(MemAlloc0F2(nv * sizeof(t3DVector), __FILE__, __LINE__));
  if (!d.listOfTriangles || !d.listOfPoints || !d.listOfNormals) return false;
  d.numOfTriangles = static_cast<int>(nt);
  d.numOfPoints = d.numOfNormals = static_cast<int>(nv);
  for (std::size_t i = 0; i < nv; ++i) {
    d.listOfPoints[i] = t3DPoint{order[i]->x, order[i]->y, order[i]->z};
    d.listOfNormals[i] = t3DVector{-order[i]->nx, -order[i]->ny, -order[i]->nz};
  }
  for (std::size_t t = 0; t < nt; ++t)
    for (int c = 0; c < 3; ++c) {
      const int i = index[triangles[t]->vertices[c]];
      d.listOfTriangles[t].vertices[c] = &d.listOfPoints[i];
      d.listOfTriangles[t].normals[c] = &d.listOfNormals[i];
    }
  return true;
}

std::string Prefix(long manikin) {
  std::string prefix = "KORVEL";
  tListObject all{};
  if (KVS_GetAllManikins(&all.manikins) == 0)
    for (int k = 0; k < all.manikins.count; ++k)
      if (all.manikins.ids[k] == manikin && all.manikins.names && all.manikins.names[k])
        prefix = all.manikins.names[k];
  DestroyListObjectCont(&all, LT_MANIKINS);
  return prefix;
}

}  // namespace

extern "C" {

long KV_CreateGeoTriangleList(long manikin, const tTriangleList* list, const tNameList* filter,
                              unsigned long group, long layer, int display, int undo) {
  Pieces pieces;
  std::vector<long> wanted;
  if (filter)
    for (int k = 0; k < filter->count; ++k)
      if (filter->names && filter->names[k])
        wanted.push_back(getIDByGenericPartName(filter->names[k]));
  for (long k = 0; list && list->triangles && k < list->numOfTriangles; ++k) {
    const tSkinTriangle& t = list->triangles[k];
    if (!t.vertices[0] || !t.vertices[1] || !t.vertices[2]) continue;
    if (filter) {
      bool taken = false;
      for (long id : wanted) taken = taken || (id >= 0 && id == t.partId);
      if (!taken) continue;
    }
    pieces[t.partId][t.materialIndex].push_back(&t);
  }
  const std::string prefix = Prefix(manikin);
  int graph = 0;
  if (const int rc = KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), &graph)) return rc;
  KDS_Manikin display_ = KV_DisplayManikinRecord(graph);
  for (const auto& part : pieces) {
    const char* partName = getGenericPartNameByID(static_cast<int>(part.first));
    for (const auto& colour : part.second) {
      ScopedGeoObject record;
      if (!BuildRecord(colour.second, &record.r)) continue;
      char name[320];
      std::snprintf(name, sizeof name, "%s%ld_%s_%d", prefix.c_str(), manikin,
                    partName ? partName : "", static_cast<int>(colour.first));
      long changed = 0;
      unsigned long local = 0, global = 0;
      char* unique = nullptr;
      if (KGS_Create(GT_TRIANGLE_LIST, layer, name, &changed, &local, &global, &unique) != 0) {
        StrFreeF2(&unique, __FILE__, __LINE__);
        continue;
      }
      StrFreeF2(&unique, __FILE__, __LINE__);
      if (KGS_SetData(global, &record.r) != 0) continue;
      const ColorMaterial* material = nullptr;
      int isDefault = 0;
      if (display_ &&
          KDS_Manikin_GetIndexColorMaterial(display_, static_cast<int>(colour.first), &material,
                                            &isDefault) == 0 &&
          material)
        KGS_SetColorMaterial(GT_TRIANGLE_LIST, global, material);
      if (display) {
        long ids[1] = {static_cast<long>(global)};
        const tGeoIDList none{0, nullptr, nullptr, nullptr};
        const tIDList one{1, ids};
        KV_AddObjectsToEnvironment(&none, &one);
      }
      if (group) KGS_InsertGeoObjectIntoGroup(global, group, 1);
      if (undo) KV_GeoUndoAddObjectByGlobInd(global);
    }
  }
  return 0;
}

int KV_ListInvalidSkinPoints(const tInvalidSkinPoints* list) {
  DM_ID table = KV_FindObject("W_KV_InvalidSkinPoints.TF_InvalidSkinPoints");
  if (!table) return 0;
  BdmSetInteger(table, DMA_rowcount, 0, 2);
  BdmSetStringIdx(table, DMA_content, 2, 1, "");
  BdmSetStringIdx(table, DMA_content, 2, 2, "");
  if (!list || list->count <= 0) return 0;
  BdmSetInteger(table, DMA_rowcount, 0, list->count + 1);
  for (int i = 0; i < list->count; ++i) {
    const DM_UInt row = static_cast<DM_UInt>(i + 2);
    BdmSetStringIdx(table, DMA_content, row, 1,
                    list->first && list->first[i] ? list->first[i] : "");
    BdmSetStringIdx(table, DMA_content, row, 2,
                    list->second && list->second[i] ? list->second[i] : "");
  }
  return 0;
}

int KV_ShowInvalidSkinPoints(void) {
  if (DM_ID window = KV_FindObject("W_KV_InvalidSkinPoints"))
    BdmSetBoolean(window, DMA_visible, 0, 1);
  return 0;
}

int KV_SetKDFManikinCurrentlyLoaded(long value) {
  gKdfLoaded = value;
  return 0;
}

int KV_GetKDFManikinCurrentlyLoaded(long* value) {
  if (value) *value = gKdfLoaded;
  return 0;
}

long KV_HandleOldGeometry(void) {
  int envGraph = 0, empty = 1;
  if (KV_GraphAdminGetEnvironmentGraphID(1, &envGraph) != 0 ||
      KV_GraphAdminEnvIsEmpty(envGraph, &empty) != 0 || empty)
    return 0;
  unsigned pressed = 0;
  KV_ExtMessage("W_KV_Main", KV_SEV_QUERY, "TX_Replace", "TX_Merge", "TX_Cancel", nullptr, nullptr,
                nullptr, 6, 1, &pressed, nullptr, MSG_PAR_END);
  if (pressed == 1) {
    KV_ClearLayerNames();
    PM_ManagerClear();
    return KV_ClearEnvironment(envGraph);
  }
  if (pressed == 3) return kCancelled;
  return 0;
}

long KV_LoadKDFFileWithGfx(void) {
  long active = 0;
  if (KVS_GetActiveManikin(&active) == 0 && active > 0) {
    if (const int rc = g_deleteActiveManikin ? g_deleteActiveManikin() : 1) return rc;
  }
  return 1;
}

}  // extern "C"

void KV_SkinTriListSetDeleteActiveManikin(int (*deleteActive)()) {
  g_deleteActiveManikin = deleteActive;
}
