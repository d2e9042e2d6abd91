// The ZEFTA percentile posture study of one manikin: the manikin gets the
// study's task and skin points from the run-time directory "zefta", six of
// its body points are pinned to the positions of a percentile record, two
// ball-of-foot lines and a middle plane are made as temporary target
// objects, the task's restrictions are pointed at them and the kernel
// computes the posture.  Afterwards the manikin's own task, skin points and
// target objects are back; only the new posture stays.
//
// Failures are ZeftaError (18 wrong manikin, 19 and 20 run-time files, 23
// posture calculation, 24 a target not fulfilled, the posture kept) or
// ProcessError (3 memory, 5 a failed kernel call).
#ifndef KORVEL_MISC_PROCESS_ZEFTACALC_H
#define KORVEL_MISC_PROCESS_ZEFTACALC_H

#include <cstdint>
#include <map>
#include <string>

#include "base/baseutils.h"
#include "misc/process/ZeftaPercParam.h"

class ZeftaCalc {
 public:
  explicit ZeftaCalc(int32_t manikin) : manikin_(manikin) {}
  ~ZeftaCalc();
  ZeftaCalc(const ZeftaCalc&) = delete;
  ZeftaCalc& operator=(const ZeftaCalc&) = delete;

  void calcPosition(const ZeftaPercParam& record, bool visionControl) const;
  // ZeftaError 18 unless the manikin is a man or a woman.
  void checkManModel() const;

  static const std::string& getRightBofLineName();
  static const std::string& getLeftBofLineName();
  static const std::string& getMiddlePlaneName();

 private:
  struct ManState {
    long gender = 0;
    std::string shoes;
  };

  void saveAll() const;
  void restoreAll() const;
  tDataRecord* saveState(long content) const;
  bool restoreState(tDataRecord* record) const;
  static void deleteDataRec(tDataRecord*& record);
  void loadDatasets() const;
  void loadRestrictionDataset(const std::string& path) const;
  void loadSkinPointDataset(const std::string& path) const;
  std::string getSkinPointFileName() const;
  ManState getManState() const;
  void defineFixRestrictions(const ZeftaPercParam& record) const;
  void defineFixRestr(const char* bodyPoint, const t3DPoint& position) const;
  void deactivateLineOfVisionDirRes() const;
  void defineTempGeoObjects(const ZeftaPercParam& record) const;
  void defineLine(const std::string& name, const t3DPoint& point, const t3DVector& dir) const;
  void definePlane(const std::string& name, const t3DVector& normal, double distance) const;
  static t3DVector normalizeVec(const t3DVector& v);
  std::string getNewTempGeoObjectName(const std::string& base) const;
  const std::string& getExistTempGeoObjectName(const std::string& base) const;
  bool existsGeoObject(const std::string& name) const;
  void redefineTask() const;
  tRestrictionList getRestrictions(long kind) const;
  void redefineBodyPointTargets(const tRestrictionList& list) const;
  void redefineBodyPointLimitSurfs(const tRestrictionList& list) const;
  void redefineSkinSurfTargets(const tRestrictionList& list) const;
  void redefineSkinSurfLimitSurfs(const tRestrictionList& list) const;
  void animateManikin() const;
  void animate() const;
  bool calcTargetLines() const;
  bool calcTargetVectors() const;
  bool deleteTempGeoObjects() const;
  bool deleteObject(const std::string& name) const;
  bool deleteRestrictions() const;
  bool deleteSkinPoints() const;

  int32_t manikin_;
  mutable uint8_t flags_ = 0;  // bit 0 both saved, bit 1 task, bit 2 skin points
  mutable tDataRecord* taskState_ = nullptr;
  mutable tDataRecord* skinPointState_ = nullptr;
  mutable std::map<std::string, std::string> tempNames_;
};

#endif  // KORVEL_MISC_PROCESS_ZEFTACALC_H
