// The modeller side of the VDA-FS conversion: the hand-over functions that
// the translator's converters call (every argument by reference, a text
// followed by its length) and the creators that make one modeller entity per
// element, name it ("Name", "Layer", "ColorIndex"), append it to the import's
// entity list and enter it into the entity map under the element's
// identifier, so that curves on surfaces, faces and groups find their parts.
//
// Errors of the hand-over functions: 0 done, 3 a name length below 2, 1 no
// memory, another positive value the creator's failure (the stage ends), and
// -1 when the element was left out because a part it refers to has no
// entity (not an error; the element is not counted).
//
// Module-wide state between initVFSImport and endVFSImport (one import at a
// time).
#ifndef KORVEL_GEOM_VDA_VFS_MODELLER_H
#define KORVEL_GEOM_VDA_VFS_MODELLER_H

#include <cstdint>

#include "base/ftnunits.h"

class ENTITY;

// The identifier under which the next entity is entered (the element's), and
// the group number of the next group.
void vfsSetEntityNumber(int32_t number);
void vfsSetGroupNumber(int32_t number);
// The entity entered under the identifier, or null.
ENTITY* vfsEntity(int32_t number);
// The group entered under the group number, or null.
ENTITY* vfsGroupEntity(int32_t number);
// Appends the entity to the list and enters it under the current number,
// which it returns and then raises.
int32_t vfsRegister(ENTITY* entity);

extern "C" {
void conPoint(const char* name, ftnlen length, double* x, double* y, double* z, int* error);
void conPointSet(const char* name, ftnlen length, int* n, const double* values, int* error);
void conMdi(const char* name, ftnlen length, int* n, const double* values, int* error);
void conCircle(const char* name, ftnlen length, const double* values, int* error);
void conGroup(const char* name, ftnlen length, int* n, const int32_t* members, int* error);

void conCurveBegin(const char* name, ftnlen length, int* n, double* breaks, int* layer, int* error);
void conCurveSegment(int* index, int* order, const double* coefficients, int* error);
void conCurveEnd(int* error);
void conCurveFree(int* error);

void conSurfBegin(const char* name, ftnlen length, int* nu, int* nv, double* breaksU,
                  double* breaksV, int* error);
void conSurfPatch(int* index, int* ku, int* kv, const double* coefficients, int* error);
void conSurfEnd(int* error);
void conSurfFree(int* error);

void conConsBegin(const char* name, ftnlen length, int32_t* curveId, int32_t* surfId, int* n,
                  double* breaks, int* error);
void conConsSegment(int* index, int* order, const double* coefficients, int* error);
void conConsEnd(int* error);
void conConsFree(int* error);

void conFaceBegin(const char* name, ftnlen length, int32_t* surfId, int* m, int* error);
void conFaceLoop(int* index, int* n, const int32_t* consIds, const double* starts,
                 const double* ends, int* error);
void conFaceEnd(int* error);
void conFaceFree(int* error);
}

#endif  // KORVEL_GEOM_VDA_VFS_MODELLER_H
