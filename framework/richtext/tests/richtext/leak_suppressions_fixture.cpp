// fontconfig, pango's font map and cairo's font caches live for the whole process
// once text has been laid out; that is not a leak of this project's code.
extern "C" const char* __lsan_default_suppressions()
{
	return "leak:libfontconfig\nleak:libpango\nleak:libcairo\nleak:libharfbuzz\nleak:libglib-2.0\nleak:libgobject-2.0\n";
}
