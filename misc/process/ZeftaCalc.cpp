/*
 * Computes a manikin posture from the points of a ZeftaPercParam record. calcPosition saves the
 * manikin's restrictions and skin points, loads the ZEFTA data sets, pins body points, defines two
 * lines and a plane, and points the loaded restrictions at them before animating. restoreAll then
 * puts the saved content back, on success and on failure. The steps share the saved records,
 * flags_ and tempNames_, which even const methods change, so one object can run only one
 * calculation at a time.
 */
#include "misc/process/ZeftaCalc.h"

#include <cmath>
#include <memory>

#include "base/memory.h"
#include "base/str.h"
#include "misc/autonom/proc_base.h"
#include "misc/man_name.h"
#include "misc/process/ZeftaUtil.h"
#include "misc/process/errors.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

[[noreturn]] void kernelFailed(int line) {
  throw ProcessError(PROCERR_INVALID_VALUE, __FILE__, line);
}

[[noreturn]] void noMemory(int line) { throw ProcessError(PROCERR_OUT_OF_MEMORY, __FILE__, line); }

[[noreturn]] void zefta(tZeftaError code, int line) { throw ZeftaError(code, __FILE__, line); }

// The string is deliberately never destroyed, so references to it stay valid even while static
// objects are being torn down. The callers hold it in a function-level static, which limits this
// to one allocation per name.
const std::string& keep(const char* text) { return *new std::string(text); }

// A tracked copy of a text for the kernel, freed with the holder.
struct KernelText {
  // If the allocation fails the constructor throws and the destructor does not run, so no null
  // text ever reaches the kernel.
  explicit KernelText(const std::string& value)
      : text(StrNewF2(value.c_str(), __FILE__, __LINE__)) {
    if (!text) noMemory(__LINE__);
  }
  ~KernelText() { StrFreeF2(&text, __FILE__, __LINE__); }
  KernelText(const KernelText&) = delete;
  KernelText& operator=(const KernelText&) = delete;
  char* text;
};

// Releases a restriction list on every path.
struct RestrictionListGuard {
  // Starts empty, and an empty list is not passed to the destroy function. Once a list is stored
  // here the guard owns it, and nobody else may release it.
  tListObject list{};
  ~RestrictionListGuard() {
    if (list.restrictions.count > 0 || list.restrictions.entries)
      DestroyListObjectCont(&list, LT_RESTRICTIONS);
  }
};

// A null name matches nothing, not even an empty text.
bool sameName(const char* a, const std::string& b) { return a && b == a; }

}  // namespace

const std::string& ZeftaCalc::getRightBofLineName() {
  static const std::string& name = keep("ZEFTA::Right_BoF_Line");
  return name;
}

const std::string& ZeftaCalc::getLeftBofLineName() {
  static const std::string& name = keep("ZEFTA::Left_BoF_Line");
  return name;
}

const std::string& ZeftaCalc::getMiddlePlaneName() {
  static const std::string& name = keep("ZEFTA::Middle_Plane");
  return name;
}

// Frees the records only and does not touch the manikin; putting its state back is the job of
// restoreAll.
ZeftaCalc::~ZeftaCalc() {
  deleteDataRec(taskState_);
  deleteDataRec(skinPointState_);
  tempNames_.clear();
}

// ------------------------------------------------------------ the manikin

ZeftaCalc::ManState ZeftaCalc::getManState() const {
  // The initialisers are positional and must follow the field order of tManState. The null shoe
  // model matters, because the pointer is tested and freed even after a failed call.
  tManState state{MODEL_UNKNOWN,
                  GENDER_UNKNOWN,
                  nullptr,
                  TH_UNKNOWN_BODY_HEIGHT,
                  TC_UNKNOWN_WAIST,
                  TP_UNKNOWN_TORSO,
                  AGE_UNKNOWN,
                  NATION_UNKNOWN,
                  -1,
                  0,
                  {0.0, 0.0, 0.0}};
  const long rc = KVS_GetManState(manikin_, &state);
  ManState result;
  result.gender = state.gender;
  // Copied before the kernel's text is freed on the next line; the result code is checked only
  // after that, so no path leaks it.
  if (state.shoeModel) result.shoes = state.shoeModel;
  StrFreeF2(&state.shoeModel, __FILE__, __LINE__);
  if (rc != KVSERR_OK) kernelFailed(__LINE__);
  return result;
}

