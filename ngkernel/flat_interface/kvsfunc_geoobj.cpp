// Target objects of the geometry archive, and geometry attached to a
// manikin.
#include <string>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/geometry_archive.h"
#include "ngkernel/flat_interface/kvs_enum.h"
#include "ngkernel/interface/korvel_factory.h"

#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_geoobj.h"
#include "ngkernel/flat_interface/kvs_geo_export.h"
#include "ngkernel/flat_interface/kvs_geo_objects.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"

using namespace NSKorvel::NSInterface;

namespace {

// Target objects are defined, found by name and deleted through KvsGeoObjects; geometry is
// attached to a manikin in one pass that leaves no target object behind. An attach call checks its
// pointers, gets the manikin through attachingManikin, reads the caller's name and sample counts,
// and then builds kernel objects from the caller's record. Temporaries holds these objects under
// names of its own, while the manikin receives the geometry under the caller's name. Triangle
// meshes skip that step, since their corners are copied straight into point lists. The bodies run
// inside kvsFrame, and RAISE is how the code here reports refused input.
const char* const kModule = "kvsgeoobj";
#define RAISE(code) KVS_RAISE(kModule, InterfaceException::code)

// The target objects one attach call makes under temporary names; every
// one is deleted when the call ends, on every path.
class Temporaries {
 public:
  // Not copyable, because two holders of the same names would both try to delete the objects.
  Temporaries() = default;
  Temporaries(const Temporaries&) = delete;
  Temporaries& operator=(const Temporaries&) = delete;
  ~Temporaries() {
    // Last first: a surface takes the curves built on it along.
    for (auto it = names_.rbegin(); it != names_.rend(); ++it) {
      // Each object has its own try block, so one that cannot be found does not stop the rest from
      // being deleted, and no exception leaves the destructor, which would end the program.
      try {
        ITargetObject object = KorvelFactory::getInstance()->findTargetObject(*it);
        object.destroy();
      } catch (...) {
        // already gone with its base object
      }
    }
  }
  // The record made as a target object under a new temporary name.
  ITargetObject make(kvs_geometry_object record) {
    // The record is a copy, so the caller's record keeps its own name. The new name only has to
    // last until createObject returns, as the pointer in the copy refers to this local string. It
    // is noted for deletion once creation has succeeded. The healed flag is dropped, so attach
    // calls do not report a healed object.
    const std::string name = uniqueName();
    record.name = const_cast<char*>(name.c_str());
    bool healed = false;
    const long id = KvsGeoObjects::getInstance().createObject(&record, healed);
    names_.push_back(name);
    return KvsId::getGeometryObject(id);
  }
  // Arcs are made directly by the factory from the circle's fields, not through KvsGeoObjects, but
  // are noted for deletion in the same way.
  ITargetArc makeArc(const tCircle& c) {
    const std::string name = uniqueName();
    ITargetArc arc = KorvelFactory::getInstance()->createTargetArc(
        name, Point3d(c.center.x, c.center.y, c.center.z), c.radius,
        KvsEnum::mapVector(c.majorAxis), KvsEnum::mapVector(c.minorAxis), c.startAngle, c.endAngle);
    names_.push_back(name);
    return arc;
  }

 private:
  // "#KV#_" and the first counter value from 0 whose name the archive does
  // not hold.
  static std::string uniqueName() {
    const auto& archive = NSCommonCode::NSPosturePrediction::GeometryArchive::getInstance();
    // The search starts from 0 on each call: if the archive holds "#KV#_0" but not "#KV#_1", the
    // result is "#KV#_1". A name is free again once its object is gone, so a name must be used
    // before the next one is asked for.
    for (unsigned long n = 0;; ++n) {
      std::string name = "#KV#_" + std::to_string(n);
      if (!archive.findGeometryObject(name)) return name;
    }
  }
  std::vector<std::string> names_;
};

// The manikin of an attach call, whose attached objects are about to
// change.
Manikin attachingManikin(long id) {
  KvsInterf& registry = KvsInterf::getInstance();
  registry.checkInitFlag(true);
  Manikin manikin = registry.getKvsManikin(id).getManikin();
  // Checked before the caller changes anything, so a refused call leaves the attached objects as
  // they were.
  registry.checkNotComputing(id);
  return manikin;
}

// Gives the name under which the manikin will know the geometry; a null name is refused before it
// is turned into a string.
std::string nameOf(const kvs_geometry_object& record) {
  kvsCheckPointers(record.name);
  return record.name;
}

int samplesOf(long samples) {
  // The upper bound also keeps the cast to int free of overflow; 0 is refused, 1 and 1000000 are
  // accepted.
  if (samples < 1 || samples > 1000000) RAISE(INVALID_PARAMETER);
  return static_cast<int>(samples);
}

// Views a general target object as the given facade type and raises if the object is not of that
// kind, so that no invalid facade reaches attachGeomObject.
template <class Facade>
Facade narrowed(const ITargetObject& object) {
  Facade typed(object);
  if (!typed.isValid()) RAISE(DEFINE_TARGET_OBJECT);
  return typed;
}

// The record when it is of the type the function reads; its payload is
// read as that type, so any other type is refused (90037) before a field
// is touched.
const kvs_geometry_object& ofType(const kvs_geometry_object& record, int type) {
  if (record.type != type) RAISE(UNKNOWN_OBJECT_TYPE);
  return record;
}

}  // namespace

