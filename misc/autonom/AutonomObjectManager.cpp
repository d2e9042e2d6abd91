#include "misc/autonom/AutonomObjectManager.h"

#include "misc/autonom/ObjectAnimationManager.h"
#include "misc/autonom/proc_base.h"

CAutonomObjectManager::~CAutonomObjectManager() {
  delete animation_;
  animation_ = nullptr;
  environment_ = nullptr;
}

void CAutonomObjectManager::setObjAniManager(CObjectAnimationManager* manager) {
  if (manager == animation_) return;
  delete animation_;
  animation_ = manager;
}

void CAutonomObjectManager::setPathName(const std::string& path) {
  path_ = path;
  key_frame_path_ = path + "Keys";
}
