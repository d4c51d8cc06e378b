/*
 * Answers requests about a video's scenes and their media. Listing reads the video's images with
 * sizes, its clips and its scenes. enrich_scene_media then adds to each scene object the full
 * records of the files that its "images" and "videos" lists name. Saving validates the posted
 * scenes and answers with what the store returns. The prompt and delete handlers answer with no
 * content.
 */
#include "api/scene_handlers.hpp"

#include "api/video_json.hpp"
#include "http/request_body.hpp"
#include "http/responses.hpp"
#include "i18n/translate.hpp"
#include "scenes/scene_checks.hpp"
#include "store/scene_store.hpp"
#include "store/video_media.hpp"

#include <unordered_map>

namespace morvane {

namespace {

    std::string const& video_id(VideoRouteContext const& route)
    {
        return route.params[0];
    }

    // The records of the files that the scene's list names, in the list's order; the first
    // file of a name counts.
    template<typename File, typename NameOf, typename Record>
    Json media_items(
        Json const& scene, std::string_view list_key, std::vector<File> const& files, NameOf name_of, Record record)
    {
        Json items = Json::array();
        auto const* names = json_member(scene, list_key);
        if (!names || !names->is_array())
            return items;
        // Built again for each scene and its list. try_emplace keeps the first file of a repeated
        // name, and the string_view keys point into files, which outlives the map.
        std::unordered_map<std::string_view, File const*> by_name;
        for (auto const& file : files)
            by_name.try_emplace(name_of(file), &file);
        // Entries that are not strings, or that name no listed file, are dropped, so a scene
        // naming a deleted file shows one item fewer.
        for (auto const& name : *names) {
            if (!name.is_string())
                continue;
            auto const found = by_name.find(name.get_ref<std::string const&>());
            if (found != by_name.end())
                items.push_back(record(*found->second));
        }
        return items;
    }

    HttpResponse scenes_response(Json scenes)
    {
        Json answer = Json::object();
        answer["scenes"] = std::move(scenes);
        return json_response(200, answer);
    }

}

// Takes the scenes by value and returns them with imageItems and videoItems set, leaving
// non-object entries as they are. A file named twice in a scene's list appears twice in its items.
std::vector<Json> enrich_scene_media(AppState const& state, std::vector<Json> scenes,
    std::vector<SizedMediaFile> const& images, std::vector<MediaFile> const& clips, std::string_view channel_id,
    std::string_view video_id)
{
    auto const image_name = [](SizedMediaFile const& image) -> std::string_view { return image.file.name; };
    auto const image_record
        = [&](SizedMediaFile const& image) { return image_json(state, image, channel_id, video_id); };
    auto const clip_name = [](MediaFile const& clip) -> std::string_view { return clip.name; };
    auto const clip_record = [&](MediaFile const& clip) { return clip_json(state, clip, channel_id, video_id); };
    for (auto& scene : scenes) {
        if (!scene.is_object())
            continue;
        scene["imageItems"] = media_items(scene, "images", images, image_name, image_record);
        scene["videoItems"] = media_items(scene, "videos", clips, clip_name, clip_record);
    }
    return scenes;
}

Result<HttpResponse> scene_list_answer(VideoRouteContext const& route)
{
    // The media files are listed before the scenes are read, and the first failing read ends the
    // request with its error.
    auto const images = TRY(list_images_with_size(route.root, route.channel_id, video_id(route)));
    auto const clips = TRY(list_clip_files(route.root, route.channel_id, video_id(route)));
    auto scenes = TRY(read_scenes(route.root, route.channel_id, video_id(route)));
    return scenes_response(
        enrich_scene_media(route.state, std::move(scenes), images, clips, route.channel_id, video_id(route)));
}

Result<HttpResponse> save_scenes_answer(VideoRouteContext const& route)
{
    auto const& body = route.request.request.body;
    TRY(check_body_size(body.size(), scenes_body_limit, translate("scenesInvalid")));
    auto const object = TRY(parse_json_body(body));
    // A missing "scenes" member is validated as null, so validate_scenes decides how that case is
    // reported.
    auto const* posted = json_member(object, "scenes");
    auto scenes = TRY(validate_scenes(posted ? *posted : Json(nullptr)));
    return scenes_response(TRY(save_scenes(route.root, route.channel_id, video_id(route), std::move(scenes))));
}

Result<HttpResponse> save_scene_prompts_answer(VideoRouteContext const& route)
{
    auto const& body = route.request.request.body;
    TRY(check_body_size(body.size(), scene_prompts_body_limit, translate("flow.tooBig")));
    // Unlike the scene save, bad JSON is no error of its own here: unparsable text, a non-object
    // and a missing member all reach validate_prompt_flow as a null pointer.
    auto const parsed = try_parse_json(body);
    Json const* prompts = parsed && parsed->is_object() ? json_member(*parsed, "prompts") : nullptr;
    auto const updates = TRY(validate_prompt_flow(prompts));
    TRY(save_scene_prompts(route.root, route.channel_id, video_id(route), updates));
    return no_content();
}

Result<HttpResponse> delete_scene_image_answer(VideoRouteContext const& route)
{
    TRY(delete_scene_image(route.root, route.channel_id, video_id(route), route.params[1]));
    return no_content();
}

Result<HttpResponse> delete_image_answer(VideoRouteContext const& route)
{
    TRY(delete_image_file(route.root, route.channel_id, video_id(route), route.params[1]));
    return no_content();
}

Result<HttpResponse> delete_clip_answer(VideoRouteContext const& route)
{
    TRY(delete_clip_file(route.root, route.channel_id, video_id(route), route.params[1]));
    return no_content();
}

}
