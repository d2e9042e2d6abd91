// Skin triangle lists and collision meshes.
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "base/korvelpartnames.h"
#include "base/memory.h"
#include "base/str.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_render.h"
#include "ngkernel/flat_interface/kvs_func_triskin.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_list.h"
#include "ngkernel/interface/anthropometry.h"
#include "ngkernel/interface/geometry_values.h"
#include "ngkernel/interface/kernel_misc.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/env_utils.h"

using NSKorvel::NSInterface::BodyPart;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::IPosture;
using NSKorvel::NSInterface::IRenderable;
using NSKorvel::NSInterface::ITriangle3d;
using NSKorvel::NSInterface::ITriangleMesh;
using NSKorvel::NSInterface::Manikin;
using NSModelFoundation::EnvUtils;

namespace {

const char* const kModule = "triskin";
// materialFile() reads this attribute and KVS_SetTriangleMaterialFiles() writes it, so both must
// keep using the same name.
const char* const kMaterialFileAttribute = "KVS-MaterialFile";

// One renderable of a list with its current meshes or loose triangles.
struct Source {
  IRenderable renderable;
  std::vector<ITriangleMesh> meshes;
  // Runs parallel to `meshes`, as does the vector below: buildTopology() reads entry m of all
  // three for mesh m, so their sizes must agree.
  std::vector<BodyPart> mesh_parts;
  std::vector<int> mesh_materials;
  // Filled by sources() only when `meshes` came back empty, so a source never holds both kinds of
  // geometry. The two vectors below run parallel to this one.
  std::vector<ITriangle3d> triangles;
  std::vector<BodyPart> triangle_parts;
  std::vector<int> triangle_materials;

