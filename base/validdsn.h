// Test of a data-set name, as the numeric routines define one.
#ifndef KORVEL_BASE_VALIDDSN_H
#define KORVEL_BASE_VALIDDSN_H

// 1 when `name` is a valid data-set name (non-blank; first character A..Z or
// 0..9; further characters up to the last non-blank A..Z, 0..9, "_", "+" or
// "-"), 0 for a null or invalid name.  The check is tprdsn's.
int ValidDataSetName(const char* name);

#endif  // KORVEL_BASE_VALIDDSN_H
