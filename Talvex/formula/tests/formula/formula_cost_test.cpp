// What long formulas cost: their drawings hold texts, not rasters, so memory grows with
// the text alone; and a formula past the raster budget is refused before anything is
// painted.
#include <Talvex/formula/FormulaRenderer.h>
#include <Talvex/formula/TextElement.h>

#include "drawing_reader.h"

#include <framework/core/FileSystem.h>
#include <framework/draw/ImageDraw.h>
#include <testing/Cost.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

using namespace talvex;
using namespace formula_testing;

namespace {

// AddressSanitizer's red zones, shadow and quarantine of freed blocks multiply what a
// call keeps resident; the bounds below are for the plain build and grow by this.
#if defined(__SANITIZE_ADDRESS__)
constexpr fw::int64 MemorySlack = 4;
#else
constexpr fw::int64 MemorySlack = 1;
#endif

// A line of /proc/self/status ("VmRSS", "VmHWM") in bytes.
fw::int64 StatusBytes(const char* field)
{
	String status = fw::LoadFile("/proc/self/status");
	size_t at = status.find(String("\n") + field + ":");
	return at == String::npos ? -1 : fw::int64(std::atoll(status.c_str() + at + 2 + std::strlen(field))) * 1024;
}

// How far `work` raises the resident size above what it was before, run in a child
// process of its own so that no earlier test's heap is reused; -1 when the child fails
// or `work` returns false.
fw::int64 PeakGrowthInChild(const std::function<bool()>& work)
{
	int fds[2];
	if(pipe(fds) != 0)
		return -1;
	pid_t child = fork();
	if(child == 0) {
		close(fds[0]);
		// Resets the peak to the present resident size.
		fw::SaveFile("/proc/self/clear_refs", "5");
		fw::int64 before = StatusBytes("VmRSS");
		fw::int64 growth = work() ? StatusBytes("VmHWM") - before : -1;
		(void)!write(fds[1], &growth, sizeof growth);
		_exit(0);
	}
	close(fds[1]);
	fw::int64 growth = -1;
	if(child < 0 || read(fds[0], &growth, sizeof growth) != sizeof growth)
		growth = -1;
	close(fds[0]);
	if(child > 0)
		waitpid(child, nullptr, 0);
	return growth;
}

// `term` repeated, joined by `join`, to about `bytes` bytes.
String Repeated(const String& term, const String& join, size_t bytes)
{
	String text = term;
	while(text.size() + join.size() + term.size() <= bytes)
		text += join + term;
	return text;
}

// The number of rasters held by the drawing's element operations (not made at replay),
// walked without recursion: a long formula nests tens of thousands deep.
int HeldRasters(const Drawing& d)
{
	int held = 0;
	std::vector<const Drawing*> pending{&d};
	while(!pending.empty()) {
		const Drawing* next = pending.back();
		pending.pop_back();
		for(const DrawingOp& op : next->GetOps()) {
			held += op.kind == DrawingOp::IMAGE && !op.maker;
			if(op.kind == DrawingOp::DRAWING)
				pending.push_back(&op.drawing);
		}
	}
	return held;
}

// Whether the drawing is a composition rather than the one element of an error text.
bool Rendered(const Drawing& d)
{
	return !d.GetOps().empty() && d.GetOps()[0].kind == DrawingOp::DRAWING;
}

struct Shape {
	const char* name;
	std::function<String(size_t bytes)> text;
};

const Shape shapes[] = {
	{"sum", [](size_t n) { return Repeated("1", "+", n); }},
	{"distinct names", [](size_t n) {
		 String text = "a0";
		 for(int i = 1; text.size() < n - 8; i++)
			 text += "+a" + std::to_string(i);
		 return text;
	 }},
	{"nested fractions", [](size_t n) { return Repeated("x", "/", n); }},
	{"powers", [](size_t n) { return Repeated("x", "^", n); }},
	{"subscripted terms", [](size_t n) { return Repeated("x_i_j", "*", n); }},
	{"one long subscript chain", [](size_t n) { return Repeated("x", "_", n); }},
	{"bracketed roots", [](size_t n) { return Repeated("sqrt((x))", "-", n); }},
};

} // namespace

