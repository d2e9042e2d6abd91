// Manikin colours, highlighting and the manikin's side of picking.
#include "graphic/kdsmansel.h"

#include <cstring>

#include "base/korvelpartnames.h"
#include "base/str.h"
#include "graphic/kdserror.h"
#include "graphic/kdsmanikin_detail.h"
#include "ngkernel/flat_interface/kvs_func_mapping.h"
#include "ngkernel/flat_interface/kvs_func_names.h"
#include "ngkernel/flat_interface/kvs_func_points.h"
#include "ngkernel/flat_interface/kvs_func_render.h"
#include "ngkernel/flat_interface/kvs_interf.h"

using namespace kds_manikin;

namespace {

// A pick index packs two numbers: the render object in the upper part and the line or point within
// it in the lower 24 bits. 0x02000005 is object 2, element 5. Division and remainder take it
// apart; for -1 they give 0 and -1, which is why the element number is tested for being negative.
constexpr int32_t kIndexSplit = 0x1000000;

// Ties together the three numberings of a manikin part: the display's part, the selection type and
// the kernel's mapping kind.
struct SelectRow {
  int32_t part;
  int32_t selType;
  long mapKind;
};

// Part and selection type are unique in this table, so it can be searched by either. The mapping
// kind is not: MPM_SKINPOINT and MPM_NO_MAN_PART stand in several rows.
constexpr SelectRow kSelectRows[] = {
    {KDS_MANIKIN_SKELETON, 5, MPM_SKELETON},
    {KDS_MANIKIN_ELEMENT_NORMALS, 6, MPM_ELEMENT_NORMAL},
    {KDS_MANIKIN_SKIN_LINES, 7, MPM_SURFACE},
    {KDS_MANIKIN_JOINT_POINTS, 2, MPM_JOINT},
    {KDS_MANIKIN_SKELETON_POINTS, 3, MPM_BODYPOINT},
    {KDS_MANIKIN_SKIN_POINTS, 4, MPM_SKINPOINT},
    {KDS_MANIKIN_ACTIVE_SKIN_POINTS, 1, MPM_ACTIVE_SKINPOINT},
    {KDS_MANIKIN_REF_POINTS, 0, MPM_SKINPOINT},
    {KDS_MANIKIN_SKIN, 11, MPM_NO_MAN_PART},
    {KDS_MANIKIN_ATTACHED_OBJECTS, 10, MPM_NO_MAN_PART},
    {KDS_MANIKIN_BONES, 9, MPM_NO_MAN_PART},
    {KDS_MANIKIN_COORDSYS, 8, MPM_NO_MAN_PART},
    {KDS_MANIKIN_COLL_OBJECTS, 14, MPM_NO_MAN_PART},
    {KDS_MANIKIN_ELEMENT, 12, MPM_ELEMENT},
};

// Body elements in the order in which a name is looked up.
struct ElementName {
  const char* name;
  // Index into the element flags that highlighting sets, so it must stay within that array.
  int32_t number;
};
// An entry matches any name that begins with it, so a new entry must not be the beginning of a
// later one, which it would hide. The numbers have gaps: 15 is followed by 19 and 25 by 29.
constexpr ElementName kElementNames[] = {
    {"STE", 0},   {"BEC", 1},   {"ULW", 2},   {"OLW", 3},   {"UBW", 4},   {"OBW", 5},
    {"UHW", 6},   {"OHW", 7},   {"BRK", 8},   {"SBR", 9},   {"OAR", 10},  {"UAR", 11},
    {"HAR", 12},  {"DG1R", 13}, {"DG2R", 14}, {"DG3R", 15}, {"SBL", 19},  {"OAL", 20},
    {"UAL", 21},  {"HAL", 22},  {"DG1L", 23}, {"DG2L", 24}, {"DG3L", 25}, {"KO", 29},
    {"SEH", 30},  {"OSR", 31},  {"USR", 32},  {"FUR", 33},  {"FBR", 34},  {"OSL", 35},
    {"USL", 36},  {"FUL", 37},  {"FBL", 38},  {"ZG1R", 39}, {"ZG2R", 40}, {"ZG3R", 41},
    {"MG1R", 42}, {"MG2R", 43}, {"MG3R", 44}, {"RG1R", 45}, {"RG2R", 46}, {"RG3R", 47},
    {"KG1R", 48}, {"KG2R", 49}, {"KG3R", 50}, {"ZG1L", 51}, {"ZG2L", 52}, {"ZG3L", 53},
    {"MG1L", 54}, {"MG2L", 55}, {"MG3L", 56}, {"RG1L", 57}, {"RG2L", 58}, {"RG3L", 59},
    {"KG1L", 60}, {"KG2L", 61}, {"KG3L", 62},
};

// Translates a part into its bit in the stale and show masks. Parts without a list of their own,
// such as KDS_MANIKIN_ELEMENT, give 0, which then fails every mask test.
int32_t partBit(int32_t part) {
  switch (part) {
    case KDS_MANIKIN_SKELETON:
      return kSkeletonBit;
    case KDS_MANIKIN_ELEMENT_NORMALS:
      return kNormalsBit;
    case KDS_MANIKIN_SKELETON_POINTS:
      return kSkeletonPointsBit;
    case KDS_MANIKIN_JOINT_POINTS:
      return kJointsBit;
    case KDS_MANIKIN_SKIN_POINTS:
      return kSkinPointsBit;
    case KDS_MANIKIN_SKIN_LINES:
      return kSkinLinesBit;
    case KDS_MANIKIN_ACTIVE_SKIN_POINTS:
      return kActivePointsBit;
    case KDS_MANIKIN_REF_POINTS:
      return kRefPointsBit;
    case KDS_MANIKIN_SKIN:
      return kSkinBit;
    case KDS_MANIKIN_COORDSYS:
      return kCoordSysBit;
    case KDS_MANIKIN_BONES:
      return kBonesBit;
    case KDS_MANIKIN_ATTACHED_OBJECTS:
      return kAttachedBit;
    case KDS_MANIKIN_COLL_OBJECTS:
      return kCollisionBit;
    default:
      return 0;
  }
}

// Parts with a pick name, in the order in which a hit is tested.
struct PickPart {
  int32_t part;
  Name name;
};
constexpr PickPart kPickParts[] = {
    {KDS_MANIKIN_SKELETON, kSkeletonLinesName},
    {KDS_MANIKIN_ELEMENT_NORMALS, kNormalsName},
    {KDS_MANIKIN_JOINT_POINTS, kJointsName},
    {KDS_MANIKIN_SKELETON_POINTS, kSkeletonPointsName},
    {KDS_MANIKIN_SKIN_POINTS, kSkinPointsName},
    {KDS_MANIKIN_SKIN_LINES, kSkinLinesName},
    {KDS_MANIKIN_ACTIVE_SKIN_POINTS, kActivePointsName},
    {KDS_MANIKIN_REF_POINTS, kRefPointsName},
    {KDS_MANIKIN_SKIN, kSkinName},
    {KDS_MANIKIN_BONES, kBonesName},
    {KDS_MANIKIN_ATTACHED_OBJECTS, kAttachedName},
    {KDS_MANIKIN_COORDSYS, kCoordSysName},
    {KDS_MANIKIN_COLL_OBJECTS, kCollisionName},
};

// State of the highlighting of the whole manikin; when the display manager cannot tell, it counts
// as off.
int32_t totalState(KDS_Manikin rec) {
  int32_t* state = nullptr;
  if (KDS_DispMan_GetHighlightInfo(rec->dispMan, &state) != KDS_OK || state == nullptr) return 0;
  return *state;
}

// Lists whose highlight flags do not know their size yet are built first
// (their failure does not stop the highlight).
void sizeFlags(KDS_Manikin rec, int32_t bits) {
  int32_t missing = 0;
  if (KDS_DispMan_CheckHLFlagsSize(rec->dispMan, bits, &missing) == KDS_OK && missing != 0) {
    rebuild(rec, missing);
  }
}

// Returns the address of the slot rather than the material, so that the caller can create or
// destroy the material in place. Null means that the part has no colour to set.
ColorMaterial** colourSlot(KDS_Manikin rec, int32_t part) {
  if (part >= 0 && part < 8) return &rec->attributes->parts[part].colour;
  if (part == KDS_MANIKIN_CONTOUR_PLOT) return &rec->attributes->contour;
  if (part == KDS_MANIKIN_COLL_OBJECTS) return &rec->attributes->collision;
  return nullptr;
}

// Strings made here are released with StrFreeF2, not with the kernel's kvsFreeString.
char* newString(const char* s) { return StrNewF2(s != nullptr ? s : "", "kdsmansel", __LINE__); }

// A kernel text as a string of the display's own, the kernel's released.
char* takeKernelString(char** text) {
  // The text is copied before it is released. Handing out the kernel's string itself would force
  // callers to know which of two release functions applies.
  char* own = *text != nullptr ? newString(*text) : nullptr;
  if (*text != nullptr) kvsFreeString(text);
  return own;
}

const char* renderObjectName(KDS_Manikin rec, int32_t o) {
  KDS_DispManRenderObjInfo* info = nullptr;
  if (KDS_DispMan_GetRenderObjInfo(rec->dispMan, &info) != KDS_OK || info == nullptr)
    return nullptr;
  // The number comes from a pick index and may be out of date, so it is checked against the
  // current object table.
  if (o < 0 || o >= info->count) return nullptr;
  return info->names[o];
}

// The kernel name of the element a payload names; null when there is none.
char* elementName(KDS_Manikin rec, int32_t selType, int32_t index) {
  // Resolves a pick index into the kernel's name for it. Lines and points of render objects need
  // both halves of the index; joints, active points and reference points use the lower half as a
  // position in a list. The caller owns the returned string.
  const int32_t part = KDS_Manikin_SelectToAuswType(selType);
  const int32_t o = index / kIndexSplit, k = index % kIndexSplit;
  char* text = nullptr;
  switch (part) {
    case KDS_MANIKIN_SKELETON:
    case KDS_MANIKIN_SKIN_LINES:
    case KDS_MANIKIN_SKELETON_POINTS:
    case KDS_MANIKIN_SKIN_POINTS: {
      const char* object = renderObjectName(rec, o);
      if (object == nullptr || k < 0) return nullptr;
      // Both are found by render object and number, but lines and points are counted separately
      // and need different kernel calls.
      const bool lines = part == KDS_MANIKIN_SKELETON || part == KDS_MANIKIN_SKIN_LINES;
      const long r = lines ? KVS_GetRenderLineName(rec->manikin, object, k, &text)
                           : KVS_GetRenderPointName(rec->manikin, object, k, &text);
      if (r != KVSERR_OK) return nullptr;
      return takeKernelString(&text);
    }
    case KDS_MANIKIN_JOINT_POINTS: {
      KDS_DispManBpJointInfo* bps = nullptr;
      if (KDS_DispMan_GetBpJointInfo(rec->dispMan, &bps) != KDS_OK || bps == nullptr)
        return nullptr;
      // The table lists all body points, and only entries flagged as joints are looked up by their
      // joint id.
      if (k < 0 || k >= bps->count || !bps->isJoint[k]) return nullptr;
      if (KVS_MapId2Name(rec->manikin, MPM_JOINT, bps->jointIds[k], OF_GENERIC, &text) != KVSERR_OK)
        return nullptr;
      return takeKernelString(&text);
    }
    case KDS_MANIKIN_ACTIVE_SKIN_POINTS:
    case KDS_MANIKIN_REF_POINTS: {
      tListObject list{};
      // Here k is a position in the list the kernel returns now, so an index picked earlier fits
      // only while that list is unchanged.
      const long r = part == KDS_MANIKIN_REF_POINTS
                         ? KVS_GetRefPoints(rec->manikin, &list.ids)
                         : KVS_GetActiveBodyPoints(rec->manikin, &list.ids);
      if (r != KVSERR_OK) return nullptr;
      char* own = nullptr;
      if (k >= 0 && k < list.ids.count &&
          KVS_MapId2Name(rec->manikin, MPM_SKINPOINT, list.ids.ids[k], OF_GENERIC, &text) ==
              KVSERR_OK) {
        own = takeKernelString(&text);
      }
      // The id has been used by now, so the kernel's list can go; an empty one is not passed on
      // for release.
      if (list.ids.count > 0) DestroyListObjectCont(&list, LT_IDS);
      return own;
    }
    default:
      return nullptr;
  }
}

KDS_Manikin recordOf(const KDS_ManikinSelection* payload) {
  // A plain cast without any test: payload must not be null, and callers pass the result to check
  // before using it.
  return static_cast<KDS_Manikin>(payload->manikin);
}

}  // namespace

