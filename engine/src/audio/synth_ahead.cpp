/*
 * Makes named clips on one worker thread and hands each over once, through job records shared by
 * an ordered list and a name map under one mutex. queue() enters a job in both, run() works
 * through the list, and take() removes the name and returns, awaits or makes the clip. The job's
 * state, changed under the mutex, settles which thread synthesises it. Synthesis itself runs with
 * the mutex released.
 */
#include "synth_ahead.h"

#include <chrono>

namespace engine::audio_detail {

SynthAhead::~SynthAhead() {
    {
        // Set under the mutex so the worker cannot miss it between testing its condition and
        // falling asleep. The join must finish before the members it uses are destroyed.
        std::lock_guard lock(m_);
        stop_ = true;
    }
    cv_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void SynthAhead::queue(const std::vector<std::pair<std::string, SynthParams>>& clips, bool first) {
    {
        std::lock_guard lock(m_);
        std::vector<std::shared_ptr<Job>> front;
        for (const auto& [name, params] : clips) {
            if (auto it = byName_.find(name); it != byName_.end()) {
                // Its place further back is skipped once the worker has made it from the front.
                if (first && it->second->state == Job::State::Queued) front.push_back(it->second);
                continue;
            }
            auto job = std::make_shared<Job>();
            job->name = name;
            job->params = params;
            byName_.emplace(name, job);
            if (first)
                front.push_back(std::move(job));
            else
                todo_.push_back(std::move(job));
        }
        // Inserted as one block to keep the given order: with a, b waiting, queueing c, b first
        // leaves c, b, a, b, and the second b is skipped later.
        todo_.insert(todo_.begin(), front.begin(), front.end());
        if (todo_.empty()) return;
    }
    // worker_ is touched outside the mutex, so queue() relies on being called from one thread.
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    cv_.notify_all();
}

void SynthAhead::run() {
    std::unique_lock lock(m_);
    for (;;) {
        // The condition is tested again on each wake, since notifications meant for take() arrive
        // here too.
        cv_.wait(lock, [this] { return stop_ || !todo_.empty(); });
        if (stop_) return;
        std::shared_ptr<Job> job = std::move(todo_.front());
        todo_.pop_front();
        if (job->state != Job::State::Queued) continue;  // taken (or forgotten) before the worker came to it
        job->state = Job::State::Making;
        // Released so that queue() and take() do not stall during synthesis. The local pointer
        // keeps the job alive even if its name is forgotten meanwhile.
        lock.unlock();
        auto clip = std::make_shared<const AudioClip>(synthesize(job->name, job->params));
        lock.lock();
        job->clip = std::move(clip);
        job->state = Job::State::Done;
        madeNames_.push_back(job->name);
        // Wakes all, because the worker and callers of take() wait on the same variable.
        cv_.notify_all();
    }
}

std::shared_ptr<const AudioClip> SynthAhead::take(std::string_view name) {
    std::unique_lock lock(m_);
    auto it = byName_.find(name);
    if (it == byName_.end()) return nullptr;
    std::shared_ptr<Job> job = it->second;
    // Once erased, the name can be queued afresh; the worker or the list may still hold the old
    // job.
    byName_.erase(it);
    if (job->state == Job::State::Queued) {
        // Not started: making it here is no slower than waiting for the worker to reach it.
        job->state = Job::State::Making;
        // The state has already left Queued, so the worker passes this job over while it is made
        // here.
        lock.unlock();
        return std::make_shared<const AudioClip>(synthesize(job->name, job->params));
    }
    if (job->state == Job::State::Making) {
        const auto t0 = std::chrono::steady_clock::now();
        cv_.wait(lock, [&] { return job->state == Job::State::Done; });
        waited_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    return job->clip;
}

// Making also serves as the mark for "not for the worker", as the job itself stays in the list.
// The name is free at once for a job with new parameters.
void SynthAhead::forget(std::string_view name) {
    std::lock_guard lock(m_);
    auto it = byName_.find(name);
    if (it == byName_.end()) return;
    // A queued job is skipped by the worker; one being made finishes and nobody takes it.
    if (it->second->state == Job::State::Queued) it->second->state = Job::State::Making;
    byName_.erase(it);
}

double SynthAhead::waitedSeconds() const {
    std::lock_guard lock(m_);
    return waited_;
}

int SynthAhead::madeByWorker() const {
    std::lock_guard lock(m_);
    return static_cast<int>(madeNames_.size());
}

std::vector<std::string> SynthAhead::madeNames() const {
    std::lock_guard lock(m_);
    return madeNames_;
}

}  // namespace engine::audio_detail
