/*
 * Loads named joint groups from XML and expands lists that mix group names and joint names into a
 * plain set of joints. The file is read in the constructor only, and lookups afterwards work on
 * the map in memory. getInstance and resetInstanceForTesting share one static pointer held by
 * instance().
 */
#include "dbbmotsim/JointGroupHandler.h"

#include "dbbmotsim/BaseException.h"
#include "dbbmotsim/MiscFunctionality.h"
#include "misc/i_model_node.h"
#include "misc/model_file.h"
#include "ngkernel/flat_interface/kvs.h"

namespace NSAnimCore {

JointGroupHandler::JointGroupHandler(const std::string& path) {
  NS_XMLInputOutput::ModelFile file(path);
  const NS_XMLInputOutput::IModelNode top = file.getTopNode(true);
  for (const NS_XMLInputOutput::IModelNode& group : top.getNodes("GROUP")) {
    std::set<std::string> joints;
    for (const NS_XMLInputOutput::IModelNode& joint : group.getNodes("JOINT"))
      joints.insert(joint.getStringAttribute("Name"));
    groups_.emplace(group.getStringAttribute("Name"), std::move(joints));  // first one wins
  }
}

JointGroupHandler::~JointGroupHandler() = default;

std::unique_ptr<JointGroupHandler>& JointGroupHandler::instance() {
  static std::unique_ptr<JointGroupHandler> handler;
  return handler;
}

JointGroupHandler& JointGroupHandler::getInstance() {
  std::unique_ptr<JointGroupHandler>& handler = instance();
  if (!handler)
    handler = std::make_unique<JointGroupHandler>(
        AC_EvaluatePath("%KORVEL_RT%/dbbmotsim/misc/JointGroups.xml"));
  return *handler;
}

// References handed out by getInstance earlier dangle after this call.
void JointGroupHandler::resetInstanceForTesting() { instance().reset(); }

std::set<std::string> JointGroupHandler::getJointsOfGroup(const std::string& group) const {
  const auto it = groups_.find(group);
  return it == groups_.end() ? std::set<std::string>() : it->second;
}

std::set<std::string> JointGroupHandler::expandJointGroups(
    std::int32_t manikin, const std::set<std::string>& names) const {
  if (manikin <= 0) throw BaseException("JointGroupHandler", __LINE__, 44, "Invalid manikin ID");
  std::set<std::string> result;
  for (const std::string& name : names) {
    // Groups are tried first, so a group hides a joint of the same name. Its members are added
    // without asking the kernel and are not expanded again.
    const auto it = groups_.find(name);
    if (it != groups_.end()) {
      result.insert(it->second.begin(), it->second.end());
      continue;
    }
    long id = 0;
    // A name that is neither a group nor a joint of this manikin is dropped silently. With a group
    // G of joints a and b, the names G and a give just a and b.
    if (KVS_MapName2Id(manikin, MPM_JOINT, name.c_str(), &id) == KVSERR_OK) result.insert(name);
  }
  return result;
}

}  // namespace NSAnimCore
