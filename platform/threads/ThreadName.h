#pragma once

// Names the calling thread after its duty ("vdp-worker", "mixer", ...), so a
// stack dump, top -H and the crash report read like the design. Names longer
// than the system keeps (15 bytes) are cut. The thread also gets its own
// signal stack (SignalStack), so that a stack overflow on it is reported.
void setThreadName(const char* name);
