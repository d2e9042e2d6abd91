// Extended grips.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/memory.h"
#include "base/str.h"
#include "ngkernel/flat_interface/kvs_enum.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_extgrip.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/interface/task.h"

using namespace NSKorvel::NSInterface;

namespace {

// Passed with each raise in these functions. Grips are described by parameter lists: a mode maps
// to a type name, and getParameterInfo gives that type's parameters in a fixed order. Inquire,
// Define and Get all rely on that order, since the index of a description is also the index of the
// target it sets or reads.
const char* const kModule = "kvsextgrip";
// Takes the bare name of an InterfaceException code, so it can only be used where that class is
// visible.
#define RAISE(code) KVS_RAISE(kModule, InterfaceException::code)

// Longest geometry name in bytes, without the terminating zero; the field in the description is
// one byte longer.
constexpr std::size_t kNameLength = 256;

KvsInterf& registry() { return KvsInterf::getInstance(); }
const KvsEnum& enums() { return KvsEnum::getInstance(); }

using Info = std::vector<std::pair<IExtendedGraspRestriction::ParameterType, std::string>>;

// A zeroed block of n descriptions (none for n 0); 90051 when it cannot be
// had.
tExtGripDescr* allocDescriptions(std::size_t n) {
  // Returning early keeps a null for "no parameters" apart from a null for "no memory", which
  // raises.
  if (n == 0) return nullptr;
  // The zeroing matters beyond tidiness: KVS_GetExtGripRestr leaves a parameter without a target
  // untouched and relies on it reading as zero.
  void* block = MemAlloc0F2(n * sizeof(tExtGripDescr), __FILE__, __LINE__);
  if (!block) RAISE(OUT_OF_MEM);
  return static_cast<tExtGripDescr*>(block);
}

// Takes the pointer by reference and clears it after freeing, so a second call does nothing. The
// local void pointer is there because the free function wants the address of a void*.
void freeDescriptions(tExtGripDescr*& descriptions) {
  if (!descriptions) return;
  void* block = descriptions;
  MemFreeF2(&block, __FILE__, __LINE__);
  descriptions = nullptr;
}

// Fills in what a parameter is, not its value. The flag is looked up from the mode and the text
// code, so d.text has to be set first. A type outside 0 to 2 raises, and callers must then free
// the block.
void describe(tExtGripDescr& d, long mode,
              const std::pair<IExtendedGraspRestriction::ParameterType, std::string>& parameter) {
  d.text = enums().mapExtParameterInfo(parameter.second);
  d.type = enums().mapExtParameterType(parameter.first);
  if (d.type < 0 || d.type > 2) RAISE(INVALID_PARAMETER);
  d.flag = enums().mapExtParameterFlag(mode, d.text);
}

void copyName(char (&field)[kNameLength + 1], const std::string& name) {
  // Longer names are cut: from 300 bytes the first 256 are copied and the zero goes to field[256],
  // the last element. Taking the field as an array reference makes the compiler check its size.
  const std::size_t n = name.size() < kNameLength ? name.size() : kNameLength;
  std::memcpy(field, name.data(), n);
  field[n] = '\0';
}

// Overwrites the pointers without freeing them, so the caller must have released an earlier result
// before passing the struct in again.
void reset(tExtGripRestr& grip) {
  grip.condition = nullptr;
  grip.count = 0;
  grip.descriptions = nullptr;
}

}  // namespace

extern "C" long KVS_InquireExtGripInfo(long mode, tExtGripRestr* info) {
  return kvsFrame("KVS_InquireExtGripInfo", [&] {
    kvsCheckPointers(info);
    reset(*info);
    info->mode = mode;
    registry().checkInitFlag(true);
    const std::string type = enums().mapExtGripMode(mode);
    // A mode without a type name is not an error: the call succeeds with the mode set, a count of
    // 0 and no descriptions.
    if (type.empty()) return;
    const Info parameters = IExtendedGraspRestriction::getParameterInfo(type);
    tExtGripDescr* descriptions = allocDescriptions(parameters.size());
    // Until the block is stored in `info` nobody else knows of it, so an exception from describe
    // has to free it here before passing on.
    try {
      for (std::size_t i = 0; i < parameters.size(); ++i) {
        describe(descriptions[i], mode, parameters[i]);
      }
    } catch (...) {
      freeDescriptions(descriptions);
      throw;
    }
    info->descriptions = descriptions;
    info->count = static_cast<long>(parameters.size());
  });
}

