/*
 * The key header is checked before the path, so a request with any other key gets the 401
 * invalid_api_key body whatever its path. The three known paths answer fixed JSON in the service's
 * own snake_case shape, and any other path gets an empty object with 404.
 */
#pragma once

// A service that knows one live key, "sk_live", and answers the three key queries.

#include "support/http_test_server.hpp"

namespace morvane::testing {

inline TestResponse fake_key_service(TestRequest const& request)
{
    if (request.header("xi-api-key") != "sk_live")
        return TestResponse::json(R"({"detail":{"status":"invalid_api_key","message":"Invalid API key"}})", 401);
    if (request.path() == "/v1/user/subscription")
        return TestResponse::json(R"({"tier":"pro","status":"active","character_count":5,"character_limit":10})");
    if (request.path() == "/v1/models")
        return TestResponse::json(R"([{"model_id":"m","name":"M","can_do_text_to_speech":true}])");
    if (request.path() == "/v2/voices")
        return TestResponse::json(R"({"voices":[{"voice_id":"v","name":"Ann"}],"has_more":false})");
    return TestResponse::json("{}", 404);
}

}
