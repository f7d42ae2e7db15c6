// Writes files on a thread of its own, so that the caller does not wait for the system.
//
// Each file is written whole under its name with ".new" added and only then renamed over
// the file, through the platform's file calls (which are the operating system's and may be
// called from any thread); a failed or interrupted write leaves the previous file as it was.
// The files are written in the order they were handed over. The destructor writes what is
// still waiting before it returns.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace kelvor {

class Platform;

class BackgroundWriter {
  public:
    explicit BackgroundWriter(Platform& platform) : platform_(platform) {}
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // Hands the bytes over to be written as the whole file; returns at once. The thread
    // starts with the first file.
    void Write(std::filesystem::path file, std::vector<std::uint8_t> bytes, bool toDisk);
    // Waits until every file handed over is written (or has failed).
    void Finish();
    // The files whose write failed since the last call, in the order they were handed
    // over; cheap when there are none.
    std::vector<std::filesystem::path> TakeFailures();

  private:
    struct Job {
        std::filesystem::path file;
        std::vector<std::uint8_t> bytes;
        bool toDisk = false;
    };
    bool WriteOne(const Job& job);
    void Work();

    Platform& platform_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> waiting_;
    bool writing_ = false;  // a job taken off the queue is being written
    bool stopping_ = false;
    std::atomic<bool> anyFailure_{false};  // lets TakeFailures skip the lock
    std::vector<std::filesystem::path> failures_;
    // The bytes of the files written, freed by the thread that allocated them (the next
    // Write): freed here, they would grow a second heap of the allocator for good.
    std::vector<std::vector<std::uint8_t>> written_;
    std::thread thread_;
};

}  // namespace kelvor
