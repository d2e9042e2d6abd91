// Reading the target geometry exchange file "KorvelTargetGeometry.dat" (the
// file the kernel appends every target object to in export mode) back into
// target objects of the manikin.
//
// The file is read from the current directory as whitespace-separated words:
// per record a separator word, the object's name (upper-cased, at most 511
// characters kept), the geometry type code and the type's body.  Every object
// read is handed to the kernel as a target object under its name; surfaces
// and curves on a surface wait for the face that follows them, which is
// rebuilt on copies in the geometry store (removed again afterwards).
// Diagnostics are lines beginning "#KVExIm# -> " on standard output.
//
// A record whose read fails, whose count is -1, below -1, or more than the
// rest of the file can hold, is abandoned with its lines and nothing of it
// reaches the kernel; after a damaged record the reading goes on at the next
// "+++++" word.  An unknown type code ends the reading.
//
// The target geometry exchange file "KorvelTargetGeometry.dat" read back for a
// row naming "KVIMPORTGEOM" (`KV_ExImReadTargetGeometry`, with
// `IMPORT_KV_TARGET_GEOM` set and `EXPORT_KV_TARGET_GEOM` not): each record
// handed to the kernel as a target object under its upper-case name, faces
// rebuilt from the surface and curves before them on store copies removed
// again; every read and count checked, a broken or damaged record refused with
// its "#KVExIm# -> " lines and nothing of it handed over, the reading going on
// at the next separator.
#ifndef KORVEL_APP_POSTURE_KVEXIM_H
#define KORVEL_APP_POSTURE_KVEXIM_H

#include <cstddef>

#include "base/baseutils.h"

extern "C" {

// Reads the file for the manikin (see above).
void KV_ExImReadTargetGeometry(long manikin);

// The definition of a target object (null: KVS_DefineTargetRestriObject),
// and where the diagnostic lines go (null: standard output); both for tests.
typedef long (*tKvExImDefineFunc)(long manikin, kvs_geometry_object* object, long* objectId);
void KV_ExImSetDefineFunc(tKvExImDefineFunc define);
typedef void (*tKvExImLineFunc)(const char* line);
void KV_ExImSetLineFunc(tKvExImLineFunc print);

}  // extern "C"

// What one reading did.
struct KvExImSummary {
  bool opened = false;
  long records = 0;           // names read
  long handedOver = 0;        // definitions asked of the kernel
  long abandoned = 0;         // records refused with their lines
  std::size_t fileSize = 0;   // bytes of the file
  std::size_t allocated = 0;  // bytes the reader allocated for records
};

// KV_ExImReadTargetGeometry with its summary.
KvExImSummary KV_ExImRead(long manikin);

#endif  // KORVEL_APP_POSTURE_KVEXIM_H