  explicit Source(const IRenderable& r) : renderable(r) {}
  bool hasMeshes() const { return !meshes.empty(); }
  // Needs a source that was read with its geometry; otherwise the answer is 0. Loose triangles
  // share no vertices, so 10 of them count as 30 points. update() compares the sum of these counts
  // with the size of the list before writePoints() runs.
  long pointCount() const {
    if (!hasMeshes()) return 3 * static_cast<long>(triangles.size());
    long count = 0;
    for (const ITriangleMesh& mesh : meshes) count += mesh.getNumOfPoints();
    return count;
  }
  // Whether the renderable has neither meshes nor loose triangles (counted
  // from its render ids, so a source read without its geometry tells too).
  bool bare() const {
    return renderable.numTriangleMeshes() == 0 && renderable.numTriangles() == 0;
  }
  // The size of the renderable's block of material indices.
  long blockSize() const {
    // A renderable with materials of its own takes one index per material. One with geometry but
    // no materials is indexed by body part, so its block spans the part ids. A bare one without
    // materials takes none. buildTopology() and both material queries advance by this size, so the
    // indices stored in the triangles and the names looked up for them stay in step only while all
    // of them use it.
    const int own = renderable.numMaterials();
    if (own > 0 || bare()) return own;
    return getNumPartNames();
  }
};

// The renderables of the names that the manikin has, in order; with
// `geometry` also their meshes (or, without meshes, loose triangles).
std::vector<Source> sources(Manikin manikin, const tNameList& names, bool geometry) {
  // Null names and names without a valid renderable are dropped, so a position here can differ
  // from the position in `names`: a, null, b gives a at 0 and b at 1. A name listed twice gives
  // two sources.
  std::vector<Source> found;
  for (int i = 0; i < names.count; ++i) {
    if (!names.names || !names.names[i]) continue;
    const IRenderable renderable = manikin.findRenderable(names.names[i]);
    if (!renderable.isValid()) continue;
    found.emplace_back(renderable);
    if (!geometry) continue;
    // The reference holds only until the next emplace_back, which may move the elements, so it is
    // taken anew in each round.
    Source& source = found.back();
    renderable.getTriangleMeshes(source.meshes, &source.mesh_parts, &source.mesh_materials);
    if (source.meshes.empty()) {
      renderable.getTriangles(source.triangles, &source.triangle_parts, &source.triangle_materials);
    }
  }
  return found;
}

// Gives -1 for a mesh or triangle that has no valid body part.
long partId(const BodyPart& part) {
  if (!part.isValid()) return -1;
  return getIDByGenericPartName(part.getName().c_str());
}

// Returns null for a count below 1 and raises OUT_OF_MEM when the allocation fails, so a null
// result means an empty array and nothing else. No constructors run, so T has to be plain data.
// The caller owns the block and gives it back through MemFreeF2.
template <class T>
T* allocArray(long count) {
  if (count < 1) return nullptr;
  void* block = MemAlloc0F2(sizeof(T) * static_cast<std::size_t>(count), __FILE__, __LINE__);
  if (!block) KVS_RAISE(kModule, InterfaceException::OUT_OF_MEM);
  return static_cast<T*>(block);
}

// The copy belongs to the name list it is stored in, and freeNames() releases it with StrFreeF2.
char* newText(const std::string& text) {
  char* copy = StrNewF2(text.c_str(), __FILE__, __LINE__);
  if (!copy) KVS_RAISE(kModule, InterfaceException::OUT_OF_MEM);
  return copy;
}

// The renderable's material file with its environment references expanded;
// empty when it has none or the attribute cannot be converted.  Paths keep
// "/" as their separator.
std::string materialFile(Manikin manikin, const char* name) {
  // Every exception ends here, so one renderable with an unusable attribute does not stop the
  // building of the whole list.
  try {
    const IRenderable renderable = manikin.findRenderable(name);
    if (!renderable.isValid()) return std::string();
    const std::string stored = renderable.getStringAttribute(kMaterialFileAttribute);
    return EnvUtils::expandEnvironmentVariables(EnvUtils::convertDollarVariables(stored), false);
  } catch (...) {
    return std::string();
  }
}

tShadingPointWithNormale vertex(const Point3d& p, const Vector3d& n) {
  return tShadingPointWithNormale{p.x(), p.y(), p.z(), n.x(), n.y(), n.z()};
}

// Writes the vertices of the sources' current geometry; the caller has
// checked that `points` holds that many.
void writePoints(const std::vector<Source>& found, tShadingPointWithNormale* points) {
  // Runs on across all sources and meshes. The order of sources, then meshes, then points must
  // stay the same as in buildTopology(), whose triangles already point at fixed places in this
  // array.
  long j = 0;
  for (const Source& source : found) {
    if (source.hasMeshes()) {
      for (const ITriangleMesh& mesh : source.meshes) {
        const std::vector<Point3d>& positions = mesh.getPoints();
        const std::vector<Vector3d>& normals = mesh.getNormals();
        for (std::size_t k = 0; k < positions.size(); ++k) {
          // A mesh may carry fewer normals than points; the points left over get a zero normal
          // instead of a read past the end.
          const Vector3d normal = k < normals.size() ? normals[k] : Vector3d(0.0, 0.0, 0.0);
          points[j++] = vertex(positions[k], normal);
        }
      }
    } else {
      for (const ITriangle3d& triangle : source.triangles) {
        const Point3d& p1 = triangle.getPoint1();
        const Point3d& p2 = triangle.getPoint2();
        const Point3d& p3 = triangle.getPoint3();
        // The cross product of two edges, shared by all three corners and not scaled to length 1.
        // Corners (0,0,0), (2,0,0) and (0,2,0) give (0,0,4).
        const Vector3d normal = (p2 - p1) ^ (p3 - p1);
        points[j++] = vertex(p1, normal);
        points[j++] = vertex(p2, normal);
        points[j++] = vertex(p3, normal);
      }
    }
  }
}

// Reads the geometry anew by the names kept in the list and overwrites the points in place. The
// array is not reallocated, so the vertex pointers in the triangles stay valid.
void update(Manikin manikin, tTriangleList& list) {
  const std::vector<Source> found = sources(manikin, list.renderableNames, true);
  long count = 0;
  for (const Source& source : found) count += source.pointCount();
  // A list built for other geometry (shoes attached, skin recomputed)
  // would be written past its end: refuse it whole.
  if (count != list.numOfPoints || (count > 0 && !list.points)) {
    KVS_RAISE(kModule, InterfaceException::INVALID_PARAMETER);
  }
  writePoints(found, list.points);
}

// Works in two passes: the first adds up the sizes, the second fills the triangles. The arrays
// must have their final size before the second pass, because triangles store addresses inside
// `points` and `texCoords`. The points themselves are left to writePoints().
void buildTopology(const std::vector<Source>& found, tTriangleList& list) {
  long triangles = 0;
  long points = 0;
  long tex_coords = 0;
  for (const Source& source : found) {
    if (source.hasMeshes()) {
      for (const ITriangleMesh& mesh : source.meshes) {
        triangles += mesh.getNumOfTriangles();
        points += mesh.getNumOfPoints();
        tex_coords += mesh.getNumOfTextureCoords();
      }
    } else {
      triangles += static_cast<long>(source.triangles.size());
      points += 3 * static_cast<long>(source.triangles.size());
    }
  }
  list.triangles = allocArray<tSkinTriangle>(triangles);
  // The counts follow the pointers, so an empty array is always recorded as null with count 0.
  list.numOfTriangles = list.triangles ? triangles : 0;
  list.points = allocArray<tShadingPointWithNormale>(points);
  list.numOfPoints = list.points ? points : 0;
  // Each texture coordinate takes two doubles, x then y, while numOfTexCoords counts pairs.
  list.texCoords = allocArray<double>(2 * tex_coords);
  list.numOfTexCoords = list.texCoords ? tex_coords : 0;

  long t = 0;
  long point_base = 0;
  long tex_base = 0;
  long material_base = 0;
  for (const Source& source : found) {
    if (source.hasMeshes()) {
      for (std::size_t m = 0; m < source.meshes.size(); ++m) {
        const ITriangleMesh& mesh = source.meshes[m];
        const long part = partId(source.mesh_parts[m]);
        const int own = source.mesh_materials[m];
        // A mesh without a material of its own falls back to its part id inside the source's
        // block. With a first block of 3 materials, a mesh of part 7 in a second source without
        // materials gets index 3 + 7 = 10.
        const long material = material_base + (own >= 0 ? own : part);
        const bool textured = mesh.getNumOfTextureCoords() > 0;
        const long mesh_points = mesh.getNumOfPoints();
        const long mesh_tex = mesh.getNumOfTextureCoords();
        for (const ITriangleMesh::TriangleInfo& info : mesh.getTriangles()) {
          tSkinTriangle& triangle = list.triangles[t++];
          const int vertices[3] = {info.vertex1, info.vertex2, info.vertex3};
          const int textures[3] = {info.texture1, info.texture2, info.texture3};
          for (int k = 0; k < 3; ++k) {
            // An index outside the mesh would point outside the array.
            if (vertices[k] < 0 || vertices[k] >= mesh_points) {
              KVS_RAISE(kModule, InterfaceException::INVALID_PARAMETER);
            }
            // Indices in a mesh start at 0, so the points of the meshes before it are added: after
            // a mesh of 100 points, vertex 5 of the next one is points[105].
            triangle.vertices[k] = &list.points[point_base + vertices[k]];
            // Unlike a bad vertex, a texture index out of range is no error: the corner just gets
            // no texture reference. With tex_base 40, index 2 refers to the doubles at 84 and 85.
            triangle.texCoordRefs[k] = textured && textures[k] >= 0 && textures[k] < mesh_tex
                                           ? &list.texCoords[2 * (tex_base + textures[k])]
                                           : nullptr;
          }
          triangle.partId = part;
          triangle.materialIndex = material;
        }
        const std::vector<Point2d>& coords = mesh.getTextureCoords();
        // Bounded by the announced number as well as by the vector's real size, so neither array
        // is overrun if the two differ.
        for (long k = 0; k < mesh_tex && k < static_cast<long>(coords.size()); ++k) {
          list.texCoords[2 * (tex_base + k)] = coords[k].x();
          list.texCoords[2 * (tex_base + k) + 1] = coords[k].y();
        }
        point_base += mesh_points;
        tex_base += mesh_tex;
      }
    } else {
      for (std::size_t i = 0; i < source.triangles.size(); ++i) {
        tSkinTriangle& triangle = list.triangles[t++];
        for (int k = 0; k < 3; ++k) {
          // Loose triangles have no index table; triangle i of a source uses the three points
          // written for it, in the same order as in writePoints().
          triangle.vertices[k] = &list.points[point_base + k];
          triangle.texCoordRefs[k] = nullptr;
        }
        point_base += 3;
        triangle.partId = partId(source.triangle_parts[i]);
        const int own = source.triangle_materials[i];
        triangle.materialIndex = material_base + (own >= 0 ? own : triangle.partId);
      }
    }
    // Advances once per source, not per mesh, since all meshes of a renderable share one block.
    material_base += source.blockSize();
  }
}

void freeNames(tNameList& names) {
  if (names.names) {
    for (int i = 0; i < names.count; ++i) StrFreeF2(&names.names[i], __FILE__, __LINE__);
    MemFreeF2(&names.names, __FILE__, __LINE__);
  }
  names.count = 0;
}

// The standard posture file, found once KORVEL_RT is set and kept for the
// process.
std::string standardPosturePath() {
  // When the variable is missing the exception leaves `cached` empty, so a later call looks again.
  // Once a path is stored, changes to the variable have no effect.
  static std::string cached;
  if (!cached.empty()) return cached;
  const char* root = std::getenv("KORVEL_RT");
  if (!root) KVS_RAISE(kModule, InterfaceException::ENVIRONMENT_NOT_FOUND);
  cached = std::string(root) + "/ngmodel/definition/anthropometry/standing.posture";
  return cached;
}

// Also used to clean up a half-built list, so it walks over entries that were never filled. It
// clears only its own copy of the pointer; KVS_DeleteTriangleMesh() has to null the caller's.
void freeMeshes(tCollisionMeshList* list) {
  if (!list) return;
  if (list->meshes) {
    for (long i = 0; i < list->numOfMeshes; ++i) {
      MemFreeF2(&list->meshes[i].triangles, __FILE__, __LINE__);
      MemFreeF2(&list->meshes[i].points, __FILE__, __LINE__);
    }
    MemFreeF2(&list->meshes, __FILE__, __LINE__);
  }
  MemFreeF2(&list, __FILE__, __LINE__);
}

}  // namespace

