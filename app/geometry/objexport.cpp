// The OBJ export of the environment's layers.
#include "app/geometry/objexport.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/geometry/kvlayer.h"
#include "base/baseutils.h"
#include "base/cm_interface.h"
#include "base/fname.h"
#include "base/memory.h"
#include "base/str.h"
#include "geom/geofacet.h"
#include "geom/kgs.h"
#include "geomkvs/DefaultColors.h"
#include "geomkvs/convertTriangleLists.h"
#include "geomkvs/objfile.h"

namespace {

// Decides which objects are gathered for export. B-spline surfaces and faces are turned into
// facets further down; the other kinds admitted here are read with KGS_GetData, so a kind added to
// this list takes that path unless it gets a facet branch as well.
bool Exported(long type) {
  return type == GT_POINT || type == GT_LINE_SEGMENT || type == GT_POLYLINE ||
         type == GT_TRIANGLE_LIST || type == GT_BSPLINE_SURFACE || type == GT_FACE;
}

// Gives an empty string for a null, empty or unsplittable path; the material naming below reads
// that as "no texture".
std::string BaseName(const char* file) {
  FlnComponents c{};
  if (!file || !*file || FlnSplit(file, &c) != 0) return "";
  return c.fnc_name;
}

}  // namespace

extern "C" {

long KV_SaveLayersToObjFile(const char* objFileName, const char* /*mtlFileName*/, int layerCount,
                            const long* layers) {
  if (!objFileName) return 24;
  std::vector<long> wanted;
  if (layers) {
    // A negative count is treated as 0, so a given list with no usable count selects nothing,
    // unlike a null list, which selects every layer.
    wanted.assign(layers, layers + (layerCount > 0 ? layerCount : 0));
  } else {
    for (long l = 0; l < KV_GetNumOfLayers(); ++l) wanted.push_back(l);
  }
  // The objects of the layers in order.
  struct Item {
    long type;
    unsigned long global;
  };
  // Only types and global indices are gathered in this pass, so the query lists of a layer can be
  // freed before the next layer is read.
  std::vector<Item> items;
  for (long layer : wanted) {
    tGeoIDList objects{0, nullptr, nullptr, nullptr};
    tIDList onLayers{0, nullptr};
    if (KGS_GetObjectsOfTypeAndLayer(0, layer, &objects, &onLayers) == 0)
      for (long k = 0; k < objects.count; ++k)
        if (Exported(objects.types[k]) &&
            !KGS_IsTransient(static_cast<unsigned long>(objects.globalIDs[k])))
          items.push_back({objects.types[k], static_cast<unsigned long>(objects.globalIDs[k])});
    // Freed whether or not the query succeeded, which is why all the list pointers start as null.
    MemFreeF2(&objects.types, __FILE__, __LINE__);
    MemFreeF2(&objects.localIDs, __FILE__, __LINE__);
    MemFreeF2(&objects.globalIDs, __FILE__, __LINE__);
    MemFreeF2(&onLayers.ids, __FILE__, __LINE__);
  }
  std::vector<kvs_geometry_object> records;
  std::vector<tObjMaterial> materials;
  std::vector<std::string> names, textures;
  records.reserve(items.size());
  names.reserve(items.size());
  textures.reserve(items.size());
  // Facetting is bracketed by GeoFacet_Init and GeoFacet_End around the whole loop; the skipped
  // objects use continue, not return, so the closing call is reached.
  GeoFacet_Init();
  for (const Item& item : items) {
    kvs_geometry_object r{};
    if (item.type == GT_BSPLINE_SURFACE || item.type == GT_FACE) {
      tGeoTriangleList* facets = nullptr;
      const long rc = GeoFacet_GetTriangles(item.global, &facets);
      if (rc != 0 || !facets || facets->numOfTriangles == 0) {
        // Left out: the materials count the exported objects.
        GeoFacet_DeleteTriangleList(&facets);
        continue;
      }
      // From here on r.type and item.type differ for a surface: the record is a triangle list,
      // while the colour is still looked up under the stored object's own type.
      r.type = GT_TRIANGLE_LIST;
      KGS_GetName(item.global, &r.name);
      tGeoTriangleList2t3DTriangleList(facets, &r.data.triangleList);
      GeoFacet_DeleteTriangleList(&facets);
    } else if (KGS_GetData(item.type, item.global, &r) != 0) {
      // Destroyed after a failed read too, so that anything already filled in is released.
      DestroyGeoObjCont(&r);
      continue;
    }
    const ColorMaterial* stored = nullptr;
    KGS_GetColorMaterial(item.type, item.global, &stored);
    const ColorMaterial* colour = stored ? stored : DefCol_GetDefaultColorMaterial(item.type);
    // The texture name is set on a separate material owned by this loop pass, so the stored or
    // default colour is not altered by the export.
    ColorMaterial* textured = nullptr;
    if (r.type == GT_TRIANGLE_LIST && r.data.triangleList.textureFile &&
        *r.data.triangleList.textureFile && colour) {
      CMU_ColorCM(colour, &textured);
      CM_SetTextureFilename(textured, r.data.triangleList.textureFile);
      colour = textured;
    }
    const char* texture = colour ? CM_GetTextureFilename(colour) : nullptr;
    const std::string base = BaseName(texture);
    // The index the record is about to get, not its place in items. If the second of three
    // untextured objects is left out, the others become Material_0 and Material_1.
    const long k = static_cast<long>(records.size());
    char name[320];
    if (!colour)
      std::snprintf(name, sizeof name, "%s_%s", "KorvelDefaultGeometryColor", base.c_str());
    else if (base.empty())
      std::snprintf(name, sizeof name, "Material_%ld", k);
    else
      std::snprintf(name, sizeof name, "Material_%s", base.c_str());
    names.emplace_back(name);
    // The texture name is copied because it may belong to the temporary material, which is
    // destroyed at the end of this pass.
    textures.emplace_back(texture ? texture : "");
    tObjMaterial m{};
    m.shininess = 1.0;
    m.illum = 2;
    tFullMaterial full{};
    if (colour && CM_GetFullMaterial(colour, &full) == 0) {
      m.opacity = full.diffuse[3];
      for (int c = 0; c < 3; ++c) {
        m.ambient[c] = full.ambient[c];
        m.diffuse[c] = full.diffuse[c];
        m.specular[c] = full.specular[c];
      }
    } else {
      m.opacity = 1.0;
    }
    CM_Destroy(&textured);
    // A plain copy of the struct: the record's pointers now belong to records and are released
    // once, after the file is written.
    records.push_back(r);
    materials.push_back(m);
  }
  GeoFacet_End();
  // Pointers into the strings are taken only now that both vectors have stopped growing, since a
  // reallocation could move the characters. Records, materials, names and textures share one
  // index.
  for (std::size_t k = 0; k < materials.size(); ++k) {
    materials[k].name = &names[k][0];
    materials[k].textureFile = textures[k].empty() ? nullptr : &textures[k][0];
  }
  tObjObjects list{static_cast<int32_t>(records.size()), records.data(), materials.data()};
  const int rc = WriteObjFile(objFileName, nullptr, &list, nullptr);
  for (kvs_geometry_object& r : records) DestroyGeoObjCont(&r);
  if (rc == OBJ_WRITE_ERR_OBJ) return 24;
  if (rc == OBJ_WRITE_ABORTED) return 118;
  return 0;
}

long KV_SaveEnvironmentToObjFile(const char* objFileName, const char* mtlFileName) {
  return KV_SaveLayersToObjFile(objFileName, mtlFileName, 0, nullptr);
}

}  // extern "C"
