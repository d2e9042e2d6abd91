// Names and identifiers of a manikin's objects, both ways.
#include <algorithm>
#include <string>
#include <vector>

#include "base/str.h"
#include "ngkernel/flat_interface/kvs_body_meas.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_mapping.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_list.h"
#include "ngkernel/flat_interface/kvs_shared.h"

using NSKorvel::NSInterface::BodyPart;
using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::IJoint;
using NSKorvel::NSInterface::IManSurf;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::IRefPoint;
using NSKorvel::NSInterface::ISkinPoint;
using NSKorvel::NSInterface::Manikin;

namespace {

const char* const kModule = "kvsfunc";

// The kernel's number for a name that none of a manikin's tables knows.
constexpr int kUnknownName = InterfaceException::BM_UNKNOWN_NAME;

// Gives the caller of the flat interface a text of its own. It raises instead of returning null,
// so its result can be assigned unchecked.
char* newText(const std::string& text) {
  char* copy = StrNewF2(text.c_str(), __FILE__, __LINE__);
  if (!copy) KVS_RAISE(kModule, InterfaceException::OUT_OF_MEM);
  return copy;
}

// Owner and local part of a name; an unknown name is an unknown object.
void splitName(const Manikin& manikin, const std::string& name, std::string& owner,
               std::string& local) {
  try {
    manikin.mapNameToGenName(name, owner, local);
  } catch (const InterfaceException& e) {
    // Only the code for an unknown name is translated; another failure keeps its own code and
    // passes through.
    if (e.getErrorcode() == kUnknownName)
      KVS_RAISE(kModule, InterfaceException::UNKNOWN_OBJECTNAME);
    throw;
  }
}

// The object of identifier `id` that `resolve` finds among the manikin's
// own; when another manikin holds it, 90028; when none does, `invalid`.
template <class Resolve>
auto resolveOwn(KvsMan& manikin, long id, int invalid, Resolve resolve) {
  // The same resolver is run on this manikin and, only if that fails, on the others. The second
  // search never yields an object; it just chooses between the two error codes.
  auto object = resolve(manikin, id);
  if (object.isValid()) return object;
  KvsInterf& registry = KvsInterf::getInstance();
  for (long other_id : registry.getAllManikinIds()) {
    KvsMan& other = registry.getKvsManikin(other_id);
    if (&other == &manikin) continue;
    if (resolve(other, id).isValid()) KVS_RAISE(kModule, InterfaceException::NOT_THAT_MANIKIN);
  }
  KVS_RAISE(kModule, invalid);
}

// The map type selects the table to search. A name that is not found raises an error, so -1 is
// never returned from here. genericName goes the opposite way and has to accept the same map
// types.
long nameToId(KvsMan& kvs_manikin, long map_type, const std::string& name) {
  Manikin manikin = kvs_manikin.getManikin();
  if (name.empty()) KVS_RAISE(kModule, InterfaceException::UNKNOWN_OBJECTNAME);
  // Shared by the cases whose failure is UNKNOWN_OBJECTNAME. It is generic because each table
  // returns a different object type.
  auto found = [](const auto& object) {
    if (!object.isValid()) KVS_RAISE(kModule, InterfaceException::UNKNOWN_OBJECTNAME);
    return KvsId::getId(object);
  };
  switch (map_type) {
    case MPM_SKELETON: {
      std::string owner, local;
      splitName(manikin, name, owner, local);
      if (owner == "InnerModel") return found(manikin.getInnerModel().findBodyPoint(local));
      // This point belongs to another owner than the inner model but still counts as skeleton. Any
      // other local name under that owner is unknown here.
      if (owner == "HPointContainer" && local == "PHPT")
        return found(manikin.findBodyPoint("PHPT"));
      KVS_RAISE(kModule, InterfaceException::UNKNOWN_OBJECTNAME);
    }
    case MPM_JOINT: {
      std::string owner, local;
      splitName(manikin, name, owner, local);
      if (owner != "InnerModel") KVS_RAISE(kModule, InterfaceException::UNKNOWN_OBJECTNAME);
      return found(manikin.getInnerModel().findJoint(local));
    }
    case MPM_BODYPOINT:
      return found(manikin.findBodyPoint(name));
    case MPM_SKINPOINT:
    case MPM_ACTIVE_SKINPOINT: {
      // Skin points take precedence over reference points of the same name, and both map types are
      // treated alike. genericName tries them in the same order.
      const ISkinPoint skin_point = manikin.findSkinPoint(name);
      if (skin_point.isValid()) return KvsId::getId(skin_point);
      return found(manikin.findRefPoint(name));
    }
    case MPM_ELEMENT:
      return found(manikin.findBodyPart(name));
    case MPM_SKIN_SURFACE: {
      // Starts out holding no object, so that an exception swallowed below ends in the same
      // validity check as a lookup that found nothing.
      IManSurf surface(nullptr, false);
      try {
        surface = manikin.findManSurf(name);
      } catch (const InterfaceException& e) {
        // A name whose owner the manikin does not know names no surface.
        if (e.getErrorcode() != kUnknownName &&
            e.getErrorcode() != InterfaceException::UNCREATEABLE_OBJECT) {
          throw;
        }
      }
      if (!surface.isValid()) KVS_RAISE(kModule, InterfaceException::INVALID_SKIN_SURF_NAME);
      return KvsId::getId(surface);
    }
    case MPM_BODYMEAS: {
      const KvsBodyMeas measures(manikin.getBMAdmin());
      // The value -1 means not found. The measure's own name is tried first, and when it matches,
      // the loop below breaks on its first pass.
      long id = measures.getBodyMeasId(name);
      // Else an individual name: the measure whose further names hold it.
      for (const std::string& generic : measures.getListOfBodyMeas(BMD_ALL_MEASURES)) {
        if (id != -1) break;
        std::vector<std::string> further;
        try {
          further = manikin.getAllNames(generic);
        } catch (const InterfaceException& e) {
          // A measure unknown to the name tables has no further names; the list stays empty and
          // the search moves on to the next measure.
          if (e.getErrorcode() != kUnknownName) throw;
        }
        if (std::find(further.begin(), further.end(), name) != further.end()) {
          // With the identifier set, the next pass breaks. If two measures share an individual
          // name, the earlier one in the list wins.
          id = measures.getBodyMeasId(generic);
        }
      }
      if (id == -1) KVS_RAISE(kModule, InterfaceException::UNKNOWN_OBJECTNAME);
      return id;
    }
    default:
      KVS_RAISE(kModule, InterfaceException::UNKNOWN_OBJECT_TYPE);
  }
}

// The generic name of the object of identifier `id`.
std::string genericName(KvsMan& kvs_manikin, long map_type, long id) {
  Manikin manikin = kvs_manikin.getManikin();
  switch (map_type) {
    case MPM_SKELETON: {
      IBodyPoint point =
          resolveOwn(kvs_manikin, id, InterfaceException::CHAIN_TRANSFORMATION_FAILED,
                     [](KvsMan& m, long i) { return KvsId::getBodyPoint(m, i); });
      const std::string name = point.getName();
      // The identifier lookup covers body points in general, so a point found may lie outside the
      // skeleton. Its name must be in the inner model, or be "PHPT", which nameToId accepts under
      // this map type as well.
      if (name != "PHPT" && !manikin.getInnerModel().findBodyPoint(name).isValid()) {
        KVS_RAISE(kModule, InterfaceException::UNKNOWN_NAME);
      }
      return name;
    }
    case MPM_JOINT:
      return resolveOwn(kvs_manikin, id, InterfaceException::INVALID_JOINT_ID,
                        [](KvsMan& m, long i) { return KvsId::getJoint(m, i); })
          .getName();
    case MPM_BODYPOINT: {
      IBodyPoint point =
          resolveOwn(kvs_manikin, id, InterfaceException::CHAIN_TRANSFORMATION_FAILED,
                     [](KvsMan& m, long i) { return KvsId::getBodyPoint(m, i); });
      return manikin.getGenName(point);
    }
    case MPM_SKINPOINT:
    case MPM_ACTIVE_SKINPOINT: {
      // A skin point of another manikin is reported as such before the
      // reference points are tried.
      const ISkinPoint skin_point = KvsId::getSkinPoint(kvs_manikin, id);
      if (skin_point.isValid()) return manikin.getGenName(skin_point);
      KvsInterf& registry = KvsInterf::getInstance();
      // resolveOwn cannot be used for this step: it would raise an error when no manikin has such
      // a skin point, while the identifier may still be that of a reference point.
      for (long other_id : registry.getAllManikinIds()) {
        KvsMan& other = registry.getKvsManikin(other_id);
        if (&other != &kvs_manikin && KvsId::getSkinPoint(other, id).isValid()) {
          KVS_RAISE(kModule, InterfaceException::NOT_THAT_MANIKIN);
        }
      }
      // Last attempt, so an identifier that no manikin knows as a reference point either now ends
      // in an error.
      IRefPoint ref_point = resolveOwn(kvs_manikin, id, InterfaceException::COORDINATE_RANGE_FAILED,
                                       [](KvsMan& m, long i) { return KvsId::getRefPoint(m, i); });
      return manikin.getGenName(ref_point);
    }
    case MPM_ELEMENT:
      return resolveOwn(kvs_manikin, id, InterfaceException::ROTATION_AXES_FAILED,
                        [](KvsMan& m, long i) { return KvsId::getBodyPart(m, i); })
          .getName();
    case MPM_SKIN_SURFACE:
      return resolveOwn(kvs_manikin, id, InterfaceException::ID_MAPPING_FAILED,
                        [](KvsMan& m, long i) { return KvsId::getManSurf(m, i); })
          .getName();
    case MPM_BODYMEAS: {
      // Measures are looked up in this manikin alone, without a search through the others. An
      // empty name means that the identifier is not known.
      const std::string name = KvsBodyMeas(manikin.getBMAdmin()).getBodyMeasName(id);
      if (name.empty()) KVS_RAISE(kModule, InterfaceException::ID_TO_NAME_MAPPING_FAILED);
      return name;
    }
    default:
      KVS_RAISE(kModule, InterfaceException::UNKNOWN_OBJECT_TYPE);
  }
}

// Turns a generic name into the form asked for. Suppose "A" has the further names "B" and "C":
// OF_GENERIC gives "A", the other two forms give "B". Without further names,
// OF_INDIVIDUAL_PREFERED falls back to "A", while OF_INDIVIDUAL gives an empty text for a body
// measure and an error for other types.
std::string inForm(const Manikin& manikin, long map_type, long name_form,
                   const std::string& generic) {
  if (name_form == OF_GENERIC) return generic;
  std::vector<std::string> further;
  try {
    further = manikin.getAllNames(generic);
  } catch (const InterfaceException& e) {
    // An unknown name is treated as one without further names, so the fallbacks below apply to it
    // too.
    if (e.getErrorcode() != kUnknownName) throw;
  }
  if (!further.empty()) return further.front();
  if (name_form == OF_INDIVIDUAL_PREFERED) return generic;
  if (map_type == MPM_BODYMEAS) return std::string();
  KVS_RAISE(kModule, InterfaceException::INDIVIDUAL_NAME_NOT_FOUND);
}

}  // namespace

