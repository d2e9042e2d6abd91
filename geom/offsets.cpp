// Offset surfaces, intersections, trimming and straightness of store
// curves, on the modeller's offset, section and B-spline calls.
#include "geom/offsets.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "geom/cad_services.h"
#include "geom/conversions.h"
#include "geom/kgs_frame.h"
#include "geom/mask_members.h"
#include "geom/modeller_util.h"
#include "geom/silhouette_post.h"
#include "platform/modeller/bodies.h"
#include "platform/modeller/construct.h"
#include "platform/modeller/facet.h"
#include "platform/modeller/intersect.h"
#include "platform/modeller/operations.h"
#include "platform/modeller/queries.h"

using kgs_frame::Guarded;
using kgs_frame::Store;

namespace {

constexpr long kIntersectMask = 1312;  // planes, B-spline surfaces, faces
constexpr const char* kModule = "offsets.cxx";

// Passes the lookup's own code through. The type is cleared first, so that a caller never reads an
// unset value.
long TypeOf(unsigned long id, long& type) {
  unsigned long local = 0;
  type = 0;
  return KGS_GetLocalIndex(id, &type, &local);
}

// A point and a unit normal, the form in which the plane intersection and the planar slice take a
// plane.
struct Plane {
  SPAposition root;
  SPAunit_vector normal;
};

// The record is zeroed before the read because it is released on both paths, and a failed read
// must not leave stray pointers in it. p is written only on success.
bool ReadPlane(unsigned long id, Plane& p) {
  kvs_geometry_object rec;
  std::memset(&rec, 0, sizeof rec);
  const long rc = KGS_GetData(GT_PLANE, id, &rec);
  if (rc == 0) {
    const CPlanePV& pv = rec.data.planePV;
    p.root = SPAposition(pv.point.x, pv.point.y, pv.point.z);
    p.normal = SPAunit_vector(pv.normal.x, pv.normal.y, pv.normal.z);
  }
  DestroyGeoObjCont(&rec);
  return rc == 0;
}

// A body of its own for a B-spline surface or a face (null when none can be
// made).
BODY* BodyFor(GEOMETRY_MANAGER* gm, unsigned long id, long type) {
  // A surface can be given to the constructor as it is. A face is copied first, because the new
  // body takes over the face it is made from and the stored one has to stay where it is; the copy
  // is deleted if no body takes it.
  ENTITY* e = gm->GetEntity(id);
  BODY* body = nullptr;
  if (type == GT_BSPLINE_SURFACE) {
    const auto* spline = dynamic_cast<const SPLINE*>(e);
    if (spline == nullptr || !api_make_spline(spline, body).ok()) return nullptr;
    return body;
  }
  const auto* face = dynamic_cast<const FACE*>(e);
  ENTITY* copy = nullptr;
  if (face == nullptr || !api_copy_entity_contents(face, copy).ok()) return nullptr;
  FACE* f = static_cast<FACE*>(copy);
  if (!api_mk_by_faces(nullptr, 1, &f, body).ok()) {
    api_del_entity(copy);
    return nullptr;
  }
  return body;
}

// The intersection of one pair into the result list: 0, or the pair's code.
long IntersectPair(unsigned long a, unsigned long b, ENTITY_LIST& result) {
  // Codes: 1 and 2 mean that a or b has the wrong type or is an unreadable plane, 4 and 5 that the
  // boolean session did not start or end, 6 that nothing was cut, 7 that the section body was not
  // deleted, 8 that its coedges could not be listed. A failed type lookup returns its own code.
  // With 7 the copied coedges are already in the result.
  long ta = 0, tb = 0;
  if (const long rc = TypeOf(a, ta)) return rc;
  if (ta != GT_PLANE && ta != GT_BSPLINE_SURFACE && ta != GT_FACE) return 1;
  if (const long rc = TypeOf(b, tb)) return rc;
  if (tb != GT_PLANE && tb != GT_BSPLINE_SURFACE && tb != GT_FACE) return 2;
  Plane pa, pb;
  if (ta == GT_PLANE && !ReadPlane(a, pa)) return 1;
  if (tb == GT_PLANE && !ReadPlane(b, pb)) return 2;
  // Two planes need neither bodies nor a boolean session; their result is an unbounded line.
  // Planes without a common line give 6.
  if (ta == GT_PLANE && tb == GT_PLANE) {
    SPAposition point;
    SPAvector dir;
    if (!intersect_plane_plane(pa.root, pa.normal, pb.root, pb.normal, point, dir)) return 6;
    result.add(new STRAIGHT(point, SPAunit_vector(dir)));
    return 0;
  }
  BODY *ba = nullptr, *bb = nullptr;
  {
    // The store is needed only while the operand bodies are built; the section calls run after
    // this scope, on bodies that belong to this function.
    Store gm;
    if (ta != GT_PLANE) ba = BodyFor(gm.get(), a, ta);
    if (tb != GT_PLANE) bb = BodyFor(gm.get(), b, tb);
  }
  // Every return from here on calls this once. Either body can be null, for a plane or for a body
  // that could not be made.
  auto lose = [&] {
    if (ba != nullptr) api_del_entity(ba);
    if (bb != nullptr) api_del_entity(bb);
  };
  if (!api_initialize_booleans().ok()) {
    lose();
    return 4;
  }
  BODY* cut = nullptr;
  // The outcomes of the section calls are not tested: a null cut stands for a failure, a missing
  // operand and an empty section alike, and ends in 6. A plane slices the other operand's body;
  // otherwise the first faces of both bodies are intersected.
  if (ta == GT_PLANE) {
    if (bb != nullptr) api_planar_slice(bb, pa.root, pa.normal, cut);
  } else if (tb == GT_PLANE) {
    if (ba != nullptr) api_planar_slice(ba, pb.root, pb.normal, cut);
  } else if (firstFaceOfBody(ba) != nullptr && firstFaceOfBody(bb) != nullptr) {
    api_fafa_int(firstFaceOfBody(ba), firstFaceOfBody(bb), cut);
  }
  // The session is closed before the result is judged, so that a pair that cut nothing does not
  // leave it open for the next pair.
  const bool ended = api_terminate_booleans().ok();
  lose();
  if (!ended) {
    if (cut != nullptr) api_del_entity(cut);
    return 5;
  }
  if (cut == nullptr) return 6;
  ENTITY_LIST coedges;
  if (!api_get_coedges(cut, coedges).ok()) {
    api_del_entity(cut);
    return 8;
  }
  // The coedges belong to the section body, which is deleted below, so copies are kept. A coedge
  // that cannot be copied is left out.
  for (ENTITY* c = coedges.first(); c != nullptr; c = coedges.next()) {
    ENTITY* copy = nullptr;
    if (api_copy_entity_contents(c, copy).ok()) result.add(copy);
  }
  return api_del_entity(cut).ok() ? 0 : 7;
}

}  // namespace

