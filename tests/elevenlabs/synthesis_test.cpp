/*
 * Tests speech synthesis against a local HTTP server that answers like the text-to-speech service.
 * FakeElevenLabs answers the subscription query with a chosen tier and hands every other request
 * to a callback with a running index, so each test can script the answer to each speech request.
 * Each test calls elevenlabs_synthesize and then checks several things: the WAV it returns (sample
 * rate at bytes 24 to 27, PCM after the 44-byte header), the recorded requests (target, headers,
 * JSON body with neighbour texts), the error it maps to, and that a failure stops any later
 * request.
 */
#include "elevenlabs/speech_text.hpp"
#include "elevenlabs/synthesis.hpp"
#include "i18n/translate.hpp"
#include "support/http_test_server.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <mutex>

using namespace morvane;
using namespace morvane::testing;
using namespace std::chrono_literals;

namespace {

// Status 200 with an audio/pcm content type, which synthesis accepts as audio; a JSON or HTML type
// with the same status is refused further down.
TestResponse pcm_answer(std::string bytes)
{
    return TestResponse { .status = 200, .headers = { { "Content-Type", "audio/pcm" } }, .body = std::move(bytes) };
}

// The service: a subscription with `tier`, and `speak` for every text-to-speech request
// (`index` counts those requests from 0).
class FakeElevenLabs {
public:
    using Speak = std::function<TestResponse(TestRequest const&, int index)>;

    // tier_json is spliced into the answer as raw JSON, so a string tier needs its own quotes, as
    // in R"("creator")", while "7" or "null" give non-string tiers. m_server is declared last, so
    // it is built after, and destroyed before, the members its handler uses.
    FakeElevenLabs(std::string tier_json, Speak speak)
        : m_speak(std::move(speak))
        , m_server([this, tier_json](TestRequest const& request) {
            // Subscription queries never reach m_speak and never advance the count, so index 0 is
            // always the first speech request.
            if (request.path() == "/v1/user/subscription")
                return TestResponse::json(R"({"tier":)" + tier_json + "}");
            // The lock keeps the counter increment and the callback call together when requests
            // arrive concurrently.
            std::lock_guard guard(m_lock);
            // Post-increment hands the callback the count before this request, so indexes run 0,
            // 1, 2.
            return m_speak(request, m_spoken++);
        })
    {
    }

    // Default limits unless a test passes some, as the timeout test does with a 400 ms speech
    // limit.
    ElevenLabsClient client(ElevenLabsLimits limits = {}) const
    {
        return ElevenLabsClient(m_server.base_url(), limits);
    }
    std::vector<TestRequest> speech_requests() const
    {
        auto requests = m_server.requests();
        // With subscription queries removed, the position of a request in the list lines up with
        // the index its callback saw.
        std::erase_if(requests, [](auto const& request) { return request.path() == "/v1/user/subscription"; });
        return requests;
    }
    // Counts every request, the subscription query included.
    std::size_t request_count() const { return m_server.request_count(); }

private:
    std::mutex m_lock;
    Speak m_speak;
    int m_spoken { 0 };
    HttpTestServer m_server;
};

// Reads the little-endian sample-rate field of the 44-byte WAV header. The top byte is widened to
// uint32_t before the 24-bit shift, so a byte of 0x80 or more cannot overflow the int that uint8_t
// promotes to.
uint32_t wav_rate(std::string const& wav)
{
    return static_cast<uint8_t>(wav[24]) | static_cast<uint8_t>(wav[25]) << 8 | static_cast<uint8_t>(wav[26]) << 16
        | static_cast<uint32_t>(static_cast<uint8_t>(wav[27])) << 24;
}

// The space and slash in the voice id exercise path encoding: "voice 1/x" must reach the server as
// "voice+1%2Fx".
constexpr SpeechRequest voice {
    .voice_id = "voice 1/x", .model_id = "eleven_multilingual_v2", .stability = 0.3, .similarity_boost = 0.1
};

// Three 3000-character lines joined by newlines; the tests expect the splitter to turn this into
// exactly three chunks and three speech requests.
std::string three_chunk_script()
{
    return std::string(3000, 'a') + "\n" + std::string(3000, 'b') + "\n" + std::string(3000, 'c');
}

}

