"""The generator of the installation's ergonomic data: discomfort definitions
(runtime/data/discomfort/) and strength files (runtime/data/force/), from
published tables copied into runtime/data/sources/.  Run by
scripts/data/make_ergonomics."""