// Runs before anything is saved or loaded, so an unsuitable manikin is refused unchanged.
void ZeftaCalc::checkManModel() const {
  const long gender = getManState().gender;
  if (gender != GENDER_MAN && gender != GENDER_WOMAN) zefta(ZEFTAERR_WRONG_MANIKIN, __LINE__);
}

// ------------------------------------------------------------ saving

tDataRecord* ZeftaCalc::saveState(long content) const {
  // Zeroed memory lets deleteDataRec destroy the contents even if the kernel fails before filling
  // them. The caller owns the returned record.
  auto* record = static_cast<tDataRecord*>(MemAlloc0F2(sizeof(tDataRecord), __FILE__, __LINE__));
  if (!record) noMemory(__LINE__);
  if (KVS_SaveState2Memory(manikin_, 1, content, record) != KVSERR_OK) {
    deleteDataRec(record);
    kernelFailed(__LINE__);
  }
  return record;
}

// A missing record counts as a failure, not as nothing to do.
bool ZeftaCalc::restoreState(tDataRecord* record) const {
  return record && KVS_LoadStateFromMemory(manikin_, record) == KVSERR_OK;
}

// Contents go first, then the record itself. The pointer is taken by reference and nulled, so a
// second call, for instance from the destructor after restoreAll, does nothing.
void ZeftaCalc::deleteDataRec(tDataRecord*& record) {
  if (!record) return;
  DestroyDataRecordCont(record);
  MemFreeF2(&record, __FILE__, __LINE__);
  record = nullptr;
}

void ZeftaCalc::saveAll() const {
  taskState_ = saveState(TAC_RESTRICTIONS);
  // Bit 2 marks saved restrictions, bit 4 saved skin points, and bit 1 that both saves succeeded.
  // Each is set only after its save, so a complete saveAll on cleared flags leaves 7.
  flags_ |= 2;
  skinPointState_ = saveState(TAC_SKINPOINTS);
  flags_ |= 1 | 4;
}

bool ZeftaCalc::deleteRestrictions() const { return KVS_DelAllRestrictions(manikin_) == KVSERR_OK; }

bool ZeftaCalc::deleteSkinPoints() const {
  bool ok = KVS_SetSkinPointState(manikin_, SPAM_ALL, nullptr, SPS_INACTIVE) == KVSERR_OK;
  // Deletion is attempted even if deactivation failed, because the call stands before the && ok.
  ok = KVS_ChgSkinPointNames(manikin_, SPAM_ALL, SPO_DELETE, nullptr, nullptr) == KVSERR_OK && ok;
  return ok;
}

void ZeftaCalc::restoreAll() const {
  // Without bit 1 the save was incomplete, and the restoration is reported as failed even if all
  // its steps succeed.
  bool ok = (flags_ & 1) != 0;
  if (flags_ & 2) {
    // Writing the call before && ok keeps a failed step from skipping the later ones, so as much
    // as possible is restored. What the calculation loaded and defined is deleted before the saved
    // content comes back.
    ok = deleteRestrictions() && ok;
    ok = restoreState(taskState_) && ok;
    deleteDataRec(taskState_);
    flags_ &= static_cast<uint8_t>(~2u);
  }
  if (flags_ & 4) {
    ok = deleteSkinPoints() && ok;
    ok = restoreState(skinPointState_) && ok;
    deleteDataRec(skinPointState_);
    flags_ &= static_cast<uint8_t>(~4u);
  }
  // The helper objects go last, after the restrictions that referred to them have been deleted.
  ok = deleteTempGeoObjects() && ok;
  // From 7 the flags have gone through 5 and 1 to 0. They are cleared before the possible throw,
  // so a repeated call does not load a freed record.
  flags_ &= static_cast<uint8_t>(~1u);
  if (!ok) kernelFailed(__LINE__);
}