TEST(SpeechSynthesis, SpeaksChunksInOrderWithTheirNeighbours)
{
    // Each answer is four copies of its index digit, so the joined PCM "000011112222" proves that
    // the chunks are spoken and joined in order.
    FakeElevenLabs service(R"("creator")",
        [](TestRequest const&, int index) { return pcm_answer(std::string(4, static_cast<char>('0' + index))); });
    auto wav = elevenlabs_synthesize(service.client(), "key", voice, three_chunk_script());
    ASSERT_TRUE(wav) << wav.error().message;
    EXPECT_EQ(wav->substr(44), "000011112222");
    // The creator tier gets the 24000 rate.
    EXPECT_EQ(wav_rate(*wav), 24000u);

    auto requests = service.speech_requests();
    ASSERT_EQ(requests.size(), 3u);
    // The expected chunks come from the same splitter, so this test checks how requests use the
    // chunks, not where the text is split.
    auto chunks = split_speech_text(three_chunk_script());
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(requests[i].method, "POST");
        EXPECT_EQ(requests[i].target, "/v1/text-to-speech/voice+1%2Fx?output_format=pcm_24000");
        EXPECT_EQ(requests[i].header("xi-api-key"), "key");
        EXPECT_EQ(requests[i].header("Content-Type"), "application/json");
        // The body is compared as exact compact JSON text, so the field set and how it is
        // serialized must both match.
        Json expected = { { "text", chunks[i] }, { "model_id", "eleven_multilingual_v2" },
            { "voice_settings", { { "stability", 0.3 }, { "similarity_boost", 0.1 } } } };
        // The first chunk has no previous_text and the last has no next_text; the middle chunk
        // carries both.
        if (i > 0)
            expected["previous_text"] = chunks[i - 1];
        if (i < 2)
            expected["next_text"] = chunks[i + 1];
        EXPECT_EQ(requests[i].body, to_compact_json(expected)) << i;
    }
}

TEST(SpeechSynthesis, SingleChunkHasNoNeighboursAndNonFiniteSettingsAreNull)
{
    SpeechRequest odd_settings = voice;
    odd_settings.stability = std::numeric_limits<double>::infinity();
    odd_settings.similarity_boost = std::numeric_limits<double>::quiet_NaN();
    // Built directly for chunk 0 of a one-chunk list, so neither neighbour field appears; infinity
    // and NaN have no JSON number form and come out as null.
    Json body = speech_body(odd_settings, { "only" }, 0);
    EXPECT_EQ(to_compact_json(body),
        R"({"text":"only","model_id":"eleven_multilingual_v2","voice_settings":{"stability":null,"similarity_boost":null}})");
}

TEST(SpeechSynthesis, TierChoosesTheSampleRate)
{
    struct Case {
        char const* tier;
        uint32_t rate;
    };
    // Tier matching ignores case ("PrO"), and "Enterprise_2" still counts as a high tier; a
    // number, null or missing tier falls back to 24000.
    std::vector<Case> cases = {
        { R"("PrO")", 44100 },
        { R"("professional")", 44100 },
        { R"("scale")", 44100 },
        { R"("business")", 44100 },
        { R"("growing_business")", 44100 },
        { R"("Enterprise_2")", 44100 },
        { R"("creator")", 24000 },
        { R"("free")", 24000 },
        { "7", 24000 },
        { "null", 24000 },
    };
    for (auto const& test : cases)
        EXPECT_EQ(sample_rate_for_tier(*parse_json(std::string(R"({"tier":)") + test.tier + "}")), test.rate)
            << test.tier;
    EXPECT_EQ(sample_rate_for_tier(Json::object()), 24000u);

    // A failed subscription query is no failure of the synthesis.
    HttpTestServer failing([](TestRequest const& request) {
        if (request.path() == "/v1/user/subscription")
            return TestResponse::json("{}", 500);
        return pcm_answer("ab");
    });
    auto wav = elevenlabs_synthesize(ElevenLabsClient(failing.base_url()), "key", voice, "Hello.");
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav_rate(*wav), 24000u);
    EXPECT_EQ(failing.requests().back().target, "/v1/text-to-speech/voice+1%2Fx?output_format=pcm_24000");
}

