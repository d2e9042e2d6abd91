// The kernel side of the restriction tables (restrdef.h).
#include "app/posture/restrdef.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/kvdlgutil.h"
#include "app/core/kvworkspace.h"
#include "app/posture/kvexim.h"
#include "app/posture/restrutil.h"
#include "base/kgsconvutil.h"
#include "base/str.h"
#include "geom/evalbyid.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "misc/tools/enum_texts.h"
#include "miscgeom/geoobjconv.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// Set through KV_RestrDefSetComfortRefresh; null means that nothing is refreshed.
int (*g_refreshComfort)() = nullptr;

// After a force coupling changed, the comfort window follows when the
// manikin's posture model is the force-based one.
void RefreshComfort(long manikin) {
  long model = 0;
  if (KVS_GetPostureModel(manikin, &model) != KVSERR_OK || model != PM_FORCE) return;
  const DM_ID window = KV_FindObject("W_KV_Comfort");
  if (window && BdmGetBoolean(window, DMA_visible, 0) && g_refreshComfort) g_refreshComfort();
}

// The one name InsertGeometry does not pass over when the store lacks it, because it can be read
// by the import instead.
constexpr const char* kImportName = "KVIMPORTGEOM";
// The kernel's answer for a target object it cannot use.
constexpr long kInvalidTargetObject = 713;
constexpr long kForceCoupling = RESUTIL_RT_FORCE_COUPLING;

// A null entry stands for the kernel's own function. All entries start as null, so the kernel is
// called until ResUtil_SetKernelOps puts replacements in.
tResUtilKernelOps g_ops{};

DM_UInt U(int v) { return static_cast<DM_UInt>(v); }

int SetCell(DM_ID table, int row, int col, const char* text) {
  return BdmSetStringIdx(table, DMA_content, U(row), U(col), text ? text : "") == 0 ? 0 : 23;
}
int SetData(DM_ID table, int row, int col, long value) {
  return BdmSetIntegerIdx(table, DMA_userdata, U(row), U(col), static_cast<DM_Int>(value)) == 0
             ? 0
             : 23;
}

void Show(long number) { ResUtil_UserConfirm(number, nullptr); }
void Show(long number, const char* parameter) { ResUtil_UserConfirm(number, parameter); }

// Identifier, type and (where the kind has one) "------" into the row.
void WriteIdentity(int kind, DM_ID table, int row, long id, long type, bool distance) {
  // Also called with identifier -1 after a failed definition, which marks the row as having no
  // kernel restriction; ResUtil_DeleteSingleRestrict then has nothing to do for it.
  ResUtil_SetRestrictId(kind, table, row, id);
  ResUtil_SetRestrictType(kind, table, row, type);
  if (distance) ResUtil_InitDistance(kind, table, row);
}

const char* Text(const char* s) { return s ? s : ""; }

// A kernel result of a target-like definition: 440 for an invalid target
// object (named in its message), 46 otherwise, with the message for it.
int TargetLikeFailure(long kernel, long maxReached, const char* geometry) {
  // The limit code comes from the caller because it differs between the kinds of restriction;
  // reaching it shows message 219, yet the result is 46 as for other failures.
  if (kernel == kInvalidTargetObject) {
    Show(441, Text(geometry));
    return 440;
  }
  Show(kernel == maxReached ? 219 : 46);
  return 46;
}

// A store object by type and identifier, released when it goes.
struct Fetched {
  // Starts zeroed, since the destructor releases the record even when fetching failed. Check
  // `result` before using `r`. Copying is forbidden because two copies would release the same
  // contents twice.
  kvs_geometry_object r{};
  long result = 0;
  Fetched(long type, unsigned long id) { result = KGS_GetData(type, id, &r); }
  ~Fetched() { DestroyGeoObjCont(&r); }
  Fetched(const Fetched&) = delete;
  Fetched& operator=(const Fetched&) = delete;
};

// Converts the record's references and defines the target object:
// 0, 440 (invalid), 442 (healed) or 57.
int HandOver(long manikin, kvs_geometry_object* object) {
  // The conversion works on the caller's record itself, so the record is no longer in its store
  // form afterwards.
  if (ConvertGeoBaseObjectToTempArchObject(object) != 0) return 57;
  // The identifier is not passed on: later code looks target objects up by their name.
  long objectId = -1;
  const long r = g_ops.defineTargetObject
                     ? g_ops.defineTargetObject(manikin, object, &objectId)
                     : KVS_DefineTargetRestriObject(manikin, object, &objectId);
  if (r == KVSERR_OK) return 0;
  // 442 stays distinct from 0, but the group functions below count it as a member taken over.
  if (r == kInvalidTargetObject) return 440;
  if (r == KVSERR_TARGET_OBJECT_HEALED) return 442;
  return 57;
}

