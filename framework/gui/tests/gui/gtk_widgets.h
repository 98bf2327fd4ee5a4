#pragma once
// Finding widgets in the GTK windows of a GUI test.
#include <gtk/gtk.h>

#include <vector>

namespace gui_test {

// The widgets below `w` of type `type`, in tree order.
inline void FindWidgets(GtkWidget* w, GType type, std::vector<GtkWidget*>& found)
{
	if(G_TYPE_CHECK_INSTANCE_TYPE(w, type))
		found.push_back(w);
	if(GTK_IS_CONTAINER(w)) {
		GList* children = gtk_container_get_children(GTK_CONTAINER(w));
		for(GList* c = children; c; c = c->next)
			FindWidgets(GTK_WIDGET(c->data), type, found);
		g_list_free(children);
	}
}

// The visible dialog (the last one listed when there are several), or null.
inline GtkWidget* FindDialog()
{
	GtkWidget* dialog = nullptr;
	GList* tops = gtk_window_list_toplevels();
	for(GList* t = tops; t; t = t->next)
		if(GTK_IS_DIALOG(t->data) && gtk_widget_get_visible(GTK_WIDGET(t->data)))
			dialog = GTK_WIDGET(t->data);
	g_list_free(tops);
	return dialog;
}

} // namespace gui_test
