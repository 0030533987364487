// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial/utterance_writer.hpp"

#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/errors.hpp"
#include "platform/serial/deadline_write.hpp"
#include "platform/serial/line_settings.hpp"
#include "platform/serial/modem_lines.hpp"
#include "platform/signal_free_thread.hpp"

namespace voxline {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kReadyLines = TIOCM_DSR | TIOCM_CTS;

// A line that carries bytes takes some at least this often, even at 2400 baud; a kernel that
// only moves a full buffer along within itself does so at once and then takes nothing more.
constexpr std::chrono::milliseconds kCarrying{250};

std::string reasonFor(int error) {
    return std::system_category().message(error);
}

}  // namespace

// The eventfd is made before the thread, since write hands it to each WriteWatch. The thread is
// started in the body, when the members it uses, the lock and the queue among them, are already
// built.
UtteranceWriter::UtteranceWriter(const Line& line) : line_(line) {
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0)
        throw VoxlineError(std::string("cannot start the serial writer: ") + std::strerror(errno));
    // A constructor that throws gets no destructor call, so a failed thread start has to close the
    // eventfd here or it would leak.
    try {
        thread_ = startSignalFreeThread(&UtteranceWriter::run, this);
    } catch (const std::system_error& e) {
        ::close(wakeFd_);
        throw VoxlineError(std::string("cannot start the serial writer: ") + e.what());
    }
}

UtteranceWriter::~UtteranceWriter() {
    {
        // The flag is set under the lock so that the thread cannot test its wait condition, miss
        // the change and then sleep through the notification.
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
    }
    const std::uint64_t one = 1;
    // The thread may be in either of two waits: the eventfd ends one inside writeBefore, the
    // notification below ends the one for a job. Both are sent, as it is not known here which
    // applies.
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
    changed_.notify_all();
    // The join comes before the close because a write under way still uses the eventfd. For the
    // same reason the caller must keep line_.fd open until this destructor returns.
    thread_.join();
    ::close(wakeFd_);
}

bool UtteranceWriter::queue(std::string bytes) {
    std::lock_guard<std::mutex> hold(lock_);
    // False also means a line already given up, so a caller that wants to tell this from a full
    // queue has to ask failure().
    if (failure_ || stopping_) return false;
    if (!queueTakes(jobs_.size(), queuedBytes_, bytes.size(), idle())) return false;
    // The size is read before the move below empties the string. The sum also covers the utterance
    // being written, which jobs_ no longer holds: with 300 bytes in writing and 200 waiting,
    // queuedBytes_ is 500 and jobs_.size() is 1.
    queuedBytes_ += bytes.size();
    jobs_.push_back(std::move(bytes));
    judged_ = false;
    queuedAt_ = Clock::now();
    changed_.notify_all();
    return true;
}

std::optional<std::string> UtteranceWriter::failure() const {
    std::lock_guard<std::mutex> hold(lock_);
    return failure_;
}

bool UtteranceWriter::settle(std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> hold(lock_);
    // Bytes taken notify nobody, so the second condition is seen on entry, on another wake or when
    // the bound ends. With 1200 ms waited since queueing, bytes last taken at 1100 ms give true
    // (100 < 250), at 900 ms false (300 is too long ago).
    return changed_.wait_for(hold, bound, [this] {
        const Clock::time_point now = Clock::now();
        return judged_ || (now - queuedAt_ >= lineWait && now - lastTaken_ < kCarrying);
    });
}

void UtteranceWriter::finish(Clock::time_point deadline) {
    std::unique_lock<std::mutex> hold(lock_);
    // An empty queue alone is not enough: run takes a job out before writing it, and busy_ covers
    // that gap.
    changed_.wait_until(hold, deadline, [this] { return idle() || failure_.has_value(); });
}

