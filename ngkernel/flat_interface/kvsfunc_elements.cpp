// The body parts of a manikin: their joints and chains, what a name
// denotes, and how far the manikin extends.
#include <cmath>
#include <string>
#include <vector>

#include "base/str.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_elements.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_list.h"
#include "ngkernel/flat_interface/kvs_point_lookup.h"
#include "ngkernel/flat_interface/kvs_shared.h"
#include "ngkernel/flat_interface/kvs_types.h"
#include "ngkernel/interface/kernel_misc.h"

using NSKorvel::NSInterface::BodyPart;
using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::IJoint;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::Manikin;

namespace {

// Passed with each KVS_RAISE here. The exported functions do their work in a lambda run by
// kvsFrame, and the helpers are called from inside those lambdas, so they may raise freely. New
// helpers that raise must likewise be called only within a kvsFrame.
const char* const kModule = "kvsfunc";

// Checks the init flag before it touches the registry, so the yes-or-no queries below can use the
// manikin in a single expression.
Manikin take(long manikinId) {
  KvsInterf::getInstance().checkInitFlag(true);
  return KvsInterf::getInstance().getKvsManikin(manikinId).getManikin();
}

// The returned text is a separate allocation handed to the caller, independent of the std::string
// it came from.
char* newText(const std::string& text) {
  char* copy = StrNewF2(text.c_str(), __FILE__, __LINE__);
  if (!copy) KVS_RAISE(kModule, InterfaceException::OUT_OF_MEM);
  return copy;
}

// The element names of `parts` as a new list (nothing allocated for none).
void fillNames(tNameList& names, const std::vector<BodyPart>& parts) {
  // `names` is left as the caller prepared it, so that caller must have set it to an empty list
  // beforehand, as KVS_CalcChainElements does.
  if (parts.empty()) return;
  tNameList filled{};
  KvsList::allocNameListContent(filled, static_cast<long>(parts.size()));
  for (std::size_t i = 0; i < parts.size(); ++i) {
    filled.names[i] = StrNewF2(parts[i].getName().c_str(), __FILE__, __LINE__);
    if (!filled.names[i]) {
      // The unfinished list is known only to this function, so it has to be freed before the
      // raise.
      KvsList::freeNameListContent(filled);
      KVS_RAISE(kModule, InterfaceException::OUT_OF_MEM);
    }
  }
  // The output changes only here, once every name has been copied, so a failure never shows a
  // half-filled list.
  names = filled;
}

// The manikin's element of the name: 90034 when it has none.
BodyPart element(Manikin& manikin, const char* name) {
  BodyPart part = manikin.findBodyPart(name);
  // Validity is tested first, since asking whether an invalid part belongs to the manikin would
  // have no meaning. A part that exists but belongs elsewhere gets its own error code.
  if (!part.isValid()) KVS_RAISE(kModule, InterfaceException::UNKNOWN_ELEMENT_NAME);
  if (!manikin.belongsToManikin(part)) KVS_RAISE(kModule, InterfaceException::NOT_THAT_MANIKIN);
  return part;
}

// The name of the joint's incoming or outgoing element, as a new text.
long jointElement(const char* function, long manikinId, long jointId, char** out, bool outgoing) {
  // Serves both KVS_GetIncomingElement and KVS_GetOutgoingElement, which differ only in the flag.
  // `*out` is assigned as the last step, so on any error it keeps its old value and must not be
  // taken for a new text.
  return kvsFrame(function, [&] {
    kvsCheckPointers(out);
    KvsInterf::getInstance().checkInitFlag(true);
    KvsMan& kvs_manikin = KvsInterf::getInstance().getKvsManikin(manikinId);
    IJoint joint = kvs_joint(kvs_manikin, jointId, true);
    // A joint links two elements: its parent is the incoming one, its successor the outgoing one.
    BodyPart part = outgoing ? joint.getSuccessorBodyPart() : joint.getParent();
    *out = newText(part.getName());
  });
}

}  // namespace