// ------------------------------------------------------------ data sets

std::string ZeftaCalc::getSkinPointFileName() const {
  // A woman with the shoe model Flat gives Zefta-WomanFlat.SkinPts. Any gender other than woman
  // yields Man, which is why checkManModel has to run first.
  const ManState state = getManState();
  return std::string("Zefta-") + (state.gender == GENDER_WOMAN ? "Woman" : "Man") + state.shoes +
         ".SkinPts";
}

void ZeftaCalc::loadRestrictionDataset(const std::string& path) const {
  // Tested before the kernel call so that a missing or unreadable file gets its own ZEFTA error
  // instead of the general kernel failure.
  if (!ZeftaUtil::fileExist(path) || !ZeftaUtil::fileIsReadable(path))
    zefta(ZEFTAERR_TASK_FILE, __LINE__);
  if (KVS_LoadDataSet(manikin_, path.c_str(), DST_TASK) != KVSERR_OK) kernelFailed(__LINE__);
}

void ZeftaCalc::loadSkinPointDataset(const std::string& path) const {
  if (!ZeftaUtil::fileExist(path) || !ZeftaUtil::fileIsReadable(path))
    zefta(ZEFTAERR_SKIN_POINT_FILE, __LINE__);
  if (KVS_LoadDataSet(manikin_, path.c_str(), DST_SKINPOINTS) != KVSERR_OK) kernelFailed(__LINE__);
}

void ZeftaCalc::loadDatasets() const {
  // The task file is the same for every manikin; the skin point file depends on gender and shoes.
  loadRestrictionDataset(ProcBase::getRuntimeFileName("zefta", "Zefta.Task"));
  loadSkinPointDataset(ProcBase::getRuntimeFileName("zefta", getSkinPointFileName()));
}

// ------------------------------------------------------------ restrictions

void ZeftaCalc::defineFixRestr(const char* bodyPoint, const t3DPoint& position) const {
  // The new id is not kept, because restoreAll removes all restrictions at once.
  long id = 0;
  if (KVS_DefineFixRestri(manikin_, bodyPoint, position.x, position.y, position.z, 0.0, "", 0.0,
                          &id) != KVSERR_OK)
    kernelFailed(__LINE__);
}

void ZeftaCalc::defineFixRestrictions(const ZeftaPercParam& record) const {
  defineFixRestr("GHZ", record.getPoint(ZeftaPercParam::GHZ_POINT));
  defineFixRestr("RCENTERGRASPING", record.getPoint(ZeftaPercParam::RIGHT_GRASP_POINT));
  defineFixRestr("LCENTERGRASPING", record.getPoint(ZeftaPercParam::LEFT_GRASP_POINT));
  defineFixRestr("RIGHTHEEL", record.getPoint(ZeftaPercParam::RIGHT_HEEL_POINT));
  defineFixRestr("LEFTHEEL", record.getPoint(ZeftaPercParam::LEFT_HEEL_POINT));
  t3DPoint eyes = record.getPoint(ZeftaPercParam::GAUM_POINT);
  // The sideways coordinate is taken from GHZ, the same one that places the middle plane. A GAUM
  // point (300, 25, 1200) with GHZ at y = 10 is fixed at (300, 10, 1200).
  eyes.y = record.getPoint(ZeftaPercParam::GHZ_POINT).y;
  defineFixRestr("GAUM", eyes);
}