// From the pointer check onwards *id is -1, and it changes only when the name has been resolved.
extern "C" long KVS_MapName2Id(long manikinId, long mapType, const char* name, long* id) {
  return kvsFrame("KVS_MapName2Id", [&] {
    kvsCheckPointers(name, id);
    *id = -1;
    KvsInterf::getInstance().checkInitFlag(true);
    KvsMan& manikin = KvsInterf::getInstance().getKvsManikin(manikinId);
    *id = nameToId(manikin, mapType, name);
  });
}

extern "C" long KVS_MapPointName2Id(long manikinId, const char* name, long* id) {
  return KVS_MapName2Id(manikinId, MPM_BODYPOINT, name, id);
}

// *name is written only on success and then holds a new copy. On failure it keeps what the caller
// had in it, so it should be set to null beforehand if it is tested afterwards.
extern "C" long KVS_MapId2Name(long manikinId, long mapType, long id, long nameForm, char** name) {
  return kvsFrame("KVS_MapId2Name", [&] {
    kvsCheckPointers(name);
    KvsInterf::getInstance().checkInitFlag(true);
    KvsMan& manikin = KvsInterf::getInstance().getKvsManikin(manikinId);
    // The forms are checked as a range, which requires OF_INDIVIDUAL_PREFERED to stay the lowest
    // constant and OF_INDIVIDUAL the highest. A wrong form is reported before the identifier is
    // looked at.
    if (nameForm < OF_INDIVIDUAL_PREFERED || nameForm > OF_INDIVIDUAL) {
      KVS_RAISE(kModule, InterfaceException::INVALID_NAME_TYPE);
    }
    const std::string generic = genericName(manikin, mapType, id);
    *name = newText(inForm(manikin.getManikin(), mapType, nameForm, generic));
  });
}

