/*
 * Shows the information box with GTK, or hands its text to the innermost PromptRecorder instead.
 * Recorders form a stack through the file's recorder pointer: each constructor pushes and each
 * destructor restores the previous one, so they must end in reverse order of creation. A box is a
 * modal dialog with an icon and a wrapped Pango-markup label built from the parsed QTF, widened
 * for its caption and run until dismissed.
 */
#include <framework/gui/Prompt.h>

#include <framework/core/Translate.h>
#include <framework/gui/TopWindow.h>
#include <framework/richtext/PangoMarkup.h>
#include <framework/richtext/ParseQtf.h>

#include <gtk/gtk.h>

#include <unistd.h>

#include <algorithm>
#include <climits>

namespace fw {

namespace {

PromptRecorder* recorder = nullptr;

// The executable's file name without its extension.
String AppTitle()
{
	char path[PATH_MAX];
	// readlink writes no terminator, so the byte count n sets the length; for "/usr/bin/tool.bin"
	// the title is "tool", while a leading dot as in ".tool" is kept.
	ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if(n <= 0)
		return String();
	String name(path, n);
	name = name.substr(name.rfind('/') + 1);
	size_t dot = name.rfind('.');
	return dot == String::npos || dot == 0 ? name : name.substr(0, dot);
}

// The size in points of the font a widget draws its text in.
double WidgetFontPoints(GtkWidget* widget)
{
	const PangoFontDescription* font = pango_context_get_font_description(gtk_widget_get_pango_context(widget));
	double size = font ? pango_font_description_get_size(font) / double(PANGO_SCALE) : 0;
	if(font && pango_font_description_get_size_is_absolute(font))
		size = size * 72 / 96;
	return size > 0 ? size : 10;
}

// The width in pixels of `text` in the widget's font.
int TextWidth(GtkWidget* widget, const String& text)
{
	PangoLayout* layout = gtk_widget_create_pango_layout(widget, text.c_str());
	int width = 0;
	pango_layout_get_pixel_size(layout, &width, nullptr);
	g_object_unref(layout);
	return width;
}

// A box is wide enough for a window manager to show its whole caption beside its
// title-bar buttons, even when its text is short or empty.
int MinimumBoxWidth(GtkWidget* widget, const String& caption)
{
	int em = TextWidth(widget, "M");
	// With a 10-pixel "M" the box is at least 220 pixels wide, or the caption's width plus 120
	// when that is more.
	return std::max(22 * em, TextWidth(widget, caption) + 12 * em);
}

float XAlign(int align)
{
	switch(align) {
	case ParaFormat::CENTER: return 0.5f;
	case ParaFormat::RIGHT: return 1.0f;
	}
	return 0.0f;
}

GtkJustification Justification(int align)
{
	switch(align) {
	case ParaFormat::CENTER: return GTK_JUSTIFY_CENTER;
	case ParaFormat::RIGHT: return GTK_JUSTIFY_RIGHT;
	case ParaFormat::JUSTIFY: return GTK_JUSTIFY_FILL;
	}
	return GTK_JUSTIFY_LEFT;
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
	// A recorder takes the text even without a display, so tests need no window system.
	if(recorder) {
		recorder->texts.push_back(qtf);
		if(recorder->onPrompt)
			recorder->onPrompt(qtf);
		return;
	}
	if(!Ctrl::IsWindowSystemUp())
		return; // nowhere to show it
	const String caption = AppTitle();
	GtkWidget* dialog = gtk_dialog_new();
	gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
	gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
	gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
	// Transient for the active top window, so the window manager keeps the box above it.
	if(TopWindow* owner = TopWindow::GetActiveWindow())
		gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(owner->GetWidget()));

	GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
	gtk_container_set_border_width(GTK_CONTAINER(row), 12);
	GtkWidget* icon = gtk_image_new_from_icon_name("dialog-information", GTK_ICON_SIZE_DIALOG);
	gtk_widget_set_valign(icon, GTK_ALIGN_START);
	GtkWidget* label = gtk_label_new(nullptr);
	RichText text = ParseQTF(qtf);
	// The label's own font size is the point base of the markup.
	gtk_label_set_markup(GTK_LABEL(label), AsPangoMarkup(text, WidgetFontPoints(label)).c_str());
	gtk_label_set_justify(GTK_LABEL(label), Justification(FirstParagraphAlign(text)));
	gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
	gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR); // long paths have no spaces
	gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
	int align = FirstParagraphAlign(text);
	gtk_label_set_xalign(GTK_LABEL(label), XAlign(align));
	gtk_box_pack_start(GTK_BOX(row), icon, FALSE, FALSE, 0);
	gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
	gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), row, TRUE, TRUE, 0);
	gtk_widget_set_size_request(row, MinimumBoxWidth(dialog, caption), -1);

	GtkWidget* ok = gtk_dialog_add_button(GTK_DIALOG(dialog), t_("OK"), GTK_RESPONSE_OK);
	gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
	gtk_widget_show_all(dialog);
	gtk_widget_grab_focus(ok);
	gdk_display_beep(gtk_widget_get_display(dialog));
	// gtk_dialog_run blocks in a nested main loop until a response or close; only then is the
	// dialog destroyed.
	gtk_dialog_run(GTK_DIALOG(dialog));
	gtk_widget_destroy(dialog);
}

} // namespace fw
