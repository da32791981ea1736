#include <algorithm>
#include <string>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/routine_scheduler.h"

namespace engine {

void WaitSeconds::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->waitSeconds(h.promise().slot, s);
}
void WaitNextFrame::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->waitNextFrame(h.promise().slot);
}
void WaitEndOfFrame::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->waitEndOfFrame(h.promise().slot);
}

RoutineScheduler::~RoutineScheduler() {
    stopAll();
}

RoutineHandle RoutineScheduler::start(Routine r, Behaviour* owner) {
    Routine::Handle h = r.release();
    if (!h) return {};
    std::uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[slot];
    s.h = h;
    s.owner = owner;
    s.inUse = true;
    s.stopRequested = false;
    h.promise().scheduler = this;
    h.promise().slot = slot;
    if (owner) owner->routineSlots.push_back(slot);
    ++live_;
    const RoutineHandle handle{slot, s.gen};
    now_ = engine_->time().time;
    starting_ = true;
    resume(slot, s.gen);
    starting_ = false;
    return handle;
}

bool RoutineScheduler::running(RoutineHandle h) const {
    return h.slot < slots_.size() && slots_[h.slot].inUse && slots_[h.slot].gen == h.gen;
}

void RoutineScheduler::resume(std::uint32_t slot, std::uint32_t gen) {
    if (slot >= slots_.size()) return;
    Slot& s = slots_[slot];
    if (!s.inUse || s.gen != gen || s.stopRequested) return;
    if (!starting_ && s.owner && engine_->trace().detail(kTraceRoutine))
        engine_->trace().emit("routine.resume",
                              {{"object", s.owner->gameObject().name()}, {"type", s.owner->typeName()}});
    s.resuming = true;
    Routine::Handle h = s.h;
    h.resume();
    Slot& after = slots_[slot];  // the vector may have grown inside resume
    after.resuming = false;
    if (h.promise().error) {
        try {
            std::rethrow_exception(h.promise().error);
        } catch (const std::exception& e) {
            engine_->reportError("routine", after.owner, e);
        } catch (...) {
            engine_->reportError("routine", after.owner, std::runtime_error("unknown exception"));
        }
        h.promise().error = nullptr;
        finish(slot);
        return;
    }
    if (h.done() || after.stopRequested) finish(slot);
}

void RoutineScheduler::finish(std::uint32_t slot) {
    Slot& s = slots_[slot];
    if (!s.inUse) return;
    if (s.resuming) {  // stopped from inside itself: end when control comes back to resume()
        s.stopRequested = true;
        return;
    }
    Routine::Handle h = s.h;
    Behaviour* owner = s.owner;
    s.h = {};
    s.owner = nullptr;
    s.inUse = false;
    s.stopRequested = false;
    if (++s.gen == 0) s.gen = 1;
    free_.push_back(slot);
    --live_;
    if (owner) {
        auto& v = owner->routineSlots;
        auto it = std::find(v.begin(), v.end(), slot);
        if (it != v.end()) {
            *it = v.back();
            v.pop_back();
        }
    }
    h.destroy();  // runs the destructors of the routine's locals
}

void RoutineScheduler::stop(RoutineHandle h) {
    if (running(h)) finish(h.slot);
}

void RoutineScheduler::stopOwnedBy(Behaviour* owner) {
    const std::vector<std::uint32_t> owned = owner->routineSlots;
    for (std::uint32_t slot : owned)
        if (slot < slots_.size() && slots_[slot].owner == owner) finish(slot);
}

void RoutineScheduler::stopAll() {
    for (std::uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].inUse) finish(i);
}

void RoutineScheduler::waitSeconds(std::uint32_t slot, double s) {
    if (s <= 0) return waitNextFrame(slot);
    pushTimed(Timed{now_ + s, seq_++, slot, slots_[slot].gen});
}

void RoutineScheduler::pushTimed(const Timed& t) {
    if (wheel_.empty()) wheel_.resize(kWheelSize);
    const std::int64_t tick = std::max(tickOf(t.due), cursor_);
    if (tick - cursor_ < kWheelSize)
        wheel_[static_cast<std::size_t>(tick % kWheelSize)].push_back(t);
    else
        overflow_.push(t);
}
void RoutineScheduler::waitNextFrame(std::uint32_t slot) {
    nextFrame_.push_back({slot, slots_[slot].gen});
}
void RoutineScheduler::waitEndOfFrame(std::uint32_t slot) {
    endOfFrame_.push_back({slot, slots_[slot].gen});
}

void RoutineScheduler::resumeDue(double now) {
    now_ = now;
    if (!nextFrame_.empty()) {
        swap_.clear();
        std::swap(swap_, nextFrame_);
        for (const Ref& r : swap_) resume(r.slot, r.gen);
    }
    // Only waits made before this phase began are due now; a routine that waits again here resumes
    // in a later frame at the earliest.
    const std::uint64_t limit = seq_;
    const double dueBy = now + 1e-7;  // absorbs the rounding of summed frame times
    const std::int64_t last = tickOf(dueBy);
    // No timed wait yet: nothing in the wheel or past it.
    for (std::int64_t tick = cursor_; tick <= last && !wheel_.empty(); ++tick) {
        cursor_ = tick;  // waits begun by the resumes below land in this bucket or later
        while (!overflow_.empty() && tickOf(overflow_.top().due) < tick + kWheelSize) {
            const Timed t = overflow_.top();
            overflow_.pop();
            wheel_[static_cast<std::size_t>(std::max(tickOf(t.due), tick) % kWheelSize)].push_back(t);
        }
        auto& slotBucket = wheel_[static_cast<std::size_t>(tick % kWheelSize)];
        if (slotBucket.empty()) continue;
        bucket_.clear();
        std::swap(bucket_, slotBucket);  // resumes may add to this bucket
        std::size_t kept = 0;
        for (std::size_t i = 0; i < bucket_.size(); ++i) {
            const Timed t = bucket_[i];
            if (t.due <= dueBy && t.seq < limit)
                resume(t.slot, t.gen);
            else if (slots_[t.slot].inUse && slots_[t.slot].gen == t.gen)
                bucket_[kept++] = t;
        }
        bucket_.resize(kept);
        // What stays waits in the last bucket of this frame (earlier waits first), which is looked at
        // again next frame: it may hold waits due later in its tick, or begun during this phase.
        auto& again = wheel_[static_cast<std::size_t>(last % kWheelSize)];
        again.insert(tick == last ? again.begin() : again.end(), bucket_.begin(), bucket_.end());
        bucket_.clear();
    }
    cursor_ = last;
}

void RoutineScheduler::resumeEndOfFrame() {
    if (endOfFrame_.empty()) return;
    std::vector<Ref> batch;
    std::swap(batch, endOfFrame_);
    for (const Ref& r : batch) resume(r.slot, r.gen);
}

}  // namespace engine
