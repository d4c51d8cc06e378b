#pragma once

// The one error type of every backend operation, and the Result alias built on it.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace morvane {

struct AppError {
    enum class Kind : uint8_t {
        Validation, // 400, always with a field
        BadRequest, // 400
        NotFound, // 404
        Storage, // 503, body carries "code": "storage"
        Status, // explicit code (409, 413, 502), optional field
        Internal, // 500, message is the raw cause and never reaches the answer
    };

    Kind kind { Kind::Internal };
    uint16_t code { 500 };
    std::string message;
    std::optional<std::string> field;

    static AppError validation(std::string message, std::string field)
    {
        return { Kind::Validation, 400, std::move(message), std::move(field) };
    }
    static AppError bad_request(std::string message) { return { Kind::BadRequest, 400, std::move(message), {} }; }
    static AppError not_found(std::string message) { return { Kind::NotFound, 404, std::move(message), {} }; }
    static AppError storage(std::string message) { return { Kind::Storage, 503, std::move(message), {} }; }
    static AppError status(uint16_t code, std::string message, std::optional<std::string> field = {})
    {
        return { Kind::Status, code, std::move(message), std::move(field) };
    }
    static AppError internal(std::string message) { return { Kind::Internal, 500, std::move(message), {} }; }

    uint16_t http_status() const { return code; }
    bool operator==(AppError const&) const = default;
};

template<typename T>
using Result = std::expected<T, AppError>;

// An I/O failure as an Internal error: the system's message, then " (os error N)".
AppError internal_from_io(std::error_code const& error);

// A Validation error; the message is already translated.
inline AppError validation_error(std::string message, std::string field)
{
    return AppError::validation(std::move(message), std::move(field));
}

// Diagnostic text of an error, e.g. Status(413, "message", Some("field")).
std::string debug_app_error(AppError const& error);

namespace detail {

    template<typename T, typename E>
    T release_value(std::expected<T, E>& result)
    {
        return std::move(*result);
    }

    template<typename E>
    void release_value(std::expected<void, E>&)
    {
    }

}

}

// Unwraps an expected value or returns its error from the enclosing function.
#define TRY(expression)                                                                                                \
    ({                                                                                                                 \
        auto&& _morvane_try_result = (expression);                                                                     \
        if (!_morvane_try_result.has_value()) [[unlikely]]                                                             \
            return std::unexpected(std::move(_morvane_try_result).error());                                            \
        ::morvane::detail::release_value(_morvane_try_result);                                                         \
    })