// Runs in two steps, each in its own frame: the first checks the arguments and copies the names
// and material files, the second reads the geometry and builds the arrays. The record is stored in
// *list before it is filled, so after a later failure the caller still holds it. A finished list
// is released with KVS_DeleteTriangleList().
extern "C" long KVS_InitTriangleListSpecific(long manikinId, const tNameList* renderableNames,
                                             tTriangleList** list) {
  Manikin manikin(nullptr, false);
  const long prepared = kvsFrame("initTriangleListSpecific", [&] {
    kvsCheckPointers(renderableNames, list);
    if (renderableNames->count < 0 || (renderableNames->count > 0 && !renderableNames->names)) {
      KVS_RAISE(kModule, InterfaceException::INVALID_PARAMETER);
    }
    manikin = KvsInterf::getInstance().getKvsManikin(manikinId).getManikin();
    *list = allocArray<tTriangleList>(1);
    tTriangleList& built = **list;
    const long count = renderableNames->count;
    // Both name lists get the full count and share their index: entry i of materialFiles belongs
    // to entry i of renderableNames, also where a name is null or unknown.
    KvsList::allocNameListContent(built.renderableNames, count);
    KvsList::allocNameListContent(built.materialFiles, count);
    for (long i = 0; i < count; ++i) {
      const char* name = renderableNames->names[i];
      if (!name) continue;
      built.renderableNames.names[i] = newText(name);
      const std::string file = materialFile(manikin, name);
      if (!file.empty()) built.materialFiles.names[i] = newText(file);
    }
  });
  if (prepared != KVSERR_OK) return prepared;
  return kvsFrame("triskin update", [&] {
    tTriangleList& built = **list;
    // Uses the copied names, the same ones KVS_UpdateTrianglePoints() reads later, so both visit
    // the renderables in the same order. Topology comes first because it allocates the points.
    const std::vector<Source> found = sources(manikin, built.renderableNames, true);
    buildTopology(found, built);
    writePoints(found, built.points);
  });
}

