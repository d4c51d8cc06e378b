/*
 * Reads and writes the text of config.json. parse_config_text accepts the settings either as an
 * object keyed by name or as an array by position, and each key record the same way, with
 * read_field and read_key_record doing the typed reads. config_to_json always writes the object
 * form.
 */
#include "config/config_format.hpp"

#include <array>

namespace morvane {

namespace {

    // Leaves `out` untouched and reports false on any non-string, which fails the whole parse.
    bool read_text(Json const& value, std::string& out)
    {
        if (!value.is_string())
            return false;
        out = value.get_ref<std::string const&>();
        return true;
    }

    std::optional<ElevenLabsKey> read_key_record(Json const& value)
    {
        ElevenLabsKey record;
        // Pointers into `record` let one loop fill the fields by name or by position, in the same
        // order.
        std::array<std::string*, 3> const fields { &record.id, &record.name, &record.key };
        if (value.is_object()) {
            static constexpr std::array<std::string_view, 3> names { "id", "name", "key" };
            // Unknown members are skipped and missing ones stay empty; for example, {"id":"k1"}
            // gives a record with an empty name and key.
            for (auto const& [name, member] : value.items()) {
                for (std::size_t i = 0; i < names.size(); ++i) {
                    if (name == names[i] && !read_text(member, *fields[i]))
                        return std::nullopt;
                }
            }
            return record;
        }
        // A shorter array fills only the leading fields: ["k1","Main"] gives id k1, name Main and
        // an empty key. An array of more than three elements is refused.
        if (value.is_array() && value.size() <= fields.size()) {
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (!read_text(value[i], *fields[i]))
                    return std::nullopt;
            }
            return record;
        }
        return std::nullopt;
    }

    bool read_key_list(Json const& value, std::vector<ElevenLabsKey>& out)
    {
        if (!value.is_array())
            return false;
        // One bad record refuses the whole list, and so the whole file.
        for (auto const& element : value) {
            auto record = read_key_record(element);
            if (!record)
                return false;
            out.push_back(std::move(*record));
        }
        return true;
    }

    // The six fields in their written order, each with its reader.
    bool read_field(Config& config, std::size_t index, Json const& value)
    {
        switch (index) {
        case 0:
            return read_text(value, config.base_folder);
        case 1:
            return read_text(value, config.whisper_model);
        case 2:
            return read_text(value, config.whisper_language);
        case 3:
            return read_text(value, config.language);
        case 4:
            return read_key_list(value, config.eleven_labs_keys);
        case 5:
            return read_text(value, config.eula_accepted);
        default:
            return false;
        }
    }

    constexpr std::array<std::string_view, 6> field_names {
        "baseFolder",
        "whisperModel",
        "whisperLanguage",
        "language",
        "elevenLabsKeys",
        "eulaAccepted",
    };

}

std::optional<Config> parse_config_text(std::string_view bytes)
{
    // Duplicates are refused at every level, so a repeated key can never pick a winner.
    auto parsed = parse_json(skip_byte_order_marks(bytes), { .reject_duplicate_keys = true });
    if (!parsed)
        return std::nullopt;

    // Fields absent from the text keep Config's empty defaults.
    Config config;
    if (parsed->is_object()) {
        // Names not among the six are ignored, but a known name whose value has the wrong type
        // refuses the file.
        for (auto const& [name, value] : parsed->items()) {
            for (std::size_t i = 0; i < field_names.size(); ++i) {
                if (name == field_names[i] && !read_field(config, i, value))
                    return std::nullopt;
            }
        }
        return config;
    }
    // In the positional form, ["/data","base"] sets baseFolder to /data and whisperModel to base,
    // and leaves the other four empty; seven or more elements are refused.
    if (parsed->is_array() && parsed->size() <= field_names.size()) {
        for (std::size_t i = 0; i < parsed->size(); ++i) {
            if (!read_field(config, i, (*parsed)[i]))
                return std::nullopt;
        }
        return config;
    }
    return std::nullopt;
}

Json config_to_json(Config const& config)
{
    // Records are written as objects whatever form they were read in, so a positional file takes
    // the object form at the next save.
    Json keys = Json::array();
    for (auto const& record : config.eleven_labs_keys) {
        Json entry = Json::object();
        entry["id"] = record.id;
        entry["name"] = record.name;
        entry["key"] = record.key;
        keys.push_back(std::move(entry));
    }
    Json out = Json::object();
    out["baseFolder"] = config.base_folder;
    out["whisperModel"] = config.whisper_model;
    out["whisperLanguage"] = config.whisper_language;
    out["language"] = config.language;
    out["elevenLabsKeys"] = std::move(keys);
    out["eulaAccepted"] = config.eula_accepted;
    return out;
}

}
