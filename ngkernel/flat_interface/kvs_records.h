/* The plain records that KVS_ functions take or fill.  Fields that hold a
 * constant of the flat interface are long, whatever C type names their
 * family. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_RECORDS_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_RECORDS_H

#include "ngkernel/flat_interface/kvs_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* What manikin KVS_CreateManikin makes. */
typedef struct tManDefinition {
  long gender; /* GENDER_ */
  long model;  /* MODEL_; only MODEL_M0597 is built */
} tManDefinition;

/* How KVS_CreateManikin sets the new manikin's body measures. */
typedef struct tManCreationParams {
  long mode; /* MDT_TYPOLOGY or MDT_FILE */
  union {
    long typologyHeight;      /* MDT_TYPOLOGY: TH_ */
    const char* bodyMeasFile; /* MDT_FILE: path of a body-measure data set */
  } height;
  long typologyCorpulence; /* TC_ */
  long typologyProportion; /* TP_ */
  long ageGroup;           /* AGE_; AGE_CHILD for (and only for) a child */
  long nation;             /* NATION_ */
  long childAge;           /* a child's age in months */
  long accelerationYear;   /* within the nation's acceleration range */
} tManCreationParams;

/* The degrees of freedom of one joint: x, y, z in this order. */
typedef struct t3DDof {
  long dofExists[3];      /* 1 when the joint has that degree of freedom */
  long dofMovable[3];     /* 1 when its upper limit lies above its lower one */
  double dofLimits[3][2]; /* lower then upper limit, degrees; 0, 0 when absent */
} t3DDof;

/* The options of KVS_Animate.  Callers fill all eight; the computation
 * reads animType, animState, comfortOpt, selfPenetration and
 * prepositionMode. */
typedef struct tAnimParam {
  long animType;        /* AT_LINK_CHAIN or AT_STD_CHAIN */
  long animState;       /* AS_ */
  long comfortOpt;      /* COMFORT_OPT_ON or COMFORT_OPT_OFF */
  long selfPenetration; /* RESTR_ACTIVE or RESTR_INACTIVE */
  long forceMode;       /* FB_ENABLED or FB_DISABLED; not read */
  long logMode;         /* LOG_OFF or LOG_ON; not read */
  long prepositionMode; /* PS_PREPOSITION_OFF or PS_PREPOSITION_ON */
  long startPointMode;  /* SPF_GRID_SEARCH or SPF_LAST_STARTPOINT; not read */
} tAnimParam;

/* One triangle of a skin triangle list. */
typedef struct tSkinTriangle {
  tShadingPointWithNormale* vertices[3]; /* into the list's points */
  double* texCoordRefs[3];               /* into texCoords (the u of a pair), or three nulls */
  long partId;        /* identifier of the body part's generic name, -1 when unknown */
  long materialIndex; /* into the list's material numbering */
} tSkinTriangle;

/* A manikin's skin as flat arrays: the topology is fixed when the list is
 * built, an update rewrites only the points.  The kernel allocates the
 * record and its arrays and releases them with KVS_DeleteTriangleList.
 * Triangles of one mesh share vertices by pointer. */
typedef struct tTriangleList {
  long numOfTriangles;
  tSkinTriangle* triangles; /* numOfTriangles */
  long numOfPoints;
  tShadingPointWithNormale* points; /* numOfPoints: position and vertex normal */
  long numOfTexCoords;
  double* texCoords;         /* numOfTexCoords pairs u, v, or null */
  tNameList renderableNames; /* the renderables the list was built from */
  tNameList materialFiles;   /* per renderable its material file, or null */
} tTriangleList;

/* One triangle of a collision mesh: three pointers into the mesh's points. */
typedef struct tCollisionTriangle {
  tShadingPointWithNormale* vertices[3];
} tCollisionTriangle;

/* The display mesh of one collision approximation body, in its body part's
 * coordinates. */
typedef struct tCollisionMesh {
  long numOfTriangles;
  tCollisionTriangle* triangles; /* numOfTriangles */
  long numOfPoints;
  tShadingPointWithNormale* points; /* numOfPoints: position and unit normal */
  long partId; /* identifier of the body part's generic name, -1 when unknown */
} tCollisionMesh;

/* A manikin's collision meshes; the kernel allocates the record and every
 * array and releases them with KVS_DeleteTriangleMesh. */
typedef struct tCollisionMeshList {
  long numOfMeshes;
  tCollisionMesh* meshes; /* numOfMeshes */
} tCollisionMeshList;

/* One target line: the segment from a restricted body point to the point
 * of its target that the restriction measures against (entry of a
 * tTargetLineList, LT_TARGET_LINES). */
