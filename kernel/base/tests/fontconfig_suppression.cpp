// fontconfig keeps blocks of its first font listing for the life of the process where the leak
// checker cannot see them; the sanitizer builds of the font tests are told so.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