// Lists the simple body parts of the manikin. The names are gathered in a local list and handed
// over in one assignment once all copies have succeeded.
extern "C" long KVS_GetElementNames(long manikinId, tNameList* names) {
  return kvsFrame("KVS_GetElementNames", [&] {
    kvsCheckPointers(names);
    KvsInterf::getInstance().checkInitFlag(true);
    // Set to an empty list before the manikin is looked up, so an error after this point leaves
    // the caller with a valid list of no names.
    KvsList::allocNameListContent(*names, 0);
    Manikin manikin = KvsInterf::getInstance().getKvsManikin(manikinId).getManikin();
    std::vector<BodyPart> parts;
    manikin.getListOfSimpleBodyParts(parts);
    tNameList filled{};
    KvsList::allocNameListContent(filled, static_cast<long>(parts.size()));
    for (std::size_t i = 0; i < parts.size(); ++i) {
      filled.names[i] = StrNewF2(parts[i].getName().c_str(), __FILE__, __LINE__);
      if (!filled.names[i]) {
        KvsList::freeNameListContent(filled);
        KVS_RAISE(kModule, InterfaceException::OUT_OF_MEM);
      }
    }
    *names = filled;
  });
}

// Returns the id of the joint at which the named element starts. After the init check `*jointId`
// is -1, and it stays so if the element is unknown.
extern "C" long KVS_GetStartJoint(long manikinId, const char* element, long* jointId) {
  return kvsFrame("KVS_GetStartJoint", [&] {
    kvsCheckPointers(element, jointId);
    KvsInterf::getInstance().checkInitFlag(true);
    *jointId = -1;
    Manikin manikin = KvsInterf::getInstance().getKvsManikin(manikinId).getManikin();
    BodyPart part = manikin.findBodyPart(element);
    if (!part.isValid()) KVS_RAISE(kModule, InterfaceException::UNKNOWN_ELEMENT_NAME);
    *jointId = KvsId::getId(part.getStartJoint());
  });
}

// A name that is not found is an ordinary answer of 0, not an error. The same goes for the
// reference point, skin point and model start queries below.
extern "C" long KVS_IsJoint(long manikinId, const char* name, long* flag) {
  return kvsFrame("KVS_IsJoint", [&] {
    kvsCheckPointers(name, flag);
    *flag = take(manikinId).findJoint(name).isValid() ? 1 : 0;
  });
}

extern "C" long KVS_IsReferencePoint(long manikinId, const char* name, long* flag) {
  return kvsFrame("KVS_IsReferencePoint", [&] {
    kvsCheckPointers(name, flag);
    *flag = take(manikinId).findRefPoint(name).isValid() ? 1 : 0;
  });
}

extern "C" long KVS_IsSkinPoint(long manikinId, const char* name, long* flag) {
  return kvsFrame("KVS_IsSkinPoint", [&] {
    kvsCheckPointers(name, flag);
    *flag = take(manikinId).findSkinPoint(name).isValid() ? 1 : 0;
  });
}

// Answers 1 only for a body point of the inner model whose parent element is named "STE"; a point
// of any other element gives 0.
extern "C" long KVS_IsModelStart(long manikinId, const char* name, long* flag) {
  return kvsFrame("KVS_IsModelStart", [&] {
    kvsCheckPointers(name, flag);
    // The parent is read only if the point is valid: && stops at the first false operand and binds
    // tighter than the conditional, so the whole test selects 1 or 0.
    NSKorvel::NSInterface::IBodyPoint point = take(manikinId).getInnerModel().findBodyPoint(name);
    *flag = point.isValid() && point.getParent().getName() == "STE" ? 1 : 0;
  });
}

