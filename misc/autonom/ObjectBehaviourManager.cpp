#include "misc/autonom/ObjectBehaviourManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/memory.h"
#include "misc/anthro/kaeutils.h"
#include "misc/autonom/Action.h"
#include "misc/autonom/ActionWalk.h"
#include "misc/autonom/AniStateEdge.h"
#include "misc/autonom/AniStatePath.h"
#include "misc/autonom/AniStateVertex.h"
#include "misc/autonom/AutonomCInterface.h"
#include "misc/autonom/AutonomObjectManager.h"
#include "misc/autonom/Behaviour.h"
#include "misc/autonom/EnvObject.h"
#include "misc/autonom/KeywordValues.h"
#include "misc/autonom/ObjectAnimationManager.h"
#include "misc/autonom/ObjectSensorManager.h"
#include "misc/autonom/ObjectTimeManager.h"

namespace {

// A behaviour's lines as its writers put them into the file.
std::string BehaviourLines(const CBehaviour& behaviour) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* memory = open_memstream(&buffer, &size);
  if (memory == nullptr) return std::string();
  behaviour.writeData(memory);
  std::fclose(memory);
  std::string lines(buffer != nullptr ? buffer : "", size);
  std::free(buffer);
  return lines;
}

// True when every name line ("TargetName", "AnchorName", ...) holds one
// token that the token reader takes back whole: the file has no quoting, so
// a name with white space would read as several words and an over-long
// one not at all.
bool NamesReadBack(const std::string& lines) {
  if (lines.empty()) return false;
  size_t start = 0;
  while (start < lines.size()) {
    size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    const std::string line = lines.substr(start, end - start);
    start = end + 1;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos || tab < 4 || line.compare(tab - 4, 4, "Name") != 0) continue;
    const std::string name = line.substr(tab + 1);
    if (name.empty() || name.size() > static_cast<size_t>(KAE_TOKEN_MAX)) return false;
    for (unsigned char c : name)
      if (std::isspace(c)) return false;
  }
  return true;
}

}  // namespace

ErrorData CObjectBehaviourManager::init(CObjectAnimationManager* animation,
                                        CObjectSensorManager* sensor, CObjectTimeManager* time,
                                        const std::string& state_graph_file) {
  if (animation == nullptr || sensor == nullptr || time == nullptr) return ED_FALSE;
  animation_ = animation;
  sensor_ = sensor;
  time_ = time;
  return initAniStateGraph(state_graph_file);
}

CObjectBehaviourManager::~CObjectBehaviourManager() {
  deleteVec();
  clearAniStateGraph();
}

void CObjectBehaviourManager::clearAniStateGraph() {
  for (CAniStateVertex* v : vertices_) delete v;
  vertices_.clear();
  for (CAniStateEdge* e : edges_) delete e;
  edges_.clear();
}

ErrorData CObjectBehaviourManager::initAniStateGraph(const std::string& file_name) {
  if (readAniStateGraphFile(file_name) != ED_TRUE) return ED_FALSE;
  for (CAniStateVertex* v : vertices_) v->initPaths(vertices_);
  for (CAniStateVertex* v : vertices_) v->initShortestPaths(edges_);
  return ED_TRUE;
}

ErrorData CObjectBehaviourManager::readAniStateGraphFile(const std::string& file_name) {
  if (file_name.empty()) return ED_FALSE;
  FILE* file = std::fopen(file_name.c_str(), "r");
  if (file == nullptr) return ED_FALSE;
  clearAniStateGraph();
  std::string token = autonom_keyword::ReadTokenOrEnd(file);
  while (token == "VERTEX") {
    auto* v = new CAniStateVertex;
    v->readASG(file);
    vertices_.push_back(v);
    token = autonom_keyword::ReadTokenOrEnd(file);
  }
  while (token == "EDGE") {
    auto* e = new CAniStateEdge;
    e->readASG(file, vertices_);
    edges_.push_back(e);
    token = autonom_keyword::ReadTokenOrEnd(file);
  }
  std::fclose(file);
  return ED_TRUE;
}

