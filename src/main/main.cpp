// The program's entry: the window host with its setup hook and api scheme, and the
// application context built on a thread with a deep stack.

#include "api/api_bridge.hpp"
#include "host/host.hpp"
#include "host/rules/page_origin.hpp"
#include "main/command_line.hpp"
#include "main/setup_app.hpp"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <pthread.h>
#include <span>

namespace morvane::embedded {
AssetTable asset_table();
}

namespace {

using namespace morvane;

// 8 MiB, the size named in the error message below.
constexpr size_t context_stack_size = 8 * 1024 * 1024;

// Shared with the build thread by pointer; the caller reads the context only after joining.
struct ContextBuild {
    AssetTable assets;
    std::optional<AppContext> context;
};

// A thread start routine in pthread form. An exception escaping it would end the process
// uncontrolled, so both kinds are caught and turned into a message and exit code 101.
void* context_thread(void* data)
{
    auto& build = *static_cast<ContextBuild*>(data);
    try {
        build.context = context_thread_body(build.assets);
    } catch (std::exception const& error) {
        std::cerr << "the generated context failed during creation: " << error.what() << "\n";
        std::exit(101);
    } catch (...) {
        std::cerr << "the generated context failed during creation\n";
        std::exit(101);
    }
    return nullptr;
}

// The stack is reserved, not committed: only the pages the build touches are used.
AppContext build_context_on_large_stack(AssetTable assets)
{
    ContextBuild build { assets, std::nullopt };
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, context_stack_size);
    pthread_t thread;
    int error = pthread_create(&thread, &attributes, context_thread, &build);
    pthread_attr_destroy(&attributes);
    // pthread_create reports failure through its return value, not errno, hence strerror(error).
    if (error != 0) {
        std::cerr << "unable to create thread with 8MiB stack: " << std::strerror(error) << "\n";
        std::exit(101);
    }
    // Named after creation, so the thread may already be running when it gets its name.
    pthread_setname_np(thread, "app-context");
    pthread_join(thread, nullptr);
    // After the join the optional is engaged, since the thread either filled it or ended the
    // process with exit.
    return std::move(*build.context);
}

}

int main(int argc, char** argv)
{
    // argv[0], the program name, is skipped, and the argc check keeps the count at zero rather
    // than negative when argc is 0.
    auto options = parse_program_options(std::span<char const* const>(argv + 1, argc > 0 ? argc - 1 : 0));
    if (!options) {
        std::cerr << "morvane: " << options.error() << "\n"
                  << "usage: morvane [--automation [--elevenlabs-base URL] [--uv-base URL]]\n";
        return 2;
    }
    // The program never accepts --base-url, so the base URL always comes from api_base_url.
    options->setup.base_url = std::string(api_base_url);

    HostBuilder builder;
    builder.single_instance(claim_data_folder);
    // The options are moved into the hook, which calls setup_app when the host runs it.
    builder.setup([setup = std::move(options->setup)] { return setup_app(setup); });
    builder.api_scheme(spawn_api_request);
    // The context is fully built, and its thread joined, before the host starts running.
    auto context = build_context_on_large_stack(embedded::asset_table());
    return builder.run(std::move(context), HostOptions { .automation = options->automation });
}