// Finds the joints whose incoming element is the given one, that is, those for which
// KVS_GetIncomingElement would name it. A joint that merely leads into the element is not listed.
extern "C" long KVS_GetJointsOfElement(long manikinId, const char* element, tIDList* joints) {
  return kvsFrame("KVS_GetJointsOfElement", [&] {
    kvsCheckPointers(element, joints);
    KvsInterf::getInstance().checkInitFlag(true);
    // Emptied early, so that both an unknown element and an element without joints leave a list of
    // no ids.
    KvsList::allocContent(*joints, 0);
    KvsMan& kvs_manikin = KvsInterf::getInstance().getKvsManikin(manikinId);
    Manikin manikin = kvs_manikin.getManikin();
    BodyPart part = manikin.findBodyPart(element);
    if (!part.isValid()) KVS_RAISE(kModule, InterfaceException::UNKNOWN_ELEMENT_NAME);
    std::vector<IJoint> all;
    // The search covers only joints of the inner model's elements.
    manikin.getListOfJoints(kvs_manikin.getElementNames(KvsMan::EC_INNER_MODEL), all);
    std::vector<long> ids;
    for (IJoint& joint : all) {
      // With joints whose parents are A, B and A, a query for A keeps the first and third ids, in
      // list order.
      if (joint.getParent() == part) ids.push_back(KvsId::getId(joint));
    }
    // The empty list made at the start is already the right answer, so nothing more is allocated.
    if (ids.empty()) return;
    tIDList filled{};
    KvsList::allocContent(filled, static_cast<long>(ids.size()));
    for (std::size_t i = 0; i < ids.size(); ++i) filled.ids[i] = ids[i];
    *joints = filled;
  });
}

extern "C" long KVS_GetIncomingElement(long manikinId, long jointId, char** element) {
  return jointElement("KVS_GetIncomingElement", manikinId, jointId, element, false);
}

extern "C" long KVS_GetOutgoingElement(long manikinId, long jointId, char** element) {
  return jointElement("KVS_GetOutgoingElement", manikinId, jointId, element, true);
}

// Tells whether the body point moves along when the joint moves. The joint and the point are both
// resolved through this manikin before the question is put to its inner model.
extern "C" long KVS_IsPointPartOfChain(long manikinId, long jointId, long bodyPointId, long* flag) {
  return kvsFrame("KVS_IsPointPartOfChain", [&] {
    kvsCheckPointers(flag);
    KvsInterf::getInstance().checkInitFlag(true);
    KvsMan& kvs_manikin = KvsInterf::getInstance().getKvsManikin(manikinId);
    IJoint joint = kvs_joint(kvs_manikin, jointId, true);
    IBodyPoint point =
        kvs_own_body_point(kvs_manikin, bodyPointId, InterfaceException::INVALID_BODYPOINT);
    // The second condition excludes the joint's own object: a point that is the joint itself gives
    // 0 even if the model counts it as part of the chain.
    const bool moves = kvs_manikin.getManikin().getInnerModel().isPartOfMoveableChain(joint, point);
    *flag = moves && point.getObject() != joint.getObject() ? 1 : 0;
  });
}

// Builds either all successors of one element or the chain between two. Each element name goes
// through element(), so unknown names and parts of another manikin are refused before a chain is
// computed.
extern "C" long KVS_CalcChainElements(long manikinId, long chainType, const char* firstElement,
                                      const char* secondElement, tNameList* names) {
  return kvsFrame("KVS_CalcChainElements", [&] {
    kvsCheckPointers(firstElement, names);
    // The second name matters only for the two-element chain; for a link chain it is not read and
    // may be null.
    if (chainType == ECT_2_ELEM_CHAIN) kvsCheckPointers(secondElement);
    KvsInterf::getInstance().checkInitFlag(true);
    KvsList::allocNameListContent(*names, 0);
    KvsMan& kvs_manikin = KvsInterf::getInstance().getKvsManikin(manikinId);
    Manikin manikin = kvs_manikin.getManikin();
    std::vector<BodyPart> chain;
    if (chainType == ECT_LINKCHAIN) {
      chain = kvs_manikin.getAllSuccessors(element(manikin, firstElement));
    } else if (chainType == ECT_2_ELEM_CHAIN) {
      BodyPart from = element(manikin, firstElement);
      BodyPart to = element(manikin, secondElement);
      chain = kvs_manikin.getChainOfBodyParts(from, to);
    } else {
      KVS_RAISE(kModule, InterfaceException::INVALID_ELEMENT_CHAIN_TYPE);
    }
    fillNames(*names, chain);
  });
}