extern "C" {

int KGSU_CalcOffsetSurface(unsigned long id, double distance, unsigned long* newId,
                           tGeoIDList* created, char** errorText) {
  if (errorText != nullptr) *errorText = nullptr;
  return static_cast<int>(Guarded(4L, [&]() -> long {
    Store gm;
    long type = 0;
    if (TypeOf(id, type) != 0) return 1;
    if (type != GT_BSPLINE_SURFACE && type != GT_FACE) return 2;
    ENTITY* e = gm->GetEntity(id);
    // A bare surface has no face to offset, so a temporary sheet body lends its first one. A
    // stored face is used directly, and sheet then stays null.
    BODY* sheet = nullptr;
    const FACE* face = nullptr;
    if (type == GT_BSPLINE_SURFACE) {
      const auto* spline = dynamic_cast<const SPLINE*>(e);
      if (spline == nullptr || !api_make_spline(spline, sheet).ok() ||
          firstFaceOfBody(sheet) == nullptr) {
        if (sheet != nullptr) api_del_entity(sheet);
        return 3;
      }
      face = firstFaceOfBody(sheet);
    } else {
      face = dynamic_cast<const FACE*>(e);
    }
    FACE* offset = nullptr;
    const outcome r = api_offset_face(face, distance, offset);
    // Deleted before the outcome is looked at, so that success and failure both release it.
    if (sheet != nullptr) api_del_entity(sheet);
    if (!r.ok()) {
      if (errorText != nullptr)
        *errorText = kgs_frame::NewString(find_err_mess(r.error_number()), kModule);
      return 4;
    }
    ENTITY_LIST in, out;
    in.add(offset);
    convert2korvel(in, out, true);
    ID_ptr_list objects, groups;
    // The new identifiers arrive in the two lists; the returned object is not needed and is
    // deleted at once.
    delete gm->InsertFromEntityList(&out, objects, groups);
    // The first face among the new objects is preferred, then the first object of any type. If
    // nothing was inserted, newId becomes 0 and the call still returns 0.
    ID_ptr chosen;
    for (const ID_ptr& o : objects)
      if (!chosen && gm->Type(o) == KORVEL_FACE) chosen = o;
    if (!chosen && !objects.empty()) chosen = objects.front();
    if (newId != nullptr) *newId = chosen ? chosen->Identifier() : 0;
    if (chosen) {
      char name[512];
      // A source named WING offset by 2.5 gives WING_OFFSET_2.5, and by 0.04 WING_OFFSET_0.0, so
      // different small distances can share a name. Text beyond 511 characters is cut off.
      std::snprintf(name, sizeof name, "%s_OFFSET_%.1f", gm->Name(id).c_str(), distance);
      KGS_SetName(chosen->Identifier(), name);
    }
    if (created != nullptr) convert_geo_list(objects, created);
    return 0;
  }));
}

int KGSU_IntersectObjects(unsigned long a, unsigned long b, int* count,
                          kvs_geometry_object** records) {
  *count = 0;
  *records = nullptr;
  // The code of the guarded part is dropped; the caller learns the outcome from the two outputs,
  // which are cleared first and set only at the very end.
  Guarded(0L, [&]() -> long {
    std::vector<unsigned long> as, bs;
    kgs_members::OfMask(a, kIntersectMask, as);
    kgs_members::OfMask(b, kIntersectMask, bs);
    // The codes of the pairs are ignored: a pair that fails or does not meet adds nothing, and the
    // others still count.
    ENTITY_LIST result;
    for (unsigned long x : as)
      for (unsigned long y : bs) IntersectPair(x, y, result);
    std::vector<bs3_curve> curves;
    std::vector<const STRAIGHT*> lines;
    // Coedges come from sections of bodies, STRAIGHT entities from pairs of planes. A coedge
    // without an edge or a geometry has no curve to convert and is skipped.
    for (ENTITY* e = result.first(); e != nullptr; e = result.next()) {
      if (const auto* c = dynamic_cast<const COEDGE*>(e)) {
        const EDGE* edge = c->edge();
        if (edge == nullptr || edge->geometry() == nullptr) continue;
        bs3_curve made = bs3_curve_make_cur(edge->geometry(), edge->param_range(), SPAresabs);
        if (made != nullptr) curves.push_back(made);
      } else if (const auto* s = dynamic_cast<const STRAIGHT*>(e)) {
        lines.push_back(s);
      }
    }
    connectCurves(curves, 0.1);
    // Counted after the joining, which can change the number of curves.
    const long total = static_cast<long>(curves.size() + lines.size());
    kvs_geometry_object* out = kgs_frame::NewArray<kvs_geometry_object>(total, kModule);
    int made = 0;
    // made advances only on success, so a failed record is released and its slot used again. If
    // the second of three curves fails, the third lands in out[1] and the array stays without
    // gaps.
    for (bs3_curve c : curves) {
      if (bs3CurveToKgsBSplineCurve(c, &out[made]) == 1)
        ++made;
      else
        DestroyGeoObjCont(&out[made]);
      bs3_curve_delete(c);
    }
    for (const STRAIGHT* s : lines) {
      kvs_geometry_object& r = out[made++];
      r.type = GT_LINE;
      // p1 is a point on the line, but p2 holds its direction and not a second point.
      r.data.line.p1 = {s->root_point().x(), s->root_point().y(), s->root_point().z()};
      r.data.line.p2 = {s->direction().x(), s->direction().y(), s->direction().z()};
    }
    // lines points into this list, so it is deleted only after the last line has been copied.
    api_del_entity_list(result);
    if (made == 0) {
      if (out != nullptr) MemFreeF2(&out, kModule, __LINE__);
      return 0;
    }
    // Gives back the slots of failed conversions: with total 5 and made 4, four records remain.
    if (made < total) MemReAllocF2(&out, sizeof(kvs_geometry_object) * made, kModule, __LINE__);
    *records = out;
    *count = made;
    return 0;
  });
  return 0;
}

int TrimBSplineCurve(unsigned long id, double start, double end) {
  return static_cast<int>(Guarded(KVSERR_INVALID_PARAMETER, [&]() -> long {
    INTCURVE* curve = nullptr;
    {
      Store gm;
      curve = dynamic_cast<INTCURVE*>(gm->GetEntity(id));
    }
    if (curve == nullptr || curve->def() == nullptr) return KVSERR_INVALID_PARAMETER;
    bs3_curve piece = bs3_curve_subset(curve->def(), SPAinterval(start, end));
    if (piece == nullptr) return KVSERR_INVALID_PARAMETER;
    // Read before the definition is replaced. A curve that had limits gets the range of the new
    // piece, since the old limits could reach beyond it; an unlimited curve stays unlimited.
    const SPAinterval bounds = curve->subset_range();
    curve->set_def(piece);
    if (bounds.finite_below() || bounds.finite_above()) curve->limit(bs3_curve_range(piece));
    return 0;
  }));
}

int KGS_CheckIfCurveIsStraight(unsigned long id, int* flag, double tolerance) {
  return static_cast<int>(Guarded(KVSERR_UNSPECIFIED_ERROR, [&]() -> long {
    Store gm;
    long type = 0;
    if (const long rc = TypeOf(id, type)) return rc;
    // The range comes from the B-spline's own definition or from the edge under the coedge. A
    // coedge without an edge leaves curve null and ends in -1, like a foreign type.
    const CURVE* curve = nullptr;
    SPAinterval range;
    ENTITY* e = gm->GetEntity(id);
    if (type == GT_BSPLINE_CURVE) {
      curve = dynamic_cast<const CURVE*>(e);
      if (const auto* ic = dynamic_cast<const INTCURVE*>(e); ic != nullptr && ic->def() != nullptr)
        range = bs3_curve_range(ic->def());
    } else if (type == GT_CONS) {
      const auto* c = dynamic_cast<const COEDGE*>(e);
      if (c != nullptr && c->edge() != nullptr) {
        curve = c->edge()->geometry();
        range = c->edge()->param_range();
      }
    } else {
      return -1;
    }
    if (curve == nullptr) return -1;
    bs3_curve b = bs3_curve_make_cur(curve, range, SPAresabs);
    // Only the answer -1 of the planarity test counts as straight; a curve that is planar but bent
    // gives 0. flag is written here alone, so earlier returns leave it as it was.
    SPAunit_vector normal;
    *flag = bs3_curve_planar(b, normal, tolerance) == -1 ? 1 : 0;
    bs3_curve_delete(b);
    return 0;
  }));
}

}  // extern "C"
