#include "app/analysis/forceana.h"

#include <cmath>

#include "app/analysis/anageo.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/toolkit/kvdirselect.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "misc/tools/force_model.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_func_state.h"

namespace {

constexpr const char* kWindow = "W_KV_ForceAnalysis";
bool g_registered = false;

DM_ID Obj(const char* sub) { return anageo::Obj(kWindow, sub); }
int Item(const char* menu) {
  DM_ID m = Obj(menu);
  return m ? static_cast<int>(BdmGetInteger(m, DMA_activeitem, 0)) : 0;
}

void Show(long number) {
  KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
}

// The field's number within [lower, upper]; else the message, the window
// active and the focus on the field.  0 or the message number.
int Checked(const char* field, double lower, double upper, long message, double* value,
            bool exclusiveLower = false) {
  double v = 0;
  const bool read = StrToDouble(anageo::Text(Obj(field)).c_str(), &v) == 0;
  if (read && (exclusiveLower ? v > lower : v >= lower) && v <= upper) {
    if (value) *value = v;
    return 0;
  }
  Show(message);
  if (DM_ID w = Obj("")) BdmSetBoolean(w, DMA_active, 0, 1);
  anageo::Focus(Obj(field));
  return static_cast<int>(message);
}

struct Worker {
  long manikin = 0;
  int sex = 0;
  int age = 0;
  int fitness = 0;
  int hand = 1;
};

int GetWorker(Worker* w) {
  w->manikin = anageo::ActiveManikin();
  if (!w->manikin) return 10;
  tManState state{};
  if (KVS_GetManState(w->manikin, &state) != KVSERR_OK) {
    if (state.shoeModel) StrFreeF2(&state.shoeModel, __FILE__, __LINE__);
    return 23;
  }
  if (state.shoeModel) StrFreeF2(&state.shoeModel, __FILE__, __LINE__);
  if (state.gender == GENDER_MAN)
    w->sex = 0;
  else if (state.gender == GENDER_WOMAN)
    w->sex = 1;
  else
    return 23;
  double age = 0;
  if (const int rc = Checked("GB_Characteristic.ET_Age", 20, 60, 368, &age)) return rc;
  w->age = static_cast<int>(age);
  const int fitness = Item("GB_Characteristic.MT_Fitness");
  w->fitness = fitness >= 1 && fitness <= 5 ? fitness - 3 : 0;
  w->hand = Item("GB_Characteristic.MT_ActiveHand") == 1 ? 1 : 0;
  return 0;
}

struct Job {
  int kind = 1;
  double duration = 0;
  double frequency = 0;  // the strain time for a static job
  int complexity = 1;
};

int GetJob(Job* j) {
  if (Item("MT_JobKind") != 2) {
    j->kind = 1;
    double strain = 0;
    if (const int rc = Checked("GB_JobKindStat.ET_JobStrainTime", 0, 1e300, 376, &strain, true))
      return rc;
    j->frequency = strain;
    j->duration = 10 * strain;
    return 0;
  }
  j->kind = 2;
  if (const int rc = Checked("GB_JobKindDyn.ET_JobFrequency", 1, 25000, 369, &j->frequency))
    return rc;
  if (const int rc = Checked("GB_JobKindDyn.ET_JobDuration", 1, 480, 370, &j->duration)) return rc;
  j->complexity = Item("GB_JobKindDyn.MT_JobComplexity") == 1 ? 1 : 2;
  return 0;
}

void Register() {
  if (g_registered) return;
  g_registered = true;
  KV_AddUpdateFunction(kWindow, 32, [](int) { KV_UpdateForceAna(); });
  KV_AddUpdateFunction(kWindow, 1, [](int) { KV_ForceAnaClearResult(); });
}

}  // namespace

