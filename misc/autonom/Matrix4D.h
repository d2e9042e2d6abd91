// 4 x 4 matrices of doubles, row by row, acting on column vectors: the
// rotation builders for every rotation order, their derivatives, signed
// axis permutations, inversion and the conversions to and from quaternions.
#ifndef KORVEL_MISC_AUTONOM_MATRIX4D_H
#define KORVEL_MISC_AUTONOM_MATRIX4D_H

#include <cstdio>

#include "misc/autonom/ErrorData.h"
#include "misc/autonom/KeywordValues.h"
#include "misc/autonom/Vector3D.h"

class CAngle3D;
class CQuaternion;

// The sixteen entries; the zero matrix when made by default.
class CBaseMatrix4D {
 public:
  CBaseMatrix4D() = default;
  double m[4][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
};

class CMatrix4D : public CBaseMatrix4D {
 public:
  CMatrix4D() = default;
  CMatrix4D(double m00, double m01, double m02, double m03, double m10, double m11, double m12,
            double m13, double m20, double m21, double m22, double m23, double m30, double m31,
            double m32, double m33);

  static CMatrix4D identity();
  static CMatrix4D identity3D() { return identity(); }

  // The rotation of the order (radians: alpha about X, beta about Y, gamma
  // about Z); type 0 gives the identity, a type outside 0 to 15 leaves the
  // matrix unchanged.
  void createRotationMatrix(double alpha, double beta, double gamma, ERotationType type);
  // The same from degrees.
  void createRotationMatrix(const CAngle3D& angles, ERotationType type);
  // R_Z(gamma) * R_Y(beta) * R_X(alpha) with the factors whose bit is not in
  // the mask left out (4 X, 2 Y, 1 Z); mask 0 and masks above 7 leave the
  // matrix unchanged.
  void createRotationMatrix(double alpha, double beta, double gamma, unsigned axes);
  // The element-wise derivative of the mask rotation by one angle (chosen
  // by `index` among the mask's angles: 0 alpha, 1 beta, else the last);
  // the fourth row and column are 0.
  void createRotationMatrixDerivation(double alpha, double beta, double gamma, unsigned axes,
                                      int index);
  // All entries 0, then m[0][|i|-1] = sign i, m[1][|j|-1] = sign j,
  // m[2][|k|-1] = sign k (magnitudes 1 to 3).
  void createShuffleMatrix(int i, int j, int k);
  // The upper-left block's rows permuted and negated in place: new row 0 is
  // sign(i) times old row |i| (rows numbered 1 to 3), and so on.
  void shuffleRotationMatrix(int i, int j, int k);

  CMatrix4D operator*(const CMatrix4D& other) const;
  // The upper-left 3 x 3 block times the vector (no translation).
  CVector3D operator*(const CVector3D& v) const;

  double determinant() const;
  // Replaces the matrix by its adjugate and returns it.
  CMatrix4D& setAdjoint();
  // Adjugate divided by the determinant; a singular matrix is not checked.
  CMatrix4D& invert();

  // The rotation of q (not normalised).
  void quaternionToMatrix(const CQuaternion& q);
  // The quaternion of the upper-left block.
  void matrixToQuaternion(CVector3D& v, double& w) const;

  // Sixteen numbers row by row; ED_TRUE.
  ErrorData read(FILE* file);
  // The keyword and sixteen numbers; ED_FALSE when the token is not it.
  ErrorData readP(FILE* file, const char* keyword);

 private:
  // Direction of the point (a, b) in degrees in [0, 360).
  static double atan3(double a, double b);
};

#endif  // KORVEL_MISC_AUTONOM_MATRIX4D_H
