#pragma once

// A thread's private stack for signal handlers. Without one, a thread that
// overflows its stack cannot run the crash handler and dies unreported. The
// crash handler gives the loading thread its stack; every thread the program
// starts gets one when it takes its name (setThreadName). The stack is freed
// when the thread ends.
class SignalStack {
public:
    // Gives the calling thread a stack when it has none; true when it has one
    // afterwards.
    static bool forThisThread();
};
