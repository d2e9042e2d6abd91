// One autonomous manikin: the managers that make it act, the environment it
// acts in, the run-time files it was configured from and the callback
// through which it tells the GUI program what happened.
#ifndef KORVEL_MISC_AUTONOM_AUTONOMOBJECTMANAGER_H
#define KORVEL_MISC_AUTONOM_AUTONOMOBJECTMANAGER_H

#include <string>

#include "misc/autonom/Angle3D.h"
#include "misc/autonom/ErrorData.h"
#include "misc/autonom/Matrix4D.h"
#include "misc/autonom/VHTime.h"
#include "misc/autonom/Vector3D.h"

class CAction;
class CActivity;
class CEnvObjectManager;
class CObjectAnimationManager;
class CObjectBehaviourManager;
class CObjectSensorManager;
class CObjectTimeManager;

// What the callback is told.
enum tAutonomCallbackMode {
  MODE_NEEDS_UPDATE = 0,        // posture or joint angles set, manikin set up: redraw
  MODE_ANIMATION_FINISHED = 1,  // an update ended with nothing left to animate
  MODE_COLLISION_DETECTED = 2,  // an update stopped at a collision
  MODE_ACTION_TERMINATED = 3,   // an action ended
  MODE_TRIGGER_ACTIVATED = 4    // a trigger started an action
};

typedef void (*tAutonomCallback)(tAutonomCallbackMode mode);

class CAutonomObjectManager {
 public:
  CAutonomObjectManager() = default;
  virtual ~CAutonomObjectManager();
  CAutonomObjectManager(const CAutonomObjectManager&) = delete;
  CAutonomObjectManager& operator=(const CAutonomObjectManager&) = delete;

  // Creates the managers and reads autonomsystem/config.cfg of the
  // run-time directory (ProcessError 4 when KORVEL_RT is not set).  ED_OK;
  // ED_CONFIG_FILE_MISSING to ED_BEHAVIOUR_INIT_FAILED, each with its
  // message on standard output; after a failure no manager is left.
  virtual ErrorData init(tAutonomCallback callback);
  // As init, with the configuration file given.
  ErrorData initFromConfig(tAutonomCallback callback, const std::string& config_file);
  // Binds the kernel manikin with the reference points of its shoes.
  ErrorData initManikin(long manikin);
  // One simulation step; ED_TRUE.
  ErrorData update(const CVHTime& now);

  CVector3D getPosition();
  void setPosition(const CVector3D& position);
  void setPositionRel(const CVector3D& offset) { setPosition(position_ + offset); }
  CAngle3D getRotation() const;
  CMatrix4D getRotationM() const;
  void setRotation(const CAngle3D& angles);
  void setRotationRel(const CAngle3D& angles);
  ErrorData setLinkAngle(const std::string& link, const CAngle3D& angles);
  // Queued at the back, merging allowed; the action's number.
  int addAction(CAction* action);
  int addActivity(CActivity* activity);
  bool getMovedFlag() const;
  bool getAnimationState() const;
  ErrorData deleteManager();
  ErrorData fileStreamClose(FILE* file);
  // The reference-point file of a shoe model ("refpoints.Naked" without
  // shoes, ".Female" added for women).
  static std::string refPointsFileName(const std::string& shoe_model, bool female);

  CObjectAnimationManager* getObjAniManager() const { return animation_; }
  CObjectBehaviourManager* getObjBehManager() const { return behaviour_; }
  CObjectSensorManager* getObjSensorManager() const { return sensor_; }
  CObjectTimeManager* getObjTimeManager() const { return time_; }
  CEnvObjectManager* getEnvObjectManager() const { return environment_; }
  void setEnvObjectManager(CEnvObjectManager* manager) { environment_ = manager; }
  // Takes the animation manager (destroying one held before).
  void setObjAniManager(CObjectAnimationManager* manager);

  // The configuration file's directory, ending with the separator, and the
  // key-frame directory beside it.
  std::string getPathName() const { return path_; }
  std::string getKeyFramePathName() const { return key_frame_path_; }
  void setPathName(const std::string& path);
  double getScaleFactor() const { return scale_; }

  tAutonomCallback getCallback() const { return callback_; }
  void setCallback(tAutonomCallback callback) { callback_ = callback; }
  // Calls the callback when one is set.
  void notify(tAutonomCallbackMode mode) const {
    if (callback_ != nullptr) callback_(mode);
  }

  const CAngle3D& getStoredRotation() const { return rotation_; }
  const CVector3D& getStoredPosition() const { return position_; }

 private:
  void destroyManagers();

  std::string path_;
  std::string key_frame_path_;
  CEnvObjectManager* environment_ = nullptr;  // not owned
  double scale_ = 0.0;
  CObjectAnimationManager* animation_ = nullptr;
  CObjectBehaviourManager* behaviour_ = nullptr;
  CObjectSensorManager* sensor_ = nullptr;
  CObjectTimeManager* time_ = nullptr;
  CAngle3D rotation_;
  CVector3D position_;
  tAutonomCallback callback_ = nullptr;
};

#endif  // KORVEL_MISC_AUTONOM_AUTONOMOBJECTMANAGER_H