typedef struct tTargetLine {
  long restrictionId;   /* 0 for the line of a link chain */
  long lineType;        /* TLT_, or 20767 for a force coupling */
  long status;          /* TLS_OK, or TLS_UNDEF_DIST_POINTS: points and distance 0 */
  t3DPoint bodyPoint;   /* the restricted body point, world coordinates */
  t3DPoint targetPoint; /* the point of the target measured against */
  /* Point-to-point length, never negative; for a limit surface the signed
   * distance along its direction (negative on the far side). */
  double distance;
  long fulfilled; /* 1 when the restriction holds in the current posture */
} tTargetLine;

/* One target vector of a direction restriction (entry of a
 * tTargetVectorList, LT_TARGET_VECTORS). */
typedef struct tTargetVector {
  long restrictionId;
  double tolerance;
  t3DPoint origin;     /* origin of the restricted body part's system */
  t3DVector direction; /* the direction the restriction demands */
  t3DVector axis;      /* the body part's axis that it turns */
  long fulfilled;
} tTargetVector;

/* What KVS_GetManState reports of a manikin. */
typedef struct tManState {
  long model;              /* MODEL_M0597 */
  long gender;             /* GENDER_ */
  char* shoeModel;         /* the worn shoes' model, "" for none; freed with kvsFreeString */
  long typologyHeight;     /* TH_ */
  long typologyCorpulence; /* TC_ */
  long typologyProportion; /* TP_ */
  long ageGroup;           /* AGE_ */
  long nation;             /* NATION_ */
  long childAgeMonths;     /* a child's age in months; -1 for adults */
  long accelerationYear;
  double leadMeasures[3]; /* "KPH", "TU", "STL"; -1 for one the manikin lacks */
} tManState;

/* The grasp of one hand (KVS_GetRestrictions). */
typedef struct tGripRestri {
  char* condition; /* owned string or null */
  long gripMode;   /* GRIP_ */
  long state;      /* RESTR_ */
  long id;
} tGripRestri;

typedef struct tGripRestrictions {
  tGripRestri right;
  tGripRestri left;
} tGripRestrictions;

/* One pelvis restriction: per axis whether it is fixed (1) or free (0) and
 * its target value.  Rotation: the pelvis joint's third, second and first
 * angle in this order, radians; translation: x, y, z, millimetres. */
typedef struct tPelvisDOFRestri {
  char* condition; /* owned string or null */
  long fixed[3];
  double values[3];
  long state; /* RESTR_ */
  long id;
} tPelvisDOFRestri;

typedef struct tPelvisRestrictions {
  tPelvisDOFRestri rotation;
  tPelvisDOFRestri translation;
} tPelvisRestrictions;

/* JF_FIXED or JF_FREE (any other value counts as free): rotation of the
 * pelvis joint's third, second and first angle, then translation along x,
 * y, z. */
typedef struct tPelvisDOFs {
  long rotation[3];
  long translation[3];
} tPelvisDOFs;

/* One parameter of an extended grip. */
typedef struct tExtGripDescr {
  long text; /* the parameter's role: 1 CONTACT_SURFACE ... 20 DIRECTION_OF_MOTION */
  long type; /* 0 a value, 1 a target geometry name, 2 a vector */
  long flag;
  union {
    double value;
    t3DVector vector;
    char geometry[257]; /* at most 256 characters and the terminating zero */
  } param;
} tExtGripDescr;

typedef struct tExtGripRestr {
  char* condition; /* owned string or null */
  long mode;       /* 25001 ... 25022 */
  long count;
  tExtGripDescr* descriptions; /* owned, count entries (MemAllocF2) */
} tExtGripRestr;

/* An axis-aligned box, millimetres.  Empty while a minimum lies above its
 * maximum. */
typedef struct tBoundingBox {
  double xMin, xMax;
  double yMin, yMax;
  double zMin, zMax;
} tBoundingBox;

/* One entry of the presentation-skin catalogue (KVS_GetPresentationSkinInfo).
 * The caller frees the three texts with StrFreeF2. */
typedef struct tPresentationSkinInfo {
  char* name;
  long gender; /* GENDER_ (tSex) */
  char* attachedObjectFile;
  char* previewImageFile;
} tPresentationSkinInfo;

/* One coordinate of a seat point in the seat's local axes. */
typedef struct tSeatCoordDefinition {
  long kind;     /* RF_CONSTANT: fixed; RF_LINEAR: a regression */
  double value;  /* the fixed coordinate, or the regression's constant (mm) */
  double factor; /* the regression's factor on the body measure */
} tSeatCoordDefinition;

/* A manikin's seat point: coordinate = value + factor * measure. */
typedef struct tSeatDefinition {
  char* measure;                /* body measure of the regressions; KVS_GetSeatDefinition
                                   hands out a new text (kvsFreeString) */
  tSeatCoordDefinition tangent; /* along the seat's tangent (local axis 0) */
  tSeatCoordDefinition normal;  /* along the seat's normal (local axis 1) */
} tSeatDefinition;

