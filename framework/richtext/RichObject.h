#pragma once
// Objects that stand in rich text like a character: a type name, a size in dots and
// what they show. QTF writes them as "@@type:cx&cy" followed by a payload of bytes
// 128 to 255.
#include <framework/core/Geometry.h>
#include <framework/core/String.h>
#include <framework/richtext/SharedValue.h>

#include <memory>

namespace fw {

class Draw;
class Drawing;

// What an object shows, painted into a rectangle of any drawing target.
class RichObjectPainter {
public:
	virtual ~RichObjectPainter() = default;
	virtual void Paint(Draw& w, const Rect& r) const = 0;
};

class RichObject {
public:
	RichObject() = default; // the null object
	// An object of `size` dots; `painter` shows it (none: an empty box of that size);
	// `pixelSize` is its natural size (the size its picture was made at).
	RichObject(const String& type, Size size, std::shared_ptr<const RichObjectPainter> painter = {},
	           Size pixelSize = Size(), const String& data = String());

	bool IsNull() const { return !shown; }
	const String& GetTypeName() const { return Shown().type; }
	Size GetSize() const { return size; }
	void SetSize(Size sz) { size = sz; }
	Size GetPixelSize() const { return Shown().pixelSize; }
	// The payload as it was read from QTF ("" for objects made in the program).
	const String& GetData() const { return Shown().data; }
	// False when nothing is known to paint it: it then shows as an empty box.
	bool CanPaint() const { return Shown().painter != nullptr; }
	// Draws the object scaled into `r`; draws nothing when CanPaint is false.
	void Paint(Draw& w, const Rect& r) const;

	// Same type, size and payload, and the same thing shown.
	friend bool operator==(const RichObject& a, const RichObject& b)
	{
		const Thing &x = a.Shown(), &y = b.Shown();
		return a.size == b.size && (a.shown == b.shown || (x.type == y.type && x.pixelSize == y.pixelSize &&
		                                                   x.data == y.data && x.painter == y.painter));
	}

private:
	// What every copy shares; only the size is the copy's own. Every text run holds a
	// RichObject, null for text, so the null object is kept to one pointer and a size.
	struct Thing {
		String type;
		Size pixelSize;
		String data;
		std::shared_ptr<const RichObjectPainter> painter;
	};
	const Thing& Shown() const
	{
		static const Thing none;
		return shown ? *shown : none;
	}
	SharedValue<Thing> shown; // null for the null object
	Size size;
};

// An object of type "drawing" that shows `drawing`: the drawing's `dotSize` area is
// scaled into the object's rectangle, whose size in the text is `size` dots.
RichObject CreateDrawingObject(const Drawing& drawing, Size dotSize, Size size);

// An object ready to be streamed into QTF text. Its text is "@@" + type + ":" + cx +
// "&" + cy and a payload that names this object; ParseQTF finds the object again by
// that name for as long as a QtfRichObject holding it (or a copy of it) lives. Text
// read after that gives an empty box of the same size, as any payload that cannot
// be decoded does.
class QtfRichObject {
public:
	QtfRichObject() = default;
	explicit QtfRichObject(const RichObject& object);
	~QtfRichObject();
	QtfRichObject(const QtfRichObject&) = default;
	QtfRichObject& operator=(const QtfRichObject&) = default;

	const RichObject& GetObject() const;
	// The QTF text of the object ("" for a default-constructed one).
	String ToString() const;
	operator String() const { return ToString(); }

	friend String operator+(const String& a, const QtfRichObject& b) { return a + b.ToString(); }
	friend String operator+(const QtfRichObject& a, const String& b) { return a.ToString() + b; }
	friend String operator+(const char* a, const QtfRichObject& b) { return String(a) + b.ToString(); }
	friend String operator+(const QtfRichObject& a, const char* b) { return a.ToString() + b; }

	struct Live; // the registered object; opaque

private:
	std::shared_ptr<Live> live;
};

namespace detail {
// The object that a QTF object payload names, when a QtfRichObject made it and still
// lives; else the null object.
RichObject FindLiveQtfObject(const String& payload);
} // namespace detail

} // namespace fw
