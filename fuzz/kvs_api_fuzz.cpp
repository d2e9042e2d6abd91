// Turns bytes into a sequence of KVS_ calls on the repository's
// installation: each call is chosen by a byte, its manikin and object
// identifiers come from a pool of live, deleted and random values, its
// constants are random, and each pointer is null or valid.  Every result
// must be 0 or a code of the interface's tables; nothing may crash or leak.
// Each input ends with KVS_End, so inputs do not see each other's manikins.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/interface/body_points.h"

namespace {

// 0, every result of the exception table and every named code.
const std::set<long>& AllowedResults() {
  static const std::set<long> allowed = [] {
    std::set<long> codes{0};
    for (const auto& row : KvsError::exceptionMap()) codes.insert(row.second);
    for (const auto& row : KvsError::errorNameMap()) codes.insert(row.first);
    return codes;
  }();
  return allowed;
}

void Check(long result) {
  if (!AllowedResults().count(result)) std::abort();
  if (result == KVSERR_OK) fuzz_floor::Reached();
}

const long kConstants[] = {0,     -1,    20002, 20063, 20066, 20361, 20362, 20383,
                           20402, 20422, 20561, 20562, 20563, 20564, 21041, 21046,
                           21283, 21281, 21404, 21400, 2012,  1984,  72,    24};
const char* const kTexts[] = {"",    "Standard", "Clogs",      "Gender() = \"male\"",
                              "((",  "a",        "FileAccess", "/nonexistent/file",
                              "Name"};

struct Session {
  FuzzedDataProvider& in;
  std::vector<long> ids{0, 1, -1, 1000000, 0x7fffffffL};  // manikins
  std::vector<long> objects{0, 8, -1, 4096};              // body points
  int creations = 0;

  long Id() { return ids[in.ConsumeIntegralInRange<std::size_t>(0, ids.size() - 1)]; }
  long Object() { return objects[in.ConsumeIntegralInRange<std::size_t>(0, objects.size() - 1)]; }
  long Constant() {
    if (in.ConsumeBool()) return in.ConsumeIntegral<long>();
    return kConstants[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kConstants) - 1)];
  }
  const char* Text() {
    if (in.ConsumeIntegralInRange(0, 7) == 0) return nullptr;
    return kTexts[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kTexts) - 1)];
  }
  template <class T>
  T* Maybe(T* p) {
    return in.ConsumeIntegralInRange(0, 7) == 0 ? nullptr : p;
  }

  // Adds the identifiers of a few body points of a live manikin.
  void CollectPoints(long id) {
    if (!KvsInterf::getInstance().isInitialized()) return;
    try {
      KvsMan& man = KvsInterf::getInstance().getKvsManikin(id);
      NSKorvel::NSInterface::Manikin m = man.getManikin();
      std::vector<NSKorvel::NSInterface::IBodyPoint> points;
      m.getListOfSkeletonPoints(man.getElementNames(KvsMan::EC_SLICED_SKIN), points);
      for (std::size_t i = 0; i < points.size(); i += 97)
        objects.push_back(KvsId::getId(points[i]));
    } catch (...) {
    }
  }

  void Step() {
    switch (in.ConsumeIntegralInRange(0, 17)) {
      case 0:
        Check(KVS_Init());
        break;
      case 1:
        Check(KVS_End());
        break;
      case 2: {
        // Manikins are slow to make: at most two per input.
        if (++creations > 2) break;
        tManDefinition definition{Constant(), in.ConsumeBool() ? 21283L : Constant()};
        tManCreationParams params{};
        params.mode = in.ConsumeBool() ? 20362 : Constant();
        if (params.mode == MDT_FILE) {
          params.height.bodyMeasFile = Text();
        } else {
          params.height.typologyHeight = Constant();
        }
        params.typologyCorpulence = Constant();
        params.typologyProportion = Constant();
        params.ageGroup = Constant();
        params.nation = Constant();
        params.childAge = Constant();
        params.accelerationYear = Constant();
        long id = 0;
        const long result =
            KVS_CreateManikin(Text(), Maybe(&definition), Maybe(&params), Maybe(&id));
        Check(result);
        if (result == KVSERR_OK) {
          ids.push_back(id);
          CollectPoints(id);
        }
        break;
      }
      case 3:
        Check(KVS_DeleteManikin(Id()));
        break;
      case 4: {
        long id = 0;
        Check(KVS_GetActiveManikin(Maybe(&id)));
        break;
      }
      case 5:
        Check(KVS_SetActiveManikin(Id()));
        break;
      case 6: {
        tManikinList list{};
        tManikinList* p = Maybe(&list);
        Check(KVS_GetAllManikins(p));
        if (p) {
          tListObject object{};
          object.manikins = list;
          DestroyListObjectCont(&object, LT_MANIKINS);
        }
        break;
      }
      case 7: {
        long out = 0;
        Check(KVS_MapManId(Id(), Constant(), in.ConsumeBool() ? Object() : Constant(), Constant(),
                           Maybe(&out)));
        break;
      }
      case 8:
        Check(KVS_SetManikinName(Id(), Text()));
        break;
      case 9: {
        char* value = nullptr;
        Check(KVS_GetStringAttribute(Id(), Text(), Maybe(&value)));
        kvsFreeString(&value);
        break;
      }
      case 10:
        Check(KVS_SetStringAttribute(Id(), Text(), Text()));
        break;
      case 11: {
        long result = 0;
        Check(KVS_EvalConditionString(Id(), Text(), Maybe(&result)));
        break;
      }
      case 12:
        Check(KVS_AttachShoes(Id(), Text()));
        break;
      case 13:
        Check(KVS_RemoveShoes(Id()));
        break;
      case 14: {
        tNameList list{};
        tNameList* p = Maybe(&list);
        Check(KVS_GetShoeModels(Constant(), p));
        if (p) {
          tListObject object{};
          object.names = list;
          DestroyListObjectCont(&object, LT_NAMES);
        }
        break;
      }
      case 15:
        Check(KVS_LoadDataSet(Id(), Text(), Constant()));
        break;
      case 16:
        Check(KVS_EnableLogLevel(Text(), Constant()));
        break;
      case 17: {
        const long n = Constant();
        if (!kvsErrorString(n) || !kvsParamString(n)) std::abort();
        break;
      }
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("kvs_api");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  Session session{in};
  for (int steps = 0; steps < 64 && in.remaining_bytes() > 0; ++steps) session.Step();
  Check(KVS_End());
  return 0;
}
