// Typology, nations and anthropometric degrees of freedom.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs_enum.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_typology.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_shared.h"
#include "ngkernel/interface/anthropometry.h"
#include "ngkernel/interface/if_util.h"

using NSKorvel::NSInterface::IBodyMeasureAdmin;
using NSKorvel::NSInterface::IfUtil;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::Manikin;

namespace {

const char* const kModule = "kvstypology";
// Takes the bare name of an InterfaceException code, as in RAISE(NO_MAPPING), and raises it under
// this file's module name.
#define RAISE(code) KVS_RAISE(kModule, InterfaceException::code)

KvsInterf& registry() { return KvsInterf::getInstance(); }

// A nation value is taken as a tNation only when it is one of the family's
// constants; any other value goes to the table as NATION_UNKNOWN, which it
// does not hold.
tNation asNation(long nation) {
  if (!KvsEnum::getInstance().isConstantOf(nation, "NATION_")) return NATION_UNKNOWN;
  return static_cast<tNation>(nation);
}

// The nation's name in the typology data; the anthropometry's 120010 for a
// value that is no nation.
std::string nationName(long nation) {
  // Stricter than asNation(): NATION_UNKNOWN itself is refused as well, so mapNation() is called
  // only with a real nation constant.
  if (!KvsEnum::getInstance().isConstantOf(nation, "NATION_") || nation == NATION_UNKNOWN) {
    RAISE(KA_INVALID_NATION);
  }
  return IfUtil::mapNation(static_cast<tNation>(nation));
}

// The age-group buffer: replaced by each successful KVS_GetNationAgeGroups.
long* g_age_groups = nullptr;

// The typology-name cache: built once, kept for the process.
struct TypologyCache {
  bool built = false;
  long count = 0;
  // Both arrays are handed to callers as they are and stay owned by the cache, so callers must
  // neither free nor change them.
  long* nations = nullptr;
  char** names = nullptr;
};
TypologyCache g_typology;

// Shared entry for the DOF functions. It returns a valid admin or raises, so they can use the
// result without a test of their own.
IBodyMeasureAdmin adminOf(long id) {
  registry().checkInitFlag(true);
  Manikin manikin = registry().getKvsManikin(id).getManikin();
  IBodyMeasureAdmin admin = manikin.getBMAdmin();
  if (!admin.isValid()) RAISE(NO_MAPPING);
  return admin;
}

}  // namespace

// All checks and conversions come before setTypologyInfo(), so a refused argument leaves the
// manikin's typology unchanged. The year is tested first; if that fails, its error is the one
// reported, whatever the age group.
extern "C" long KVS_SetTypologyInfo(long id, long nation, long ageGroup, long accelerationYear) {
  return kvsFrame("KVS_SetTypologyInfo", [&] {
    registry().checkInitFlag(true);
    Manikin manikin = registry().getKvsManikin(id).getManikin();
    registry().checkNotComputing(id);
    const tSex gender = KvsEnum::mapGender(manikin.getGender());
    if (!kvs_check_acceleration_year(nation, static_cast<int>(accelerationYear))) {
      RAISE(INVALID_ACCELERATION_YEAR);
    }
    const std::string name = nationName(nation);
    if (!KvsEnum::getInstance().isConstantOf(ageGroup, "AGE_")) RAISE(KA_INVALID_AGEGROUP);
    const std::string group =
        IfUtil::mapAgeGroup(static_cast<tTypologyAgeGroup>(ageGroup), asNation(nation), gender);
    manikin.setTypologyInfo(name, group, static_cast<int>(accelerationYear));
  });
}

extern "C" long KVS_SetChildAge(long id, long ageInMonths) {
  return kvsFrame("KVS_SetChildAge", [&] {
    registry().checkInitFlag(true);
    Manikin manikin = registry().getKvsManikin(id).getManikin();
    registry().checkNotComputing(id);
    // Only child manikins have an age in months; for the other genders the call is refused.
    if (KvsEnum::mapGender(manikin.getGender()) != GENDER_CHILD) RAISE(INVALID_GENDER);
    // setChildAge() takes the whole typology, so the present values are read and passed back to
    // change the age alone. An age of six years is passed as 72.
    const std::string group = manikin.getAgeGroup();
    const std::string nation = manikin.getNation();
    const int year = manikin.getAccelerationYear();
    manikin.setChildAge(static_cast<int>(ageInMonths), nation, group, year);
  });
}

extern "C" long KVS_GetAccelerationRangeForNation(long nation, long* startYear, long* endYear,
                                                  long* referenceYear) {
  return kvsFrame("KVS_GetAccelerationRangeForNation", [&] {
    kvsCheckPointers(startYear, endYear, referenceYear);
    registry().checkInitFlag(true);
    int first = 0;
    int last = 0;
    int reference = 0;
    // No manikin is involved, so the range is always asked for GENDER_MAN. The locals are needed
    // because the kernel fills ints while the caller's outputs are longs.
    Manikin::getAccelerationRangeForNation(KvsEnum::mapGender(GENDER_MAN), nationName(nation),
                                           first, last, reference);
    *startYear = first;
    *endYear = last;
    *referenceYear = reference;
  });
}

extern "C" long KVS_GetSTL2KPHProportionForNation(long nation, double* lower, double* upper) {
  return kvsFrame("KVS_GetSTL2KPHProportionForNation", [&] {
    kvsCheckPointers(lower, upper);
    registry().checkInitFlag(true);
    double low = 0.0;
    double high = 0.0;
    Manikin::getSTL2KPHLimitsForNation(KvsEnum::mapGender(GENDER_MAN), nationName(nation), low,
                                       high);
    *lower = low;
    *upper = high;
  });
}

