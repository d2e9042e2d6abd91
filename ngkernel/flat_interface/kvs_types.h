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

typedef enum tSeatType {
  ST_UNKNOWN_SEATTYPE = 20910,
  ST_USERDEF = 20916,
  ST_AVERAGE = 20927,
  ST_VESTRA = 20929
} tSeatType;

/* 20945 and 20946 have no constant name; they cross the interface as bare
 * numbers. */
typedef enum tPostureModel {
  PM_CAR = 20930,
  PM_STANDING_RIGHT = 20931,
  PM_MOTORBIKE_DRIVER = 20932,
  PM_VAN = 20933,
  PM_FORCE = 20934,
  PM_PASSENGER = 20935,
  PM_FORMULA_1 = 20936,
  PM_USERDEF = 20937,
  PM_UNKNOWN = 20938,
  PM_H30 = 20939,
  PM_CC0 = 20940,
  PM_PILOT = 20941,
  PM_STANDING_LEFT = 20942,
  PM_STANDING = 20943,
  PM_STANDING_SYMMETR = 20944
} tPostureModel;

/* The ranges of motion of a manikin; a plain enumeration outside the
 * number space of the other constants. */
typedef enum tFlexibility {
  FLEX_USERDEFINED = -2,
  FLEX_NONE = 0,
  FLEX_KAPANDJI = 1,
  FLEX_DAMON_95TH_PERCENTILE = 2,
  FLEX_DAMON_50TH_PERCENTILE = 3,
  FLEX_DAMON_5TH_PERCENTILE = 4
} tFlexibility;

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

/* A plain triangle list handed in from outside: each triangle points to
 * three vertex records; triangles share a vertex by pointing to the same
 * record. */
typedef struct tShadingPointWithNormale {
  double x, y, z;    /* position */
  double nx, ny, nz; /* normal */
} tShadingPointWithNormale;

typedef struct tGeoTriangle {
  tShadingPointWithNormale* p1;
  tShadingPointWithNormale* p2;
  tShadingPointWithNormale* p3;
} tGeoTriangle;

typedef struct tGeoTriangleList {
  long numTriangles;
  tGeoTriangle* triangles;
} tGeoTriangleList;

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_TYPES_H */
