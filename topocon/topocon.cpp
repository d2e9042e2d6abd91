// The library's modules are collected from this folder; this unit only keeps
// the library buildable before they land.
