// Snapshots of body points and element axes for the force model.
#include "misc/tools/posture_snapshot.h"

#include <cstring>

#include "base/fname.h"
#include "base/matfunc.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// The order fixes the layout of the coordinate array, so a name may not move without its readers.
const char* const kPoints[SNAPSHOT_POINT_COUNT] = {"GHB",  "GSBR", "GSR",  "GELR", "GHAR", "GM1R",
                                                   "GSBL", "GSL",  "GELL", "GHAL", "GM1L", "GAUM"};
const char* const kElements[SNAPSHOT_ELEMENT_COUNT] = {"OBW", "UAR", "UAL"};

int snapshot(long manikin, double* matrices, double* coordinates) {
  for (int i = 0; i < SNAPSHOT_POINT_COUNT; ++i) {
    long id = 0;
    long rc = KVS_MapName2Id(manikin, MPM_BODYPOINT, kPoints[i], &id);
    t3DPoint p{};
    // Runs only if the name was found, so rc keeps the first failure.
    if (rc == KVSERR_OK) rc = KVS_GetBodyPointCoords(manikin, id, &p);
    if (rc != KVSERR_OK) return static_cast<int>(rc);
    // Point i fills places 3i to 3i + 2; "GAUM", index 11, ends at 35.
    coordinates[3 * i] = p.x;
    coordinates[3 * i + 1] = p.y;
    coordinates[3 * i + 2] = p.z;
  }
  for (int i = 0; i < SNAPSHOT_ELEMENT_COUNT; ++i) {
    long id = 0;
    long rc = KVS_MapName2Id(manikin, MPM_ELEMENT, kElements[i], &id);
    t3DPoint origin{};
    t3DVector x{}, y{}, z{};
    if (rc == KVSERR_OK) rc = KVS_GetElementCoordSys(manikin, id, &origin, &x, &y, &z);
    if (rc != KVSERR_OK) return static_cast<int>(rc);
    const double ax[3] = {x.x, x.y, x.z}, ay[3] = {y.x, y.y, y.z}, az[3] = {z.x, z.y, z.z};
    // Matrix i starts at 16i, so "UAL" begins at 32.
    MAT_FillMatrixByColumns(matrices + 16 * i, ax, ay, az, nullptr);
  }
  return 0;
}

}  // namespace

extern "C" int HoleAktuelleHaltung(long manikin, double* matrices, double* coordinates) {
  return snapshot(manikin, matrices, coordinates);
}

extern "C" int HoleAnthropometrie(long manikin, double* matrices, double* coordinates) {
  tDataRecord saved;
  // Initialised before saving, because the failure path destroys it as well.
  InitDataRecordCont(&saved);
  if (KVS_SaveState2Memory(manikin, 1, TAC_POSTURE, &saved) != KVSERR_OK) {
    DestroyDataRecordCont(&saved);
    return -1;
  }
  char path[500];
  std::strcpy(path, SNAPSHOT_REFERENCE_POSTURE);
  FlnEvaluatePath(path, sizeof path);  // unexpanded, the load below fails
  int result = static_cast<int>(KVS_LoadDataSet(manikin, path, DST_POSTURE));
  // Measured only if the reference posture was loaded; otherwise the load's code is returned.
  if (result == 0) result = snapshot(manikin, matrices, coordinates);
  // Must run on failure too, since the load may have changed the manikin. Its own result is not
  // reported, so result still tells of the load or the snapshot.
  KVS_LoadStateFromMemory(manikin, &saved);
  DestroyDataRecordCont(&saved);
  return result;
}
