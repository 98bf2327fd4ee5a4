#include <Talvex/topics/PdfExport.h>
#include <Talvex/topics/TopicGatherer.h>

#include <framework/core/FileSystem.h>
#include <framework/draw/PdfDraw.h>
#include <framework/richtext/ParseQtf.h>
#include <framework/richtext/Print.h>

#include <string_view>
#include <unordered_set>

namespace talvex {

using namespace fw;

void QtfToPdfPage(Draw& target, const char* qtf)
{
	Print(target, ParseQTF(qtf), Rect(0, 0, 3968, 6074));
}

bool TopicGatherer::ExportPdf(const char* path, Gate2<int, int> progress)
{
	PdfDraw pdf(5100, 6600);
	// The texts printed so far; a set finds an equal earlier text without comparing
	// with every one, and still compares the candidates byte for byte. The views point
	// into `topics`, which does not change here.
	std::unordered_set<std::string_view> printed;
	const int n = topics.GetCount();
	for(int i = 0; i < n; i++) {
		if(progress && progress(i + 1, n))
			return false; // the document is dropped with the target: nothing is written
		const String& text = topics[i].text;
		if(printed.insert(text).second)
			QtfToPdfPage(pdf, text.c_str());
	}
	SaveFile(path ? path : "", pdf.Finish());
	return true;
}

} // namespace talvex
