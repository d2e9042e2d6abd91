// The one exception of the kernel object interface: an error number and a
// text.  Its numbers share one number space with the kernel's exception
// family: an exception converted from a kernel exception carries that
// exception's error number (its code plus the base of its class), and the
// layer's own codes lie mostly in the range 90001 to 90130.  Errorcode names
// every number that callers (the flat interface) tell apart.
#ifndef KORVEL_NGKERNEL_INTERFACE_INTERFACE_EXCEPTION_H
#define KORVEL_NGKERNEL_INTERFACE_INTERFACE_EXCEPTION_H

#include <exception>
#include <string>

namespace NSModelFoundation {
class BaseException;
}

namespace NSKorvel {
namespace NSInterface {

class InterfaceException : public std::exception {
 public:
  enum Errorcode : int {
    // Numbers of kernel exceptions that arrive converted.
    MB_OPEN_FILE_FAILED = 2,
    MB_OUT_OF_MEM = 17,
    MB_ATTRIBUTE_MISSING = 33,
    MB_UNKNOWN_FILE_FORMAT = 22,
    IM_UNKNOWN_NAME = 10002,
    BM_UNKNOWN_NAME = 20001,
    PP_PREPOSITION_IMPOSSIBLE = 50054,
    PP_CALCULATION_ABORTED = 50057,   // the abort function asked to stop
    PP_LIMIT_SURFACE_FAILED = 50060,  // a limit surface cannot be evaluated
    SS_NOT_YET_IMPLEMENTED = 60004,
    RP_NOT_YET_IMPLEMENTED = 70003,
    KA_INVALID_NATION = 120010,
    KA_INVALID_AGEGROUP = 120012,
    KA_ERROR_19 = 120019,
    IK_NO_RELEVANT_RESTRICTIONS_FOUND = 130001,
    IK_NO_INFLUENCING_DOFS_FOUND = 130002,

    // Direct throws of this layer with numbers of other classes' ranges.
    UNCREATEABLE_OBJECT = 20003,  // also "Unknown type of renderable"
    INVALID_CHAIN = 30001,
    NO_POINT_RENDER_INFO = 30011,
    NO_COLLISION_OBJECTS = 50059,
    REFPOINT_CREATION_FAILED = 60016,
    ANTHRO_REFERENCE_FAILED = 20081,