void ZeftaCalc::deactivateLineOfVisionDirRes() const {
  RestrictionListGuard guard;
  tRestrictionList& list = guard.list.restrictions;
  if (KVS_GetObjOrientRestri(manikin_, &list) != KVSERR_OK) kernelFailed(__LINE__);
  // An empty list is an error here: the loaded task is expected to contain an orientation
  // restriction for the line of vision, so this must run after loadDatasets.
  if (list.count <= 0 || list.type != RT_ORIENTATION || !list.entries) kernelFailed(__LINE__);
  const auto* entries = static_cast<const tObjOrientRestri*>(list.entries);
  const std::string& vision = ManName::getLineOfVisionElementname();
  for (int i = 0; i < list.count; ++i) {
    if (!sameName(entries[i].elementName, vision)) continue;
    // Only the first match is switched off, and it stays defined. Leaving the loop without a match
    // ends in the error below.
    if (KVS_SetRestriState(manikin_, RT_ORIENTATION, entries[i].id, RESTR_INACTIVE) != KVSERR_OK)
      kernelFailed(__LINE__);
    return;
  }
  kernelFailed(__LINE__);
}

// ------------------------------------------------------------ target objects

t3DVector ZeftaCalc::normalizeVec(const t3DVector& v) {
  const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // A zero vector is returned unchanged, which avoids a division by zero; (3, 0, 4) becomes (0.6,
  // 0, 0.8).
  if (n == 0.0) return v;
  return {v.x / n, v.y / n, v.z / n};
}

bool ZeftaCalc::existsGeoObject(const std::string& name) const {
  long id = 0;
  const long rc = KVS_GetTargetRestriObjectId(manikin_, name.c_str(), &id);
  if (rc == KVSERR_OK) return true;
  // Only this code means that the name is free. Any other failure throws, so a kernel problem is
  // not mistaken for an unused name.
  if (rc == KVSERR_UNKNOWN_TARGET_OBJECT) return false;
  kernelFailed(__LINE__);
}

std::string ZeftaCalc::getNewTempGeoObjectName(const std::string& base) const {
  // A free base name is used as it is and gets no entry in tempNames_.
  if (!existsGeoObject(base)) return base;
  for (unsigned long n = 1;; ++n) {
    const std::string candidate = base + "_" + std::to_string(n);
    if (!existsGeoObject(candidate)) {
      // If ZEFTA::Middle_Plane and ZEFTA::Middle_Plane_1 are taken, ZEFTA::Middle_Plane_2 is
      // recorded under the base name. The loaded restrictions still name the base, and the
      // redefine methods use this entry to redirect them.
      tempNames_[base] = candidate;
      return candidate;
    }
  }
}

const std::string& ZeftaCalc::getExistTempGeoObjectName(const std::string& base) const {
  const auto it = tempNames_.find(base);
  // The result refers either to the map entry or to the argument itself, so the argument must
  // outlive it; the permanent names from the getters do.
  return it != tempNames_.end() ? it->second : base;
}

void ZeftaCalc::defineLine(const std::string& name, const t3DPoint& point,
                           const t3DVector& dir) const {
  // Must live until the kernel call has returned, since the object only holds its pointer.
  KernelText text(name);
  kvs_geometry_object object{};
  object.name = text.text;
  object.type = GT_LINE;
  object.data.line.p1 = point;
  // For a line the second point carries the direction, not another point on the line.
  object.data.line.p2 = dir;
  long id = 0;
  if (KVS_DefineTargetRestriObject(manikin_, &object, &id) != KVSERR_OK) kernelFailed(__LINE__);
}

void ZeftaCalc::definePlane(const std::string& name, const t3DVector& normal,
                            double distance) const {
  KernelText text(name);
  kvs_geometry_object object{};
  object.name = text.text;
  object.type = GT_PLANE;
  object.data.plane.nx = normal.x;
  object.data.plane.ny = normal.y;
  object.data.plane.nz = normal.z;
  object.data.plane.d = distance;
  long id = 0;
  if (KVS_DefineTargetRestriObject(manikin_, &object, &id) != KVSERR_OK) kernelFailed(__LINE__);
}

