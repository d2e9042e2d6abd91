/*
 * Builds the animation, behaviour, sensor and time managers of the autonomous manikin from a
 * configuration file, then binds a manikin and advances the system step by step. These four
 * managers are owned here, while the environment manager is only borrowed and has to be set before
 * init. Initialisation runs sensor, animation, behaviour, time, and a step that reports failure
 * tears all four down again. Afterwards initManikin loads the reference points that fit the
 * manikin's shoes, and update decides for each time step whether animation runs. The remaining
 * methods pass on to the animation or behaviour manager and fall back to a default when it is
 * absent.
 */
#include "misc/autonom/AutonomObjectManager.h"

#include <cstdio>
#include <cstring>

#include "base/fname.h"
#include "misc/anthro/kaeutils.h"
#include "misc/autonom/Behaviour.h"
#include "misc/autonom/EnvObjectManager.h"
#include "misc/autonom/ObjectAnimationManager.h"
#include "misc/autonom/ObjectBehaviourManager.h"
#include "misc/autonom/ObjectSensorManager.h"
#include "misc/autonom/ObjectTimeManager.h"
#include "misc/autonom/proc_base.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

const char kDirectory[] = "autonomsystem";
constexpr long kGenderWoman = 20562;

}  // namespace

CAutonomObjectManager::~CAutonomObjectManager() {
  destroyManagers();
  // Only the pointer is dropped; the environment manager is not owned and lives on.
  environment_ = nullptr;
}

void CAutonomObjectManager::destroyManagers() {
  // The behaviour manager's lists reach the animation manager: empty them
  // first.
  if (behaviour_ != nullptr) behaviour_->deleteVec();
  // Each pointer is set to null after its delete because the other methods test for null, and
  // because this runs again from the destructor after a failed init.
  delete animation_;
  animation_ = nullptr;
  delete behaviour_;
  behaviour_ = nullptr;
  delete sensor_;
  sensor_ = nullptr;
  delete time_;
  time_ = nullptr;
}

void CAutonomObjectManager::setObjAniManager(CObjectAnimationManager* manager) {
  // Setting the manager already held must do nothing; otherwise it would be deleted and then kept
  // as a dangling pointer.
  if (manager == animation_) return;
  delete animation_;
  animation_ = manager;
}

void CAutonomObjectManager::setPathName(const std::string& path) {
  path_ = path;
  // No separator is inserted: a path "rt/autonomsystem/" gives "rt/autonomsystem/Keys", so the
  // path has to end with its own.
  key_frame_path_ = path + "Keys";
}

ErrorData CAutonomObjectManager::init(tAutonomCallback callback) {
  return initFromConfig(callback, ProcBase::getRuntimeFileName(kDirectory, "config.cfg"));
}

