// Motion-recorder documents: a manikin's key frames as a model file of the
// object "MotionRecorder".
#ifndef KORVEL_MISC_MOTION_MOTION_RECORDER_H
#define KORVEL_MISC_MOTION_MOTION_RECORDER_H

#include "misc/motion/inbetween_store.h"

namespace NSKorvelMisc {

// Error codes of the motion recorder.
enum TWIO_Errorcode {
  TWIO_ModelDiffers = 3,    // the manikin model differs (model check)
  TWIO_NoManikinState = 4,  // the manikin state cannot be read
  TWIO_WrongVersion = 5,    // the format version is not 1.0
  TWIO_UnknownJoint = 6,    // a joint name is unknown to the manikin
  TWIO_NoJointLimits = 7,   // a joint's limits cannot be read
};

// Writes the store's key frames under `path`.  Store method: coded 0 gives
// plain (compress: compressed); coded set gives enciphered (compress:
// enciphered and compressed).  0, an error code above, or 2 for any other
// failure; a failed write leaves the previous file.
long TW_SaveKeyFramesXML(const char* path, const TwStore* store, long coded, long compress);

// Reads a document in any storage form into the store's import list and its
// pending time information (both applied by TwMergeImport).  Model check
// mask: bit 4 the sex, bit 8 the model base.  0, an error code above, or 2
// for any other failure; on failure the store is left as it was.
long TW_LoadKeyFramesXML(const char* path, TwStore* store, long modelCheckMask);

}  // namespace NSKorvelMisc

#endif  // KORVEL_MISC_MOTION_MOTION_RECORDER_H
