/* The display manager of a manikin display: the manikin's body points and
 * which of them are joints, its renderable objects of the chosen classes
 * (names, which highlight kinds and which drawing primitives apply to each),
 * and its highlight state: a total state plus the primitives that deviate
 * from it, per highlight type.  It remembers the highlighted elements and
 * single objects by name, so that the highlight survives a change of the
 * renderable objects, and the material files in use.
 *
 * Highlight types and their bits: 0 skeleton lines 0x10000, 1 element
 * normals 0x20000, 2 skeleton points 0x80000, 3 joint points 0x40000,
 * 4 skin points 0x200000, 5 skin lines 0x100000, 6 active skin points
 * 0x400000, 7 reference points 0x800000.  Types 0, 2, 4 and 5 have one flag
 * set per renderable object, the others one for the whole manikin.
 *
 * Renderable classes: 1 default renderables, 2 standard skin, 4 textured
 * skin, 8 bones, 0x10 attached objects, 0x20 the second textured-skin
 * variant (a modifier).
 *
 * Every function returns a display result code (0 success).  One thread. */
#ifndef KORVEL_GRAPHIC_KDSDISPMAN_H
#define KORVEL_GRAPHIC_KDSDISPMAN_H

#include <stdint.h>

#include "base/baseutils.h"

#ifdef __cplusplus
#include <exception>
#include <string>

/* The manager's internal failure: a code (101..104 kernel calls, 201 type,
 * 202 primitive index, 203 flag-set size) and an always empty text. */
class KDS_DispMan_Error : public std::exception {
 public:
  explicit KDS_DispMan_Error(int code) : code_(code) {}
  int code() const noexcept { return code_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  int code_;
  std::string message_;
};

extern "C" {
#endif

typedef struct KDS_DispMan* KDS_DispManHandle;

/* A flag set of one highlight type: size primitives (-1 while unknown);
 * flags (count entries, 1 = deviates from the total state) exists only while
 * at least one flag is set. */
typedef struct KDS_DispManHLFlags {
  int32_t size;
  int32_t count;
  int32_t* flags;
} KDS_DispManHLFlags;

/* Body points in the kernel's order: 1 for a joint, and its joint
 * identifier (-1 for a body point that is no joint), the kernel's long
 * identifier as it stands. */
typedef struct KDS_DispManBpJointInfo {
  int32_t count;
  int32_t* isJoint;
  long* jointIds;
} KDS_DispManBpJointInfo;

/* The renderable objects of the current classes with, per object, the
 * highlight bits that do not apply to it (exclusion mask) and the
 * primitives it lacks (missing mask: 1 no render points, 2 no render lines,
 * 4 no triangles); then the objects of the skin classes (0x26), of the bones
 * (8) and the attached objects (0x10), each only when requested. */
typedef struct KDS_DispManRenderObjInfo {
  int32_t count;
  char** names;
  int32_t* exclusionMasks;
  int32_t* missingMasks;
  tNameList skinObjects;
  tNameList boneObjects;
  tNameList attachedObjects;
} KDS_DispManRenderObjInfo;

/* 1 for a null handle pointer, 11 when it holds a manager already; reads the
 * body points and the renderable objects of `classes`.  On failure the
 * handle stays null (26 kernel, 7 memory). */
int32_t KDS_DispMan_Create(long manikinId, int32_t classes, KDS_DispManHandle* handle);
/* 1 for a null pointer, 25 when it holds no manager; nulls the handle. */
int32_t KDS_DispMan_Delete(KDS_DispManHandle* handle);
int32_t KDS_DispMan_GetNumBps(KDS_DispManHandle handle, int32_t* count);
/* Pointers into the manager, valid while it lives (the arrays behind the
 * renderable-object information are replaced by UpdateRenderables). */
int32_t KDS_DispMan_GetBpJointInfo(KDS_DispManHandle handle, KDS_DispManBpJointInfo** info);
int32_t KDS_DispMan_GetRenderObjInfo(KDS_DispManHandle handle, KDS_DispManRenderObjInfo** info);
int32_t KDS_DispMan_GetHighlightInfo(KDS_DispManHandle handle, int32_t** state);
/* The flag set of (type, object index): per-object types the object's set,
 * manikin-wide types the set for index 0; null where nothing is addressed.
 * Valid until the next UpdateRenderables or HighlightTotal.  50 for a type
 * outside 0..7. */
int32_t KDS_DispMan_GetHLFlags(KDS_DispManHandle handle, int32_t type, int32_t objectIndex,
                               KDS_DispManHLFlags** flags);
/* Sets the size of the addressed set (flags untouched); 50, 42 for a
 * negative size; an index that addresses nothing is ignored. */
int32_t KDS_DispMan_SetHLFlagsSize(KDS_DispManHandle handle, int32_t type, int32_t objectIndex,
                                   int32_t size);
/* The subset of `bits` whose flag sets still have an unknown size. */
int32_t KDS_DispMan_CheckHLFlagsSize(KDS_DispManHandle handle, int32_t bits, int32_t* missing);
/* Sets the total state; forgets every single highlight; ORs into `changed`
 * (may be null) 0xDF0000 when the state changes and the bit of every type
 * that had flags. */
int32_t KDS_DispMan_HighlightTotal(KDS_DispManHandle handle, int32_t state, int32_t* changed);
/* Highlights (flag differing from the total) or resets one primitive of the
 * renderable object `objectIndex` (or of the manikin-wide set).  25 for an
 * object index outside the renderable objects, nothing changed; 25 for a
 * primitive index outside the set, 42 for a set of unknown size. */
int32_t KDS_DispMan_HighlightObject(KDS_DispManHandle handle, int32_t type, int32_t objectIndex,
                                    int32_t primitiveIndex, int32_t flag);
/* Highlights or resets whole elements (their lines, points, joints, active
 * and reference points). */
int32_t KDS_DispMan_HighlightElements(KDS_DispManHandle handle, const tNameList* elements,
                                      int32_t flag);
/* Re-applies the remembered highlights to the current flag sets, single
 * objects by name (those of vanished objects are dropped). */
int32_t KDS_DispMan_RebuildHighlight(KDS_DispManHandle handle);
/* Re-reads the renderable objects; `needsRebuild` 1 when highlights are
 * remembered (call RebuildHighlight then). */
int32_t KDS_DispMan_UpdateRenderables(KDS_DispManHandle handle, int32_t classes,
                                      int32_t* needsRebuild);
/* The material-file set becomes the union of the lists' names (null lists
 * and names skipped). */
int32_t KDS_DispMan_SetMatFiles(KDS_DispManHandle handle, const tNameList* a, const tNameList* b,
                                const tNameList* c);
/* 1 when the union differs from the stored set; 0 otherwise and on any
 * failure. */
int32_t KDS_DispMan_IsMatFilesChange(KDS_DispManHandle handle, const tNameList* a,
                                     const tNameList* b, const tNameList* c);
/* 1 when the kernel's attached objects differ from the stored list. */
int32_t KDS_DispMan_IsAttObjectChange(KDS_DispManHandle handle);
/* 0 unless classes contain 2 or 4; else 1 when the kernel's skin objects
 * (classes & 6) differ from the stored skin list. */
int32_t KDS_DispMan_IsShoeChange(KDS_DispManHandle handle, int32_t classes);
int32_t KDS_DispMan_IsIndividualList(const KDS_DispManHLFlags* flags);
int32_t KDS_DispMan_IsIndividualFlag(const KDS_DispManHLFlags* flags, int32_t index);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSDISPMAN_H */