// Hands over a group of `refs` under `name`, as HandOver does.
int HandOverGroup(long manikin, const std::string& name,
                  std::vector<kvs_geometry_object_ref>& refs) {
  // The record only borrows the name and the references, which live until the call returns. It is
  // therefore not wrapped in Fetched, whose destructor would release memory it does not own.
  kvs_geometry_object record{};
  record.type = GT_GROUP;
  std::string own = name;
  record.name = &own[0];
  record.data.group.numOfObjects = static_cast<long>(refs.size());
  record.data.group.objects = refs.data();
  return HandOver(manikin, &record);
}

// Fetches a part of a face (its surface or a boundary curve) and hands it
// over under its store name; 56 on any failure.
int HandOverPart(long manikin, const kvs_geometry_object_ref& ref) {
  Fetched part(ref.typeOfObj, static_cast<unsigned long>(ref.objLocalID));
  if (part.result != 0) return 56;
  return HandOver(manikin, &part.r) == 0 ? 0 : 56;
}

// Whether one of the grip's geometry parameters starts with the name
// followed by a blank or the end of the text.
bool GripUses(const tExtGripRestr& grip, const char* name) {
  // For the name "RIM" the texts "RIM" and "RIM 2" match, "RIM2" and "RIM(3)" do not. The length
  // is bounded by the array, so a text filling it without a terminator is not read past its end.
  const size_t n = std::strlen(name);
  for (long i = 0; i < grip.count; ++i) {
    const tExtGripDescr& d = grip.descriptions[i];
    if (d.type != 1) continue;
    const char* g = d.param.geometry;
    const size_t len = strnlen(g, sizeof d.param.geometry);
    if (len >= n && std::strncmp(g, name, n) == 0 && (len == n || g[n] == ' ')) return true;
  }
  return false;
}

bool Inconsistent(long state) {
  return state == RESTR_GEOM_INCONSISTENT || state == RESTR_BOTH_INCONSISTENT;
}

}  // namespace

