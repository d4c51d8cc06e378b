// The machine's hardware H.264 encoders, read from the media stack's registry. The web view
// brings GStreamer with it but the program does not link it, so the few calls needed are
// looked up at run time; without the library, or when it fails to start, the list is empty.

#include "host/host_runtime.hpp"
#include "host/rules/hardware_encoders.hpp"

#include <gmodule.h>

namespace morvane {

namespace {

    using InitCheck = gboolean (*)(int*, char***, GError**);
    using RegistryGet = gpointer (*)();
    using FeatureList = GList* (*)(gpointer, GType);
    using FactoryType = GType (*)();
    using FactoryMetadata = gchar const* (*)(gpointer, gchar const*);
    using ObjectName = gchar* (*)(gpointer);
    using FeatureListFree = void (*)(GList*);

    template<typename Function>
    bool find_symbol(GModule* module, char const* name, Function& function)
    {
        gpointer address = nullptr;
        if (!g_module_symbol(module, name, &address) || !address)
            return false;
        function = reinterpret_cast<Function>(address);
        return true;
    }

}

std::vector<std::string> list_hardware_h264_encoders()
{
    // Kept open: the registry's objects belong to the library for the life of the program.
    static GModule* const module
        = g_module_open("libgstreamer-1.0.so.0", static_cast<GModuleFlags>(G_MODULE_BIND_LAZY | G_MODULE_BIND_LOCAL));
    if (!module)
        return {};
    InitCheck init_check {};
    RegistryGet registry_get {};
    FeatureList feature_list {};
    FactoryType factory_type {};
    FactoryMetadata factory_metadata {};
    ObjectName object_name {};
    FeatureListFree feature_list_free {};
    if (!find_symbol(module, "gst_init_check", init_check) || !find_symbol(module, "gst_registry_get", registry_get)
        || !find_symbol(module, "gst_registry_get_feature_list", feature_list)
        || !find_symbol(module, "gst_element_factory_get_type", factory_type)
        || !find_symbol(module, "gst_element_factory_get_metadata", factory_metadata)
        || !find_symbol(module, "gst_object_get_name", object_name)
        || !find_symbol(module, "gst_plugin_feature_list_free", feature_list_free))
        return {};
    if (!init_check(nullptr, nullptr, nullptr))
        return {};

    std::vector<MediaElementFactory> factories;
    GList* features = feature_list(registry_get(), factory_type());
    for (GList* item = features; item; item = item->next) {
        GPtr<gchar, g_free> name(object_name(item->data));
        gchar const* klass = factory_metadata(item->data, "klass");
        if (name && klass)
            factories.push_back({ name.get(), klass });
    }
    feature_list_free(features);
    return hardware_h264_encoders(factories);
}

}