extern "C" {

int32_t KDS_Manikin_SelectToManPartMode(int32_t selType) {
  for (const SelectRow& r : kSelectRows)
    if (r.selType == selType) return static_cast<int32_t>(r.mapKind);
  // Unknown selection types are answered like parts that have no mapping kind of their own.
  return MPM_NO_MAN_PART;
}

int32_t KDS_Manikin_SelectToAuswType(int32_t selType) {
  for (const SelectRow& r : kSelectRows)
    if (r.selType == selType) return r.part;
  // An unknown type counts as a body element. As that part has no bit,
  // KDS_IntUtil_Manikin_SelectValid then refuses it.
  return KDS_MANIKIN_ELEMENT;
}

int32_t KDS_IntUtil_Manikin_PartToSelect(int32_t part) {
  for (const SelectRow& r : kSelectRows)
    if (r.part == part) return r.selType;
  return KDS_MANSEL_NONE;
}

// Translates the caller's part mask, whose bits are numbered differently, into the internal part
// bits. 0x5 becomes kJointsBit | kSkeletonBit.
int32_t KDS_IntUtil_Manikin_MaskToPartBits(int32_t mask) {
  if ((mask & 0x2DFF) == 0) return 0;
  static constexpr int32_t kMap[][2] = {
      {0x1, kJointsBit},        {0x2, kSkeletonPointsBit}, {0x4, kSkeletonBit},
      {0x8, kNormalsBit},       {0x10, kSkinPointsBit},    {0x20, kSkinLinesBit},
      {0x40, kActivePointsBit}, {0x80, kRefPointsBit},     {0x100, kSkinBit},
      {0x200, kCoordSysBit},    {0x400, kBonesBit},        {0x800, kAttachedBit},
      {0x2000, kCollisionBit}};
  int32_t bits = 0;
  for (const auto& m : kMap)
    if (mask & m[0]) bits |= m[1];
  return bits;
}

// Only the beginning of the name has to match, so DG1R with further characters behind it still
// gives 13. Null and unknown names give -1.
int32_t KDS_IntUtil_Manikin_ElementNumber(const char* name) {
  if (name == nullptr) return -1;
  for (const ElementName& e : kElementNames) {
    const size_t n = std::strlen(e.name);
    // The length is tested first, so a name shorter than the entry cannot match.
    if (std::strlen(name) >= n && StrCompare(name, e.name, n) == 0) return e.number;
  }
  return -1;
}

// Sets, replaces or, with a null material, removes the colour of a part. An existing colour is
// copied into, so a pointer from KDS_Manikin_GetColourMaterial keeps its address when the colour
// changes but not when it is removed.
int32_t KDS_Manikin_ColourMaterial(KDS_Manikin rec, int32_t part, const ColorMaterial* material) {
  const int32_t r = check(rec);
  if (r != KDS_OK) return r;
  ColorMaterial** slot = colourSlot(rec, part);
  if (slot == nullptr) return KDS_ERR_INVALID_ENUM;
  // The contour plot and the collision objects have slots outside the parts table and take no part
  // in the coloured mask. The other parts must be showable ones.
  if (part != KDS_MANIKIN_CONTOUR_PLOT && part != KDS_MANIKIN_COLL_OBJECTS) {
    if ((partBit(part) & kShowable) == 0) return KDS_ERR_INVALID_ENUM;
    rec->attributes->coloured |= partBit(part);
  }
  if (material == nullptr) {
    if (*slot != nullptr && CM_Destroy(slot) != 0) return KDS_ERR_COLORMATERIAL;
    *slot = nullptr;
    return KDS_OK;
  }
  if (*slot == nullptr) {
    if (CM_CreateFromCM(material, slot) != 0 || *slot == nullptr) return KDS_ERR_COLORMATERIAL;
  } else if (CM_Copy(material, *slot) != 0) {
    return KDS_ERR_COLORMATERIAL;
  }
  return KDS_OK;
}

// A part without a colour gives KDS_OK and a null material. The manikin keeps ownership of what is
// returned.
int32_t KDS_Manikin_GetColourMaterial(KDS_Manikin rec, int32_t part,
                                      const ColorMaterial** material) {
  const int32_t r = check(rec);
  if (r != KDS_OK) return r;
  if (material == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  ColorMaterial** slot = colourSlot(rec, part);
  if (slot == nullptr) return KDS_ERR_INVALID_ENUM;
  *material = *slot;
  return KDS_OK;
}

// There is one highlight colour for the whole module, so no manikin is needed here.
int32_t KDS_Manikin_HighLightColourMaterial(const ColorMaterial* material) {
  // The module's colour exists exactly while the module runs.
  auto* own = const_cast<ColorMaterial*>(highlightColour());
  if (own == nullptr) return KDS_ERR_NOT_INITIALIZED;
  if (material == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  return CM_Copy(material, own) == 0 ? KDS_OK : KDS_ERR_COLORMATERIAL;
}

// Hands out the module's own material, not a copy: the caller must not destroy it.
int32_t KDS_Manikin_GetHighLightColourMaterial(const ColorMaterial** material) {
  if (highlightColour() == nullptr) return KDS_ERR_NOT_INITIALIZED;
  if (material == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *material = highlightColour();
  return KDS_OK;
}

// Highlights one picked line, point or object, or takes the highlight back when off is not 0. The
// display manager keeps the flag, and the part's bit in stale makes its list out of date.
int32_t KDS_Manikin_HighLight(KDS_Manikin rec, int32_t part, int32_t pickIndex, int32_t off) {
  int32_t r = check(rec);
  if (r != KDS_OK) return r;
  // The skin cannot be highlighted by pick index; its elements are reached through
  // KDS_Manikin_HighLightElements.
  if (part == KDS_MANIKIN_SKIN) return KDS_ERR_INVALID_TYPE;
  const int32_t bit = partBit(part);
  // Has to come before the flag is set, because the flag array may not have its size yet.
  sizeFlags(rec, bit);
  // The packed index is split here: 0x03000010 addresses element 16 of object 3. The last argument
  // has the opposite sense of off.
  r = KDS_DispMan_HighlightObject(rec->dispMan, part, pickIndex / kIndexSplit,
                                  pickIndex % kIndexSplit, off == 0 ? 1 : 0);
  if (r != KDS_OK) return r;
  rec->stale |= bit;
  // Skin points are also tracked in two masks. Switching off clears the first and records in the
  // second that a highlight was taken back; switching on leaves the second mask alone.
  if (bit == kSkinPointsBit) {
    if (off == 0) {
      rec->pointsHighlighted |= bit;
    } else {
      rec->pointsHighlighted &= ~bit;
      rec->pointsUnhighlighted |= bit;
    }
  }
  return KDS_OK;
}

// Switches the highlight of the whole manikin. The display manager reports in mask which lists are
// affected, and the element flags are brought to the same value here.
int32_t KDS_Manikin_HighLightTotal(KDS_Manikin rec, int32_t off) {
  int32_t r = check(rec);
  if (r != KDS_OK) return r;
  int32_t mask = 0;
  r = KDS_DispMan_HighlightTotal(rec->dispMan, off == 0 ? 1 : 0, &mask);
  if (r != KDS_OK) return r;
  bool changed = false;
  for (int32_t& f : rec->elementFlags->flags) {
    const int32_t v = off == 0 ? 1 : 0;
    if (f != v) changed = true;
    f = v;
  }
  // The surfaces depend on the element flags, so they become stale only if at least one flag
  // really changed.
  if (changed) mask |= kSurfaceBits;
  rec->stale |= mask;
  return KDS_OK;
}

// Highlights whole body elements by name. For the names STE, XX, BEC only STE takes effect: the
// scan stops at XX, BEC is not reached, and the call returns KDS_ERR_INVALID_CASE.
int32_t KDS_Manikin_HighLightElements(KDS_Manikin rec, const tNameList* names, int32_t off) {
  int32_t r = check(rec);
  if (r != KDS_OK) return r;
  if (names == nullptr || (names->count > 0 && names->names == nullptr)) {
    return KDS_NULL_POINTER_ASSIGNED;
  }
  // The names up to the first unknown one take effect, in the display
  // manager and in the element flags; the unknown one ends the call.
  int32_t known = 0;
  while (known < names->count && KDS_IntUtil_Manikin_ElementNumber(names->names[known]) >= 0)
    ++known;
  sizeFlags(rec, 0x00DF0000);
  // Borrows the caller's name array and merely shortens the count, so nothing has to be copied or
  // freed.
  const tNameList head{known, names->names};
  r = KDS_DispMan_HighlightElements(rec->dispMan, &head, off == 0 ? 1 : 0);
  if (r != KDS_OK) return r;
  for (int32_t i = 0; i < known; ++i) {
    // The scan above has already found a number for each of these names, so the index cannot be
    // -1.
    rec->elementFlags->flags[KDS_IntUtil_Manikin_ElementNumber(names->names[i])] = off == 0 ? 1 : 0;
  }
  rec->stale |= 0x15DF0000;
  return known < names->count ? KDS_ERR_INVALID_CASE : KDS_OK;
}

// Tells whether one element is highlighted, in the same sense as the off argument: 0 for
// highlighted, 1 for not. An individual flag does not hold the state itself but reverses the state
// of the whole manikin.
int32_t KDS_Manikin_GetHighLightMode(KDS_Manikin rec, int32_t part, int32_t pickIndex,
                                     int32_t* mode) {
  int32_t r = check(rec);
  if (r != KDS_OK) return r;
  if (mode == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *mode = totalState(rec) == 1 ? 0 : 1;
  // Comes after mode has been written, so for the skin the caller still gets the overall state
  // along with the error.
  if (part == KDS_MANIKIN_SKIN) return KDS_ERR_INVALID_TYPE;
  KDS_DispManHLFlags* flags = nullptr;
  r = KDS_DispMan_GetHLFlags(rec->dispMan, part, pickIndex / kIndexSplit, &flags);
  if (r != KDS_OK) return r;
  // With the whole manikin highlighted mode is 0, and a set individual flag turns it into 1.
  // Without a flag array the overall state stands.
  if (flags != nullptr && KDS_DispMan_IsIndividualFlag(flags, pickIndex % kIndexSplit) == 1) {
    *mode = 1 - *mode;
  }
  return KDS_OK;
}

// The way back from elementName: finds the pick index for a kernel name. A name that is not found
// is no error; the call returns KDS_OK and leaves -1, so callers must test pickIndex.
int32_t KDS_Manikin_GetDarstId(KDS_Manikin rec, int32_t part, const char* name,
                               int32_t* pickIndex) {
  const int32_t r = check(rec);
  if (r != KDS_OK) return r;
  if (name == nullptr || pickIndex == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *pickIndex = -1;
  const int32_t bit = partBit(part);
  if (bit & (kSkeletonBit | kSkinLinesBit | kSkeletonPointsBit | kSkinPointsBit)) {
    const bool lines = (bit & (kSkeletonBit | kSkinLinesBit)) != 0;
    KDS_DispManRenderObjInfo* info = nullptr;
    if (KDS_DispMan_GetRenderObjInfo(rec->dispMan, &info) != KDS_OK || info == nullptr)
      return KDS_OK;
    for (int32_t o = 0; o < info->count; ++o) {
      // Skips objects excluded from this list and those without the wanted geometry: bit 2 of
      // missingMasks stands for lines, bit 1 for points.
      if ((info->exclusionMasks[o] & bit) || (info->missingMasks[o] & (lines ? 2 : 1))) continue;
      long k = -1;
      const long kr = lines ? KVS_GetRenderLineIndex(rec->manikin, info->names[o], name, &k)
                            : KVS_GetRenderPointIndex(rec->manikin, info->names[o], name, &k);
      // The first object that knows the name wins. Its number goes into the upper bits: object 2
      // and point 5 give 33554437, which is 0x02000005.
      if (kr == KVSERR_OK && k >= 0) {
        *pickIndex = (o << 24) + static_cast<int32_t>(k);
        return KDS_OK;
      }
    }
  } else if (bit == kJointsBit) {
    long id = -1;
    if (KVS_MapName2Id(rec->manikin, MPM_JOINT, name, &id) != KVSERR_OK) return KDS_OK;
    KDS_DispManBpJointInfo* bps = nullptr;
    if (KDS_DispMan_GetBpJointInfo(rec->dispMan, &bps) != KDS_OK || bps == nullptr) return KDS_OK;
    for (int32_t i = 0; i < bps->count; ++i) {
      // The result is the position among all body points, not among the joints. If entries 0 and 2
      // are joints, the second joint has index 2, just as elementName expects it.
      if (bps->isJoint[i] && bps->jointIds[i] == id) {
        *pickIndex = i;
        break;
      }
    }
  } else if (bit == kActivePointsBit || bit == kRefPointsBit) {
    long id = -1;
    if (KVS_MapName2Id(rec->manikin, MPM_SKINPOINT, name, &id) != KVSERR_OK) return KDS_OK;
    tListObject list{};
    const long lr = bit == kRefPointsBit ? KVS_GetRefPoints(rec->manikin, &list.ids)
                                         : KVS_GetActiveBodyPoints(rec->manikin, &list.ids);
    if (lr != KVSERR_OK) return KDS_OK;
    // The position in the kernel's list is the pick index, in the same order in which elementName
    // reads it.
    for (int32_t i = 0; i < list.ids.count; ++i) {
      if (list.ids.ids[i] == id) {
        *pickIndex = i;
        break;
      }
    }
    if (list.ids.count > 0) DestroyListObjectCont(&list, LT_IDS);
  }
  return KDS_OK;
}

// Searches the name stack of a hit for three neighbouring entries: a manikin's name, the name of
// one of its parts, and the pick index. Returns 1 with the payload filled, 0 without a match, or
// an error code for an invalid handle, so a result other than 0 does not by itself mean a hit.
int32_t KDS_IntUtil_Manikin_InterpPick(int32_t n, const KDS_Manikin* handles, const int32_t* masks,
                                       int32_t m, const uint32_t* names,
                                       KDS_ManikinSelection* payload) {
  if (n <= 0 || m <= 0) return 0;
  if (handles == nullptr || masks == nullptr || names == nullptr || payload == nullptr) return 0;
  for (int32_t i = 0; i < n; ++i) {
    KDS_Manikin rec = handles[i];
    // An invalid handle ends the search, even if a later manikin would match.
    if (check(rec) != KDS_OK) return KDS_ERR_INVALID_ID;
    const int32_t bits = KDS_IntUtil_Manikin_MaskToPartBits(masks[i]);
    // The bound keeps all three entries inside the array; fewer than three names give 0. In a
    // stack of four entries the triple may start at position 0 or 1.
    for (int32_t j = 0; j + 2 < m; ++j) {
      if (names[j] != rec->names[kManikinName]) continue;
      for (const PickPart& p : kPickParts) {
        // The part must also be allowed by this manikin's mask; otherwise the search goes on.
        if (names[j + 1] != rec->names[p.name] || (bits & partBit(p.part)) == 0) continue;
        payload->manikin = rec;
        payload->manId = static_cast<int32_t>(rec->manikin);
        payload->selType = KDS_IntUtil_Manikin_PartToSelect(p.part);
        // Looking up the name is left to KDS_IntUtil_Manikin_SelectName. An earlier string is not
        // released here, so the payload passed in must not own one.
        payload->name = nullptr;
        payload->pickIndex = static_cast<int32_t>(names[j + 2]);
        return payload->selType != KDS_MANSEL_NONE ? 1 : 0;
      }
    }
  }
  return 0;
}

// Fetches the name of a selection on demand. An existing name is kept, so repeated calls do not
// ask the kernel again. The string belongs to the payload.
int32_t KDS_IntUtil_Manikin_SelectName(KDS_ManikinSelection* payload) {
  if (payload == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  KDS_Manikin rec = recordOf(payload);
  const int32_t r = check(rec);
  if (r != KDS_OK) return r;
  if (payload->name != nullptr) return KDS_OK;
  char* name = elementName(rec, payload->selType, payload->pickIndex);
  // An element without a name gets a string too, so a null name afterwards can only mean that
  // memory ran out.
  payload->name = name != nullptr ? name : newString("");
  return payload->name != nullptr ? KDS_OK : KDS_ERR_MEMORY_ALLOC;
}

// Judges by selection type alone, without looking at the manikin. Selections of a whole body
// element have no part bit and therefore give 0.
int32_t KDS_IntUtil_Manikin_SelectValid(int32_t mask, const KDS_ManikinSelection* payload) {
  if (payload == nullptr) return 0;
  const int32_t bit = partBit(KDS_Manikin_SelectToAuswType(payload->selType));
  return (bit & KDS_IntUtil_Manikin_MaskToPartBits(mask)) != 0 ? 1 : 0;
}

// Turns the selection of a line, point, coordinate system or surface into the selection of the
// body element it belongs to, in place. An element selection is left as it is, so a second call
// changes nothing.
int32_t KDS_IntUtil_Manikin_ElemSelect(KDS_ManikinSelection* payload) {
  if (payload == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  if (payload->selType == KDS_MANSEL_ELEMENT) return KDS_OK;
  KDS_Manikin rec = recordOf(payload);
  const int32_t r = check(rec);
  if (r != KDS_OK) return r;
  const int32_t k = payload->pickIndex % kIndexSplit;
  char* element = nullptr;  // a string of the display's own, or null
  switch (payload->selType) {
    // The types 0 to 7 are the line and point parts of kSelectRows. Their element is found through
    // the name of the picked item.
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7: {
      // Works on a string of its own in both cases, so it can be freed below without touching
      // payload->name.
      char* name = payload->name != nullptr
                       ? newString(payload->name)
                       : elementName(rec, payload->selType, payload->pickIndex);
      char* text = nullptr;
      long kind = 0;
      if (name != nullptr && KVS_MapElement2Type(rec->manikin, name, &text, &kind) == KVSERR_OK) {
        element = takeKernelString(&text);
      }
      if (element == nullptr) element = newString("");
      if (name != nullptr) StrFreeF2(&name, "kdsmansel", __LINE__);
      break;
    }
    case KDS_MANSEL_COORDSYS: {
      char* text = nullptr;
      // For coordinate systems the lower half of the index is a position in the manikin's element
      // table. An index outside it leaves element null.
      if (k >= 0 && static_cast<size_t>(k) < rec->elements.size() &&
          KVS_MapId2Name(rec->manikin, MPM_ELEMENT, rec->elements[k], OF_GENERIC, &text) ==
              KVSERR_OK) {
        element = takeKernelString(&text);
      }
      break;
    }
    case KDS_MANSEL_BONES:
    case KDS_MANSEL_ATTACHED:
    case KDS_MANSEL_SKIN:
    case KDS_MANSEL_COLL_OBJECTS: {
      // For surfaces the lower half of the index is itself the part number, so the kernel is not
      // asked.
      const char* generic = getGenericPartNameByID(k);
      if (generic != nullptr) element = newString(generic);
      break;
    }
    default:
      return KDS_ERR_INVALID_CASE;
  }
  // The old name is released only now, as it may have been needed above. An unknown type has
  // already returned, leaving the payload unchanged.
  if (payload->name != nullptr) StrFreeF2(&payload->name, "kdsmansel", __LINE__);
  payload->selType = KDS_MANSEL_ELEMENT;
  // An element selection is identified by its name, so the old index is made invalid. The name may
  // be null if no element was found, although the call returns KDS_OK.
  payload->pickIndex = -1;
  payload->name = element;
  return KDS_OK;
}

}  // extern "C"