TEST(FormulaCost, LongFormulasGrowMemoryWithTheirTextAlone)
{
	RenderFormula("x+1"); // the face and its metrics are loaded once per process
	const size_t bytes = 64 << 10;
	for(const Shape& shape : shapes) {
		SCOPED_TRACE(shape.name);
		fw::int64 growth[3];
		for(int i = 0; i < 3; i++) {
			String text = shape.text(bytes >> (2 - i)); // 16, 32 and 64 KB
			growth[i] = PeakGrowthInChild([&] {
				Drawing d = RenderFormula(text);
				return Rendered(d) && HeldRasters(d) == 0;
			});
			ASSERT_GE(growth[i], 0) << "not rendered, or a raster painted, at " << text.size() << " bytes";
		}
		RecordProperty(shape.name, std::to_string(growth[0]) + " " + std::to_string(growth[1]) + " " + std::to_string(growth[2]));
		EXPECT_LT(growth[2], MemorySlack * (64 << 20));
		// two doublings: about four times the memory for linear growth; the pages a
		// small formula touches anyway make the smallest one the larger by its share
		EXPECT_LT(double(growth[2]), 6.0 * double(std::max<fw::int64>(growth[0], 1 << 20)))
			<< growth[0] << " " << growth[1] << " " << growth[2];
	}
}

TEST(FormulaCost, AFormulaPastTheBudgetIsRefusedBeforeAnythingIsPainted)
{
	RenderFormula("x+1");
	// a quarter of a megabyte of "1+1+...": its elements' rasters would pass the budget
	// at about 175 KB, where it is refused with the memory of its parts alone
	String text = Repeated("1", "+", 256 << 10);
	Drawing refused;
	fw::int64 growth = PeakGrowthInChild([&] {
		refused = RenderFormula(text);
		return !Rendered(refused) && HeldRasters(refused) == 0;
	});
	ASSERT_GE(growth, 0);
	RecordProperty("growth", std::to_string(growth));
	EXPECT_LT(growth, MemorySlack * (128 << 20));
	refused = RenderFormula(text);
	// the error element, its column six digits long (all digits advance alike)
	EXPECT_EQ(refused.GetSize(), Size(ElementWidth(u"ERROR: (1,123456): formula too large\n"), 133));
}

// The sum painted into an image of the given size, its pixels read (a picture of one
// tile converts them only then).
fw::Image Painted(const Drawing& d, Size sz)
{
	fw::ImageDraw image(sz);
	image.DrawRect(0, 0, sz.cx, sz.cy, fw::Color(255, 255, 255));
	image.DrawDrawing(0, 0, sz.cx, sz.cy, d);
	fw::Image picture = image;
	(void)picture[0];
	return picture;
}

TEST(FormulaCost, PaintingASumIntoAFixedImageCostsItsElements)
{
	RenderFormula("x+1");
	std::map<size_t, Drawing> sums;
	for(size_t bytes : {256, 1024})
		sums[bytes] = RenderFormula(Repeated("1", "+", bytes));
	const Size target(2000, 100);
	double growth = fw::testing::GrowthOverTwoDoublings([&](size_t bytes) { Painted(sums[bytes], target); }, 256);
	RecordProperty("growth", std::to_string(growth));
	EXPECT_LT(growth, 2.5 * 2.5); // at most 2.5 times per doubling of the text
}

TEST(FormulaCost, PaintingASumTakesTheMemoryOfTheImage)
{
	RenderFormula("x+1");
	Drawing sum = RenderFormula(Repeated("1", "+", 1024));
	for(Size target : {Size(2000, 100), sum.GetSize()}) {
		SCOPED_TRACE(std::to_string(target.cx) + "x" + std::to_string(target.cy));
		fw::int64 memory = PeakGrowthInChild([&] { return !Painted(sum, target).IsEmpty(); });
		ASSERT_GE(memory, 0);
		RecordProperty("memory at " + std::to_string(target.cx), std::to_string(memory));
		// the image and its painted tiles, and some megabytes more
		EXPECT_LT(memory, MemorySlack * ((32 << 20) + 2 * 4 * fw::int64(target.cx) * target.cy));
	}
}