void ZeftaCalc::defineTempGeoObjects(const ZeftaPercParam& record) const {
  // Gives the unit direction from b to a. A heel at (0, 0, 0) and a BoF point at (200, 0, 0) give
  // (-1, 0, 0), pointing back to the heel.
  const auto along = [](const t3DPoint& a, const t3DPoint& b) {
    return normalizeVec(t3DVector{a.x - b.x, a.y - b.y, a.z - b.z});
  };
  const t3DPoint& rightHeel = record.getPoint(ZeftaPercParam::RIGHT_HEEL_POINT);
  const t3DPoint& leftHeel = record.getPoint(ZeftaPercParam::LEFT_HEEL_POINT);
  defineLine(getNewTempGeoObjectName(getRightBofLineName()), rightHeel,
             along(rightHeel, record.getPoint(ZeftaPercParam::RIGHT_BOF_POINT)));
  defineLine(getNewTempGeoObjectName(getLeftBofLineName()), leftHeel,
             along(leftHeel, record.getPoint(ZeftaPercParam::LEFT_BOF_POINT)));
  // Perpendicular to the y axis and already of length one, so it needs no normalising.
  const t3DVector normal{0.0, 1.0, 0.0};
  definePlane(getNewTempGeoObjectName(getMiddlePlaneName()), normal,
              record.getPoint(ZeftaPercParam::GHZ_POINT).y);
}

bool ZeftaCalc::deleteObject(const std::string& name) const {
  const long rc = KVS_DelTargetRestriObject(manikin_, name.c_str());
  // An object that is already gone counts as deleted, so cleaning up after an early failure does
  // not report an error of its own.
  return rc == KVSERR_OK || rc == KVSERR_UNKNOWN_TARGET_OBJECT;
}

bool ZeftaCalc::deleteTempGeoObjects() const {
  bool ok = true;
  for (const std::string* base :
       {&getRightBofLineName(), &getLeftBofLineName(), &getMiddlePlaneName()})
    ok = deleteObject(getExistTempGeoObjectName(*base)) && ok;
  return ok;
}

// ------------------------------------------------------------ the task

tRestrictionList ZeftaCalc::getRestrictions(long kind) const {
  // The caller owns the returned list and must release it, as redefineTask does with its guard.
  // Skin surface kinds have their own queries; RT_TARGET_POINT selects the targets of the combined
  // query, and any other kind the limit surfaces.
  tListObject wanted{};
  tRestrictionList& list = wanted.restrictions;
  if (kind == RT_TARGET_SKIN_SURF) {
    if (KVS_GetSkinSurfTargetRestri(manikin_, &list) != KVSERR_OK) kernelFailed(__LINE__);
    return list;
  }
  if (kind == RT_LIMIT_SURF_SKIN_SURF) {
    if (KVS_GetSkinSurfOrDistRestri(manikin_, &list) != KVSERR_OK) kernelFailed(__LINE__);
    return list;
  }
  tPelvisRestrictions pelvis{};
  tGripRestrictions grips{};
  tListObject joints{}, fixes{}, targets{}, limits{};
  // One call fills all lists and condition texts, so everything except the requested list has to
  // be freed here.
  const long rc =
      KVS_GetRestrictions(manikin_, &pelvis, &joints.restrictions, &grips, &fixes.restrictions,
                          &targets.restrictions, &limits.restrictions);
  StrFreeF2(&pelvis.rotation.condition, __FILE__, __LINE__);
  StrFreeF2(&pelvis.translation.condition, __FILE__, __LINE__);
  StrFreeF2(&grips.right.condition, __FILE__, __LINE__);
  StrFreeF2(&grips.left.condition, __FILE__, __LINE__);
  DestroyListObjectCont(&joints, LT_RESTRICTIONS);
  DestroyListObjectCont(&fixes, LT_RESTRICTIONS);
  tListObject& keep = kind == RT_TARGET_POINT ? targets : limits;
  DestroyListObjectCont(kind == RT_TARGET_POINT ? &limits : &targets, LT_RESTRICTIONS);
  // Checked only after the other results are released; on failure just the kept list remains to be
  // destroyed.
  if (rc != KVSERR_OK) {
    DestroyListObjectCont(&keep, LT_RESTRICTIONS);
    kernelFailed(__LINE__);
  }
  return keep.restrictions;
}

