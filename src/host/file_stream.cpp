// A whole-file answer's body as the web view reads it: a GInputStream over the open file,
// read in pieces on GLib's worker threads, that fails when the file ends before the length
// the answer promised.

#include "host/host_runtime.hpp"

#include <span>

namespace {

struct MorvaneFileStream {
    GInputStream parent;
    morvane::FileBody* body;
    guint64 offset;
};

struct MorvaneFileStreamClass {
    GInputStreamClass parent_class;
};

G_DEFINE_TYPE(MorvaneFileStream, morvane_file_stream, G_TYPE_INPUT_STREAM)

gssize morvane_file_stream_read(
    GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error)
{
    auto* self = reinterpret_cast<MorvaneFileStream*>(stream);
    if (g_cancellable_set_error_if_cancelled(cancellable, error))
        return -1;
    auto got = self->body->read_at(self->offset, std::span(static_cast<char*>(buffer), count));
    if (!got) {
        g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED, got.error().message.c_str());
        return -1;
    }
    self->offset += *got;
    return static_cast<gssize>(*got);
}

void morvane_file_stream_finalize(GObject* object)
{
    delete reinterpret_cast<MorvaneFileStream*>(object)->body;
    G_OBJECT_CLASS(morvane_file_stream_parent_class)->finalize(object);
}

void morvane_file_stream_class_init(MorvaneFileStreamClass* type)
{
    G_OBJECT_CLASS(type)->finalize = morvane_file_stream_finalize;
    G_INPUT_STREAM_CLASS(type)->read_fn = morvane_file_stream_read;
}

void morvane_file_stream_init(MorvaneFileStream*) { }

}

namespace morvane {

GObjectPtr<GInputStream> file_input_stream(FileBody body)
{
    auto* stream = static_cast<MorvaneFileStream*>(g_object_new(morvane_file_stream_get_type(), nullptr));
    stream->body = new FileBody(std::move(body));
    return GObjectPtr<GInputStream>(G_INPUT_STREAM(stream));
}

}
