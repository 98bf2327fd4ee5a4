/*
 * Implements rich text objects and a process-wide registry that lets QTF text refer to live
 * objects. A QtfRichObject registers a Live record under a fresh number, ToString writes that
 * number as a payload, and FindLiveQtfObject decodes a payload and looks the number up. The
 * registry holds raw pointers; each Live removes itself in its destructor, which runs when the
 * last QtfRichObject copy sharing it is gone. All registry access happens under one mutex.
 */
#include <framework/richtext/RichObject.h>

#include <mutex>
#include <unordered_map>

namespace fw {

RichObject::RichObject(const String& type, Size size, std::shared_ptr<const RichObjectPainter> painter,
                       Size pixelSize, const String& data)
	: shown(type.empty() ? SharedValue<Thing>() : SharedValue<Thing>::Make(Thing{type, pixelSize, data, std::move(painter)})),
	  size(size)
{
}

void RichObject::Paint(Draw& w, const Rect& r) const
{
	// An object without a painter draws nothing.
	if(const auto& painter = Shown().painter)
		painter->Paint(w, r);
}

// Live objects are registered under a number; the QTF payload spells the number in
// bytes 128-143 (one per hexadecimal digit) after the marker byte 0xFF, so that it
// reads as a payload and names nothing once the object is gone.
struct QtfRichObject::Live {
	RichObject object;
	uint64 id = 0;
	~Live();
};

namespace {

std::mutex registryLock;
std::unordered_map<uint64, QtfRichObject::Live*>& Registry()
{
	static std::unordered_map<uint64, QtfRichObject::Live*> registry;
	return registry;
}
uint64 nextId = 1;

const char kMarker = char(0xFF);

String Payload(uint64 id)
{
	String out(1, kMarker);
	// Writes sixteen nibbles, most significant first: id 26 gives fourteen 0x80 bytes, then 0x81
	// and 0x8A.
	for(int shift = 60; shift >= 0; shift -= 4)
		out += char(0x80 | ((id >> shift) & 15));
	return out;
}

} // namespace

QtfRichObject::Live::~Live()
{
	std::lock_guard<std::mutex> lock(registryLock);
	Registry().erase(id);
}

QtfRichObject::QtfRichObject(const RichObject& object)
	: live(std::make_shared<Live>())
{
	live->object = object;
	std::lock_guard<std::mutex> lock(registryLock);
	// Ids are taken under the lock, so two threads never get the same number.
	live->id = nextId++;
	Registry()[live->id] = live.get();
}

QtfRichObject::~QtfRichObject() = default;

const RichObject& QtfRichObject::GetObject() const
{
	static const RichObject none;
	// A default-constructed holder has no record and returns a shared null object.
	return live ? live->object : none;
}

String QtfRichObject::ToString() const
{
	if(!live || live->object.IsNull())
		return String();
	const RichObject& o = live->object;
	return "@@" + o.GetTypeName() + ":" + std::to_string(o.GetSize().cx) + "&" + std::to_string(o.GetSize().cy) +
	       Payload(live->id);
}

namespace detail {

RichObject FindLiveQtfObject(const String& payload)
{
	// 17 is the marker byte plus sixteen nibble bytes.
	if(payload.size() != 17 || payload[0] != kMarker)
		return RichObject();
	uint64 id = 0;
	for(size_t i = 1; i < payload.size(); i++) {
		unsigned char c = payload[i];
		if(c < 0x80 || c > 0x8F)
			return RichObject();
		id = id << 4 | (c & 15);
	}
	std::lock_guard<std::mutex> lock(registryLock);
	auto it = Registry().find(id);
	// The object is copied while the lock is held, so the record cannot be erased mid-copy.
	return it == Registry().end() ? RichObject() : it->second->object;
}

} // namespace detail

} // namespace fw
