#include "misc/autonom/ObjectSensorManager.h"

#include <cstdio>

#include "misc/autonom/EnvObject.h"
#include "misc/autonom/KeywordValues.h"

ErrorData CSensorManager::getPerception(std::vector<CPerception*>& perceptions) {
  ErrorData result = ED_TRUE;
  for (CSensor* s : sensors_)
    if (s->getPerception(perceptions) == ED_FALSE) result = ED_FALSE;
  return result;
}

ErrorData CSensorManager::deleteVec() {
  for (CSensor* s : sensors_) delete s;
  sensors_.clear();
  return ED_TRUE;
}

ErrorData CSenManOmniscient::readVHS(FILE* file, CObjectAnimationManager*,
                                     CEnvObjectManager* environment) {
  environment_ = environment;
  return autonom_keyword::ReadTokenOrEnd(file) == "]Sensor" ? ED_TRUE : ED_FALSE;
}

bool CObjectSensorManager::init(const std::string& file_name, CObjectAnimationManager* animation,
                                CEnvObjectManager* environment) {
  FILE* file = std::fopen(file_name.c_str(), "r");
  if (file == nullptr) {
    std::printf(" Iniblock failure 'sensoric-File'...\n");
    return false;
  }
  bool ok = false;
  if (autonom_keyword::ReadTokenOrEnd(file) == "Sensors[") {
    std::string token = autonom_keyword::ReadTokenOrEnd(file);
    ok = true;
    while (ok && token == "Sensor[") {
      CSensorType type;
      if (type.readP(file) != ED_TRUE) {
        std::printf("Undefined sensor - Type\n");
        ok = false;
        break;
      }
      CSensorManager* manager = nullptr;
      if (type.getValue() == VHS_OMNISCIENT) manager = new CSenManOmniscient;
      if (manager == nullptr || manager->readVHS(file, animation, environment) != ED_TRUE) {
        delete manager;
        ok = false;
        break;
      }
      managers_.push_back(manager);
      token = autonom_keyword::ReadTokenOrEnd(file);
    }
    ok = ok && token == "]Sensors";
  }
  std::fclose(file);
  return ok;
}

ErrorData CObjectSensorManager::getPerception(std::vector<CPerception*>& perceptions) {
  for (CPerception* p : perceptions) delete p;
  perceptions.clear();
  ErrorData result = ED_TRUE;
  for (CSensorManager* m : managers_)
    if (m->getPerception(perceptions) == ED_FALSE) result = ED_FALSE;
  return result;
}

ErrorData CObjectSensorManager::deleteVec() {
  for (CSensorManager* m : managers_) delete m;
  managers_.clear();
  return ED_TRUE;
}

ErrorData CObjectSensorManager::erase() {
  ErrorData result = ED_TRUE;
  for (CSensorManager* m : managers_)
    if (m->erase() == ED_FALSE) result = ED_FALSE;
  return result;
}