extern "C" {

int KV_UpdateForceAna() {
  Register();
  if (DM_ID dir = Obj("GB_Analysis.GB_ForceDirection")) {
    KV_DirSelectInit(dir, 1, nullptr, nullptr, nullptr, nullptr);
    KV_DirSelectClearVector(dir);
  }
  const long man = anageo::ActiveManikin();
  tManState state{};
  state.model = MODEL_UNKNOWN;
  state.gender = GENDER_UNKNOWN;
  state.typologyHeight = TH_UNKNOWN_BODY_HEIGHT;
  state.typologyCorpulence = TC_UNKNOWN_WAIST;
  state.typologyProportion = TP_UNKNOWN_TORSO;
  state.ageGroup = AGE_UNKNOWN;
  state.nation = NATION_UNKNOWN;
  state.childAgeMonths = -1;
  if (!man || KVS_GetManState(man, &state) != KVSERR_OK) {
    if (state.shoeModel) StrFreeF2(&state.shoeModel, __FILE__, __LINE__);
    Show(10);
    return 1;
  }
  if (state.shoeModel) StrFreeF2(&state.shoeModel, __FILE__, __LINE__);
  const char* text = nullptr;
  if (state.gender == GENDER_MAN)
    text = "TX_KV_Male";
  else if (state.gender == GENDER_WOMAN)
    text = "TX_KV_Female";
  else if (state.gender == GENDER_UNISEX)
    text = "TX_KV_Unisex";
  else if (state.gender == GENDER_CHILD) {
    Show(171);
    if (DM_ID w = Obj("")) BdmSetBoolean(w, DMA_visible, 0, 0);
    return 171;
  } else {
    return 1;
  }
  const char* shown = KV_GetStringFromISA(text);
  if (DM_ID st = Obj("GB_Characteristic.ST_ActiveSex"))
    BdmSetString(st, DMA_text, 0, shown ? shown : "");
  anageo::SetText(Obj("GB_Analysis.ET_Result"), "");
  return 0;
}

int KV_ForceAnaClearResult() {
  DM_ID w = Obj("");
  if (w && BdmGetBoolean(w, DMA_visible, 0)) anageo::SetText(Obj("GB_Analysis.ET_Result"), "");
  return 0;
}

int KV_ForceAnaValidateAge() {
  return Checked("GB_Characteristic.ET_Age", 20, 60, 368, nullptr) ? 1 : 0;
}
int KV_ForceAnaValidateJobStrTime() {
  return Checked("GB_JobKindStat.ET_JobStrainTime", 0.1, 10, 376, nullptr) ? 1 : 0;
}
int KV_ForceAnaValidateJobDuration() {
  return Checked("GB_JobKindDyn.ET_JobDuration", 1, 480, 370, nullptr) ? 1 : 0;
}
int KV_ForceAnaValidateJobFrequency() {
  return Checked("GB_JobKindDyn.ET_JobFrequency", 1, 25000, 369, nullptr) ? 1 : 0;
}

int KV_ComputeForceOrMoment() {
  Worker worker;
  Job job;
  int rc = GetWorker(&worker);
  if (rc == 10 || rc == 23) {
    Show(rc);
    return 1;
  }
  if (rc == 0) rc = GetJob(&job);
  if (rc) return 1;  // the field check showed its message
  long type = KRAFT_TYPE_FORCE;
  double direction[3] = {0, 0, 0};
  int sense = 0;
  if (Item("MT_Analysis") == 1) {
    DM_ID dir = Obj("GB_Analysis.GB_ForceDirection");
    if (!dir || KV_DirSelectGetVector(dir, direction) != 0 ||
        std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                  direction[2] * direction[2]) == 0) {
      if (DM_ID w = Obj("")) BdmSetBoolean(w, DMA_active, 0, 1);
      anageo::Focus(dir ? anageo::Obj(kWindow, "GB_Analysis.GB_ForceDirection.ET_Direction") : 0);
      Show(43);
      return 1;
    }
  } else {
    type = KRAFT_TYPE_MOMENT;
    sense = Item("GB_Analysis.MT_MomentDirection") == 1 ? 1 : 0;
  }
  const double gravity[3] = {0, 0, -1};
  tKraftErgebnis result{};
  result.acceptable = -1.0;
  rc = InitialisiereKraftmodul(worker.manikin);
  if (rc == 0)
    rc = BerechneKraft(worker.manikin, worker.sex, worker.age, worker.fitness, worker.hand, gravity,
                       type, direction, sense, job.kind, job.duration, job.frequency,
                       job.complexity, &result);
  if (rc) {
    Show(rc);
    return 1;
  }
  anageo::SetText(Obj("GB_Analysis.ET_Result"), anageo::Num(result.acceptable, 2));
  return 0;
}

}  // extern "C"
