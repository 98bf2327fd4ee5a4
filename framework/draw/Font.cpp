/*
 * Resolves fonts to metrics. Font::Info turns a face number, height and style into a cached
 * FontInfo::Face. The face name comes from a process-wide face list, and each name-and-style pair
 * is resolved only once. Resolving means a fontconfig match, then a FreeType face read into
 * metrics in font units, then a cairo face. These metrics are then scaled to the height with
 * rounding. A failure becomes an error string with zero metrics. Glyph indices and advances are
 * cached per character in the resolved face under its own mutex.
 */
#include <framework/draw/Font.h>
#include <framework/draw/FontFace.h>

#include <framework/core/Saturating.h>
#include <framework/core/Text.h>
#include <framework/core/Utf.h>

#include <fontconfig/fontconfig.h>
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <cairo-ft.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace fw {

namespace {

// Guards the face list, which FindFaceNameIndex can grow from any thread.
std::mutex faceListMutex;

std::vector<String>& FaceList()
{
	// The first four entries are fixed, so their indices match STDFONT through MONOSPACE.
	static std::vector<String> faces = {"sans-serif", "Times New Roman", "Arial", "Courier New"};
	return faces;
}

bool IsGenericFamily(const String& name)
{
	// Generic names are accepted whatever family fontconfig picks for them.
	for(const char* g : {"sans-serif", "serif", "monospace", "sans", "mono"})
		if(EqualsAsciiNoCase(name, g))
			return true;
	return false;
}

// fontconfig always answers with some font. A face counts as found when the chosen
// family is the one asked for, or one that fontconfig's rules bind to that name
// firmly (the metric aliases: "Times New Roman" is "Liberation Serif"), not one of
// the weak fallbacks that any unknown name gets.
bool IsAcceptableFamily(FcPattern* substituted, const String& asked, const String& chosen)
{
	if(IsGenericFamily(asked) || EqualsAsciiNoCase(asked, chosen))
		return true;
	FcValue v;
	FcValueBinding binding;
	// Walks every family value in the substituted request; only those bound more strongly than
	// weak count as a match for the chosen family.
	for(int i = 0; FcPatternGetWithBinding(substituted, FC_FAMILY, i, &v, &binding) == FcResultMatch; i++)
		if(v.type == FcTypeString && binding != FcValueBindingWeak && EqualsAsciiNoCase(reinterpret_cast<const char*>(v.u.s), chosen))
			return true;
	return false;
}

FT_Library FreeType()
{
	// Created once, on first use, by static initialisation; it is never freed.
	static FT_Library library = [] {
		FT_Library l = nullptr;
		FT_Init_FreeType(&l);
		return l;
	}();
	return library;
}

// What fontconfig chose for a face name and style.
struct FaceMatch {
	// FaceMatch owns both patterns. Copying is deleted so that no pattern is destroyed twice.
	FcPattern* request = nullptr; // the name and style after fontconfig's substitutions
	FcPattern* match = nullptr;
	String family, file; // empty when fontconfig knows no fonts
	int index = 0;

	FaceMatch() = default;
	FaceMatch(const FaceMatch&) = delete;
	~FaceMatch()
	{
		if(match)
			FcPatternDestroy(match);
		if(request)
			FcPatternDestroy(request);
	}
};

void MatchFace(const String& name, bool bold, bool italic, FaceMatch& m)
{
	m.request = FcPatternCreate();
	FcPatternAddString(m.request, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
	FcPatternAddInteger(m.request, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
	FcPatternAddInteger(m.request, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
	FcPatternAddBool(m.request, FC_SCALABLE, FcTrue);
	// The config and default substitutions must run before FcFontMatch. The substituted request is
	// kept for the binding check in IsAcceptableFamily.
	FcConfigSubstitute(nullptr, m.request, FcMatchPattern);
	FcDefaultSubstitute(m.request);
	FcResult result = FcResultNoMatch;
	m.match = FcFontMatch(nullptr, m.request, &result);
	FcChar8* family = nullptr;
	FcChar8* file = nullptr;
	// Family and file are set only when both are present; otherwise family stays empty, which
	// MatchError reports as fontconfig knowing no fonts.
	if(m.match && FcPatternGetString(m.match, FC_FAMILY, 0, &family) == FcResultMatch &&
	   FcPatternGetString(m.match, FC_FILE, 0, &file) == FcResultMatch) {
		FcPatternGetInteger(m.match, FC_INDEX, 0, &m.index);
		m.family = reinterpret_cast<const char*>(family);
		m.file = reinterpret_cast<const char*>(file);
	}
}

// Why the match is no face for the name; "" when it is. `standard`: one of the faces
// the layer promises (Times New Roman, Arial, Courier New).
String MatchError(const FaceMatch& m, const String& name, bool standard)
{
	if(m.family.empty())
		return "no font face for \"" + name + "\": fontconfig knows no fonts";
	if(IsAcceptableFamily(m.request, name, m.family))
		return "";
	String error = "no font face for \"" + name + "\" (fontconfig offers only \"" + m.family + "\")";
	if(standard)
		error += "; this face comes from the package fonts-liberation";
	return error;
}

// The metrics of the face's FreeType handle, in font units.
void ReadMetrics(detail::ResolvedFace& face)
{
	FT_Face ft = face.ft;
	face.unitsPerEm = ft->units_per_EM;
	const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
	const TT_HoriHeader* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA));
	// GDI's cell is the OS/2 "Windows" ascent and descent; its external leading is
	// what the Macintosh line spacing adds beyond that cell.
	if(os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
		face.ascent = os2->usWinAscent;
		face.descent = os2->usWinDescent;
	}
	else {
		face.ascent = ft->ascender;
		face.descent = -ft->descender;
	}
	if(hhea)
		face.external = std::max(0, hhea->Ascender - hhea->Descender + hhea->Line_Gap - (face.ascent + face.descent));
	// FreeType gives the underline position as negative below the baseline; negating it makes
	// below positive.
	face.underlinePosition = -ft->underline_position;
	face.underlineThickness = ft->underline_thickness;
	if(os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
		face.strikeoutPosition = os2->yStrikeoutPosition;
		face.strikeoutThickness = os2->yStrikeoutSize;
	}
	else {
		// The fallback puts the strike-out a quarter of the ascent above the baseline, as thick as
		// the underline.
		face.strikeoutPosition = face.ascent / 4;
		face.strikeoutThickness = face.underlineThickness;
	}
}

std::shared_ptr<detail::ResolvedFace> Resolve(const String& name, bool bold, bool italic, bool standard)
{
	auto face = std::make_shared<detail::ResolvedFace>();
	FaceMatch m;
	MatchFace(name, bold, italic, m);
	face->family = m.family;
	face->file = m.file;
	face->error = MatchError(m, name, standard);
	// The file is opened only when the match is acceptable. A face with zero units per em is
	// rejected, because Scale divides by it.
	if(face->error.empty() && (FT_New_Face(FreeType(), face->file.c_str(), m.index, &face->ft) != 0 || !face->ft->units_per_EM))
		face->error = "font file \"" + face->file + "\" for \"" + name + "\" cannot be read";
	// On any error the FreeType handle is closed and no cairo face is made; the face then carries
	// only the family, file and error.
	if(!face->error.empty()) {
		if(face->ft)
			FT_Done_Face(face->ft);
		face->ft = nullptr;
		return face;
	}
	ReadMetrics(*face);
	face->cairo = cairo_ft_font_face_create_for_pattern(m.match);
	return face;
}

// Metrics of huge fonts (a height near INT_MAX) pass int's range: they saturate.
int Scale(int units, int height, int unitsPerEm)
{
	// Rounds half away from zero in int64 before clamping. With 1854 units, height 16 and 2048 per
	// em: (29664 + 1024) / 2048 = 14. With -434 units: -((6944 + 1024) / 2048) = -3.
	int64 v = int64(units) * height;
	return ClampToInt(v >= 0 ? (v + unitsPerEm / 2) / unitsPerEm : -((-v + unitsPerEm / 2) / unitsPerEm));
}

} // namespace

namespace detail {

ResolvedFace::~ResolvedFace()
{
	if(cairo)
		cairo_font_face_destroy(cairo);
	if(ft)
		FT_Done_Face(ft);
}

ResolvedFace::Glyph ResolvedFace::GetGlyph(int ch) const
{
	// The cache lookup and the FreeType calls on ft run under the same lock.
	std::lock_guard<std::mutex> lock(mutex);
	auto q = glyphs.find(ch);
	if(q != glyphs.end())
		return q->second;
	Glyph g;
	// A missing face, a character of 0 or below, or an unmapped character gives index 0 and
	// advance 0. That result is cached too, so it is not looked up again. The advance stays in
	// font units; GetWidth scales it.
	if(ft && ch > 0) {
		g.index = FT_Get_Char_Index(ft, FT_ULong(ch));
		FT_Fixed advance = 0;
		if(g.index && FT_Get_Advance(ft, g.index, FT_LOAD_NO_SCALE, &advance) == 0)
			g.advance = int(advance);
	}
	glyphs.emplace(ch, g);
	return g;
}

std::vector<int> CodeUnitsAsPoints(const WString& text)
{
	// The output has one entry per UTF-16 unit, with a pair's second slot left at 0. GetWidth(0)
	// is 0, so a pair counts once. "A" followed by D83D DE00 gives {0x41, 0x1F600, 0}. A lone
	// surrogate becomes U+FFFD.
	std::vector<int> points(text.size(), 0);
	for(size_t i = 0; i < text.size(); i++) {
		int c = text[i];
		if(c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
			points[i] = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
			i++;
		}
		else
			points[i] = c >= 0xD800 && c < 0xE000 ? 0xFFFD : c;
	}
	return points;
}

void ResolvedFace::ReportMissing() const
{
	std::lock_guard<std::mutex> lock(mutex);
	// The error is printed at most once per resolved face.
	if(!reported)
		std::fprintf(stderr, "fw::draw: %s\n", error.c_str());
	reported = true;
}

} // namespace detail

int Font::GetFaceCount()
{
	std::lock_guard<std::mutex> lock(faceListMutex);
	return int(FaceList().size());
}

String Font::GetFaceName(int face)
{
	std::lock_guard<std::mutex> lock(faceListMutex);
	const auto& list = FaceList();
	return face >= 0 && face < int(list.size()) ? list[size_t(face)] : String();
}

int Font::FindFaceNameIndex(const String& name)
{
	std::lock_guard<std::mutex> lock(faceListMutex);
	auto& list = FaceList();
	for(size_t i = 0; i < list.size(); i++)
		if(EqualsAsciiNoCase(list[i], name))
			return int(i);
	// A new name is appended and nothing is ever removed, so face numbers stay valid.
	list.push_back(name);
	return int(list.size() - 1);
}

FontInfo Font::Info() const
{
	// These caches live for the whole process. Resolved faces are keyed by name and style, so the
	// same style at different heights shares one FreeType face.
	static std::mutex mutex;
	static std::map<std::tuple<String, bool, bool>, std::shared_ptr<const detail::ResolvedFace>> resolved;
	static std::map<std::tuple<int, int, bool, bool>, std::shared_ptr<const FontInfo::Face>> infos;

	// The name is read before this mutex is taken; GetFaceName takes faceListMutex, so the two
	// locks are never held together.
	String name = GetFaceName(face);
	std::lock_guard<std::mutex> lock(mutex);
	auto key = std::make_tuple(face, height, bold, italic);
	auto q = infos.find(key);
	FontInfo fi;
	if(q != infos.end()) {
		fi.face = q->second;
		return fi;
	}
	std::shared_ptr<const detail::ResolvedFace> r;
	// A number that names no face gets an error-only face. It is not stored in resolved.
	if(name.empty()) {
		auto missing = std::make_shared<detail::ResolvedFace>();
		missing->error = "no font face number " + std::to_string(face);
		r = missing;
	}
	else {
		auto& cached = resolved[std::make_tuple(name, bold, italic)];
		if(!cached)
			cached = Resolve(name, bold, italic, face >= Font::SERIF && face <= Font::MONOSPACE);
		r = cached;
	}
	auto f = std::make_shared<FontInfo::Face>();
	f->height = height;
	f->resolved = r;
	// For a face not found, or a height of 0 or less, every metric stays 0. Otherwise each
	// thickness is at least 1.
	if(r->IsFound() && height > 0) {
		int upem = r->unitsPerEm;
		f->ascent = Scale(r->ascent, height, upem);
		f->descent = Scale(r->descent, height, upem);
		f->external = Scale(r->external, height, upem);
		f->underlinePosition = Scale(r->underlinePosition, height, upem);
		f->underlineThickness = std::max(1, Scale(r->underlineThickness, height, upem));
		f->strikeoutPosition = Scale(r->strikeoutPosition, height, upem);
		f->strikeoutThickness = std::max(1, Scale(r->strikeoutThickness, height, upem));
	}
	// Failed lookups are cached as well, so a missing face is resolved only once per key.
	infos.emplace(key, f);
	fi.face = f;
	return fi;
}

bool FontInfo::IsFound() const
{
	return face && face->resolved->IsFound();
}

const String& FontInfo::GetError() const
{
	static const String none;
	return face ? face->resolved->error : none;
}

const String& FontInfo::GetFamily() const
{
	static const String none;
	return IsFound() ? face->resolved->family : none;
}

const String& FontInfo::GetFileName() const
{
	static const String none;
	return IsFound() ? face->resolved->file : none;
}

int FontInfo::GetAscent() const { return face ? face->ascent : 0; }
int FontInfo::GetDescent() const { return face ? face->descent : 0; }
int FontInfo::GetExternal() const { return face ? face->external : 0; }
// The sum is taken in int64 and clamped, so huge metrics saturate rather than wrap.
int FontInfo::GetHeight() const { return ClampToInt(int64(GetAscent()) + GetDescent()); }
int FontInfo::GetLineHeight() const { return ClampToInt(int64(GetHeight()) + GetExternal()); }
int FontInfo::GetUnderlinePosition() const { return face ? face->underlinePosition : 0; }
int FontInfo::GetUnderlineThickness() const { return face ? face->underlineThickness : 0; }

int FontInfo::GetWidth(int ch) const
{
	// Each character is rounded by itself, so a text's width is the sum of rounded advances, not
	// the rounded scaled sum.
	if(!IsFound() || face->height <= 0)
		return 0;
	return Scale(face->resolved->GetGlyph(ch).advance, face->height, face->resolved->unitsPerEm);
}

bool FontInfo::HasChar(int ch) const
{
	return IsFound() && face->resolved->GetGlyph(ch).index != 0;
}

Size GetTextSize(const WString& text, Font font)
{
	FontInfo fi = font.Info();
	return Size(fi.GetTextWidth(text), fi.GetHeight());
}

Size GetTextSize(const String& text, Font font)
{
	return GetTextSize(ToUtf16(text), font);
}

int FontInfo::GetTextWidth(const WString& text) const
{
	int64 w = 0;
	// Surrogate pairs arrive here as one code point plus a 0 that adds nothing.
	for(int ch : detail::CodeUnitsAsPoints(text))
		w += GetWidth(ch);
	return ClampToInt(w);
}

} // namespace fw
