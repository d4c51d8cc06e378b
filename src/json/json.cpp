#include "json/json.hpp"

#include <optional>
#include <unordered_map>
#include <vector>

namespace morvane {

namespace {

    // Builds the document from the parser's events. The library's own callback parser
    // rescans a parent array after every object and finds each key by a linear search
    // through its object, so long arrays and wide objects took quadratic time; here every
    // value is placed directly and wide objects get a key index.
    class DocumentBuilder {
    public:
        explicit DocumentBuilder(JsonReadOptions options) : m_options(options) { }

        bool null() { return add(nullptr); }
        bool boolean(bool value) { return add(value); }
        bool number_integer(Json::number_integer_t value) { return add(value); }
        bool number_unsigned(Json::number_unsigned_t value) { return add(value); }
        bool number_float(Json::number_float_t value, std::string const&) { return add(value); }
        bool string(std::string& value) { return add(std::move(value)); }
        bool binary(Json::binary_t& value) { return add(std::move(value)); }

        bool start_object(std::size_t) { return open(Json::value_t::object); }
        bool start_array(std::size_t) { return open(Json::value_t::array); }
        bool end_object() { return close(); }
        bool end_array() { return close(); }

        bool key(std::string& name)
        {
            if (too_deep())
                return refuse_depth();
            auto& container = m_open.back();
            auto& members = static_cast<Members&>(container.value->get_ref<Json::object_t&>());
            if (auto found = find_member(container, members, name)) {
                if (m_options.reject_duplicate_keys)
                    return fail("duplicate key \"" + name + "\"");
                // As the library does: the first place, the last value.
                m_member = &members[*found].second;
                return true;
            }
            if (!container.key_index.empty())
                container.key_index.emplace(name, members.size());
            members.emplace_back(std::move(name), Json());
            m_member = &members.back().second;
            return true;
        }

        bool parse_error(std::size_t, std::string const&, Json::exception const& error) { return fail(error.what()); }

        Json take_document() { return std::move(m_root); }
        std::string const& error() const { return m_error; }

    private:
        using Members = Json::object_t::Container;

        // Objects up to this many members are searched in place; that is cheaper than an index.
        static constexpr std::size_t linear_search_limit = 16;

        struct OpenContainer {
            Json* value;
            // Key to member position, built once the object outgrows the linear search.
            std::unordered_map<std::string, std::size_t> key_index;
        };

        // The depth of a value is the number of containers around it, as the library's
        // callback counts it, so the limit stays where it always was.
        bool too_deep() const { return m_open.size() > m_options.max_depth; }

        bool refuse_depth() { return fail("nesting deeper than " + std::to_string(m_options.max_depth) + " levels"); }

        bool fail(std::string message)
        {
            m_error = std::move(message);
            return false;
        }

        static std::optional<std::size_t> find_member(
            OpenContainer& container, Members const& members, std::string const& name)
        {
            if (container.key_index.empty() && members.size() > linear_search_limit) {
                container.key_index.reserve(members.size() * 2);
                for (std::size_t i = 0; i < members.size(); ++i)
                    container.key_index.emplace(members[i].first, i);
            }
            if (!container.key_index.empty()) {
                auto it = container.key_index.find(name);
                return it == container.key_index.end() ? std::nullopt : std::optional(it->second);
            }
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (members[i].first == name)
                    return i;
            }
            return std::nullopt;
        }

        // Puts a value where the document expects the next one: the root, the end of the
        // open array, or the member whose key came last.
        Json* place(Json&& value)
        {
            if (m_open.empty()) {
                m_root = std::move(value);
                return &m_root;
            }
            auto& parent = *m_open.back().value;
            if (parent.is_array()) {
                auto& items = parent.get_ref<Json::array_t&>();
                items.push_back(std::move(value));
                return &items.back();
            }
            *m_member = std::move(value);
            return m_member;
        }

        template<typename Value>
        bool add(Value&& value)
        {
            if (too_deep())
                return refuse_depth();
            place(Json(std::forward<Value>(value)));
            return true;
        }

        bool open(Json::value_t type)
        {
            if (too_deep())
                return refuse_depth();
            // A container's place never moves while it is open: its parent grows only after it closes.
            m_open.push_back({ place(Json(type)), {} });
            return true;
        }

        bool close()
        {
            m_open.pop_back();
            return true;
        }

        JsonReadOptions m_options;
        Json m_root;
        std::vector<OpenContainer> m_open;
        Json* m_member { nullptr };
        std::string m_error;
    };

}

std::string_view skip_byte_order_marks(std::string_view text)
{
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    while (text.starts_with(bom))
        text.remove_prefix(bom.size());
    return text;
}

std::expected<Json, std::string> parse_json(std::string_view text, JsonReadOptions options)
{
    try {
        DocumentBuilder builder(options);
        bool parsed = Json::sax_parse(text.data(), text.data() + text.size(), &builder, Json::input_format_t::json,
            /* strict */ true, /* ignore_comments */ false);
        if (!parsed)
            return std::unexpected(builder.error());
        return builder.take_document();
    } catch (std::exception const& error) {
        return std::unexpected(std::string(error.what()));
    }
}

static std::string dump(Json const& value, int indent)
{
    try {
        return value.dump(indent, ' ', /* ensure_ascii */ false, Json::error_handler_t::replace);
    } catch (...) {
        return {};
    }
}

std::string to_compact_json(Json const& value)
{
    return dump(value, -1);
}

std::string to_pretty_json(Json const& value)
{
    return dump(value, 2);
}

Json const* json_member(Json const& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(std::string(key));
    return it == object.end() ? nullptr : &*it;
}

std::string const* json_string(Json const& object, std::string_view key)
{
    auto const* member = json_member(object, key);
    return member && member->is_string() ? &member->get_ref<std::string const&>() : nullptr;
}

}
