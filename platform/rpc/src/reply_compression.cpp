#include "reply_compression.h"

#include <charconv>
#include <new>

#include <zlib.h>

namespace qor::rpc4 {
namespace {

// zlib's window bits: 15 writes the zlib format, which is HTTP's "deflate";
// adding 16 writes the gzip format.
constexpr int deflate_window = 15;
constexpr int gzip_window = 15 + 16;
// The fastest level: meshes and results already shrink to about a ninth,
// and the worker that compresses is not free for the next call meanwhile.
constexpr int level = 1;

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool same_letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The weight "q=..." of one element of the list; 1 without one. An
// unreadable weight counts as a refusal: the client meant something else.
double weight_of(std::string_view parameters) {
    while (!parameters.empty()) {
        const std::size_t end = parameters.find(';');
        const std::string_view parameter = trimmed(parameters.substr(0, end));
        parameters = end == std::string_view::npos ? std::string_view() : parameters.substr(end + 1);
        if (parameter.size() < 2 || (parameter[0] != 'q' && parameter[0] != 'Q') || parameter[1] != '=') continue;
        const std::string_view value = parameter.substr(2);
        double q = 0.0;
        const auto [last, error] = std::from_chars(value.data(), value.data() + value.size(), q);
        return error == std::errc() && last == value.data() + value.size() ? q : 0.0;
    }
    return 1.0;
}

struct Weights {
    double gzip = -1.0;     // -1: not named
    double deflate = -1.0;
    double any = -1.0;      // "*"
};

Weights weights_of(std::string_view accept_encoding) {
    Weights weights;
    while (!accept_encoding.empty()) {
        const std::size_t end = accept_encoding.find(',');
        const std::string_view element = accept_encoding.substr(0, end);
        accept_encoding = end == std::string_view::npos ? std::string_view() : accept_encoding.substr(end + 1);
        const std::size_t semicolon = element.find(';');
        const std::string_view coding = trimmed(element.substr(0, semicolon));
        const double q = semicolon == std::string_view::npos ? 1.0 : weight_of(element.substr(semicolon + 1));
        if (same_letters(coding, "gzip") || same_letters(coding, "x-gzip")) weights.gzip = q;
        else if (same_letters(coding, "deflate")) weights.deflate = q;
        else if (coding == "*") weights.any = q;
    }
    return weights;
}

std::optional<std::string> compressed(std::string_view body, int window) {
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, window, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
    std::string out;
    try {
        out.resize(deflateBound(&stream, static_cast<uLong>(body.size())));
    } catch (const std::bad_alloc&) {
        deflateEnd(&stream);
        return std::nullopt;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    stream.avail_in = static_cast<uInt>(body.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // The bound covers the whole output, so one call finishes.
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) return std::nullopt;
    return out;
}

}  // namespace

std::optional<CompressedReply> compress_reply(std::string_view body, std::string_view accept_encoding) {
    // zlib counts in 32 bits; larger bodies go out as they are.
    if (body.size() < smallest_compressed_reply || body.size() > 0xffff'ffffu) return std::nullopt;
    const Weights weights = weights_of(accept_encoding);
    const double gzip = weights.gzip >= 0 ? weights.gzip : weights.any;
    const double deflate = weights.deflate >= 0 ? weights.deflate : weights.any;
    if (gzip <= 0 && deflate <= 0) return std::nullopt;
    const bool use_gzip = gzip >= deflate;
    std::optional<std::string> bytes = compressed(body, use_gzip ? gzip_window : deflate_window);
    if (!bytes) return std::nullopt;
    return CompressedReply{use_gzip ? "gzip" : "deflate", std::move(*bytes)};
}

}  // namespace qor::rpc4
