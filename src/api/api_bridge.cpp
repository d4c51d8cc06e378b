#include "api/api_bridge.hpp"

#include "api/router.hpp"
#include "http/blocking_pool.hpp"
#include "http/error_response.hpp"
#include "http/responses.hpp"

#include <atomic>
#include <cstdio>

namespace morvane {

namespace {

    // The last resort when even the error answer cannot be built (no memory, no catalogue).
    HttpResponse bare_internal_answer()
    {
        HttpResponse response;
        response.status = 500;
        try {
            add_cors_headers(response);
        } catch (...) {
        }
        return response;
    }

    HttpResponse internal_answer(std::string_view cause)
    {
        try {
            auto response = error_response(AppError::internal(std::string(cause)));
            add_cors_headers(response);
            return response;
        } catch (...) {
            return bare_internal_answer();
        }
    }

    // Holds the responder until the one answer; a task dropped without answering (its pool
    // gone) still answers, so no request is left hanging.
    class OnceResponder {
    public:
        explicit OnceResponder(Responder responder) : m_responder(std::move(responder)) { }
        OnceResponder(OnceResponder&& other) noexcept
            : m_responder(std::move(other.m_responder))
            , m_answered(std::exchange(other.m_answered, true))
        {
        }
        ~OnceResponder()
        {
            if (!m_answered)
                answer(internal_answer("no thread could serve the request"));
        }

        void answer(HttpResponse response)
        {
            if (std::exchange(m_answered, true) || !m_responder)
                return;
            try {
                m_responder(std::move(response));
            } catch (...) {
                std::fputs("Внутрішня помилка: the api responder threw\n", stderr);
            }
        }

    private:
        Responder m_responder;
        bool m_answered { false };
    };

}

HttpResponse answer_api_request(AppState const& state, HttpRequest request)
{
    try {
        return route_request(state, std::move(request));
    } catch (std::exception const& error) {
        return internal_answer(error.what());
    } catch (...) {
        return internal_answer("unknown exception");
    }
}

void spawn_api_request(std::shared_ptr<AppState const> state, HttpRequest request, Responder responder)
{
    BlockingPool::Task task = [state = std::move(state), request = std::move(request),
                                  responder = OnceResponder(std::move(responder))]() mutable {
        responder.answer(answer_api_request(*state, std::move(request)));
    };
    // With no thread to run it, the dropped task answers Internal at once: the host's
    // thread never serves a request itself.
    if (!blocking_pool().submit(std::move(task)))
        task = nullptr;
}

}
