/*
 * Builds the JSON body for each kind of AppError and takes the answer's status from the error
 * itself.
 */
#include "http/error_response.hpp"

#include "http/responses.hpp"
#include "i18n/translate.hpp"

#include <cstdio>

namespace morvane {

HttpResponse error_response(AppError const& error)
{
    Json body = Json::object();
    switch (error.kind) {
    case AppError::Kind::Validation:
        body["error"] = error.message;
        // A Validation error always carries a field member, which is empty when the error names
        // none, while a Status error adds the field only when it has one.
        body["field"] = error.field.value_or("");
        break;
    case AppError::Kind::BadRequest:
    case AppError::Kind::NotFound:
        body["error"] = error.message;
        break;
    case AppError::Kind::Storage:
        body["error"] = error.message;
        body["code"] = "storage";
        break;
    case AppError::Kind::Status:
        body["error"] = error.message;
        if (error.field)
            body["field"] = *error.field;
        break;
    case AppError::Kind::Internal: {
        // One write, so lines of concurrent requests never interleave.
        std::string line = "Внутрішня помилка: " + error.message + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
        // The raw cause goes only to standard error; the page sees just the translated text.
        body["error"] = translate("internal");
        break;
    }
    }
    return json_response(error.http_status(), body);
}

}