extern "C" long KVS_InitTriangleList(long manikinId, tTriangleList** list) {
  tNameList names{};
  long result = KVS_GetListOfRenderableObjects(manikinId, 2, &names);
  if (result == KVSERR_OK) result = KVS_InitTriangleListSpecific(manikinId, &names, list);
  // Reached on failure too. The list starts out zeroed and Specific keeps copies of the names, so
  // freeing it here leaves the built list intact.
  KvsList::freeNameListContent(names);
  return result;
}

extern "C" long KVS_UpdateTrianglePoints(long manikinId, tTriangleList* list) {
  return kvsFrame("triskin update", [&] {
    kvsCheckPointers(list);
    update(KvsInterf::getInstance().getKvsManikin(manikinId).getManikin(), *list);
  });
}

extern "C" long KVS_DeleteTriangleList(tTriangleList** list) {
  KvsError::clearLastFailure();
  if (!list) return KVSERR_NULL_POINTER;
  // A pointer that is already null counts as deleted, so a second call on the same variable
  // succeeds.
  if (!*list) return KVSERR_OK;
  tTriangleList* record = *list;
  MemFreeF2(&record->triangles, __FILE__, __LINE__);
  MemFreeF2(&record->points, __FILE__, __LINE__);
  MemFreeF2(&record->texCoords, __FILE__, __LINE__);
  freeNames(record->renderableNames);
  freeNames(record->materialFiles);
  MemFreeF2(list, __FILE__, __LINE__);
  *list = nullptr;
  return KVSERR_OK;
}