extern "C" long KVS_DefineTargetRestriObject(long /*manikinId*/, kvs_geometry_object* object,
                                             long* objectId) {
  return kvsFrame("KVS_DefineTargetRestriObject", [&]() -> long {
    // Has to come before the -1 is written through objectId. From then on a call that raises
    // leaves -1 there instead of an old identifier.
    kvsCheckPointers(object, objectId);
    *objectId = -1;
    KvsInterf::getInstance().checkInitFlag(true);
    // Written before the object is made, so that refused records are in
    // the file too.
    kvs_write_target_geometry(*object);
    // A healed object still exists and its identifier is delivered; only the return code differs,
    // so callers must not take that code for a failure.
    bool healed = false;
    *objectId = KvsGeoObjects::getInstance().createObject(object, healed);
    return healed ? KVSERR_TARGET_OBJECT_HEALED : KVSERR_OK;
  });
}

// The result is written only after the lookup and the conversion have returned, so a call that
// raises leaves objectId as it was.
extern "C" long KVS_GetTargetRestriObjectId(long /*manikinId*/, const char* name, long* objectId) {
  return kvsFrame("KVS_GetTargetRestriObjectId", [&] {
    kvsCheckPointers(name, objectId);
    KvsInterf::getInstance().checkInitFlag(true);
    *objectId = KvsId::getId(KvsGeoObjects::getInstance().findObject(name));
  });
}

extern "C" long KVS_DelTargetRestriObject(long /*manikinId*/, const char* name) {
  return kvsFrame("KVS_DelTargetRestriObject", [&] {
    kvsCheckPointers(name);
    KvsInterf::getInstance().checkInitFlag(true);
    KvsGeoObjects::getInstance().removeObject(name);
  });
}

extern "C" long KVS_DelAllTargetRestriObject(void) {
  return kvsFrame("KVS_DelAllTargetRestriObject", [&] {
    KvsInterf::getInstance().checkInitFlag(true);
    KvsGeoObjects::getInstance().removeAllObjects();
  });
}

extern "C" long KVS_AttachStandardObject(long manikinId, kvs_geometry_object* object) {
  return kvsFrame("KVS_AttachStandardObject", [&]() -> long {
    kvsCheckPointers(object);
    Manikin manikin = attachingManikin(manikinId);
    const int type = object->type;
    // Other types are turned away with -1 before the name is read or a temporary is made.
    if (type != GT_POINT && type != GT_LINE && type != GT_POLYLINE && type != GT_LINE_SEGMENT) {
      return -1;
    }
    const std::string name = nameOf(*object);
    // Declared before the handle to the made object, so it is destroyed after it: the object stays
    // until attachGeomObject has returned and is then deleted.
    Temporaries temporaries;
    const ITargetObject made = temporaries.make(*object);
    switch (type) {
      case GT_POINT:
        manikin.attachGeomObject(name, narrowed<ITargetPoint>(made));
        break;
      case GT_LINE:
        manikin.attachGeomObject(name, narrowed<ITargetUnboundedLine>(made));
        break;
      case GT_POLYLINE:
        manikin.attachGeomObject(name, narrowed<ITargetPolygon>(made));
        break;
      // Only GT_LINE_SEGMENT can arrive here, as the test above lets just four types through.
      default:
        manikin.attachGeomObject(name, narrowed<ITargetLineSegment>(made));
        break;
    }
    return KVSERR_OK;
  });
}

extern "C" long KVS_AttachArcObject(long manikinId, kvs_geometry_object* arc, long samples) {
  return kvsFrame("KVS_AttachArcObject", [&] {
    kvsCheckPointers(arc);
    Manikin manikin = attachingManikin(manikinId);
    const std::string name = nameOf(*arc);
    const int count = samplesOf(samples);
    Temporaries temporaries;
    // ofType runs before the circle is read from the payload, and count is the number of samples
    // for the arc.
    manikin.attachGeomObject(name, temporaries.makeArc(ofType(*arc, GT_CIRCLE).data.circle), count);
  });
}

