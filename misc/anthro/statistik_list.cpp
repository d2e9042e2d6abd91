// Statistical completion of a body-measure list.
#include "misc/anthro/statistik_list.h"

#include <vector>

#include "base/memory.h"
#include "misc/anthro/kaeutils.h"
#include "misc/anthro/korrel_info.h"
#include "misc/anthro/statistik.h"
#include "misc/cfg_handler.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kList = "Get_Statistik_MeasureList";

void EmptyList(tAnthroIDList* list) {
  tListObject object{};
  object.bodyMeasIds = *list;
  DestroyListObjectCont(&object, LT_BODYMEAS_W_IDS);
  *list = tAnthroIDList{};
}

// A new list of the entries (tracked allocation); false without memory.
bool FillList(tAnthroIDList* list, const std::vector<long>& ids,
              const std::vector<double>& values) {
  *list = tAnthroIDList{};
  if (ids.empty()) return true;
  list->ids = static_cast<long*>(MemAlloc0F2(sizeof(long) * ids.size(), __FILE__, __LINE__));
  list->values =
      static_cast<double*>(MemAlloc0F2(sizeof(double) * values.size(), __FILE__, __LINE__));
  if (list->ids == nullptr || list->values == nullptr) {
    MemFreeF2(reinterpret_cast<void**>(&list->ids), __FILE__, __LINE__);
    MemFreeF2(reinterpret_cast<void**>(&list->values), __FILE__, __LINE__);
    return false;
  }
  list->count = static_cast<int>(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    list->ids[i] = ids[i];
    list->values[i] = values[i];
  }
  return true;
}

}  // namespace

extern "C" {

int GetBaseMeasuresForNationAndSex(int nation, int gender, int* total, tBaseMeasure** records) {
  if (total == nullptr || records == nullptr) return 1;
  tNationInfo info{};
  const int r = KAE_NationInfo_Read(nation, &info);
  if (r != 0) {
    KAE_NationInfo_Free(&info);
    KAEutils_LogFileErrorMessage("KAE_GetBaseMeasuresForNationAndSex", "KAE_NationInfo_Read", r,
                                 nullptr);
    return r;
  }
  const char* path = gender == GENDER_MAN ? info.menBaseMeasureFile : info.womenBaseMeasureFile;
  int first = 0, second = 0;
  const int m = read_measure_data(path, &first, &second, total, records);
  KAE_NationInfo_Free(&info);
  if (m != 0 || *total > KAE_MAX_BASE_MEASURES) {
    KAEutils_LogFileErrorMessage("KAE_GetBaseMeasuresForNationAndSex", "read_measure_data",
                                 m != 0 ? m : 1, path);
    return 1;
  }
  return 0;
}

int Get_Statistik_MeasureList(int nation, int sex, int ageKey, int year, int nGiven,
                              const int* givenNumbers, const long* givenIds,
                              const double* givenValues, int nUnknown, const int* unknownNumbers,
                              const long* unknownIds, double* unknownValues, double* ratio,
                              tAnthroIDList* list) {
  (void)nation;  // carried for the caller: the loaded tables are the nation's
  if (nGiven <= 0 && nUnknown <= 0) return 1;
  if (givenNumbers == nullptr || givenIds == nullptr || givenValues == nullptr ||
      unknownNumbers == nullptr || unknownIds == nullptr || unknownValues == nullptr ||
      list == nullptr || ratio == nullptr)
    return 3;
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0) return 10;
  if (Get_Korrel_Age_Info(ageKey) == 0) {
    KAEutils_LogFileErrorMessage(kList, "Get_Korrel_Age_Info", 5018, nullptr);
    return 5018;
  }
  EmptyList(list);
  // The ratio of trunk length to body height; the last entry of each counts.
  const double* height = nullptr;
  const double* trunk = nullptr;
  for (int i = 0; i < nGiven; ++i) {
    if (givenNumbers[i] == 0) height = &givenValues[i];
    if (givenNumbers[i] == 2) trunk = &givenValues[i];
  }
  if (height != nullptr && trunk != nullptr && Check_Ratio(ratio, height, trunk) != 0) {
    KAEutils_LogFileErrorMessage(kList, "Check_Ratio", 5000, nullptr);
    return 5000;
  }
  double low = 0.0, high = 0.0;
  if (KAE_GetAbsoluteVariationRange(&low, &high) != 0) {
    KAEutils_LogFileErrorMessage(kList, "KAE_GetAbsoluteVariationRange", 5036, nullptr);
    return 5036;
  }
  for (int k = 0; k < nUnknown; ++k) unknownValues[k] = -99.0;
  if (nGiven > 0 && nUnknown > 0) {
    const int r = Statistik(low, high, sex, ageKey, year, nGiven, givenNumbers, givenValues,
                            nUnknown, unknownNumbers, unknownValues);
    if (r == 12) {
      KAEutils_LogFileErrorMessage(kList, "Statistik", 5115, nullptr);
      return 5115;
    }
    if (r != 0) {
      KAEutils_LogFileErrorMessage(kList, "Statistik", 5009, nullptr);
      return 5009;
    }
  }
  std::vector<long> ids;
  std::vector<double> values;
  for (int i = 0; i < nGiven; ++i) {
    ids.push_back(givenIds[i]);
    values.push_back(givenValues[i]);
  }
  for (int k = 0; k < nUnknown; ++k) {
    ids.push_back(unknownIds[k]);
    values.push_back(unknownValues[k]);
  }
  if (!FillList(list, ids, values)) return 8;
  return 0;
}