CAniStateVertex* CObjectBehaviourManager::getVertex(CAniStateVertexType posture) const {
  for (CAniStateVertex* v : vertices_)
    if (v->getVType() == posture) return v;
  return nullptr;
}

ErrorData CObjectBehaviourManager::getShortestPathTo(CAniStateVertexType posture,
                                                     CAniStatePath*& path) {
  path = nullptr;
  // The animation state is "finished" (WAITING) between activities.
  if (animation_ == nullptr || animation_->getActionState() != AA_WAITING) return ED_FALSE;
  CAniStateVertexType start = animation_->getCurrentPosture();
  if (start.getValue() == 0) {
    start = animation_->getInitialPostureSwitch() ? ASV_EASY_STANDING : ASV_STANDING;
    if (start.getValue() == ASV_STANDING) animation_->setLastDefinedPosture(start);
  }
  CAniStateVertex* from = getVertex(start);
  CAniStateVertex* to = getVertex(posture);
  if (from == nullptr || to == nullptr) return ED_FALSE;
  path = from->getPathToVertex(to);
  return path != nullptr ? ED_TRUE : ED_FALSE;
}

CAutonomObjectManager* CObjectBehaviourManager::getObjManager() const {
  return animation_ != nullptr ? animation_->getObjManager() : nullptr;
}

// ---------------------------------------------------------------- behaviours

CBehaviour* CObjectBehaviourManager::findBehaviour(const void* handle) const {
  for (CBehaviour* b : behaviours_)
    if (b == handle) return b;
  return nullptr;
}

bool CObjectBehaviourManager::startTimeUsed(const CVHTime& time, const CBehaviour* except) const {
  for (const CBehaviour* b : behaviours_) {
    CVHTime start;
    if (b != except && b->getStartTime(start) == ED_OK && start == time) return true;
  }
  return false;
}

ErrorData CObjectBehaviourManager::appendOffset(CVHTime& offset) const {
  offset = CVHTime();
  const CBehaviour* latest = nullptr;
  CVHTime latest_start;
  for (const CBehaviour* b : behaviours_) {
    CVHTime start;
    if (b->getStartTime(start) != ED_OK) return ED_FAILED;
    if (latest == nullptr || start >= latest_start) {
      latest = b;
      latest_start = start;
    }
  }
  if (latest != nullptr) offset = latest_start + latest->getApproxDuration();
  return ED_OK;
}

ErrorData CObjectBehaviourManager::addBehaviour(CBehaviour* behaviour) {
  if (behaviour == nullptr) return ED_FALSE;
  behaviours_.push_back(behaviour);
  return ED_TRUE;
}

ErrorData CObjectBehaviourManager::addBehaviour(tAutonomBehaviour* record) {
  if (record == nullptr) return ED_NULL_ARGUMENT;
  CVHTime offset;
  if (!behaviours_.empty() && record->append == 1 && appendOffset(offset) != ED_OK)
    return ED_FAILED;
  CBehaviour* behaviour = new CBehaviour(this, time_);
  behaviour->setTimeOffset(offset);
  if (behaviour->setVHB(record) != ED_TRUE) {
    delete behaviour;
    return ED_BEHAVIOUR_INVALID;
  }
  CVHTime start;
  if (behaviour->getStartTime(start) == ED_OK && startTimeUsed(start, nullptr)) {
    delete behaviour;
    return ED_START_TIME_USED;
  }
  behaviour->setRegistered(true);
  behaviours_.push_back(behaviour);
  record->handle = behaviour;
  return ED_OK;
}