extern "C" long KVS_GetNumTriangleMaterials(long manikinId, const tTriangleList* list) {
  long total = 0;
  const long result = kvsFrame("KVS_GetNumTriangleMaterials", [&] {
    kvsCheckPointers(list);
    for (const Source& source :
         sources(KvsInterf::getInstance().getKvsManikin(manikinId).getManikin(),
                 list->renderableNames, false)) {
      total += source.blockSize();
    }
  });
  // A failure yields 0 instead of a partial sum, so 0 does not tell a failure from a list without
  // materials.
  return result == KVSERR_OK ? total : 0;
}

// Finds the block that holds the index and names the entry within it. With blocks of 3 and 5,
// index 4 misses the first (4 < 3 fails), then start is 3 and 4 < 8 holds, so entry 1 of the
// second is named. The result is null for a negative index, one past the last block, or a failure.
extern "C" const char* KVS_GetTriangleMaterialDescr(long manikinId, const tTriangleList* list,
                                                    long materialIndex) {
  const char* name = nullptr;
  kvsFrame("KVS_GetTriangleMaterialDescr", [&] {
    kvsCheckPointers(list);
    if (materialIndex < 0) return;
    long start = 0;
    // Only the blocks' sizes are needed, not the geometry: a display that
    // names its materials one index at a time copied the whole skin's
    // meshes once for every material.
    for (const Source& source :
         sources(KvsInterf::getInstance().getKvsManikin(manikinId).getManikin(),
                 list->renderableNames, false)) {
      const long size = source.blockSize();
      if (materialIndex < start + size) {
        const int within = static_cast<int>(materialIndex - start);
        const int own = source.renderable.numMaterials();
        if (own > 0 || source.bare()) {
          name = source.renderable.getMaterialName(within).c_str();
        } else {
          // In a block without own materials the position is a part id, matching the fallback in
          // buildTopology().
          name = getGenericPartNameByID(within);
        }
        return;
      }
      start += size;
    }
  });
  return name;
}

extern "C" long KVS_SetTriangleMaterialFiles(long manikinId, const tTriangleList* list) {
  return kvsFrame("KVS_UpdateTriangleMaterialFiles", [&] {
    kvsCheckPointers(list);
    Manikin manikin = KvsInterf::getInstance().getKvsManikin(manikinId).getManikin();
    const tNameList& files = list->materialFiles;
    for (int i = 0; i < files.count && i < list->renderableNames.count; ++i) {
      const char* name = list->renderableNames.names ? list->renderableNames.names[i] : nullptr;
      if (!name) continue;
      IRenderable renderable = manikin.findRenderable(name);
      if (!renderable.isValid()) continue;
      const char* file = files.names ? files.names[i] : nullptr;
      // A null entry is written as an empty string, which replaces any file stored on the
      // renderable before.
      renderable.setStringAttribute(kMaterialFileAttribute, file ? file : "");
    }
  });
}

