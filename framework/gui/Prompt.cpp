#include <framework/gui/Prompt.h>

#include <framework/core/Translate.h>
#include <framework/gui/TopWindow.h>
#include <framework/richtext/PangoMarkup.h>

#include <gtk/gtk.h>

#include <unistd.h>

#include <climits>

namespace fw {

namespace {

PromptRecorder* recorder = nullptr;

// The executable's file name without its extension.
String AppTitle()
{
	char path[PATH_MAX];
	ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if(n <= 0)
		return String();
	String name(path, n);
	name = name.substr(name.rfind('/') + 1);
	size_t dot = name.rfind('.');
	return dot == String::npos || dot == 0 ? name : name.substr(0, dot);
}

} // namespace

PromptRecorder::PromptRecorder(std::function<void(const String&)> onPrompt)
	: onPrompt(std::move(onPrompt)), previous(recorder)
{
	recorder = this;
}

PromptRecorder::~PromptRecorder()
{
	recorder = previous;
}

void PromptOK(const String& qtf)
{
	if(recorder) {
		recorder->texts.push_back(qtf);
		if(recorder->onPrompt)
			recorder->onPrompt(qtf);
		return;
	}
	if(!Ctrl::IsWindowSystemUp())
		return; // nowhere to show it
	GtkWidget* dialog = gtk_dialog_new();
	gtk_window_set_title(GTK_WINDOW(dialog), AppTitle().c_str());
	gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
	gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
	if(TopWindow* owner = TopWindow::GetActiveWindow())
		gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(owner->GetWidget()));

	GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
	gtk_container_set_border_width(GTK_CONTAINER(row), 12);
	GtkWidget* icon = gtk_image_new_from_icon_name("dialog-information", GTK_ICON_SIZE_DIALOG);
	gtk_widget_set_valign(icon, GTK_ALIGN_START);
	GtkWidget* label = gtk_label_new(nullptr);
	gtk_label_set_markup(GTK_LABEL(label), QtfToPangoMarkup(qtf).c_str());
	gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
	gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR); // long paths have no spaces
	gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
	gtk_label_set_xalign(GTK_LABEL(label), 0);
	gtk_box_pack_start(GTK_BOX(row), icon, FALSE, FALSE, 0);
	gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
	gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), row, TRUE, TRUE, 0);

	GtkWidget* ok = gtk_dialog_add_button(GTK_DIALOG(dialog), t_("OK"), GTK_RESPONSE_OK);
	gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
	gtk_widget_show_all(dialog);
	gtk_widget_grab_focus(ok);
	gdk_display_beep(gtk_widget_get_display(dialog));
	gtk_dialog_run(GTK_DIALOG(dialog));
	gtk_widget_destroy(dialog);
}

} // namespace fw
