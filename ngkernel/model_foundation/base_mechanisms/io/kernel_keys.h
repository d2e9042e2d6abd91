// Key strings shared by the whole kernel: the names of the manikin's
// attributes and of the manikin components that code looks up by name.
// Every user takes the name from here instead of writing the literal, so a
// misspelt key is a compile error rather than a silent lookup failure.
//
// Plain character constants (no std::string objects), so that they are
// usable during static initialisation of any compilation unit.
//
// The change messages are not here: each ChangeId is defined with the class
// that sends it (BasicManikin::kPostureChanged, DegreeOfFreedom::
// kPostureModified, ChangeSender::kObjectDestroyed, ...), because change ids
// compare by identity and must exist exactly once.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_KERNEL_KEYS_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_KERNEL_KEYS_H

namespace NSModelFoundation {

// ------------------------------------------- attributes of the manikin
// Each value's content is defined by the class that owns it.
inline constexpr char kAttrTask[] = "Task";                        // RestrSet*
inline constexpr char kAttrGender[] = "Gender";                    // string
inline constexpr char kAttrSeat[] = "Seat";                        // string
inline constexpr char kAttrBMAdmin[] = "BMAdmin";                  // BodyMeasureAdmin*
inline constexpr char kAttrTypologyInfo[] = "TypologyInfo";        // TypologyInfo*
inline constexpr char kAttrPostureModel[] = "PostureModel";        // string
inline constexpr char kAttrMassCorrection[] = "MassCorrection";    // MassCorrection*
inline constexpr char kAttrFlexibility[] = "Flexibility";          // string
inline constexpr char kAttrCDApproxFactory[] = "CDApproxFactory";  // CDApproxFactory*
inline constexpr char kAttrRoleName[] = "RoleName";                // string
inline constexpr char kAttrPreadjustmentPoint[] = "PreadjustmentPoint";
inline constexpr char kAttrPreadjustmentPosture[] = "PreadjustmentPosture";
// The files a part of the manikin was last read from or written to
// (AddStringInfo*, not persistent).
inline constexpr char kAttrFlexibilityFileName[] = "FlexibilityFileName";
inline constexpr char kAttrPostureFileName[] = "PostureFileName";
inline constexpr char kAttrBodyMeasureFileName[] = "BodyMeasureFileName";
inline constexpr char kAttrTaskFileName[] = "TaskFileName";
inline constexpr char kAttrRefPointFileName[] = "RefPointFileName";
inline constexpr char kAttrNamesAndActivityFileName[] = "NamesAndActivityFileName";
inline constexpr char kAttrExtObjectFileName[] = "ExtObjectFileName";

// ------------------------------------------------ manikin components
// The inner model (also the owner part of the body-part tree's generic
// names), the start body part, the H-point and the H-point container.
inline constexpr char kInnerModelName[] = "InnerModel";
inline constexpr char kInnerModelPrefix[] = "InnerModel.";
inline constexpr char kStartBodyPartName[] = "STE";
inline constexpr char kHPointName[] = "PHPT";
inline constexpr char kHPointContainerName[] = "HPointContainer";

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_KERNEL_KEYS_H