ErrorData CAutonomObjectManager::initFromConfig(tAutonomCallback callback,
                                                const std::string& config_file) {
  callback_ = callback;
  // Allows a second initialisation: the old managers go before new ones are made.
  destroyManagers();
  animation_ = new CObjectAnimationManager;
  behaviour_ = new CObjectBehaviourManager;
  sensor_ = new CObjectSensorManager;
  time_ = new CObjectTimeManager;
  const std::string null_posture = ProcBase::getRuntimeFileName(kDirectory, "Null.posture");
  const std::string flex = ProcBase::getRuntimeFileName(kDirectory, "hypermobility.flex");

  FlnComponents parts{};
  if (config_file.size() <= 260 && FlnSplit(config_file.c_str(), &parts) >= 0) {
    setPathName(std::string(parts.fnc_drive) + parts.fnc_dir);
  } else {
    // With a name over 260 characters, or one that cannot be split, the path is empty and the
    // state graph and sensor file names stay exactly as the configuration gives them.
    setPathName(std::string());
  }

  FILE* file = std::fopen(config_file.c_str(), "r");
  ErrorData result = ED_OK;
  // One buffer serves all three file names. The comma expressions in the chain below copy each
  // name into its full path before the next read overwrites the buffer.
  char value[KAE_TOKEN_MAX + 1];
  std::string state_graph, last_postures, sensors;
  if (file == nullptr) {
    std::printf(" Missing Configuration-File in Path...(%s) \n", config_file.c_str());
    result = ED_CONFIG_FILE_MISSING;
  } else if (gReadParameter(file, "FILES[") != ED_TRUE) {
    std::printf(" Missing keyword 'FILES['...\n");
    result = ED_FILES_BLOCK_MISSING;
  } else if (gReadParameterSTRING(file, "ANISTATE_FILE", value) != ED_TRUE) {
    std::printf(" Missing 'aniState-FileName'...\n");
    result = ED_ANISTATE_FILE_MISSING;
  } else if ((state_graph = path_ + value),
             gReadParameterSTRING(file, "LASTDEFINEDPOSTURE_FILE", value) != ED_TRUE) {
    std::printf(" Missing lastDefinedPostureFileName... \n");
    result = ED_LASTDEFINEDPOSTURE_FILE_MISSING;
  } else if ((last_postures = key_frame_path_ + value),
             gReadParameterSTRING(file, "SENSORIC_FILE", value) != ED_TRUE) {
    std::printf(" Missing sensoric File...\n");
    result = ED_SENSORIC_FILE_MISSING;
  } else {
    sensors = path_ + value;
    animation_->setInitialPostureSwitch(false);
    // The closing keyword is required as well, and its absence gives the same code as a missing
    // opening one.
    if (gReadParameter(file, "]FILES") != ED_TRUE) {
      std::printf(" Missing keyword ']FILES'...\n");
      result = ED_FILES_BLOCK_MISSING;
    }
  }
  if (file != nullptr) std::fclose(file);

  // Each step runs only while result is still ED_OK, so the code of the first failure is the one
  // returned. The sensor manager receives the animation manager here before that one has been
  // initialised itself.
  if (result == ED_OK && !sensor_->init(sensors, animation_, environment_)) {
    std::printf(" Senoric init failure...\n");
    result = ED_SENSOR_INIT_FAILED;
  }
  if (result == ED_OK && animation_->init(this, last_postures, null_posture, flex) == ED_FALSE) {
    std::printf(" Conversion init failure...\n");
    result = ED_ANIMATION_INIT_FAILED;
  }
  // Comes after the sensor and animation steps because it is handed both of those managers.
  if (result == ED_OK && behaviour_->init(animation_, sensor_, time_, state_graph) == ED_FALSE) {
    std::printf(" ObjectBehaviourManager Init failed...\n");
    result = ED_BEHAVIOUR_INIT_FAILED;
  }
  if (result != ED_OK) {
    // With the managers gone, initManikin answers ED_FAILED and update does nothing until a later
    // init succeeds.
    destroyManagers();
    return result;
  }
  // Last, because the time manager is given the behaviour manager, which must be ready by then.
  time_->init(behaviour_, CVHTime());
  return ED_OK;
}

// Builds the file name from shoe model and gender: "Boot" gives "refpoints.Boot", or
// "refpoints.Boot.Female" for a woman. An empty model gives "refpoints.Naked" for both.
std::string CAutonomObjectManager::refPointsFileName(const std::string& shoe_model, bool female) {
  if (shoe_model.empty()) return "refpoints.Naked";
  return "refpoints." + shoe_model + (female ? ".Female" : "");
}

ErrorData CAutonomObjectManager::initManikin(long manikin) {
  if (animation_ == nullptr) return ED_FAILED;
  tManState state{};
  // A null shoe model counts as failure, since a std::string must not be built from a null
  // pointer. An empty one is accepted and means barefoot.
  if (KVS_GetManState(manikin, &state) != KVSERR_OK || state.shoeModel == nullptr) {
    kvsFreeString(&state.shoeModel);
    return ED_FAILED;
  }
  // The name is built as a copy before the kernel's string is released on the next line.
  const std::string name = refPointsFileName(state.shoeModel, state.gender == kGenderWoman);
  kvsFreeString(&state.shoeModel);
  return animation_->initManikin(manikin, ProcBase::getRuntimeFileName(kDirectory, name));
}

