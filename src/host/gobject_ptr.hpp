#pragma once

// Owning pointers for GLib, GTK and WebKit objects: the deleter is the type's unref.

#include <glib-object.h>
#include <memory>
#include <string>

namespace morvane {

template<auto Unref>
struct GUnref {
    template<typename T>
    void operator()(T* object) const
    {
        if (object)
            Unref(object);
    }
};

template<typename T>
using GObjectPtr = std::unique_ptr<T, GUnref<g_object_unref>>;

template<typename T, auto Unref>
using GPtr = std::unique_ptr<T, GUnref<Unref>>;

using GErrorPtr = GPtr<GError, g_error_free>;
using GBytesPtr = GPtr<GBytes, g_bytes_unref>;

// Hands a text's bytes to GLib without copying them.
inline GBytesPtr take_bytes(std::string text)
{
    auto* held = new std::string(std::move(text));
    return GBytesPtr(g_bytes_new_with_free_func(
        held->data(), held->size(), [](gpointer owned) { delete static_cast<std::string*>(owned); }, held));
}

// Takes a new reference to an object that the caller does not own.
template<typename T>
GObjectPtr<T> retain(T* object)
{
    return GObjectPtr<T>(static_cast<T*>(g_object_ref(object)));
}

}
