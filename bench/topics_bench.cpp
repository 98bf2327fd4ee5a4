// Topic export on a generated documentation tree: gathering, HTML export and PDF
// export at 500, 1,000 and 2,000 topics in 20 packages with cross links and labels,
// with the time and peak memory of each step; then the PDF export against headless
// Chromium printing the exported index page and the pages it links to.
#include <Talvex/topics/TopicGatherer.h>

#include <framework/core/FileSystem.h>
#include <framework/core/FindFile.h>
#include <framework/richtext/DeQtf.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace talvex;
using fw::String;

namespace {

const int kPackages = 20;

double Seconds(const std::function<void()>& run)
{
	auto start = std::chrono::steady_clock::now();
	run();
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Peak resident memory since the last reset, in MiB (VmHWM; writing 5 to clear_refs
// resets it).
void ResetPeak()
{
	if(FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
		std::fputs("5", f);
		std::fclose(f);
	}
}
double PeakMiB()
{
	double kib = 0;
	if(FILE* f = std::fopen("/proc/self/status", "r")) {
		char line[256];
		while(std::fgets(line, sizeof line, f))
			if(std::sscanf(line, "VmHWM: %lf", &kib) == 1)
				break;
		std::fclose(f);
	}
	return kib / 1024;
}

String Esc(const String& s) { return fw::DeQtf(s); }
String TopicName(int i) { return "T" + std::to_string(i); }
String Package(int p) { return "Pkg" + std::to_string(p); }
String LinkOf(int p, const String& topic) { return "topic://" + Package(p) + "/src/" + topic; }

// The root topic links to one overview per package; each overview links to the
// package's topics; each topic links to the next one, to a topic of another package and
// to a label (a class) defined in a third.
String MakeTree(const String& root, int topics)
{
	const int perPackage = topics / kPackages;
	auto write = [&](int p, const String& name, const String& title, const String& body) {
		const String path = root + "/" + Package(p) + "/src.tpp/" + name + ".tpp";
		fw::RealizePath(path);
		// Plain writes: SaveFile syncs each file to the disk, which only slows the setup.
		std::ofstream(path, std::ios::binary | std::ios::trunc)
			<< "topic \"" + title + "\";\n[ $$0,0#00000000000000000000000000000000:Default]\n[{_}%EN-US \n" + body;
	};
	String rootBody = "[s0;= [*4 Generated reference]&]\n";
	for(int p = 0; p < kPackages; p++)
		rootBody += "[s0; [^" + Esc(LinkOf(p, "Overview")) + "^ Package " + std::to_string(p) + "]&]\n";
	write(0, "Index", "Index", rootBody);
	for(int p = 0; p < kPackages; p++) {
		String overview = "[s0; [*3 Package " + std::to_string(p) + "]&]\n";
		for(int i = 0; i < perPackage; i++)
			overview += "[s0; [^" + Esc(LinkOf(p, TopicName(i))) + "^ Topic " + std::to_string(i) + "]&]\n";
		write(p, "Overview", "Package " + std::to_string(p), overview);
		for(int i = 0; i < perPackage; i++) {
			const int other = (p + 7) % kPackages, third = (p + 3) % kPackages, j = (i * 31 + 5) % perPackage;
			String body = "[s0;:" + Esc(":Pkg" + std::to_string(p) + "::C" + std::to_string(i) + "::class") +
			              ": [*3 class C" + std::to_string(i) + "]&]\n";
			for(int k = 0; k < 6; k++)
				body += "[s0; Paragraph " + std::to_string(k) + " of topic " + std::to_string(i) +
				        " in package " + std::to_string(p) +
				        ": some ordinary reference text that describes what the class does, its members "
				        "and the way its results are meant to be used by a caller.&]\n";
			body += "[s0; See [^" + Esc(LinkOf(p, TopicName((i + 1) % perPackage))) + "^ the next topic], [^" +
			        Esc(LinkOf(other, TopicName(j))) + "^ a topic elsewhere] and [^" +
			        Esc(":Pkg" + std::to_string(third) + "::C" + std::to_string(j)) + "^ a class].&]\n";
			body += "[ {{5000:5000 [s0; Member]:: [s0; Meaning]:: [s0; x]:: [s0; the first value]}}&]\n";
			write(p, TopicName(i), "C" + std::to_string(i), body);
		}
	}
	return root + "/Pkg0/src.tpp/Index.tpp";
}

int Run(const std::vector<String>& argv)
{
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
	std::vector<char*> args;
	for(const String& a : argv)
		args.push_back(const_cast<char*>(a.c_str()));
	args.push_back(nullptr);
	pid_t pid;
	int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	if(rc != 0)
		return -1;
	int status = 0;
	while(waitpid(pid, &status, 0) < 0) {
	}
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Figures {
	double gather, html, pdf, gatherMiB, htmlMiB, pdfMiB;
	long pdfBytes;
};

Figures Measure(const String& work, int topics)
{
	const String root = work + "/tree" + std::to_string(topics);
	const String rootTopic = MakeTree(root, topics);
	Figures f{};
	TopicGatherer g;
	g.rootFolders = {root};
	g.docTitle = "Generated reference";
	ResetPeak();
	f.gather = Seconds([&] { g.LoadTopics(rootTopic); });
	f.gatherMiB = PeakMiB();
	ResetPeak();
	f.html = Seconds([&] { g.ExportHtml((work + "/html" + std::to_string(topics)).c_str()); });
	f.htmlMiB = PeakMiB();
	const String pdf = work + "/out" + std::to_string(topics) + ".pdf";
	ResetPeak();
	f.pdf = Seconds([&] { g.ExportPdf(pdf.c_str()); });
	f.pdfMiB = PeakMiB();
	f.pdfBytes = long(fw::GetFileLength(pdf));
	std::printf("%6d topics (%d gathered): gather %.3f s (%.0f MiB)  html %.3f s (%.0f MiB)  pdf %.3f s (%.0f MiB, %.1f MB)\n",
	            topics, g.topics.GetCount(), f.gather, f.gatherMiB, f.html, f.htmlMiB, f.pdf, f.pdfMiB,
	            f.pdfBytes / 1e6);
	return f;
}

} // namespace

int main()
{
	char templ[] = "/tmp/topics-bench-XXXXXX";
	if(!mkdtemp(templ))
		return 1;
	const String work = templ;

	Figures small = Measure(work, 500);
	Measure(work, 1000);
	Figures large = Measure(work, 2000);
	std::printf("growth 500 -> 2000 topics (4x): gather %.2fx  html %.2fx  pdf %.2fx\n", large.gather / small.gather,
	            large.html / small.html, large.pdf / small.pdf);

	// The reference: Chromium printing the exported index page and the pages it links
	// to (the 20 package overviews), one process per page as a user would run it,
	// against this library printing the same topics into one PDF file.
	const String html = work + "/html2000";
	std::vector<String> pages = {"index.html"};
	for(int p = 0; p < kPackages; p++)
		pages.push_back("src$" + Package(p) + "$Overview.html");
	const String chromium = "/usr/bin/chromium";
	if(access(chromium.c_str(), X_OK) != 0) {
		std::printf("chromium not found: no reference figure\n");
	}
	else {
		int failures = 0;
		const double reference = Seconds([&] {
			for(size_t i = 0; i < pages.size(); i++)
				failures += Run({chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
				                 "--no-first-run", "--disable-background-networking", "--disable-component-update",
				                 "--disable-sync", "--user-data-dir=" + work + "/profile",
				                 "--print-to-pdf=" + work + "/chromium" + std::to_string(i) + ".pdf",
				                 "--no-pdf-header-footer", "file://" + html + "/" + pages[i]}) != 0;
		});
		TopicGatherer same;
		same.rootFolders = {work + "/tree2000"};
		same.currentFolder = same.rootFolders[0];
		auto add = [&](const String& link) {
			same.AddTopic(link) = fw::ReadTopicFile(same.TopicFilePath(link.c_str()));
		};
		add(LinkOf(0, "Index"));
		for(int p = 0; p < kPackages; p++)
			add(LinkOf(p, "Overview"));
		const double ours = Seconds([&] { same.ExportPdf((work + "/same.pdf").c_str()); });
		std::printf("index page and its %d linked pages to PDF: chromium %.3f s (%d failed), ExportPdf %.3f s; "
		            "ratio %.1fx faster\n",
		            kPackages, reference, failures, ours, reference / ours);
		std::printf("whole 2000-topic PDF export %.3f s; chromium at its per-page rate for the same 2000 pages "
		            "would take %.1f s (%.1fx)\n",
		            large.pdf, reference / pages.size() * 2000, reference / pages.size() * 2000 / large.pdf);
	}
	fw::DeleteFolderDeep(work);
	return 0;
}