TEST(SpeechSynthesis, FirstChunkRefusedAtTheHighRateFallsBackOnce)
{
    struct Case {
        char const* name;
        std::vector<uint16_t> statuses; // per request; 200 speaks
        bool succeeds;
        std::vector<std::string> rates; // output_format of each request
    };
    // Only a 403 or 422 on the first chunk at the high rate is retried, once, at 24000, and the
    // rest continue at 24000. A second refusal, a 401, a 5xx, or a refusal of a later chunk fails
    // without retry.
    std::vector<Case> cases = {
        { "403 first chunk retried at 24000", { 403, 200, 200, 200 }, true,
            { "pcm_44100", "pcm_24000", "pcm_24000", "pcm_24000" } },
        { "422 first chunk retried at 24000", { 422, 200, 200, 200 }, true,
            { "pcm_44100", "pcm_24000", "pcm_24000", "pcm_24000" } },
        { "only once", { 403, 403 }, false, { "pcm_44100", "pcm_24000" } },
        { "401 is not retried", { 401 }, false, { "pcm_44100" } },
        { "5xx is not retried", { 500 }, false, { "pcm_44100" } },
        { "a later chunk is not retried", { 200, 403 }, false, { "pcm_44100", "pcm_44100" } },
    };
    for (auto const& test : cases) {
        FakeElevenLabs service(R"("pro")", [&](TestRequest const&, int index) {
            // Requests past the listed statuses are answered with 200.
            auto status = index < static_cast<int>(test.statuses.size()) ? test.statuses[index] : uint16_t { 200 };
            return status == 200 ? pcm_answer("xy") : TestResponse::json("{}", status);
        });
        auto wav = elevenlabs_synthesize(service.client(), "key", voice, three_chunk_script());
        ASSERT_EQ(wav.has_value(), test.succeeds) << test.name;
        auto requests = service.speech_requests();
        if (test.succeeds) {
            EXPECT_EQ(wav_rate(*wav), 24000u) << test.name;
            // 44 header bytes plus three chunks of 2 bytes each give 50; the refused first answer
            // adds nothing.
            EXPECT_EQ(wav->size(), 44u + 6u) << test.name; // the refused answer is not audio
        } else {
            // No chunk after the failing one is asked for.
            EXPECT_EQ(requests.size(), test.statuses.size()) << test.name;
        }
        std::vector<std::string> rates;
        for (auto const& request : requests)
            rates.push_back(request.query().substr(request.query().find('=') + 1));
        EXPECT_EQ(rates, test.rates) << test.name;
    }
}

TEST(SpeechSynthesis, RefusalsAreMapped)
{
    FakeElevenLabs service(R"("free")", [](TestRequest const&, int) {
        // A detail status of quota_exceeded wins over the HTTP 401 and maps to 502 with the quota
        // message; a bare 401 with no body maps to the invalid-key message.
        return TestResponse::json(R"({"detail":{"status":"quota_exceeded","message":"no"}})", 401);
    });
    auto wav = elevenlabs_synthesize(service.client(), "key", voice, "Hello.");
    EXPECT_EQ(wav.error(), AppError::status(502, translate("elevenLabs.quotaExceeded")));

    FakeElevenLabs bare(R"("free")", [](TestRequest const&, int) { return TestResponse { .status = 401 }; });
    auto refused = elevenlabs_synthesize(bare.client(), "key", voice, "Hello.");
    EXPECT_EQ(refused.error().message, translate("elevenLabs.invalidKey"));
    EXPECT_EQ(refused.error(), AppError::status(502, translate("elevenLabs.invalidKey")));
}

TEST(SpeechSynthesis, EmptyTextGivesAnEmptyWavAfterTheSubscriptionQuery)
{
    FakeElevenLabs service(R"("pro")", [](TestRequest const&, int) { return pcm_answer("never"); });
    // Whitespace-only text still triggers the subscription query (one request in all), sends no
    // speech request and gives a header-only WAV at the pro rate of 44100.
    auto wav = elevenlabs_synthesize(service.client(), "key", voice, " \n\r\n ");
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->size(), 44u);
    EXPECT_EQ(wav_rate(*wav), 44100u);
    EXPECT_EQ(service.request_count(), 1u);
    EXPECT_TRUE(service.speech_requests().empty());
}

