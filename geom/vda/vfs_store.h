// The element store of the VDA-FS translator: one height-balanced tree per
// element kind, ordered by name, whose records also form a chain in input
// order (the record: vfs_element.h).
//
// Names are stored as the translator writes them: 8 characters padded with
// blanks (a shorter name given here is padded, so "P1" and "P1      " are the
// same name).  The store keeps equal names: a later element lies to the right
// of an earlier one, and a lookup finds the one nearest the root.
//
// The inserters return a status: 0, or 1 when the element could not be made
// (no memory) or, for the completing ones, the element is unknown.  They keep
// the chain of the kind: the element numbered one less than the new one gets
// the new one as its next.  A store whose chain is broken cannot happen from
// the inserters; should it be found, the inserter reports it on standard
// error, returns 1, and the phase ends with a failure (the process goes on).
//
// Module-wide state; one translation at a time.  The records are freed by
// ResetVfsStore.
#ifndef KORVEL_GEOM_VDA_VFS_STORE_H
#define KORVEL_GEOM_VDA_VFS_STORE_H

#include <cstdint>

#include "geom/vda/vfs_element.h"

// The tree roots, null when empty.
extern VfsElement* PTree;
extern VfsElement* ConsTree;
extern VfsElement* PSTree;
extern VfsElement* MDITree;
extern VfsElement* CircleTree;
extern VfsElement* CurveTree;
extern VfsElement* SurfTree;
extern VfsElement* FaceTree;
extern VfsElement* GroupTree;
extern VfsElement* TmatTree;
extern VfsElement* TTree;
// The transformation cursor of the conversion (cleared by the numbering).
extern TransformRef* Matrizen;

// The running number of each kind (index: kind number 0..11); after
// SetAllIDs the first identifier of the kind.
int32_t VfsRunningNumber(int kind);
// The identifier total (1 after a reset; after SetAllIDs the next free one).
int32_t VfsIdTotal();
// The kind's first element in input order (the head of its chain), or null.
VfsElement* VfsFirstElement(int kind);
// The root of a kind's tree, null for an unknown kind.
VfsElement** VfsRoot(int kind);

// A new record of the kind with the number and the name (cut to 11
// characters); everything else zero.  Null for an unknown kind or no memory.
VfsElement* CreateNode(int kind, int32_t number, const char* name);
// Inserts the element into the tree; *heightChanged tells the caller's level
// whether the subtree grew.  Returns the new root.
VfsElement* EinfAVL(VfsElement* root, VfsElement* element, int* heightChanged);
// The element of the name nearest the root, or null.
VfsElement* Get_Elem(VfsElement* root, const char* name);
// The first element with the number (each node, its left subtree, then its
// right), or null: a linear search.
VfsElement* Get_Elemid(int32_t number, VfsElement* root);
// The first element of the name in the order POINT, PSET, MDI, CURVE,
// CIRCLE, SURF, CONS, FACE, GROUP, TMAT, TLIST, with its kind number and
// its code (1, 2, 3, 6, 7, 13, 18, 19, 100, 101, 102); kind and code -1 and
// null when none.  Either output may be null.
VfsElement* Get_VfsElem(const char* name, int* kind, int* code);
// The code of a kind (see Get_VfsElem), -1 for an unknown kind.
int VfsKindCode(int kind);

// Appends a transformation reference with the matrix to every member of the
// group and their parts; nested groups are followed.  An element that
// several of the nested groups share gets one reference.
void GrpSln(VfsElement* group, VfsElement* tmat);
// Numbers every kind (see the element record's SetID) and clears Matrizen.
void SetAllIDs();
// Frees every record and empties the store: roots null, running numbers 0,
// total 1.
void ResetVfsStore();

// True once an inserter found the chain of a kind broken (until the reset).
bool VfsStoreBroken();

// How the inserters find the end of a kind's chain: by the linear search for
// the number before the new one (true), or by the kind's list of elements in
// input order (false, the default).  Both give the same chains; the linear
// search makes reading quadratic in the number of elements of a kind.
void VfsSetLinearChainSearch(bool linear);

// Inserters (names as 9-byte fields; valid: the reader's ok flag, non-zero
// for a correct element).
int einpun(double x, double y, double z, const char* name, int valid);
int einpse(int32_t count, const char* name, int valid);
int einmdi(int32_t count, const char* name, int valid);
int eincur(int32_t segments, const char* name, int valid);
int eincir(const double values[12], const char* name, int valid);
int einsur(const char* name, int32_t countU, int32_t countV, int valid);
int eincon(const char* name, const char* surfName, const char* curveName, int valid);
int einfac(const char* name, const char* surfName, int32_t lists, int valid);
// Allocates boundary list `list` (1..m) of n entries of the face.
int einfa1(const char* name, int32_t list, int32_t entries);
int eingro(const char* name, int32_t capacity);
int eingrf(const char* name, int32_t count, int valid);
int eintma(const double values[12], const char* name, int valid);
int eintli(const char* name, const char* tmatName, int32_t capacity);
int eintlf(const char* name, int32_t count, int valid);

// Enters a member into a group; the result as the group reader expects it:
// -2 no group, -1 no member (message 83), -4 a TMAT or TLIST (message 84),
// -3 taken over from another owner (message 85), -5 the member is invalid,
// else the member's code (also when the group is full and nothing entered).
int grpadd(const char* group, const char* member);
// Enters a member into a transformation list: -2 no list, -1 no member
// (message 89), -3 owned by another element (message 87), -4 a TMAT or TLIST
// (message 88), -6 the list has no member array, else the member's code.
// A list without a matrix lists the member without transformed copies.
int tlsadd(const char* list, const char* member);
// Puts the CONS at position j of boundary list i (both from 1) of the face
// and makes the face its owner.  Status 1 no face or no such position, 2 no
// CONS (message 81).
int facelk(const char* face, const char* cons, int32_t list, int32_t entry);

#endif  // KORVEL_GEOM_VDA_VFS_STORE_H
