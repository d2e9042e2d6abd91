"""The generator of the installation's standard bodies (Man, Woman, Child).

The stages run in order; each reads only what the previous one committed:

  1  sources    public data sets -> runtime/data/sources/*.csv
"""
