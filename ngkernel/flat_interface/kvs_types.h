/* Enumeration types of the flat interface.  Every choice crosses the
 * interface as a constant of one number space; each family below takes its
 * values from it. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_TYPES_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_TYPES_H

#ifdef __cplusplus
extern "C" {
#endif

typedef enum tSex {
  GENDER_MAN = 20561,
  GENDER_WOMAN = 20562,
  GENDER_CHILD = 20563,
  GENDER_UNKNOWN = 20564,
  GENDER_UNISEX = 20565
} tSex;

typedef enum tTypologyAgeGroup {
  AGE_ALL = 21041,
  AGE_YOUNG = 21042,
  AGE_MEDIUM = 21043,
  AGE_OLD = 21044,
  AGE_UNKNOWN = 21045,
  AGE_CHILD = 21046
} tTypologyAgeGroup;

typedef enum tNation {
  NATION_UNKNOWN = 21400,
  NATION_GERMANY = 21401,
  NATION_JAPAN = 21402,
  NATION_KOREA = 21403,
  NATION_USA = 21404,
  NATION_USA_WORKS = 21405,
  NATION_MEXICO = 21406,
  NATION_SOUTH_AMERICA = 21407,
  NATION_FRANCE = 21408,
  NATION_CHINA = 21409,
  NATION_USA_NHANES_III = 21410,
  NATION_GERMANY_2004 = 21411,
  NATION_SWEDEN = 21412,
  NATION_INDIA = 21413,
  NATION_KOREA_2004 = 21414,
  NATION_EUROPA_CAESAR = 21415,
  NATION_USA_CAESAR = 21416,
  NATION_SIZE_GERMANY = 21417,
  NATION_TRUCKER_USA = 21418
} tNation;

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_TYPES_H */
