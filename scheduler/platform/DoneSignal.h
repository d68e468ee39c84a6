// A flag one thread raises and the runner's wait wakes on: a source refresh's end.
#pragma once

namespace schedule {

class DoneSignal {
public:
    DoneSignal();
    ~DoneSignal();
    DoneSignal(const DoneSignal&) = delete;
    DoneSignal& operator=(const DoneSignal&) = delete;

    // From any thread.
    void Raise();
    // Whether it was raised since the last take; lowers it.
    bool Take();
    // What the system's wait watches: readable once raised.
    int Waitable() const { return waitable_; }

private:
    int waitable_ = -1;
};

}  // namespace schedule
