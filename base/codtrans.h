// Coding of real values stored in some anthropometric data files.
//
// A coded file does not show its values themselves: every real value is
// passed through codtrans before it is written and through invcodtrans after
// it is read.  The map sends the real line onto three disjoint ranges
// (below -1, (0, t] and above t), so decoding needs no further information.
#ifndef KORVEL_BASE_CODTRANS_H
#define KORVEL_BASE_CODTRANS_H

extern "C" {

// The coded value of x.  With a = m*x + c: 1/a for a >= 1, a + s for
// -1 <= a < 1, a itself for a < -1.
double codtrans(double x);

// The value x whose code is y; invcodtrans(codtrans(x)) == x up to rounding.
// Values in (-1, 0] are never produced by codtrans; 0 decodes to infinity.
double invcodtrans(double y);
}

#endif  // KORVEL_BASE_CODTRANS_H
