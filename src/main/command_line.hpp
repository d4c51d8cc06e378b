#pragma once

// The options of the program and of the API pipe, read the same way: "--name VALUE" or
// "--name=VALUE" for an option with a value, the bare name for a flag.

#include "main/setup_app.hpp"

#include <expected>
#include <span>
#include <string>

namespace morvane {

struct CommandLine {
    SetupOptions setup;
    bool automation = false; // WebDriver's automation mode
};

// build/bin/morvane: --automation, and with it alone the loopback services
// (--elevenlabs-base URL, --uv-base URL) that the real-window tests use.
std::expected<CommandLine, std::string> parse_program_options(std::span<char const* const> args);

// morvane-api-pipe: --base-url URL, --elevenlabs-base URL, --uv-base URL.
std::expected<CommandLine, std::string> parse_pipe_options(std::span<char const* const> args);

}