extern "C" {

void ResUtil_SetKernelOps(const tResUtilKernelOps* ops) {
  // The table is copied, so the caller's may go afterwards; null brings back the kernel's
  // functions.
  g_ops = ops ? *ops : tResUtilKernelOps{};
}

// ---- Defining and deleting restrictions ---------------------------------

int ResUtil_DefineTargetRestr(DM_ID table, int row, long manikin, long type, const char* element,
                              const char* geometry, long* id) {
  if (!id) return 3;
  *id = -1;
  // Checked before the kernel is called, so a type of another table ends with 23 and the row
  // untouched.
  if (type != RT_TARGET_POINT && type != RT_TARGET_LIN_BODYPART && type != RT_TARGET_SKIN_SURF)
    return 23;
  long r = 0;
  if (type == RT_TARGET_SKIN_SURF) {
    r = g_ops.defineSkinSurfTarget
            ? g_ops.defineSkinSurfTarget(manikin, Text(element), Text(geometry), "", id)
            : KVS_DefineSkinSurfTargetRestri(manikin, Text(element), Text(geometry), "", id);
  } else {
    r = g_ops.defineTarget
            ? g_ops.defineTarget(manikin, Text(element), Text(geometry), "", 0.0, id)
            : KVS_DefineTargetRestri(manikin, Text(element), Text(geometry), "", 0.0, id);
  }
  if (r != KVSERR_OK) *id = -1;
  // Written after a failure too: the row then carries the type with identifier -1, so no earlier
  // identifier is left in it.
  WriteIdentity(RESUTIL_TF_TARGET, table, row, *id, type, true);
  return r == KVSERR_OK ? 0 : TargetLikeFailure(r, KVSERR_MAX_TARGET_RESTR_REACHED, geometry);
}

int ResUtil_DefineFixRestr(DM_ID table, int row, int rowCount, long manikin, const char* bodyPoint,
                           double x, double y, double z, long* id) {
  if (!id) return 3;
  *id = 0;
  // Entries start at row 2; with a rowCount of 5, rows 2 to 5 are accepted.
  if (row < 2 || row > rowCount) return 1;
  const long r = g_ops.defineFix
                     ? g_ops.defineFix(manikin, Text(bodyPoint), x, y, z, 0.0, "", 0.0, id)
                     : KVS_DefineFixRestri(manikin, Text(bodyPoint), x, y, z, 0.0, "", 0.0, id);
  // Unlike a target row, a fixation row is not written when the kernel refuses.
  if (r != KVSERR_OK) {
    Show(r == KVSERR_MAX_FIX_RESTR_REACHED ? 219 : 46);
    return 46;
  }
  WriteIdentity(RESUTIL_TF_FIX, table, row, *id, RT_POINT_FIXATION, true);
  return 0;
}

int ResUtil_DefineOrDistRestr(DM_ID table, int row, long manikin, long type, const char* element,
                              const char* geometry, double nx, double ny, double nz,
                              long orientationType, double minimumDistance, long* id) {
  if (!id) return 3;
  *id = -1;
  if (type != RT_LIMIT_SURF_POINT && type != RT_LIMIT_SURF_LIN_BODYPART &&
      type != RT_LIMIT_SURF_SKIN_SURF)
    return 23;
  // The record takes pointers to writable characters, so the names are copied into strings that
  // outlive the call.
  std::string e = Text(element), g = Text(geometry);
  tOrDistRestri rec{};
  rec.bodyObjectName = &e[0];
  rec.geomObjName = &g[0];
  rec.direction = t3DVector{nx, ny, nz};
  rec.orientationType = orientationType;
  rec.minDist = minimumDistance;
  rec.id = -1;
  long r = 0;
  if (type == RT_LIMIT_SURF_SKIN_SURF)
    r = g_ops.defineSkinSurfOrDist ? g_ops.defineSkinSurfOrDist(manikin, &rec)
                                   : KVS_DefineSkinSurfOrDistRestri(manikin, &rec);
  else
    r = g_ops.defineOrDist ? g_ops.defineOrDist(manikin, &rec)
                           : KVS_DefineOrDistRestri(manikin, &rec);
  // The kernel returns the identifier inside the record. On failure it is not taken over: *id
  // stays -1 and the row keeps its contents.
  if (r != KVSERR_OK) return TargetLikeFailure(r, KVSERR_MAX_LIMIT_SURF_RESTR_REACHED, g.c_str());
  *id = rec.id;
  WriteIdentity(RESUTIL_TF_ORDIST, table, row, *id, type, true);
  return 0;
}

int ResUtil_DefineJointRestr(DM_ID table, int row, long manikin, const char* bodyPoint, long* id) {
  if (!id) return 3;
  *id = -1;
  // The kernel wants the body point's identifier here, not its name; a name it cannot map ends
  // with message 46 before anything is defined.
  long joint = -1;
  if (!bodyPoint || KVS_MapName2Id(manikin, MPM_BODYPOINT, bodyPoint, &joint) != KVSERR_OK) {
    Show(46);
    return 46;
  }
  const long r = g_ops.defineJointFix
                     ? g_ops.defineJointFix(manikin, joint, RESTR_ACTIVE, "", id)
                     : KVS_DefineJointFixRestri(manikin, joint, RESTR_ACTIVE, "", id);
  // An identifier of -1 counts as a failure even when the call reports success, because a row with
  // -1 could never delete its restriction.
  if (r != KVSERR_OK || *id == -1) {
    *id = -1;
    Show(46);
    return 46;
  }
  // Joint fixations have no distance cell, hence the false.
  WriteIdentity(RESUTIL_TF_JOINT, table, row, *id, RT_JOINT_FIXATION, false);
  return 0;
}

int ResUtil_DefineObjOrientRestr(DM_ID table, int row, long manikin, const char* element, long axis,
                                 double dx, double dy, double dz, double value, long* id) {
  if (!id) return 3;
  *id = -1;
  std::string e = Text(element);
  tObjOrientRestri rec{};
  rec.elementName = &e[0];
  rec.axis = axis;
  rec.direction = t3DVector{dx, dy, dz};
  rec.dispersion = value;
  rec.id = -1;
  const long r = g_ops.defineObjOrient ? g_ops.defineObjOrient(manikin, &rec)
                                       : KVS_DefineObjOrientRestri(manikin, &rec);
  // As with the other record-based definition, *id and the row change only after success.
  if (r != KVSERR_OK) {
    Show(r == KVSERR_MAX_OBJ_ORIENT_RESTR_REACHED ? 219 : 46);
    return 46;
  }
  *id = rec.id;
  WriteIdentity(RESUTIL_TF_ORIENTATION, table, row, *id, RT_ORIENTATION, true);
  return 0;
}

int ResUtil_DefineForceCouplingRestr(DM_ID table, int row, long manikin, const char* bodyPoint,
                                     const char* geometry, const tForceCouplingDef* definition,
                                     long* id) {
  if (!id || !definition) return 3;
  *id = -1;
  // Worked on as a copy, since the direction kind is derived here and the caller's definition is
  // constant.
  tForceCouplingDef def = *definition;
  // An empty text and "-" both mean no geometry, and the kernel then gets a null pointer.
  const bool given = geometry && geometry[0] && std::strcmp(geometry, "-") != 0;
  // The direction kind lives in the variable half of the record only: a
  // constant coupling keeps its direction and value as they are.
  if (def.couplingType == RESUTIL_FC_VAR_NORMAL || def.couplingType == RESUTIL_FC_VAR_ADHESION) {
    const t3DVector& v = def.force.variable.direction;
    def.force.variable.directionType = RESUTIL_FC_DIR_NONE;
    // A vector wins over the geometry: (0,0,1) gives RESUTIL_FC_DIR_VECTOR even with a geometry,
    // (0,0,0) with a geometry gives the normal, and (0,0,0) without one leaves
    // RESUTIL_FC_DIR_NONE.
    if (std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) > 0.001)
      def.force.variable.directionType = RESUTIL_FC_DIR_VECTOR;
    else if (given)
      def.force.variable.directionType = RESUTIL_FC_DIR_NORMAL;
  }
  const char* g = given ? geometry : nullptr;
  const long r = g_ops.defineForceCoupling
                     ? g_ops.defineForceCoupling(manikin, Text(bodyPoint), g, &def, "", id)
                     : KVS_DefineForceCouplingRestri(manikin, Text(bodyPoint), g, &def, "", id);
  if (r != KVSERR_OK)
    *id = -1;
  else
    RefreshComfort(manikin);
  // As for targets, a failed definition leaves the row with identifier -1.
  WriteIdentity(RESUTIL_TF_FORCECOUPLING, table, row, *id, kForceCoupling, true);
  return r == KVSERR_OK ? 0 : TargetLikeFailure(r, KVSERR_MAX_TARGET_RESTR_REACHED, g);
}

