#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/optional.hpp>

namespace qor::rpc4 {

// A request body read into one string that grows with the bytes that arrive.
// An announced length reserves at most 4 MiB up front: a client can announce
// a body as large as the limit and send nothing, and that must cost nothing.
// The parser enforces the body limit; this only stores.
struct RequestBody {
    using value_type = std::string;

    class reader {
    public:
        template <bool isRequest, class Fields>
        reader(boost::beast::http::header<isRequest, Fields>&, value_type& body) : body_(body) {}

        void init(const boost::optional<std::uint64_t>& length, boost::beast::error_code& ec) {
            constexpr std::uint64_t most_reserved = std::uint64_t{4} << 20;
            if (length) body_.reserve(static_cast<std::size_t>(std::min(*length, most_reserved)));
            ec = {};
        }

        template <class ConstBufferSequence>
        std::size_t put(const ConstBufferSequence& buffers, boost::beast::error_code& ec) {
            std::size_t added = 0;
            for (const auto buffer : boost::beast::buffers_range_ref(buffers)) {
                body_.append(static_cast<const char*>(buffer.data()), buffer.size());
                added += buffer.size();
            }
            ec = {};
            return added;
        }

        void finish(boost::beast::error_code& ec) { ec = {}; }

    private:
        value_type& body_;
    };
};

}  // namespace qor::rpc4