extern "C" long KVS_AttachBSPCurveObject(long manikinId, kvs_geometry_object* curve, long samples) {
  return kvsFrame("KVS_AttachBSPCurveObject", [&] {
    kvsCheckPointers(curve);
    Manikin manikin = attachingManikin(manikinId);
    const std::string name = nameOf(*curve);
    const int count = samplesOf(samples);
    Temporaries temporaries;
    const ITargetObject made = temporaries.make(ofType(*curve, GT_BSPLINE_CURVE));
    manikin.attachGeomObject(name, narrowed<ITargetBSplineCurve>(made), count);
  });
}

extern "C" long KVS_AttachConsObject(long manikinId, kvs_geometry_object* cons,
                                     kvs_geometry_object* surface, long samples) {
  return kvsFrame("KVS_AttachConsObject", [&] {
    kvsCheckPointers(cons, surface);
    Manikin manikin = attachingManikin(manikinId);
    const std::string name = nameOf(*cons);
    const int count = samplesOf(samples);
    Temporaries temporaries;
    // The surface comes first because the curve refers to it by identifier. Its own name is never
    // read, since make replaces it, so it may be null.
    const ITargetObject base = temporaries.make(ofType(*surface, GT_BSPLINE_SURFACE));
    // Changed in a copy, so the surface reference in the caller's record stays untouched. If the
    // type is refused here, the surface made above is still deleted by temporaries.
    kvs_geometry_object curve = ofType(*cons, GT_CONS);
    curve.data.cons.actualSurface.objGlobalID = KvsId::getId(base);
    const ITargetObject made = temporaries.make(curve);
    manikin.attachGeomObject(name, narrowed<ITargetCurveOnSurface>(made), count);
  });
}

extern "C" long KVS_AttachBSPSurfaceObject(long manikinId, kvs_geometry_object* surface,
                                           long samplesU, long samplesV) {
  return kvsFrame("KVS_AttachBSPSurfaceObject", [&] {
    kvsCheckPointers(surface);
    Manikin manikin = attachingManikin(manikinId);
    const std::string name = nameOf(*surface);
    const int nu = samplesOf(samplesU);
    const int nv = samplesOf(samplesV);
    Temporaries temporaries;
    const ITargetObject made = temporaries.make(ofType(*surface, GT_BSPLINE_SURFACE));
    const ITargetBSplineSurface typed(made);
    // Both base classes have an isValid of their own, so each is asked by its qualified name;
    // narrowed, with its single plain call, does not fit this type.
    if (!typed.ITargetObject::isValid() || !typed.IBSplineSurface::isValid()) {
      RAISE(DEFINE_TARGET_OBJECT);
    }
    manikin.attachGeomObject(name, std::vector<IBSplineSurface>{typed}, nu, nv);
  });
}

extern "C" long KVS_AttachTriangleMeshObject(long manikinId, const char* name,
                                             tGeoTriangleList* mesh) {
  return kvsFrame("KVS_AttachTriangleMeshObject", [&] {
    kvsCheckPointers(name, mesh);
    Manikin manikin = attachingManikin(manikinId);
    if (mesh->numOfTriangles < 0) RAISE(INVALID_PARAMETER);
    // A count of 0 with a null array is accepted and attaches an empty list of triangles.
    if (mesh->numOfTriangles > 0 && !mesh->triangles) RAISE(NULL_POINTER);
    std::vector<std::vector<Point3d>> triangles;
    triangles.reserve(static_cast<std::size_t>(mesh->numOfTriangles));
    for (int i = 0; i < mesh->numOfTriangles; ++i) {
      std::vector<Point3d> corners;
      for (const tShadingPointWithNormale* v : mesh->triangles[i].vertices) {
        // Corners are given as pointers, so each is tested before it is read. Only the position is
        // taken, not the normal. Nothing has been attached yet when this raises.
        if (!v) RAISE(NULL_POINTER);
        corners.emplace_back(v->x, v->y, v->z);
      }
      triangles.push_back(std::move(corners));
    }
    manikin.attachGeomObject(name, std::move(triangles));
  });
}

extern "C" long KVS_DetachGeomObject(long manikinId, const char* name) {
  return kvsFrame("KVS_DetachGeomObject", [&] {
    kvsCheckPointers(name);
    // Detaching passes the same checks as attaching, so it too is refused while the manikin is
    // computing.
    attachingManikin(manikinId).detachGeomObject(name);
  });
}
