// Data sets of a manikin.  Body measures are read from kernel model files;
// the other kinds come with the functions that use them.
#include <set>
#include <string>

#include "base/filestat.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_dataset.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/interface/anthropometry.h"

using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::IPosture;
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
}  // namespace

extern "C" long KVS_LoadDataSet(long id, const char* path, long type) {
  return KVS_LoadDataSetExt(id, path, type, kReplaceSkinPoints);
}

extern "C" long KVS_LoadDataSetExt(long id, const char* path, long type, long /*mode*/) {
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
      case DST_REFPOINTS:
        // The points replace the manikin's; a stored point whose name is
        // already in use is skipped and the others are loaded.
        if (!manikin.loadRefPoint(path)) return KVSERR_DATASET_PARTIALLY_READ;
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
