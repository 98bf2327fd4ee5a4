/*
 * Keeps each control's placement, child list and action apart from GTK, and ties a native widget
 * to the control only while one exists. Add and Remove keep parent pointers and child lists in
 * step, RealizeChildren creates and places child widgets from their rects, and the destroy signal
 * clears the widget pointer so GetWidget turns null once GTK drops the widget.
 */
#include <framework/gui/Ctrl.h>

#include <gtk/gtk.h>

#include <algorithm>

namespace fw {

Ctrl::Ctrl() = default;

Ctrl::~Ctrl()
{
	// Leaving the parent and orphaning the children first means no list or parent pointer still
	// refers to this object once it is gone.
	Remove();
	for(Ctrl* child : children)
		child->parent = nullptr;
	if(widget) {
		GtkWidget* w = widget;
		// The pointer is cleared and this object's handlers disconnected before destroying, so
		// OnWidgetDestroyed never runs on a control already being torn down.
		widget = nullptr;
		g_signal_handlers_disconnect_by_data(w, this);
		gtk_widget_destroy(w);
	}
}

Ctrl& Ctrl::LeftPos(int x, int cx)
{
	horz = {x, cx};
	return *this;
}

Ctrl& Ctrl::TopPos(int y, int cy)
{
	vert = {y, cy};
	return *this;
}

Ctrl& Ctrl::LeftPosZ(int x, int cx)
{
	return LeftPos(HorzLayoutZoom(x), HorzLayoutZoom(cx));
}

Ctrl& Ctrl::TopPosZ(int y, int cy)
{
	return TopPos(VertLayoutZoom(y), VertLayoutZoom(cy));
}

Ctrl& Ctrl::SetRect(const Rect& r)
{
	return LeftPos(r.left, r.Width()).TopPos(r.top, r.Height());
}

Rect Ctrl::GetRect() const
{
	return Rect(Point(horz.pos, vert.pos), Size(horz.len, vert.len));
}

Ctrl& Ctrl::LayoutId(const char* id)
{
	layoutId = id ? id : "";
	return *this;
}

void Ctrl::Add(Ctrl& child)
{
	// Removing first keeps a control in at most one child list, even when it is added again to the
	// same parent.
	child.Remove();
	child.parent = this;
	children.push_back(&child);
}

void Ctrl::Remove()
{
	if(!parent)
		return;
	auto& list = parent->children;
	list.erase(std::remove(list.begin(), list.end(), this), list.end());
	parent = nullptr;
}

Ctrl& Ctrl::operator<<=(Callback action)
{
	WhenAction = std::move(action);
	return *this;
}

void Ctrl::Action()
{
	if(WhenAction)
		WhenAction();
}

GtkWidget* Ctrl::CreateWidget()
{
	return nullptr;
}

void Ctrl::AdoptWidget(GtkWidget* w)
{
	widget = w;
	if(w)
		g_signal_connect(w, "destroy", G_CALLBACK(OnWidgetDestroyed), this);
}

void Ctrl::OnWidgetDestroyed(GtkWidget*, void* self)
{
	static_cast<Ctrl*>(self)->widget = nullptr;
}

void Ctrl::RealizeChildren(GtkWidget* fixed)
{
	// Only direct children are placed: no control of this framework nests further.
	for(Ctrl* child : children) {
		GtkWidget* w = child->CreateWidget();
		if(!w)
			continue;
		child->AdoptWidget(w);
		Rect r = child->GetRect();
		gtk_widget_set_size_request(w, r.Width(), r.Height());
		gtk_fixed_put(GTK_FIXED(fixed), w, r.left, r.top);
	}
}

} // namespace fw
