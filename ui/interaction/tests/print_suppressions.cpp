// What system libraries keep or lose where the leak checker sees it, for the printing tests only:
// fontconfig keeps blocks of its first font listing for the life of the process, and Cairo 1.16
// loses one buffer of its font subsetting when it finishes a PDF surface that shows text (inside
// cairo_surface_finish, after every surface of ours was released; its frames have no symbols, so
// only the library can be named).
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libcairo.so\n";
}
