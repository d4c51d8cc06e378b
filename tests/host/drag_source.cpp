// A desktop application's drag source for the window tests: a 200 x 200 window at the screen's
// corner that drags the files named on its command line, all in one drag. It reports on
// standard output when its window is shown, when a button press reaches it, when the drag has
// begun, when a target accepts it and how it ended, so that the test presses only once the
// window takes input and releases only once the target has answered, however slow the machine.
#include <cstdio>
#include <gtk/gtk.h>

static void report(char const* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

static void shown(GtkWidget*, gpointer)
{
    report("shown");
}

static void pressed(GtkGestureClick*, int, double, double, gpointer)
{
    report("pressed");
}

static void action_chosen(GdkDrag* drag, GParamSpec*, gpointer)
{
    if (gdk_drag_get_selected_action(drag) != 0)
        report("accepted");
}

static void begun(GtkDragSource*, GdkDrag* drag, gpointer)
{
    g_signal_connect(drag, "notify::selected-action", G_CALLBACK(action_chosen), nullptr);
    report("begun");
}

static void ended(GtkDragSource*, GdkDrag*, gboolean, gpointer)
{
    report("ended");
}

static gboolean cancelled(GtkDragSource*, GdkDrag*, GdkDragCancelReason, gpointer)
{
    report("cancelled");
    return FALSE;
}

static GdkContentProvider* prepare(GtkDragSource*, double, double, gpointer paths)
{
    GSList* files = nullptr;
    for (char** path = static_cast<char**>(paths); *path; ++path)
        files = g_slist_append(files, g_file_new_for_path(*path));
    GdkFileList* list = gdk_file_list_new_from_list(files);
    GdkContentProvider* provider = gdk_content_provider_new_typed(GDK_TYPE_FILE_LIST, list);
    g_boxed_free(GDK_TYPE_FILE_LIST, list);
    g_slist_free_full(files, g_object_unref);
    return provider;
}

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    gtk_init();
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_title(window, "drag source");
    gtk_window_set_default_size(window, 200, 200);
    GtkWidget* label = gtk_label_new("drag me");
    GtkDragSource* source = gtk_drag_source_new();
    gtk_drag_source_set_actions(source, GDK_ACTION_COPY);
    g_signal_connect(source, "prepare", G_CALLBACK(prepare), argv + 1);
    g_signal_connect(source, "drag-begin", G_CALLBACK(begun), nullptr);
    g_signal_connect(source, "drag-end", G_CALLBACK(ended), nullptr);
    g_signal_connect(source, "drag-cancel", G_CALLBACK(cancelled), nullptr);
    gtk_widget_add_controller(label, GTK_EVENT_CONTROLLER(source));
    // Seen before the drag source takes the press, which then cancels this gesture.
    GtkGesture* click = gtk_gesture_click_new();
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(click), GTK_PHASE_CAPTURE);
    g_signal_connect(click, "pressed", G_CALLBACK(pressed), nullptr);
    gtk_widget_add_controller(GTK_WIDGET(window), GTK_EVENT_CONTROLLER(click));
    g_signal_connect(window, "map", G_CALLBACK(shown), nullptr);
    gtk_window_set_child(window, label);
    gtk_window_present(window);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(loop);
}
