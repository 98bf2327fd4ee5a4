/*
 * A Ctrl whose GTK button is made on demand with the stored label; each click reaches Action, and
 * label changes reach an existing widget.
 */
#include <framework/gui/Button.h>

#include <gtk/gtk.h>

namespace fw {

Button& Button::SetLabel(const char* text)
{
	label = text ? text : "";
	if(GtkWidget* w = GetWidget())
		gtk_button_set_label(GTK_BUTTON(w), label.c_str());
	return *this;
}

GtkWidget* Button::CreateWidget()
{
	GtkWidget* w = gtk_button_new_with_label(label.c_str());
	g_signal_connect(w, "clicked", G_CALLBACK(OnClicked), this);
	return w;
}

void Button::OnClicked(GtkWidget*, void* self)
{
	static_cast<Button*>(self)->Action();
}

} // namespace fw