int ResUtil_DeleteSingleRestrict(long manikin, long type, long id) {
  // A row without a kernel restriction counts as deleted.
  if (id == -1) return 0;
  long ids[1] = {id};
  const tIDList list{1, ids};
  long r = 0;
  // The skin surface types share a table with the point and body part types but have delete
  // functions of their own, so the type decides, not the table. A new restriction type needs a
  // case here, or it ends with 23.
  switch (type) {
    case RT_POINT_FIXATION:
      r = KVS_DelFixRestr(manikin, FEM_DEL_SPECIFIED, &list);
      break;
    case RT_LIMIT_SURF_POINT:
    case RT_LIMIT_SURF_LIN_BODYPART:
      r = KVS_DelOrDistRestri(manikin, REM_DEL_SPECIFIED, &list);
      break;
    case RT_TARGET_POINT:
    case RT_TARGET_LIN_BODYPART:
      r = KVS_DelTargetRestri(manikin, TEM_DEL_SPECIFIED, &list);
      break;
    case RT_JOINT_FIXATION:
      r = KVS_DelJointFixRestri(manikin, 20524, &list);
      break;
    case RT_TARGET_SKIN_SURF:
      r = KVS_DelSkinSurfTargetRestri(manikin, TEM_DEL_SPECIFIED, &list);
      break;
    case RT_LIMIT_SURF_SKIN_SURF:
      r = KVS_DelSkinSurfOrDistRestri(manikin, REM_DEL_SPECIFIED, &list);
      break;
    case RT_ORIENTATION:
      r = KVS_DelObjOrientRestri(manikin, OOEM_DEL_SPECIFIED, &list);
      break;
    case kForceCoupling:
      r = KVS_DelForceCouplingRestri(manikin, REM_DEL_SPECIFIED, &list);
      RefreshComfort(manikin);
      break;
    default:
      return 23;
  }
  return r == KVSERR_OK ? 0 : 45;
}

// ---- Additional target constraint -------------------------------------------

