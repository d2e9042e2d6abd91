/*
 * Rewrites a geometry record in place, choosing the work by its type. References are translated in
 * two look-ups: store identifier to name, then name to the active manikin's target object. One
 * code runs through the nested loops as their condition, so the first failure stops the rest.
 * Calling it twice on one record would convert converted values again.
 */
#include "miscgeom/geoobjconv.h"

#include <cmath>

#include "base/str.h"
#include "geom/kgs.h"
#include "ngkernel/flat_interface/kvs_func_geoobj.h"
#include "ngkernel/flat_interface/kvs_func_manikin.h"

namespace {

const char* const kModule = "geoobjconv.cpp";

// The reference now names the kernel's target object of the store object's
// name.
long ConvertReference(kvs_geometry_object_ref& ref) {
  const int type = ref.typeOfObj;
  const unsigned long storeId = static_cast<unsigned long>(ref.objGlobalID);
  // Blanked before the look-ups, so a failure leaves no store identifier behind; type and
  // identifier are filled in again only after both succeed.
  ref.typeOfObj = 0;
  ref.objLocalID = -1;
  ref.objGlobalID = -1;
  char* name = nullptr;
  long code = KGS_GetName(storeId, &name);
  long manikin = 0, target = -1;
  if (code == 0) code = KVS_GetActiveManikin(&manikin);
  if (code == 0) code = KVS_GetTargetRestriObjectId(manikin, name, &target);
  // The name is needed until the target look-up and is released on success and failure alike.
  StrFreeF2(&name, kModule, __LINE__);
  if (code != 0) return code;
  ref.objGlobalID = target;
  ref.typeOfObj = type;
  return 0;
}

void ClearReference(kvs_geometry_object_ref& ref) {
  ref.typeOfObj = 0;
  ref.objLocalID = -1;
  ref.objGlobalID = -1;
  StrFreeF2(&ref.objName, kModule, __LINE__);
}

}  // namespace

int ConvertGeoBaseObjectToTempArchObject(kvs_geometry_object* object) {
  if (object == nullptr) return KVSERR_NULL_POINTER;
  long code = 0;
  switch (object->type) {
    case GT_CIRCLE:
      // An angle of pi / 2 becomes 90.
      object->data.circle.startAngle *= 180.0 / M_PI;
      object->data.circle.endAngle *= 180.0 / M_PI;
      break;
    case GT_CONS:
      code = ConvertReference(object->data.cons.actualSurface);
      // The secondary reference is cleared only after the surface was converted, so a failure
      // leaves it untouched.
      if (code == 0) ClearReference(object->data.cons.sekCurveId);
      break;
    case GT_FACE: {
      tFace& face = object->data.face;
      code = ConvertReference(face.actualSurface);
      for (int b = 0; code == 0 && b < face.numOfBoundaries && face.boundaries != nullptr; ++b) {
        tFaceBoundary& loop = face.boundaries[b];
        for (int i = 0; code == 0 && i < loop.numOfCurveOnSurface && loop.curveOnSurfaceParts; ++i)
          code = ConvertReference(loop.curveOnSurfaceParts[i].curveOnSurfaceId);
      }
      break;
    }
    case GT_GROUP: {
      tGroup& group = object->data.group;
      for (int i = 0; code == 0 && i < group.numOfObjects && group.objects != nullptr; ++i)
        code = ConvertReference(group.objects[i]);
      break;
    }
    default:
      break;
  }
  return static_cast<int>(code);
}