// Chooses between three states before the time step. Behaviours not yet fired or actions in the
// queue keep the animation on. If only queued behaviours are left, they are taken over after the
// step. If nothing is left, the animation goes off and the fired marks are cleared, so the same
// behaviours count as waiting again.
ErrorData CAutonomObjectManager::update(const CVHTime& now) {
  if (behaviour_ == nullptr || time_ == nullptr) return ED_TRUE;
  size_t waiting = 0;
  for (const CBehaviour* b : behaviour_->getBehaviourVec())
    if (!b->getFired()) ++waiting;
  bool take_over = false;
  if (waiting != 0 || !behaviour_->getActionQueue().empty()) {
    behaviour_->setAnimationState(true);
  } else if (!behaviour_->getBehaviourQueuedVec().empty()) {
    behaviour_->setAnimationState(true);
    take_over = true;
  } else {
    behaviour_->setAnimationState(false);
    for (CBehaviour* b : behaviour_->getBehaviourVec()) b->setFired(false);
  }
  time_->update(now);
  if (take_over) {
    // A copy, because releasing the queue and adding behaviours change the manager's own lists
    // while this loop runs.
    const std::vector<CBehaviour*> queued = behaviour_->getBehaviourQueuedVec();
    behaviour_->releaseQueuedBehaviours();
    int k = 0;
    for (CBehaviour* b : queued) {
      ++k;
      CVHTime start;
      // Each queued behaviour gets its own start time, one millisecond after the one before, which
      // keeps their order. Three of them taken over at millisecond 500 start at 501, 502 and 503,
      // so the next time step is the first that can see them.
      start.setRaw(now.getDays(), now.getHours(), now.getMinutes(), now.getMilliseconds() + k);
      b->getTrigger().setStartTime(start);
      b->init();
      behaviour_->addBehaviour(b);
    }
    // Set again so that the step ends with the animation on, whatever the time step and the adding
    // did to it.
    behaviour_->setAnimationState(true);
  }
  return ED_TRUE;
}

CVector3D CAutonomObjectManager::getPosition() {
  // Refreshes the stored position from the animation manager; without one the last known position
  // is returned.
  if (animation_ != nullptr) position_ = animation_->getKorvelPosition();
  return position_;
}

void CAutonomObjectManager::setPosition(const CVector3D& position) {
  if (animation_ != nullptr) animation_->setKorvelPosition(position);
  position_ = position;
}

CAngle3D CAutonomObjectManager::getRotation() const {
  return animation_ != nullptr ? animation_->getKorvelRotation() : CAngle3D();
}

CMatrix4D CAutonomObjectManager::getRotationM() const {
  return animation_ != nullptr ? animation_->getRotationM() : CMatrix4D::identity();
}

void CAutonomObjectManager::setRotation(const CAngle3D& angles) {
  if (animation_ != nullptr) animation_->setKorvelRotation(angles);
  rotation_ = angles;
}

void CAutonomObjectManager::setRotationRel(const CAngle3D& angles) {
  // Adds to the angles last given to setRotation, not to those the animation manager reports, and
  // does not wrap: 350 plus 20 gives 370.
  setRotation(CAngle3D(rotation_.x + angles.x, rotation_.y + angles.y, rotation_.z + angles.z));
}

ErrorData CAutonomObjectManager::setLinkAngle(const std::string& link, const CAngle3D& angles) {
  // Without an animation manager the angles are dropped, and the result is still ED_TRUE.
  if (animation_ != nullptr) animation_->setLinkAngle(link, angles);
  return ED_TRUE;
}

int CAutonomObjectManager::addAction(CAction* action) {
  return behaviour_ != nullptr ? behaviour_->addAction(action, false, false, false) : 0;
}

int CAutonomObjectManager::addActivity(CActivity* activity) {
  return animation_ != nullptr ? animation_->addActivity(activity) : 0;
}

bool CAutonomObjectManager::getMovedFlag() const {
  return behaviour_ != nullptr && behaviour_->getMovedFlag();
}

bool CAutonomObjectManager::getAnimationState() const {
  return behaviour_ != nullptr && behaviour_->getAnimationState();
}

// Unlike destroyManagers this keeps the time manager. It is not stepped any more, because update
// returns early once behaviour_ is null.
ErrorData CAutonomObjectManager::deleteManager() {
  if (behaviour_ != nullptr) behaviour_->deleteVec();
  delete animation_;
  animation_ = nullptr;
  delete behaviour_;
  behaviour_ = nullptr;
  delete sensor_;
  sensor_ = nullptr;
  return ED_TRUE;
}

ErrorData CAutonomObjectManager::fileStreamClose(FILE* file) {
  // A null file is skipped, since fclose must not be given one; the managers are deleted either
  // way.
  if (file != nullptr) std::fclose(file);
  return deleteManager();
}