/* An anthropometric reference: population family (1 Passenger, 2 Crew,
 * 3 Service), region (1 NorthAmerica, 2 Europe, 3 Asia, 4 World) and survey
 * year (1 1984, 2 2010, 3 2015, 4 2020). */
typedef struct tAnthroRefSource {
  long family;
  long region;
  long year;
} tAnthroRefSource;

/* A selection of an anthropometric reference: typeSelection 1 Medium
 * (value1 a GENDER_), 2 Absolute and 3 MaxCorp (value1 a measure: 1-4 the
 * minimum, 5-8 the maximum of body height, sitting height, leg length,
 * waist), 4 Length (value1 a body-height, value2 a sitting-height measure),
 * 5 Child (value1: 1 two years, 2 six years). */
typedef struct tAnthroRefSelection {
  long typeSelection;
  long value1;
  long value2;
} tAnthroRefSelection;

/* Which directory of the legacy data sets KVS_MapDirType2Path gives. */
typedef struct tDirTypeDescription {
  long modelSelection; /* MS_CURRENT (the active manikin's model) or MS_SPECIFIED */
  long dataSetType;    /* DST_BODYMEAS, DST_POSTURE, DST_TASK, DST_SKINPOINTS, DST_REFPOINTS */
  long dirType;        /* DT_GLOBAL, DT_PRIVATE or DT_ABSOLUTE */
  long gender;         /* GENDER_; read for MS_SPECIFIED */
  long model;          /* MODEL_; read for MS_SPECIFIED */
} tDirTypeDescription;

/* Where KVS_LoadBodyDimDataSet takes a manikin's body measures from.  The
 * first typology fields share their places with the file fields. */
typedef struct tBodyDimDescription {
  long source; /* MDT_FILE or MDT_TYPOLOGY */
  union {
    struct {
      const char* dataSetName; /* a legacy body-measure data set's name */
      long dirType;            /* DT_GLOBAL or DT_PRIVATE */
    } file;
    struct {
      long height;           /* TH_ */
      long corpulence;       /* TC_ */
      long proportion;       /* TP_ */
      long ageGroup;         /* AGE_ */
      long nation;           /* NATION_ */
      long childAge;         /* months, for a child */
      long accelerationYear; /* year */
    } typology;
  } data;
} tBodyDimDescription;

/* What the info file of a VORDAX anthropometric data set says. */
typedef struct tVordaxAnthroInfo {
  long model;          /* MODEL_M0597, MODEL_UNKNOWN when unread */
  long gender;         /* GENDER_ */
  long numShoeModels;  /* 0 to 3: the data set's foot files */
  char* shoeModels[3]; /* the first numShoeModels are new texts (kvsFreeString):
                          "" (barefoot), "Pelko", "DIN" */
  long ageGroup;       /* AGE_ */
  long year;           /* reference year */
  double bodyHeight;
  double waistCircumference;
  double sittingHeight;
} tVordaxAnthroInfo;

/* Which lead measures of a tManState set a typology: per entry (body
 * height, waist, proportion) TCT_TYPOLOGY for the state's class, any other
 * value (TCT_VALUES) for its measure value. */
typedef struct tTypologyChoice {
  long height;
  long corpulence;
  long proportion;
} tTypologyChoice;

/* A seat belt over a manikin (KVS_CalcBeltRoutingForMan).  The points
 * array is the caller's to free (MemFreeF2). */
typedef struct tSeatbelt {
  long state;            /* ST_NONE, ST_DIFFERENT or ST_IDENTICAL (first and last contact) */
  long count;            /* number of belt points */
  t3DPoint* points;      /* from the first anchor to the second */
  t3DPoint firstContact; /* the point after the first anchor */
  t3DPoint lastContact;  /* the point before the second anchor */
  double length;         /* mm */
} tSeatbelt;

/* Comfort values: one per body region, in the order "Nacken",
 * "Schultern", "Ruecken", "Gesaesz", "Linkes Bein", "Rechtes Bein",
 * "Linker Arm", "Rechter Arm", and three summary values.  The regions
 * array is the caller's to free (MemFreeF2). */
typedef struct tComfort {
  long count;      /* 8 when regions is allocated, else 0 */
  double* regions; /* count values */
  double health;   /* "Gesundheit" */
  double comfort;  /* "Bequemlichkeit" */
  double fatigue;  /* "Ermuedung" */
} tComfort;

/* One joint of the chain of KVS_GetMaxForce: the load moment at the joint
 * when the passive maximum force acts, and the joint's maximum moment about
 * that moment's direction, both in N·m. */
typedef struct tMaxForceJointMoment {
  long jointId;
  t3DVector moment;
  double maxMoment;
} tMaxForceJointMoment;

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_RECORDS_H */
