/*
 * Checks that a run's clusters pair every byte of its text with its glyphs, leaving none over.
 */
#include <framework/draw/GlyphRun.h>

namespace fw {

bool GlyphRun::HasTextMap() const
{
	size_t bytes = 0, count = 0;
	for(const Cluster& c : clusters) {
		if(c.bytes <= 0 || c.glyphs <= 0)
			return false;
		bytes += size_t(c.bytes);
		count += size_t(c.glyphs);
	}
	// An empty cluster list fails, even when the text and glyphs are empty too.
	return !clusters.empty() && bytes == text.size() && count == glyphs.size();
}

} // namespace fw
