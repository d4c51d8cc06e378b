// The system's folder and save dialogs (GtkFileChooserNative: the portal where there is one).

#include "host/host_runtime.hpp"

#include <filesystem>

namespace morvane {

namespace {

    // Keeps the dialog alive while it is shown; it is freed, together with the dialog's reference,
    // when the response arrives.
    struct OpenDialog {
        GObjectPtr<GtkFileChooserNative> dialog;
        DialogDone done;
    };

    void dialog_response(GtkNativeDialog* native, int response, gpointer data)
    {
        std::unique_ptr<OpenDialog> open(static_cast<OpenDialog*>(data));
        // Any response other than accept, including cancel or a closed dialog, reports that
        // nothing was chosen.
        if (response != GTK_RESPONSE_ACCEPT) {
            open->done(std::optional<std::string> {});
            return;
        }
        GObjectPtr<GFile> file(gtk_file_chooser_get_file(GTK_FILE_CHOOSER(native)));
        GPtr<char, g_free> path(file ? g_file_get_path(file.get()) : nullptr);
        // A chosen place that has no local path, such as a remote location, is reported as an
        // error.
        if (!path) {
            open->done(std::unexpected(std::string("the chosen place is not a local path")));
            return;
        }
        open->done(std::optional<std::string> { path.get() });
    }

    void show(GtkFileChooserNative* dialog, DialogDone done)
    {
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
        // The OpenDialog takes over the reference that gtk_file_chooser_native_new returned.
        auto* open = new OpenDialog { GObjectPtr<GtkFileChooserNative>(dialog), std::move(done) };
        g_signal_connect(dialog, "response", G_CALLBACK(dialog_response), open);
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    }

    // A folder that no longer exists simply leaves the dialog at its own start.
    void start_in(GtkFileChooserNative* dialog, std::filesystem::path const& folder)
    {
        // Empty or relative folders are ignored, which leaves the dialog at its own start.
        if (folder.empty() || !folder.is_absolute())
            return;
        GObjectPtr<GFile> start(g_file_new_for_path(folder.c_str()));
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), start.get(), nullptr);
    }

}

void choose_folder(GtkWindow* parent, ChooseFolder const& request, DialogDone done)
{
    auto* dialog = gtk_file_chooser_native_new(
        request.title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
    if (request.default_path)
        start_in(dialog, *request.default_path);
    show(dialog, std::move(done));
}

void choose_save_path(GtkWindow* parent, ChooseSavePath const& request, DialogDone done)
{
    auto* dialog = gtk_file_chooser_native_new(nullptr, parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    std::filesystem::path suggested(request.default_path);
    // A default of "report.srt" has an empty parent, so the dialog starts where it normally would;
    // "/tmp/report.srt" starts it in /tmp.
    start_in(dialog, suggested.parent_path());
    // The file name of the default path is filled in as the name to save under.
    if (suggested.has_filename())
        gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), suggested.filename().c_str());
    // Adds one filter per named group, matching each of the group's extensions as a file name
    // suffix.
    for (auto const& filter : request.filters) {
        GObjectPtr<GtkFileFilter> gtk_filter(gtk_file_filter_new());
        gtk_file_filter_set_name(gtk_filter.get(), filter.name.c_str());
        for (auto const& extension : filter.extensions)
            gtk_file_filter_add_suffix(gtk_filter.get(), extension.c_str());
        gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), gtk_filter.get());
    }
    show(dialog, std::move(done));
}

}
