#pragma once

// Names the calling thread after its duty ("vdp-worker", "mixer", ...), so a
// stack dump, top -H and the crash report read like the design. Names longer
// than the system keeps (15 bytes) are cut.
void setThreadName(const char* name);
