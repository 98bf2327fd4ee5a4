/*
 * Tests RegisteredHandle against the process-wide list of HandlerEntry values that
 * HandlerRegistry() returns, where each entry holds a name, an open function and a close function.
 * Each table row fills the list with entries whose functions log their calls, drives a handle
 * through a small script of operations and compares the joined log with the expected text. The
 * rows show the lookup rules: an exact, case-sensitive name is used first, the empty-named entry
 * is the fallback, a handle of 0 counts as closed, and closing goes through the opening entry or
 * else the default. The fixture saves and restores the real list around every test.
 */
#include <Talvex/Talvex/HandlerRegistry.h>

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

using talvex::HandlerEntry;
using talvex::HandlerRegistry;
using talvex::RegisteredHandle;

namespace {

// One entry to install; the lambdas copy it, so label and handle stay valid after the loop moves
// on.
struct EntrySpec {
	std::string name;  // "" is the default entry
	std::string label; // how its calls show in the log
	int handle;        // what its open function returns
};

// One scenario; `log` is every logged event in order, joined with "; ".
struct Row {
	const char* what;
	std::vector<EntrySpec> entries;
	// "open NAME" ("open" alone opens the empty name), "close", "remove NAME" (drops the
	// first entry of that name), "clear" (empties the list), "destroy" (ends the handle).
	std::vector<std::string> ops;
	const char* log;
};

// Trace of the second row: "open x" finds x, which logs x.open and returns 1, so Open gives true
// and h=1; "open y" first closes 1 through x, then falls back to the default, whose 9 is kept
// although Open reports false; "close" then calls def.close(9).
const Row kRows[] = {
	{"empty list: nothing opens, close does nothing",
     {},
     {"open x", "close"},
     "open(x)=false h=0; close h=0"},
	{"exact name, then an unknown one through the default, closed by the default's close",
     {{"x", "x", 1}, {"", "def", 9}},
     {"open x", "open y", "close"},
     "x.open; open(x)=true h=1; x.close(1); def.open; open(y)=false h=9; def.close(9); close h=0"},
	{"the empty name matches the default entry by its name",
     {{"x", "x", 1}, {"", "def", 9}},
     {"open", "close"},
     "def.open; open()=true h=9; def.close(9); close h=0"},
	{"no entry of that name and no default: nothing opens",
     {{"x", "x", 1}},
     {"open y", "close"},
     "open(y)=false h=0; close h=0"},
	{"names compare case-sensitively",
     {{"x", "x", 1}, {"", "def", 9}},
     {"open X", "close"},
     "def.open; open(X)=false h=9; def.close(9); close h=0"},
	{"of two entries with one name the first is used for open and close",
     {{"x", "x1", 1}, {"x", "x2", 2}},
     {"open x", "close"},
     "x1.open; open(x)=true h=1; x1.close(1); close h=0"},
	{"an open function giving 0 leaves the handle closed",
     {{"x", "x", 0}, {"", "def", 9}},
     {"open x", "close", "destroy"},
     "x.open; open(x)=true h=0; close h=0; destroyed"},
	{"destroying an open handle closes it exactly once",
     {{"x", "x", 1}},
     {"open x", "destroy"},
     "x.open; open(x)=true h=1; x.close(1); destroyed"},
	{"the opening entry gone: the default entry closes",
     {{"x", "x", 1}, {"", "def", 9}},
     {"open x", "remove x", "close"},
     "x.open; open(x)=true h=1; def.close(1); close h=0"},
	{"the list emptied: close leaves the handle as it was",
     {{"x", "x", 1}},
     {"open x", "clear", "close", "destroy"},
     "x.open; open(x)=true h=1; close h=1; destroyed"},
};

class HandlerRegistryTest : public testing::Test {
protected:
	// The list is process-wide: each case gets an empty one and the old one comes back.
	void SetUp() override { saved.swap(HandlerRegistry()); }
	// TearDown runs even when a case fails, so the saved list always goes back into the registry.
	void TearDown() override { saved.swap(HandlerRegistry()); }

	// Holds the list that was in the registry before the case started.
	std::vector<HandlerEntry> saved;
};

TEST_F(HandlerRegistryTest, Cases)
{
	for(const Row& row : kRows) {
		SCOPED_TRACE(row.what);
		std::vector<std::string> log;
		// All rows share one test, so the previous row's entries are dropped before this row's are
		// added.
		HandlerRegistry().clear();
		// The lambdas hold `log` by reference, which is why the handle must end before `log` does.
		for(const EntrySpec& e : row.entries)
			HandlerRegistry().push_back({e.name,
			                             [&log, e] { log.push_back(e.label + ".open"); return e.handle; },
			                             [&log, e](int h) { log.push_back(e.label + ".close(" + std::to_string(h) + ")"); }});

		// Held in an optional so that "destroy" can end the handle mid-script and its destructor's
		// close calls are logged.
		std::optional<RegisteredHandle> handle;
		handle.emplace();
		for(const std::string& op : row.ops) {
			// "open x" gives verb "open" and arg "x"; "open" alone has no blank, so find returns
			// npos, the verb is the whole string and arg stays empty.
			std::string verb = op.substr(0, op.find(' '));
			std::string arg = op.size() > verb.size() ? op.substr(verb.size() + 1) : "";
			if(verb == "open") {
				bool ok = handle->Open(arg.c_str());
				log.push_back("open(" + arg + ")=" + (ok ? "true" : "false") +
				              " h=" + std::to_string(handle->GetHandle()));
			}
			else if(verb == "close") {
				handle->Close();
				log.push_back("close h=" + std::to_string(handle->GetHandle()));
			}
			else if(verb == "remove") {
				auto& list = HandlerRegistry();
				for(auto it = list.begin(); it != list.end(); ++it)
					if(it->name == arg) {
						// Erasing invalidates the iterator, so the loop stops at once; only the
						// first entry with that name goes.
						list.erase(it);
						break;
					}
			}
			else if(verb == "clear")
				HandlerRegistry().clear();
			else if(verb == "destroy") {
				// Every row that uses "destroy" puts it last, since later operations would use an
				// empty optional.
				handle.reset();
				log.push_back("destroyed");
			}
			else
				FAIL() << "unknown op " << op;
		}
		handle.reset(); // before the list and the log go

		std::ostringstream joined;
		for(size_t i = 0; i < log.size(); i++)
			joined << (i ? "; " : "") << log[i];
		EXPECT_EQ(joined.str(), row.log);
	}
}

TEST_F(HandlerRegistryTest, NullNameOpensNothingButClosesWhatWasOpen)
{
	std::vector<int> closed;
	// Registry order matters here: the default entry's open returns 5 and its close records what
	// it was given.
	HandlerRegistry().push_back({"", [] { return 5; }, [&closed](int h) { closed.push_back(h); }});
	RegisteredHandle handle;
	EXPECT_TRUE(handle.Open(""));
	// A null name opens nothing, but the handle open from the line before is closed first, so 5 is
	// recorded exactly once and the handle reads 0.
	EXPECT_FALSE(handle.Open(nullptr));
	EXPECT_EQ(handle.GetHandle(), 0);
	EXPECT_EQ(closed, std::vector<int>{5});
}

} // namespace