// Finds the body part a name belongs to and the kind of object it names. The tries run in a fixed
// order and the first hit decides: render line, inner model, skin point, reference point, and
// "PHPT" last.
extern "C" long KVS_MapElement2Type(long manikinId, const char* name, char** element,
                                    long* mapType) {
  return kvsFrame("KVS_MapElement2Type", [&] {
    kvsCheckPointers(name, element, mapType);
    KvsInterf::getInstance().checkInitFlag(true);
    Manikin manikin = KvsInterf::getInstance().getKvsManikin(manikinId).getManikin();
    const std::string text = name;
    // The text is allocated before either output is written, so running out of memory leaves both
    // as they were.
    auto give = [&](BodyPart part, long type) {
      *element = newText(part.getName());
      *mapType = type;
    };
    bool inner = false;
    const BodyPart line_part = kvs_is_render_line(text, manikin, inner);
    // The flag set by the lookup tells the two kinds of line apart: inner ones are reported as
    // skeleton, the rest as surface.
    if (line_part.isValid()) return give(line_part, inner ? MPM_SKELETON : MPM_SURFACE);
    // An unknown name ends the call with the mapping's own code.
    std::string owner, local;
    manikin.mapNameToGenName(text, owner, local);
    if (owner == "InnerModel") {
      IBodyPoint point = manikin.getInnerModel().findBodyPoint(local);
      if (point.isValid()) {
        BodyPart carrier = point.getParent();
        const IJoint joint(point);
        if (joint.isValid()) {
          // A joint is reported with the element that starts at it, not with the one that carries
          // it. The underlying objects are compared, since each call hands out its own wrapper. If
          // no successor starts there, the carrier is given as for a plain body point.
          for (BodyPart successor : carrier.getSuccessors()) {
            if (successor.getStartJoint().getObject() == joint.getObject()) {
              return give(successor, MPM_JOINT);
            }
          }
        }
        return give(carrier, MPM_BODYPOINT);
      }
    }
    ISkinPoint skin_point = manikin.findSkinPoint(text);
    if (skin_point.isValid()) return give(skin_point.getParent(), MPM_SKINPOINT);
    IRefPoint ref_point = manikin.findRefPoint(text);
    // Reference points are reported as skin points, which fits nameToId, where MPM_SKINPOINT also
    // finds reference points.
    if (ref_point.isValid()) return give(ref_point.getParent(), MPM_SKINPOINT);
    if (text == "PHPT") {
      IBodyPoint hpoint = manikin.findBodyPoint("PHPT");
      if (hpoint.isValid()) return give(hpoint.getParent(), MPM_BODYPOINT);
    }
    KVS_RAISE(kModule, InterfaceException::NAME_NOT_INTERPRETED);
  });
}

