#include "platform/base64.hpp"
#include "platform/process.hpp"
#include "store/identifiers.hpp"
#include "support/scratch_dir.hpp"

#include "json/json.hpp"
#include <gtest/gtest.h>
#include <unistd.h>

using namespace morvane;
using morvane::testing::ScratchDir;
using morvane::testing::write_bytes;

namespace {

// One request at a time: the pipe serves lines concurrently, and the flow depends on order.
class Pipe {
public:
    Pipe(ChildProcess child) : m_child(std::move(child)), m_input(m_child.take_stdin()), m_output(m_child.take_stdout())
    {
    }

    Json send(
        std::string const& method, std::string const& uri, std::string const& body = {}, Json headers = Json::array())
    {
        Json request { { "id", ++m_next_id }, { "method", method }, { "uri", uri }, { "headers", std::move(headers) } };
        if (!body.empty())
            request["body_b64"] = base64_encode(body);
        EXPECT_FALSE(write_all(m_input.get(), to_compact_json(request) + "\n"));
        auto answer = parse_json(read_line()).value_or(Json::object());
        EXPECT_EQ(answer["id"], m_next_id);
        answer["body"] = base64_decode(answer.value("body_b64", "")).value_or("");
        return answer;
    }

    int finish()
    {
        m_input.reset();
        return m_child.wait().value_or(-1);
    }

private:
    std::string read_line()
    {
        while (true) {
            if (auto const end = m_buffer.find('\n'); end != std::string::npos) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return line;
            }
            char chunk[65536];
            ssize_t const got = ::read(m_output.get(), chunk, sizeof chunk);
            if (got <= 0)
                return {};
            m_buffer.append(chunk, static_cast<std::size_t>(got));
        }
    }

    ChildProcess m_child;
    UniqueFd m_input;
    UniqueFd m_output;
    std::string m_buffer;
    int m_next_id { 0 };
};

// The build's pipe: from MORVANE_BINARY_DIR, else beside this test program (build/tests ->
// build/bin), since CTest may not pass the variable on.
std::filesystem::path pipe_program()
{
    if (char const* binary_dir = std::getenv("MORVANE_BINARY_DIR"))
        return std::filesystem::path(binary_dir) / "bin/morvane-api-pipe";
    std::error_code error;
    auto const self = std::filesystem::read_symlink("/proc/self/exe", error);
    return self.parent_path().parent_path() / "bin/morvane-api-pipe";
}

Json body_json(Json const& answer)
{
    return parse_json(answer["body"].get<std::string>()).value_or(Json());
}

std::string header(Json const& answer, std::string_view name)
{
    for (auto const& pair : answer["headers"])
        if (pair[0].get<std::string>() == name)
            return pair[1];
    return {};
}

}

TEST(ChannelsThroughThePipe, CreateListSearchUpdatePictureOrderAndSettings)
{
    auto const program = pipe_program();
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "morvane-api-pipe is not built";

    ScratchDir scratch("channels-pipe");
    auto const root = scratch / "Канали";
    std::filesystem::create_directories(root);
    std::filesystem::create_directories(scratch / "config");
    write_bytes(scratch / "config/config.json", to_compact_json(Json { { "baseFolder", root.string() } }));

    auto child = spawn_process(ProcessSpec {
        .program = program,
        .args = { "--base-url", "http://api.test" },
        .env = { { "HOME", scratch.path().string() }, { "XDG_DATA_HOME", (scratch / "data").string() },
            { "XDG_CONFIG_HOME", (scratch / "xdg").string() },
            { "MORVANE_CONFIG_DIR", (scratch / "config").string() } },
        .stdin_mode = StreamMode::Pipe,
        .stdout_mode = StreamMode::Pipe,
        .stderr_mode = StreamMode::Inherit,
    });
    ASSERT_TRUE(child) << error_text(child.error());
    Pipe pipe(std::move(*child));

    std::string const png = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(100, 'p');
    std::string const form = "--b\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\nКотики\r\n"
                             "--b\r\nContent-Disposition: form-data; name=\"image\"; filename=\"cat.png\"\r\n"
                             "Content-Type: image/png\r\n\r\n"
        + png + "\r\n--b--\r\n";
    Json const multipart_headers = Json::array({ Json::array({ "Content-Type", "multipart/form-data; boundary=b" }) });

    auto const created = pipe.send("POST", "/channels", form, multipart_headers);
    ASSERT_EQ(created["status"], 201) << created["body"];
    std::string const cats = body_json(created)["id"];
    EXPECT_EQ(cats, folder_id("Котики"));
    EXPECT_TRUE(body_json(created)["imageUrl"].get<std::string>().starts_with(
        "http://api.test/channels/" + cats + "/image?v="));
    ASSERT_EQ(
        pipe.send("POST", "/channels", "--b\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\nDogs\r\n--b--\r\n",
            multipart_headers)["status"],
        201);
    std::string const dogs = folder_id("Dogs");

    auto const listed = body_json(pipe.send("GET", "/channels"));
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]["name"], "Котики");
    auto const found = body_json(pipe.send("GET", "/channels?q=%D0%9A%D0%9E%D0%A2")); // "КОТ"
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["id"], cats);
    EXPECT_EQ(body_json(pipe.send("GET", "/channels/" + dogs))["name"], "Dogs");

    auto const updated = pipe.send("PATCH", "/channels/" + dogs, "name=Puppies&visible=0",
        Json::array({ Json::array({ "Content-Type", "application/x-www-form-urlencoded" }) }));
    EXPECT_EQ(updated["status"], 200);
    EXPECT_EQ(body_json(updated)["name"], "Puppies");
    EXPECT_EQ(body_json(updated)["visible"], false);

    auto const picture
        = pipe.send("GET", "/channels/" + cats + "/image", {}, Json::array({ Json::array({ "Range", "bytes=-8" }) }));
    EXPECT_EQ(picture["status"], 206);
    EXPECT_EQ(picture["body"], png.substr(png.size() - 8));
    EXPECT_EQ(header(picture, "Content-Range"), "bytes 100-107/108");
    EXPECT_EQ(header(picture, "Access-Control-Allow-Origin"), "*");

    EXPECT_EQ(pipe.send("PUT", "/channels/order", to_compact_json(Json { { "ids", { dogs } } }))["status"], 204);
    auto const reordered = body_json(pipe.send("GET", "/channels"));
    EXPECT_EQ(reordered[0]["id"], dogs);
    EXPECT_EQ(reordered[1]["order"], 2);

    auto const settings = pipe.send("PUT", "/channels/" + cats + "/settings",
        R"({"days":"14","scenesGenerationPrompts":[{"name":"","prompt":"Describe the scene"}]})");
    EXPECT_EQ(settings["status"], 200) << settings["body"];
    auto const view = body_json(pipe.send("GET", "/channels/" + cats + "/settings"));
    EXPECT_EQ(view["days"], 14);
    EXPECT_EQ(view["elevenLabs"], nullptr);
    EXPECT_EQ(view["scenesGenerationPrompts"][0]["prompt"], "Describe the scene");

    EXPECT_EQ(pipe.finish(), 0);
}