int ResUtil_SetTargetTangent(DM_ID table, int row, long manikin, long type, long id, long code,
                             int apply) {
  if (code != ATC_NONE && code != ATC_TANGENTIAL) return 23;
  const char* text = KV_GetString(code == ATC_NONE ? "TX_KV_Off" : "TX_KV_On");
  // With `apply` 0, or for a row without a restriction, only the cell changes; the code is then
  // neither checked against the type nor passed to the kernel.
  if (apply && id != -1) {
    long r = 0;
    switch (type) {
      case RT_TARGET_POINT:
        r = KVS_DefineTargetRestriAddConstraint(manikin, id, code);
        break;
      case RT_TARGET_SKIN_SURF:
        r = KVS_DefineSkinSurfTargetRestriAddConstraint(manikin, id, code);
        break;
      case kForceCoupling:
        r = KVS_DefineForceCouplingRestriAddConstraint(manikin, id, code);
        RefreshComfort(manikin);
        break;
      case RT_TARGET_LIN_BODYPART:
        // This type can only be switched off, which needs no kernel call; switching it on ends
        // with 23 before the cell is written.
        if (code != ATC_NONE) return 23;
        break;
      default:
        return 23;
    }
    // A constraint that exists already is the wanted state, so it passes as success.
    if (r != KVSERR_OK && r != KVSERR_ADD_CONSTRAINT_FOR_TARGET_RESTR_EXISTS) {
      Show(59);
      return 59;
    }
  }
  // The cell shows the translated text, and its userdata keeps the code, which does not depend on
  // the language.
  if (SetCell(table, row, 5, Text(text)) != 0) return 23;
  return SetData(table, row, 5, code);
}

// ---- Target geometry ---------------------------------------------------------

int ResUtil_SetGeoObjName(int message, int kind, DM_ID table, int row, long manikin,
                          const char* name, const char* previous, int flags) {
  if ((kind != RESUTIL_TF_TARGET && kind != RESUTIL_TF_ORDIST &&
       kind != RESUTIL_TF_FORCECOUPLING) ||
      !name || !previous) {
    if (message == 1) Show(23, "ResUtil_SetGeoObjName");
    return 23;
  }
  // Both texts may be the cells' own: copy them before anything is written.
  const std::string before = previous;
  // The old geometry goes first, and only where no other row or grip uses it. When the old and new
  // names are equal, the object may thus be deleted and then defined again below.
  if (!before.empty())
    ResUtil_DelGeoKvsIfNowhereElse(message, manikin, before.c_str(), kind, table, row, -1);
  char* copy = nullptr;
  const char* use = name;
  // With RESUTIL_GEO_AS_GIVEN the caller's pointer itself is used up to the last message, so it
  // must stay valid that long.
  if (!(flags & RESUTIL_GEO_AS_GIVEN)) {
    copy = StrNewF2(name, __FILE__, __LINE__);
    if (!copy) return 8;
    use = copy;
  }
  // Both cases still write the name into the cell and are reported afterwards. Only a 440 without
  // RESUTIL_GEO_ACCEPT_INVALID returns early, with the cell unchanged.
  bool unusable = false, invalid = false;
  if (use[0]) {
    const int r = ResUtil_InsertGeometryIntoKvs(manikin, use);
    if (r == 57) {
      unusable = true;
    } else if (r == 440 && (flags & RESUTIL_GEO_ACCEPT_INVALID)) {
      invalid = true;
    } else if (r == 440) {
      // The row keeps its previous geometry: the kernel gets it back, so
      // that the row's restriction still finds its target object.
      if (!before.empty()) ResUtil_InsertGeometryIntoKvs(manikin, before.c_str());
      if (message == 1) Show(441, use);
      if (copy) StrFreeF2(&copy, __FILE__, __LINE__);
      return 440;
    }
  }
  int result = SetCell(table, row, 3, use);
  // The row's target is set: its skin surface is highlighted no more.
  int unlit = 0;
  // Skipped for an empty name, which sets no target; the workspaces are redrawn only when a
  // highlight was really ended.
  if (result == 0 && use[0] && ResUtil_EndSkinHighlight(table, row, &unlit) == 0 && unlit)
    UpdateExistingWorkspaces(8);
  if (result == 0 && unusable) {
    if (message == 1) Show(426, use);
    result = 57;
  } else if (result == 0 && invalid) {
    if (message == 1) Show(441, use);
    result = 440;
  }
  if (copy) StrFreeF2(&copy, __FILE__, __LINE__);
  return result;
}

namespace {
// Declared ahead because groups and their members call each other: InsertGeometry hands a group to
// InsertGroup, which inserts each member through InsertGeometry.
int InsertGeometry(long manikin, const char* name, int depth);

// The ids of a geometry group's members, in the store's order; false when
// the store cannot list them.
bool GroupMembers(unsigned long group, std::vector<unsigned long>& members) {
  tIDList kids{0, nullptr};
  if (KGS_GetChildren(group, &kids) != 0) return false;
  for (int i = 0; i < kids.count && kids.ids; ++i)
    members.push_back(static_cast<unsigned long>(kids.ids[i]));
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&kids), LT_IDS);
  MemFreeF2(&kids.ids, __FILE__, __LINE__);
  return true;
}