ErrorData CObjectBehaviourManager::replaceBehaviour(void* handle, tAutonomBehaviour* record) {
  if (record == nullptr) return ED_NULL_ARGUMENT;
  if (behaviours_.empty()) return ED_NO_BEHAVIOURS;
  CBehaviour* old = findBehaviour(handle);
  // An unknown handle is refused rather than reported as done.
  if (old == nullptr) return ED_BEHAVIOUR_NOT_FOUND;
  if (record->trigger_criterion == TC_TIME_INDEX && startTimeUsed(CVHTime(record->start_time), old))
    return ED_START_TIME_USED;
  CBehaviour* behaviour = new CBehaviour(this, time_);
  if (behaviour->setVHB(record) != ED_TRUE) {
    delete behaviour;
    return ED_BEHAVIOUR_INVALID;
  }
  std::replace(behaviours_.begin(), behaviours_.end(), old, behaviour);
  delete old;
  behaviour->setRegistered(true);
  record->handle = behaviour;
  return ED_OK;
}

ErrorData CObjectBehaviourManager::deleteBehaviour(void* handle) {
  if (behaviours_.empty()) return ED_NO_BEHAVIOURS;
  CBehaviour* behaviour = findBehaviour(handle);
  if (behaviour == nullptr) return ED_BEHAVIOUR_NOT_FOUND;
  behaviours_.erase(std::find(behaviours_.begin(), behaviours_.end(), behaviour));
  delete behaviour;
  return ED_OK;
}

ErrorData CObjectBehaviourManager::getBehaviour(void* handle, tAutonomBehaviour* record) const {
  if (behaviours_.empty()) return ED_NO_BEHAVIOURS;
  if (record == nullptr) return ED_NULL_ARGUMENT;
  const CBehaviour* behaviour = findBehaviour(handle);
  if (behaviour == nullptr) return ED_BEHAVIOUR_NOT_FOUND;
  behaviour->getCIData(record);
  return ED_OK;
}

ErrorData CObjectBehaviourManager::getBehaviours(tAutonomBehaviourList* list) const {
  if (list == nullptr) return ED_NULL_ARGUMENT;
  list->count = 0;
  list->behaviours = nullptr;
  if (behaviours_.empty()) return ED_OK;
  auto* records = static_cast<tAutonomBehaviour*>(
      MemAlloc0F2(behaviours_.size() * sizeof(tAutonomBehaviour), __FILE__, __LINE__));
  if (records == nullptr) return ED_OUT_OF_MEMORY;
  for (size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i]->getCIData(&records[i]);
  list->count = static_cast<int32_t>(behaviours_.size());
  list->behaviours = records;
  return ED_OK;
}

ErrorData CObjectBehaviourManager::getBehaviourCount(int* count) const {
  if (count == nullptr) return ED_NULL_ARGUMENT;
  *count = static_cast<int>(behaviours_.size());
  return ED_OK;
}

ErrorData CObjectBehaviourManager::saveBehaviourFile(const std::string& file_name) const {
  // Every behaviour's lines are made and checked before anything is
  // written, so that a refused list leaves the old file.
  std::string text = "Behaviours[\n";
  for (const CBehaviour* b : behaviours_) {
    const std::string lines = BehaviourLines(*b);
    if (!NamesReadBack(lines)) return ED_NAME_NOT_WRITABLE;
    text += "Behaviour[\n" + lines + "]Behaviour\n";
  }
  text += "]Behaviours\n";
  // Written beside and renamed, so that a failed save keeps the old file.
  const std::string temp = file_name + ".tmp";
  FILE* file = std::fopen(temp.c_str(), "w");
  if (file == nullptr) return ED_FILE_NOT_OPENED;
  std::fwrite(text.data(), 1, text.size(), file);
  const bool written = std::fflush(file) == 0 && !std::ferror(file);
  if (std::fclose(file) != 0 || !written || std::rename(temp.c_str(), file_name.c_str()) != 0) {
    std::remove(temp.c_str());
    return ED_FILE_NOT_OPENED;
  }
  return ED_OK;
}

