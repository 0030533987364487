// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The utterances of a serial speech link, written from a thread of their own through a bounded
// queue, so that no wait of the line (the handshake, a full device, a line that stalls) holds
// up the key loop, F10 or a stop signal.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/speech_link.hpp"
#include "platform/utterance_queue.hpp"

namespace voxline {

class UtteranceWriter {
  public:
    // The queue holds at most this many utterances, and this many bytes of them in all; one
    // utterance larger than the bytes bound is taken when nothing else is queued.
    static constexpr std::size_t maxUtterances = maxQueuedUtterances;
    static constexpr std::size_t maxQueuedBytes = maxQueuedUtteranceBytes;
    // Each utterance waits this long for data-set-ready and clear-to-send, and a device that
    // takes nothing for this long has stalled.
    static constexpr std::chrono::milliseconds lineWait{1'000};

    struct Line {
        int fd = -1;              // non-blocking, stays the caller's to close
        bool terminal = false;    // a terminal: replies are dropped, its output queue watched
        bool modemLines = false;  // the device reports DSR and CTS
        PortSetting setting;
        std::string path;  // for the messages
    };

    // Starts the thread. Throws VoxlineError when it cannot.
    explicit UtteranceWriter(const Line& line);
    // Stops at once, discarding what is queued.
    ~UtteranceWriter();
    UtteranceWriter(const UtteranceWriter&) = delete;
    UtteranceWriter& operator=(const UtteranceWriter&) = delete;

    // Queues one utterance and returns at once; false when the queue is full.
    bool queue(std::string bytes);
    // Why the line was given up, once it was; nothing more is written then.
    std::optional<std::string> failure() const;
    // Waits up to `bound` until what was queued last is judged: written whole, or the line
    // given up, or, a second after it was queued, the line still carrying bytes. True when
    // judged.
    bool settle(std::chrono::milliseconds bound);
    // Waits until everything queued is handed to the device, the line is given up or the
    // deadline passes; a stalled line is given up within lineWait of its last byte taken.
    void finish(std::chrono::steady_clock::time_point deadline);

  private:
    void run();
    // Writes one utterance; the empty text on success, otherwise why the line is given up.
    std::string write(const std::string& bytes);
    bool idle() const { return jobs_.empty() && !busy_; }

    const Line line_;
    int wakeFd_ = -1;  // an eventfd that ends every wait of the thread

    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::string> jobs_;
    std::size_t queuedBytes_ = 0;
    bool busy_ = false;
    bool stopping_ = false;
    bool judged_ = true;  // what was queued last has been written whole, or the line given up
    std::chrono::steady_clock::time_point queuedAt_{};   // when the last utterance was queued
    std::chrono::steady_clock::time_point lastTaken_{};  // when the device last took bytes
    std::optional<std::string> failure_;
    std::thread thread_;
};

}  // namespace voxline