// A group becomes a kernel group over its members, which go first (the
// kernel's group finds them by name); an empty group or a member the kernel
// cannot take makes the group unusable (57).
int InsertGroup(long manikin, const char* name, unsigned long group, int depth) {
  // Ends the recursion for groups nested too deeply, among them a group that contains itself.
  if (depth > 32) return 57;
  std::vector<unsigned long> members;
  if (!GroupMembers(group, members)) return 56;
  if (members.empty()) return 57;
  std::vector<kvs_geometry_object_ref> refs;
  for (unsigned long member : members) {
    char* memberName = nullptr;
    long type = 0;
    unsigned long local = 0;
    const bool known = KGS_GetName(member, &memberName) == 0 && memberName &&
                       KGS_GetLocalIndex(member, &type, &local) == 0;
    // The raised depth also keeps a member face from bringing in its enclosing solid, which
    // InsertGeometry does only at depth 0.
    const int r = known ? InsertGeometry(manikin, memberName, depth + 1) : 56;
    if (memberName) StrFreeF2(&memberName, __FILE__, __LINE__);
    // A member missing from the store stays 56; other refusals, such as 440 for an invalid object,
    // become 57 for the whole group.
    if (r != 0 && r != 442) return r == 56 ? 56 : 57;
    // The member was handed over just before under its store name; the reference holds its type,
    // local index and global identifier.
    refs.push_back(kvs_geometry_object_ref{static_cast<int>(type), static_cast<int>(local),
                                           static_cast<long>(member), nullptr});
  }
  return HandOverGroup(manikin, name, refs);
}

// The solid a face belongs to, the group named as the face is up to its
// index ("RIM" for "RIM(3)") that holds the face among its members, goes
// over as well, with those of its faces the kernel does not hold yet: a
// hand closing round the face then keeps clear of the solid's other faces
// (a wheel's rim and spoke round a grip region).  Objects the kernel holds
// already stay as they are, since restrictions may hold them.  Without such
// a solid, or where a part of it cannot go over, the face goes alone.
void InsertEnclosingSolid(long manikin, const std::string& face, unsigned long faceId) {
  // The last bracket counts: "RIM(3)" gives "RIM", and "A(1)(2)" gives "A(1)". A name that starts
  // with its only bracket has no solid part and is left.
  const std::size_t open = face.rfind('(');
  if (open == std::string::npos || open == 0 || face.back() != ')') return;
  const std::string solid = face.substr(0, open);
  long kernelId = -1;
  // A solid the kernel holds already is not defined again.
  if (KVS_GetTargetRestriObjectId(manikin, solid.c_str(), &kernelId) == KVSERR_OK) return;
  unsigned long local = 0, group = 0;
  // notFound starts as 1, so a lookup that does not set it counts as not found.
  long type = 0, notFound = 1;
  if (KGS_GetTypeAndIdsByName(solid.c_str(), &local, &type, &group, &notFound) != 0 || notFound ||
      type != GT_GROUP)
    return;
  std::vector<unsigned long> members;
  if (!GroupMembers(group, members)) return;
  // The name alone proves nothing: a group may be called "RIM" without holding this face.
  if (std::find(members.begin(), members.end(), faceId) == members.end()) return;
  std::vector<kvs_geometry_object_ref> refs;
  for (unsigned long member : members) {
    char* memberName = nullptr;
    long memberType = 0;
    unsigned long memberLocal = 0;
    const bool known = KGS_GetName(member, &memberName) == 0 && memberName &&
                       KGS_GetLocalIndex(member, &memberType, &memberLocal) == 0;
    int r = known ? 0 : 56;
    // One member that is not a face rules the whole solid out, since the return below comes before
    // the group is handed over.
    if (known && memberType != GT_FACE) r = 57;
    // Faces the kernel holds are skipped, among them normally the one that led here, as it went
    // over first. Depth 1 keeps the others from starting this function again.
    if (known && r == 0 &&
        KVS_GetTargetRestriObjectId(manikin, memberName, &kernelId) != KVSERR_OK)
      r = InsertGeometry(manikin, memberName, 1);
    if (memberName) StrFreeF2(&memberName, __FILE__, __LINE__);
    if (r != 0 && r != 442) return;
    refs.push_back(kvs_geometry_object_ref{static_cast<int>(memberType),
                                           static_cast<int>(memberLocal),
                                           static_cast<long>(member), nullptr});
  }
  // The result is dropped on purpose of the order: the face itself is already with the kernel, and
  // its own result is what InsertGeometry returns.
  HandOverGroup(manikin, solid, refs);
}
}  // namespace