    // The layer's own codes.
    MANIKIN_ATTRIBUTE_MISSING = 90001,
    UNKNOWN_POSTURE_MODEL = 90002,
    UNKNOWN_SEAT = 90003,
    DEFINE_TARGET_OBJECT = 90006,
    NAME_NOT_INTERPRETED = 90007,
    INQUIRE_RESTRICTION = 90008,
    INVALID_ANIMATION_TYPE = 90009,
    INVALID_APPL_MODE = 90010,
    INVALID_BODYPOINT = 90011,
    INVALID_DIRECTION_VECTOR = 90012,
    INVALID_INQMODE = 90013,
    INVALID_JOINT_ID = 90014,
    INVALID_MAN_PART = 90015,
    INVALID_NAME_TYPE = 90016,
    INVALID_PARAMETER = 90017,
    INVALID_POSTURE_MODEL = 90018,
    INVALID_REACH_TYPE = 90019,
    INVALID_RESTRICTION_TYPE = 90020,
    INVALID_SKIN_SURF_NAME = 90021,
    INVALID_STARTPOINT_FLAG = 90022,
    INVALID_TARGETLINE_TYPE = 90023,
    LINE_OF_SIGHT_NOT_FOUND = 90024,
    NO_ACTIVE_MANIKIN = 90025,
    NOT_INITIALIZED = 90027,
    NOT_THAT_MANIKIN = 90028,
    NULL_POINTER = 90029,
    OBJECTNAME_NOT_EXIST = 90030,
    SEAT_ERROR = 90031,
    SIGHT_PARAMETER = 90032,
    UNKNOWN_DATASET_TYPE = 90033,
    UNKNOWN_ELEMENT_NAME = 90034,
    UNKNOWN_NAME = 90035,
    UNKNOWN_OBJECTNAME = 90036,
    UNKNOWN_OBJECT_TYPE = 90037,
    UNKNOWN_TARGET_OBJECT = 90038,
    INVALID_ELEMENT_AXIS = 90039,
    INVALID_ERASE_MODE = 90040,
    INVALID_SKINPOINT = 90041,
    INVALID_MAP_MODE = 90042,
    OK = 90050,
    OUT_OF_MEM = 90051,
    NOT_YET_IMPLEMENTED = 90052,
    INVALID_ELEMENT_CHAIN_TYPE = 90054,
    UNKNOWN_DIR_TYPE = 90055,
    OBSOLETE_FUNCTION = 90056,
    ENVIRONMENT_NOT_FOUND = 90057,
    OPEN_FILE_FAILED = 90058,
    READ_FILE_FAILED = 90059,
    NOT_KVS_38_FORMAT = 90060,
    INVALID_MODELSEL_FLAG = 90061,
    POSTURE_OUT_OF_RANGE = 90062,
    TARGET_RESTRICTION_FAILED = 90063,
    CHAIN_TRANSFORMATION_FAILED = 90064,
    COORDINATE_RANGE_FAILED = 90065,
    ROTATION_AXES_FAILED = 90066,
    ID_MAPPING_FAILED = 90067,
    INQUIRE_LIST = 90068,
    NO_SUCH_SKINPOINT = 90069,
    NO_MAPPING = 90070,
    ID_TO_NAME_MAPPING_FAILED = 90071,
    INVALID_MANIKIN_ID = 90072,
    GENDER_IS_DIFFERENT = 90073,
    NO_TYPOLOGY_INFO = 90074,
    INVALID_RESTRICTION_STATE = 90076,
    INVALID_SURFACE_MODEL = 90077,
    TYPOLOGY_NOT_VALID = 90078,
    BODYDIM_OUT_OF_RANGE = 90079,
    CHAIN_NOT_INIT = 90080,
    CHAIN_ALREADY_INIT = 90081,
    INVALID_JOINT_PARAM_TYPE = 90082,
    INVALID_DOF = 90083,
    KVS_38_VALUE_NOT_APPLICABLE = 90084,
    NAME_IN_USE = 90085,
    REFPOINT_OPERATION_FAILED = 90090,
    INVALID_DEGREE_OF_FREEDOM = 90091,
    ANIMATION_FAILED = 90092,
    LUMBAR_CURVATURE_FAILED = 90093,
    AUTO_GRASP_FAILED = 90094,
    NOT_VORDAX_FORMAT = 90096,
    VORDAX_GENDER_DIFFER = 90097,
    VORDAX_MODEL_LENGTH_DIFFER = 90098,
    VORDAX_MODEL_CIRCUMF_DIFFER = 90099,
    READ_VORDAX_INFO_FILE_FAILED = 90100,
    READ_VORDAX_LENGTH_FILE_FAILED = 90101,
    READ_VORDAX_CIRCUMF_FILE_FAILED = 90102,
    INVALID_TEMPARCHIVE_CONTENT = 90104,
    CREATING_MANIKIN = 90105,
    INDIVIDUAL_NAME_NOT_FOUND = 90106,
    INVALID_REFPOINT_FILE = 90107,
    OUT_OF_MEM_2 = 90109,
    INVALID_SKIN_SLICE = 90111,
    POSTURE_EVALUATION_FAILED = 90113,
    NO_SYMMETRICAL_OBJECT = 90114,
    UNDEF_RESTRICTION_FOUND = 90115,
    GRASP_FAILED = 90116,
    GRASP_CLOSE_FAILED = 90117,
    INVALID_ACCELERATION_YEAR = 90118,
    INVALID_VISIBILITY_ANGLE_1 = 90119,
    INVALID_VISIBILITY_ANGLE_2 = 90120,
    INVALID_GENDER = 90122,
    TARGET_OBJECT_HEALED = 90123,
    VALUE_MODIFIED_TO_LIMIT = 90124,
    UNKNOWN_PRESENTATION_SKIN = 90125,
    INVALID_PRESENTATION_SKIN_GENDER = 90126,
    NO_PRESENTATION_SKIN = 90127,
    ANTHRO_OPERATION_FAILED = 90128,
    OBSOLETE_KVS_FUNCTION = 90130,
    MANIKIN_BEING_COMPUTED = 90131,  // refused while a posture computation runs
  };

  InterfaceException(Errorcode code, const std::string& add_info);
  // Number: the kernel exception's error number (code plus the base of its
  // class).  Text: "File: " + its file + ", Line: " + its line in decimal,
  // followed directly by its `what` text.  The kernel exception's own
  // additional text (which names the particular cause, e.g. the missing
  // cipher settings) is kept beside it: getKernelInfo.
  explicit InterfaceException(const NSModelFoundation::BaseException& kernel_exception);
  InterfaceException(const InterfaceException&) = default;
  InterfaceException& operator=(const InterfaceException&) = default;
  ~InterfaceException() override;

  // The additional info as a character string.
  const char* what() const noexcept override { return add_info_.c_str(); }
  const std::string& getAdditionalInfo() const { return add_info_; }
  Errorcode getErrorcode() const { return code_; }
  // The additional text of the kernel exception this one was made from;
  // empty for the layer's own exceptions.
  const std::string& getKernelInfo() const { return kernel_info_; }

 private:
  Errorcode code_;
  std::string add_info_;
  std::string kernel_info_;
};

}  // namespace NSInterface
}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_INTERFACE_INTERFACE_EXCEPTION_H
