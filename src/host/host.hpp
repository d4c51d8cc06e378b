#pragma once

// The window host as the rest of the program sees it: our own request and answer types,
// no GTK or WebKit ones.

#include "api/app_state.hpp"
#include "host/rules/app_context.hpp"
#include "http/message.hpp"
#include "platform/instance_lock.hpp"

#include <expected>
#include <functional>
#include <memory>
#include <string>

namespace morvane {

// Takes the one answer of an api request; may be called on any thread.
using SchemeResponder = std::move_only_function<void(HttpResponse)>;

// Runs once on the main loop before the page can send its first request; its state is what
// every api request is answered with.
using SetupHook = std::function<std::expected<std::shared_ptr<AppState>, std::string>()>;
using ApiSchemeHandler = std::function<void(std::shared_ptr<AppState const>, HttpRequest, SchemeResponder)>;
// Runs first of all, before the display is opened: the lock that this program holds while it
// runs, or the program already running on the same data, which is asked to show its window
// while this one ends.
using InstanceHook = std::function<std::expected<InstanceClaim, std::string>()>;

struct HostOptions {
    bool automation = false; // WebDriver's automation mode: its session makes the main view
};

class HostBuilder {
public:
    HostBuilder& setup(SetupHook hook);
    HostBuilder& api_scheme(ApiSchemeHandler handler);
    HostBuilder& single_instance(InstanceHook hook);

    // Builds the host from the context and runs it until the main window closes. Returns
    // the process exit status.
    int run(AppContext context, HostOptions options);

private:
    SetupHook m_setup;
    ApiSchemeHandler m_api;
    InstanceHook m_instance;
};

}