int ResUtil_InsertGeometryIntoKvs(long manikin, const char* name) {
  // Depth 0 marks the geometry the caller named, the only one that may bring in its enclosing
  // solid.
  return InsertGeometry(manikin, name, 0);
}

namespace {
int InsertGeometry(long manikin, const char* name, int depth) {
  if (!name || !name[0]) return 0;
  unsigned long local = 0, global = 0;
  long type = 0, notFound = 1;
  if (KGS_GetTypeAndIdsByName(name, &local, &type, &global, &notFound) != 0) return 56;
  const bool import = std::strcmp(name, kImportName) == 0;
  // A name the store does not know is no error: nothing goes to the kernel and the result is 0.
  if (notFound && !import) return 0;
  // Groups are branched off before the fetch, because they are built from their members and not
  // from a store record.
  if (!notFound && type == GT_GROUP) return InsertGroup(manikin, name, global, depth);
  // The import runs only with IMPORT_KV_TARGET_GEOM set and EXPORT_KV_TARGET_GEOM not set, and
  // then comes before a store object of the same name.
  if (import && std::getenv("IMPORT_KV_TARGET_GEOM") && !std::getenv("EXPORT_KV_TARGET_GEOM")) {
    KV_ExImReadTargetGeometry(manikin);
    return 0;
  }
  // Only the import name can still be missing at this point.
  if (notFound) return 56;
  Fetched object(type, local);
  if (object.result != 0) return 56;
  // The kernel must know the object by the name used in the tables, because deleting and looking
  // up go by name. The new name belongs to the record and is allocated the way its predecessor is
  // freed.
  StrFreeF2(&object.r.name, __FILE__, __LINE__);
  object.r.name = StrNewF2(name, __FILE__, __LINE__);
  if (!object.r.name) return 56;
  if (type == GT_PLANE) {
    // Taken as a copy, so writing the plane below cannot disturb the values it is computed from.
    const CPlanePV pv = object.r.data.planePV;
    CPlane plane{};
    if (CPlanePVToCPlane(&pv, &plane) != 0) return 56;
    object.r.data.plane = plane;
  } else if (type == GT_CONS) {
    return 57;
  } else if (type == GT_FACE) {
    const tFace& face = object.r.data.face;
    // A face refers to its surface and boundary curves, so these go over before the face itself;
    // the first part that fails ends the whole insertion with 56.
    if (HandOverPart(manikin, face.actualSurface) != 0) return 56;
    for (int b = 0; b < face.numOfBoundaries; ++b) {
      const tFaceBoundary& loop = face.boundaries[b];
      for (int c = 0; c < loop.numOfCurveOnSurface; ++c)
        if (HandOverPart(manikin, loop.curveOnSurfaceParts[c].curveOnSurfaceId) != 0) return 56;
    }
  }
  const int handed = HandOver(manikin, &object.r);
  // Only after the face has been accepted. Whatever happens with the solid, the face's own result
  // is returned.
  if (type == GT_FACE && depth == 0 && (handed == 0 || handed == 442))
    InsertEnclosingSolid(manikin, name, global);
  return handed;
}
}  // namespace

int ResUtil_DelGeoKvsIfNowhereElse(int message, long manikin, const char* name, int kind,
                                   DM_ID table, int row, int skipGrip) {
  auto fail = [&]() {
    if (message == 1) Show(23, "ResUtil_DelGeoKvsIfNowhereElse");
    return 23;
  };
  if (!name || !name[0]) return 0;
  long state = 0;
  if (ResUtil_GetRestrictState(kind, table, row, &state) != 0) return fail();
  // A row whose geometry is marked inconsistent does not trigger a deletion.
  if (Inconsistent(state)) return 0;

  // These three tables keep a geometry name in column 3. The row being changed is passed along
  // only for its own table; a hit in one of them keeps the object.
  for (int other : {RESUTIL_TF_ORDIST, RESUTIL_TF_TARGET, RESUTIL_TF_FORCECOUPLING}) {
    DM_ID t = 0;
    if (ResUtil_GetTableFieldId(other, &t) != 0) return fail();
    int hit = 0;
    if (KV_GetIndexOfEntryInTFColumn(t, 3, name, t == table ? row : 0, &hit) != 0) return fail();
    if (hit > 0) return 0;
  }

  long grips[2] = {-1, -1};
  const long d = KVS_GetDefExtGripRestr(manikin, &grips[0], &grips[1]);
  // Without an active manikin there are no grips to look through, and the search goes on to the
  // deletion; other errors stop it, because a use by a grip could not be ruled out.
  if (d != KVSERR_OK && d != KVSERR_NO_ACTIVE_MANIKIN) return fail();
  if (d == KVSERR_OK) {
    for (int i = 0; i < 2; ++i) {
      // skipGrip is a position in this pair, 0 or 1, not a grip identifier; -1 leaves neither out.
      if (i == skipGrip || grips[i] == -1) continue;
      if (std::strlen(name) > 256) return fail();
      tExtGripRestr grip{};
      const long g = KVS_GetExtGripRestr(manikin, grips[i], &grip);
      const bool used = g == KVSERR_OK && GripUses(grip, name);
      // Both buffers are released before the result is looked at, so the failure return and the
      // early "used" return leave nothing behind.
      if (grip.descriptions) MemFreeF2(&grip.descriptions, __FILE__, __LINE__);
      if (grip.condition) StrFreeF2(&grip.condition, __FILE__, __LINE__);
      if (g != KVSERR_OK) return fail();
      if (used) return 0;
    }
  }

  const long r = KVS_DelTargetRestriObject(manikin, name);
  // An object the kernel does not know is already gone, which is what was wanted.
  if (r != KVSERR_OK && r != KVSERR_NO_ACTIVE_MANIKIN && r != KVSERR_UNKNOWN_TARGET_OBJECT)
    return fail();
  return 0;
}

