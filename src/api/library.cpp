// The shared library is the module's archive linked whole; this unit only
// gives the library target a source of its own.
