/*
 * Caps the calls running on the io_context at limit_. While a slot is free, schedule counts the
 * call and posts it; otherwise it queues the call in arrival order for run to start later.
 */
#include "call_slots.h"

#include <boost/asio/post.hpp>

namespace qor::rpc4 {

void CallSlots::schedule(std::function<void()> call) {
    {
        std::lock_guard lock(mutex_);
        if (running_ == limit_) {
            waiting_.push_back(std::move(call));
            return;
        }
        ++running_;
    }
    boost::asio::post(io_, [this, call = std::move(call)]() mutable { run(std::move(call)); });
}

// A finished call hands its slot straight to the oldest waiting one.
void CallSlots::run(std::function<void()> call) {
    call();
    std::function<void()> next;
    {
        std::lock_guard lock(mutex_);
        if (waiting_.empty()) {
            // A slot is given back only when nothing is waiting, so running_ never exceeds limit_.
            --running_;
            return;
        }
        next = std::move(waiting_.front());
        waiting_.pop_front();
    }
    boost::asio::post(io_, [this, next = std::move(next)]() mutable { run(std::move(next)); });
}

}  // namespace qor::rpc4