extern "C" long KVS_GetNationById(long nationId, long* nation) {
  return kvsFrame("KVS_GetNationById", [&]() -> long {
    kvsCheckPointers(nation);
    tNation found = NATION_UNKNOWN;
    // An unknown id is returned as a plain code without raising, and *nation keeps its old value.
    if (!IfUtil::getNationForId(nationId, found)) return KVSERR_INVALID_NATION;
    *nation = found;
    return KVSERR_OK;
  });
}

extern "C" long KVS_GetIdForNation(long nation, long* nationId) {
  return kvsFrame("KVS_GetIdForNation", [&]() -> long {
    kvsCheckPointers(nationId);
    long found = 0;
    // A value that is no nation constant arrives as NATION_UNKNOWN, fails the lookup and ends in
    // the same error code as a nation without an id.
    if (!IfUtil::getIdForNation(asNation(nation), found)) return KVSERR_INVALID_NATION;
    *nationId = found;
    return KVSERR_OK;
  });
}

extern "C" long KVS_GetNationAgeGroups(long nation, long sex, long* count, long** ageGroups) {
  return kvsFrame("KVS_GetNationAgeGroups", [&]() -> long {
    kvsCheckPointers(count, ageGroups);
    std::vector<IfUtil::TAgeGroup> groups;
    // A value that is no GENDER_ constant has no age groups either.
    if (!KvsEnum::getInstance().isConstantOf(sex, "GENDER_") ||
        !IfUtil::getNationAgeGroupsFortNation(asNation(nation), static_cast<tSex>(sex), groups)) {
      return KVSERR_INVALID_NATION;
    }
    // From here on an array handed out by an earlier call is no longer valid, so callers that need
    // it longer must copy it.
    std::free(g_age_groups);
    g_age_groups = nullptr;
    // One entry at least, so that an empty list still gets an address of
    // its own.
    long* array = static_cast<long*>(std::malloc(sizeof(long) * (groups.size() + 1)));
    if (!array) return KVSERR_OUT_OF_MEM;
    // With 3 groups there are 4 slots; the last is not set, and *count of 3 tells the caller where
    // to stop.
    for (std::size_t i = 0; i < groups.size(); ++i) array[i] = groups[i].ageGroup;
    g_age_groups = array;
    *count = static_cast<long>(groups.size());
    *ageGroups = g_age_groups;
    return KVSERR_OK;
  });
}

extern "C" long KVS_GetAllNationTypologyStrings(long* count, long** nations, char*** names) {
  return kvsFrame("KVS_GetAllNationTypologyStrings", [&]() -> long {
    kvsCheckPointers(count, nations, names);
    // The table is built on the first successful call; later calls return the same addresses.
    if (!g_typology.built) {
      std::vector<tNation> list;
      std::vector<std::string> texts;
      IfUtil::getAllNationTypologyStrings(list, texts);
      const std::size_t n = list.size();
      // Built in a local and copied to g_typology only when complete, so a failed attempt leaves
      // the shared cache unbuilt and the next call tries again.
      TypologyCache cache;
      cache.count = static_cast<long>(n);
      // The extra entry keeps the size above zero for an empty list, and calloc leaves it as 0
      // here and as a null pointer in `names`.
      cache.nations = static_cast<long*>(std::calloc(n + 1, sizeof(long)));
      cache.names = static_cast<char**>(std::calloc(n + 1, sizeof(char*)));
      bool ok = cache.nations && cache.names;
      for (std::size_t i = 0; ok && i < n; ++i) {
        cache.nations[i] = list[i];
        // The conditional yields a temporary copy, which the const reference keeps alive to the
        // end of the round. A nation without a text gets an empty string.
        const std::string& text = i < texts.size() ? texts[i] : std::string();
        cache.names[i] = static_cast<char*>(std::malloc(text.size() + 1));
        if (!cache.names[i]) {
          ok = false;
          break;
        }
        std::memcpy(cache.names[i], text.c_str(), text.size() + 1);
      }
      if (!ok) {
        if (cache.names) {
          // Entries not reached are still null from calloc, and free() ignores null. If the third
          // of five fails, the first two are freed and the other three are skipped.
          for (std::size_t i = 0; i < n; ++i) std::free(cache.names[i]);
        }
        std::free(cache.names);
        std::free(cache.nations);
        return KVSERR_OUT_OF_MEM;
      }
      cache.built = true;
      g_typology = cache;
    }
    *count = g_typology.count;
    *nations = g_typology.nations;
    *names = g_typology.names;
    return KVSERR_OK;
  });
}

extern "C" long KVS_AdjustAnthroDOF(long id, const char* dofName, double value) {
  return kvsFrame("KVS_AdjustAnthroDOF", [&] {
    kvsCheckPointers(dofName);
    IBodyMeasureAdmin admin = adminOf(id);
    // Changing a measure is refused while a computation runs; KVS_GetAnthroDOFData() only reads
    // and has no such check.
    registry().checkNotComputing(id);
    admin.adjustAnthroDOF(dofName, value);
  });
}

extern "C" long KVS_GetAnthroDOFData(long id, const char* dofName, double* current, double* lower,
                                     double* upper) {
  return kvsFrame("KVS_GetAnthroDOFData", [&] {
    kvsCheckPointers(dofName);
    IBodyMeasureAdmin admin = adminOf(id);
    double value = 0.0;
    double low = 0.0;
    double high = 0.0;
    admin.getAnthroDOFData(dofName, value, low, high);
    // Each output is optional: a caller passes null for what it does not need. Only the DOF name
    // is required.
    if (current) *current = value;
    if (lower) *lower = low;
    if (upper) *upper = high;
  });
}
