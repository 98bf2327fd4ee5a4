#pragma once
// A push button: a label, and its action run on each press.
#include <framework/gui/Ctrl.h>

namespace fw {

class Button : public Ctrl {
public:
	Button& SetLabel(const char* label);
	Button& SetLabel(const String& label) { return SetLabel(label.c_str()); }
	const String& GetLabel() const { return label; }

protected:
	_GtkWidget* CreateWidget() override;

private:
	String label;
	static void OnClicked(_GtkWidget* w, void* self);
};

} // namespace fw
