// Data sets of a manikin: each kind of its state loaded from and saved to
// a kernel model file, and the save state the manikin keeps per kind.
#include <set>
#include <string>
#include <vector>

#include "base/filestat.h"
#include "base/str.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_dataset.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_shared.h"
#include "ngkernel/interface/anthropometry.h"
#include "ngkernel/interface/kernel_misc.h"
#include "ngkernel/interface/task.h"

using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::IPosture;
using NSKorvel::NSInterface::ITorsoAngleRestriction;
using NSKorvel::NSInterface::Manikin;

namespace {
const char* const kModule = "kvsdataset";
// The load mode that replaces the skin points' activity and names.
const long kReplaceSkinPoints = 20465;

// Loads the posture file; `include` takes only the named degrees of
// freedom, otherwise all but them.  The manikin keeps its posture unless
// the whole load succeeds.
void loadPosture(Manikin& manikin, const char* path, const std::set<std::string>& names,
                 bool include) {
  IPosture backup(manikin);
  manikin.loadPosture(path, names, include);
  backup.resetOnDestroy(false);
}

// The text of a file-name record back from its state, so that a record can
// be put back as it was.
std::string recordText(const std::string& name, Manikin::SaveState state) {
  switch (state) {
    case Manikin::UNSAVED:
      return std::string();
    case Manikin::NO_FILE:
      return "-";
    default:
      return name.empty() ? "=" : name;
  }
}

// Every torso-angle restriction outside the manikin's torso-angle range is
// replaced by one at the limit it passed, with an empty condition.
void kvs_clamp_torso_angle_restrictions(Manikin& manikin) {
  double lower = 0, upper = 0;
  NSKorvel::NSInterface::TorsoAngleGetRange(manikin, lower, upper);
  for (ITorsoAngleRestriction& r : manikin.getTask().getListOfTorsoAngleRestriction()) {
    const double angle = r.getTorsoAngle();
    if (angle >= lower && angle <= upper) continue;
    const double limit = angle < lower ? lower : upper;
    manikin.deleteRestriction(r);
    manikin.createTorsoAngleRestriction(limit, "");
  }
}

// The task of the file replaces the manikin's.  A load that fails leaves
// the task as it was: the facade reads the whole file before it changes the
// task and puts the same restriction objects back when the restore fails,
// so their identifiers stay valid; the file-name record is put back too.
void loadTask(Manikin& manikin, const char* path) {
  std::string name;
  Manikin::SaveState state = Manikin::UNSAVED;
  manikin.getTaskFileName(name, state);
  try {
    manikin.loadTask(path);
  } catch (...) {
    manikin.setTaskFileName(recordText(name, state));
    throw;
  }
  kvs_clamp_torso_angle_restrictions(manikin);
}

// Skin-point names and activity of the file.  With the replacing mode the
// skin points are first reset (none active, no user-defined names), so the
// file's activity replaces the manikin's: the file lists only the active
// points, and a point it does not list keeps its activity.  A load that
// fails puts the previous names and activity back.  False when some names
// of the file could not be matched.
bool loadSkinPoints(KvsMan& kvs_manikin, const char* path, long mode) {
  Manikin manikin = kvs_manikin.getManikin();
  std::string image;
  manikin.saveMemoryNamesAndBPActivity(image);
  std::string name;
  Manikin::SaveState state = Manikin::UNSAVED;
  manikin.getNamesAndBPActivityFileName(name, state);
  try {
    if (mode == kReplaceSkinPoints) {
      kvs_deactivate_skin_points(kvs_manikin);
      kvs_remove_userdef_skin_point_names(kvs_manikin);
    }
    return manikin.loadNamesAndBPActivity(path, true, true);
  } catch (...) {
    kvs_deactivate_skin_points(kvs_manikin);
    kvs_remove_userdef_skin_point_names(kvs_manikin);
    manikin.loadMemoryNamesAndBPActivity(image);
    manikin.setNamesAndBPActivityFileName(recordText(name, state));
    throw;
  }
}

// The kinds without a constant name.
const long kExtObjects = 20011;
const long kPostureLimits = 20012;
// The save state of a manikin made without a file.
const long kNoFile = 20463;
}  // namespace

extern "C" long KVS_LoadDataSet(long id, const char* path, long type) {
  return KVS_LoadDataSetExt(id, path, type, kReplaceSkinPoints);
}

