/* The fixed table of the anthropometric nations: constant, constant name,
 * typology directory of the older data format and dialog text key.  Texts
 * handed out belong to the table and stay valid for the life of the process. */
#ifndef KORVEL_MISC_ANTHRO_NATINFO_H
#define KORVEL_MISC_ANTHRO_NATINFO_H

#ifdef __cplusplus
extern "C" {
#endif

/* 0 and the nation's dialog text key ("TX_KV_Germany"); 1 for a constant
 * outside 21401 ... 21418 (the key is then left unchanged).  A null key
 * address gives 1. */
int NATINFO_GetString(int nation, const char** key);
/* 0 and the nation's typology directory name ("typgerman"); 1 as above. */
int NATINFO_GetK38TypologyString(int nation, const char** directory);

/* The nation constant of an internal nation identifier: 0, or 3 when the
 * kernel does not know the identifier (or the address is null). */
int NATINFO_GetNationById(int nation_id, int* nation);

/* One nation of the kernel's typology list with its typology name. */
typedef struct tNatInfoTypology {
  int id;     /* nation constant */
  char* name; /* owned by this module */
} tNatInfoTypology;

/* 0 with the kernel's nations and their typology names.  The list is copied
 * on the first call and stays owned by this module for the life of the
 * process; every call hands out the same list.  1 when the kernel cannot
 * give it or an address is null. */
int NATINFO_GetAllTypologyStrings(int* count, const tNatInfoTypology** list);

/* One age group of a nation with the dialog text key of its name ("" for a
 * group without a text). */
typedef struct tNatInfoAgeGroup {
  int ageKey;          /* AGE_ constant */
  const char* textKey; /* owned by the table */
} tNatInfoAgeGroup;

/* 0 with one record per age group the kernel lists for the nation and
 * gender, in the kernel's order; 1 when the kernel cannot list them (or an
 * address is null, or the gender is no GENDER_ value), the previous list
 * then stays.  The records belong to
 * this module and are freed by the next successful call. */
int NATINFO_GetAgeGroups(int nation, int gender, int* count, const tNatInfoAgeGroup** list);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_MISC_ANTHRO_NATINFO_H */
