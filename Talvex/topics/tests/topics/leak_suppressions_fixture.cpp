// fontconfig loses a few bytes while it parses its configuration, once per process,
// when the PDF export first lays text out; that is not a leak of this project's code.
extern "C" const char* __lsan_default_suppressions()
{
	return "leak:libfontconfig\n";
}