// Takes the smallest and largest coordinates over the points of each renderable element. The box
// starts inverted, so the first point sets both ends: for x = 5, 5 < 1e20 gives xMin = 5 and 5 >
// -1e20 gives xMax = 5. If no point is found, or the call fails later, the minimum stays above the
// maximum, which callers can test for.
extern "C" long KVS_GetBoundingBox(long manikinId, tBoundingBox* box) {
  return kvsFrame("KVS_GetBoundingBox", [&] {
    kvsCheckPointers(box);
    *box = tBoundingBox{1e20, -1e20, 1e20, -1e20, 1e20, -1e20};
    KvsInterf::getInstance().checkInitFlag(true);
    KvsMan& kvs_manikin = KvsInterf::getInstance().getKvsManikin(manikinId);
    Manikin manikin = kvs_manikin.getManikin();
    const int mask = KvsMan::EC_INNER_MODEL | KvsMan::EC_SLICED_SKIN | KvsMan::EC_REQ_UNLISTED;
    // The search works on a copy, so an error halfway leaves the caller's box inverted and not
    // partly grown.
    tBoundingBox found = *box;
    std::vector<Point3d> points;
    for (const std::string& name : kvs_manikin.getElementNames(mask)) {
      const auto renderable = manikin.findRenderable(name);
      // Not every listed element name has something to draw; such names add nothing to the box.
      if (!renderable.isValid()) continue;
      renderable.getPoints(points);
      for (const Point3d& p : points) {
        const double c[3] = {p.x(), p.y(), p.z()};
        // The arrays of pointers let one loop treat the three axes alike. Both comparisons are
        // made for each value, with no else, because the first point has to set the minimum and
        // the maximum.
        double* low[3] = {&found.xMin, &found.yMin, &found.zMin};
        double* high[3] = {&found.xMax, &found.yMax, &found.zMax};
        for (int axis = 0; axis < 3; ++axis) {
          if (c[axis] < *low[axis]) *low[axis] = c[axis];
          if (c[axis] > *high[axis]) *high[axis] = c[axis];
        }
      }
    }
    *box = found;
  });
}

extern "C" long KVS_GetCoordRange(long manikinId, long bodyPointId, long coordinate,
                                  double fraction, double* minimum, double* maximum) {
  return kvsFrame("KVS_GetCoordRange", [&] {
    kvsCheckPointers(minimum, maximum);
    KvsInterf::getInstance().checkInitFlag(true);
    KvsMan& kvs_manikin = KvsInterf::getInstance().getKvsManikin(manikinId);
    IBodyPoint point =
        kvs_own_body_point(kvs_manikin, bodyPointId, InterfaceException::COORDINATE_RANGE_FAILED);
    // The axis is chosen as a suffix to the point's name: a point named P with COORD_Y is looked
    // up as "P-y". Any other coordinate value gives null and is refused before the pointer is
    // used.
    const char* axis = coordinate == COORD_X   ? "-x"
                       : coordinate == COORD_Y ? "-y"
                       : coordinate == COORD_Z ? "-z"
                                               : nullptr;
    if (!axis) KVS_RAISE(kModule, InterfaceException::INVALID_PARAMETER);
    // The share of the population: a range for none or for all (or NaN)
    // would be empty or unbounded.
    if (!(fraction > 0.0 && fraction < 1.0)) {
      KVS_RAISE(kModule, InterfaceException::INVALID_PARAMETER);
    }
    // The range is computed into locals, so the caller's two values change together and only on
    // success.
    double low = 0.0, high = 0.0;
    NSKorvel::NSInterface::PercentileRangeGetCoordRange(
        kvs_manikin.getManikin(), point.getName() + axis, fraction, low, high);
    *minimum = low;
    *maximum = high;
  });
}