extern "C" long KVS_MapElement2CrossSections(long manikinId, const char* element,
                                             tNameList* crossSections) {
  return kvsFrame("KVS_MapElement2CrossSections", [&] {
    kvsCheckPointers(element, crossSections);
    KvsInterf::getInstance().checkInitFlag(true);
    KvsList::allocNameListContent(*crossSections, 0);
    Manikin manikin = KvsInterf::getInstance().getKvsManikin(manikinId).getManikin();
    // Without this check a misspelt element would look like one that simply has no cross sections.
    if (!manikin.findBodyPart(element).isValid()) {
      KVS_RAISE(kModule, InterfaceException::UNKNOWN_ELEMENT_NAME);
    }
    std::vector<std::string> names;
    // Sections are numbered by suffix, and number 0 may be missing. For element "E" with E_1, E_2
    // and E_4, the pass for 0 finds nothing but goes on, 1 and 2 are collected, and the gap at 3
    // ends the search, so E_4 is not listed.
    for (long i = 0;; ++i) {
      const std::string name = std::string(element) + "_" + std::to_string(i);
      if (manikin.findSkinSlice(name).isValid()) {
        names.push_back(name);
      } else if (i >= 1) {
        break;
      }
    }
    tNameList filled{};
    KvsList::allocNameListContent(filled, static_cast<long>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
      filled.names[i] = StrNewF2(names[i].c_str(), __FILE__, __LINE__);
      if (!filled.names[i]) {
        // The list is still local at this point, so the names copied so far must be released
        // before the error leaves the function.
        KvsList::freeNameListContent(filled);
        KVS_RAISE(kModule, InterfaceException::OUT_OF_MEM);
      }
    }
    *crossSections = filled;
  });
}

