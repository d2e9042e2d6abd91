// Conversions between rotation matrices, angle triples and quaternions.
//
// Matrices are the 4×4 matrices of the MAT_ functions (sixteen doubles, row by
// row); only their upper-left 3×3 part is read.  An angle triple (α, β, γ) in
// radians stands for M = Rz(γ)·Ry(β)·Rx(α).  A quaternion is its scalar w and
// its vector part (three doubles).
#ifndef KORVEL_BASE_EULERQUAT_H
#define KORVEL_BASE_EULERQUAT_H

#ifdef __cplusplus
extern "C" {
#endif

// Extraction modes of MAT_RotMat2EulerAngle.
enum {
  MAT_EULER_FIRST = 21661,     // first triple found
  MAT_EULER_SMALLEST = 21662,  // triple with the smallest |α| + |β| + |γ|
  MAT_EULER_PRINCIPAL = 21663  // first triple within the principal ranges
};

// Writes (α, β, γ) with M = Rz(γ)·Ry(β)·Rx(α) into angles and returns 1 when
// a triple reproduces M within 0.01 per element; returns 0 otherwise.  Near
// β = ±90° (| |m20| − 1 | < 0.01) γ is fixed to 0 (or ∓π) and the mode is not
// used; a failure there leaves angles[0] and angles[2] unchanged.  A failure
// elsewhere writes (2π, 2π, 2π).  Elements m20, m01, m21 and m10 are clamped
// into [−1, 1] in the caller's matrix before their arc sines are taken.
int MAT_RotMat2EulerAngle(double* m, double* angles, int mode);

// m = the 4×4 rotation of the quaternion (w, v) (not normalised first):
// upper-left 3×3 from the quaternion, row and column 3 of the identity.
// Returns m.
double* MAT_Quat2RotMat(double* m, double w, const double* v);

// Writes the unit quaternion of the rotation m: scalar into *w, vector part
// into v.  A matrix that is not a rotation gives a meaningless result.
void MAT_RotMat2Quat(double* w, double* v, const double* m);

#ifdef __cplusplus
}
#endif

#endif  // KORVEL_BASE_EULERQUAT_H
