#pragma once

// morvane-api-pipe driven one request at a time, for flows whose steps depend on order.

#include "platform/process.hpp"
#include "support/scratch_dir.hpp"

#include "json/json.hpp"
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace morvane::testing {

// The build's pipe: from MORVANE_BINARY_DIR, else beside this test program (build/tests ->
// build/bin), since CTest may not pass the variable on.
std::filesystem::path api_pipe_program();

// The pipe's process with its folders below `scratch` (settings in scratch/config) and
// `args` on its command line; its input and output are pipes.
ProcessSpec api_pipe_process(ScratchDir const& scratch, std::vector<std::string> args = {});

class ApiPipeClient {
public:
    // Starts the pipe with its folders below `scratch` and `base_folder` as the channels folder;
    // `args` go on its command line.
    static std::optional<ApiPipeClient> start(
        ScratchDir const& scratch, std::filesystem::path const& base_folder, std::vector<std::string> args = {});

    // The answer with its body decoded into "body".
    Json send(
        std::string const& method, std::string const& uri, std::string const& body = {}, Json headers = Json::array());

    // Closes the input and waits: the pipe's exit status.
    int finish();

private:
    explicit ApiPipeClient(ChildProcess child);
    std::string read_line();

    ChildProcess m_child;
    UniqueFd m_input;
    UniqueFd m_output;
    std::string m_buffer;
    int m_next_id { 0 };
};

// The answer's body as JSON (null when it is none).
Json answer_json(Json const& answer);

}