void ZeftaCalc::redefineBodyPointTargets(const tRestrictionList& list) const {
  // The entries are untyped, so the cast below is valid only for this list type.
  if (list.type != RT_TARGET_POINT) kernelFailed(__LINE__);
  const auto* entries = static_cast<const tTargetRestri*>(list.entries);
  for (int i = 0; i < list.count; ++i) {
    const tTargetRestri& e = entries[i];
    if (e.state != RESTR_ACTIVE || !e.geomObjName) continue;
    const auto it = tempNames_.find(e.geomObjName);
    // Restrictions on objects without a recorded replacement name stay as they are.
    if (it == tempNames_.end()) continue;
    long gone = e.id;
    // An id list with exactly one element, so the other targets are untouched. The entry itself
    // remains readable after the deletion because the list belongs to the caller.
    const tIDList ids{1, &gone};
    if (KVS_DelTargetRestri(manikin_, TEM_DEL_SPECIFIED, &ids) != KVSERR_OK) kernelFailed(__LINE__);
    long id = 0;
    if (KVS_DefineTargetRestri(manikin_, e.bodyObjectName, it->second.c_str(), "", 0.0, &id) !=
        KVSERR_OK)
      kernelFailed(__LINE__);
    // The additional constraint went with the deleted target and must be attached again under the
    // new id.
    if (e.addConstraint != ATC_NONE &&
        KVS_DefineTargetRestriAddConstraint(manikin_, id, e.addConstraint) != KVSERR_OK)
      kernelFailed(__LINE__);
  }
}

void ZeftaCalc::redefineSkinSurfTargets(const tRestrictionList& list) const {
  // Same steps as for body points, but skin surface targets have their own kernel calls for
  // deleting, defining and constraining.
  if (list.type != RT_TARGET_SKIN_SURF) kernelFailed(__LINE__);
  const auto* entries = static_cast<const tTargetRestri*>(list.entries);
  for (int i = 0; i < list.count; ++i) {
    const tTargetRestri& e = entries[i];
    if (e.state != RESTR_ACTIVE || !e.geomObjName) continue;
    const auto it = tempNames_.find(e.geomObjName);
    if (it == tempNames_.end()) continue;
    long gone = e.id;
    const tIDList ids{1, &gone};
    if (KVS_DelSkinSurfTargetRestri(manikin_, TEM_DEL_SPECIFIED, &ids) != KVSERR_OK)
      kernelFailed(__LINE__);
    long id = 0;
    if (KVS_DefineSkinSurfTargetRestri(manikin_, e.bodyObjectName, it->second.c_str(), "", &id) !=
        KVSERR_OK)
      kernelFailed(__LINE__);
    if (e.addConstraint != ATC_NONE &&
        KVS_DefineSkinSurfTargetRestriAddConstraint(manikin_, id, e.addConstraint) != KVSERR_OK)
      kernelFailed(__LINE__);
  }
}

