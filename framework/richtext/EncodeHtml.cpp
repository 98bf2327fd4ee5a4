#include <framework/richtext/EncodeHtml.h>

namespace fw {

String EncodeHtml(const RichText& text, Index<String>&, const VectorMap<String, String>&,
                  const VectorMap<String, String>&, const String&, const String&, Zoom,
                  const VectorMap<String, String>&, int)
{
	return text.GetPlainText();
}

String AsCss(const Index<String>&)
{
	return String();
}

} // namespace fw
