#pragma once

// Start-up of the backend: settles the per-user folders, loads the settings, sets the
// message language and makes the one shared state.

#include "api/app_state.hpp"
#include "platform/instance_lock.hpp"

#include <expected>
#include <memory>
#include <string>

namespace morvane {

struct SetupOptions {
    std::string base_url = "api://localhost"; // no trailing slash
    ServiceEndpoints endpoints;
};

// Fails with a displayable text when a per-user folder cannot be resolved or created.
std::expected<std::shared_ptr<AppState>, std::string> setup_app(SetupOptions options);

// One program per data folder, settled before set-up writes anything: creates the data folder
// when it is missing and takes the lock in it, or names the program that holds it.
std::expected<InstanceClaim, std::string> claim_data_folder();

}
