// Generic body-part names: short codes that name body parts independently of
// a manikin's own part names, numbered 0 to 62.
#ifndef KORVEL_BASE_KORVELPARTNAMES_H
#define KORVEL_BASE_KORVELPARTNAMES_H

#ifdef __cplusplus
extern "C" {
#endif

// The name of the first table entry with that number (owned by the table),
// or null.
const char* getGenericPartNameByID(int id);
// The number of the first table entry whose name begins with `name`, or -1
// (also for an empty or null name).
int getIDByGenericPartName(const char* name);
// 63.
int getNumPartNames(void);
// Stores a new copy (StrNewF2) of every name matching the StrMatch pattern,
// in table order, into names (room for 63) and their number into *count;
// the caller frees each copy with StrFreeF2.  Returns 0, or -1 for a null
// argument or when a copy cannot be made (the copies made so far are freed
// and *count is 0).
int getAllMatchingNames(const char* pattern, char** names, int* count);

#ifdef __cplusplus
}
#endif

#endif  // KORVEL_BASE_KORVELPARTNAMES_H