int ResUtil_DetermineOrientation(long manikin, long type, long id, const void* context,
                                 const char* geometry, double normal[3]) {
  if (!normal || !context || !geometry) return 3;
  tTargetLine line{};
  if (KVS_CalcTargetLine(manikin, id, type, SPF_GRID_SEARCH, &line) != KVSERR_OK ||
      line.status != TLS_OK)
    return 117;
  // Points from the body point to the target point; below it serves only to choose the side of the
  // normal.
  t3DVector approach{line.targetPoint.x - line.bodyPoint.x, line.targetPoint.y - line.bodyPoint.y,
                     line.targetPoint.z - line.bodyPoint.z};
  const double al =
      std::sqrt(approach.x * approach.x + approach.y * approach.y + approach.z * approach.z);
  // A near-zero length is not divided by; the vector then stays as it is.
  if (al > 0.0001) approach = t3DVector{approach.x / al, approach.y / al, approach.z / al};

  unsigned long local = 0, global = 0;
  long gtype = 0, notFound = 1;
  if (KGS_GetTypeAndIdsByName(geometry, &local, &gtype, &global, &notFound) != 0 || notFound)
    return 132;
  Fetched object(gtype, local);
  if (object.result != 0) return 56;
  t3DVector n{};
  if (gtype == GT_PLANE) {
    n = object.r.data.planePV.normal;
  } else if (gtype == GT_BSPLINE_SURFACE || gtype == GT_FACE) {
    // A face has no parameters of its own here, so the surface it lies on is evaluated.
    const unsigned long surface =
        gtype == GT_FACE ? static_cast<unsigned long>(object.r.data.face.actualSurface.objLocalID)
                         : local;
    double u = 0.0, v = 0.0;
    const t3DPoint& e = line.targetPoint;
    // The target point is first turned into surface parameters, and the normal is taken there, so
    // on a curved surface it belongs to the place of contact.
    if (EstimateBSplineSurfaceParameterById(surface, e.x, e.y, e.z, &u, &v) != 0 ||
        GetBSplineSurfaceNormalById(surface, u, v, &n) != 0)
      return 23;
  } else {
    return 47;
  }
  const double nl = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  // No direction can be derived from a vanishing normal; the result is 0 and normal[] keeps what
  // the caller had in it.
  if (nl <= 0.0001) return 0;
  n = t3DVector{n.x / nl, n.y / nl, n.z / nl};
  // The normal is turned to the body point's side. With the plane normal (0,0,1), a body point at
  // z = 5 and the target at z = 0, the approach is (0,0,-1), the product -1, and the normal stays;
  // from z = -5 the product is 1 and the result is (0,0,-1). At a distance of 0.0001 or less the
  // side is not meaningful, and the store's normal is kept.
  const bool along = n.x * approach.x + n.y * approach.y + n.z * approach.z > 0.0;
  const double s = std::fabs(line.distance) > 0.0001 && along ? -1.0 : 1.0;
  normal[0] = s * n.x;
  normal[1] = s * n.y;
  normal[2] = s * n.z;
  return 0;
}

}  // extern "C"

// The last function set counts, and null switches the refresh off.
void KV_RestrDefSetComfortRefresh(int (*refresh)()) { g_refreshComfort = refresh; }
