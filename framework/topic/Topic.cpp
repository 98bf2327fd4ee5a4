#include <framework/topic/Topic.h>
#include <framework/topic/TopicLink.h>

#include <framework/core/FileIo.h>
#include <framework/core/Utf.h>

#include <map>

namespace fw {

namespace {

bool IsBlank(unsigned char c) { return c >= 1 && c <= 32; }
bool IsOctal(int c) { return c >= '0' && c <= '7'; }

int HexValue(int c)
{
	if(c >= '0' && c <= '9')
		return c - '0';
	if(c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if(c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

// Length of the well-formed UTF-8 character at s[i], or 0. ASCII, most of a topic,
// is told here without a call.
size_t Utf8CharLength(const String& s, size_t i)
{
	if(static_cast<unsigned char>(s[i]) < 0x80)
		return 1;
	char32_t c;
	return size_t(Utf8CharAt(s.data() + i, s.size() - i, c));
}

bool IsUtf8(const String& s)
{
	for(size_t i = 0; i < s.size();) {
		size_t n = Utf8CharLength(s, i);
		if(!n)
			return false;
		i += n;
	}
	return true;
}

// QTF text is UTF-8 except inside object payloads: "@@name:cx&cy" is followed by
// payload bytes (128-255, with control bytes for line breaks) up to the first byte
// from 32 to 127.
bool IsQtfUtf8(const String& s)
{
	size_t i = 0;
	auto skipDigits = [&] { while(i < s.size() && s[i] >= '0' && s[i] <= '9') i++; };
	while(i < s.size()) {
		const unsigned char c = s[i];
		if(c == '`' && i + 1 < s.size() && (unsigned char)s[i + 1] < 0x80) {
			i += 2; // an escaped ASCII byte; an escaped lead byte is checked as text
			continue;
		}
		if(c == '@' && i + 1 < s.size() && s[i + 1] == '@') {
			i += 2;
			while(i < s.size() && s[i] != ':' && (unsigned char)s[i] >= 33 && (unsigned char)s[i] < 0x80)
				i++;
			if(i < s.size() && s[i] == ':') {
				i++;
				skipDigits();
				if(i < s.size() && s[i] == '&') {
					i++;
					skipDigits();
				}
				while(i < s.size() && ((unsigned char)s[i] >= 0x80 || ((unsigned char)s[i] >= 2 && s[i] < 32)))
					i++;
			}
			continue;
		}
		size_t n = Utf8CharLength(s, i);
		if(!n)
			return false;
		i += n;
	}
	return true;
}

// Reads one C string literal at s[i] (which must be '"'), appending its value to
// `out`; moves i past it. False when the literal is malformed or not closed.
bool ReadCString(const String& s, size_t& i, String& out)
{
	if(i >= s.size() || s[i] != '"')
		return false;
	i++;
	while(i < s.size()) {
		char c = s[i++];
		if(c == '"')
			return true;
		if(c == '\n' || c == '\r')
			return false; // a literal ends on its own line
		if(c != '\\') {
			out += c;
			continue;
		}
		if(i >= s.size())
			return false;
		c = s[i++];
		switch(c) {
		case 'n': out += '\n'; break;
		case 't': out += '\t'; break;
		case 'r': out += '\r'; break;
		case 'a': out += '\a'; break;
		case 'b': out += '\b'; break;
		case 'f': out += '\f'; break;
		case 'v': out += '\v'; break;
		case 'x': {
			int value = 0, digits = 0;
			for(int h; i < s.size() && (h = HexValue(s[i])) >= 0; i++, digits++)
				value = (value * 16 + h) & 0xFF;
			if(!digits)
				return false;
			out += char(value);
			break;
		}
		default:
			if(IsOctal(c)) {
				int value = c - '0';
				for(int k = 0; k < 2 && i < s.size() && IsOctal(s[i]); k++)
					value = value * 8 + (s[i++] - '0');
				out += char(value & 0xFF);
			}
			else
				out += c; // \" \\ \' \? and any other escaped character stand for themselves
		}
	}
	return false;
}

void SkipBlanks(const String& s, size_t& i)
{
	while(i < s.size() && IsBlank(s[i]))
		i++;
}

std::map<String, Topic>& TopicTable()
{
	static std::map<String, Topic> table;
	return table;
}

TopicLink WithoutLabel(const char* link)
{
	TopicLink parts = ParseTopicLink(link);
	parts.label.clear();
	return parts;
}

} // namespace

Topic ReadTopic(const String& content)
{
	if((long long)content.size() > kMaxTopicFileSize)
		return Topic();
	size_t i = 0;
	if(content.compare(0, 3, "\xEF\xBB\xBF") == 0)
		i = 3; // a byte-order mark some editors write
	SkipBlanks(content, i);
	static const char keyword[] = "topic";
	if(content.compare(i, sizeof keyword - 1, keyword) != 0)
		return Topic();
	i += sizeof keyword - 1;
	SkipBlanks(content, i);
	Topic topic;
	if(!ReadCString(content, i, topic.title))
		return Topic();
	for(;;) { // adjacent literals are one string, as in C
		SkipBlanks(content, i);
		if(i >= content.size() || content[i] != '"')
			break;
		if(!ReadCString(content, i, topic.title))
			return Topic();
	}
	if(i >= content.size() || content[i] != ';')
		return Topic();
	topic.text = content.substr(i + 1);
	if(!IsUtf8(topic.title) || !IsQtfUtf8(topic.text))
		return Topic();
	return topic;
}

Topic ReadTopicFile(const String& path)
{
	// Only regular files, and never more than the limit: a link to a device or a file
	// that grows while it is read must not fill the memory.
	String content;
	return LoadFile(path, content, kMaxTopicFileSize) ? ReadTopic(content) : Topic();
}

void RegisterTopic(const String& link, const String& title, const String& qtf)
{
	Topic& topic = TopicTable()[TopicLinkString(WithoutLabel(link.c_str()))];
	topic.title = title;
	topic.text = qtf;
}

Topic GetTopic(const char* link)
{
	const TopicLink parts = ParseTopicLink(link);
	const String key = TopicLinkString(WithoutLabel(link));
	const auto& table = TopicTable();
	auto it = table.find(key);
	if(it == table.end())
		return Topic();
	Topic topic = it->second;
	topic.link = key;
	topic.label = parts.label;
	return topic;
}

} // namespace fw
