// References of topology objects to store geometry, by name.
#ifndef KORVEL_TOPOCON_CTOPOOBJREFERENCE_H
#define KORVEL_TOPOCON_CTOPOOBJREFERENCE_H

#include <string>

#include "base/baseutils.h"

class CTopoObjReference {
 public:
  // Reads the geometry of the store object called `name` into *object
  // (KGS_GetData with the type found; the record's name is a new string and
  // its arrays are the caller's, released with DestroyGeoObjCont).  The
  // record's name pointer is cleared first; its previous contents are not
  // released.  False, with *object untouched, when the store does not know
  // the name or the look-up fails; false also when the data cannot be read
  // (then release the record as after a successful call).  False for a null
  // record.
  static bool resolveObjectReference(const std::string& name, kvs_geometry_object* object);
};

#endif  // KORVEL_TOPOCON_CTOPOOBJREFERENCE_H
