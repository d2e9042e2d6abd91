// The decision layer of one autonomous manikin: the behaviours, the queue of
// actions they start, the latest perceptions and the posture state graph.
// The time manager updates it; it updates the first queued action and the
// animation manager.
#ifndef KORVEL_MISC_AUTONOM_OBJECTBEHAVIOURMANAGER_H
#define KORVEL_MISC_AUTONOM_OBJECTBEHAVIOURMANAGER_H

#include <cstdio>
#include <string>
#include <vector>

#include "misc/autonom/AniState.h"
#include "misc/autonom/VHTime.h"
#include "misc/autonom/Vector3D.h"

class CAction;
class CAniStateEdge;
class CAniStatePath;
class CAniStateVertex;
class CActionWalk;
class CAutonomObjectManager;
class CBehaviour;
class CObjectAnimationManager;
class CObjectSensorManager;
class CObjectTimeManager;
struct CPerception;
struct tAutonomBehaviour;
struct tAutonomBehaviourList;

class CObjectBehaviourManager {
 public:
  CObjectBehaviourManager() = default;
  ~CObjectBehaviourManager();
  CObjectBehaviourManager(const CObjectBehaviourManager&) = delete;
  CObjectBehaviourManager& operator=(const CObjectBehaviourManager&) = delete;

  // ED_FALSE when a manager is missing; else the state graph's result.
  ErrorData init(CObjectAnimationManager* animation, CObjectSensorManager* sensor,
                 CObjectTimeManager* time, const std::string& state_graph_file);
  // Reads the state graph file (replacing a graph read before), then the
  // paths of every vertex; ED_FALSE when the file cannot be read.
  ErrorData initAniStateGraph(const std::string& file_name);
  // "VERTEX" records, then "EDGE" records, up to the first other token.
  // ED_FALSE for a missing name or a file that cannot be opened.
  ErrorData readAniStateGraphFile(const std::string& file_name);
  // The cheapest path from the current posture (STANDING, or EASY_STANDING
  // when placed by the object manager, for an undefined one) to the
  // posture.  ED_FALSE while an animation runs or when either posture has
  // no vertex.
  ErrorData getShortestPathTo(CAniStateVertexType posture, CAniStatePath*& path);
  // The first vertex of the posture, or null.
  CAniStateVertex* getVertex(CAniStateVertexType posture) const;
  const std::vector<CAniStateVertex*>& getVertexVec() const { return vertices_; }
  const std::vector<CAniStateEdge*>& getEdgeVec() const { return edges_; }
  // Destroys the vertices and edges.
  void clearAniStateGraph();

  // ---- behaviours, by the function interface's records
  ErrorData addBehaviour(tAutonomBehaviour* record);
  ErrorData replaceBehaviour(void* handle, tAutonomBehaviour* record);
  ErrorData deleteBehaviour(void* handle);
  ErrorData getBehaviour(void* handle, tAutonomBehaviour* record) const;
  ErrorData getBehaviours(tAutonomBehaviourList* list) const;
  ErrorData getBehaviourCount(int* count) const;
  // Modes: 0 and 2 replace the list, 1 appends after its last behaviour.
  ErrorData loadBehaviourFile(const std::string& file_name, int mode);
  // ED_OK; ED_NAME_NOT_WRITABLE, the old file kept, when a behaviour holds
  // a name that the file would not read back whole (white space, empty or
  // longer than a token); ED_FILE_NOT_OPENED when it cannot be written.
  ErrorData saveBehaviourFile(const std::string& file_name) const;
  // Appends a made behaviour; ED_FALSE for null.
  ErrorData addBehaviour(CBehaviour* behaviour);
  // The listed behaviour of that handle (identity only), or null.
  CBehaviour* findBehaviour(const void* handle) const;

  // ---- actions
  // Queues the action (or merges a walk into a queued one); the counter.
  int addAction(CAction* action, bool at_front, bool require_acting_walk, bool no_merging);
  CAction* getAction(int number) const;
  ErrorData abortAction(int, bool) { return ED_TRUE; }
  void addToDeleteList(CAction* action) { delete_list_.push_back(action); }
  const std::vector<CAction*>& getActionQueue() const { return queue_; }

  ErrorData erasePerception();
  bool headingFor(CVector3D direction);

