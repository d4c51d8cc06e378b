// The document-start script: the host object with the hardware encoders, the encoder warm-up
// and the drop bridge.

#include "host/host_runtime.hpp"
#include "host/rules/page_origin.hpp"

#include "json/json.hpp"

namespace morvane::embedded {
std::string_view page_script();
}

namespace morvane {

std::string document_start_script(AppContext const& context, std::vector<std::string> const& hardware_encoders)
{
    Json config = Json::object();
    config["label"] = context.main_window.label;
    config["apiBase"] = std::string(api_base_url);
    config["dropEvent"] = std::string(drop_event_name);
    config["hardwareEncoders"] = Json::array();
    for (auto const& name : hardware_encoders)
        config["hardwareEncoders"].push_back(name);
    return "(" + std::string(embedded::page_script()) + ")(" + to_compact_json(config) + ");\n";
}

}