void UtteranceWriter::run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        changed_.wait(hold, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) break;
        const std::string bytes = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        // The lock is let go for the whole write, so that queue, settle and failure never wait for
        // the line. The write also takes this lock itself, which would deadlock if it were still
        // held.
        hold.unlock();
        const std::string why = write(bytes);
        hold.lock();
        busy_ = false;
        // The bytes are given back only after the write, so an utterance in progress counts
        // against the bound.
        queuedBytes_ -= bytes.size();
        judged_ = true;
        // A failure that arrives while the writer is being stopped is not recorded.
        if (!why.empty() && !stopping_) {
            // What is still queued would meet the same line: it is dropped with the failure.
            failure_ = why;
            jobs_.clear();
            queuedBytes_ = 0;
        }
        // The thread, settle and finish share one condition variable with different conditions, so
        // all are woken; waking one could pick a waiter whose condition does not hold.
        changed_.notify_all();
        // The thread ends for good here. Later calls of queue see failure_ and return false, and
        // the destructor still joins.
        if (failure_) break;
    }
}

std::string UtteranceWriter::write(const std::string& bytes) {
    const int fd = line_.fd;
    const std::string& path = line_.path;
    if (line_.modemLines) {
        const LineWaitResult wait = waitForModemLines(
            [this, fd]() -> ModemLineRead {
                {
                    std::lock_guard<std::mutex> hold(lock_);
                    // The handshake wait is not given the eventfd, so a stop reaches it through
                    // this read, as the made-up error ECANCELED.
                    if (stopping_) return {0, ECANCELED};
                }
                return readModemLines(fd);
            },
            kReadyLines, lineWait);
        // This must be tested before the general failure, or a plain stop would be reported as a
        // device that went away.
        if (wait.outcome == LineWait::Failed && wait.error == ECANCELED) return {};
        if (wait.outcome == LineWait::Failed) return path + " went away: " + reasonFor(wait.error);
        if (wait.outcome == LineWait::TimedOut)
            return "the synthesizer on " + path +
                   " did not raise data-set-ready and clear-to-send within 1 second";
    }
    std::size_t ahead = 0;
    WriteWatch watch;
    watch.wakeFd = wakeFd_;
    watch.stallLimit = lineWait;
    watch.taken = [this] {
        std::lock_guard<std::mutex> hold(lock_);
        lastTaken_ = Clock::now();
    };
    if (line_.terminal) {
        // The link is output only: replies from the synthesizer are dropped so that they
        // cannot fill the input buffer.
        ::tcflush(fd, TCIFLUSH);
        // Counted before this utterance is written, so it holds only what earlier ones left in the
        // output queue. For a non-terminal it stays 0.
        ahead = outputQueued(fd);
        watch.held = [fd] { return outputQueued(fd); };
    }
    // The bytes queued ahead of this utterance and the utterance itself need their time on
    // the wire; beyond that the device has one second to take them.
    const auto budget = serialTime(ahead + bytes.size(), line_.setting) + lineWait;
    // The deadline starts after the handshake, whose wait is not charged to it. If serialTime
    // gives 500 ms, the budget is 1500 ms, the figure the timeout message shows.
    const WriteResult r = writeBefore(fd, bytes, Clock::now() + budget, watch);
    const std::string taken =
        std::to_string(r.written) + " of " + std::to_string(bytes.size()) + " bytes";
    switch (r.outcome) {
        case WriteOutcome::Done:
        // A cancelled write returns the empty text like a finished one, so run records no failure
        // for it.
        case WriteOutcome::Cancelled:
            return {};
        case WriteOutcome::TimedOut:
            return "the synthesizer on " + path + " took only " + taken + " within " +
                   std::to_string(budget.count()) + " ms";
        case WriteOutcome::Stalled:
            return "the synthesizer on " + path + " took nothing for 1 second (" + taken +
                   " taken)";
        case WriteOutcome::Vanished:
            return path + " went away while writing: " + reasonFor(r.error);
        case WriteOutcome::Failed:
            break;
    }
    return "writing to " + path + " failed: " + reasonFor(r.error);
}

}  // namespace voxline
