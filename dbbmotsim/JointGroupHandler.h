// Named groups of joints read once from the runtime file
// "%KORVEL_RT%/dbbmotsim/misc/JointGroups.xml", through which joint lists of
// motion models may name whole groups.
#ifndef KORVEL_DBBMOTSIM_JOINTGROUPHANDLER_H
#define KORVEL_DBBMOTSIM_JOINTGROUPHANDLER_H

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace NSAnimCore {

class JointGroupHandler {
 public:
  // Reads the group file (the XML layer's exception when it cannot).
  explicit JointGroupHandler(const std::string& path);
  virtual ~JointGroupHandler();

  // The single handler, created on first use; a failed creation raises and
  // is tried again at the next call.
  static JointGroupHandler& getInstance();
  // Drops the single handler so that the next getInstance reads the file
  // again (for tests and fuzzing).
  static void resetInstanceForTesting();

  // A copy of the group's joints; empty for an unknown group.
  std::set<std::string> getJointsOfGroup(const std::string& group) const;
  // Group names replaced by their joints; other names kept when they are
  // joints of the manikin.  BaseException 44 for a manikin of 0 or less.
  std::set<std::string> expandJointGroups(std::int32_t manikin,
                                          const std::set<std::string>& names) const;

 private:
  std::map<std::string, std::set<std::string>> groups_;
  static std::unique_ptr<JointGroupHandler>& instance();
};

}  // namespace NSAnimCore

#endif  // KORVEL_DBBMOTSIM_JOINTGROUPHANDLER_H