namespace {

// Deletes a limit-surface restriction and defines a copy of it on another
// object.
template <class Delete, class Define>
void redirectLimitSurf(long manikin, const tOrDistRestri& e, const std::string& object, Delete del,
                       Define define) {
  // The delete and define functions are parameters, so body point and skin surface limits share
  // this sequence.
  long gone = e.id;
  const tIDList ids{1, &gone};
  if (del(manikin, REM_DEL_SPECIFIED, &ids) != KVSERR_OK) kernelFailed(__LINE__);
  // A shallow copy: its other pointers still belong to the list entry. Only the object name is
  // replaced, by a text that name frees after the definition.
  tOrDistRestri copy = e;
  KernelText name(object);
  copy.geomObjName = name.text;
  if (define(manikin, &copy) != KVSERR_OK) kernelFailed(__LINE__);
}

}  // namespace

void ZeftaCalc::redefineBodyPointLimitSurfs(const tRestrictionList& list) const {
  if (list.type != RT_LIMIT_SURF_POINT) kernelFailed(__LINE__);
  const auto* entries = static_cast<const tOrDistRestri*>(list.entries);
  for (int i = 0; i < list.count; ++i) {
    const tOrDistRestri& e = entries[i];
    if (e.state != RESTR_ACTIVE || !e.geomObjName) continue;
    const auto it = tempNames_.find(e.geomObjName);
    if (it == tempNames_.end()) continue;
    // Passes the body point pair of kernel functions; the skin surface method below passes its own
    // pair.
    redirectLimitSurf(manikin_, e, it->second, KVS_DelOrDistRestri, KVS_DefineOrDistRestri);
  }
}

void ZeftaCalc::redefineSkinSurfLimitSurfs(const tRestrictionList& list) const {
  if (list.type != RT_LIMIT_SURF_SKIN_SURF) kernelFailed(__LINE__);
  const auto* entries = static_cast<const tOrDistRestri*>(list.entries);
  for (int i = 0; i < list.count; ++i) {
    const tOrDistRestri& e = entries[i];
    if (e.state != RESTR_ACTIVE || !e.geomObjName) continue;
    const auto it = tempNames_.find(e.geomObjName);
    if (it == tempNames_.end()) continue;
    redirectLimitSurf(manikin_, e, it->second, KVS_DelSkinSurfOrDistRestri,
                      KVS_DefineSkinSurfOrDistRestri);
  }
}

void ZeftaCalc::redefineTask() const {
  // No base name was taken, so the loaded restrictions already name the right objects.
  if (tempNames_.empty()) return;
  // Each kind must stand beside the method that expects it, because that method checks the list
  // type and casts the entries accordingly.
  const struct {
    long kind;
    void (ZeftaCalc::*redefine)(const tRestrictionList&) const;
  } steps[] = {{RT_TARGET_POINT, &ZeftaCalc::redefineBodyPointTargets},
               {RT_LIMIT_SURF_POINT, &ZeftaCalc::redefineBodyPointLimitSurfs},
               {RT_TARGET_SKIN_SURF, &ZeftaCalc::redefineSkinSurfTargets},
               {RT_LIMIT_SURF_SKIN_SURF, &ZeftaCalc::redefineSkinSurfLimitSurfs}};
  for (const auto& step : steps) {
    // Created anew in each round, so a list is released before the next query, even if a handler
    // throws.
    RestrictionListGuard guard;
    guard.list.restrictions = getRestrictions(step.kind);
    // An empty list is skipped before a handler can reject its type.
    if (guard.list.restrictions.count > 0) (this->*step.redefine)(guard.list.restrictions);
  }
}

// ------------------------------------------------------------ the posture

