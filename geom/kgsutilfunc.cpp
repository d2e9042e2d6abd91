// The temporary archive functions of the geometry interface, the surface
// under a curve on surface or face, the numbering callbacks of the VDA-FS
// import and the small steps of the distance computations.
#include <cstdlib>
#include <list>
#include <string>
#include <vector>

#include "base/filestat.h"
#include "geom/gtmp_arch.h"
#include "geom/kgs.h"
#include "geom/kgs_frame.h"
#include "geom/kgsutilfunc.h"
#include "platform/modeller/queries.h"

using kgs_frame::Guarded;
using kgs_frame::Store;

namespace {

// Enters a group's members, and right after a member that is a group its
// members, at every depth.
void EnterMembers(GEOMETRY_MANAGER* gm, geometry_tmp_archiv* a, const ID* group) {
  for (const ID_ptr& m : gm->ListObjectsOfGroup(group->Identifier())) {
    a->add_geom_object(m);
    if (m->Type() == KORVEL_GROUP) EnterMembers(gm, a, m.get());
  }
}

}  // namespace

extern "C" {

long KGS_GtmpArchAddGeomObject(long /*type*/, unsigned long id) {
  return Guarded(-1L, [&] {
    Store gm;
    ID* r = gm->Id(id);
    if (r == nullptr) return -1L;
    geometry_tmp_archiv* a = getGeometryTmpArchiv();
    a->add_geom_object(ID_ptr(r));
    if (r->Type() == KORVEL_GROUP) EnterMembers(gm.get(), a, r);
    return a->hasObject(static_cast<std::uint32_t>(id)) ? static_cast<long>(id) : -1L;
  });
}

long KGS_GtmpArchAddManikinPoint(double x, double y, double z, long manikin, const char* name) {
  return Guarded(-1L, [&] {
    const ID_ptr p = getGeometryTmpArchiv()->add_manikin_point(x, y, z, static_cast<int>(manikin),
                                                               name != nullptr ? name : "");
    return p ? static_cast<long>(p->Identifier()) : -1L;
  });
}

long KGS_GtmpArchAddManikinSurface(const kvs_geometry_object* surface, long manikin,
                                   const char* name) {
  if (surface == nullptr || name == nullptr || surface->type != GT_BSPLINE_SURFACE) return -1;
  return Guarded(-1L, [&] {
    const ID_ptr p =
        getGeometryTmpArchiv()->add_manikin_surface(surface, static_cast<int>(manikin), name);
    return p ? static_cast<long>(p->Identifier()) : -1L;
  });
}

void KGS_GtmpArchDeleteObject(unsigned long id) {
  Guarded(0L, [&] {
    geometry_tmp_archiv* a = getGeometryTmpArchiv();
    if (a->hasObject(static_cast<std::uint32_t>(id)))
      a->delete_object_by_id(static_cast<std::uint32_t>(id));
    return 0L;
  });
}

void KGS_GtmpArchDeleteGtmpArch(void) {
  Guarded(0L, [] {
    getGeometryTmpArchiv()->clear();
    return 0L;
  });
}

long GetSurfInfo(long type, unsigned long id, long* surfaceType, unsigned long* surfaceId) {
  if (type != GT_CONS && type != GT_FACE) return 1;
  return Guarded(1L, [&] {
    Store gm;
    const ID* s = gm->GetUnderlyingSurfaceOfConsOrFace(id);
    *surfaceType = GT_BSPLINE_SURFACE;
    *surfaceId = s != nullptr ? s->Identifier() : 0;
    return s != nullptr ? 0L : 1L;
  });
}

}  // extern "C"

long KGSU_MapPath(long dirType, const char* name, char** path) {
  if (name == nullptr || path == nullptr) return KVSERR_NULL_POINTER;
  if (*path != nullptr) return KVSERR_INVALID_PARAMETER;
  const char* variable = nullptr;
  if (dirType == DT_GLOBAL) {
    variable = "ARCHIV";
  } else if (dirType == DT_PRIVATE) {
    variable = "ARCHIVP";
  } else if (dirType == DT_ABSOLUTE) {
    *path = StrNewF2(name, "kgsutilfunc", __LINE__);
    return *path != nullptr ? 0 : KVSERR_OUT_OF_MEM;
  } else {
    return KVSERR_UNKNOWN_DIR_TYPE;
  }
  const char* value = std::getenv(variable);
  if (value == nullptr) return KVSERR_INVALID_PARAMETER;
  const std::string joined = std::string(value) + "/" + name + ".SAT";
  if (joined.size() >= 256) return KVSERR_UNSPECIFIED_ERROR;
  *path = StrNewF2(joined.c_str(), "kgsutilfunc", __LINE__);
  return *path != nullptr ? 0 : KVSERR_OUT_OF_MEM;
}

long KGSU_CheckIfGeomFileExists(long dirType, const char* name, long* exists) {
  if (name == nullptr || exists == nullptr) return KVSERR_NULL_POINTER;
  *exists = 0;
  char* path = nullptr;
  const long result = KGSU_MapPath(dirType, name, &path);
  if (result != 0) {
    StrFreeF2(&path, "kgsutilfunc", __LINE__);
    return result;
  }
  *exists = FileExists(path) == 1 ? 1 : 0;
  StrFreeF2(&path, "kgsutilfunc", __LINE__);
  return 0;
}

// ------------------------------------------ VDA-FS numbering and distances

int32_t CountCopies(VfsElement* element) {
  int32_t n = 0;
  for (const TransformRef* r = element->refs; r != nullptr; r = r->next) ++n;
  return n;
}

int32_t GrpMarkMembers(VfsElement* group) {
  const VfsGroupData& g = group->data.group;
  const int32_t marked = g.memberCount < g.membersAdded ? g.memberCount : g.membersAdded;
  for (int32_t i = 0; i < marked && g.members != nullptr; ++i)
    if (g.members[i] != nullptr) g.members[i]->groupId = group->number;
  return CountCopies(group);
}

void deleteEntityList(ENTITY_LIST& list) {
  api_del_entity_list(list);
  list.clear();
}

void pointFootOnCurve(const APOINT* point, const CURVE* curve, SPAposition& from,
                      SPAposition& foot) {
  from = point->coords();
  closest_point(curve, from, foot);
}

void projectPointOnPlane(const APOINT* point, const PLANE* plane, SPAposition& from,
                         SPAposition& foot) {
  from = point->coords();
  foot = proj_pt_to_plane(from, plane->root_point(), normalise(plane->normal()));
}
