/*
 * Reads command-line arguments into a CommandLine using one shared parser, whose Accepted flags
 * decide which options each entry point knows. The parser walks the arguments in order and records
 * whether any service endpoint was set. It fails on the first unknown option or missing value. The
 * program's entry point then adds its own rule that endpoints require automation mode.
 */
#include "main/command_line.hpp"

#include <optional>
#include <string_view>

namespace morvane {

namespace {

    // Options recognised beyond the two service endpoints, which every caller accepts.
    struct Accepted {
        bool base_url = false;
        bool automation = false;
    };

    struct Parsed {
        CommandLine line;
        bool services = false; // an outside service's address was given
    };

    std::expected<Parsed, std::string> parse(std::span<char const* const> args, Accepted accepted)
    {
        Parsed parsed;
        auto& line = parsed.line;
        for (std::size_t i = 0; i < args.size(); ++i) {
            std::string_view arg = args[i];
            std::optional<std::string_view> inline_value;
            // Only an argument starting with "--" that contains "=" is split, and only at its
            // first "=", so "--uv-base=x=y" gets the value "x=y".
            if (auto const eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
                inline_value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
            }
            if (accepted.automation && arg == "--automation") {
                if (inline_value)
                    return std::unexpected("--automation takes no value");
                line.automation = true;
                continue;
            }
            std::string* target = nullptr;
            if (accepted.base_url && arg == "--base-url")
                target = &line.setup.base_url;
            else if (arg == "--elevenlabs-base")
                target = &line.setup.endpoints.elevenlabs_base;
            else if (arg == "--uv-base")
                target = &line.setup.endpoints.uv_base;
            else
                return std::unexpected("unknown option: " + std::string(arg));
            // Set for any option other than --base-url.
            parsed.services |= target != &line.setup.base_url;
            // Without "=", the next argument is the value whatever it looks like, and ++i skips
            // it. A repeated option keeps its last value.
            if (!inline_value && i + 1 == args.size())
                return std::unexpected(std::string(arg) + " needs a value");
            *target = inline_value ? std::string(*inline_value) : std::string(args[++i]);
        }
        return parsed;
    }

}

std::expected<CommandLine, std::string> parse_program_options(std::span<char const* const> args)
{
    auto parsed = parse(args, { .automation = true });
    if (!parsed)
        return std::unexpected(parsed.error());
    // The shipped program talks to the real services; only the real-window tests, which
    // start it in automation mode, point it at their loopback fakes.
    if (parsed->services && !parsed->line.automation)
        return std::unexpected("--elevenlabs-base and --uv-base are for tests and are taken only with --automation");
    return parsed->line;
}

std::expected<CommandLine, std::string> parse_pipe_options(std::span<char const* const> args)
{
    // Here --automation is an unknown option, and endpoints need no further check.
    auto parsed = parse(args, { .base_url = true });
    if (!parsed)
        return std::unexpected(parsed.error());
    return parsed->line;
}

}
