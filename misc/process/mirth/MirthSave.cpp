/*
 * Saves part of a manikin's state in the constructor and loads it back in restore() or, failing
 * that, in the destructor. The flag saved_ tells both whether record_ still holds a snapshot.
 */
#include "misc/process/mirth/MirthSave.h"

#include <string>

#include "misc/process/errors.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/model_foundation/base_mechanisms/io/log.h"

MirthSave::MirthSave(long content) : content_(content) {
  if (content == TAC_ALL) throw MirthError(MIRTH_SAVE_STATE_FAILED, __FILE__, __LINE__);
  if (KVS_GetActiveManikin(&manikin_) != KVSERR_OK)
    throw MirthError(MIRTH_NO_ACTIVE_MANIKIN, __FILE__, __LINE__);
  save();
}

MirthSave::MirthSave(long content, long manikin) : manikin_(manikin), content_(content) {
  if (content == TAC_ALL) throw MirthError(MIRTH_SAVE_STATE_FAILED, __FILE__, __LINE__);
  save();
}

void MirthSave::save() {
  if (KVS_SaveState2Memory(manikin_, 1, content_, &record_) != KVSERR_OK) {
    // A constructor that throws gets no destructor call, so the record has to be released here.
    DestroyDataRecordCont(&record_);
    throw MirthError(MIRTH_SAVE_STATE_FAILED, __FILE__, __LINE__);
  }
  saved_ = true;
}

void MirthSave::restore() {
  if (!saved_) return;
  if (KVS_LoadStateFromMemory(manikin_, &record_) != KVSERR_OK)
    throw MirthError(MIRTH_RESTORE_STATE_FAILED, __FILE__, __LINE__);
  // Reached only after a successful load; a throw above keeps the record and saved_ for the
  // destructor.
  DestroyDataRecordCont(&record_);
  saved_ = false;
}

MirthSave::~MirthSave() {
  if (!saved_) return;
  if (KVS_LoadStateFromMemory(manikin_, &record_) != KVSERR_OK) {
    // An exception leaving a destructor would end the program, so logging errors are swallowed.
    try {
      if (NSModelFoundation::Log* log = NSModelFoundation::Log::tryInstance())
        if (log->isEnabled(log->getLogLevelId("Errors")))
          log->getStream() << "MirthSave: the saved state of manikin " << manikin_
                           << " could not be restored" << std::endl;
    } catch (...) {
      // A failing report must not become a second failure.
    }
  }
  DestroyDataRecordCont(&record_);
}
