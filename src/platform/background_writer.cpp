/*
 * Callers and one worker thread share a queue under one mutex, with one condition variable
 * signalling both ways. Write queues a job; Work takes it, runs WriteOne with the mutex released,
 * then records the outcome for Finish and TakeFailures. Used buffers go back through written_ to
 * the next Write, which frees them.
 */
#include "platform/background_writer.h"

#include <utility>

#include "platform/platform.h"

namespace kelvor {

BackgroundWriter::~BackgroundWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // The thread writes everything still waiting before it ends: the last file handed
    // over is never lost when the program closes.
    if (thread_.joinable()) thread_.join();
}

void BackgroundWriter::Write(std::filesystem::path file, std::vector<std::uint8_t> bytes,
                             bool toDisk) {
    // Declared outside the locked block, so the old buffers are freed after the mutex is released
    // and do not hold up the worker.
    std::vector<std::vector<std::uint8_t>> spent;
    {
        std::lock_guard lock(mutex_);
        spent.swap(written_);
        waiting_.push_back(Job{std::move(file), std::move(bytes), toDisk});
        if (!thread_.joinable()) thread_ = std::thread([this] { Work(); });
    }
    changed_.notify_all();
}

void BackgroundWriter::Finish() {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough: the last job leaves it before its write begins, and writing_
    // covers that gap.
    changed_.wait(lock, [this] { return waiting_.empty() && !writing_; });
}

std::vector<std::filesystem::path> BackgroundWriter::TakeFailures() {
    if (!anyFailure_.load(std::memory_order_acquire)) return {};
    std::lock_guard lock(mutex_);
    anyFailure_.store(false, std::memory_order_relaxed);
    return std::exchange(failures_, {});
}

bool BackgroundWriter::WriteOne(const Job& job) {
    std::filesystem::path temporary = job.file;
    temporary += ".new";
    bool written = false;
    try {
        written = platform_.WriteFileBytes(temporary, job.bytes, job.toDisk) &&
                  platform_.ReplaceFile(temporary, job.file, job.toDisk);
    } catch (...) {
        // Nothing may leave the thread; a write that threw is a write that failed.
        written = false;
    }
    if (!written) platform_.RemoveFile(temporary);
    return written;
}

void BackgroundWriter::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        // With stopping_ set and two jobs waiting, both are still written before the loop ends
        // here.
        if (waiting_.empty()) return;  // stopping, and nothing left to write
        Job job = std::move(waiting_.front());
        waiting_.pop_front();
        writing_ = true;
        lock.unlock();
        const bool written = WriteOne(job);
        lock.lock();
        writing_ = false;
        // Only the bytes move out; job.file is still needed below if the write failed.
        written_.push_back(std::move(job.bytes));
        if (!written) {
            failures_.push_back(std::move(job.file));
            anyFailure_.store(true, std::memory_order_release);
        }
        changed_.notify_all();
    }
}

}  // namespace kelvor