extern "C" long KVS_MapCrossSection2Element(long manikinId, const char* crossSection,
                                            char** element) {
  return kvsFrame("KVS_MapCrossSection2Element", [&] {
    kvsCheckPointers(crossSection, element);
    KvsInterf::getInstance().checkInitFlag(true);
    Manikin manikin = KvsInterf::getInstance().getKvsManikin(manikinId).getManikin();
    // The output must be null on entry, unlike in the other mappings; a pointer still held there
    // is refused rather than overwritten.
    if (*crossSection == '\0' || *element != nullptr) {
      KVS_RAISE(kModule, InterfaceException::INVALID_PARAMETER);
    }
    NSKorvel::NSInterface::ISkinSlice slice = manikin.findSkinSlice(crossSection);
    if (!slice.isValid()) KVS_RAISE(kModule, InterfaceException::INVALID_SKIN_SLICE);
    *element = newText(slice.getBodyPart().getName());
  });
}

extern "C" long KVS_MapHipCenter2Id(long manikinId, long* id) {
  return kvsFrame("KVS_MapHipCenter2Id", [&] {
    kvsCheckPointers(id);
    *id = -1;
    KvsInterf::getInstance().checkInitFlag(true);
    Manikin manikin = KvsInterf::getInstance().getKvsManikin(manikinId).getManikin();
    // The name is fixed and looked up directly in the inner model, so no splitting into owner and
    // local part is needed. A model without this point gives an error, and *id stays -1.
    const IBodyPoint hip = manikin.getInnerModel().findBodyPoint("GHZ");
    if (!hip.isValid()) KVS_RAISE(kModule, InterfaceException::UNKNOWN_OBJECTNAME);
    *id = KvsId::getId(hip);
  });
}