ErrorData CObjectBehaviourManager::loadBehaviourFile(const std::string& file_name, int mode) {
  FILE* file = std::fopen(file_name.c_str(), "r");
  if (file == nullptr) return ED_FILE_NOT_OPENED;
  struct Closer {
    FILE* f;
    ~Closer() { std::fclose(f); }
  } closer{file};
  // The opening keyword comes first: a file that is no behaviour file
  // leaves the list as it was.
  if (autonom_keyword::ReadTokenOrEnd(file) != "Behaviours[") return ED_BEHAVIOUR_FILE_SYNTAX;
  CVHTime offset;
  if (mode == 0 || mode == 2) {
    if (resetBehaviours() != ED_TRUE || resetActions() != ED_TRUE || resetTriggers() != ED_TRUE)
      return ED_FAILED;
  } else if (mode == 1) {
    if (appendOffset(offset) != ED_OK) return ED_FAILED;
  }
  bool duplicate = false;
  std::string token = autonom_keyword::ReadTokenOrEnd(file);
  while (token == "Behaviour[") {
    CBehaviour* behaviour = new CBehaviour(this, time_);
    if (mode == 1) behaviour->setTimeOffset(offset);
    if (behaviour->readVHB(file) != ED_TRUE) {
      delete behaviour;
      end_of_behaviour_ = false;
      return ED_BEHAVIOUR_INVALID;
    }
    CVHTime start;
    duplicate = behaviour->getStartTime(start) == ED_OK && startTimeUsed(start, nullptr);
    behaviour->setRegistered(true);
    behaviours_.push_back(behaviour);
    token = autonom_keyword::ReadTokenOrEnd(file);
  }
  if (token != "]Behaviours") return ED_BEHAVIOUR_FILE_SYNTAX;
  return duplicate ? ED_START_TIME_USED : ED_OK;
}

// ---------------------------------------------------------------- actions

bool CObjectBehaviourManager::checkAction(CAction* action, bool require_acting_walk,
                                          bool no_merging) {
  if (no_merging || action->getType().getValue() != ACTION_WALK) return false;
  (void)require_acting_walk;  // a walk must be acting in either case
  if (acting_walk_ == nullptr) return false;
  auto* incoming = dynamic_cast<CActionWalk*>(action);
  if (incoming == nullptr) return false;
  for (CAction* queued : queue_) {
    auto* walk = dynamic_cast<CActionWalk*>(queued);
    if (walk == nullptr || queued->getType() != action->getType()) continue;
    walk->resetWayPointVecs();
    walk->setWayPointFlags(false);
    walk->setSpeed(action->getSpeed());
    if (!incoming->getWayPointVec().empty())
      walk->setTargetPositionVec(incoming->getWayPointVec().front());
    walk->setRedirected(true);
    if (animation_ != nullptr) animation_->resetFloorLevelUpToDate();
    return true;
  }
  return false;
}

int CObjectBehaviourManager::addAction(CAction* action, bool at_front, bool require_acting_walk,
                                       bool no_merging) {
  if (action == nullptr) return action_counter_;
  if (at_front) {
    queue_.insert(queue_.begin(), action);
  } else if (checkAction(action, require_acting_walk, no_merging)) {
    // Merged into the queued walk: the queue does not take it.
    delete action;
    return action_counter_;
  } else {
    queue_.push_back(action);
    action_appended_ = true;
  }
  action->setID(++action_counter_);
  return action_counter_;
}

CAction* CObjectBehaviourManager::getAction(int number) const {
  for (CAction* a : queue_)
    if (a->getID() == number) return a;
  return nullptr;
}

ErrorData CObjectBehaviourManager::erasePerception() {
  for (CPerception* p : perceptions_) delete p;
  perceptions_.clear();
  return ED_TRUE;
}

bool CObjectBehaviourManager::headingFor(CVector3D direction) {
  if (animation_ == nullptr) return false;
  direction.z = 0.0;
  const double n = std::sqrt(direction.x * direction.x + direction.y * direction.y);
  if (n == 0.0) return false;
  direction.x /= n;
  direction.y /= n;
  const CVector3D heading = animation_->getHeading(false);
  return std::fabs(heading.x - direction.x) <= 0.05 && std::fabs(heading.y - direction.y) <= 0.05;
}

