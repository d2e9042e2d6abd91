# The wizard library: runs the pages of the wizard sourced before it.  The
# wizard names its page procedures in WizardPages.  A page procedure sets
# up its page (WizSetDescr, WizSetChoice, WizSetSelect, WizSetDirSelect),
# sets Next and Prev for the buttons it offers and calls WizShowPage; when
# the user chose Next, the procedure "<page>Done" (if there is one) does the
# page's step.  Previous goes back a page, Cancel ends the wizard (the
# program restores the manikin); after the last page the changes are kept
# as one undo step.
if {![info exists WizardPages]} { return }
WizStart
set _WizDone 0
set _WizPage 0
while {!$_WizDone && $_WizPage >= 0 && $_WizPage < [llength $WizardPages]} {
  catch {unset Next}
  catch {unset Prev}
  set _WizNextFunctionCall dummy
  set _page [lindex $WizardPages $_WizPage]
  $_page
  if {$_WizDone} { break }
  switch -- $_WizNextFunctionCall {
    Next {
      if {[llength [info procs ${_page}Done]]} { ${_page}Done }
      incr _WizPage
    }
    Prev { incr _WizPage -1 }
    default { set _WizDone 1 }
  }
}
if {!$_WizDone} { WizCommit }
