// One autonomous manikin: the managers that make it act, the environment it
// acts in, the run-time files it was configured from and the callback
// through which it tells the GUI program what happened.
#ifndef KORVEL_MISC_AUTONOM_AUTONOMOBJECTMANAGER_H
#define KORVEL_MISC_AUTONOM_AUTONOMOBJECTMANAGER_H

#include <string>

#include "misc/autonom/Angle3D.h"
#include "misc/autonom/Vector3D.h"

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
