// The sensors of an autonomous manikin, as the sensor file declares them,
// and the perceptions they gather before each regular behaviour update.
#ifndef KORVEL_MISC_AUTONOM_OBJECTSENSORMANAGER_H
#define KORVEL_MISC_AUTONOM_OBJECTSENSORMANAGER_H

#include <cstdio>
#include <string>
#include <vector>

#include "misc/autonom/KeywordValues.h"

class CEnvObjectManager;
class CObjectAnimationManager;
struct CPerception;

// One sensor as the system knows it (no kind of sensor exists yet).
class CSensor {
 public:
  virtual ~CSensor() = default;
  virtual ErrorData getPerception(std::vector<CPerception*>& perceptions) = 0;
};

class CSensorManager {
 public:
  virtual ~CSensorManager() { deleteVec(); }
  // Asks every sensor; ED_TRUE when all succeeded.
  virtual ErrorData getPerception(std::vector<CPerception*>& perceptions);
  // Reads the sensor's block after its type.
  virtual ErrorData readVHS(FILE* file, CObjectAnimationManager* animation,
                            CEnvObjectManager* environment) = 0;
  ErrorData deleteVec();
  ErrorData erase() { return ED_FALSE; }
  const CSensorType& getSensorType() const { return type_; }

 protected:
  std::vector<CSensor*> sensors_;
  CSensorType type_;
};

// Perceives nothing: its manikin's actions ask the environment directly.
class CSenManOmniscient : public CSensorManager {
 public:
  CSenManOmniscient() { type_ = VHS_OMNISCIENT; }
  ErrorData getPerception(std::vector<CPerception*>&) override { return ED_TRUE; }
  // Keeps the environment and reads "]Sensor".
  ErrorData readVHS(FILE* file, CObjectAnimationManager* animation,
                    CEnvObjectManager* environment) override;
  CEnvObjectManager* getEnvObjectManager() const { return environment_; }

 private:
  CEnvObjectManager* environment_ = nullptr;
};

class CObjectSensorManager {
 public:
  CObjectSensorManager() = default;
  ~CObjectSensorManager() { deleteVec(); }
  CObjectSensorManager(const CObjectSensorManager&) = delete;
  CObjectSensorManager& operator=(const CObjectSensorManager&) = delete;

  // Reads the sensor file; false for a file that cannot be read, a syntax
  // error or an unknown sensor (the sensors read before stay).
  bool init(const std::string& file_name, CObjectAnimationManager* animation,
            CEnvObjectManager* environment);
  // Empties the list (destroying its perceptions), then every sensor
  // manager adds its perceptions; ED_FALSE when one failed.
  ErrorData getPerception(std::vector<CPerception*>& perceptions);
  ErrorData deleteVec();
  ErrorData erase();
  const std::vector<CSensorManager*>& getSensorManagerVec() const { return managers_; }

 private:
  std::vector<CSensorManager*> managers_;
};

#endif  // KORVEL_MISC_AUTONOM_OBJECTSENSORMANAGER_H