// Builds the meshes in the standard posture, whatever posture the manikin has on entry. *meshes is
// set only once everything is complete, and the caller then frees the list with
// KVS_DeleteTriangleMesh().
extern "C" long KVS_GetCollisionObjects(long manikinId, long flag, long segments,
                                        tCollisionMeshList** meshes) {
  return kvsFrame("KVS_GetCollisionObjects", [&] {
    kvsCheckPointers(meshes);
    Manikin manikin = KvsInterf::getInstance().getKvsManikin(manikinId).getManikin();
    // Resolved before the posture is touched, so a missing KORVEL_RT raises while the manikin is
    // still unchanged.
    const std::string path = standardPosturePath();
    // Written back when the function returns, also after a failure.
    IPosture backup(manikin);
    manikin.loadPosture(path, std::set<std::string>(), true);
    const auto objects =
        NSKorvel::NSInterface::getCollisionObjects(manikin, flag != 0, static_cast<int>(segments));

    tCollisionMeshList* list = allocArray<tCollisionMeshList>(1);
    try {
      list->meshes = allocArray<tCollisionMesh>(static_cast<long>(objects.size()));
      list->numOfMeshes = list->meshes ? static_cast<long>(objects.size()) : 0;
      long i = 0;
      for (const auto& [mesh, part] : objects) {
        tCollisionMesh& out = list->meshes[i++];
        const std::vector<Point3d>& positions = mesh.getPoints();
        const std::vector<Vector3d>& normals = mesh.getNormals();
        const std::vector<ITriangleMesh::TriangleInfo> triangles = mesh.getTriangles();
        out.partId = partId(part);
        out.points = allocArray<tShadingPointWithNormale>(static_cast<long>(positions.size()));
        out.numOfPoints = out.points ? static_cast<long>(positions.size()) : 0;
        for (std::size_t k = 0; k < positions.size(); ++k) {
          Vector3d n = k < normals.size() ? normals[k] : Vector3d(0.0, 0.0, 0.0);
          const double length = n.length();
          // Normals are scaled to length 1 here, unlike in the skin list: (0,3,4) has length 5 and
          // becomes (0,0.6,0.8). A zero normal stays zero, as dividing by its length would not
          // give a usable one.
          if (length > 0.0) n = n / length;
          out.points[k] = vertex(positions[k], n);
        }
        out.triangles = allocArray<tCollisionTriangle>(static_cast<long>(triangles.size()));
        out.numOfTriangles = out.triangles ? static_cast<long>(triangles.size()) : 0;
        for (std::size_t k = 0; k < triangles.size(); ++k) {
          const int v[3] = {triangles[k].vertex1, triangles[k].vertex2, triangles[k].vertex3};
          for (int c = 0; c < 3; ++c) {
            // Checked before the address is formed: with 8 points only 0 to 7 are accepted. One
            // bad index gives up the whole list.
            if (v[c] < 0 || v[c] >= out.numOfPoints) {
              KVS_RAISE(kModule, InterfaceException::INVALID_PARAMETER);
            }
            out.triangles[k].vertices[c] = &out.points[v[c]];
          }
        }
      }
    } catch (...) {
      // The list is still a plain local pointer here, so it must be freed before the exception
      // goes on to the frame.
      freeMeshes(list);
      throw;
    }
    *meshes = list;
  });
}

// A null record is accepted, as freeMeshes() returns at once for it.
extern "C" long KVS_DeleteTriangleMesh(tCollisionMeshList** meshes) {
  KvsError::clearLastFailure();
  if (!meshes) return KVSERR_NULL_POINTER;
  freeMeshes(*meshes);
  *meshes = nullptr;
  return KVSERR_OK;
}