// ---------------------------------------------------------------- resets

void CObjectBehaviourManager::clearQueue() {
  for (CAction* a : queue_) delete a;
  queue_.clear();
  // Actions of the delete list belong to the queue (or were destroyed
  // with it).
  delete_list_.clear();
  acting_walk_ = nullptr;
}

ErrorData CObjectBehaviourManager::resetActions() {
  clearQueue();
  if (animation_ == nullptr) return ED_TRUE;
  return animation_->resetActivities() != ED_FALSE ? ED_TRUE : ED_FALSE;
}

ErrorData CObjectBehaviourManager::resetBehaviours() {
  for (CBehaviour* b : behaviours_) delete b;
  behaviours_.clear();
  if (time_ != nullptr) time_->resetTimeManager();
  return resetActions();
}

ErrorData CObjectBehaviourManager::resetTriggers() {
  if (time_ == nullptr) return ED_FALSE;
  time_->resetTimeManager();
  for (CBehaviour* b : behaviours_) b->init();
  return resetActions();
}

ErrorData CObjectBehaviourManager::resetSystem() {
  const ErrorData a = resetActions();
  const ErrorData b = resetBehaviours();
  return a == ED_TRUE && b == ED_TRUE ? ED_TRUE : ED_FALSE;
}

ErrorData CObjectBehaviourManager::resetAutonomicSystem() {
  if (resetActions() != ED_TRUE || resetBehaviours() != ED_TRUE) return ED_FALSE;
  if (animation_ == nullptr) return ED_FALSE;
  animation_->setActionState(AA_WAITING);
  animation_->setLastDefinedPosture(ASV_STANDING);
  animation_->setCurrentPosture(animation_->getLastDefinedPosture());
  return ED_TRUE;
}

ErrorData CObjectBehaviourManager::deleteVec() {
  clearQueue();
  for (CBehaviour* b : behaviours_) delete b;
  behaviours_.clear();
  for (CBehaviour* b : queued_) delete b;
  queued_.clear();
  erasePerception();
  return ED_TRUE;
}

ErrorData CObjectBehaviourManager::addQueuedBehaviour(CBehaviour* behaviour) {
  if (behaviour == nullptr) return ED_FALSE;
  queued_.push_back(behaviour);
  return ED_TRUE;
}

// ---------------------------------------------------------------- update

ErrorData CObjectBehaviourManager::update(const CVHTime& now, bool sense) {
  CAutonomObjectManager* objects = getObjManager();
  if (stop_collision_) {
    stop_collision_ = false;
    if (objects != nullptr) objects->notify(MODE_COLLISION_DETECTED);
    animation_state_ = false;
    return ED_TRUE;
  }
  if (sense && sensor_ != nullptr && sensor_->getPerception(perceptions_) == ED_FALSE)
    return ED_FALSE;
  // A behaviour's action may change the list: walk by index.
  for (size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i]->update(now, static_cast<int>(i));
  if (!queue_.empty()) {
    queue_.front()->update(now);
    if (time_ != nullptr) time_->setLastTime(now);
  }
  // Ended actions leave the queue; when one is not (or no longer) there the
  // pass stops and the rest waits for the next update.
  size_t done = 0;
  for (; done < delete_list_.size(); ++done) {
    auto at = std::find(queue_.begin(), queue_.end(), delete_list_[done]);
    if (at == queue_.end()) break;
    queue_.erase(at);
    delete delete_list_[done];
  }
  delete_list_.erase(delete_list_.begin(), delete_list_.begin() + static_cast<long>(done));
  if (animation_ != nullptr && animation_->update(now, sense) == ED_FALSE) return ED_FALSE;
  if (!animation_state_ && objects != nullptr) objects->notify(MODE_ANIMATION_FINISHED);
  return ED_TRUE;
}