int BuildStatistikMeasureListFromData(int nation, int ageKey, int year, int gender,
                                      const tAnthroIDList* input, double* ratio,
                                      tAnthroIDList* result) {
  if (input == nullptr || result == nullptr || ratio == nullptr ||
      (input->count > 0 && (input->ids == nullptr || input->values == nullptr)))
    return 3;
  int total = 0;
  tBaseMeasure* base = nullptr;
  const int r = GetBaseMeasuresForNationAndSex(nation, gender, &total, &base);
  if (r != 0) {
    MemFreeF2(reinterpret_cast<void**>(&base), __FILE__, __LINE__);
    return r;
  }
  std::vector<bool> used(total, false);
  std::vector<int> givenNumbers, unknownNumbers;
  std::vector<long> givenIds, unknownIds;
  std::vector<double> givenValues;
  for (int i = 0; i < input->count; ++i) {
    for (int b = 0; b < total; ++b) {
      if (!used[b] && base[b].id == input->ids[i]) {
        used[b] = true;
        givenNumbers.push_back(base[b].number);
        givenIds.push_back(input->ids[i]);
        givenValues.push_back(input->values[i]);
        break;
      }
    }
  }
  for (int b = 0; b < total; ++b) {
    if (used[b]) continue;
    unknownNumbers.push_back(base[b].number);
    unknownIds.push_back(base[b].id);
  }
  MemFreeF2(reinterpret_cast<void**>(&base), __FILE__, __LINE__);
  const int sex = gender == GENDER_MAN ? 0 : gender == GENDER_WOMAN ? 1 : gender;
  std::vector<double> unknownValues(unknownNumbers.size() + 1, -99.0);
  // Non-null arrays also where a group is empty.
  givenNumbers.reserve(1);
  givenIds.reserve(1);
  givenValues.reserve(1);
  unknownNumbers.reserve(1);
  unknownIds.reserve(1);
  const int s = Get_Statistik_MeasureList(
      nation, sex, ageKey, year, static_cast<int>(givenNumbers.size()), givenNumbers.data(),
      givenIds.data(), givenValues.data(), static_cast<int>(unknownNumbers.size()),
      unknownNumbers.data(), unknownIds.data(), unknownValues.data(), ratio, result);
  if (s != 0) return s;
  // The input's values hold; input measures that are no base measures are
  // appended.
  std::vector<long> ids(result->ids, result->ids + result->count);
  std::vector<double> values(result->values, result->values + result->count);
  for (int i = 0; i < input->count; ++i) {
    bool found = false;
    for (size_t k = 0; k < ids.size(); ++k) {
      if (ids[k] == input->ids[i]) {
        if (values[k] != input->values[i]) values[k] = input->values[i];
        found = true;
        break;
      }
    }
    if (!found) {
      ids.push_back(input->ids[i]);
      values.push_back(input->values[i]);
    }
  }
  EmptyList(result);
  return FillList(result, ids, values) ? 0 : 8;
}

}  // extern "C"