// Creates the restriction first and then sets its targets from the descriptions. `*restrictionId`
// stays -1 unless all of this succeeds, so the caller never receives the id of a grip that was
// removed again.
extern "C" long KVS_DefineExtGripRestr(long manikinId, long handType, tExtGripRestr* grip,
                                       long* restrictionId) {
  return kvsFrame("KVS_DefineExtGripRestr", [&] {
    kvsCheckPointers(grip, restrictionId);
    *restrictionId = -1;
    // A null array is accepted only with a count of 0. Both checks are needed before the loops
    // index the descriptions.
    if (grip->count < 0) RAISE(INVALID_PARAMETER);
    if (grip->count > 0 && !grip->descriptions) RAISE(NULL_POINTER);
    registry().checkInitFlag(true);
    Manikin manikin = registry().getKvsManikin(manikinId).getManikin();
    registry().checkNotComputing(manikinId);
    const std::string type = enums().mapExtGripMode(grip->mode);
    const IExtendedGraspRestriction::HandType hand = enums().mapExtHandType(handType);
    const Info parameters = IExtendedGraspRestriction::getParameterInfo(type);
    // Every description is checked before the restriction is made.
    for (long i = 0; i < grip->count; ++i) {
      const long t = grip->descriptions[i].type;
      if (t < 0 || t > 2) RAISE(INVALID_PARAMETER);
    }
    IExtendedGraspRestriction made = manikin.createExtendedGraspRestriction(hand, type, "");
    try {
      // Runs to the shorter of the two lists. With 3 parameters and a count of 2 the third
      // parameter gets no target; with a count of 5 the last two descriptions set nothing.
      for (std::size_t i = 0; i < parameters.size() && static_cast<long>(i) < grip->count; ++i) {
        const tExtGripDescr& d = grip->descriptions[i];
        // Descriptions are matched by position, and type and text must both agree with the
        // parameter there. One that does not is passed over without an error, so descriptions
        // should keep the order in which KVS_InquireExtGripInfo returned them.
        if (d.type != enums().mapExtParameterType(parameters[i].first) ||
            d.text != enums().mapExtParameterInfo(parameters[i].second)) {
          continue;
        }
        const int index = static_cast<int>(i);
        switch (parameters[i].first) {
          case IExtendedGraspRestriction::VALUE:
            made.setTargetValue(index, d.param.value);
            break;
          case IExtendedGraspRestriction::DIRECTION:
            made.setTargetVector(index, KvsEnum::mapVector(d.param.vector));
            break;
          default:
            // The length is bounded, so a name that fills 256 bytes without a terminating zero is
            // still read within the field.
            made.setTargetGeometry(
                index, std::string(d.param.geometry, strnlen(d.param.geometry, kNameLength)));
            break;
        }
      }
    } catch (...) {
      manikin.deleteRestriction(made);  // a refused parameter leaves no grip behind
      throw;
    }
    *restrictionId = KvsId::getId(made);
  });
}

