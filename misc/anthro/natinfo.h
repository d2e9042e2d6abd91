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

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_MISC_ANTHRO_NATINFO_H */
