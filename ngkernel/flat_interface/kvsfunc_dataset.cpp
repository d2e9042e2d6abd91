// Data sets of a manikin.  Body measures are read from kernel model files;
// the other kinds come with the functions that use them.
#include <string>

#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_dataset.h"
#include "ngkernel/flat_interface/kvs_interf.h"

using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::Manikin;

namespace {
const char* const kModule = "kvsdataset";
// The load mode that replaces the skin points' activity and names.
const long kReplaceSkinPoints = 20465;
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