// Reads a restriction back into descriptions of the same layout that KVS_DefineExtGripRestr takes.
// The manikin id is not used; the restriction is found by its own id.
extern "C" long KVS_GetExtGripRestr(long /*manikinId*/, long restrictionId, tExtGripRestr* grip) {
  return kvsFrame("KVS_GetExtGripRestr", [&] {
    kvsCheckPointers(grip);
    reset(*grip);
    registry().checkInitFlag(true);
    IExtendedGraspRestriction e = KvsId::getRestrictionOf<IExtendedGraspRestriction>(restrictionId);
    if (!e.isValid()) RAISE(INQUIRE_RESTRICTION);
    const std::string type = e.getGraspType();
    if (type.empty()) RAISE(INQUIRE_RESTRICTION);
    const Info parameters = IExtendedGraspRestriction::getParameterInfo(type);
    if (parameters.empty()) return;
    const long mode = enums().mapExtGripMode(type);
    tExtGripDescr* descriptions = allocDescriptions(parameters.size());
    char* condition = nullptr;
    try {
      for (std::size_t i = 0; i < parameters.size(); ++i) {
        tExtGripDescr& d = descriptions[i];
        describe(d, mode, parameters[i]);
        const int index = static_cast<int>(i);
        // The inner try surrounds a single parameter, so a missing target does not keep the
        // following ones from being read. Other errors reach the outer handler, which frees the
        // block.
        try {
          switch (parameters[i].first) {
            case IExtendedGraspRestriction::VALUE:
              d.param.value = e.getTargetValue(index);
              break;
            case IExtendedGraspRestriction::DIRECTION: {
              const Vector3d v = e.getTargetVector(index);
              d.param.vector = {v.x(), v.y(), v.z()};
              break;
            }
            default:
              copyName(d.param.geometry, e.getTargetGeometry(index));
              break;
          }
        } catch (const InterfaceException& x) {
          // A parameter that was never given a target reads as zero (an
          // empty name); the grip is listed all the same.
          if (x.getErrorcode() != 50045 && x.getErrorcode() != 50046) throw;
        }
      }
      // An empty condition is reported as a null pointer, not as an allocated empty text.
      const std::string text = e.getConditionString();
      if (!text.empty()) {
        condition = StrNewF2(text.c_str(), __FILE__, __LINE__);
        if (!condition) RAISE(OUT_OF_MEM);
      }
    } catch (...) {
      freeDescriptions(descriptions);
      throw;
    }
    // The struct is filled only after the last step that can fail, so an error leaves it as
    // reset() made it and gives the caller nothing to free.
    grip->mode = mode;
    grip->condition = condition;
    grip->descriptions = descriptions;
    grip->count = static_cast<long>(parameters.size());
  });
}

extern "C" long KVS_DeleteExtGripRestr(long manikinId, long restrictionId) {
  return kvsFrame("KVS_DeleteExtGripRestr", [&] {
    registry().checkInitFlag(true);
    Manikin manikin = registry().getKvsManikin(manikinId).getManikin();
    // Refuses the deletion before the restriction is even looked up, as the definition also does
    // before it creates one.
    registry().checkNotComputing(manikinId);
    IExtendedGraspRestriction e = KvsId::getRestrictionOf<IExtendedGraspRestriction>(restrictionId);
    if (!e.isValid()) RAISE(INQUIRE_RESTRICTION);
    manikin.deleteRestriction(e);
  });
}

// Goes through the extended grips of the manikin's task and reports one id per hand, or -1 for a
// hand without any. If a hand has several, the last one in the list wins, because each match
// overwrites the one before.
extern "C" long KVS_GetDefExtGripRestr(long manikinId, long* rightId, long* leftId) {
  return kvsFrame("KVS_GetDefExtGripRestr", [&] {
    kvsCheckPointers(rightId, leftId);
    *rightId = *leftId = -1;
    registry().checkInitFlag(true);
    Manikin manikin = registry().getKvsManikin(manikinId).getManikin();
    for (const IExtendedGraspRestriction& e :
         manikin.getTask().getListOfExtendedGraspRestriction()) {
      // Anything other than RIGHT_HAND is counted as the left hand.
      if (e.getHandType() == IExtendedGraspRestriction::RIGHT_HAND) {
        *rightId = KvsId::getId(e);
      } else {
        *leftId = KvsId::getId(e);
      }
    }
  });
}
