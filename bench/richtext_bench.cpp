// Parses, HTML-encodes and prints into a PDF a generated QTF document of 2,000
// paragraphs with tables, and prints each step's time and peak memory; the PDF is
// compared with headless Chromium printing the same HTML page to PDF, the tool a user
// would otherwise take, measured in the same run. A generated code-reference document
// of 4.6 MB is parsed against reading the same bytes from the page cache.
//
//   richtext_bench [PARAGRAPHS [ROUNDS]]   (defaults: 2000 paragraphs, 3 rounds)
//
// Every step runs in a child process of its own, so that its peak resident size is
// its own; the fastest of the rounds counts.
#include <framework/core/FileSystem.h>
#include <framework/draw/PdfDraw.h>
#include <framework/richtext/EncodeHtml.h>
#include <framework/richtext/ParseQtf.h>
#include <framework/richtext/Print.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

using namespace fw;

namespace {

struct Measure {
	double seconds = 1e300; // of the measured work inside the child
	long peakKb = 0;
	bool ok = true;
};

// Runs `work` in a child that writes the seconds its work took into a pipe.
void RunChild(const std::function<double()>& work, Measure& m)
{
	int fds[2];
	if(pipe(fds) != 0) {
		m.ok = false;
		return;
	}
	const pid_t pid = fork();
	if(pid == 0) {
		close(fds[0]);
		double s = work();
		bool written = write(fds[1], &s, sizeof(s)) == sizeof(s);
		_exit(s >= 0 && written ? 0 : 1);
	}
	close(fds[1]);
	double seconds = -1;
	bool got = pid > 0 && read(fds[0], &seconds, sizeof(seconds)) == sizeof(seconds);
	close(fds[0]);
	int status = 0;
	rusage usage{};
	if(pid < 0 || wait4(pid, &status, 0, &usage) != pid || !got) {
		m.ok = false;
		return;
	}
	m.ok = m.ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
	m.seconds = std::min(m.seconds, seconds);
	m.peakKb = std::max(m.peakKb, usage.ru_maxrss);
}

double Since(std::chrono::steady_clock::time_point start)
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The processor time this thread has taken: unlike the time on the clock, it leaves
// out the time the machine gave to other work.
double CpuSeconds()
{
	timespec t{};
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
	return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A topic-like document: styles, headings with labels, body text with formats and
// links, and a table with a header row every 50 paragraphs.
String Generate(int paragraphs)
{
	String q = "[ $$0,0#00000000000000000000000000000000:Default]"
			   "[b83;*4 $$1,0#27521748481378242620020725143825:title]"
			   "[l288;i1121;b17;O9;~~~.1408;2 $$2,0#10431211400427159095818037425705:param]"
			   "[{_}%EN-US ";
	for(int i = 0; i < paragraphs; i++) {
		String n = std::to_string(i);
		if(i % 50 == 0) {
			q += "[s1;:section" + n + ": Section " + n + "&]";
			q += "[ {{2000:5000:3000h1;@(204) [s0; [* Name]]:: [s0; [* Meaning]]:: [s0; [* Notes]]::@2 ";
			for(int r = 0; r < 8; r++)
				q += String(r ? ":: " : "") + "[s0; item " + std::to_string(r) + "]:: [s0; what item " +
				     std::to_string(r) + " of table " + n + " means]:: [s0; [/ a note]]";
			q += "}}&]";
		}
		else if(i % 7 == 0) {
			q += "[s2; [%-*@3 param" + n + "]-|the parameter number " + n + " with its description&]";
		}
		else {
			q += "[s0; Paragraph " + n + " holds ordinary text with [* bold words], [/ italics] and a "
			                             "[^topic`:`/`/Core`/src`/Page" +
			     n + "^ link to another page], long enough to wrap over "
			         "two or three lines of a printed page, caf\xc3\xa9 and na\xc3\xafve included.&]";
		}
	}
	return q + "[s0; ]";
}

// A code-reference document of at least `bytes` bytes, laid out as the topic editor
// writes one: the style definitions first with Default last, the unclosed body
// bracket, then per class a title table, its declaration, a description and its
// members, each with a signature of escaped, linked and formatted pieces, a
// description and parameter lines.
String GenerateReference(size_t bytes)
{
	String q = "[i448;a25;kKO9;2 $$1,0#37138531426314131252341829483380:class]\n"
			   "[l288;2 $$2,0#27521748481378242620020725143825:desc]\n"
			   "[0 $$3,0#96390100711032703541132217272105:end]\n"
			   "[H6;0 $$4,0#05600065144404261032431302351956:begin]\n"
			   "[i448;a25;kKO9;2 $$5,0#37138531426314131252341829483380:item]\n"
			   "[l288;a4;*@5;1 $$6,6#70004532496200323422659154056402:requirement]\n"
			   "[l288;i1121;b17;O9;~~~.1408;2 $$7,0#10431211400427159095818037425705:param]\n"
			   "[i448;b42;O9;2 $$8,8#61672508125594000341940100500538:tparam]\n"
			   "[b42;2 $$9,9#13035079074754324216151401829390:normal]\n"
			   "[2 $$0,0#00000000000000000000000000000000:Default]\n"
			   "[{_}%EN-US \n";
	for(int c = 0; q.size() < bytes; c++) {
		const String cls = "Widget" + std::to_string(c);
		q += "[ {{10000@(113.42.0) [s0; [*@7;4 " + cls + " class]]}}&]\n[s3; &]\n";
		q += "[s1;:Upp`:`:" + cls + "`:`:class:%- [@(0.0.255)3 class][3 _][*3 " + cls +
		     "][3 _:_][@(0.0.255)3 public][3 _][*@3;3 Ctrl]&]\n";
		q += "[s9; A " + cls + " shows a value and lets the user change it; see [^topic`:`/`/CtrlCore`/src`/"
		                       "Ctrl`$en`-us^ Ctrl] for the behaviour it inherits.&]\n[s3; &]\n";
		q += "[ {{10000F(128)G(128)@1 [s0; [* Public Member List]]}}&]\n[s3; &]\n";
		for(int m = 0; m < 12; m++) {
			const String method = "Set" + std::to_string(m);
			q += "[s5;:Upp`:`:" + cls + "`:`:" + method + "`(int`,const String`&`):%- [_^Upp`:`:" + cls +
			     "^ " + cls + "]`&_[* " + method + "]([@(0.0.255) int]_[*@3 n], [@(0.0.255) const]_[_^"
			                                       "topic`:`/`/Core`/src`/String`$en`-us`#Upp`:`:String`:`:class^ String][@(0.0.255) `&]_[*@3 s])&]\n";
			q += "[s2; Sets item [%-*@3 n] of the " + cls + " to [%-*@3 s] and returns `*this for chaining; "
			                                                "a value out of range is ignored.&]\n";
			q += "[s7; [%-*C@3 n]-|the item number, from 0.&]\n[s7; [%-*C@3 s]-|the new text.&]\n[s3; &]\n";
		}
		q += "[s0; ]\n";
	}
	return q;
}

String Page(const String& body, const Index<String>& css)
{
	return "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html><head>"
	       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"><title>bench</title>"
	       "<style type=\"text/css\">\n" +
	       AsCss(css) + "</style></head><body>\n" + body + "</body></html>\n";
}

// ParseQTF of `piece` repeated 20,000, 40,000 and 80,000 times: unterminated code
// lists, each a literal "[", should cost in proportion to the text.
void ReportCodeListGrowth(const String& piece)
{
	double seconds[3];
	double scanned[3];
	for(int i = 0; i < 3; i++) {
		String text;
		for(int r = 0; r < (20000 << i); r++)
			text += piece;
		detail::QtfReadWork work;
		auto start = std::chrono::steady_clock::now();
		ParseQTF(text, work);
		seconds[i] = Since(start);
		scanned[i] = double(work.scanned) / double(text.size());
	}
	std::printf("ParseQTF \"%s\" x20000/x40000/x80000: %.4f %.4f %.4f s  (x4 text: %.1f times, goal about 4); "
	            "code-list bytes looked at per byte %.2f %.2f %.2f\n",
	            piece.c_str(), seconds[0], seconds[1], seconds[2], seconds[2] / std::max(seconds[0], 1e-9), scanned[0],
	            scanned[1], scanned[2]);
}

void Report(const char* step, const Measure& m, const char* extra = "")
{
	if(!m.ok)
		std::printf("%-22s failed\n", step);
	else
		std::printf("%-22s %9.3f s  peak %7ld KB%s\n", step, m.seconds, m.peakKb, extra);
}

// Lines that break inside words (a paragraph one character wide) at doubling sizes:
// the time per kilobyte stays about the same when printing is linear in the text.
void PrintNarrowLines()
{
	for(int kb : {4, 8, 16, 32}) {
		RichText text = ParseQTF("[l3960; " + String(kb * 1024, 'y') + "]");
		auto start = std::chrono::steady_clock::now();
		PdfDraw w(5100, 6600);
		int pages = Print(w, text, Rect(0, 0, 3968, 6074));
		double s = Since(start);
		std::printf("Print narrow %2d KB     %9.3f s  %5d pages  %.4f s/KB (flat when linear)\n", kb, s, pages, s / kb);
	}
}

} // namespace

int main(int argc, char** argv)
{
	int paragraphs = argc > 1 ? std::max(std::atoi(argv[1]), 1) : 2000;
	int rounds = argc > 2 ? std::max(std::atoi(argv[2]), 1) : 3;
	char dir[] = "/tmp/richtext-bench-XXXXXX";
	if(!mkdtemp(dir)) {
		std::perror("mkdtemp");
		return 1;
	}
	const String folder = dir;
	const String qtf = Generate(paragraphs);
	const String html = folder + "/page.html";
	const String pdf = folder + "/print.pdf";
	const String chromePdf = folder + "/chromium.pdf";
	std::printf("document: %d paragraphs, %zu bytes of QTF\n", paragraphs, qtf.size());
	std::fflush(stdout); // before the children inherit the buffer

	Measure parse, encode, print, chromium;
	// Parsing is quick: enough repetitions for about 100 MB of text per round.
	int repeats = std::max(1, int(100e6 / double(qtf.size())));
	for(int r = 0; r < rounds; r++) {
		RunChild([&] {
			auto start = std::chrono::steady_clock::now();
			size_t blocks = 0;
			for(int i = 0; i < repeats; i++)
				blocks += ParseQTF(qtf).GetPartCount();
			return blocks ? Since(start) : -1.0;
		},
		         parse);
		RunChild([&] {
			RichText text = ParseQTF(qtf);
			Index<String> css;
			auto start = std::chrono::steady_clock::now();
			String body = EncodeHtml(text, css, {}, {}, folder, "page.html");
			double s = Since(start);
			return SaveFile(html, Page(body, css)) ? s : -1.0;
		},
		         encode);
		RunChild([&] {
			RichText text = ParseQTF(qtf);
			auto start = std::chrono::steady_clock::now();
			PdfDraw w(5100, 6600);
			int pages = Print(w, text, Rect(0, 0, 3968, 6074));
			String file = w.Finish();
			double s = Since(start);
			std::printf("printed %d pages, %zu bytes of PDF\n", pages, file.size());
			std::fflush(stdout);
			return SaveFile(pdf, file) ? s : -1.0;
		},
		         print);
		RunChild([&] {
			String profile = folder + "/profile";
			auto start = std::chrono::steady_clock::now();
			String cmd = "chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run "
			             "--disable-background-networking --disable-component-update --disable-sync "
			             "--user-data-dir='" +
			             profile + "' --no-pdf-header-footer --print-to-pdf='" + chromePdf +
			             "' 'file://" + html + "' >/dev/null 2>&1";
			int rc = std::system(cmd.c_str());
			double s = Since(start);
			std::system(("rm -rf '" + profile + "'").c_str());
			return rc == 0 && FileExists(chromePdf) ? s : -1.0;
		},
		         chromium);
	}
	// A reference document of the size of a large real one, against reading its bytes
	// from the page cache.
	const String reference = GenerateReference(4600000);
	const String referenceFile = folder + "/reference.qtf";
	const int referenceRepeats = std::max(1, int(100e6 / double(reference.size())));
	Measure referenceParse, plainRead;
	if(!SaveFile(referenceFile, reference))
		referenceParse.ok = plainRead.ok = false;
	for(int r = 0; r < rounds && plainRead.ok; r++) {
		RunChild([&] {
			double start = CpuSeconds();
			size_t blocks = 0;
			for(int i = 0; i < referenceRepeats; i++)
				blocks += ParseQTF(reference).GetPartCount();
			return blocks ? CpuSeconds() - start : -1.0;
		},
		         referenceParse);
		RunChild([&] {
			double start = CpuSeconds();
			size_t read = 0;
			for(int i = 0; i < referenceRepeats; i++)
				read += LoadFile(referenceFile).size();
			return read == reference.size() * referenceRepeats ? CpuSeconds() - start : -1.0;
		},
		         plainRead);
	}
	auto rate = [](const Measure& m, size_t size, int times, const char* goal) {
		char text[128];
		std::snprintf(text, sizeof(text), "  %.1f MB/s%s", m.ok ? double(size) * times / 1e6 / m.seconds : 0.0, goal);
		return String(text);
	};
	Report(("ParseQTF x" + std::to_string(repeats)).c_str(), parse, rate(parse, qtf.size(), repeats, " (goal 50)").c_str());
	std::printf("reference document: %zu bytes of QTF\n", reference.size());
	const String times = " x" + std::to_string(referenceRepeats);
	Report(("ParseQTF reference" + times).c_str(), referenceParse,
	       rate(referenceParse, reference.size(), referenceRepeats, " (goal 100; processor time)").c_str());
	Report(("plain read" + times).c_str(), plainRead,
	       rate(plainRead, reference.size(), referenceRepeats, " (LoadFile of the same bytes; processor time)").c_str());
	for(const char* piece : {"[a", "[!a", "[Ia", "["})
		ReportCodeListGrowth(piece);
	Report("EncodeHtml", encode);
	Report("Print into PdfDraw", print);
	Report("Chromium print-to-pdf", chromium, "  (its largest process)");
	if(print.ok && chromium.ok)
		std::printf("Print / Chromium: %.3f (goal below 1)\n", print.seconds / chromium.seconds);
	PrintNarrowLines();
	std::system(("rm -rf '" + folder + "'").c_str());
	return parse.ok && encode.ok && print.ok ? 0 : 1;
}