  ErrorData resetActions();
  ErrorData resetBehaviours();
  ErrorData resetTriggers();
  ErrorData resetSystem();
  ErrorData resetAutonomicSystem();
  ErrorData deleteVec();

  // One step at `now`; ED_FALSE when sensing or animating failed.
  ErrorData update(const CVHTime& now, bool sense);

  // ---- state
  const std::vector<CBehaviour*>& getBehaviourVec() const { return behaviours_; }
  const std::vector<CBehaviour*>& getBehaviourQueuedVec() const { return queued_; }
  ErrorData addQueuedBehaviour(CBehaviour* behaviour);
  // Empties the queue of queued behaviours without destroying them (they
  // have been taken over).
  void releaseQueuedBehaviours() { queued_.clear(); }
  std::vector<CPerception*>& getPerceptionVec() { return perceptions_; }
  CObjectAnimationManager* getObjAniManager() const { return animation_; }
  CObjectTimeManager* getObjTimeManager() const { return time_; }
  CObjectSensorManager* getObjSensorManager() const { return sensor_; }
  // The object manager of the animation manager (the callback's owner).
  CAutonomObjectManager* getObjManager() const;

  bool getEndOfBehaviour() const { return end_of_behaviour_; }
  void setEndOfBehaviour(bool on) { end_of_behaviour_ = on; }
  bool getAnimationState() const { return animation_state_; }
  void setAnimationState(bool on) { animation_state_ = on; }
  bool getMovedFlag() const { return moved_; }
  void setMovedFlag(bool on) { moved_ = on; }
  int getStopCollisionFlag() const { return stop_collision_ ? 1 : 0; }
  bool setStopCollisionFlag(int on) {
    stop_collision_ = on != 0;
    return true;
  }
  double getGlobalSpeedFactor() const { return global_speed_factor_; }
  bool getGlobalSpeed() const { return global_speed_; }
  // The switch and the factor that override every action's speed.
  void setGlobalSpeed(bool on, double factor) {
    global_speed_ = on;
    global_speed_factor_ = factor;
  }
  double getStepRangeFactor() const { return step_range_factor_; }
  void setStepRangeFactor(double f) { step_range_factor_ = f; }
  bool getStepRange() const { return step_range_; }
  void setStepRange(bool on) { step_range_ = on; }
  double getDistance() const { return distance_; }
  void setDistance(double d) { distance_ = d; }
  double getOldDistance() const { return old_distance_; }
  void setOldDistance(double d) { old_distance_ = d; }
  double getTemplateSpeedFactor() const { return template_speed_; }
  void setTemplateSpeedFactor(double f) { template_speed_ = f; }
  bool getActionAppended() const { return action_appended_; }
  CActionWalk* getActingWalk() const { return acting_walk_; }
  void setActingWalk(CActionWalk* walk) { acting_walk_ = walk; }

 private:
  // The append offset: the latest start time plus its behaviour's
  // duration; ED_FAILED when a listed behaviour has no start time.
  ErrorData appendOffset(CVHTime& offset) const;
  bool startTimeUsed(const CVHTime& time, const CBehaviour* except) const;
  bool checkAction(CAction* action, bool require_acting_walk, bool no_merging);
  void clearQueue();

  std::vector<CAction*> delete_list_;
  std::vector<CAction*> queue_;
  CObjectAnimationManager* animation_ = nullptr;
  bool end_of_behaviour_ = false;
  CObjectSensorManager* sensor_ = nullptr;
  CObjectTimeManager* time_ = nullptr;
  std::vector<CPerception*> perceptions_;
  std::vector<CBehaviour*> behaviours_;
  int action_counter_ = 0;
  bool animation_state_ = true;
  bool moved_ = false;
  bool stop_collision_ = false;
  double global_speed_factor_ = 0.0;
  bool global_speed_ = false;
  double step_range_factor_ = 0.5;
  bool step_range_ = false;
  double distance_ = 0.0;
  double old_distance_ = 0.0;
  double template_speed_ = 1.0;
  bool action_appended_ = false;
  CActionWalk* acting_walk_ = nullptr;
  std::vector<CBehaviour*> queued_;
  std::vector<CAniStateVertex*> vertices_;
  std::vector<CAniStateEdge*> edges_;
};

#endif  // KORVEL_MISC_AUTONOM_OBJECTBEHAVIOURMANAGER_H