void ZeftaCalc::animate() const {
  // Clears the abort callback, so the computation runs without an abort check.
  KVS_SetAnimateCheckAbortFunc(nullptr);
  tAnimParam param{AT_LINK_CHAIN, AS_START, COMFORT_OPT_ON,    RESTR_INACTIVE,
                   FB_DISABLED,   LOG_OFF,  PS_PREPOSITION_ON, SPF_GRID_SEARCH};
  long diag = 0;
  long rc = KVS_Animate(manikin_, &param, &diag);
  // The kernel pre-positions a manikin towards the middle of its targets,
  // which unbounded lines and planes do not have; the fixed points hold the
  // manikin in place, so the computation runs again without it.
  if (rc == KVSERR_PREPOSITION_IMPOSSIBLE || diag == MD_PREPOSITION_IMPOSSIBLE) {
    param.prepositionMode = PS_PREPOSITION_OFF;
    // Reset so that the first run's diagnosis cannot be taken for the result of the second.
    diag = 0;
    rc = KVS_Animate(manikin_, &param, &diag);
  }
  if (rc != KVSERR_OK) zefta(ZEFTAERR_ANIMATE, __LINE__);
  // Reaching the iteration limit or leaving the task unfulfilled is accepted here; animateManikin
  // then decides by checking the targets themselves.
  if (diag != MD_OK && diag != MD_FINISHED && diag != MD_MAXIMUM_ITERATIONS_REACHED &&
      diag != MD_TASK_NOT_FULFILLED)
    zefta(ZEFTAERR_ANIMATE, __LINE__);
}

bool ZeftaCalc::calcTargetLines() const {
  tListObject holder{};
  tTargetLineList& lines = holder.targetLines;
  if (KVS_CalcTargetLines(manikin_, AT_LINK_CHAIN, TLT_ALL, SPF_GRID_SEARCH, &lines) != KVSERR_OK) {
    // Whatever the kernel filled in before failing is released before the throw.
    DestroyListObjectCont(&holder, LT_TARGET_LINES);
    kernelFailed(__LINE__);
  }
  // Starts true, so a manikin without target lines counts as fulfilled; a single unfulfilled line
  // makes the result false.
  bool all = true;
  const auto* entries = static_cast<const tTargetLine*>(lines.lines);
  for (int i = 0; i < lines.count && entries; ++i) all = all && entries[i].fulfilled != 0;
  DestroyListObjectCont(&holder, LT_TARGET_LINES);
  return all;
}

// The counterpart of calcTargetLines for orientation restrictions: an empty list counts as
// fulfilled, and the list is freed on both paths.
bool ZeftaCalc::calcTargetVectors() const {
  tListObject holder{};
  tTargetVectorList& vectors = holder.targetVectors;
  if (KVS_CalcObjOrientRestriVectors(manikin_, &vectors) != KVSERR_OK) {
    DestroyListObjectCont(&holder, LT_TARGET_VECTORS);
    kernelFailed(__LINE__);
  }
  bool all = true;
  const auto* entries = static_cast<const tTargetVector*>(vectors.vectors);
  for (int i = 0; i < vectors.count && entries; ++i) all = all && entries[i].fulfilled != 0;
  DestroyListObjectCont(&holder, LT_TARGET_VECTORS);
  return all;
}

void ZeftaCalc::animateManikin() const {
  // Comes first because the two checks judge the posture it has produced.
  animate();
  const bool lines = calcTargetLines();
  const bool vectors = calcTargetVectors();
  if (!lines || !vectors) zefta(ZEFTAERR_TARGETS_NOT_FULFILLED, __LINE__);
}

// ------------------------------------------------------------ the study

void ZeftaCalc::calcPosition(const ZeftaPercParam& record, bool visionControl) const {
  checkManModel();
  // Outside the try block: at this point no data set is loaded and no restriction defined, so
  // there is nothing to undo.
  saveAll();
  try {
    loadDatasets();
    defineFixRestrictions(record);
    // Needs the loaded task, which supplies the restriction. With vision control on, that
    // restriction stays active.
    if (!visionControl) deactivateLineOfVisionDirRes();
    defineTempGeoObjects(record);
    // Relies on the names recorded by defineTempGeoObjects and has to finish before the animation,
    // which should work on the new objects.
    redefineTask();
    animateManikin();
  } catch (...) {
    restoreAll();  // a failing restoration's own error replaces the first
    throw;
  }
  // Also needed after success. The saved records cover restrictions and skin points, not the
  // computed posture.
  restoreAll();
}