TEST(SpeechSynthesis, OddByteCountNeverShiftsTheLaterAudio)
{
    FakeElevenLabs service(R"("free")", [](TestRequest const&, int index) {
        // The first answer has an odd length, 3 bytes; its stray byte is dropped so "CCDD" starts
        // on a 16-bit sample boundary. That leaves 2 + 4 + 2 = 8 data bytes, and byte 40 is the
        // low byte of the data size.
        return index == 0 ? pcm_answer("AAB") : pcm_answer(index == 1 ? "CCDD" : "EE");
    });
    auto wav = elevenlabs_synthesize(service.client(), "key", voice, three_chunk_script());
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->substr(44), "AACCDDEE");
    EXPECT_EQ(static_cast<uint8_t>((*wav)[40]), 8u);
}

TEST(SpeechSynthesis, AnswerThatIsNotAudioIsAnError)
{
    // A JSON or HTML content type is refused as bad audio right after the first speech request;
    // application/octet-stream is accepted.
    for (char const* type : { "application/json", "text/html; charset=utf-8" }) {
        FakeElevenLabs service(R"("free")", [&](TestRequest const&, int) {
            return TestResponse { .status = 200, .headers = { { "Content-Type", type } }, .body = R"({"ok":1})" };
        });
        auto wav = elevenlabs_synthesize(service.client(), "key", voice, three_chunk_script());
        EXPECT_EQ(wav.error(), AppError::status(502, translate("elevenLabs.badAudio"))) << type;
        EXPECT_EQ(service.speech_requests().size(), 1u);
    }
    FakeElevenLabs untyped(R"("free")", [](TestRequest const&, int) {
        return TestResponse {
            .status = 200, .headers = { { "Content-Type", "application/octet-stream" } }, .body = "zz"
        };
    });
    EXPECT_TRUE(elevenlabs_synthesize(untyped.client(), "key", voice, "Hi."));
}

TEST(SpeechSynthesis, BrokenOrLateAnswersAreNetworkErrorsAndStopTheSynthesis)
{
    // Formatting the message with an empty error gives the text that each network error message
    // must start with; this relies on the error detail ending the message.
    auto network_prefix = translate_with_args("elevenLabs.network", { { "error", "" } });
    // The four failures are a body cut after 4 of 10 bytes, a cut followed by a 2 s stall, headers
    // delayed by 2 s, and a connection closed without any answer. Each outlasts or breaks the 400
    // ms speech limit.
    std::vector<std::function<TestResponse()>> failures = {
        [] {
            auto cut = pcm_answer("0123456789");
            cut.cut_body_at = 4;
            return cut;
        },
        [] {
            auto stalled = pcm_answer("0123456789");
            stalled.cut_body_at = 4;
            stalled.stall = 2s;
            return stalled;
        },
        [] {
            auto slow = pcm_answer("01");
            slow.head_delay = 2s;
            return slow;
        },
        [] { return TestResponse { .close_without_answer = true }; },
    };
    for (std::size_t i = 0; i < failures.size(); ++i) {
        // Every request after the first fails, so a transport's own resend on a fresh
        // connection fails too.
        FakeElevenLabs service(
            R"("free")", [&](TestRequest const&, int index) { return index >= 1 ? failures[i]() : pcm_answer("ok"); });
        // The key "sk_key" is checked below so that it never appears in the error message.
        auto wav = elevenlabs_synthesize(service.client({ .speech = 400ms }), "sk_key", voice, three_chunk_script());
        ASSERT_FALSE(wav) << i;
        EXPECT_EQ(wav.error().code, 502);
        EXPECT_TRUE(wav.error().message.starts_with(network_prefix)) << wav.error().message;
        EXPECT_EQ(wav.error().message.find("sk_key"), std::string::npos);
        // No request body may carry the third chunk's "ccc" text, so synthesis must stop once the
        // second chunk fails.
        for (auto const& request : service.speech_requests())
            EXPECT_EQ(request.body.find(R"("text":"ccc)"), std::string::npos) << "the third chunk was sent";
    }
}

TEST(SpeechSynthesis, InvalidKeySendsNoSpeechRequest)
{
    FakeElevenLabs service(R"("pro")", [](TestRequest const&, int) { return pcm_answer("ok"); });
    // A key with a newline is refused with 502 before any request, even before the subscription
    // query, so the count stays 0.
    auto wav = elevenlabs_synthesize(service.client(), "bad\nkey", voice, "Hello.");
    ASSERT_FALSE(wav);
    EXPECT_EQ(wav.error().code, 502);
    EXPECT_EQ(service.request_count(), 0u);
}
