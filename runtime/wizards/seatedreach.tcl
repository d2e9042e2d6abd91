# Seated reach: the manikin sits down, then reaches for a point with its
# right hand.  One page per step; the wizard library runs them.
set WizardPages {SeatedReachSit SeatedReachTarget SeatedReachFinish}

proc SeatedReachSit {} {
  global Next Prev SitChoice
  WizSetDescr "Step 1 of 3: the manikin sits down.\nChoose how upright it sits."
  WizSetChoice "Upright" "Reclined" SitChoice
  set Next Next
  WizShowPage
}
proc SeatedReachSitDone {} {
  global SitChoice Korvel
  GetKorvelID Korvel
  set manikin $Korvel
  set hip [expr {$SitChoice == 2 ? 100.0 : 90.0}]
  foreach joint {GHUR GHUL} {
    GetJointID $manikin $joint Joint
    MoveJoint $manikin $Korvel 0 0 $hip
  }
  foreach joint {GKNR GKNL} {
    GetJointID $manikin $joint Joint
    MoveJoint $manikin $Korvel 0 90 0
  }
}
proc SeatedReachTarget {} {
  global Next Prev Target TargetType
  WizSetDescr "Step 2 of 3: name or pick the point the right hand reaches for."
  WizSetSelect 1 Target TargetType
  set Next Next
  set Prev Prev
  WizShowPage
}
proc SeatedReachTargetDone {} {
  global Target Korvel
  if {![info exists Target] || $Target eq ""} { return }
  GetKorvelID Korvel
  DefineTargetRestriction GHAR $Target
  CalculatePosture $Korvel 0 0 0 0
}
proc SeatedReachFinish {} {
  global Next Prev
  WizSetDescr "Step 3 of 3: the posture is computed.\nFinish keeps it as one undo step."
  set Next Finish
  set Prev Prev
  WizShowPage
}