extern "C" long KVS_LoadDataSetExt(long id, const char* path, long type, long mode) {
  return kvsFrame("KVS_LoadDataSetExt", [&]() -> long {
    kvsCheckPointers(path);
    KvsInterf::getInstance().checkInitFlag(true);
    Manikin manikin = KvsInterf::getInstance().getKvsManikin(id).getManikin();
    KvsInterf::getInstance().checkNotComputing(id);
    switch (type) {
      case DST_BODYMEAS:
        // The facade reads the whole file before it changes the manikin,
        // so a failed load leaves the body measures as they were.
        manikin.loadBodyMeasure(path);
        break;
      case DST_POSTURE:
        loadPosture(manikin, path, {}, false);
        break;
      case DST_TASK:
        loadTask(manikin, path);
        break;
      case DST_SKINPOINTS:
        if (!loadSkinPoints(KvsInterf::getInstance().getKvsManikin(id), path, mode)) {
          return KVSERR_DATASET_PARTIALLY_READ;
        }
        break;
      case DST_REFPOINTS:
        // The points replace the manikin's; a stored point whose name is
        // already in use is skipped and the others are loaded.
        if (!manikin.loadRefPoint(path)) return KVSERR_DATASET_PARTIALLY_READ;
        break;
      case kExtObjects:
        manikin.loadExtObject(path);
        break;
      case kPostureLimits:
        manikin.loadPostureLimits(path);
        break;
      default:
        KVS_RAISE(kModule, InterfaceException::UNKNOWN_DATASET_TYPE);
    }
    return KVSERR_OK;
  });
}

extern "C" long KVS_LoadPostureDataSetWithDOFList(long id, const char* path, char** dofNames,
                                                  long count, long exclude) {
  return kvsFrame("KVS_LoadPostureDataSetWithDOFList", [&] {
    kvsCheckPointers(path);
    if (count < 0) KVS_RAISE(kModule, InterfaceException::INVALID_PARAMETER);
    if (count > 0) kvsCheckPointers(dofNames);
    std::set<std::string> names;
    for (long i = 0; i < count; ++i) {
      kvsCheckPointers(dofNames[i]);
      names.insert(dofNames[i]);
    }
    KvsInterf::getInstance().checkInitFlag(true);
    Manikin manikin = KvsInterf::getInstance().getKvsManikin(id).getManikin();
    KvsInterf::getInstance().checkNotComputing(id);
    loadPosture(manikin, path, names, exclude == 0);
  });
}

extern "C" long KVS_DataSetExists(const char* path, long* exists) {
  return kvsFrame("KVS_DataSetExists", [&] {
    kvsCheckPointers(path, exists);
    *exists = FileExists(path);
  });
}

extern "C" long KVS_SaveDataSet(long id, const char* path, long type) {
  return kvsFrame("KVS_SaveDataSet", [&] {
    kvsCheckPointers(path);
    KvsInterf::getInstance().checkInitFlag(true);
    const Manikin manikin = KvsInterf::getInstance().getKvsManikin(id).getManikin();
    switch (type) {
      case DST_BODYMEAS:
        manikin.saveBodyMeasure(path);
        break;
      case DST_POSTURE:
        manikin.savePosture(path);
        break;
      case DST_TASK:
        manikin.saveTask(path);
        break;
      case DST_SKINPOINTS:
        manikin.saveNamesAndBPActivity(path);
        break;
      case DST_REFPOINTS:
        manikin.saveRefPoint(path);
        break;
      case kExtObjects:
        manikin.saveExtObject(path);
        break;
      case kPostureLimits:
        manikin.savePostureLimits(path);
        break;
      default:
        KVS_RAISE(kModule, InterfaceException::UNKNOWN_DATASET_TYPE);
    }
  });
}

extern "C" long KVS_GetDataSetSaveState(long id, long type, long* state, char** fileName) {
  return kvsFrame("KVS_GetDataSetSaveState", [&] {
    kvsCheckPointers(state, fileName);
    *fileName = nullptr;
    KvsInterf::getInstance().checkInitFlag(true);
    const Manikin manikin = KvsInterf::getInstance().getKvsManikin(id).getManikin();
    std::string name;
    Manikin::SaveState record = Manikin::UNSAVED;
    switch (type) {
      case DST_BODYMEAS:
        manikin.getBodyMeasureFileName(name, record);
        break;
      case DST_POSTURE:
        manikin.getPostureFileName(name, record);
        break;
      case DST_TASK:
        manikin.getTaskFileName(name, record);
        break;
      case DST_SKINPOINTS:
        manikin.getNamesAndBPActivityFileName(name, record);
        break;
      case DST_REFPOINTS:
        manikin.getRefPointFileName(name, record);
        break;
      case kExtObjects:
        manikin.getExtObjectFileName(name, record);
        break;
      case kPostureLimits:
        manikin.getPostureLimitsFileName(name, record);
        break;
      default:
        KVS_RAISE(kModule, InterfaceException::UNKNOWN_DATASET_TYPE);
    }
    *state = DSS_UNSAVED;
    if (record == Manikin::SAVED) *state = DSS_SAVED;
    if (record == Manikin::NO_FILE) *state = kNoFile;
    if (!name.empty()) {
      *fileName = StrNewF2(name.c_str(), __FILE__, __LINE__);
      if (!*fileName) KVS_RAISE(kModule, InterfaceException::OUT_OF_MEM);
    }
  });
}
