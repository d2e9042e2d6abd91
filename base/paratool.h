// Editing of argument vectors: arrays of 100 heap strings with a separate
// count, the entries behind the last one null.  Functions set the BSX result
// code and return 0 or -1.
#ifndef KORVEL_BASE_PARATOOL_H
#define KORVEL_BASE_PARATOOL_H

extern "C" {

// Capacity of a vector made by ParaCopyArgVector (the last entry stays null).
enum { PARA_VECTOR_SIZE = 100 };

// A new vector holding copies of the non-empty strings, in order; the new
// count is the number copied.  More than 99 non-empty strings:
// PARAM_E_INDEX; no memory: PARAM_E_NOMEM; nothing is left allocated then.
int ParaCopyArgVector(int count, const char* const* strings, int* newCount, char*** newVector);
// Releases the strings up to the first null entry and the vector.
void ParaFreeArgVector(char** vector);
// Inserts a copy of text at position 0 .. *count, moving the rest up;
// PARAM_E_INDEX outside that range or when the vector is full.
int ParaInsParam(int* count, char** vector, int position, const char* text);
// Releases the entry at 0 .. *count - 1 and moves the rest down.
int ParaDelParam(int* count, char** vector, int position);
// Replaces the entry (position at most 99, holding a string) by a copy.
int ParaReplParam(char** vector, int position, const char* text);
// Splits arguments (from the second on) such as "/a/b=1/c" at each slash
// outside double quotes into "/a", "/b=1", "/c" (each at most 299 characters).
int ParaSplitParams(int* count, char** vector);
// Joins "-x" "=" "5" into "-x=5": an argument starting with "-" or "/" that
// is only that sign or ends with "=", or whose neighbour starts with "=",
// absorbs the neighbour (at most 199 characters).
int ParaCollapseParams(int* count, char** vector);

}  // extern "C"

#endif  // KORVEL_BASE_PARATOOL_H
