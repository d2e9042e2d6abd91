// The defined state a simulation part works in: the backup keeps the
// manikin's skin-point names and activity and its restrictions in memory,
// switches the skin points off and clears the restrictions, and gives both
// back when it goes out of scope.  The reference skin points of the
// reference shoe "Pelko" are then loaded into the manikin.
#ifndef KORVEL_DBBMOTSIM_MANIKINTASKBACKUP_H
#define KORVEL_DBBMOTSIM_MANIKINTASKBACKUP_H

#include "base/baseutils.h"

namespace NSAnimCore {

class ManikinTaskBackup {
 public:
  // Kernel failures while saving or restoring are ignored.
  explicit ManikinTaskBackup(int manikin);
  ~ManikinTaskBackup();
  ManikinTaskBackup(const ManikinTaskBackup&) = delete;
  ManikinTaskBackup& operator=(const ManikinTaskBackup&) = delete;

 private:
  int manikin_;
  tDataRecord skinPoints_{};
  tDataRecord restrictions_{};
};

}  // namespace NSAnimCore

// Loads the runtime's reference skin points for the manikin's sex: 0 done;
// 2 the state could not be read or the data set not loaded; 3 neither man
// nor woman; 4 another shoe model than "Pelko".
int AC_LoadSkinPointDataSet(int manikin);

#endif  // KORVEL_DBBMOTSIM_MANIKINTASKBACKUP_H
