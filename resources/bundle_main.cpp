// A bundle's shared library is its system libraries linked whole; its exported entry
// points are defined in them.
